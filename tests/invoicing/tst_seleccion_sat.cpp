/*
 * Qt Test suite for SAT key lookup (buscarClavesSat), the key selection form in its product and
 * bulk modes, the unit selection form, and the product screen buttons that open both forms. Before
 * each test function, and before each data row, init builds a fresh temporary database with two
 * families and three products whose ClaveSAT is empty, plus a FakeDialogs that queues yes/no
 * answers and records the messages shown. cleanup destroys the global forms before the database
 * they use. Tests that open a form through a button schedule their clicks with
 * QTimer::singleShot(0, ...) first, because the button's click returns only after that scheduled
 * code has run and closed the form.
 */
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/frm_productos.h"
#include "invoicing/claves_sat.h"
#include "invoicing/forms/frm_seleccion_clave_sat.h"
#include "invoicing/forms/frm_seleccion_unidad.h"
#include "invoicing/forms/invoicing_forms.h"
#include "platform/db/query.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;
using vt::test::FakeDialogs;

// Lets QTest::addColumn and QFETCH carry the TipoClave enum through QVariant in search_data and
// search.
Q_DECLARE_METATYPE(TipoClave)

namespace {

// Division, group and class names picked as levels; the search rows expect them to narrow keys to
// the prefixes 10, 1010 and 101015.
const QString kDivision = u"Material Vivo Vegetal y Animal, Accesorios y Suministros"_s;
const QString kGrupo = u"Animales vivos"_s;
const QString kClase = u"Animales vivos de granja"_s;
const QString kConfirma =
    u"Estas seguro de querer asignar la clave seleccionada a todos los productos en el listado??"_s;
// Final message expected after a bulk assignment that changed products.
const QString kHecho = u"El cambio se ha llevado a cabo"_s;
// Message expected when Asignar is pressed with neither RbFamilia nor RbSeleccion checked.
const QString kEligeForma =
    u"Por favor selecciona la forma en que deseas asignar las claves, ya sea por familia o "
    u"por selección de productos, gracias!"_s;

void exec(const QSqlDatabase& db, const QString& sql) {
    vt::db::Query(db, sql).exec();
}

// Reads back a product's stored key, so tests can tell which products a bulk assignment touched
// and confirm that other screens leave the catalogue alone.
QString claveDe(const QSqlDatabase& db, const QString& id) {
    vt::db::Query q(db, u"SELECT ClaveSAT FROM tblcat_productos WHERE Id = :id"_s);
    return q.bind(u"id"_s, id).scalar().toString();
}

// Returns one entry per grid row, with an empty string for a row that lacks an item, so the list
// length always equals rowCount.
QStringList columna(const QTableWidget* g, int c) {
    QStringList r;
    for (int i = 0; i < g->rowCount(); ++i)
        r.append(g->item(i, c) ? g->item(i, c)->text() : QString());
    return r;
}

} // namespace

class TestSeleccionSat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void search_data();
    void search();
    void delayedSearch();
    void levelsAndClear();
    void handsTheKeyBack();
    void bulk_data();
    void bulk();
    void bulkListByCode();
    void units();
    void productScreenButtons();

private:
    // Owned per test run; reset in cleanup so every data row starts from the same seeded rows.
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<FakeDialogs> m_dialogs;
};

void TestSeleccionSat::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_dialogs = std::make_unique<FakeDialogs>();
    const QSqlDatabase db = m_db->db();
    // Products FR00001 and FR00002 belong to family 1 (Frenos) and MO00001 to family 2, all with
    // an empty key; the family rows of bulk rely on this split.
    exec(db,
         u"INSERT INTO tblcat_familias (Id, Familia, Prefijo, Consecutivo) VALUES (1, 'Frenos', 'FR', 0)"_s);
    exec(db,
         u"INSERT INTO tblcat_familias (Id, Familia, Prefijo, Consecutivo) VALUES (2, 'Motor', 'MO', 0)"_s);
    exec(db,
         u"INSERT INTO tblcat_productos (Id, Parte, Familia, CodigoParte, CodigoOriginal, ClaveSAT) VALUES "
         u"('FR00001', 'Balata delantera', 1, 'BD-1', 'OR-1', ''), "
         u"('FR00002', 'Balata trasera', 1, 'BT-2', 'OR-2', ''), "
         u"('MO00001', 'Banda', 2, 'BA-3', 'OR-3', '')"_s);
}

