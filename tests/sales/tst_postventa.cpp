/*
 * Exercises the after-sale operations on a stored note: cancelling it, returning part of one line,
 * and returning it whole. Each test builds a TempDatabase with two products and one or more notes
 * from the fixtures, runs one sales call, then reads tables back to check stock, note totals,
 * receivables and the history rows written. init pins the clock to kAhora before every test and
 * cleanup releases it, so dates stamped by the code under test can be compared exactly. Refused or
 * failing calls are checked to leave stock, notes and history as they were.
 */
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "sales/credito.h"
#include "sales/postventa.h"
#include "tests/sales/postventa_fixture.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using namespace postventafixture;
using vt::Money;
using vt::db::Query;

namespace {

// The fixed "now" is stamped as FechaCancelacion and as the Fecha of returns. It differs from the
// note date set by the fixture, so the two can be told apart.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(12, 30, 0));

// Both products take the fixture defaults. The stock checks below start from 10 units each.
void productos(const QSqlDatabase& db) {
    for (const QString& id : {u"BAL-1"_s, u"FIL-7"_s}) {
        Producto p;
        p.id = id;
        addProducto(db, p);
    }
}

// Builds expected amounts from the doubles the fixtures use.
Money m(double v) {
    return Money::fromDouble(v);
}

} // namespace

class TestPostventa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_clock.emplace(kAhora); }
    void cleanup() { m_clock.reset(); }
    void cancelNote_data();
    void cancelNote();
    void failedCancellationWritesNothing();
    void partialReturn_data();
    void partialReturn();
    void refusedReturnsWriteNothing_data();
    void refusedReturnsWriteNothing();
    void creditPartialReturnLowersReceivable();
    void creditReturnAfterPaymentTellsTheDebtLeft_data();
    void creditReturnAfterPaymentTellsTheDebtLeft();
    void wholeReturn();
    void wholeReturnRefusedWithPayments();

private:
    // Held in an optional so init can install a new fixed clock for each test and cleanup can end
    // it before the next one.
    std::optional<vt::clock::ScopedFixed> m_clock;
};

void TestPostventa::cancelNote_data() {
    QTest::addColumn<bool>("credito");
    QTest::newRow("cash") << false;
    QTest::newRow("credit") << true;
}

