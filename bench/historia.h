#pragma once

// A busy store's history, generated in SQL on either engine: sales notes and their
// lines, the receivables of the credit notes and the payments that settled them,
// purchases with their lines, the payables of the credit purchases and the supplier
// payments; with the customers, users, sellers and suppliers they point at. Rows
// hold what the program itself writes (the columns the sale, payment and purchase
// rules fill, in their stored forms). At scale 1: 296 notes a day, about 3 lines a
// note, one note in five on credit, a credit note settled by one payment a week
// later, about 4 purchases a day of 10 lines, one in three on credit.
//
// The catalogue must be there already (bench::load of catalogue.h, or any other):
// lines sell its products. Every value is derived from the row's number, so two
// runs build the same rows.

#include <QDate>
#include <QSqlDatabase>

namespace bench {

struct OpcionesHistoria {
    int anos = 5;      // the history ends on `hasta` and goes back this many years
    double escala = 1; // notes a day are 296 × escala; purchases scale with them
    QDate hasta = QDate(2026, 12, 15);
};

struct ResumenHistoria {
    QDate desde, hasta;
    qint64 notas = 0, lineas = 0, creditos = 0, pagos = 0, compras = 0, lineasCompra = 0, cuentasPorPagar = 0;
    double segundos = 0;
};

// Writes the history into `db` in one transaction, then analyses the tables.
// Throws vt::DbError.
ResumenHistoria generarHistoria(const QSqlDatabase& db, const OpcionesHistoria& opciones = {});

// The counts of a database that already holds a history (rows of each table, and
// the first and last note's day).
ResumenHistoria resumenHistoria(const QSqlDatabase& db);

} // namespace bench
