/*
 * Tests vt::Money as an exact amount kept in whole units of one ten-thousandth: "12" gives 120000
 * units. The tests cover parsing with and without a locale, rounding half away from zero, decimal
 * rounding of doubles, products and percentages, exact sums, and currency text. Each `_data`
 * function fills rows that QTest runs through the test slot of the same name, which reads them by
 * QFETCH.
 */
#include "platform/money.h"

#include <QLocale>
#include <QTest>

using vt::Money;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void parseInTheLocale_data();
    void parseInTheLocale();
    void rounding_data();
    void rounding();
    void decimalRoundOfDoubles_data();
    void decimalRoundOfDoubles();
    void products_data();
    void products();
    void sumsAreExact();
    void currencyFormat();
};

void TestMoney::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    // Units are ten-thousandths: "12" gives 120000 and "12.34" gives 123400.
    QTest::newRow("whole") << "12" << true << qint64(120000);
    QTest::newRow("decimals") << "12.34" << true << qint64(123400);
    QTest::newRow("four places") << "0.0001" << true << qint64(1);
    // A 5 in the fifth decimal place rounds to one whole unit, and for negatives it rounds away
    // from zero, to -1.
    QTest::newRow("fifth place rounds up") << "0.00005" << true << qint64(1);
    QTest::newRow("negative fifth place rounds away") << "-0.00005" << true << qint64(-1);
    QTest::newRow("grouping and symbol") << "$1,234.50" << true << qint64(12345000);
    QTest::newRow("negative") << "-7.5" << true << qint64(-75000);
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("exponent refused") << "1e3" << false << qint64(0);
    QTest::newRow("huge exponent refused") << "1e308" << false << qint64(0);
    QTest::newRow("infinity") << "inf" << false << qint64(0);
    QTest::newRow("not a number") << "NaN" << false << qint64(0);
    // 9223372036854775807 units, the largest qint64, is 922337203685477.5807. One more unit is
    // refused rather than wrapped.
    QTest::newRow("largest amount") << "922337203685477.5807" << true << qint64(9223372036854775807);
    QTest::newRow("past the largest amount") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("forty digits") << "9999999999999999999999999999999999999999" << false << qint64(0);
    QTest::newRow("below the smallest amount") << "-922337203685477.5809" << false << qint64(0);
    // Without a locale the comma is only a group separator, in groups of three, so "1,5" and
    // "12,34" are refused.
    QTest::newRow("comma as a decimal point") << "1,5" << false << qint64(0);
    QTest::newRow("groups of two") << "12,34" << false << qint64(0);
    QTest::newRow("comma among decimals") << "1.234,5" << false << qint64(0);
    // 1234567 × 10000 gives 12345670000 units.
    QTest::newRow("two groups") << "1,234,567" << true << qint64(12345670000);
}

void TestMoney::parseInTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    // es_MX takes the point as the decimal mark and the comma for groups. es_ES swaps them, so
    // there "1.234,5" is 1234.5, or 12345000 units, and "1.5" is refused.
    QTest::newRow("mx grouped") << "es_MX"
                                << "$1,234.50" << true << qint64(12345000);
    QTest::newRow("mx comma as a decimal point") << "es_MX"
                                                 << "1,5" << false << qint64(0);
    QTest::newRow("mx too many digits") << "es_MX"
                                        << "99999999999999999999" << false << qint64(0);
    QTest::newRow("es decimal comma") << "es_ES"
                                      << "1.234,5" << true << qint64(12345000);
    QTest::newRow("es point out of place") << "es_ES"
                                           << "1.5" << false << qint64(0);
}

void TestMoney::parseInTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // An empty optional means the text was refused, and then no units are compared.
    const auto m = Money::parse(text, QLocale(locale));
    QCOMPARE(m.has_value(), ok);
    if (ok)
        QCOMPARE(m->units(), units);
}

void TestMoney::parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    const auto m = Money::parse(text);
    QCOMPARE(m.has_value(), ok);
    if (ok)
        QCOMPARE(m->units(), units);
}

void TestMoney::rounding_data() {
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("places");
    QTest::addColumn<qint64>("expected");
    // Halves round away from zero: 2.675 becomes 2.68 and 2.665 becomes 2.67, where rounding to
    // even would give 2.66.
    QTest::newRow("2.675 to 2") << qint64(26750) << 2 << qint64(26800);
    QTest::newRow("2.665 to 2") << qint64(26650) << 2 << qint64(26700);
    QTest::newRow("2.6749 to 2") << qint64(26749) << 2 << qint64(26700);
    QTest::newRow("-2.675 to 2") << qint64(-26750) << 2 << qint64(-26800);
    QTest::newRow("0.5 to 0") << qint64(5000) << 0 << qint64(10000);
    QTest::newRow("-0.5 to 0") << qint64(-5000) << 0 << qint64(-10000);
    QTest::newRow("0.4999 to 0") << qint64(4999) << 0 << qint64(0);
    // Four places is the units' own precision, so the amount is unchanged.
    QTest::newRow("1.00005 stays at 4") << qint64(10001) << 4 << qint64(10001);
    // 0.125 becomes 0.13, where rounding half to even would give 0.12.
    QTest::newRow("0.125 to 2") << qint64(1250) << 2 << qint64(1300);
}

