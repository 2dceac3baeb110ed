#pragma once

#include <QSqlDatabase>

class QWidget;

namespace sales::forms {

// The ribbon commands of the sales screens ("Ventas", "Clientes", "Vendedores").
void registerCommands();

// The start-up dialogs, each into its global instance (FrmBuscaCliente,
// FrmBuscaVendedores); made once, after the main window.
void createFrmBuscaCliente(const QSqlDatabase& db, QWidget* parent = nullptr);
void createFrmBuscaVendedores(const QSqlDatabase& db, QWidget* parent = nullptr);
// FrmPago ("Pago") on the main window's connection, cache and user.
void createFrmPago(QWidget* parent = nullptr);
// FrmCotizaciones ("Cotizaciones") on the main window's connection, cache and user.
void createFrmCotizaciones(QWidget* parent);
// FrmCopiar ("Copiar Datos").
void createFrmCopiar(QWidget* parent = nullptr);

// The current user's permission test for the sales screens.
bool activado(int modulo);

} // namespace sales::forms
