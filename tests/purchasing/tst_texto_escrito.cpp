// Typed text of every kind through the searches that compare it with stored
// names and codes: the same rows on either engine, wild cards as the user types
// them, a backslash as an ordinary character, and a Spanish message (never a
// driver's text) for what no column can hold.
#include "inventory/product_search.h"
#include "platform/db/query.h"
#include "purchasing/forms/frm_reimpresion_compras.h"
#include "sales/customers.h"
#include "tests/purchasing/semilla_compras.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace semilla;

namespace {

// Purchase time given to every invoice seeded in busquedaPorFactura.
const QDateTime kAhora(QDate(2024, 3, 10), QTime(9, 0));
// Nine characters with a NUL code point at index 3; every search must refuse it with kMensajeNulo
// and not pass it to the database.
const QString kNulo = u"BAL"_s + QChar(0) + u"ATA"_s;
// Longer than any stored name or invoice, so each search that takes it must return no rows and
// raise no error.
const QString kLargo = QString(10000, u'x');
// Errors are matched by prefix, so the message may go on after this text.
const QString kMensajeNulo = u"El texto contiene un carácter nulo"_s;

// Takes a copy and sorts it, so expected and found lists compare equal whatever order the searches
// return rows in.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The typed texts shared by the tables, with the stored texts they must find.
struct Caso {
    // Used as the QTest row name in both data tables.
    const char* nombre;
    QString texto;
    QStringList productos; // parts found in the product search (by description)
    QStringList clientes;  // customers found by name
};

// Taken together the rows fix the matching rules: "%" alone finds every seeded name, while "\\%"
// finds only names containing a backslash, so a backslash is literal and does not escape the wild
// card; case folds for accented letters too ("ñAnDú" finds "ÑANDÚ") but accents do not ("tapón"
// finds "TAPÓN 50%" and not "TAPON_X").
QList<Caso> casos() {
    // The only stored part that ends in a backslash, which the backslash rows must find.
    const QString balataBarra = u"BALATA 3/4\"\\"_s;
    const QString balata = u"BALATA 3/4\" DEL"_s;
    return {
        {"quote", u"\""_s, {balataBarra, balata}, {u"Taller \"El Güero\" \\"_s}},
        {"quote inside", u"3/4\""_s, {balataBarra, balata}, {}},
        {"apostrophe", u"'"_s, {u"O'RING"_s}, {u"Ana O'Hara"_s}},
        {"percent typed", u"50%"_s, {u"TAPÓN 50%"_s}, {u"50% Descuentos"_s}},
        {"percent alone", u"%"_s,
         {balataBarra, balata, u"O'RING"_s, u"TAPÓN 50%"_s, u"TAPON_X"_s, u"ÑANDÚ"_s},
         {u"50% Descuentos"_s, u"Ana O'Hara"_s, u"Taller \"El Güero\" \\"_s, u"ÑANDÚ S.A."_s}},
        {"underscore", u"N_X"_s, {u"TAPON_X"_s}, {}},
        {"backslash at the end", u"3/4\"\\"_s, {balataBarra}, {}},
        {"backslash alone", u"\\"_s, {balataBarra}, {u"Taller \"El Güero\" \\"_s}},
        {"backslash inside", u"A\\B"_s, {}, {}},
        {"backslash before a wild card", u"\\%"_s, {balataBarra}, {u"Taller \"El Güero\" \\"_s}},
        {"accented lower case", u"tapón"_s, {u"TAPÓN 50%"_s}, {}},
        {"accented upper case", u"ÑANDÚ"_s, {u"ÑANDÚ"_s}, {u"ÑANDÚ S.A."_s}},
        {"accented mixed case", u"ñAnDú"_s, {u"ÑANDÚ"_s}, {u"ÑANDÚ S.A."_s}},
        {"ten thousand characters", kLargo, {}, {}},
    };
}

} // namespace

// Each row of each test function runs on its own temporary database seeded by init(), so rows
// never see each other's data.
class TestTextoEscrito : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void busquedaDeProductos_data();
    void busquedaDeProductos();
    void busquedaDeClientes_data();
    void busquedaDeClientes();
    void nuloEnLasBusquedas();
    void busquedaPorFactura_data();
    void busquedaPorFactura();

private:
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<vt::test::TempDatabase> m_db;
};

// Products get Ids TX1 to TX6 in list order; busquedaDeProductos keeps only rows with that prefix.
void TestTextoEscrito::init() {
    m_db.reset(new vt::test::TempDatabase);
    int n = 0;
    for (const QString& parte : {u"BALATA 3/4\"\\"_s, u"BALATA 3/4\" DEL"_s, u"O'RING"_s, u"TAPÓN 50%"_s,
                                 u"TAPON_X"_s, u"ÑANDÚ"_s})
        Query(db(), u"INSERT INTO tblcat_productos (Id, Parte) VALUES (:id, :parte)"_s)
            .bind(u"id"_s, u"TX%1"_s.arg(++n))
            .bind(u"parte"_s, parte)
            .exec();
    // Customers are inserted with only a name, the one field the customer search here compares.
    for (const QString& nombre :
         {u"Taller \"El Güero\" \\"_s, u"Ana O'Hara"_s, u"50% Descuentos"_s, u"ÑANDÚ S.A."_s})
        Query(db(), u"INSERT INTO tblcat_clientes (Nombre) VALUES (:n)"_s).bind(u"n"_s, nombre).exec();
}

// Drops the temporary database before the next row's init() builds a new one.
void TestTextoEscrito::cleanup() {
    m_db.reset();
}

