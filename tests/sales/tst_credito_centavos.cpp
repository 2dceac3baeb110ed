// Receivables in cents: whatever the pricing scheme, tax mode, currency and
// returns, every balance written is a whole number of cents, and paying the
// balance the credit screen shows closes the note.

#include "platform/clock.h"
#include "platform/db/query.h"
#include "sales/credito.h"
#include "sales/postventa.h"
#include "sales/venta.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// Fixed instant used by the clock installed in init and passed to every call here that takes a
// time, so due dates, payments and kardex rows all agree.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(12, 30, 0));

// Dereferences the parsed value without a check, so every literal passed in must parse; an empty
// abonoPrevio is skipped before it gets here.
Money m(const QString& text) {
    return *Money::parse(text);
}

struct Credito {
    Money cantidad;
    Money saldo;
    bool pagado = false;
    QString status;
};

// Finds the credit row of note folio through its Documento column; with no matching row it returns
// a default Credito, with zero amounts, pagado false and an empty status.
Credito credito(const QSqlDatabase& db, qint64 folio) {
    Query q(db, u"SELECT Cantidad, Saldo, Pagado, Status FROM tblctrl_credito WHERE Documento = :f"_s);
    q.bind(u"f"_s, folio).exec();
    if (!q.next())
        return {};
    return {q.money(u"Cantidad"_s), q.money(u"Saldo"_s), q.flag(u"Pagado"_s), q.text(u"Status"_s)};
}

// Money keeps four decimal places, so a whole cent is a multiple of 100 units: 85.8136 is 858136
// units and fails, while 85.81 is 858100 and passes.
bool enCentavos(Money v) {
    return v.units() % 100 == 0;
}

// What the credit screen shows for one customer, and what a payment of exactly
// that amount leaves.
void pagarLoQueSeMuestra(const QSqlDatabase& db, qint64 cliente, qint64 folio) {
    // tope is the exact debt, which may hold a fraction of a cent; it goes in as the second
    // amount, while the payment itself is only the two-decimal figure the user sees.
    const Money tope = sales::totalAdeudo(db, cliente, sales::VistaCredito::Todos, kAhora);
    // Per the data rows, 85.8136 becomes 85.81 and 85.8164 becomes 85.82; either payment must
    // still leave the note at exactly zero.
    const Money mostrado = tope.rounded(2); // the currency format's cents
    sales::pagarPorCantidad(db, cliente, mostrado, tope, {}, kAhora);
    const Credito c = credito(db, folio);
    QCOMPARE(c.saldo, Money());
    QVERIFY(c.pagado);
    QCOMPARE(c.status, u"Nota Pagada"_s);
    QCOMPARE(sales::totalAdeudo(db, cliente, sales::VistaCredito::Todos, kAhora), Money());
    // The newest kardex movement for the note, found by descending Id, must also record the zero
    // balance and the paid status.
    Query k(db, u"SELECT SaldoActual, Status FROM tblctrl_kardexcredito WHERE Documento = :f "
                u"ORDER BY Id DESC"_s);
    k.bind(u"f"_s, folio).exec();
    QVERIFY(k.next());
    QCOMPARE(k.money(u"SaldoActual"_s), Money());
    QCOMPARE(k.text(u"Status"_s), u"Nota Pagada"_s);
}

} // namespace

class TestCreditoCentavos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test function runs under a clock fixed at kAhora; cleanup releases it.
    void init() { m_clock.emplace(kAhora); }
    void cleanup() { m_clock.reset(); }
    void ventaDevolucionYPago_data();
    void ventaDevolucionYPago();
    void saldosConFraccionDeCentavo_data();
    void saldosConFraccionDeCentavo();

private:
    std::optional<vt::clock::ScopedFixed> m_clock;
};

