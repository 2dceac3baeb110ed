/*
 * Checks the purchasing finance functions against a fresh temporary database in each test: amount
 * parsing, bank movements and account balances, expenses that post to a bank account, cheque
 * colours, asset depreciation and liability movements. The helpers in the anonymous namespace read
 * balances and amounts back with plain SQL and summarize the history tables. Many tests freeze the
 * clock at kInicio and advance it between writes, so that each snapshot lands at its own moment.
 * Each data-driven slot has an X_data slot that adds rows in the same column order that X fetches
 * them.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "purchasing/activos.h"
#include "purchasing/bancos.h"
#include "purchasing/cheques.h"
#include "purchasing/egresos.h"
#include "purchasing/pasivos.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace purchasing;
using vt::Money;
using vt::db::Query;

namespace {

// Frozen clock time and default movement date. The filter and cheque tests measure "today" and
// relative hours from it.
const QDateTime kInicio(QDate(2024, 3, 10), QTime(9, 0));

// The leerCantidad rows expect 500 to read as 5,000,000 units and 12.5 as 125,000. The tests
// compare against amounts built here in whole pesos.
Money pesos(qint64 n) {
    return Money::fromPesos(n);
}

// Inserts the account row with plain SQL rather than through a purchasing function. The snapshot
// counts the tests expect therefore start with the first movement. RETURNING Id yields the new
// key.
qint64 nuevaCuenta(const QSqlDatabase& db, const QString& cuenta, Money saldo) {
    return Query(db, u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) VALUES (:c, 'Banco', :s) "
                     "RETURNING Id"_s)
        .bind(u"c"_s, cuenta)
        .bind(u"s"_s, saldo)
        .insertReturningId();
}

// The table name is spliced in with arg, so callers pass only fixed table names. Saldo is stored
// as integer units and rebuilt with fromUnits.
Money saldo(const QSqlDatabase& db, const QString& tabla, qint64 id) {
    return Money::fromUnits(Query(db, u"SELECT Saldo FROM %1 WHERE Id = :id"_s.arg(tabla))
                                .bind(u"id"_s, id)
                                .scalar()
                                .toLongLong());
}

// Same as saldo but reads the Cantidad column, which holds the signed stored amount of a movement
// or the face amount of a liability.
Money cantidadDe(const QSqlDatabase& db, const QString& tabla, qint64 id) {
    return Money::fromUnits(Query(db, u"SELECT Cantidad FROM %1 WHERE Id = :id"_s.arg(tabla))
                                .bind(u"id"_s, id)
                                .scalar()
                                .toLongLong());
}

// Runs any single-value query, mostly COUNT(*), and returns it as an integer.
qint64 cuenta(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toLongLong();
}

// The snapshots of a history table: how many were taken (distinct moments) and
// whether the newest holds exactly one row per item with its current balance.
struct Snapshots {
    // Number of distinct fecha values in the history table. Writes made at the same frozen clock
    // moment collapse into one.
    int tomados = 0;
    // True only if the newest moment holds one row per current item and each row's saldo equals
    // that item's Saldo.
    bool completos = false;
};

// Counts the rows at the newest fecha and the rows there that join an item with an equal balance,
// then compares both with the item count. Example: two accounts with both rows present and
// matching gives 2, 2, 2, so completos is true. A stale balance lowers iguales, and a duplicate
// row raises filas, so either one fails the check. With an empty history table MAX is NULL and
// filas is 0, so completos holds only when there are no items.
Snapshots snapshots(const QSqlDatabase& db, const QString& hist, const QString& col, const QString& items) {
    Snapshots s;
    s.tomados = int(cuenta(db, u"SELECT COUNT(DISTINCT fecha) FROM %1"_s.arg(hist)));
    const QString ultima = u"(SELECT MAX(fecha) FROM %1)"_s.arg(hist);
    const qint64 filas = cuenta(db, u"SELECT COUNT(*) FROM %1 WHERE fecha = %2"_s.arg(hist, ultima));
    const qint64 iguales =
        cuenta(db, u"SELECT COUNT(*) FROM %1 i JOIN %2 h ON h.%3 = i.Id AND h.saldo = i.Saldo "
                   "WHERE h.fecha = %4"_s.arg(items, hist, col, ultima));
    const qint64 n = cuenta(db, u"SELECT COUNT(*) FROM %1"_s.arg(items));
    s.completos = filas == n && iguales == n;
    return s;
}

// Bank accounts are snapshotted in tbl_hist_bancos, keyed by the cuenta column.
Snapshots snapshotsBancos(const QSqlDatabase& db) {
    return snapshots(db, u"tbl_hist_bancos"_s, u"cuenta"_s, u"tbl_app_cuentasbancos"_s);
}

// Liabilities are snapshotted in tbl_hist_pasivos, keyed by the pasivo column.
Snapshots snapshotsPasivos(const QSqlDatabase& db) {
    return snapshots(db, u"tbl_hist_pasivos"_s, u"pasivo"_s, u"tbl_app_pasivos"_s);
}

// The amount is given as a positive number of pesos. The rows use 1 for a withdrawal and 2 for a
// deposit, and the stored amount comes back signed by type: a 500 withdrawal is stored as -500.
MovimientoBanco mov(qint64 cuenta, int tipo, qint64 cantidad) {
    return MovimientoBanco{cuenta, tipo, pesos(cantidad), u"Concepto"_s, kInicio};
}

} // namespace

class TestFinanzas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each X_data slot first, then runs X once per row it added.
    void leerCantidad_data();
    void leerCantidad();
    void movimientosBanco_data();
    void movimientosBanco();
    void sinSnapshotPorCuentasNiCheques();
    void fallaAMitadNoDejaNada();
    void modificarDeCuentaBorrada();
    void filtroMovCuentas_data();
    void filtroMovCuentas();
    void egresoAfectaBancos();
    void colorCheque_data();
    void colorCheque();
    void depreciacion_data();
    void depreciacion();
    void movimientosPasivo_data();
    void movimientosPasivo();
    void pasivosTomanSnapshot();
};

void TestFinanzas::leerCantidad_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("unidades"); // -1: refused
    // Both "." and "," are accepted as the decimal separator, and both 12.5 and 12,5 give 125,000
    // units.
    QTest::newRow("whole") << u"500"_s << qint64(5000000);
    QTest::newRow("decimals") << u"12.5"_s << qint64(125000);
    QTest::newRow("comma") << u"12,5"_s << qint64(125000);
    QTest::newRow("lone separator") << u"."_s << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("letters") << u"1a"_s << qint64(-1);
    QTest::newRow("two separators") << u"1.2.3"_s << qint64(-1);
}

// A row either parses to the expected units, or parsing throws BusinessError. In the second case
// the row must be marked -1 and the message must contain the Spanish phrase.
void TestFinanzas::leerCantidad() {
    QFETCH(QString, texto);
    QFETCH(qint64, unidades);
    try {
        QCOMPARE(purchasing::leerCantidad(texto).units(), unidades);
    } catch (const vt::BusinessError& e) {
        QCOMPARE(unidades, qint64(-1));
        QVERIFY(e.message().contains(u"no es un número"_s));
    }
}

void TestFinanzas::movimientosBanco_data() {
    // Account A starts at 2,000 and B at 1,000; a first movement on A, then an action.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<qint64>("cantidad");
    QTest::addColumn<QString>("accion"); // "", "modificar", "borrar"
    QTest::addColumn<int>("tipo2");
    QTest::addColumn<qint64>("cantidad2");
    QTest::addColumn<bool>("aB"); // the modification moves it to B
    // guardada is the signed Cantidad left on the movement row, and tomados is the number of
    // distinct snapshot moments expected.
    QTest::addColumn<qint64>("guardada");
    QTest::addColumn<qint64>("saldoA");
    QTest::addColumn<qint64>("saldoB");
    QTest::addColumn<int>("tomados");

    // 2,000 - 500 leaves 1,500 on A. The single movement gives one snapshot moment.
    QTest::newRow("withdrawal") << 1 << qint64(500) << QString() << 0 << qint64(0) << false << qint64(-500)
                                << qint64(1500) << qint64(1000) << 1;
    QTest::newRow("deposit") << 2 << qint64(300) << QString() << 0 << qint64(0) << false << qint64(300)
                             << qint64(2300) << qint64(1000) << 1;
    // The modification first reverses the -500, then applies +300, so A ends at 2,000 + 300 =
    // 2,300. The second write adds a second moment.
    QTest::newRow("withdrawal into deposit") << 1 << qint64(500) << u"modificar"_s << 2 << qint64(300)
                                             << false << qint64(300) << qint64(2300) << qint64(1000) << 2;
    // A returns to 2,000 and B drops to 1,000 - 200 = 800. The row now holds -200.
    QTest::newRow("withdrawal to another account")
        << 1 << qint64(500) << u"modificar"_s << 1 << qint64(200) << true << qint64(-200) << qint64(2000)
        << qint64(800) << 2;
    // Deleting the movement restores A's starting balance, and the deletion takes its own
    // snapshot.
    QTest::newRow("delete deposit") << 2 << qint64(300) << u"borrar"_s << 0 << qint64(0) << false << qint64(0)
                                    << qint64(2000) << qint64(1000) << 2;
    QTest::newRow("delete withdrawal") << 1 << qint64(500) << u"borrar"_s << 0 << qint64(0) << false
                                       << qint64(0) << qint64(2000) << qint64(1000) << 2;
}

void TestFinanzas::movimientosBanco() {
    QFETCH(int, tipo);
    QFETCH(qint64, cantidad);
    QFETCH(QString, accion);
    QFETCH(int, tipo2);
    QFETCH(qint64, cantidad2);
    QFETCH(bool, aB);
    QFETCH(qint64, guardada);
    QFETCH(qint64, saldoA);
    QFETCH(qint64, saldoB);
    QFETCH(int, tomados);
    // Each data row gets its own database, so the account ids and history start empty.
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(kInicio);
    const qint64 a = nuevaCuenta(t.db(), u"A"_s, pesos(2000));
    const qint64 b = nuevaCuenta(t.db(), u"B"_s, pesos(1000));

    const qint64 id = agregarMovimientoBanco(t.db(), mov(a, tipo, cantidad));
    // Without this step the action's snapshot would share the first one's fecha, COUNT(DISTINCT
    // fecha) would stay 1, and the rows expecting 2 would fail.
    vt::clock::advance(60);
    if (accion == u"modificar")
        modificarMovimientoBanco(t.db(), id, mov(aB ? b : a, tipo2, cantidad2));
    else if (accion == u"borrar")
        borrarMovimientoBanco(t.db(), id);

    QCOMPARE(cantidadDe(t.db(), u"tbl_app_bancos"_s, id), pesos(guardada));
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, a), pesos(saldoA));
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, b), pesos(saldoB));
    // completos also proves that the latest snapshot carries the balances of both A and B, not
    // only the account that changed.
    const Snapshots s = snapshotsBancos(t.db());
    QCOMPARE(s.tomados, tomados);
    QVERIFY(s.completos);
}

// Adding, changing and deleting a cheque and deleting an account write no bank history. A 5,000
// cheque against a balance of 100 is accepted, and the modification keeps the status Activo.
void TestFinanzas::sinSnapshotPorCuentasNiCheques() {
    vt::test::TempDatabase t;
    const qint64 a = nuevaCuenta(t.db(), u"A"_s, pesos(100));
    nuevaCuenta(t.db(), u"B"_s, Money());
    const qint64 cheque =
        agregarCheque(t.db(), Cheque{u"001"_s, a, pesos(5000), u"Proveedor"_s, kInicio, kInicio.addDays(3)});
    modificarCheque(t.db(), cheque, Cheque{u"002"_s, a, pesos(50), u"Otro"_s, kInicio, kInicio.addDays(3)});
    QCOMPARE(Query(t.db(), u"SELECT Status FROM tbl_app_cheques"_s).scalar().toString(), u"Activo"_s);
    borrarCheque(t.db(), cheque);
    borrarCuenta(t.db(), a);
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(0));
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_cuentasbancos"_s), qint64(1));
}

void TestFinanzas::fallaAMitadNoDejaNada() {
    // The snapshot fails after the movement and the balance were written: nothing stays.
    vt::test::TempDatabase t;
    const qint64 a = nuevaCuenta(t.db(), u"A"_s, pesos(2000));
    const qint64 id = agregarMovimientoBanco(t.db(), mov(a, Retiro, 500));
    const qint64 p = agregarPasivo(t.db(), Pasivo{u"Préstamo"_s, pesos(10000), kInicio});
    const qint64 mp = agregarMovimientoPasivo(t.db(), {p, TipoPasivo::Pago, pesos(2500), kInicio});
    // Renaming the history tables makes every snapshot insert fail with DbError. The calls below
    // fail only after their movement and balance writes have run.
    vt::db::execRaw(t.db(), u"ALTER TABLE tbl_hist_bancos RENAME TO tbl_hist_bancos_fuera"_s);
    vt::db::execRaw(t.db(), u"ALTER TABLE tbl_hist_pasivos RENAME TO tbl_hist_pasivos_fuera"_s);

    QVERIFY_THROWS_EXCEPTION(vt::DbError, agregarMovimientoBanco(t.db(), mov(a, Retiro, 100)));
    QVERIFY_THROWS_EXCEPTION(vt::DbError, modificarMovimientoBanco(t.db(), id, mov(a, Deposito, 300)));
    QVERIFY_THROWS_EXCEPTION(vt::DbError, borrarMovimientoBanco(t.db(), id));
    QVERIFY_THROWS_EXCEPTION(
        vt::DbError, agregarMovimientoFinanzas(t.db(), {u"Renta"_s, 0, Retiro, pesos(250), {}, kInicio}, a));
    QVERIFY_THROWS_EXCEPTION(
        vt::DbError, modificarMovimientoPasivo(t.db(), mp, {p, TipoPasivo::Aumento, pesos(1000), kInicio}));
    QVERIFY_THROWS_EXCEPTION(vt::DbError, borrarMovimientoPasivo(t.db(), mp));

    // Only the first withdrawal survives: 2,000 - 500. The failed 100 withdrawal and the
    // modification to a 300 deposit left no trace.
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, a), pesos(1500));
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_bancos"_s, id), pesos(-500));
    // The failed add and the failed delete neither added a row nor removed the existing one.
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), qint64(1));
    // The expense failed on its bank side, and its own row was rolled back with it.
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_movimientosfinanzas"_s), qint64(0));
    // The 2,500 payment made before the rename stands: 10,000 - 2,500. The failed change into an
    // increase and the failed delete were undone.
    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, p), pesos(7500));
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_movimientospasivos"_s, mp), pesos(2500));
}

void TestFinanzas::modificarDeCuentaBorrada() {
    vt::test::TempDatabase t;
    const qint64 a = nuevaCuenta(t.db(), u"A"_s, pesos(2000));
    const qint64 b = nuevaCuenta(t.db(), u"B"_s, pesos(1000));
    // The movement's write takes the only snapshot in this test. borrarCuenta adds none, as shown
    // by sinSnapshotPorCuentasNiCheques.
    const qint64 id = agregarMovimientoBanco(t.db(), mov(a, Retiro, 500));
    borrarCuenta(t.db(), a);
    // Moving a movement away from a deleted account is refused with the account-missing message
    // before anything is written.
    try {
        modificarMovimientoBanco(t.db(), id, mov(b, Deposito, 100));
        QFAIL("modified a movement of a deleted account");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), mensajeCuentaInexistente());
    }
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, b), pesos(1000));
    // Still one moment, so the refused modification took no snapshot.
    QCOMPARE(snapshotsBancos(t.db()).tomados, 1);
    const auto leido = leerMovimientoBanco(t.db(), id);
    // The movement stays readable and reports that its account no longer exists.
    QVERIFY(leido && !leido->cuentaExiste);
}

void TestFinanzas::filtroMovCuentas_data() {
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("a");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("soloHoy");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qint64>>("cantidades"); // newest first
    // Movements: -50 (two days ago), -100, +300, -500, +800 (today).
    QTest::newRow("all") << QString() << QString() << 0 << false << QString()
                         << QList<qint64>{800, -500, 300, -100, -50};
    // The bounds apply to the absolute amount and include both ends, so -500 and -100 stay along
    // with 300.
    QTest::newRow("100 to 500, both kinds")
        << u"100"_s << u"500"_s << 0 << false << QString() << QList<qint64>{-500, 300, -100};
    // With De set and A empty, the amount filter is skipped entirely.
    QTest::newRow("only De: no amount filter")
        << u"100"_s << QString() << 0 << false << QString() << QList<qint64>{800, -500, 300, -100, -50};
    QTest::newRow("withdrawals") << QString() << QString() << 1 << false << QString()
                                 << QList<qint64>{-500, -100, -50};
    // soloHoy limits rows to kInicio's date, which drops -50 and -100, and type 2 keeps only
    // deposits.
    QTest::newRow("deposits of today")
        << QString() << QString() << 2 << true << QString() << QList<qint64>{800, 300};
    // The match ignores case and treats % literally. "Renta 50 local" would match RENTA 5% if %
    // were a wildcard, yet the row expects only -500.
    QTest::newRow("concept, any case, % literal")
        << QString() << QString() << 0 << false << u"RENTA 5%"_s << QList<qint64>{-500};
}

void TestFinanzas::filtroMovCuentas() {
    QFETCH(QString, de);
    QFETCH(QString, a);
    QFETCH(int, tipo);
    QFETCH(bool, soloHoy);
    QFETCH(QString, texto);
    QFETCH(QList<qint64>, cantidades);
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(kInicio);
    const qint64 c = nuevaCuenta(t.db(), u"A"_s, pesos(0));
    // Each tuple holds type, pesos, day offset from kInicio and concept.
    const QList<std::tuple<int, qint64, int, QString>> movs = {{1, 50, -2, u"uno"_s},
                                                               {1, 100, -1, u"dos"_s},
                                                               {2, 300, 0, u"tres"_s},
                                                               {1, 500, 0, u"Renta 5% local"_s},
                                                               {2, 800, 0, u"Renta 50 local"_s}};
    // Each movement gets a later minute, so no two share a timestamp and the newest-first order is
    // fixed.
    int minuto = 0;
    for (const auto& [tp, cant, dias, concepto] : movs)
        agregarMovimientoBanco(t.db(), MovimientoBanco{c, tp, pesos(cant), concepto,
                                                       kInicio.addDays(dias).addSecs(60 * ++minuto)});
    Filtro f;
    f.de = de;
    f.a = a;
    f.tipo = tipo;
    f.todasFechas = !soloHoy;
    // del and al bound the date range only when todasFechas is false. Here both are kInicio's
    // date, so the range is a single day.
    f.del = f.al = kInicio.date();
    f.texto = texto;
    // consultaMovCuentas returns SQL plus named parameters. The test appends the order clause and
    // binds each parameter itself.
    const Consulta q = consultaMovCuentas(t.db(), f);
    Query lista(t.db(), q.sql + ordenMovCuentas(1, true));
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        lista.bind(it.key(), it.value());
    lista.exec();
    QList<qint64> got;
    while (lista.next())
        got << lista.money(u"cantidad"_s).units() / Money::Scale;
    QCOMPARE(got, cantidades);
}

void TestFinanzas::egresoAfectaBancos() {
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(kInicio);
    const qint64 c = nuevaCuenta(t.db(), u"A"_s, pesos(1000));
    const MovimientoFinanzas renta{u"Renta"_s, 0, Retiro, pesos(250), u"Marzo"_s, kInicio};
    // Passing an account makes the expense also write a bank withdrawal and debit the account.
    const qint64 id = agregarMovimientoFinanzas(t.db(), renta, c);
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_movimientosfinanzas"_s, id), pesos(-250));
    Query banco(t.db(), u"SELECT Cantidad, Tipo, Concepto, Cuenta FROM tbl_app_bancos"_s);
    banco.exec();
    QVERIFY(banco.next());
    QCOMPARE(banco.money(u"Cantidad"_s), pesos(-250));
    QCOMPARE(banco.integer(u"Tipo"_s), qint64(1));
    // The bank concept joins the expense name and its note with a hyphen.
    QCOMPARE(banco.text(u"Concepto"_s), u"Renta-Marzo"_s);
    QCOMPARE(banco.integer(u"Cuenta"_s), c);
    banco.finish();
    // 1,000 - 250 = 750, with one snapshot taken for the bank write.
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, c), pesos(750));
    QCOMPARE(snapshotsBancos(t.db()).tomados, 1);

    // Changing or deleting the expense leaves the bank side as it is.
    modificarMovimientoFinanzas(t.db(), id, {u"Renta"_s, 0, Deposito, pesos(900), u"Marzo"_s, kInicio});
    // A Deposito is stored as positive 900 on the expense row alone.
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_movimientosfinanzas"_s, id), pesos(900));
    borrarMovimientoFinanzas(t.db(), id);
    // The deletion also left the bank movement and the balance untouched.
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), qint64(1));
    QCOMPARE(saldo(t.db(), u"tbl_app_cuentasbancos"_s, c), pesos(750));

    // Without a bank account only the movement is written.
    agregarMovimientoFinanzas(t.db(), {u"Venta de cartón"_s, 0, Deposito, pesos(40), {}, kInicio});
    // No account argument means no bank row and no new snapshot.
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), qint64(1));
    QCOMPARE(snapshotsBancos(t.db()).tomados, 1);
}

void TestFinanzas::colorCheque_data() {
    QTest::addColumn<qint64>("horas"); // due date relative to now
    QTest::addColumn<qint64>("saldo"); // -1: no account
    QTest::addColumn<int>("color");
    const int normal = int(ColorCheque::Normal), rojo = int(ColorCheque::Descubierto),
              verde = int(ColorCheque::Cubierto);
    // Every row uses a cheque of 5,000. Due in 24 hours with 3,000 available is not covered, so
    // the result is red.
    QTest::newRow("tomorrow, not covered") << qint64(24) << qint64(3000) << rojo;
    QTest::newRow("tomorrow, covered") << qint64(24) << qint64(6000) << verde;
    // Equality counts as covered.
    QTest::newRow("balance equal to the amount") << qint64(24) << qint64(5000) << verde;
    QTest::newRow("ten days ago") << qint64(-240) << qint64(3000) << normal;
    // 120 hours past due is still red, and 121 hours drops back to Normal, so the limit includes
    // its endpoint.
    QTest::newRow("exactly 120 hours ago") << qint64(-120) << qint64(3000) << rojo;
    QTest::newRow("just over 120 hours ago") << qint64(-121) << qint64(3000) << normal;
    // A missing account is treated as not covered.
    QTest::newRow("deleted account") << qint64(24) << qint64(-1) << rojo;
}

void TestFinanzas::colorCheque() {
    QFETCH(qint64, horas);
    QFETCH(qint64, saldo);
    QFETCH(int, color);
    // The -1 marker becomes nullopt, which stands for a cheque whose account is gone.
    const std::optional<Money> s = saldo < 0 ? std::nullopt : std::optional<Money>(pesos(saldo));
    // Due date is kInicio plus horas hours, the amount is 5,000, and "now" is kInicio.
    QCOMPARE(int(purchasing::colorCheque(kInicio.addSecs(horas * 3600), s, pesos(5000), kInicio)), color);
}

void TestFinanzas::depreciacion_data() {
    QTest::addColumn<qint64>("precio");
    QTest::addColumn<qint64>("reventa");
    QTest::addColumn<int>("vida");
    QTest::addColumn<QDate>("compra");
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<qint64>("valor"); // -1: refused
    // (12,000 - 2,000) / 20 months = 500 per month. January to February is one month, so the value
    // is 11,500.
    QTest::newRow("20 months, one month on")
        << qint64(12000) << qint64(2000) << 20 << QDate(2024, 1, 15) << QDate(2024, 2, 1) << qint64(11500);
    // 1,000 per month. February 29 still counts as one month, so whole calendar months are
    // counted, not days.
    QTest::newRow("10 months, any day of February")
        << qint64(12000) << qint64(2000) << 10 << QDate(2024, 1, 15) << QDate(2024, 2, 29) << qint64(11000);
    // March is two months after January: 12,000 - 2,000 = 10,000.
    QTest::newRow("10 months, March")
        << qint64(12000) << qint64(2000) << 10 << QDate(2024, 1, 15) << QDate(2024, 3, 1) << qint64(10000);
    QTest::newRow("same month") << qint64(12000) << qint64(2000) << 10 << QDate(2024, 1, 15)
                                << QDate(2024, 1, 31) << qint64(12000);
    // Twelve months at 1,000 per month would reach 0, but the value stops at the 2,000 resale
    // price.
    QTest::newRow("past its life: never below resale")
        << qint64(12000) << qint64(2000) << 10 << QDate(2023, 1, 15) << QDate(2024, 1, 15) << qint64(2000);
    // A life of 0 is stored without complaint but refused when valuing the asset.
    QTest::newRow("no life") << qint64(12000) << qint64(2000) << 0 << QDate(2024, 1, 15) << QDate(2024, 3, 1)
                             << qint64(-1);
}

void TestFinanzas::depreciacion() {
    QFETCH(qint64, precio);
    QFETCH(qint64, reventa);
    QFETCH(int, vida);
    QFETCH(QDate, compra);
    QFETCH(QDate, dia);
    QFETCH(qint64, valor);
    vt::test::TempDatabase t;
    // Stored and read back as the balance sheet reads it.
    const qint64 id =
        agregarActivo(t.db(), leerActivo(u"Camioneta"_s, QString::number(precio), QString::number(vida),
                                         QString::number(reventa), QDateTime(compra, QTime(10, 0))));
    Query q(t.db(), u"SELECT * FROM tbl_app_activos WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    QVERIFY(q.next());
    const Activo a{q.text(u"Nombre"_s), q.money(u"Precio"_s), q.money(u"PrecioReVenta"_s),
                   int(q.integer(u"TiempoVida"_s)), q.dateTime(u"Fecha"_s)};
    QCOMPARE(a.tiempoVida, vida);
    if (valor < 0) {
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, valorActivo(a.nombre, a.precio, a.precioReventa,
                                                                a.tiempoVida, a.fecha.date(), dia));
        return;
    }
    // valorActivo returns an optional-like value, which must hold a value for every non-refused
    // row.
    const auto v = valorActivo(a.nombre, a.precio, a.precioReventa, a.tiempoVida, a.fecha.date(), dia);
    QVERIFY(v);
    QCOMPARE(*v, pesos(valor));
}

void TestFinanzas::movimientosPasivo_data() {
    // Liabilities A and B of 10,000; a payment of 2,500 on A, then an action.
    QTest::addColumn<QString>("accion"); // "", "igual", "aumento", "aB", "borrar"
    QTest::addColumn<qint64>("guardada");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<qint64>("saldoA");
    QTest::addColumn<qint64>("saldoB");
    QTest::newRow("payment") << QString() << qint64(2500) << u"Pago"_s << qint64(7500) << qint64(10000);
    QTest::newRow("modified unchanged")
        << u"igual"_s << qint64(2500) << u"Pago"_s << qint64(7500) << qint64(10000);
    // An increase adds to the balance, 10,000 + 1,000 = 11,000, and is stored as a negative
    // Cantidad.
    QTest::newRow("into an increase of 1,000")
        << u"aumento"_s << qint64(-1000) << u"Aumento"_s << qint64(11000) << qint64(10000);
    // A is restored to 10,000 and the 2,500 payment now lowers B.
    QTest::newRow("moved to B") << u"aB"_s << qint64(2500) << u"Pago"_s << qint64(10000) << qint64(7500);
    // This row records an increase of 1,000 instead of a payment, so that deleting an increase is
    // checked. Removing the row leaves an empty Tipo.
    QTest::newRow("increase deleted")
        << u"borrar"_s << qint64(0) << QString() << qint64(10000) << qint64(10000);
}

void TestFinanzas::movimientosPasivo() {
    QFETCH(QString, accion);
    QFETCH(qint64, guardada);
    QFETCH(QString, tipo);
    QFETCH(qint64, saldoA);
    QFETCH(qint64, saldoB);
    vt::test::TempDatabase t;
    // The three advances give the two liabilities, the movement and the action separate snapshot
    // moments. Even the unchanged "igual" modification adds one.
    vt::clock::ScopedFixed reloj(kInicio);
    const qint64 a = agregarPasivo(t.db(), leerPasivo(u"Préstamo A"_s, u"10000"_s, kInicio));
    vt::clock::advance(60);
    const qint64 b = agregarPasivo(t.db(), leerPasivo(u"Préstamo B"_s, u"10000"_s, kInicio));
    vt::clock::advance(60);
    // Only the borrar row starts with an increase, so the balance checked right after is 11,000
    // instead of 7,500.
    const bool aumentoBorrado = accion == u"borrar";
    const qint64 id =
        agregarMovimientoPasivo(t.db(), {a, aumentoBorrado ? TipoPasivo::Aumento : TipoPasivo::Pago,
                                         pesos(aumentoBorrado ? 1000 : 2500), kInicio});
    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, a), pesos(aumentoBorrado ? 11000 : 7500));
    vt::clock::advance(60);
    if (accion == u"igual")
        modificarMovimientoPasivo(t.db(), id, {a, TipoPasivo::Pago, pesos(2500), kInicio});
    else if (accion == u"aumento")
        modificarMovimientoPasivo(t.db(), id, {a, TipoPasivo::Aumento, pesos(1000), kInicio});
    else if (accion == u"aB")
        modificarMovimientoPasivo(t.db(), id, {b, TipoPasivo::Pago, pesos(2500), kInicio});
    else if (aumentoBorrado)
        borrarMovimientoPasivo(t.db(), id);

    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, a), pesos(saldoA));
    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, b), pesos(saldoB));
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_movimientospasivos"_s, id), pesos(guardada));
    // Tipo is stored as the text Pago or Aumento.
    QCOMPARE(Query(t.db(), u"SELECT Tipo FROM tbl_app_movimientospasivos WHERE Id = :id"_s)
                 .bind(u"id"_s, id)
                 .scalar()
                 .toString(),
             tipo);
    const Snapshots s = snapshotsPasivos(t.db());
    QCOMPARE(s.tomados, accion.isEmpty() ? 3 : 4); // two liabilities, the movement, the action
    QVERIFY(s.completos);
}

void TestFinanzas::pasivosTomanSnapshot() {
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(kInicio);
    const qint64 p = agregarPasivo(t.db(), leerPasivo(u"Préstamo"_s, u"10000"_s, kInicio));
    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, p), pesos(10000));
    vt::clock::advance(60);
    agregarMovimientoPasivo(t.db(), {p, TipoPasivo::Pago, pesos(2500), kInicio});
    vt::clock::advance(60);
    // A new amount leaves the balance as it is.
    modificarPasivo(t.db(), p, leerPasivo(u"Préstamo banco"_s, u"12000"_s, kInicio));
    QCOMPARE(saldo(t.db(), u"tbl_app_pasivos"_s, p), pesos(7500));
    QCOMPARE(cantidadDe(t.db(), u"tbl_app_pasivos"_s, p), pesos(12000));
    vt::clock::advance(60);
    borrarPasivo(t.db(), p);
    // Add, payment and modify give three moments. The snapshot after deleting the only liability
    // has no rows, so it adds no distinct fecha.
    QCOMPARE(snapshotsPasivos(t.db()).tomados, 3); // the one over no liability adds no row
    // Deleting the liability leaves its payment row in place.
    QCOMPARE(cuenta(t.db(), u"SELECT COUNT(*) FROM tbl_app_movimientospasivos"_s), qint64(1));
    // An empty name or an empty amount is refused when parsing.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, leerPasivo(QString(), u"1"_s, kInicio));
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, leerPasivo(u"X"_s, QString(), kInicio));
}

VT_DB_TEST_MAIN(TestFinanzas)
#include "tst_finanzas.moc"
