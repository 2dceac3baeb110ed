/*
 * Writes sales notes straight into the sales tables and offers two readers: a row count by column
 * value and a money amount by folio. nota adds the note header, then one kardex line per item,
 * then, for a credit note only, a receivable for its total. The other helpers only read.
 */
#pragma once

// Sales notes written straight into the tables, for the after-sale tests.

#include "platform/db/query.h"
#include "platform/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

namespace postventafixture {

// One item of a note: precio is the unit price, which is multiplied by cantidad into the note's
// total.
struct LineaNota {
    QString producto;
    double cantidad;
    double precio;
    double precioSinIva = 0; // 0: the price
};

// Note `folio` of `lineas` (cost 70 each), dated 2024-03-01; a credit note gets
// its receivable for the note's total.
inline void nota(const QSqlDatabase& db, qint64 folio, bool credito, const QList<LineaNota>& lineas,
                 qint64 cliente = 0) {
    // Every note and line this writes carries the same date and user 1.
    const QDateTime fecha(QDate(2024, 3, 1), QTime(10, 0));
    // Sums price × quantity in Money: items of 2 × 100 and 1 × 50.5 give a total of 250.5.
    vt::Money total;
    for (const LineaNota& l : lineas)
        total += vt::Money::fromDouble(l.precio).times(l.cantidad);
    // Efectivo gets the total for both kinds of note, while EfectivoPagado gets the total only for
    // cash and an empty Money for credit. Subtotal and TotalIVA are 0.
    vt::db::Query(db,
                  QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Subtotal, "
                                 "TotalIVA, Usuario, Credito, Tipo, Efectivo, Tarjeta, Cheque, "
                                 "EfectivoPagado, Cambio, Vendedor, Factura) VALUES (:id, :fecha, "
                                 ":cliente, :total, 0, 0, 1, :credito, 1, :total, 0, 0, :pagado, 0, 0, 0)"))
        .bind(QStringLiteral("id"), folio)
        .bind(QStringLiteral("fecha"), fecha)
        .bind(QStringLiteral("cliente"), cliente)
        .bind(QStringLiteral("total"), total)
        .bind(QStringLiteral("credito"), credito)
        .bind(QStringLiteral("pagado"), credito ? vt::Money() : total)
        .exec();
    // Each item becomes one kardex line linked to the note by Saldo = folio, with a cost of 70 and
    // a commission of 1.5.
    for (const LineaNota& l : lineas)
        vt::db::Query(db,
                      QStringLiteral("INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, "
                                     "PrecioSIVA, Precio, TotalIVA, Costo, Fecha, Usuario, Vendedor, "
                                     "Comision) VALUES (:saldo, :producto, :nombre, :cantidad, :psiva, "
                                     ":precio, 0, :costo, :fecha, 1, 0, 1.5)"))
            .bind(QStringLiteral("saldo"), folio)
            .bind(QStringLiteral("producto"), l.producto)
            .bind(QStringLiteral("nombre"), QStringLiteral("Pieza ") + l.producto)
            .bind(QStringLiteral("cantidad"), l.cantidad)
            .bind(QStringLiteral("psiva"), l.precioSinIva > 0 ? l.precioSinIva : l.precio)
            .bind(QStringLiteral("precio"), vt::Money::fromDouble(l.precio))
            .bind(QStringLiteral("costo"), vt::Money::fromDouble(70))
            .bind(QStringLiteral("fecha"), fecha)
            .exec();
    // The receivable's amount and its open balance are both the total rounded to 2 decimals, with
    // nothing paid and status 'Sin Pago'.
    if (credito)
        vt::db::Query(db, QStringLiteral("INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, "
                                         "Fecha, Pagado, Status) VALUES (:cliente, :doc, :total, :total, "
                                         ":fecha, 0, 'Sin Pago')"))
            .bind(QStringLiteral("cliente"), cliente)
            .bind(QStringLiteral("doc"), folio)
            .bind(QStringLiteral("total"), total.rounded(2))
            .bind(QStringLiteral("fecha"), fecha)
            .exec();
}

// Counts the rows whose column equals value. Only the value is bound; the table and column are
// pasted into the SQL.
inline qint64 contarDonde(const QSqlDatabase& db, const QString& table, const QString& column, qint64 value) {
    // Table and column names come from the tests themselves.
    return vt::db::Query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                                 column + QStringLiteral(" = :v"))
        .bind(QStringLiteral("v"), value)
        .scalar()
        .toLongLong();
}

// The caller's query must take a :folio parameter and return one stored money value, which is read
// as the integer units Money::fromUnits takes.
inline vt::Money dinero(const QSqlDatabase& db, const QString& sql, qint64 folio) {
    return vt::Money::fromUnits(
        vt::db::Query(db, sql).bind(QStringLiteral("folio"), folio).scalar().toLongLong());
}

} // namespace postventafixture
