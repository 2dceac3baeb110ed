/*
 * Tests of the sales ticket. They cover how a line's unit price follows from the price level, the
 * customer's discount scheme, a special price, the product's currency and the tax mode, and which
 * lines are refused. A refusal must leave both the ticket and the stock as they were. Stock is
 * taken when a line is added and given back when it is removed. A journal of open lines, kept per
 * workstation folder, lets a later start give back the stock of a run that died. Products and
 * customers come from the sale fixture, each case uses its own temporary database, and amounts are
 * compared as Money strings with four decimals.
 */
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "sales/ticket.h"
#include "sales/ticket_abierto.h"
#include "sales/venta.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;

namespace {

// Every literal passed here is a valid amount, so the parsed result is dereferenced directly.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// A scheme written as "tipo:porcentaje:d1:d2:d3" ("" for none).
Cliente clienteDe(const QString& scheme) {
    // Fields that are missing read as 0, because QStringList::value returns an empty string past
    // the end. So "1:10:5" gives type 1, percentage 10, d1 5, and d2 and d3 0, while "-3" gives
    // type -3 and 0 for all the rest.
    Cliente c;
    if (scheme.isEmpty())
        return c;
    const QStringList f = scheme.split(u':');
    c.tipoDescuento = f.value(0).toInt();
    c.porcentaje = f.value(1).toInt();
    c.d1 = f.value(2).toDouble();
    c.d2 = f.value(3).toDouble();
    c.d3 = f.value(4).toDouble();
    return c;
}

} // namespace

class TestTicket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openTicketsOfADeadRunComeBack();
    void failedJournalWriteUndoesTheLine();
    void pricing_data();
    void pricing();
    void refusedLineChangesNothing_data();
    void refusedLineChangesNothing();
    void stockTakenAndGivenBack();
    void twoCountersTakeTheirOwnQuantity();
    void freeTextProduct();
};

