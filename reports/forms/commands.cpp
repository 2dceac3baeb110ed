/*
 * Registers, under each report's command name, a handler that opens that report's screen as a
 * child window. Every handler goes through open<Screen>. It needs the main window, builds the
 * screen's context from the main one, and checks the module's activation when the screen has a
 * module id. A database error raised while building the screen is shown in a dialog instead of
 * escaping the command.
 */
#include "reports/forms/commands.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "reports/forms/frm_rep_balance_general.h"
#include "reports/forms/frm_rep_corte_caja.h"
#include "reports/forms/frm_rep_etiquetas.h"
#include "reports/forms/frm_rep_inventarios.h"
#include "reports/forms/frm_rep_listados.h"
#include "reports/forms/frm_rep_ventas.h"

using namespace Qt::StringLiterals;

namespace reports::forms {
namespace {

// Opens a screen under its module id (0: no module guards it); a failure while
// opening is shown, not lost.
template <typename Screen> void open(int modulo) {
    // Without the main window there is nothing to parent the screen or an error dialog, so the
    // command does nothing.
    if (!FrmMain)
        return;
    try {
        Contexto contexto = contextoPrincipal();
        // An inactive module ends the command here: no screen is built and no error is raised by
        // this function.
        if (modulo != 0 && !contexto.activado(modulo))
            return;
        // The context is moved into the new screen. If its constructor throws vt::DbError, control
        // jumps to the handler below and showChild is never reached.
        core::forms::showChild(new Screen(std::move(contexto)));
    } catch (const vt::DbError& e) {
        // The error is logged under lcReports and then shown over the main window. Only
        // vt::DbError is caught; any other exception leaves open().
        qCWarning(lcReports) << "opening a report screen:" << e.text();
        vt::ui::dialogs().error(FrmMain, e);
    }
}

} // namespace

void registerCommands() {
    namespace m = core::modulo;
    core::forms::setCommandHandler(u"Corte de Caja"_s, [] { open<TFrmRepCorteCaja>(m::RepCorteCaja); });
    core::forms::setCommandHandler(u"Popularidad por Familia"_s,
                                   [] { open<TFrmRepPopFamilia>(m::PopFamilia); });
    // A module id of 0 skips the activation check. The same holds for the export catalogue,
    // supplier payments, sales by customer and note detail.
    core::forms::setCommandHandler(u"Comisiones Vendedores"_s, [] { open<TFrmRepComVendedores>(0); });
    core::forms::setCommandHandler(u"Catálogo Exportación Excel"_s, [] { open<TFrmRepCatExpExcel>(0); });
    core::forms::setCommandHandler(u"Pagos Por Vencimiento"_s,
                                   [] { open<TFrmRepPagosVencimiento>(m::RepPagosVencimiento); });
    core::forms::setCommandHandler(u"Ganancias"_s, [] { open<TFrmRepGanancias>(m::RepGanancias); });
    core::forms::setCommandHandler(u"Flujo de Efectivo"_s,
                                   [] { open<TFrmRepFlujoEfectivo>(m::FlujoEfectivo); });
    core::forms::setCommandHandler(u"Balance General"_s,
                                   [] { open<TFrmRepBalanceGeneral>(m::RepBalanceGeneral); });
    core::forms::setCommandHandler(u"Pagos a Proveedores"_s, [] { open<TFrmHistPagos>(0); });
    core::forms::setCommandHandler(u"Ventas por Día"_s, [] { open<TFrmRepVentas>(m::RepVentasDia); });
    core::forms::setCommandHandler(u"Reporte de Ventas por Cliente"_s,
                                   [] { open<TFrmRepVentasPorCliente>(0); });
    core::forms::setCommandHandler(u"Detalle de Notas"_s, [] { open<TFrmRepDetalleNotas>(0); });
    core::forms::setCommandHandler(u"Reporte de Ventas por Producto"_s,
                                   [] { open<TFrmRepVentasXProducto>(m::RepVentasxProducto); });
    core::forms::setCommandHandler(u"Máximos y Mínimos"_s, [] { open<TFrmRepMaxyMin>(m::RepMaxyMin); });
    core::forms::setCommandHandler(u"Existencias"_s, [] { open<TFrmRepExistencias>(m::RepExistencias); });
    core::forms::setCommandHandler(u"Sugerencia de Pedido"_s,
                                   [] { open<TFrmRepSugerenciaPedido>(m::RepSugPedido); });
    core::forms::setCommandHandler(u"Catálogo de Partes"_s, [] { open<TFrmRepCatPartes>(m::RepCatPartes); });
    core::forms::setCommandHandler(u"Etiquetas de Código de Barras"_s,
                                   [] { open<TFrmRepEtiquetas>(m::Etiquetas); });
}

} // namespace reports::forms
