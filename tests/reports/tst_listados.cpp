/*
 * Checks the report builders in reports against a temporary database that `init` rebuilds and
 * seeds with the same catalogs before every test. Each test inserts its own rows with
 * `semilla::fila`, calls one report function and compares one column of a named dataset as
 * formatted strings through `semilla::columna`. The Spanish (Mexico) default locale is set once,
 * before any test runs, so dates and amounts format the same way every time. The two periods check
 * that the last day counts through its final second and that a period whose start is after its end
 * gives no rows.
 */
#include "reports/listados.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using semilla::columna;
using semilla::fila;
using semilla::M;

namespace {

// From March 1 to March 5: the tests expect a row stamped 2024-03-05 23:59:59 to count and one
// stamped 2024-03-06 00:00:00 not to.
const reports::Periodo kMarzo{QDate(2024, 3, 1), QDate(2024, 3, 5)};
// Start after end: every report given this period is expected to return its datasets with no rows,
// not to fail.
const reports::Periodo kAlReves{QDate(2024, 3, 5), QDate(2024, 3, 1)};

// Ids are fixed so that tests can refer to them: family 1 is Filtros and 2 is Bujías, supplier 1
// is Gonher and 2 is Bosch. All three products share make 1, model 1, supplier 1 and product brand
// 1.
void catalogos(const QSqlDatabase& db) {
    fila(db, u"tblcat_familias"_s, {{u"Id"_s, 1}, {u"Familia"_s, u"Filtros"_s}});
    fila(db, u"tblcat_familias"_s, {{u"Id"_s, 2}, {u"Familia"_s, u"Bujías"_s}});
    fila(db, u"tblcat_marcas"_s, {{u"Id"_s, 1}, {u"Marca"_s, u"Chevrolet"_s}});
    fila(db, u"tblcat_modelos"_s, {{u"Id"_s, 1}, {u"Marca"_s, 1}, {u"Modelo"_s, u"Chevy"_s}});
    fila(db, u"tblcat_proveedores"_s, {{u"Id"_s, 1}, {u"Nombre"_s, u"Gonher"_s}});
    fila(db, u"tblcat_proveedores"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Bosch"_s}});
    fila(db, u"tblcat_MarcasProductos"_s, {{u"Id"_s, 1}, {u"Marca"_s, u"Fram"_s}});
    // `CodigoParte` is built from the id, so FIL-001 gets CP-FIL-001, which the popularity and
    // profit tests expect. `Precio3` of 99.5 is expected back as 99.50.
    const auto producto = [&](const QString& id, const QString& parte, int familia) {
        fila(db, u"tblcat_productos"_s,
             {{u"Id"_s, id},
              {u"Parte"_s, parte},
              {u"Familia"_s, familia},
              {u"Marca"_s, 1},
              {u"Modelo"_s, 1},
              {u"Ano"_s, u"2010"_s},
              {u"Proveedor"_s, 1},
              {u"MarcaProducto"_s, 1},
              {u"CodigoParte"_s, QString(u"CP-"_s + id)},
              {u"Precio3"_s, M("99.5")}});
    };
    producto(u"FIL-001"_s, u"Filtro de aceite"_s, 1);
    producto(u"FIL-002"_s, u"Filtro de aire"_s, 1);
    producto(u"BUJ-014"_s, u"Bujía"_s, 2);
}

// Writes one sale line. The note number goes in the `Saldo` column, which the commissions report
// hands back under that name. A `vendedor` of 0 means the line has no seller.
void linea(const QSqlDatabase& db, int nota, const QString& producto, double cantidad, const char* precio,
           const char* costo, const QString& fecha, int vendedor = 0, double comision = 0) {
    fila(db, u"tblctrl_kardexventas"_s,
         {{u"Saldo"_s, nota},
          {u"Producto"_s, producto},
          {u"Cantidad"_s, cantidad},
          {u"Precio"_s, M(precio)},
          {u"Costo"_s, M(costo)},
          {u"Fecha"_s, fecha},
          {u"Vendedor"_s, vendedor},
          {u"Comision"_s, comision}});
}

} // namespace

class TestListados : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico)); }
    // A new database for each test keeps rows written by one test out of the others.
    void init() {
        m_db.reset(new vt::test::TempDatabase);
        catalogos(m_db->db());
    }
    void cleanup() { m_db.reset(); }
    void pagosPorVencimiento();
    void historialPagos();
    void catalogoExcel();
    void popularidadFamilias();
    void ganancias();
    void comisionesVendedores();
    void flujoEfectivo();

