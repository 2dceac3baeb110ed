/*
 * Exercises the report engine end to end: templates are read from XML and written back, filled
 * with in-memory, SQL or variable data, and laid out into pages. The pages are then checked as
 * text dumps, rendered images, PDFs, CSV, print jobs and preview widgets. Filler functions load
 * fixed sales, label and ticket data into a Report before prepare(), and golden text files in the
 * fixtures directory hold the dumps those fills must produce. initTestCase runs first: it points
 * VORLIM_HOME at a temporary directory, fixes a Mexican Spanish locale and registers DejaVu fonts,
 * and every later case shares that home and those metrics. Some cases read the output of pdftotext
 * or zbarimg, and the preview cases open real windows and wait for them to be exposed or active.
 */
#include "platform/money.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace vt::report;
using vt::Money;

namespace {

// Root of the source tree, taken from the environment; shipped templates are under its templates
// directory and fixtures under tests/data/report.
QString sourceDir() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR");
}

// Builds a path in the report fixtures directory; an empty name yields the directory itself with a
// trailing slash, which templatesRoundTrip_data lists.
QString dataFile(const QString& name) {
    return sourceDir() + u"/tests/data/report/"_s + name;
}

// Parses a decimal literal into Money and wraps it in a QVariant, so amounts can sit in dataset
// rows beside ints, strings and doubles; each caller here passes a well-formed decimal literal.
QVariant money(const char* text) {
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Shorthand for an in-memory dataset: the name that bracketed fields in a template refer to, the
// column names, and rows given as lists in column order.
std::shared_ptr<TableDataset> table(const QString& name, const QStringList& cols,
                                    const QList<QVariantList>& rows) {
    return std::make_shared<TableDataset>(name, cols, rows);
}

// Sales fixture for ventas.vtr: five notes for three customers plus their product lines, where
// Saldo holds the Id of the note a line belongs to.
void fillVentas(Report& r) {
    r.setVariable(u"usuario"_s, u"ANA LÓPEZ"_s);
    r.setVariable(u"FechaRep"_s, QDate(2024, 3, 5));
    // Fecha is stored date text, not QDate; formatValue accepts such text, as its "stored date
    // text" row shows. The two notes of the second customer give 1234.56 + 10.00 = 1,244.56, the
    // customer total pdfHoldsTheValues looks for.
    r.addDataset(table(u"DSNotas"_s, {u"Id"_s, u"Cliente"_s, u"Fecha"_s, u"Total"_s},
                       {
                           {1, u"Abarrotes Luna"_s, u"2024-03-05 10:15:00"_s, money("150.00")},
                           {2, u"Abarrotes Luna"_s, u"2024-03-05 12:40:00"_s, money("80.50")},
                           {3, u"Taller Díaz"_s, u"2024-03-06 09:00:00"_s, money("1234.56")},
                           {4, u"Taller Díaz"_s, u"2024-03-07 17:30:00"_s, money("10.00")},
                           {5, u"Zapata e Hijos"_s, u"2024-03-08 11:11:00"_s, money("99.99")},
                       }));
    // Each note's lines add up to its Total: note 1 is 100.00 + 50.00 = 150.00, note 3 is 1000.00
    // + 200.00 + 34.56 = 1234.56, and note 5 is 59.99 + 40.00 = 99.99.
    r.addDataset(table(u"DSLineas"_s, {u"Saldo"_s, u"Producto"_s, u"Nombre"_s, u"Cantidad"_s, u"Importe"_s},
                       {
                           {1, u"FIL-001"_s, u"Filtro de aceite"_s, 2.0, money("100.00")},
                           {1, u"BUJ-014"_s, u"Bujía platino"_s, 1.0, money("50.00")},
                           {2, u"ANT-4L"_s, u"Anticongelante 4 L"_s, 1.0, money("80.50")},
                           {3, u"AMO-220"_s, u"Amortiguador delantero"_s, 2.0, money("1000.00")},
                           {3, u"BAL-77"_s, u"Balata trasera"_s, 1.0, money("200.00")},
                           {3, u"TOR-5"_s, u"Tornillo"_s, 10.0, money("34.56")},
                           {4, u"FUS-10"_s, u"Fusible 10 A"_s, 5.0, money("10.00")},
                           {5, u"FOC-H4"_s, u"Foco H4"_s, 1.0, money("59.99")},
                           {5, u"LIM-01"_s, u"Limpiaparabrisas"_s, 2.0, money("40.00")},
                       }));
}

// Label fixture for etiquetas.vtr: five products with padded codes and one shared price, plus a
// separate five-category dataset for the pie chart.
void fillEtiquetas(Report& r) {
    QList<QVariantList> rows;
    // arg(i, 3, 10, '0') pads the counter to three digits, so i = 1 gives code 7501000001 and i =
    // 5 gives 7501000005.
    for (int i = 1; i <= 5; ++i)
        rows.append({u"7501000%1"_s.arg(i, 3, 10, QChar(u'0')), u"Producto de prueba número %1"_s.arg(i),
                     money("19.90")});
    r.addDataset(table(u"DSEtiquetas"_s, {u"Codigo"_s, u"Nombre"_s, u"Precio1"_s}, rows));
    r.addDataset(table(u"FDGrafica"_s, {u"Categoria"_s, u"total"_s},
                       {{u"Renta"_s, 5000.0},
                        {u"Luz"_s, 800.0},
                        {u"Sueldos"_s, 12000.0},
                        {u"Papelería"_s, 150.0},
                        {u"Agua"_s, 200.0}}));
}

// Cash-sale ticket fixture for NotaPI.vtr: one company row, three ticket lines that repeat the
// sale's header fields, a customer dataset with no rows, and the amount written in words.
void fillNotaPI(Report& r) {
    r.setVariable(u"NomCliente"_s, u"Publico En General"_s);
    r.addDataset(table(
        u"DSDatosEmpresa"_s,
        {u"NombreEmpresa"_s, u"RazonSocial"_s, u"RFC"_s, u"Direccion1"_s, u"Direccion2"_s, u"Contacto1"_s},
        {{u"REFACCIONARIA EL PISTÓN"_s, u"Refacciones del Centro SA de CV"_s, u"RCE010101AB1"_s,
          u"Av. Juárez 123, Col. Centro"_s, u"Morelia, Michoacán, C.P. 58000"_s, u"443 312 0000"_s}}));
    const QStringList cols{u"saldo"_s,      u"fecha"_s,          u"NomUsuario"_s,   u"NomVendedor"_s,
                           u"producto"_s,   u"nombre"_s,         u"cantidad"_s,     u"precio"_s,
                           u"subtotal"_s,   u"TotalIVA"_s,       u"PagoEfectivo"_s, u"PagoTarjeta"_s,
                           u"PagoCheque"_s, u"EfectivoPagado"_s, u"Cambio"_s};
    // Builds one ticket row in the order of cols. Every row repeats sale number 42, its time, the
    // user and the payment fields; only product, name, quantity, price, subtotal and tax change
    // per line.
    auto line = [](const char* code, const QString& name, double qty, const char* price, const char* sub,
                   double iva) {
        // The payment fields agree with the lines: 170.00 + 182.00 + 80.50 = 432.50 paid in cash
        // out of 500.00 leaves 67.50 change, and card and cheque stay at zero.
        return QVariantList{42,
                            QDateTime(QDate(2024, 3, 5), QTime(13, 7)),
                            u"ANA LÓPEZ"_s,
                            QString(),
                            QString::fromLatin1(code),
                            name,
                            qty,
                            money(price),
                            money(sub),
                            iva,
                            money("432.50"),
                            money("0"),
                            money("0"),
                            money("500.00"),
                            money("67.50")};
    };
    // Quantity times price gives each subtotal: 2 × 85.00 = 170.00, 4 × 45.50 = 182.00 and 1 ×
    // 80.50 = 80.50. The tax values add up to 23.45 + 25.10 + 11.10 = 59.65.
    r.addDataset(table(u"DSQTicket"_s, cols,
                       {line("FIL-001", u"FILTRO DE ACEITE CHEVROLET CHEVY 1.6L 1994-2012 MARCA GONHER"_s, 2,
                             "85.00", "170.00", 23.45),
                        line("BUJ-014", u"BUJÍA PLATINO"_s, 4, "45.50", "182.00", 25.10),
                        line("ANT-4L", u"ANTICONGELANTE 4 LITROS"_s, 1, "80.50", "80.50", 11.10)}));
    // The customer dataset exists but has no rows, so the golden dump records how the note lays
    // out with nothing in it.
    r.addDataset(table(u"DSQClientes"_s, {u"Nombre"_s, u"RFC"_s}, {}));
    r.addDataset(table(u"DSConLetra"_s, {u"conletra"_s},
                       {{u"$432.50(CUATROCIENTOS TREINTA Y DOS PESOS 50/100 M.N.)"_s}}));
}

using Filler = void (*)(Report&);

// A 20 × 4 text box holding the given text; callers change its width, height or flags as each case
// needs.
ReportObject textObject(const QString& text) {
    ReportObject o;
    o.width = 20;
    o.height = 4;
    o.text = text;
    return o;
}

// Compares two multi-line texts line by line and fails at the first differing line, numbered from
// 1 and showing both versions, which reads far better than one huge string diff. When one text is
// a prefix of the other, only the final size comparison fails.
void compareLines(const QString& actual, const QString& expected) {
    const QStringList a = actual.split(u'\n');
    const QStringList e = expected.split(u'\n');
    for (qsizetype i = 0; i < qMin(a.size(), e.size()); ++i)
        if (a[i] != e[i])
            QFAIL(
                qPrintable(u"line %1 differs:\n  got:      %2\n  expected: %3"_s.arg(i + 1).arg(a[i], e[i])));
    QCOMPARE(a.size(), e.size());
}

// Runs an external tool and returns its standard output decoded as UTF-8. If the tool cannot start
// or runs past 30 seconds, the result is empty, so the caller's content checks fail instead of
// hanging.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QtTest runs the private slots in the order they are declared, and each _data slot feeds the test
// slot with the same name wherever that slot is declared.
class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void templatesRoundTrip_data();
    void templatesRoundTrip();
    void goldenDumps_data();
    void goldenDumps();
    void formats_data();
    void formats();
    void namesIgnoreCase();
    void missingTemplateGivesEmptyReport();
    void templateFileNameIgnoresCase();
    void deeplyNestedTemplateIsUnreadable_data();
    void deeplyNestedTemplateIsUnreadable();
    void rowLimitAndEmptyData();
    void textsFitFixedBoxes_data();
    void zoomedOutKeepsTheLastLine();
    void textsFitFixedBoxes();
    void pagesCountedBeforeLayingOut();
    void groupHeadersRepeatOnNewPages();
    void wordsBreakBetweenWords_data();
    void wordsBreakBetweenWords();
    void longReportsAskFirst();
    void templateNamesItsDatasets();
    void sqlDatasets();
    void pdfHoldsTheValues();
    void pdfTextWithoutLigatures();
    void symbolsDecode_data();
    void symbolsDecode();
    void printing_data();
    void printing();
    void noPrinterToFallBackOn();
    void saveWritesOverItsFile();
    void previewPages();
    void previewOpensShowingAWholePageWidth_data();
    void previewOpensShowingAWholePageWidth();
    void closingAPreviewBringsBackTheWindowInFront_data();
    void closingAPreviewBringsBackTheWindowInFront();

private:
    // Temporary home for the whole run, deleted with the test object; initTestCase exports it as
    // VORLIM_HOME, and later cases write Reportes, PDFs, CSV and images under it.
    QTemporaryDir m_home;
};

