/*
 * Exercises sales::guardarVenta end to end against a temporary database. Each test builds a Ticket
 * from fixture products and fills a Pago. It then checks the header row in tblctrl_saldosventas,
 * the line rows in tblctrl_kardexventas, the receivable in tblctrl_credito and the folio counter.
 * init() fixes the clock at kAhora before every test function and cleanup() releases it, so stored
 * dates compare exactly. Several tests set the counter to 41 so that the sale receives folio 42.
 */
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "sales/venta.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"
#include "tests/support/zona_horaria.h"

#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// Parses a decimal literal into Money and dereferences the result, so expected amounts are
// compared as Money rather than as doubles or text.
Money m(const QString& text) {
    return *Money::parse(text);
}

// The instant every test's fixed clock reads; headers, line rows and receivables are expected to
// carry it as their Fecha.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(12, 30, 0));

// A ticket of two lines: 2 × 100 of BAL-1 (cost 70) and 1 × 232.50 of FIL-7 (cost 150).
void dosLineas(const QSqlDatabase& db, sales::Ticket& ticket, const sales::Ajustes& ajustes = {}) {
    // BAL-1 keeps the fixture's defaults, which the expected rows below show as name Balata
    // delantera, price 100 and cost 70; only FIL-7's part name, price and cost are set here.
    Producto a;
    a.id = u"BAL-1"_s;
    Producto b;
    b.id = u"FIL-7"_s;
    b.parte = u"Filtro de aceite"_s;
    b.precio = {232.5, 0, 0, 0, 0};
    b.costo1 = 150;
    addProducto(db, a);
    addProducto(db, b);
    // Quantities are passed as text, as a till enters them, and both lines share the same ajustes,
    // so one tax setting covers the pair.
    ticket.agregar(*sales::productoVenta(db, a.id), u"2"_s, {}, ajustes);
    ticket.agregar(*sales::productoVenta(db, b.id), u"1"_s, {}, ajustes);
}

// Mirrors one tblctrl_saldosventas row in the order header() reads it: money columns as Money,
// Subtotal and TotalIVA as doubles.
struct Header {
    qint64 cliente;
    Money total, efectivo, tarjeta, cheque, efectivoPagado, cambio;
    double subtotal, totalIva;
    bool credito;
    qint64 vendedor, usuario, tipo, factura;
    QDateTime fecha;
};

Header header(const QSqlDatabase& db, qint64 folio) {
    Query q(db, u"SELECT * FROM tblctrl_saldosventas WHERE Id = :id"_s);
    q.bind(u"id"_s, folio).exec();
    // An absent folio yields a value-initialized Header, so the checks on it fail instead of
    // throwing.
    if (!q.next())
        return {};
    return {q.integer(u"Cliente"_s), q.money(u"Total"_s),      q.money(u"Efectivo"_s),
            q.money(u"Tarjeta"_s),   q.money(u"Cheque"_s),     q.money(u"EfectivoPagado"_s),
            q.money(u"Cambio"_s),    q.real(u"Subtotal"_s),    q.real(u"TotalIVA"_s),
            q.flag(u"Credito"_s),    q.integer(u"Vendedor"_s), q.integer(u"Usuario"_s),
            q.integer(u"Tipo"_s),    q.integer(u"Factura"_s),  q.dateTime(u"Fecha"_s)};
}

} // namespace

class TestVenta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh fixed clock for each test function, released in cleanup(), so one test's time never
    // carries into the next.
    void init() { m_clock.emplace(kAhora); }
    void cleanup() { m_clock.reset(); }
    void payments_data();
    void payments();
    void creditSale();
    void creditDueOnCalendarDays_data();
    void creditDueOnCalendarDays();
    void taxModeLines();
    void commissions_data();
    void commissions();
    void failedStepWritesNothing_data();
    void failedStepWritesNothing();
    void concurrentSalesNeverShareAFolio();
    void creditCheckedAgainWhenSaving_data();
    void creditCheckedAgainWhenSaving();

private:
    // Held in an optional so the scoped clock can be created in init() and destroyed in cleanup()
    // rather than living as long as the test object.
    std::optional<vt::clock::ScopedFixed> m_clock;
};

