#include "platform/db/connection.h"

#include "platform/db/sqlite_functions.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

namespace vt::db {

QString databaseFileName() {
    return QStringLiteral("Vorlim_Autopartes_DB.sqlite");
}

ConnectionSpec specFromIniLine(const QString& firstLine, const QString& password) {
    ConnectionSpec spec;
    if (firstLine.startsWith(u"postgresql://") || firstLine.startsWith(u"postgres://")) {
        const QUrl url(firstLine.trimmed());
        spec.engine = Engine::PostgreSQL;
        spec.host = url.host();
        spec.port = url.port(0);
        spec.user = url.userName();
        spec.database = url.path().mid(1);
        spec.password = password;
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (!std::all_of(key.begin(), key.end(),
                             [](QChar c) { return c.isLetterOrNumber() || c == u'_'; }) ||
                key.isEmpty() || value.contains(u';'))
                throw DbError(
                    QStringLiteral("La opción «%1» de la dirección de la base de datos no es válida.")
                        .arg(key));
            spec.options << key + u'=' + value;
        }
        return spec;
    }
    spec.engine = Engine::SQLite;
    spec.sqliteFile = firstLine + u'/' + databaseFileName();
    return spec;
}

ConnectionSpec localSpec(const QString& installDir) {
    ConnectionSpec spec;
    spec.sqliteFile = installDir + QStringLiteral("/Db/") + databaseFileName();
    return spec;
}

QString describe(const ConnectionSpec& spec) {
    if (spec.engine == Engine::SQLite)
        return QStringLiteral("sqlite:%1").arg(spec.sqliteFile);
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(spec.user, spec.host)
        .arg(spec.port)
        .arg(spec.database);
}

namespace {

struct Known {
    ConnectionSpec spec;
    bool broken = false;
};

QMutex& knownLock() {
    static QMutex m;
    return m;
}

// The connections opened through open(), by name, to open them again.
QHash<QString, Known>& known() {
    static QHash<QString, Known> k;
    return k;
}

// Gives up on a connection that failed to open or to set itself up.
[[noreturn]] void failOpen(const QString& name, const QString& text) {
    close(name);
    throw DbError(text, {}, DbError::Kind::ConnectionLost);
}

// What every connection runs right after it opens (also after opening again).
void setUp(QSqlDatabase& db, const ConnectionSpec& spec) {
    if (spec.engine == Engine::SQLite) {
        registerSqliteFunctions(db);
        QSqlQuery probe(db);
        // A corrupt file or one that is not a database fails here, not on first use.
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next() ||
            !probe.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) ||
            // Room for the indexes of a large catalogue (the default is 2 MiB).
            !probe.exec(QStringLiteral("PRAGMA cache_size = -65536")) ||
            // Pages read where the system keeps them rather than copied at each read: a
            // quarter to a third off the searches that read thousands of rows of a large
            // catalogue. (A file larger than this is read the usual way past it.)
            !probe.exec(QStringLiteral("PRAGMA mmap_size = 1073741824")))
            throw DbError(probe.lastError().text());
        return;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET client_encoding TO 'UTF8'")))
        throw DbError(q.lastError().text());
    // The server's side of the time limits: a lock held by a stopped or unplugged
    // workstation is given up, and so is its session when it sits in a transaction.
    const Timeouts& t = spec.timeouts;
    if (!q.prepare(QStringLiteral("SELECT set_config('lock_timeout', :lock, false), "
                                  "set_config('statement_timeout', :statement, false), "
                                  "set_config('idle_in_transaction_session_timeout', :idle, false), "
                                  "set_config('tcp_keepalives_idle', :kidle, false), "
                                  "set_config('tcp_keepalives_interval', :kinterval, false), "
                                  "set_config('tcp_keepalives_count', :kcount, false)")))
        throw DbError(q.lastError().text());
    q.bindValue(QStringLiteral(":lock"), QString::number(std::max(0, t.lockWaitMs)));
    q.bindValue(QStringLiteral(":statement"), QString::number(std::max(0, t.statementMs)));
    q.bindValue(QStringLiteral(":idle"), QString::number(std::max(0, t.idleInTransactionMs)));
    q.bindValue(QStringLiteral(":kidle"), QString::number(std::max(0, t.keepaliveIdleS)));
    q.bindValue(QStringLiteral(":kinterval"), QString::number(std::max(0, t.keepaliveIntervalS)));
    q.bindValue(QStringLiteral(":kcount"), QString::number(std::max(0, t.keepaliveCount)));
    if (!q.exec())
        throw DbError(q.lastError().text());
}