void TestReport::initTestCase() {
    // A failing initTestCase skips every other case, so without a usable home nothing else runs.
    QVERIFY(m_home.isValid());
    qputenv("VORLIM_HOME", m_home.path().toUtf8());
    // The expected texts use Mexican Spanish month names and $1,234.57-style grouping, so the
    // default locale is fixed before any value is formatted.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    // Layout must not depend on the fonts this machine happens to have.
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        QVERIFY(QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/"_s +
                                                  QString::fromLatin1(f)) >= 0);
}

// One row per .vtr file in the shipped templates directory and in the fixtures directory, named
// after the file, so each new template becomes a new case.
void TestReport::templatesRoundTrip_data() {
    QTest::addColumn<QString>("path");
    const QString shipped = sourceDir() + u"/templates"_s;
    for (const QString& f : QDir(shipped).entryList({u"*.vtr"_s}))
        QTest::newRow(qPrintable(f)) << shipped + u'/' + f;
    for (const QString& f : QDir(dataFile({})).entryList({u"*.vtr"_s}))
        QTest::newRow(qPrintable(f)) << dataFile(f);
}

// Reads a template, writes it back with toXml and requires the output to match the file line for
// line. It then reparses that output and requires an equal Template, so reading and writing lose
// nothing in either direction.
void TestReport::templatesRoundTrip() {
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QString error;
    const auto t = Template::fromXml(bytes, &error);
    QVERIFY2(t, qPrintable(error));
    QVERIFY(!t->bands.isEmpty());
    // With VORLIM_UPDATE_GOLDEN set, the template is saved back through saveTemplateFile; the
    // comparison below still uses the bytes read before that save.
    if (qEnvironmentVariableIsSet("VORLIM_UPDATE_GOLDEN"))
        QVERIFY(saveTemplateFile(*t, path));
    compareLines(QString::fromUtf8(t->toXml()), QString::fromUtf8(bytes));
    QCOMPARE(*Template::fromXml(t->toXml()), *t);
}

// Each row pairs a template with the golden dump it must produce and the filler that supplies its
// data. QTest columns need a registered metatype, so the function pointer travels as void* and
// goldenDumps casts it back to Filler.
void TestReport::goldenDumps_data() {
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<void*>("filler");
    QTest::newRow("master-detail with groups and page breaks")
        << dataFile(u"ventas.vtr"_s) << u"ventas.txt"_s << reinterpret_cast<void*>(&fillVentas);
    QTest::newRow("label columns, barcodes and pie chart")
        << dataFile(u"etiquetas.vtr"_s) << u"etiquetas.txt"_s << reinterpret_cast<void*>(&fillEtiquetas);
    QTest::newRow("cash-sale note on a roll") << sourceDir() + u"/templates/NotaPI.vtr"_s << u"NotaPI.txt"_s
                                              << reinterpret_cast<void*>(&fillNotaPI);
}

