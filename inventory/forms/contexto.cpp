/*
 * Builds the catalogue screens' context from the main window.
 */
#include "inventory/forms/contexto.h"

#include "core/config.h"
#include "core/forms/frm_main.h"
#include "platform/db/query.h"

using namespace Qt::StringLiterals;

namespace inventory::forms {

Contexto contextoPrincipal() {
    Contexto c;
    if (!FrmMain)
        return c;
    c.db = FrmMain->Cnn;
    // Both lambdas look FrmMain up again at each call, because they outlive this function;
    // codigosUnicos rereads setting 160 then.
    c.activado = [](int modulo) { return FrmMain && FrmMain->Activado(modulo); };
    c.impuestosDesdeVentas = FrmMain->ConfImpuestosDesdeVentas;
    c.iva = FrmMain->ConfIva;
    c.codigosUnicos = [] {
        return FrmMain && core::readSetting(FrmMain->Cnn, 160, FrmMain->installDir()) == u"0";
    };
    return c;
}

} // namespace inventory::forms
