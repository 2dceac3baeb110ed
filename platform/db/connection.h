#pragma once

#include "platform/errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;

namespace vt::db {

enum class Engine { SQLite, PostgreSQL };

// How long a connection waits before it gives up, so that one stopped or
// unplugged workstation never freezes the others. Milliseconds unless named
// otherwise; 0 turns a PostgreSQL limit off.
struct Timeouts {
    // Waiting for a lock another workstation holds (PostgreSQL lock_timeout; the
    // SQLite busy timeout).
    int lockWaitMs = 5000;
    // Any one statement (PostgreSQL statement_timeout).
    int statementMs = 120000;
    // A transaction left open with nothing running: the server ends that session
    // and its locks are released (idle_in_transaction_session_timeout).
    int idleInTransactionMs = 20000;
    // TCP keepalives on both ends of a PostgreSQL connection, in seconds: a
    // silent peer is given up after idle + interval × count.
    int keepaliveIdleS = 30;
    int keepaliveIntervalS = 10;
    int keepaliveCount = 3;
};

// Where a database is: an SQLite file, or a PostgreSQL server.
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString sqliteFile; // absolute path of the SQLite file
    QString host;       // PostgreSQL; empty fields fall back to libpq's PG… variables
    int port = 0;
    QString user;
    QString database;
    QString password; // never logged
    // Further libpq options ("sslmode=require"), from the query of the address
    // (postgresql://…/dbname?sslmode=require); given after the program's own,
    // so one of them may also change a time limit. Never logged.
    QStringList options;
    Timeouts timeouts;
};

// The name of the database file inside the folder that BaseDeDatos.ini names.
QString databaseFileName();

// The first line of BaseDeDatos.ini: a folder holding the database file, or a
// postgresql://user@host:port/dbname address, optionally with libpq options as
// its query (?sslmode=require&sslrootcert=/ruta/ca.crt). An option whose name
// is not a plain word or whose value holds a ';' is refused (DbError). The folder is used as written: no
// trimming, a separator and the file name appended. `password` is the database
// password of the installation (PostgreSQL only; an SQLite file has none).
ConnectionSpec specFromIniLine(const QString& firstLine, const QString& password = {});
// The SQLite file of the local installation.
ConnectionSpec localSpec(const QString& installDir);

// Opens a connection under `name` (replacing one of that name). The database must
// exist already: a missing SQLite file is not created. Throws DbError on failure.
// The connection is remembered: when it breaks (a server restart, a dropped
// network) it is opened again on its next use outside a transaction.
QSqlDatabase open(const ConnectionSpec& spec, const QString& name);
// Closes and forgets a connection.
void close(const QString& name);

// Before a command runs: a connection that broke is opened again (never inside
// an open transaction, whose earlier work would be lost silently). Throws a
// DbError of kind ConnectionLost when the database still cannot be reached.
void ensureUsable(const QSqlDatabase& db);
// A failed command as the error to throw, of its kind; a connection that broke is
// marked so that its next use opens it again.
DbError failure(const QSqlDatabase& db, const QSqlError& error, const QString& statement = {});
// True while a connection is marked broken (waiting for its next use).
bool isBroken(const QSqlDatabase& db);

// Why open() failed for `spec`, in Spanish, for whoever configures the
// installation: the server does not answer, the login was refused, the database
// does not exist, the file is missing… Asks the server again (a ping and, when it
// answers, a connection to its maintenance database), so call it only after a
// failure.
QString openFailureCause(const ConnectionSpec& spec);

Engine engineOf(const QSqlDatabase& db);
QString describe(const ConnectionSpec& spec); // for logs: never the password

} // namespace vt::db
