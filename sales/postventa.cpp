/*
 * Reads sales notes and their lines for grids and reports, and writes the three after-sale
 * changes: cancelling a note, returning part of a line, and returning a whole note. Each change
 * opens a Transaction and locks the note header through leerNota before it reads or changes the
 * lines. Only then does it touch product stock, the receivable, the return tables and the
 * cancellation tables. Cancelling and whole returns both use pasarACancelaciones to move the note
 * into the cancellation tables. Both then take the merchandise snapshot after the commit. The
 * report helpers wrap the read queries as named datasets.
 */
#include "sales/postventa.h"

#include "sales/credito.h"

#include "core/mercancias.h"
#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"

#include <algorithm>
#include <cmath>
#include <memory>

using vt::Money;
using vt::db::Query;

namespace sales {

namespace {

// The columns of a note header and of a note line, as the copies list them.
const QString kColumnasNota = QStringLiteral(
    "Id, Fecha, Cliente, Total, Subtotal, TotalIVA, Usuario, Credito, Tipo, Efectivo, Tarjeta, Cheque, "
    "EfectivoPagado, Cambio, Vendedor, Factura, FechaFactura, ClienteFactura, Iva, TipoIVA, NoDocumento");
// Each list serves as the column list of an INSERT and of its SELECT alike, so the live table and
// the cancellation or return table must share these column names; adding a column means adding it
// to both tables and here.
const QString kColumnasLinea =
    QStringLiteral("Id, Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, TotalIVA, Costo, Fecha, "
                   "Usuario, Vendedor, Comision, Cancelado, Credito, IVA, SubTotalIVA");

// Only the two header values the changes need: the sale moment, which is copied into return
// records as FechaNota, and whether the note was sold on credit, which decides between lowering
// the receivable and lowering the cash.
struct Nota {
    QDateTime fecha;
    bool credito = false;
};

// Every change to a note takes its rows in one order, so that two workstations
// never wait for each other: the header, then its lines, then the products (by
// Id). The header stays locked until the transaction ends, so a change decides
// from the note as it is once the one before it on another workstation ended.
Nota leerNota(const QSqlDatabase& db, qint64 folio) {
    Query q(db, QStringLiteral("SELECT Fecha, Credito FROM tblctrl_saldosventas WHERE Id = :folio") +
                    vt::db::Dialect(db).forUpdate());
    q.bind(QStringLiteral("folio"), folio).exec();
    // No row means the note is gone or never existed; it throws before any caller has written
    // anything.
    if (!q.next())
        throw vt::BusinessError(QStringLiteral("La nota ") + QString::number(folio) +
                                QStringLiteral(" ya no existe."));
    Nota n{q.dateTime(QStringLiteral("Fecha")), q.flag(QStringLiteral("Credito"))};
    // finish() releases the result set so the connection can run the caller's next statement.
    q.finish();
    return n;
}

// One sale line as the changes need it; producto is text because it is bound as the product Id
// when the stock is updated.
struct Linea {
    qint64 id = 0;
    QString producto;
    double cantidad = 0;
    Money precio;
    Money costo;
};

QList<Linea> leerLineas(const QSqlDatabase& db, qint64 folio) {
    // Reads the note's lines in Id order; an empty list is possible, and then the later stock and
    // return loops do nothing.
    Query q(db, QStringLiteral("SELECT Id, Producto, Cantidad, Precio, Costo FROM tblctrl_kardexventas "
                               "WHERE Saldo = :folio ORDER BY Id") +
                    vt::db::Dialect(db).forUpdate());
    q.bind(QStringLiteral("folio"), folio).exec();
    QList<Linea> lineas;
    while (q.next())
        lineas.append({q.integer(QStringLiteral("Id")), q.text(QStringLiteral("Producto")),
                       q.real(QStringLiteral("Cantidad")), q.money(QStringLiteral("Precio")),
                       q.money(QStringLiteral("Costo"))});
    q.finish();
    return lineas;
}

// Adds to the stock in place, so concurrent sales and returns on one product accumulate instead of
// overwriting each other; a producto with no catalogue row updates nothing, and that goes
// unchecked.
void sumarExistencia(const QSqlDatabase& db, const QString& producto, double cantidad) {
    Query(db,
          QStringLiteral("UPDATE tblcat_productos SET Existencia = Existencia + :cantidad WHERE Id = :id"))
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("id"), producto)
        .exec();
}

// Gives each line's quantity back to its product, in the order of the products' Ids.
void devolverExistencias(const QSqlDatabase& db, QList<Linea> lineas) {
    // The list is taken by value, so sorting it leaves the caller's list in note order;
    // devolucionTotal reuses that list for its return records.
    std::stable_sort(lineas.begin(), lineas.end(),
                     [](const Linea& a, const Linea& b) { return a.producto < b.producto; });
    for (const Linea& l : std::as_const(lineas))
        sumarExistencia(db, l.producto, l.cantidad);
}

// Copies the note to the cancellation tables and deletes it with its receivable.
// The header is deleted last and must still be there: a note cancelled at the
// same moment elsewhere undoes this whole operation.
void pasarACancelaciones(const QSqlDatabase& db, qint64 folio, int usuario, const QDateTime& ahora) {
    // The copies select from the live rows, so they must run before the deletes below; the header
    // copy appends the cancellation moment and user after its listed columns.
    Query(db, QStringLiteral("INSERT INTO tblctrl_kardexventasCancelaciones (") + kColumnasLinea +
                  QStringLiteral(") SELECT ") + kColumnasLinea +
                  QStringLiteral(" FROM tblctrl_kardexventas WHERE Saldo = :folio"))
        .bind(QStringLiteral("folio"), folio)
        .exec();
    Query(db, QStringLiteral("INSERT INTO tblctrl_saldosventascancelaciones (") + kColumnasNota +
                  QStringLiteral(", FechaCancelacion, UsuarioCancelacion) SELECT ") + kColumnasNota +
                  QStringLiteral(", :fecha, :usuario FROM tblctrl_saldosventas WHERE Id = :folio"))
        .bind(QStringLiteral("fecha"), ahora)
        .bind(QStringLiteral("usuario"), usuario)
        .bind(QStringLiteral("folio"), folio)
        .exec();
    Query(db, QStringLiteral("DELETE FROM tblctrl_kardexventas WHERE Saldo = :folio"))
        .bind(QStringLiteral("folio"), folio)
        .exec();
    // A note without a receivable row deletes nothing here, and that is not checked.
    Query(db, QStringLiteral("DELETE FROM tblctrl_credito WHERE Documento = :folio"))
        .bind(QStringLiteral("folio"), folio)
        .exec();
    Query borrar(db, QStringLiteral("DELETE FROM tblctrl_saldosventas WHERE Id = :folio"));
    borrar.bind(QStringLiteral("folio"), folio).exec();
    // Only the header delete is checked; any count other than one throws before the caller
    // commits.
    if (borrar.rowsAffected() != 1)
        throw vt::BusinessError(QStringLiteral("La nota ") + QString::number(folio) +
                                QStringLiteral(" ya no existe."));
}

// Runs after the commit; only vt::DbError is caught and logged, so any other exception still
// reaches the caller although the note change is written.
void instantanea(const QSqlDatabase& db, qint64 folio) {
    // The note is already changed whatever happens to the snapshot.
    try {
        core::saveMercancias(db);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "merchandise snapshot after note" << folio << e.text();
    }
}

} // namespace