void TestSeleccionSat::cleanup() {
    // Forms created through the global pointers in productScreenButtons are destroyed here, before
    // m_db is reset underneath them.
    delete FrmSeleccionClaveSAT;
    delete FrmSeleccionUnidad;
    m_dialogs.reset();
    m_db.reset();
}

// prefijo empty means no prefix check; primeraNoExiste says whether kClaveNoExiste must head the
// result, which happens for rows without a level and not for rows with a division.
void TestSeleccionSat::search_data() {
    QTest::addColumn<TipoClave>("tipo");
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("prefijo"); // every key but a leading 01010101 starts so
    QTest::addColumn<bool>("primeraNoExiste");
    QTest::newRow("products, no level") << TipoClave::Producto << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << true;
    QTest::newRow("services, no level") << TipoClave::Servicio << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << true;
    QTest::newRow("services, no level, text") << TipoClave::Servicio << ""
                                              << ""
                                              << ""
                                              << "REPARACIÓN"
                                              << "" << true;
    QTest::newRow("division") << TipoClave::Producto << kDivision << ""
                              << ""
                              << ""
                              << "10" << false;
    QTest::newRow("group, text in any case") << TipoClave::Producto << kDivision << kGrupo << ""
                                             << "GRANJA"
                                             << "1010" << false;
    QTest::newRow("class") << TipoClave::Producto << kDivision << kGrupo << kClase << ""
                           << "101015" << false;
    // Nothing matches this text, so search expects the result to hold only the kClaveNoExiste row.
    QTest::newRow("text matching nothing") << TipoClave::Producto << ""
                                           << ""
                                           << ""
                                           << "zzz%nada"
                                           << "" << true;
}

void TestSeleccionSat::search() {
    QFETCH(TipoClave, tipo);
    QFETCH(QString, division);
    QFETCH(QString, grupo);
    QFETCH(QString, clase);
    QFETCH(QString, texto);
    QFETCH(QString, prefijo);
    QFETCH(bool, primeraNoExiste);
    // The filter is built from type, division, group, class and text in that order.
    const QList<ClaveSat> r = buscarClavesSat(m_db->db(), {tipo, division, grupo, clase, texto});
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.first().clave == kClaveNoExiste, primeraNoExiste);
    if (texto.startsWith(u"zzz"_s)) {
        QCOMPARE(r.size(), 1);
        return;
    }
    // Beyond the optional placeholder there must be at least one real key.
    QVERIFY(r.size() > (primeraNoExiste ? 1 : 0));
    for (qsizetype i = primeraNoExiste ? 1 : 0; i < r.size(); ++i) {
        QVERIFY2(r[i].clave.startsWith(prefijo), qPrintable(r[i].clave));
        if (!texto.isEmpty())
            QVERIFY2(r[i].descripcion.contains(texto, Qt::CaseInsensitive), qPrintable(r[i].descripcion));
    }
    // Products and services do not mix: 10 is a product division, 72 a service one.
    if (division.isEmpty() && texto.isEmpty()) {
        // Only checked with no division and no text, where the whole type is listed: e.g. the
        // products row must contain some key starting 10 and none starting 72.
        const auto empieza = [&r](const char* p) {
            return std::any_of(r.begin(), r.end(),
                               [p](const ClaveSat& c) { return c.clave.startsWith(QLatin1StringView(p)); });
        };
        QCOMPARE(empieza("10"), tipo == TipoClave::Producto);
        QCOMPARE(empieza("72"), tipo == TipoClave::Servicio);
    }
}

