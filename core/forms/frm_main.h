#pragma once

#include "core/config.h"
#include "core/install_settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>

#include <memory>

class QMdiArea;
namespace vt::ui {
class Ribbon;
}

// The main window and hub of the program: it owns the two connections, the
// current user, the configuration cache, the permission test and the ribbon.
namespace vt::report::ui {
class ReportDesigner;
}

class TFrmMain : public QMainWindow, public core::ConfigCache {
    Q_OBJECT
public:
    TFrmMain(QSqlDatabase cnn, QSqlDatabase cnn2, QString installDir, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QSqlDatabase Cnn;
    QSqlDatabase Cnn2;
    int usuario = 0;
    QString UsuarioNombre;
    // The program's one report designer; screens' "Modificar Reporte" buttons open it.
    vt::report::ui::ReportDesigner* frxDesigner1 = nullptr;

    const QString& installDir() const { return m_installDir; }
    core::InstallSettings& settings() { return *m_settings; }
    QMdiArea* mdiArea() const { return m_mdi; }
    vt::ui::Ribbon* ribbon() const { return m_ribbon; }

    // Writes a setting through its connection and updates the cache.
    void writeConfig(int id, const QString& value);

    // True when the current user holds the module (core::modulo). Read from the
    // database at each call; database errors throw vt::DbError.
    bool Activado(int Modulo) const;
    // Enables the ribbon commands the current user holds; commands no module
    // guards stay enabled. Runs each time this window is activated.
    void AplicarPermisos();
    // The day's merchandise snapshot (at most one a calendar day). Call it right
    // after a change of stock has been saved. Database errors throw vt::DbError.
    void SaveMercancias();
    // Shows the help panel without blocking.
    void showAyuda();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runRibbonCommand(const QString& command, QAction* action);

    QString m_installDir;
    std::unique_ptr<core::InstallSettings> m_settings;
    QMdiArea* m_mdi = nullptr;
    vt::ui::Ribbon* m_ribbon = nullptr;
};

// The newest main window; null before it is made and after it is gone.
extern QPointer<TFrmMain> FrmMain;
