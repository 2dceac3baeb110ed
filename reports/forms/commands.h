#pragma once

namespace reports::forms {

// Gives the ribbon commands of the report screens their handlers; each opens a
// new child window of its screen: "Corte de Caja", "Popularidad por Familia",
// "Comisiones Vendedores", "Catálogo Exportación Excel", "Pagos Por
// Vencimiento", "Ganancias", "Flujo de Efectivo", "Balance General", "Pagos a
// Proveedores", "Ventas por Día", "Reporte de Ventas por Cliente", "Detalle de
// Notas", "Reporte de Ventas por Producto", "Máximos y Mínimos", "Existencias",
// "Sugerencia de Pedido", "Catálogo de Partes", "Etiquetas de Código de Barras".
void registerCommands();

} // namespace reports::forms
