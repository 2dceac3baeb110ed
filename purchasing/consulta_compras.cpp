/*
 * Builds the SQL that the purchase query and returns windows run, and carries out the two changes
 * to a posted purchase: cancelling it and returning goods from it. Both open a transaction and
 * lock the purchase header through tomarCompra before they check or write, so a check made earlier
 * on screen is repeated under the lock. Lines reach their purchase through their Saldo column, and
 * payables reach it through Compra.
 */
#include "purchasing/consulta_compras.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

// The trailing space after the Factura condition keeps it apart from ORDER BY; without porFactura
// the query has no WHERE and no parameter to bind.
QString consultaCompras(const QSqlDatabase& db, bool porFactura) {
    return u"SELECT *, (SELECT Nombre FROM tblcat_proveedores WHERE tblcat_proveedores.Id = "
           "tblctrl_saldoscompras.Cliente) AS NomProv FROM tblctrl_saldoscompras "_s +
           (porFactura ? u"WHERE "_s + vt::db::Dialect(db).equalsCi(u"Factura"_s, u"factura"_s) + u' '
                       : QString()) +
           u"ORDER BY Fecha DESC, Id DESC"_s;
}

QString consultaLineasCompra() {
    // The catalogue's own tables, joined as the products' view joins them: that view
    // on the right of an outer join is built whole for every purchase.
    return u"SELECT A.Id, A.Producto, A.Cantidad, P.Parte AS Parte, MA.Marca AS Marca, MO.Modelo AS Modelo, "
           "P.Ano AS Ano, A.Precio FROM tblctrl_kardexcompras A LEFT JOIN tblcat_productos P ON P.Id = "
           "A.Producto LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca LEFT JOIN tblcat_modelos MO ON MO.Id = "
           "P.Modelo WHERE A.Saldo = :saldo ORDER BY A.Id"_s;
}

namespace {

QString msgConPagos() {
    return u"No puedes cancelar una compra que ya tiene pagos o esta liquidada"_s;
}

// Only a credit purchase is checked, so a cash purchase or a missing header passes. The first
// payable row by Id counts as paid when its Saldo differs from its Cantidad: Cantidad 1000 with
// Saldo 600 is refused, 1000 with 1000 passes, and no payable row at all passes.
void verificar(const QSqlDatabase& db, qint64 compra) {
    Query h(db, u"SELECT Credito FROM tblctrl_saldoscompras WHERE Id = :compra"_s);
    h.bind(u"compra"_s, compra).exec();
    const bool credito = h.next() && h.flag(u"Credito"_s);
    h.finish();
    if (!credito)
        return;
    Query p(db, u"SELECT Cantidad, Saldo FROM tblctrl_cuentasxpagar WHERE Compra = :compra ORDER BY Id"_s);
    p.bind(u"compra"_s, compra).exec();
    const bool pagada = p.next() && p.money(u"Saldo"_s) != p.money(u"Cantidad"_s);
    p.finish();
    if (pagada)
        throw vt::BusinessError(msgConPagos());
}

void borrarPor(const QSqlDatabase& db, const QString& sql, qint64 compra) {
    Query(db, sql).bind(u"compra"_s, compra).exec().finish();
}

QString msgCompraCancelada() {
    return u"La compra ya fue cancelada por otra estación, gracias"_s;
}

// Every change to a posted purchase starts by locking its header (then its
// payable, its lines, the products by Id), so that two workstations take turns
// and each decides from what the other left. A purchase cancelled meanwhile is refused.
void tomarCompra(const QSqlDatabase& db, qint64 compra) {
    Query q(db,
            u"SELECT Id FROM tblctrl_saldoscompras WHERE Id = :compra"_s + vt::db::Dialect(db).forUpdate());
    q.bind(u"compra"_s, compra).exec();
    if (!q.next())
        throw vt::BusinessError(msgCompraCancelada());
    q.finish();
}

} // namespace

// Runs outside any transaction; cancelarCompra repeats the check under the header lock.
void verificarCancelacion(const QSqlDatabase& db, qint64 compra) {
    verificar(db, compra);
}

void cancelarCompra(const QSqlDatabase& db, qint64 compra) {
    vt::db::Transaction tx(db);
    tomarCompra(db, compra);
    // Checked only after the lock, so a payment recorded after the screen's check is still seen.
    verificar(db, compra);
    // One statement for all the lines: each product loses what its lines still hold.
    Query(db, u"UPDATE tblcat_productos SET Existencia = Existencia - (SELECT SUM(K.Cantidad) FROM "
              "tblctrl_kardexcompras K WHERE K.Saldo = :compra AND K.Producto = tblcat_productos.Id) "
              "WHERE Id IN (SELECT Producto FROM tblctrl_kardexcompras WHERE Saldo = :compra2)"_s)
        .bind(u"compra"_s, compra)
        .bind(u"compra2"_s, compra)
        .exec()
        .finish();
    // The payable and the lines are deleted only after the stock update above, which reads the
    // lines: lines of 3 and 2 units of one product lower its Existencia by 5. That statement binds
    // the same Id as :compra and :compra2, one name per placeholder.
    borrarPor(db, u"DELETE FROM tblctrl_cuentasxpagar WHERE Compra = :compra"_s, compra);
    borrarPor(db, u"DELETE FROM tblctrl_kardexcompras WHERE Saldo = :compra"_s, compra);
    Query(db, u"DELETE FROM tblctrl_saldoscompras WHERE Id = :compra"_s)
        .bind(u"compra"_s, compra)
        .execChanging(msgCompraCancelada())
        .finish();
    tx.commit();
}

QString msgCantidadExcede() {
    return u"La cantidad excede lo capturado en la compra, por favor verifícalo, Gracias!"_s;
}

