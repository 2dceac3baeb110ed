#pragma once

#include "purchasing/finanzas.h"

#include <QList>
#include <QPair>

// Bank accounts and their movements. A movement changes its account's balance
// by its signed amount; every change of a movement, the balance it moves and
// the snapshot of all balances are written together or not at all.
namespace purchasing {

struct MovimientoBanco {
    qint64 cuenta = 0;
    int tipo = Retiro;  // Retiro or Deposito
    vt::Money cantidad; // as typed; the sign comes from the kind
    QString concepto;
    QDateTime fecha;
};

// A movement as stored (Cantidad signed).
struct MovimientoBancoGuardado {
    qint64 id = 0;
    qint64 cuenta = 0;
    int tipo = Retiro;
    vt::Money cantidad;
    QString concepto;
    QDateTime fecha;
    bool cuentaExiste = false;
};

qint64 agregarMovimientoBanco(const QSqlDatabase& db, const MovimientoBanco& m);
// Takes the stored amount off its own account, rewrites the movement and applies
// the new amount. Refused when the stored account no longer exists.
// Modifying or deleting a movement that another workstation deleted meanwhile is
// refused with mensajeMovimientoEliminado() and changes nothing; the balance moves
// by what the movement holds when the change is written.
void modificarMovimientoBanco(const QSqlDatabase& db, qint64 id, const MovimientoBanco& m);
void borrarMovimientoBanco(const QSqlDatabase& db, qint64 id);
// With `bloquear` (inside a transaction) the movement stays locked against other
// workstations until the transaction ends.
std::optional<MovimientoBancoGuardado> leerMovimientoBanco(const QSqlDatabase& db, qint64 id,
                                                           bool bloquear = false);

// The message for a movement whose account was deleted.
QString mensajeCuentaInexistente();
// The message for a movement another workstation deleted.
QString mensajeMovimientoEliminado();

// Accounts: deleting one leaves its movements and takes no snapshot.
void borrarCuenta(const QSqlDatabase& db, qint64 id);
vt::Money totalCuentas(const QSqlDatabase& db);
// Accounts for a choice: (text, Id), "banco - cuenta" ordered by bank.
QList<QPair<QString, qint64>> cuentasPorBanco(const QSqlDatabase& db);
// Accounts for a choice: (text, Id), "cuenta banco" in the table's order.
QList<QPair<QString, qint64>> cuentasPorNumero(const QSqlDatabase& db);

// The movements list: id, fecha, Cuenta ("banco - cuenta", empty for a deleted
// account), cantidad, concepto, tipo, idcuenta.
Consulta consultaMovCuentas(const QSqlDatabase& db, const Filtro& f);
// Order of the list by a column of the grid (0 id, 1 fecha, 2 account, 3
// cantidad, 4 concepto).
QString ordenMovCuentas(int columna, bool descendente);
// The movements list as the template MovCuentas prints it (DSMovimientosCuentas).
vt::report::DatasetPtr datosMovCuentas(const QSqlDatabase& db, const Consulta& lista);

} // namespace purchasing