void TestTicket::pricing_data() {
    QTest::addColumn<QString>("scheme");   // customer for discount (see clienteDe); "" none
    QTest::addColumn<int>("familyPct");    // the customer's row for the family; -1 none
    QTest::addColumn<int>("nivel");        // the price-level box
    QTest::addColumn<QString>("especial"); // special-price box
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<double>("tipoCambio");
    QTest::addColumn<bool>("impuestos"); // prices before tax, 16 %
    QTest::addColumn<bool>("exento");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("precio"); // unit price before tax
    QTest::addColumn<int>("nivelUsado");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("total");

    // Product prices 100, 90, 80, 70, 60 (3 to 5 are currency columns), cost 70 (80 for cost plus).
    const QString P = u"Pesos"_s;
    QTest::newRow("level 1") << u""_s << -1 << 1 << u""_s << P << 0.0 << false << false << u"2"_s << u"100"_s
                             << 1 << u"0"_s << u"0"_s << u"200"_s;
    QTest::newRow("level 4, a currency column") << u""_s << -1 << 4 << u""_s << P << 0.0 << false << false
                                                << u"1"_s << u"70"_s << 4 << u"0"_s << u"0"_s << u"70"_s;
    // 100 less 10 % is 90, and less 5 % is 85.5. In the cascade row below, 90 × 0.95 = 81.225,
    // then × 0.95 = 77.16375, which rounds half away to 77.1638; the total in cents is 77.16.
    QTest::newRow("general 10 then 5") << u"1:10:5"_s << -1 << 1 << u""_s << P << 0.0 << false << false
                                       << u"1"_s << u"85.5"_s << 1 << u"0"_s << u"0"_s << u"85.5"_s;
    // The unit price keeps its 4 decimals; the line and the total are in cents.
    QTest::newRow("general cascade rounds half away at each step")
        << u"1:10:5:5:5"_s << -1 << 1 << u""_s << P << 0.0 << false << false << u"1"_s << u"77.1638"_s << 1
        << u"0"_s << u"0"_s << u"77.16"_s;
    // A general percentage of 0 leaves the level-2 price of 90, whatever d1 to d3 hold.
    QTest::newRow("general 0 ignores the discounts")
        << u"1:0:5:5:5"_s << -1 << 2 << u""_s << P << 0.0 << false << false << u"1"_s << u"90"_s << 2
        << u"0"_s << u"0"_s << u"90"_s;
    // 25 % over the cost of 80 gives 100, and the level asked for, 5, is reported unchanged.
    QTest::newRow("cost plus 25 whatever the level")
        << u"2:25"_s << -1 << 5 << u""_s << P << 0.0 << false << false << u"1"_s << u"100"_s << 5 << u"0"_s
        << u"0"_s << u"100"_s;
    // The customer's 15 % row for the family takes 100 to 85. Without that row, the level price of
    // 90 is used.
    QTest::newRow("family 15") << u"3"_s << 15 << 1 << u""_s << P << 0.0 << false << false << u"1"_s
                               << u"85"_s << 1 << u"0"_s << u"0"_s << u"85"_s;
    QTest::newRow("family without a row") << u"3"_s << -1 << 2 << u""_s << P << 0.0 << false << false
                                          << u"1"_s << u"90"_s << 2 << u"0"_s << u"0"_s << u"90"_s;
    // Type -3 prices at level 3 (80) and reports level 3, even though the box asks for level 1.
    QTest::newRow("fixed level 3 overrides the box")
        << u"-3"_s << -1 << 1 << u""_s << P << 0.0 << false << false << u"1"_s << u"80"_s << 3 << u"0"_s
        << u"0"_s << u"80"_s;
    // A scheme type the code does not handle falls back to the level price, ignoring the 50.
    QTest::newRow("unknown scheme: level price")
        << u"7:50"_s << -1 << 2 << u""_s << P << 0.0 << false << false << u"1"_s << u"90"_s << 2 << u"0"_s
        << u"0"_s << u"90"_s;
    // A dollar price is multiplied by the rate: 100 × 19.5 = 1950. After a 10 % scheme the result
    // is 90 × 19.5 = 1755, so the discount is applied before the conversion.
    QTest::newRow("dollars at 19.5") << u""_s << -1 << 1 << u""_s << u"Dólares"_s << 19.5 << false << false
                                     << u"1"_s << u"1950"_s << 1 << u"0"_s << u"0"_s << u"1950"_s;
    QTest::newRow("dollars after the scheme")
        << u"1:10"_s << -1 << 1 << u""_s << u"Dólares"_s << 19.5 << false << false << u"1"_s << u"1755"_s << 1
        << u"0"_s << u"0"_s << u"1755"_s;
    // An empty currency is treated as pesos, so the rate of 19.5 is not applied.
    QTest::newRow("empty currency is pesos") << u""_s << -1 << 1 << u""_s << u""_s << 19.5 << false << false
                                             << u"1"_s << u"100"_s << 1 << u"0"_s << u"0"_s << u"100"_s;
    // In tax mode, 2 × 100 = 200 is the subtotal, 16 % of it is 32, and the total is 232. An
    // exempt product gets no tax, so its total equals the subtotal.
    QTest::newRow("tax mode") << u""_s << -1 << 1 << u""_s << P << 0.0 << true << false << u"2"_s << u"100"_s
                              << 1 << u"200"_s << u"32"_s << u"232"_s;
    QTest::newRow("tax mode, exempt product") << u""_s << -1 << 1 << u""_s << P << 0.0 << true << true
                                              << u"2"_s << u"100"_s << 1 << u"200"_s << u"0"_s << u"200"_s;
    // 10 % off gives 90; then 90 × 1.5 = 135, the tax is 21.6 and the total is 156.6.
    QTest::newRow("tax mode, scheme and fraction of a unit")
        << u"1:10"_s << -1 << 1 << u""_s << P << 0.0 << true << false << u"1.5"_s << u"90"_s << 1 << u"135"_s
        << u"21.6"_s << u"156.6"_s;
    // A special price replaces the scheme price, so 120.5 stands even though the customer has 10
    // %.
    QTest::newRow("special price without tax")
        << u"1:10"_s << -1 << 1 << u"120.5"_s << P << 0.0 << false << false << u"1"_s << u"120.5"_s << 1
        << u"0"_s << u"0"_s << u"120.5"_s;
    // In tax mode a special price already includes the tax: 116 / 1.16 = 100 before tax, plus 16
    // of tax.
    QTest::newRow("special price holds the tax")
        << u""_s << -1 << 1 << u"116"_s << P << 0.0 << true << false << u"1"_s << u"100"_s << 1 << u"100"_s
        << u"16"_s << u"116"_s;
    // A special price on a dollar product is converted too: 110 × 20 = 2200.
    QTest::newRow("special price in dollars")
        << u""_s << -1 << 1 << u"110"_s << u"Dólares"_s << 20.0 << false << false << u"1"_s << u"2200"_s << 1
        << u"0"_s << u"0"_s << u"2200"_s;
    // -1 × 100 = -100, and stock rises to 11, because the check below computes 10 - (-1).
    QTest::newRow("negative quantity lowers the total")
        << u""_s << -1 << 1 << u""_s << P << 0.0 << false << false << u"-1"_s << u"100"_s << 1 << u"0"_s
        << u"0"_s << u"-100"_s;
}

