/*
 * Supplies the test databases. An empty database is built from the schema files once per schema
 * version and kept in the build folder. Each TempDatabase or TempInstall then gets its own copy: a
 * file copy on SQLite, a CREATE DATABASE … TEMPLATE clone on PostgreSQL. Template builds use a
 * QLockFile with a check before and after taking the lock, so parallel test programs build each
 * template only once. g_engine holds the engine set by runOnEngines, and TempDatabase's default
 * argument reads it, so a test's databases follow the engine of the current pass.
 */
#include "tests/support/test_db.h"

#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "tests/support/fake_dialogs.h"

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

// The engine of the test class now running; runOnEngines sets it before each class is made.
db::Engine g_engine = db::Engine::SQLite;

// Falls back to the system temp folder when VORLIM_BINARY_DIR is unset, so the templates are still
// shared by all test programs on the machine.
QString buildDir() {
    QString d = qEnvironmentVariable("VORLIM_BINARY_DIR");
    if (d.isEmpty())
        d = QDir::tempPath();
    return d + QStringLiteral("/test-databases");
}

// A stamp of the db/ files, so that a changed schema builds a new template.
QString schemaStamp() {
    QByteArray all;
    QDir dir(schemaDir());
    const QStringList files =
        db::tableFiles(db::Engine::SQLite) + db::tableFiles(db::Engine::PostgreSQL) +
        QStringList{QStringLiteral("fixed_rows.sql"), QStringLiteral("postgresql/after_load.sql")};
    // Files that cannot be opened are skipped. The hash of all contents, read in this fixed order,
    // names the template (template-<hex>.sqlite or vt_template_<hex>), so any edit to a schema
    // file leads to a new template.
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

// How long a test program waits for another one that is building a template.
constexpr int kTemplateWaitMs = 300'000;

QString templateSqliteFile() {
    const QString dir = buildDir();
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/template-") + schemaStamp() + QStringLiteral(".sqlite");
    if (QFileInfo::exists(file)) // made under the name only once complete
        return file;
    QLockFile lock(dir + QStringLiteral("/template.lock"));
    // A stale time of 0 keeps the lock from being treated as stale because of its age, so a long
    // template build is not broken into by a second builder.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kTemplateWaitMs))
        throw DbError(QStringLiteral("another test program held %1 for more than %2 s while building the "
                                     "SQLite template; giving up")
                          .arg(lock.fileName())
                          .arg(kTemplateWaitMs / 1000));
    // Checked again under the lock, because another program may have finished the template while
    // this one waited.
    if (!QFileInfo::exists(file)) {
        db::ConnectionSpec s;
        s.sqliteFile = file;
        db::createDatabase(s, {schemaDir(), adminPassword(), true, {}});
    }
    return file;
}

// Runs one statement on the server's maintenance database, on a connection of
// its own that is closed again at once.
void execOnServer(const QString& sql) {
    // A fresh connection name on each call keeps it from clashing with any registered connection.
    // The inner scope releases the QSqlDatabase handle before db::close removes the connection.
    const QString conn = QStringLiteral("vt-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase admin = db::open(pgSpec(QStringLiteral("postgres")), conn);
        db::execRaw(admin, sql);
    }
    db::close(conn);
}

bool pgDatabaseListed(const QString& name) {
    const QString conn = QStringLiteral("vt-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool listed = false;
    {
        QSqlDatabase admin = db::open(pgSpec(QStringLiteral("postgres")), conn);
        listed = db::Query(admin, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"))
                     .bind(QStringLiteral("n"), name)
                     .scalar()
                     .toLongLong() > 0;
    }
    db::close(conn);
    return listed;
}

// The PostgreSQL template of this run. Nobody ever connects to it: it is built
// under a name of its own, then renamed and closed to connections, so that its
// presence in pg_database means it is complete and any number of test programs
// can clone it at once (a clone fails while anyone is connected to its source).
QString templatePgName() {
    // Cached per process once the template is known to exist, so later TempDatabases skip the
    // pg_database queries.
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    const QString name = QStringLiteral("vt_template_") + schemaStamp();
    if (!pgDatabaseListed(name)) {
        const QString dir = buildDir();
        QDir().mkpath(dir);
        QLockFile lock(dir + QStringLiteral("/template-pg.lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(kTemplateWaitMs))
            throw DbError(QStringLiteral("another test program held %1 for more than %2 s while building the "
                                         "PostgreSQL template; giving up")
                              .arg(lock.fileName())
                              .arg(kTemplateWaitMs / 1000));
        if (!pgDatabaseListed(name)) {
            // A _building database left by a build that stopped midway is dropped, with FORCE
            // ending its connections, before a new one is built under that name.
            const QString building = name + QStringLiteral("_building");
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
            db::createDatabase(pgSpec(building), {schemaDir(), adminPassword(), true, {}});
            execOnServer(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
            execOnServer(
                QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false").arg(name));
        }
    }
    cached = name;
    return cached;
}

// WAL_LOG (the server's default) writes every page of the template through the
// write-ahead log; FILE_COPY copies its files after a checkpoint.
QString cloneStrategy() {
    const QString s = qEnvironmentVariable("VORLIM_TEST_PG_CLONE").toUpper();
    // Any value other than WAL_LOG, in any letter case, selects FILE_COPY, and so does an unset
    // variable; e.g. "wal_log" gives WAL_LOG and "file_copy" gives FILE_COPY.
    return s == QStringLiteral("WAL_LOG") ? s : QStringLiteral("FILE_COPY");
}

} // namespace

QString schemaDir() {
    const QString src = qEnvironmentVariable("VORLIM_SOURCE_DIR");
    // A set VORLIM_SOURCE_DIR makes its db/ folder take precedence over db::defaultSchemaDir().
    return src.isEmpty() ? db::defaultSchemaDir() : src + QStringLiteral("/db");
}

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

void fixtureLoaded(const QSqlDatabase& db) {
    db::refreshStatistics(db);
}

QString emptySqliteFile() {
    return templateSqliteFile();
}

// qgetenv gives a null array when VORLIM_HOME is unset. The destructor uses that to unset the
// variable again rather than set it to an empty value.
TempInstall::TempInstall(const QString& iniLine)
    : m_oldHome(qgetenv("VORLIM_HOME")) {
    QDir root(m_dir.path());
    for (const char* sub :
         {"Db", "Reportes", "RestoreReports", "Imagenes", "CBBs", "XML", "Certificados", "CFDi"})
        root.mkpath(QLatin1StringView(sub));
    if (!QFile::copy(templateSqliteFile(), localFile()))
        throw DbError(QStringLiteral("cannot copy the template database"));
    // The copy is made owner read-write so tests can write to it, whatever permissions the
    // template file has.
    QFile::setPermissions(localFile(), QFile::ReadOwner | QFile::WriteOwner);
    // The given line gets a CR LF ending appended; with an empty iniLine no ini file is written at
    // all.
    if (!iniLine.isEmpty())
        writeIni(iniLine + QStringLiteral("\r\n"));
    // Set only after every step that can throw. A constructor that throws runs no destructor, so
    // in that case VORLIM_HOME is left untouched.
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
    failWhenHolding();
    // m_name is the Qt connection name, not the database name. On PostgreSQL the database itself
    // is named from the first 20 hex digits of a second UUID.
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
        // Nobody connects to the template, so a clone never waits for another
        // one; a failure is reported at once with the server's reason.
        try {
            execOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY = %3")
                             .arg(dbName, tmpl, cloneStrategy()));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("could not clone the PostgreSQL template %1: %2")
                              .arg(tmpl, QString::fromUtf8(e.what())));
        }
        m_spec = pgSpec(dbName);
    }
    // Registers the main connection under m_name; db() later looks it up without opening it again.
    db::open(m_spec, m_name);
}

TempDatabase::~TempDatabase() {
    // Every connection this object opened is closed before the drop; WITH (FORCE) also ends any
    // connection opened elsewhere.
    for (const QString& n : m_extra)
        db::close(n);
    db::close(m_name);
    if (m_spec.engine == db::Engine::PostgreSQL) {
        // A failed drop is only logged, because an exception leaving a destructor would terminate
        // the program.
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
        // Each engine gets a new test object, so no member state carries over between engines. The
        // qExec results are ORed, so a failure on any engine makes rc non-zero.
        std::unique_ptr<QObject> t(make());
        qInfo("=== engine: %s", qPrintable(engineName(e)));
        rc |= QTest::qExec(t.get(), argc, argv);
    }
    return rc;
}

} // namespace vt::test
