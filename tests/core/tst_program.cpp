#include "core/forms/frm_main.h"
#include "core/forms/program.h"
#include "core/startup.h"
#include "platform/db/query.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingIniEndsWithMessage();
    void runsAndWritesOneSnapshotOnClose();
};

void TestProgram::missingIniEndsWithMessage() {
    vt::test::TempInstall inst; // no BaseDeDatos.ini
    vt::test::FakeDialogs dialogs;
    core::forms::Program p;
    QVERIFY(!p.start());
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(dialogs.messages(), QStringList{core::msgSinBaseDeDatos()});
    QVERIFY(!FrmMain);
}

void TestProgram::runsAndWritesOneSnapshotOnClose() {
    vt::test::TempInstall inst(QDir(QDir::tempPath()).filePath(QStringLiteral("unused")));
    inst.writeIni(inst.dir() + QStringLiteral("/Db\r\n"));
    vt::test::FakeDialogs dialogs;
    core::forms::Program p;
    QVERIFY(p.start());
    QVERIFY(FrmMain);
    QCOMPARE(FrmMain->ConfIva, 16.0);
    QTimer::singleShot(0, FrmMain, &QWidget::close);
    QCOMPARE(p.run(), 0);
    QVERIFY(!FrmMain);
    QSqlDatabase db = vt::db::open(vt::db::localSpec(inst.dir()), QStringLiteral("check"));
    QCOMPARE(vt::db::Query(db, QStringLiteral("SELECT count(*) FROM Tbl_Hist_CuentasXPagarXCobrar"))
                 .scalar()
                 .toInt(),
             1);
    db = QSqlDatabase();
    vt::db::close(QStringLiteral("check"));
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