void TestTicket::pricing() {
    QFETCH(QString, scheme);
    QFETCH(int, familyPct);
    QFETCH(int, nivel);
    QFETCH(QString, especial);
    QFETCH(QString, moneda);
    QFETCH(double, tipoCambio);
    QFETCH(bool, impuestos);
    QFETCH(bool, exento);
    QFETCH(QString, cantidad);
    QFETCH(QString, precio);
    QFETCH(int, nivelUsado);
    QFETCH(QString, subtotal);
    QFETCH(QString, iva);
    QFETCH(QString, total);

    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    // The family row is made first, so the product and the customer's discount row can both refer
    // to it.
    const qint64 familia =
        vt::db::Query(db, u"INSERT INTO tblcat_familias (Familia) VALUES ('Frenos') RETURNING Id"_s)
            .insertReturningId();
    Producto p;
    p.id = u"BAL-1"_s;
    p.moneda = moneda;
    p.exento = exento;
    p.familia = familia;
    if (scheme.startsWith(u"2:"))
        p.costo1 = 80;
    addProducto(db, p);
    qint64 cliente = 0;
    if (!scheme.isEmpty()) {
        cliente = addCliente(db, clienteDe(scheme));
        // A familyPct of -1 means the customer gets no discount row for the family.
        if (familyPct >= 0)
            vt::db::Query(
                db, u"INSERT INTO tblctrl_descuentos (Cliente, Familia, Porcentaje) VALUES (:c, :f, :p)"_s)
                .bind(u"c"_s, cliente)
                .bind(u"f"_s, familia)
                .bind(u"p"_s, familyPct)
                .exec();
    }

    sales::Ticket ticket(db);
    // A customer id of 0 means no discount customer. The last field, the right to sell below price
    // 1, is off.
    const sales::PrecioSolicitado pedido{nivel, cliente, especial, false};
    const sales::Ajustes ajustes{impuestos, 16.0, tipoCambio};
    const sales::LineaTicket& l = ticket.agregar(*sales::productoVenta(db, p.id), cantidad, pedido, ajustes);
    QCOMPARE(l.precio.toString(4), m(precio.toLatin1()).toString(4));
    QCOMPARE(l.nivel, nivelUsado);
    QCOMPARE(ticket.subtotal().toString(4), m(subtotal.toLatin1()).toString(4));
    QCOMPARE(ticket.iva().toString(4), m(iva.toLatin1()).toString(4));
    QCOMPARE(ticket.total().toString(4), m(total.toLatin1()).toString(4));
    // The fixture product starts with 10 in stock, as the last check shows. Adding the line takes
    // its quantity at once.
    QCOMPARE(existencia(db, p.id), 10 - cantidad.toDouble());

    // Removing the line brings every amount back to nothing.
    ticket.quitar(0);
    QVERIFY(ticket.total().isZero() && ticket.subtotal().isZero() && ticket.iva().isZero());
    QCOMPARE(existencia(db, p.id), 10.0);
}