private:
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<vt::test::TempDatabase> m_db;
};

// F-3 is marked paid and must not appear. The other two are expected ordered by due date: F-2
// (March 15) before F-1 (April 1). Each also carries its supplier's name, looked up through the
// `Proveedor` id.
void TestListados::pagosPorVencimiento() {
    const auto cuenta = [&](int proveedor, const QString& documento, const QString& vence, int pagado) {
        fila(db(), u"tblctrl_cuentasxpagar"_s,
             {{u"Proveedor"_s, proveedor},
              {u"Documento"_s, documento},
              {u"Saldo"_s, M("100")},
              {u"FechaVencimiento"_s, vence},
              {u"Pagado"_s, pagado}});
    };
    cuenta(1, u"F-1"_s, u"2024-04-01 00:00:00"_s, 0);
    cuenta(2, u"F-2"_s, u"2024-03-15 00:00:00"_s, 0);
    cuenta(1, u"F-3"_s, u"2024-03-01 00:00:00"_s, 1);
    const reports::Datasets sets = reports::pagosPorVencimiento(db());
    QCOMPARE(columna(sets, u"DSEstadoCuenta"_s, u"Documento"_s), (QStringList{u"F-2"_s, u"F-1"_s}));
    QCOMPARE(columna(sets, u"DSEstadoCuenta"_s, u"nomproveedor"_s), (QStringList{u"Bosch"_s, u"Gonher"_s}));
    QCOMPARE(columna(sets, u"DSEstadoCuenta"_s, u"Saldo"_s), (QStringList{u"100.00"_s, u"100.00"_s}));
}

// Of the three payments on account 7, the one on March 6 falls outside the period. The other two
// are expected ordered by date: 20 on March 1, then 30 on March 5. Each row repeats the account's
// document and its original amount, 90.
void TestListados::historialPagos() {
    fila(db(), u"tblctrl_cuentasxpagar"_s,
         {{u"Id"_s, 7}, {u"Documento"_s, u"F-7"_s}, {u"Cantidad"_s, M("90")}, {u"Saldo"_s, M("40")}});
    const auto pago = [&](const char* cantidad, const QString& fecha) {
        fila(db(), u"tblCtrl_Kardexcuentasxpagar"_s,
             {{u"Cuenta"_s, 7},
              {u"Cantidad"_s, M(cantidad)},
              {u"Fecha"_s, fecha},
              {u"ProveedorNom"_s, u"Gonher"_s}});
    };
    pago("30", u"2024-03-05 10:00:00"_s);
    pago("20", u"2024-03-01 00:00:00"_s);
    pago("10", u"2024-03-06 00:00:00"_s);
    const reports::Datasets sets = reports::historialPagos(db(), kMarzo);
    QCOMPARE(columna(sets, u"DSPagos"_s, u"Cantidad"_s), (QStringList{u"20.00"_s, u"30.00"_s}));
    QCOMPARE(columna(sets, u"DSPagos"_s, u"Documento"_s), (QStringList{u"F-7"_s, u"F-7"_s}));
    QCOMPARE(columna(sets, u"DSPagos"_s, u"CantidadCuenta"_s), (QStringList{u"90.00"_s, u"90.00"_s}));
    // The reversed period must give an empty `DSPagos`, not a missing dataset, since `rowCount` is
    // called on it directly.
    QCOMPARE(reports::buscar(reports::historialPagos(db(), kAlReves), u"DSPagos"_s)->rowCount(), 0);
}

