#pragma once

#include "platform/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace vt::report {
class Report;
}

// Purchase orders: the order being captured lives in the work table
// tbl_tmp_ordenesdecompra of the connection the screen gives (`captura`), a
// processed order in Tbl_App_Saldos_OrdenesDeCompra with its lines in
// Tbl_App_Kardex_OrdenesDeCompra of the shared database (`db`). Orders never
// touch stock, costs or payables.
namespace purchasing {

struct ProductoOrden {
    QString id;
    QString codigoDeBarras;
    QString codigoParte;
    QString parte;
    vt::Money costo; // Costo1
};

// The first product whose Id, barcode or part code is like the text (no wild
// card is added).
std::optional<ProductoOrden> buscarProductoOrden(const QSqlDatabase& db, const QString& texto);

QString msgCantidadMayorACero();

// Appends a capture row with the product's stored cost.
qint64 agregarLineaOrden(const QSqlDatabase& captura, const ProductoOrden& p, double cantidad);

struct LineaOrden {
    qint64 id = 0;
    double cantidad = 0;
    QString codigoInterno, codigoDeBarras, codigoDeProveedor, nombre;
    vt::Money costo;
};
QList<LineaOrden> lineasCaptura(const QSqlDatabase& captura);
// The editable columns of a capture row.
void actualizarLineaOrden(const QSqlDatabase& captura, const LineaOrden& l);
void borrarLineaOrden(const QSqlDatabase& captura, qint64 id);
void cancelarCapturaOrden(const QSqlDatabase& captura);

struct SumasOrden {
    vt::Money total;      // sum of costo × cantidad
    double productos = 0; // sum of the quantities
};
SumasOrden sumasOrden(const QSqlDatabase& captura);

// Stores the capture as a new order of the supplier (header and one line per
// capture row, together) and empties the capture. Returns the order's Id.
qint64 procesarOrden(const QSqlDatabase& db, const QSqlDatabase& captura, qint64 proveedor,
                     const QString& nombreProveedor);
// Replaces the capture with the lines of a stored order.
void cargarOrden(const QSqlDatabase& db, const QSqlDatabase& captura, qint64 orden);
// Deletes an order with its lines.
void borrarOrden(const QSqlDatabase& db, qint64 orden);

// The history, newest first; an order's lines (:saldo); its header (:saldo).
QString consultaHistorialOrdenes();
QString consultaDetalleOrden();
QString consultaEncabezadoOrden();

// The purchase order's data (OrdenDeCompraMexico): its header (DSSaldos) and its
// lines (DSKardex, with each line's Importe = quantity × cost).
void datosOrden(vt::report::Report& r, const QSqlDatabase& db, qint64 orden);

} // namespace purchasing
