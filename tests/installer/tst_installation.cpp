#include "installer/installation.h"
#include "package_fixture.h"

#include <QDirIterator>
#include <QTest>

using installer::Installation;
using installer::StepState;

namespace {

// Every file under `dir`, relative to it, sorted.
QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The installed database made the package's empty one again.
void putPackageDatabaseBack(const PackageFixture& p) {
    const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
    QVERIFY(QFile::remove(db));
    QVERIFY(QFile::copy(p.pkg(QStringLiteral("trashdll.dll")), db));
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installIntoEmptyFolder() {
        PackageFixture p;
        // A package copied from read-only media: the database must end up writable.
        QFile::setPermissions(p.pkg(QStringLiteral("trashdll.dll")), QFile::ReadOwner | QFile::ReadGroup);
        QList<QPair<int, StepState>> steps;
        const auto r = Installation(p.layout).install([&](int n, StepState s) { steps.append({n, s}); });
        QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
        QVERIFY(r.backups.isEmpty());

        const QList<QPair<int, StepState>> expectedSteps{
            {1, StepState::Running}, {1, StepState::Done}, {2, StepState::Running}, {2, StepState::Done},
            {3, StepState::Running}, {3, StepState::Done}, {4, StepState::Running}, {4, StepState::Done}};
        QCOMPARE(steps, expectedSteps);

        QStringList expected{
            QStringLiteral("BaseDeDatos.ini"),           QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"),
            QStringLiteral("Reportes/CFDi33.vtr"),       QStringLiteral("Reportes/CorteDeCaja.vtr"),
            QStringLiteral("Reportes/NotaPI.vtr"),       QStringLiteral("RestoreReports/CorteDeCaja.vtr"),
            QStringLiteral("RestoreReports/NotaPI.vtr"), QStringLiteral("Vorlim.ini"),
            QStringLiteral("Vorlim_Tamberio_2"),         QStringLiteral("vorlim-dbinit")};
        expected << p.schemaFiles();
        expected.sort();
        QCOMPARE(filesUnder(p.layout.installDir), expected);
        for (const char* d : {"Imagenes", "CBBs", "XML", "Certificados", "CFDi"})
            QVERIFY2(QFileInfo(p.inst(QLatin1StringView(d))).isDir(), d);
        QCOMPARE(filesUnder(p.layout.desktopDir), QStringList{QStringLiteral("Vorlim Tamberioa 2.desktop")});

        // The package's empty database, readable by its owner only, whose
        // administrator has a password of this install's own (shown once), not the
        // package's.
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM tblcat_productos")).toInt(), 1);
        QVERIFY(QFileInfo(db).isWritable());
        QCOMPARE(PackageFixture::mode(db), mode_t(0600));
        QVERIFY(!r.adminPassword.isEmpty());
        const QString hash =
            scalarOf(db, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = 1")).toString();
        QVERIFY(vt::verifyPassword(r.adminPassword, hash));
        QVERIFY(!vt::verifyPassword(vt::test::adminPassword(), hash));
        QVERIFY(r.kept.isEmpty());
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI.vtr"))), "NotaPI.vtr");
        QVERIFY(QFileInfo(p.inst(QStringLiteral("Vorlim_Tamberio_2"))).isExecutable());
        QVERIFY(QFileInfo(p.inst(QStringLiteral("vorlim-dbinit"))).isExecutable());
        // The settings file holds the database password.
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Vorlim.ini"))),
                 PackageFixture::packageSettings());
        QCOMPARE(PackageFixture::mode(p.inst(QStringLiteral("Vorlim.ini"))), mode_t(0600));
    }

    // Installing the new version over a store: its database (made by the previous
    // version, holding data) is copied aside and upgraded in place; where
    // BaseDeDatos.ini points stays; Vorlim.ini keeps every value and gets the new
    // keys; a template the store edited stays in use with the new one beside it.
    void installOverAStoreKeepsItAndUpgrades_data() {
        QTest::addColumn<QString>("iniLine"); // empty: the installation's own Db folder
        QTest::newRow("one workstation") << QString();
        QTest::newRow("PostgreSQL workstation") << QStringLiteral("postgresql://tienda@servidor:5432/vorlim");
        QTest::newRow("another workstation's folder") << QStringLiteral("/mnt/caja1/Vorlim_Tamberio_2/Db");
    }
    void installOverAStoreKeepsItAndUpgrades() {
        QFETCH(QString, iniLine);
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        QVERIFY(QFile::remove(db));
        makePreviousStore(db);
        const QByteArray before = PackageFixture::read(db);
        onSqlite(db, [](const QSqlDatabase& d) { QVERIFY(!vt::db::missingObjects(d).isEmpty()); });
        const QString ini = p.inst(QStringLiteral("BaseDeDatos.ini"));
        if (!iniLine.isEmpty())
            PackageFixture::write(ini, (iniLine + QStringLiteral("\r\n")).toUtf8());
        const QByteArray iniBefore = PackageFixture::read(ini);
        const QByteArray storeSettings =
            "[BaseDeDatos]\nPassword=secreto\n\n[Timbrado]\nDireccion33=https://timbrado.ejemplo.mx\n"
            "\n[Soporte]\nCorreo=soporte@ejemplo.mx\nTelefonos=55 1234 5678\n";
        PackageFixture::write(p.inst(QStringLiteral("Vorlim.ini")), storeSettings);
        PackageFixture::write(p.inst(QStringLiteral("Reportes/NotaPI.vtr")), "nota editada por la tienda");
        PackageFixture::write(p.inst(QStringLiteral("Reportes/CFDi33.vtr")), "CFDi33 editada");
        PackageFixture::write(p.inst(QStringLiteral("Reportes/MiReporte.vtr")), "propio");
        for (const char* t : {"NotaPI.vtr", "CFDi33.vtr", "CorteDeCaja.vtr"})
            p.put(QStringLiteral("SetupFiles/Reportes/") + QLatin1StringView(t),
                  QByteArray(t) + " versión nueva");

        const auto r = setup.install();
        QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
        QVERIFY(r.adminPassword.isEmpty());

        // The store's own database, upgraded, its rows and settings kept; a copy of
        // it as it was, readable by its owner only.
        onSqlite(db, [](const QSqlDatabase& d) {
            QCOMPARE(vt::db::missingObjects(d), QStringList());
            QCOMPARE(vt::db::Query(d, QStringLiteral("SELECT Parte FROM tblcat_productos WHERE Id = 'BAL1'"))
                         .scalar()
                         .toString(),
                     QStringLiteral("Balata delantera"));
            vt::db::Query printers(d,
                                   QStringLiteral("SELECT Valor FROM tbl_app_configuracion WHERE Id IN (42, "
                                                  "46, 54) ORDER BY Id"));
            printers.exec();
            QStringList values;
            while (printers.next())
                values << printers.value(0).toString();
            QCOMPARE(values,
                     (QStringList{QStringLiteral("Caja 1"), QStringLiteral("Caja 2"), QStringLiteral("1")}));
            const QString hash =
                vt::db::Query(d, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = 1"))
                    .scalar()
                    .toString();
            QVERIFY(vt::verifyPassword(QStringLiteral("clave-de-la-tienda"), hash));
        });
        QCOMPARE(r.backups.size(), 1);
        QCOMPARE(QFileInfo(r.backups.first()).path(), p.inst(QStringLiteral("Db")));
        QVERIFY(QFileInfo(r.backups.first()).fileName().startsWith(u"Vorlim_Autopartes_DB-respaldo-"));
        QCOMPARE(PackageFixture::read(r.backups.first()), before);
        QCOMPARE(PackageFixture::mode(r.backups.first()), mode_t(0600));

        QCOMPARE(PackageFixture::read(ini), iniBefore);
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Vorlim.ini"))),
                 storeSettings.left(storeSettings.indexOf("\n\n")) + "\nEsperaBloqueo=5" +
                     storeSettings.mid(storeSettings.indexOf("\n\n")));
        QCOMPARE(PackageFixture::mode(p.inst(QStringLiteral("Vorlim.ini"))), mode_t(0600));

        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI.vtr"))),
                 "nota editada por la tienda");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI-version-nueva.vtr"))),
                 "NotaPI.vtr versión nueva");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/CFDi33.vtr"))), "CFDi33 editada");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/CorteDeCaja.vtr"))),
                 "CorteDeCaja.vtr versión nueva");
        QVERIFY(!QFileInfo::exists(p.inst(QStringLiteral("Reportes/CorteDeCaja-version-nueva.vtr"))));
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/MiReporte.vtr"))), "propio");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("RestoreReports/NotaPI.vtr"))),
                 "NotaPI.vtr versión nueva");

        // Said in Spanish: the database, the settings, each kept template and,
        // where BaseDeDatos.ini names another database, that it was kept.
        const QString said = r.kept.join(u'\n');
        QVERIFY2(said.contains(QDir::toNativeSeparators(r.backups.first())), qPrintable(said));
        QVERIFY2(said.contains(u"Vorlim.ini") && said.contains(u"BaseDeDatos/EsperaBloqueo"),
                 qPrintable(said));
        QVERIFY2(said.contains(u"NotaPI-version-nueva.vtr") && said.contains(u"CFDi33-version-nueva.vtr"),
                 qPrintable(said));
        QCOMPARE(said.contains(u"BaseDeDatos.ini"), !iniLine.isEmpty());
        QCOMPARE(r.kept.size(), iniLine.isEmpty() ? 4 : 5);

        // Once more: nothing to upgrade, nothing added, the store's edits still there.
        const auto again = setup.install();
        QVERIFY2(again.ok(), qPrintable(again.failures.join(u'\n')));
        QCOMPARE(again.backups.size(), 1);
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI.vtr"))),
                 "nota editada por la tienda");
        QVERIFY(!again.kept.join(u'\n').contains(u"claves nuevas"));
    }

    // A workstation of a server whose local database is gone gets the package's
    // again for its own settings; the administrator logs in to the server's, so
    // no password is shown, and BaseDeDatos.ini stays.
    void newLocalDatabaseOfAServerWorkstation() {
        PackageFixture p;
        // A password written into the address is never shown.
        const QByteArray server = "postgresql://tienda:secreto@servidor:5432/vorlim\r\n";
        PackageFixture::write(p.inst(QStringLiteral("BaseDeDatos.ini")), server);
        const auto r = Installation(p.layout).install();
        QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
        QVERIFY(r.adminPassword.isEmpty());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        QCOMPARE(PackageFixture::mode(db), mode_t(0600));
        QVERIFY(!vt::verifyPassword(
            vt::test::adminPassword(),
            scalarOf(db, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = 1")).toString()));
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("BaseDeDatos.ini"))), server);
        QCOMPARE(r.kept.size(), 1);
        QVERIFY2(r.kept.first().contains(u"--upgrade --postgresql postgresql://tienda@servidor:5432/vorlim"),
                 qPrintable(r.kept.first()));
        QVERIFY(!r.kept.first().contains(u"secreto"));
    }

    // A database the upgrade cannot open is left as it was, with its copy, and
    // the install says so.
    void storeDatabaseThatCannotBeUpgradedIsLeftAsItWas() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        PackageFixture::write(db, "esto no es una base de datos");
        const auto r = setup.install();
        QVERIFY(!r.ok());
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(r.failures.first().contains(u"quedó como estaba"), qPrintable(r.failures.first()));
        QCOMPARE(PackageFixture::read(db), "esto no es una base de datos");
        QCOMPARE(r.backups.size(), 1);
        QCOMPARE(PackageFixture::read(r.backups.first()), "esto no es una base de datos");
    }

    void uninstallDeletesWhatWasPlaced() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        // A database that is still the package's empty one holds nothing of the store.
        putPackageDatabaseBack(p);
        const auto removed = setup.uninstall();
        QVERIFY(removed.failures.isEmpty());
        QVERIFY(removed.kept.isEmpty());
        QCOMPARE(filesUnder(p.layout.installDir), QStringList());
        QCOMPARE(filesUnder(p.layout.desktopDir), QStringList());
        for (const char* gone : {"Db", "Reportes", "RestoreReports"})
            QVERIFY2(!QFileInfo::exists(p.inst(QLatin1StringView(gone))), gone);
        // The empty folders the program fills stay, and with them the installation folder.
        QStringList left = QDir(p.layout.installDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left,
                 (QStringList{QStringLiteral("CBBs"), QStringLiteral("CFDi"), QStringLiteral("Certificados"),
                              QStringLiteral("Imagenes"), QStringLiteral("XML")}));
        QVERIFY(setup.uninstall().failures.isEmpty()); // nothing left to delete is no failure
    }

    // A database that holds the store's data (the administrator's own password of
    // a new install, or years of sales) is never deleted: it stays under a dated
    // name, readable by its owner only, and with it the Db folder.
    void uninstallKeepsACopyOfTheStoresDatabase_data() {
        QTest::addColumn<bool>("previousStore");
        QTest::newRow("as installed") << false;
        QTest::newRow("a store of the previous version") << true;
    }
    void uninstallKeepsACopyOfTheStoresDatabase() {
        QFETCH(bool, previousStore);
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        if (previousStore) {
            QVERIFY(QFile::remove(db));
            makePreviousStore(db);
        }
        const QByteArray data = PackageFixture::read(db);
        const auto removed = setup.uninstall();
        QVERIFY(removed.failures.isEmpty());
        QCOMPARE(removed.kept.size(), 1);
        QVERIFY(QFileInfo(removed.kept.first()).fileName().startsWith(u"Vorlim_Autopartes_DB-respaldo-"));
        QCOMPARE(filesUnder(p.layout.installDir),
                 QStringList{QStringLiteral("Db/") + QFileInfo(removed.kept.first()).fileName()});
        QCOMPARE(PackageFixture::read(removed.kept.first()), data);
        QCOMPARE(PackageFixture::mode(removed.kept.first()), mode_t(0600));
    }

    void uninstallKeepsWhatTheUserAdded() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        PackageFixture::write(p.inst(QStringLiteral("Imagenes/A-100.jpg")), "foto");
        PackageFixture::write(p.inst(QStringLiteral("Reportes/MiReporte.vtr")), "propio");
        putPackageDatabaseBack(p);
        QVERIFY(setup.uninstall().failures.isEmpty());
        QCOMPARE(filesUnder(p.layout.installDir), (QStringList{QStringLiteral("Imagenes/A-100.jpg"),
                                                               QStringLiteral("Reportes/MiReporte.vtr")}));
        QVERIFY(!QFileInfo::exists(p.inst(QStringLiteral("Db"))));
    }

    void incompletePackageInstallsNothing_data() {
        QTest::addColumn<QString>("absent");
        for (const char* f : {"trashdll.dll", "SetupFiles/Vorlim_Tamberio_2", "SetupFiles/Vorlim.ini",
                              "SetupFiles/vorlim-dbinit", "SetupFiles/db/fixed_rows.sql"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void incompletePackageInstallsNothing() {
        QFETCH(QString, absent);
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        PackageFixture::write(db, "ventas de la tienda");
        QVERIFY(QFile::remove(p.pkg(absent)));

        const auto r = setup.install();
        QCOMPARE(r.missing, QStringList{absent});
        QVERIFY(!r.ok());
        QCOMPARE(PackageFixture::read(db), "ventas de la tienda");
        QCOMPARE(QDir(p.inst(QStringLiteral("Db"))).entryList(QDir::Files).size(), 1);
    }

    // The package names no folder: BaseDeDatos.ini and the shortcut are written for
    // the folder Setup installs into, whatever its name.
    void writtenForTheInstallationFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("Vorlim_Tamberio_2");
        QTest::newRow("blanks and accents") << QStringLiteral("Tienda Peñón/Vorlim Tamberio 2");
        QTest::newRow("quotes, dollar, backquote") << QStringLiteral("a\"b'c$HOME`x`");
        QTest::newRow("backslash and percent") << QStringLiteral("caja\\1 %f 100%");
    }
    void writtenForTheInstallationFolder() {
        QFETCH(QString, folder);
        PackageFixture p;
        p.layout.installDir = p.tmp.filePath(folder);
        const auto r = Installation(p.layout).install();
        QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("BaseDeDatos.ini"))),
                 (p.layout.installDir + QStringLiteral("/Db\r\n")).toUtf8());

        const QString desktop = p.desk(QStringLiteral("Vorlim Tamberioa 2.desktop"));
        QVERIFY(QFileInfo(desktop).isExecutable());
        const Shortcut s = readShortcut(desktop);
        QCOMPARE(s.exec,
                 (QStringList{QStringLiteral("env"), QStringLiteral("VORLIM_HOME=") + p.layout.installDir,
                              p.inst(QStringLiteral("Vorlim_Tamberio_2"))}));
        QCOMPARE(s.path, p.layout.installDir);
    }

    void folderWithALineBreakIsRefused() {
        PackageFixture p;
        p.layout.installDir = p.tmp.filePath(QStringLiteral("dos\nlineas"));
        const auto r = Installation(p.layout).install();
        QVERIFY(!r.ok());
        QCOMPARE(r.failures.size(), 1);
        QVERIFY(!QFileInfo::exists(p.layout.installDir));
    }

    void packageWithoutTemplatesIsIncomplete() {
        PackageFixture p;
        QVERIFY(QDir(p.pkg(QStringLiteral("SetupFiles/Reportes"))).removeRecursively());
        const auto r = Installation(p.layout).install();
        QCOMPARE(r.missing, QStringList{QStringLiteral("SetupFiles/Reportes/*.vtr")});
        QVERIFY(!QFileInfo::exists(p.layout.installDir));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