void TestTextoEscrito::busquedaDeProductos_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("partes");
    for (const Caso& c : casos())
        QTest::newRow(c.nombre) << c.texto << sorted(c.productos);
}

void TestTextoEscrito::busquedaDeProductos() {
    QFETCH(QString, texto);
    QFETCH(QStringList, partes);
    // Both modes get the same filter and must return the same parts, so the two query paths cannot
    // drift apart.
    for (const auto mode : {inventory::ProductSearch::Mode::Indexed, inventory::ProductSearch::Mode::Plain}) {
        inventory::ProductFilter f;
        f.parte = texto;
        auto q = inventory::ProductSearch(db(), mode).search(f);
        QVERIFY(q);
        QStringList found;
        while (q->next())
            if (q->value(u"id"_s).toString().startsWith(u"TX"_s)) // not the fixed free-text product
                found << q->value(u"parte"_s).toString();
        QCOMPARE(sorted(found), partes);
    }
    // The sale screen's searches take the same text without a database error.
    inventory::ProductSearch(db()).byWords(texto);
    inventory::ProductSearch(db()).byCode(texto, false);
    inventory::ProductSearch(db()).byCode(texto, true);
}

void TestTextoEscrito::busquedaDeClientes_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("nombres");
    for (const Caso& c : casos())
        QTest::newRow(c.nombre) << c.texto << sorted(c.clientes);
}

void TestTextoEscrito::busquedaDeClientes() {
    QFETCH(QString, texto);
    QFETCH(QStringList, nombres);
    QStringList found;
    // Matches by name only, so the result is compared with the clientes column of each case.
    for (const sales::ChosenCustomer& c : sales::findCustomers(db(), sales::CustomerFilter::ByName, texto))
        found << c.nombre;
    QCOMPARE(sorted(found), nombres);
}

void TestTextoEscrito::nuloEnLasBusquedas() {
    inventory::ProductFilter f;
    f.parte = kNulo;
    // Each lambda runs one search with the NUL text; none may return normally.
    for (const auto& busqueda : std::initializer_list<std::function<void()>>{
             [&] { inventory::ProductSearch(db()).search(f); },
             [&] { inventory::ProductSearch(db()).byCode(kNulo, true); },
             [&] { inventory::ProductSearch(db()).byWords(kNulo); },
             [&] { sales::findCustomers(db(), sales::CustomerFilter::ByName, kNulo); }}) {
        try {
            busqueda();
            QFAIL("a NUL reached the database");
        } catch (const vt::DbError& e) {
            // The error text, not only its type, is checked, so a driver's own message would fail
            // here.
            QVERIFY2(e.text().startsWith(kMensajeNulo), qPrintable(e.text()));
        }
    }
}

// Unlike the name searches, the invoice search treats "%" and "_" literally: "F-%" finds only the
// invoice spelled that way, and "F_778" finds none even though "F-778" is stored.
void TestTextoEscrito::busquedaPorFactura_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("facturas");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("other case") << u"f-778"_s << QStringList{u"F-778"_s} << QString();
    QTest::newRow("accented other case") << u"ñú-1"_s << QStringList{u"Ñú-1"_s} << QString();
    QTest::newRow("quote") << u"O'7\""_s << QStringList{u"O'7\""_s} << QString();
    QTest::newRow("percent is no wild card") << u"F-%"_s << QStringList{u"F-%"_s} << QString();
    QTest::newRow("underscore is no wild card") << u"F_778"_s << QStringList() << QString();
    QTest::newRow("backslash at the end") << u"F\\"_s << QStringList{u"F\\"_s} << QString();
    QTest::newRow("ten thousand characters") << kLargo << QStringList() << QString();
    // The only row with a message; it arrives through the dialogs, not as an exception.
    QTest::newRow("NUL") << kNulo << QStringList() << kMensajeNulo;
}

void TestTextoEscrito::busquedaPorFactura() {
    QFETCH(QString, texto);
    QFETCH(QStringList, facturas);
    QFETCH(QString, mensaje);
    // Captures the messages the form would show, so the test can read them without a dialog
    // blocking.
    vt::test::FakeDialogs dialogs;
    const qint64 p = proveedor(db(), u"Norte"_s);
    producto(db(), u"A1"_s, 10);
    // Six purchases of one unit, one per invoice text, all from the same supplier at the same
    // time.
    for (const QString& f : {u"F-778"_s, u"Ñú-1"_s, u"O'7\""_s, u"F-%"_s, u"F\\"_s, u"F-77"_s})
        compra(db(), p, f, {{u"A1"_s, 1, vt::Money::fromPesos(10)}}, false, kAhora);
    purchasing::forms::Contexto ctx{db(), [](int) { return true; }};
    TFrmReimpresionCompras w(ctx);
    // Before any search the form lists all six purchases, so a shorter list later can only come
    // from the filter.
    QCOMPARE(w.QCompras->rowCount(), 6);
    w.TxtFactura->setText(texto);
    w.BtnBuscar->click();
    // The error row stops here; the grid is not checked after a refused search.
    if (!mensaje.isEmpty()) {
        QVERIFY2(dialogs.lastMessage().startsWith(mensaje), qPrintable(dialogs.lastMessage()));
        return;
    }
    // A normal search, even one with no match, shows no message at all.
    QCOMPARE(dialogs.messages(), QStringList());
    QStringList found;
    for (int i = 0; i < w.QCompras->rowCount(); ++i)
        found << w.QCompras->valor(i, u"Factura"_s).toString();
    QCOMPARE(sorted(found), sorted(facturas));
}

VT_DB_TEST_MAIN_WIDGETS(TestTextoEscrito)
#include "tst_texto_escrito.moc"