void TestCreditoCentavos::ventaDevolucionYPago_data() {
    QTest::addColumn<int>("esquema"); // TipoDescuento of the customer
    QTest::addColumn<bool>("impuestos");
    QTest::addColumn<bool>("dolares");
    QTest::addColumn<QString>("vendidos");
    QTest::addColumn<double>("devueltos");
    QTest::addColumn<QString>("abonoPrevio"); // paid before the return; empty: nothing

    QTest::newRow("scheme 1 (10 %, then 5 %)") << 1 << false << false << u"2"_s << 1.0 << QString();
    QTest::newRow("scheme 1, tax mode") << 1 << true << false << u"2"_s << 1.0 << QString();
    QTest::newRow("no scheme, tax mode") << 0 << true << false << u"2"_s << 1.0 << QString();
    QTest::newRow("scheme 2 (cost plus 25 %), dollars") << 2 << false << true << u"3"_s << 2.0 << QString();
    QTest::newRow("scheme 3 (family 7 %), tax mode, dollars")
        << 3 << true << true << u"2"_s << 1.0 << QString();
    QTest::newRow("scheme -3 (level 3), dollars") << -3 << false << true << u"2"_s << 1.0 << QString();
    QTest::newRow("scheme 1, tax mode, after a partial payment")
        << 1 << true << false << u"3"_s << 1.0 << u"50.01"_s;
    QTest::newRow("scheme 3, 1.5 units returned") << 3 << false << false << u"3"_s << 1.5 << QString();
    // Returning both units of BAL-1 still leaves the FIL-7 line on the note, so the balance stays
    // positive; the 0.07 paid first makes the return act on a note that is already partly paid.
    QTest::newRow("scheme -3, tax mode, every unit of the line")
        << -3 << true << false << u"2"_s << 2.0 << u"0.07"_s;
}

void TestCreditoCentavos::ventaDevolucionYPago() {
    QFETCH(int, esquema);
    QFETCH(bool, impuestos);
    QFETCH(bool, dolares);
    QFETCH(QString, vendidos);
    QFETCH(double, devueltos);
    QFETCH(QString, abonoPrevio);

    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    const qint64 familia =
        Query(db, u"INSERT INTO tblcat_familias (Familia) VALUES ('Frenos') RETURNING Id"_s)
            .insertReturningId();
    Producto p;
    p.id = u"BAL-1"_s;
    p.familia = familia;
    // Five price levels with different values, so each scheme prices BAL-1 from a different base;
    // the dollar set goes with currency Dólares.
    p.precio = dolares ? std::array<double, 5>{5.37, 5.11, 4.93, 4.5, 4.1}
                       : std::array<double, 5>{100.37, 95.13, 88.89, 80, 70};
    p.costo1 = dolares ? 3.17 : 63.21;
    p.moneda = dolares ? u"Dólares"_s : u"Pesos"_s;
    addProducto(db, p);
    // A second line that is never returned, so even a full return of BAL-1 leaves a positive
    // balance to pay.
    Producto otro;
    otro.id = u"FIL-7"_s;
    otro.precio = {47.19, 47.19, 47.19, 47.19, 47.19};
    addProducto(db, otro);

    Cliente c;
    // Scheme 0 stores no TipoDescuento; scheme 1 gets 10 % then 5 %, scheme 2 gets 25 %, and the
    // other schemes get no percentage.
    c.tipoDescuento = esquema == 0 ? QVariant() : QVariant(esquema);
    c.porcentaje = esquema == 1 ? 10 : esquema == 2 ? 25 : 0;
    c.d1 = esquema == 1 ? 5 : 0;
    c.limite = 100000;
    const qint64 cliente = addCliente(db, c);
    // Only scheme 3 needs the per-family 7 % row, for the family that BAL-1 belongs to.
    if (esquema == 3)
        Query(db, u"INSERT INTO tblctrl_descuentos (Cliente, Familia, Porcentaje) VALUES (:c, :f, 7)"_s)
            .bind(u"c"_s, cliente)
            .bind(u"f"_s, familia)
            .exec();

    const sales::Ajustes ajustes{impuestos, 16, 17.8931};
    sales::Ticket ticket(db);
    ticket.agregar(*sales::productoVenta(db, p.id), vendidos, {1, cliente, {}, false}, ajustes);
    ticket.agregar(*sales::productoVenta(db, otro.id), u"1"_s, {1, cliente, {}, false}, ajustes);
    sales::Pago pago;
    pago.total = ticket.total();
    pago.credito = true;
    pago.cliente = cliente;
    const qint64 folio = sales::guardarVenta(db, ticket, pago, {1, false});
    // The credit note must already hold whole cents as soon as it is saved, before any payment or
    // return.
    QVERIFY(enCentavos(credito(db, folio).saldo));

    // Pays abonoPrevio against the whole debt first, so the return below acts on a note that is
    // already partly paid.
    if (!abonoPrevio.isEmpty())
        sales::pagarPorCantidad(db, cliente, m(abonoPrevio),
                                sales::totalAdeudo(db, cliente, sales::VistaCredito::Todos, kAhora), {},
                                kAhora);

    // kardexventas links its lines to the note through the Saldo column; the BAL-1 line of this
    // folio is the one returned.
    const qint64 linea =
        Query(db, u"SELECT Id FROM tblctrl_kardexventas WHERE Saldo = :f AND Producto = 'BAL-1'"_s)
            .bind(u"f"_s, folio)
            .scalar()
            .toLongLong();
    // devueltos may be fractional, as the 1.5 row shows.
    sales::devolverProducto(db, folio, linea, devueltos, 1);
    const Credito despues = credito(db, folio);
    // On failure the message prints the balance to four places, which shows any fraction of a
    // cent.
    QVERIFY2(enCentavos(despues.saldo), qPrintable(despues.saldo.toString(4)));
    QVERIFY2(enCentavos(despues.cantidad), qPrintable(despues.cantidad.toString(4)));
    QVERIFY(despues.saldo > Money());

    pagarLoQueSeMuestra(db, cliente, folio);
}

