#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace core {

// A row of tblcat_usuarios as the login and the change of user see it.
struct UsuarioSesion {
    qint64 id = 0;
    QString nombre;
    QString usuario; // the login name
};

namespace login {

QString msgUsuarioIncorrecto();        // login: no user of that name
QString msgPasswordIncorrecto();       // login: wrong password
QString msgCapturaPassword();          // change of user: empty password box
QString msgPasswordIncorrectoCambio(); // change of user: wrong password

// The user of a login name, found without regard to case. Two users may share a
// login name: the one with the lowest Id is the one found.
std::optional<UsuarioSesion> buscarUsuario(const QSqlDatabase& db, const QString& nombreLogin);

// The login: the user whose login name is `nombreLogin` (any case) and whose
// password is exactly `password` (an empty one is checked like any other).
// Throws vt::BusinessError with msgUsuarioIncorrecto() or msgPasswordIncorrecto().
// A matching password whose hash is of an earlier form or fewer iterations is
// hashed afresh (here and in cambiarUsuario).
UsuarioSesion entrar(const QSqlDatabase& db, const QString& nombreLogin, const QString& password);

// The change of user: user `id` with exactly `password`. Throws vt::BusinessError
// with msgCapturaPassword() (empty password, nothing looked up) or
// msgPasswordIncorrectoCambio() (wrong password or no such user).
UsuarioSesion cambiarUsuario(const QSqlDatabase& db, qint64 id, const QString& password);

// Every user, ordered by login name, for the change-of-user list.
QList<UsuarioSesion> usuarios(const QSqlDatabase& db);

} // namespace login
} // namespace core
