// The store database across versions and machines, driven through the real
// vorlim-dbinit: an upgrade of a database made by an earlier version that left a
// note and a payment held twice and dollar costs on its sale lines; a program
// older than its database; the causes of a failed connection; a store moved from
// SQLite to PostgreSQL that goes on selling; the libpq options of the address.
#include "core/install_settings.h"
#include "core/startup.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "sales/venta.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using vt::db::Engine;
using vt::db::Query;
using vt::test::TempDatabase;
using namespace Qt::StringLiterals;

namespace {

// Result of one run of the tool. When the tool does not finish in time, code stays -1 and both
// texts stay empty.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the real tool; `env` adds or (with an empty value) removes variables.
Run dbinit(const QStringList& args, const QList<std::pair<QString, QString>>& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The test is isNull, not isEmpty. QString() removes the variable, while a non-null empty
    // string would set it to empty.
    for (const auto& [k, v] : env)
        v.isNull() ? e.remove(k) : e.insert(k, v);
    p.setProcessEnvironment(e);
    // The binary is found under VORLIM_BINARY_DIR, and --schema-dir with the test schema always
    // comes before the caller's arguments.
    p.start(qEnvironmentVariable("VORLIM_BINARY_DIR") + u"/tools/vorlim-dbinit"_s,
            QStringList{u"--schema-dir"_s, vt::test::schemaDir()} + args);
    // Waits up to two minutes. On timeout it returns the default Run with code -1, which fails
    // every exit-code check.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Options naming the temporary database: its file for SQLite, or its ini address for PostgreSQL.
QStringList target(const TempDatabase& t) {
    QStringList args;
    if (t.engine() == Engine::SQLite)
        args << u"--sqlite"_s << t.spec().sqliteFile;
    else
        args << u"--postgresql"_s << t.iniLine();
    return args;
}

// Failure text for QVERIFY2 with the exit code and both outputs.
QString report(const Run& r) {
    return u"exit %1\nstdout: %2\nstderr: %3"_s.arg(r.code).arg(r.out, r.err);
}

// Reads one integer, then finishes the query at once so no open result set is left on the
// connection before it is closed.
qint64 number(const QSqlDatabase& db, const QString& sql) {
    Query q(db, sql);
    const qint64 v = q.scalar().toLongLong();
    q.finish();
    return v;
}

} // namespace

class TestDatabaseLife : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upgradeSettlesWhatAnEarlierVersionLeft();
    void olderProgramRefusesNewerDatabase();
    void connectionFailureTellsItsCause_data();
    void connectionFailureTellsItsCause();
    void passwordFromVorlimIni();
    void storeMovesToPostgresqlAndGoesOnSelling();
    void addressOptionsReachLibpq();
};