namespace {
// Ends with a space so listaNotas can append WHERE and ORDER BY directly; the LEFT JOINs keep a
// note whose customer or user row is missing, with a null name.
const QString kSelectNotas = QStringLiteral(
    "SELECT s.Id, s.Fecha, s.Cliente, s.Total, s.Subtotal, s.TotalIVA, s.Usuario, s.Credito, s.Tipo, "
    "s.Efectivo, s.Tarjeta, s.Cheque, s.EfectivoPagado, s.Cambio, s.Vendedor, s.Factura, "
    "s.FechaFactura, s.ClienteFactura, s.Iva, s.TipoIVA, s.NoDocumento, "
    "CASE WHEN s.Credito <> 0 THEN 'Sí' ELSE 'No' END AS Cred, c.Nombre AS NomCliente, "
    "u.Nombre AS NomUsuario "
    "FROM tblctrl_saldosventas s "
    "LEFT JOIN tblcat_clientes c ON c.Id = s.Cliente "
    "LEFT JOIN tblcat_usuarios u ON u.Id = s.Usuario ");
} // namespace

// The :folio binding is added only when the WHERE clause is, so statement and bindings always
// match; with a folio there is at most one row. The executed query is moved out for the caller to
// iterate.
QSqlQuery listaNotas(const QSqlDatabase& db, std::optional<qint64> folio) {
    QString sql = kSelectNotas;
    if (folio)
        sql += QStringLiteral("WHERE s.Id = :folio ");
    sql += QStringLiteral("ORDER BY s.Fecha DESC, s.Id DESC");
    Query q(db, sql);
    if (folio)
        q.bind(QStringLiteral("folio"), *folio);
    q.exec();
    return std::move(q.raw());
}