void TestTicket::refusedLineChangesNothing_data() {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("especial");
    QTest::addColumn<bool>("abajo");
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("scheme");  // the discount customer (see clienteDe); "" none

    // Price 1 is 100, so a special price of 99.99 is below it and needs the right given in the
    // request's last field.
    QTest::newRow("below price 1 without the right")
        << u"1"_s << u"99.99"_s << false << u"Pesos"_s
        << u"No tienes permitido vender a un precio menor del precio 1, lo siento!"_s << u""_s;
    QTest::newRow("below price 1 with the right")
        << u"1"_s << u"99.99"_s << true << u"Pesos"_s << u""_s << u""_s;
    QTest::newRow("price 1 itself") << u"1"_s << u"100"_s << false << u"Pesos"_s << u""_s << u""_s;
    // A quantity that does not parse is refused, and the message quotes the text as typed.
    QTest::newRow("quantity not a number")
        << u"2x"_s << u""_s << false << u"Pesos"_s << u"'2x' no es un valor numérico válido"_s << u""_s;
    // The settings are default-constructed in this test, and with them a dollar product is refused
    // until a rate is given.
    QTest::newRow("dollars without a rate")
        << u"1"_s << u""_s << false << u"Dólares"_s
        << u"Captura primero el tipo de cambio para vender productos en dólares, gracias"_s << u""_s;
    // A discount above 100 % would sell at a negative price.
    const QString descuento =
        u"El descuento del cliente no puede ser mayor al 100%, corrígelo en su ficha, gracias"_s;
    // Discounts of 150 % and a second one of 101 % are refused, exactly 100 % is accepted, and a
    // family discount of 120 % is refused.
    QTest::newRow("general discount of 150 %")
        << u"1"_s << u""_s << false << u"Pesos"_s << descuento << u"1:150"_s;
    QTest::newRow("second discount of 101 %")
        << u"1"_s << u""_s << false << u"Pesos"_s << descuento << u"1:10:101"_s;
    QTest::newRow("general discount of 100 %")
        << u"1"_s << u""_s << false << u"Pesos"_s << u""_s << u"1:100"_s;
    QTest::newRow("family discount of 120 %")
        << u"1"_s << u""_s << false << u"Pesos"_s << descuento << u"3:120"_s;
}

void TestTicket::refusedLineChangesNothing() {
    QFETCH(QString, cantidad);
    QFETCH(QString, especial);
    QFETCH(bool, abajo);
    QFETCH(QString, moneda);
    QFETCH(QString, message);
    QFETCH(QString, scheme);
    vt::test::TempDatabase t;
    Producto p;
    p.id = u"BAL-1"_s;
    p.moneda = moneda;
    addProducto(t.db(), p);
    qint64 cliente = 0;
    if (!scheme.isEmpty()) {
        cliente = addCliente(t.db(), clienteDe(scheme));
        // The family discount of scheme 3 is the customer's row for the product's family.
        if (scheme.startsWith(u"3:"))
            vt::db::Query(t.db(), u"INSERT INTO tblctrl_descuentos (Cliente, Familia, Porcentaje) "
                                  u"VALUES (:c, 0, :p)"_s)
                .bind(u"c"_s, cliente)
                .bind(u"p"_s, clienteDe(scheme).porcentaje)
                .exec();
    }
    sales::Ticket ticket(t.db());
    QString refused;
    // agregar reports a refusal by throwing BusinessError; any other exception type escapes and
    // fails the case.
    try {
        ticket.agregar(*sales::productoVenta(t.db(), p.id), cantidad, {1, cliente, especial, abajo}, {});
    } catch (const vt::BusinessError& e) {
        refused = e.message();
    }
    QCOMPARE(refused, message);
    // A refused line adds nothing and takes no stock, leaving 0 lines and 10 in stock; an accepted
    // line leaves 1 line and 9.
    QCOMPARE(ticket.size(), message.isEmpty() ? 1 : 0);
    QCOMPARE(existencia(t.db(), p.id), message.isEmpty() ? 9.0 : 10.0);
}