void TestReport::goldenDumps() {
    QFETCH(QString, templatePath);
    QFETCH(QString, golden);
    QFETCH(void*, filler);
    Report r;
    QVERIFY(r.loadFromFile(templatePath));
    reinterpret_cast<Filler>(filler)(r);
    // prepare() must come after the filler: it lays pages out from whatever variables and datasets
    // the report holds at that moment.
    r.prepare();
    const QString text = r.toText();
    // With VORLIM_UPDATE_GOLDEN set, the new dump overwrites the golden file before it is read
    // back, so in that run the comparison accepts whatever was laid out.
    if (qEnvironmentVariableIsSet("VORLIM_UPDATE_GOLDEN")) {
        QFile out(dataFile(golden));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QFile f(dataFile(golden));
    QVERIFY(f.open(QIODevice::ReadOnly));
    compareLines(text, QString::fromUtf8(f.readAll()));
}

void TestReport::formats_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money as currency") << money("1234.565") << u"currency"_s << u"$1,234.57"_s;
    QTest::newRow("negative currency") << money("-67.5") << u"currency"_s << u"-$67.50"_s;
    QTest::newRow("double as currency") << QVariant(2.675) << u"currency"_s << u"$2.68"_s;
    QTest::newRow("text as currency") << QVariant(u"1500"_s) << u"currency"_s << u"$1,500.00"_s;
    QTest::newRow("number, decimal rounding") << QVariant(1234567.125) << u"number:2"_s << u"1,234,567.13"_s;
    QTest::newRow("number, no decimals") << QVariant(3) << u"number:0"_s << u"3"_s;
    QTest::newRow("money as plain text") << money("432.5") << QString() << u"432.50"_s;
    QTest::newRow("long Spanish month")
        << QVariant(QDate(2024, 3, 5)) << u"date:dd/MMMM/yyyy"_s << u"05/marzo/2024"_s;
    QTest::newRow("stored date text") << QVariant(u"2020-11-01 18:30:00"_s)
                                      << u"date:d 'de' MMMM yyyy HH:mm"_s << u"1 de noviembre 2020 18:30"_s;
    QTest::newRow("plain date") << QVariant(QDate(2024, 12, 31)) << QString() << u"31/12/2024"_s;
    QTest::newRow("null stays empty") << QVariant() << u"currency"_s << QString();
    QTest::newRow("not a date") << QVariant(u"abc"_s) << u"date:dd/MM/yyyy"_s << u"abc"_s;
}

void TestReport::formats() {
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The format is a kind, optionally followed by a colon and an argument, as in number:2 or
    // date:pattern; an empty format gives the plain form, such as 432.50 or 31/12/2024.
    QCOMPARE(formatValue(value, format), expected);
}

// Dataset, field and variable names match without regard to case: the lowercase band dataset finds
// DSQTicket, the uppercase field finds Nombre, and both spellings of the variable find the value
// set as NOMUSUARIO. Page# and TotalPages# resolve to 1/1.
void TestReport::namesIgnoreCase() {
    Template t;
    // Several cases here set a zero page height, and each of them expects all its output on one
    // page.
    t.page.height = 0;
    Band b;
    b.type = BandType::Data;
    b.dataset = u"dsqticket"_s;
    b.height = 5;
    ReportObject o;
    o.width = 50;
    o.height = 5;
    o.text = u"[DSQTICKET.\"NOMBRE\"]|[NomUsuario]|[nomusuario]|[Page#]/[TotalPages#]"_s;
    b.objects.append(o);
    t.bands.append(b);

    Report r;
    // layout() gives a writable reference, so assigning a Template replaces the layout without
    // reading any file.
    r.layout() = t;
    r.setVariable(u"NOMUSUARIO"_s, u"Ana"_s);
    r.addDataset(table(u"DSQTicket"_s, {u"Nombre"_s}, {{u"Filtro"_s}}));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QCOMPARE(r.prepared().pages[0].objects[0].text, u"Filtro|Ana|Ana|1/1"_s);

    // A later variable of the same name in other case replaces the first.
    r.setVariable(u"nomUsuario"_s, u"Beto"_s);
    // Preparing again rebuilds the pages from the current variables and replaces the earlier
    // pages.
    r.prepare();
    QCOMPARE(r.prepared().pages[0].objects[0].text, u"Filtro|Beto|Beto|1/1"_s);
}

// A template that does not exist leaves an empty report that still takes data. It prepares to zero
// pages and empty text, printing it succeeds without handing any job to the printers, and saving
// fails with a reason because there is no file name. The case-insensitive lookup at the end reads
// the value fillVentas set, so the failed load cleared no variables.
void TestReport::missingTemplateGivesEmptyReport() {
    vt::test::FakePrinters printers({u"Caja"_s}, u"Caja"_s);
    Report r;
    r.setVariable(u"usuario"_s, u"Ana"_s);
    QVERIFY(!r.loadFromFile(m_home.filePath(u"Reportes/NoExiste.vtr"_s)));
    QVERIFY(r.fileName().isEmpty());
    fillVentas(r);
    r.prepare();
    QCOMPARE(r.pageCount(), 0);
    QCOMPARE(r.toText(), QString());
    QVERIFY(r.print(1, &printers));
    QVERIFY(printers.jobs.isEmpty());
    QString error;
    QVERIFY(!r.save(&error));
    QVERIFY(!error.isEmpty());
    // Variables set before the load stay.
    QCOMPARE(r.variable(u"USUARIO"_s).toString(), u"ANA LÓPEZ"_s);
}

// Eight nested bands is as deep as real templates go; a hundred thousand must be refused with a
// warning instead of being read.
void TestReport::deeplyNestedTemplateIsUnreadable_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readable");
    QTest::newRow("nested as reports need") << 8 << true;
    QTest::newRow("100,000 bands deep") << 100000 << false;
}

