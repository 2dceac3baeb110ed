/*
 * Exercises the sale payment rules: how a Pago turns a total and the amounts typed as cash, card
 * and cheque into change, when change through card or cheque is flagged, the customer credit check
 * against limit and open balance, the accept check that combines seller key, payment and credit,
 * and the stock check on a Ticket. Most cases are data-driven rows. credit and accept build a
 * fresh TempDatabase per row, while the dollar-price test keeps one database in m_db across its
 * rows. Business refusals are caught as BusinessError and compared by message text, and an empty
 * string means the operation was accepted.
 */
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/passwords.h"
#include "sales/pago.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QLocale>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;

namespace {

// Dereferences the parse result directly, so it is only meant for the literal amounts written in
// these tests, all of which parse.
Money m(const QString& text) {
    return *Money::parse(text);
}

// Runs f and returns the BusinessError message it throws, or an empty QString when it returns
// normally. Any other exception is not caught here and fails the test.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        return e.message();
    }
    return {};
}

// Inserts an unpaid receivable for the customer. Both Cantidad and Saldo come from the one bound
// :s, so the amount owed equals the original amount. Documento is fixed at 1 because only the
// balance per customer matters to these tests.
void addCredito(const QSqlDatabase& db, qint64 cliente, const QString& saldo) {
    vt::db::Query(db, u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Pagado, Status) "
                      "VALUES (:c, 1, :s, :s, 0, 'Sin Pago')"_s)
        .bind(u"c"_s, cliente)
        .bind(u"s"_s, m(saldo))
        .exec();
}

} // namespace

class TestPago : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Users and keys are hashed here many times: at the real cost this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(1000); }
    void change_data();
    void change();
    void credit_data();
    void credit();
    void accept_data();
    void accept();
    void negativeStockBlocks();
    void dollarPricesPaidAsShown_data();
    void dollarPricesPaidAsShown();

private:
    // Created lazily by the first dollarPricesPaidAsShown row and then reused, so the products
    // added by earlier rows stay in it. That is why each row derives its own product id from the
    // data tag.
    std::unique_ptr<vt::test::TempDatabase> m_db;
};

void TestPago::change_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("tarjeta");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("cambio");
    // Expected result of cambioConTarjetaOCheque. In every row here it is true only when change is
    // positive and card or cheque was used.
    QTest::addColumn<bool>("refused"); // change with card or cheque

    QTest::newRow("cash 500 on 432.50") << u"432.50"_s << u"500"_s << u"0"_s << u"0"_s << u"67.50"_s << false;
    // 500 by card on 432.50 still computes 67.50 of change; the flag is what refuses handing it
    // back.
    QTest::newRow("card 500") << u"432.50"_s << u"0"_s << u"500"_s << u"0"_s << u"67.50"_s << true;
    QTest::newRow("cheque with change")
        << u"432.50"_s << u"100"_s << u"0"_s << u"400"_s << u"67.50"_s << true;
    QTest::newRow("cash and card exact")
        << u"432.50"_s << u"200"_s << u"232.50"_s << u"0"_s << u"0.00"_s << false;
    // Empty fields count as zero, so the change is minus the whole total. A negative cambio means
    // money is still owed and is not flagged.
    QTest::newRow("nothing typed") << u"432.50"_s << u""_s << u""_s << u""_s << u"-432.50"_s << false;
    // The customer owes the total shown, $123.46.
    QTest::newRow("half-cent total: the change is on the total shown")
        << u"123.455"_s << u"124"_s << u"0"_s << u"0"_s << u"0.54"_s << false;
    QTest::newRow("half-cent total paid as shown by card")
        << u"123.455"_s << u"0"_s << u"123.46"_s << u"0"_s << u"0.00"_s << false;
    QTest::newRow("half-cent total paid as shown by cheque")
        << u"123.455"_s << u"0"_s << u"0"_s << u"123.46"_s << u"0.00"_s << false;
    // The card amount 123.455 is rounded to 123.46 by importeDeCaja, which matches the total
    // exactly.
    QTest::newRow("typed half cent: taken in cents")
        << u"123.46"_s << u"0"_s << u"123.455"_s << u"0"_s << u"0.00"_s << false;
    // 123 against the shown 123.46 leaves -0.46, not -0.455: the shortfall is also measured on the
    // total rounded to cents.
    QTest::newRow("half cent short") << u"123.455"_s << u"123"_s << u"0"_s << u"0"_s << u"-0.46"_s << false;
}