void TestTicket::stockTakenAndGivenBack() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    Producto a;
    a.id = u"BAL-1"_s;
    a.existencia = 5;
    Producto b;
    b.id = u"FIL-7"_s;
    b.existencia = 1;
    addProducto(db, a);
    addProducto(db, b);

    sales::Ticket ticket(db);
    // The first line takes 3 of the 5 at once.
    ticket.agregar(*sales::productoVenta(db, a.id), u"3"_s, {}, {});
    QCOMPARE(existencia(db, a.id), 2.0);
    // Stock can go below zero: FIL-7 has 1, the line takes 2, and 1 - 2 leaves -1.
    ticket.agregar(*sales::productoVenta(db, b.id), u"2"_s, {}, {});
    ticket.agregar(*sales::productoVenta(db, a.id), u"1.5"_s, {}, {});
    QCOMPARE(existencia(db, a.id), 0.5);
    QCOMPARE(existencia(db, b.id), -1.0);
    // A line is red when it asked for more than the stock there was.
    QCOMPARE(ticket.lineas().at(0).faltaExistencia(), false);
    QCOMPARE(ticket.lineas().at(1).faltaExistencia(), true);
    QCOMPARE(ticket.lineas().at(2).existencia, 2.0);

    // Removing the middle line gives back its 2 units and shifts the 1.5 line down to index 1.
    ticket.quitar(1);
    QCOMPARE(existencia(db, b.id), 1.0);
    QCOMPARE(ticket.size(), 2);
    QCOMPARE(ticket.lineas().at(1).cantidad, 1.5);

    // Emptying the ticket gives back every line, so BAL-1 gets 3 + 1.5 back to reach 5.
    ticket.quitarTodos();
    QVERIFY(ticket.isEmpty());
    QCOMPARE(existencia(db, a.id), 5.0);
    QCOMPARE(existencia(db, b.id), 1.0);
}

void TestTicket::twoCountersTakeTheirOwnQuantity() {
    vt::test::TempDatabase t;
    Producto a;
    a.id = u"BAL-1"_s;
    a.existencia = 5;
    addProducto(t.db(), a);
    const QSqlDatabase other = t.connect(u"otra_caja"_s);
    // Both read the product while it showed 5.
    const sales::ProductoVenta visto = *sales::productoVenta(t.db(), a.id);
    sales::Ticket uno(t.db());
    sales::Ticket dos(other);
    uno.agregar(visto, u"2"_s, {}, {});
    dos.agregar(visto, u"3"_s, {}, {});
    // Stock ends at 0, not at 5 - 3, so each add subtracts from the current stock rather than
    // writing the snapshot less its quantity. Emptying one ticket returns its 2, as seen through
    // the other connection.
    QCOMPARE(existencia(t.db(), a.id), 0.0);
    uno.quitarTodos();
    QCOMPARE(existencia(other, a.id), 2.0);
}

void TestTicket::freeTextProduct() {
    vt::test::TempDatabase t;
    sales::Ticket ticket(t.db());
    // The free-text product is looked up by its fixed id and must exist in a fresh database.
    const auto libre = sales::productoVenta(t.db(), sales::productoLibre);
    QVERIFY(libre);
    // The special price of 250 is used with the below-price-1 right on. setNombre then renames
    // only this line.
    ticket.agregar(*libre, u"1"_s, {1, 0, u"250"_s, true}, {});
    ticket.setNombre(0, u"Rectificado de discos"_s);
    QCOMPARE(ticket.lineas().at(0).nombre, u"Rectificado de discos"_s);
    QCOMPARE(ticket.total(), Money::fromPesos(250));
}

