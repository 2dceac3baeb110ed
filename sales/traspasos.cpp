/*
 * Writes a ticket as a stock transfer and builds the datasets of its printed voucher.
 * guardarTraspaso inserts a header in tblctrl_saldostraspasos, then one tblctrl_kardextraspasos
 * row per ticket line that points at the header's Id, closes the ticket's journal and commits it
 * all as one transaction, then refreshes the merchandise snapshot. datosTraspaso reads those lines
 * back by that Id, joined to the product view, and adds the company data, so it expects an Id
 * returned by guardarTraspaso.
 */
#include "sales/traspasos.h"

#include "sales/ticket_abierto.h"

#include "core/mercancias.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <memory>

using vt::Money;
using vt::db::Query;
using vt::report::SqlDataset;

namespace sales {

qint64 guardarTraspaso(const QSqlDatabase& db, const Ticket& ticket) {
    // An empty ticket returns 0 before any transaction is opened, so no header without lines is
    // ever written.
    if (ticket.isEmpty())
        return 0;
    // One timestamp taken up front gives the header and every line the same Fecha.
    const QDateTime ahora = vt::clock::now();

    vt::db::Transaction tx(db);
    Query h(db, QStringLiteral("INSERT INTO tblctrl_saldostraspasos (Fecha, Cliente, Total, Usuario) "
                               "VALUES (:fecha, 0, :total, 0) RETURNING Id"));
    h.bind(QStringLiteral("fecha"), ahora).bind(QStringLiteral("total"), ticket.total());
    // The header's generated Id must be known before any line is inserted, because each line's
    // Saldo refers to it.
    const qint64 id = h.insertReturningId();
    h.finish();

    Query linea(db, QStringLiteral("INSERT INTO tblctrl_kardextraspasos (Saldo, Producto, Cantidad, Precio, "
                                   "Costo, Fecha) VALUES (:saldo, :producto, :cantidad, :precio, :costo, "
                                   ":fecha)"));
    // The same prepared statement is rebound and run once per line, in the order the ticket lists
    // them.
    for (const LineaTicket& l : ticket.lineas())
        linea.bind(QStringLiteral("saldo"), id)
            .bind(QStringLiteral("producto"), l.producto)
            .bind(QStringLiteral("cantidad"), l.cantidad)
            .bind(QStringLiteral("precio"), l.precio)
            .bind(QStringLiteral("costo"), l.costo)
            .bind(QStringLiteral("fecha"), ahora)
            .exec();
    linea.finish();
    // The transfer keeps the stock its lines took: their journal rows go with it.
    ticket.cerrarDiario();
    tx.commit();
    // The step is announced only after the commit has succeeded.
    avisarPaso(PasoDiario::VentaGuardada);

    // The transfer is saved whatever happens to the snapshot.
    try {
        // Only vt::DbError is caught and logged; the Id is still returned because the transfer is
        // already committed.
        core::saveMercancias(db);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "merchandise snapshot after transfer" << id << e.text();
    }
    return id;
}

// Lines are selected by Saldo = id and ordered by their own Id; subtotal is Cantidad × Precio
// rounded and cast to BIGINT, so a quantity of 3 at 1250 gives 3750, and the empty name columns
// keep the layout the voucher shares with the note.
void datosTraspaso(vt::report::Report& r, const QSqlDatabase& db, qint64 id) {
    // A transfer has no payment: the payment fields the voucher shares with the
    // note are 0.
    Query ticket(db,
                 QStringLiteral(
                     "SELECT '' AS nombre, '' AS NomUsuario, '' AS NomVendedor, "
                     "CAST(ROUND(a.Cantidad * a.Precio) AS BIGINT) AS subtotal, a.Id AS id, "
                     "a.Producto AS producto, a.Cantidad AS cantidad, a.Precio AS precio, a.Costo AS costo, "
                     "a.Fecha AS fecha, a.Cancelado AS cancelado, a.Saldo AS saldo, "
                     "a.PrecioSIVA AS precioSIVA, a.TotalIVA AS TotalIVA, b.*, "
                     "0 AS PagoEfectivo, 0 AS PagoTarjeta, 0 AS PagoCheque, 0 AS EfectivoPagado, "
                     "0 AS Cambio "
                     "FROM tblctrl_kardextraspasos a "
                     "LEFT JOIN view_productos b ON b.id = a.Producto "
                     "WHERE a.Saldo = :id ORDER BY a.Id"));
    ticket.bind(QStringLiteral("id"), id).exec();
    // The extra list names the five zeroed payment columns, the computed subtotal, and the price
    // and cost columns of the dataset.
    r.addDataset(std::make_shared<SqlDataset>(
        QStringLiteral("DSQTicket"), ticket.raw(),
        QStringList{QStringLiteral("PagoEfectivo"), QStringLiteral("PagoTarjeta"),
                    QStringLiteral("PagoCheque"), QStringLiteral("EfectivoPagado"), QStringLiteral("Cambio"),
                    QStringLiteral("subtotal"), QStringLiteral("precio"), QStringLiteral("costo"),
                    QStringLiteral("precio3"), QStringLiteral("precio4"), QStringLiteral("precio5")}));

    // Company data does not depend on the transfer and is read whole.
    Query empresa(db, QStringLiteral("SELECT * FROM View_App_Datos"));
    empresa.exec();
    r.addDataset(std::make_shared<SqlDataset>(QStringLiteral("DSDatosEmpresa"), empresa.raw()));
}

} // namespace sales