void TestListados::catalogoExcel() {
    const reports::Datasets sets = reports::catalogoExcel(db());
    const QStringList ids = columna(sets, u"DSCatalogoExcel"_s, u"Id"_s);
    // FIL-001 is located by its position in the id column rather than by a fixed row, so the test
    // does not depend on row order.
    const qsizetype i = ids.indexOf(u"FIL-001"_s);
    QVERIFY(i >= 0);
    QCOMPARE(ids.size(), 4); // with the free-text product "0"
    // `value(i)` gives an empty string if a column is shorter, so a short column fails the
    // comparison rather than crashing.
    const auto de = [&](const QString& column) {
        return columna(sets, u"DSCatalogoExcel"_s, column).value(i);
    };
    QCOMPARE(de(u"Parte"_s), u"Filtro de aceite"_s);
    QCOMPARE(de(u"NomMarca"_s), u"Chevrolet"_s);
    QCOMPARE(de(u"NomModelo"_s), u"Chevy"_s);
    QCOMPARE(de(u"NomProveedor"_s), u"Gonher"_s);
    QCOMPARE(de(u"NomFamilia"_s), u"Filtros"_s);
    QCOMPARE(de(u"NomMarcaProducto"_s), u"Fram"_s);
    QCOMPARE(de(u"Precio3"_s), u"99.50"_s);
}

// Quantities are expected summed per product within the period: FIL-001 is 2 + 3 = 5, with the
// line at 23:59:59 on the 5th counted, and FIL-002 is 7. BUJ-014 is 4, because the 50 sold on
// February 29 is left out. The expected order puts Bujías before Filtros and, within Filtros, 7
// before 5.
void TestListados::popularidadFamilias() {
    linea(db(), 1, u"FIL-001"_s, 2, "10", "5", u"2024-03-01 09:00:00"_s);
    linea(db(), 2, u"FIL-001"_s, 3, "10", "5", u"2024-03-05 23:59:59"_s);
    linea(db(), 2, u"FIL-002"_s, 7, "10", "5", u"2024-03-02 09:00:00"_s);
    linea(db(), 3, u"BUJ-014"_s, 4, "10", "5", u"2024-03-03 09:00:00"_s);
    linea(db(), 4, u"BUJ-014"_s, 50, "10", "5", u"2024-02-29 23:59:59"_s);
    const reports::Datasets sets = reports::popularidadFamilias(db(), kMarzo);
    QCOMPARE(columna(sets, u"DSPopFamilias"_s, u"producto"_s),
             (QStringList{u"BUJ-014"_s, u"FIL-002"_s, u"FIL-001"_s}));
    QCOMPARE(columna(sets, u"DSPopFamilias"_s, u"total"_s), (QStringList{u"4"_s, u"7"_s, u"5"_s}));
    QCOMPARE(columna(sets, u"DSPopFamilias"_s, u"familia"_s),
             (QStringList{u"Bujías"_s, u"Filtros"_s, u"Filtros"_s}));
    QCOMPARE(columna(sets, u"DSPopFamilias"_s, u"codigoparte"_s).first(), u"CP-BUJ-014"_s);
    QCOMPARE(reports::buscar(reports::popularidadFamilias(db(), kAlReves), u"DSPopFamilias"_s)->rowCount(),
             0);
}

// FIL-001 earns 2×85 + 1×90 = 260 over a cost of 3×50 = 150, a profit of 110. BUJ-014 earns
// 2.5×10.0001 = 25.00025, shown as 25.00, over a cost of 2.5×4 = 10, a profit of 15.00. Its line
// at midnight on March 6 is outside the period.
void TestListados::ganancias() {
    linea(db(), 1, u"FIL-001"_s, 2, "85", "50", u"2024-03-01 09:00:00"_s);
    linea(db(), 2, u"FIL-001"_s, 1, "90", "50", u"2024-03-04 09:00:00"_s);
    linea(db(), 2, u"BUJ-014"_s, 2.5, "10.0001", "4", u"2024-03-04 09:00:00"_s);
    linea(db(), 3, u"BUJ-014"_s, 9, "10", "4", u"2024-03-06 00:00:00"_s);
    const reports::Datasets sets = reports::ganancias(db(), kMarzo);
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"codigo"_s), (QStringList{u"BUJ-014"_s, u"FIL-001"_s}));
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"vendidos"_s), (QStringList{u"2.5"_s, u"3"_s}));
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"total"_s), (QStringList{u"25.00"_s, u"260.00"_s}));
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"ganancia"_s), (QStringList{u"15.00"_s, u"110.00"_s}));
    // Each line's amount is rounded to a ten-thousandth, half away from zero.
    const vt::report::Dataset* g = reports::buscar(sets, u"DSGanancias"_s);
    // The total is kept in ten-thousandths: 25.00025 rounds up to 25.0003, which is 250003 units,
    // even though it is shown as 25.00.
    QCOMPARE(g->value(0, g->column(u"total"_s)).value<vt::Money>().units(), qint64(250003));
    // The product text joins part, make, model and year with spaces.
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"producto"_s).last(),
             u"Filtro de aceite Chevrolet Chevy 2010"_s);
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"familianom"_s), (QStringList{u"Bujías"_s, u"Filtros"_s}));
    QCOMPARE(columna(sets, u"DSGanancias"_s, u"codparte"_s).last(), u"CP-FIL-001"_s);
}

