#include "core/forms/frm_main.h"

#include "core/startup.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

QPointer<TFrmMain> FrmMain;

TFrmMain::TFrmMain(QSqlDatabase cnn, QSqlDatabase cnn2, QString installDir, QWidget* parent)
    : QMainWindow(parent)
    , Cnn(std::move(cnn))
    , Cnn2(std::move(cnn2))
    , m_installDir(std::move(installDir))
    , m_settings(std::make_unique<core::InstallSettings>(m_installDir)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Vorlim Tamberio"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    core::loadConfig(*this, Cnn, Cnn2, m_installDir);
    FrmMain = this;
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::writeConfig(int id, const QString& value) {
    core::writeSetting(*this, core::connectionOf(id) == core::ConfigConn::Local ? Cnn2 : Cnn, id, value,
                       m_installDir);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Every child window may refuse first (a sale with lines on its ticket, say).
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow* w : windows) {
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    core::writeClosingSnapshot(Cnn);
    event->accept();
}
