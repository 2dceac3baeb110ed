// Starts the real program on a fresh installation as the administrator and opens
// every screen the ribbon and the application menu reach (each child window and
// each dialog a command shows). A grid over the page-by-page model that does not
// read through the shared mechanism fails the run: it would stop at its first
// page where the rows fit in the view, and lose its row when read again.
#include "tests/app/running_program.h"

#include "platform/db/lista_paginada.h"
#include "platform/ui/paginas.h"
#include "platform/ui/ribbon.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

int g_grids = 0;

void check(const QWidget* w) {
    for (const QAbstractItemView* v : w->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<const QHeaderView*>(v) || !qobject_cast<const vt::db::ModeloPaginado*>(v->model()))
            continue;
        ++g_grids;
        if (!v->findChild<vt::ui::PaginasAlDesplazar*>(QString(), Qt::FindDirectChildrenOnly))
            apptest::failures() << QStringLiteral("%1: %2: %3 reads its pages on its own")
                                       .arg(apptest::dialogs().context, w->objectName(), v->objectName());
    }
}

void checkModals() {
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain) {
            check(m);
            m->close();
        }
}

void openEveryScreen() {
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
    return apptest::runFreshInstallation(argc, argv, g_grids);
}
