/*
 * Seeds a database with two families, one user, two customers, two products and five sales notes,
 * then checks the datasets the sales report functions return against totals worked out by hand
 * from those rows. Each test slot gets a new temporary database in init and loses it in cleanup,
 * so rows one slot adds never reach another. Expected values are the strings columna reads from a
 * named dataset column, in row order, so both the formatting and the order of rows are part of
 * each check.
 */
#include "reports/ventas.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;
using semilla::columna;
using semilla::fila;
using semilla::M;

namespace {

// The reporting period for most checks. Note 5 is dated the 6th and lies outside it, which is why
// its 999 total and its 9 units never appear in an expected value.
const reports::Periodo kMarzo{QDate(2024, 3, 1), QDate(2024, 3, 5)};

} // namespace

class TestVentas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every slot. The seeded notes give day 1 a total of 180 (100 + 50 + 30) and day 3
    // one credit note of 200. Each note has one line whose amount, quantity × price, equals the
    // note's total; for example, note 1 has 2 × 50 = 100.
    void init();
    // Dropping the database here keeps rows a slot adds, such as notes 6 and 7 or the purchase
    // lines, out of the next slot.
    void cleanup() { m_db.reset(); }
    void ventasPorDia_data();
    void ventasPorDia();
    void movimientosPorProducto();
    void ventasPorCliente();
    void detalleNotas();

private:
    // A cash note records its whole total as Efectivo and a credit note records 0, which is what
    // separates the 180 in cash from the 200 on credit in the payment-form checks. A nonzero
    // factura also sets ClienteFactura to 2, so an invoiced note names customer 2 on its invoice
    // whatever its own Cliente is.
    void nota(int id, const char* total, const QString& fecha, int usuario, int cliente = 0,
              bool credito = false, int factura = 0);
    // Every line costs 4, so a product's profit in the checks is its sales less 4 per unit sold.
    void linea(int nota, const QString& producto, double cantidad, const char* precio, const QString& fecha,
               int usuario);
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<vt::test::TempDatabase> m_db;
};

