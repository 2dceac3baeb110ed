#pragma once

#include <QSqlDatabase>

class QWidget;

namespace sales::forms {

// The ribbon commands of the sales screens ("Ventas", "Clientes", "Vendedores",
// "Control de Crédito").
void registerCommands();

// The start-up dialogs, each into its global instance (FrmBuscaCliente,
// FrmBuscaVendedores); made once, after the main window.
void createFrmBuscaCliente(const QSqlDatabase& db, QWidget* parent = nullptr);
void createFrmBuscaVendedores(const QSqlDatabase& db, QWidget* parent = nullptr);
// FrmPago ("Pago") on the main window's connection, cache and user.
void createFrmPago(QWidget* parent = nullptr);
// FrmCancelacionesCredito ("Cancelaciones") and FrmHistorialPagos ("Historial de
// Pagos") on the main window's connection.
void createFrmCancelacionesCredito(QWidget* parent = nullptr);
void createFrmHistorialPagos(QWidget* parent = nullptr);
// FrmCotizaciones ("Cotizaciones") on the main window's connection, cache and user.
void createFrmCotizaciones(QWidget* parent);
// FrmCopiar ("Copiar Datos").
void createFrmCopiar(QWidget* parent = nullptr);
// The sale screen's after-sale dialogs (FrmCancelacionesVentas,
// FrmReimpresionVentas, FrmDevoluciones) on the main window's connection,
// cache and user.
void createFrmCancelacionesVentas(QWidget* parent = nullptr);
void createFrmReimpresionVentas(QWidget* parent = nullptr);
void createFrmDevoluciones(QWidget* parent = nullptr);

// The current user's permission test for the sales screens.
bool activado(int modulo);

} // namespace sales::forms
