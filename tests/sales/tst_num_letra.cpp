/*
 * Checks the amount-to-words functions against tables of expected text. NumLetra spells the whole
 * part of an amount in a language and gender chosen by number, and refuses bad input with a
 * BusinessError; LetraImporte builds a peso legend with the cents as a two-digit fraction;
 * NumLetraConCentavos adds the rounded cents as a second spelled number. Each row holds its amount
 * as text, parsed to Money by m.
 */
#include "platform/errors.h"
#include "sales/num_letra.h"

#include <QTest>

using namespace Qt::StringLiterals;
using vt::Money;

namespace {
// Parses a table amount; an unparsable entry stops the run with qFatal, so a typo in a table
// cannot pass as a tested case.
Money m(const QString& text) {
    const std::optional<Money> v = Money::parse(text);
    if (!v)
        qFatal("bad amount in the table");
    return *v;
}
} // namespace

class TestNumLetra : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numLetra_data();
    void numLetra();
    void refused_data();
    void refused();
    void letraImporte_data();
    void letraImporte();
    void conCentavos_data();
    void conCentavos();
};

void TestNumLetra::numLetra_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("idioma");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("words");
    // Rows in language 1 and mode 1, the Spanish masculine forms most rows use.
    const auto es = [](const char* tag, const QString& amount, const QString& words) {
        QTest::newRow(tag) << amount << 1 << 1 << words;
    };
    es("0", u"0"_s, u"CERO"_s);
    // Cents never add words in Spanish: 0.75 and 0.05 both read CERO.
    es("0.75", u"0.75"_s, u"CERO"_s);
    es("0.05", u"0.05"_s, u"CERO"_s);
    es("1", u"1"_s, u"UN"_s);
    es("1.5", u"1.5"_s, u"UN"_s);
    es("1.99", u"1.99"_s, u"UN"_s); // the whole part, never rounded up
    es("10", u"10"_s, u"DIEZ"_s);
    es("15", u"15"_s, u"QUINCE"_s);
    es("16", u"16"_s, u"DIECISEIS"_s);
    es("20", u"20"_s, u"VEINTE"_s);
    es("21", u"21"_s, u"VEINTIUN"_s);
    es("29", u"29"_s, u"VEINTINUEVE"_s);
    es("30", u"30"_s, u"TREINTA"_s);
    es("35", u"35"_s, u"TREINTA Y CINCO"_s);
    // 100 alone is CIEN, while any hundred followed by more is CIENTO, as 101 shows.
    es("100", u"100"_s, u"CIEN"_s);
    es("101", u"101"_s, u"CIENTO UN"_s);
    es("111", u"111"_s, u"CIENTO ONCE"_s);
    es("500", u"500"_s, u"QUINIENTOS"_s);
    es("999", u"999"_s, u"NOVECIENTOS NOVENTA Y NUEVE"_s);
    es("1,000", u"1000"_s, u"MIL"_s);
    es("1,001", u"1001"_s, u"MIL UN"_s);
    es("1,100", u"1100"_s, u"MIL CIEN"_s);
    es("1,234.56", u"1234.56"_s, u"MIL DOSCIENTOS TREINTA Y CUATRO"_s);
    es("2,000", u"2000"_s, u"DOS MIL"_s);
    es("11,000", u"11000"_s, u"ONCE MIL"_s);
    es("21,000", u"21000"_s, u"VEINTIUN MIL"_s);
    es("100,000", u"100000"_s, u"CIEN MIL"_s);
    es("101,000", u"101000"_s, u"CIENTO UN MIL"_s);
    // Millions take UN before MILLON and the plural MILLONES from two on; a thousand million stays
    // MIL MILLONES.
    es("1,000,000", u"1000000"_s, u"UN MILLON"_s);
    es("1,000,001", u"1000001"_s, u"UN MILLON UN"_s);
    es("2,000,000", u"2000000"_s, u"DOS MILLONES"_s);
    es("21,500,000", u"21500000"_s, u"VEINTIUN MILLONES QUINIENTOS MIL"_s);
    es("1,000,000,000", u"1000000000"_s, u"MIL MILLONES"_s);
    es("1,001,000,000", u"1001000000"_s, u"MIL UN MILLONES"_s);
    es("2,000,000,000", u"2000000000"_s, u"DOS MIL MILLONES"_s);
    // The largest accepted amount, 999,999,999,999.99; its cents are dropped like any other.
    es("largest", u"999999999999.99"_s,
       u"NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE "
       u"MIL "
       u"NOVECIENTOS NOVENTA Y NUEVE"_s);
    // Mode 2 gives feminine forms for units and hundreds below a million, while MILLON, MILLONES
    // and the UN before MILLON stay masculine.
    QTest::newRow("feminine 1") << u"1"_s << 1 << 2 << u"UNA"_s;
    QTest::newRow("feminine 21") << u"21"_s << 1 << 2 << u"VEINTIUNA"_s;
    QTest::newRow("feminine 200") << u"200"_s << 1 << 2 << u"DOSCIENTAS"_s;
    QTest::newRow("feminine 1,001") << u"1001"_s << 1 << 2 << u"MIL UNA"_s;
    QTest::newRow("feminine millions stay masculine") << u"200000000"_s << 1 << 2 << u"DOSCIENTOS MILLONES"_s;
    QTest::newRow("feminine one million") << u"1000000"_s << 1 << 2 << u"UN MILLON"_s;
    // Language 2 rows join words with hyphens; unlike Spanish, a whole number ends in AMB once its
    // cents round to at least one cent: 2.005 does, 2.0049 does not.
    QTest::newRow("catalan 35") << u"35"_s << 2 << 1 << u"TRENTA-CINC"_s;
    QTest::newRow("catalan 21") << u"21"_s << 2 << 1 << u"VINT-I-UN"_s;
    QTest::newRow("catalan 200 feminine") << u"200"_s << 2 << 2 << u"DOS-CENTES"_s;
    QTest::newRow("catalan with cents") << u"2.5"_s << 2 << 1 << u"DOS AMB"_s;
    QTest::newRow("catalan half cent") << u"2.005"_s << 2 << 1 << u"DOS AMB"_s;
    QTest::newRow("catalan below half cent") << u"2.0049"_s << 2 << 1 << u"DOS"_s;
}

