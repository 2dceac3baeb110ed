#pragma once

#include "platform/report/report.h"
#include "sales/ticket.h"

#include <QSqlDatabase>

namespace sales {

// Saves the ticket as a stock transfer: the header (customer and user 0) and one
// row per line, top to bottom, in one transaction; then the day's merchandise
// snapshot is taken (a failure there is logged: the transfer stays saved). Stock
// is not touched: every line took its quantity when it was added. Returns the
// transfer's Id; an empty ticket writes nothing and returns 0.
qint64 guardarTraspaso(const QSqlDatabase& db, const Ticket& ticket);

// The transfer voucher's datasets: DSQTicket (the transfer's lines with their
// amounts and each product's catalogue columns) and DSDatosEmpresa.
void datosTraspaso(vt::report::Report& r, const QSqlDatabase& db, qint64 id);

} // namespace sales