void TestVentas::init() {
    m_db.reset(new vt::test::TempDatabase);
    fila(db(), u"tblcat_familias"_s, {{u"Id"_s, 1}, {u"Familia"_s, u"Filtros"_s}});
    fila(db(), u"tblcat_familias"_s, {{u"Id"_s, 2}, {u"Familia"_s, u"Bujías"_s}});
    fila(db(), u"tblcat_usuarios"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Beto Ruiz"_s}});
    fila(db(), u"tblcat_clientes"_s,
         {{u"Id"_s, 1}, {u"Nombre"_s, u"Taller Díaz"_s}, {u"RFC"_s, u"TDI900101AAA"_s}});
    fila(db(), u"tblcat_clientes"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Ana López"_s}});
    for (const auto& [id, familia] : {std::pair{u"FIL-001"_s, 1}, std::pair{u"BUJ-014"_s, 2}})
        fila(db(), u"tblcat_productos"_s,
             {{u"Id"_s, id},
              {u"Parte"_s, QString(u"Parte "_s + id)},
              {u"Familia"_s, familia},
              {u"CodigoParte"_s, QString(u"CP-"_s + id)},
              {u"Existencia"_s, 7.0}});
    // Day 1: three notes of 100, 50 and 30 (user 1: 100 and 30); day 3 one credit note of 200 by user 2.
    nota(1, "100", u"2024-03-01 09:00:00"_s, 1, 1);
    nota(2, "50", u"2024-03-01 10:00:00"_s, 2);
    nota(3, "30", u"2024-03-01 11:00:00"_s, 1, 0, false, 77);
    nota(4, "200", u"2024-03-03 12:00:00"_s, 2, 1, true);
    nota(5, "999", u"2024-03-06 12:00:00"_s, 1, 2);
    linea(1, u"FIL-001"_s, 2, "50", u"2024-03-01 09:00:00"_s, 1);
    linea(2, u"BUJ-014"_s, 5, "10", u"2024-03-01 10:00:00"_s, 2);
    linea(3, u"FIL-001"_s, 1, "30", u"2024-03-01 11:00:00"_s, 1);
    linea(4, u"BUJ-014"_s, 20, "10", u"2024-03-03 12:00:00"_s, 2);
    linea(5, u"FIL-001"_s, 9, "111", u"2024-03-06 12:00:00"_s, 1);
}

void TestVentas::nota(int id, const char* total, const QString& fecha, int usuario, int cliente, bool credito,
                      int factura) {
    const QVariant t = M(total);
    fila(db(), u"tblctrl_saldosventas"_s,
         {{u"Id"_s, id},
          {u"Total"_s, t},
          {u"Subtotal"_s, t.toDouble() / 11600.0},
          {u"TotalIVA"_s, 0.0},
          {u"Fecha"_s, fecha},
          {u"Usuario"_s, usuario},
          {u"Cliente"_s, cliente},
          {u"Credito"_s, credito ? 1 : 0},
          {u"Efectivo"_s, credito ? QVariant(0) : t},
          {u"Tarjeta"_s, 0},
          {u"Cheque"_s, 0},
          {u"Factura"_s, factura},
          {u"ClienteFactura"_s, factura ? 2 : 0}});
}

void TestVentas::linea(int nota, const QString& producto, double cantidad, const char* precio,
                       const QString& fecha, int usuario) {
    fila(db(), u"tblctrl_kardexventas"_s,
         {{u"Saldo"_s, nota},
          {u"Producto"_s, producto},
          {u"Nombre"_s, QString(u"Parte "_s + producto)},
          {u"Cantidad"_s, cantidad},
          {u"Precio"_s, M(precio)},
          {u"Costo"_s, M("4")},
          {u"Fecha"_s, fecha},
          {u"Usuario"_s, usuario}});
}

// Each row gives the user filter (0 for all users), the dataset, the column and the values
// expected in that column, row by row.
void TestVentas::ventasPorDia_data() {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("days") << 0 << u"DSVEntas"_s << u"venta"_s << QStringList{u"180.00"_s, u"200.00"_s};
    QTest::newRow("notes a day") << 0 << u"DSVEntas"_s << u"numeroclientes"_s << QStringList{u"3"_s, u"1"_s};
    QTest::newRow("day numbers") << 0 << u"DSVEntas"_s << u"dia"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("month numbers") << 0 << u"DSVEntas"_s << u"mes"_s << QStringList{u"3"_s, u"3"_s};
    QTest::newRow("years") << 0 << u"DSVEntas"_s << u"ano"_s << QStringList{u"2024"_s, u"2024"_s};
    // 95.00 is the 380 sold in the period spread over its four notes.
    QTest::newRow("average") << 0 << u"DSVentasPromedio"_s << u"promedio"_s << QStringList{u"95.00"_s};
    QTest::newRow("families") << 0 << u"DSVentasFamilia"_s << u"nombre"_s
                              << QStringList{u"Bujías"_s, u"Filtros"_s};
    // Units per product: BUJ-014 sold 5 + 20 = 25 and FIL-001 sold 2 + 1 = 3; the 9 units of note
    // 5 fall outside the period.
    QTest::newRow("products") << 0 << u"DSTop30"_s << u"total"_s << QStringList{u"25"_s, u"3"_s};
    QTest::newRow("cash and credit") << 0 << u"DSContadoCredito"_s << u"venta"_s
                                     << QStringList{u"180.00"_s, u"200.00"_s};
    // Only cash notes add to PagosEfectivo: 100 + 50 + 30, with the credit note adding 0.
    QTest::newRow("payment forms") << 0 << u"DSTotalesPagos"_s << u"PagosEfectivo"_s
                                   << QStringList{u"180.00"_s};
    QTest::newRow("user: days") << 1 << u"DSVEntas"_s << u"venta"_s << QStringList{u"130.00"_s};
    // User 1's notes in the period are notes 1 and 3: 130 over two notes gives 65.00.
    QTest::newRow("user: average") << 1 << u"DSVentasPromedio"_s << u"promedio"_s << QStringList{u"65.00"_s};
    QTest::newRow("user: families") << 1 << u"DSVentasFamilia"_s << u"total"_s << QStringList{u"130.00"_s};
    QTest::newRow("user: products") << 1 << u"DSTop30"_s << u"codigo"_s << QStringList{u"FIL-001"_s};
    // User 1 sold nothing on credit, and that row reads "-".
    QTest::newRow("user: cash and credit")
        << 1 << u"DSContadoCredito"_s << u"venta"_s << QStringList{u"130.00"_s, u"-"_s};
    // User 2's only cash note is note 2; note 4 was sold on credit.
    QTest::newRow("user: payment forms")
        << 2 << u"DSTotalesPagos"_s << u"PagosEfectivo"_s << QStringList{u"50.00"_s};
}

void TestVentas::ventasPorDia() {
    QFETCH(int, usuario);
    QFETCH(QString, dataset);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    QCOMPARE(columna(reports::ventasPorDia(db(), kMarzo, usuario), dataset, column), values);
}

// Checks sales movements for a list of products, then purchase movements when the last argument is
// true, then the lookup of a product by part code.
void TestVentas::movimientosPorProducto() {
    // Purchase lines as posting writes them: Precio is the line amount (quantity × real cost).
    for (const auto& [cantidad, costo, precio] : {std::tuple{5.0, "116", "580"}, std::tuple{7.0, "6", "42"}})
        fila(db(), u"tblctrl_kardexcompras"_s,
             {{u"Producto"_s, u"BUJ-014"_s},
              {u"Cantidad"_s, cantidad},
              {u"Precio"_s, M(precio)},
              {u"Costo"_s, M(costo)},
              {u"Fecha"_s, u"2024-03-02 08:00:00"_s}});
    const QStringList lista{u"FIL-001"_s, u"BUJ-014"_s};
    // Sales side: BUJ-014 sold 250 (5 × 10 + 20 × 10) at a cost of 25 × 4 = 100, leaving 150.
    // FIL-001 sold 130 (2 × 50 + 1 × 30) at a cost of 3 × 4 = 12, leaving 118.
    const reports::Datasets v = reports::movimientosPorProducto(db(), lista, kMarzo, false);
    QCOMPARE(columna(v, u"DSventasxproducto"_s, u"Producto"_s), (QStringList{u"BUJ-014"_s, u"FIL-001"_s}));
    QCOMPARE(columna(v, u"DSventasxproducto"_s, u"total"_s), (QStringList{u"250.00"_s, u"130.00"_s}));
    QCOMPARE(columna(v, u"DSventasxproducto"_s, u"ganancia"_s), (QStringList{u"150.00"_s, u"118.00"_s}));
    QCOMPARE(columna(v, u"DSventasxproducto"_s, u"CodigoParte"_s).first(), u"CP-BUJ-014"_s);
    // With true, the purchase lines are read instead: 5 + 7 = 12 units and a total of 580 + 42 =
    // 622, which is the sum of the Precio line amounts, while profit reads 0.00. Only BUJ-014 has
    // purchases, so FIL-001 gets no row.
    const reports::Datasets c = reports::movimientosPorProducto(db(), lista, kMarzo, true);
    QCOMPARE(columna(c, u"DSventasxproducto"_s, u"Producto"_s), (QStringList{u"BUJ-014"_s}));
    QCOMPARE(columna(c, u"DSventasxproducto"_s, u"vendidos"_s), (QStringList{u"12"_s}));
    QCOMPARE(columna(c, u"DSventasxproducto"_s, u"total"_s), (QStringList{u"622.00"_s}));
    QCOMPARE(columna(c, u"DSventasxproducto"_s, u"ganancia"_s), (QStringList{u"0.00"_s}));
    // The lookup matches the part code regardless of case and returns nothing for a code no
    // product has.
    QCOMPARE(reports::buscarProductoMovimientos(db(), u"cp-fil-001"_s)->id, u"FIL-001"_s);
    QVERIFY(!reports::buscarProductoMovimientos(db(), u"NADA"_s));
}

void TestVentas::ventasPorCliente() {
    // Only customer 1 bought in the period: 100 + 200 = 300. Notes with Cliente 0 are left out,
    // and customer 2's only note is dated the 6th.
    const reports::Datasets g = reports::ventasPorCliente(db(), kMarzo, reports::FormaVentasCliente::General);
    QCOMPARE(columna(g, u"FDVentasXCliente"_s, u"Cliente"_s), (QStringList{u"Taller Díaz"_s}));
    QCOMPARE(columna(g, u"FDVentasXCliente"_s, u"CompraTotal"_s), (QStringList{u"300.00"_s}));
    QCOMPARE(columna(g, u"FDVentasXCliente"_s, u"RFC"_s), (QStringList{u"TDI900101AAA"_s}));
    // Months in the order of the calendar: February of one year before January of the next.
    nota(6, "10", u"2023-02-10 10:00:00"_s, 1, 1);
    nota(7, "20", u"2024-01-10 10:00:00"_s, 1, 1);
    // Customer 2 has no note in this range and still gets a row, with "-" for month and year.
    // Customer 1 gets one row per month, ordered by year and then month.
    const reports::Datasets m = reports::ventasPorCliente(db(), {QDate(2023, 1, 1), QDate(2024, 3, 5)},
                                                          reports::FormaVentasCliente::Mensual);
    QCOMPARE(columna(m, u"DSVentasxMes"_s, u"ClienteNom"_s),
             (QStringList{u"Ana López"_s, u"Taller Díaz"_s, u"Taller Díaz"_s, u"Taller Díaz"_s}));
    QCOMPARE(columna(m, u"DSVentasxMes"_s, u"mes"_s), (QStringList{u"-"_s, u"2"_s, u"1"_s, u"3"_s}));
    QCOMPARE(columna(m, u"DSVentasxMes"_s, u"ano"_s), (QStringList{u"-"_s, u"2023"_s, u"2024"_s, u"2024"_s}));
    const reports::Datasets f =
        reports::ventasPorCliente(db(), kMarzo, reports::FormaVentasCliente::PorFamilia);
    // For customer 1, the family totals equal quantity × the cost of 4 on that customer's lines in
    // the period: 20 × 4 = 80 and 2 × 4 = 8.
    QCOMPARE(columna(f, u"DSPorFamilia"_s, u"NomFamilia"_s), (QStringList{u"Bujías"_s, u"Filtros"_s}));
    QCOMPARE(columna(f, u"DSPorFamilia"_s, u"Total"_s), (QStringList{u"80.00"_s, u"8.00"_s}));
}

void TestVentas::detalleNotas() {
    // A cancelled note and a returned line, both dated inside the period, feed the cancellations
    // and returns datasets.
    fila(db(), u"tblctrl_saldosventascancelaciones"_s,
         {{u"Id"_s, 9}, {u"Total"_s, M("15")}, {u"Fecha"_s, u"2024-03-02 10:00:00"_s}, {u"Usuario"_s, 2}});
    fila(db(), u"tblctrl_kardexventasdevoluciones"_s,
         {{u"Saldo"_s, 1},
          {u"Producto"_s, u"FIL-001"_s},
          {u"Precio"_s, M("50")},
          {u"FechaDevolucion"_s, u"2024-03-04 10:00:00"_s}});
    // Without lines, notes 1 to 4 fill DsNotasTodas. Note 3, the only one with an invoice (77),
    // goes to DSCFactura, and the rest go to DSSFactura and DSDetalleKardex.
    const reports::Datasets g = reports::detalleNotas(db(), kMarzo, false);
    QCOMPARE(columna(g, u"DsNotasTodas"_s, u"Id"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // Notes whose Cliente is 0 read "Publico En General".
    QCOMPARE(
        columna(g, u"DsNotasTodas"_s, u"NomCliente"_s),
        (QStringList{u"Taller Díaz"_s, u"Publico En General"_s, u"Publico En General"_s, u"Taller Díaz"_s}));
    QCOMPARE(columna(g, u"DsNotasTodas"_s, u"TipoPago"_s).last(), u"Crédito"_s);
    QCOMPARE(columna(g, u"DsNotasTodas"_s, u"NomUsuario"_s).at(1), u"Beto Ruiz"_s);
    QCOMPARE(columna(g, u"DSSFactura"_s, u"Id"_s), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
    QCOMPARE(columna(g, u"DSDetalleKardex"_s, u"Id"_s), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
    QCOMPARE(columna(g, u"DSCFactura"_s, u"Factura"_s), (QStringList{u"77"_s}));
    QCOMPARE(columna(g, u"DSCFactura"_s, u"Total1"_s), (QStringList{u"30.00"_s}));
    // The invoiced note's customer comes from its ClienteFactura of 2, not from its Cliente of 0.
    QCOMPARE(columna(g, u"DSCFactura"_s, u"NomCliente1"_s), (QStringList{u"Ana López"_s}));
    // The cancellation's user is resolved to a name in the same way as a note's user.
    QCOMPARE(columna(g, u"DSCanceladas"_s, u"NomUsuario"_s), (QStringList{u"Beto Ruiz"_s}));
    QCOMPARE(columna(g, u"DSDevoluciones"_s, u"Precio"_s), (QStringList{u"50.00"_s}));
    // With lines, DSSFacturaDetalle holds the lines of uninvoiced notes 1, 2 and 4, and
    // DsCFacturaDetalle holds the single line of note 3.
    const reports::Datasets d = reports::detalleNotas(db(), kMarzo, true);
    QCOMPARE(columna(d, u"DSSFacturaDetalle"_s, u"Saldo"_s), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
    QCOMPARE(columna(d, u"DSSFacturaDetalle"_s, u"CodParte"_s).first(), u"CP-FIL-001"_s);
    QCOMPARE(columna(d, u"DsCFacturaDetalle"_s, u"NomCliente"_s), (QStringList{u"Ana López"_s}));
    QCOMPARE(columna(d, u"DsCFacturaDetalle"_s, u"Total"_s), (QStringList{u"30.00"_s}));
    // The date reads as a two-digit day, the lowercase month name and a four-digit year, separated
    // by slashes.
    QCOMPARE(reports::fechaReporte(QDate(2024, 3, 5)), u"05/marzo/2024"_s);
    // What the screen counts before it lays the preview out: the rows of the notes
    // and cancelled notes, or of their lines.
    QCOMPARE(reports::renglonesDetalleNotas(db(), kMarzo, false),
             qint64(reports::buscar(g, u"DsNotasTodas"_s)->rowCount() +
                    reports::buscar(g, u"DSCanceladas"_s)->rowCount()));
    // In the detailed form, the count must equal the rows of every dataset returned, added
    // together.
    qint64 lineas = 0;
    for (const auto& set : d)
        lineas += set->rowCount();
    QCOMPARE(reports::renglonesDetalleNotas(db(), kMarzo, true), lineas);

    // For a preview, only the columns its template reads: the same rows, the same values.
    const QString plantilla =
        u"<band dataset=\"DSSFacturaDetalle\"><text>[DSSFacturaDetalle.&quot;Saldo&quot;] "
        "[DSSFacturaDetalle.&quot;NomCliente&quot;]</text><text>[SUM(<dssfacturadetalle.\"precio\">)]</text>"
        "</band><band dataset=\"DSCanceladasDetalle\"><text>[DSCanceladasDetalle.&quot;Producto&quot;]</text></band>"_s;
    // Names are collected in lowercase from both [Dataset."Column"] fields, written here with
    // &quot;, and the aggregate form <dataset."column">. A dataset no field names gets no entry.
    const reports::ColumnasUsadas usadas =
        reports::columnasUsadas(plantilla, reports::datasetsDetalleNotas(true));
    QCOMPARE(usadas.value(u"dssfacturadetalle"_s), (QSet<QString>{u"saldo"_s, u"nomcliente"_s, u"precio"_s}));
    QVERIFY(usadas.contains(u"dscanceladasdetalle"_s));
    QVERIFY(!usadas.contains(u"dscfacturadetalle"_s));
    // Passing usadas limits each named dataset to the columns its template reads.
    const reports::Datasets solo = reports::detalleNotas(db(), kMarzo, true, usadas);
    const vt::report::Dataset* s = reports::buscar(solo, u"DSSFacturaDetalle"_s);
    QCOMPARE(s->columns().size(), 4); // and the first, the line's Id
    for (const QString& c : {u"Saldo"_s, u"NomCliente"_s, u"Precio"_s})
        QCOMPARE(columna(solo, u"DSSFacturaDetalle"_s, c), columna(d, u"DSSFacturaDetalle"_s, c));
    QVERIFY(reports::buscar(solo, u"DSCanceladasDetalle"_s)->column(u"Producto"_s) >= 0);
    QCOMPARE(reports::buscar(solo, u"DSCanceladasDetalle"_s)->rowCount(),
             reports::buscar(d, u"DSCanceladasDetalle"_s)->rowCount());
    // A dataset with no entry in usadas keeps every column.
    QCOMPARE(reports::buscar(solo, u"DsCFacturaDetalle"_s)->columns(),
             reports::buscar(d, u"DsCFacturaDetalle"_s)->columns());
    // A dataset the template never names is read for its columns, without rows.
    QCOMPARE(reports::buscar(d, u"DsCFacturaDetalle"_s)->rowCount(), 1);
    QCOMPARE(reports::buscar(solo, u"DsCFacturaDetalle"_s)->rowCount(), 0);
}

VT_DB_TEST_MAIN(TestVentas)
#include "tst_ventas.moc"
