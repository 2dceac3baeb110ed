#pragma once

#include "platform/money.h"
#include "platform/report/report.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace sales {

// Store credit: one receivable per credit note (tblctrl_credito), one payment header
// per customer payment (TblCtrl_SaldosCredito) and one application per note it pays
// (tblctrl_kardexcredito, Saldo = the header's Id).

// How the customer pays; the code stored is the tax authority's payment-form key.
enum class FormaPagoCredito { Efectivo, TarjetaDebito, TarjetaCredito, Cheque, Transferencia };
QString codigoFormaPago(FormaPagoCredito forma); // "01-Efectivo", "28-Tarjeta de débito"…

// What a payment records besides its amounts.
struct DatosPagoCredito {
    FormaPagoCredito forma = FormaPagoCredito::Efectivo;
    QString referencia; // cheque number or transfer reference; ignored for cash and cards
    QString infoExtra;
    int usuario = 0;
};

// The status a receivable of `cantidad` shows with `saldo` still owed: "Sin Pago"
// while nothing of it is paid, "Nota Pagada" once nothing is owed, otherwise
// partly paid with what is owed.
QString statusCredito(vt::Money cantidad, vt::Money saldo);

// The views of the credit list: every unpaid note, the overdue ones, the current ones.
enum class VistaCredito { Todos = 1, Vencidos = 2, AlCorriente = 3 };

// One receivable of the list with the names of its customer, seller and user.
struct Adeudo {
    qint64 id = 0;
    qint64 cliente = 0;
    vt::Money cantidad;
    qint64 documento = 0;
    QDateTime fecha;
    QDateTime fechaVencimiento;
    vt::Money saldo;
    bool pagado = false;
    QString status;
    QString nomCliente;
    QString nomVendedor;
    QString nomUsuario;
};

// The unpaid receivables of a customer (or of every customer when empty) in a view,
// newest first; "now" decides overdue.
QList<Adeudo> adeudos(const QSqlDatabase& db, std::optional<qint64> cliente, VistaCredito vista,
                      const QDateTime& ahora);
// What they owe in that view (the open balances above 0).
vt::Money totalAdeudo(const QSqlDatabase& db, std::optional<qint64> cliente, VistaCredito vista,
                      const QDateTime& ahora);
// A customer's open balances due before `ahora` (vencido) and from it on (corriente).
vt::Money adeudoVencido(const QSqlDatabase& db, qint64 cliente, const QDateTime& ahora);
vt::Money adeudoCorriente(const QSqlDatabase& db, qint64 cliente, const QDateTime& ahora);

// The refusals of a payment.
QString msgPagoMayorAlAdeudo(); // "La cantidad de pago es mayor al adeudo del cliente, …"
QString msgSeleccionaAdeudo();  // "Por favor selecciona un adeudo, gracias!"
QString msgPagoSinCantidad();   // an amount of zero

// Records a payment of `cantidad` from customer `cliente`, applied to the customer's
// open notes oldest first, all in one transaction. `tope` is what the payment may
// not exceed (the total of the screen's view, or one note's balance); the customer's
// whole open balance is a ceiling too. Returns the payment's Id.
qint64 pagarPorCantidad(const QSqlDatabase& db, qint64 cliente, vt::Money cantidad, vt::Money tope,
                        const DatosPagoCredito& datos, const QDateTime& ahora);
// Pays off the given receivables of one customer (that of the first) in one
// transaction; the payment is the sum of their balances. Returns the payment's Id.
qint64 pagarNotas(const QSqlDatabase& db, const QList<qint64>& creditos, const DatosPagoCredito& datos,
                  const QDateTime& ahora);

// The amount of a recorded payment.
vt::Money importePago(const QSqlDatabase& db, qint64 pago);

// A recorded payment, as the cancellation list shows it.
struct PagoRegistrado {
    qint64 id = 0;
    QDateTime fecha;
    vt::Money cantidad;
    QString cliente;
};
// Every payment of every customer, newest first; or a page of them: the
// `cuantas` newest below the Id `antesDe` (from the newest without it).
QList<PagoRegistrado> pagosRegistrados(const QSqlDatabase& db, std::optional<qint64> antesDe = std::nullopt,
                                       int cuantas = 0);
// Deletes a payment and gives its amounts back to the notes it paid, in one
// transaction; false when the payment no longer exists (nothing is changed).
bool cancelarPago(const QSqlDatabase& db, qint64 pago);

// The amount of a receipt followed by its words in brackets: "$100.00(CIEN Pesos)".
QString conLetraPago(vt::Money cantidad);

// The datasets of the payment receipt (NotaPagoCredito): the customer (FDCliente,
// DSClientesCredit, FDClientesCredito), what the customer owes overdue and current
// now, `adeudoAntes` (what was owed before the payment), the amount with its words,
// the applications of the payment (FDDatosNotas: Cantidad = note folio, Precio =
// amount applied, Saldo = payment Id, Factura = note status) and the company data.
void datosReciboPago(vt::report::Report& r, const QSqlDatabase& db, qint64 pago, vt::Money cantidad,
                     vt::Money adeudoAntes, const QDateTime& ahora);
// The datasets of the account statement (EstadoDeCuenta): the customer, the overdue,
// current and total owed, one line per product line of each unpaid note
// (DSEstadoDeCuenta) and the company data.
void datosEstadoDeCuenta(vt::report::Report& r, const QSqlDatabase& db, qint64 cliente, vt::Money adeudo,
                         const QDateTime& ahora);
// The datasets of the list on screen (ControlDeCredito): DSImprimir and the total.
void datosControlCredito(vt::report::Report& r, const QSqlDatabase& db, const QList<Adeudo>& lista,
                         vt::Money adeudo, const QString& nomCliente);
// The datasets of the payment history (HistorialDePagos): one row per application of
// the customer's payments between the two moments (FDSHistorial) and their total
// (FDSTotalPAgos, empty when nothing was paid).
void datosHistorialPagos(vt::report::Report& r, const QSqlDatabase& db, qint64 cliente,
                         const QDateTime& desde, const QDateTime& hasta);

} // namespace sales