// A database made by the earlier version's files, with the held documents of the
// version after it (no unique keys yet): two workstations held note 35 and
// payment 88 at once, and a dollar part was sold with its cost in dollars.
void TestDatabaseLife::upgradeSettlesWhatAnEarlierVersionLeft() {
    // lugar is upgraded from the earlier files. nueva is a fresh current database, used only as
    // the reference in the final schema comparison.
    const Engine e = vt::test::currentEngine();
    TempDatabase lugar(e); // on PostgreSQL, emptied and made again from the earlier files
    TempDatabase nueva(e);
    QTemporaryDir dir;
    // On SQLite, the spec is redirected to a new file in the temporary folder. On PostgreSQL, the
    // public schema is dropped and recreated so createDatabase starts from an empty one.
    vt::db::ConnectionSpec spec = lugar.spec();
    QStringList where{u"--postgresql"_s, lugar.iniLine()};
    if (e == Engine::SQLite) {
        spec.sqliteFile = dir.filePath(u"anterior.sqlite"_s);
        where = QStringList{u"--sqlite"_s, spec.sqliteFile};
    } else {
        vt::db::execRaw(lugar.db(), u"DROP SCHEMA public CASCADE"_s);
        vt::db::execRaw(lugar.db(), u"CREATE SCHEMA public"_s);
    }
    vt::db::InitOptions o;
    // Builds the database from the earlier version's schema files, with the admin password and
    // without the SAT catalogues.
    o.schemaDir = qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/data/db-anterior"_s;
    o.adminPassword = vt::test::adminPassword();
    o.loadSatCatalogues = false;
    vt::db::createDatabase(spec, o);
    const QString name = u"vt-test-vida"_s;
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        // Takes the current statements for the pending-documents tables but runs only those
        // without UNIQUE. Both tables then exist, and duplicate holds can be inserted.
        for (const QString& stmt : vt::db::engineStatements(e, vt::test::schemaDir()))
            if (stmt.contains(u"Tbl_app_CFDIsPendientes"_s) && !stmt.contains(u"UNIQUE"_s))
                vt::db::execRaw(db, stmt);
        // Note 35 is held by pending 1, unstamped, and by pending 2, stamped with a UUID. Payment
        // 88 is held by pendings 3 and 4, and note 36 by pending 1 alone. The rate is 17.5, and a
        // return line repeats the dollar line's cost.
        for (
            const QString& sql :
            {u"INSERT INTO Tbl_app_CFDIsPendientes (Id, Tipo, Estado, UUID) VALUES (1, 'Factura33', 0, NULL)"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientes (Id, Tipo, Estado, UUID) VALUES (2, 'Factura33', 1, "
             u"'0B5F1A2C-1111-2222-3333-444455556666')"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientes (Id, Tipo, Pago, Estado) VALUES (3, 'Pagos', 88, 0)"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientes (Id, Tipo, Pago, Estado) VALUES (4, 'Pagos', 88, 0)"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientesNotas (Pendiente, Nota) VALUES (1, 35)"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientesNotas (Pendiente, Nota) VALUES (2, 35)"_s,
             u"INSERT INTO Tbl_app_CFDIsPendientesNotas (Pendiente, Nota) VALUES (1, 36)"_s,
             u"INSERT INTO tblctrl_tipodecambio (TipoCambio) VALUES (17.5)"_s,
             u"INSERT INTO tblcat_productos (Id, Parte, Moneda) VALUES ('BAL-USD', 'Balata', 'Dólares')"_s,
             u"INSERT INTO tblcat_productos (Id, Parte, Moneda) VALUES ('BAL-MXN', 'Balata', 'Pesos')"_s,
             // 6 dollars and 70 pesos, in ten-thousandths
             u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Cantidad, Precio, Costo) VALUES (1, "
             u"'BAL-USD', 2, 1750000, 60000)"_s,
             u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Cantidad, Precio, Costo) VALUES (1, "
             u"'BAL-MXN', 1, 1000000, 700000)"_s,
             u"INSERT INTO tblctrl_kardexventasdevoluciones (Id, Saldo, Producto, Cantidad, Precio, Costo) "
             u"VALUES (1, 1, 'BAL-USD', 1, 1750000, 60000)"_s})
            vt::db::execRaw(db, sql);
    }
    // Closed before running the tool, so this process holds no connection to the database while
    // the tool runs.
    vt::db::close(name);

    // An upgrade that fails half-way (an index it makes clashes with a view of the
    // same name) leaves everything as it was: holds, costs, no mark.
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        // A view with the name of an index the upgrade creates makes the upgrade fail part way.
        vt::db::execRaw(db, u"CREATE VIEW ix_tblctrl_credito_pagado AS SELECT 1 AS x"_s);
    }
    vt::db::close(name);
    const Run failed = dbinit(QStringList{u"--upgrade"_s} + where);
    // A failed upgrade exits with code 1 and says on stderr that nothing was changed.
    QVERIFY2(failed.code == 1 && failed.err.contains(u"no se cambió nada"_s), qPrintable(report(failed)));
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        // The rollback is verified: both holds of note 35 remain, the dollar cost is not converted
        // and the stored version is still 1. The view is then dropped so the next run can succeed.
        QCOMPARE(number(db, u"SELECT count(*) FROM Tbl_app_CFDIsPendientesNotas WHERE Nota = 35"_s), 2);
        QCOMPARE(number(db, u"SELECT Costo FROM tblctrl_kardexventas WHERE Producto = 'BAL-USD'"_s), 60000);
        QCOMPARE(vt::db::storedSchemaVersion(db), 1);
        vt::db::execRaw(db, u"DROP VIEW ix_tblctrl_credito_pagado"_s);
    }
    vt::db::close(name);

    // The real upgrade keeps note 35 with the stamped pending 2, keeps payment 88 with the first
    // pending 3 and releases it from 4, and reports the rate with four decimals.
    const Run r = dbinit(QStringList{u"--upgrade"_s} + where);
    QVERIFY2(r.code == 0, qPrintable(report(r)));
    QVERIFY2(r.out.contains(u"nota 35 estaba retenido por más de un comprobante: lo conserva el comprobante "
                            u"pendiente 2 (timbrado"_s),
             qPrintable(report(r)));
    QVERIFY2(r.out.contains(u"pago 88 estaba retenido por más de un comprobante: lo conserva el comprobante "
                            u"pendiente 3; se liberó del comprobante pendiente 4"_s),
             qPrintable(report(r)));
    QVERIFY2(r.out.contains(u"17.5000 pesos por dólar"_s), qPrintable(report(r)));
    // Only on PostgreSQL does the output also name a VACUUM FULL of the products table.
    if (e == Engine::PostgreSQL)
        QVERIFY2(r.out.contains(u"VACUUM FULL tblcat_productos"_s), qPrintable(report(r)));

    {
        const QSqlDatabase db = vt::db::open(spec, name);
        // Pending 1 loses note 35 but keeps note 36, and pending 2 keeps note 35, so two rows
        // remain.
        QCOMPARE(number(db, u"SELECT Pendiente FROM Tbl_app_CFDIsPendientesNotas WHERE Nota = 35"_s), 2);
        QCOMPARE(number(db, u"SELECT count(*) FROM Tbl_app_CFDIsPendientesNotas"_s), 2);
        QCOMPARE(number(db, u"SELECT count(*) FROM Tbl_app_CFDIsPendientes WHERE Pago = 88"_s), 1);
        QCOMPARE(number(db, u"SELECT Pago FROM Tbl_app_CFDIsPendientes WHERE Id = 3"_s), 88);
        // The released pending records in Motivo that it gave up payment 88.
        QVERIFY(Query(db, u"SELECT Motivo FROM Tbl_app_CFDIsPendientes WHERE Id = 4"_s)
                    .scalar()
                    .toString()
                    .contains(u"liberó el pago 88"_s));
        // 6 dollars at 17.50 are 105 pesos; a peso line keeps its cost.
        QCOMPARE(number(db, u"SELECT Costo FROM tblctrl_kardexventas WHERE Producto = 'BAL-USD'"_s), 1050000);
        QCOMPARE(number(db, u"SELECT Costo FROM tblctrl_kardexventas WHERE Producto = 'BAL-MXN'"_s), 700000);
        // The dollar return line is converted the same way: 60000 at 17.5 gives 1050000.
        QCOMPARE(number(db, u"SELECT Costo FROM tblctrl_kardexventasdevoluciones"_s), 1050000);
        // The stored version is now the current one, and no expected object is missing.
        QCOMPARE(vt::db::storedSchemaVersion(db), vt::db::kSchemaVersion);
        QCOMPARE(vt::db::missingObjects(db), QStringList());
        // Equal to a new database, the products' storage options included.
        const QMap<QString, QString> despues = vt::db::schemaObjects(db),
                                     esperado = vt::db::schemaObjects(nueva.db());
        // Every object of the fresh database must exist with the same definition; the placeholder
        // text shows a missing one in the failure message. Objects found only in the upgraded
        // database are not checked.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(despues.value(it.key(), u"(missing)"_s), it.value());
    }
    vt::db::close(name);

    // A second run changes nothing: the costs are not converted twice.
    const Run again = dbinit(QStringList{u"--upgrade"_s} + where);
    // The rerun succeeds and reports that nothing was changed.
    QVERIFY2(again.code == 0 && again.out.contains(u"no se cambió nada"_s), qPrintable(report(again)));
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        QCOMPARE(number(db, u"SELECT Costo FROM tblctrl_kardexventas WHERE Producto = 'BAL-USD'"_s), 1050000);
    }
    vt::db::close(name);
}

