/*
 * Moves a purchase order from the capture work table into the stored order tables and back, and
 * feeds the order report. Capture rows are added, edited and deleted on the `captura` connection.
 * procesarOrden reads those rows, writes a header into Tbl_App_Saldos_OrdenesDeCompra and one
 * kardex row per capture row whose Saldo is the header's Id, then removes the copied rows.
 * cargarOrden goes the other way and replaces the capture with an order's kardex rows, and
 * borrarOrden deletes a header and its lines in one transaction. The consulta* functions only
 * return SQL, which screens run with :saldo bound to an order Id.
 */
#include "purchasing/ordenes_compra.h"

#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"

#include <memory>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

std::optional<ProductoOrden> buscarProductoOrden(const QSqlDatabase& db, const QString& texto) {
    const vt::db::Dialect d(db);
    // Each of the three columns is compared with the same text through the dialect's
    // case-insensitive LIKE, so wildcards typed in the text decide how broad the match is. ORDER
    // BY Id settles which product comes first when several match, for example one by barcode and
    // another by part code.
    Query q(db, u"SELECT Id, CodigoDeBarras, CodigoParte, Parte, Costo1 FROM tblcat_productos WHERE "_s +
                    d.likeCi(u"Id"_s, u"numero"_s) + u" OR "_s + d.likeCi(u"CodigoDeBarras"_s, u"numero3"_s) +
                    u" OR "_s + d.likeCi(u"CodigoParte"_s, u"numero4"_s) + u" ORDER BY Id"_s);
    // The same text is bound under three names, one for each LIKE in the statement.
    q.bind(u"numero"_s, texto).bind(u"numero3"_s, texto).bind(u"numero4"_s, texto).exec();
    if (!q.next())
        return std::nullopt;
    // Costo1 is read as a double and converted to Money; capture rows later read their Costo
    // directly as Money.
    ProductoOrden p{q.text(u"Id"_s), q.text(u"CodigoDeBarras"_s), q.text(u"CodigoParte"_s),
                    q.text(u"Parte"_s), Money::fromDouble(q.real(u"Costo1"_s))};
    q.finish();
    return p;
}

QString msgCantidadMayorACero() {
    return u"La cantidad debe de ser mayor a cero, gracias."_s;
}

// Returns the new capture row's Id through RETURNING Id. The product's part code is stored as
// CodigoDeProveedor and its Parte as Nombre, and both can later be edited through
// actualizarLineaOrden.
qint64 agregarLineaOrden(const QSqlDatabase& captura, const ProductoOrden& p, double cantidad) {
    return Query(captura,
                 u"INSERT INTO tbl_tmp_ordenesdecompra (Cantidad, CodigoInterno, CodigoDeBarras, "
                 "CodigoDeProveedor, Nombre, Costo) VALUES (:cantidad, :interno, :barras, :proveedor, "
                 ":nombre, :costo) RETURNING Id"_s)
        .bind(u"cantidad"_s, cantidad)
        .bind(u"interno"_s, p.id)
        .bind(u"barras"_s, p.codigoDeBarras)
        .bind(u"proveedor"_s, p.codigoParte)
        .bind(u"nombre"_s, p.parte)
        .bind(u"costo"_s, p.costo)
        .insertReturningId();
}

