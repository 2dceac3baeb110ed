/*
 * Builds the balance sheet for a chosen date and checks it. For each family, bank, liability and
 * the payables/receivables row, it takes the last snapshot dated no later than the end of that day
 * and shows "-" where there is none. It adds the assets bought before that day at their
 * depreciated value. sembrar() seeds one fixed set of rows, and each database test starts from it
 * in a temporary database of its own. The depreciation rule is tested directly through
 * purchasing::valorActivo, the snapshot writers under a fixed clock, and the finished text through
 * the shipped BalanceGeneral template.
 */
#include "platform/clock.h"
#include "platform/errors.h"
#include "purchasing/activos.h"
#include "reports/balance_general.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using semilla::fila;
using semilla::M;
using vt::Money;

namespace {

// Families Filtros (1), Bujías (2) and Amortiguadores (3, never in a snapshot);
// banks Banamex and BBVA (no snapshot); one liability; payables and receivables;
// two assets. Snapshots on several days of March 2024.
void sembrar(const QSqlDatabase& db) {
    // Family 3 gets no merchandise snapshot, so its value shows "-" at every date, yet the family
    // itself is always listed.
    fila(db, u"tblcat_familias"_s, {{u"Id"_s, 1}, {u"Familia"_s, u"Filtros"_s}});
    fila(db, u"tblcat_familias"_s, {{u"Id"_s, 2}, {u"Familia"_s, u"Bujías"_s}});
    fila(db, u"tblcat_familias"_s, {{u"Id"_s, 3}, {u"Familia"_s, u"Amortiguadores"_s}});
    // Stock and cost matter only when registrarMercancias records a snapshot: 10 × 50 = 500 for
    // Filtros and 4 × 25 = 100 for Bujías.
    fila(db, u"tblcat_productos"_s,
         {{u"Id"_s, u"FIL-001"_s}, {u"Familia"_s, 1}, {u"Existencia"_s, 10.0}, {u"Costo1"_s, 50.0}});
    fila(db, u"tblcat_productos"_s,
         {{u"Id"_s, u"BUJ-014"_s}, {u"Familia"_s, 2}, {u"Existencia"_s, 4.0}, {u"Costo1"_s, 25.0}});
    // Totals pass through M(), so they are stored in the same units as real snapshots.
    const auto mercancia = [&](int familia, const char* total, const QString& fecha) {
        fila(db, u"tbl_hist_mercancias"_s,
             {{u"familia"_s, familia}, {u"total"_s, M(total)}, {u"fecha"_s, fecha}});
    };
    mercancia(1, "400", u"2024-03-01 09:00:00"_s);
    mercancia(2, "90", u"2024-03-01 09:00:00"_s);
    // The later Filtros snapshots decide which value each date picks: 400 up to 4 March, 450 on
    // the 5th and 6th.
    mercancia(1, "450", u"2024-03-05 08:00:00"_s);
    mercancia(1, "480", u"2024-03-10 08:00:00"_s);

    fila(db, u"tbl_app_cuentasbancos"_s,
         {{u"Id"_s, 1}, {u"Banco"_s, u"Banamex"_s}, {u"Cuenta"_s, u"1234"_s}});
    fila(db, u"tbl_app_cuentasbancos"_s,
         {{u"Id"_s, 2}, {u"Banco"_s, u"Santander"_s}, {u"Cuenta"_s, u"999"_s}});
    const auto banco = [&](int cuenta, const char* saldo, const QString& fecha) {
        fila(db, u"tbl_hist_bancos"_s, {{u"cuenta"_s, cuenta}, {u"saldo"_s, M(saldo)}, {u"fecha"_s, fecha}});
    };
    // Banamex only; Santander never gets a snapshot and shows "-".
    banco(1, "1000", u"2024-03-01 10:00:00"_s);
    // One second before midnight and exactly midnight: the 5 March balance must take 1500 and the
    // 6 March one 9999.
    banco(1, "1500", u"2024-03-05 23:59:59"_s);
    banco(1, "9999", u"2024-03-06 00:00:00"_s);

    fila(db, u"tbl_app_pasivos"_s, {{u"Id"_s, 1}, {u"Nombre"_s, u"Préstamo camioneta"_s}});
    // The 4 March snapshot at 10:00 already counts on 4 March, giving 19000 rather than 20000.
    fila(db, u"tbl_hist_pasivos"_s,
         {{u"pasivo"_s, 1}, {u"saldo"_s, M("20000")}, {u"fecha"_s, u"2024-03-02 10:00:00"_s}});
    fila(db, u"tbl_hist_pasivos"_s,
         {{u"pasivo"_s, 1}, {u"saldo"_s, M("19000")}, {u"fecha"_s, u"2024-03-04 10:00:00"_s}});

    const auto cuentas = [&](const char* pagar, const char* cobrar, const QString& fecha) {
        fila(db, u"Tbl_Hist_CuentasXPagarXCobrar"_s,
             {{u"Fecha"_s, fecha}, {u"SaldoXPagar"_s, M(pagar)}, {u"SaldoXCobrar"_s, M(cobrar)}});
    };
    // One snapshot per row holds both totals; the 7 March row is later than every date tested.
    cuentas("700", "300", u"2024-03-01 20:00:00"_s);
    cuentas("800", "350", u"2024-03-05 12:00:00"_s);
    cuentas("900", "400", u"2024-03-07 20:00:00"_s);
    // Current balances; the balance shows them only after registrarCuentasXPagarXCobrar turns them
    // into a snapshot.
    fila(db, u"tblctrl_cuentasxpagar"_s, {{u"Saldo"_s, M("1234")}});
    fila(db, u"tblctrl_credito"_s, {{u"Saldo"_s, M("56")}});

    // Every seeded asset depreciates toward 2000 over 10 months.
    const auto activo = [&](const QString& nombre, const char* precio, const QString& fecha) {
        fila(db, u"tbl_app_activos"_s,
             {{u"Nombre"_s, nombre},
              {u"Precio"_s, M(precio)},
              {u"PrecioReVenta"_s, M("2000")},
              {u"TiempoVida"_s, 10},
              {u"Fecha"_s, fecha}});
    };
    // Bought mid-January at 12000, Computadora loses 1000 per calendar month.
    activo(u"Computadora"_s, "12000", u"2024-01-15 10:00:00"_s);
    // Bought on the 5th at 10:00, Mostrador appears only from the 6 March balance.
    activo(u"Mostrador"_s, "5000", u"2024-03-05 10:00:00"_s);
}

} // namespace