void TestPago::change() {
    QFETCH(QString, total);
    QFETCH(QString, efectivo);
    QFETCH(QString, tarjeta);
    QFETCH(QString, cheque);
    QFETCH(QString, cambio);
    QFETCH(bool, refused);
    // Only the total is set through m(). The three paid amounts go through importeDeCaja, the
    // parser used for what the clerk types, which rounds to cents.
    sales::Pago p;
    p.total = m(total);
    p.efectivo = *sales::importeDeCaja(efectivo);
    p.tarjeta = *sales::importeDeCaja(tarjeta);
    p.cheque = *sales::importeDeCaja(cheque);
    QCOMPARE(p.cambio().toString(2), cambio);
    // The raw strings are passed along with the computed change, so the check can tell which
    // fields were filled in.
    QCOMPARE(sales::cambioConTarjetaOCheque(p.cambio(), tarjeta, cheque), refused);
}

void TestPago::credit_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<bool>("bloqueado");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("message");

    // Limit 1000 and an open balance of 600 (a paid note does not count).
    const QString excede = u"Con el total de esta nota, el cliente excede su límite de crédito, Gracias!"_s;
    // 600 open plus 400 reaches the limit of 1000 exactly and is allowed. 400.01 makes 1000.01 and
    // is refused.
    QTest::newRow("up to the limit") << true << false << u"400"_s << u""_s;
    QTest::newRow("a cent over") << true << false << u"400.01"_s << excede;
    // A blocked customer is refused even for a total of 1, well inside the limit.
    QTest::newRow("blocked") << true << true << u"1"_s << u"El cliente se encuentra bloqueado"_s;
    QTest::newRow("without credit") << false << false << u"1"_s << u"El cliente no cuenta con crédito"_s;
}

void TestPago::credit() {
    QFETCH(bool, credito);
    QFETCH(bool, bloqueado);
    QFETCH(QString, total);
    QFETCH(QString, message);
    vt::test::TempDatabase t;
    Cliente c;
    c.credito = credito;
    c.bloqueado = bloqueado;
    // The Cliente defaults from the fixture supply the credit limit. Only the credit and blocked
    // flags vary per row.
    const qint64 id = addCliente(t.db(), c);
    addCredito(t.db(), id, u"450"_s);
    addCredito(t.db(), id, u"150"_s);
    // A receivable with balance 0 is the paid note and adds nothing to the 600.
    addCredito(t.db(), id, u"0"_s);
    // The 900 belongs to a second customer and must not be counted, so saldoCredito filters by
    // customer.
    addCredito(t.db(), addCliente(t.db(), {}), u"900"_s); // another customer's
    QCOMPARE(sales::saldoCredito(t.db(), id), m(u"600"_s));
    QCOMPARE(refusal([&] { sales::validarCredito(t.db(), id, m(total)); }), message);
    // Customer id 0 stands for no customer chosen and is refused before any limit check, whatever
    // the total.
    QCOMPARE(refusal([&] { sales::validarCredito(t.db(), 0, m(total)); }),
             u"Por favor selecciona un cliente, gracias!"_s);
}

void TestPago::accept_data() {
    QTest::addColumn<bool>("pedirClave");
    QTest::addColumn<bool>("noPedirCantidad");
    // Ana's key is hashed when the seller is added; Beto is added without a key.
    QTest::addColumn<QString>("vendedor"); // "" none, "ana" (key 4321), "beto" (no key)
    // Any other text is what the clerk typed. An empty string is an empty entry, not a
    // cancellation.
    QTest::addColumn<QString>("clave");    // "-" cancelled
    QTest::addColumn<bool>("credito");
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("message");

    const QString incorrecta = u"La clave del vendedor es incorrecta, por favor inténtalo de nuevo!"_s;
    const QString pagada = u"Por favor captura primero la cantidad pagada, gracias!"_s;
    QTest::newRow("paid") << false << false << u""_s << u""_s << false << u"432.50"_s << u""_s;
    QTest::newRow("nothing paid") << false << false << u""_s << u""_s << false << u"0"_s << pagada;
    // With noPedirCantidad set, an unpaid cash note is accepted.
    QTest::newRow("nothing paid, not asked") << false << true << u""_s << u""_s << false << u"0"_s << u""_s;
    QTest::newRow("credit needs no payment") << false << false << u""_s << u""_s << true << u"0"_s << u""_s;
    QTest::newRow("key: no seller chosen")
        << true << false << u""_s << u"4321"_s << false << u"500"_s << u"Por favor selecciona un vendedor!"_s;
    QTest::newRow("key mistyped") << true << false << u"ana"_s << u"1234"_s << false << u"500"_s
                                  << incorrecta;
    // Cancelling the key prompt is reported with the same message as a wrong key.
    QTest::newRow("key cancelled") << true << false << u"ana"_s << u"-"_s << false << u"500"_s << incorrecta;
    QTest::newRow("key right") << true << false << u"ana"_s << u"4321"_s << false << u"500"_s << u""_s;
    QTest::newRow("key right, still unpaid")
        << true << false << u"ana"_s << u"4321"_s << false << u"0"_s << pagada;
    QTest::newRow("seller without a key, empty key")
        << true << false << u"beto"_s << u""_s << false << u"500"_s << u""_s;
    // When pedirClave is false the typed key is never compared, so the wrong 0000 passes.
    QTest::newRow("key not asked") << false << false << u"ana"_s << u"0000"_s << false << u"500"_s << u""_s;
    // "Crédito" was checked for one customer, then another without credit was chosen.
    QTest::newRow("credit checked again")
        << false << false << u""_s << u""_s << true << u"0"_s << u"El cliente no cuenta con crédito"_s;
}

