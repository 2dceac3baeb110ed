/*
 * Checks the program's start and settings. loadConfig turns raw configuration strings into typed
 * fields, with its own rules for booleans, numbers and empty values. Some settings come from the
 * workstation's local database and others from the shared one. Secrets are stored encrypted and
 * need the key file to be read back. openConnections reports each failed start with the start
 * message and its cause, and stops on a shared database older than this version. Connection limits
 * and passwords come from the install settings or from libpq's own sources. A last test checks the
 * closing balances snapshot.
 */
#include "core/config.h"
#include "core/install_settings.h"
#include "core/secrets.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using vt::Money;
using vt::db::Query;

namespace {
// Writes the raw string straight into an existing configuration row so loadConfig's parsing is
// exercised. The UPDATE changes nothing if no row has that Id.
void setRaw(const QSqlDatabase& db, int id, const QString& v) {
    Query(db, QStringLiteral("UPDATE tbl_app_configuracion SET Valor = :v WHERE Id = :id"))
        .bind(QStringLiteral("v"), v)
        .bind(QStringLiteral("id"), id)
        .exec();
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configQuirks_data();
    void configQuirks();
    void ticketSettingsStayOnTheirFile();
    void connectionLimitsFromVorlimIni();
    void settingsReadWhenUsed();
    void secretsAreStoredEncrypted();
    void failedStarts_data();
    void failedStarts();
    void sharedDatabaseFromIni();
    void anEarlierDatabaseIsToldAtStart_data();
    void anEarlierDatabaseIsToldAtStart();
    void passwordFromLibpq_data();
    void passwordFromLibpq();
    void closingSnapshot();
};

// The rows pin the parsing rules. A boolean is true only for exactly "1", so "01", "true" and "1 "
// are false. A number that does not parse loads as zero. An empty value for 157 loads as "3535",
// while an empty value for 15 leaves the field as it was.
void TestStartup::configQuirks_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("157 empty gives 3535") << 157 << ""
                                          << "ConfSMTPPuerto" << QVariant(QStringLiteral("3535"));
    QTest::newRow("157 kept") << 157 << "587"
                              << "ConfSMTPPuerto" << QVariant(QStringLiteral("587"));
    QTest::newRow("15 empty stays empty") << 15 << ""
                                          << "ConfRazonSocial" << QVariant(QStringLiteral("prev"));
    QTest::newRow("16 loaded") << 16 << "EKU9003173C9"
                               << "ConfRFC" << QVariant(QStringLiteral("EKU9003173C9"));
    QTest::newRow("31 exact 1") << 31 << "1"
                                << "ConfComisionesCosto" << QVariant(true);
    QTest::newRow("31 01 is no") << 31 << "01"
                                 << "ConfComisionesCosto" << QVariant(false);
    QTest::newRow("31 true is no") << 31 << "true"
                                   << "ConfComisionesCosto" << QVariant(false);
    QTest::newRow("31 '1 ' is no") << 31 << "1 "
                                   << "ConfComisionesCosto" << QVariant(false);
    QTest::newRow("70 real") << 70 << "16"
                             << "ConfIva" << QVariant(16.0);
    QTest::newRow("70 decimals") << 70 << "8.5"
                                 << "ConfIva" << QVariant(8.5);
    QTest::newRow("70 not a number") << 70 << "dieciséis"
                                     << "ConfIva" << QVariant(0.0);
    QTest::newRow("69 whole") << 69 << "6"
                              << "ConfTipoFactura" << QVariant(6);
    QTest::newRow("29 not a number") << 29 << "sí"
                                     << "ConfCodigoDirecto" << QVariant(0);
}

// The hash maps each field name to its loaded value, so a single data table checks fields of
// different types.
void TestStartup::configQuirks() {
    QFETCH(int, id);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    setRaw(t.db(), id, stored);
    core::ConfigCache c;
    // Preset so the "15 empty stays empty" row can show that an empty stored value does not
    // overwrite the field.
    c.ConfRazonSocial = QStringLiteral("prev");
    // The same database serves as shared and local here.
    core::loadConfig(c, t.db(), t.db(), inst.dir());
    const QHash<QString, QVariant> fields = {{QStringLiteral("ConfSMTPPuerto"), c.ConfSMTPPuerto},
                                             {QStringLiteral("ConfRazonSocial"), c.ConfRazonSocial},
                                             {QStringLiteral("ConfRFC"), c.ConfRFC},
                                             {QStringLiteral("ConfComisionesCosto"), c.ConfComisionesCosto},
                                             {QStringLiteral("ConfIva"), c.ConfIva},
                                             {QStringLiteral("ConfTipoFactura"), c.ConfTipoFactura},
                                             {QStringLiteral("ConfCodigoDirecto"), c.ConfCodigoDirecto}};
    QCOMPARE(fields.value(field), expected);
}