// A database upgraded by a later version: this program neither starts on it nor
// upgrades it back.
void TestDatabaseLife::olderProgramRefusesNewerDatabase() {
    // Marks the database one version past what this program knows.
    TempDatabase shared;
    vt::db::execRaw(shared.db(),
                    u"UPDATE tbl_app_esquema SET Version = %1"_s.arg(vt::db::kSchemaVersion + 1));
    vt::test::TempInstall inst(shared.iniLine());
    // The program's start must throw a BusinessError carrying the message built for that version.
    try {
        core::openConnections(inst.dir(), qEnvironmentVariable("PGPASSWORD"));
        QFAIL("the start should have failed");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), core::msgBaseMasReciente(vt::db::kSchemaVersion + 1));
    }
    // Schema snapshot taken to show that the refused upgrade changes no object or version.
    const QMap<QString, QString> antes = vt::db::schemaObjects(shared.db());
    const Run r = dbinit(QStringList{u"--upgrade"_s} + target(shared));
    // The tool refuses with exit code 3 and a message about a more recent version.
    QVERIFY2(r.code == 3 && r.err.contains(u"versión más reciente"_s), qPrintable(report(r)));
    QCOMPARE(vt::db::schemaObjects(shared.db()), antes);
    QCOMPARE(vt::db::storedSchemaVersion(shared.db()), vt::db::kSchemaVersion + 1);
}

