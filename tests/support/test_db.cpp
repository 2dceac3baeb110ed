#include "tests/support/test_db.h"

#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>

namespace vt::test {
namespace {

db::Engine g_engine = db::Engine::SQLite;

QString buildDir() {
    QString d = qEnvironmentVariable("VORLIM_BINARY_DIR");
    if (d.isEmpty())
        d = QDir::tempPath();
    return d + QStringLiteral("/test-databases");
}

QString schemaDir() {
    const QString src = qEnvironmentVariable("VORLIM_SOURCE_DIR");
    return src.isEmpty() ? db::defaultSchemaDir() : src + QStringLiteral("/db");
}

// A stamp of the db/ files, so that a changed schema builds a new template.
QString schemaStamp() {
    QByteArray all;
    QDir dir(schemaDir());
    const QStringList files = {QStringLiteral("sqlite/schema.sql"), QStringLiteral("postgresql/schema.sql"),
                               QStringLiteral("fixed_rows.sql"), QStringLiteral("postgresql/after_load.sql")};
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return QString::number(qHash(all), 16);
}

db::ConnectionSpec pgSpec(const QString& database) {
    db::ConnectionSpec s;
    s.engine = db::Engine::PostgreSQL;
    s.database = database;
    return s; // host, port, user and password from the PG… variables
}

QString templateSqliteFile() {
    const QString dir = buildDir();
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/template-") + schemaStamp() + QStringLiteral(".sqlite");
    QLockFile lock(dir + QStringLiteral("/template.lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFileInfo::exists(file)) {
        db::ConnectionSpec s;
        s.sqliteFile = file;
        db::createDatabase(s, {schemaDir(), adminPassword(), true, {}});
    }
    return file;
}

QString templatePgName() {
    const QString dir = buildDir();
    QDir().mkpath(dir);
    const QString name = QStringLiteral("vt_template_") + schemaStamp();
    QLockFile lock(dir + QStringLiteral("/template-pg.lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!db::databaseExists(pgSpec(name)))
        db::createDatabase(pgSpec(name), {schemaDir(), adminPassword(), true, {}});
    return name;
}

void execOnServer(const QString& sql) {
    const QString conn = QStringLiteral("vt-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase admin = db::open(pgSpec(QStringLiteral("postgres")), conn);
        db::execRaw(admin, sql);
    }
    db::close(conn);
}

} // namespace

QList<db::Engine> testEngines() {
    QList<db::Engine> e{db::Engine::SQLite};
    if (qEnvironmentVariableIsSet("VORLIM_TEST_PG"))
        e << db::Engine::PostgreSQL;
    return e;
}

db::Engine currentEngine() {
    return g_engine;
}

void setCurrentEngine(db::Engine engine) {
    g_engine = engine;
}

QString emptySqliteFile() {
    return templateSqliteFile();
}

TempInstall::TempInstall(const QString& iniLine)
    : m_oldHome(qgetenv("VORLIM_HOME")) {
    QDir root(m_dir.path());
    for (const char* sub :
         {"Db", "Reportes", "RestoreReports", "Imagenes", "CBBs", "XML", "Certificados", "CFDi"})
        root.mkpath(QLatin1StringView(sub));
    if (!QFile::copy(templateSqliteFile(), localFile()))
        throw DbError(QStringLiteral("cannot copy the template database"));
    QFile::setPermissions(localFile(), QFile::ReadOwner | QFile::WriteOwner);
    if (!iniLine.isEmpty())
        writeIni(iniLine + QStringLiteral("\r\n"));
    qputenv("VORLIM_HOME", m_dir.path().toUtf8());
}

TempInstall::~TempInstall() {
    if (m_oldHome.isNull())
        qunsetenv("VORLIM_HOME");
    else
        qputenv("VORLIM_HOME", m_oldHome);
}

QString TempInstall::localFile() const {
    return m_dir.path() + QStringLiteral("/Db/") + db::databaseFileName();
}

void TempInstall::writeIni(const QString& content) {
    QFile f(m_dir.path() + QStringLiteral("/BaseDeDatos.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content.toUtf8());
}

QString engineName(db::Engine engine) {
    return engine == db::Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

QString adminPassword() {
    return QStringLiteral("admin");
}

TempDatabase::TempDatabase(db::Engine engine) {
    m_name = QStringLiteral("vt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    if (engine == db::Engine::SQLite) {
        const QString source = templateSqliteFile();
        m_spec.engine = db::Engine::SQLite;
        m_spec.sqliteFile = m_dir.path() + u'/' + db::databaseFileName();
        if (!QFile::copy(source, m_spec.sqliteFile))
            throw DbError(QStringLiteral("cannot copy the template database"));
        QFile::setPermissions(m_spec.sqliteFile, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        const QString tmpl = templatePgName();
        const QString dbName = QStringLiteral("vt_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        for (int attempt = 0;; ++attempt) {
            try {
                execOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbName, tmpl));
                break;
            } catch (const DbError&) {
                if (attempt >= 20)
                    throw;
                QThread::msleep(100); // another test is cloning the template right now
            }
        }
        m_spec = pgSpec(dbName);
    }
    db::open(m_spec, m_name);
}

TempDatabase::~TempDatabase() {
    for (const QString& n : m_extra)
        db::close(n);
    db::close(m_name);
    if (m_spec.engine == db::Engine::PostgreSQL) {
        try {
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_spec.database));
        } catch (const DbError& e) {
            qWarning("could not drop %s: %s", qPrintable(m_spec.database), e.what());
        }
    }
}

QSqlDatabase TempDatabase::db() const {
    return QSqlDatabase::database(m_name, false);
}

QSqlDatabase TempDatabase::connect(const QString& name) {
    m_extra << name;
    return db::open(m_spec, name);
}

QString TempDatabase::iniLine() const {
    if (m_spec.engine == db::Engine::SQLite)
        return QFileInfo(m_spec.sqliteFile).absolutePath();
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    const QString user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host, port, m_spec.database);
}

int runOnEngines(int argc, char** argv, QObject* (*make)()) {
    int rc = 0;
    for (db::Engine e : testEngines()) {
        setCurrentEngine(e);
        std::unique_ptr<QObject> t(make());
        qInfo("=== engine: %s", qPrintable(engineName(e)));
        rc |= QTest::qExec(t.get(), argc, argv);
    }
    return rc;
}

} // namespace vt::test