namespace {

// Drains a query that has already run and turns each row into a LineaOrden. It reads only the
// columns named here, so rows from the capture table and from the kardex table can both feed it.
QList<LineaOrden> leerLineas(Query& q) {
    QList<LineaOrden> out;
    while (q.next())
        out.append({q.integer(u"Id"_s), q.real(u"Cantidad"_s), q.text(u"CodigoInterno"_s),
                    q.text(u"CodigoDeBarras"_s), q.text(u"CodigoDeProveedor"_s), q.text(u"Nombre"_s),
                    q.money(u"Costo"_s)});
    q.finish();
    return out;
}

// One statement text serves both destinations. With `saldo`, %2 and %3 splice in the Saldo column
// and its :saldo parameter, which ties every line to the stored order; without it (the capture
// table) both expand to nothing. A fresh Query is made per line and lines are inserted in list
// order, so they keep the source's Id order.
void insertarLineas(const QSqlDatabase& db, const QString& tabla, const QList<LineaOrden>& lineas,
                    std::optional<qint64> saldo) {
    const QString sql =
        u"INSERT INTO %1 (%2Cantidad, CodigoInterno, CodigoDeBarras, CodigoDeProveedor, Nombre, "
        "Costo) VALUES (%3:cantidad, :interno, :barras, :proveedor, :nombre, :costo)"_s.arg(
            tabla, saldo ? u"Saldo, "_s : QString(), saldo ? u":saldo, "_s : QString());
    for (const LineaOrden& l : lineas) {
        Query q(db, sql);
        if (saldo)
            q.bind(u"saldo"_s, *saldo);
        q.bind(u"cantidad"_s, l.cantidad)
            .bind(u"interno"_s, l.codigoInterno)
            .bind(u"barras"_s, l.codigoDeBarras)
            .bind(u"proveedor"_s, l.codigoDeProveedor)
            .bind(u"nombre"_s, l.nombre)
            .bind(u"costo"_s, l.costo)
            .exec()
            .finish();
    }
}

// Two handles count as one connection when their connection names match; procesarOrden uses this
// to decide whether the capture delete can run inside its transaction.
bool mismaConexion(const QSqlDatabase& a, const QSqlDatabase& b) {
    return a.connectionName() == b.connectionName();
}

} // namespace

QList<LineaOrden> lineasCaptura(const QSqlDatabase& captura) {
    Query q(captura, u"SELECT * FROM tbl_tmp_ordenesdecompra ORDER BY Id"_s);
    q.exec();
    return leerLineas(q);
}

void actualizarLineaOrden(const QSqlDatabase& captura, const LineaOrden& l) {
    Query(captura,
          u"UPDATE tbl_tmp_ordenesdecompra SET Cantidad = :cantidad, CodigoDeProveedor = :proveedor, "
          "Nombre = :nombre, Costo = :costo WHERE Id = :id"_s)
        .bind(u"cantidad"_s, l.cantidad)
        .bind(u"proveedor"_s, l.codigoDeProveedor)
        .bind(u"nombre"_s, l.nombre)
        .bind(u"costo"_s, l.costo)
        .bind(u"id"_s, l.id)
        .exec()
        .finish();
}

void borrarLineaOrden(const QSqlDatabase& captura, qint64 id) {
    Query(captura, u"DELETE FROM tbl_tmp_ordenesdecompra WHERE Id = :id"_s).bind(u"id"_s, id).exec().finish();
}

void cancelarCapturaOrden(const QSqlDatabase& captura) {
    Query(captura, u"DELETE FROM tbl_tmp_ordenesdecompra"_s).exec().finish();
}

SumasOrden sumasOrden(const QSqlDatabase& captura) {
    SumasOrden s;
    for (const LineaOrden& l : lineasCaptura(captura)) {
        s.total += l.costo.times(l.cantidad);
        s.productos += l.cantidad;
    }
    return s;
}

qint64 procesarOrden(const QSqlDatabase& db, const QSqlDatabase& captura, qint64 proveedor,
                     const QString& nombreProveedor) {
    // The lines, the total and the highest Id are all fixed before the transaction opens, so the
    // header total is computed from exactly the lines inserted below.
    const QList<LineaOrden> lineas = lineasCaptura(captura);
    Money total;
    qint64 ultima = 0;
    for (const LineaOrden& l : lineas) {
        total += l.costo.times(l.cantidad);
        ultima = std::max(ultima, l.id);
    }
    // An empty capture still stores a header with a zero total and no lines; ultima then stays 0
    // and this delete removes nothing.
    const auto vaciar = [&] {
        Query(captura, u"DELETE FROM tbl_tmp_ordenesdecompra WHERE Id <= :ultima"_s)
            .bind(u"ultima"_s, ultima)
            .exec()
            .finish();
    };
    vt::db::Transaction tx(db);
    const qint64 orden =
        Query(db, u"INSERT INTO Tbl_App_Saldos_OrdenesDeCompra (Fecha, Cliente, Tipo, Total) "
                  "VALUES (:fecha, :cliente, :tipo, :total) RETURNING Id"_s)
            .bind(u"fecha"_s, vt::clock::now())
            .bind(u"cliente"_s, proveedor)
            .bind(u"tipo"_s, nombreProveedor)
            .bind(u"total"_s, total)
            .insertReturningId();
    insertarLineas(db, u"Tbl_App_Kardex_OrdenesDeCompra"_s, lineas, orden);
    // The rows just stored leave the capture with them; one added meanwhile stays.
    if (mismaConexion(db, captura))
        vaciar();
    tx.commit();
    if (!mismaConexion(db, captura))
        vaciar();
    return orden;
}

