/*
 * Tests purchase cancellation, purchase returns, supplier payments, debts by due date and purchase
 * orders, each against its own fresh temporary database. Each slot seeds a supplier, products and
 * purchases with the semilla helpers, calls the purchasing functions and then reads the tables
 * back. Several cases make one table read-only so that a late step throws DbError, then check that
 * stock, lines and payables are unchanged, so each operation must apply all of its steps or none.
 * Business refusals are caught by rechazo and compared as message text.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "purchasing/consulta_compras.h"
#include "purchasing/cuentas_por_pagar.h"
#include "purchasing/ordenes_compra.h"
#include "tests/purchasing/semilla_compras.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace semilla;

namespace {

// Fixed instant used as every purchase's date and, through ScopedFixed, as the clock's current
// time; the payment row's Fecha is compared against it.
const QDateTime kAhora(QDate(2024, 3, 10), QTime(9, 0));

Money pesos(qint64 n) {
    return Money::fromPesos(n);
}

Money saldoCuenta(const QSqlDatabase& db, qint64 id) {
    return dinero(db, u"SELECT Saldo FROM tblctrl_cuentasxpagar WHERE Id = :id"_s, id);
}

QString statusCuenta(const QSqlDatabase& db, qint64 id) {
    return Query(db, u"SELECT Status FROM tblctrl_cuentasxpagar WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .scalar()
        .toString();
}

bool pagada(const QSqlDatabase& db, qint64 id) {
    return Query(db, u"SELECT Pagado FROM tblctrl_cuentasxpagar WHERE Id = :id"_s)
               .bind(u"id"_s, id)
               .scalar()
               .toInt() != 0;
}

// Runs f and returns the BusinessError's message, or an empty string when f completes; any other
// exception, such as DbError, passes through, which is why those cases use
// QVERIFY_THROWS_EXCEPTION instead.
template <typename F> QString rechazo(F&& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestComprasPagos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelarCompra_data();
    void cancelarCompra();
    void cancelacionFallidaNoDejaNada();
    void devolucion_data();
    void devolucion();
    void devolucionFallidaNoDejaNada();
    void sinCantidadNoCambiaNada_data();
    void sinCantidadNoCambiaNada();
    void pagosParcialesYCancelacion();
    void pagoTotalDeVarias();
    void adeudosPorVencimiento();
    void ordenCapturadaProcesadaYCargada();
};

void TestComprasPagos::cancelarCompra_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<qint64>("pagado"); // pesos paid before cancelling
    QTest::addColumn<bool>("cancelada");
    QTest::newRow("de contado") << false << qint64(0) << true;
    QTest::newRow("a crédito sin pagos") << true << qint64(0) << true;
    QTest::newRow("a crédito con un pago") << true << qint64(100) << false;
}

// Purchase c takes 3 A1 (stock 10) and 4 B2 (stock 1). Seeding a purchase leaves stock as it is,
// so a cancellation gives A1 10-3=7 and B2 1-4=-3. The second purchase, otra, must come through
// untouched.
void TestComprasPagos::cancelarCompra() {
    QFETCH(bool, credito);
    QFETCH(qint64, pagado);
    QFETCH(bool, cancelada);
    vt::test::TempDatabase t;
    const auto db = t.db();
    vt::clock::ScopedFixed reloj(kAhora);
    const qint64 p = proveedor(db, u"Refaccionaria Norte"_s);
    producto(db, u"A1"_s, 10);
    producto(db, u"B2"_s, 1);
    const Compra c =
        compra(db, p, u"F-1"_s, {{u"A1"_s, 3, pesos(116)}, {u"B2"_s, 4, pesos(10)}}, credito, kAhora);
    const Compra otra = compra(db, p, u"F-2"_s, {{u"A1"_s, 1, pesos(116)}}, true, kAhora);
    qint64 pago = 0;
    if (pagado)
        pago = pagarParcialmente(db, c.cuenta, pesos(pagado), {u"Efectivo"_s, {}});

    // An empty message means the cancellation was accepted, which is what the row's cancelada
    // column expects.
    const QString msg = rechazo([&] { purchasing::cancelarCompra(db, c.id); });
    QCOMPARE(msg.isEmpty(), cancelada);
    // c's balance row is removed and otra's is kept; its two lines go from the kardex, leaving
    // otra's single line (3 before, 1 after).
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_saldoscompras"_s), qint64(cancelada ? 1 : 2));
    QCOMPARE(existencia(db, u"A1"_s), cancelada ? 7.0 : 10.0);
    QCOMPARE(existencia(db, u"B2"_s), cancelada ? -3.0 : 1.0); // stock may go below zero
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_kardexcompras"_s), qint64(cancelada ? 1 : 3));
    // A cash purchase creates no payable, so only otra's remains; a refused credit purchase keeps
    // both.
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_cuentasxpagar"_s),
             qint64(credito && !cancelada ? 2 : 1));
    QCOMPARE(saldoCuenta(db, otra.cuenta), pesos(116));
    if (cancelada)
        return;
    // Any payment on the payable blocks the cancellation.
    QCOMPARE(msg, u"No puedes cancelar una compra que ya tiene pagos o esta liquidada"_s);
    // Once the payment is cancelled the purchase can go.
    cancelarPagoProveedor(db, pago);
    // After cancelarPagoProveedor the payable has no payments left, so the same call now succeeds
    // and takes the 3 units of A1 off stock.
    QCOMPARE(rechazo([&] { purchasing::cancelarCompra(db, c.id); }), QString());
    QCOMPARE(existencia(db, u"A1"_s), 7.0);
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_cuentasxpagar"_s), qint64(1));
}

void TestComprasPagos::cancelacionFallidaNoDejaNada() {
    vt::test::TempDatabase t;
    const auto db = t.db();
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 10);
    const Compra c = compra(db, p, u"F-1"_s, {{u"A1"_s, 3, pesos(116)}}, true, kAhora);
    soloLectura(db, u"tblctrl_saldoscompras"_s); // the last step fails
    // The balance row is deleted last, so the earlier stock and payable changes must be rolled
    // back along with it.
    QVERIFY_THROWS_EXCEPTION(vt::DbError, purchasing::cancelarCompra(db, c.id));
    QCOMPARE(existencia(db, u"A1"_s), 10.0);
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_cuentasxpagar"_s), qint64(1));
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblctrl_kardexcompras"_s), qint64(1));
}

void TestComprasPagos::devolucion_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<bool>("pagadaAntes");
    QTest::newRow("de contado") << false << false;
    QTest::newRow("a crédito") << true << false;
    QTest::newRow("a crédito ya pagada") << true << true;
}

// One line of 5 units at 116 gives a total of 580; returning 2 units gives back 2*116=232.
void TestComprasPagos::devolucion() {
    QFETCH(bool, credito);
    QFETCH(bool, pagadaAntes);
    vt::test::TempDatabase t;
    const auto db = t.db();
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 10);
    const Compra c = compra(db, p, u"F-1"_s, {{u"A1"_s, 5, pesos(116)}}, credito, kAhora);
    if (pagadaAntes)
        pagarTotal(db, {c.cuenta}, {u"Efectivo"_s, {}});
    const qint64 linea = c.lineas.first();

    // Listing: 2 of 5, then the same line again may only take what is left.
    QList<LineaDevolucion> lista;
    // Checking 2 against an empty list passes, since 2 is within the line's 5.
    verificarDevolucion(db, lista, linea, 2);
    lista.append({c.id, linea, 2});
    // The listed 2 count against the line, so at most 5-2=3 are left; 3.5 is refused.
    QCOMPARE(rechazo([&] { verificarDevolucion(db, lista, linea, 3.5); }), msgCantidadExcede());
    QCOMPARE(devolver(db, lista), pesos(232));

    // The return lowers the line itself from 5 to 3 and stock from 10 to 8.
    QCOMPARE(Query(db, u"SELECT Cantidad FROM tblctrl_kardexcompras WHERE Id = :id"_s)
                 .bind(u"id"_s, linea)
                 .scalar()
                 .toDouble(),
             3.0);
    QCOMPARE(existencia(db, u"A1"_s), 8.0);
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldoscompras WHERE Id = :id"_s, c.id), pesos(580 - 232));
    if (credito) {
        QCOMPARE(dinero(db, u"SELECT Cantidad FROM tblctrl_cuentasxpagar WHERE Id = :id"_s, c.cuenta),
                 pesos(580 - 232));
        // A payable already paid in full goes from 0 to 0-232=-232; an unpaid one goes from 580 to
        // 348.
        QCOMPARE(saldoCuenta(db, c.cuenta), pagadaAntes ? pesos(-232) : pesos(580 - 232));
    }
    // Cancelling afterwards takes off only what the line still holds.
    if (!pagadaAntes) {
        // Only the 3 units still on the line come off stock: 8-3=5.
        purchasing::cancelarCompra(db, c.id);
        QCOMPARE(existencia(db, u"A1"_s), 5.0);
    }
}

// Total is 5*116 + 2*50 = 680. A return of 3 from B2's line of 2 fails even though it comes after
// A1's valid item, and no part of the batch is applied.
void TestComprasPagos::devolucionFallidaNoDejaNada() {
    vt::test::TempDatabase t;
    const auto db = t.db();
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 10);
    producto(db, u"B2"_s, 10);
    const Compra c =
        compra(db, p, u"F-1"_s, {{u"A1"_s, 5, pesos(116)}, {u"B2"_s, 2, pesos(50)}}, true, kAhora);
    // More than the line holds, listed last: nothing of the first line is applied.
    QCOMPARE(rechazo([&] {
                 devolver(db, {{c.id, c.lineas[0], 1}, {c.id, c.lineas[1], 3}});
             }),
             msgCantidadExcede());
    QCOMPARE(existencia(db, u"A1"_s), 10.0);
    soloLectura(db, u"tblctrl_cuentasxpagar"_s); // the payable's update fails
    // With the payable read-only, the stock, total and line quantity written before that step must
    // all be restored.
    QVERIFY_THROWS_EXCEPTION(vt::DbError, devolver(db, {{c.id, c.lineas[0], 1}}));
    QCOMPARE(existencia(db, u"A1"_s), 10.0);
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldoscompras WHERE Id = :id"_s, c.id), pesos(680));
    QCOMPARE(Query(db, u"SELECT Cantidad FROM tblctrl_kardexcompras WHERE Id = :id"_s)
                 .bind(u"id"_s, c.lineas[0])
                 .scalar()
                 .toDouble(),
             5.0);
}

void TestComprasPagos::sinCantidadNoCambiaNada_data() {
    QTest::addColumn<int>("paso"); // 0: listing a return, 1: returning, 2: a partial payment
    QTest::addColumn<double>("cantidad");
    QTest::newRow("listing -2") << 0 << -2.0;
    QTest::newRow("listing 0") << 0 << 0.0;
    QTest::newRow("returning -2") << 1 << -2.0;
    QTest::newRow("returning 0") << 1 << 0.0;
    QTest::newRow("paying 0") << 2 << 0.0;
    QTest::newRow("paying -5") << 2 << -5.0;
}

// A return only lowers a purchase and a payment is more than nothing: a
// quantity of 0 or less is refused with its message and changes nothing.
void TestComprasPagos::sinCantidadNoCambiaNada() {
    QFETCH(int, paso);
    QFETCH(double, cantidad);
    vt::test::TempDatabase t;
    const auto db = t.db();
    vt::clock::ScopedFixed reloj(kAhora);
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 10);
    const Compra c = compra(db, p, u"F-1"_s, {{u"A1"_s, 5, pesos(116)}}, true, kAhora);
    const qint64 linea = c.lineas.first();
    const double existenciaAntes = existencia(db, u"A1"_s);
    const QString statusAntes = statusCuenta(db, c.cuenta);

    QString mensaje;
    if (paso == 0)
        mensaje = rechazo([&] { verificarDevolucion(db, {}, linea, cantidad); });
    else if (paso == 1)
        mensaje = rechazo([&] { devolver(db, {{c.id, linea, cantidad}}); });
    else
        mensaje = rechazo([&] {
            pagarParcialmente(db, c.cuenta, Money::fromDouble(cantidad), {u"Efectivo"_s, {}});
        });
    // A payment refusal and a return refusal carry different messages.
    QCOMPARE(mensaje, paso == 2 ? msgPagoMayorACero() : msgCantidadDevolverCero());

    QCOMPARE(Query(db, u"SELECT Cantidad FROM tblctrl_kardexcompras WHERE Id = :id"_s)
                 .bind(u"id"_s, linea)
                 .scalar()
                 .toDouble(),
             5.0);
    QCOMPARE(existencia(db, u"A1"_s), existenciaAntes);
    QCOMPARE(dinero(db, u"SELECT Total FROM tblctrl_saldoscompras WHERE Id = :id"_s, c.id), pesos(580));
    QCOMPARE(saldoCuenta(db, c.cuenta), pesos(580));
    QCOMPARE(statusCuenta(db, c.cuenta), statusAntes);
    QVERIFY(!pagada(db, c.cuenta));
    // Besides leaving the balances alone, a refused payment writes no payment row.
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblCtrl_Kardexcuentasxpagar"_s), qint64(0));
}

// Ten units at 116 leave a balance of 1160, so 1161 is refused as more than the balance.
void TestComprasPagos::pagosParcialesYCancelacion() {
    vt::test::TempDatabase t;
    const auto db = t.db();
    vt::clock::ScopedFixed reloj(kAhora);
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 0);
    const Compra c = compra(db, p, u"F-9"_s, {{u"A1"_s, 10, pesos(116)}}, true, kAhora);
    QCOMPARE(rechazo([&] {
                 pagarParcialmente(db, c.cuenta, pesos(1161), {u"Efectivo"_s, {}});
             }),
             u"La cantidad es mayor al saldo del documento, gracias"_s);
    // 1160-160 = 1000 left; the method and account number are stored on the payment row.
    const qint64 primero = pagarParcialmente(db, c.cuenta, pesos(160), {u"Cheque"_s, u"0012"_s});
    QCOMPARE(saldoCuenta(db, c.cuenta), pesos(1000));
    QCOMPARE(statusCuenta(db, c.cuenta), u"Nota Parcialmente Pagada"_s);
    QVERIFY(!pagada(db, c.cuenta));
    // Paying the remaining 1000 sets Pagado and a zero balance, while the status stays "Nota
    // Parcialmente Pagada", unlike pagarTotal's "Nota Pagada".
    pagarParcialmente(db, c.cuenta, pesos(1000), {u"Efectivo"_s, {}});
    QCOMPARE(saldoCuenta(db, c.cuenta), Money());
    QVERIFY(pagada(db, c.cuenta));
    QCOMPARE(statusCuenta(db, c.cuenta), u"Nota Parcialmente Pagada"_s);

    // The payment row copies the payable, the supplier's id and name, the method, the account and
    // the clock's time.
    Query q(db, u"SELECT * FROM tblCtrl_Kardexcuentasxpagar WHERE Id = :id"_s);
    q.bind(u"id"_s, primero).exec();
    QVERIFY(q.next());
    QCOMPARE(q.integer(u"Cuenta"_s), c.cuenta);
    QCOMPARE(q.money(u"Cantidad"_s), pesos(160));
    QCOMPARE(q.integer(u"Proveedor"_s), p);
    QCOMPARE(q.text(u"ProveedorNom"_s), u"Norte"_s);
    QCOMPARE(q.text(u"MetodoPago"_s), u"Cheque"_s);
    QCOMPARE(q.text(u"NoCuenta"_s), u"0012"_s);
    QCOMPARE(q.dateTime(u"Fecha"_s), kAhora);
    q.finish();

    // Cancelling the 160 payment deletes its row, puts the 160 back on the balance and clears
    // Pagado; the 1000 payment remains.
    cancelarPagoProveedor(db, primero);
    QCOMPARE(saldoCuenta(db, c.cuenta), pesos(160));
    QVERIFY(!pagada(db, c.cuenta));
    QCOMPARE(statusCuenta(db, c.cuenta), u"Nota Parcialmente Pagada"_s);
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblCtrl_Kardexcuentasxpagar"_s), qint64(1));
}

// Purchases of 1, 2 and 3 units at 100 give payables of 100, 200 and 300. After 50 is paid on the
// second, pagarTotal writes one payment per payable for what is still owed: 100, 150 and 300.
void TestComprasPagos::pagoTotalDeVarias() {
    vt::test::TempDatabase t;
    const auto db = t.db();
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 0);
    QList<qint64> cuentas;
    for (int n = 1; n <= 3; ++n)
        cuentas << compra(db, p, u"F-%1"_s.arg(n), {{u"A1"_s, double(n), pesos(100)}}, true, kAhora).cuenta;
    pagarParcialmente(db, cuentas[1], pesos(50), {u"Efectivo"_s, {}});
    pagarTotal(db, cuentas, {u"Transferencia"_s, {}});
    const QList<Money> esperados{pesos(100), pesos(150), pesos(300)};
    // ORDER BY Cuenta lines the rows up with the payables in the order they were created.
    Query q(
        db,
        u"SELECT Cantidad FROM tblCtrl_Kardexcuentasxpagar WHERE MetodoPago = 'Transferencia' ORDER BY Cuenta"_s);
    q.exec();
    for (const Money& m : esperados) {
        QVERIFY(q.next());
        QCOMPARE(q.money(u"Cantidad"_s), m);
    }
    QVERIFY(!q.next());
    q.finish();
    for (qint64 c : cuentas) {
        QCOMPARE(saldoCuenta(db, c), Money());
        QVERIFY(pagada(db, c));
        QCOMPARE(statusCuenta(db, c), u"Nota Pagada"_s);
    }

    // A failure part-way leaves every payable as it was.
    const Compra otra = compra(db, p, u"F-4"_s, {{u"A1"_s, 1, pesos(70)}}, true, kAhora);
    const qint64 pagos = contar(db, u"SELECT COUNT(*) FROM tblCtrl_Kardexcuentasxpagar"_s);
    soloLectura(db, u"tblctrl_cuentasxpagar"_s); // the payment is written, the payable's update fails
    QVERIFY_THROWS_EXCEPTION(vt::DbError, pagarTotal(db, {otra.cuenta}, {u"Efectivo"_s, {}}));
    // The payment row written before the failing payable update is rolled back as well.
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tblCtrl_Kardexcuentasxpagar"_s), pagos);
    QCOMPARE(saldoCuenta(db, otra.cuenta), pesos(70));
    QVERIFY(!pagada(db, otra.cuenta));
}

// The last argument to compra is the due date. For supplier A the debt due yesterday (100) is
// overdue, the one due tomorrow (40) is current and the paid one (7) is left out: 140 in total.
void TestComprasPagos::adeudosPorVencimiento() {
    vt::test::TempDatabase t;
    const auto db = t.db();
    const qint64 a = proveedor(db, u"A"_s);
    const qint64 b = proveedor(db, u"B"_s);
    producto(db, u"A1"_s, 0);
    compra(db, a, u"1"_s, {{u"A1"_s, 1, pesos(100)}}, true, kAhora, kAhora.addDays(-1));
    compra(db, a, u"2"_s, {{u"A1"_s, 1, pesos(40)}}, true, kAhora, kAhora.addDays(1));
    const Compra liquidada = compra(db, a, u"3"_s, {{u"A1"_s, 1, pesos(7)}}, true, kAhora, kAhora.addDays(1));
    pagarTotal(db, {liquidada.cuenta}, {u"Efectivo"_s, {}});
    compra(db, b, u"4"_s, {{u"A1"_s, 1, pesos(5)}}, true, kAhora, kAhora.addDays(2));
    const Adeudos deA = adeudos(db, a, kAhora);
    QCOMPARE(deA.total, pesos(140));
    QCOMPARE(deA.vencido, pesos(100));
    QCOMPARE(deA.alCorriente, pesos(40));
    // With no supplier filter, B's 5 is added: 145 in total, 40+5=45 current.
    const Adeudos todos = adeudos(db, std::nullopt, kAhora);
    QCOMPARE(todos.total, pesos(145));
    QCOMPARE(todos.alCorriente, pesos(45));

    // Moving a due date into the past makes it overdue.
    const qint64 id =
        Query(db, u"SELECT Id FROM tblctrl_cuentasxpagar WHERE Documento = '4'"_s).scalar().toLongLong();
    // Moving the due date to three days before now makes B's 5 overdue.
    reasignarFecha(db, id, kAhora.date().addDays(-3));
    QCOMPARE(adeudos(db, b, kAhora).vencido, pesos(5));
    QCOMPARE(Query(db, u"SELECT FechaVencimiento FROM tblctrl_cuentasxpagar WHERE Id = :id"_s)
                 .bind(u"id"_s, id)
                 .exec()
                 .next(),
             true);
}

// Two databases are used: t holds the orders and local holds this workstation's capture. Capture
// functions get cap, while lookup and processing get both.
void TestComprasPagos::ordenCapturadaProcesadaYCargada() {
    vt::test::TempDatabase t;
    vt::test::TempDatabase local; // this workstation's capture
    const auto db = t.db();
    const auto cap = local.db();
    vt::clock::ScopedFixed reloj(kAhora);
    const qint64 p = proveedor(db, u"Norte"_s);
    producto(db, u"A1"_s, 0, 116.5, u"XZ-10"_s);
    producto(db, u"B2"_s, 0, 20);

    // A partial code finds nothing; the full supplier code matches without regard to case.
    QVERIFY(!buscarProductoOrden(db, u"XZ"_s));
    const auto a1 = buscarProductoOrden(db, u"xz-10"_s);
    QVERIFY(a1);
    QCOMPARE(a1->id, u"A1"_s);
    // The product's cost of 116.5 reads back as 1165000 units, so a peso is 10000 units here.
    QCOMPARE(a1->costo, Money::fromUnits(1165000));
    const auto b2 = buscarProductoOrden(db, u"750B%"_s); // a wild card typed by the user
    QVERIFY(b2);
    agregarLineaOrden(cap, *a1, 3);
    agregarLineaOrden(cap, *b2, 2.5);
    SumasOrden s = sumasOrden(cap);
    QCOMPARE(s.productos, 5.5);
    // 3*116.5 + 2.5*20 = 349.5 + 50.
    QCOMPARE(s.total, Money::fromUnits(3495000 + 500000));

    // The cost changed in the grid is what the order keeps.
    auto lineas = lineasCaptura(cap);
    // After B2's cost is edited to 30 the order total becomes 349.5 + 2.5*30 = 349.5 + 75.
    lineas[1].costo = pesos(30);
    actualizarLineaOrden(cap, lineas[1]);
    const qint64 orden = procesarOrden(db, cap, p, u"Norte"_s);
    // Processing empties the capture table in both databases.
    QCOMPARE(contar(cap, u"SELECT COUNT(*) FROM tbl_tmp_ordenesdecompra"_s), qint64(0));
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tbl_tmp_ordenesdecompra"_s), qint64(0));
    Query h(db, consultaEncabezadoOrden());
    // The header query takes the order id as the parameter saldo; Cliente holds the supplier and
    // Tipo the name that was passed in.
    h.bind(u"saldo"_s, orden).exec();
    QVERIFY(h.next());
    QCOMPARE(h.integer(u"Cliente"_s), p);
    QCOMPARE(h.text(u"Tipo"_s), u"Norte"_s);
    QCOMPARE(h.money(u"Total"_s), Money::fromUnits(3495000 + 750000));
    QCOMPARE(h.dateTime(u"Fecha"_s), kAhora);
    h.finish();
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM Tbl_App_Kardex_OrdenesDeCompra"_s), qint64(2));

    // Loaded back, the capture holds the order's lines; the order stays.
    agregarLineaOrden(cap, *a1, 1);
    cargarOrden(db, cap, orden);
    lineas = lineasCaptura(cap);
    QCOMPARE(lineas.size(), 2);
    QCOMPARE(lineas[0].codigoInterno, u"A1"_s);
    QCOMPARE(lineas[0].codigoDeProveedor, u"XZ-10"_s);
    QCOMPARE(lineas[1].costo, pesos(30));
    QCOMPARE(lineas[1].cantidad, 2.5);

    // An empty capture makes an order of 0 without lines; deleting takes its lines.
    cancelarCapturaOrden(cap);
    // An empty capture still creates an order header, with a total of 0.
    const qint64 vacia = procesarOrden(db, cap, p, u"Norte"_s);
    QCOMPARE(dinero(db, u"SELECT Total FROM Tbl_App_Saldos_OrdenesDeCompra WHERE Id = :id"_s, vacia),
             Money());
    // Deleting the first order removes its header and both kardex lines, leaving only the empty
    // order.
    borrarOrden(db, orden);
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM Tbl_App_Saldos_OrdenesDeCompra"_s), qint64(1));
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM Tbl_App_Kardex_OrdenesDeCompra"_s), qint64(0));

    // With one connection for both, processing empties the capture in the same step.
    agregarLineaOrden(db, *a1, 1);
    // With the same connection passed as both databases, the capture is emptied along with the
    // order being written.
    procesarOrden(db, db, p, u"Norte"_s);
    QCOMPARE(contar(db, u"SELECT COUNT(*) FROM tbl_tmp_ordenesdecompra"_s), qint64(0));
}

VT_DB_TEST_MAIN(TestComprasPagos)
#include "tst_compras_pagos.moc"