// Runs no query itself: it hands the select, the optional filter with its value, and the sort keys
// to the paging code. Id after Fecha breaks ties between notes of the same moment, so each note
// has one place in the order.
vt::db::ListaPaginada notasPaginadas(std::optional<qint64> folio) {
    vt::db::ListaPaginada l;
    l.select = kSelectNotas;
    if (folio) {
        l.donde = QStringLiteral("s.Id = :folio");
        l.valores = {{QStringLiteral("folio"), *folio}};
    }
    l.claves = {{QStringLiteral("s.Fecha"), QStringLiteral("Fecha")},
                {QStringLiteral("s.Id"), QStringLiteral("Id")}};
    return l;
}

QSqlQuery lineasNota(const QSqlDatabase& db, qint64 folio) {
    // Importe is Cantidad × Precio rounded to a whole value and cast to BIGINT, so a fractional
    // quantity still yields an integer amount; the LEFT JOINs keep a line whose product, brand or
    // model row is gone, with null catalogue columns.
    Query q(db,
            QStringLiteral("SELECT a.Id, a.Saldo, a.Producto, a.Nombre, a.Cantidad, a.Precio, a.PrecioSIVA, "
                           "a.Costo, a.Fecha, "
                           "CAST(ROUND(a.Cantidad * a.Precio) AS BIGINT) AS Importe, p.Parte AS Parte, "
                           "ma.Marca AS Marca, mo.Modelo AS Modelo, p.Ano AS Ano, mp.Marca AS MarcaProducto, "
                           "p.CodigoParte AS CodigoParte, p.CodigoOriginal AS CodigoOriginal, "
                           "p.CodigoDeBarras AS CodigoDeBarras "
                           // The catalogue's tables themselves, as view_productos joins them: the
                           // view on the right of an outer join is built whole for every note.
                           "FROM tblctrl_kardexventas a LEFT JOIN tblcat_productos p ON p.Id = a.Producto "
                           "LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca "
                           "LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo "
                           "LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto "
                           "WHERE a.Saldo = :folio ORDER BY a.Id"));
    q.bind(QStringLiteral("folio"), folio).exec();
    return std::move(q.raw());
}

// leerNota's result is unused: the call locks the header and throws if the note is gone. Stock is
// returned from the lines read here before pasarACancelaciones deletes them. The inner scope ends
// tx, so the snapshot runs outside the transaction.
void cancelarVenta(const QSqlDatabase& db, qint64 folio, int usuario) {
    {
        vt::db::Transaction tx(db);
        leerNota(db, folio);
        devolverExistencias(db, leerLineas(db, folio));
        pasarACancelaciones(db, folio, usuario, vt::clock::now());
        tx.commit();
    }
    instantanea(db, folio);
}

