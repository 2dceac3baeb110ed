#pragma once

#include "purchasing/finanzas.h"

#include <QList>
#include <QPair>

// Expenses and other income. A new one may post the same signed amount to a bank
// account as an ordinary bank movement; nothing links the two afterwards.
namespace purchasing {

struct MovimientoFinanzas {
    QString titulo;
    qint64 categoria = 0;
    int tipo = Retiro;  // Retiro (expense) or Deposito (income)
    vt::Money cantidad; // as typed; the sign comes from the kind
    QString descripcion;
    QDateTime fecha;
};

// Saves a new movement; with `cuentaBanco` the bank movement ("titulo-descripcion"),
// the account's balance and the balance snapshot go in the same transaction.
qint64 agregarMovimientoFinanzas(const QSqlDatabase& db, const MovimientoFinanzas& m,
                                 std::optional<qint64> cuentaBanco = std::nullopt);
// Changes the movement's own row only, never a bank balance.
void modificarMovimientoFinanzas(const QSqlDatabase& db, qint64 id, const MovimientoFinanzas& m);
// Deletes the movement only; a bank movement posted with it stays.
void borrarMovimientoFinanzas(const QSqlDatabase& db, qint64 id);

// Categories for a choice: (name, Id) in the table's order.
QList<QPair<QString, qint64>> categoriasFinanzas(const QSqlDatabase& db);
// Accounts for the bank choice of the dialog: (banco-cuenta, Id) ordered by bank.
QList<QPair<QString, qint64>> cuentasParaEgresos(const QSqlDatabase& db);

// The list: id, titulo, fecha, cateid, categoria, cantidad, descripcion, tipo.
Consulta consultaEgresos(const QSqlDatabase& db, const Filtro& f);
// Order by a column of the grid (0 id, 1 titulo, 2 fecha, 3 categoria, 4
// cantidad, 5 descripcion).
QString ordenEgresos(int columna, bool descendente);

// The voucher's movement: every column of the row, Catnom and Tiporet.
QString consultaVoucher();

// The list as the template Egresos prints it (DSMovimientosEgresos).
vt::report::DatasetPtr datosEgresos(const QSqlDatabase& db, const Consulta& lista);
// What the voucher MovimientoFinanzas prints of movement `id`: the movement
// (DSMovimientos) and the company's data (frxDBDataset2).
QList<vt::report::DatasetPtr> datosVoucher(const QSqlDatabase& db, qint64 id);

} // namespace purchasing