void TestNumLetra::numLetra() {
    QFETCH(QString, amount);
    QFETCH(int, idioma);
    QFETCH(int, modo);
    QTEST(sales::NumLetra(m(amount), idioma, modo), "words");
}

// Negative amounts, amounts from a million millions up or past 999,999,999,999.99, a language
// outside 1 and 2, and mode 3 must all be refused.
void TestNumLetra::refused_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("idioma");
    QTest::addColumn<int>("modo");
    QTest::newRow("-0.01") << u"-0.01"_s << 1 << 1;
    QTest::newRow("-1") << u"-1"_s << 1 << 1;
    QTest::newRow("a million millions") << u"1000000000000"_s << 1 << 1;
    QTest::newRow("past the largest") << u"999999999999.991"_s << 1 << 1;
    QTest::newRow("language 0") << u"1"_s << 0 << 1;
    QTest::newRow("language 3") << u"1"_s << 3 << 1;
    QTest::newRow("mode 3") << u"1"_s << 1 << 3;
}

// QFAIL runs only if NumLetra returned; the thrown error must carry exactly this message.
void TestNumLetra::refused() {
    QFETCH(QString, amount);
    QFETCH(int, idioma);
    QFETCH(int, modo);
    try {
        sales::NumLetra(m(amount), idioma, modo);
        QFAIL("accepted");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), u"ERROR EN ARGUMENTOS"_s);
    }
    // NumLetraConCentavos takes no language or mode, so it is checked only on rows refused for
    // their amount.
    if (idioma == 1 && modo == 1)
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, sales::NumLetraConCentavos(m(amount)));
}

void TestNumLetra::letraImporte_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("legend");
    QTest::newRow("0") << u"0"_s << u"CERO PESOS 00/100 M.N."_s;
    QTest::newRow(".05") << u"0.05"_s << u"CERO PESOS 05/100 M.N."_s;
    QTest::newRow(".5") << u"0.5"_s << u"CERO PESOS 50/100 M.N."_s;
    QTest::newRow(".99") << u"0.99"_s << u"CERO PESOS 99/100 M.N."_s;
    QTest::newRow("1") << u"1"_s << u"UN PESOS 00/100 M.N."_s;
    QTest::newRow("1,234.56") << u"1234.56"_s << u"MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N."_s;
    QTest::newRow("half cent up") << u"10.005"_s << u"DIEZ PESOS 01/100 M.N."_s;
    QTest::newRow("below half cent") << u"10.0049"_s << u"DIEZ PESOS 00/100 M.N."_s;
    QTest::newRow("rounds into the next peso") << u"99.995"_s << u"CIEN PESOS 00/100 M.N."_s;
    QTest::newRow("1,000,000") << u"1000000"_s << u"UN MILLON PESOS 00/100 M.N."_s;
}

void TestNumLetra::letraImporte() {
    QFETCH(QString, amount);
    QTEST(sales::LetraImporte(m(amount)), "legend");
}

void TestNumLetra::conCentavos_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("0") << u"0"_s << u"CERO Pesos"_s;
    QTest::newRow(".05") << u"0.05"_s << u"CERO Pesos CON CINCO Pesos"_s;
    QTest::newRow(".5") << u"0.5"_s << u"CERO Pesos CON CINCUENTA Pesos"_s;
    QTest::newRow(".99") << u"0.99"_s << u"CERO Pesos CON NOVENTA Y NUEVE Pesos"_s;
    QTest::newRow("1") << u"1"_s << u"UN Pesos"_s;
    QTest::newRow("21.21") << u"21.21"_s << u"VEINTIUN Pesos CON VEINTIUN Pesos"_s;
    QTest::newRow("1,234.56") << u"1234.56"_s
                              << u"MIL DOSCIENTOS TREINTA Y CUATRO Pesos CON CINCUENTA Y SEIS Pesos"_s;
    QTest::newRow("half cent up") << u"3.015"_s << u"TRES Pesos CON DOS Pesos"_s;
    QTest::newRow("below half cent") << u"3.0149"_s << u"TRES Pesos CON UN Pesos"_s;
    QTest::newRow("never a hundred cents") << u"0.995"_s << u"UN Pesos"_s;
    QTest::newRow("2,000,000.10") << u"2000000.10"_s << u"DOS MILLONES Pesos CON DIEZ Pesos"_s;
}

void TestNumLetra::conCentavos() {
    QFETCH(QString, amount);
    QTEST(sales::NumLetraConCentavos(m(amount)), "words");
}

// No application object is created; these tests need only values.
QTEST_APPLESS_MAIN(TestNumLetra)
#include "tst_num_letra.moc"