// SQLite has only the missing-file case. The PostgreSQL cases each expect a Spanish cause text,
// checked in both the tool's error and the start's message.
void TestDatabaseLife::connectionFailureTellsItsCause_data() {
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("cause");
    if (vt::test::currentEngine() == Engine::SQLite) {
        QTest::newRow("no file") << "nofile"
                                 << "no existe el archivo de base de datos";
        return;
    }
    QTest::newRow("wrong password") << "password"
                                    << "rechazó la entrada del usuario";
    QTest::newRow("unreachable port") << "port"
                                      << "no responde";
    QTest::newRow("missing database") << "database"
                                      << "no existe la base de datos «vt_no_existe»";
}

// vorlim-dbinit and the program's start say why the database could not be
// reached, in Spanish.
void TestDatabaseLife::connectionFailureTellsItsCause() {
    QFETCH(QString, case_);
    QFETCH(QString, cause);
    TempDatabase t;
    QString line = t.iniLine();
    QString password = qEnvironmentVariable("PGPASSWORD");
    // Each case spoils one part of a working address: a path that does not exist in an empty
    // folder, a wrong password, port 1 on localhost, or a database name that does not exist.
    if (case_ == u"nofile") {
        QTemporaryDir empty;
        line = empty.path() + u"/nada"_s;
    } else if (case_ == u"password") {
        if (password.isEmpty())
            QSKIP("the server asks no password");
        password = u"no-es-esta"_s;
    } else if (case_ == u"port") {
        line.replace(QRegularExpression(u"@([^/]*)/"_s), u"@127.0.0.1:1/"_s);
    } else {
        // Replaces the last path segment, the database name.
        line.replace(QRegularExpression(u"/[^/]*$"_s), u"/vt_no_existe"_s);
    }
    // The SQLite path is passed with --folder here, and the PostgreSQL address with --postgresql.
    const QStringList where = t.engine() == Engine::SQLite ? QStringList{u"--folder"_s, line}
                                                           : QStringList{u"--postgresql"_s, line};
    // PGPASSWORD is overridden so the tool connects with the chosen password.
    const Run r = dbinit(QStringList{u"--upgrade"_s} + where, {{u"PGPASSWORD"_s, password}});
    // The error must carry a line starting with Causa: that contains the expected cause, and the
    // exit code must be 3.
    QVERIFY2(r.code == 3 && r.err.contains(u"\nCausa: "_s) && r.err.contains(cause), qPrintable(report(r)));

    // The same address written into an installation makes openConnections fail with the
    // no-database message followed by the same cause.
    vt::test::TempInstall inst(line);
    try {
        core::openConnections(inst.dir(), password);
        QFAIL("the start should have failed");
    } catch (const vt::BusinessError& e) {
        QVERIFY2(e.message().startsWith(core::msgSinBaseDeDatos()) && e.message().contains(cause),
                 qPrintable(e.message()));
    }
}