// The client's side: libpq gives up on a silent server instead of waiting for
// the system's TCP timeout (about two hours).
QString pgConnectOptions(const Timeouts& t) {
    QStringList o{QStringLiteral("connect_timeout=10")};
    if (t.keepaliveIdleS > 0) {
        o << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=%1").arg(t.keepaliveIdleS)
          << QStringLiteral("keepalives_interval=%1").arg(std::max(1, t.keepaliveIntervalS))
          << QStringLiteral("keepalives_count=%1").arg(std::max(1, t.keepaliveCount))
          << QStringLiteral("tcp_user_timeout=%1")
                 .arg((t.keepaliveIdleS + std::max(1, t.keepaliveIntervalS) * std::max(1, t.keepaliveCount)) *
                      1000);
    }
    return o.join(u';');
}

// A libpq option "key=value" as a connection string writes it: the value quoted,
// its quotes and backslashes escaped (the driver joins the options with blanks).
QString quotedOption(const QString& option) {
    const qsizetype eq = option.indexOf(u'=');
    QString value = option.mid(eq + 1);
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return option.left(eq) + QStringLiteral("='") + value + u'\'';
}

QString connectOptions(const ConnectionSpec& spec) {
    QString o = pgConnectOptions(spec.timeouts);
    for (const QString& extra : spec.options)
        o += u';' + quotedOption(extra);
    return o;
}

bool isPg(const QSqlDatabase& db) {
    return db.driverName() == u"QPSQL";
}

} // namespace

QSqlDatabase open(const ConnectionSpec& spec, const QString& name) {
    close(name);
    QSqlDatabase db;
    if (spec.engine == Engine::SQLite) {
        const QFileInfo file(spec.sqliteFile);
        if (!file.exists() || !file.isFile())
            throw DbError(QStringLiteral("No existe el archivo de base de datos %1").arg(spec.sqliteFile));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file.absoluteFilePath());
        // Two workstations on one file queue for the write lock instead of failing,
        // for a few seconds at most.
        const int busy = spec.timeouts.lockWaitMs > 0 ? spec.timeouts.lockWaitMs : Timeouts().lockWaitMs;
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!spec.host.isEmpty())
            db.setHostName(spec.host);
        if (spec.port > 0)
            db.setPort(spec.port);
        if (!spec.user.isEmpty())
            db.setUserName(spec.user);
        if (!spec.database.isEmpty())
            db.setDatabaseName(spec.database);
        if (!spec.password.isEmpty())
            db.setPassword(spec.password);
        db.setConnectOptions(connectOptions(spec));
        // Sums of currency columns come back as NUMERIC: read them exactly, never through a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        failOpen(name, text);
    }
    try {
        setUp(db, spec);
    } catch (const DbError& e) {
        db = QSqlDatabase();
        failOpen(name, e.text());
    }
    {
        QMutexLocker lock(&knownLock());
        known().insert(name, Known{spec, false});
    }
    qCDebug(lcDb) << "opened" << describe(spec);
    return db;
}

