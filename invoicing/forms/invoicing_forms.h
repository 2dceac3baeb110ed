#pragma once

#include <QSqlDatabase>

class QWidget;

namespace vt::invoicing::forms {

// The ribbon commands "Facturación" (a new invoicing screen, module 21) and
// "Configuración Facturación" (shows FrmConfigFactura modally).
void registerCommands();

// The start-up dialogs, each into its global instance, made once after the
// main window: FrmConfigFactura (over the main window's connection, cache and
// installation), FrmSeleccionClaveSAT and FrmSeleccionUnidad.
void createFrmConfigFactura();
void createFrmSeleccionClaveSAT(const QSqlDatabase& db, QWidget* parent = nullptr);
void createFrmSeleccionUnidad(const QSqlDatabase& db, QWidget* parent = nullptr);

// Gives the product catalogue's SAT buttons their pickers: "Buscar" of the
// SAT key writes the chosen key and its description into that window,
// "Asignación masiva claves SAT" opens the key picker in bulk mode, and
// "Buscar" of the unit writes the unit's key and name.
void conectarProductos();

} // namespace vt::invoicing::forms
