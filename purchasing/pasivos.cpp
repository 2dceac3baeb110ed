/*
 * Keeps each liability's Saldo in step with its movements. Every public writer opens a
 * transaction, changes the rows, moves the affected balances through moverSaldo, rewrites the
 * liabilities snapshot with snapshotPasivos, and only then commits. firmada stores each movement
 * with a sign, and the balance moves by the negated stored amount, so a Pago lowers Saldo and an
 * Aumento raises it. Changing or deleting a movement first locks and reads the stored row through
 * tomar, so the amount given back to a balance is the one the database holds.
 */
#include "purchasing/pasivos.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "purchasing/activos.h"

#include <QMap>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

namespace {

// A liability's balance moves by `cantidad` (a movement taken off moves it by
// its own stored amount; one applied by minus its amount).
void moverSaldo(const QSqlDatabase& db, qint64 pasivo, Money cantidad) {
    // The addition happens in SQL rather than by writing a computed value, so concurrent moves on
    // the same liability add up instead of overwriting each other.
    Query(db, u"UPDATE tbl_app_pasivos SET Saldo = Saldo + :cantidad WHERE Id = :id"_s)
        .bind(u"cantidad"_s, cantidad)
        .bind(u"id"_s, pasivo)
        .exec()
        .finish();
}

// The sign comes from the type alone, whatever sign was typed: an Aumento of 150 or -150 is stored
// as -150, and a Pago of 150 or -150 as 150.
Money firmada(const MovimientoPasivo& m) {
    const Money positiva = m.cantidad < Money() ? -m.cantidad : m.cantidad;
    return m.tipo == TipoPasivo::Aumento ? -positiva : positiva;
}

// The liability and the signed amount a movement held before it is changed or deleted.
struct Guardado {
    qint64 pasivo;
    Money cantidad;
};

// The movement as stored, locked until the transaction ends: a change gives back
// what the movement holds now, not what the clerk read earlier. A movement another
// workstation deleted meanwhile is refused.
Guardado tomar(const QSqlDatabase& db, qint64 id) {
    Query q(db, u"SELECT Pasivo, Cantidad FROM tbl_app_movimientospasivos WHERE Id = :id"_s +
                    vt::db::Dialect(db).forUpdate());
    q.bind(u"id"_s, id).exec();
    // A missing row throws before anything is written, so the enclosing transaction changes
    // nothing.
    if (!q.next())
        throw vt::BusinessError(mensajeMovimientoPasivoEliminado());
    Guardado g{q.integer(u"Pasivo"_s), q.money(u"Cantidad"_s)};
    q.finish();
    return g;
}

} // namespace

QString mensajeMovimientoPasivoEliminado() {
    return u"El movimiento ya fue eliminado por otra estación, gracias"_s;
}

// Both boxes must hold text; the amount text is then parsed by leerCantidad.
Pasivo leerPasivo(const QString& nombre, const QString& cantidad, const QDateTime& fecha) {
    if (nombre.isEmpty() || cantidad.isEmpty())
        throw vt::BusinessError(mensajeFaltanDatos());
    return Pasivo{nombre, leerCantidad(cantidad), fecha};
}

qint64 agregarPasivo(const QSqlDatabase& db, const Pasivo& p) {
    vt::db::Transaction tx(db);
    // Saldo is bound to the amount, so a new liability owes its full amount before any movement
    // exists.
    const qint64 id = Query(db, u"INSERT INTO tbl_app_pasivos (Nombre, Cantidad, Fecha, Saldo) "
                                "VALUES (:nombre, :cantidad, :fecha, :saldo) RETURNING Id"_s)
                          .bind(u"nombre"_s, p.nombre)
                          .bind(u"cantidad"_s, p.cantidad)
                          .bind(u"fecha"_s, p.fecha)
                          .bind(u"saldo"_s, p.cantidad)
                          .insertReturningId();
    snapshotPasivos(db);
    tx.commit();
    return id;
}

void modificarPasivo(const QSqlDatabase& db, qint64 id, const Pasivo& p) {
    vt::db::Transaction tx(db);
    // Saldo is left out of this update, so a new amount does not change the current balance.
    Query(db, u"UPDATE tbl_app_pasivos SET Nombre = :nombre, Cantidad = :cantidad, Fecha = :fecha "
              "WHERE Id = :id"_s)
        .bind(u"nombre"_s, p.nombre)
        .bind(u"cantidad"_s, p.cantidad)
        .bind(u"fecha"_s, p.fecha)
        .bind(u"id"_s, id)
        .exec()
        .finish();
    snapshotPasivos(db);
    tx.commit();
}

void borrarPasivo(const QSqlDatabase& db, qint64 id) {
    vt::db::Transaction tx(db);
    // Movements that point at the deleted Id are not touched here.
    Query(db, u"DELETE FROM tbl_app_pasivos WHERE Id = :id"_s).bind(u"id"_s, id).exec().finish();
    snapshotPasivos(db);
    tx.commit();
}