void TestSeleccionSat::delayedSearch() {
    // The grid is filled at show; typing must not search until Timer1 fires.
    TFrmSeleccionClaveSAT f(m_db->db());
    f.setCaller(TFrmSeleccionClaveSAT::VentanaProductos, nullptr);
    f.show();
    const int todas = f.Grid->rowCount();
    QSignalSpy disparos(f.Timer1, &QTimer::timeout);
    QTest::keyClicks(f.TxtBuscar, u"granja"_s);
    QVERIFY(f.Timer1->isActive());
    QCOMPARE(f.Grid->rowCount(), todas); // nothing searched while typing
    QTRY_COMPARE_WITH_TIMEOUT(disparos.size(), 1, 2000);
    // Waiting a further 350 ms proves the timer fired once and was not restarted by its own
    // search.
    QTest::qWait(350);
    QCOMPARE(disparos.size(), 1);
    QVERIFY(f.Grid->rowCount() < todas);
    // The kClaveNoExiste row stays first even after a text search.
    QCOMPARE(f.Grid->item(0, 0)->text(), kClaveNoExiste);
    // Colours of the legend: keys ending in "00" are obligatory.
    for (int i = 0; i < f.Grid->rowCount(); ++i) {
        // Column 1 is coloured by the key in column 0: a key ending in 00 gets (0,255,128), any
        // other (255,255,128).
        const QColor esperado =
            f.Grid->item(i, 0)->text().endsWith(u"00"_s) ? QColor(0, 255, 128) : QColor(255, 255, 128);
        QCOMPARE(f.Grid->item(i, 1)->background().color(), esperado);
    }
}

void TestSeleccionSat::levelsAndClear() {
    TFrmSeleccionClaveSAT f(m_db->db());
    f.setCaller(TFrmSeleccionClaveSAT::VentanaProductos, nullptr);
    f.show();
    const QStringList productos = columna(f.Grid, 0);
    const int i = f.CmbDivision->findText(kDivision);
    QVERIFY(i >= 0);
    f.CmbDivision->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // form's division handler.
    Q_EMIT f.CmbDivision->activated(i);
    QVERIFY(f.CmbGrupo->findText(kGrupo) >= 0);
    // Groups of the chosen division are loaded but none is selected, and the grid already starts
    // with a 10 key, so no placeholder heads it.
    QCOMPARE(f.CmbGrupo->currentIndex(), -1);
    QVERIFY(f.Grid->item(0, 0)->text().startsWith(u"10"_s));

    // Switching to services empties the groups and reloads divisions without the product division.
    f.BtnServicios->click();
    QCOMPARE(f.CmbDivision->currentIndex(), -1);
    QCOMPARE(f.CmbGrupo->count(), 0);
    QVERIFY(f.CmbDivision->findText(kDivision) < 0);

    // LimpiarBusqueda must return to products, no division, and the same grid rows shown at open.
    f.LimpiarBusqueda();
    QVERIFY(f.BtnProductos->isChecked());
    QCOMPARE(f.CmbDivision->currentIndex(), -1);
    QVERIFY(f.CmbDivision->findText(kDivision) >= 0);
    QCOMPARE(columna(f.Grid, 0), productos);
}

void TestSeleccionSat::handsTheKeyBack() {
    TFrmSeleccionClaveSAT f(m_db->db());
    QList<ClaveSat> recibidas;
    // The callback receives the chosen key; the form itself must not write the catalogue.
    f.setCaller(TFrmSeleccionClaveSAT::VentanaProductos, nullptr,
                [&](const ClaveSat& c) { recibidas.append(c); });
    f.show();
    f.Grid->setCurrentCell(2, 0);
    const ClaveSat esperada{f.Grid->item(2, 0)->text(), f.Grid->item(2, 1)->text()};
    // Return on the current row hands exactly one ClaveSat back and hides the form.
    QTest::keyClick(f.Grid, Qt::Key_Return);
    QCOMPARE(recibidas, QList<ClaveSat>{esperada});
    QVERIFY(!f.isVisible());
    QCOMPARE(claveDe(m_db->db(), u"FR00001"_s), QString()); // the catalogue is written by its own screen
}

