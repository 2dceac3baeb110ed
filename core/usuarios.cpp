/*
 * Manages users and their module rights in tblcat_usuarios and tblrel_permisos, and supplies the
 * messages their screen shows. Reads return Usuario and Modulo values built from rows. Writes
 * check required fields first and hash passwords with vt::hashPassword before storing them. Two
 * rules protect the administrator (kAdministrador): it cannot be deleted, and it cannot lose the
 * four modules named by esAccesoDelAdministrador. Granting goes through Permisos so a pair is
 * inserted only when no row for it exists.
 */
#include "core/usuarios.h"

#include "core/permissions.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/passwords.h"

namespace core::usuarios {

QString msgFaltanDatos() {
    return QStringLiteral("Faltan datos, gracias");
}
QString msgNoBorrarAdmin() {
    return QStringLiteral("No puedes borrar el usuario admin, gracias");
}
QString msgBorrarUsuario() {
    return QStringLiteral("¿Borrar el usuario permanentemente?");
}

QString msgAdminConservaAcceso() {
    return QStringLiteral(
        "El usuario administrador conserva siempre el acceso a «Usuarios» y «Configuraciones», "
        "gracias");
}
// Only AgregarUsuario and BorrarUsuario have their own text. Any other right, ModificarUsuarios
// included, gets the modify message.
QString msgSinPermiso(int derecho) {
    switch (derecho) {
    case modulo::AgregarUsuario:
        return QStringLiteral("No tienes permiso para agregar usuarios, gracias");
    case modulo::BorrarUsuario:
        return QStringLiteral("No tienes permiso para borrar usuarios, gracias");
    default:
        break;
    }
    return QStringLiteral("No tienes permiso para modificar usuarios y permisos, gracias");
}

// The four modules the administrator always keeps: Usuarios (40), ModificarUsuarios (43),
// Configuracion (80) and ConfGeneral (81).
bool esAccesoDelAdministrador(qint64 m) {
    return m == modulo::Usuarios || m == modulo::ModificarUsuarios || m == modulo::Configuracion ||
           m == modulo::ConfGeneral;
}

namespace {
Usuario fromRow(const vt::db::Query& q) {
    return {q.integer(QStringLiteral("Id")), q.text(QStringLiteral("Nombre")),
            q.text(QStringLiteral("Usuario"))};
}
// Both fields must be non-empty. Whitespace-only text passes this check.
void comprobar(const QString& nombre, const QString& usuario) {
    if (nombre.isEmpty() || usuario.isEmpty())
        throw vt::BusinessError(msgFaltanDatos());
}
} // namespace

QList<Usuario> lista(const QSqlDatabase& db) {
    // Sorts by the dialect's name ordering from nameOrder. Id breaks ties between equal names, so
    // the order is stable.
    vt::db::Query q(db, QStringLiteral("SELECT Id, Nombre, Usuario FROM tblcat_usuarios ORDER BY ") +
                            vt::db::nameOrder(QStringLiteral("Nombre")) + QStringLiteral(", Id"));
    q.exec();
    QList<Usuario> r;
    while (q.next())
        r.append(fromRow(q));
    return r;
}

std::optional<Usuario> leer(const QSqlDatabase& db, qint64 id) {
    vt::db::Query q(db, QStringLiteral("SELECT Id, Nombre, Usuario FROM tblcat_usuarios WHERE Id = :id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

qint64 agregar(const QSqlDatabase& db, const QString& nombre, const QString& usuario,
               const QString& password) {
    comprobar(nombre, usuario);
    // A new user must have a password. In modificar an empty one means "keep the current one".
    if (password.isEmpty())
        throw vt::BusinessError(msgFaltanDatos());
    return vt::db::Query(db, QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario, Password) "
                                            "VALUES (:n, :u, :p) RETURNING Id"))
        .bind(QStringLiteral("n"), nombre)
        .bind(QStringLiteral("u"), usuario)
        .bind(QStringLiteral("p"), vt::hashPassword(password))
        .insertReturningId();
}

void modificar(const QSqlDatabase& db, qint64 id, const QString& nombre, const QString& usuario,
               const QString& password) {
    comprobar(nombre, usuario);
    // With an empty password the statement leaves the Password column untouched. Otherwise the new
    // hash replaces it.
    vt::db::Query q(
        db, password.isEmpty()
                ? QStringLiteral("UPDATE tblcat_usuarios SET Nombre = :n, Usuario = :u WHERE Id = :id")
                : QStringLiteral("UPDATE tblcat_usuarios SET Nombre = :n, Usuario = :u, "
                                 "Password = :p WHERE Id = :id"));
    q.bind(QStringLiteral("n"), nombre).bind(QStringLiteral("u"), usuario).bind(QStringLiteral("id"), id);
    if (!password.isEmpty())
        q.bind(QStringLiteral("p"), vt::hashPassword(password));
    q.exec();
    // No row changed means the id is gone, for example deleted from another workstation. The call
    // throws a Refused DbError instead of reporting success.
    if (q.rowsAffected() < 1)
        throw vt::DbError(QStringLiteral("El usuario ya no existe: otra estación lo borró. Los cambios no se "
                                         "guardaron, gracias"),
                          {}, vt::DbError::Kind::Refused);
}

void borrar(const QSqlDatabase& db, qint64 id) {
    if (id == kAdministrador)
        throw vt::BusinessError(msgNoBorrarAdmin());
    // Permission rows go first and the user row second, inside one transaction. Either both are
    // removed or neither is.
    vt::db::Transaction tx(db);
    vt::db::Query(db, QStringLiteral("DELETE FROM tblrel_permisos WHERE Usuario = :id"))
        .bind(QStringLiteral("id"), id)
        .exec();
    vt::db::Query(db, QStringLiteral("DELETE FROM tblcat_usuarios WHERE Id = :id"))
        .bind(QStringLiteral("id"), id)
        .exec();
    tx.commit();
}

QList<Modulo> modulos(const QSqlDatabase& db, qint64 padre, qint64 usuario) {
    // The user's rights are read once, and each child module below is then matched against the
    // set. The tree needs no query per node.
    const QSet<int> otorgados = Permisos(db, usuario).modulos();
    vt::db::Query q(
        db, QStringLiteral("SELECT Id, Modulo FROM tblctrl_modulos WHERE Padre = :padre ORDER BY Id"));
    q.bind(QStringLiteral("padre"), padre).exec();
    QList<Modulo> r;
    while (q.next()) {
        const qint64 id = q.integer(QStringLiteral("Id"));
        // Module ids are narrowed to int to match the keys Permisos returns.
        r.append({id, q.text(QStringLiteral("Modulo")), otorgados.contains(int(id))});
    }
    return r;
}

void otorgar(const QSqlDatabase& db, qint64 usuario, qint64 modulo, bool otorgado) {
    // Only revoking is refused for the administrator's four modules. Granting them again is always
    // allowed.
    if (!otorgado && usuario == kAdministrador && esAccesoDelAdministrador(modulo))
        throw vt::BusinessError(msgAdminConservaAcceso());
    if (otorgado) {
        // The existence check runs first so repeated grants do not add duplicate rows.
        if (Permisos(db, usuario).activado(int(modulo)))
            return; // already held: one row is enough
        vt::db::Query(db, QStringLiteral("INSERT INTO tblrel_permisos (Usuario, Modulo) VALUES (:u, :m)"))
            .bind(QStringLiteral("u"), usuario)
            .bind(QStringLiteral("m"), modulo)
            .exec();
    } else {
        // Revoking removes every row for the pair, duplicates included. Revoking a module not held
        // changes nothing.
        vt::db::Query(db, QStringLiteral("DELETE FROM tblrel_permisos WHERE Usuario = :u AND Modulo = :m"))
            .bind(QStringLiteral("u"), usuario)
            .bind(QStringLiteral("m"), modulo)
            .exec();
    }
}

} // namespace core::usuarios
