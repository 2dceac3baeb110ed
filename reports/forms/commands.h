#pragma once

namespace reports::forms {

// Gives the ribbon commands of the report screens their handlers; each opens a
// new child window of its screen: "Corte de Caja", "Popularidad por Familia",
// "Comisiones Vendedores", "Catálogo Exportación Excel", "Pagos Por
// Vencimiento", "Ganancias", "Flujo de Efectivo", "Balance General", "Pagos a
// Proveedores".
void registerCommands();

} // namespace reports::forms
