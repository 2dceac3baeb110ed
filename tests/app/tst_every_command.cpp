// Starts the real program (app/main.cpp) on a fresh installation, logs in as the
// administrator through the login dialog, runs every ribbon command once, closes
// what each opened and then the main window. A command that crashes, hangs,
// shows an error, shows no window or dialog, or leaves the program unable to
// close fails the run. First the sale screen is opened from the keyboard, as the
// counter does.
#include "tests/app/running_program.h"

#include "platform/ui/ribbon.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

int g_commands = 0;
QStringList g_modals; // the modal windows shown since the last command started

void closeModals() {
    // Dialogs a command shows modally (units, invoicing configuration…) are closed
    // as soon as they appear.
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain) {
            g_modals << m->objectName();
            m->close();
        }
}

void runEveryCommand() {
    vt::ui::Ribbon* ribbon = FrmMain->ribbon();
    const QList<QAction*> actions = ribbon->commandActions();
    QSet<const QAction*> containers; // drop-downs and menu groups open nothing themselves
    for (QAction* a : actions)
        if (QAction* c = ribbon->container(a))
            containers.insert(c);
    for (QAction* a : actions) {
        if (!a->isEnabled())
            apptest::failures() << QStringLiteral("%1: disabled for the administrator").arg(a->objectName());
        apptest::dialogs().context = a->objectName();
        // The change of user cannot be dismissed without changing user; it has its own tests.
        if (a->shortcut() == QKeySequence(Qt::Key_F12))
            continue;
        g_modals.clear();
        const QList<QMdiSubWindow*> before = FrmMain->mdiArea()->subWindowList();
        a->trigger();
        QApplication::processEvents();
        ++g_commands;
        const QList<QMdiSubWindow*> after = FrmMain->mdiArea()->subWindowList();
        const bool newWindow = std::any_of(after.begin(), after.end(), [&](QMdiSubWindow* w) {
            return !before.contains(w) && w->isVisible() && w->widget();
        });
        if (!containers.contains(a) && !newWindow && g_modals.isEmpty())
            apptest::failures() << QStringLiteral("%1: showed no window or dialog").arg(a->objectName());
        if (containers.contains(a) && (newWindow || !g_modals.isEmpty()))
            apptest::failures() << QStringLiteral("%1: a drop-down opened something").arg(a->objectName());
        for (QMdiSubWindow* w : after)
            w->close();
        QApplication::processEvents();
        if (!FrmMain->mdiArea()->subWindowList().isEmpty())
            apptest::failures() << QStringLiteral("%1: a window refused to close").arg(a->objectName());
    }
    apptest::dialogs().context = QStringLiteral("closing");
    FrmMain->close();
}

// Alt+V on the "Ventas" page opens the sale screen.
void altVOpensTheSaleScreen() {
    apptest::dialogs().context = QStringLiteral("Alt+V");
    FrmMain->ribbon()->setCurrentPage(0);
    QApplication::setActiveWindow(FrmMain);
    if (!QTest::qWaitForWindowActive(FrmMain))
        apptest::failures() << QStringLiteral("Alt+V: the main window is not active");
    QTest::keyClick(FrmMain, Qt::Key_V, Qt::AltModifier);
    auto ventaAbierta = [] {
        const QList<QMdiSubWindow*> open = FrmMain->mdiArea()->subWindowList();
        return std::any_of(open.begin(), open.end(), [](QMdiSubWindow* w) {
            return w->widget() && w->widget()->objectName() == QStringLiteral("FrmVentas");
        });
    };
    if (!QTest::qWaitFor(ventaAbierta, 3000))
        apptest::failures() << QStringLiteral("Alt+V: the sale screen did not open");
    for (QMdiSubWindow* w : FrmMain->mdiArea()->subWindowList())
        w->close();
    QApplication::processEvents();
    runEveryCommand();
}

void drive() {
    apptest::driveLoggedIn(closeModals, altVOpensTheSaleScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_commands);
}
