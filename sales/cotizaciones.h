#pragma once

#include "platform/report/report.h"
#include "sales/ticket.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace sales {

// A saved quotation as the quotations dialog lists it.
struct CotizacionGuardada {
    qint64 id = 0;
    QString nombre;
    QDateTime fecha;
    QString cliente; // the customer's name; empty for none

    // The list's text: name, " - ", the date and the customer's name.
    QString texto() const;
};

// Every saved quotation, newest first; or a page of them: at most `cuantas`,
// from the one at position `desde` of that order.
QList<CotizacionGuardada> cotizaciones(const QSqlDatabase& db, int desde = 0, int cuantas = 0);

// Saves the ticket as quotation `nombre` for `cliente` (0: none): the header and
// one row per line in one transaction. Each line keeps its price before tax and
// its cost. Throws vt::BusinessError for a ticket without amount or an empty
// name; nothing is written then. Returns the quotation's Id.
qint64 guardarCotizacion(const QSqlDatabase& db, const Ticket& ticket, const QString& nombre, qint64 cliente);

// Copies quotation `id` into the empty ticket, in stored order, at its stored
// prices and costs, with each product's current make, model, years and codes;
// every line takes its quantity off stock at once (all or nothing). Tax follows
// `ajustes` and each product's exemption, as for a line added by hand. Throws
// vt::BusinessError when the ticket still has an amount. The quotation stays.
void abrirCotizacion(const QSqlDatabase& db, qint64 id, Ticket& ticket, const Ajustes& ajustes);

// Deletes the quotation and its lines together.
void borrarCotizacion(const QSqlDatabase& db, qint64 id);

// What the printed quotation shows.
struct DatosImpresionCotizacion {
    Ajustes ajustes;             // tax mode and rate in force
    QString usuarioNombre;       // NomUsuario
    qint64 clienteDescuento = 0; // the sale screen's discount customer (DSQClientes), 0 none
};

// The quotation's datasets for the ticket, built in memory: DSQTicket (one row per
// line with the line's price, with tax for a taxed product in tax mode, its
// amount, the user's name, fixed payment fields and the product's catalogue
// columns), DSQClientes, DSDatosEmpresa, and the variable letra (the amount
// legend of the total). Throws vt::BusinessError for a ticket without amount.
void datosCotizacion(vt::report::Report& r, const QSqlDatabase& db, const Ticket& ticket,
                     const DatosImpresionCotizacion& datos);

// The name of user `id` (NomUsuario of the printed quotation); empty when unknown.
QString nombreDeUsuario(const QSqlDatabase& db, qint64 id);

// The message for a ticket without amount (printing or saving).
extern const QString sinProductosEnVentas;

} // namespace sales
