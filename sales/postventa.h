#pragma once

#include "platform/db/lista_paginada.h"
#include "platform/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace vt::report {
class Report;
}

namespace sales {

// What happens to a note after the sale: cancelling it whole, returning part of
// it or all of it. Every change is one transaction: either the whole operation
// is written or nothing is.

// The notes, newest first: every column of the header plus Nomcliente
// (the customer's name), Cred ("Sí"/"No"), NomCliente and NomUsuario. With a
// folio, only that note.
QSqlQuery listaNotas(const QSqlDatabase& db, std::optional<qint64> folio = std::nullopt);
// The same list read a page at a time as a grid scrolls (newest first: by Fecha,
// then Id, both descending).
vt::db::ListaPaginada notasPaginadas(std::optional<qint64> folio = std::nullopt);
// The lines of a note with their product's catalogue columns (view_productos),
// in the order they were sold: Id, Saldo, Producto, Nombre, Cantidad, Precio,
// PrecioSIVA, Costo, Fecha, Importe (Cantidad × Precio; money: Precio, Costo,
// Importe), Parte, Marca, Modelo, Ano, MarcaProducto, CodigoParte, CodigoOriginal,
// CodigoDeBarras.
QSqlQuery lineasNota(const QSqlDatabase& db, qint64 folio);

// Cancels note `folio` whole: each line's quantity goes back to stock, the lines
// and the header are copied to the cancellation tables (the header with the
// moment and `usuario`), and the lines, the header and the note's receivable
// are deleted. The note folio counter is not touched. Then the day's
// merchandise snapshot. Throws vt::BusinessError when the note no longer exists.
void cancelarVenta(const QSqlDatabase& db, qint64 folio, int usuario);

// True when customer payments were applied to the note.
bool notaConPagos(const QSqlDatabase& db, qint64 folio);

// Returns `cantidad` units of sale line `linea` of note `folio`. Refuses (with
// vt::BusinessError, nothing written) more units than the line holds, the last
// line of a note returned whole, a quantity of zero or less, and on a credit
// note an amount above the receivable's open balance. Lowers the note (and its
// receivable, or its cash), raises the stock, records the return and reduces
// or removes the sale line, keeping a copy of what was returned. The amount
// returned is the line's price × `cantidad` in cents. The return is recorded
// under `usuario`, the user who makes it (the cash cut of that user lists it).
// Returns the Id of the new tblctrl_kardexdevoluciones row.
qint64 devolverProducto(const QSqlDatabase& db, qint64 folio, qint64 linea, double cantidad, int usuario);

// Returns note `folio` whole: each line's quantity goes back to stock and is
// recorded as a return of `usuario`, then the note is cancelled as
// cancelarVenta does. Refuses a credit note with payments applied to it.
void devolucionTotal(const QSqlDatabase& db, qint64 folio, int usuario);

// The returns recorded under these Ids, with Parte (the product's description
// now), for the return voucher.
QSqlQuery devolucionesRegistradas(const QSqlDatabase& db, const QList<qint64>& ids);

// The return ticket's data (Devolucion): the lines of note `folio`
// (DSDevoluciones, as lineasNota) and the company data (DSDatosEmpresa).
void datosDevolucion(vt::report::Report& r, const QSqlDatabase& db, qint64 folio);
// The return voucher's data (CancelacionMini): the returns of `ids` (Fdata, as
// devolucionesRegistradas) and the company data (FdatosCancelaciones).
void datosComprobanteDevoluciones(vt::report::Report& r, const QSqlDatabase& db, const QList<qint64>& ids);

inline const QString textoExcedeCantidad = QStringLiteral(
    "No puedes devolver mas productos de los capturados en la compra!, por favor revisa la cantidad e "
    "inténtalo de nuevo. Gracias!");
inline const QString textoDevuelveToda = QStringLiteral("Por favor devuelve toda la venta!");
inline const QString textoExcedeSaldo = QStringLiteral(
    "El total de la devolución, excede el saldo del crédito, y no es posible hacer la devolución");
inline const QString textoNotaConPagos =
    QStringLiteral("No se puede cancelar una nota de crédito con pagos realizados, gracias");

} // namespace sales