void TestPago::accept() {
    QFETCH(bool, pedirClave);
    QFETCH(bool, noPedirCantidad);
    QFETCH(QString, vendedor);
    QFETCH(QString, clave);
    QFETCH(bool, credito);
    QFETCH(QString, efectivo);
    QFETCH(QString, message);
    vt::test::TempDatabase t;
    const qint64 ana = addVendedor(t.db(), u"Ana"_s, 5, u"4321"_s);
    const qint64 beto = addVendedor(t.db(), u"Beto"_s, 5);
    Cliente sinCredito;
    sinCredito.credito = false;
    // Only the "credit checked again" row gets a customer without credit. It shows that
    // validarAceptar repeats the credit check for the customer currently on the Pago.
    const bool otroCliente = QByteArray(QTest::currentDataTag()) == "credit checked again";
    sales::Pago p;
    p.total = m(u"432.50"_s);
    p.efectivo = m(efectivo);
    p.credito = credito;
    p.cliente = addCliente(t.db(), otroCliente ? sinCredito : Cliente{});
    // An empty or unknown name maps to seller id 0, the same as no seller chosen.
    p.vendedor = vendedor == u"ana" ? ana : vendedor == u"beto" ? beto : 0;
    // nullopt models the cancelled key prompt; any other value is passed as what was typed.
    const std::optional<QString> typed = clave == u"-" ? std::nullopt : std::optional<QString>(clave);
    QCOMPARE(refusal([&] {
                 sales::validarAceptar(t.db(), p, {pedirClave, noPedirCantidad}, typed);
             }),
             message);
}

void TestPago::negativeStockBlocks() {
    vt::test::TempDatabase t;
    Producto a;
    a.id = u"BAL-1"_s;
    // Two units in stock. Selling exactly two leaves zero and is allowed; the third unit makes the
    // sale refused.
    a.existencia = 2;
    addProducto(t.db(), a);
    sales::Ticket ticket(t.db());
    ticket.agregar(*sales::productoVenta(t.db(), sales::productoLibre), u"1"_s, {1, 0, u"50"_s, true}, {});
    ticket.agregar(*sales::productoVenta(t.db(), a.id), u"2"_s, {}, {});
    // The free-text product has no stock to speak of and never blocks.
    QCOMPARE(refusal([&] { sales::validarExistencias(t.db(), ticket); }), QString());
    // Brings the BAL-1 units on the ticket to three against a stock of two.
    ticket.agregar(*sales::productoVenta(t.db(), a.id), u"1"_s, {}, {});
    QCOMPARE(refusal([&] { sales::validarExistencias(t.db(), ticket); }),
             u"No puedes vender si no hay existencia, lo siento!"_s);
}