// answers are queued before Asignar and every one must be consumed; changed lists the products
// whose key must equal the chosen one afterwards, and the others must stay empty.
void TestSeleccionSat::bulk_data() {
    QTest::addColumn<QString>("forma");       // "", "familia", "lista"
    QTest::addColumn<QStringList>("lista");   // codes typed into the list
    QTest::addColumn<QList<bool>>("answers"); // the two confirmations
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no way chosen") << "" << QStringList() << QList<bool>() << QStringList() << kEligeForma;
    QTest::newRow("family") << "familia" << QStringList() << QList<bool>{true, true}
                            << QStringList{u"FR00001"_s, u"FR00002"_s} << kHecho;
    QTest::newRow("family, second answer no")
        << "familia" << QStringList() << QList<bool>{true, false} << QStringList() << QString();
    // Both confirmations are answered yes, yet with only the empty entry row listed the form
    // reports kSeleccionaProductos and changes nothing.
    QTest::newRow("list, only the entry row")
        << "lista" << QStringList() << QList<bool>{true, true} << QStringList() << kSeleccionaProductos;
    // BA-3 is MO00001's part code and mo00001 its id in lower case; each adds a grid row, but
    // MO00001 is changed once.
    QTest::newRow("list, one product twice")
        << "lista" << QStringList{u"BA-3"_s, u"mo00001"_s} << QList<bool>{true, true}
        << QStringList{u"MO00001"_s} << kHecho;
    QTest::newRow("list, first answer no")
        << "lista" << QStringList{u"BA-3"_s} << QList<bool>{false} << QStringList() << QString();
}

void TestSeleccionSat::bulk() {
    QFETCH(QString, forma);
    QFETCH(QStringList, lista);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, changed);
    QFETCH(QString, message);
    TFrmSeleccionClaveSAT f(m_db->db());
    f.setCaller(TFrmSeleccionClaveSAT::VentanaMasivo, nullptr);
    f.show();
    // VentanaMasivo shows the bulk panel with no assignment way preselected.
    QVERIFY(f.PnMasivo->isVisible());
    QVERIFY(!f.RbFamilia->isChecked() && !f.RbSeleccion->isChecked());
    for (const QString& codigo : lista) {
        f.TxtCodigo->setText(codigo);
        QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    }
    // The grid keeps one extra empty entry row after the listed products.
    QCOMPARE(f.GridProductos->rowCount(), lista.size() + 1);
    if (forma == u"familia")
        f.RbFamilia->setChecked(true);
    else if (forma == u"lista")
        f.RbSeleccion->setChecked(true);
    // Frenos is chosen in every row, so the list rows also show that the family combo is ignored
    // outside family mode.
    f.CmbFamilias->setCurrentIndex(f.CmbFamilias->findText(u"Frenos"_s));
    // Row 1 is used because row 0 of the unfiltered grid holds kClaveNoExiste.
    f.Grid->setCurrentCell(1, 0);
    const QString clave = f.Grid->item(1, 0)->text();
    for (bool yes : answers)
        yes ? m_dialogs->answerYes() : m_dialogs->answerNo();

    f.BtnAsignar->click();
    QCOMPARE(m_dialogs->pendingAnswers(), 0);
    QCOMPARE(m_dialogs->lastMessage(), message);
    // Unlike product mode, bulk mode keeps the form open after assigning.
    QVERIFY(f.isVisible());
    for (const QString& id : {u"FR00001"_s, u"FR00002"_s, u"MO00001"_s})
        QCOMPARE(claveDe(m_db->db(), id), changed.contains(id) ? clave : QString());
    // In family mode the second question, the second dialog shown, carries this prefix.
    if (forma == u"familia" && changed.size())
        QVERIFY(m_dialogs->shown().value(1).text.startsWith(u"SEGUNDA CONFIRMACIÓN!! "_s));
}