// One payment row in tblctrl_kardexcredito is enough to answer true; a folio with no rows,
// including one that never existed, answers false.
bool notaConPagos(const QSqlDatabase& db, qint64 folio) {
    return Query(db, QStringLiteral("SELECT COUNT(*) FROM tblctrl_kardexcredito WHERE Documento = :folio"))
               .bind(QStringLiteral("folio"), folio)
               .scalar()
               .toLongLong() > 0;
}

qint64 devolverProducto(const QSqlDatabase& db, qint64 folio, qint64 linea, double cantidad, int usuario) {
    vt::db::Transaction tx(db);
    const QDateTime ahora = vt::clock::now();
    // ahora is taken once, so the return record and the copied line carry the same moment.
    const Nota nota = leerNota(db, folio);

    // The line is found only when it belongs to this note, so a line Id from another note is
    // refused as missing.
    Query l(db, QStringLiteral("SELECT Producto, Nombre, Cantidad, Precio, Costo, Fecha, Cancelado, Credito, "
                               "Usuario FROM tblctrl_kardexventas WHERE Id = :linea AND Saldo = :folio") +
                    vt::db::Dialect(db).forUpdate());
    l.bind(QStringLiteral("linea"), linea).bind(QStringLiteral("folio"), folio).exec();
    if (!l.next())
        throw vt::BusinessError(QStringLiteral("La partida ya no existe en la nota ") +
                                QString::number(folio) + QStringLiteral("."));
    const QString producto = l.text(QStringLiteral("Producto"));
    const QString nombre = l.text(QStringLiteral("Nombre"));
    const double vendida = l.real(QStringLiteral("Cantidad"));
    const Money precio = l.money(QStringLiteral("Precio"));
    const Money costo = l.money(QStringLiteral("Costo"));
    const QDateTime fechaLinea = l.dateTime(QStringLiteral("Fecha"));
    const bool cancelado = l.flag(QStringLiteral("Cancelado"));
    const bool creditoLinea = l.flag(QStringLiteral("Credito"));
    const qint64 usuarioLinea = l.integer(QStringLiteral("Usuario"));
    l.finish();

    // The order of checks decides the message: more than sold comes first; then zero, negative and
    // NaN all fail cantidad > 0. Nothing has been written yet.
    if (cantidad > vendida)
        throw vt::BusinessError(textoExcedeCantidad);
    // A negative quantity would add to the note and take stock away.
    if (!(cantidad > 0))
        throw vt::BusinessError(QStringLiteral("La cantidad a devolver debe ser mayor que cero."));
    // The line count spots the last line: with one line of 3 units, returning 3 is refused with
    // textoDevuelveToda, while returning 2 goes on.
    const qint64 lineas =
        Query(db, QStringLiteral("SELECT COUNT(*) FROM tblctrl_kardexventas WHERE Saldo = :f"))
            .bind(QStringLiteral("f"), folio)
            .scalar()
            .toLongLong();
    const bool todaLaLinea = cantidad == vendida;
    if (lineas == 1 && todaLaLinea)
        throw vt::BusinessError(textoDevuelveToda);

    // What goes back to the customer, in cents: the note, its cash and its
    // receivable stay in cents, as the sale wrote them.
    const Money importe = precio.times(cantidad, 2);
    if (nota.credito) {
        // The guard Saldo >= :m makes the update touch no row when the open balance is smaller,
        // for example 30.00 against a return of 37.50, or when the note has no receivable row;
        // both end in textoExcedeSaldo.
        Query c(db, QStringLiteral("UPDATE tblctrl_credito SET Cantidad = Cantidad - :m, Saldo = Saldo - :m "
                                   "WHERE Documento = :folio AND Saldo >= :m"));
        c.bind(QStringLiteral("m"), importe).bind(QStringLiteral("folio"), folio).exec();
        if (c.rowsAffected() < 1)
            throw vt::BusinessError(textoExcedeSaldo);
        // The status tells the debt that is left, not the one before the return.
        Query r(db,
                QStringLiteral("SELECT Id, Cantidad, Saldo FROM tblctrl_credito WHERE Documento = :folio"));
        r.bind(QStringLiteral("folio"), folio).exec();
        QList<std::pair<qint64, QString>> estados;
        while (r.next()) {
            const Money saldo = r.money(QStringLiteral("Saldo"));
            estados.append(
                {r.integer(QStringLiteral("Id")), statusCredito(r.money(QStringLiteral("Cantidad")), saldo)});
        }
        r.finish();
        for (const auto& [id, status] : std::as_const(estados))
            Query(db, QStringLiteral("UPDATE tblctrl_credito SET Status = :status, Pagado = CASE WHEN Saldo "
                                     "<= 0 THEN 1 ELSE 0 END WHERE Id = :id"))
                .bind(QStringLiteral("status"), status)
                .bind(QStringLiteral("id"), id)
                .exec();
        // On a credit note only Total drops; the cash column is lowered only for a cash note,
        // below.
        Query(db, QStringLiteral("UPDATE tblctrl_saldosventas SET Total = Total - :m WHERE Id = :folio"))
            .bind(QStringLiteral("m"), importe)
            .bind(QStringLiteral("folio"), folio)
            .exec();
    } else {
        Query(db,
              QStringLiteral("UPDATE tblctrl_saldosventas SET Total = Total - :m, Efectivo = Efectivo - :m "
                             "WHERE Id = :folio"))
            .bind(QStringLiteral("m"), importe)
            .bind(QStringLiteral("folio"), folio)
            .exec();
    }
    // The product's stock rises by the exact returned quantity, fractions included.
    sumarExistencia(db, producto, cantidad);

    // The product's codes are copied into the return record as they are now; a product missing
    // from the catalogue leaves them empty and does not stop the return.
    Query p(db, QStringLiteral("SELECT CodigoParte, CodigoOriginal, CodigoDeBarras FROM tblcat_productos "
                               "WHERE Id = :id"));
    p.bind(QStringLiteral("id"), producto).exec();
    const bool hay = p.next();
    const QString codigoParte = hay ? p.text(QStringLiteral("CodigoParte")) : QString();
    const QString codigoOriginal = hay ? p.text(QStringLiteral("CodigoOriginal")) : QString();
    const QString codigoBarras = hay ? p.text(QStringLiteral("CodigoDeBarras")) : QString();
    p.finish();

    // The record keeps the quantity as a whole number, halves to the even one.
    const qint64 devolucion =
        Query(db, QStringLiteral(
                      "INSERT INTO tblctrl_kardexdevoluciones (Fecha, FechaNota, Producto, Cantidad, "
                      "Precio, Costo, Total, CodigoParte, CodigoOriginal, CodigodeBarras, Documento, "
                      "Usuario) VALUES (:fecha, :fechaNota, :producto, :cantidad, :precio, :costo, :total, "
                      ":cp, :co, :cb, :folio, :usuario) RETURNING Id"))
            .bind(QStringLiteral("fecha"), ahora)
            .bind(QStringLiteral("folio"), folio)
            .bind(QStringLiteral("fechaNota"), nota.fecha)
            .bind(QStringLiteral("producto"), producto)
            .bind(QStringLiteral("cantidad"), std::nearbyint(cantidad))
            .bind(QStringLiteral("precio"), precio)
            .bind(QStringLiteral("costo"), costo)
            .bind(QStringLiteral("total"), importe)
            .bind(QStringLiteral("cp"), codigoParte)
            .bind(QStringLiteral("co"), codigoOriginal)
            .bind(QStringLiteral("cb"), codigoBarras)
            .bind(QStringLiteral("usuario"), usuario)
            .insertReturningId();

    // A partial return copies the line under its own Id with only the returned quantity and the
    // return moment, then lowers the live line; the guard Cantidad >= :q throws if the quantity no
    // longer covers the request.
    if (!todaLaLinea) {
        Query(db,
              QStringLiteral("INSERT INTO tblctrl_kardexventasdevoluciones (Id, Producto, Cantidad, Precio, "
                             "Costo, Fecha, Cancelado, Saldo, Credito, Nombre, Usuario, FechaDevolucion) "
                             "VALUES (:id, :producto, :cantidad, :precio, :costo, :fecha, :cancelado, "
                             ":saldo, :credito, :nombre, :usuario, :devolucion)"))
            .bind(QStringLiteral("id"), linea)
            .bind(QStringLiteral("producto"), producto)
            .bind(QStringLiteral("cantidad"), cantidad)
            .bind(QStringLiteral("precio"), precio)
            .bind(QStringLiteral("costo"), costo)
            .bind(QStringLiteral("fecha"), fechaLinea)
            .bind(QStringLiteral("cancelado"), cancelado)
            .bind(QStringLiteral("saldo"), folio)
            .bind(QStringLiteral("credito"), creditoLinea)
            .bind(QStringLiteral("nombre"), nombre)
            .bind(QStringLiteral("usuario"), usuarioLinea)
            .bind(QStringLiteral("devolucion"), ahora)
            .exec();
        Query menos(db, QStringLiteral("UPDATE tblctrl_kardexventas SET Cantidad = Cantidad - :q "
                                       "WHERE Id = :linea AND Cantidad >= :q"));
        menos.bind(QStringLiteral("q"), cantidad).bind(QStringLiteral("linea"), linea).exec();
        if (menos.rowsAffected() != 1)
            throw vt::BusinessError(textoExcedeCantidad);
    } else {
        // A whole line is copied with every listed column plus the return moment, then deleted
        // only while its quantity still equals the one returned; any other count throws before
        // commit.
        Query(db, QStringLiteral("INSERT INTO tblctrl_kardexventasdevoluciones (") + kColumnasLinea +
                      QStringLiteral(", FechaDevolucion) SELECT ") + kColumnasLinea +
                      QStringLiteral(", :devolucion FROM tblctrl_kardexventas WHERE Id = :linea"))
            .bind(QStringLiteral("devolucion"), ahora)
            .bind(QStringLiteral("linea"), linea)
            .exec();
        Query borrar(db,
                     QStringLiteral("DELETE FROM tblctrl_kardexventas WHERE Id = :linea AND Cantidad = :q"));
        borrar.bind(QStringLiteral("linea"), linea).bind(QStringLiteral("q"), cantidad).exec();
        if (borrar.rowsAffected() != 1)
            throw vt::BusinessError(textoExcedeCantidad);
    }
    // The returned Id comes from the RETURNING clause of the return record insert above.
    tx.commit();
    return devolucion;
}

