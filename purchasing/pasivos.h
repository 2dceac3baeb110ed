#pragma once

#include "purchasing/finanzas.h"

#include <QList>
#include <QPair>

// Liabilities and the movements that raise ("Aumento") or pay ("Pago") them.
// Every change of a liability or of a movement, the balance it moves and the
// snapshot of all liabilities are written together or not at all.
namespace purchasing {

struct Pasivo {
    QString nombre;
    vt::Money cantidad;
    QDateTime fecha;
};

// Reads the dialog's boxes: name and amount must be filled ("Faltan datos
// importantes, gracias"), the amount a number.
Pasivo leerPasivo(const QString& nombre, const QString& cantidad, const QDateTime& fecha);

// A new liability starts with its balance equal to its amount.
qint64 agregarPasivo(const QSqlDatabase& db, const Pasivo& p);
// Name, amount and date; the balance stays as it is.
void modificarPasivo(const QSqlDatabase& db, qint64 id, const Pasivo& p);
// Its movements stay, without a liability.
void borrarPasivo(const QSqlDatabase& db, qint64 id);

enum class TipoPasivo { Aumento, Pago };
QString textoTipoPasivo(TipoPasivo t);

struct MovimientoPasivo {
    qint64 pasivo = 0;
    TipoPasivo tipo = TipoPasivo::Pago;
    vt::Money cantidad; // as typed
    QDateTime fecha;
};

// An "Aumento" is stored negative and raises the balance; a "Pago" positive and lowers it.
qint64 agregarMovimientoPasivo(const QSqlDatabase& db, const MovimientoPasivo& m);
// Takes the stored movement off its own liability, then rewrites and applies it.
// Modifying or deleting a movement another workstation deleted meanwhile is
// refused with mensajeMovimientoPasivoEliminado() and changes nothing.
void modificarMovimientoPasivo(const QSqlDatabase& db, qint64 id, const MovimientoPasivo& m);
void borrarMovimientoPasivo(const QSqlDatabase& db, qint64 id);
QString mensajeMovimientoPasivoEliminado();

// Liabilities for a choice: (name, Id) ordered by name.
QList<QPair<QString, qint64>> pasivosPorNombre(const QSqlDatabase& db);

QString consultaPasivos();
QString consultaMovimientosPasivos();

} // namespace purchasing