void TestVenta::payments_data() {
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("tarjeta");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("efectivoGuardado");
    QTest::addColumn<QString>("cambio");

    // Cash kept is the total, and change is cash paid less the total: 500 − 432.50 = 67.50.
    QTest::newRow("cash 500 on 432.50") << u"500"_s << u"0"_s << u"0"_s << u"432.50"_s << u"67.50"_s;
    // The card alone covers 432.50 exactly, so no cash is kept and no change is due.
    QTest::newRow("card") << u"0"_s << u"432.50"_s << u"0"_s << u"0.00"_s << u"0.00"_s;
    QTest::newRow("cash and cheque") << u"32.50"_s << u"0"_s << u"400"_s << u"32.50"_s << u"0.00"_s;
    // With every box at zero, the whole 432.50 is stored as cash and the change goes negative: 0 −
    // 432.50 = −432.50.
    QTest::newRow("nothing paid: counted as cash")
        << u"0"_s << u"0"_s << u"0"_s << u"432.50"_s << u"-432.50"_s;
}

void TestVenta::payments() {
    QFETCH(QString, efectivo);
    QFETCH(QString, tarjeta);
    QFETCH(QString, cheque);
    QFETCH(QString, efectivoGuardado);
    QFETCH(QString, cambio);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    // With the counter at 41, the next folio handed out is 42, which the header lookup below
    // relies on.
    setContador(db, 41);
    sales::Ticket ticket(db);
    dosLineas(db, ticket);
    QCOMPARE(ticket.total(), m(u"432.50"_s));

    sales::Pago p;
    p.total = ticket.total();
    p.efectivo = m(efectivo);
    p.tarjeta = m(tarjeta);
    p.cheque = m(cheque);
    // The last argument carries the user id 3 stored as Usuario and a false flag, the same slot
    // that commissions() fills with sobreCosto.
    const qint64 folio = sales::guardarVenta(db, ticket, p, {3, false});
    QCOMPARE(folio, 42);
    // The counter ends on the folio it issued, not past it.
    QCOMPARE(contador(db), 42);

    const Header h = header(db, 42);
    QCOMPARE(h.total, m(u"432.50"_s));
    QCOMPARE(h.efectivo.toString(2), efectivoGuardado);
    QCOMPARE(h.efectivoPagado, m(efectivo));
    QCOMPARE(h.tarjeta, m(tarjeta));
    QCOMPARE(h.cheque, m(cheque));
    QCOMPARE(h.cambio.toString(2), cambio);
    // Built without tax settings, the sale stores zero Subtotal and TotalIVA rather than the net
    // amount.
    QCOMPARE(h.subtotal, 0.0);
    QCOMPARE(h.totalIva, 0.0);
    QCOMPARE(h.credito, false);
    QCOMPARE(h.cliente, 0);
    QCOMPARE(h.vendedor, 0);
    QCOMPARE(h.usuario, 3);
    QCOMPARE(h.tipo, 1);
    QCOMPARE(h.factura, 0);
    QCOMPARE(h.fecha, kAhora);

    Query k(db,
            u"SELECT Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, TotalIVA, Costo, Fecha, Usuario, "
            "Vendedor, Comision FROM tblctrl_kardexventas ORDER BY Id"_s);
    k.exec();
    QStringList rows;
    // Each line row is flattened into one pipe-joined string, so a single comparison shows every
    // column of every row in Id order.
    while (k.next())
        rows << QStringList{k.text(u"Saldo"_s),
                            k.text(u"Producto"_s),
                            k.text(u"Nombre"_s),
                            QString::number(k.real(u"Cantidad"_s)),
                            QString::number(k.real(u"PrecioSIVA"_s)),
                            k.money(u"Precio"_s).toString(2),
                            QString::number(k.real(u"TotalIVA"_s)),
                            k.money(u"Costo"_s).toString(2),
                            k.dateTime(u"Fecha"_s).toString(Qt::ISODate),
                            k.text(u"Usuario"_s),
                            k.text(u"Vendedor"_s),
                            QString::number(k.real(u"Comision"_s))}
                    .join(u'|');
    // Both rows carry Saldo 42, the header's folio; Vendedor and Comision are 0 because no seller
    // was chosen.
    QCOMPARE(rows,
             (QStringList{u"42|BAL-1|Balata delantera|2|100|100.00|0|70.00|2024-03-05T12:30:00|3|0|0"_s,
                          u"42|FIL-7|Filtro de aceite|1|232.5|232.50|0|150.00|2024-03-05T12:30:00|3|0|0"_s}));
    // A cash sale writes no receivable.
    QCOMPARE(contar(db, u"tblctrl_credito"_s), 0);
    // Saving leaves stock as the lines left it.
    QCOMPARE(existencia(db, u"BAL-1"_s), 8.0);
    // The day's merchandise snapshot was taken.
    QCOMPARE(Query(db, u"SELECT FechaActual FROM Tbl_App_Consecutivos"_s).scalar().isNull(), false);
}

