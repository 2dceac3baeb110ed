#pragma once

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Supplier payables (one per credit purchase) and the payments made on them.
// A payment and the change of the payable it pays are written together, and a
// balance always moves relative to what is stored.
namespace purchasing {

// The unpaid payables with their supplier's name (nomproveedor) by due date: of
// one supplier (:proveedor), or of all of them.
QString consultaCuentasxPagar(bool todos);
// The same for the account statement, ordered by supplier and due date.
QString consultaEstadoDeCuentaxPagar(bool todos);
// The supplier payments, newest first.
QString consultaPagosProveedores();

struct Adeudos {
    vt::Money total;
    vt::Money alCorriente; // due after `ahora`
    vt::Money vencido;     // due before `ahora`
};
// The totals of the unpaid payables of one supplier (or of all when none is given).
Adeudos adeudos(const QSqlDatabase& db, std::optional<qint64> proveedor, const QDateTime& ahora);

// The payment methods, "Efectivo" first.
QStringList metodosDePago();

QString msgCantidadMayorAlSaldo();
// A payment is more than nothing.
QString msgPagoMayorACero();
QString msgPagoCancelado();
QString textoPagoDocumento(const QString& documento, const QString& proveedor, vt::Money cantidad);

struct Pago {
    QString metodo;
    QString cuenta; // the "Cuenta:" box
};

// Pays part (or all) of one payable: its balance drops by the amount, Status
// becomes "Nota Parcialmente Pagada" and Pagado is set when it reaches 0; one
// payment row records it. An amount above the balance throws
// msgCantidadMayorAlSaldo(), one of 0 or less msgPagoMayorACero(). Returns the
// payment's Id.
qint64 pagarParcialmente(const QSqlDatabase& db, qint64 cuenta, vt::Money cantidad, const Pago& pago);
// Pays each payable's whole balance: one payment row each, balance 0, Pagado and
// "Nota Pagada"; all of them or none.
void pagarTotal(const QSqlDatabase& db, const QList<qint64>& cuentas, const Pago& pago);
// The payable's due date becomes midnight of `fecha`.
void reasignarFecha(const QSqlDatabase& db, qint64 cuenta, const QDate& fecha);
// Gives the payment's amount back to its payable (open again, Status kept) and
// deletes the payment. A payment already cancelled (on another workstation) is
// refused with msgPagoCancelado() and gives nothing back.
void cancelarPagoProveedor(const QSqlDatabase& db, qint64 pago);

} // namespace purchasing
