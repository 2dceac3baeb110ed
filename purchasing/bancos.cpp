/*
 * Records bank movements in tbl_app_bancos and moves each account's Saldo in tbl_app_cuentasbancos
 * by the signed amounts of its movements. Adding, changing and removing a movement each run in one
 * transaction that writes the movement, moves the affected balances and calls snapshotBancos
 * before committing. A change or removal first reads the stored movement with a row lock through
 * tomarMovimiento, so the balance is corrected by what is stored now. The rest builds account
 * lists, the filtered movement query and its ordering for the grid and the report.
 */
#include "purchasing/bancos.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QMap>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

namespace {

void moverSaldo(const QSqlDatabase& db, qint64 cuenta, Money cantidad) {
    // Adds a signed amount to the balance inside the database itself, so concurrent movements on
    // one account add up instead of overwriting each other.
    Query(db, u"UPDATE tbl_app_cuentasbancos SET Saldo = Saldo + :cantidad WHERE Id = :cuenta"_s)
        .bind(u"cantidad"_s, cantidad)
        .bind(u"cuenta"_s, cuenta)
        .exec()
        .finish();
}

// Moves each account's balance by its amount, in the order of the accounts' Ids,
// so that two workstations moving the same two accounts never wait for each other.
void moverSaldos(const QSqlDatabase& db, const QMap<qint64, Money>& porCuenta) {
    // QMap iterates in ascending key order, which gives the Id order the comment above relies on.
    for (auto it = porCuenta.cbegin(); it != porCuenta.cend(); ++it)
        moverSaldo(db, it.key(), it.value());
}

QList<QPair<QString, qint64>> lista(const QSqlDatabase& db, const QString& sql) {
    QList<QPair<QString, qint64>> out;
    Query q(db, sql);
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}

} // namespace

QString mensajeCuentaInexistente() {
    return u"No se puede modificar un movimiento de una cuenta que ya no existe gracias"_s;
}

QString mensajeMovimientoEliminado() {
    return u"El movimiento ya fue eliminado por otra estación, gracias"_s;
}

namespace {

// The movement as stored, kept locked until the transaction ends: what a change
// gives back to the balance is what the movement holds now, not what the clerk
// read earlier. A movement removed meanwhile is refused.
MovimientoBancoGuardado tomarMovimiento(const QSqlDatabase& db, qint64 id) {
    // This is called inside the caller's transaction, so the lock lasts until that transaction
    // commits.
    const auto guardado = leerMovimientoBanco(db, id, true);
    if (!guardado)
        throw vt::BusinessError(mensajeMovimientoEliminado());
    return *guardado;
}

} // namespace

std::optional<MovimientoBancoGuardado> leerMovimientoBanco(const QSqlDatabase& db, qint64 id, bool bloquear) {
    // The LEFT JOIN keeps a movement whose account is gone, and its existe column is then null.
    // With bloquear, the dialect's row-lock clause for alias m is appended.
    Query q(db, u"SELECT m.Id, m.Cuenta, m.Tipo, m.Cantidad, m.Concepto, m.Fecha, c.Id AS existe "
                "FROM tbl_app_bancos m LEFT JOIN tbl_app_cuentasbancos c ON c.Id = m.Cuenta "
                "WHERE m.Id = :id"_s +
                    (bloquear ? vt::db::Dialect(db).forUpdate(u"m"_s) : QString()));
    q.bind(u"id"_s, id).exec();
    if (!q.next())
        return std::nullopt;
    MovimientoBancoGuardado m;
    m.id = id;
    m.cuenta = q.integer(u"Cuenta"_s);
    m.tipo = int(q.integer(u"Tipo"_s));
    m.cantidad = q.money(u"Cantidad"_s);
    m.concepto = q.text(u"Concepto"_s);
    m.fecha = q.dateTime(u"Fecha"_s);
    m.cuentaExiste = !q.isNull(u"existe"_s);
    q.finish();
    return m;
}

qint64 agregarMovimientoBanco(const QSqlDatabase& db, const MovimientoBanco& m) {
    // The signed amount is both stored and added to the balance, so removing the movement later
    // subtracts exactly this amount.
    const Money cantidad = cantidadFirmada(m.tipo, m.cantidad);
    vt::db::Transaction tx(db);
    // Any type other than Retiro is stored as Deposito.
    const qint64 id = Query(db, u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) "
                                "VALUES (:cuenta, :tipo, :cantidad, :concepto, :fecha) RETURNING Id"_s)
                          .bind(u"cuenta"_s, m.cuenta)
                          .bind(u"tipo"_s, m.tipo == Retiro ? int(Retiro) : int(Deposito))
                          .bind(u"cantidad"_s, cantidad)
                          .bind(u"concepto"_s, m.concepto)
                          .bind(u"fecha"_s, m.fecha)
                          .insertReturningId();
    moverSaldo(db, m.cuenta, cantidad);
    snapshotBancos(db);
    tx.commit();
    return id;
}

