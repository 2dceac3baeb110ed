#include "platform/db/connection.h"

#include "platform/db/sqlite_functions.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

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

QSqlDatabase open(const ConnectionSpec& spec, const QString& name) {
    close(name);
    if (spec.engine == Engine::SQLite) {
        const QFileInfo file(spec.sqliteFile);
        if (!file.exists() || !file.isFile())
            throw DbError(QStringLiteral("No existe el archivo de base de datos %1").arg(spec.sqliteFile));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file.absoluteFilePath());
        // Two workstations on one file queue for the write lock instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            close(name);
            throw DbError(text);
        }
        registerSqliteFunctions(db);
        QSqlQuery probe(db);
        // A corrupt file or one that is not a database fails here, not on first use.
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next() ||
            !probe.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) ||
            // Room for the indexes of a large catalogue (the default is 2 MiB).
            !probe.exec(QStringLiteral("PRAGMA cache_size = -65536"))) {
            const QString text = probe.lastError().text();
            probe = QSqlQuery();
            close(name);
            throw DbError(text);
        }
        qCDebug(lcDb) << "opened" << describe(spec);
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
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
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    // Sums of currency columns come back as NUMERIC: read them exactly, never through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = db.lastError().text();
        close(name);
        throw DbError(text);
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"))) {
        const QString text = q.lastError().text();
        q = QSqlQuery();
        close(name);
        throw DbError(text);
    }
    qCDebug(lcDb) << "opened" << describe(spec);
    return db;
}

void close(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Engine engineOf(const QSqlDatabase& db) {
    return db.driverName() == u"QPSQL" ? Engine::PostgreSQL : Engine::SQLite;
}

} // namespace vt::db