void close(const QString& name) {
    {
        QMutexLocker lock(&knownLock());
        known().remove(name);
    }
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool isBroken(const QSqlDatabase& db) {
    QMutexLocker lock(&knownLock());
    const auto it = known().constFind(db.connectionName());
    return it != known().cend() && it->broken;
}

void ensureUsable(const QSqlDatabase& db) {
    ConnectionSpec spec;
    {
        QMutexLocker lock(&knownLock());
        const auto it = known().constFind(db.connectionName());
        if (it == known().cend() || (!it->broken && db.isOpen()))
            return;
        spec = it->spec;
    }
    if (inTransaction(db))
        throw DbError(QStringLiteral("the connection broke inside a transaction"), {},
                      DbError::Kind::ConnectionLost);
    QSqlDatabase again = db; // shares the driver with every copy of the connection
    again.close();
    if (!again.open())
        throw DbError(again.lastError().text(), {}, DbError::Kind::ConnectionLost);
    try {
        setUp(again, spec);
    } catch (const DbError& e) {
        again.close();
        throw DbError(e.text(), {}, DbError::Kind::ConnectionLost);
    }
    {
        QMutexLocker lock(&knownLock());
        const auto it = known().find(db.connectionName());
        if (it != known().end())
            it->broken = false;
    }
    qCInfo(lcDb) << "opened again after a broken connection:" << describe(spec);
}

DbError failure(const QSqlDatabase& db, const QSqlError& error, const QString& statement) {
    const QString text = error.text().trimmed();
    const QString code = error.nativeErrorCode();
    DbError::Kind kind = DbError::Kind::General;
    if (isPg(db)) {
        // SQLSTATE classes: 08 connection exceptions; 57P01-57P03 the server shut
        // down or is starting; 25P03 the session sat too long in a transaction. No
        // code at all means the failure never reached the server.
        if (code.isEmpty() || code.startsWith(u"08") || code.startsWith(u"57P") || code == u"25P03")
            kind = DbError::Kind::ConnectionLost;
        else if (code == u"55P03" || code == u"40P01" || code == u"40001")
            kind = DbError::Kind::Busy;
        else if (code == u"57014")
            kind = DbError::Kind::Timeout;
    } else {
        bool ok = false;
        const int primary = code.toInt(&ok) & 0xFF;
        if (ok && (primary == 5 || primary == 6)) // SQLITE_BUSY, SQLITE_LOCKED
            kind = DbError::Kind::Busy;
        else if (ok && (primary == 10 || primary == 14)) // SQLITE_IOERR, SQLITE_CANTOPEN
            kind = DbError::Kind::ConnectionLost;
        else if (!db.isOpen())
            kind = DbError::Kind::ConnectionLost;
    }
    if (isPg(db) && error.type() == QSqlError::ConnectionError)
        kind = DbError::Kind::ConnectionLost;
    else if (kind == DbError::Kind::ConnectionLost && isPg(db) && code.isEmpty() && db.isOpen()) {
        // The driver's own refusals (a statement it cannot prepare) carry no code
        // either: the connection is broken only when the server no longer answers.
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")) || !probe.lastError().nativeErrorCode().isEmpty())
            kind = DbError::Kind::General;
    }
    if (kind == DbError::Kind::ConnectionLost) {
        QMutexLocker lock(&knownLock());
        const auto it = known().find(db.connectionName());
        if (it != known().end())
            it->broken = true;
    }
    return DbError(text.isEmpty() && !db.isOpen() ? QStringLiteral("database not open") : text, statement,
                   kind);
}

QString openFailureCause(const ConnectionSpec& spec) {
    if (spec.engine == Engine::SQLite) {
        const QFileInfo file(spec.sqliteFile);
        if (!file.exists())
            return QStringLiteral("no existe el archivo de base de datos %1").arg(spec.sqliteFile);
        if (!file.isFile() || !file.isReadable())
            return QStringLiteral("no se puede leer el archivo %1").arg(spec.sqliteFile);
        return QStringLiteral("el archivo %1 no es una base de datos de este programa o está dañado")
            .arg(spec.sqliteFile);
    }
    const QString where =
        QStringLiteral("%1:%2")
            .arg(spec.host.isEmpty() ? qEnvironmentVariable("PGHOST", QStringLiteral("localhost"))
                                     : spec.host)
            .arg(spec.port > 0 ? QString::number(spec.port)
                               : qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    // libpq's own keywords; empty ones fall back to its PG… variables.
    QList<QByteArray> keys{"connect_timeout"}, values{"5"};
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            keys << key;
            values << value.toUtf8();
        }
    };
    add("host", spec.host);
    add("port", spec.port > 0 ? QString::number(spec.port) : QString());
    add("user", spec.user);
    add("password", spec.password);
    for (const QString& o : spec.options) {
        keys << o.section(u'=', 0, 0).toUtf8();
        values << o.section(u'=', 1).toUtf8();
    }
    // The null-ended keyword and value arrays libpq takes, pointing into `k` and `v`.
    struct Params {
        std::vector<const char*> keys, values;
        Params(const QList<QByteArray>& k, const QList<QByteArray>& v) {
            for (qsizetype i = 0; i < k.size(); ++i) {
                keys.push_back(k[i].constData());
                values.push_back(v[i].constData());
            }
            keys.push_back(nullptr);
            values.push_back(nullptr);
        }
    };
    {
        const Params ping(keys, values);
        switch (PQpingParams(ping.keys.data(), ping.values.data(), 0)) {
        case PQPING_NO_RESPONSE:
            return QStringLiteral("el servidor PostgreSQL de %1 no responde (está apagado, la dirección o el "
                                  "puerto no son los suyos, o la red o un cortafuegos lo impiden)")
                .arg(where);
        case PQPING_REJECT:
            return QStringLiteral(
                       "el servidor PostgreSQL de %1 no acepta conexiones por ahora (está arrancando o "
                       "deteniéndose)")
                .arg(where);
        case PQPING_NO_ATTEMPT:
            return QStringLiteral("los datos de conexión de la dirección de la base de datos no son válidos");
        case PQPING_OK:
            break;
        }
    }
    const QString user =
        spec.user.isEmpty() ? QStringLiteral("de la conexión") : QStringLiteral("«%1»").arg(spec.user);
    // The server answers: the same login on its maintenance database tells a
    // refused login from a missing database.
    keys << "dbname";
    values << "postgres";
    const Params login(keys, values);
    PGconn* maintenance = PQconnectdbParams(login.keys.data(), login.values.data(), 0);
    const auto done = qScopeGuard([&] { PQfinish(maintenance); });
    if (PQstatus(maintenance) != CONNECTION_OK) {
        if (PQconnectionNeedsPassword(maintenance))
            return QStringLiteral(
                       "el servidor PostgreSQL de %1 pide la contraseña del usuario %2 y no se dio "
                       "ninguna (Password de [BaseDeDatos] en Vorlim.ini, PGPASSWORD o ~/.pgpass)")
                .arg(where, user);
        return QStringLiteral("el servidor PostgreSQL de %1 rechazó la entrada del usuario %2: el usuario no "
                              "existe, su contraseña no es esa o el servidor no le permite entrar desde este "
                              "equipo")
            .arg(where, user);
    }
    const QString database =
        spec.database.isEmpty()
            ? qEnvironmentVariable("PGDATABASE",
                                   spec.user.isEmpty() ? qEnvironmentVariable("PGUSER") : spec.user)
            : spec.database;
    const QByteArray name = database.toUtf8();
    const char* params[] = {name.constData()};
    PGresult* r = PQexecParams(maintenance, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                               params, nullptr, nullptr, 0);
    const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    if (!found)
        return QStringLiteral("no existe la base de datos «%1» en el servidor PostgreSQL de %2")
            .arg(database, where);
    return QStringLiteral(
               "el servidor PostgreSQL de %1 no deja entrar al usuario %2 en la base de datos «%3»")
        .arg(where, user, database);
}

Engine engineOf(const QSqlDatabase& db) {
    return db.driverName() == u"QPSQL" ? Engine::PostgreSQL : Engine::SQLite;
}

} // namespace vt::db
