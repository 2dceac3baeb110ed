/*
 * Runs the whole program through its login and main windows, with fake dialogs collecting every
 * message shown. Each when pairs a condition on the windows with the steps to run once it holds,
 * and s.program->run() returns when the last window closes. The tests cover five cases: a start
 * without BaseDeDatos.ini, a login that fails once and then succeeds, leaving from the login, an
 * older stored password hash, and screenshots. A row in Tbl_Hist_CuentasXPagarXCobrar marks a
 * session that reached the main window and closed it.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_login.h"
#include "core/login.h"
#include "platform/ui/ribbon.h"
#include "started_program.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using vt::test::when;

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Users and keys are hashed here many times: at the real cost this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(1000); }
    void missingIniEndsWithMessage();
    void logsInThroughTheDialogAndRunsACommand();
    void leavingFromTheLoginWritesNoSnapshot();
    void earlierPasswordHashRenewedAtLogin();
    void screenshots();
};

// Without the ini file the start fails with exit code 1. One message begins with the start message
// and names the missing file, and no main form is created.
void TestProgram::missingIniEndsWithMessage() {
    vt::test::TempInstall inst; // no BaseDeDatos.ini
    vt::test::FakeDialogs dialogs;
    core::forms::Program p;
    QVERIFY(!p.start());
    QCOMPARE(p.exitCode(), 1);
    // The message of the start and its cause.
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages().first().startsWith(core::msgSinBaseDeDatos()) &&
                 dialogs.messages().first().contains(QStringLiteral("falta el archivo BaseDeDatos.ini")),
             qPrintable(dialogs.messages().first()));
    QVERIFY(!FrmMain);
}

void TestProgram::logsInThroughTheDialogAndRunsACommand() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    bool ran = false;
    core::forms::setCommandHandler(QStringLiteral("Clientes"), [&ran] { ran = true; });
    bool shownBeforeLogin = false;
    QStringList afterWrongPassword;
    bool checked = false;

    // Types the user, then the wrong password "Admin", then the real one. The wrong try must leave
    // exactly one message and the whole password selected, so afterWrongPassword expects that
    // message followed by "Admin".
    when([] { return FrmLogin && FrmLogin->isVisible(); },
         [&] {
             // The main form exists but must still be hidden while the login is shown.
             shownBeforeLogin = FrmMain->isVisible();
             TFrmLogin* l = FrmLogin;
             QTest::keyClicks(l->Edit1, QStringLiteral("ADMIN"));
             // Return in the user box moves focus to the password box, which is why the next keys
             // go to focusWidget().
             QTest::keyClick(l->Edit1, Qt::Key_Return); // on to the password box
             QTest::keyClicks(l->focusWidget(), QStringLiteral("Admin"));
             QTest::mouseClick(l->BitBtn1, Qt::LeftButton);
             afterWrongPassword = dialogs.messages();
             afterWrongPassword << l->Edit2->selectedText();
             l->Edit2->clear();
             QTest::keyClicks(l->Edit2, vt::test::adminPassword());
             QTest::mouseClick(l->BitBtn1, Qt::LeftButton);
         });
    when([] { return FrmMain && FrmMain->isVisible(); },
         [&] {
             auto* ribbon = FrmMain->ribbon();
             QCOMPARE(FrmMain->usuario, 1);
             QCOMPARE(FrmMain->UsuarioNombre, QStringLiteral("Administrador"));
             // After login the main form opens maximized on the "Reportes" page, so page 0 is
             // chosen before clicking the client command.
             QVERIFY(FrmMain->windowState() & Qt::WindowMaximized);
             QCOMPARE(ribbon->pageCaption(ribbon->currentPage()), QStringLiteral("Reportes"));
             ribbon->setCurrentPage(0);
             // This click runs the handler registered for "Clientes" and sets ran.
             QTest::mouseClick(ribbon->buttonOf(ribbon->action(QStringLiteral("AcClientes"))),
                               Qt::LeftButton);
             // A command whose screen is not there yet opens nothing and says nothing.
             QTest::mouseClick(ribbon->buttonOf(ribbon->action(QStringLiteral("AcVentas"))), Qt::LeftButton);
             checked = true;
             // Closing the main form ends run() with exit code 0 and writes the closing snapshot
             // row checked below.
             FrmMain->close();
         });
    QCOMPARE(s.program->run(), 0);
    // Clears the handler so it does not outlive this test's captured flag.
    core::forms::setCommandHandler(QStringLiteral("Clientes"), {});
    QVERIFY(checked);
    QVERIFY(!shownBeforeLogin);
    QCOMPARE(afterWrongPassword,
             (QStringList{core::login::msgPasswordIncorrecto(), QStringLiteral("Admin")}));
    QVERIFY(ran);
    // Only the wrong-password message was shown, which proves the "AcVentas" click showed nothing.
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(s.count(QStringLiteral("Tbl_Hist_CuentasXPagarXCobrar")), 1);
    // FrmMain is cleared once the program has run.
    QVERIFY(!FrmMain);
}

void TestProgram::leavingFromTheLoginWritesNoSnapshot() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    bool mainShown = false;
    when([] { return FrmLogin && FrmLogin->isVisible(); },
         [&] {
             // "nadie" is not a user. Return in the password box acts as the login button, so one
             // unknown-user message appears and the main form stays hidden before BitBtn2 leaves.
             QTest::keyClicks(FrmLogin->Edit1, QStringLiteral("nadie"));
             QTest::keyClick(FrmLogin->Edit1, Qt::Key_Return);
             QTest::keyClick(FrmLogin->Edit2, Qt::Key_Return); // "Entrar"
             mainShown = FrmMain->isVisible();
             QTest::mouseClick(FrmLogin->BitBtn2, Qt::LeftButton);
         });
    QCOMPARE(s.program->run(), 0);
    QVERIFY(!mainShown);
    QCOMPARE(dialogs.messages(), QStringList{core::login::msgUsuarioIncorrecto()});
    // Leaving from the login writes no closing snapshot row.
    QCOMPARE(s.count(QStringLiteral("Tbl_Hist_CuentasXPagarXCobrar")), 0);
}

void TestProgram::earlierPasswordHashRenewedAtLogin() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    // Stored by an earlier version: first form of the hash, 60,000 iterations, password "Clave1".
    const qint64 id =
        vt::db::Query(s.t.db(), QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario, Password) "
                                               "VALUES ('Cajero', 'cajero', :p) RETURNING Id"))
            .bind(QStringLiteral("p"), QStringLiteral("pbkdf2-sha256$60000$AQIDBAUGBwgJCgsMDQ4PEA==$"
                                                      "ZyK5Rjb+m0z5PS2wsfp8dyuK0w1FOIAiNNqAL7KRCmo="))
            .insertReturningId();
    when([] { return FrmLogin && FrmLogin->isVisible(); },
         [] {
             QTest::keyClicks(FrmLogin->Edit1, QStringLiteral("cajero"));
             QTest::keyClick(FrmLogin->Edit1, Qt::Key_Return);
             QTest::keyClicks(FrmLogin->Edit2, QStringLiteral("Clave1"));
             QTest::mouseClick(FrmLogin->BitBtn1, Qt::LeftButton);
         });
    bool loggedIn = false;
    when([] { return FrmMain && FrmMain->isVisible(); },
         [&] {
             // The login must land on the inserted user's Id.
             loggedIn = FrmMain->usuario == id;
             FrmMain->close();
         });
    QCOMPARE(s.program->run(), 0);
    QVERIFY(loggedIn);
    QVERIFY(dialogs.messages().isEmpty());
    const QString stored =
        vt::db::Query(s.t.db(), QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = :id"))
            .bind(QStringLiteral("id"), id)
            .scalar()
            .toString();
    // The stored value is rewritten in the "$pbkdf2-sha256$i=N$" form, where N is the current
    // iteration count (1000 after initTestCase), and it still verifies "Clave1".
    QVERIFY2(stored.startsWith(QStringLiteral("$pbkdf2-sha256$i=%1$").arg(vt::passwordIterations())),
             qPrintable(stored));
    QVERIFY(vt::verifyPassword(QStringLiteral("Clave1"), stored));
}

// Pictures for the README, taken by hand under a real display:
// VORLIM_SCREENSHOT_DIR=docs xvfb-run -a -s '-screen 0 1600x900x24' env QT_QPA_PLATFORM=xcb
//     build/tests/core/core_tst_program screenshots
void TestProgram::screenshots() {
    // Runs only when the output folder is given, so normal test runs skip it.
    const QString dir = qEnvironmentVariable("VORLIM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VORLIM_SCREENSHOT_DIR is not set");
    struct Shot {
        QString login, password, file;
    };
    const QList<Shot> shots = {
        {QStringLiteral("admin"), vt::test::adminPassword(), QStringLiteral("ribbon-admin.png")},
        {QStringLiteral("cajero"), QStringLiteral("c1"), QStringLiteral("ribbon-two-modules.png")}};
    for (const Shot& shot : shots) {
        vt::test::StartedProgram s;
        QVERIFY(s.started);
        // Each pass starts a fresh program, so the extra user is added each time.
        s.addUser(QStringLiteral("Cajero Uno"), QStringLiteral("cajero"), QStringLiteral("c1"), {2, 32});
        when([] { return FrmLogin && FrmLogin->isVisible(); },
             [&] {
                 QTest::keyClicks(FrmLogin->Edit1, shot.login);
                 QTest::keyClicks(FrmLogin->Edit2, shot.password);
                 // The waits let the windows paint before they are grabbed.
                 QTest::qWait(300);
                 FrmLogin->grab().save(dir + QStringLiteral("/login.png"));
                 QTest::mouseClick(FrmLogin->BitBtn1, Qt::LeftButton);
             });
        when([] { return FrmMain && FrmMain->isVisible(); },
             [&] {
                 FrmMain->ribbon()->setCurrentPage(0);
                 QTest::qWait(800);
                 FrmMain->grab().save(dir + u'/' + shot.file);
                 FrmMain->close();
             });
        QCOMPARE(s.program->run(), 0);
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestProgram)
#include "tst_program.moc"