void TestReport::deeplyNestedTemplateIsUnreadable() {
    QFETCH(int, depth);
    QFETCH(bool, readable);
    // Builds the XML by hand: depth opening band tags, then the same number of closing tags, all
    // inside one report with a 210 × 297 page.
    QByteArray xml = "<report name=\"Hondo\"><page width=\"210\" height=\"297\"/>";
    for (int i = 0; i < depth; ++i)
        xml += "<band type=\"data\" height=\"1\">";
    for (int i = 0; i < depth; ++i)
        xml += "</band>";
    xml += "</report>";
    QVERIFY(QDir().mkpath(m_home.filePath(u"Reportes"_s)));
    QFile f(m_home.filePath(u"Reportes/Hondo.vtr"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    Report r;
    // ignoreMessage also fails the case if the warning never arrives, so the unreadable row checks
    // that the warning is given.
    if (!readable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"template not read, the report is empty"_s));
    QCOMPARE(r.loadFromFile(f.fileName()), readable);
    r.prepare();
    // A refused template leaves the same empty report as a missing one: no pages and no text.
    if (!readable) {
        QCOMPARE(r.pageCount(), 0);
        QCOMPARE(r.toText(), QString());
    }
}

// The file is copied under one spelling and loaded under another. Loading must find it and record
// the name as it is on disk, so the lookup also works on a case-sensitive file system.
void TestReport::templateFileNameIgnoresCase() {
    QVERIFY(QDir().mkpath(m_home.filePath(u"Reportes"_s)));
    QVERIFY(QFile::copy(dataFile(u"ventas.vtr"_s), m_home.filePath(u"Reportes/CFDi33.vtr"_s)));
    Report r;
    QVERIFY(r.loadFromFile(m_home.filePath(u"Reportes/CFDI33.vtr"_s)));
    QCOMPARE(QFileInfo(r.fileName()).fileName(), u"CFDi33.vtr"_s);
    // VentasPrueba is the name stored inside ventas.vtr, which shows that the copied template is
    // the one that was read.
    QCOMPARE(r.layout().name, u"VentasPrueba"_s);
}

// Single-line boxes are 30 × 4 mm and wrapped ones 50 × 8 mm, all at 8 pt in an 8 mm title band;
// the last two columns give the expected outcome.
void TestReport::textsFitFixedBoxes_data() {
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("canGrow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smaller"); // set smaller than designed
    QTest::addColumn<bool>("fits");    // whole in its box afterwards
    const QString code = u"FRE-BD4471-CE-2X9QMR"_s;
    const QString description = u"AMORTIGUADOR DELANTERO DERECHO MONROE GAS-MATIC II PARA CHEVROLET "
                                u"SILVERADO 1500 4X4 CABINA DOBLE 1999-2006"_s;
    QTest::newRow("a short line stays as designed") << false << false << u"BAL-1"_s << false << true;
    // Growth alone does not stop shrinking: this unwrapped text sits on a growing band and is
    // still set smaller. Only a wrapped text on a growing band keeps its size.
    QTest::newRow("a long code shrinks into its box") << false << true << code << true << true;
    QTest::newRow("no smaller than 60 %, then cut") << false << false << description << true << false;
    QTest::newRow("wrapped, fixed band: shrinks") << true << false << description << true << true;
    QTest::newRow("wrapped, growing band: grows") << true << true << description << false << true;
}

// A text whose box cannot grow is set smaller until it fits, within a limit;
// one that can grow keeps its size and its band grows.
void TestReport::textsFitFixedBoxes() {
    QFETCH(bool, wordWrap);
    QFETCH(bool, canGrow);
    QFETCH(QString, text);
    QFETCH(bool, smaller);
    QFETCH(bool, fits);
    Template t;
    t.page.height = 0;
    Band b;
    b.type = BandType::ReportTitle;
    b.height = 8;
    b.canGrow = canGrow;
    ReportObject o;
    o.width = wordWrap ? 50 : 30;
    o.height = wordWrap ? 8 : 4;
    o.wordWrap = wordWrap;
    o.fontSize = 8;
    o.text = text;
    b.objects.append(o);
    t.bands.append(b);
    Report r;
    r.layout() = t;
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    const PreparedObject p = r.prepared().pages.at(0).objects.at(0);
    // The font never drops below 60 % of its designed size, 8 × 0.6 = 4.8 pt; the 0.001 absorbs
    // floating-point error.
    QCOMPARE(p.font.pointSizeF() < 8, smaller);
    QVERIFY(p.font.pointSizeF() >= 8 * 0.6 - 0.001);
    // Unless a wrapped text sits on a growing band, the prepared box keeps its designed height.
    if (!(canGrow && wordWrap))
        QCOMPARE(p.rect.height(), o.height);
    bool cabe = true;
    // Font metrics differ from device to device, so the text is measured both at screen and at
    // printer resolution. dpi / 0.0254 converts to the dots per metre QImage takes (96 dpi gives
    // 3780), and dpi / 25.4 is pixels per millimetre (96 / 25.4 ≈ 3.78).
    for (double dpi : {96.0, 1200.0}) {
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        const double px = dpi / 25.4;
        const QRectF box(0, 0, p.rect.width() * px, p.rect.height() * px);
        const QRectF need = textBoundingRect(p, box, &device);
        // Allows 0.01 mm of slack in each direction, converted to pixels at the current
        // resolution.
        cabe = cabe && need.width() <= box.width() + 0.01 * px && need.height() <= box.height() + 0.01 * px;
    }
    QCOMPARE(cabe, fits);
}

// A wrapped text keeps its last line however small the page is shown: the
// preview zoomed out draws what the screen lays out, made smaller.
void TestReport::zoomedOutKeepsTheLastLine() {
    // Every combination of three texts, four widths, four point sizes and five low resolutions is
    // checked: 240 page images in all.
    const QStringList texts{u"Total de la venta del día $416.85"_s,
                            u"Pago con tarjeta de crédito bancaria, folio 12345, $1,416.85"_s,
                            u"Devolución de la nota 9981 por producto dañado $416.85"_s};
    int cortes = 0;
    QStringList casos;
    for (const QString& text : texts)
        for (double width : {18.0, 22.0, 27.0, 33.0})
            for (int size : {7, 8, 9, 10}) {
                Template t;
                t.page.height = 0;
                Band b;
                b.type = BandType::ReportTitle;
                b.height = 4;
                b.canGrow = true;
                ReportObject o;
                o.x = 5;
                o.y = 2;
                o.width = width;
                o.height = 4;
                o.wordWrap = true;
                o.fontSize = size;
                o.text = text;
                b.objects.append(o);
                t.bands.append(b);
                Report r;
                r.layout() = t;
                r.prepare();
                const PreparedObject p = r.prepared().pages.at(0).objects.at(0);
                for (double dpi : {40.0, 48.0, 60.0, 72.0, 84.0}) {
                    const QImage small = r.pageImage(0, dpi);
                    // The reference is the page drawn at 96 dpi and scaled smoothly down to the
                    // small image's size; the small image is drawn directly at the low resolution.
                    const QImage ref = r.pageImage(0, 96).scaled(small.size(), Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
                    // Ink in the lowest line's place: the bottom fifth of the text's box.
                    const double px = dpi / 25.4;
                    // For a box 4 mm tall at 40 dpi, px ≈ 1.57, so the strip is 0.8 mm, about 1.3
                    // pixels; toAlignedRect rounds it out to whole pixels, and the intersection
                    // keeps the pixel loop inside the image.
                    const QRect box = QRectF(p.rect.x() * px, (p.rect.bottom() - p.rect.height() / 5) * px,
                                             p.rect.width() * px, p.rect.height() / 5 * px)
                                          .toAlignedRect()
                                          .intersected(small.rect());
                    // Counts the pixels darker than gray level 160 inside the strip.
                    auto tinta = [&box](const QImage& img) {
                        int n = 0;
                        for (int y = box.top(); y <= box.bottom(); ++y)
                            for (int x = box.left(); x <= box.right(); ++x)
                                n += qGray(img.pixel(x, y)) < 160;
                        return n;
                    };
                    // A case counts as cut when the reference has real ink there (more than three
                    // pixels) but the directly drawn image has less than a quarter of it. Cases
                    // are collected so that a failure lists every one.
                    if (tinta(ref) > 3 && tinta(small) * 4 < tinta(ref)) {
                        ++cortes;
                        casos << u"%1 | %2 mm | %3 pt | %4 dpi"_s.arg(text).arg(width).arg(size).arg(dpi);
                    }
                }
            }
    QVERIFY2(cortes == 0, qPrintable(casos.join(u'\n')));
}

// A data band stops after rowLimit rows, and its header, a child band, prints only when the
// dataset has rows, unless printIfEmpty is set.
void TestReport::rowLimitAndEmptyData() {
    Template t;
    t.page.height = 0;
    Band data;
    data.dataset = u"DS"_s;
    data.height = 4;
    data.rowLimit = 2;
    data.objects.append(textObject(u"[DS.\"n\"]"_s));
    Band header;
    header.type = BandType::DataHeader;
    header.height = 4;
    header.objects.append(textObject(u"Encabezado"_s));
    data.bands.append(header);
    t.bands.append(data);

    auto texts = [](const Report& r) {
        QStringList out;
        for (const auto& p : r.prepared().pages)
            for (const auto& o : p.objects)
                out.append(o.text);
        return out;
    };
    Report r;
    r.layout() = t;
    r.addDataset(table(u"DS"_s, {u"n"_s}, {{1}, {2}, {3}}));
    r.prepare();
    // Three rows with a limit of two give the header, then 1 and 2.
    QCOMPARE(texts(r), (QStringList{u"Encabezado"_s, u"1"_s, u"2"_s}));

    // A dataset added under a name already in use replaces the earlier one, as the next results
    // show.
    r.addDataset(table(u"DS"_s, {u"n"_s}, {}));
    r.prepare();
    QCOMPARE(texts(r), QStringList());
    r.layout().bands[0].printIfEmpty = true;
    r.prepare();
    QCOMPARE(texts(r), QStringList{u"Encabezado"_s});

    // The CSV export writes the first data band: its header, then its rows.
    r.addDataset(table(u"DS"_s, {u"n"_s}, {{u"Filtro, \"grande\""_s}, {u"Bujía"_s}}));
    r.prepare();
    const QString csv = m_home.filePath(u"filas.csv"_s);
    QVERIFY(r.exportCsv(csv));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and ends each row with CR LF; a field holding
    // a comma is quoted and its inner quotes are doubled.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                     "Encabezado\r\n\"Filtro, \"\"grande\"\"\"\r\nBuj\xC3\xAD"
                                     "a\r\n"));
}

