#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace core::usuarios {

QString msgFaltanDatos();   // "Faltan datos, gracias"
QString msgNoBorrarAdmin(); // "No puedes borrar el usuario admin, gracias"
QString msgBorrarUsuario(); // "¿Borrar el usuario permanentemente?"
// The administrator always keeps the rights that reach "Usuarios" and "Configuraciones".
QString msgAdminConservaAcceso();
// The user logged in does not hold the right the change needs.
QString msgSinPermiso(int derecho);

// The administrator, who can never be deleted.
constexpr qint64 kAdministrador = 1;
// Whether the administrator may lose the module: never those that reach the
// users screen and the settings, or nobody could grant them again.
bool esAccesoDelAdministrador(qint64 modulo);

// A row of tblcat_usuarios as the users screen shows it; the password never
// leaves the table.
struct Usuario {
    qint64 id = 0;
    QString nombre;
    QString usuario; // the login name
};

// A module of tblctrl_modulos and whether a user holds it.
struct Modulo {
    qint64 id = 0;
    QString nombre;
    bool otorgado = false;
};

// Every user, by name.
QList<Usuario> lista(const QSqlDatabase& db);
std::optional<Usuario> leer(const QSqlDatabase& db, qint64 id);

// Adds a user holding no module; name, login name and password are all needed
// (msgFaltanDatos()). The password is kept as a salted hash. Returns the new Id.
qint64 agregar(const QSqlDatabase& db, const QString& nombre, const QString& usuario,
               const QString& password);
// Changes a user's name and login name (both needed); the password only when one
// is given, an empty one keeping the stored hash. Throws vt::DbError (refused,
// with its Spanish sentence) when the user no longer exists.
void modificar(const QSqlDatabase& db, qint64 id, const QString& nombre, const QString& usuario,
               const QString& password);
// Deletes a user and the user's grants (a later user must not inherit them).
// The administrator is refused with msgNoBorrarAdmin().
void borrar(const QSqlDatabase& db, qint64 id);

// The modules under `padre` (0: the top level), each marked when `usuario` holds it.
QList<Modulo> modulos(const QSqlDatabase& db, qint64 padre, qint64 usuario);
// Grants a module (one row for the pair) or revokes it (every row of the pair).
// Revoking from the administrator what reaches "Usuarios" and "Configuraciones"
// is refused with msgAdminConservaAcceso().
void otorgar(const QSqlDatabase& db, qint64 usuario, qint64 modulo, bool otorgado);

} // namespace core::usuarios
