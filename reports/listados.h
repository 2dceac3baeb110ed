#pragma once

#include "reports/datasets.h"
#include "reports/ventas.h"

namespace reports {

// The report screens that only list data. Each function runs its queries and
// returns the datasets its template reads, by their names; database failures
// throw vt::DbError. A period whose first day is after its last gives no rows.

// DSEstadoCuenta: the unpaid payables with their supplier's name (nomproveedor),
// soonest due first.
Datasets pagosPorVencimiento(const QSqlDatabase& db);

// DSPagos: the supplier payments of the period, each with its payable
// (Documento, Compra, CantidadCuenta, Saldo, FechaCuenta, FechaVencimiento,
// Pagado, Status), by payment date.
Datasets historialPagos(const QSqlDatabase& db, const Periodo& periodo);

// DSCatalogoExcel: every product with all its columns and the names NomMarca,
// NomModelo, NomProveedor, NomFamilia and NomMarcaProducto; with `usadas`
// (columnasUsadas of the template), only the columns it prints and the Id.
Datasets catalogoExcel(const QSqlDatabase& db, const ColumnasUsadas& usadas = {});
// The rows catalogoExcel() gives, counted without reading them.
qint64 productosCatalogoExcel(const QSqlDatabase& db);

// DSPopFamilias: per product sold in the period, total (quantity sold),
// producto, codigoparte, parte, marca, modelo, ano and familia; by family, then
// the best sellers first.
Datasets popularidadFamilias(const QSqlDatabase& db, const Periodo& periodo);

// DSGanancias: per product sold in the period, vendidos, total (price x
// quantity), ganancia ((price - cost) x quantity), codigo, producto, familianom
// and codparte; by family.
Datasets ganancias(const QSqlDatabase& db, const Periodo& periodo);

// FdComVendedores: per note and seller of the period, totalComision, vendedor,
// NomVendedor, Saldo (the note) and fecha (its latest line); by seller.
Datasets comisionesVendedores(const QSqlDatabase& db, const Periodo& periodo);

// The cash flow of the period: FDFlujoVentas (totalventas of the cash notes),
// FDFlujoMovimientos (expenses and other income with NomCategoria),
// FDPagosCredito and FDKardexCXP (total of customer and supplier payments) and
// FDGrafica (Categoria, total: the absolute amounts per category, largest first).
Datasets flujoEfectivo(const QSqlDatabase& db, const Periodo& periodo);

// The day as the cash-flow template prints its period ("dd/MM/yyyy").
QString fechaFlujo(const QDate& dia);

} // namespace reports
