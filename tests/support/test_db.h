#pragma once

#include "platform/db/connection.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// The engines the database tests run on: SQLite always, PostgreSQL too when
// VORLIM_TEST_PG is set (the standard PG… variables say where the server is).
QList<db::Engine> testEngines();
db::Engine currentEngine();
void setCurrentEngine(db::Engine engine);
QString engineName(db::Engine engine);

// The password user 1 has in every test database.
QString adminPassword();

// The folder of the schema files the test databases are built from.
QString schemaDir();

// A fresh copy of the empty store database. The empty database is built once per
// test run (under the build folder) and cloned for each TempDatabase: a file copy
// on SQLite, CREATE DATABASE … TEMPLATE on PostgreSQL. Dropped when destroyed.
class TempDatabase {
public:
    explicit TempDatabase(db::Engine engine = currentEngine());
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    QSqlDatabase db() const;
    const db::ConnectionSpec& spec() const { return m_spec; }
    db::Engine engine() const { return m_spec.engine; }
    // Another connection to the same database (closed when this is destroyed).
    QSqlDatabase connect(const QString& name);
    // The first line of a BaseDeDatos.ini that names this database.
    QString iniLine() const;

private:
    db::ConnectionSpec m_spec;
    QString m_name;
    QStringList m_extra;
    QTemporaryDir m_dir;
};

// After a test has loaded a fixture of many rows: the planner's statistics
// brought up to date on PostgreSQL, as the program does after an import (a new
// database has none, and statements planned for empty tables can take a minute
// over a few thousand rows); nothing on SQLite.
void fixtureLoaded(const QSqlDatabase& db);

// The empty SQLite database built for this test run (read-only: copy it).
QString emptySqliteFile();

// A temporary installation folder: the subfolders, a local database in Db/ and a
// BaseDeDatos.ini whose first line is `iniLine` (none when empty). VORLIM_HOME
// points at it while it lives.
class TempInstall {
public:
    explicit TempInstall(const QString& iniLine = {});
    ~TempInstall();
    QString dir() const { return m_dir.path(); }
    QString localFile() const;
    void writeIni(const QString& content);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// Runs a test class once per engine.
int runOnEngines(int argc, char** argv, QObject* (*make)());

} // namespace vt::test

#define VT_DB_TEST_MAIN_IMPL(AppType, TestClass)                                                             \
    int main(int argc, char** argv) {                                                                        \
        AppType app(argc, argv);                                                                             \
        return vt::test::runOnEngines(argc, argv, []() -> QObject* { return new TestClass; });               \
    }

// For rules and SQL tests.
#define VT_DB_TEST_MAIN(TestClass) VT_DB_TEST_MAIN_IMPL(QCoreApplication, TestClass)
// For screens.
#define VT_DB_TEST_MAIN_WIDGETS(TestClass) VT_DB_TEST_MAIN_IMPL(QApplication, TestClass)