// Commissions are expected grouped by seller and note, ordered by seller and then note. Seller 1
// on note 101 has 10 + 5 = 15 and on note 102 has 3; seller 2 on note 101 has 7. The line with
// seller 0 and note 103 on March 7 are left out.
void TestListados::comisionesVendedores() {
    fila(db(), u"tbl_app_vendedores"_s, {{u"Id"_s, 1}, {u"Nombre"_s, u"Juan Pérez"_s}});
    fila(db(), u"tbl_app_vendedores"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Ana López"_s}});
    linea(db(), 102, u"FIL-001"_s, 1, "10", "5", u"2024-03-02 09:00:00"_s, 1, 3);
    linea(db(), 101, u"FIL-001"_s, 1, "10", "5", u"2024-03-01 09:00:00"_s, 1, 10);
    linea(db(), 101, u"FIL-002"_s, 1, "10", "5", u"2024-03-01 09:30:00"_s, 1, 5);
    linea(db(), 101, u"BUJ-014"_s, 1, "10", "5", u"2024-03-01 09:40:00"_s, 2, 7);
    linea(db(), 101, u"BUJ-014"_s, 1, "10", "5", u"2024-03-01 09:50:00"_s, 0, 0);
    linea(db(), 103, u"BUJ-014"_s, 1, "10", "5", u"2024-03-07 09:50:00"_s, 1, 99);
    const reports::Datasets sets = reports::comisionesVendedores(db(), kMarzo);
    QCOMPARE(columna(sets, u"FdComVendedores"_s, u"vendedor"_s), (QStringList{u"1"_s, u"1"_s, u"2"_s}));
    QCOMPARE(columna(sets, u"FdComVendedores"_s, u"Saldo"_s), (QStringList{u"101"_s, u"102"_s, u"101"_s}));
    QCOMPARE(columna(sets, u"FdComVendedores"_s, u"totalComision"_s), (QStringList{u"15"_s, u"3"_s, u"7"_s}));
    QCOMPARE(columna(sets, u"FdComVendedores"_s, u"NomVendedor"_s),
             (QStringList{u"Juan Pérez"_s, u"Juan Pérez"_s, u"Ana López"_s}));
    // Seller 1's note 101 has lines at 09:00 and 09:30; its row is expected to show the 09:30
    // time.
    QVERIFY(columna(sets, u"FdComVendedores"_s, u"fecha"_s).first().contains(u"09:30"_s));
}

// Only cash notes in the period count as sales: note 1 gives 100, while note 2 is on credit and
// note 3 is dated March 6. The −9999 rent movement on March 6 is likewise outside the period.
void TestListados::flujoEfectivo() {
    const auto nota = [&](int id, const char* total, bool credito, const QString& fecha) {
        fila(db(), u"tblctrl_saldosventas"_s,
             {{u"Id"_s, id}, {u"Total"_s, M(total)}, {u"Credito"_s, credito ? 1 : 0}, {u"Fecha"_s, fecha}});
    };
    nota(1, "100", false, u"2024-03-02 10:00:00"_s);
    nota(2, "200", true, u"2024-03-02 11:00:00"_s);
    nota(3, "50", false, u"2024-03-06 10:00:00"_s);
    fila(db(), u"tbl_app_categoriasfinanzas"_s, {{u"Id"_s, 1}, {u"Categoria"_s, u"Renta"_s}});
    fila(db(), u"tbl_app_categoriasfinanzas"_s, {{u"Id"_s, 2}, {u"Categoria"_s, u"Luz"_s}});
    fila(db(), u"tbl_app_categoriasfinanzas"_s, {{u"Id"_s, 3}, {u"Categoria"_s, u"Otros ingresos"_s}});
    const auto movimiento = [&](int categoria, const char* cantidad, const QString& fecha) {
        fila(db(), u"tbl_app_movimientosfinanzas"_s,
             {{u"Categoria"_s, categoria}, {u"Cantidad"_s, M(cantidad)}, {u"Fecha"_s, fecha}});
    };
    movimiento(1, "-5000", u"2024-03-01 09:00:00"_s);
    movimiento(2, "-500", u"2024-03-02 09:00:00"_s);
    movimiento(2, "-300", u"2024-03-03 09:00:00"_s);
    movimiento(3, "300", u"2024-03-04 09:00:00"_s);
    movimiento(1, "-9999", u"2024-03-06 09:00:00"_s);
    fila(db(), u"tblctrl_kardexcredito"_s,
         {{u"Cantidad"_s, M("120")}, {u"Fecha"_s, u"2024-03-03 09:00:00"_s}});
    fila(db(), u"tblCtrl_Kardexcuentasxpagar"_s,
         {{u"Cantidad"_s, M("75")}, {u"Fecha"_s, u"2024-03-03 09:00:00"_s}});

    const reports::Datasets sets = reports::flujoEfectivo(db(), kMarzo);
    QCOMPARE(columna(sets, u"FDFlujoVentas"_s, u"totalventas"_s), QStringList{u"100.00"_s});
    QCOMPARE(columna(sets, u"FDPagosCredito"_s, u"total"_s), QStringList{u"120.00"_s});
    QCOMPARE(columna(sets, u"FDKardexCXP"_s, u"total"_s), QStringList{u"75.00"_s});
    QCOMPARE(columna(sets, u"FDFlujoMovimientos"_s, u"NomCategoria"_s),
             (QStringList{u"Luz"_s, u"Luz"_s, u"Otros ingresos"_s, u"Renta"_s}));
    // The chart lists categories by size with amounts shown positive: rent 5000, light 500 + 300 =
    // 800, and then the 300 of income.
    QCOMPARE(columna(sets, u"FDGrafica"_s, u"Categoria"_s),
             (QStringList{u"Renta"_s, u"Luz"_s, u"Otros ingresos"_s}));
    QCOMPARE(columna(sets, u"FDGrafica"_s, u"total"_s),
             (QStringList{u"5000.00"_s, u"800.00"_s, u"300.00"_s}));

    // Renders the cash-flow layout with the two period dates formatted by `fechaFlujo`. The text
    // must contain the period heading, the 100.00 of cash sales and light's category total of
    // −800.00.
    const QString text = semilla::comoTexto(
        u"FlujoDeEfectivo"_s, sets,
        {{u"fecha1"_s, reports::fechaFlujo(kMarzo.del)}, {u"fecha2"_s, reports::fechaFlujo(kMarzo.al)}});
    for (const QString& expected : {u"\"Del 01/03/2024 al 05/03/2024\""_s, u"\"$100.00\""_s,
                                    u"\"Total de la categoría: -$800.00\""_s, u"piechart"_s, u"Renta"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));

    // An empty period: no rows and empty totals.
    const reports::Datasets vacio = reports::flujoEfectivo(db(), kAlReves);
    // With no sales in the period, the sales total is expected as "-" rather than 0.00.
    QCOMPARE(columna(vacio, u"FDFlujoVentas"_s, u"totalventas"_s), QStringList{u"-"_s});
    QCOMPARE(reports::buscar(vacio, u"FDGrafica"_s)->rowCount(), 0);
}

VT_DB_TEST_MAIN_WIDGETS(TestListados)
#include "tst_listados.moc"
