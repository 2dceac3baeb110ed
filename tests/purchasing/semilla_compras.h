/*
 * Inserts fixed rows straight into the purchasing tables and reads values back, so tests start
 * from a known state without calling the purchasing code. compra() writes a posted purchase as
 * linked rows: a header, one kardex row per line pointing at the header's Id, and on credit a
 * payable whose Compra column holds the same Id. dinero and contar run a caller's SQL and read one
 * scalar. soloLectura swaps a table for a view so that later writes fail.
 */
#pragma once

// Rows the purchasing tests start from: suppliers, products and posted purchases.

#include "platform/db/query.h"
#include "platform/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace semilla {

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

// Only Nombre is set, so every other supplier column keeps its default; the new Id comes back
// through RETURNING.
inline qint64 proveedor(const QSqlDatabase& db, const QString& nombre) {
    return Query(db, u"INSERT INTO tblcat_proveedores (Nombre) VALUES (:n) RETURNING Id"_s)
        .bind(u"n"_s, nombre)
        .insertReturningId();
}

// Parte, CodigoParte and CodigoDeBarras are derived from id: for A1 they are Balata A1, CP-A1
// (unless codigoParte is given) and 750A1.
inline void producto(const QSqlDatabase& db, const QString& id, double existencia, double costo1 = 116,
                     const QString& codigoParte = {}) {
    Query(db, u"INSERT INTO tblcat_productos (Id, Parte, Existencia, Costo1, CodigoParte, CodigoDeBarras) "
              "VALUES (:id, :parte, :e, :c, :cp, :cb)"_s)
        .bind(u"id"_s, id)
        .bind(u"parte"_s, u"Balata "_s + id)
        .bind(u"e"_s, existencia)
        .bind(u"c"_s, costo1)
        .bind(u"cp"_s, codigoParte.isEmpty() ? u"CP-"_s + id : codigoParte)
        .bind(u"cb"_s, u"750"_s + id)
        .exec();
}

inline double existencia(const QSqlDatabase& db, const QString& id) {
    return Query(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .scalar()
        .toDouble();
}

struct Linea {
    QString producto;
    double cantidad;
    Money costo;
};

// Ids of what compra() wrote, so tests can find or change those rows afterwards.
struct Compra {
    qint64 id = 0;
    qint64 cuenta = 0; // its payable (credit only)
    QList<qint64> lineas;
};

// A posted purchase: header, lines and, on credit, its payable of `Total`.
inline Compra compra(const QSqlDatabase& db, qint64 prov, const QString& factura, const QList<Linea>& lineas,
                     bool credito, const QDateTime& fecha, const QDateTime& vence = {}) {
    // The total is the sum of cost × quantity, e.g. 2 × 100 plus 1 × 50 gives 250. It is stored as
    // Subtotal and Total with IVA and Descuento at 0, and on credit as the payable's Cantidad and
    // Saldo.
    Money total;
    for (const Linea& l : lineas)
        total += l.costo.times(l.cantidad);
    Compra c;
    c.id =
        Query(db,
              u"INSERT INTO tblctrl_saldoscompras (Fecha, Cliente, Usuario, Credito, Subtotal, IVA, Total, "
              "Descuento, Factura) VALUES (:f, :p, 1, :cr, :t, 0, :t2, 0, :fa) RETURNING Id"_s)
            .bind(u"f"_s, fecha)
            .bind(u"p"_s, prov)
            .bind(u"cr"_s, credito)
            .bind(u"t"_s, total)
            .bind(u"t2"_s, total)
            .bind(u"fa"_s, factura)
            .insertReturningId();
    // Each kardex row points back to the header through Saldo = c.id, so the header has to be
    // inserted first.
    for (const Linea& l : lineas)
        c.lineas
            << Query(db,
                     u"INSERT INTO tblctrl_kardexcompras (Producto, Cantidad, Costo, Precio, Fecha, Saldo, "
                     "Factura) VALUES (:p, :c, :co, :pr, :f, :s, :fa) RETURNING Id"_s)
                   .bind(u"p"_s, l.producto)
                   .bind(u"c"_s, l.cantidad)
                   .bind(u"co"_s, l.costo)
                   .bind(u"pr"_s, l.costo.times(l.cantidad))
                   .bind(u"f"_s, fecha)
                   .bind(u"s"_s, c.id)
                   .bind(u"fa"_s, factura)
                   .insertReturningId();
    // A cash purchase writes no payable and leaves cuenta at 0; a credit one starts unpaid for its
    // whole total, due on vence, or 30 days after fecha when vence is invalid.
    if (credito)
        c.cuenta =
            Query(db, u"INSERT INTO tblctrl_cuentasxpagar (Proveedor, Documento, Compra, Cantidad, Saldo, "
                      "Fecha, FechaVencimiento, Pagado, Status) VALUES (:p, :d, :c, :t, :t2, :f, :v, 0, "
                      "'Nota sin pago') RETURNING Id"_s)
                .bind(u"p"_s, prov)
                .bind(u"d"_s, factura)
                .bind(u"c"_s, c.id)
                .bind(u"t"_s, total)
                .bind(u"t2"_s, total)
                .bind(u"f"_s, fecha)
                .bind(u"v"_s, vence.isValid() ? vence : fecha.addDays(30))
                .insertReturningId();
    return c;
}

// sql must take an :id placeholder and return one integer of Money units, read back without
// conversion.
inline Money dinero(const QSqlDatabase& db, const QString& sql, qint64 id) {
    return Money::fromUnits(Query(db, sql).bind(u"id"_s, id).scalar().toLongLong());
}

inline qint64 contar(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toLongLong();
}

// Makes writes to a table fail from now on while reads still work: the table is
// renamed and a view that cannot be written takes its name.
inline void soloLectura(const QSqlDatabase& db, const QString& tabla) {
    QSqlQuery q(db);
    // The rows stay under the _x name. In PostgreSQL, DISTINCT keeps the view from being
    // automatically updatable; SQLite views take no writes without triggers. If either statement
    // fails, qFatal ends the run.
    if (!q.exec(u"ALTER TABLE %1 RENAME TO %1_x"_s.arg(tabla)) ||
        !q.exec(u"CREATE VIEW %1 AS SELECT DISTINCT * FROM %1_x"_s.arg(tabla)))
        qFatal("%s", qPrintable(q.lastError().text()));
}

} // namespace semilla
