/*
 * Tests saving, listing, reopening, deleting and printing sales quotations, and storing and
 * printing stock transfers, each against a new temporary database with the clock fixed at kAhora.
 * Each test builds its own Entorno. It copies the two report templates into the temporary install,
 * adds a brand, a model and two products (one tax-exempt), and fills tickets through llenar.
 * Adding a line to a ticket takes its stock, so the tests read stock counts around each call to
 * show which operations touch inventory. Printed output is checked by searching the prepared
 * report text for quoted field values.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "sales/cotizaciones.h"
#include "sales/num_letra.h"
#include "sales/traspasos.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// Fixed instant for the pinned clock; stored dates, the listing label and the printed date are all
// compared against it.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(17, 45, 0));

struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    // Keeps the clock at kAhora for the life of the environment, so every save in a test is
    // stamped with the same instant.
    vt::clock::ScopedFixed reloj{kAhora};
    // Declared after t, so the temporary database already exists when its connection is taken.
    QSqlDatabase db = t.db();
    Entorno() {
        // The templates land in the install's Reportes folder, where the printing tests load them
        // through vt::paths::path; the result of the copy is not checked.
        for (const QString& nombre : {u"Cotizacion.vtr"_s, u"Traspaso.vtr"_s})
            QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + nombre,
                        vt::paths::path(u"Reportes/"_s + nombre));
        // Brand 7 and model 9 are the ids BAL-1 is pointed at below, so a reopened line can show
        // Nissan and Tsuru.
        Query(db, u"INSERT INTO tblcat_marcas (Id, Marca) VALUES (7, 'Nissan')"_s).exec();
        Query(db, u"INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (9, 7, 'Tsuru')"_s).exec();
        Producto a;
        a.id = u"BAL-1"_s;
        a.codigoParte = u"BD-4471"_s;
        addProducto(db, a);
        // Vehicle and barcode fields are set by SQL after addProducto; savedAndReopened expects
        // abrirCotizacion to read them back into the line.
        Query(db, u"UPDATE tblcat_productos SET Marca = 7, Modelo = 9, Ano = '1992-2017', "
                  "CodigoDeBarras = '7501' WHERE Id = 'BAL-1'"_s)
            .exec();
        Producto b;
        b.id = u"ACE-2"_s;
        b.parte = u"Aceite exento"_s;
        // Exempt product: with tax on, it still counts at 100, which is why the taxed total is 2 ×
        // 116 + 100 = 332.
        b.exento = true;
        addProducto(db, b);
    }
    // 2 × BAL-1 at 100 and 1 × ACE-2 at 100, each taking its stock.
    void llenar(sales::Ticket& ticket, const sales::Ajustes& ajustes) {
        ticket.agregar(*sales::productoVenta(db, u"BAL-1"_s), u"2"_s, {}, ajustes);
        ticket.agregar(*sales::productoVenta(db, u"ACE-2"_s), u"1"_s, {}, ajustes);
    }
};

// With these settings, taxed lines of 100 come out at 116 in totals and printouts; kSinIva leaves
// prices as they stand.
const sales::Ajustes kConIva{true, 16, 0};
const sales::Ajustes kSinIva{false, 0, 0};

} // namespace

// Each slot builds its own Entorno, so no rows or stock changes carry from one test to the next.
class TestCotizaciones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedAndReopened_data();
    void savedAndReopened();
    void refusals();
    void printedText();
    void transferStored();
};

// Runs savedAndReopened once with tax added and once without, with the same expected stored rows.
void TestCotizaciones::savedAndReopened_data() {
    QTest::addColumn<bool>("conIva");
    QTest::newRow("prices with tax added") << true;
    QTest::newRow("prices as they stand") << false;
}

void TestCotizaciones::savedAndReopened() {
    QFETCH(bool, conIva);
    const sales::Ajustes ajustes = conIva ? kConIva : kSinIva;
    Entorno e;
    sales::Ticket ticket(e.db);
    e.llenar(ticket, ajustes);
    // Stock starts at 10 (seen after quitarTodos below); adding 2 units leaves 8.
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 8.0);
    const QList<sales::LineaTicket> antes = ticket.lineas();
    const Money total = ticket.total(), subtotal = ticket.subtotal(), iva = ticket.iva();
    // With tax: 2 × 116 + 100 exempt = 332. Without: 3 × 100 = 300.
    QCOMPARE(total, conIva ? Money::fromPesos(332) : Money::fromPesos(300));

    // Customer 0 means no customer; the given name becomes the label in the listing.
    const qint64 id = sales::guardarCotizacion(e.db, ticket, u"Taller norte"_s, 0);
    Query h(e.db, u"SELECT * FROM tblctrl_saldoscotizaciones"_s);
    h.exec();
    QVERIFY(h.next());
    QCOMPARE(h.integer(u"Id"_s), id);
    QCOMPARE(h.integer(u"Cliente"_s), 0);
    QCOMPARE(h.money(u"Total"_s), total);
    QCOMPARE(h.dateTime(u"Fecha"_s), kAhora);
    // Lines keep the price before tax, whatever the product's exemption.
    Query k(e.db,
            u"SELECT Precio, Costo, Producto FROM tblctrl_kardexcotizaciones WHERE Saldo = :s ORDER BY Id"_s);
    k.bind(u"s"_s, id).exec();
    for (const char16_t* producto : {u"BAL-1", u"ACE-2"}) {
        QVERIFY(k.next());
        QCOMPARE(k.text(u"Producto"_s), QString::fromUtf16(producto));
        QCOMPARE(k.money(u"Precio"_s), Money::fromPesos(100));
        QCOMPARE(k.money(u"Costo"_s), Money::fromPesos(70));
    }
    QVERIFY(!k.next());

    // Listed with an empty customer name.
    const QList<sales::CotizacionGuardada> lista = sales::cotizaciones(e.db);
    QCOMPARE(lista.size(), 1);
    // Traced label: name, " - ", date as dd/MM/yyyy HH:mm:ss, a space, then the empty customer
    // name.
    QCOMPARE(lista.first().texto(), u"Taller norte - 05/03/2024 17:45:00 "_s);

    // Saving leaves stock alone; the ticket is emptied as the counter does.
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 8.0);
    // Removing the lines gives back their 2 and 1 units, so both products return to 10.
    ticket.quitarTodos();
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 10.0);
    QCOMPARE(existencia(e.db, u"ACE-2"_s), 10.0);

    // Reopening is checked against the lines captured before saving, field by field, for either
    // Ajustes row.
    sales::abrirCotizacion(e.db, id, ticket, ajustes);
    QCOMPARE(ticket.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const sales::LineaTicket& l = ticket.lineas().at(i);
        QCOMPARE(l.producto, antes.at(i).producto);
        QCOMPARE(l.cantidad, antes.at(i).cantidad);
        QCOMPARE(l.nombre, antes.at(i).nombre);
        QCOMPARE(l.precio, antes.at(i).precio);
        QCOMPARE(l.costo, antes.at(i).costo);
        QCOMPARE(l.iva, antes.at(i).iva);
        // Stock was free again after quitarTodos, so no reopened line is short.
        QVERIFY(!l.faltaExistencia());
    }
    const sales::LineaTicket& primera = ticket.lineas().first();
    QCOMPARE(primera.marca, u"Nissan"_s);
    QCOMPARE(primera.modelo, u"Tsuru"_s);
    QCOMPARE(primera.ano, u"1992-2017"_s);
    QCOMPARE(primera.codigoParte, u"BD-4471"_s);
    QCOMPARE(primera.codigoDeBarras, u"7501"_s);
    QCOMPARE(ticket.total(), total);
    QCOMPARE(ticket.subtotal(), subtotal);
    QCOMPARE(ticket.iva(), iva);
    // Stock is taken at once; the quotation stays saved.
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 8.0);
    QCOMPARE(existencia(e.db, u"ACE-2"_s), 9.0);
    QCOMPARE(sales::cotizaciones(e.db).size(), 1);

    // Deleting removes both the header and its kardex lines.
    sales::borrarCotizacion(e.db, id);
    QVERIFY(sales::cotizaciones(e.db).isEmpty());
    QCOMPARE(contar(e.db, u"tblctrl_kardexcotizaciones"_s), 0);
}

void TestCotizaciones::refusals() {
    Entorno e;
    sales::Ticket ticket(e.db);
    // Returns the BusinessError message, or an empty string when nothing was thrown, so a call
    // that succeeds fails the comparison.
    const auto mensaje = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vt::BusinessError& err) {
            return err.message();
        }
        return QString();
    };
    const QString sinProductos = u"No hay productos seleccionados en la pantalla de ventas, gracias"_s;
    QCOMPARE(mensaje([&] { sales::guardarCotizacion(e.db, ticket, u"X"_s, 0); }), sinProductos);
    vt::report::Report r;
    // Building report data from an empty ticket is refused with the same message as saving.
    QCOMPARE(mensaje([&] { sales::datosCotizacion(r, e.db, ticket, {}); }), sinProductos);

    e.llenar(ticket, kSinIva);
    // A name of only spaces is refused, and no header row is written.
    QCOMPARE(mensaje([&] { sales::guardarCotizacion(e.db, ticket, u"   "_s, 0); }),
             u"Por favor introduce un nombre, gracias"_s);
    QCOMPARE(contar(e.db, u"tblctrl_saldoscotizaciones"_s), 0);

    // Opening over pending lines changes neither the ticket nor the stock.
    const qint64 id = sales::guardarCotizacion(e.db, ticket, u"X"_s, 0);
    // The ticket still holds the two lines it was saved from, so the open must be refused.
    QCOMPARE(mensaje([&] { sales::abrirCotizacion(e.db, id, ticket, kSinIva); }),
             u"Hay productos pendientes en la pantalla de ventas, por favor retiralos antes de abrir una "
             "cotización, gracias"_s);
    QCOMPARE(ticket.size(), 2);
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 8.0);
}

void TestCotizaciones::printedText() {
    Entorno e;
    // A customer with default fields, which prints as Taller Gómez.
    const qint64 cliente = addCliente(e.db, {});
    sales::Ticket ticket(e.db);
    e.llenar(ticket, kConIva);
    vt::report::Report r;
    QVERIFY(r.loadFromFile(vt::paths::path(u"Reportes/Cotizacion.vtr"_s)));
    // Ajustes, the attendant's name and the customer id; the printout shows the last two.
    sales::datosCotizacion(r, e.db, ticket, {kConIva, u"Administrador"_s, cliente});
    r.prepare();
    const QString text = r.toText();
    // A taxed line of 100 prints at 116, an exempt one at 100.
    for (const QString& want :
         {u"\"COTIZACIÓN\""_s, u"\"05/mar/2024 17:45\""_s, u"\"Atendió: Administrador\""_s,
          u"\"Cliente: Taller Gómez\""_s, u"\"BAL-1 Balata delantera\""_s, u"\"ACE-2 Aceite exento\""_s,
          u"\"$116.00\""_s, u"\"$232.00\""_s, u"\"$100.00\""_s, u"\"$332.00\""_s,
          QString(u"\"(" + sales::LetraImporte(Money::fromPesos(332)) + u")\"")})
        QVERIFY2(text.contains(want), qPrintable(want + u"\n"_s + text));
    // Printed from memory: the shared work table is left alone.
    QCOMPARE(contar(e.db, u"tbltmp_ticket"_s), 0);
}

void TestCotizaciones::transferStored() {
    Entorno e;
    sales::Ticket vacio(e.db);
    // An empty ticket is not refused: nothing is stored and the id returned is 0.
    QCOMPARE(sales::guardarTraspaso(e.db, vacio), 0);
    QCOMPARE(contar(e.db, u"tblctrl_saldostraspasos"_s), 0);

    sales::Ticket ticket(e.db);
    e.llenar(ticket, kSinIva);
    // Without tax the transfer total is 3 × 100 = 300.
    const qint64 id = sales::guardarTraspaso(e.db, ticket);
    Query h(e.db, u"SELECT * FROM tblctrl_saldostraspasos"_s);
    h.exec();
    QVERIFY(h.next());
    QCOMPARE(h.integer(u"Id"_s), id);
    QCOMPARE(h.integer(u"Cliente"_s), 0);
    // Customer and user are both stored as 0 for a transfer.
    QCOMPARE(h.integer(u"Usuario"_s), 0);
    QCOMPARE(h.money(u"Total"_s), Money::fromPesos(300));
    QVERIFY(!h.next());
    Query k(e.db, u"SELECT COUNT(*) FROM tblctrl_kardextraspasos WHERE Saldo = :s"_s);
    // One kardex row per ticket line.
    QCOMPARE(k.bind(u"s"_s, id).scalar().toInt(), 2);
    // The lines took their stock when added; the transfer leaves it alone.
    QCOMPARE(existencia(e.db, u"BAL-1"_s), 8.0);
    QCOMPARE(existencia(e.db, u"ACE-2"_s), 9.0);
    // The day's merchandise snapshot is stamped.
    QCOMPARE(Query(e.db, u"SELECT FechaActual FROM Tbl_App_Consecutivos"_s).scalar().toString().left(10),
             u"2024-03-05"_s);

    vt::report::Report r;
    QVERIFY(r.loadFromFile(vt::paths::path(u"Reportes/Traspaso.vtr"_s)));
    // The printout is built from the stored transfer id, not from the ticket.
    sales::datosTraspaso(r, e.db, id);
    r.prepare();
    // Expected: the id line, both products, the BAL-1 amount 2 × 100 = 200 and the total 300.
    const QString text = r.toText();
    for (const QString& want :
         {QString(u"\"Traspaso: "_s + QString::number(id) + u'"'), u"\"BAL-1 Balata delantera\""_s,
          u"\"ACE-2 Aceite exento\""_s, u"\"$200.00\""_s, u"\"$300.00\""_s})
        QVERIFY2(text.contains(want), qPrintable(want + u"\n"_s + text));
}

VT_DB_TEST_MAIN_WIDGETS(TestCotizaciones)
#include "tst_cotizaciones.moc"