class TestBalanceGeneral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets the default locale once before every test function, so formatted dates and money do not
    // depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico)); }
    void ultimaInstantaneaALaFecha_data();
    void ultimaInstantaneaALaFecha();
    void valorActivo_data();
    void valorActivo();
    void activoSinVidaUtil();
    void verReporteRegistraInstantaneas();
    void textoDelBalance();
};

// Each row checks every dataset at one date; "-" is a missing snapshot, while an absent entry
// means the dataset has no row.
void TestBalanceGeneral::ultimaInstantaneaALaFecha_data() {
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<QStringList>("mercancias"); // Amortiguadores, Bujías, Filtros
    QTest::addColumn<QStringList>("bancos");     // Banamex, BBVA
    QTest::addColumn<QStringList>("pasivos");
    QTest::addColumn<QStringList>("cuentas"); // por pagar, por cobrar
    QTest::addColumn<QStringList>("activos");
    QTest::addColumn<QStringList>("totales"); // activo, pasivo, capital
    // Before any snapshot only the asset counts: Computadora after one month is 12000 − 1000 =
    // 11000, and the liability total is 0.00, not "-".
    QTest::newRow("before any snapshot")
        << QDate(2024, 2, 28) << QStringList{u"-"_s, u"-"_s, u"-"_s} << QStringList{u"-"_s, u"-"_s}
        << QStringList{u"-"_s} << QStringList{} << QStringList{u"Computadora 11000.00"_s}
        << QStringList{u"11000.00"_s, u"0.00"_s, u"11000.00"_s};
    // 4 March: assets 90 + 400 + 1000 + 300 + 10000 = 11790, liabilities 19000 + 700 = 19700,
    // capital 11790 − 19700 = −7910.
    QTest::newRow("4 March") << QDate(2024, 3, 4) << QStringList{u"-"_s, u"90.00"_s, u"400.00"_s}
                             << QStringList{u"1000.00"_s, u"-"_s} << QStringList{u"19000.00"_s}
                             << QStringList{u"700.00"_s, u"300.00"_s}
                             << QStringList{u"Computadora 10000.00"_s}
                             << QStringList{u"11790.00"_s, u"19700.00"_s, u"-7910.00"_s};
    // 5 March: 90 + 450 + 1500 + 350 + 10000 = 12390 against 19000 + 800 = 19800, capital −7410;
    // Mostrador is still out.
    QTest::newRow("5 March, to 23:59:59")
        << QDate(2024, 3, 5) << QStringList{u"-"_s, u"90.00"_s, u"450.00"_s}
        << QStringList{u"1500.00"_s, u"-"_s} << QStringList{u"19000.00"_s}
        << QStringList{u"800.00"_s, u"350.00"_s} << QStringList{u"Computadora 10000.00"_s}
        << QStringList{u"12390.00"_s, u"19800.00"_s, u"-7410.00"_s};
    // 6 March adds Mostrador at its full 5000 and the midnight bank snapshot 9999: 90 + 450 + 9999
    // + 350 + 10000 + 5000 = 25889, capital 25889 − 19800 = 6089.
    QTest::newRow("6 March: the asset bought on the 5th")
        << QDate(2024, 3, 6) << QStringList{u"-"_s, u"90.00"_s, u"450.00"_s}
        << QStringList{u"9999.00"_s, u"-"_s} << QStringList{u"19000.00"_s}
        << QStringList{u"800.00"_s, u"350.00"_s}
        << QStringList{u"Computadora 10000.00"_s, u"Mostrador 5000.00"_s}
        << QStringList{u"25889.00"_s, u"19800.00"_s, u"6089.00"_s};
}

