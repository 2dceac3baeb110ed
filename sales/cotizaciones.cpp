/*
 * Saves, lists, reopens, deletes and prints sales quotations. A quotation is a header row in
 * tblctrl_saldoscotizaciones plus line rows in tblctrl_kardexcotizaciones, linked by Saldo =
 * header Id. Saving and deleting touch both tables inside one transaction. abrirCotizacion turns
 * stored lines back into LineaTicket values for an empty Ticket. datosCotizacion builds the
 * printed datasets from the Ticket in memory, plus catalogue, customer and company rows.
 */
#include "sales/cotizaciones.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "sales/num_letra.h"

#include <QSqlRecord>

#include <memory>
#include <utility>

using vt::Money;
using vt::db::Query;
using vt::report::SqlDataset;
using vt::report::TableDataset;

namespace sales {

// Shared by guardarCotizacion and datosCotizacion, which both refuse a ticket whose total is zero
// or less.
const QString sinProductosEnVentas =
    QStringLiteral("No hay productos seleccionados en la pantalla de ventas, gracias");

QString CotizacionGuardada::texto() const {
    return nombre + QStringLiteral(" - ") + fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + u' ' +
           cliente;
}

// With cuantas 0 no LIMIT is added and desde is ignored, so every quotation is returned. The Id
// tie-breaker keeps quotations saved in the same instant in a fixed order, so consecutive pages
// neither repeat nor skip one.
QList<CotizacionGuardada> cotizaciones(const QSqlDatabase& db, int desde, int cuantas) {
    Query q(db, QStringLiteral("SELECT s.Id, s.Nombre, s.Fecha, c.Nombre AS NomCliente "
                               "FROM tblctrl_saldoscotizaciones s "
                               "LEFT JOIN tblcat_clientes c ON c.Id = s.Cliente "
                               "ORDER BY s.Fecha DESC, s.Id DESC") +
                    (cuantas > 0 ? QStringLiteral(" LIMIT :cuantas OFFSET :desde") : QString()));
    if (cuantas > 0)
        q.bind(QStringLiteral("cuantas"), cuantas).bind(QStringLiteral("desde"), desde);
    q.exec();
    QList<CotizacionGuardada> r;
    while (q.next())
        r.append({q.value(0).toLongLong(), q.value(1).toString(), vt::db::fromDbValue(q.value(2)),
                  q.value(3).toString()});
    return r;
}

qint64 guardarCotizacion(const QSqlDatabase& db, const Ticket& ticket, const QString& nombre,
                         qint64 cliente) {
    // Both checks run before the transaction opens, so a rejected ticket or name writes nothing.
    if (ticket.total() <= Money())
        throw vt::BusinessError(sinProductosEnVentas);
    if (nombre.trimmed().isEmpty())
        throw vt::BusinessError(QStringLiteral("Por favor introduce un nombre, gracias"));
    // One timestamp serves the header and every line, so they all carry the same Fecha.
    const QDateTime ahora = vt::clock::now();

    vt::db::Transaction tx(db);
    Query h(db, QStringLiteral("INSERT INTO tblctrl_saldoscotizaciones (Fecha, Cliente, Total, Nombre) "
                               "VALUES (:fecha, :cliente, :total, :nombre) RETURNING Id"));
    h.bind(QStringLiteral("fecha"), ahora)
        .bind(QStringLiteral("cliente"), cliente)
        .bind(QStringLiteral("total"), ticket.total())
        .bind(QStringLiteral("nombre"), nombre);
    // The new header Id becomes each line's Saldo. finish releases the header insert before the
    // line statement is prepared.
    const qint64 id = h.insertReturningId();
    h.finish();

    // One prepared insert is reused for every line; each bind replaces the previous line's value
    // before exec.
    Query linea(db, QStringLiteral("INSERT INTO tblctrl_kardexcotizaciones (Saldo, Producto, Cantidad, "
                                   "Precio, Costo, Fecha, Nombre) VALUES (:saldo, :producto, :cantidad, "
                                   ":precio, :costo, :fecha, :nombre)"));
    for (const LineaTicket& l : ticket.lineas())
        linea.bind(QStringLiteral("saldo"), id)
            .bind(QStringLiteral("producto"), l.producto)
            .bind(QStringLiteral("cantidad"), l.cantidad)
            .bind(QStringLiteral("precio"), l.precio)
            .bind(QStringLiteral("costo"), l.costo)
            .bind(QStringLiteral("fecha"), ahora)
            .bind(QStringLiteral("nombre"), l.nombre)
            .exec();
    linea.finish();
    // Only reaching commit makes the header and lines permanent; an exception from any insert
    // means commit is never called.
    tx.commit();
    return id;
}

void abrirCotizacion(const QSqlDatabase& db, qint64 id, Ticket& ticket, const Ajustes& ajustes) {
    // The ticket total must be exactly zero, so stored lines are never mixed with ones already on
    // screen.
    if (ticket.total() != Money())
        throw vt::BusinessError(QStringLiteral("Hay productos pendientes en la pantalla de ventas, por favor "
                                               "retiralos antes de abrir una cotización, gracias"));
    // LEFT JOINs keep a line whose product has left the catalogue; its make, model, years and
    // codes then read empty.
    Query q(db,
            QStringLiteral("SELECT k.Producto, k.Cantidad, k.Precio, k.Costo, k.Nombre, b.marca, b.modelo, "
                           "b.ano, b.codigoparte, b.CodigoDeBarras, p.IVA AS exento "
                           "FROM tblctrl_kardexcotizaciones k "
                           "LEFT JOIN view_productos b ON b.id = k.Producto "
                           "LEFT JOIN tblcat_productos p ON p.Id = k.Producto "
                           "WHERE k.Saldo = :id ORDER BY k.Id"));
    q.bind(QStringLiteral("id"), id).exec();
    QList<LineaTicket> lineas;
    while (q.next()) {
        LineaTicket l;
        l.producto = q.text(QStringLiteral("Producto"));
        l.cantidad = q.real(QStringLiteral("Cantidad"));
        l.cantidadTexto = QString::number(l.cantidad);
        l.nombre = q.text(QStringLiteral("Nombre"));
        l.marca = q.text(QStringLiteral("marca"));
        l.modelo = q.text(QStringLiteral("modelo"));
        l.ano = q.text(QStringLiteral("ano"));
        l.precio = q.money(QStringLiteral("Precio"));
        l.conImpuestos = ajustes.impuestosDesdeVentas;
        // The rate applies only in tax mode and when the product's IVA flag is unset; otherwise
        // the line carries rate 0.
        l.tasaIva = ajustes.impuestosDesdeVentas && !q.flag(QStringLiteral("exento")) ? ajustes.iva : 0;
        // Called after price, tax mode and rate are set; the cost is assigned afterwards.
        l.calcularImportes();
        l.costo = q.money(QStringLiteral("Costo"));
        // The stored quotation holds no stock figure, so the line is marked as having no known
        // existence.
        l.existenciaConocida = false;
        l.codigoParte = q.text(QStringLiteral("codigoparte"));
        l.codigoDeBarras = q.text(QStringLiteral("CodigoDeBarras"));
        lineas.append(l);
    }
    q.finish();
    // All lines are handed over in one call, in stored k.Id order, after the query has finished.
    ticket.agregarLineas(lineas);
}

void borrarCotizacion(const QSqlDatabase& db, qint64 id) {
    // The header and its lines are deleted in the same transaction, so a failure before commit
    // keeps both.
    vt::db::Transaction tx(db);
    Query(db, QStringLiteral("DELETE FROM tblctrl_saldoscotizaciones WHERE Id = :id"))
        .bind(QStringLiteral("id"), id)
        .exec();
    Query(db, QStringLiteral("DELETE FROM tblctrl_kardexcotizaciones WHERE Saldo = :id"))
        .bind(QStringLiteral("id"), id)
        .exec();
    tx.commit();
}

QString nombreDeUsuario(const QSqlDatabase& db, qint64 id) {
    return Query(db, QStringLiteral("SELECT Nombre FROM tblcat_usuarios WHERE Id = :id"))
        .bind(QStringLiteral("id"), id)
        .scalar()
        .toString();
}

void datosCotizacion(vt::report::Report& r, const QSqlDatabase& db, const Ticket& ticket,
                     const DatosImpresionCotizacion& datos) {
    if (ticket.total() <= Money())
        throw vt::BusinessError(sinProductosEnVentas);
    const QDateTime ahora = vt::clock::now();
    const QVariant pago = 0.10; // a quotation has no payment
    const QVariant sinImpuesto = 0.0001;

    // The printed line's own columns, then the product's catalogue columns.
    QStringList columnas{
        QStringLiteral("Id"),          QStringLiteral("Producto"),       QStringLiteral("Cantidad"),
        QStringLiteral("Nombre"),      QStringLiteral("Precio"),         QStringLiteral("Fecha"),
        QStringLiteral("Costo"),       QStringLiteral("Cancelado"),      QStringLiteral("Saldo"),
        QStringLiteral("Factura"),     QStringLiteral("subtotal"),       QStringLiteral("NomUsuario"),
        QStringLiteral("NomVendedor"), QStringLiteral("PagoEfectivo"),   QStringLiteral("PagoTarjeta"),
        QStringLiteral("PagoCheque"),  QStringLiteral("EfectivoPagado"), QStringLiteral("Cambio"),
        QStringLiteral("precioSIVA"),  QStringLiteral("TotalIVA")};
    // The check is case-blind, so a catalogue column that differs from an own column only in case
    // is not added twice.
    const auto tiene = [&columnas](const QString& c) { return columnas.contains(c, Qt::CaseInsensitive); };

    // Prepared once and run again for each ticket line.
    Query producto(db, QStringLiteral("SELECT b.*, p.IVA AS exento_producto FROM tblcat_productos p "
                                      "JOIN view_productos b ON b.id = p.Id WHERE p.Id = :id"));
    // The catalogue columns, by their place in the view's record.
    QList<int> deCatalogo;
    QList<QVariantList> filas;
    int n = 0;
    for (const LineaTicket& l : ticket.lineas()) {
        producto.bind(QStringLiteral("id"), l.producto).exec();
        const bool hay = producto.next();
        const QSqlRecord rec = producto.raw().record();
        // The catalogue columns and their positions come from the first line's record only. The
        // query text never changes, so the same positions fit every later line.
        if (n == 0) {
            for (int i = 0; i < rec.count(); ++i) {
                const QString c = rec.fieldName(i);
                if (c.compare(u"exento_producto", Qt::CaseInsensitive) != 0 && !tiene(c)) {
                    columnas << c;
                    deCatalogo << i;
                }
            }
        }
        // A product missing from the catalogue counts as not exempt.
        const bool exento = hay && rec.value(QStringLiteral("exento_producto")).toLongLong() != 0;
        Money precio = l.precio;
        // In tax mode the printed price includes tax for a taxed product; the line's own precio is
        // left unchanged.
        if (datos.ajustes.impuestosDesdeVentas && !exento)
            precio = precio + precio.percentOf(datos.ajustes.iva);

        // Twenty values in the order of the twenty own columns above. Id is the 1-based line
        // number, and Costo, Saldo and Factura are left empty.
        QVariantList fila{++n, l.producto, l.cantidad, l.nombre, QVariant::fromValue(precio), ahora,
                          QVariant(), 0, QVariant(), QVariant(),
                          // What the line adds to the total, in cents, so that the
                          // printed lines add up to the printed total.
                          QVariant::fromValue(l.totalConIva()), datos.usuarioNombre, QString(), pago, pago,
                          pago, pago, pago, sinImpuesto, sinImpuesto};
        for (int i : std::as_const(deCatalogo)) {
            // A line whose product is missing gets an empty value in every catalogue column, so
            // all rows keep the same width.
            QVariant v = hay ? rec.value(i) : QVariant();
            // Prices 3 to 5 are currency columns.
            const QString c = rec.fieldName(i);
            if (hay && (c.compare(u"precio3", Qt::CaseInsensitive) == 0 ||
                        c.compare(u"precio4", Qt::CaseInsensitive) == 0 ||
                        c.compare(u"precio5", Qt::CaseInsensitive) == 0))
                v = QVariant::fromValue(Money::fromUnits(v.toLongLong()));
            fila << v;
        }
        filas << fila;
    }
    producto.finish();
    r.addDataset(std::make_shared<TableDataset>(QStringLiteral("DSQTicket"), columnas, filas));

    Query clientes(db, QStringLiteral("SELECT * FROM tblcat_clientes WHERE Id = :cliente"));
    clientes.bind(QStringLiteral("cliente"), datos.clienteDescuento).exec();
    r.addDataset(std::make_shared<SqlDataset>(QStringLiteral("DSQClientes"), clientes.raw(),
                                              QStringList{QStringLiteral("LimiteCredito")}));

    Query empresa(db, QStringLiteral("SELECT * FROM View_App_Datos"));
    empresa.exec();
    r.addDataset(std::make_shared<SqlDataset>(QStringLiteral("DSDatosEmpresa"), empresa.raw()));

    // The amount legend is built from the ticket total rounded to two decimals.
    r.setVariable(QStringLiteral("letra"), LetraImporte(ticket.total().rounded(2)));
}

} // namespace sales