void TestPostventa::cancelNote() {
    QFETCH(bool, credito);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    setContador(db, 42);
    // Note 42 totals 3 × 100 + 1 × 232.5 = 532.5. Note 41 is a bystander that must survive the
    // cancellation.
    nota(db, 42, credito, {{u"BAL-1"_s, 3, 100}, {u"FIL-7"_s, 1, 232.5}});
    nota(db, 41, credito, {{u"BAL-1"_s, 1, 100}});
    // An invoiced note is cancelled like any other and keeps its marker in the copy.
    Query(db, u"UPDATE tblctrl_saldosventas SET Factura = 77 WHERE Id = 42"_s).exec();

    // The 3 is the cancelling user, checked as UsuarioCancelacion below.
    sales::cancelarVenta(db, 42, 3);

    // Stock of 10 plus the 3 units and the 1 unit that were sold on the note.
    QCOMPARE(existencia(db, u"BAL-1"_s), 13.0);
    QCOMPARE(existencia(db, u"FIL-7"_s), 11.0);
    QCOMPARE(contarDonde(db, u"tblctrl_saldosventas"_s, u"Id"_s, 42), 0);
    QCOMPARE(contarDonde(db, u"tblctrl_kardexventas"_s, u"Saldo"_s, 42), 0);
    QCOMPARE(contarDonde(db, u"tblctrl_credito"_s, u"Documento"_s, 42), 0);
    // The receivable of note 41 exists only in the credit row and must remain.
    QCOMPARE(contarDonde(db, u"tblctrl_credito"_s, u"Documento"_s, 41), credito ? 1 : 0);
    QCOMPARE(contarDonde(db, u"tblctrl_kardexventas"_s, u"Saldo"_s, 41), 1);
    // The counter stays at 42 after its latest note is cancelled, so that number is not reissued.
    QCOMPARE(contador(db), 42);

    Query h(db, u"SELECT * FROM tblctrl_saldosventascancelaciones"_s);
    h.exec();
    QVERIFY(h.next());
    QCOMPARE(h.integer(u"Id"_s), 42);
    QCOMPARE(h.money(u"Total"_s), m(532.5));
    QCOMPARE(h.flag(u"Credito"_s), credito);
    QCOMPARE(h.integer(u"Factura"_s), 77);
    // The copy keeps the original note date; only FechaCancelacion takes the fixed clock.
    QCOMPARE(h.dateTime(u"Fecha"_s), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QCOMPARE(h.dateTime(u"FechaCancelacion"_s), kAhora);
    QCOMPARE(h.integer(u"UsuarioCancelacion"_s), 3);
    QVERIFY(!h.next());

    // Lines are copied one per sold line, in Id order, with their price and commission.
    Query l(db, u"SELECT * FROM tblctrl_kardexventasCancelaciones ORDER BY Id"_s);
    l.exec();
    QVERIFY(l.next());
    QCOMPARE(l.integer(u"Saldo"_s), 42);
    QCOMPARE(l.text(u"Producto"_s), u"BAL-1"_s);
    QCOMPARE(l.real(u"Cantidad"_s), 3.0);
    QCOMPARE(l.money(u"Precio"_s), m(100));
    QCOMPARE(l.real(u"Comision"_s), 1.5);
    QVERIFY(l.next());
    QCOMPARE(l.text(u"Producto"_s), u"FIL-7"_s);
    QVERIFY(!l.next());
}

void TestPostventa::failedCancellationWritesNothing() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    nota(db, 42, true, {{u"BAL-1"_s, 3, 100}, {u"FIL-7"_s, 1, 232.5}});
    // Removing the history table makes the cancellation fail partway. The checks below show that
    // the stock, note, line and receivable changes made before the failure are all undone.
    vt::db::execRaw(db, u"DROP TABLE tblctrl_saldosventascancelaciones"_s);

    // The DbError propagates to the caller rather than being turned into a business message.
    QVERIFY_THROWS_EXCEPTION(vt::DbError, sales::cancelarVenta(db, 42, 1));
    QCOMPARE(existencia(db, u"BAL-1"_s), 10.0);
    QCOMPARE(contarDonde(db, u"tblctrl_saldosventas"_s, u"Id"_s, 42), 1);
    QCOMPARE(contarDonde(db, u"tblctrl_kardexventas"_s, u"Saldo"_s, 42), 2);
    QCOMPARE(contarDonde(db, u"tblctrl_credito"_s, u"Documento"_s, 42), 1);
    QCOMPARE(contar(db, u"tblctrl_kardexventasCancelaciones"_s), 0);
    // A note that is gone cannot be cancelled twice.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, sales::cancelarVenta(db, 99, 1));
}

void TestPostventa::partialReturn_data() {
    // The first line is always BAL-1, 3 × 100; a second line of FIL-7, 1 × 50, is added when
    // lineas is 2.
    QTest::addColumn<int>("lineas");      // lines of the note (BAL-1 3 × 100 first)
    QTest::addColumn<double>("devuelta"); // units of BAL-1 returned
    QTest::addColumn<double>("queda");    // units of the line left; 0: the line is gone
    // Units written to tblctrl_kardexdevoluciones, rounded to a whole number: 1.5 gives 2 and 2.5
    // gives 2.
    QTest::addColumn<double>("registrada");
    QTest::newRow("one of three") << 1 << 1.0 << 2.0 << 1.0;
    // Returning all three units deletes the line, which is only allowed because another line
    // remains on the note.
    QTest::newRow("whole line of a two-line note") << 2 << 3.0 << 0.0 << 3.0;
    QTest::newRow("one and a half") << 1 << 1.5 << 1.5 << 2.0;
    QTest::newRow("two and a half, halves to even") << 1 << 2.5 << 0.5 << 2.0;
}