namespace {

// A4 pages: a title, page header and footer, families as groups with a footer,
// products as rows; `grows` makes the product's text wrap on a growing band.
Template listTemplate(bool grows) {
    Template t;
    Band title;
    title.type = BandType::ReportTitle;
    title.height = 20;
    title.objects.append(textObject(u"Listado"_s));
    Band header;
    header.type = BandType::PageHeader;
    header.height = 8;
    header.objects.append(textObject(u"Página [Page#] de [TotalPages#]"_s));
    Band footer;
    footer.type = BandType::PageFooter;
    footer.height = 6;
    // The data band goes last in bands; groupHeadersRepeatOnNewPages reaches it with bands.last().
    Band data;
    data.dataset = u"DS"_s;
    data.height = 5;
    data.canGrow = grows;
    ReportObject product = textObject(u"[DS.\"producto\"]"_s);
    product.wordWrap = true;
    data.objects.append(product);
    Band group;
    group.type = BandType::GroupHeader;
    group.name = u"Familia"_s;
    group.height = 9;
    // The group is keyed by the familia field, and its footer refers back to it by the group's
    // name, not by position.
    group.condition = u"[DS.\"familia\"]"_s;
    group.objects.append(textObject(u"[DS.\"familia\"]"_s));
    Band groupFooter;
    groupFooter.type = BandType::GroupFooter;
    groupFooter.group = u"Familia"_s;
    groupFooter.height = 7;
    groupFooter.objects.append(textObject(u"[COUNT(<DS>)]"_s));
    // The group header and footer hang under the data band as child bands, in that order, so
    // data.bands[0] is the group header.
    data.bands = {group, groupFooter};
    t.bands = {title, header, footer, data};
    return t;
}

// Rows count from 0 and each run of 37 shares a family: i / 37 puts rows 0–36 in Familia 0 and
// rows 37–73 in Familia 1. So 120 rows make four families, the last one with nine rows.
std::shared_ptr<TableDataset> products(int rows) {
    auto ds = table(u"DS"_s, {u"familia"_s, u"producto"_s}, {});
    for (int i = 0; i < rows; ++i)
        ds->addRow(
            {u"Familia %1"_s.arg(i / 37), u"Balata delantera cerámica para modelo %1 de lujo"_s.arg(i)});
    return ds;
}

} // namespace

// A group's header marked to repeat starts every page its group goes on over,
// with the group's values and after the data header that repeats; one not
// marked prints once; a page that starts a new group prints its header once.
void TestReport::groupHeadersRepeatOnNewPages() {
    // Lays out the same 120-row list twice, first with the group header not repeating and then
    // repeating; both times a Producto data header marked to repeat comes first among the data
    // band's children.
    for (bool repeat : {false, true}) {
        Template t = listTemplate(false);
        Band& data = t.bands.last();
        data.bands[0].repeatOnEveryPage = repeat;
        Band titles;
        titles.type = BandType::DataHeader;
        titles.height = 6;
        titles.repeatOnEveryPage = true;
        titles.objects.append(textObject(u"Producto"_s));
        data.bands.prepend(titles);
        Report r;
        r.layout() = t;
        r.addDataset(products(120)); // families of 37 rows: each goes over a page break
        r.prepare();
        // At least three pages, so the loop below checks more than one continuation page.
        QVERIFY(r.pageCount() >= 3);
        for (qsizetype p = 1; p < r.prepared().pages.size(); ++p) {
            QStringList top; // the page's first texts after its page header
            for (const auto& o : r.prepared().pages[p].objects)
                top << o.text;
            // mid(1, 2) drops the page header's text and keeps the next two: the data header, then
            // the group header when it repeats.
            top = top.mid(1, 2);
            if (repeat)
                QVERIFY2(top.value(0) == u"Producto"_s && top.value(1).startsWith(u"Familia "_s),
                         qPrintable(u"page %1: "_s.arg(p + 1) + top.join(u" | "_s)));
            else
                QVERIFY2(top.value(0) == u"Producto"_s, qPrintable(top.join(u" | "_s)));
        }
        // Each family's header shows at least once, and with repeat never twice on a page.
        for (const auto& page : r.prepared().pages) {
            // A family header printed twice on one page would show up here as a duplicate text.
            QStringList seen;
            for (const auto& o : page.objects)
                if (o.text.startsWith(u"Familia "_s)) {
                    QVERIFY2(!seen.contains(o.text), qPrintable(o.text));
                    seen << o.text;
                }
        }
    }
}

// A wrapped text breaks between words: a word wider than its column is set
// smaller until it fits a line (never "VOLKSWAGE" over "N"), down to a limit
// past which it breaks inside rather than be cut.
void TestReport::wordsBreakBetweenWords_data() {
    // All four rows use a 19.3 mm column; whole says whether each word ends up no wider than the
    // column.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("make in a narrow column") << u"VOLKSWAGEN"_s << 19.3 << true;
    QTest::newRow("model of two words") << u"TRANSPORTER COMBI"_s << 19.3 << true;
    QTest::newRow("short words keep their size") << u"VW SEDAN"_s << 19.3 << true;
    QTest::newRow("too long even at the smallest size") << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s << 19.3 << false;
}

void TestReport::wordsBreakBetweenWords() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, whole);
    Template t;
    t.page.height = 0;
    Band data;
    data.dataset = u"DS"_s;
    data.height = 5;
    data.canGrow = true;
    ReportObject o = textObject(u"[DS.\"marca\"]"_s);
    o.width = width;
    o.height = 5;
    o.wordWrap = true;
    data.objects.append(o);
    t.bands.append(data);
    Report r;
    r.layout() = t;
    r.addDataset(table(u"DS"_s, {u"marca"_s}, {{text}}));
    r.prepare();
    const PreparedObject& p = r.prepared().pages.first().objects.first();
    QCOMPARE(p.text, text);
    // The designed size is the page's font size, because textObject leaves the object's size
    // unset. The short words need no shrinking, and the over-long text stays at full size because
    // even the smallest size would not fit it on a line.
    const bool shrunk = p.font.pointSizeF() < t.page.fontSize - 0.001;
    QCOMPARE(shrunk, whole && text != u"VW SEDAN"_s);
    // Every word of the text on a line of its own width, on the printer and the screen.
    for (double dpi : {96.0, 1200.0}) {
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QFontMetricsF fm(p.font, &device);
        for (const QString& word : text.split(u' '))
            QCOMPARE(fm.horizontalAdvance(word) / (dpi / 25.4) <= p.rect.width() + 0.001, whole);
    }
}

// The pages a report will lay out are counted before it is laid out: exactly
// when no band grows, at most the pages laid out when some do.
void TestReport::pagesCountedBeforeLayingOut() {
    // Row counts 0, 1, 36 and 37 sit around the 37-row family size, while 500 and 3000 make long
    // lists. Even an empty list must count at least one page when bands grow.
    for (bool grows : {false, true}) {
        for (int rows : {0, 1, 36, 37, 500, 3000}) {
            Report r;
            r.layout() = listTemplate(grows);
            r.addDataset(products(rows));
            const int counted = r.pagesToLayOut();
            QVERIFY(r.prepared().pages.isEmpty()); // counting laid nothing out
            r.prepare();
            if (grows)
                QVERIFY2(counted <= r.pageCount() && counted > 0,
                         qPrintable(u"%1 rows: %2 counted, %3 laid out"_s.arg(rows).arg(counted).arg(
                             r.pageCount())));
            else
                QCOMPARE(counted, r.pageCount());
        }
    }
    // The shipped golden reports count what they lay out.
    for (const auto& [name, fill] :
         {std::pair{u"ventas"_s, &fillVentas}, std::pair{u"etiquetas"_s, &fillEtiquetas}}) {
        // For the fixtures only the bound is required: at least one page, and no more than are
        // laid out.
        Report r;
        QVERIFY(r.loadFromFile(dataFile(name + u".vtr"_s)));
        fill(r);
        const int counted = r.pagesToLayOut();
        r.prepare();
        QVERIFY(counted >= 1 && counted <= r.pageCount());
    }
}

