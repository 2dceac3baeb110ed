#pragma once

#include "reports/datasets.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace reports {

// Sales by day of a period, for every user (usuario 0) or one user's notes and
// lines: DSVEntas (per day: dia, mes, ano, venta, numeroclientes, Subtotal,
// TotalIVA), DSVentasPromedio (promedio), DSVentasFamilia (nombre, total; the
// best families first), DSTop30 (per product: codigo, producto, total sold,
// codigopar, SubTotal, ExistenciaActual, MarcaProd, PromPrecio; the best sellers
// first), DSContadoCredito (TipoPago "Contado" then "Crédito" with venta) and
// DSTotalesPagos (PagosEfectivo, PagosTarjeta, PagosCheque of the cash notes).
Datasets ventasPorDia(const QSqlDatabase& db, const Periodo& periodo, qint64 usuario);

// A product of the catalogue found by its Id, barcode, part code or original
// code (case-blind): its Id and its Parte; none when no product has the code.
struct ProductoMovimientos {
    QString id;
    QString parte;
};
std::optional<ProductoMovimientos> buscarProductoMovimientos(const QSqlDatabase& db, const QString& codigo);

// DSventasxproducto: per listed product that moved in the period, vendidos,
// total (price x quantity), ganancia ((price - cost) x quantity), Producto,
// CodigoBarras, CodigoParte and ParteNom; from the sale lines by their
// description, or from the purchase lines (`compras`) by product.
Datasets movimientosPorProducto(const QSqlDatabase& db, const QStringList& productos, const Periodo& periodo,
                                bool compras);

// The three forms of sales by customer.
enum class FormaVentasCliente { General, Mensual, PorFamilia };

// General: FDVentasXCliente (per customer with notes in the period: Cliente,
// ClienteId, CompraTotal and the customer's data; the best customers first).
// Mensual: DSVentasxMes (per customer and month: sumtotal, id, mes, ano,
// ClienteNom and the customer's data; every customer, one without notes in
// one row with no month). PorFamilia: DSPorFamilia (per customer and family:
// Total valued at cost, cliente, Familia, NomFamilia, NomCliente; by family).
Datasets ventasPorCliente(const QSqlDatabase& db, const Periodo& periodo, FormaVentasCliente forma);
QString plantillaVentasCliente(FormaVentasCliente forma);

// The note detail of a period. General: DsNotasTodas, DSSFactura and
// DSDetalleKardex (the notes not invoiced), DSCFactura (the invoiced notes per
// invoice), DSCanceladas and DSDevoluciones. Detallado: DSSFacturaDetalle,
// DsCFacturaDetalle and DSCanceladasDetalle (the lines of the notes). Notes
// carry NomCliente ("Publico En General" without a customer), TipoPago
// ("Crédito" or "Contado") and NomUsuario.
// `usadas`: the columns a template reads (columnasUsadas); a dataset named there
// gets only those, the others every column and no row (the template cannot show
// one); none given: every dataset whole.
using ColumnasUsadas = QHash<QString, QSet<QString>>;
Datasets detalleNotas(const QSqlDatabase& db, const Periodo& periodo, bool detallado,
                      const ColumnasUsadas& usadas = {});
// The datasets of `datasets` that a template's text names, with the columns it
// reads of each (Dataset."columna" or Dataset.columna), in lower case.
ColumnasUsadas columnasUsadas(const QString& plantilla, const QStringList& datasets);
// The datasets of the note detail.
QStringList datasetsDetalleNotas(bool detallado);
QString plantillaDetalleNotas(bool detallado);
// The rows the note detail of a period lays out (General: its notes and cancelled
// notes; Detallado: their lines), counted without reading them.
qint64 renglonesDetalleNotas(const QSqlDatabase& db, const Periodo& periodo, bool detallado);

// A day as these reports print it: "05/marzo/2024", or "05/mar/2024" when `corto`.
QString fechaReporte(const QDate& dia, bool corto = false);

} // namespace reports
