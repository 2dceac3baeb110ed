/*
 * Registers the purchasing and finance menu commands and creates the shared dialogs on demand.
 * Each handler opens its screen as an MDI child through abrir. abrir needs the main window, builds
 * the main context and returns quietly when the module is not enabled for it. A database error
 * while opening is logged and then shown over the main window. Each crear function builds its
 * global dialog only while that global is null, so later calls with another context or parent keep
 * the existing one.
 */
#include "purchasing/forms/commands.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "platform/logging.h"
#include "purchasing/forms/frm_activos.h"
#include "purchasing/forms/frm_bancos.h"
#include "purchasing/forms/frm_cheques.h"
#include "purchasing/forms/frm_compras.h"
#include "purchasing/forms/frm_cuentasxpagar.h"
#include "purchasing/forms/frm_devoluciones_compra.h"
#include "purchasing/forms/frm_egresos.h"
#include "purchasing/forms/frm_finanzas.h"
#include "purchasing/forms/frm_orden_de_compra.h"

using namespace Qt::StringLiterals;

namespace purchasing::forms {

namespace {
// Opens a screen under its module id; a failure while opening is shown, not lost.
template <typename Screen> void abrir(int modulo) {
    // Before the main window exists there is nowhere to open a screen, so the command does
    // nothing.
    if (!FrmMain)
        return;
    try {
        const Contexto ctx = contextoPrincipal();
        if (!ctx.activado(modulo))
            return;
        // Chosen at compile time: the purchase order screen also takes the main window's Cnn2
        // connection, while every other screen is built from the context alone.
        if constexpr (std::is_same_v<Screen, TFrmOrdenDeCompra>)
            core::forms::showChild(new Screen(ctx, FrmMain->Cnn2));
        else
            core::forms::showChild(new Screen(ctx));
    } catch (const vt::DbError& e) {
        qCWarning(lcPurchasing) << "opening a screen:" << e.text();
        vt::ui::dialogs().error(FrmMain, e);
    }
}
} // namespace

void registerCommands() {
    using core::forms::setCommandHandler;
    namespace m = core::modulo;
    setCommandHandler(u"Egresos y Otros Ingresos"_s, [] { abrir<TFrmEgresos>(m::EgresosIngresos); });
    setCommandHandler(u"Categorías"_s, [] { abrir<TFrmCategoriasFinanzas>(m::CategoriasFinanzas); });
    setCommandHandler(u"Movimientos Cuentas"_s, [] { abrir<TFrmMovCuentas>(m::MovCuentas); });
    setCommandHandler(u"Cheques Prefechados"_s, [] { abrir<TFrmChequesPre>(m::ChequesPre); });
    setCommandHandler(u"Cuentas"_s, [] { abrir<TFrmCuentasBancos>(m::Cuentas); });
    setCommandHandler(u"Activos"_s, [] { abrir<TFrmActivos>(m::Activos); });
    setCommandHandler(u"Pasivos"_s, [] { abrir<TFrmFinanzas>(m::Pasivos); });
    // Compras needs its own context type, so it does not go through abrir, but it follows the same
    // steps: main window check, enabled module, and a shown database error.
    setCommandHandler(u"Compras"_s, [] {
        if (!FrmMain)
            return;
        try {
            const ContextoCompras ctx = contextoComprasPrincipal();
            if (ctx.activado(m::Compras))
                core::forms::showChild(new TFrmCompras(ctx));
        } catch (const vt::DbError& e) {
            qCWarning(lcPurchasing) << "opening a screen:" << e.text();
            vt::ui::dialogs().error(FrmMain, e);
        }
    });
    setCommandHandler(u"Devoluciones"_s, [] { abrir<TFrmDevolucionesCompra>(m::DevolucionCompras); });
    setCommandHandler(u"Orden de Compra"_s, [] { abrir<TFrmOrdenDeCompra>(m::OrdenDeCompra); });
    setCommandHandler(u"Cuentas Por Pagar"_s, [] { abrir<TFrmCuentasxPagar>(m::CuentasPorPagar); });
}

void crearFrmAbrirCompras(const Contexto& contexto, QWidget* parent) {
    if (!FrmAbrirCompras)
        FrmAbrirCompras = new TFrmAbrirCompras(contexto, parent);
}

void crearFrmMovPasivos(const Contexto& contexto, QWidget* parent) {
    if (!FrmMovPasivos)
        FrmMovPasivos = new TFrmMovPasivos(contexto, parent);
}

// Each dialog is checked on its own, so a call made after some already exist creates only the
// missing ones.
void crearDialogosFinanzas(const Contexto& contexto, QWidget* parent) {
    if (!FrmAddBancos)
        FrmAddBancos = new TFrmAddBancos(contexto, parent);
    if (!FrmMovCheques)
        FrmMovCheques = new TFrmMovCheques(contexto, parent);
    if (!FrmModMovimientos)
        FrmModMovimientos = new TFrmModMovimientos(contexto, parent);
    if (!FrmModActivos)
        FrmModActivos = new TFrmModActivos(contexto, parent);
    if (!FrmModPasivos)
        FrmModPasivos = new TFrmModPasivos(contexto, parent);
}

void crearFrmCancelaCuentasxpagar(const Contexto& contexto, QWidget* parent) {
    if (!FrmCancelaCuentasxpagar)
        FrmCancelaCuentasxpagar = new TFrmCancelaCuentasxpagar(contexto, parent);
}

void crearFrmHistorialOrdenesCompra(const Contexto& contexto, QWidget* parent) {
    if (!FrmHistorialOrdenesCompra)
        FrmHistorialOrdenesCompra = new TFrmHistorialOrdenesCompra(contexto, parent);
}

} // namespace purchasing::forms