// Setting 117 is read from the local database and setting 70 from the shared one, so the local
// "99" is ignored and IVA loads as 16. Writing 117 through the local connection changes the cache
// but leaves the shared row untouched.
void TestStartup::ticketSettingsStayOnTheirFile() {
    vt::test::TempDatabase shared;
    vt::test::TempInstall inst;
    QSqlDatabase local = vt::db::open(vt::db::localSpec(inst.dir()), QStringLiteral("local"));
    setRaw(shared.db(), 117, QStringLiteral("Impresora compartida"));
    setRaw(local, 117, QStringLiteral("Impresora local"));
    setRaw(local, 70, QStringLiteral("99"));
    setRaw(shared.db(), 70, QStringLiteral("16"));
    core::ConfigCache c;
    core::loadConfig(c, shared.db(), local, inst.dir());
    QCOMPARE(c.ConfNIDev, QStringLiteral("Impresora local"));
    QCOMPARE(c.ConfIva, 16.0);
    core::writeSetting(c, local, 117, QStringLiteral("Otra"), inst.dir());
    QCOMPARE(c.ConfNIDev, QStringLiteral("Otra"));
    QCOMPARE(core::readSetting(shared.db(), 117, inst.dir()), QStringLiteral("Impresora compartida"));
    QCOMPARE(core::connectionOf(117), core::ConfigConn::Local);
    QCOMPARE(core::connectionOf(70), core::ConfigConn::Shared);
    // The local handle is dropped first so no copy of the named connection remains when it is
    // closed.
    local = QSqlDatabase();
    vt::db::close(QStringLiteral("local"));
}

// Setting 156 is stored protected, never containing the plain text, while the cache keeps the
// plain value and a fresh load reveals it. Once the key file is deleted, reading it throws
// BusinessError.
void TestStartup::secretsAreStoredEncrypted() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    core::ConfigCache c;
    core::writeSetting(c, t.db(), 156, QStringLiteral("contraseña-smtp"), inst.dir());
    const QString raw =
        Query(t.db(), QStringLiteral("SELECT Valor FROM tbl_app_configuracion WHERE Id = 156"))
            .scalar()
            .toString();
    QVERIFY(core::Secrets::isProtected(raw));
    QVERIFY(!raw.contains(QStringLiteral("contraseña")));
    QCOMPARE(c.ConfSMTPPass, QStringLiteral("contraseña-smtp"));
    core::ConfigCache again;
    core::loadConfig(again, t.db(), t.db(), inst.dir());
    QCOMPARE(again.ConfSMTPPass, QStringLiteral("contraseña-smtp"));
    QFile::remove(inst.dir() + QStringLiteral("/") + core::Secrets::keyFileName());
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, core::readSetting(t.db(), 156, inst.dir()));
}

// Each row is a broken installation and the cause its message must contain. An empty ini file
// counts as a missing one.
void TestStartup::failedStarts_data() {
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no ini") << "noini"
                            << "falta el archivo BaseDeDatos.ini";
    QTest::newRow("empty ini") << "emptyini"
                               << "falta el archivo BaseDeDatos.ini";
    QTest::newRow("folder without the file") << "nofile"
                                             << "no existe el archivo de base de datos";
    QTest::newRow("file that is not a database") << "garbage"
                                                 << "no es una base de datos de este programa";
    QTest::newRow("trailing blank kept") << "blank"
                                         << "no existe el archivo de base de datos";
}