// Balances stored with a fraction of a cent (written before they were kept in
// cents) close when the customer pays what the screen shows, by amount or by note.
void TestCreditoCentavos::saldosConFraccionDeCentavo_data() {
    // saldo is written straight into the credit row, without going through the sale code, so the
    // stored balance can sit off the cent grid.
    QTest::addColumn<QString>("saldo");
    QTest::addColumn<bool>("porNota");
    QTest::newRow("85.8136 paid as 85.81") << u"85.8136"_s << false;
    QTest::newRow("85.8164 paid as 85.82") << u"85.8164"_s << false;
    QTest::newRow("116.4308 paid by note") << u"116.4308"_s << true;
}

void TestCreditoCentavos::saldosConFraccionDeCentavo() {
    QFETCH(QString, saldo);
    QFETCH(bool, porNota);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    Cliente c;
    const qint64 cliente = addCliente(db, c);
    // Cantidad and Saldo both take the same fractional value, and Documento is 42, the folio the
    // checks below look up.
    const qint64 id = Query(db, u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Fecha, "
                                u"FechaVencimiento, Pagado, Status) VALUES (:c, 42, :s, :s, :f, :f, 0, "
                                u"'Sin Pago') RETURNING Id"_s)
                          .bind(u"c"_s, cliente)
                          .bind(u"s"_s, m(saldo))
                          .bind(u"f"_s, kAhora)
                          .insertReturningId();
    if (porNota) {
        // Paying by note must charge the displayed amount: 116.4308 gives a payment of 116.43, and
        // the note must still close at zero.
        const qint64 pago = sales::pagarNotas(db, {id}, {}, kAhora);
        QCOMPARE(sales::importePago(db, pago), m(saldo).rounded(2));
        const Credito d = credito(db, 42);
        QCOMPARE(d.saldo, Money());
        QVERIFY(d.pagado);
        QCOMPARE(d.status, u"Nota Pagada"_s);
    } else {
        pagarLoQueSeMuestra(db, cliente, 42);
    }
}

VT_DB_TEST_MAIN(TestCreditoCentavos)
#include "tst_credito_centavos.moc"