void modificarMovimientoBanco(const QSqlDatabase& db, qint64 id, const MovimientoBanco& m) {
    const Money cantidad = cantidadFirmada(m.tipo, m.cantidad);
    vt::db::Transaction tx(db);
    const MovimientoBancoGuardado guardado = tomarMovimiento(db, id);
    if (!guardado.cuentaExiste)
        throw vt::BusinessError(mensajeCuentaInexistente());
    Query(db, u"UPDATE tbl_app_bancos SET Cuenta = :cuenta, Tipo = :tipo, Cantidad = :cantidad, "
              "Concepto = :concepto, Fecha = :fecha WHERE Id = :id"_s)
        .bind(u"cuenta"_s, m.cuenta)
        .bind(u"tipo"_s, m.tipo == Retiro ? int(Retiro) : int(Deposito))
        .bind(u"cantidad"_s, cantidad)
        .bind(u"concepto"_s, m.concepto)
        .bind(u"fecha"_s, m.fecha)
        .bind(u"id"_s, id)
        .execChanging(mensajeMovimientoEliminado())
        .finish();
    QMap<qint64, Money> porCuenta;
    // One map entry per account nets the two moves. Changing a deposit of 100 to 150 on the same
    // account 5 gives porCuenta[5] = -100 + 150 = 50, applied as a single update.
    porCuenta[guardado.cuenta] -= guardado.cantidad;
    porCuenta[m.cuenta] += cantidad;
    moverSaldos(db, porCuenta);
    snapshotBancos(db);
    tx.commit();
}

void borrarMovimientoBanco(const QSqlDatabase& db, qint64 id) {
    vt::db::Transaction tx(db);
    const MovimientoBancoGuardado guardado = tomarMovimiento(db, id);
    Query(db, u"DELETE FROM tbl_app_bancos WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .execChanging(mensajeMovimientoEliminado())
        .finish();
    // The stored amount, read under the lock, is taken back from the stored account.
    moverSaldo(db, guardado.cuenta, -guardado.cantidad);
    snapshotBancos(db);
    tx.commit();
}

void borrarCuenta(const QSqlDatabase& db, qint64 id) {
    Query(db, u"DELETE FROM tbl_app_cuentasbancos WHERE Id = :id"_s).bind(u"id"_s, id).exec();
}

Money totalCuentas(const QSqlDatabase& db) {
    // SUM over no accounts is NULL, which toLongLong reads as 0.
    return Money::fromUnits(
        Query(db, u"SELECT SUM(Saldo) FROM tbl_app_cuentasbancos"_s).scalar().toLongLong());
}

QList<QPair<QString, qint64>> cuentasPorBanco(const QSqlDatabase& db) {
    // COALESCE keeps a missing bank or account number from making the whole label NULL, since ||
    // with NULL yields NULL.
    return lista(db, u"SELECT COALESCE(Banco, '') || ' - ' || COALESCE(Cuenta, ''), Id "
                     "FROM tbl_app_cuentasbancos ORDER BY Banco, Id"_s);
}

QList<QPair<QString, qint64>> cuentasPorNumero(const QSqlDatabase& db) {
    return lista(db, u"SELECT COALESCE(Cuenta, '') || ' ' || COALESCE(Banco, ''), Id "
                     "FROM tbl_app_cuentasbancos ORDER BY Id"_s);
}

Consulta consultaMovCuentas(const QSqlDatabase& db, const Filtro& f) {
    ColumnasFiltro c;
    c.id = u"m.Id"_s;
    c.fecha = u"m.Fecha"_s;
    c.grupo = u"m.Cuenta"_s;
    c.cantidad = u"m.Cantidad"_s;
    c.texto = u"m.Concepto"_s;
    c.tipo = u"m.Tipo"_s;
    // Movements whose account was deleted still appear, with an empty Cuenta.
    return filtrar(
        db,
        u"SELECT m.Id AS id, m.Fecha AS fecha, "
        "CASE WHEN c.Id IS NULL THEN '' ELSE COALESCE(c.Banco, '') || ' - ' || COALESCE(c.Cuenta, '') "
        "END AS Cuenta, m.Cantidad AS cantidad, m.Concepto AS concepto, m.Tipo AS tipo, "
        "m.Cuenta AS idcuenta "
        "FROM tbl_app_bancos m LEFT JOIN tbl_app_cuentasbancos c ON c.Id = m.Cuenta"_s,
        f, c);
}

QString ordenMovCuentas(int columna, bool descendente) {
    const QString dir = descendente ? u" DESC"_s : u" ASC"_s;
    switch (columna) {
    case 0:
        return u" ORDER BY m.Id"_s + dir;
    case 2:
        // m.Id ends every ordering so that rows with equal values keep a fixed order. For example,
        // column 2 descending gives " ORDER BY c.Banco DESC, c.Cuenta DESC, m.Id DESC".
        return u" ORDER BY c.Banco"_s + dir + u", c.Cuenta"_s + dir + u", m.Id"_s + dir;
    case 3:
        return u" ORDER BY m.Cantidad"_s + dir + u", m.Id"_s + dir;
    case 4:
        return u" ORDER BY m.Concepto"_s + dir + u", m.Id"_s + dir;
    // Column 1 and any other index order by date.
    default:
        return u" ORDER BY m.Fecha"_s + dir + u", m.Id"_s + dir;
    }
}

vt::report::DatasetPtr datosMovCuentas(const QSqlDatabase& db, const Consulta& lista) {
    return datosLista(db, u"DSMovimientosCuentas"_s, lista, {u"cantidad"_s});
}

} // namespace purchasing
