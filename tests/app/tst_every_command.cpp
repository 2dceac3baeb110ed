// Starts the real program (app/main.cpp) on a fresh installation, logs in as the
// administrator through the login dialog, runs every ribbon command once, closes
// what each opened and then the main window. A command that crashes, hangs,
// shows an error or leaves the program unable to close fails the run. First the
// sale screen is opened from the keyboard, as the counter does.
#include "core/forms/frm_login.h"
#include "core/forms/frm_main.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int vorlimAppMain(int argc, char* argv[]);

namespace {

QStringList g_failures;
int g_commands = 0;

// Records every message; answers "No" to questions and cancels inputs and file choices.
class RecordingDialogs final : public vt::ui::DialogService {
public:
    QString context;
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString& text, const QString&) override {
        record(QStringLiteral("warning"), text);
    }
    void error(QWidget*, const QString& text, const QString&) override {
        record(QStringLiteral("error"), text);
    }
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> inputLine(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

private:
    void record(const QString& kind, const QString& text) {
        g_failures << QStringLiteral("%1: %2 \"%3\"").arg(context, kind, text);
    }
};
RecordingDialogs g_dialogs;

void closeModals() {
    // Dialogs a command shows modally (units, invoicing configuration…) are closed
    // as soon as they appear.
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain)
            m->close();
}

void runEveryCommand() {
    const QList<QAction*> actions = FrmMain->ribbon()->commandActions();
    for (QAction* a : actions) {
        if (!a->isEnabled())
            g_failures << QStringLiteral("%1: disabled for the administrator").arg(a->objectName());
        g_dialogs.context = a->objectName();
        // The change of user cannot be dismissed without changing user; it has its own tests.
        if (a->shortcut() == QKeySequence(Qt::Key_F12))
            continue;
        a->trigger();
        QApplication::processEvents();
        ++g_commands;
        for (QMdiSubWindow* w : FrmMain->mdiArea()->subWindowList())
            w->close();
        QApplication::processEvents();
        if (!FrmMain->mdiArea()->subWindowList().isEmpty())
            g_failures << QStringLiteral("%1: a window refused to close").arg(a->objectName());
    }
    g_dialogs.context = QStringLiteral("closing");
    FrmMain->close();
}

// Alt+V on the "Ventas" page opens the sale screen.
void altVOpensTheSaleScreen() {
    g_dialogs.context = QStringLiteral("Alt+V");
    FrmMain->ribbon()->setCurrentPage(0);
    QApplication::setActiveWindow(FrmMain);
    if (!QTest::qWaitForWindowActive(FrmMain))
        g_failures << QStringLiteral("Alt+V: the main window is not active");
    QTest::keyClick(FrmMain, Qt::Key_V, Qt::AltModifier);
    auto ventaAbierta = [] {
        const QList<QMdiSubWindow*> open = FrmMain->mdiArea()->subWindowList();
        return std::any_of(open.begin(), open.end(), [](QMdiSubWindow* w) {
            return w->widget() && w->widget()->objectName() == QStringLiteral("FrmVentas");
        });
    };
    const bool venta = QTest::qWaitFor(ventaAbierta, 3000);
    if (!venta)
        g_failures << QStringLiteral("Alt+V: the sale screen did not open");
    for (QMdiSubWindow* w : FrmMain->mdiArea()->subWindowList())
        w->close();
    QApplication::processEvents();
    runEveryCommand();
}

void logIn() {
    auto* login = qobject_cast<TFrmLogin*>(QApplication::activeModalWidget());
    if (!login) {
        QTimer::singleShot(50, logIn);
        return;
    }
    login->Edit1->setText(QStringLiteral("admin"));
    login->Edit2->setText(QStringLiteral("admin"));
    login->BitBtn1->click();
    QTimer::singleShot(200, altVOpensTheSaleScreen);
}

void drive() {
    vt::ui::setDialogs(&g_dialogs);
    auto* modals = new QTimer(qApp);
    QObject::connect(modals, &QTimer::timeout, closeModals);
    modals->start(30);
    QTimer::singleShot(0, logIn);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    const QString bin = qEnvironmentVariable("VORLIM_BINARY_DIR");
    const QString src = qEnvironmentVariable("VORLIM_SOURCE_DIR");
    QDir(home.path()).mkpath(QStringLiteral("Db"));
    const QString file = home.path() + QStringLiteral("/Db/Vorlim_Autopartes_DB.sqlite");
    const QString init =
        QStringLiteral("VORLIM_ADMIN_PASSWORD=admin '%1/tools/vorlim-dbinit' --schema-dir '%2/db' "
                       "--no-sat --sqlite '%3' > /dev/null")
            .arg(bin, src, file);
    if (std::system(init.toLocal8Bit().constData()) != 0) {
        std::printf("could not make the database\n0 passed, 1 failed\n");
        return 1;
    }
    QFile ini(home.path() + QStringLiteral("/BaseDeDatos.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write((home.path() + QStringLiteral("/Db\r\n")).toUtf8());
    ini.close();
    qputenv("VORLIM_HOME", home.path().toUtf8());

    const int rc = vorlimAppMain(argc, argv);
    for (const QString& f : g_failures)
        std::printf("FAIL %s\n", qPrintable(f));
    if (g_commands == 0)
        g_failures << QStringLiteral("no command ran");
    const int failed = int(g_failures.size());
    std::printf("%d commands run\n%d passed, %d failed\n", g_commands, std::max(0, g_commands - failed),
                failed);
    return rc == 0 && g_failures.isEmpty() ? 0 : 1;
}