void TestBalanceGeneral::ultimaInstantaneaALaFecha() {
    QFETCH(QDate, fecha);
    QFETCH(QStringList, mercancias);
    QFETCH(QStringList, bancos);
    QFETCH(QStringList, pasivos);
    QFETCH(QStringList, cuentas);
    QFETCH(QStringList, activos);
    QFETCH(QStringList, totales);
    vt::test::TempDatabase t;
    sembrar(t.db());
    const reports::Datasets sets = reports::balanceGeneral(t.db(), fecha);
    // Every family is listed even without a snapshot, in name order.
    QCOMPARE(semilla::columna(sets, u"FDMercancias"_s, u"Nombre"_s),
             (QStringList{u"Amortiguadores"_s, u"Bujías"_s, u"Filtros"_s}));
    QCOMPARE(semilla::columna(sets, u"FDMercancias"_s, u"ValorM"_s), mercancias);
    QCOMPARE(semilla::columna(sets, u"FDBancos"_s, u"Banco"_s), (QStringList{u"Banamex"_s, u"Santander"_s}));
    QCOMPARE(semilla::columna(sets, u"FDBancos"_s, u"SaldoM"_s), bancos);
    QCOMPARE(semilla::columna(sets, u"FDPasivos"_s, u"SaldoM"_s), pasivos);
    // The two account columns are joined into one list, payable first, so a date with no snapshot
    // gives an empty list.
    QCOMPARE(semilla::columna(sets, u"FDCuentasXPagarXCobrar"_s, u"SaldoXPagar"_s) +
                 semilla::columna(sets, u"FDCuentasXPagarXCobrar"_s, u"SaldoXCobrar"_s),
             cuentas);
    QStringList valores;
    const QStringList nombres = semilla::columna(sets, u"FDActivos"_s, u"Nombre"_s);
    const QStringList valor = semilla::columna(sets, u"FDActivos"_s, u"Valor"_s);
    // value(i) gives an empty string if the value column is shorter than the names.
    for (qsizetype i = 0; i < nombres.size(); ++i)
        valores << nombres[i] + u' ' + valor.value(i);
    QCOMPARE(valores, activos);
    // Three single-row columns joined in the order activo, pasivo, capital.
    QCOMPARE(semilla::columna(sets, u"FDTotales"_s, u"TotalActivo"_s) +
                 semilla::columna(sets, u"FDTotales"_s, u"TotalPasivo"_s) +
                 semilla::columna(sets, u"FDTotales"_s, u"Capital"_s),
             totales);
}

// 12000 down to 2000 over 10 months is 1000 per month, counted by calendar month from January: any
// day of February is one month (11000), March two (10000), October nine (3000), November ten
// (2000).
void TestBalanceGeneral::valorActivo_data() {
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<QString>("valor");
    // 12,000 toward 2,000 over 10 months, bought on 15 January.
    QTest::newRow("same month") << QDate(2024, 1, 31) << u"12000.00"_s;
    QTest::newRow("first of February") << QDate(2024, 2, 1) << u"11000.00"_s;
    QTest::newRow("end of February") << QDate(2024, 2, 29) << u"11000.00"_s;
    QTest::newRow("March") << QDate(2024, 3, 10) << u"10000.00"_s;
    QTest::newRow("ninth month") << QDate(2024, 10, 1) << u"3000.00"_s;
    QTest::newRow("end of its life: the resale value") << QDate(2024, 11, 1) << u"2000.00"_s;
    // Past its life the value stays at the resale price instead of going on falling.
    QTest::newRow("after its life: never below the resale value") << QDate(2025, 1, 15) << u"2000.00"_s;
    QTest::newRow("years after") << QDate(2031, 6, 30) << u"2000.00"_s;
}

void TestBalanceGeneral::valorActivo() {
    QFETCH(QDate, fecha);
    QFETCH(QString, valor);
    const auto v = purchasing::valorActivo(u"Computadora"_s, Money::fromPesos(12000), Money::fromPesos(2000),
                                           10, QDate(2024, 1, 15), fecha);
    QVERIFY(v);
    QCOMPARE(v->toString(2), valor);
    // With no useful life given, valorActivo returns an empty result instead of a value.
    QVERIFY(!purchasing::valorActivo(u"X"_s, Money::fromPesos(1), Money(), std::nullopt, QDate(2024, 1, 15),
                                     fecha));
}