// On credit with no box paid, the header keeps the whole rounded total as cash and stores the
// change as its negative. One receivable row is written, tied to the customer and to the folio as
// Documento.
void TestVenta::creditSale() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    setContador(db, 41);
    Cliente c;
    // Thirty credit days set FechaVencimiento to kAhora plus 30 days, as checked below.
    c.diasCredito = 30;
    const qint64 cliente = addCliente(db, c);
    Producto a;
    a.id = u"BAL-1"_s;
    a.precio = {123.456, 0, 0, 0, 0};
    addProducto(db, a);
    sales::Ticket ticket(db);
    ticket.agregar(*sales::productoVenta(db, a.id), u"1"_s, {}, {});

    sales::Pago p;
    p.total = ticket.total();
    p.credito = true;
    p.cliente = cliente;
    QCOMPARE(sales::guardarVenta(db, ticket, p, {1, false}), 42);

    const Header h = header(db, 42);
    QCOMPARE(h.credito, true);
    QCOMPARE(h.cliente, cliente);
    QCOMPARE(h.total, m(u"123.46"_s));    // the note's total is in cents, as what is owed
    QCOMPARE(h.efectivo, m(u"123.46"_s)); // cash kept: the boxes (0) less the change
    QCOMPARE(h.efectivoPagado, Money());
    QCOMPARE(h.cambio, m(u"-123.46"_s));

    Query r(db, u"SELECT * FROM tblctrl_credito"_s);
    r.exec();
    QVERIFY(r.next());
    QCOMPARE(r.integer(u"Cliente"_s), cliente);
    QCOMPARE(r.integer(u"Documento"_s), 42);
    QCOMPARE(r.money(u"Cantidad"_s), m(u"123.46"_s)); // the receivable is rounded to cents
    QCOMPARE(r.money(u"Saldo"_s), m(u"123.46"_s));
    QCOMPARE(r.flag(u"Pagado"_s), false);
    QCOMPARE(r.text(u"Status"_s), u"Sin Pago"_s);
    QCOMPARE(r.dateTime(u"Fecha"_s), kAhora);
    QCOMPARE(r.dateTime(u"FechaVencimiento"_s), kAhora.addDays(30));
    QVERIFY(!r.next());

    // A credit sale without a customer is refused before anything is written.
    p.cliente = 0;
    // The counter still at 42 shows the refused attempt took no folio.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, sales::guardarVenta(db, ticket, p, {1, false}));
    QCOMPARE(contador(db), 42);
}

// A credit falls due the same wall time its days later, in the zones that keep
// summer time as in those that do not, across the change of hour either way.
void TestVenta::creditDueOnCalendarDays_data() {
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QDateTime>("venta");
    QTest::addColumn<int>("dias");
    QTest::addColumn<QDateTime>("vence");
    const QByteArray tijuana("America/Tijuana"), mexico("America/Mexico_City");
    // Each row sells at a wall time next to a change of hour and expects the due date at the same
    // wall time dias calendar days later, e.g. 2027-11-07 00:30 plus 1 day gives 2027-11-08 00:30.
    QTest::newRow("Tijuana, hour given back") << tijuana << QDateTime(QDate(2027, 11, 7), QTime(0, 30)) << 1
                                              << QDateTime(QDate(2027, 11, 8), QTime(0, 30));
    QTest::newRow("Tijuana, hour taken") << tijuana << QDateTime(QDate(2027, 3, 13), QTime(23, 30)) << 1
                                         << QDateTime(QDate(2027, 3, 14), QTime(23, 30));
    QTest::newRow("Tijuana, 30 days over both") << tijuana << QDateTime(QDate(2027, 10, 20), QTime(9, 0))
                                                << 30 << QDateTime(QDate(2027, 11, 19), QTime(9, 0));
    QTest::newRow("Mexico City") << mexico << QDateTime(QDate(2027, 11, 7), QTime(0, 30)) << 1
                                 << QDateTime(QDate(2027, 11, 8), QTime(0, 30));
}

