/*
 * Checks the purchase rules against a temporary database: how a captured line is costed and
 * priced, how a product is looked up, what posting a purchase writes, and how drafts are saved,
 * reopened and removed. Each test builds its own catalogue rows with the helpers here. It then
 * builds a Compra and runs calcularCompra before reading any totals, and checks stored columns
 * directly with Query. Expected amounts go through pesos(), so they read as written.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "purchasing/compras.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace purchasing;
using vt::Money;
using vt::db::Query;

namespace {

// Used as the purchase date, and in procesar also as the fixed clock from which thirty credit days
// set the payment date.
const QDateTime kAhora(QDate(2024, 5, 20), QTime(10, 30));

// The text must parse, because the optional is dereferenced without a check.
Money pesos(const QString& texto) {
    return *Money::parse(texto);
}
Money pesos(const char* texto) {
    return pesos(QString::fromLatin1(texto));
}

// tabla is pasted into the SQL, so only the test's own table names go here.
qint64 contar(const QSqlDatabase& db, const QString& tabla) {
    return Query(db, u"SELECT COUNT(*) FROM "_s + tabla).scalar().toLongLong();
}

// Level 1 margin is margen1 and level 2 is 10, as percentages over the cost without tax, as the
// costeo rows show.
qint64 nuevaFamilia(const QSqlDatabase& db, double margen1) {
    return Query(db, u"INSERT INTO tblcat_familias (Familia, Prefijo, Precio1Porcentaje, Precio2Porcentaje) "
                     "VALUES ('Frenos', 'FR', :m, 10) RETURNING Id"_s)
        .bind(u"m"_s, margen1)
        .insertReturningId();
}

// DiasCredito is what diasCredito returns and fechaDePago adds to the purchase date.
qint64 nuevoProveedor(const QSqlDatabase& db, int dias) {
    return Query(db,
                 u"INSERT INTO tblcat_proveedores (Nombre, DiasCredito) VALUES ('Refacciones del Norte', :d) "
                 "RETURNING Id"_s)
        .bind(u"d"_s, dias)
        .insertReturningId();
}

// Brace initialisation follows this order: id, familia, exento, margen1, existencia, moneda. Tests
// that create no family pass 0.
struct Producto {
    QString id;
    qint64 familia = 0;
    bool exento = false;
    double margen1 = 0;
    double existencia = 0;
    QString moneda = u"Pesos"_s;
};

// Every product costs 116 with prices 50, 60, 70, 80 and 90, and its IVA column receives exento.
// Precio3 to Precio5 are bound as Money, Precio1 and Precio2 as plain numbers.
void nuevoProducto(const QSqlDatabase& db, const Producto& p) {
    Query(
        db,
        u"INSERT INTO tblcat_productos (Id, Parte, Familia, IVA, Costo1, Precio1, Precio2, Precio3, Precio4, "
        "Precio5, Precio1Porcentaje, Existencia, Moneda, CodigoParte) VALUES (:id, 'Balata', :f, :iva, 116, "
        "50, 60, :p3, :p4, :p5, :m, :e, :moneda, :cp)"_s)
        .bind(u"id"_s, p.id)
        .bind(u"f"_s, p.familia)
        .bind(u"iva"_s, p.exento)
        .bind(u"p3"_s, Money::fromPesos(70))
        .bind(u"p4"_s, Money::fromPesos(80))
        .bind(u"p5"_s, Money::fromPesos(90))
        .bind(u"m"_s, p.margen1)
        .bind(u"e"_s, p.existencia)
        .bind(u"moneda"_s, p.moneda)
        .bind(u"cp"_s, u"CP-"_s + p.id)
        .exec();
}

// A capture of one line per product, costed as the screen costs it.
Compra captura(const QSqlDatabase& db, const QList<std::tuple<QString, double, Money>>& lineas,
               double iva = 16, bool conImpuestos = false) {
    // iva and preciosConImpuestos are set before any line is made, because nuevaLinea is given the
    // capture c.
    Compra c;
    c.iva = iva;
    c.preciosConImpuestos = conImpuestos;
    for (const auto& [id, cantidad, costo] : lineas) {
        // true looks the product up by Id only; an unknown Id stops the run with qFatal.
        const auto p = buscarProductoCompra(db, id, true);
        if (!p)
            qFatal("no product");
        c.lineas.append(nuevaLinea(*p, cantidad, costo, c));
    }
    // Totals, real costs and suggestions are read only after this call fills them in.
    calcularCompra(db, c);
    return c;
}

} // namespace

class TestCompras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void costeo_data();
    void costeo();
    void buscarProducto();
    void procesar_data();
    void procesar();
    void pagoRedondeado();
    void nadaSiFalla_data();
    void nadaSiFalla();
    void borradores();
};

void TestCompras::costeo_data() {
    QTest::addColumn<bool>("exento");
    QTest::addColumn<double>("margenProducto");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<double>("incremental");
    QTest::addColumn<double>("descuento");
    QTest::addColumn<bool>("conImpuestos");
    QTest::addColumn<bool>("automaticos");
    // total factura, costo real, sugerido 1, subtotal, IVA, descuento, precio 1 shown
    QTest::addColumn<QStringList>("esperado");

    // Cost 100 × 2 with family margin 40 and 16 % tax: real cost 100 × 1.16 = 116, suggestion 100
    // × 1.40 = 140, IVA 200 × 0.16 = 32, and price 1 shows the stored 50.
    QTest::newRow("family margin") << false << 0.0 << 2.0 << 0.0 << 0.0 << false << false
                                   << QStringList{u"200"_s, u"116"_s, u"140"_s, u"200"_s,
                                                  u"32"_s,  u"0"_s,   u"50"_s};
    // With taxed prices the suggestion and the shown price carry tax: 140 × 1.16 = 162.40 and 50 ×
    // 1.16 = 58.
    QTest::newRow("prices with tax") << false << 0.0 << 2.0 << 0.0 << 0.0 << true << false
                                     << QStringList{u"200"_s, u"116"_s, u"162.40"_s, u"200"_s,
                                                    u"32"_s,  u"0"_s,   u"58"_s};
    // Automatic prices replace price 1 with the suggestion, 162.40.
    QTest::newRow("automatic prices")
        << false << 0.0 << 2.0 << 0.0 << 0.0 << true << true
        << QStringList{u"200"_s, u"116"_s, u"162.40"_s, u"200"_s, u"32"_s, u"0"_s, u"162.40"_s};
    // The product's own margin of 25 is used instead of the family's 40, giving 100 × 1.25 = 125.
    QTest::newRow("product margin first")
        << false << 25.0 << 2.0 << 0.0 << 0.0 << false << false
        << QStringList{u"200"_s, u"116"_s, u"125"_s, u"200"_s, u"32"_s, u"0"_s, u"50"_s};
    // Discount, then extra, then tax: 100 × 0.90 = 90, × 1.05 = 94.50, × 1.16 = 109.62. The
    // suggestion is 94.50 × 1.40 = 132.30, the subtotal is 300 − 30 = 270 and IVA is 270 × 0.16 =
    // 43.20.
    QTest::newRow("discount and extra")
        << false << 0.0 << 3.0 << 5.0 << 10.0 << false << false
        << QStringList{u"300"_s, u"109.62"_s, u"132.30"_s, u"270"_s, u"43.20"_s, u"30"_s, u"50"_s};
    // An exempt product gets no tax even with taxed prices: 100 × 0.95 × 1.10 = 104.50 real cost,
    // 104.50 × 1.40 = 146.30 suggested, subtotal 190, IVA 0.
    QTest::newRow("tax-exempt") << true << 0.0 << 2.0 << 10.0 << 5.0 << true << false
                                << QStringList{u"200"_s, u"104.50"_s, u"146.30"_s, u"190"_s,
                                               u"0"_s,   u"10"_s,     u"50"_s};
    // A discount above 100 gives the same figures as no discount at all.
    QTest::newRow("discount above 100 is none")
        << false << 0.0 << 2.0 << 0.0 << 150.0 << false << false
        << QStringList{u"200"_s, u"116"_s, u"140"_s, u"200"_s, u"32"_s, u"0"_s, u"50"_s};
}

void TestCompras::costeo() {
    QFETCH(bool, exento);
    QFETCH(double, margenProducto);
    QFETCH(double, cantidad);
    QFETCH(double, incremental);
    QFETCH(double, descuento);
    QFETCH(bool, conImpuestos);
    QFETCH(bool, automaticos);
    QFETCH(QStringList, esperado);

    vt::test::TempDatabase t;
    // Margin 40 drives every row's suggestion except where the product has its own margin.
    const qint64 familia = nuevaFamilia(t.db(), 40);
    nuevoProducto(t.db(), {u"FR00001"_s, familia, exento, margenProducto});

    Compra c;
    c.iva = 16;
    c.incremental = incremental;
    c.descuento = descuento;
    c.preciosConImpuestos = conImpuestos;
    c.preciosAutomaticos = automaticos;
    c.lineas.append(nuevaLinea(*buscarProductoCompra(t.db(), u"FR00001"_s, true), cantidad, pesos("100"), c));
    calcularCompra(t.db(), c);

    const LineaCompra& l = c.lineas.first();
    QCOMPARE(l.totalFactura(), pesos(esperado[0]));
    QCOMPARE(l.costoReal, pesos(esperado[1]));
    QCOMPARE(l.sugerido[0], pesos(esperado[2]));
    QCOMPARE(c.subtotal, pesos(esperado[3]));
    QCOMPARE(c.totalIva, pesos(esperado[4]));
    QCOMPARE(c.totalDescuento, pesos(esperado[5]));
    QCOMPARE(*l.precio[0], pesos(esperado[6]));
    // Nothing else touches c.descuento, so calcularCompra is what brings the 150 row back to at
    // most 100.
    QVERIFY(c.descuento <= 100);
    // Level 2 takes the family's 10 % over the cost without tax.
    QCOMPARE(l.sugerido[1] > Money(), true);
}

void TestCompras::buscarProducto() {
    vt::test::TempDatabase t;
    nuevoProducto(t.db(), {u"FR00001"_s, 0, false, 0});
    // false also searches the part code, and the lowercase text still finds CP-FR00001.
    const auto p = buscarProductoCompra(t.db(), u"cp-fr00001"_s, false);
    QVERIFY(p);
    QCOMPARE(p->id, u"FR00001"_s);
    QCOMPARE(p->precio[2], 70.0); // a currency column read back in pesos
    // The cost without tax comes from Costo1: 116 / 1.16 = 100.
    QCOMPARE(costoSinImpuestos(*p, 16), pesos("100"));
    QVERIFY(!buscarProductoCompra(t.db(), u"CP-FR00001"_s, true)); // by Id only
    QVERIFY(!buscarProductoCompra(t.db(), u"nada"_s, false));
}

void TestCompras::procesar_data() {
    QTest::addColumn<bool>("credito");
    QTest::newRow("credit") << true;
    QTest::newRow("cash") << false;
}

void TestCompras::procesar() {
    QFETCH(bool, credito);
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(kAhora);
    const QSqlDatabase db = t.db();
    const qint64 proveedor = nuevoProveedor(db, 30);
    // A1 is taxed and starts at −3 units. B2 is exempt, priced in dollars and starts at 10.
    nuevoProducto(db, {u"A1"_s, 0, false, 0, -3});
    nuevoProducto(db, {u"B2"_s, 0, true, 0, 10, u"Dólares"_s});

    // B2's quantity of −2 makes a line of −21 that lowers the subtotal.
    Compra c = captura(db, {{u"A1"_s, 5, pesos("100")}, {u"B2"_s, -2, pesos("10.50")}}, 16, true);
    c.lineas[0].precio[0] = pesos("116");
    c.lineas[1].precio[0] = pesos("100");
    c.proveedor = proveedor;
    c.factura = u"F-778"_s;
    c.credito = credito;
    c.fecha = kAhora;
    c.fechaPago = fechaDePago(kAhora, diasCredito(db, proveedor));
    QCOMPARE(c.fechaPago.date(), QDate(2024, 6, 19));

    // Two drafts are saved so the check on otro shows that posting removes only the draft whose
    // name it is given.
    guardarCompra(db, u"borrador"_s, c);
    guardarCompra(db, u"otro"_s, c);
    // 7 is the user that ends up in the header's Usuario column.
    const qint64 id = procesarCompra(db, c, 7, u"borrador"_s);

    Query h(db, u"SELECT * FROM tblctrl_saldoscompras WHERE Id = :id"_s);
    h.bind(u"id"_s, id).exec();
    QVERIFY(h.next());
    QCOMPARE(h.dateTime(u"Fecha"_s), kAhora);
    QCOMPARE(h.integer(u"Cliente"_s), proveedor);
    QCOMPARE(h.integer(u"Usuario"_s), 7);
    QCOMPARE(h.flag(u"Credito"_s), credito);
    QCOMPARE(h.money(u"Subtotal"_s), pesos("479")); // 500 - 21
    // Only A1 is taxed: 500 × 0.16 = 80, and 479 + 80 = 559.
    QCOMPARE(h.money(u"IVA"_s), pesos("80"));
    QCOMPARE(h.money(u"Total"_s), pesos("559"));
    QCOMPARE(h.text(u"Factura"_s), u"F-778"_s);

    Query l(db, u"SELECT * FROM tblctrl_kardexcompras WHERE Saldo = :id ORDER BY Id"_s);
    l.bind(u"id"_s, id).exec();
    QVERIFY(l.next());
    QCOMPARE(l.text(u"Producto"_s), u"A1"_s);
    // The kardex cost is the real cost with tax, and Precio is cost × quantity: 116 × 5 = 580.
    QCOMPARE(l.money(u"Costo"_s), pesos("116"));
    QCOMPARE(l.money(u"Precio"_s), pesos("580"));
    QCOMPARE(l.text(u"Factura"_s), u"F-778"_s);
    QVERIFY(l.next());
    // The exempt line keeps its 10.50, and 10.50 × −2 = −21.
    QCOMPARE(l.money(u"Costo"_s), pesos("10.50"));
    QCOMPARE(l.money(u"Precio"_s), pesos("-21"));
    QVERIFY(!l.next());

    // Prices out of tax for the taxed product only; a dollar product keeps its
    // prices in dollars; stock raised even from below zero.
    Query p(db, u"SELECT Id, Precio1, Precio3, Existencia, Costo1, FechaUltCompra FROM tblcat_productos "
                "WHERE Id IN ('A1', 'B2') ORDER BY Id"_s);
    p.exec();
    QVERIFY(p.next());
    // Price 1 typed as 116 with tax is stored as 116 / 1.16 = 100.
    QCOMPARE(p.real(u"Precio1"_s), 100.0);
    QCOMPARE(p.money(u"Precio3"_s), pesos("70")); // 70 × 1.16 shown, 70 stored
    // −3 + 5 = 2 here; for B2 below, 10 + (−2) = 8.
    QCOMPARE(p.real(u"Existencia"_s), 2.0);
    QCOMPARE(p.real(u"Costo1"_s), 116.0);
    QCOMPARE(p.dateTime(u"FechaUltCompra"_s).date(), kAhora.date());
    QVERIFY(p.next());
    QCOMPARE(p.real(u"Precio1"_s), 100.0);
    QCOMPARE(p.money(u"Precio3"_s), pesos("70"));
    QCOMPARE(p.real(u"Existencia"_s), 8.0);
    QCOMPARE(p.real(u"Costo1"_s), 10.5);

    // Only a credit purchase gets a payable. It covers the whole 559 and falls due on the payment
    // date.
    QCOMPARE(contar(db, u"tblctrl_cuentasxpagar"_s), credito ? 1 : 0);
    if (credito) {
        Query x(db, u"SELECT * FROM tblctrl_cuentasxpagar"_s);
        x.exec();
        QVERIFY(x.next());
        QCOMPARE(x.integer(u"Proveedor"_s), proveedor);
        QCOMPARE(x.text(u"Documento"_s), u"F-778"_s);
        QCOMPARE(x.integer(u"Compra"_s), id);
        QCOMPARE(x.money(u"Cantidad"_s), pesos("559"));
        QCOMPARE(x.money(u"Saldo"_s), pesos("559"));
        QCOMPARE(x.dateTime(u"Fecha"_s), kAhora);
        QCOMPARE(x.dateTime(u"FechaVencimiento"_s).date(), QDate(2024, 6, 19));
        QCOMPARE(x.flag(u"Pagado"_s), false);
        QCOMPARE(x.text(u"Status"_s), u"Nota sin pago"_s);
    }
    QCOMPARE(comprasGuardadas(db), QStringList{u"otro"_s});

    // The voucher: the purchase's lines with header, supplier and product.
    Query v(db, consultaComprobante());
    v.bind(u"compra"_s, id).exec();
    // One voucher row per kardex line of this purchase, two in all.
    QVERIFY(v.next());
    QCOMPARE(v.value(u"C.B.id"_s).toLongLong(), id);
    QCOMPARE(v.text(u"CompraNomProveedor"_s), u"Refacciones del Norte"_s);
    QCOMPARE(v.text(u"codigoparte"_s), u"CP-A1"_s);
    QVERIFY(v.next());
    QVERIFY(!v.next());
}

// Posting needs no lines. The header keeps four decimals, 1000.3937 + 160.063 = 1160.4567, while
// the payable is rounded to cents, 1160.46.
void TestCompras::pagoRedondeado() {
    vt::test::TempDatabase t;
    Compra c;
    c.proveedor = nuevoProveedor(t.db(), 0);
    c.factura = u"X"_s;
    c.credito = true;
    c.subtotal = pesos("1000.3937");
    c.totalIva = pesos("160.063");
    const qint64 id = procesarCompra(t.db(), c, 1);
    QCOMPARE(Money::fromUnits(Query(t.db(), u"SELECT Total FROM tblctrl_saldoscompras WHERE Id = :id"_s)
                                  .bind(u"id"_s, id)
                                  .scalar()
                                  .toLongLong()),
             pesos("1160.4567"));
    QCOMPARE(Money::fromUnits(
                 Query(t.db(), u"SELECT Cantidad FROM tblctrl_cuentasxpagar"_s).scalar().toLongLong()),
             pesos("1160.46"));
}

void TestCompras::nadaSiFalla_data() {
    QTest::addColumn<QString>("falla");
    QTest::newRow("no supplier") << u"proveedor"_s;
    QTest::newRow("no invoice") << u"factura"_s;
    QTest::newRow("price not a number") << u"precio"_s;
    QTest::newRow("database fails at the payable") << u"cuentas"_s;
}

// Each row breaks one thing after draft b is saved. Posting must then fail and leave no header, no
// kardex row, stock still at 4 and b still saved.
void TestCompras::nadaSiFalla() {
    QFETCH(QString, falla);
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    nuevoProducto(db, {u"A1"_s, 0, false, 0, 4});
    Compra c = captura(db, {{u"A1"_s, 5, pesos("100")}});
    c.proveedor = nuevoProveedor(db, 0);
    c.factura = u"F1"_s;
    c.credito = true;
    guardarCompra(db, u"b"_s, c);
    // The last case renames the payable table so that the database itself refuses the payable's
    // insert.
    if (falla == u"proveedor")
        c.proveedor.reset();
    else if (falla == u"factura")
        c.factura.clear();
    else if (falla == u"precio")
        c.lineas[0].precio[3].reset();
    else
        vt::db::execRaw(db, u"ALTER TABLE tblctrl_cuentasxpagar RENAME TO cxp_fuera"_s);

    bool fallo = false;
    try {
        procesarCompra(db, c, 1, u"b"_s);
    } catch (const vt::BusinessError& e) {
        fallo = true;
        // A missing table has to surface as DbError, never as BusinessError.
        QVERIFY(falla != u"cuentas");
        // A missing supplier and a missing invoice get the same message.
        QCOMPARE(e.message(),
                 falla == u"precio"
                     ? u"Faltan datos o datos incorrectos, por favor intentalo de nuevo, gracias"_s
                     : u"Por favor selecciona un proveedor y número de factura"_s);
    } catch (const vt::DbError&) {
        fallo = true;
    }
    QVERIFY(fallo);
    QCOMPARE(contar(db, u"tblctrl_saldoscompras"_s), 0);
    QCOMPARE(contar(db, u"tblctrl_kardexcompras"_s), 0);
    QCOMPARE(Query(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = 'A1'"_s).scalar().toDouble(),
             4.0);
    QCOMPARE(comprasGuardadas(db), QStringList{u"b"_s});
}

void TestCompras::borradores() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    nuevoProducto(db, {u"A1"_s, 0, false, 0});
    nuevoProducto(db, {u"B2"_s, 0, false, 0});

    // Nothing stored for a capture without lines.
    guardarCompra(db, u"vacia"_s, Compra());
    QVERIFY(comprasGuardadas(db).isEmpty());
    QVERIFY(!abrirCompraGuardada(db, u"vacia"_s));

    Compra c = captura(db, {{u"A1"_s, 2, pesos("100")}, {u"B2"_s, 1.5, pesos("20.25")}}, 16, true);
    c.proveedor = nuevoProveedor(db, 30);
    c.factura = u"F9"_s;
    c.credito = true;
    c.fecha = kAhora;
    c.fechaPago = QDateTime(QDate(2024, 7, 1), QTime(0, 0)); // changed by hand
    c.incremental = 3;
    c.descuento = 2.5;
    c.lineas[1].precio[4] = pesos("99.99");
    guardarCompra(db, u"A"_s, c);
    QVERIFY(existeCompraGuardada(db, u"A"_s));
    // A differently cased name with a trailing space does not find draft A.
    QVERIFY(!existeCompraGuardada(db, u"a "_s));

    const std::optional<Compra> r = abrirCompraGuardada(db, u"A"_s);
    QVERIFY(r);
    QCOMPARE(r->proveedor, c.proveedor);
    QCOMPARE(r->factura, u"F9"_s);
    QCOMPARE(r->credito, true);
    QCOMPARE(r->fecha, kAhora);
    QCOMPARE(r->fechaPago, c.fechaPago);
    QCOMPARE(r->incremental, 3.0);
    QCOMPARE(r->descuento, 2.5);
    QCOMPARE(r->iva, 16.0);
    QCOMPARE(r->preciosConImpuestos, true);
    QCOMPARE(r->lineas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(r->lineas[i].producto, c.lineas[i].producto);
        QCOMPARE(r->lineas[i].codigoParte, c.lineas[i].codigoParte);
        QCOMPARE(r->lineas[i].cantidad, c.lineas[i].cantidad);
        QCOMPARE(r->lineas[i].costo, c.lineas[i].costo);
        QCOMPARE(r->lineas[i].precio, c.lineas[i].precio);
    }
    // The stored price 1 of 50 comes back with tax because the capture had taxed prices: 50 × 1.16
    // = 58.
    QCOMPARE(*r->lineas[0].precio[0], pesos("58")); // with tax, as shown

    // Saved again with fewer lines and no supplier: only the second capture stays.
    Compra menos = c;
    menos.lineas.removeFirst();
    menos.proveedor.reset();
    guardarCompra(db, u"A"_s, menos);
    const std::optional<Compra> r2 = abrirCompraGuardada(db, u"A"_s);
    QCOMPARE(r2->lineas.size(), 1);
    QCOMPARE(r2->lineas[0].producto, u"B2"_s);
    QVERIFY(!r2->proveedor);

    // A product gone from the catalogue loads without codes and costs as taxed without margins.
    Query(db, u"DELETE FROM tblcat_productos WHERE Id = 'B2'"_s).exec();
    Compra r3 = *abrirCompraGuardada(db, u"A"_s);
    QCOMPARE(r3.lineas[0].codigoParte, QString());
    r3.descuento = 0;
    r3.incremental = 0;
    calcularCompra(db, r3);
    QCOMPARE(r3.lineas[0].costoReal, pesos("23.49")); // 20.25 × 1.16
    QCOMPARE(r3.lineas[0].sugerido[0], pesos("23.49"));

    guardarCompra(db, u"B"_s, c);
    QCOMPARE(comprasGuardadas(db), (QStringList{u"A"_s, u"B"_s}));
    borrarCompraGuardada(db, u"A"_s);
    QCOMPARE(comprasGuardadas(db), QStringList{u"B"_s});
    // The two rows left fit B's two lines, so deleting A removed all of A's rows.
    QCOMPARE(contar(db, u"TblTmp_ComprasGuardadas"_s), 2);
}

VT_DB_TEST_MAIN(TestCompras)
#include "tst_compras.moc"
