// Starts the real program on a fresh installation as the administrator and opens
// every screen the ribbon and the application menu reach (the main window, each
// child window, each dialog a command shows). A visible, enabled push or tool
// button that nothing listens to, with no action and no menu, fails the run:
// pressing it would do nothing.
#include "tests/app/running_program.h"

#include "platform/ui/ribbon.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

int g_windows = 0;

void check(const QWidget* w) {
    ++g_windows;
    for (const QString& b : apptest::botonesMuertos(w))
        apptest::failures()
            << QStringLiteral("%1: %2: %3 does nothing").arg(apptest::dialogs().context, w->objectName(), b);
}

void checkModals() {
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain) {
            check(m);
            m->close();
        }
}

void openEveryScreen() {
    check(FrmMain);
    apptest::everyCommandsWindows([](QMdiArea*, const QList<QMdiSubWindow*>& windows) {
        for (QMdiSubWindow* w : windows)
            if (w->widget())
                check(w->widget());
    });
}

void drive() {
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_windows);
}