void TestVenta::creditDueOnCalendarDays() {
    QFETCH(QByteArray, zona);
    QFETCH(QDateTime, venta);
    QFETCH(int, dias);
    QFETCH(QDateTime, vence);
    // The zone is switched before the clock is fixed. The sale time is rebuilt from its date and
    // time, so it is read as a wall time in that zone rather than in the zone where the data row
    // was built.
    vt::test::ScopedTimeZone enZona(zona.constData());
    vt::clock::ScopedFixed reloj(QDateTime(venta.date(), venta.time()));
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    Cliente c;
    c.diasCredito = dias;
    const qint64 cliente = addCliente(db, c);
    Producto a;
    a.id = u"BAL-1"_s;
    a.precio = {100, 0, 0, 0, 0};
    addProducto(db, a);
    sales::Ticket ticket(db);
    ticket.agregar(*sales::productoVenta(db, a.id), u"1"_s, {}, {});
    sales::Pago p;
    p.total = ticket.total();
    p.credito = true;
    p.cliente = cliente;
    sales::guardarVenta(db, ticket, p, {1, false});
    // The stored value is cut to minutes with the ISO 'T' turned into a space, so only the wall
    // date and time are compared, not any offset.
    QCOMPARE(Query(db, u"SELECT FechaVencimiento FROM tblctrl_credito"_s)
                 .scalar()
                 .toString()
                 .left(16)
                 .replace(u'T', u' '),
             vence.toString(u"yyyy-MM-dd HH:mm"_s));
}

// Under tax settings at 16, BAL-1's 2 × 100 is stored at 116.00 a unit with 32 tax, and FIL-7's
// 232.50 at 269.70 with 37.2. The exempt 2 × 100 stays at 100.00 with no tax. The header sums to
// subtotal 200 + 232.5 + 200 = 632.5, tax 32 + 37.2 = 69.2 and total 701.70.
void TestVenta::taxModeLines() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    sales::Ticket ticket(db);
    Producto exento;
    exento.id = u"LIB-1"_s;
    exento.exento = true;
    addProducto(db, exento);
    // dosLineas receives the same settings as the third line, so all three lines are priced under
    // one mode.
    dosLineas(db, ticket, {true, 16, 0});
    ticket.agregar(*sales::productoVenta(db, exento.id), u"2"_s, {}, {true, 16, 0});
    sales::Pago p;
    p.total = ticket.total();
    p.efectivo = p.total;
    // No counter is set here, so the folio is read from the return value instead of being assumed.
    const qint64 folio = sales::guardarVenta(db, ticket, p, {1, false});

    const Header h = header(db, folio);
    QCOMPARE(h.subtotal, 632.5);
    QCOMPARE(h.totalIva, 69.2);
    QCOMPARE(h.total, m(u"701.70"_s));
    Query k(db, u"SELECT PrecioSIVA, Precio, TotalIVA FROM tblctrl_kardexventas ORDER BY Id"_s);
    k.exec();
    QStringList rows;
    while (k.next())
        rows << QString::number(k.real(u"PrecioSIVA"_s)) + u'|' + k.money(u"Precio"_s).toString(2) + u'|' +
                    QString::number(k.real(u"TotalIVA"_s));
    QCOMPARE(rows, (QStringList{u"100|116.00|32"_s, u"232.5|269.70|37.2"_s, u"100|100.00|0"_s}));
}

void TestVenta::commissions_data() {
    QTest::addColumn<int>("sobrecomision"); // -1: no seller chosen
    QTest::addColumn<bool>("sobreCosto");
    QTest::addColumn<bool>("impuestos");
    QTest::addColumn<QVariant>("comision"); // null: left empty

    // With no seller, the line row still stores a commission of 0, not null.
    QTest::newRow("no seller") << -1 << false << false << QVariant(0.0);
    // 5 % of 2 × 100 = 10; with tax, 5 % of 232 = 11.6; on price less cost with tax, 5 % of (232 −
    // 2 × 70) = 4.6.
    QTest::newRow("5 % of the price") << 5 << false << false << QVariant(10.0);
    QTest::newRow("5 % of the price with tax") << 5 << false << true << QVariant(11.6);
    QTest::newRow("5 % of price less cost, with tax") << 5 << true << true << QVariant(4.6);
    // A seller whose rate is zero or below leaves Comision null instead of storing 0 or a negative
    // amount.
    QTest::newRow("seller without commission") << 0 << false << false << QVariant();
    QTest::newRow("negative commission") << -5 << true << false << QVariant();
}

