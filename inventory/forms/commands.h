#pragma once

namespace inventory::forms {

// Gives the ribbon commands of the catalogue screens their handlers: "Productos",
// "Familias", "Marcas y Modelos", "Proveedores", "Marcas Productos" open a new
// child window each; "Unidades de Medida" shows the start-up units dialog;
// "Importación Productos desde Excel" opens a new import window. Also gives the
// catalogue's "Ajuste de Inventarios" button its adjustments window.
void registerCommands();

} // namespace inventory::forms
