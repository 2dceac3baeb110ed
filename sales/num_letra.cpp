/*
 * Spells amounts of money in upper-case Spanish or Catalan words. texto copies a language's word
 * table and, in masculine mode, swaps in the masculine units and hundreds. palabras walks the
 * twelve digits of the whole part, from left to right, and builds the words. NumLetra,
 * LetraImporte and NumLetraConCentavos check the amount with comprobar, spell the whole part with
 * palabras and add their own cents text.
 */
#include "sales/num_letra.h"

#include "platform/errors.h"

#include <QStringView>

namespace sales {
namespace {

// Six rows of ten words per language: units, teens, tens, feminine hundreds,
// masculine hundreds, and the others (thousand, million, millions, zero, the
// tens connector, masculine one and two, the cents connector).
using Palabras = const char* const[6][10];

// Row 5 holds, in order: thousand, million, millions, zero, the tens connector, masculine one and
// two, and the text added when there are cents.
Palabras kCastellano = {
    {"UNA ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ", "NUEVE ", "UN "},
    {"ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE ", "DIECISEIS ", "DIECISIETE ", "DIECIOCHO ",
     "DIECINUEVE ", ""},
    {"DIEZ ", "VEINTE ", "TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ", "SETENTA ", "OCHENTA ",
     "NOVENTA ", "VEINTI"},
    {"CIEN ", "DOSCIENTAS ", "TRESCIENTAS ", "CUATROCIENTAS ", "QUINIENTAS ", "SEISCIENTAS ", "SETECIENTAS ",
     "OCHOCIENTAS ", "NOVECIENTAS ", "CIENTO "},
    {"CIEN ", "DOSCIENTOS ", "TRESCIENTOS ", "CUATROCIENTOS ", "QUINIENTOS ", "SEISCIENTOS ", "SETECIENTOS ",
     "OCHOCIENTOS ", "NOVECIENTOS ", "CIENTO "},
    {"MIL ", "MILLON ", "MILLONES ", "CERO ", "Y ", "UN ", "DOS ", " ", "", ""},
};

Palabras kCatalan = {
    {"UNA ", "DUES ", "TRES ", "QUATRE ", "CINC ", "SIS ", "SET ", "VUIT ", "NOU ", "UN "},
    {"ONZE ", "DOTZE ", "TRETZE ", "CATORZE ", "QUINZE ", "SETZE ", "DISSET ", "DIVUIT ", "DINOU ", ""},
    {"DEU ", "VINT ", "TRENTA ", "QUARANTA ", "CINQUANTA ", "SEIXANTA ", "SETANTA ", "VUITANTA ", "NORANTA ",
     "VINT-I-"},
    {"CENT ", "DOS-CENTES ", "TRES-CENTES ", "QUATRE-CENTES ", "CINC-CENTES ", "SIS-CENTES ", "SET-CENTES ",
     "VUIT-CENTES ", "NOU-CENTES ", "CENT "},
    {"CENT ", "DOS-CENTS ", "TRES-CENTS ", "QUATRE-CENTS ", "CINC-CENTS ", "SIS-CENTS ", "SET-CENTS ",
     "VUIT-CENTS ", "NOU-CENTS ", "CENT "},
    {"MIL ", "MILIO ", "MILIONS ", "ZERO ", "-", "UN ", "DOS ", "AMB ", "", ""},
};

// The largest amount that can be spelled, in ten-thousandths (999999999999.99).
constexpr qint64 kMaximo = 999999999999LL * vt::Money::Scale + 9900;

// The words are held as editable strings so that texto can overwrite entries for the mode.
struct Texto {
    QString e[6][10];
};

Texto texto(int idioma, int modo) {
    Palabras& origen = idioma == 1 ? kCastellano : kCatalan;
    Texto t;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            t.e[r][c] = QString::fromLatin1(origen[r][c]);
    // Masculine mode replaces the feminine "one" and "two" with row 5's forms and the feminine
    // hundreds with the masculine ones. Feminine mode keeps rows 0 and 3 as they are.
    if (modo == 1) {
        t.e[0][0] = t.e[5][5];
        t.e[0][1] = t.e[5][6];
        for (int c = 0; c < 10; ++c)
            t.e[3][c] = t.e[4][c];
    }
    return t;
}

void comprobar(vt::Money m, int idioma, int modo) {
    // Amounts are compared in ten-thousandths, so anything below zero or past 999999999999.99 is
    // rejected, as is a language or mode outside 1 and 2.
    if (m.units() < 0 || m.units() > kMaximo || idioma < 1 || idioma > 2 || modo < 1 || modo > 2)
        throw vt::BusinessError(msgErrorEnArgumentos());
}

// The words of a whole number below a million millions, each followed by its
// blank ("CERO " for zero).
QString palabras(qint64 entero, const Texto& t) {
    // Padding to twelve digits places the groups at fixed positions: 1–3 are thousands of
    // millions, 4–6 millions, 7–9 thousands and 10–12 units.
    const QString n = QString::number(entero).rightJustified(12, u'0');
    const QStringView v(n);
    QString s;
    bool haySigni = false;
    for (int pos = 1; pos <= 12; ++pos) {
        const int d = n.at(pos - 1).digitValue();
        // Leading zeros are skipped. After the first significant digit, zeros reach the cases, so
        // MILLONES is still added in 1000000000 ("MIL MILLONES").
        if (!haySigni && d == 0)
            continue;
        haySigni = true;
        switch ((pos - 1) % 3) {
        case 0: { // hundreds
            if (d == 0)
                break;
            // The hundreds of the millions (positions 1 and 4) always use the masculine row, even
            // in feminine mode.
            const int fila = pos < 7 ? 4 : 3;
            // A one in the hundreds gives CIENTO when the next two digits are not both zero, and
            // CIEN otherwise: 100 becomes CIEN and 101 becomes CIENTO UN.
            s += d == 1 && v.mid(pos, 2) != u"00" ? t.e[fila][9] : t.e[fila][d - 1];
            break;
        }
        case 1: { // tens
            const int unidad = n.at(pos).digitValue();
            if (d == 0)
                break;
            // A round ten gives its word, 11–19 give the teens, 21–29 give the VEINTI prefix that
            // the unit joins, and the rest give the ten plus the connector, as in TREINTA Y.
            if (unidad == 0)
                s += t.e[2][d - 1];
            else if (d == 1)
                s += t.e[1][unidad - 1];
            else if (d == 2)
                s += t.e[2][9];
            else
                s += t.e[2][d - 1] + t.e[5][4];
            break;
        }
        default: { // units, then the group's word
            const int decena = n.at(pos - 2).digitValue();
            const QStringView grupo = v.mid(pos - 3, 3);
            const bool deMiles = pos == 3 || pos == 9;
            // A unit is not said after a teen, and not for a thousands group that is exactly 001,
            // so 1000 is MIL. A one in the millions is UN.
            if (d != 0 && decena != 1 && !(deMiles && grupo == u"001"))
                s += d == 1 && pos <= 6 ? t.e[0][9] : t.e[0][d - 1];
            if (deMiles && grupo != u"000")
                s += t.e[5][0];
            // MILLON only when the millions part is exactly 1; any other non-zero millions part
            // gives MILLONES.
            if (pos == 6)
                s += v.left(6) == u"000001" ? t.e[5][1] : t.e[5][2];
            break;
        }
        }
    }
    // Nothing was emitted only for zero.
    if (s.isEmpty())
        s = t.e[5][3];
    return s;
}

} // namespace

QString msgErrorEnArgumentos() {
    return QStringLiteral("ERROR EN ARGUMENTOS");
}

QString NumLetra(vt::Money mNum, int iIdioma, int iModo) {
    comprobar(mNum, iIdioma, iModo);
    const Texto t = texto(iIdioma, iModo);
    QString s = palabras(mNum.units() / vt::Money::Scale, t);
    // The remainder in ten-thousandths is rounded to cents: .56 gives (5600 + 50) / 100 = 56,
    // which adds row 5's cents text. .0049 gives 0 and adds nothing.
    if ((mNum.units() % vt::Money::Scale + 50) / 100 != 0)
        s += t.e[5][7];
    if (iIdioma == 2)
        s.replace(QStringLiteral(" -"), QStringLiteral("-"));
    return s.trimmed();
}

QString LetraImporte(vt::Money importe) {
    // The words and the two cent digits both come from the same rounded amount, so they cannot
    // disagree.
    const vt::Money r = importe.rounded(2);
    return NumLetra(r, 1, 1) % QStringLiteral(" PESOS ") % r.toCurrencyString().right(2) %
           QStringLiteral("/100 M.N.");
}

QString NumLetraConCentavos(vt::Money importe) {
    comprobar(importe, 1, 1);
    // Rounded to cents first, so that 0.995 reads as one peso, not as a hundred cents.
    const vt::Money r = importe.rounded(2);
    // The rounded amount is checked again, because that is the value that gets spelled.
    comprobar(r, 1, 1);
    const Texto t = texto(1, 1);
    const qint64 pesos = r.units() / vt::Money::Scale;
    // The cents are the remainder in ten-thousandths divided by 100: 0.5 gives 5000 / 100 = 50,
    // which is spelled CINCUENTA.
    const qint64 centavos = r.units() % vt::Money::Scale / 100;
    QString s = palabras(pesos, t).trimmed() % QStringLiteral(" Pesos");
    if (centavos != 0)
        s += QStringLiteral(" CON ") % palabras(centavos, t).trimmed() % QStringLiteral(" Pesos");
    return s;
}

} // namespace sales
