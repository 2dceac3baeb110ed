#pragma once

class QWidget;

namespace purchasing::forms {

struct Contexto;

// The ribbon commands of the finance screens: "Egresos y Otros Ingresos",
// "Categorías", "Movimientos Cuentas", "Cheques Prefechados", "Cuentas",
// "Activos" and "Pasivos", and of purchasing: "Compras", "Devoluciones", "Orden de
// Compra" (its capture on the workstation's own connection) and "Cuentas Por
// Pagar", each open a new child window under their module id.
void registerCommands();

// The start-up dialogs, each into its global instance, made once. In the
// start-up order: crearFrmMovPasivos() right after FrmDevoluciones; then, after
// FrmConfigFactura, crearDialogosFinanzas() (FrmAddBancos, FrmMovCheques,
// FrmModMovimientos, FrmModActivos, FrmModPasivos in that order).
// The draft dialog FrmAbrirCompras, first of the start-up dialogs.
void crearFrmAbrirCompras(const Contexto& contexto, QWidget* parent = nullptr);
void crearFrmMovPasivos(const Contexto& contexto, QWidget* parent = nullptr);
void crearDialogosFinanzas(const Contexto& contexto, QWidget* parent = nullptr);
// In the start-up order: FrmCancelaCuentasxpagar right after
// FrmCancelacionesVentas; FrmHistorialOrdenesCompra right after FrmMovPasivos.
void crearFrmCancelaCuentasxpagar(const Contexto& contexto, QWidget* parent = nullptr);
void crearFrmHistorialOrdenesCompra(const Contexto& contexto, QWidget* parent = nullptr);

} // namespace purchasing::forms
