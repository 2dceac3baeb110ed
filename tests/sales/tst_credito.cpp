/*
 * Tests credit payments on customer notes. A payment by amount is applied to the oldest notes
 * first; a payment by notes pays the chosen notes in full. The tests also cover refused payments
 * that write nothing, rollback when the database fails midway, and cancelling payments. Others
 * fill the receipt, payment-history and account-statement reports. init gives each test a new
 * TempDatabase and customer, and cleanup frees them, so rows never leak between tests. addNota
 * inserts notes straight into tblctrl_credito relative to the fixed instant ahora, and estado
 * reads back a note's balance, paid flag and status text for comparison. Amounts are written as
 * strings and parsed by m.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "sales/credito.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// Dereferences the parse result without a check, so every amount string in the tests must parse.
Money m(const QString& text) {
    return *Money::parse(text);
}

// Returns the BusinessError message, or an empty string when f returns normally; any other
// exception propagates and fails the test.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        return e.message();
    }
    return {};
}

// Passed to every payment call as the current time and used to date the notes.
const QDateTime ahora(QDate(2026, 3, 10), QTime(12, 0));

// A receivable of `saldo` on note `documento`, sold `diasAtras` days ago, due in `vence` days.
qint64 addNota(const QSqlDatabase& db, qint64 cliente, qint64 documento, const QString& saldo, int diasAtras,
               int vence = 15) {
    // Cantidad and Saldo both take :s, so a new note starts with its full amount owed, not paid
    // and with status Sin Pago.
    Query q(db, u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Fecha, Pagado, "
                "FechaVencimiento, Status) VALUES (:c, :d, :s, :s, :f, 0, :v, 'Sin Pago') RETURNING Id"_s);
    q.bind(u"c"_s, cliente).bind(u"d"_s, documento).bind(u"s"_s, m(saldo));
    // The due date is vence days after the sale. With diasAtras 30 and vence 15, the note fell due
    // 15 days before ahora, which makes it overdue; with diasAtras 2 it is still current.
    q.bind(u"f"_s, ahora.addDays(-diasAtras)).bind(u"v"_s, ahora.addDays(vence - diasAtras));
    return q.insertReturningId();
}

// One note's balance, paid flag and status as stored.
struct Estado {
    Money saldo;
    bool pagado;
    QString status;
};

Estado estado(const QSqlDatabase& db, qint64 id) {
    Query q(db, u"SELECT Saldo, Pagado, Status FROM tblctrl_credito WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    // The result of next is not checked, so the id must exist.
    q.next();
    return {q.money(u"Saldo"_s), q.flag(u"Pagado"_s), q.text(u"Status"_s)};
}

// Status expected on a partly paid note: the fixed text followed by the remaining debt formatted
// as currency.
QString parcial(const QString& adeudo) {
    return u"Nota Parcialmente Pagada, Adeudo: "_s + m(adeudo).toCurrencyString();
}

// Payment details left at their defaults except user 1; the tests expect this to be recorded as
// cash, 01-Efectivo.
sales::DatosPagoCredito efectivo() {
    sales::DatosPagoCredito d;
    d.usuario = 1;
    return d;
}

} // namespace

class TestCredito : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void byAmountOldestFirst_data();
    void byAmountOldestFirst();
    void refusedPaymentsWriteNothing_data();
    void refusedPaymentsWriteNothing();
    void failureMidwayWritesNothing();
    void byNotes();
    void transferGoesToCheque();
    void cancelRestoresBalances_data();
    void cancelRestoresBalances();
    void cancelTwiceGivesBackOnce();
    void receipt();
    void amountWithWords_data();
    void amountWithWords();
    void emptyHistory();
    void statementListsLinesOfUnpaidNotes();
    void statementLinesHaveQuantityPriceAndAmount();

private:
    // Valid only between init and cleanup, while m_t is set.
    QSqlDatabase db() const { return m_t->db(); }
    std::unique_ptr<vt::test::TempDatabase> m_t;
    qint64 m_cliente = 0;
};

void TestCredito::init() {
    m_t = std::make_unique<vt::test::TempDatabase>();
    // Default customer for each test; tests that need a second customer add it themselves.
    m_cliente = addCliente(db(), Cliente{});
}

void TestCredito::cleanup() {
    m_t.reset();
}

void TestCredito::byAmountOldestFirst_data() {
    QTest::addColumn<QStringList>("saldos"); // oldest first
    QTest::addColumn<QString>("pago");
    QTest::addColumn<QStringList>("despues");
    QTest::addColumn<QStringList>("aplicado"); // one per application, in order
    QTest::addColumn<QStringList>("saldoActual");

    // 100 on 60 then 80: the oldest is paid off with 60, and the remaining 40 leaves the second at
    // 80 - 40 = 40.
    QTest::newRow("100 on 60 and 80")
        << QStringList{u"60"_s, u"80"_s} << u"100"_s << QStringList{u"0"_s, u"40"_s}
        << QStringList{u"60"_s, u"40"_s} << QStringList{u"0"_s, u"40"_s};
    // 60 + 80 + 10.50 = 150.50, so every note ends at zero and each gets its own kardex line.
    QTest::newRow("exactly all owed")
        << QStringList{u"60"_s, u"80"_s, u"10.50"_s} << u"150.50"_s << QStringList{u"0"_s, u"0"_s, u"0"_s}
        << QStringList{u"60"_s, u"80"_s, u"10.50"_s} << QStringList{u"0"_s, u"0"_s, u"0"_s};
    // 25.25 on the oldest leaves 60 - 25.25 = 34.75; the second note is untouched, so only one
    // kardex line is written.
    QTest::newRow("less than the oldest")
        << QStringList{u"60"_s, u"80"_s} << u"25.25"_s << QStringList{u"34.75"_s, u"80"_s}
        << QStringList{u"25.25"_s} << QStringList{u"34.75"_s};
}

void TestCredito::byAmountOldestFirst() {
    QFETCH(QStringList, saldos);
    QFETCH(QString, pago);
    QFETCH(QStringList, despues);
    QFETCH(QStringList, aplicado);
    QFETCH(QStringList, saldoActual);
    QList<qint64> ids;
    // Note i is 30 - i days old and has document 100 + i, so insertion order is also age order and
    // document numbers can be checked per line.
    for (int i = 0; i < saldos.size(); ++i)
        ids.append(addNota(db(), m_cliente, 100 + i, saldos.at(i), 30 - i)); // older first
    Cliente otroCliente;
    otroCliente.nombre = u"Otro"_s;
    // Another customer's note, older than all the others, must keep its 50: the payment only
    // touches m_cliente's notes.
    const qint64 otro = addNota(db(), addCliente(db(), otroCliente), 200, u"50"_s, 40);

    // Payment and view total are the same amount here, so only the debt check could refuse it.
    const qint64 id = sales::pagarPorCantidad(db(), m_cliente, m(pago), m(pago), efectivo(), ahora);

    for (int i = 0; i < ids.size(); ++i) {
        const Estado e = estado(db(), ids.at(i));
        QCOMPARE(e.saldo, m(despues.at(i)));
        QCOMPARE(e.pagado, e.saldo == Money());
        // Expected status: paid off at zero, Sin Pago when untouched, otherwise the partly paid
        // text with the new balance.
        QCOMPARE(e.status, e.saldo == Money()           ? u"Nota Pagada"_s
                           : e.saldo == m(saldos.at(i)) ? u"Sin Pago"_s
                                                        : parcial(despues.at(i)));
    }
    QCOMPARE(estado(db(), otro).saldo, m(u"50"_s));

    Query h(db(),
            u"SELECT Cantidad, Cliente, FormaDePago, Usuario FROM TblCtrl_SaldosCredito WHERE Id = :id"_s);
    h.bind(u"id"_s, id).exec();
    QVERIFY(h.next());
    QCOMPARE(h.money(u"Cantidad"_s), m(pago));
    QCOMPARE(h.integer(u"Cliente"_s), m_cliente);
    QCOMPARE(h.text(u"FormaDePago"_s), u"01-Efectivo"_s);

    // Kardex lines are read in insert order and must match the applications one to one, with
    // nothing extra.
    Query k(db(), u"SELECT * FROM tblctrl_kardexcredito WHERE Saldo = :id ORDER BY Id"_s);
    k.bind(u"id"_s, id).exec();
    for (int i = 0; i < aplicado.size(); ++i) {
        QVERIFY(k.next());
        QCOMPARE(k.integer(u"Credito"_s), ids.at(i));
        QCOMPARE(k.integer(u"Documento"_s), 100 + i);
        QCOMPARE(k.money(u"Cantidad"_s), m(aplicado.at(i)));
        QCOMPARE(k.money(u"Efectivo"_s), m(aplicado.at(i)));
        // A cash payment fills Efectivo only; Tarjeta and Cheque stay null.
        QVERIFY(k.isNull(u"Tarjeta"_s) && k.isNull(u"Cheque"_s));
        // SaldoAnterior is the note's balance before this application and SaldoActual the balance
        // after it.
        QCOMPARE(k.money(u"SaldoAnterior"_s), m(saldos.at(i)));
        QCOMPARE(k.money(u"SaldoActual"_s), m(saldoActual.at(i)));
        QCOMPARE(k.text(u"Status"_s), estado(db(), ids.at(i)).status);
    }
    QVERIFY(!k.next());
}

void TestCredito::refusedPaymentsWriteNothing_data() {
    QTest::addColumn<QString>("pago");
    QTest::addColumn<QString>("tope");
    QTest::addColumn<QString>("mensaje");
    // The customer owes 60 + 80.
    QTest::newRow("over the total") << u"140.01"_s << u"1000"_s << sales::msgPagoMayorAlAdeudo();
    // Within the 140 owed but over the 60 passed as the view's total, so it is still refused.
    QTest::newRow("over the view's total") << u"70"_s << u"60"_s << sales::msgPagoMayorAlAdeudo();
    QTest::newRow("zero") << u"0"_s << u"140"_s << sales::msgPagoSinCantidad();
}

void TestCredito::refusedPaymentsWriteNothing() {
    QFETCH(QString, pago);
    QFETCH(QString, tope);
    QFETCH(QString, mensaje);
    const qint64 a = addNota(db(), m_cliente, 1, u"60"_s, 30);
    const qint64 b = addNota(db(), m_cliente, 2, u"80"_s, 2);
    QCOMPARE(refusal([&] { sales::pagarPorCantidad(db(), m_cliente, m(pago), m(tope), efectivo(), ahora); }),
             mensaje);
    // After a refusal there is no header or kardex row, and both balances are whole.
    QCOMPARE(contar(db(), u"TblCtrl_SaldosCredito"_s), 0);
    QCOMPARE(contar(db(), u"tblctrl_kardexcredito"_s), 0);
    QCOMPARE(estado(db(), a).saldo, m(u"60"_s));
    QCOMPARE(estado(db(), b).saldo, m(u"80"_s));
}

void TestCredito::failureMidwayWritesNothing() {
    const qint64 a = addNota(db(), m_cliente, 1, u"60"_s, 30);
    // Dropping the kardex table makes the payment throw a DbError; the checks below expect no
    // header and an unchanged balance.
    vt::db::execRaw(db(), u"DROP TABLE tblctrl_kardexcredito"_s);
    QVERIFY_THROWS_EXCEPTION(
        vt::DbError, sales::pagarPorCantidad(db(), m_cliente, m(u"10"_s), m(u"60"_s), efectivo(), ahora));
    QCOMPARE(contar(db(), u"TblCtrl_SaldosCredito"_s), 0);
    QCOMPARE(estado(db(), a).saldo, m(u"60"_s));
}

void TestCredito::byNotes() {
    const qint64 a = addNota(db(), m_cliente, 1, u"30"_s, 10);
    const qint64 b = addNota(db(), m_cliente, 2, u"45"_s, 5);
    const qint64 c = addNota(db(), m_cliente, 3, u"99"_s, 1);
    sales::DatosPagoCredito d = efectivo();
    d.forma = sales::FormaPagoCredito::TarjetaDebito;
    // Notes a and b are paid in full by debit card: 30 + 45 = 75.
    const qint64 id = sales::pagarNotas(db(), {a, b}, d, ahora);
    QCOMPARE(sales::importePago(db(), id), m(u"75"_s));
    Query k(db(),
            u"SELECT Cantidad, Tarjeta, Efectivo, TipoPago, Status, SaldoActual FROM tblctrl_kardexcredito "
            "WHERE Saldo = :id ORDER BY Id"_s);
    k.bind(u"id"_s, id).exec();
    for (const QString& s : {u"30"_s, u"45"_s}) {
        QVERIFY(k.next());
        QCOMPARE(k.money(u"Cantidad"_s), m(s));
        // A debit card amount goes to Tarjeta, with Efectivo null.
        QCOMPARE(k.money(u"Tarjeta"_s), m(s));
        QVERIFY(k.isNull(u"Efectivo"_s));
        QCOMPARE(k.text(u"TipoPago"_s), u"28-Tarjeta de débito"_s);
        QCOMPARE(k.text(u"Status"_s), u"Nota Pagada"_s);
        QCOMPARE(k.money(u"SaldoActual"_s), Money());
    }
    QVERIFY(!k.next());
    QVERIFY(estado(db(), a).pagado && estado(db(), b).pagado);
    // Note c was not chosen, so it keeps its 99.
    QCOMPARE(estado(db(), c).saldo, m(u"99"_s));
    // Nothing left to pay on those notes.
    QCOMPARE(refusal([&] { sales::pagarNotas(db(), {a, b}, d, ahora); }), sales::msgSeleccionaAdeudo());
}

void TestCredito::transferGoesToCheque() {
    const qint64 a = addNota(db(), m_cliente, 1, u"30"_s, 10);
    sales::DatosPagoCredito d = efectivo();
    // A transfer is recorded in the Cheque column together with its reference and the 03 payment
    // type text.
    d.forma = sales::FormaPagoCredito::Transferencia;
    d.referencia = u"SPEI 123"_s;
    const qint64 id = sales::pagarNotas(db(), {a}, d, ahora);
    Query k(db(), u"SELECT Cheque, Referencia, TipoPago FROM tblctrl_kardexcredito WHERE Saldo = :id"_s);
    k.bind(u"id"_s, id).exec();
    QVERIFY(k.next());
    QCOMPARE(k.money(u"Cheque"_s), m(u"30"_s));
    QCOMPARE(k.text(u"Referencia"_s), u"SPEI 123"_s);
    QCOMPARE(k.text(u"TipoPago"_s), u"03-Transferencia electrónica de fondos"_s);
}

void TestCredito::cancelRestoresBalances_data() {
    QTest::addColumn<QStringList>("notas");  // amounts, oldest first
    QTest::addColumn<QStringList>("pagos");  // payments by amount, in order; the last one is cancelled
    QTest::addColumn<QStringList>("saldos"); // after the cancellation
    QTest::addColumn<QStringList>("status");

    // Cancelling a full payment on one note puts back all 60 and returns the note to Sin Pago.
    QTest::newRow("full payment of one note")
        << QStringList{u"60"_s} << QStringList{u"60"_s} << QStringList{u"60"_s} << QStringList{u"Sin Pago"_s};
    // Payments of 30 and 20 on 100; cancelling only the 20 restores 100 - 30 = 70.
    QTest::newRow("second of two partial payments") << QStringList{u"100"_s} << QStringList{u"30"_s, u"20"_s}
                                                    << QStringList{u"70"_s} << QStringList{parcial(u"70"_s)};
    QTest::newRow("the only payment, partial") << QStringList{u"100"_s} << QStringList{u"30"_s}
                                               << QStringList{u"100"_s} << QStringList{parcial(u"100"_s)};
    // One payment of 60 pays off notes of 10, 20 and 30; cancelling it restores all three.
    QTest::newRow("one payment over three notes")
        << QStringList{u"10"_s, u"20"_s, u"30"_s} << QStringList{u"60"_s}
        << QStringList{u"10"_s, u"20"_s, u"30"_s} << QStringList{u"Sin Pago"_s, u"Sin Pago"_s, u"Sin Pago"_s};
}

void TestCredito::cancelRestoresBalances() {
    QFETCH(QStringList, notas);
    QFETCH(QStringList, pagos);
    QFETCH(QStringList, saldos);
    QFETCH(QStringList, status);
    QList<qint64> ids;
    for (int i = 0; i < notas.size(); ++i)
        ids.append(addNota(db(), m_cliente, i + 1, notas.at(i), 30 - i));
    qint64 ultimo = 0;
    for (const QString& p : pagos)
        ultimo = sales::pagarPorCantidad(db(), m_cliente, m(p), m(p), efectivo(), ahora);

    // cancelarPago returns true when it cancels something.
    QVERIFY(sales::cancelarPago(db(), ultimo));
    for (int i = 0; i < ids.size(); ++i) {
        const Estado e = estado(db(), ids.at(i));
        QCOMPARE(e.saldo, m(saldos.at(i)));
        QVERIFY(!e.pagado);
        QCOMPARE(e.status, status.at(i));
    }
    Query k(db(), u"SELECT COUNT(*) FROM tblctrl_kardexcredito WHERE Saldo = :id"_s);
    QCOMPARE(k.bind(u"id"_s, ultimo).scalar().toInt(), 0);
    // The cancelled payment's header is gone, leaving one header per payment not cancelled.
    QCOMPARE(contar(db(), u"TblCtrl_SaldosCredito"_s), pagos.size() - 1);
}

void TestCredito::cancelTwiceGivesBackOnce() {
    const qint64 a = addNota(db(), m_cliente, 1, u"100"_s, 3);
    const qint64 id = sales::pagarPorCantidad(db(), m_cliente, m(u"40"_s), m(u"100"_s), efectivo(), ahora);
    QVERIFY(sales::cancelarPago(db(), id));
    // A second cancel of the same id returns false and gives nothing back, so the balance stays
    // 100, not 140.
    QVERIFY(!sales::cancelarPago(db(), id));
    QCOMPARE(estado(db(), a).saldo, m(u"100"_s));
}

void TestCredito::receipt() {
    addNota(db(), m_cliente, 501, u"60"_s, 30); // overdue after the payment? paid off
    addNota(db(), m_cliente, 502, u"80"_s, 2);  // current
    // Total owed before paying, 60 + 80 = 140; it is passed as the view's total and again to the
    // receipt.
    const Money antes = sales::totalAdeudo(db(), m_cliente, sales::VistaCredito::Todos, ahora);
    const qint64 id = sales::pagarPorCantidad(db(), m_cliente, m(u"100"_s), antes, efectivo(), ahora);

    vt::report::Report r;
    QVERIFY(r.loadFromFile(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/NotaPagoCredito.vtr"_s));
    sales::datosReciboPago(r, db(), id, m(u"100"_s), antes, ahora);
    r.prepare();
    const QString text = r.toText();
    QVERIFY2(text.contains(u"Comprobante de Pago No. "_s + QString::number(id)), qPrintable(text));
    // The amount is printed directly followed by its words in parentheses.
    QVERIFY2(text.contains(u"$100.00(CIEN Pesos)"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Taller Gómez"_s), qPrintable(text));
    // Expected: both document numbers, the 60 and 40 applied, the 140 owed before, and note 502's
    // partly paid status with 80 - 40 = 40 left.
    for (const QString& s : {u"501"_s, u"502"_s, u"$60.00"_s, u"$40.00"_s, u"$140.00"_s, parcial(u"40"_s)})
        QVERIFY2(text.contains(s), qPrintable(s + u"\n"_s + text));
    // Nothing is overdue once note 501 is paid off: the receipt says $0.00, not a blank.
    QString vencido = u"(none)"_s;
    // Looks for the object named Vencido on the first prepared page; if it is missing, the value
    // stays (none) and the comparison fails.
    for (const vt::report::PreparedObject& o : r.prepared().pages.first().objects)
        if (o.name == u"Vencido")
            vencido = o.text;
    QCOMPARE(vencido, Money().toCurrencyString());
}

void TestCredito::amountWithWords_data() {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("palabras");
    // Cents are spelled after CON and followed by Pesos again, as for 1250.50.
    QTest::newRow("1250.50") << u"1250.50"_s << u"(MIL DOSCIENTOS CINCUENTA Pesos CON CINCUENTA Pesos)"_s;
    QTest::newRow("300") << u"300"_s << u"(TRESCIENTOS Pesos)"_s;
    // Below one peso, the whole part is spelled CERO.
    QTest::newRow("0.50") << u"0.50"_s << u"(CERO Pesos CON CINCUENTA Pesos)"_s;
}

void TestCredito::amountWithWords() {
    QFETCH(QString, cantidad);
    QFETCH(QString, palabras);
    // conLetraPago yields the currency string immediately followed by the words.
    QCOMPARE(sales::conLetraPago(m(cantidad)), m(cantidad).toCurrencyString() + palabras);
}

void TestCredito::emptyHistory() {
    addNota(db(), m_cliente, 1, u"60"_s, 30);
    sales::pagarPorCantidad(db(), m_cliente, m(u"10"_s), m(u"60"_s), efectivo(), ahora);
    vt::report::Report r;
    // A range of 10 to 5 days before ahora leaves out the payment made at ahora.
    sales::datosHistorialPagos(r, db(), m_cliente, ahora.addDays(-10), ahora.addDays(-5));
    const vt::report::Dataset* total = nullptr;
    const vt::report::Dataset* lineas = nullptr;
    for (const vt::report::Dataset* d : r.datasets()) {
        if (d->name() == u"FDSTotalPAgos"_s)
            total = d;
        if (d->name() == u"FDSHistorial"_s)
            lineas = d;
    }
    QVERIFY(total && lineas);
    QCOMPARE(lineas->rowCount(), 0);
    // With no payments in range, the total dataset still has a row, but its value is null rather
    // than zero.
    QVERIFY(total->value(0, 0).isNull());

    vt::report::Report r2;
    // A range around ahora includes the 10 paid.
    sales::datosHistorialPagos(r2, db(), m_cliente, ahora.addDays(-1), ahora.addDays(1));
    for (const vt::report::Dataset* d : r2.datasets())
        if (d->name() == u"FDSTotalPAgos"_s)
            QCOMPARE(d->value(0, 0).value<Money>(), m(u"10"_s));
}

void TestCredito::statementListsLinesOfUnpaidNotes() {
    Producto balata;
    balata.id = u"BAL-1"_s;
    addProducto(db(), balata);
    addNota(db(), m_cliente, 11, u"60"_s, 30); // overdue
    addNota(db(), m_cliente, 12, u"80"_s, 2);  // current
    const qint64 pagada = addNota(db(), m_cliente, 13, u"20"_s, 1);
    // Note 13 is paid off before its lines are added, so its line must not appear in the
    // statement.
    sales::pagarNotas(db(), {pagada}, efectivo(), ahora);
    // Note 11 gets two lines, one of them for product '0'.
    for (const auto& [nota, producto] : {std::pair{11, u"BAL-1"_s}, std::pair{11, u"0"_s},
                                         std::pair{12, u"BAL-1"_s}, std::pair{13, u"BAL-1"_s}})
        Query(db(), u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad) "
                    "VALUES (:s, :p, 'x', 1)"_s)
            .bind(u"s"_s, nota)
            .bind(u"p"_s, producto)
            .exec();

    vt::report::Report r;
    sales::datosEstadoDeCuenta(r, db(), m_cliente, m(u"140"_s), ahora);
    QMap<QString, const vt::report::Dataset*> ds;
    for (const vt::report::Dataset* d : r.datasets())
        ds.insert(d->name(), d);
    const vt::report::Dataset* lineas = ds.value(u"DSEstadoDeCuenta"_s);
    QVERIFY(lineas);
    QCOMPARE(lineas->rowCount(), 3); // two lines of note 11, one of note 12; note 13 is paid
    QCOMPARE(lineas->value(0, lineas->column(u"Documento"_s)).toLongLong(), 11);
    // The description comes from BAL-1's product row, which keeps Producto's default name.
    QCOMPARE(lineas->value(0, lineas->column(u"parte"_s)).toString(), u"Balata delantera"_s);
    // Row 2 is note 12's line and carries that note's balance of 80.
    QCOMPARE(lineas->value(2, lineas->column(u"Saldo"_s)).value<Money>(), m(u"80"_s));
    // Note 11 is 30 days old and was due in 15, so it is overdue; note 12 is only 2 days old and
    // is current.
    QCOMPARE(ds.value(u"FDAdeudoVencido"_s)->value(0, 0).value<Money>(), m(u"60"_s));
    QCOMPARE(ds.value(u"FDAdeudoCorriente"_s)->value(0, 0).value<Money>(), m(u"80"_s));
}

// Each line of the statement carries its quantity, unit price and amount, and
// the printed statement has its column titles.
void TestCredito::statementLinesHaveQuantityPriceAndAmount() {
    Producto balata;
    balata.id = u"BAL-1"_s;
    addProducto(db(), balata);
    // Sold 2 days ago and due in 15, so it is current and its lines are listed.
    addNota(db(), m_cliente, 11, u"60"_s, 2);
    // Quantity 2 at 12.5 must give an Importe of 25.
    Query(db(), u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, Precio) "
                "VALUES (11, 'BAL-1', 'x', 2, :p)"_s)
        .bind(u"p"_s, m(u"12.5"_s))
        .exec();
    vt::report::Report r;
    QVERIFY(r.loadFromFile(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/EstadoDeCuenta.vtr"_s));
    sales::datosEstadoDeCuenta(r, db(), m_cliente, m(u"60"_s), ahora);
    const vt::report::Dataset* lineas = nullptr;
    for (const vt::report::Dataset* d : r.datasets())
        if (d->name() == u"DSEstadoDeCuenta")
            lineas = d;
    QVERIFY(lineas);
    QCOMPARE(lineas->rowCount(), 1);
    QCOMPARE(lineas->value(0, lineas->column(u"CantidadProd"_s)).toDouble(), 2.0);
    QCOMPARE(lineas->value(0, lineas->column(u"PrecioProd"_s)).value<Money>(), m(u"12.5"_s));
    QCOMPARE(lineas->value(0, lineas->column(u"Importe"_s)).value<Money>(), m(u"25"_s));
    // Prepared from the statement template, so the column titles and the formatted values can be
    // looked up by object name.
    r.prepare();
    QHash<QString, QString> textos;
    for (const vt::report::PreparedObject& o : r.prepared().pages.first().objects)
        textos.insert(o.name, o.text);
    // Quantity is printed with two decimals, and price and amount as currency strings.
    for (const auto& [nombre, texto] :
         {std::pair{u"TitCantidadProd"_s, u"Cant."_s}, std::pair{u"TitPrecioProd"_s, u"Precio"_s},
          std::pair{u"TitImporte"_s, u"Importe"_s}, std::pair{u"CantidadProd"_s, u"2.00"_s},
          std::pair{u"PrecioProd"_s, m(u"12.5"_s).toCurrencyString()},
          std::pair{u"Importe"_s, m(u"25"_s).toCurrencyString()}})
        QCOMPARE(textos.value(nombre), texto);
}

VT_DB_TEST_MAIN_WIDGETS(TestCredito) // the receipt is laid out with fonts
#include "tst_credito.moc"
