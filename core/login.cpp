/*
 * Checks logins and changes of user against tblcat_usuarios. entrar finds the user by login name,
 * ignoring case, then verifies the password with vt::verifyPassword against the stored hash.
 * cambiarUsuario does the same by id. After a password is accepted, renewHash may store a fresh
 * hash of it. Failures throw vt::BusinessError with one of the fixed Spanish messages, and
 * usuarios lists everyone for the change-of-user list.
 */
#include "core/login.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/passwords.h"

namespace core::login {
namespace {
// Reads the columns by name, so every query passed here must select Id, Nombre and Usuario.
UsuarioSesion fromRow(const vt::db::Query& q) {
    return {q.integer(QStringLiteral("Id")), q.text(QStringLiteral("Nombre")),
            q.text(QStringLiteral("Usuario"))};
}
} // namespace

QString msgUsuarioIncorrecto() {
    return QStringLiteral("El usuario es incorrecto, por favor intenta de nuevo");
}
QString msgPasswordIncorrecto() {
    return QStringLiteral("El password es incorrecto, por favor intentalo de nuevo");
}
QString msgCapturaPassword() {
    return QStringLiteral("Por favor captura el password");
}
QString msgPasswordIncorrectoCambio() {
    return QStringLiteral("El password es incorrecto, por favor intenta de nuevo");
}

std::optional<UsuarioSesion> buscarUsuario(const QSqlDatabase& db, const QString& nombreLogin) {
    const vt::db::Dialect d(db);
    // equalsCi writes the case-insensitive comparison for the connection's SQL dialect. ORDER BY
    // Id makes the first row the lowest Id when login names clash.
    vt::db::Query q(db, QStringLiteral("SELECT Id, Nombre, Usuario FROM tblcat_usuarios WHERE ") %
                            d.equalsCi(QStringLiteral("Usuario"), QStringLiteral("usuario")) %
                            QStringLiteral(" ORDER BY Id"));
    q.bind(QStringLiteral("usuario"), nombreLogin).exec();
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

namespace {
QString storedPassword(const QSqlDatabase& db, qint64 id) {
    vt::db::Query q(db, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = :id"));
    // A second query by id: buscarUsuario does not select Password.
    return q.bind(QStringLiteral("id"), id).scalar().toString();
}

// After a successful check: a hash of an earlier form or of fewer iterations is
// replaced by a fresh one, unless the password changed meanwhile. A failure
// leaves the old hash, which still works.
void renewHash(const QSqlDatabase& db, qint64 id, const QString& stored, const QString& password) {
    if (!vt::passwordNeedsRehash(stored))
        return;
    try {
        // The condition on the old hash makes this a compare-and-set. If the password was changed
        // after it was read, no row matches and the newer hash stays.
        vt::db::Query(db, QStringLiteral("UPDATE tblcat_usuarios SET Password = :nuevo "
                                         "WHERE Id = :id AND Password = :anterior"))
            .bind(QStringLiteral("nuevo"), vt::hashPassword(password))
            .bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("anterior"), stored)
            .exec();
    } catch (const vt::DbError& e) {
        // The failure is logged only; the login has already succeeded.
        qCWarning(lcCore) << "password hash of user" << id << "not renewed:" << e.text();
    }
}
} // namespace

UsuarioSesion entrar(const QSqlDatabase& db, const QString& nombreLogin, const QString& password) {
    const std::optional<UsuarioSesion> u = buscarUsuario(db, nombreLogin);
    // A missing user and a wrong password give different messages, because the user is looked up
    // first.
    if (!u)
        throw vt::BusinessError(msgUsuarioIncorrecto());
    const QString stored = storedPassword(db, u->id);
    if (!vt::verifyPassword(password, stored))
        throw vt::BusinessError(msgPasswordIncorrecto());
    renewHash(db, u->id, stored, password);
    return *u;
}

UsuarioSesion cambiarUsuario(const QSqlDatabase& db, qint64 id, const QString& password) {
    // Checked before any query, so an empty box never reaches the database.
    if (password.isEmpty())
        throw vt::BusinessError(msgCapturaPassword());
    vt::db::Query q(
        db, QStringLiteral("SELECT Id, Nombre, Usuario, Password FROM tblcat_usuarios WHERE Id = :id"));
    q.bind(QStringLiteral("id"), id).exec();
    // A missing id and a wrong password raise the same message.
    if (!q.next() || !vt::verifyPassword(password, q.text(QStringLiteral("Password"))))
        throw vt::BusinessError(msgPasswordIncorrectoCambio());
    const UsuarioSesion u = fromRow(q);
    const QString stored = q.text(QStringLiteral("Password"));
    // Releases the SELECT's result set before renewHash runs its UPDATE on the same connection.
    q.finish();
    renewHash(db, u.id, stored, password);
    return u;
}

QList<UsuarioSesion> usuarios(const QSqlDatabase& db) {
    vt::db::Query q(
        db, QStringLiteral("SELECT Id, Nombre, Usuario FROM tblcat_usuarios ORDER BY lower(Usuario), Id"));
    q.exec();
    QList<UsuarioSesion> result;
    while (q.next())
        result.append(fromRow(q));
    return result;
}

} // namespace core::login