// An asset stored with TiempoVida 0 must abort the whole balance with a business error that names
// it.
void TestBalanceGeneral::activoSinVidaUtil() {
    vt::test::TempDatabase t;
    sembrar(t.db());
    fila(t.db(), u"tbl_app_activos"_s,
         {{u"Nombre"_s, u"Báscula"_s},
          {u"Precio"_s, M("100")},
          {u"TiempoVida"_s, 0},
          {u"Fecha"_s, u"2024-01-02 00:00:00"_s}});
    try {
        reports::balanceGeneral(t.db(), QDate(2024, 3, 5));
        QFAIL("an asset with no useful life must stop the balance sheet");
    } catch (const vt::BusinessError& e) {
        QVERIFY(e.message().contains(u"Báscula"_s));
    }
}

void TestBalanceGeneral::verReporteRegistraInstantaneas() {
    vt::test::TempDatabase t;
    sembrar(t.db());
    // Fixes now() at 18:00 on 5 March, after that day's 08:00 Filtros snapshot, so the recorded
    // rows are the latest for 5 March.
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    // Recording twice at the same instant adds rows rather than replacing them: three families ×
    // two calls = 6.
    for (int vez = 0; vez < 2; ++vez) {
        reports::registrarMercancias(t.db());
        QVERIFY(reports::registrarCuentasXPagarXCobrar(t.db()));
    }
    QCOMPARE(vt::db::Query(t.db(), u"SELECT COUNT(*) FROM tbl_hist_mercancias WHERE fecha = :f"_s)
                 .bind(u"f"_s, vt::clock::now())
                 .scalar()
                 .toInt(),
             6); // two rows per family
    // Today's balance shows what was just recorded; an earlier one does not.
    const reports::Datasets hoy = reports::balanceGeneral(t.db(), QDate(2024, 3, 5));
    // The new snapshots hold stock × cost: 0 for Amortiguadores, which has no product, 4 × 25 =
    // 100 and 10 × 50 = 500.
    QCOMPARE(semilla::columna(hoy, u"FDMercancias"_s, u"ValorM"_s),
             (QStringList{u"0.00"_s, u"100.00"_s, u"500.00"_s}));
    // The recorded accounts carry the seeded current balances, 1234 and 56, and replace 800 and
    // 350 as the latest of 5 March.
    QCOMPARE(semilla::columna(hoy, u"FDCuentasXPagarXCobrar"_s, u"SaldoXPagar"_s), QStringList{u"1234.00"_s});
    QCOMPARE(semilla::columna(hoy, u"FDCuentasXPagarXCobrar"_s, u"SaldoXCobrar"_s), QStringList{u"56.00"_s});
    // The 4 March balance still shows the seeded values, so snapshots taken on the 5th do not
    // reach back.
    const reports::Datasets antes = reports::balanceGeneral(t.db(), QDate(2024, 3, 4));
    QCOMPARE(semilla::columna(antes, u"FDMercancias"_s, u"ValorM"_s),
             (QStringList{u"-"_s, u"90.00"_s, u"400.00"_s}));
}

void TestBalanceGeneral::textoDelBalance() {
    vt::test::TempDatabase t;
    sembrar(t.db());
    const QDate fecha(2024, 3, 5);
    // FechaRep comes from fechaBalance, which the template prints as "Al 05/mar/2024".
    const QString text = semilla::comoTexto(u"BalanceGeneral"_s, reports::balanceGeneral(t.db(), fecha),
                                            {{u"FechaRep"_s, reports::fechaBalance(fecha)}});
    // "$540.00" is 90 + 450, since family 3 has no snapshot, and "$1,500.00" is Banamex alone.
    for (const QString& expected :
         {u"\"Al 05/mar/2024\""_s, u"\"Filtros\""_s, u"\"$450.00\""_s, u"\"Total de mercancías: $540.00\""_s,
          u"\"Total en bancos: $1,500.00\""_s, u"\"$350.00\""_s, u"\"Computadora\""_s, u"\"$10,000.00\""_s,
          u"\"Préstamo camioneta\""_s, u"\"$800.00\""_s, u"\"TOTAL ACTIVO: $12,390.00\""_s,
          u"\"TOTAL PASIVO: $19,800.00\""_s, u"\"CAPITAL (ACTIVO - PASIVO): -$7,410.00\""_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));
    // Bought on the 5th, Mostrador must not appear in that day's balance.
    QVERIFY(!text.contains(u"Mostrador"_s));
}

VT_DB_TEST_MAIN_WIDGETS(TestBalanceGeneral)
#include "tst_balance_general.moc"