QString textoTipoPasivo(TipoPasivo t) {
    return t == TipoPasivo::Aumento ? u"Aumento"_s : u"Pago"_s;
}

qint64 agregarMovimientoPasivo(const QSqlDatabase& db, const MovimientoPasivo& m) {
    const Money cantidad = firmada(m);
    vt::db::Transaction tx(db);
    const qint64 id = Query(db, u"INSERT INTO tbl_app_movimientospasivos (Pasivo, Tipo, Cantidad, Fecha) "
                                "VALUES (:pasivo, :tipo, :cantidad, :fecha) RETURNING Id"_s)
                          .bind(u"pasivo"_s, m.pasivo)
                          .bind(u"tipo"_s, textoTipoPasivo(m.tipo))
                          .bind(u"cantidad"_s, cantidad)
                          .bind(u"fecha"_s, m.fecha)
                          .insertReturningId();
    // For example, a Pago of 200 is stored as 200 and lowers Saldo by 200, while an Aumento of 200
    // is stored as -200 and raises Saldo by 200.
    moverSaldo(db, m.pasivo, -cantidad);
    snapshotPasivos(db);
    tx.commit();
    return id;
}

void modificarMovimientoPasivo(const QSqlDatabase& db, qint64 id, const MovimientoPasivo& m) {
    const Money cantidad = firmada(m);
    vt::db::Transaction tx(db);
    // The row is locked and read before the update, so the old liability and amount are the ones
    // current inside this transaction.
    const Guardado guardado = tomar(db, id);
    Query(db, u"UPDATE tbl_app_movimientospasivos SET Pasivo = :pasivo, Tipo = :tipo, Cantidad = :cantidad, "
              "Fecha = :fecha WHERE Id = :id"_s)
        .bind(u"pasivo"_s, m.pasivo)
        .bind(u"tipo"_s, textoTipoPasivo(m.tipo))
        .bind(u"cantidad"_s, cantidad)
        .bind(u"fecha"_s, m.fecha)
        .bind(u"id"_s, id)
        .execChanging(mensajeMovimientoPasivoEliminado())
        .finish();
    // Both balances move in the order of their Ids: two workstations moving the
    // same two liabilities never wait for each other.
    QMap<qint64, Money> porPasivo;
    // The old amount is given back and the new one applied. If the liability does not change, both
    // land on one key: a stored Pago of 100 edited to a Pago of 80 gives +100 − 80 = +20 and a
    // single UPDATE. QMap iterates its keys in ascending order.
    porPasivo[guardado.pasivo] += guardado.cantidad;
    porPasivo[m.pasivo] -= cantidad;
    for (auto it = porPasivo.cbegin(); it != porPasivo.cend(); ++it)
        moverSaldo(db, it.key(), it.value());
    snapshotPasivos(db);
    tx.commit();
}

void borrarMovimientoPasivo(const QSqlDatabase& db, qint64 id) {
    vt::db::Transaction tx(db);
    const Guardado guardado = tomar(db, id);
    Query(db, u"DELETE FROM tbl_app_movimientospasivos WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .execChanging(mensajeMovimientoPasivoEliminado())
        .finish();
    // Adding the stored signed amount back undoes the -cantidad applied when the movement was
    // added.
    moverSaldo(db, guardado.pasivo, guardado.cantidad);
    snapshotPasivos(db);
    tx.commit();
}

QList<QPair<QString, qint64>> pasivosPorNombre(const QSqlDatabase& db) {
    QList<QPair<QString, qint64>> out;
    // COALESCE turns a null name into empty text, and Id breaks ties between equal names.
    Query q(db, u"SELECT COALESCE(Nombre, ''), Id FROM tbl_app_pasivos ORDER BY "_s +
                    vt::db::nameOrder(u"Nombre"_s) + u", Id"_s);
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}

QString consultaPasivos() {
    return u"SELECT * FROM tbl_app_pasivos ORDER BY Fecha DESC, Id DESC"_s;
}

QString consultaMovimientosPasivos() {
    // The name comes from a correlated subquery, so a movement whose liability was deleted still
    // lists, with a null Pasivo; idpasivo keeps the raw Id.
    return u"SELECT Id AS id, (SELECT Nombre FROM tbl_app_pasivos WHERE tbl_app_pasivos.Id = "
           "tbl_app_movimientospasivos.Pasivo) AS Pasivo, Cantidad AS cantidad, Fecha AS fecha, Tipo AS "
           "tipo, "
           "Saldo AS saldo, Pasivo AS idpasivo FROM tbl_app_movimientospasivos ORDER BY Fecha DESC, Id DESC"_s;
}

} // namespace purchasing