void devolucionTotal(const QSqlDatabase& db, qint64 folio, int usuario) {
    {
        vt::db::Transaction tx(db);
        const QDateTime ahora = vt::clock::now();
        // One moment, taken before any write, stamps every return record and the cancellation.
        const Nota nota = leerNota(db, folio);
        if (nota.credito) {
            // The receivable is held before its payments are counted: a payment
            // that comes meanwhile waits, and then finds the note gone.
            Query(db, QStringLiteral("SELECT Id FROM tblctrl_credito WHERE Documento = :folio") +
                          vt::db::Dialect(db).forUpdate())
                .bind(QStringLiteral("folio"), folio)
                .exec()
                .finish();
            // Payments block only a credit note; a cash note skips both the receivable lock and
            // this check.
            if (notaConPagos(db, folio))
                throw vt::BusinessError(textoNotaConPagos);
        }
        // Stock goes back for every line and the return records are written before
        // pasarACancelaciones deletes the lines. Each record keeps the quantity as sold, with no
        // Total or product codes.
        const QList<Linea> lineas = leerLineas(db, folio);
        devolverExistencias(db, lineas);
        for (const Linea& l : lineas) {
            Query(db,
                  QStringLiteral("INSERT INTO tblctrl_kardexdevoluciones (Fecha, FechaNota, Producto, "
                                 "Cantidad, Precio, Costo, Usuario, Documento) VALUES (:fecha, :fechaNota, "
                                 ":producto, :cantidad, :precio, :costo, :usuario, :folio)"))
                .bind(QStringLiteral("fecha"), ahora)
                .bind(QStringLiteral("folio"), folio)
                .bind(QStringLiteral("fechaNota"), nota.fecha)
                .bind(QStringLiteral("producto"), l.producto)
                .bind(QStringLiteral("cantidad"), l.cantidad)
                .bind(QStringLiteral("precio"), l.precio)
                .bind(QStringLiteral("costo"), l.costo)
                .bind(QStringLiteral("usuario"), usuario)
                .exec();
        }
        // The same ahora and usuario are reused, so the cancelled header's FechaCancelacion
        // matches the return records' Fecha.
        pasarACancelaciones(db, folio, usuario, ahora);
        tx.commit();
    }
    instantanea(db, folio);
}