// A preview or print of more pages than longReportPages() says how many first;
// "No" lays nothing out, "Sí" lays the pages out; a short one asks nothing.
void TestReport::longReportsAskFirst() {
    // The threshold is shared, so the guard restores the old value however this case ends.
    const int before = ui::longReportPages();
    const auto restore = qScopeGuard([before] { ui::setLongReportPages(before); });
    vt::test::FakeDialogs dialogs; // an unexpected question fails the test
    ui::setLongReportPages(10);
    Report r;
    r.layout() = listTemplate(false);
    r.addDataset(products(1000)); // some 25 pages
    // With no growing bands the count is exact, so it is both the number the question quotes and
    // the number of pages laid out later.
    const int pages = r.pagesToLayOut();
    QVERIFY(pages > 10);
    dialogs.answerNo();
    // Answering No makes prepareReport return false with nothing laid out; pendingAnswers dropping
    // to zero shows that the question was actually asked.
    QVERIFY(!ui::prepareReport(r, nullptr));
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(r.pageCount(), 0);
    QCOMPARE(
        ui::longReportQuestion(pages),
        u"El reporte tendrá unas %1 páginas y puede tardar en prepararse. ¿Deseas continuar?"_s.arg(pages));
    dialogs.answerYes();
    QVERIFY(ui::prepareReport(r, nullptr));
    QCOMPARE(r.pageCount(), pages);
    // A count equal to the limit asks nothing; with no answer queued, a question here would fail
    // through FakeDialogs.
    ui::setLongReportPages(pages); // no more than the limit: no question
    QVERIFY(ui::prepareReport(r, nullptr));
    QCOMPARE(r.pageCount(), pages);
    // The shared default is a few hundred pages.
    QCOMPARE(before, 300);
}

// A screen reads a dataset only when its template prints it: names match whole
// and without regard to case, in bands, texts, conditions and charts.
void TestReport::templateNamesItsDatasets() {
    // CorteDeCaja.vtr is a shipped template; each rejected name differs from a real one by a
    // single letter added or removed, which rules out prefix and substring matching.
    Report r;
    QVERIFY(r.loadFromFile(sourceDir() + u"/templates/CorteDeCaja.vtr"_s));
    QVERIFY(r.namesDataset(u"DsTotalesPago"_s));
    QVERIFY(r.namesDataset(u"dscorte"_s));
    QVERIFY(!r.namesDataset(u"DSTotalesPagos"_s)); // DsTotalesPago is not it
    QVERIFY(!r.namesDataset(u"DSCort"_s));
    Report l;
    l.layout() = listTemplate(false);
    QVERIFY(l.namesDataset(u"ds"_s));
    QVERIFY(!l.namesDataset(u"Familia"_s)); // a group's name, not a dataset
}

// A named in-memory SQLite connection leaves the default connection alone. Two datasets read the
// same rows, one from an executed QSqlQuery and one from a QSqlQueryModel, and both must read them
// the same way.
void TestReport::sqlDatasets() {
    auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"report"_s);
    db.setDatabaseName(u":memory:"_s);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(u"create table t (Nombre text, Precio integer, Cantidad real)"_s));
    QVERIFY(q.exec(u"insert into t values ('Filtro', 1234500, 2), ('Bujía', 455000, 0.5)"_s));

    QVERIFY(q.exec(u"select * from t order by Precio"_s));
    // The last argument lists the columns to read as Money, spelt in a different case than in the
    // table; the stored integer 1234500 then reads as Money::fromUnits(1234500).
    const SqlDataset fromQuery(u"DSQ"_s, q, {u"precio"_s});
    QSqlQueryModel model;
    model.setQuery(u"select * from t order by Precio"_s, db);
    const SqlDataset fromModel(u"DSM"_s, &model, {u"PRECIO"_s});
    for (const Dataset* ds :
         {static_cast<const Dataset*>(&fromQuery), static_cast<const Dataset*>(&fromModel)}) {
        // Ordered by Precio, 455000 comes before 1234500, so row 0 is the product with quantity
        // 0.5 and row 1 holds 1234500. Column names match in any case, an unknown name gives -1,
        // and a row past the end gives an invalid QVariant.
        QCOMPARE(ds->rowCount(), 2);
        QCOMPARE(ds->value(0, ds->column(u"NOMBRE"_s)).toString(), u"Bujía"_s);
        QCOMPARE(ds->value(1, ds->column(u"precio"_s)).value<Money>(), Money::fromUnits(1234500));
        QCOMPARE(ds->value(0, ds->column(u"cantidad"_s)).toDouble(), 0.5);
        QCOMPARE(ds->column(u"NoExiste"_s), -1);
        QVERIFY(!ds->value(5, 0).isValid());
    }
    // finish() releases the active query so the connection can close.
    q.finish();
    db.close();
}

// Exports the multi-page sales report and reads it back with pdftotext in layout mode, which
// writes a form feed after each page, so the number of form feeds must equal the page count.
void TestReport::pdfHoldsTheValues() {
    Report r;
    QVERIFY(r.loadFromFile(dataFile(u"ventas.vtr"_s)));
    fillVentas(r);
    r.prepare();
    QVERIFY(r.pageCount() > 1);
    const QString pdf = m_home.filePath(u"ventas.pdf"_s);
    QString error;
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    const QString text = run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QCOMPARE(text.count(u'\f'), r.pageCount());
    // The grand total is 150.00 + 80.50 + 1234.56 + 10.00 + 99.99 = 1,575.05; the page footer must
    // show the real page count.
    for (const QString& expected :
         {u"Ventas del periodo"_s, u"05/marzo/2024"_s, u"Usuario: ANA LÓPEZ"_s, u"Cliente: Taller Díaz"_s,
          u"Total cliente: $1,244.56"_s, u"Total general: $1,575.05"_s, u"Amortiguador delantero"_s,
          u"Página 1 de %1"_s.arg(r.pageCount())})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
}

// A seal or a UUID copied from a PDF must be the document's own characters:
// "fi", "fl" and "ffi" are never set as one ligature glyph.
void TestReport::pdfTextWithoutLigatures() {
    // Mixes the letter pairs that fonts tend to join with base64-like text, the kind a seal
    // contains.
    const QString valores = u"fi fl ffi ff Offline 2fiXQ+flu/ffiA="_s;
    const QString vtr = m_home.filePath(u"ligaduras.vtr"_s);
    QFile f(vtr);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes the template by hand with the same text twice, once in the page's DejaVu Sans and
    // once in DejaVu Serif, so both fonts are checked.
    f.write(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\" name=\"Ligaduras\">\n"
            u"  <page width=\"190\" height=\"40\" leftMargin=\"5\" topMargin=\"5\" rightMargin=\"5\" "
            u"bottomMargin=\"5\" font=\"DejaVu Sans\" fontSize=\"8\"/>\n"
            u"  <band type=\"reportTitle\" name=\"Titulo\" height=\"12\">\n"
            u"    <text name=\"Sello\" x=\"0\" y=\"0\" width=\"180\" height=\"5\">"_s.toUtf8() +
            valores.toUtf8() +
            "</text>\n"
            "    <text name=\"SelloSerif\" x=\"0\" y=\"6\" width=\"180\" height=\"5\" "
            "font=\"DejaVu Serif\">" +
            valores.toUtf8() + "</text>\n  </band>\n</report>\n");
    f.close();
    Report r;
    QVERIFY(r.loadFromFile(vtr));
    r.prepare();
    const QString pdf = m_home.filePath(u"ligaduras.pdf"_s);
    QString error;
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    const QString text = run(u"pdftotext"_s, {pdf, u"-"_s});
    // Both copies must come back as the exact characters, and none of the ligature code points
    // U+FB00 to U+FB03 (ff, fi, fl, ffi) may appear.
    QCOMPARE(text.count(valores), 2);
    for (const QChar ligadura : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03)})
        QVERIFY2(!text.contains(ligadura), qPrintable(text));
}

