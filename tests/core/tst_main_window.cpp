/*
 * Exercises the program's main window, FrmMain, through vt::test::StartedProgram, which each test
 * creates and checks for started before doing anything else. The tests cover ribbon rights per
 * user, closing with child windows open, the change-of-user dialog, key letters shared by the
 * ribbon and open screens, Qt's own texts, the help panel and the focus highlight. Rights come
 * from setting FrmMain->usuario and then calling AplicarPermisos or sending a WindowActivate
 * event. FakeDialogs records the messages the program shows, and vt::test::when runs a callback
 * once its condition holds. That callback is used to answer a modal dialog while the line that
 * opened it is still waiting.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_ayuda.h"
#include "core/forms/frm_cambia_usuario.h"
#include "core/forms/frm_fantasma.h"
#include "core/install_settings.h"
#include "core/login.h"
#include "platform/ui/focus_highlight.h"
#include "platform/ui/ribbon.h"
#include "started_program.h"
#include "tests/support/fake_dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Collects the objectName of each command action the ribbon reports as reachable, sorted so that
// lists compare without regard to the ribbon's own order.
QStringList reachable(const vt::ui::Ribbon* ribbon) {
    QStringList names;
    for (const QAction* a : ribbon->commandActions())
        if (ribbon->isReachable(a))
            names << a->objectName();
    names.sort();
    return names;
}

// A screen that refuses to close while it holds something (a sale with lines).
class Refusing : public QWidget {
public:
    // Cleared by a test to let the close go through.
    bool refuse = true;

protected:
    // Ignoring the close event makes QWidget::close return false for this child and keeps it open.
    void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
};
} // namespace

// Each private slot is a test; most start their own StartedProgram and create the dialogs they
// need through the globals FrmCambiaUsuario and FrmAyuda.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Users and keys are hashed here many times: at the real cost this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(1000); }
    void ribbonRights_data();
    void ribbonDropDownLeavesNoHighlight();
    void ribbonRights();
    void administratorReachesEveryCommand();
    void rightsFollowEachActivation();
    void closingAsksEveryChildFirst();
    void changeOfUser();
    void f12OpensTheChangeOfUser();
    void passwordTypedIntoTheDroppedDownList();
    void enterOnTheDroppedDownListAtTheWindow();
    void ribbonKeyLettersUniqueOnEachPage();
    void screenLettersWinOverTheRibbon_data();
    void screenLettersWinOverTheRibbon();
    void applicationMenuByItsKey();
    void qtTextsInSpanish();
    void helpPanel();
    void helpPanelOverAnyWindow();
    void focusHighlight();
};

// A ribbon button whose drop-down was opened and closed is not left lit as if
// the pointer were still over it.
void TestMainWindow::ribbonDropDownLeavesNoHighlight() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario = 1;
    FrmMain->AplicarPermisos();
    FrmMain->show();
    // Takes the first visible, enabled tool button with a drop-down menu that is not the
    // application button.
    QToolButton* b = nullptr;
    for (QToolButton* t : FrmMain->ribbon()->findChildren<QToolButton*>())
        if (t->menu() && t != FrmMain->ribbon()->applicationButton() && t->isVisible() && t->isEnabled()) {
            b = t;
            break;
        }
    QVERIFY(b);
    b->setAttribute(Qt::WA_UnderMouse, true); // the pointer on it as it is pressed
    // showMenu runs the menu's own event loop and returns only once the menu closes, so a timer
    // closes the open popup 50 ms later.
    QTimer::singleShot(50, [] {
        if (QWidget* m = QApplication::activePopupWidget())
            m->close();
    });
    b->showMenu();
    // QTRY polls, because the attribute may be cleared only after the events that follow the
    // menu's closing.
    QTRY_VERIFY(!b->testAttribute(Qt::WA_UnderMouse));
}

// grants are the module ids given to a new user; expected lists the command object names that must
// then be reachable. "Action4" is in every row, so it needs no module.
void TestMainWindow::ribbonRights_data() {
    QTest::addColumn<QList<int>>("grants");
    QTest::addColumn<QStringList>("expected");
    const QString cambiar = QStringLiteral("Action4");
    QTest::newRow("no module") << QList<int>{} << QStringList{cambiar};
    QTest::newRow("sale screen") << QList<int>{2} << QStringList{cambiar, QStringLiteral("AcVentas")};
    QTest::newRow("two modules") << QList<int>{12, 49}
                                 << QStringList{cambiar, QStringLiteral("AcProductos"),
                                                QStringLiteral("AcCuentasPorPagar")};
    QTest::newRow("duplicate rows count once")
        << QList<int>{2, 2} << QStringList{cambiar, QStringLiteral("AcVentas")};
    // Module 40 alone reaches nothing, because its menu group, module 80, is not granted.
    QTest::newRow("child of a disabled menu group") << QList<int>{40} << QStringList{cambiar};
    // Granting the group alone makes the group and "Action5" reachable, but not its child command.
    QTest::newRow("menu group without its child")
        << QList<int>{80}
        << QStringList{cambiar, QStringLiteral("AcConfiguracion"), QStringLiteral("Action5")};
    QTest::newRow("menu group and child")
        << QList<int>{80, 40}
        << QStringList{cambiar, QStringLiteral("AcConfiguracion"), QStringLiteral("Action5"),
                       QStringLiteral("AcUsuarios")};
    QTest::newRow("report drop-down")
        << QList<int>{72}
        << QStringList{cambiar, QStringLiteral("AcMenuRepVentas"), QStringLiteral("AcRepVentasXCliente"),
                       QStringLiteral("AcRepDetalleNotas"), QStringLiteral("AcRepComVendedores")};
    // Each of these report modules sits under a drop-down whose own module is not granted, so none
    // of them is reachable.
    QTest::newRow("reports under disabled drop-downs") << QList<int>{56, 85, 83} << QStringList{cambiar};
    QTest::newRow("tools group") << QList<int>{82, 61}
                                 << QStringList{cambiar, QStringLiteral("AcHerramientas"),
                                                QStringLiteral("AcEtiquetas"), QStringLiteral("Action3")};
    // Modules 3 and 84 are rights held within screens, with no ribbon command of their own.
    QTest::newRow("a right of a screen only") << QList<int>{3, 84} << QStringList{cambiar};
    // Module 999 matches no command, but Activado still reports it as granted in the loop below.
    QTest::newRow("module outside the tree") << QList<int>{999} << QStringList{cambiar};
}

void TestMainWindow::ribbonRights() {
    QFETCH(QList<int>, grants);
    QFETCH(QStringList, expected);
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario =
        int(s.addUser(QStringLiteral("Cajero"), QStringLiteral("cajero"), QStringLiteral("c"), grants));
    FrmMain->AplicarPermisos();
    expected.sort();
    QCOMPARE(reachable(FrmMain->ribbon()), expected);
    // Activado is true for every granted module, whether or not it has a command, and false for
    // module 91, which no row grants.
    for (int m : grants)
        QVERIFY(FrmMain->Activado(m));
    QVERIFY(!FrmMain->Activado(91));
}

// Before AplicarPermisos, a command is enabled exactly when Ribbon::moduleOf gives 0 for it, that
// is, when no module guards it.
void TestMainWindow::administratorReachesEveryCommand() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    const vt::ui::Ribbon* ribbon = FrmMain->ribbon();
    // Before any rights are applied only the unguarded commands are enabled.
    for (const QAction* a : ribbon->commandActions())
        QCOMPARE(a->isEnabled(), vt::ui::Ribbon::moduleOf(a) == 0);
    // User 1, the administrator, must then reach every command.
    FrmMain->usuario = 1;
    FrmMain->AplicarPermisos();
    QCOMPARE(reachable(ribbon).size(), ribbon->commandActions().size());
    // Every guarded command names a module the users screen can grant.
    QSet<int> guarded;
    for (const QAction* a : ribbon->commandActions())
        if (const int m = vt::ui::Ribbon::moduleOf(a))
            guarded.insert(m);
    // The guarded commands name 43 distinct modules, and each of them must exist exactly once in
    // tblctrl_modulos.
    QCOMPARE(guarded.size(), 43);
    for (int m : guarded)
        QCOMPARE(vt::db::Query(s.t.db(), QStringLiteral("SELECT count(*) FROM tblctrl_modulos WHERE Id = :m"))
                     .bind(QStringLiteral("m"), m)
                     .scalar()
                     .toInt(),
                 1);
}

// Rights are read again from the database on each WindowActivate event, without a call to
// AplicarPermisos. Granting module 2 enables AcVentas and its button, and deleting every
// permission row disables it again.
void TestMainWindow::rightsFollowEachActivation() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario =
        int(s.addUser(QStringLiteral("Cajero"), QStringLiteral("cajero"), QStringLiteral("c")));
    QAction* ventas = FrmMain->ribbon()->action(QStringLiteral("AcVentas"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FrmMain, &activate);
    QVERIFY(!ventas->isEnabled());
    s.grant(FrmMain->usuario, 2);
    QApplication::sendEvent(FrmMain, &activate);
    QVERIFY(ventas->isEnabled());
    QVERIFY(FrmMain->ribbon()->buttonOf(ventas)->isEnabled());
    vt::db::Query(s.t.db(), QStringLiteral("DELETE FROM tblrel_permisos WHERE Usuario = :u"))
        .bind(QStringLiteral("u"), FrmMain->usuario)
        .exec();
    QApplication::sendEvent(FrmMain, &activate);
    QVERIFY(!ventas->isEnabled());
    // Activation also leaves the main window maximized.
    QVERIFY(FrmMain->windowState() & Qt::WindowMaximized);
}

// Three child windows are open and the middle one refuses to close. The main window's close then
// fails, and all three windows stay open and alive, including the one opened before the refusing
// one.
void TestMainWindow::closingAsksEveryChildFirst() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->show();
    // A window opened before the refusing one (a purchase being captured) and one after it.
    QPointer<QWidget> before = new QWidget;
    QPointer<Refusing> sale = new Refusing;
    QPointer<QWidget> after = new QWidget;
    core::forms::showChild(before);
    core::forms::showChild(sale);
    core::forms::showChild(after);
    QVERIFY(!FrmMain->close());
    QVERIFY(FrmMain->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(sale);
    QVERIFY(before);
    QVERIFY(after);
    QCOMPARE(FrmMain->mdiArea()->subWindowList().size(), 3);
    QVERIFY(before->isVisible());
    // Tbl_Hist_CuentasXPagarXCobrar gets no row while the close is refused and exactly one once it
    // goes through.
    QCOMPARE(s.count(QStringLiteral("Tbl_Hist_CuentasXPagarXCobrar")), 0);
    sale->refuse = false;
    QVERIFY(FrmMain->close());
    QCOMPARE(s.count(QStringLiteral("Tbl_Hist_CuentasXPagarXCobrar")), 1);
    // The refusing window is destroyed only after close returns, so QTRY waits for its QPointer to
    // become null.
    QTRY_VERIFY(!sale);
}

void TestMainWindow::changeOfUser() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    FrmMain->show();
    FrmMain->usuario = 1;
    FrmMain->UsuarioNombre = QStringLiteral("Administrador");
    FrmMain->AplicarPermisos();
    const qint64 cajero =
        s.addUser(QStringLiteral("Cajero Uno"), QStringLiteral("cajero"), QStringLiteral("c1"), {2});
    QPointer<QWidget> open = new QWidget;
    core::forms::showChild(open);

    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    TFrmCambiaUsuario* d = FrmCambiaUsuario;
    d->show();
    QCoreApplication::processEvents();
    // The user list opens dropped down, so its popup is closed before the list is driven by index.
    d->LstUsuario->hidePopup();
    // Two users: the administrator and the cashier added above.
    QCOMPARE(d->LstUsuario->count(), 2);
    d->LstUsuario->setCurrentIndex(d->LstUsuario->findText(QStringLiteral("cajero")));

    // Submitting with an empty password box gets msgCapturaPassword. "C1" then differs from "c1"
    // only in case and gets msgPasswordIncorrectoCambio.
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QCOMPARE(dialogs.lastMessage(), core::login::msgCapturaPassword());
    QTest::keyClicks(d->Edit1, QStringLiteral("C1"));
    QTest::keyClick(d->Edit1, Qt::Key_Return);
    QCOMPARE(dialogs.lastMessage(), core::login::msgPasswordIncorrectoCambio());
    // Without a change the dialog cannot be left.
    d->close();
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(d->isVisible());
    // Neither close() nor Escape hides the dialog, and the current user stays 1.
    QCOMPARE(FrmMain->usuario, 1);

    d->Edit1->clear();
    QTest::keyClicks(d->Edit1, QStringLiteral("c1"));
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QVERIFY(!d->isVisible());
    // A successful change sets the user's id and name and applies its rights: module 2 reaches
    // AcVentas but not AcClientes.
    QCOMPARE(FrmMain->usuario, int(cajero));
    QCOMPARE(FrmMain->UsuarioNombre, QStringLiteral("Cajero Uno"));
    const vt::ui::Ribbon* ribbon = FrmMain->ribbon();
    QVERIFY(ribbon->isReachable(ribbon->action(QStringLiteral("AcVentas"))));
    QVERIFY(!ribbon->isReachable(ribbon->action(QStringLiteral("AcClientes"))));
    // The windows already open stay; the placeholder comes and goes.
    QTRY_VERIFY(!FrmFantasma);
    QTRY_COMPARE(FrmMain->mdiArea()->subWindowList().size(), 1);
    QVERIFY(open);

    // Opened again: a new attempt with an empty password box.
    d->show();
    QCoreApplication::processEvents();
    d->LstUsuario->hidePopup();
    QVERIFY(!d->LogCor);
    QVERIFY(d->Edit1->text().isEmpty());
    d->LstUsuario->setCurrentIndex(d->LstUsuario->findText(QStringLiteral("admin")));
    QTest::keyClicks(d->Edit1, vt::test::adminPassword());
    QTest::keyClick(d->Edit1, Qt::Key_Return);
    QCOMPARE(FrmMain->usuario, 1);
    QVERIFY(ribbon->isReachable(ribbon->action(QStringLiteral("AcClientes"))));
}

// The F12 key click does not return while the modal dialog is open, so the dialog is answered
// inside the when callback; shown confirms the callback ran.
void TestMainWindow::f12OpensTheChangeOfUser() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario = 1;
    FrmMain->show();
    QApplication::setActiveWindow(FrmMain);
    QVERIFY(QTest::qWaitForWindowActive(FrmMain));
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    bool shown = false;
    vt::test::when([] { return FrmCambiaUsuario && FrmCambiaUsuario->isVisible(); },
                   [&] {
                       shown = true;
                       TFrmCambiaUsuario* d = FrmCambiaUsuario;
                       d->LstUsuario->hidePopup();
                       d->LstUsuario->setCurrentIndex(d->LstUsuario->findText(QStringLiteral("admin")));
                       QTest::keyClicks(d->Edit1, vt::test::adminPassword());
                       QTest::keyClick(d->Edit1, Qt::Key_Return);
                   });
    QTest::keyClick(FrmMain, Qt::Key_F12);
    QVERIFY(shown);
    QVERIFY(!FrmCambiaUsuario->isVisible());
}

void TestMainWindow::passwordTypedIntoTheDroppedDownList() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    s.addUser(QStringLiteral("Cajero Uno"), QStringLiteral("cajero"), QStringLiteral("c1"), {2});
    FrmMain->usuario = 1;
    FrmMain->show();
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    TFrmCambiaUsuario* d = FrmCambiaUsuario;
    d->show();
    // The list opens dropped down; the user picks a name with the arrows and types the password.
    QTRY_VERIFY(d->LstUsuario->view()->isVisible());
    QCOMPARE(d->LstUsuario->currentText(), QStringLiteral("admin"));
    QTest::keyClick(d->LstUsuario->view(), Qt::Key_Down);
    QTest::keyClicks(d->LstUsuario->view(), QStringLiteral("c1"));
    QVERIFY(!d->LstUsuario->view()->isVisible());
    QCOMPARE(d->Edit1->text(), QStringLiteral("c1"));
    QCOMPARE(d->LstUsuario->currentText(), QStringLiteral("cajero"));
    QTest::keyClick(d->Edit1, Qt::Key_Return);
    QVERIFY(!d->isVisible());
    QCOMPARE(FrmMain->UsuarioNombre, QStringLiteral("Cajero Uno"));
}

// Enter on a name of the dropped-down list, sent to the dialog's window as a
// window manager sends it: the name is chosen and the password box waits for
// the password; nothing is submitted empty.
void TestMainWindow::enterOnTheDroppedDownListAtTheWindow() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    s.addUser(QStringLiteral("Cajero Uno"), QStringLiteral("cajero"), QStringLiteral("c1"), {2});
    FrmMain->usuario = 1;
    FrmMain->show();
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    TFrmCambiaUsuario* d = FrmCambiaUsuario;
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    QTRY_VERIFY(d->LstUsuario->view()->isVisible());
    QWindow* ventana = d->windowHandle();
    QTest::keyClick(ventana, Qt::Key_Down);
    QTest::keyClick(ventana, Qt::Key_Return);
    // Waits for the popup to close; the short wait lets the events that follow it arrive before
    // the dialog is activated again.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTest::qWait(20);
    // The offscreen platform does not give the dialog its activation back from the list.
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    QTRY_COMPARE(QApplication::focusWidget(), d->Edit1);
    QCOMPARE(dialogs.messages(), QStringList());
    QVERIFY(d->isVisible());
    QCOMPARE(d->LstUsuario->currentText(), QStringLiteral("cajero"));
    // Keys sent to the window reach the focused password box, and Enter then submits "c1" for the
    // chosen user.
    QTest::keyClick(ventana, 'c');
    QTest::keyClick(ventana, '1');
    QTest::keyClick(ventana, Qt::Key_Return);
    QVERIFY(!d->isVisible());
    QCOMPARE(FrmMain->UsuarioNombre, QStringLiteral("Cajero Uno"));
    QCOMPARE(dialogs.messages(), QStringList());
}

// On each ribbon page, no two tool buttons may share a mnemonic, and none may take Alt+F, which is
// kept for the application menu.
void TestMainWindow::ribbonKeyLettersUniqueOnEachPage() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    auto* pages = FrmMain->ribbon()->findChild<QStackedWidget*>();
    QVERIFY(pages && pages->count() > 0);
    const QKeySequence menuKey = FrmMain->ribbon()->applicationMenuKey();
    QCOMPARE(menuKey, QKeySequence(Qt::ALT | Qt::Key_F));
    for (int i = 0; i < pages->count(); ++i) {
        // The application menu's key works on every page.
        QHash<QKeySequence, QString> taken{{menuKey, QStringLiteral("the application menu")}};
        for (const QToolButton* b : pages->widget(i)->findChildren<QToolButton*>()) {
            // QKeySequence::mnemonic gives Alt plus the letter after '&', or an empty sequence
            // when the text has none.
            const QKeySequence key = QKeySequence::mnemonic(b->text());
            if (key.isEmpty())
                continue;
            QVERIFY2(
                !taken.contains(key),
                qPrintable(
                    QStringLiteral("%1 and %2 share %3").arg(taken.value(key), b->text(), key.toString())));
            taken.insert(key, b->text());
        }
    }
}

// Each caption's letter is also the letter of a ribbon command on the Finanzas page; the row names
// give the shared key.
void TestMainWindow::screenLettersWinOverTheRibbon_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ribbonCommand");
    QTest::newRow("Alt+A") << QStringLiteral("&Añadir Activo") << QStringLiteral("AcActivos");
    QTest::newRow("Alt+M") << QStringLiteral("&Modificar Activo") << QStringLiteral("AcMovCuentas");
    QTest::newRow("Alt+P") << QStringLiteral("&Pagar") << QStringLiteral("AcPasivos");
}

// On "Finanzas", with a screen open whose buttons share the ribbon's letters:
// while the screen has the focus its button runs; with the focus outside any
// screen the ribbon's command does.
void TestMainWindow::screenLettersWinOverTheRibbon() {
    QFETCH(QString, caption);
    QFETCH(QString, ribbonCommand);
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario = 1;
    FrmMain->AplicarPermisos();
    FrmMain->show();
    QApplication::setActiveWindow(FrmMain);
    QVERIFY(QTest::qWaitForWindowActive(FrmMain));
    FrmMain->ribbon()->setCurrentPage(2);
    QCOMPARE(FrmMain->ribbon()->pageCaption(2), QStringLiteral("Finanzas"));

    auto* screen = new QWidget;
    auto* box = new QLineEdit(screen);
    auto* button = new QPushButton(caption, screen);
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(box);
    layout->addWidget(button);
    QMdiSubWindow* sub = FrmMain->mdiArea()->addSubWindow(screen);
    sub->show();
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    int screenClicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++screenClicks; });
    QAction* command = FrmMain->ribbon()->action(ribbonCommand);
    QVERIFY(command && command->isEnabled());
    int ribbonRuns = 0;
    connect(command, &QAction::triggered, [&] { ++ribbonRuns; });
    const QKeySequence letter = QKeySequence::mnemonic(caption);

    // letter[0].key() is the letter's key, Qt::Key_A for "&Añadir Activo". With Alt, it is sent to
    // the main window's QWindow, the way a real key press arrives.
    QTest::keyClick(FrmMain->windowHandle(), letter[0].key(), Qt::AltModifier);
    QTRY_COMPARE(screenClicks, 1);
    QCOMPARE(ribbonRuns, 0);

    // Outside the screen the ribbon's letter is back.
    FrmMain->ribbon()->findChild<QTabBar*>()->setFocus();
    QTRY_VERIFY(!screen->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(FrmMain->windowHandle(), letter[0].key(), Qt::AltModifier);
    QTRY_COMPARE(ribbonRuns, 1);
    QCOMPARE(screenClicks, 1);
    // Closes the test screen so it does not stay in the MDI area after the test.
    sub->close();
}

// Alt and the application menu's key tip open the menu, also while a screen has
// the focus; its entries are reached by their letters.
void TestMainWindow::applicationMenuByItsKey() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    FrmMain->usuario = 1;
    FrmMain->AplicarPermisos();
    FrmMain->show();
    QApplication::setActiveWindow(FrmMain);
    QVERIFY(QTest::qWaitForWindowActive(FrmMain));
    // On each of the first four pages, Alt+F must open the application menu as the active popup,
    // and Escape must close it.
    for (int page = 0; page < 4; ++page) {
        FrmMain->ribbon()->setCurrentPage(page);
        QTest::keyClick(FrmMain->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget*>(FrmMain->ribbon()->applicationMenu()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    // "C&ambiar Usuario" by its letter.
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    bool shown = false;
    vt::test::when([] { return FrmCambiaUsuario && FrmCambiaUsuario->isVisible(); },
                   [&] {
                       shown = true;
                       // Without a successful change the dialog refuses to close, as changeOfUser
                       // shows, so LogCor is set before reject.
                       FrmCambiaUsuario->LogCor = true;
                       FrmCambiaUsuario->reject();
                   });
    QTest::keyClick(FrmMain->windowHandle(), Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(),
                 static_cast<QWidget*>(FrmMain->ribbon()->applicationMenu()));
    // Key_A picks "C&ambiar Usuario" in the open application menu.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QTRY_VERIFY(shown);
}

void TestMainWindow::qtTextsInSpanish() {
    vt::test::StartedProgram s; // the program loads Qt's own texts in Spanish
    QVERIFY(s.started);
    QStringList seen;
    // Reads the texts of every button-box button in the active modal dialog, with the '&' mnemonic
    // markers removed, then rejects the dialog so that the call that opened it returns.
    auto readButtons = [&seen] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        for (const QDialogButtonBox* box : m->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* b : box->buttons())
                seen << b->text().remove(QLatin1Char('&'));
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
    };
    vt::test::when([] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()) != nullptr; },
                   readButtons);
    // inputLine and question block until their dialog is rejected by readButtons.
    vt::ui::dialogs().inputLine(nullptr, QStringLiteral("Clave"), QStringLiteral("Clave:"));
    QVERIFY2(seen.contains(QStringLiteral("Cancelar")), qPrintable(seen.join(u',')));
    QVERIFY2(seen.contains(QStringLiteral("Aceptar")), qPrintable(seen.join(u',')));

    seen.clear();
    vt::test::when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                   readButtons);
    vt::ui::dialogs().question(nullptr, QStringLiteral("¿Seguro?"));
    QVERIFY2(seen.contains(QStringLiteral("Sí")), qPrintable(seen.join(u',')));
    // Numbers and dates in one Spanish locale.
    QCOMPARE(QLocale().name(), QStringLiteral("es_MX"));
    QCOMPARE(QLocale().monthName(12), QStringLiteral("diciembre"));
}

void TestMainWindow::helpPanel() {
    vt::test::StartedProgram s;
    QVERIFY(s.started);
    vt::test::FakeDialogs dialogs;
    FrmMain->show();
    QTemporaryDir dir;
    // The file name has a space in it, so creating it shows that the quoted path reached the
    // program as a single argument.
    const QString made = dir.filePath(QStringLiteral("con espacio.txt"));
    FrmMain->settings().setValue(QStringLiteral("Soporte/Correo"), QStringLiteral("soporte@ejemplo.mx"));
    FrmMain->settings().setValue(QStringLiteral("Soporte/Telefonos"), QStringLiteral("55 1234 5678"));
    FrmMain->settings().setValue(QStringLiteral("Soporte/AsistenciaRemota"),
                                 QStringLiteral("touch \"%1\"").arg(made));

    QTest::mouseClick(FrmMain->ribbon()->helpButton(), Qt::LeftButton);
    QPointer<TFrmAyuda> panel = FrmAyuda;
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->LblCorreo->text(), QStringLiteral("soporte@ejemplo.mx"));
    QCOMPARE(panel->LblTelefonos->text(), QStringLiteral("55 1234 5678"));
    // The third step of the instructions repeats the support address.
    QVERIFY(panel->LblPaso3->text().contains(QStringLiteral("soporte@ejemplo.mx")));
    QTest::mouseClick(panel->ImgCerrar, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    // showAyuda shows the same panel object again rather than building a new one.
    FrmMain->showAyuda();
    QCOMPARE(FrmAyuda, panel);
    QVERIFY(panel->isVisible());

    // The remote-assistance program: a program and its arguments, no shell.
    QTest::mouseClick(panel->BtnAsistencia, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(made));
    // No shell runs the command, so " ; touch x" becomes arguments of a program that does not
    // exist: no file "x" appears, and no message is shown.
    FrmMain->settings().setValue(QStringLiteral("Soporte/AsistenciaRemota"),
                                 dir.filePath(QStringLiteral("Vorlim_Soporte")) +
                                     QStringLiteral(" ; touch x"));
    QTest::mouseClick(panel->BtnAsistencia, Qt::LeftButton);
    QVERIFY(!QFile::exists(QStringLiteral("x")));
    QVERIFY(dialogs.messages().isEmpty());
}

// The help panel needs only the installation's settings: over a window that is
// not the main one it shows the support contacts, centred on that window.
void TestMainWindow::helpPanelOverAnyWindow() {
    // Builds the panel from an InstallSettings over a temporary directory and a plain widget,
    // without StartedProgram or FrmMain.
    QTemporaryDir dir;
    core::InstallSettings ajustes(dir.path());
    ajustes.setValue(QStringLiteral("Soporte/Correo"), QStringLiteral("ayuda@ejemplo.mx"));
    ajustes.setValue(QStringLiteral("Soporte/Telefonos"), QStringLiteral("81 8765 4321"));
    QWidget ventana;
    // Inside the screen: a panel is kept on the screen.
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    // The window lies wholly inside the screen's available area, so keeping the panel on the
    // screen does not move it, and centring can be checked.
    ventana.setGeometry(pantalla.left() + 40, pantalla.top() + 30, pantalla.width() - 120,
                        pantalla.height() - 80);
    ventana.show();
    TFrmAyuda panel(ajustes, dir.path(), &ventana);
    panel.show();
    QCOMPARE(panel.LblCorreo->text(), QStringLiteral("ayuda@ejemplo.mx"));
    QCOMPARE(panel.LblTelefonos->text(), QStringLiteral("81 8765 4321"));
    // The panel's centre may be off the window's centre by at most 2 pixels in x plus y.
    const QPoint desvio = panel.frameGeometry().center() - ventana.frameGeometry().center();
    QVERIFY2(desvio.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(desvio.x()).arg(desvio.y())));

    // Contacts left empty name the lines of the settings to fill, and the third
    // step still reads as a sentence.
    panel.hide();
    // With both contacts empty, each label must name the "[Soporte]" section, its key line and the
    // settings file to fill in.
    ajustes.setValue(QStringLiteral("Soporte/Correo"), QString());
    ajustes.setValue(QStringLiteral("Soporte/Telefonos"), QString());
    panel.show();
    for (const auto& [etiqueta, linea] : {std::pair{panel.LblCorreo, QStringLiteral("\"Correo=\"")},
                                          std::pair{panel.LblTelefonos, QStringLiteral("\"Telefonos=\"")}})
        QVERIFY2(etiqueta->text().contains(linea) && etiqueta->text().contains(QStringLiteral("[Soporte]")) &&
                     etiqueta->text().contains(QStringLiteral("Vorlim.ini")),
                 qPrintable(etiqueta->text()));
    // A double space before "una" would show an empty address left inside the sentence.
    QVERIFY2(!panel.LblPaso3->text().contains(QStringLiteral("a  una")), qPrintable(panel.LblPaso3->text()));
}

void TestMainWindow::focusHighlight() {
    vt::test::StartedProgram s; // the program installs the highlight
    QVERIFY(s.started);
    // The palette's Base colour, expected back on a box once it loses the focus.
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor yellow(Qt::yellow);
    QWidget a;
    QWidget b;
    auto* edit1 = new QLineEdit(&a);
    auto* spin = new QSpinBox(&a);
    auto* button = new QPushButton(QStringLiteral("Aceptar"), &a);
    auto* la = new QVBoxLayout(&a);
    la->addWidget(edit1);
    la->addWidget(spin);
    la->addWidget(button);
    auto* edit2 = new QLineEdit(&b);
    a.show();
    b.show();
    auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };

    QApplication::setActiveWindow(&a);
    QVERIFY(QTest::qWaitForWindowActive(&a));
    edit1->setFocus();
    // A focused line edit or spin box gets a yellow Base. The box that loses the focus returns to
    // the palette colour, and a push button is left with its own palette's colour.
    QTRY_COMPARE(base(edit1), yellow);
    spin->setFocus();
    QTRY_COMPARE(base(spin), yellow);
    QCOMPARE(base(edit1), window);
    button->setFocus();
    QTRY_COMPARE(base(spin), window);
    QCOMPARE(base(button), QApplication::palette(button).color(QPalette::Base));
    edit1->setFocus();
    QTRY_COMPARE(base(edit1), yellow);
    // Another screen's box takes the focus.
    QApplication::setActiveWindow(&b);
    edit2->setFocus();
    QTRY_COMPARE(base(edit2), yellow);
    QCOMPARE(base(edit1), window);
}

VT_DB_TEST_MAIN_WIDGETS(TestMainWindow)
#include "tst_main_window.moc"
