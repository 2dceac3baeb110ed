/*
 * Registers the core's screen commands. Each goes through abrir(), which opens the screen only
 * when a main window exists and the module is enabled.
 */
#include "core/forms/core_screens.h"

#include "core/forms/commands.h"
#include "core/forms/frm_configuracion.h"
#include "core/forms/frm_main.h"
#include "core/forms/frm_usuarios.h"
#include "core/permissions.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

namespace core::forms {
namespace {
bool activado(int modulo) {
    return FrmMain && FrmMain->Activado(modulo);
}

// Opens a screen under its module id; a failure while opening is shown, not lost.
template <typename Make> void abrir(int modulo, Make make) {
    // With no main window, nothing opens and no error dialog can be shown.
    if (!FrmMain)
        return;
    try {
        if (activado(modulo))
            showChild(make());
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "opening a screen:" << e.text();
        vt::ui::dialogs().error(FrmMain, e);
    }
}
} // namespace

void registerScreenCommands() {
    setCommandHandler(QStringLiteral("Usuarios"), [] {
        abrir(core::modulo::Usuarios, [] { return new TFrmUsuarios(FrmMain->Cnn, &activado); });
    });
    setCommandHandler(QStringLiteral("Configuración General"), [] {
        abrir(core::modulo::ConfGeneral, [] { return new TFrmConfiguracion(FrmMain); });
    });
}

} // namespace core::forms