// Each row gives what zbarimg prints: the symbol type, a colon and the data. For EAN-13 the twelve
// digits gain a check digit: with weights 1 and 3 alternating, 7 + 15 + 3 + 3 = 28, and 10 − 8 =
// 2.
void TestReport::symbolsDecode_data() {
    QTest::addColumn<ObjectKind>("kind");
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("code 128") << ObjectKind::Barcode << u"code128"_s << u"FIL-001/B"_s
                              << u"CODE-128:FIL-001/B"_s;
    QTest::newRow("code 39") << ObjectKind::Barcode << u"code39"_s << u"ABC123"_s << u"CODE-39:ABC123"_s;
    QTest::newRow("ean 13 adds its check digit")
        << ObjectKind::Barcode << u"ean13"_s << u"750100000001"_s << u"EAN-13:7501000000012"_s;
    const QString cfdi =
        u"?re=AAA010101AAA&rr=XAXX010101000&tt=116.000000&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF"_s;
    QTest::newRow("QR of an invoice") << ObjectKind::QrCode << QString() << cfdi << u"QR-Code:"_s + cfdi;
}

void TestReport::symbolsDecode() {
    QFETCH(ObjectKind, kind);
    QFETCH(QString, symbology);
    QFETCH(QString, value);
    QFETCH(QString, decoded);
    // A 120 × 80 mm page with one symbol in the title band: a square 50 mm box for QR and a wide
    // 90 × 30 mm box for barcodes. The value reaches the symbol through the codigo variable, just
    // as a field value would.
    Template t;
    t.page.width = 120;
    t.page.height = 80;
    Band title;
    title.type = BandType::ReportTitle;
    title.height = 60;
    ReportObject o;
    o.kind = kind;
    o.x = 5;
    o.y = 5;
    o.width = kind == ObjectKind::QrCode ? 50 : 90;
    o.height = kind == ObjectKind::QrCode ? 50 : 30;
    o.symbology = symbology;
    o.text = u"[codigo]"_s;
    title.objects.append(o);
    t.bands.append(title);

    Report r;
    r.layout() = t;
    r.setVariable(u"codigo"_s, value);
    r.prepare();
    const QString png = m_home.filePath(u"symbol.png"_s);
    // Drawn at 300 dpi and saved as PNG for zbarimg; -q suppresses its summary so only the decoded
    // line remains.
    QVERIFY(r.pageImage(0, 300).save(png));
    const QString out = run(u"zbarimg"_s, {u"-q"_s, png}).trimmed();
    QCOMPARE(out, decoded);
}

// FakePrinters installs Oficina and Caja 2, with Oficina as default. The rows check that a choice
// survives loading the template, that an unknown or differently cased name falls back to the
// default, and that an unknown name after a good one keeps the good one.
void TestReport::printing_data() {
    QTest::addColumn<QString>("first");  // selected before the load
    QTest::addColumn<QString>("second"); // selected after the load ("" none)
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("printedOn");
    QTest::newRow("installed printer") << u"Caja 2"_s << QString() << 3 << u"Caja 2"_s;
    QTest::newRow("unknown name keeps the default") << u"EPSON vieja"_s << QString() << 1 << u"Oficina"_s;
    QTest::newRow("unknown name keeps the printer in use")
        << u"Caja 2"_s << u"No instalada"_s << 2 << u"Caja 2"_s;
    QTest::newRow("names are exact") << u"caja 2"_s << QString() << 1 << u"Oficina"_s;
}

void TestReport::printing() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, copies);
    QFETCH(QString, printedOn);
    vt::test::FakePrinters printers({u"Oficina"_s, u"Caja 2"_s}, u"Oficina"_s);
    Report r;
    // Selecting before the load: reading the template afterwards must not undo the choice.
    r.selectPrinter(first, &printers);
    QVERIFY(r.loadFromFile(sourceDir() + u"/templates/NotaPI.vtr"_s));
    // Selecting a name that is not installed reports false.
    if (!second.isEmpty())
        QVERIFY(!r.selectPrinter(second, &printers));
    fillNotaPI(r);
    r.prepare();
    QVERIFY(r.print(copies, &printers));
    QCOMPARE(printers.jobs.size(), 1);
    QCOMPARE(printers.jobs[0].printer, printedOn);
    QCOMPARE(printers.jobs[0].copies, copies);
    // The note fills one page of its roll, and the job's text contains the ticket's TOTAL: label.
    QCOMPARE(printers.jobs[0].pages, 1);
    QVERIFY(printers.jobs[0].text.contains(u"TOTAL:"_s));

    // With the fake set to fail, print returns false and fills in the error.
    printers.fail = true;
    QString error;
    QVERIFY(!r.print(1, &printers, &error));
    QVERIFY(!error.isEmpty());
}

void TestReport::noPrinterToFallBackOn() {
    // A ticket printer that is not installed on a workstation without a default
    // printer: nothing is handed to a nameless printer, and the reason names it.
    vt::test::FakePrinters printers({u"Oficina"_s}, QString());
    Report r;
    QVERIFY(!r.selectPrinter(u"Caja 9"_s, &printers));
    QVERIFY(r.loadFromFile(sourceDir() + u"/templates/NotaPI.vtr"_s));
    fillNotaPI(r);
    r.prepare();
    QString error;
    QVERIFY(!r.print(1, &printers, &error));
    QVERIFY(printers.jobs.isEmpty());
    // The message quotes the requested printer name as given.
    QCOMPARE(error, u"La impresora \"Caja 9\" no está instalada y no hay una impresora predeterminada."_s);
}

// Copies the labels fixture into the home, edits the first band's second object and saves over the
// same file; loading it again must give an equal layout.
void TestReport::saveWritesOverItsFile() {
    const QString path = m_home.filePath(u"Reportes/Guardar.vtr"_s);
    QVERIFY(QDir().mkpath(m_home.filePath(u"Reportes"_s)));
    QVERIFY(QFile::copy(dataFile(u"etiquetas.vtr"_s), path));
    // The copy is made writable by its owner so that save can replace it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Report r;
    QVERIFY(r.loadFromFile(path));
    r.layout().bands[0].objects[1].text = u"[DSEtiquetas.\"CodigoOriginal\"]"_s;
    QVERIFY(r.save());
    Report again;
    QVERIFY(again.loadFromFile(path));
    QCOMPARE(again.layout(), r.layout());
}

// Drives the preview's navigation buttons by object name: next on the last page must stay there,
// and first returns to page 1.
void TestReport::previewPages() {
    Report r;
    QVERIFY(r.loadFromFile(dataFile(u"ventas.vtr"_s)));
    fillVentas(r);
    r.prepare();
    ui::ReportPreview preview(r);
    QCOMPARE(preview.pageCount(), r.pageCount());
    QCOMPARE(preview.pageText(), u"Página 1 de %1"_s.arg(r.pageCount()));
    preview.findChild<QToolButton*>(u"BtnUltima"_s)->click();
    QCOMPARE(preview.currentPage(), r.pageCount() - 1);
    preview.findChild<QToolButton*>(u"BtnSiguiente"_s)->click();
    QCOMPARE(preview.currentPage(), r.pageCount() - 1);
    preview.findChild<QToolButton*>(u"BtnPrimera"_s)->click();
    QCOMPARE(preview.pageText(), u"Página 1 de %1"_s.arg(r.pageCount()));
}