void TestStartup::failedStarts() {
    QFETCH(QString, case_);
    QFETCH(QString, cause);
    vt::test::TempInstall inst;
    QTemporaryDir other;
    if (case_ == u"emptyini")
        inst.writeIni(QString());
    if (case_ == u"nofile")
        inst.writeIni(other.path());
    if (case_ == u"garbage") {
        // 4096 bytes of 'x' under the expected database file name give a folder that has the file,
        // but not a database.
        QFile f(other.path() + QStringLiteral("/Vorlim_Autopartes_DB.sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        inst.writeIni(other.path());
    }
    if (case_ == u"blank") // the line is used as written: "dir " is another folder
        inst.writeIni(inst.dir() + QStringLiteral("/Db \n"));
    try {
        // Every case must throw; reaching the next line fails the test.
        core::openConnections(inst.dir(), {});
        QFAIL("the start should have failed");
    } catch (const vt::BusinessError& e) {
        // The message of the start, then the cause found.
        QVERIFY2(e.message().startsWith(core::msgSinBaseDeDatos() + QStringLiteral("\n\nCausa: ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
}

// Each row drops one schema object and gives the lowercase name the message must contain. The %1
// in the trigger row receives the table clause that PostgreSQL needs after DROP TRIGGER.
void TestStartup::anEarlierDatabaseIsToldAtStart_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("falta");
    QTest::newRow("table") << "DROP TABLE Tbl_app_CFDIsPendientesNotas"
                           << "tbl_app_cfdispendientesnotas";
    QTest::newRow("index") << "DROP INDEX ix_tblctrl_credito_pagado"
                           << "ix_tblctrl_credito_pagado";
    QTest::newRow("trigger") << "DROP TRIGGER trg_productos_texto_insert%1"
                             << "trg_productos_texto_insert";
}

// A shared database that lacks what this version needs stops the start with one
// message naming what it lacks and the command that brings it up to date; once
// upgraded, the program starts.
void TestStartup::anEarlierDatabaseIsToldAtStart() {
    QFETCH(QString, sql);
    QFETCH(QString, falta);
    vt::test::TempDatabase shared;
    const bool pg = shared.engine() == vt::db::Engine::PostgreSQL;
    // On SQLite the trigger row's %1 is filled with an empty string.
    vt::db::execRaw(shared.db(), sql.arg(pg ? QStringLiteral(" ON tblcat_productos") : QString()));
    vt::test::TempInstall inst(shared.iniLine());
    try {
        core::openConnections(inst.dir(), qEnvironmentVariable("PGPASSWORD"));
        QFAIL("the start should have failed");
    } catch (const vt::BusinessError& e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("La base de datos es de una versión anterior a la de este programa")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(falta), qPrintable(e.message()));
        // The message must give the upgrade command with the option for the engine in use.
        QVERIFY2(e.message().contains(QStringLiteral("vorlim-dbinit --upgrade ") +
                                      (pg ? QStringLiteral("--postgresql ") : QStringLiteral("--folder "))),
                 qPrintable(e.message()));
    }
    // After the upgrade restores what was dropped, the same installation starts and its shared
    // connection is open.
    vt::db::upgradeDatabase(shared.db(), vt::test::schemaDir());
    core::Connections c = core::openConnections(inst.dir(), qEnvironmentVariable("PGPASSWORD"));
    QVERIFY(c.cnn.isOpen());
    // Both named connections are released before closing, as in every test below that opens them.
    c = {};
    vt::db::close(core::cnnName());
    vt::db::close(core::cnn2Name());
}

// cnn reads the shared database named by the ini line, and cnn2 is the workstation's own file,
// which reads back an empty string for the shared row 2 value.
void TestStartup::sharedDatabaseFromIni() {
    vt::test::TempDatabase shared;
    vt::test::TempInstall inst(shared.iniLine());
    setRaw(shared.db(), 2, QStringLiteral("Refacciones Compartidas"));
    core::Connections c = core::openConnections(inst.dir(), qEnvironmentVariable("PGPASSWORD"));
    QCOMPARE(Query(c.cnn, QStringLiteral("SELECT Valor FROM tbl_app_configuracion WHERE Id = 2"))
                 .scalar()
                 .toString(),
             QStringLiteral("Refacciones Compartidas"));
    QCOMPARE(Query(c.cnn2, QStringLiteral("SELECT Valor FROM tbl_app_configuracion WHERE Id = 2"))
                 .scalar()
                 .toString(),
             QString());
    c = {};
    vt::db::close(core::cnnName());
    vt::db::close(core::cnn2Name());
}

// The third row leaves the settings file to writeDefaultsIfMissing, as a fresh installation does.
void TestStartup::passwordFromLibpq_data() {
    QTest::addColumn<bool>("pgpass");  // the password in a password file, else in PGPASSWORD
    QTest::addColumn<bool>("shipped"); // Vorlim.ini as the installation writes it
    QTest::newRow("PGPASSWORD") << false << false;
    QTest::newRow("~/.pgpass") << true << false;
    QTest::newRow("~/.pgpass, the shipped settings") << true << true;
}

// With "Password=" left empty in Vorlim.ini, the shared database's password
// comes from libpq's own sources, as the README says.
void TestStartup::passwordFromLibpq() {
    QFETCH(bool, pgpass);
    QFETCH(bool, shipped);
    vt::test::TempDatabase shared;
    // Skips on SQLite and when the server needs no password, since there is nothing for libpq to
    // supply.
    if (shared.engine() != vt::db::Engine::PostgreSQL)
        QSKIP("a password is a server's");
    const QByteArray password = qgetenv("PGPASSWORD");
    if (password.isEmpty())
        QSKIP("the server asks no password");
    vt::test::TempInstall inst(shared.iniLine());
    // Writes a settings file holding only an empty Password, so writeDefaultsIfMissing finds it
    // and keeps that value.
    if (!shipped) {
        QFile ini(QDir(inst.dir()).filePath(core::InstallSettings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[BaseDeDatos]\nPassword=\n");
    }
    const QByteArray oldPassFile = qgetenv("PGPASSFILE");
    QTemporaryDir home;
    const QString passFile = home.filePath(QStringLiteral(".pgpass"));
    if (pgpass) {
        QFile f(passFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "*:*:*:*:" matches any host, port, database and user, so this line answers for the test
        // server.
        f.write("*:*:*:*:" + password + "\n");
        f.close();
        // libpq ignores a password file that others can read, so it must be owner-only.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        // With PGPASSWORD unset, the file is the only source the connection can use.
        qunsetenv("PGPASSWORD");
    }
    // Restores both variables even when a failed check returns from the test early.
    const auto restore = qScopeGuard([&] {
        qputenv("PGPASSWORD", password);
        if (oldPassFile.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", oldPassFile);
    });
    core::InstallSettings::writeDefaultsIfMissing(inst.dir());
    const core::InstallSettings settings(inst.dir());
    // The settings supply no password, so the connection below succeeds only through libpq's
    // sources.
    QCOMPARE(settings.databasePassword(), QString());
    core::Connections c =
        core::openConnections(inst.dir(), settings.databasePassword(), settings.databaseTimeouts());
    QCOMPARE(Query(c.cnn, QStringLiteral("SELECT count(*) FROM tbl_app_configuracion WHERE Id = 2"))
                 .scalar()
                 .toInt(),
             1);
    c = {};
    vt::db::close(core::cnnName());
    vt::db::close(core::cnn2Name());
}

// A line written into Vorlim.ini while the program runs (the stamping address a
// message asked for) is read at its next use, without a restart.
void TestStartup::settingsReadWhenUsed() {
    vt::test::TempInstall inst;
    core::InstallSettings::writeDefaultsIfMissing(inst.dir());
    // This object is created before the file is edited, and later reads still see the edit, so
    // values are not cached.
    const core::InstallSettings settings(inst.dir());
    QCOMPARE(settings.stampingAddress33(), QString());
    // An empty value gives back a text containing "Direccion33=" instead of an empty string.
    QVERIFY(settings.valueOrMissing(QStringLiteral("Timbrado/Direccion33")).contains(u"Direccion33="));
    QFile ini(settings.filePath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    // Relies on the defaults having exactly this empty line; otherwise the replace does nothing
    // and the checks below fail.
    text.replace("Direccion33=\n", "Direccion33=https://timbrado.ejemplo.mx\n");
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    QCOMPARE(settings.stampingAddress33(), QStringLiteral("https://timbrado.ejemplo.mx"));
    QCOMPARE(settings.valueOrMissing(QStringLiteral("Timbrado/Direccion33")),
             QStringLiteral("https://timbrado.ejemplo.mx"));
}

// The lock wait and the server's limits come from Vorlim.ini; a value missing or
// unreadable keeps its default.
void TestStartup::connectionLimitsFromVorlimIni() {
    vt::test::TempDatabase shared;
    vt::test::TempInstall inst(shared.iniLine());
    core::InstallSettings::writeDefaultsIfMissing(inst.dir());
    core::InstallSettings settings(inst.dir());
    QCOMPARE(settings.databaseTimeouts().lockWaitMs, 5000);
    // The value is in seconds: "2" becomes 2000 ms.
    settings.setValue(QStringLiteral("BaseDeDatos/EsperaBloqueo"), QStringLiteral("2"));
    // "x" does not parse, so the idle-in-transaction limit keeps its 20000 ms default.
    settings.setValue(QStringLiteral("BaseDeDatos/LimiteTransaccionInactiva"), QStringLiteral("x"));
    const vt::db::Timeouts t = core::InstallSettings(inst.dir()).databaseTimeouts();
    QCOMPARE(t.lockWaitMs, 2000);
    QCOMPARE(t.idleInTransactionMs, 20000);
    core::Connections c = core::openConnections(inst.dir(), qEnvironmentVariable("PGPASSWORD"), t);
    // SQLite reports the wait as busy_timeout in milliseconds, and PostgreSQL reports lock_timeout
    // and the idle limit in seconds ("2s", "20s").
    if (shared.engine() == vt::db::Engine::SQLite) {
        QCOMPARE(Query(c.cnn, QStringLiteral("PRAGMA busy_timeout")).scalar().toInt(), 2000);
    } else {
        QCOMPARE(Query(c.cnn, QStringLiteral("SELECT current_setting('lock_timeout')")).scalar().toString(),
                 QStringLiteral("2s"));
        QCOMPARE(Query(c.cnn, QStringLiteral("SELECT current_setting('idle_in_transaction_session_timeout')"))
                     .scalar()
                     .toString(),
                 QStringLiteral("20s"));
    }
    // The workstation's own file waits as long.
    QCOMPARE(Query(c.cnn2, QStringLiteral("PRAGMA busy_timeout")).scalar().toInt(), 2000);
    c = {};
    vt::db::close(core::cnnName());
    vt::db::close(core::cnn2Name());
}

void TestStartup::closingSnapshot() {
    vt::test::TempDatabase t;
    const QDateTime moment(QDate(2026, 12, 16), QTime(19, 30, 5));
    // The clock stays fixed, so both snapshots carry the same Fecha and the query below orders
    // them by Id.
    vt::clock::ScopedFixed fixed(moment);
    // With no balances, the first snapshot stores zero amounts, not nulls.
    QVERIFY(core::writeClosingSnapshot(t.db()));
    Query(t.db(), QStringLiteral("INSERT INTO tblctrl_credito (Cliente, Saldo) VALUES (1, :s), (2, :t)"))
        .bind(QStringLiteral("s"), *Money::parse(u"100.25"))
        .bind(QStringLiteral("t"), *Money::parse(u"0.0001"))
        .exec();
    Query(t.db(), QStringLiteral("INSERT INTO tblctrl_cuentasxpagar (Proveedor, Saldo) VALUES (1, :s)"))
        .bind(QStringLiteral("s"), *Money::parse(u"5000"))
        .exec();
    QVERIFY(core::writeClosingSnapshot(t.db()));
    Query q(t.db(),
            QStringLiteral("SELECT Fecha, SaldoXPagar, SaldoXCobrar FROM Tbl_Hist_CuentasXPagarXCobrar "
                           "ORDER BY Id"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.dateTime(QStringLiteral("Fecha")), moment);
    QVERIFY(!q.isNull(QStringLiteral("SaldoXPagar")));
    QCOMPARE(q.money(QStringLiteral("SaldoXPagar")), Money());
    QCOMPARE(q.money(QStringLiteral("SaldoXCobrar")), Money());
    QVERIFY(q.next());
    QCOMPARE(q.money(QStringLiteral("SaldoXPagar")), Money::fromPesos(5000));
    // The receivables total is 100.25 + 0.0001 = 100.2501. Shown to four places, it proves the
    // small balance is not rounded away.
    QCOMPARE(q.money(QStringLiteral("SaldoXCobrar")).toString(4), QStringLiteral("100.2501"));
    QVERIFY(!q.next());
}

VT_DB_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