QString msgCantidadDevolverCero() {
    return u"La cantidad a devolver debe ser mayor a cero, por favor verifícalo, Gracias!"_s;
}

double leerNumero(const QString& texto) {
    const QString t = texto.trimmed();
    static const QRegularExpression numero(u"^-?[0-9]*([.,][0-9]*)?$"_s);
    if (!t.isEmpty() && numero.match(t).hasMatch()) {
        QString normal = t;
        normal.replace(QLocale().decimalPoint(), u"."_s);
        normal.replace(u',', u'.');
        bool ok = false;
        const double v = normal.toDouble(&ok);
        if (ok)
            return v;
    }
    throw vt::BusinessError(u"\"%1\" no es un número"_s.arg(t));
}

QString consultaComprasDevolucion() {
    return u"SELECT * FROM tblctrl_saldoscompras ORDER BY Id DESC"_s;
}

QString consultaLineasDevolucion() {
    return u"SELECT A.Id, A.Producto, A.Cantidad, A.Costo, A.Saldo, B.CodigoParte, B.CodigoOriginal, "
           "B.CodigoDeBarras, B.Parte FROM tblctrl_kardexcompras A LEFT JOIN tblcat_productos B ON "
           "A.Producto = B.Id WHERE A.Saldo = :saldo ORDER BY A.Id"_s;
}

namespace {

// existe stays false when no line has the Id, leaving the quantity 0 and the other fields empty.
struct LineaGuardada {
    bool existe = false;
    QString producto;
    double cantidad = 0;
    Money costo;
};

LineaGuardada leerLinea(const QSqlDatabase& db, qint64 linea) {
    Query q(db, u"SELECT Producto, Cantidad, Costo FROM tblctrl_kardexcompras WHERE Id = :id"_s);
    q.bind(u"id"_s, linea).exec();
    LineaGuardada l;
    if (q.next())
        l = {true, q.text(u"Producto"_s), q.real(u"Cantidad"_s), q.money(u"Costo"_s)};
    q.finish();
    return l;
}

// Quantities are compared as the decimals they show, not as binary doubles.
bool excede(double pedida, double disponible) {
    // 0.1 + 0.2 is stored as 0.30000000000000004; at 6 decimals it equals 0.3, so a line holding
    // 0.3 is not exceeded.
    return vt::decimalRound(pedida, 6) > vt::decimalRound(disponible, 6);
}

} // namespace

// Adds the new quantity to what the pending list already returns from that line: a line holding 5
// with 2 and 2 listed refuses another 2. A missing line reads as 0, so any quantity exceeds it.
void verificarDevolucion(const QSqlDatabase& db, const QList<LineaDevolucion>& listadas, qint64 linea,
                         double cantidad) {
    if (!(cantidad > 0))
        throw vt::BusinessError(msgCantidadDevolverCero());
    double ya = 0;
    for (const LineaDevolucion& l : listadas)
        if (l.linea == linea)
            ya += l.cantidad;
    if (excede(ya + cantidad, leerLinea(db, linea).cantidad))
        throw vt::BusinessError(msgCantidadExcede());
}

// An empty list writes nothing and returns zero; the lock, the Total and the payable use the first
// entry's compra. Each entry is checked against its line as already lowered in this transaction,
// so entries of 3 and 3 on a line holding 5 refuse the second, and a throw leaves the transaction
// uncommitted.
Money devolver(const QSqlDatabase& db, const QList<LineaDevolucion>& lineas) {
    if (lineas.isEmpty())
        return {};
    vt::db::Transaction tx(db);
    tomarCompra(db, lineas.first().compra);
    Money monto;
    for (const LineaDevolucion& d : lineas) {
        if (!(d.cantidad > 0))
            throw vt::BusinessError(msgCantidadDevolverCero());
        const LineaGuardada l = leerLinea(db, d.linea);
        if (!l.existe || excede(d.cantidad, l.cantidad))
            throw vt::BusinessError(msgCantidadExcede());
        Query(db, u"UPDATE tblctrl_kardexcompras SET Cantidad = Cantidad - :cantidad WHERE Id = :id"_s)
            .bind(u"cantidad"_s, d.cantidad)
            .bind(u"id"_s, d.linea)
            .exec()
            .finish();
        Query(db, u"UPDATE tblcat_productos SET Existencia = Existencia - :cantidad WHERE Id = :id"_s)
            .bind(u"cantidad"_s, d.cantidad)
            .bind(u"id"_s, l.producto)
            .exec()
            .finish();
        // The return is valued at the line's stored Costo: 2 units at 12.50 add 25.00.
        monto += l.costo.times(d.cantidad);
    }
    const qint64 compra = lineas.first().compra;
    Query(db, u"UPDATE tblctrl_saldoscompras SET Total = Total - :monto WHERE Id = :compra"_s)
        .bind(u"monto"_s, monto)
        .bind(u"compra"_s, compra)
        .exec()
        .finish();
    // Lowering the payable's Cantidad and Saldo by the same amount keeps their difference, which
    // is the amount already paid.
    Query h(db, u"SELECT Credito FROM tblctrl_saldoscompras WHERE Id = :compra"_s);
    h.bind(u"compra"_s, compra).exec();
    const bool credito = h.next() && h.flag(u"Credito"_s);
    h.finish();
    if (credito)
        Query(db, u"UPDATE tblctrl_cuentasxpagar SET Cantidad = Cantidad - :monto, Saldo = Saldo - :monto2 "
                  "WHERE Compra = :compra"_s)
            .bind(u"monto"_s, monto)
            .bind(u"monto2"_s, monto)
            .bind(u"compra"_s, compra)
            .exec()
            .finish();
    tx.commit();
    return monto;
}

} // namespace purchasing
