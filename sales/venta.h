#pragma once

#include "platform/money.h"
#include "sales/pago.h"
#include "sales/ticket.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace sales {

// Who sells and how commissions are figured.
struct DatosVenta {
    int usuario = 0;              // the current user
    bool comisionesCosto = false; // commission on price less cost instead of on price
};

// A seller's commission on one line: with no seller 0; with a seller whose
// commission percent is 0 or less, none (empty); otherwise the percent of the
// price (or of the price less the cost) times the quantity.
std::optional<double> comisionDeLinea(bool conVendedor, double sobrecomision, bool sobreCosto,
                                      vt::Money precio, vt::Money costo, double cantidad);

// Saves the ticket as a sales note, all in one transaction: for a credit sale
// checks the customer's credit, block and limit again under a lock on the
// customer (vt::BusinessError when refused), draws the next note
// folio, writes the header, one kardex row per line with the seller's commission
// and, for a credit sale, the customer's receivable. When any step fails nothing
// is written and the folio is not used. After the commit the day's merchandise
// snapshot is taken (a failure there is logged: the sale stays saved). Stock is
// not touched: every line took its quantity when it was added. Returns the folio.
qint64 guardarVenta(const QSqlDatabase& db, const Ticket& ticket, const Pago& pago, const DatosVenta& datos);

// The amount legend of a total: its words, " PESOS ", the cents and "/100 M.N.".
QString importeConLetra(vt::Money importe);
// The note's legend (DSConLetra.conletra): the total in the currency format
// followed by the amount legend in parentheses.
QString conLetra(vt::Money total);

} // namespace sales
