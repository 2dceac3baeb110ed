/*
 * Builds the SQL for the payables and supplier payments lists, totals what is owed, and records,
 * pays and cancels supplier payments. Each payment opens a transaction and locks the payable
 * through leerCuenta. It then updates the payable only if its balance is still what was read, and
 * writes the payment row through registrarPago, so a payment and its payable change are committed
 * together. Cancelling deletes the payment row first and returns its amount to the payable.
 */
#include "purchasing/cuentas_por_pagar.h"

#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/money_cents.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

namespace {

// Ends with an open WHERE and a space, so the query builders can append an AND clause and their
// ORDER BY.
const QString kSelectCuentas =
    u"SELECT A.*, B.Nombre AS nomproveedor FROM tblctrl_cuentasxpagar A LEFT JOIN tblcat_proveedores B ON "
    "A.Proveedor = B.Id WHERE A.Pagado = 0 "_s;

QString msgSaldoCambio() {
    return u"El saldo del documento cambió mientras se pagaba, por favor inténtalo de nuevo, gracias"_s;
}

struct Cuenta {
    bool existe = false;
    Money saldo;
    qint64 proveedor = 0;
    QString nombre;
};

// The payable as stored, locked until the transaction ends: a payment from another
// workstation waits for this one and then reads the balance it left.
Cuenta leerCuenta(const QSqlDatabase& db, qint64 id) {
    Query q(db, u"SELECT A.Saldo, A.Proveedor, B.Nombre FROM tblctrl_cuentasxpagar A LEFT JOIN "
                "tblcat_proveedores B ON A.Proveedor = B.Id WHERE A.Id = :id"_s +
                    vt::db::Dialect(db).forUpdate(u"A"_s));
    q.bind(u"id"_s, id).exec();
    Cuenta c;
    if (q.next())
        c = {true, q.money(u"Saldo"_s), q.integer(u"Proveedor"_s), q.text(u"Nombre"_s)};
    q.finish();
    return c;
}

// The supplier's Id and name are copied from the payable as read, and the date is the moment of
// recording. The amount is the caller's: either the typed amount in cents or the whole stored
// balance.
qint64 registrarPago(const QSqlDatabase& db, qint64 cuenta, const Cuenta& c, Money cantidad, const Pago& p) {
    return Query(db, u"INSERT INTO tblCtrl_Kardexcuentasxpagar (Cuenta, Cantidad, Fecha, Proveedor, "
                     "ProveedorNom, MetodoPago, NoCuenta) VALUES (:cuenta, :cantidad, :fecha, :proveedor, "
                     ":nombre, :metodo, :nocuenta) RETURNING Id"_s)
        .bind(u"cuenta"_s, cuenta)
        .bind(u"cantidad"_s, cantidad)
        .bind(u"fecha"_s, vt::clock::now())
        .bind(u"proveedor"_s, c.proveedor)
        .bind(u"nombre"_s, c.nombre)
        .bind(u"metodo"_s, p.metodo)
        .bind(u"nocuenta"_s, p.cuenta)
        .insertReturningId();
}

} // namespace

QString consultaCuentasxPagar(bool todos) {
    return kSelectCuentas + (todos ? QString() : u"AND A.Proveedor = :proveedor "_s) +
           u"ORDER BY A.FechaVencimiento, A.Id"_s;
}

QString consultaEstadoDeCuentaxPagar(bool todos) {
    return kSelectCuentas + (todos ? QString() : u"AND A.Proveedor = :proveedor "_s) +
           u"ORDER BY B.Nombre, A.FechaVencimiento, A.Id"_s;
}

QString consultaPagosProveedores() {
    return u"SELECT * FROM tblCtrl_Kardexcuentasxpagar ORDER BY Id DESC"_s;
}

// Both bounds take `ahora` with strict comparisons, so a payable due exactly at `ahora` counts in
// total but in neither corriente nor vencido. COALESCE turns an empty selection into zeros.
Adeudos adeudos(const QSqlDatabase& db, std::optional<qint64> proveedor, const QDateTime& ahora) {
    Query q(db, u"SELECT COALESCE(SUM(Saldo), 0) AS total, "
                "COALESCE(SUM(CASE WHEN FechaVencimiento > :despues THEN Saldo ELSE 0 END), 0) AS corriente, "
                "COALESCE(SUM(CASE WHEN FechaVencimiento < :antes THEN Saldo ELSE 0 END), 0) AS vencido "
                "FROM tblctrl_cuentasxpagar WHERE Pagado = 0"_s +
                    (proveedor ? u" AND Proveedor = :proveedor"_s : QString()));
    q.bind(u"despues"_s, ahora).bind(u"antes"_s, ahora);
    if (proveedor)
        q.bind(u"proveedor"_s, *proveedor);
    q.exec();
    Adeudos a;
    if (q.next())
        a = {q.money(u"total"_s), q.money(u"corriente"_s), q.money(u"vencido"_s)};
    q.finish();
    return a;
}

QStringList metodosDePago() {
    return {u"Efectivo"_s, u"Tarjeta de Crédito"_s, u"Tarjeta de Débito"_s,
            u"Cheque"_s,   u"Transferencia"_s,      u"NO IDENTIFICADO"_s};
}

QString msgPagoCancelado() {
    return u"El pago ya fue cancelado por otra estación, gracias"_s;
}

QString msgCantidadMayorAlSaldo() {
    return u"La cantidad es mayor al saldo del documento, gracias"_s;
}

QString msgPagoMayorACero() {
    return u"La cantidad a pagar debe ser mayor a cero, gracias"_s;
}

