/*
 * Runs data-driven tests of PricingModel, the grid linking cost, cost without tax, price, price
 * with tax and margin across five levels. Each row of rules_data is a semicolon-separated script.
 * rules builds a fresh model per row and replays the script step by step: setters, box entries,
 * typed text, and checks of displayed text. boxOf turns box names such as "precio2" into a box and
 * level for the steps that address a box.
 */
#include "inventory/pricing_model.h"

#include <QTest>

using inventory::PricingModel;
using Box = PricingModel::Box;

// Each case is a script of steps on one pricing grid, tax 16 unless set:
//   iva=N  exento=0|1  margins=a,b,c,d,e  enter:box[n]  type:box[n]=text  expect:box[n]=text
// Boxes: costo, sin (cost without tax), precio, civa (price with tax), pct.
class TestPricing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
};

namespace {

// Matches the name by prefix and reads any trailing digits as the level, so "civa3" gives
// {PrecioConIva, 3} and a bare "costo" gives level 1. A non-numeric suffix parses to level 0.
std::pair<Box, int> boxOf(const QString& name) {
    static const QList<std::pair<QString, Box>> names = {{QStringLiteral("costo"), Box::Costo},
                                                         {QStringLiteral("sin"), Box::CostoSinIva},
                                                         {QStringLiteral("precio"), Box::Precio},
                                                         {QStringLiteral("civa"), Box::PrecioConIva},
                                                         {QStringLiteral("pct"), Box::Porcentaje}};
    for (const auto& [n, b] : names)
        if (name.startsWith(n))
            return {b, name.size() > n.size() ? name.mid(n.size()).toInt() : 1};
    // Aborts the whole test run, so a misspelled box name in a script cannot pass silently.
    qFatal("unknown box %s", qPrintable(name));
}

// Common start for most rows. Cost 116 at tax 16 gives cost without tax 100, so level 1 at margin
// 30 prices at 130, or 150.8 with tax.
const QString kSetup = QStringLiteral("margins=30,25,20,15,10;enter:costo;type:costo=116;");

} // namespace

void TestPricing::rules_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("cost with tax gives cost without tax and five levels")
        << kSetup + u"expect:sin=100.0000;expect:precio1=130;expect:precio2=125;expect:precio3=120;"
                    u"expect:precio4=115;expect:precio5=110;expect:civa1=150.8000;expect:civa2=145.0000;"
                    u"expect:civa3=139.2000;expect:civa4=133.4000;expect:civa5=127.6000";
    QTest::newRow("price with tax gives price and margin")
        << kSetup + u"enter:civa1;type:civa1=174;expect:precio1=150;expect:pct1=50";
    QTest::newRow("exempt product: no tax anywhere")
        << u"exento=1;"_qs + kSetup + u"expect:sin=116.0000;expect:precio1=150.8;expect:civa1=150.8000"_qs;
    QTest::newRow("price typed while the cost is zero")
        << u"enter:costo;type:costo=0;enter:precio2;type:precio2=80;expect:pct2=0;expect:civa2=92.8000"_qs;
    QTest::newRow("emptied margin: price equals cost without tax")
        << kSetup + u"enter:pct3;type:pct3=;expect:precio3=100;expect:civa3=116.0000";
    QTest::newRow("emptied cost empties only the cost without tax")
        << kSetup + u"type:costo=;expect:sin=;expect:precio1=130;expect:civa1=150.8000";
    QTest::newRow("family after a margin box reprices every level")
        << kSetup + u"enter:pct1;margins=50,40,30,20,10;expect:precio1=150;expect:precio2=140;expect:civa5="
                    u"127.6000";
    QTest::newRow("family after a price box changes only the margins")
        << kSetup +
               u"enter:precio1;margins=50,40,30,20,10;expect:pct1=50;expect:precio1=130;expect:precio2=125";
    QTest::newRow("ticking no-tax recomputes nothing until a box is typed")
        << kSetup + u"exento=1;expect:civa1=150.8000;enter:precio1;type:precio1=130;expect:civa1=130.0000";
    QTest::newRow("cost without tax typed gives the cost")
        << u"margins=10,10,10,10,10;enter:sin;type:sin=200;expect:costo=232;expect:precio1=220;expect:civa1=255.2000"_qs;
    QTest::newRow("emptied cost without tax sets the cost to zero")
        << kSetup + u"enter:sin;type:sin=;expect:costo=0;expect:precio1=130";
    QTest::newRow("blank price with tax sets the price and margin to zero")
        << kSetup + u"enter:civa2;type:civa2=;expect:precio2=0;expect:pct2=0";
    QTest::newRow("half-cent margin rounds away from zero")
        << kSetup + u"enter:precio1;type:precio1=100.125;expect:pct1=0.13;"
                    u"type:precio1=99.875;expect:pct1=-0.13";
    QTest::newRow("half of the fourth decimal rounds away from zero")
        << u"exento=1;enter:costo;type:costo=2.00005;expect:sin=2.0001;"
           u"enter:precio1;type:precio1=10.00005;expect:civa1=10.0001"_qs;
    QTest::newRow("a level's own tax: 2.675 with tax 0 keeps four places")
        << u"iva=0;enter:civa1;type:civa1=2.67505;expect:precio1=2.6751"_qs;
    QTest::newRow("half-typed number changes nothing")
        << kSetup + u"enter:costo;type:costo=-;expect:sin=100.0000";
}

// Each step first checks the setter prefixes, then splits on the first colon into verb and
// argument. An unrecognised step fails the row.
void TestPricing::rules() {
    QFETCH(QString, script);
    // Uses the C locale so the scripts' '.' decimals and the expected strings parse and format the
    // same on any machine.
    PricingModel m(16, QLocale::c());
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QString verb = step.section(u':', 0, 0);
        // Everything after the first colon, so a typed value may itself contain colons. The '='
        // split below takes only the text after the first '='.
        const QString arg = step.section(u':', 1);
        if (step.startsWith(u"iva=")) {
            m.setIva(step.mid(4).toDouble());
        } else if (step.startsWith(u"exento=")) {
            // Any value not ending in '1' clears the exempt flag.
            m.setExento(step.endsWith(u'1'));
        } else if (step.startsWith(u"margins=")) {
            std::array<std::optional<double>, 5> margins;
            const QStringList parts = step.mid(8).split(u',');
            // The script must list exactly five margins. An empty entry parses as 0.
            for (int i = 0; i < 5; ++i)
                margins[i] = parts[i].toDouble();
            m.setMargins(margins);
        } else if (verb == u"enter") {
            m.enter(boxOf(arg).first);
        } else if (verb == u"type") {
            const auto [box, level] = boxOf(arg.section(u'=', 0, 0));
            // The text after '=' may be empty, which is how rows blank a box.
            m.setText(box, level, arg.section(u'=', 1));
        } else if (verb == u"expect") {
            const auto [box, level] = boxOf(arg.section(u'=', 0, 0));
            // Compares the displayed text exactly, so trailing zeros in the expectation matter
            // ("150.8000" versus "150.8"). QCOMPARE returns on mismatch, so later steps of the row
            // do not run.
            QCOMPARE(m.text(box, level), arg.section(u'=', 1));
        } else {
            QFAIL(qPrintable(step));
        }
    }
}

// No application object is created, so the model is exercised without an event loop.
QTEST_APPLESS_MAIN(TestPricing)
#include "tst_pricing.moc"
