#pragma once

// The lists of the invoicing screen and the printed-invoice mode: sales notes
// not yet invoiced, invoices issued, credit payments with and without their
// payment complement, and the printed invoice stored in tblCtrl_Facturas.

#include "platform/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::invoicing {

// The entries of the period choosers, in order; the first is chosen at first.
QStringList periodos();
// The start of a period: the moment less its number of days; empty for "Todo".
std::optional<QDateTime> inicioPeriodo(int indice, const QDateTime& ahora);

// The invoice modes of setting 69.
namespace modo {
constexpr int Impresa = 2;
constexpr int ConexionRemota = 3;
constexpr int Timbrado32 = 5;
constexpr int Timbrado33 = 6;
} // namespace modo

// The "Uso de CFDI" choices, in order.
QStringList usosCfdi();

struct NotaSinFactura {
    qint64 id = 0;
    bool credito = false;
    QDateTime fecha;
    vt::Money total;
};
// Where a list read by pages of Ids stands: the last Id read, and the Id at
// which the list's period starts (below it, in Id order, no row of the period
// lies), so that reading a page stops there instead of going through the
// whole history.
struct PaginaPorId {
    std::optional<qint64> ultimo;
    std::optional<qint64> inicio;
    int cuantas = 0; // rows a page holds; 0: all
};
// Notes whose Factura is 0, on or after `desde` (all without it), newest first;
// or a page of them, below `pagina.ultimo`. Notes of a document sent for
// stamping and not recorded are left out.
QList<NotaSinFactura> notasSinFactura(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                      const PaginaPorId& pagina = {});
// The lowest Id of the notes made on or after `desde` (none without notes then).
std::optional<qint64> primeraNotaDesde(const QSqlDatabase& db, const QDateTime& desde);
// "Id - Contado - date and time - $total".
QString textoNota(const NotaSinFactura& nota);

struct FacturaConNotas {
    qint64 factura = 0;
    QList<qint64> notas;
};
// Invoiced notes grouped by their invoice number, invoiced on or after `desde`,
// highest number first; or a page of them: `pagina.cuantas` notes of the invoices
// numbered below `pagina.ultimo`, and the rest of the last invoice's notes, so
// that no invoice is split between pages.
QList<FacturaConNotas> facturasConNotas(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                        const PaginaPorId& pagina = {});
// "Factura: 7 que contiene las notas: 3, 4".
QString textoFactura(const FacturaConNotas& factura);

struct PagoSinComplemento {
    qint64 id = 0;
    QDateTime fecha;
    vt::Money cantidad;
    qint64 cliente = 0;
    QString infoExtra;
    QString nombreCliente;
};
// Credit payments whose Factura is "0" or empty (null), made on or after `desde`,
// in the order they were made (by Id); or a page of them, above `pagina.ultimo`.
// A payment whose complement was sent and not recorded is left out.
QList<PagoSinComplemento> pagosSinComplemento(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                              const PaginaPorId& pagina = {});
// The lowest Id of the credit payments made on or after `desde` (none without any).
std::optional<qint64> primerPagoDesde(const QSqlDatabase& db, const QDateTime& desde);

struct ComplementoEmitido {
    QString factura;
    QString nombreCliente;
    QDateTime fechaFactura;
};
// Credit payments carrying a complement, issued on or after `desde`, newest first.
QList<ComplementoEmitido> complementosEmitidos(const QSqlDatabase& db, const std::optional<QDateTime>& desde);

// "dd-MMM-yy HH:mm" in the workstation's language.
QString textoFechaCorta(const QDateTime& fecha);

// The customer of an invoice as the screen holds it.
struct ClienteFactura {
    qint64 id = 0;
    QString nombre;
    QString direccion;
};
// The customer with that number; empty when there is none.
std::optional<ClienteFactura> buscarCliente(const QSqlDatabase& db, qint64 id);

// A printed invoice (mode 2), as typed on the screen.
struct SolicitudFacturaImpresa {
    QList<qint64> notas; // the checked notes, in list order
    QString cliente;     // the customer number typed or chosen
    QString factura;     // the typed invoice number
    QString tasa;        // the typed tax rate, percent
    bool noAumentarIva = false;
    QString cuenta;
};

// The most lines a printed invoice holds.
constexpr int kLineasFacturaImpresa = 1000;

// Raises the receivable of sales note `nota` (tblctrl_credito, none for a
// cash note) by `tasa` percent and records what was raised
// (AumentoFactura, AumentoSaldoFactura), so that cancelling the invoice gives
// back exactly that; tasa 0 records that the invoice raised nothing.
void aumentarCreditoNota(const QSqlDatabase& db, qint64 nota, double tasa);

// Checks and stores a printed invoice in one transaction: its rows in
// tblCtrl_Facturas, the credit notes' receivables raised by the rate (unless
// "No Aumentar IVA", the prices then holding the tax), the notes marked. The
// invoice number is stored as its value ("007" as 7). Throws vt::BusinessError with the screen's message when
// a check fails; nothing is written then.
void emitirFacturaImpresa(const QSqlDatabase& db, const SolicitudFacturaImpresa& solicitud,
                          const QDateTime& ahora);

} // namespace vt::invoicing