QString textoPagoDocumento(const QString& documento, const QString& proveedor, Money cantidad) {
    return u"¿Realizar pago del documento: "_s + documento + u" del proveedor: "_s + proveedor +
           u" por la cantidad de: "_s + cantidad.toCurrencyString() + u"?"_s;
}

// Suppose a stored balance of 100.004 shows as 100.00. Typing 100.00 settles it, setting Saldo to
// 0 only while it is still 100.004. Typing 40 subtracts 40 only while the stored balance is still
// above 40, so the payable stays open. Both paths set Status to "Nota Parcialmente Pagada".
qint64 pagarParcialmente(const QSqlDatabase& db, qint64 cuenta, Money tecleada, const Pago& pago) {
    // What the clerk typed and the balance as the screen shows it, both in cents.
    const Money cantidad = vt::cents(tecleada);
    // Refused before the transaction opens, so nothing is locked.
    if (cantidad <= Money())
        throw vt::BusinessError(msgPagoMayorACero());
    vt::db::Transaction tx(db);
    const Cuenta c = leerCuenta(db, cuenta);
    // A payable that no longer exists is refused with the same message as an amount above its
    // balance.
    if (!c.existe || cantidad > vt::cents(c.saldo))
        throw vt::BusinessError(msgCantidadMayorAlSaldo());
    // Paying the balance shown settles the document, even a balance stored with
    // fractions of a cent.
    const bool liquida = cantidad == vt::cents(c.saldo);
    // Otherwise relative to the stored balance, and only while it still covers
    // the amount.
    Query u(db, liquida ? u"UPDATE tblctrl_cuentasxpagar SET Pagado = 1, Saldo = 0, Status = :status "
                          "WHERE Id = :id AND Saldo = :leido"_s
                        : u"UPDATE tblctrl_cuentasxpagar SET Saldo = Saldo - :cantidad, Status = :status "
                          "WHERE Id = :id AND Saldo > :leido"_s);
    if (!liquida)
        u.bind(u"cantidad"_s, cantidad);
    u.bind(u"leido"_s, liquida ? c.saldo : cantidad)
        .bind(u"status"_s, u"Nota Parcialmente Pagada"_s)
        .bind(u"id"_s, cuenta)
        .exec();
    // Any count other than one, whether from a balance changed since the read or a row that is
    // gone, refuses the payment before its row is written.
    if (u.rowsAffected() != 1)
        throw vt::BusinessError(msgCantidadMayorAlSaldo());
    u.finish();
    const qint64 id = registrarPago(db, cuenta, c, cantidad, pago);
    tx.commit();
    return id;
}

// Payables missing when read are skipped without a payment. Each payment records the stored
// balance as read, not rounded to cents, and the update requires that balance to still be there;
// otherwise msgSaldoCambio() refuses the whole set.
void pagarTotal(const QSqlDatabase& db, const QList<qint64>& cuentas, const Pago& pago) {
    vt::db::Transaction tx(db);
    // Locked in the order of their Ids first, so that two workstations paying some
    // of the same payables never wait for each other.
    QList<qint64> porId = cuentas;
    std::sort(porId.begin(), porId.end());
    for (const qint64 cuenta : std::as_const(porId))
        leerCuenta(db, cuenta);
    // Paid in the caller's order; this second read returns a row already locked above.
    for (const qint64 cuenta : cuentas) {
        const Cuenta c = leerCuenta(db, cuenta);
        if (!c.existe)
            continue;
        registrarPago(db, cuenta, c, c.saldo, pago);
        Query u(db, u"UPDATE tblctrl_cuentasxpagar SET Saldo = 0, Pagado = 1, Status = :status "
                    "WHERE Id = :id AND Saldo = :leido"_s);
        u.bind(u"status"_s, u"Nota Pagada"_s).bind(u"id"_s, cuenta).bind(u"leido"_s, c.saldo).exec();
        if (u.rowsAffected() != 1)
            throw vt::BusinessError(msgSaldoCambio());
        u.finish();
    }
    tx.commit();
}

// A single statement with no transaction: an unknown Id changes nothing and raises nothing.
void reasignarFecha(const QSqlDatabase& db, qint64 cuenta, const QDate& fecha) {
    Query(db, u"UPDATE tblctrl_cuentasxpagar SET FechaVencimiento = :fecha WHERE Id = :id"_s)
        .bind(u"fecha"_s, QDateTime(fecha, QTime(0, 0)))
        .bind(u"id"_s, cuenta)
        .exec()
        .finish();
}

void cancelarPagoProveedor(const QSqlDatabase& db, qint64 pago) {
    vt::db::Transaction tx(db);
    // The payment is deleted first and gives back what the deletion found: of two
    // workstations cancelling it, the second finds nothing and gives nothing back.
    Query q(db, u"DELETE FROM tblCtrl_Kardexcuentasxpagar WHERE Id = :id RETURNING Cuenta, Cantidad"_s);
    q.bind(u"id"_s, pago).execChanging(msgPagoCancelado());
    const qint64 cuenta = q.integer(u"Cuenta"_s);
    const Money cantidad = q.money(u"Cantidad"_s);
    q.finish();
    // Pagado is cleared and the amount added back, with Status untouched: a settled payable with
    // Saldo 0 whose payment of 250 is cancelled reopens with Saldo 250.
    Query(db, u"UPDATE tblctrl_cuentasxpagar SET Pagado = 0, Saldo = Saldo + :cantidad WHERE Id = :id"_s)
        .bind(u"cantidad"_s, cantidad)
        .bind(u"id"_s, cuenta)
        .exec()
        .finish();
    tx.commit();
}

} // namespace purchasing