void TestSeleccionSat::bulkListByCode() {
    TFrmSeleccionClaveSAT f(m_db->db());
    f.setCaller(TFrmSeleccionClaveSAT::VentanaMasivo, nullptr);
    f.show();
    // An unknown code shows a message, keeps the typed text and adds no row.
    f.TxtCodigo->setText(u"no-such"_s);
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    QCOMPARE(m_dialogs->lastMessage(), u"No existe el producto"_s);
    QCOMPARE(f.TxtCodigo->text(), u"no-such"_s);
    QCOMPARE(f.GridProductos->rowCount(), 1);

    // or-2 matches FR00002's CodigoOriginal OR-2 regardless of case; MO00001 is then added by id,
    // and both appear in order with the part name in column 2.
    f.TxtCodigo->setText(u"or-2"_s);
    f.BtnAgregar->click();
    f.AgregarProductoDesdeBusqueda(u"MO00001"_s);
    QCOMPARE(f.productosListados(), (QStringList{u"FR00002"_s, u"MO00001"_s}));
    QCOMPARE(f.GridProductos->item(0, 2)->text(), u"Balata trasera"_s);
    QCOMPARE(f.GridProductos->rowCount(), 3);
    QVERIFY(f.TxtCodigo->text().isEmpty());

    // Enter in an empty box opens the product search.
    int abiertas = 0;
    // The search opener is a replaceable hook, swapped here to count openings without building a
    // real search form.
    f.abrirBusquedaProductos = [&](TFrmSeleccionClaveSAT&) { ++abiertas; };
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    QCOMPARE(abiertas, 1);

    // Clearing removes every listed product but keeps the entry row.
    f.BtnLimpiarLista->click();
    QCOMPARE(f.GridProductos->rowCount(), 1);
    QVERIFY(f.productosListados().isEmpty());
}

void TestSeleccionSat::units() {
    // These two units fill the common grid, while GridUnidades lists the full unit catalogue
    // already in the test database.
    exec(m_db->db(),
         u"INSERT INTO tbl_app_Unidades (Unidad, Abreviatura, ClaveSAT) VALUES ('Pieza', 'PZA', 'H87'), "
         u"('Litro', 'LT', 'LTR')"_s);
    TFrmSeleccionUnidad f(m_db->db());
    QList<UnidadSat> elegidas;
    f.setCaller(nullptr, [&](const UnidadSat& u) { elegidas.append(u); });
    f.show();
    QCOMPARE(columna(f.GridComunes, 0).size(), 2);
    QVERIFY(columna(f.GridComunes, 0).contains(u"H87"_s));
    const int todas = f.GridUnidades->rowCount();
    QVERIFY(todas > 2000);

    // The name filter applies on setText without delay and matches column 1 regardless of case.
    f.TxtNombre->setText(u"LITRO"_s);
    QVERIFY(f.GridUnidades->rowCount() > 0 && f.GridUnidades->rowCount() < todas);
    for (const QString& n : columna(f.GridUnidades, 1))
        QVERIFY(n.contains(u"litro"_s, Qt::CaseInsensitive));
    f.TxtNombre->setText(u"sin-unidad-así"_s);
    QCOMPARE(f.GridUnidades->rowCount(), 0);
    // With no row to choose, the callback is not called and the form stays open.
    f.BtnSeleccionar->click(); // nothing to choose: ignored
    QVERIFY(elegidas.isEmpty());
    QVERIFY(f.isVisible());
    f.TxtNombre->clear();
    QCOMPARE(f.GridUnidades->rowCount(), todas);

    f.GridComunes->setCurrentCell(f.GridComunes->findItems(u"H87"_s, Qt::MatchExactly).first()->row(), 0);
    // Enter on the common grid picks its current unit and closes the form.
    QTest::keyClick(f.GridComunes, Qt::Key_Enter);
    QCOMPARE(elegidas.size(), 1);
    QCOMPARE(elegidas.first().claveUnidad, u"H87"_s);
    QVERIFY(!f.isVisible());
}

