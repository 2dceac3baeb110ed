/*
 * Runs the program's life in two calls, start and then run. start sets the Spanish dates, installs
 * the application-wide UI helpers, registers the commands, prepares the installation folder and
 * settings, opens the connections, and builds a hidden main window and the login dialog. run shows
 * the login, applies the user's permissions, runs the event loop and deletes both windows. A
 * failed start shows the error and sets the exit code to 1.
 */
#include "core/forms/program.h"

#include "core/forms/commands.h"
#include "core/forms/frm_login.h"
#include "core/forms/frm_main.h"
#include "core/install_settings.h"
#include "core/secrets.h"
#include "core/startup.h"
#include "platform/errors.h"
#include "platform/fechas.h"
#include "platform/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_highlight.h"
#include "platform/ui/tamanos.h"
#include "platform/ui/teclas.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace core::forms {

// Frees what start built when run was never reached. run sets m_main to null after deleting it, so
// that pointer is not deleted twice.
Program::~Program() {
    delete FrmLogin;
    delete m_main;
}

bool Program::start() {
    vt::fechas::usarEspanol();
    // The cast gives null under a plain QCoreApplication, and then the focus, size and key helpers
    // are skipped.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        vt::ui::FocusHighlight::install(app);
        vt::ui::instalarTamanos(app);
        vt::ui::Teclas::install(app);
    }
    registerCoreCommands();
    QString error;
    if (!vt::paths::ensureLayout(&error)) {
        vt::ui::dialogs().error(nullptr, error);
        m_exitCode = 1;
        return false;
    }
    const QString dir = vt::paths::installDir();
    // Makes the installation folder the working directory, so relative paths opened later resolve
    // inside it.
    QDir::setCurrent(dir);
    try {
        // Order matters: the settings file and the key file must exist before the settings are
        // read and the database password is revealed from them.
        InstallSettings::writeDefaultsIfMissing(dir);
        Secrets::ensureKeyFile(dir);
        const InstallSettings settings(dir);
        Connections c = openConnections(dir, settings.databasePassword(), settings.databaseTimeouts());
        m_main = new TFrmMain(c.cnn, c.cnn2, dir);
        // Closing the window then only hides it, so run can still delete it itself and
        // mainWindow() stays valid after the event loop ends.
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        FrmLogin = new TFrmLogin;
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(nullptr, e.message());
        m_exitCode = 1;
        return false;
    } catch (const vt::DbError&) {
        vt::ui::dialogs().error(nullptr, msgSinBaseDeDatos());
        m_exitCode = 1;
        return false;
    }
    return true;
}

int Program::run() {
    // Makes a fresh login dialog when none exists, for example when start did not run.
    if (!FrmLogin)
        FrmLogin = new TFrmLogin;
    int rc = 0;
    if (FrmLogin->exec() == QDialog::Accepted) {
        FrmLogin->hide();
        try {
            m_main->AplicarPermisos(); // before the user can click anything
        } catch (const vt::DbError& e) {
            // A database failure while applying permissions is shown, but the main window still
            // opens.
            vt::ui::dialogs().error(nullptr, e);
        }
        m_main->showMaximized();
        // For smoke runs without a person at the screen: close as the user would.
        if (const int ms = qEnvironmentVariableIntValue("VORLIM_QUIT_AFTER_MS"); ms > 0)
            QTimer::singleShot(ms, m_main, &QWidget::close);
        // The exit code is the event loop's. When the login is rejected, rc stays 0.
        rc = QApplication::exec();
    }
    delete FrmLogin;
    delete m_main; // no closing snapshot when leaving from the login
    m_main = nullptr;
    return rc;
}

} // namespace core::forms