namespace {
// Counts the journal rows that hold open ticket quantities.
qint64 enDiario(const QSqlDatabase& db) {
    return contar(db, u"tbltmp_ticketsabiertos"_s);
}

// The lock file a run leaves when it dies: it names a process that no longer lives.
void dejarMuerta(const QString& carpeta, const QString& sesion) {
    // Starts a short process and waits for it to end, so its pid names a process that is gone. The
    // lock file then holds that pid, a line "true" and this host name.
    QProcess p;
    qint64 pid = 0;
    QObject::connect(&p, &QProcess::started, [&] { pid = p.processId(); });
    p.start(u"true"_s, QStringList{});
    QVERIFY(p.waitForFinished());
    QVERIFY(pid > 0);
    QFile f(sales::archivoBloqueoSesion(carpeta, sesion));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(pid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + '\n');
}
} // namespace

// Every quantity a ticket holds is journalled beside the stock until it is sold or
// given back; a run that died leaves its rows, and the next start on the same
// workstation gives exactly that stock back, once, leaving a living run's tickets
// and another workstation's alone.
void TestTicket::openTicketsOfADeadRunComeBack() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    QTemporaryDir carpeta, otraEstacion;
    for (const QString& id : {u"BAL-1"_s, u"FIL-7"_s}) {
        Producto p;
        p.id = id;
        p.existencia = 10;
        addProducto(db, p);
    }
    // This journal stays alive for the whole test; its single FIL-7 line must never be given back
    // by recovery.
    auto viva = std::make_shared<sales::DiarioTickets>(carpeta.path());
    QVERIFY(viva->activo());
    sales::Ticket deLaViva(db);
    deLaViva.setDiario(viva);
    deLaViva.agregar(*sales::productoVenta(db, u"FIL-7"_s), u"1"_s, {}, {});
    QString ajena;
    {
        // A run of another workstation, dead too: its stock is not this one's to give back.
        auto otra = std::make_shared<sales::DiarioTickets>(otraEstacion.path());
        ajena = otra->sesion();
        sales::Ticket suyo(db);
        suyo.setDiario(otra);
        suyo.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"1"_s, {}, {});
    }
    dejarMuerta(otraEstacion.path(), ajena);
    QString muertaSesion;
    {
        // A second journal on the same folder gets a session of its own, which is the one later
        // marked dead.
        auto muerta = std::make_shared<sales::DiarioTickets>(carpeta.path());
        muertaSesion = muerta->sesion();
        sales::Ticket vendido(db), quitado(db), abierto(db);
        for (sales::Ticket* tk : {&vendido, &quitado, &abierto})
            tk->setDiario(muerta);
        // A sold line loses its journal row but keeps its stock taken; a line added and then
        // removed leaves no row. That is why the journal holds only 2 here.
        vendido.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"2"_s, {}, {});
        sales::Pago p;
        p.total = vendido.total();
        p.efectivo = p.total;
        sales::guardarVenta(db, vendido, p, {1, false});
        vendido.vaciarTrasVenta();
        quitado.agregar(*sales::productoVenta(db, u"FIL-7"_s), u"4"_s, {}, {});
        quitado.quitar(0);
        QCOMPARE(enDiario(db), 2); // the living run's line and the other workstation's
        // Three open lines: BAL-1 3 + 1 and FIL-7 2, so the journal reaches 5 rows.
        abierto.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"3"_s, {}, {});
        abierto.agregar(*sales::productoVenta(db, u"FIL-7"_s), u"2"_s, {}, {});
        abierto.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"1"_s, {}, {});
        QCOMPARE(enDiario(db), 5);
        // The run ends here without closing its ticket, as a crash would.
    }
    dejarMuerta(carpeta.path(), muertaSesion);
    // BAL-1 is 10 - 1 (other folder) - 2 (sold) - 3 - 1 = 3, and FIL-7 is 10 - 1 (living run) - 2
    // = 7.
    QCOMPARE(existencia(db, u"BAL-1"_s), 3.0);
    QCOMPARE(existencia(db, u"FIL-7"_s), 7.0);

    // Recovery on this folder gives back only the dead session's rows, summed per product: BAL-1 3
    // + 1 = 4, then FIL-7 2. It deletes that session's lock file and leaves 2 journal rows.
    const QList<sales::ExistenciaDevuelta> devuelto = sales::recuperarTicketsAbiertos(db, carpeta.path());
    QCOMPARE(devuelto.size(), 2);
    QCOMPARE(devuelto[0].producto, u"BAL-1"_s);
    QCOMPARE(devuelto[0].cantidad, 4.0);
    QCOMPARE(devuelto[1].producto, u"FIL-7"_s);
    QCOMPARE(devuelto[1].cantidad, 2.0);
    QCOMPARE(existencia(db, u"BAL-1"_s), 7.0); // 10 less the 2 sold and the other workstation's 1
    QCOMPARE(existencia(db, u"FIL-7"_s), 9.0); // 10 less the living run's open line
    QCOMPARE(enDiario(db), 2);
    QVERIFY(!QFile::exists(sales::archivoBloqueoSesion(carpeta.path(), muertaSesion)));
    const QString m = sales::mensajeRecuperacion(devuelto);
    QVERIFY(m.contains(u"\nBAL-1: 4"_s));
    QVERIFY(m.contains(u"\nFIL-7: 2"_s));
    // Nothing is given back twice.
    QVERIFY(sales::recuperarTicketsAbiertos(db, carpeta.path()).isEmpty());
    QCOMPARE(existencia(db, u"BAL-1"_s), 7.0);
    // The other workstation's start gives back its own line.
    const QList<sales::ExistenciaDevuelta> suyo = sales::recuperarTicketsAbiertos(db, otraEstacion.path());
    QCOMPARE(suyo.size(), 1);
    QCOMPARE(existencia(db, u"BAL-1"_s), 8.0);
    // The living run's ticket, emptied normally, leaves nothing behind.
    deLaViva.quitarTodos();
    QCOMPARE(enDiario(db), 0);
    QCOMPARE(existencia(db, u"FIL-7"_s), 10.0);
}