// With no PGPASSWORD, vorlim-dbinit takes the installation's password, as the program does.
void TestDatabaseLife::passwordFromVorlimIni() {
    TempDatabase t;
    const QString password = qEnvironmentVariable("PGPASSWORD");
    if (t.engine() != Engine::PostgreSQL || password.isEmpty())
        QSKIP("a password is a PostgreSQL server's");
    vt::test::TempInstall inst(t.iniLine());
    // Writes the default install settings first, then stores the server's password in
    // BaseDeDatos/Password.
    core::InstallSettings::writeDefaultsIfMissing(inst.dir());
    core::InstallSettings(inst.dir()).setValue(u"BaseDeDatos/Password"_s, password);
    QTemporaryDir home;
    // PGPASSWORD is removed and PGPASSFILE points at a file that does not exist. VORLIM_HOME
    // points at the installation, so its settings are the only place left to get the password
    // from.
    const Run r =
        dbinit(QStringList{u"--upgrade"_s} + target(t), {{u"PGPASSWORD"_s, QString()},
                                                         {u"PGPASSFILE"_s, home.filePath(u"nada"_s)},
                                                         {u"VORLIM_HOME"_s, inst.dir()}});
    // The database is already current, so success means connecting and reporting that nothing was
    // changed.
    QVERIFY2(r.code == 0 && r.out.contains(u"no se cambió nada"_s), qPrintable(report(r)));
}

