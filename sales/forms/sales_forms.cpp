/*
 * Registers the sales ribbon commands and builds the sales dialogs on demand, each tied to the
 * main window's connection or the sales context. Command handlers check that the main window
 * exists and that the user has the module before building anything. "Ventas" and "Control de
 * Crédito" build a new window on every call. The create functions fill a global instance only
 * while it is still empty, so repeated calls keep the first one.
 */
#include "sales/forms/sales_forms.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_busca_vendedores.h"
#include "sales/forms/frm_cancelaciones_credito.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_cat_vendedores.h"
#include "sales/forms/frm_clientes.h"
#include "sales/forms/frm_control_credito.h"
#include "sales/forms/frm_copiar.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_historial_pagos.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_reimpresion_ventas.h"
#include "sales/forms/frm_ventas.h"

namespace sales::forms {

// False while there is no main window, so a command that arrives before start-up opens nothing.
bool activado(int modulo) {
    return FrmMain && FrmMain->Activado(modulo);
}

namespace {
// Opens a screen under its module id; a failure while opening is shown, not lost.
template <typename Screen> void open(int modulo) {
    // With no main window there is no connection to give the screen.
    if (!FrmMain)
        return;
    try {
        // A module the user lacks opens nothing and shows no message.
        if (!activado(modulo))
            return;
        // The screen gets the main window's connection and this same permission test, passed as a
        // function pointer.
        core::forms::showChild(new Screen(FrmMain->Cnn, &activado));
    } catch (const vt::DbError& e) {
        // Logged for the support trail and then shown over the main window, so the command never
        // fails silently.
        qCWarning(lcSales) << "opening a screen:" << e.text();
        vt::ui::dialogs().error(FrmMain, e);
    }
}
} // namespace

void registerCommands() {
    // A new sale window each time; FrmVentas names the newest.
    core::forms::setCommandHandler(QStringLiteral("Ventas"), [] {
        if (!FrmMain)
            return;
        try {
            if (!activado(core::modulo::Ventas))
                return;
            // Each call builds a fresh window and points FrmVentas at it; earlier sale windows
            // stay open but that global no longer names them.
            auto* w = new TFrmVentas(contextoVentas());
            FrmVentas = w;
            core::forms::showChild(w);
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "opening the sale screen:" << e.text();
            vt::ui::dialogs().error(FrmMain, e);
        }
    });
    core::forms::setCommandHandler(QStringLiteral("Clientes"),
                                   [] { open<TFrmClientes>(core::modulo::Clientes); });
    core::forms::setCommandHandler(QStringLiteral("Vendedores"),
                                   [] { open<TFrmCatVendedores>(core::modulo::Vendedores); });
    // A new window each time; FrmControlCredito names the newest.
    core::forms::setCommandHandler(QStringLiteral("Control de Crédito"), [] {
        // The main-window test comes first, so activado is only called once FrmMain exists.
        if (!FrmMain || !activado(core::modulo::ControlCredito))
            return;
        core::forms::showChild(new TFrmControlCredito(contextoVentas()));
    });
}

void createFrmCancelacionesCredito(QWidget* parent) {
    // Nothing is built before the main window exists, and a later call with another parent keeps
    // the existing instance.
    if (!FrmCancelacionesCredito && FrmMain)
        FrmCancelacionesCredito = new TFrmCancelacionesCredito(FrmMain->Cnn, parent);
}

void createFrmHistorialPagos(QWidget* parent) {
    if (!FrmHistorialPagos && FrmMain)
        FrmHistorialPagos = new TFrmHistorialPagos(FrmMain->Cnn, parent);
}

void createFrmBuscaCliente(const QSqlDatabase& db, QWidget* parent) {
    // The connection comes from the caller, so this works without the main window.
    if (!FrmBuscaCliente)
        FrmBuscaCliente = new TFrmBuscaCliente(db, parent);
}

void createFrmPago(QWidget* parent) {
    // Forwards to the overload that takes the sales context, which builds FrmPago.
    createFrmPago(contextoVentas(), parent);
}

void createFrmBuscaVendedores(const QSqlDatabase& db, QWidget* parent) {
    if (!FrmBuscaVendedores)
        FrmBuscaVendedores = new TFrmBuscaVendedores(db, parent);
}

void createFrmCancelacionesVentas(QWidget* parent) {
    // Built on the sales context rather than a bare connection; the same holds for the two
    // functions below.
    if (!FrmCancelacionesVentas)
        FrmCancelacionesVentas = new TFrmCancelacionesVentas(contextoVentas(), parent);
}

void createFrmReimpresionVentas(QWidget* parent) {
    if (!FrmReimpresionVentas)
        FrmReimpresionVentas = new TFrmReimpresionVentas(contextoVentas(), parent);
}

void createFrmDevoluciones(QWidget* parent) {
    if (!FrmDevoluciones)
        FrmDevoluciones = new TFrmDevoluciones(contextoVentas(), parent);
}

} // namespace sales::forms