namespace {

// The main window of a test: an area with two screens (each with a box), the first
// one in front.
struct AreaDePantallas {
    QMainWindow main;
    // Created with new and handed to main as its central widget, after which main owns and deletes
    // it.
    QMdiArea* area = new QMdiArea;
    // pantallas[i] is the sub-window that holds cajas[i].
    QList<QMdiSubWindow*> pantallas;
    QList<QLineEdit*> cajas;
    AreaDePantallas() {
        main.setCentralWidget(area);
        main.resize(1000, 560);
        for (int i = 0; i < 2; ++i) {
            auto* w = new QWidget;
            auto* caja = new QLineEdit(w);
            (new QVBoxLayout(w))->addWidget(caja);
            pantallas << area->addSubWindow(w);
            cajas << caja;
            w->show();
        }
        main.show();
        // The first screen is made active with its box focused; the closing tests change this
        // state and expect to get it back.
        area->setActiveSubWindow(pantallas[0]);
        cajas[0]->setFocus();
    }
};

// The preview open now (a modal dialog's or a window's own).
ui::ReportPreview* vistaAbierta() {
    // Checks the visible top-level widgets in the order Qt lists them; a preview inside an MDI
    // area is found through findChild on the main window. Returns null when none is visible, which
    // medir's QVERIFY catches.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w) ? qobject_cast<ui::ReportPreview*>(w)
                                                              : w->findChild<ui::ReportPreview*>())
                return p;
    return nullptr;
}

} // namespace

// Three ways to open a preview: modally through showPreview, as an MDI child of the area, or as a
// separate window parented to the main one.
void TestReport::previewOpensShowingAWholePageWidth_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("modal") << u"modal"_s;
    QTest::newRow("child window of the area") << u"hija"_s;
    QTest::newRow("window of its own") << u"propia"_s;
}

// A preview takes the room it is given (the screen, or the main window's area) and
// shows a whole page width at once.
void TestReport::previewOpensShowingAWholePageWidth() {
    QFETCH(QString, como);
    Report r;
    QVERIFY(r.loadFromFile(dataFile(u"ventas.vtr"_s)));
    fillVentas(r);
    r.prepare();
    // The available geometry excludes taskbars and panels; a modal or own-window preview must
    // occupy exactly that rectangle.
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    AreaDePantallas a;
    QVERIFY(QTest::qWaitForWindowExposed(&a.main));

    QRect lugar, disponible;
    // Records where the preview's window sits and how much room it had: for an MDI child, the
    // sub-window's geometry against the area's viewport; otherwise, the frame geometry against the
    // screen. QVERIFY inside the lambda only leaves the lambda, hence the currentTestFailed check
    // after it.
    auto medir = [&](ui::ReportPreview* vista) {
        QVERIFY(vista);
        QTRY_VERIFY(vista->isVisible());
        QApplication::processEvents();
        QWidget* ventana = como == u"hija"_s ? static_cast<QWidget*>(vista->parentWidget()) : vista->window();
        lugar = como == u"hija"_s ? ventana->geometry() : ventana->frameGeometry();
        disponible = como == u"hija"_s ? a.area->viewport()->rect() : pantalla;
        const auto* pagina = vista->findChild<QLabel*>(u"PaginaPrevia"_s);
        const auto* scroll = vista->findChild<QScrollArea*>();
        QVERIFY2(pagina->width() <= scroll->viewport()->width(),
                 qPrintable(u"page %1 px in %2 px"_s.arg(pagina->width()).arg(scroll->viewport()->width())));
        // From the top of the first page.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // The whole width, and not in miniature.
        QVERIFY2(vista->zoom() >= 0.5 && vista->zoom() <= 1.0, qPrintable(QString::number(vista->zoom())));
    };
    if (como == u"modal"_s) {
        // showPreview blocks in the dialog's own event loop, so the measurement is queued to run
        // inside that loop and then rejects the dialog, which lets showPreview return.
        QTimer::singleShot(0, [&] {
            medir(vistaAbierta());
            if (auto* d = qobject_cast<QDialog*>(vistaAbierta() ? vistaAbierta()->window() : nullptr))
                d->reject();
        });
        ui::showPreview(r, &a.main);
    } else {
        // The MDI child gets no parent here because addSubWindow provides one; the own-window case
        // keeps the main window as parent and becomes top-level through the Window flag.
        auto* vista = new ui::ReportPreview(r, como == u"hija"_s ? nullptr : &a.main);
        vista->setAttribute(Qt::WA_DeleteOnClose);
        if (como == u"hija"_s) {
            a.area->addSubWindow(vista)->show();
        } else {
            vista->setWindowFlag(Qt::Window);
        }
        vista->show();
        medir(vista);
        if (QTest::currentTestFailed())
            return;
        vista->close();
    }
    // Compared only after the preview has closed; medir filled both rectangles while it was open.
    QCOMPARE(lugar, disponible);
}

// The modal row opens the preview from a dialog in front of the main window; the two child rows
// open it from the first or the second screen.
void TestReport::closingAPreviewBringsBackTheWindowInFront_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("modal, opened for another window") << u"modal"_s;
    QTest::newRow("child window of the area, the first") << u"hija"_s;
    QTest::newRow("child window of the area, the second") << u"hija2"_s;
}

void TestReport::closingAPreviewBringsBackTheWindowInFront() {
    QFETCH(QString, como);
    Report r;
    QVERIFY(r.loadFromFile(dataFile(u"ventas.vtr"_s)));
    fillVentas(r);
    r.prepare();
    AreaDePantallas a;
    QVERIFY(QTest::qWaitForWindowActive(&a.main));
    if (como == u"modal"_s) {
        // A dialog in front of the main window prints for the main window (as the
        // sale reprint does): closing the preview goes back to the dialog.
        QDialog enFrente(&a.main);
        auto* caja = new QLineEdit(&enFrente);
        enFrente.show();
        enFrente.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &enFrente);
        caja->setFocus();
        // Queued to run inside showPreview's loop: it waits for the preview to appear, then closes
        // its window.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(vistaAbierta());
            vistaAbierta()->window()->close();
        });
        ui::showPreview(r, &a.main);
        // Activation and focus must return to the dialog and its box, not to the main window the
        // preview was opened for.
        QTRY_COMPARE(QApplication::activeWindow(), &enFrente);
        QTRY_COMPARE(QApplication::focusWidget(), caja);
    } else {
        // The user moved from one screen to the other and prints from the second.
        const int abridora = como == u"hija"_s ? 0 : 1;
        // Activating the other screen first and then the opener makes the opener the last screen
        // used before the preview opens.
        a.area->setActiveSubWindow(a.pantallas[1 - abridora]);
        a.area->setActiveSubWindow(a.pantallas[abridora]);
        a.cajas[abridora]->setFocus();
        auto* vista = new ui::ReportPreview(r);
        vista->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* marco = a.area->addSubWindow(vista);
        // The preview and its sub-window both delete themselves on close, so closing leaves
        // nothing extra in the area.
        marco->setAttribute(Qt::WA_DeleteOnClose);
        marco->show();
        QTRY_COMPARE(a.area->activeSubWindow(), marco);
        marco->close();
        // A short wait lets the close and reactivation events run before the active sub-window is
        // read.
        QTest::qWait(50);
        QCOMPARE(a.area->activeSubWindow(), a.pantallas[abridora]);
        QTRY_COMPARE(QApplication::focusWidget(), a.cajas[abridora]);
    }
}

// QTEST_MAIN builds the application object these widget cases need and runs the slots; the
// included moc file supplies TestReport's meta-object.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