void TestVenta::commissions() {
    QFETCH(int, sobrecomision);
    QFETCH(bool, sobreCosto);
    QFETCH(bool, impuestos);
    QFETCH(QVariant, comision);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    // Line 2 × 100 (116 with tax) at cost 70.
    Producto a;
    a.id = u"BAL-1"_s;
    addProducto(db, a);
    sales::Ticket ticket(db);
    ticket.agregar(*sales::productoVenta(db, a.id), u"2"_s, {}, {impuestos, 16, 0});
    sales::Pago p;
    p.total = ticket.total();
    p.efectivo = p.total;
    // The no-seller row is recognised by its tag, so its −1 rate is never stored and p.vendedor
    // keeps its default.
    const bool noSeller = QByteArray(QTest::currentDataTag()) == "no seller";
    if (!noSeller)
        p.vendedor = addVendedor(db, u"Ana"_s, sobrecomision);
    sales::guardarVenta(db, ticket, p, {1, sobreCosto});

    Query k(db, u"SELECT Vendedor, Comision FROM tblctrl_kardexventas"_s);
    k.exec();
    QVERIFY(k.next());
    QCOMPARE(k.integer(u"Vendedor"_s), p.vendedor);
    // A fresh database hands out folio 1 here, and the header must name the same seller as its
    // line.
    QCOMPARE(header(db, 1).vendedor, p.vendedor);
    // Nullness and value are checked apart, so a stored 0 cannot pass for an empty column or the
    // reverse.
    QCOMPARE(k.isNull(u"Comision"_s), comision.isNull());
    if (!comision.isNull())
        QCOMPARE(k.real(u"Comision"_s), comision.toDouble());
}

void TestVenta::failedStepWritesNothing_data() {
    QTest::addColumn<QString>("step");
    // The planted row with Id 42 makes the header insert collide, because the counter at 41 hands
    // out 42 next.
    QTest::newRow("header: the folio is taken already") << u"header"_s;
    // Dropping tblctrl_credito lets the header and lines be written before the receivable step
    // fails, so the test shows those earlier writes undone.
    QTest::newRow("receivable") << u"receivable"_s;
}

void TestVenta::failedStepWritesNothing() {
    QFETCH(QString, step);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    setContador(db, 41);
    const qint64 cliente = addCliente(db, {});
    sales::Ticket ticket(db);
    dosLineas(db, ticket);
    if (step == u"header")
        Query(db, u"INSERT INTO tblctrl_saldosventas (Id, Total, Credito) VALUES (42, 0, 0)"_s).exec();
    else
        vt::db::execRaw(db, u"DROP TABLE tblctrl_credito"_s);

    sales::Pago p;
    p.total = ticket.total();
    p.credito = true;
    p.cliente = cliente;
    // Both failures surface as DbError, and the counter still at 41 shows no folio was consumed.
    QVERIFY_THROWS_EXCEPTION(vt::DbError, sales::guardarVenta(db, ticket, p, {1, false}));
    QCOMPARE(contador(db), 41);
    // Only the row planted for the header case may remain.
    QCOMPARE(contar(db, u"tblctrl_saldosventas"_s), step == u"header" ? 1 : 0);
    QCOMPARE(contar(db, u"tblctrl_kardexventas"_s), 0);
    // The ticket keeps its lines (and their stock) for another try.
    QCOMPARE(ticket.size(), 2);
    QCOMPARE(existencia(db, u"BAL-1"_s), 8.0);
}

