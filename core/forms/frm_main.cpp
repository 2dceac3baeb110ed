/*
 * Builds the main window: a child-window area that paints the logo behind its windows, the ribbon
 * as menu widget, the report designer and the configuration cache loaded from both connections,
 * and only then publishes itself in FrmMain. Ribbon commands run through core::forms::runCommand,
 * by command name first and by the action's caption after. Each activation re-reads the current
 * user's modules to enable ribbon commands. Closing asks every non-dialog child window first, then
 * closes them, writes the closing snapshot and ends the application.
 */
#include "core/forms/frm_main.h"

#include "platform/report/ui/designer.h"

#include "core/forms/commands.h"
#include "core/forms/frm_ayuda.h"
#include "core/forms/main_ribbon.h"
#include "core/mercancias.h"
#include "core/permissions.h"
#include "core/startup.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pictures.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

QPointer<TFrmMain> FrmMain;

namespace {
// The parent area of the child windows: the logo in the middle and the name at
// the lower left, under the windows.
class MdiFondo : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints the background first, so the logo and banner land on top of it.
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        // A third of the shorter side, kept between 80 and 260. A 1200x700 viewport gives 233; a
        // 300x200 one gives 66, which is raised to 80.
        const int side = qBound(80, std::min(r.width(), r.height()) / 3, 260);
        QPixmap mark = vt::ui::logoMark(side);
        p.setOpacity(0.35);
        p.drawPixmap(r.center() - QPoint(side / 2, side / 2), mark);
        p.setOpacity(1.0);
        const QPixmap banner = vt::ui::logoBanner(48);
        p.drawPixmap(QPoint(12, r.height() - banner.height() - 10), banner);
    }
};
} // namespace

TFrmMain::TFrmMain(QSqlDatabase cnn, QSqlDatabase cnn2, QString installDir, QWidget* parent)
    : QMainWindow(parent)
    , Cnn(std::move(cnn))
    , Cnn2(std::move(cnn2))
    , m_installDir(std::move(installDir))
    , m_settings(std::make_unique<core::InstallSettings>(m_installDir)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Vorlim Tamberio"));
    setWindowIcon(QIcon(vt::ui::logoMark(64)));
    setMinimumSize(800, 531);
    m_mdi = new MdiFondo(this);
    m_mdi->setBackground(QColor(0xe4, 0xe8, 0xed));
    setCentralWidget(m_mdi);
    m_ribbon = new vt::ui::Ribbon(core::forms::mainRibbon(), this);
    setMenuWidget(m_ribbon);
    // Shortcuts (F12) work anywhere in the window, menus closed.
    for (QAction* a : m_ribbon->commandActions())
        if (!a->shortcut().isEmpty())
            addAction(a);
    connect(m_ribbon, &vt::ui::Ribbon::commandTriggered, this, &TFrmMain::runRibbonCommand);
    connect(m_ribbon, &vt::ui::Ribbon::helpRequested, this, &TFrmMain::showAyuda);
    frxDesigner1 = new vt::report::ui::ReportDesigner(this);
    // FrmMain is set after the configuration is loaded, so while loadConfig runs the global still
    // holds whatever it held before.
    core::loadConfig(*this, Cnn, Cnn2, m_installDir);
    FrmMain = this;
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::writeConfig(int id, const QString& value) {
    // Settings whose connection is Local go through Cnn2; all others go through Cnn.
    core::writeSetting(*this, core::connectionOf(id) == core::ConfigConn::Local ? Cnn2 : Cnn, id, value,
                       m_installDir);
}

bool TFrmMain::Activado(int Modulo) const {
    return core::Permisos(Cnn, usuario).activado(Modulo);
}

void TFrmMain::AplicarPermisos() {
    const QSet<int> granted = core::Permisos(Cnn, usuario).modulos();
    m_ribbon->applyModules([&granted](int m) { return granted.contains(m); });
}

void TFrmMain::SaveMercancias() {
    core::saveMercancias(Cnn);
}

void TFrmMain::showAyuda() {
    if (!FrmAyuda)
        FrmAyuda = new TFrmAyuda(settings(), m_installDir, this);
    FrmAyuda->show();
    FrmAyuda->raise();
}

void TFrmMain::runRibbonCommand(const QString& command, QAction* action) {
    // A command whose screen has not registered yet opens nothing.
    try {
        // The fallback's result is ignored.
        if (!core::forms::runCommand(command))
            core::forms::runCommand(vt::ui::Ribbon::captionOf(action));
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(this, e.message());
    } catch (const vt::DbError& e) {
        // Database errors are logged with the command and shown; business errors are only shown.
        qCWarning(lcCore) << "command" << command << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

bool TFrmMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        try {
            // A database failure here is only logged, so the ribbon keeps its previous enabled
            // states.
            AplicarPermisos();
        } catch (const vt::DbError& e) {
            qCWarning(lcCore) << "rights of user" << usuario << e.text();
        }
        if (!(windowState() & Qt::WindowMaximized))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    return QMainWindow::event(event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Every child window is asked first (a sale with lines on its ticket
    // refuses); nothing is closed unless all of them agree.
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow* w : windows) {
        QWidget* screen = w->widget() ? w->widget() : w;
        if (qobject_cast<QDialog*>(screen))
            continue; // a dialog would take the question as its own closing
        // A fresh close event sent straight to the screen lets its closeEvent accept or ignore
        // without closing anything. The event starts accepted, so a screen must ignore it to
        // refuse.
        QCloseEvent pregunta;
        QCoreApplication::sendEvent(screen, &pregunta);
        if (!pregunta.isAccepted()) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* w : windows) {
        // A refusal here stops the loop, and the windows already closed stay closed.
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    core::writeClosingSnapshot(Cnn);
    event->accept();
    QCoreApplication::quit(); // ends the run even while the help panel is open
}
