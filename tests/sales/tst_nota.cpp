/*
 * Checks how a saved sale is loaded into its note report and printed. Each test builds an Entorno,
 * which gives it a temporary database and install, a clock fixed at kAhora, copies of the two note
 * templates and fake printers registered for all reports. Entorno::venta then saves a small sale.
 * impresionNota turns the settings into a print plan, cargarNota fills a report from a saved
 * folio, and imprimirNota prints it, calling back between copies or to show a preview. Texts are
 * read from Report::toText after prepare, where each printed object's text appears quoted.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "sales/nota.h"
#include "sales/venta.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_printers.h"
#include "tests/support/test_db.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;

namespace {

// The fixed clock reads this time, so a note's date prints as "05/mar/2024 13:07".
const QDateTime kAhora(QDate(2024, 3, 5), QTime(13, 7, 0));

// Copies a template from the source tree's templates folder into the install's Reportes folder;
// the old copy is removed first because QFile::copy will not overwrite an existing file.
void copiarPlantilla(const QString& nombre) {
    const QString destino = vt::paths::path(u"Reportes/"_s + nombre);
    QFile::remove(destino);
    QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + nombre, destino));
}

// Members are built in declaration order, so the database, install and clock exist before the
// constructor body copies templates and edits the configuration.
struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::clock::ScopedFixed reloj{kAhora};
    // Each job these fake printers receive is recorded in jobs, which the tests read back to see
    // where and how a note was printed.
    vt::test::FakePrinters impresoras{{u"Caja"_s, u"Credito"_s, u"Oficina"_s}, u"Oficina"_s};
    Entorno() {
        copiarPlantilla(u"NotaPI.vtr"_s);
        copiarPlantilla(u"NotaPICredito.vtr"_s);
        // Registers the fake printers for every report; the destructor unregisters them so no
        // later report is left pointing at this destroyed object.
        vt::report::setPrinters(&impresoras);
        // Sets the configuration row whose value cashNoteText then finds printed on the note.
        vt::db::Query(t.db(),
                      u"UPDATE tbl_app_configuracion SET Valor = 'REFACCIONARIA EL PISTÓN' WHERE Id = 2"_s)
            .exec();
    }
    ~Entorno() { vt::report::setPrinters(nullptr); }

    // Saves a note of 2 × 100 and 1 × 232.50, paid with 500 cash, or on credit.
    qint64 venta(bool credito, qint64 cliente = 0) {
        const QSqlDatabase db = t.db();
        Producto a;
        a.id = u"BAL-1"_s;
        Producto b;
        b.id = u"FIL-7"_s;
        b.parte = u"Filtro de aceite"_s;
        // Only the first price is set: 232.50 plus 2 × 100 makes 432.50, and 500 cash leaves 67.50
        // change, the amounts cashNoteText looks for.
        b.precio = {232.5, 0, 0, 0, 0};
        addProducto(db, a);
        addProducto(db, b);
        sales::Ticket ticket(db);
        ticket.agregar(*sales::productoVenta(db, a.id), u"2"_s, {}, {});
        ticket.agregar(*sales::productoVenta(db, b.id), u"1"_s, {}, {});
        sales::Pago p;
        p.total = ticket.total();
        p.credito = credito;
        p.cliente = cliente;
        if (!credito)
            p.efectivo = Money::fromPesos(500);
        p.vendedor = addVendedor(db, u"Beto Ruiz"_s, 3);
        // Returns the folio that cargarNota and imprimirNota use to read the sale back.
        return sales::guardarVenta(db, ticket, p, {1, false});
    }
};

// Gives cash and credit notes the same mode and copy count but different printers, Caja and
// Credito, so modes can tell from each job's printer which settings were applied.
core::ConfigCache ajustes(int modo, int copias) {
    core::ConfigCache c;
    c.ConfIVenta = u"Caja"_s;
    c.ConfCVenta = copias;
    c.ConfHVenta = modo;
    c.ConfIVentaCredito = u"Credito"_s;
    c.ConfCVentaCredito = copias;
    c.ConfHVentaCredito = modo;
    return c;
}

} // namespace

class TestNota : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modes_data();
    void modes();
    void cashNoteText();
    void creditNoteText();
    void printerFailureIsReported();
    void printedLinesAddUp_data();
    void printedLinesAddUp();
};

// Each row gives the settings and what printing must produce: jobs sent, questions asked between
// copies, previews shown and printer used. Direct printing asks one question fewer than copies (3
// copies give 2, 1 gives none); mode 0 and the unknown mode 7 print nothing, and mode 2 only
// previews.
void TestNota::modes_data() {
    QTest::addColumn<bool>("credito");
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("copias");
    QTest::addColumn<int>("impresos");
    QTest::addColumn<int>("preguntas"); // "Imprimir la siguiente copia"
    QTest::addColumn<int>("vistas");
    QTest::addColumn<QString>("impresora");

    QTest::newRow("none") << false << 0 << 3 << 0 << 0 << 0 << u""_s;
    QTest::newRow("unknown mode") << false << 7 << 3 << 0 << 0 << 0 << u""_s;
    QTest::newRow("direct, three copies") << false << 1 << 3 << 3 << 2 << 0 << u"Caja"_s;
    QTest::newRow("direct, one copy") << false << 1 << 1 << 1 << 0 << 0 << u"Caja"_s;
    QTest::newRow("direct, credit printer") << true << 1 << 2 << 2 << 1 << 0 << u"Credito"_s;
    QTest::newRow("preview") << false << 2 << 3 << 0 << 0 << 1 << u""_s;
}

void TestNota::modes() {
    QFETCH(bool, credito);
    QFETCH(int, modo);
    QFETCH(int, copias);
    QFETCH(int, impresos);
    QFETCH(int, preguntas);
    QFETCH(int, vistas);
    QFETCH(QString, impresora);
    Entorno e;
    // A credit sale needs a customer, so one is added for credit rows; cash rows pass 0 for none.
    const qint64 folio = e.venta(credito, credito ? addCliente(e.t.db(), {}) : 0);
    const sales::ImpresionNota como = sales::impresionNota(ajustes(modo, copias), credito);
    // The template follows the sale type alone, whatever the mode.
    QCOMPARE(como.plantilla, credito ? u"NotaPICredito"_s : u"NotaPI"_s);
    int asked = 0;
    QStringList shown;
    // The first callback counts the prompts before each extra copy; the second records which
    // report file a preview shows.
    sales::imprimirNota(
        e.t.db(), folio, como, [&] { ++asked; }, [&](vt::report::Report& r) { shown << r.fileName(); });
    QCOMPARE(e.impresoras.jobs.size(), impresos);
    for (const auto& job : e.impresoras.jobs) {
        QCOMPARE(job.printer, impresora);
        // Several copies arrive as separate one-copy jobs, not as one job with a copy count.
        QCOMPARE(job.copies, 1);
        QVERIFY(job.text.contains(u"Nota"_s));
    }
    QCOMPARE(asked, preguntas);
    QCOMPARE(shown.size(), vistas);
    if (vistas)
        QVERIFY(shown.first().endsWith(u"Reportes/NotaPI.vtr"_s));
}

void TestNota::cashNoteText() {
    Entorno e;
    const qint64 folio = e.venta(false);
    // Direct mode with one copy, so cargarNota picks the Caja printer and the cash template;
    // prepare must run before toText holds the filled text.
    vt::report::Report r;
    sales::cargarNota(r, e.t.db(), folio, sales::impresionNota(ajustes(1, 1), false));
    QCOMPARE(r.printerName(), u"Caja"_s);
    r.prepare();
    const QString text = r.toText();
    // Each wanted piece is quoted as toText prints an object's text; on failure the full text is
    // shown next to the missing piece.
    for (const QString& want :
         {u"\"REFACCIONARIA EL PISTÓN\""_s, u"\"Nota: 1\""_s, u"\"05/mar/2024 13:07\""_s,
          u"\"Cliente: Publico En General\""_s, u"\"Atendió: Administrador\""_s, u"\"Vendedor: Beto Ruiz\""_s,
          u"\"BAL-1 Balata delantera\""_s, u"\"FIL-7 Filtro de aceite\""_s, u"\"$200.00\""_s,
          u"\"$432.50\""_s, u"Efectivo 41.0,"_s, u"\"$500.00\""_s, u"\"$67.50\""_s})
        QVERIFY2(text.contains(want), qPrintable(want + u"\n"_s + text));
    // A note without a customer prints no customer data.
    QVERIFY(!text.contains(u"RFC Cliente"_s));
}

void TestNota::creditNoteText() {
    Entorno e;
    Cliente c;
    c.nombre = u"Taller Gómez"_s;
    const qint64 cliente = addCliente(e.t.db(), c);
    const qint64 folio = e.venta(true, cliente);
    vt::report::Report r;
    sales::cargarNota(r, e.t.db(), folio, sales::impresionNota(ajustes(1, 1), true));
    r.prepare();
    const QString text = r.toText();
    // Only the name is set on this customer, so the RFC, address and credit days checked here come
    // from addCliente.
    for (const QString& want :
         {u"\"Nota a crédito: 1\""_s, u"\"Cliente: Taller Gómez\""_s, u"\"RFC Cliente: GOTM800101XY1\""_s,
          u"\"Domicilio: Av. Juárez 12\""_s, u"\"Días de crédito: 15\""_s, u"\"$432.50\""_s,
          u"\"VENTA A CRÉDITO\""_s, u"\"Firma del cliente\""_s})
        QVERIFY2(text.contains(want), qPrintable(want + u"\n"_s + text));
}

void TestNota::printerFailureIsReported() {
    Entorno e;
    const qint64 folio = e.venta(false);
    // With fail set the fake printers reject the job, and imprimirNota must surface that as a
    // BusinessError.
    e.impresoras.fail = true;
    QVERIFY_THROWS_EXCEPTION(
        vt::BusinessError,
        sales::imprimirNota(e.t.db(), folio, sales::impresionNota(ajustes(1, 2), false), [] {}, {}));
}

// The amounts a note prints: its lines add up to its TOTAL, which is what the
// note stores and the customer pays, in every tax mode.
void TestNota::printedLinesAddUp_data() {
    QTest::addColumn<bool>("conIva");
    QTest::addColumn<bool>("credito");
    QTest::addColumn<QStringList>("lineas"); // price | quantity [| "USD"] [| "exento"]
    QTest::addColumn<QString>("total");      // worked out apart

    // The test compares the total with the sum of the printed Importe values, so the rounding of
    // each of these three lines must add up exactly to the stored total.
    const QStringList tres{u"33.33|1"_s, u"33.33|1"_s, u"33.33|1"_s};
    QTest::newRow("tax added, 33.33 three times") << true << false << tres << u"$115.98"_s;
    QTest::newRow("tax added, on credit") << true << true << tres << u"$115.98"_s;
    // Mixes dollar prices, a fractional quantity of 2.5 and an exempt product in one note.
    const QStringList dolares{u"10.10|1|USD"_s, u"10.10|3|USD"_s, u"58.275|2.5|exento"_s};
    QTest::newRow("tax added, dollars at 17.25") << true << false << dolares << u"$954.11"_s;
    const QStringList tal{u"10.10|1|USD"_s, u"33.33|3"_s, u"0.99|7"_s};
    QTest::newRow("prices as they stand, dollars at 17.25") << false << false << tal << u"$281.15"_s;
    QTest::newRow("prices as they stand, on credit") << false << true << tal << u"$281.15"_s;
}

void TestNota::printedLinesAddUp() {
    QFETCH(bool, conIva);
    QFETCH(bool, credito);
    QFETCH(QStringList, lineas);
    QFETCH(QString, total);
    Entorno e;
    const QSqlDatabase db = e.t.db();
    sales::Ticket ticket(db);
    int n = 0;
    // Each table line becomes its own product P-1, P-2 and so on, with the price, currency and
    // exemption it names and enough stock for any quantity used.
    for (const QString& texto : lineas) {
        const QStringList partes = texto.split(u'|');
        Producto p;
        p.id = u"P-"_s + QString::number(++n);
        p.precio = {partes.at(0).toDouble(), 0, 0, 0, 0};
        p.moneda = partes.contains(u"USD"_s) ? u"Dólares"_s : u"Pesos"_s;
        p.exento = partes.contains(u"exento"_s);
        p.existencia = 100;
        addProducto(db, p);
        // The last argument carries conIva and the rates; 17.25 matches the dollar rate the row
        // names give.
        ticket.agregar(*sales::productoVenta(db, p.id), partes.at(1), {}, {conIva, 16, 17.25});
    }
    sales::Pago pago;
    pago.total = ticket.total();
    pago.credito = credito;
    pago.cliente = credito ? addCliente(db, {}) : 0;
    // Credit sales raise every customer's credit limit, since the update has no WHERE, so the sale
    // fits; cash sales are paid by card with exactly the expected total, parsed after dropping the
    // "$" and thousands commas.
    if (credito)
        vt::db::Query(db, u"UPDATE tblcat_clientes SET LimiteCredito = :l"_s)
            .bind(u"l"_s, Money::fromPesos(100000))
            .exec();
    else
        pago.tarjeta = *Money::parse(total.mid(1).remove(u','));
    const qint64 folio = sales::guardarVenta(db, ticket, pago, {1, false});

    vt::report::Report r;
    sales::cargarNota(r, db, folio, sales::impresionNota(ajustes(1, 1), credito));
    r.prepare();
    const QString text = r.toText();
    // Each printed object: its name, where it stands, then its text.
    Money lineasImpresas;
    QString totalImpreso;
    // Matches lines of the form text Name X Y "value", capturing the object name and its quoted
    // text.
    static const QRegularExpression objeto(u"^\\s*text (\\S+) \\S+ \\S+ \"(.*)\"$"_s);
    for (const QString& renglon : text.split(u'\n')) {
        const QRegularExpressionMatch o = objeto.match(renglon);
        if (!o.hasMatch())
            continue;
        // Importe objects are the printed line amounts, summed here; the Total object's text is
        // kept as printed.
        if (o.captured(1) == u"Importe")
            lineasImpresas += *Money::parse(o.captured(2));
        else if (o.captured(1) == u"Total")
            totalImpreso = o.captured(2);
    }
    QCOMPARE(totalImpreso, total);
    QCOMPARE(lineasImpresas.toCurrencyString(), total);
    // Total is stored as whole units, so fromUnits rebuilds the amount before it is formatted.
    const Money guardado =
        Money::fromUnits(vt::db::Query(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Id = :f"_s)
                             .bind(u"f"_s, folio)
                             .scalar()
                             .toLongLong());
    QCOMPARE(guardado.toCurrencyString(), total);
    // The total must also appear at the start of another printed text, followed directly by "(".
    QVERIFY2(text.contains(u"\""_s + total + u"("_s), qPrintable(text));
}

VT_DB_TEST_MAIN_WIDGETS(TestNota)
#include "tst_nota.moc"