// A one-PC store with history moves to PostgreSQL with one command and the
// next sale there takes the next folio; a second copy into it is refused.
void TestDatabaseLife::storeMovesToPostgresqlAndGoesOnSelling() {
    if (vt::test::currentEngine() != Engine::PostgreSQL)
        QSKIP("the copy goes to PostgreSQL");
    // A SQLite store with one product of 20 units, tagged with a brand so the copy's search text
    // can be checked.
    TempDatabase lite(Engine::SQLite);
    salefixture::Producto p;
    p.id = u"BAL1"_s;
    p.existencia = 20;
    salefixture::addProducto(lite.db(), p);
    vt::db::execRaw(lite.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    vt::db::execRaw(lite.db(), u"UPDATE tblcat_productos SET Marca = (SELECT MAX(Id) FROM tblcat_marcas)"_s);
    // Sells one unit of BAL1 paid exactly in cash and returns the folio guardarVenta reports.
    auto vender = [&](const QSqlDatabase& db) {
        sales::Ticket ticket(db);
        ticket.agregar(*sales::productoVenta(db, p.id), u"1"_s, {}, {false, 16, 1});
        sales::Pago pago;
        pago.total = ticket.total();
        pago.efectivo = ticket.total();
        return sales::guardarVenta(db, ticket, pago, {1, false});
    };
    // Two sales on SQLite. The last folio and the highest line id mark the point the copy must
    // continue from.
    vender(lite.db());
    const qint64 ultimo = vender(lite.db());
    const qint64 lineas = number(lite.db(), u"SELECT MAX(Id) FROM tblctrl_kardexventas"_s);

    TempDatabase pg(Engine::PostgreSQL); // only to know where the server is
    // A UUID-based database name, so separate runs never share a database. The address keeps the
    // server and swaps only the database name.
    const QString database = u"vt_copia_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString url = pg.iniLine();
    url.replace(QRegularExpression(u"/[^/]*$"_s), u"/"_s + database);
    // Admin connection to the postgres database, used to drop the copy.
    vt::db::ConnectionSpec admin = pg.spec();
    admin.database = u"postgres"_s;
    // Closes the copy's connection and drops its database on any exit from the test, including
    // failed checks.
    const auto drop = qScopeGuard([&] {
        vt::db::close(u"vt-test-copia"_s);
        {
            const QSqlDatabase a = vt::db::open(admin, u"vt-test-copia-admin"_s);
            vt::db::execRaw(a, u"DROP DATABASE IF EXISTS %1"_s.arg(database));
        }
        vt::db::close(u"vt-test-copia-admin"_s);
    });

    // --copy-from copies the SQLite file into the new PostgreSQL database named by the address.
    const Run r = dbinit({u"--copy-from"_s, lite.spec().sqliteFile, u"--postgresql"_s, url});
    QVERIFY2(r.code == 0, qPrintable(report(r)));
    vt::db::ConnectionSpec spec = vt::db::specFromIniLine(url, qEnvironmentVariable("PGPASSWORD"));
    {
        const QSqlDatabase db = vt::db::open(spec, u"vt-test-copia"_s);
        // Row counts of each listed table must match the SQLite source.
        for (const QString& table :
             {u"tblcat_productos"_s, u"tblctrl_saldosventas"_s, u"tblctrl_kardexventas"_s,
              u"tbl_app_configuracion"_s, u"tblcat_usuarios"_s, u"tblctrl_consecutivos"_s,
              u"tbl_app_esquema"_s, u"Tbl_SAT_Unidades"_s})
            QCOMPARE(number(db, u"SELECT count(*) FROM "_s + table),
                     number(lite.db(), u"SELECT count(*) FROM "_s + table));
        // The product's search text on PostgreSQL includes the brand name.
        QCOMPARE(
            number(db,
                   u"SELECT count(*) FROM tblsrch_texto WHERE Producto = 'BAL1' AND Datos LIKE '%Nissan%'"_s),
            1);
        QCOMPARE(vt::db::missingObjects(db), QStringList());
        // Where it stopped: the next folio and new ids past the copied ones.
        QCOMPARE(vender(db), ultimo + 1);
        QCOMPARE(number(db, u"SELECT MAX(Id) FROM tblctrl_kardexventas"_s), lineas + 1);
        QCOMPARE(number(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = 'BAL1'"_s), 17);
        // Statistics were gathered.
        QVERIFY(number(db, u"SELECT count(*) FROM pg_stats WHERE tablename = 'tbl_app_configuracion'"_s) > 0);
    }
    // Closed before the second copy attempt runs.
    vt::db::close(u"vt-test-copia"_s);

    // Copying into a database that already has tables is refused with exit code 3.
    const Run again = dbinit({u"--copy-from"_s, lite.spec().sqliteFile, u"--postgresql"_s, url});
    QVERIFY2(again.code == 3 && again.err.contains(u"ya tiene tablas"_s), qPrintable(report(again)));
}

// libpq options written as the address's query reach the connection.
void TestDatabaseLife::addressOptionsReachLibpq() {
    TempDatabase t;
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("options of a PostgreSQL address");
    // The query after the address reaches libpq: SSL is turned off, and the application name has
    // %20 decoded to a space.
    const vt::db::ConnectionSpec spec = vt::db::specFromIniLine(
        t.iniLine() + u"?sslmode=disable&application_name=caja%202"_s, qEnvironmentVariable("PGPASSWORD"));
    {
        const QSqlDatabase db = vt::db::open(spec, u"vt-test-opciones"_s);
        QCOMPARE(Query(db, u"SELECT current_setting('application_name')"_s).scalar().toString(), u"caja 2"_s);
        // No SSL row for this backend shows that sslmode=disable took effect.
        QCOMPARE(number(db, u"SELECT count(*) FROM pg_stat_ssl WHERE pid = pg_backend_pid() AND ssl"_s), 0);
    }
    vt::db::close(u"vt-test-opciones"_s);
    // A query key that is not a valid option name is rejected with DbError while the address is
    // parsed.
    QVERIFY_THROWS_EXCEPTION(vt::DbError, vt::db::specFromIniLine(t.iniLine() + u"?ssl%20mode=x"_s));
}

VT_DB_TEST_MAIN(TestDatabaseLife)
#include "tst_database_life.moc"
