#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

enum class Engine { SQLite, PostgreSQL };

// Where a database is: an SQLite file, or a PostgreSQL server.
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString sqliteFile; // absolute path of the SQLite file
    QString host;       // PostgreSQL; empty fields fall back to libpq's PG… variables
    int port = 0;
    QString user;
    QString database;
    QString password; // never logged
};

// The name of the database file inside the folder that BaseDeDatos.ini names.
QString databaseFileName();

// The first line of BaseDeDatos.ini: a folder holding the database file, or a
// postgresql://user@host:port/dbname address. The folder is used as written: no
// trimming, a separator and the file name appended. `password` is the database
// password of the installation (PostgreSQL only; an SQLite file has none).
ConnectionSpec specFromIniLine(const QString& firstLine, const QString& password = {});
// The SQLite file of the local installation.
ConnectionSpec localSpec(const QString& installDir);

// Opens a connection under `name` (replacing one of that name). The database must
// exist already: a missing SQLite file is not created. Throws DbError on failure.
QSqlDatabase open(const ConnectionSpec& spec, const QString& name);
// Closes and forgets a connection.
void close(const QString& name);

Engine engineOf(const QSqlDatabase& db);
QString describe(const ConnectionSpec& spec); // for logs: never the password

} // namespace vt::db
