#pragma once

// The real program (app/main.cpp) on a fresh installation, driven from inside:
// the administrator logs in through the login dialog, then `afterLogin` runs.
// Messages are recorded; questions are answered "No", inputs and file choices
// cancelled. Every failure is collected in failures() and printed at the end.
#include "core/forms/frm_login.h"
#include "core/forms/frm_main.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ribbon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

int vorlimAppMain(int argc, char* argv[]);

namespace apptest {

inline QStringList& failures() {
    static QStringList f;
    return f;
}

class RecordingDialogs final : public vt::ui::DialogService {
public:
    QString context;
    // While set, warnings and errors are expected (buttons pressed on empty
    // screens) and are not failures.
    bool tolerant = false;
    // While set, warnings and errors are kept here instead (messages a check
    // expects).
    QStringList* captured = nullptr;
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
        if (captured) {
            *captured << text;
            return;
        }
        if (tolerant)
            return;
        failures() << QStringLiteral("%1: %2 \"%3\"").arg(context, kind, text);
    }
};

inline RecordingDialogs& dialogs() {
    static RecordingDialogs d;
    return d;
}

// Waits for the login dialog, logs in as the administrator, then runs `then`.
inline void logIn(std::function<void()> then) {
    auto* login = qobject_cast<TFrmLogin*>(QApplication::activeModalWidget());
    if (!login) {
        QTimer::singleShot(50, [then] { logIn(then); });
        return;
    }
    login->Edit1->setText(QStringLiteral("admin"));
    login->Edit2->setText(QStringLiteral("admin"));
    login->BitBtn1->click();
    QTimer::singleShot(200, then);
}

// Whether pressing the button can do anything: something listens to it, it has
// a default action or a menu, or its button group is listened to.
class Senales : public QObject {
public:
    static bool conectada(const QObject* o, const QMetaMethod& signal) {
        return (o->*(&Senales::isSignalConnected))(signal);
    }
};

inline bool haceAlgo(const QAbstractButton* b) {
    static const QMetaMethod senales[] = {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                          QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                          QMetaMethod::fromSignal(&QAbstractButton::released),
                                          QMetaMethod::fromSignal(&QAbstractButton::toggled)};
    for (const QMetaMethod& s : senales)
        if (Senales::conectada(b, s))
            return true;
    if (auto* t = qobject_cast<const QToolButton*>(b); t && (t->defaultAction() || t->menu()))
        return true;
    if (auto* p = qobject_cast<const QPushButton*>(b); p && p->menu())
        return true;
    if (const QButtonGroup* g = b->group()) {
        static const QMetaMethod deGrupo[] = {QMetaMethod::fromSignal(&QButtonGroup::buttonClicked),
                                              QMetaMethod::fromSignal(&QButtonGroup::idClicked),
                                              QMetaMethod::fromSignal(&QButtonGroup::buttonPressed),
                                              QMetaMethod::fromSignal(&QButtonGroup::idPressed),
                                              QMetaMethod::fromSignal(&QButtonGroup::buttonReleased),
                                              QMetaMethod::fromSignal(&QButtonGroup::idReleased),
                                              QMetaMethod::fromSignal(&QButtonGroup::buttonToggled),
                                              QMetaMethod::fromSignal(&QButtonGroup::idToggled)};
        for (const QMetaMethod& s : deGrupo)
            if (Senales::conectada(g, s))
                return true;
    }
    return false;
}

// The visible, enabled push and tool buttons of `w` that nothing listens to.
inline QStringList botonesMuertos(const QWidget* w) {
    QStringList muertos;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<const QPushButton*>(b) && !qobject_cast<const QToolButton*>(b))
            continue;
        if (b->isVisible() && b->isEnabled() && !haceAlgo(b))
            muertos << QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->text());
    }
    return muertos;
}

// Runs every command of the ribbon and the application menu but the change of
// user (its dialog cannot be dismissed without changing user), hands each
// command's child windows to `check`, closes them, then closes the program
// unless `close` is false. `beforeEach` runs before each command.
inline void everyCommandsWindows(const std::function<void(QMdiArea*, const QList<QMdiSubWindow*>&)>& check,
                                 int waitMs = 0, bool close = true,
                                 const std::function<void()>& beforeEach = {}) {
    for (QAction* a : FrmMain->ribbon()->commandActions()) {
        dialogs().context = a->objectName();
        if (a->shortcut() == QKeySequence(Qt::Key_F12))
            continue;
        if (beforeEach)
            beforeEach();
        a->trigger();
        if (waitMs > 0)
            QTest::qWait(waitMs);
        else
            QApplication::processEvents();
        QMdiArea* area = FrmMain->mdiArea();
        const QList<QMdiSubWindow*> windows = area->subWindowList();
        check(area, windows);
        // What is open now: `check` may have closed some and opened others.
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        QApplication::processEvents();
    }
    if (!close)
        return;
    dialogs().context = QStringLiteral("closing");
    FrmMain->close();
}

// Once the program starts: `modals` looks at whatever modal dialog is open
// every 30 ms, and `afterLogin` runs once the administrator is in.
inline void driveLoggedIn(void (*modals)(), void (*afterLogin)()) {
    vt::ui::setDialogs(&dialogs());
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, modals);
    timer->start(30);
    QTimer::singleShot(0, [afterLogin] { logIn(afterLogin); });
}

// Makes the installation, runs the program and prints the failures; 0 when the
// program ended well, `checks` is above 0 and nothing failed.
inline int runFreshInstallation(int argc, char* argv[], const int& checks) {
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
    if (checks == 0)
        failures() << QStringLiteral("nothing was checked");
    for (const QString& f : failures())
        std::printf("FAIL %s\n", qPrintable(f));
    const int failed = int(failures().size());
    std::printf("%d checked\n%d passed, %d failed\n", checks, std::max(0, checks - failed), failed);
    return rc == 0 && failures().isEmpty() ? 0 : 1;
}

} // namespace apptest