// Rows come back in Id order whatever the order of ids; an Id listed twice yields its row once,
// since IN matches each row once.
QSqlQuery devolucionesRegistradas(const QSqlDatabase& db, const QList<qint64>& ids) {
    // One bound parameter per Id.
    QStringList marcas;
    for (int i = 0; i < ids.size(); ++i)
        marcas << QStringLiteral(":id%1").arg(i);
    // For example, ids {7, 9} build IN (:id0, :id1), bound to 7 and 9. An empty list builds IN
    // (NULL), which matches no row, so the result is empty instead of a syntax error.
    if (marcas.isEmpty())
        marcas << QStringLiteral("NULL");
    Query q(db,
            QStringLiteral("SELECT d.Id, d.Fecha, d.FechaNota, d.Producto, d.Cantidad, d.Precio, d.Costo, "
                           "d.Total, d.CodigoParte, d.CodigoOriginal, d.CodigodeBarras, d.Usuario, "
                           "d.Documento, p.Parte AS Parte FROM tblctrl_kardexdevoluciones d "
                           "LEFT JOIN tblcat_productos p ON p.Id = d.Producto WHERE d.Id IN (") +
                marcas.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY d.Id"));
    for (int i = 0; i < ids.size(); ++i)
        q.bind(QStringLiteral("id%1").arg(i), ids[i]);
    q.exec();
    return std::move(q.raw());
}

namespace {
// Adds the company view's columns as read, under the dataset name the calling report expects.
void datosEmpresa(vt::report::Report& r, const QSqlDatabase& db, const QString& nombre) {
    vt::db::Query empresa(db, QStringLiteral("SELECT * FROM View_App_Datos"));
    empresa.exec();
    r.addDataset(std::make_shared<vt::report::SqlDataset>(nombre, empresa.raw()));
}
} // namespace

// Precio, Costo and Importe are passed as the money columns of the return ticket's dataset.
void datosDevolucion(vt::report::Report& r, const QSqlDatabase& db, qint64 folio) {
    QSqlQuery lineas = lineasNota(db, folio);
    r.addDataset(std::make_shared<vt::report::SqlDataset>(
        QStringLiteral("DSDevoluciones"), lineas,
        QStringList{QStringLiteral("Precio"), QStringLiteral("Costo"), QStringLiteral("Importe")}));
    datosEmpresa(r, db, QStringLiteral("DSDatosEmpresa"));
}

// Here Total takes Importe's place among the money columns, because each recorded return carries
// its own amount.
void datosComprobanteDevoluciones(vt::report::Report& r, const QSqlDatabase& db, const QList<qint64>& ids) {
    QSqlQuery fdata = devolucionesRegistradas(db, ids);
    r.addDataset(std::make_shared<vt::report::SqlDataset>(
        QStringLiteral("Fdata"), fdata,
        QStringList{QStringLiteral("Precio"), QStringLiteral("Costo"), QStringLiteral("Total")}));
    datosEmpresa(r, db, QStringLiteral("FdatosCancelaciones"));
}

} // namespace sales