void TestPostventa::partialReturn() {
    QFETCH(int, lineas);
    QFETCH(double, devuelta);
    QFETCH(double, queda);
    QFETCH(double, registrada);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    QList<LineaNota> l{{u"BAL-1"_s, 3, 100}};
    if (lineas == 2)
        l.append({u"FIL-7"_s, 1, 50});
    nota(db, 42, false, l);
    const qint64 linea =
        Query(db, u"SELECT Id FROM tblctrl_kardexventas WHERE Producto = 'BAL-1'"_s).scalar().toLongLong();
    const Money antes = m(lineas == 2 ? 350 : 300);
    // The refund is the line price times the units returned, for example 100 × 1.5 = 150, lowering
    // a total of 300 to 150.
    const Money importe = m(100).times(devuelta);

    // Returns the id of the return record, used below to find it in tblctrl_kardexdevoluciones.
    const qint64 id = sales::devolverProducto(db, 42, linea, devuelta, 1);

    QCOMPARE(existencia(db, u"BAL-1"_s), 10.0 + devuelta);
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Id = :folio"_s, 42), antes - importe);
    // On a cash note the cash amount is lowered by the same refund as the total.
    QCOMPARE(dinero(db, u"SELECT Efectivo FROM tblctrl_saldosventas WHERE Id = :folio"_s, 42),
             antes - importe);
    Query v(db, u"SELECT Cantidad FROM tblctrl_kardexventas WHERE Id = :id"_s);
    v.bind(u"id"_s, linea).exec();
    // A missing row means the line was deleted; otherwise its quantity was reduced in place.
    QCOMPARE(v.next(), queda > 0);
    if (queda > 0)
        QCOMPARE(v.real(u"Cantidad"_s), queda);

    Query d(db, u"SELECT * FROM tblctrl_kardexdevoluciones WHERE Id = :id"_s);
    d.bind(u"id"_s, id).exec();
    QVERIFY(d.next());
    QCOMPARE(d.real(u"Cantidad"_s), registrada);
    // The money recorded is the exact refund, while Cantidad holds the rounded units.
    QCOMPARE(d.money(u"Total"_s), importe);
    QCOMPARE(d.money(u"Precio"_s), m(100));
    QCOMPARE(d.text(u"CodigoParte"_s), u"BAL-1"_s);
    QCOMPARE(d.dateTime(u"Fecha"_s), kAhora);
    QCOMPARE(d.dateTime(u"FechaNota"_s), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));

    Query c(db, u"SELECT * FROM tblctrl_kardexventasdevoluciones"_s);
    c.exec();
    QVERIFY(c.next());
    // The copy keeps the sold line's own Id and the unrounded quantity returned.
    QCOMPARE(c.integer(u"Id"_s), linea);
    QCOMPARE(c.integer(u"Saldo"_s), 42);
    QCOMPARE(c.real(u"Cantidad"_s), devuelta);
    QCOMPARE(c.dateTime(u"FechaDevolucion"_s), kAhora);
    // A whole line is copied with every column; part of one only with its own.
    QCOMPARE(c.isNull(u"Comision"_s), queda > 0);
    QVERIFY(!c.next());
}

void TestPostventa::refusedReturnsWriteNothing_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<int>("lineas");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<QString>("mensaje");
    // Four units against a line of three are refused.
    QTest::newRow("more than sold") << false << 2 << 4.0 << sales::textoExcedeCantidad;
    // Returning every unit of a note's only line is refused as a partial return.
    QTest::newRow("the only line whole") << false << 1 << 3.0 << sales::textoDevuelveToda;
    QTest::newRow("negative") << false << 2 << -1.0 << u"La cantidad a devolver debe ser mayor que cero."_s;
    // Balance 50 (a payment of 250 on 300) against a return worth 60.
    QTest::newRow("above the open balance") << true << 1 << 0.6 << sales::textoExcedeSaldo;
}

