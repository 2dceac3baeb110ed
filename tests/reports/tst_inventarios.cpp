/*
 * Exercises the inventory reports: restock suggestions by min/max and by sales, shelf labels, the
 * parts catalogue, stock listings and the max/min list. init builds a fresh temporary database
 * before every test function and every data row, holding two families, one make and model and two
 * suppliers, and cleanup drops it. Each case adds products through the producto helper, then
 * compares dataset columns or the text of a rendered template. One case renders the label template
 * to an image and decodes its barcodes with the external zbarimg program. Another checks that
 * empty selections still yield each dataset's columns.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "reports/catalogos.h"
#include "reports/etiquetas.h"
#include "reports/sugerencia_pedido.h"
#include "reports/ventas.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;
using semilla::columna;
using semilla::fila;
using semilla::M;

namespace {

// A product of family 1 (Filtros) or 2 (Bujías), make Chevrolet, supplier 1 or 2.
void producto(const QSqlDatabase& db, const QString& id, const semilla::Columnas& mas) {
    // Base columns; the part name "Parte <id>" and part code "CP-<id>" are what the label and
    // catalogue cases expect back.
    semilla::Columnas cols{{u"Id"_s, id},       {u"Parte"_s, QString(u"Parte "_s + id)},
                           {u"Familia"_s, 1},   {u"Marca"_s, 1},
                           {u"Modelo"_s, 1},    {u"Ano"_s, u"2010"_s},
                           {u"Proveedor"_s, 1}, {u"CodigoParte"_s, QString(u"CP-"_s + id)}};
    // Each extra column replaces the base column of the same name, or is appended when there is
    // none. This lets a case override family, supplier or part code.
    for (const auto& m : mas) {
        bool cambiado = false;
        for (auto& c : cols)
            if (c.first == m.first) {
                c.second = m.second;
                cambiado = true;
            }
        if (!cambiado)
            cols << m;
    }
    fila(db, u"tblcat_productos"_s, cols);
}

// Runs a program and returns its trimmed standard output, waiting at most 30 s; if the program
// cannot start, the result is empty.
QString correr(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestInventarios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void resurtidoPorMinimos();
    void resurtidoPorVentas();
    void etiquetas();
    void etiquetaDecodifica();
    void textoTotal_data();
    void textoTotal();
    void catalogoPrecios();
    void catalogoAgrupaComoOrdena();
    void existencias_data();
    void existencias();
    void maximosMinimos();
    void sinEleccionDaLasColumnas();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // Created in init and reset in cleanup, so each case and each data row sees only init's rows
    // plus its own.
    std::unique_ptr<vt::test::TempDatabase> m_db;
};

// Catalogue ids 1 and 2 created here are the ones producto and the cases refer to.
void TestInventarios::init() {
    m_db.reset(new vt::test::TempDatabase);
    fila(db(), u"tblcat_familias"_s, {{u"Id"_s, 1}, {u"Familia"_s, u"Filtros"_s}});
    fila(db(), u"tblcat_familias"_s, {{u"Id"_s, 2}, {u"Familia"_s, u"Bujías"_s}});
    fila(db(), u"tblcat_marcas"_s, {{u"Id"_s, 1}, {u"Marca"_s, u"Chevrolet"_s}});
    fila(db(), u"tblcat_modelos"_s, {{u"Id"_s, 1}, {u"Marca"_s, 1}, {u"Modelo"_s, u"Chevy"_s}});
    fila(db(), u"tblcat_proveedores"_s, {{u"Id"_s, 1}, {u"Nombre"_s, u"Gonher"_s}});
    fila(db(), u"tblcat_proveedores"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Bosch"_s}});
}

void TestInventarios::resurtidoPorMinimos() {
    // minimo, maximo, existencia
    producto(db(), u"A1"_s, {{u"Minimo"_s, 5.0}, {u"Maximo"_s, 20.0}, {u"Existencia"_s, 5.0}});
    producto(db(), u"A2"_s, {{u"Minimo"_s, 5.0}, {u"Maximo"_s, 20.0}, {u"Existencia"_s, 6.0}});
    producto(db(), u"A3"_s,
             {{u"Minimo"_s, 0.0}, {u"Maximo"_s, 10.0}, {u"Existencia"_s, -2.0}, {u"Proveedor"_s, 2}});
    producto(db(), u"B1"_s,
             {{u"Minimo"_s, 5.0}, {u"Maximo"_s, 8.0}, {u"Existencia"_s, 1.0}, {u"Familia"_s, 2}});
    // Family 1 only: A1, at its minimum, suggests 20 − 5 = 15, and A3, at −2, suggests 10 − (−2) =
    // 12. A2 is left out because its 6 is above its minimum of 5, and B1 is in family 2.
    const reports::Datasets f = reports::resurtidoMinMax(db(), reports::Agrupacion::Familia, {1});
    QCOMPARE(columna(f, u"DSResurtido"_s, u"id"_s), (QStringList{u"A1"_s, u"A3"_s}));
    QCOMPARE(columna(f, u"DSResurtido"_s, u"Sugerido"_s), (QStringList{u"15"_s, u"12"_s}));
    QCOMPARE(columna(f, u"DSResurtido"_s, u"marca"_s).first(), u"Chevrolet"_s);
    // Filtering by both suppliers, A3 under Bosch comes before Gonher. B1 now appears because the
    // filter is by supplier, not family.
    const reports::Datasets p = reports::resurtidoMinMax(db(), reports::Agrupacion::Proveedor, {1, 2});
    QCOMPARE(columna(p, u"DSResurtidoporproveedor"_s, u"id"_s), (QStringList{u"A3"_s, u"B1"_s, u"A1"_s}));
    QCOMPARE(columna(p, u"DSResurtidoporproveedor"_s, u"proveedornom"_s),
             (QStringList{u"Bosch"_s, u"Gonher"_s, u"Gonher"_s}));
}

void TestInventarios::resurtidoPorVentas() {
    const QDateTime ahora(QDate(2024, 6, 30), QTime(12, 0));
    producto(db(), u"A1"_s, {});
    producto(db(), u"A2"_s, {{u"Proveedor"_s, 2}});
    producto(db(), u"B1"_s, {{u"Familia"_s, 2}});
    const auto venta = [&](const QString& p, double cantidad, const QDateTime& cuando) {
        fila(db(), u"tblctrl_kardexventas"_s,
             {{u"Producto"_s, p},
              {u"Cantidad"_s, cantidad},
              {u"Precio"_s, M("1")},
              {u"Fecha"_s, vt::db::toDbText(cuando)}});
    };
    // A 90-day window and a 30-day horizon: A1's 40 + 5 = 45 gives 45 / 90 × 30 = 15. The sale 91
    // days back falls outside the window.
    venta(u"A1"_s, 40, ahora.addDays(-89));
    venta(u"A1"_s, 5, ahora.addDays(-1));
    venta(u"A1"_s, 100, ahora.addDays(-91)); // before the window
    venta(u"A2"_s, 1, ahora.addDays(-2));    // 1/90*30 rounds to 0
    venta(u"B1"_s, 4.5, ahora.addDays(-3));  // 4.5/90*30 = 1.5 rounds to 2
    const reports::Datasets f = reports::resurtidoVentas(db(), reports::Agrupacion::Familia, 90, 30, ahora);
    // A2's suggestion rounds to 0, so it is not listed; rows come by family name, Bujías before
    // Filtros.
    QCOMPARE(columna(f, u"DRResurtidoVentas"_s, u"id"_s), (QStringList{u"B1"_s, u"A1"_s}));
    QCOMPARE(columna(f, u"DRResurtidoVentas"_s, u"Prom"_s), (QStringList{u"2"_s, u"15"_s}));
    QCOMPARE(columna(f, u"DRResurtidoVentas"_s, u"NomFam"_s), (QStringList{u"Bujías"_s, u"Filtros"_s}));
    // 44 more units bring A2 to 45, which also gives 15, so it now appears under Bosch.
    venta(u"A2"_s, 44, ahora.addDays(-2));
    const reports::Datasets p = reports::resurtidoVentas(db(), reports::Agrupacion::Proveedor, 90, 30, ahora);
    QCOMPARE(columna(p, u"DRResurtidoVentas"_s, u"NomProveedor"_s),
             (QStringList{u"Bosch"_s, u"Gonher"_s, u"Gonher"_s}));
    // A zero-day window is refused with a BusinessError.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError,
                             reports::resurtidoVentas(db(), reports::Agrupacion::Familia, 0, 30, ahora));
}

void TestInventarios::etiquetas() {
    producto(db(), u"FIL-001"_s,
             {{u"CodigoDeBarras"_s, u"7501000000012"_s}, {u"Precio1"_s, 125.5}, {u"Precio3"_s, M("99.5")}});
    producto(db(), u"BUJ-014"_s, {{u"Precio1"_s, 30.0}});
    // The search matches the part code regardless of case and also matches the barcode; an unknown
    // code returns nothing.
    QCOMPARE(reports::buscarProductoEtiqueta(db(), u"cp-buj-014"_s)->id, u"BUJ-014"_s);
    QCOMPARE(reports::buscarProductoEtiqueta(db(), u"7501000000012"_s)->nombre,
             u"Parte FIL-001 Chevrolet Chevy 2010"_s);
    QVERIFY(!reports::buscarProductoEtiqueta(db(), u"NADA"_s));

    // Three labels of FIL-001 and two of BUJ-014 give five rows, one per label, with BUJ-014's
    // rows first.
    const QList<reports::LineaEtiquetas> lista{{u"FIL-001"_s, 3}, {u"BUJ-014"_s, 2}};
    const reports::Datasets ids = reports::etiquetas(db(), lista, reports::CodigoEtiqueta::Id);
    QCOMPARE(columna(ids, u"DSEtiquetas"_s, u"Codigo"_s),
             (QStringList{u"BUJ-014"_s, u"BUJ-014"_s, u"FIL-001"_s, u"FIL-001"_s, u"FIL-001"_s}));
    QCOMPARE(columna(ids, u"DSEtiquetas"_s, u"Precio1"_s).last(), u"125.50"_s);
    QCOMPARE(columna(ids, u"DSEtiquetas"_s, u"Precio3"_s).last(), u"99.50"_s);
    QCOMPARE(columna(ids, u"DSEtiquetas"_s, u"Nombre"_s).first(), u"Parte BUJ-014 Chevrolet Chevy 2010"_s);
    // A product without a barcode prints an empty code.
    const reports::Datasets barras = reports::etiquetas(db(), lista, reports::CodigoEtiqueta::CodBarras);
    // Only FIL-001 has a barcode, so three of the five codes carry it.
    QCOMPARE(columna(barras, u"DSEtiquetas"_s, u"Codigo"_s).count(u"7501000000012"_s), 3);
    QCOMPARE(columna(barras, u"DSEtiquetas"_s, u"Codigo"_s).size(), 5);
    QCOMPARE(columna(reports::etiquetas(db(), lista, reports::CodigoEtiqueta::CodProveedor), u"DSEtiquetas"_s,
                     u"Codigo"_s)
                 .first(),
             u"CP-BUJ-014"_s);
    // An empty list gives a dataset with no rows.
    QCOMPARE(reports::buscar(reports::etiquetas(db(), {}, reports::CodigoEtiqueta::Id), u"DSEtiquetas"_s)
                 ->rowCount(),
             0);
    // The work table keeps nobody's rows once they are read.
    QCOMPARE(vt::db::Query(db(), u"SELECT COUNT(*) FROM tbltmp_etiquetas"_s).scalar().toInt(), 0);
}

void TestInventarios::etiquetaDecodifica() {
    producto(db(), u"FIL-001"_s, {{u"Precio1"_s, 125.5}});
    producto(db(), u"BUJ-014"_s, {{u"Precio1"_s, 30.0}});
    const reports::Datasets sets = reports::etiquetas(db(), {{u"FIL-001"_s, 1}, {u"BUJ-014"_s, 1}},
                                                      reports::CodigoEtiqueta::CodProveedor);
    vt::report::Report r;
    for (const auto& s : sets)
        r.addDataset(s);
    // The template is read from the source tree named by VORLIM_SOURCE_DIR.
    QVERIFY(r.loadFromFile(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/EtiquetasCB.vtr"_s));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QTemporaryDir dir;
    const QString png = dir.filePath(u"etiquetas.png"_s);
    // Page 0 is rendered at 300 dpi and decoded by zbarimg -q, one line per symbol. Sorting the
    // lines makes the comparison independent of decode order.
    QVERIFY(r.pageImage(0, 300).save(png));
    QStringList leidos = correr(u"zbarimg"_s, {u"-q"_s, png}).split(u'\n');
    leidos.sort();
    QCOMPARE(leidos, (QStringList{u"CODE-128:CP-BUJ-014"_s, u"CODE-128:CP-FIL-001"_s}));
}

void TestInventarios::textoTotal_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("texto");
    QTest::newRow("none") << 0 << u"Total: 0"_s;
    // Thirty labels make a page: 5 / 30 shows as 0.1666 and 100 / 30 as 3.3333, cut to four
    // decimals. A total of 0 prints no page count.
    QTest::newRow("a sixth of a page") << 5 << u"Total: 5 Páginas: 0.1666"_s;
    QTest::newRow("one page") << 30 << u"Total: 30 Páginas: 1"_s;
    QTest::newRow("three and a third") << 100 << u"Total: 100 Páginas: 3.3333"_s;
}

void TestInventarios::textoTotal() {
    QFETCH(int, total);
    QFETCH(QString, texto);
    QCOMPARE(reports::textoTotalEtiquetas(total), texto);
}

void TestInventarios::catalogoPrecios() {
    producto(db(), u"A1"_s, {{u"Precio1"_s, 100.0}, {u"Precio3"_s, M("50")}, {u"Marca"_s, 1}});
    producto(db(), u"A2"_s, {{u"Precio1"_s, 100.0}, {u"IVA"_s, 1}, {u"CodigoParte"_s, u"AA"_s}});
    producto(db(), u"B1"_s, {{u"Familia"_s, 2}});
    // Family 1, price list 3, ordered by part code, with 16 % tax: A2's code AA sorts before
    // CP-A1.
    const reports::Datasets sets =
        reports::catalogoPartes(db(), {1}, 3, reports::OrdenCatalogo::CodigoParte, 16);
    const QString ds = u"DSCatalogo"_s;
    QCOMPARE(columna(sets, ds, u"id"_s), (QStringList{u"A2"_s, u"A1"_s}));
    // A2 has no Precio3, so both of its shown prices are 0.00, while A1's 50 becomes 58 with tax.
    // In Precio1CIva, A2 (IVA set to 1) keeps 100 while A1 gets 100 × 1.16 = 116.
    QCOMPARE(columna(sets, ds, u"PrecioMostrar"_s), (QStringList{u"0.00"_s, u"50.00"_s}));
    QCOMPARE(columna(sets, ds, u"PrecioCIvaMostrar"_s), (QStringList{u"0.00"_s, u"58.00"_s}));
    QCOMPARE(columna(sets, ds, u"Precio1CIva"_s), (QStringList{u"100.00"_s, u"116.00"_s}));
    QCOMPARE(columna(sets, ds, u"famnom"_s).first(), u"Filtros"_s);
    const reports::Datasets uno =
        reports::catalogoPartes(db(), {1}, 1, reports::OrdenCatalogo::MarcaModeloAno, 16);
    // With price list 1 and ordering by make, model and year, the shown prices are Precio1 with
    // tax, A1 then A2.
    QCOMPARE(columna(uno, ds, u"PrecioCIvaMostrar"_s), (QStringList{u"116.00"_s, u"100.00"_s}));
}

// The catalogue by make, model and year heads each make once, whatever the
// families of its parts.
void TestInventarios::catalogoAgrupaComoOrdena() {
    fila(db(), u"tblcat_marcas"_s, {{u"Id"_s, 2}, {u"Marca"_s, u"Nissan"_s}});
    fila(db(), u"tblcat_modelos"_s, {{u"Id"_s, 2}, {u"Marca"_s, 2}, {u"Modelo"_s, u"Tsuru"_s}});
    // A1 and B1 share Chevrolet but sit in different families; C1 is Nissan.
    producto(db(), u"A1"_s, {});
    producto(db(), u"B1"_s, {{u"Familia"_s, 2}});
    producto(db(), u"C1"_s, {{u"Marca"_s, 2}, {u"Modelo"_s, 2}});
    vt::report::Report r;
    for (const auto& s : reports::catalogoPartes(db(), {1, 2}, 1, reports::OrdenCatalogo::MarcaModeloAno, 16))
        r.addDataset(s);
    QVERIFY(r.loadFromFile(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/CatalogoDePartes.vtr"_s));
    r.prepare();
    // Each printed text reads: text Name x,y WxH "what it prints".
    QStringList encabezados;
    // Keeps the quoted text of each make or family heading; no family heading is expected.
    for (const QString& linea : r.toText().split(u'\n'))
        if (linea.contains(u"\"Marca: "_s) || linea.contains(u"\"Familia: "_s))
            encabezados << linea.section(u'"', 1, 1);
    QCOMPARE(encabezados, (QStringList{u"Marca: Chevrolet"_s, u"Marca: Nissan"_s}));
}

void TestInventarios::existencias_data() {
    QTest::addColumn<QString>("bodega");
    QTest::addColumn<bool>("ignorar");
    QTest::addColumn<bool>("solo");
    QTest::addColumn<bool>("porId");
    QTest::addColumn<QStringList>("ids");
    // In family 1, ordering by part code (B, M, N, O) gives Z1, A1, A2, A3; B1 is in family 2 and
    // never listed.
    QTest::newRow("all, by part code")
        << QString() << false << false << false << QStringList{u"Z1"_s, u"A1"_s, u"A2"_s, u"A3"_s};
    QTest::newRow("all, by id") << QString() << false << false << true
                                << QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"Z1"_s};
    // The pattern A% matches shelves A and A2 but not BA, while "a" matches only shelf A.
    QTest::newRow("shelf pattern A%") << u"A%"_s << false << false << true << QStringList{u"A1"_s, u"A2"_s};
    QTest::newRow("shelf exactly a") << u"a"_s << false << false << true << QStringList{u"A1"_s};
    // A2 and A3 have zero stock and A1 and Z1 do not, so asking for both conditions at once leaves
    // nothing.
    QTest::newRow("ignore zero") << QString() << true << false << true << QStringList{u"A1"_s, u"Z1"_s};
    QTest::newRow("only zero") << QString() << false << true << true << QStringList{u"A2"_s, u"A3"_s};
    QTest::newRow("both: nothing") << QString() << true << true << true << QStringList{};
}

void TestInventarios::existencias() {
    QFETCH(QString, bodega);
    QFETCH(bool, ignorar);
    QFETCH(bool, solo);
    QFETCH(bool, porId);
    QFETCH(QStringList, ids);
    producto(db(), u"A1"_s,
             {{u"Bodega_Anaquel"_s, u"A"_s}, {u"Existencia"_s, 3.0}, {u"CodigoParte"_s, u"M"_s}});
    producto(db(), u"A2"_s,
             {{u"Bodega_Anaquel"_s, u"A2"_s}, {u"Existencia"_s, 0.0}, {u"CodigoParte"_s, u"N"_s}});
    producto(db(), u"A3"_s,
             {{u"Bodega_Anaquel"_s, u"BA"_s}, {u"Existencia"_s, 0.0}, {u"CodigoParte"_s, u"O"_s}});
    producto(db(), u"Z1"_s, {{u"Existencia"_s, 1.0}, {u"CodigoParte"_s, u"B"_s}, {u"Precio3"_s, M("7")}});
    producto(db(), u"B1"_s, {{u"Familia"_s, 2}, {u"Existencia"_s, 1.0}});
    reports::FiltroExistencias f;
    f.familias = {1};
    f.bodega = bodega;
    f.ignorarCeros = ignorar;
    f.soloCeros = solo;
    f.porId = porId;
    const reports::Datasets sets = reports::existencias(db(), f);
    const QStringList got = columna(sets, u"DSExistencias"_s, u"id"_s);
    // A lone row whose id starts with '<' is treated as an empty result.
    QCOMPARE(got.size() == 1 && got.first().startsWith(u'<') ? QStringList{} : got, ids);
    // Z1's Precio3 of 7 is shown with two decimals.
    if (ids.contains(u"Z1"_s))
        QCOMPARE(columna(sets, u"DSExistencias"_s, u"Precio3"_s).at(got.indexOf(u"Z1"_s)), u"7.00"_s);
}

void TestInventarios::maximosMinimos() {
    producto(db(), u"A1"_s, {{u"Minimo"_s, 2.0}, {u"Maximo"_s, 9.0}, {u"AnoDesplegado"_s, u"2011"_s}});
    producto(db(), u"A2"_s, {{u"AnoDesplegado"_s, u"2010"_s}});
    producto(db(), u"B1"_s, {{u"Familia"_s, 2}});
    // For families 1 and 2 the order is B1 (Bujías) first, then A2 and A1, whose displayed years
    // are 2010 and 2011.
    const reports::Datasets sets = reports::maximosMinimos(db(), {1, 2});
    QCOMPARE(columna(sets, u"DSMAxYMin"_s, u"id"_s), (QStringList{u"B1"_s, u"A2"_s, u"A1"_s}));
    QCOMPARE(columna(sets, u"DSMAxYMin"_s, u"maximo"_s).last(), u"9"_s);
    QCOMPARE(columna(sets, u"DSMAxYMin"_s, u"familia"_s).first(), u"Bujías"_s);
}

VT_DB_TEST_MAIN_WIDGETS(TestInventarios)
#include "tst_inventarios.moc"

// With nothing chosen yet (no family, no product), each list still gives its
// dataset's columns, so that the designer can place them, and no row.
void TestInventarios::sinEleccionDaLasColumnas() {
    producto(db(), u"A1"_s, {{u"Minimo"_s, 5.0}, {u"Maximo"_s, 20.0}, {u"Existencia"_s, 5.0}});
    const reports::Periodo ano{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    // Each case holds a label, the datasets built with an empty selection, and the dataset name to
    // look for.
    const QList<std::tuple<QString, reports::Datasets, QString>> casos{
        {u"catálogo"_s, reports::catalogoPartes(db(), {}, 1, reports::OrdenCatalogo::MarcaModeloAno, 16),
         u"DSCatalogo"_s},
        {u"máximos y mínimos"_s, reports::maximosMinimos(db(), {}), u"DSMAxYMin"_s},
        {u"existencias"_s, reports::existencias(db(), reports::FiltroExistencias{}), u"DSExistencias"_s},
        {u"sugerencia"_s, reports::resurtidoMinMax(db(), reports::Agrupacion::Familia, {}), u"DSResurtido"_s},
        {u"sugerencia por proveedor"_s, reports::resurtidoMinMax(db(), reports::Agrupacion::Proveedor, {}),
         u"DSResurtidoporproveedor"_s},
        {u"ventas por producto"_s, reports::movimientosPorProducto(db(), {}, ano, false),
         u"DSventasxproducto"_s},
    };
    for (const auto& [caso, sets, nombre] : casos) {
        const vt::report::Dataset* ds = reports::buscar(sets, nombre);
        QVERIFY2(ds, qPrintable(caso));
        // Each dataset must have at least five columns, including id or Producto, and no rows.
        QVERIFY2(ds->columns().size() >= 5, qPrintable(caso));
        QVERIFY2(ds->column(u"id"_s) >= 0 || ds->column(u"Producto"_s) >= 0, qPrintable(caso));
        QCOMPARE(ds->rowCount(), 0);
    }
}