// Dollar prices at rates of two decimals, with and without tax added: whatever
// the total, the amount the screen shows is exactly payable by card, by cheque
// and by cash and card together, and a cent less is refused as unpaid.
void TestPago::dollarPricesPaidAsShown_data() {
    QTest::addColumn<QString>("dolares");
    QTest::addColumn<QString>("tipoCambio");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<bool>("conIva");
    // Expected figures for other rows. 3.33 × 17.50 = 58.275 and ×3 = 174.825, giving 174.83,
    // whereas 3 × 58.28 would give 174.84, so rounding applies to the whole line. 7.77 × 18.75 =
    // 145.6875, shown as 145.69, and 145.69 × 1.16 = 169.0004, giving 169.00.
    QTest::addColumn<QString>("total"); // the independent figure, in cents

    // 10.10 × 17.25 = 174.225; ×16 % on 174.23 is 27.8768.
    QTest::newRow("10.10 at 17.25") << u"10.10"_s << u"17.25"_s << u"1"_s << false << u"174.23"_s;
    QTest::newRow("10.10 at 17.25, tax added") << u"10.10"_s << u"17.25"_s << u"1"_s << true << u"202.11"_s;
    QTest::newRow("3.33 at 17.50") << u"3.33"_s << u"17.50"_s << u"1"_s << false << u"58.28"_s;
    QTest::newRow("3.33 × 3 at 17.50") << u"3.33"_s << u"17.50"_s << u"3"_s << false << u"174.83"_s;
    QTest::newRow("7.77 at 18.75, tax added") << u"7.77"_s << u"18.75"_s << u"1"_s << true << u"169.00"_s;
    QTest::newRow("0.99 × 2.5 at 19.33") << u"0.99"_s << u"19.33"_s << u"2.5"_s << false << u"47.84"_s;
    QTest::newRow("12.34 × 7 at 17.25, tax added")
        << u"12.34"_s << u"17.25"_s << u"7"_s << true << u"1728.47"_s;
    QTest::newRow("25.05 at 20.01") << u"25.05"_s << u"20.01"_s << u"1"_s << false << u"501.25"_s;
}

void TestPago::dollarPricesPaidAsShown() {
    QFETCH(QString, dolares);
    QFETCH(QString, tipoCambio);
    QFETCH(QString, cantidad);
    QFETCH(bool, conIva);
    QFETCH(QString, total);
    // Opened once and shared by all rows, which is why the test keeps it in m_db instead of a
    // local.
    if (!m_db)
        m_db = std::make_unique<vt::test::TempDatabase>();
    const QSqlDatabase db = m_db->db();
    // Hashing the data tag gives each row its own product id in the shared database.
    const QString id = u"USD-"_s + QString::number(qHash(QTest::currentDataTag()));
    Producto p;
    p.id = id;
    p.moneda = u"Dólares"_s;
    p.precio[0] = dolares.toDouble();
    p.existencia = 100;
    addProducto(db, p);

    sales::Ticket ticket(db);
    // Tax is passed as 16 and the exchange rate as a double parsed from the row, so a rate such as
    // 17.25 arrives with binary rounding.
    ticket.agregar(*sales::productoVenta(db, id), cantidad, {}, {conIva, 16, tipoCambio.toDouble()});
    // What the sale screen and the payment dialog show, typed back as the clerk reads it.
    const QString mostrado = ticket.total().toCurrencyString(QLocale::c()).remove(u'$').remove(u',');
    QCOMPARE(mostrado, total);

    // Returns an empty string when the payment is accepted. Otherwise it describes the change or
    // the refusal. Change is printed to four decimals, so a total held with a fraction of a cent
    // would appear as a small nonzero remainder here rather than pass.
    const auto pagar = [&](const QString& efectivo, const QString& tarjeta,
                           const QString& cheque) -> QString {
        sales::Pago pago;
        pago.total = ticket.total();
        pago.efectivo = *sales::importeDeCaja(efectivo);
        pago.tarjeta = *sales::importeDeCaja(tarjeta);
        pago.cheque = *sales::importeDeCaja(cheque);
        // Card or cheque overpayment is reported before the other checks so it is not mistaken for
        // acceptance.
        if (sales::cambioConTarjetaOCheque(pago.cambio(), tarjeta, cheque))
            return u"cambio con tarjeta o cheque: "_s + pago.cambio().toString(4);
        if (!pago.cambio().isZero())
            return u"cambio "_s + pago.cambio().toString(4);
        return refusal([&] { sales::validarAceptar(db, pago, {}, std::nullopt); });
    };
    // Cash of 20 plus the remainder by card or cheque; for 174.23 the remainder is 154.23.
    const QString resto = (m(total) - m(u"20"_s)).toString(2);
    QCOMPARE(pagar(u"0"_s, total, u"0"_s), QString());
    QCOMPARE(pagar(u"0"_s, u"0"_s, total), QString());
    QCOMPARE(pagar(u"20"_s, resto, u"0"_s), QString());
    QCOMPARE(pagar(u"20"_s, u"0"_s, resto), QString());
    QCOMPARE(pagar(total, u"0"_s, u"0"_s), QString());
    const QString centavoMenos = (m(total) - m(u"0.01"_s)).toString(2);
    // A cent short by card leaves change of exactly -0.0100. That shows the shown total equals the
    // amount the payment is measured against to four decimals.
    QCOMPARE(pagar(u"0"_s, centavoMenos, u"0"_s), u"cambio -0.0100"_s);
}

VT_DB_TEST_MAIN(TestPago)
#include "tst_pago.moc"