// The order's lines are read first; the capture is then cleared and refilled inside one capture
// transaction, so a failure keeps the previous capture. Neither Id nor Saldo is inserted into the
// capture rows.
void cargarOrden(const QSqlDatabase& db, const QSqlDatabase& captura, qint64 orden) {
    Query q(db, u"SELECT * FROM Tbl_App_Kardex_OrdenesDeCompra WHERE Saldo = :saldo ORDER BY Id"_s);
    q.bind(u"saldo"_s, orden).exec();
    const QList<LineaOrden> lineas = leerLineas(q);
    vt::db::Transaction tx(captura);
    cancelarCapturaOrden(captura);
    insertarLineas(captura, u"tbl_tmp_ordenesdecompra"_s, lineas, std::nullopt);
    tx.commit();
}

// The header and its lines are deleted together. An Id with no order simply deletes nothing.
void borrarOrden(const QSqlDatabase& db, qint64 orden) {
    vt::db::Transaction tx(db);
    Query(db, u"DELETE FROM Tbl_App_Saldos_OrdenesDeCompra WHERE Id = :id"_s)
        .bind(u"id"_s, orden)
        .exec()
        .finish();
    Query(db, u"DELETE FROM Tbl_App_Kardex_OrdenesDeCompra WHERE Saldo = :saldo"_s)
        .bind(u"saldo"_s, orden)
        .exec()
        .finish();
    tx.commit();
}

QString consultaHistorialOrdenes() {
    return u"SELECT * FROM Tbl_App_Saldos_OrdenesDeCompra ORDER BY Id DESC"_s;
}

QString consultaDetalleOrden() {
    return u"SELECT * FROM Tbl_App_Kardex_OrdenesDeCompra WHERE Saldo = :saldo ORDER BY Id"_s;
}

QString consultaEncabezadoOrden() {
    return u"SELECT * FROM Tbl_App_Saldos_OrdenesDeCompra WHERE Id = :saldo"_s;
}

// The header's executed query is handed to the report as DSSaldos. The lines are copied into a
// table dataset with Importe computed per row; for example, Cantidad 3 × Costo 12.50 gives 37.50.
void datosOrden(vt::report::Report& r, const QSqlDatabase& db, qint64 orden) {
    vt::db::Query h(db, consultaEncabezadoOrden());
    h.bind(u"saldo"_s, orden).exec();
    r.addDataset(std::make_shared<vt::report::SqlDataset>(
        u"DSSaldos"_s, h.raw(),
        QStringList{u"Total"_s, u"Efectivo"_s, u"Cambio"_s, u"Tarjeta"_s, u"Cheque"_s, u"EfectivoPagado"_s,
                    u"CostosExtras"_s}));
    auto lineas = std::make_shared<vt::report::TableDataset>(
        u"DSKardex"_s,
        QStringList{u"Id"_s, u"Saldo"_s, u"Cantidad"_s, u"CodigoInterno"_s, u"CodigoDeBarras"_s,
                    u"CodigoDeProveedor"_s, u"Nombre"_s, u"Costo"_s, u"Importe"_s});
    vt::db::Query k(db, consultaDetalleOrden());
    k.bind(u"saldo"_s, orden).exec();
    while (k.next()) {
        const Money costo = k.money(u"Costo"_s);
        const double cantidad = k.real(u"Cantidad"_s);
        lineas->addRow({k.integer(u"Id"_s), k.integer(u"Saldo"_s), cantidad, k.text(u"CodigoInterno"_s),
                        k.text(u"CodigoDeBarras"_s), k.text(u"CodigoDeProveedor"_s), k.text(u"Nombre"_s),
                        QVariant::fromValue(costo), QVariant::fromValue(costo.times(cantidad))});
    }
    k.finish();
    r.addDataset(lineas);
}

} // namespace purchasing
