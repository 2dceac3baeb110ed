#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/passwords.h"
#include "sales/pago.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;

namespace {

Money m(const QString& text) {
    return *Money::parse(text);
}

QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        return e.message();
    }
    return {};
}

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
};

void TestPago::change_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("tarjeta");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("refused"); // change with card or cheque

    QTest::newRow("cash 500 on 432.50") << u"432.50"_s << u"500"_s << u"0"_s << u"0"_s << u"67.50"_s << false;
    QTest::newRow("card 500") << u"432.50"_s << u"0"_s << u"500"_s << u"0"_s << u"67.50"_s << true;
    QTest::newRow("cheque with change")
        << u"432.50"_s << u"100"_s << u"0"_s << u"400"_s << u"67.50"_s << true;
    QTest::newRow("cash and card exact")
        << u"432.50"_s << u"200"_s << u"232.50"_s << u"0"_s << u"0.00"_s << false;
    QTest::newRow("nothing typed") << u"432.50"_s << u""_s << u""_s << u""_s << u"-432.50"_s << false;
    QTest::newRow("half cent rounds away from zero")
        << u"123.455"_s << u"124"_s << u"0"_s << u"0"_s << u"0.55"_s << false;
    QTest::newRow("half cent short") << u"123.455"_s << u"123"_s << u"0"_s << u"0"_s << u"-0.46"_s << false;
}

void TestPago::change() {
    QFETCH(QString, total);
    QFETCH(QString, efectivo);
    QFETCH(QString, tarjeta);
    QFETCH(QString, cheque);
    QFETCH(QString, cambio);
    QFETCH(bool, refused);
    sales::Pago p;
    p.total = m(total);
    p.efectivo = *sales::importeDeCaja(efectivo);
    p.tarjeta = *sales::importeDeCaja(tarjeta);
    p.cheque = *sales::importeDeCaja(cheque);
    QCOMPARE(p.cambio().toString(2), cambio);
    QCOMPARE(sales::cambioConTarjetaOCheque(p.cambio(), tarjeta, cheque), refused);
}

void TestPago::credit_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<bool>("bloqueado");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("message");

    // Limit 1000 and an open balance of 600 (a paid note does not count).
    const QString excede = u"Con el total de esta nota, el cliente excede su límite de crédito, Gracias!"_s;
    QTest::newRow("up to the limit") << true << false << u"400"_s << u""_s;
    QTest::newRow("a cent over") << true << false << u"400.01"_s << excede;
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
    const qint64 id = addCliente(t.db(), c);
    addCredito(t.db(), id, u"450"_s);
    addCredito(t.db(), id, u"150"_s);
    addCredito(t.db(), id, u"0"_s);
    addCredito(t.db(), addCliente(t.db(), {}), u"900"_s); // another customer's
    QCOMPARE(sales::saldoCredito(t.db(), id), m(u"600"_s));
    QCOMPARE(refusal([&] { sales::validarCredito(t.db(), id, m(total)); }), message);
    QCOMPARE(refusal([&] { sales::validarCredito(t.db(), 0, m(total)); }),
             u"Por favor selecciona un cliente, gracias!"_s);
}

void TestPago::accept_data() {
    QTest::addColumn<bool>("pedirClave");
    QTest::addColumn<bool>("noPedirCantidad");
    QTest::addColumn<QString>("vendedor"); // "" none, "ana" (key 4321), "beto" (no key)
    QTest::addColumn<QString>("clave");    // "-" cancelled
    QTest::addColumn<bool>("credito");
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("message");

    const QString incorrecta = u"La clave del vendedor es incorrecta, por favor inténtalo de nuevo!"_s;
    const QString pagada = u"Por favor captura primero la cantidad pagada, gracias!"_s;
    QTest::newRow("paid") << false << false << u""_s << u""_s << false << u"432.50"_s << u""_s;
    QTest::newRow("nothing paid") << false << false << u""_s << u""_s << false << u"0"_s << pagada;
    QTest::newRow("nothing paid, not asked") << false << true << u""_s << u""_s << false << u"0"_s << u""_s;
    QTest::newRow("credit needs no payment") << false << false << u""_s << u""_s << true << u"0"_s << u""_s;
    QTest::newRow("key: no seller chosen")
        << true << false << u""_s << u"4321"_s << false << u"500"_s << u"Por favor selecciona un vendedor!"_s;
    QTest::newRow("key mistyped") << true << false << u"ana"_s << u"1234"_s << false << u"500"_s
                                  << incorrecta;
    QTest::newRow("key cancelled") << true << false << u"ana"_s << u"-"_s << false << u"500"_s << incorrecta;
    QTest::newRow("key right") << true << false << u"ana"_s << u"4321"_s << false << u"500"_s << u""_s;
    QTest::newRow("key right, still unpaid")
        << true << false << u"ana"_s << u"4321"_s << false << u"0"_s << pagada;
    QTest::newRow("seller without a key, empty key")
        << true << false << u"beto"_s << u""_s << false << u"500"_s << u""_s;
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
    const bool otroCliente = QByteArray(QTest::currentDataTag()) == "credit checked again";
    sales::Pago p;
    p.total = m(u"432.50"_s);
    p.efectivo = m(efectivo);
    p.credito = credito;
    p.cliente = addCliente(t.db(), otroCliente ? sinCredito : Cliente{});
    p.vendedor = vendedor == u"ana" ? ana : vendedor == u"beto" ? beto : 0;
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
    a.existencia = 2;
    addProducto(t.db(), a);
    sales::Ticket ticket(t.db());
    ticket.agregar(*sales::productoVenta(t.db(), sales::productoLibre), u"1"_s, {1, 0, u"50"_s, true}, {});
    ticket.agregar(*sales::productoVenta(t.db(), a.id), u"2"_s, {}, {});
    // The free-text product has no stock to speak of and never blocks.
    QCOMPARE(refusal([&] { sales::validarExistencias(t.db(), ticket); }), QString());
    ticket.agregar(*sales::productoVenta(t.db(), a.id), u"1"_s, {}, {});
    QCOMPARE(refusal([&] { sales::validarExistencias(t.db(), ticket); }),
             u"No puedes vender si no hay existencia, lo siento!"_s);
}

VT_DB_TEST_MAIN(TestPago)
#include "tst_pago.moc"
