// Starts the real program on a fresh installation as the administrator, opens
// every screen the ribbon and the application menu reach and presses each of
// their design buttons ("Modificar Reporte" and the like) with the designer
// replaced by one that only looks at what it was handed: every dataset of the
// screen is there with its fields, whatever the screen has chosen (nothing is
// chosen here), and none holds a row read from the database: a design reads
// the columns alone.
#include "tests/app/running_program.h"

#include "platform/report/ui/designer.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

int g_pressed = 0;
QString g_button;

class LookingDesigner final : public vt::report::ui::ReportDesigner {
public:
    using ReportDesigner::ReportDesigner;
    void design(vt::report::Report& report, QWidget*, std::function<void(vt::report::Report&)>) override {
        ++g_pressed;
        const QString where = apptest::dialogs().context + QStringLiteral(": ") + g_button;
        if (report.datasets().isEmpty())
            apptest::failures() << where + QStringLiteral(": the designer got no dataset");
        for (const vt::report::Dataset* ds : report.datasets()) {
            if (ds->columns().isEmpty())
                apptest::failures() << QStringLiteral("%1: %2 has no field").arg(where, ds->name());
            // What the screen computes in memory over nothing (a total, an amount in
            // words, "Contado"/"Crédito") may show a row or two; nothing it reads may.
            const bool read = dynamic_cast<const vt::report::SqlDataset*>(ds) != nullptr;
            if (ds->rowCount() > (read ? 0 : 2))
                apptest::failures()
                    << QStringLiteral("%1: %2 read %3 rows").arg(where, ds->name()).arg(ds->rowCount());
        }
    }
};

void pressDesignButtons(QWidget* w) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->property(vt::report::ui::kDesignButtonProperty).toBool() || !b->isEnabled() ||
            !b->window()->isVisible())
            continue;
        g_button = w->objectName() + u'.' + b->objectName();
        const int before = g_pressed;
        b->click();
        QApplication::processEvents();
        if (g_pressed == before)
            apptest::failures() << apptest::dialogs().context + QStringLiteral(": ") + g_button +
                                       QStringLiteral(" did not open the designer");
    }
}

void checkModals() {
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain) {
            pressDesignButtons(m);
            m->close();
        }
}

void openEveryScreen() {
    pressDesignButtons(FrmMain);
    apptest::everyCommandsWindows([](QMdiArea*, const QList<QMdiSubWindow*>& windows) {
        for (QMdiSubWindow* w : windows)
            if (w->widget())
                pressDesignButtons(w->widget());
    });
}

void drive() {
    new LookingDesigner(qApp); // made before the main window's: the program's designer
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_pressed);
}
