#pragma once

#include "platform/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Posted purchases after the fact: the query window's lists, the voucher reprint,
// cancelling a purchase and returning goods to the supplier. Each change of
// several rows is written together or not at all.
namespace purchasing {

// The purchases, newest first, with the supplier's name as NomProv; with a
// non-empty invoice number only those whose Factura equals it, without regard
// to case (:factura).
QString consultaCompras(const QSqlDatabase& db, bool porFactura);
// The lines of one purchase (:saldo) with their product's part, make, model and year.
QString consultaLineasCompra();
// The purchase voucher's query is consultaComprobante() of purchasing/compras.h.

// Refuses a credit purchase whose payable already holds a payment or is settled:
// "No puedes cancelar una compra que ya tiene pagos o esta liquidada".
void verificarCancelacion(const QSqlDatabase& db, qint64 compra);
// Takes the lines' remaining quantities off stock, deletes the payable, the lines
// and the header, in one transaction (checked again inside it).
void cancelarCompra(const QSqlDatabase& db, qint64 compra);

QString msgCantidadExcede();
// A return only lowers a purchase: a quantity of 0 or less is refused.
QString msgCantidadDevolverCero();

// A quantity typed in a box: a number in the workstation's or the '.' notation;
// anything else throws vt::BusinessError with the conversion message.
double leerNumero(const QString& texto);

// The purchases for the returns window, newest first.
QString consultaComprasDevolucion();
// The lines of one purchase (:saldo) with their product's codes and part.
QString consultaLineasDevolucion();

struct LineaDevolucion {
    qint64 compra = 0;
    qint64 linea = 0; // Id of the purchase line
    double cantidad = 0;
};

// Throws msgCantidadDevolverCero() when `cantidad` is not above 0, and
// msgCantidadExcede() when it plus what is already listed for that line exceeds
// what the line holds now.
void verificarDevolucion(const QSqlDatabase& db, const QList<LineaDevolucion>& listadas, qint64 linea,
                         double cantidad);

// Lowers each listed line and its product's stock by the quantity, the purchase's
// Total by the return amount (quantity × the line's real cost) and, on credit,
// the payable's Cantidad and Saldo by the same amount; all in one transaction.
// Returns the amount. A quantity not above 0 throws msgCantidadDevolverCero()
// and nothing changes.
vt::Money devolver(const QSqlDatabase& db, const QList<LineaDevolucion>& lineas);

} // namespace purchasing
