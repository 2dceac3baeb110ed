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
    for (QAction* a : FrmMain->ribbon()->commandActions()) {
        apptest::dialogs().context = a->objectName();
        // The change of user cannot be dismissed without changing user.
        if (a->shortcut() == QKeySequence(Qt::Key_F12))
            continue;
        a->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = FrmMain->mdiArea()->subWindowList();
        for (QMdiSubWindow* w : windows)
            if (w->widget())
                check(w->widget());
        for (QMdiSubWindow* w : windows)
            w->close();
        QApplication::processEvents();
    }
    apptest::dialogs().context = QStringLiteral("closing");
    FrmMain->close();
}

void drive() {
    vt::ui::setDialogs(&apptest::dialogs());
    auto* modals = new QTimer(qApp);
    QObject::connect(modals, &QTimer::timeout, checkModals);
    modals->start(30);
    QTimer::singleShot(0, [] { apptest::logIn(openEveryScreen); });
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_windows);
}