void TestPostventa::refusedReturnsWriteNothing() {
    QFETCH(bool, credito);
    QFETCH(int, lineas);
    QFETCH(double, cantidad);
    QFETCH(QString, mensaje);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    QList<LineaNota> l{{u"BAL-1"_s, 3, 100}};
    if (lineas == 2)
        l.append({u"FIL-7"_s, 1, 50});
    nota(db, 42, credito, l);
    Query(db, u"UPDATE tblctrl_credito SET Saldo = 500000 WHERE Documento = 42"_s).exec();
    // The returned line is looked up by product so the test does not depend on the ids the fixture
    // assigns.
    const qint64 linea =
        Query(db, u"SELECT Id FROM tblctrl_kardexventas WHERE Producto = 'BAL-1'"_s).scalar().toLongLong();
    try {
        sales::devolverProducto(db, 42, linea, cantidad, 1);
        QFAIL("the return was not refused");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), mensaje);
    }
    // After each refusal, stock, both return tables and the note total are checked unchanged.
    QCOMPARE(existencia(db, u"BAL-1"_s), 10.0);
    QCOMPARE(contar(db, u"tblctrl_kardexdevoluciones"_s), 0);
    QCOMPARE(contar(db, u"tblctrl_kardexventasdevoluciones"_s), 0);
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Id = :folio"_s, 42),
             m(lineas == 2 ? 350 : 300));
}

void TestPostventa::creditPartialReturnLowersReceivable() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    nota(db, 42, true, {{u"BAL-1"_s, 3, 100}});
    const qint64 linea = Query(db, u"SELECT Id FROM tblctrl_kardexventas"_s).scalar().toLongLong();
    // One of three units at 100 comes off the note's credit, so 300 becomes 200.
    sales::devolverProducto(db, 42, linea, 1, 1);
    const QString credito = u"SELECT %1 FROM tblctrl_credito WHERE Documento = :folio"_s;
    // Both the open balance and the original amount of the receivable drop by the refund.
    QCOMPARE(dinero(db, credito.arg(u"Saldo"_s), 42), m(200));
    QCOMPARE(dinero(db, credito.arg(u"Cantidad"_s), 42), m(200));
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Id = :folio"_s, 42), m(200));
    // A credit note keeps its cash amount.
    QCOMPARE(dinero(db, u"SELECT Efectivo FROM tblctrl_saldosventas WHERE Id = :folio"_s, 42), m(300));
}

// A credit note of 3 × 100, partly paid, then one unit returned: the receivable's
// status tells what is still owed.
void TestPostventa::creditReturnAfterPaymentTellsTheDebtLeft_data() {
    QTest::addColumn<double>("pagado");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<QString>("status"); // "%1": what is owed in the currency format
    QTest::addColumn<bool>("liquidada");
    QTest::newRow("nothing paid") << 0.0 << 200.0 << u"Sin Pago"_s << false;
    // Paying 120 of 300 and then returning 100 leaves 300 − 120 − 100 = 80 owed, shown in the
    // status as a currency amount.
    QTest::newRow("partly paid") << 120.0 << 80.0 << u"Nota Parcialmente Pagada, Adeudo: %1"_s << false;
    // Paying 200 and then returning 100 leaves nothing owed, so the note turns paid and Pagado is
    // set.
    QTest::newRow("paid off by the return") << 200.0 << 0.0 << u"Nota Pagada"_s << true;
}

