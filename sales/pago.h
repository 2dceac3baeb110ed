#pragma once

#include "platform/money.h"
#include "platform/money_cents.h"
#include "sales/ticket.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace sales {

// How the customer pays a note, as the payment dialog holds it.
struct Pago {
    vt::Money total;    // the note's total
    vt::Money efectivo; // cash handed over
    vt::Money tarjeta;  // card
    vt::Money cheque;   // cheque, transfer or other
    bool credito = false;
    qint64 cliente = 0;  // 0: none
    qint64 vendedor = 0; // 0: none chosen

    // Cash + card + cheque − total, in cents (each amount as the customer sees it);
    // negative while short.
    vt::Money cambio() const {
        return vt::cents(efectivo) + vt::cents(tarjeta) + vt::cents(cheque) - vt::cents(total);
    }
};

// The settings the payment rules read.
struct ReglasPago {
    bool pedirClaveVendedor = false; // the seller's key is asked
    bool noPedirCantidad = false;    // a cash sale may be saved without the amount paid
};

// An amount box of the payment dialog, in cents: empty counts 0; nothing when not a
// number.
std::optional<vt::Money> importeDeCaja(const QString& text);

// True when there would be change although card or cheque was used (the box
// holds something other than "0" and is not empty): the dialog refuses it.
bool cambioConTarjetaOCheque(vt::Money cambio, const QString& tarjeta, const QString& cheque);

// Refuses checkout while a product of the ticket has stock below 0 (checked when
// "Bloquear si no hay existencias" is on). The free-text product is no stocked
// merchandise and never blocks.
void validarExistencias(const QSqlDatabase& db, const Ticket& ticket);

// The customer's open balance: the sum of its receivables' positive balances.
vt::Money saldoCredito(const QSqlDatabase& db, qint64 cliente);

// Refuses to charge `total` to the customer's store credit: no customer, a
// customer without credit or blocked, or a limit the note would exceed.
void validarCredito(const QSqlDatabase& db, qint64 cliente, vt::Money total);
// The same refusals, checked again inside the sale's transaction: the customer's
// row is locked first, so that two workstations charging one customer take turns
// and each reads the balance the other left.
void validarCreditoAlGuardar(const QSqlDatabase& db, qint64 cliente, vt::Money total);

// The checks of "Aceptar", in order: the seller and the seller's key (`clave`,
// when the key is asked), the store credit again for a credit sale (the customer
// may have changed after "Crédito" was checked), and the amount paid of a cash
// sale. Throws vt::BusinessError with the first refusal.
void validarAceptar(const QSqlDatabase& db, const Pago& pago, const ReglasPago& reglas,
                    const std::optional<QString>& clave);

} // namespace sales
