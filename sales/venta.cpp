/*
 * Turns a paid ticket into a sales note and renders a total in words. guardarVenta works inside
 * one transaction: it re-checks credit, draws a folio from tblctrl_consecutivos, writes the header
 * in tblctrl_saldosventas, writes one tblctrl_kardexventas row per line with its commission from
 * comisionDeLinea and, for a credit sale, a receivable in tblctrl_credito, then closes the
 * ticket's journal and commits. The merchandise snapshot is taken after the commit. The folio ties
 * together the header, the lines and the receivable. conLetra builds on importeConLetra, which
 * wraps LetraImporte.
 */
#include "sales/venta.h"

#include "sales/num_letra.h"
#include "sales/ticket_abierto.h"

#include "core/mercancias.h"
#include "platform/clock.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/money_cents.h"

using vt::Money;
using vt::db::Query;

namespace sales {

std::optional<double> comisionDeLinea(bool conVendedor, double sobrecomision, bool sobreCosto, Money precio,
                                      Money costo, double cantidad) {
    if (!conVendedor)
        return 0.0;
    if (sobrecomision <= 0)
        return std::nullopt;
    // The plain product, as the column (a double) keeps it: rounding each line
    // would make a month's sum drift from the commission owed.
    const Money base = sobreCosto ? precio - costo : precio;
    return base.toDouble() * sobrecomision / 100.0 * cantidad;
}

qint64 guardarVenta(const QSqlDatabase& db, const Ticket& ticket, const Pago& pago, const DatosVenta& datos) {
    // Both refusals happen before the transaction and the folio, so a refused sale neither opens a
    // transaction nor draws a number.
    if (ticket.isEmpty())
        throw vt::BusinessError(QStringLiteral("No hay productos en la venta, gracias"));
    if (pago.credito && pago.cliente <= 0)
        throw vt::BusinessError(QStringLiteral("Por favor selecciona un cliente, gracias!"));
    // One timestamp serves the header, every line, and the receivable's date and due date.
    const QDateTime ahora = vt::clock::now();
    // The change is computed once. If 500 is tendered and pago.cambio() is 70, Efectivo stores 430
    // (the cash kept), EfectivoPagado stores 500 and Cambio stores 70.
    const Money cambio = pago.cambio();

    vt::db::Transaction tx(db);
    // The limit and the block again, now that no other sale to this customer can
    // slip in between the check and the receivable.
    if (pago.credito)
        validarCreditoAlGuardar(db, pago.cliente, ticket.total());
    // The folio is drawn inside the transaction and becomes the note's Id, the Saldo of each line
    // and the Documento of the receivable.
    const qint64 folio =
        vt::db::nextCounter(db, QStringLiteral("tblctrl_consecutivos"), QStringLiteral("IdNotaVenta"));

    // The seller's commission percent and the customer's days of credit.
    bool conVendedor = false;
    double sobrecomision = 0;
    // Only a seller Id above 0 looks up Sobrecomision; with no seller both values stay false and
    // 0, and every line's commission is 0.0.
    if (pago.vendedor > 0) {
        conVendedor = true;
        Query v(db, QStringLiteral("SELECT Sobrecomision FROM tbl_app_vendedores WHERE Id = :vendedor"));
        sobrecomision = v.bind(QStringLiteral("vendedor"), pago.vendedor).scalar().toDouble();
    }

    // Tipo is fixed at 1; Subtotal and TotalIVA are bound as doubles, while Total and the payment
    // amounts are bound as Money.
    Query(db, QStringLiteral(
                  "INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Subtotal, TotalIVA, "
                  "Usuario, Credito, Tipo, Efectivo, Tarjeta, Cheque, EfectivoPagado, Cambio, Vendedor) "
                  "VALUES (:id, :fecha, :cliente, :total, :subtotal, :totaliva, :usuario, :credito, 1, "
                  ":efectivo, :tarjeta, :cheque, :efectivopagado, :cambio, :vendedor)"))
        .bind(QStringLiteral("id"), folio)
        .bind(QStringLiteral("fecha"), ahora)
        .bind(QStringLiteral("cliente"), pago.cliente)
        .bind(QStringLiteral("total"), ticket.total())
        .bind(QStringLiteral("subtotal"), ticket.subtotal().toDouble())
        .bind(QStringLiteral("totaliva"), ticket.iva().toDouble())
        .bind(QStringLiteral("usuario"), datos.usuario)
        .bind(QStringLiteral("credito"), pago.credito)
        .bind(QStringLiteral("efectivo"), pago.efectivo - cambio)
        .bind(QStringLiteral("tarjeta"), pago.tarjeta)
        .bind(QStringLiteral("cheque"), pago.cheque)
        .bind(QStringLiteral("efectivopagado"), pago.efectivo)
        .bind(QStringLiteral("cambio"), cambio)
        .bind(QStringLiteral("vendedor"), pago.vendedor)
        .exec();

    Query linea(
        db, QStringLiteral("INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, "
                           "PrecioSIVA, Precio, TotalIVA, Costo, Fecha, Usuario, Vendedor, Comision) "
                           "VALUES (:saldo, :producto, :nombre, :cantidad, :preciosiva, :precio, :totaliva, "
                           ":costo, :fecha, :usuario, :vendedor, :comision)"));
    for (const LineaTicket& l : ticket.lineas()) {
        // The price from precioConIva() is stored as Precio and is also the commission base, while
        // PrecioSIVA gets l.precio.
        const Money precio = l.precioConIva();
        linea.bind(QStringLiteral("saldo"), folio)
            .bind(QStringLiteral("producto"), l.producto)
            .bind(QStringLiteral("nombre"), l.nombre)
            .bind(QStringLiteral("cantidad"), l.cantidad)
            .bind(QStringLiteral("preciosiva"), l.precio.toDouble())
            .bind(QStringLiteral("precio"), precio)
            .bind(QStringLiteral("totaliva"), l.iva.toDouble())
            .bind(QStringLiteral("costo"), l.costo)
            .bind(QStringLiteral("fecha"), ahora)
            .bind(QStringLiteral("usuario"), datos.usuario)
            .bind(QStringLiteral("vendedor"), pago.vendedor);
        const std::optional<double> comision =
            comisionDeLinea(conVendedor, sobrecomision, datos.comisionesCosto, precio, l.costo, l.cantidad);
        // An empty commission is bound as NULL rather than 0, so a seller without a percent stays
        // distinguishable from a sale with no seller.
        if (comision)
            linea.bind(QStringLiteral("comision"), *comision);
        else
            linea.bindNull(QStringLiteral("comision"));
        linea.exec();
    }

    // The receivable is created for the full total, with Saldo equal to Cantidad, Pagado 0 and
    // status "Sin Pago". It falls due DiasCredito days after the sale, so 30 days of credit puts
    // FechaVencimiento 30 days after ahora.
    if (pago.credito) {
        Query c(db, QStringLiteral("SELECT DiasCredito FROM tblcat_clientes WHERE Id = :cliente"));
        const qint64 dias = c.bind(QStringLiteral("cliente"), pago.cliente).scalar().toLongLong();
        const Money importe = vt::cents(ticket.total());
        Query(db, QStringLiteral(
                      "INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Fecha, Pagado, "
                      "FechaVencimiento, Status) VALUES (:cliente, :documento, :cantidad, :saldo, "
                      ":fecha, 0, :vence, :status)"))
            .bind(QStringLiteral("cliente"), pago.cliente)
            .bind(QStringLiteral("documento"), folio)
            .bind(QStringLiteral("cantidad"), importe)
            .bind(QStringLiteral("saldo"), importe)
            .bind(QStringLiteral("fecha"), ahora)
            .bind(QStringLiteral("vence"), ahora.addDays(dias))
            .bind(QStringLiteral("status"), QStringLiteral("Sin Pago"))
            .exec();
    }
    linea.finish();
    // Sold: the ticket's journal rows go with the same commit, so no crash can
    // give this stock back nor keep rows of a ticket that was not sold.
    ticket.cerrarDiario();
    // The journal is closed before this commit, so the journal rows and the note are committed
    // together.
    tx.commit();
    avisarPaso(PasoDiario::VentaGuardada);

    // The sale is saved whatever happens to the snapshot.
    try {
        // Only vt::DbError is caught and logged; the folio is still returned because the note is
        // already committed.
        core::saveMercancias(db);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "merchandise snapshot after note" << folio << e.text();
    }
    return folio;
}

QString importeConLetra(Money importe) {
    return LetraImporte(importe);
}

// The currency text comes first; when importeConLetra returns an empty string, only that text is
// returned.
QString conLetra(Money total) {
    const QString t = total.toCurrencyString();
    const QString letra = importeConLetra(total);
    if (letra.isEmpty())
        return t;
    // The parenthesis follows the currency text directly, with no space between them.
    return t + u'(' + letra + u')';
}

} // namespace sales