void TestPostventa::creditReturnAfterPaymentTellsTheDebtLeft() {
    QFETCH(double, pagado);
    QFETCH(double, saldo);
    QFETCH(QString, status);
    QFETCH(bool, liquidada);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    // The extra argument 7 is the same value passed to pagarPorCantidad below, so the payment
    // reaches this note's receivable.
    nota(db, 42, true, {{u"BAL-1"_s, 3, 100}}, 7);
    if (pagado > 0)
        sales::pagarPorCantidad(db, 7, m(pagado), m(300), {}, kAhora);
    const qint64 linea = Query(db, u"SELECT Id FROM tblctrl_kardexventas"_s).scalar().toLongLong();
    sales::devolverProducto(db, 42, linea, 1, 1);
    Query c(db, u"SELECT Saldo, Status, Pagado FROM tblctrl_credito WHERE Documento = 42"_s);
    c.exec();
    QVERIFY(c.next());
    QCOMPARE(c.money(u"Saldo"_s), m(saldo));
    QCOMPARE(c.text(u"Status"_s),
             status.contains(u"%1"_s) ? status.arg(m(saldo).toCurrencyString()) : status);
    QCOMPARE(c.flag(u"Pagado"_s), liquidada);
}

void TestPostventa::wholeReturn() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    nota(db, 42, true, {{u"BAL-1"_s, 3, 100}, {u"FIL-7"_s, 1, 232.5}});

    // User 4 is recorded on every return line written for the note.
    sales::devolucionTotal(db, 42, 4);

    QCOMPARE(existencia(db, u"BAL-1"_s), 13.0);
    QCOMPARE(existencia(db, u"FIL-7"_s), 11.0);
    // The whole-return path deletes the note, its lines and its receivable like a cancellation,
    // and copies the note and its two lines into the cancellation history.
    QCOMPARE(contar(db, u"tblctrl_saldosventas"_s), 0);
    QCOMPARE(contar(db, u"tblctrl_kardexventas"_s), 0);
    QCOMPARE(contar(db, u"tblctrl_credito"_s), 0);
    QCOMPARE(contar(db, u"tblctrl_saldosventascancelaciones"_s), 1);
    QCOMPARE(contar(db, u"tblctrl_kardexventasCancelaciones"_s), 2);
    // No per-line return copies are made; those come only from devolverProducto.
    QCOMPARE(contar(db, u"tblctrl_kardexventasdevoluciones"_s), 0);
    Query d(db, u"SELECT * FROM tblctrl_kardexdevoluciones ORDER BY Id"_s);
    d.exec();
    QVERIFY(d.next());
    QCOMPARE(d.text(u"Producto"_s), u"BAL-1"_s);
    QCOMPARE(d.real(u"Cantidad"_s), 3.0);
    QCOMPARE(d.integer(u"Usuario"_s), 4);
    // Each line's record has no money total, only product, quantity, price and user.
    QVERIFY(d.isNull(u"Total"_s));
    QVERIFY(d.next());
    QCOMPARE(d.money(u"Precio"_s), m(232.5));
    QVERIFY(!d.next());
}

void TestPostventa::wholeReturnRefusedWithPayments() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    productos(db);
    nota(db, 42, true, {{u"BAL-1"_s, 3, 100}});
    // A payment entry in tblctrl_kardexcredito for document 42 is enough to make the whole return
    // refused.
    Query(db, u"INSERT INTO tblctrl_kardexcredito (Documento, Cantidad) VALUES (42, 1000000)"_s).exec();
    try {
        sales::devolucionTotal(db, 42, 1);
        QFAIL("the return was not refused");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), sales::textoNotaConPagos);
    }
    // The refusal leaves stock, the note and the return history unchanged.
    QCOMPARE(existencia(db, u"BAL-1"_s), 10.0);
    QCOMPARE(contar(db, u"tblctrl_saldosventas"_s), 1);
    QCOMPARE(contar(db, u"tblctrl_kardexdevoluciones"_s), 0);
}

VT_DB_TEST_MAIN(TestPostventa)
#include "tst_postventa.moc"
