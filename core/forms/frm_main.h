#pragma once

#include "core/config.h"
#include "core/install_settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>

#include <memory>

class QMdiArea;

// The main window and hub of the program: it owns the two connections, the
// current user, the configuration cache and the permission test.
class TFrmMain : public QMainWindow, public core::ConfigCache {
    Q_OBJECT
public:
    TFrmMain(QSqlDatabase cnn, QSqlDatabase cnn2, QString installDir, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QSqlDatabase Cnn;
    QSqlDatabase Cnn2;
    int usuario = 0;
    QString UsuarioNombre;

    const QString& installDir() const { return m_installDir; }
    core::InstallSettings& settings() { return *m_settings; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // Writes a setting through its connection and updates the cache.
    void writeConfig(int id, const QString& value);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_installDir;
    std::unique_ptr<core::InstallSettings> m_settings;
    QMdiArea* m_mdi = nullptr;
};

// The newest main window; null before it is made and after it is gone.
extern QPointer<TFrmMain> FrmMain;