void TestMoney::rounding() {
    QFETCH(qint64, units);
    QFETCH(int, places);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromUnits(units).rounded(places).units(), expected);
}

void TestMoney::decimalRoundOfDoubles_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    // Binary doubles sit just below these halves; the rounding must see the decimal.
    QTest::newRow("2.675") << 2.675 << 2 << "2.68";
    // 1.005 must become 1.01 although the double stored for it lies just below the half.
    QTest::newRow("1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("1.0049") << 1.0049 << 2 << "1.00";
    QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
    // The double quotient still rounds to 100.00 at two places.
    QTest::newRow("116/1.16") << 116.0 / 1.16 << 2 << "100.00";
    QTest::newRow("0.00005 to 4") << 0.00005 << 4 << "0.0001";
    // The places may exceed Money's four, and the text is padded with zeros.
    QTest::newRow("pad") << 5.0 << 6 << "5.000000";
    QTest::newRow("zero") << 0.0 << 2 << "0.00";
}

void TestMoney::decimalRoundOfDoubles() {
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(vt::decimalText(value, places), text);
    // decimalRound must equal the double read back from the expected text, so the two functions
    // agree.
    QCOMPARE(vt::decimalRound(value, places), text.toDouble());
}

void TestMoney::products_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("percentOf");
    // times() rounds the product to `places`, and percentOf() divides it by 100: 19.99 × 3 is
    // 59.97, and 0.5997 as a percent.
    QTest::newRow("price by quantity") << "19.99" << 3.0 << 4 << "59.9700"
                                       << "0.5997";
    QTest::newRow("fractional quantity") << "10.00" << 2.5 << 2 << "25.00"
                                         << "0.25";
    QTest::newRow("tax 16") << "100.00" << 16.0 << 4 << "1600.0000"
                            << "16.0000";
    // 0.05 × 0.5 is 0.025, which rounds up to 0.03. As a percent it is 0.00025, which gives 0.00.
    QTest::newRow("half cent up") << "0.05" << 0.5 << 2 << "0.03"
                                  << "0.00";
    // 116 × 1.0004 is 116.0464, and the percent 1.160464 rounds to 1.1605.
    QTest::newRow("1.0004 quantity") << "116.00" << 1.0004 << 4 << "116.0464"
                                     << "1.1605";
    QTest::newRow("negative") << "-10.00" << 0.125 << 2 << "-1.25"
                              << "-0.01";
}

void TestMoney::products() {
    QFETCH(QString, amount);
    QFETCH(double, factor);
    QFETCH(int, places);
    QFETCH(QString, times);
    QFETCH(QString, percentOf);
    // Every amount in the rows parses, so dereferencing the optional is sound here.
    const Money m = *Money::parse(amount);
    QCOMPARE(m.times(factor, places).toString(places), times);
    QCOMPARE(m.percentOf(factor, places).toString(places), percentOf);
}

void TestMoney::sumsAreExact() {
    // A default Money is zero. 1000 additions of 1000 units make exactly 1000000 units, 100 pesos,
    // with no drift.
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += *Money::parse(u"0.10");
    QCOMPARE(total, Money::fromPesos(100));
    // The double sum 0.1 + 0.2 is not exactly 0.3, yet fromDouble yields 0.3000.
    QCOMPARE(Money::fromDouble(0.1 + 0.2).toString(4), QStringLiteral("0.3000"));
    QCOMPARE(Money::parse(u"100")->dividedBy(3, 2).toString(2), QStringLiteral("33.33"));
    QCOMPARE(Money::parse(u"116")->dividedBy(1.16, 4).toString(4), QStringLiteral("100.0000"));
    // Dividing by zero gives 0 units rather than failing.
    QCOMPARE(Money::parse(u"1")->dividedBy(0).units(), 0);
}

void TestMoney::currencyFormat() {
    const QLocale mx(QLocale::Spanish, QLocale::Mexico);
    QCOMPARE(Money::parse(u"1234.5")->toCurrencyString(mx), QStringLiteral("$1,234.50"));
    // -0.005 rounds away from zero to -0.01, and the minus sign goes before the currency symbol.
    QCOMPARE(Money::parse(u"-0.005")->toCurrencyString(mx), QStringLiteral("-$0.01"));
    QCOMPARE(Money::parse(u"$1,234.50", mx)->units(), 12345000);
    QCOMPARE(Money::parse(u"12")->toString(2), QStringLiteral("12.00"));
    // -0.5 at zero places gives -1, half away from zero.
    QCOMPARE(Money::parse(u"-0.5")->toString(0), QStringLiteral("-1"));
}

// No QApplication is created; these tests use no widgets and no event loop.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