void TestSeleccionSat::productScreenButtons() {
    // The global forms must exist before conectarProductos wires the product screen to them.
    vt::invoicing::forms::createFrmSeleccionClaveSAT(m_db->db());
    vt::invoicing::forms::createFrmSeleccionUnidad(m_db->db());
    vt::invoicing::forms::conectarProductos();
    inventory::forms::Contexto ctx;
    ctx.db = m_db->db();
    TFrmProductos productos(ctx);
    productos.show();
    // Adding a product enables the key search button that opens FrmSeleccionClaveSAT.
    productos.BtnAdd->click();
    QVERIFY(productos.BtnBuscarClaveSAT->isEnabled());

    QString clave;
    // The form is the timer's context object, so the code runs only while that form still exists;
    // it checks that the product screen is recorded as the form's parent.
    QTimer::singleShot(0, FrmSeleccionClaveSAT, [&] {
        QCOMPARE(FrmSeleccionClaveSAT->Padre.data(), &productos);
        FrmSeleccionClaveSAT->Grid->setCurrentCell(1, 0);
        clave = FrmSeleccionClaveSAT->Grid->item(1, 0)->text();
        FrmSeleccionClaveSAT->BtnAsignar->click();
    });
    productos.BtnBuscarClaveSAT->click();
    QVERIFY(!clave.isEmpty());
    // The chosen key fills TxtClaveSAT and a non-empty text fills LblClaveSAT.
    QCOMPARE(productos.TxtClaveSAT->text(), clave);
    QVERIFY(!productos.LblClaveSAT->text().isEmpty());

    // H87 comes from the unit catalogue, since this test's database lacks the rows units()
    // inserted.
    QTimer::singleShot(0, FrmSeleccionUnidad, [&] {
        FrmSeleccionUnidad->TxtNombre->setText(u"Pieza"_s);
        const auto hits = FrmSeleccionUnidad->GridUnidades->findItems(u"H87"_s, Qt::MatchExactly);
        QVERIFY(!hits.isEmpty());
        FrmSeleccionUnidad->GridUnidades->setCurrentCell(hits.first()->row(), 0);
        FrmSeleccionUnidad->BtnSeleccionar->click();
    });
    productos.BtnBuscarUnidad->click();
    QCOMPARE(productos.LblClaveUnidad->text(), u"H87"_s);
    QCOMPARE(productos.LblNombreUnidad->text(), u"Pieza"_s);

    // The yes is queued for the question that BitBtn4 asks before BitBtn12 becomes enabled.
    m_dialogs->answerYes();
    productos.BitBtn4->click();
    QVERIFY(productos.BitBtn12->isEnabled());
    // Enter in the empty code box of the bulk list opens the product search as
    // caller 5; the product chosen there joins the list.
    exec(m_db->db(), u"INSERT INTO tblcat_productos (Id, Parte) VALUES ('BUS01', 'Producto buscado')"_s);
    ::FrmBuscaProductos = new TFrmBuscaProductos(m_db->db(), nullptr);
    QStringList listados;
    QTimer::singleShot(0, FrmSeleccionClaveSAT, [&] {
        QCOMPARE(FrmSeleccionClaveSAT->Ventana, TFrmSeleccionClaveSAT::VentanaMasivo);
        QVERIFY(FrmSeleccionClaveSAT->PnMasivo->isVisible());
        // Scheduled inside the key form's run and before Return, so it runs once the search form
        // opens; bus01 finds BUS01 through TxtCodigoInterno regardless of case.
        QTimer::singleShot(0, ::FrmBuscaProductos, [] {
            auto* busca = ::FrmBuscaProductos.data();
            QCOMPARE(busca->Ventana, 5);
            busca->TxtCodigoInterno->setText(u"bus01"_s);
            busca->BuscaProductos();
            busca->Seleccionar();
        });
        FrmSeleccionClaveSAT->TxtCodigo->clear();
        QTest::keyClick(FrmSeleccionClaveSAT->TxtCodigo, Qt::Key_Return);
        listados = FrmSeleccionClaveSAT->productosListados();
        // Rejecting closes the key form so that the BitBtn12 click returns.
        FrmSeleccionClaveSAT->reject();
    });
    productos.BitBtn12->click();
    QVERIFY(listados.contains(u"BUS01"_s));
    // cleanup does not delete this form, so the test deletes it itself.
    delete ::FrmBuscaProductos.data();
}

VT_DB_TEST_MAIN_WIDGETS(TestSeleccionSat)
#include "tst_seleccion_sat.moc"