// Two threads, each on its own named connection with user id w + 1, save 15 sales each from one
// ticket. All 30 folios must differ, the counter and both tables must reach 30, and every line row
// must sit under a header with its own thread's user.
void TestVenta::concurrentSalesNeverShareAFolio() {
    vt::test::TempDatabase t;
    addProducto(t.db(), [] {
        Producto a;
        a.id = u"BAL-1"_s;
        // A stock of 1000 keeps the 30 units sold from running out partway.
        a.existencia = 1000;
        return a;
    }());
    constexpr int kVentas = 15;
    QList<qint64> folios[2];
    QString errors[2];
    QList<QThread*> threads;
    for (int w = 0; w < 2; ++w) {
        // w is captured by value, so each thread keeps its own index; folios, errors and t are
        // shared by reference, and each thread writes only its own slot.
        threads << QThread::create([&, w] {
            const QString name = u"caja_%1"_s.arg(w);
            try {
                const QSqlDatabase db = vt::db::open(t.spec(), name);
                sales::Ticket ticket(db);
                ticket.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"1"_s, {}, {});
                sales::Pago p;
                p.total = ticket.total();
                p.efectivo = p.total;
                // The same ticket is saved again and again, which relies on a save leaving its
                // line in place; 30 line rows are expected below.
                for (int i = 0; i < kVentas; ++i)
                    folios[w] << sales::guardarVenta(db, ticket, p, {w + 1, false});
            } catch (const vt::DbError& e) {
                errors[w] = e.text();
            }
            // The close runs after the try block, so the named connection is released whether the
            // saves finished or threw.
            vt::db::close(name);
        });
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // The one-minute bound turns a deadlock into a failed check instead of a hung run.
        QVERIFY(th->wait(60000));
        delete th;
    }
    QCOMPARE(errors[0], QString());
    QCOMPARE(errors[1], QString());
    QSet<qint64> all;
    for (const auto& f : folios)
        for (qint64 n : f)
            all.insert(n);
    QCOMPARE(all.size(), 2 * kVentas);
    QCOMPARE(contador(t.db()), 2 * kVentas);
    QCOMPARE(contar(t.db(), u"tblctrl_saldosventas"_s), 2 * kVentas);
    QCOMPARE(contar(t.db(), u"tblctrl_kardexventas"_s), 2 * kVentas);
    // Every line row belongs to the header of its own workstation.
    QCOMPARE(Query(t.db(), u"SELECT COUNT(*) FROM tblctrl_kardexventas k JOIN tblctrl_saldosventas s "
                           "ON s.Id = k.Saldo WHERE s.Usuario = k.Usuario"_s)
                 .scalar()
                 .toInt(),
             2 * kVentas);
}

void TestVenta::creditCheckedAgainWhenSaving_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("another till reached the limit")
        << u"venta"_s << u"Con el total de esta nota, el cliente excede su límite de crédito, Gracias!"_s;
    QTest::newRow("blocked meanwhile") << u"bloqueo"_s << u"El cliente se encuentra bloqueado"_s;
}

// Two tills accept a credit sale for one customer, each within the limit on its
// own; whatever happens between a till's check and its save is seen at saving.
void TestVenta::creditCheckedAgainWhenSaving() {
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    const QSqlDatabase caja2 = t.connect(u"caja2"_s);
    Producto a;
    a.id = u"BAL-1"_s;
    a.existencia = 100;
    addProducto(db, a);
    Cliente c;
    c.limite = 700;
    const qint64 cliente = addCliente(db, c);
    sales::Ticket t1(db), t2(caja2);
    t1.agregar(*sales::productoVenta(db, a.id), u"4"_s, {}, {});
    t2.agregar(*sales::productoVenta(caja2, a.id), u"4"_s, {}, {});
    sales::Pago p;
    p.total = t1.total();
    p.credito = true;
    p.cliente = cliente;
    // Both tills pass validation before either saves, so the refusal can only come from the check
    // repeated inside guardarVenta.
    sales::validarAceptar(db, p, {}, std::nullopt);
    sales::validarAceptar(caja2, p, {}, std::nullopt);
    if (cambio == u"venta")
        sales::guardarVenta(db, t1, p, {1, false});
    else
        Query(db, u"UPDATE tblcat_clientes SET Bloqueado = 1 WHERE Id = :c"_s).bind(u"c"_s, cliente).exec();
    // The counter after the first sale or the block is the baseline the refused sale must not
    // move.
    const qint64 folios = contador(db);
    try {
        sales::guardarVenta(caja2, t2, p, {2, false});
        QFAIL("the second credit sale was saved");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), mensaje);
    }
    // Nothing of the refused sale was written; its ticket stays for the till.
    QCOMPARE(contador(db), folios);
    // The receivables hold only the first till's 400 in the limit case and nothing in the block
    // case.
    QCOMPARE(Query(db, u"SELECT COALESCE(SUM(Saldo), 0) FROM tblctrl_credito"_s).scalar().toLongLong(),
             cambio == u"venta" ? Money::fromDouble(400).units() : 0);
    // The refused ticket keeps its single line.
    QCOMPARE(t2.size(), 1);
}

VT_DB_TEST_MAIN(TestVenta)
#include "tst_venta.moc"