// A journal row that cannot be written takes its line with it: the stock is not
// taken, the ticket does not grow, and the caller is told.
void TestTicket::failedJournalWriteUndoesTheLine() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    QTemporaryDir carpeta;
    Producto p;
    p.id = u"BAL-1"_s;
    addProducto(db, p);
    sales::Ticket ticket(db);
    ticket.setDiario(std::make_shared<sales::DiarioTickets>(carpeta.path()));
    // The first line is journalled normally, taking 1 of the 10.
    ticket.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"1"_s, {}, {});
    // Renaming the journal table makes the next journal write fail. The table is renamed back
    // before the checks, because enDiario counts it by its usual name.
    vt::db::execRaw(db, u"ALTER TABLE tbltmp_ticketsabiertos RENAME TO tbltmp_fuera"_s);
    bool dicho = false;
    try {
        ticket.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"2"_s, {}, {});
    } catch (const vt::DbError& e) {
        dicho = e.message().contains(u"No se agregó la partida de BAL-1"_s);
    }
    vt::db::execRaw(db, u"ALTER TABLE tbltmp_fuera RENAME TO tbltmp_ticketsabiertos"_s);
    QVERIFY(dicho);
    // The failed add leaves 1 line, stock at 10 - 1 = 9 and a single journal row.
    QCOMPARE(ticket.size(), 1);
    QCOMPARE(existencia(db, u"BAL-1"_s), 9.0);
    QCOMPARE(enDiario(db), 1);
}

VT_DB_TEST_MAIN(TestTicket)
#include "tst_ticket.moc"
