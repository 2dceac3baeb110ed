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

        QCOMPARE(filesUnder(p.layout.installDir),
                 (QStringList{
                     QStringLiteral("BaseDeDatos.ini"), QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"),
                     QStringLiteral("Reportes/CFDi33.vtr"), QStringLiteral("Reportes/CorteDeCaja.vtr"),
                     QStringLiteral("Reportes/NotaPI.vtr"), QStringLiteral("RestoreReports/CorteDeCaja.vtr"),
                     QStringLiteral("RestoreReports/NotaPI.vtr"), QStringLiteral("Vorlim.ini"),
                     QStringLiteral("Vorlim_Tamberio_2")}));
        for (const char* d : {"Imagenes", "CBBs", "XML", "Certificados", "CFDi"})
            QVERIFY2(QFileInfo(p.inst(QLatin1StringView(d))).isDir(), d);
        QCOMPARE(filesUnder(p.layout.desktopDir), QStringList{QStringLiteral("Vorlim Tamberioa 2.desktop")});

        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"))),
                 "base vacia");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI.vtr"))), "NotaPI.vtr");
        QVERIFY(QFileInfo(p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"))).isWritable());
        QVERIFY(QFileInfo(p.inst(QStringLiteral("Vorlim_Tamberio_2"))).isExecutable());
        // The settings file holds the database password.
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Vorlim.ini"))),
                 "[BaseDeDatos]\nPassword=qid507\n");
        QCOMPARE(PackageFixture::mode(p.inst(QStringLiteral("Vorlim.ini"))), mode_t(0600));
    }

    void installAgainOverwritesAndKeepsChangedData() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        const QString db = p.inst(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
        PackageFixture::write(db, "ventas de la tienda");
        PackageFixture::write(db + QStringLiteral("-journal"), "diario");
        PackageFixture::write(p.inst(QStringLiteral("Vorlim_Tamberio_2")), "programa viejo");
        PackageFixture::write(p.inst(QStringLiteral("Reportes/NotaPI.vtr")), "editada");
        p.put(QStringLiteral("SetupFiles/Vorlim_Tamberio_2"), "programa nuevo");

        const auto r = setup.install();
        QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
        QCOMPARE(PackageFixture::read(db), "base vacia");
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Vorlim_Tamberio_2"))), "programa nuevo");
        QCOMPARE(PackageFixture::read(p.inst(QStringLiteral("Reportes/NotaPI.vtr"))), "NotaPI.vtr");

        // Only the database changed since it was installed: one copy, beside it,
        // with its journal.
        QCOMPARE(r.backups.size(), 1);
        const QString backup = r.backups.first();
        QCOMPARE(QFileInfo(backup).path(), p.inst(QStringLiteral("Db")));
        QVERIFY(QFileInfo(backup).fileName().startsWith(u"Vorlim_Autopartes_DB-respaldo-"));
        QVERIFY(backup.endsWith(u".sqlite"));
        QCOMPARE(PackageFixture::read(backup), "ventas de la tienda");
        QCOMPARE(PackageFixture::read(backup + QStringLiteral("-journal")), "diario");

        // A third install over untouched files keeps no further copies; a
        // changed settings file is kept too.
        PackageFixture::write(p.inst(QStringLiteral("Vorlim.ini")), "[Timbrado]\nDireccion33=https://x\n");
        const auto again = setup.install();
        QVERIFY(again.ok());
        QCOMPARE(again.backups.size(), 1);
        QVERIFY(QFileInfo(again.backups.first()).fileName().startsWith(u"Vorlim-respaldo-"));
        QCOMPARE(PackageFixture::read(again.backups.first()), "[Timbrado]\nDireccion33=https://x\n");
        QCOMPARE(PackageFixture::mode(again.backups.first()), mode_t(0600));
        QCOMPARE(PackageFixture::mode(p.inst(QStringLiteral("Vorlim.ini"))), mode_t(0600));
        QCOMPARE(QDir(p.inst(QStringLiteral("Db"))).entryList(QDir::Files).size(), 3);
    }

    void uninstallDeletesWhatWasPlaced() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        QVERIFY(setup.uninstall().isEmpty());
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
        QVERIFY(setup.uninstall().isEmpty()); // nothing left to delete is no failure
    }

    void uninstallKeepsWhatTheUserAdded() {
        PackageFixture p;
        Installation setup(p.layout);
        QVERIFY(setup.install().ok());
        PackageFixture::write(p.inst(QStringLiteral("Imagenes/A-100.jpg")), "foto");
        PackageFixture::write(p.inst(QStringLiteral("Reportes/MiReporte.vtr")), "propio");
        QVERIFY(setup.uninstall().isEmpty());
        QCOMPARE(filesUnder(p.layout.installDir), (QStringList{QStringLiteral("Imagenes/A-100.jpg"),
                                                               QStringLiteral("Reportes/MiReporte.vtr")}));
        QVERIFY(!QFileInfo::exists(p.inst(QStringLiteral("Db"))));
    }

    void incompletePackageInstallsNothing_data() {
        QTest::addColumn<QString>("absent");
        for (const char* f : {"trashdll.dll", "SetupFiles/Vorlim_Tamberio_2", "SetupFiles/Vorlim.ini"})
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
