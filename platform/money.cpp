/*
 * Implements Money and the decimal rounding helpers by turning every double or text into an exact
 * decimal mantissa and power-of-ten exponent held in 128-bit integers. fromDoubleExact goes
 * through the double's shortest round-trip text, parseDecimal reads it, and shiftDownRounded moves
 * it to the wanted scale, rounding half away from zero. clampUnits or an explicit range check then
 * brings the result back to 64 bits.
 */
#include "platform/money.h"
#include "platform/money_cents.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vt {
namespace {

using i128 = __int128;

// A decimal number as mantissa × 10^exponent.
struct Decimal {
    i128 mantissa = 0;
    int exponent = 0;
    // False when the text had no digits, a stray character or an unreadable exponent; callers then
    // return zero, nullopt or the input unchanged.
    bool valid = true;
};

i128 pow10(int n) {
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Divides by 10^n, rounding half away from zero.
i128 shiftDownRounded(i128 v, int n) {
    if (n <= 0)
        return v * pow10(-n);
    // Past 10^38 the divisor would not fit an __int128, so the quotient is taken as zero.
    if (n > 38)
        return 0;
    const i128 d = pow10(n);
    const i128 q = v / d;
    const i128 r = v % d;
    // The remainder keeps the dividend's sign. Doubling its size and comparing it with the divisor
    // rounds half away from zero: 12350 by 100 gives 124, -12350 gives -124, and 12345 gives 123.
    const i128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= d)
        return v < 0 ? q - 1 : q + 1;
    return q;
}

Decimal parseDecimal(QStringView s) {
    Decimal d;
    int i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        neg = s[i] == u'-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit()) {
            digits = true;
            // Digits are kept while the mantissa stays below 10^35. Later digits are dropped, and
            // each dropped digit before the point raises the exponent instead, so the size
            // survives but the last digits do not.
            if (d.mantissa < pow10(35)) {
                d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
                if (point)
                    --d.exponent;
            } else if (!point) {
                ++d.exponent;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else if (c == u'e' || c == u'E') {
            bool ok = false;
            const int e = s.mid(i + 1).toInt(&ok);
            if (!ok)
                return {0, 0, false};
            d.exponent += e;
            break;
        } else {
            return {0, 0, false};
        }
    }
    d.valid = digits;
    if (neg)
        d.mantissa = -d.mantissa;
    return d;
}

Decimal fromDoubleExact(double v) {
    if (!std::isfinite(v))
        return {0, 0, false};
    // The shortest round-trip text is the decimal the double shows: 0.1 becomes mantissa 1,
    // exponent -1, not the binary expansion.
    return parseDecimal(QString::number(v, 'g', QLocale::FloatingPointShortest));
}

qint64 clampUnits(i128 v) {
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

QString unitsToText(qint64 units, int places) {
    const bool neg = units < 0;
    const quint64 abs = neg ? quint64(0) - quint64(units) : quint64(units);
    // Integer division splits the units: 12345 with places 2 gives "1" and "2345" cut to "23", so
    // "1.23". toString rounds first, so the cut drops only zeros.
    QString s = QString::number(abs / Money::Scale);
    if (places > 0) {
        QString frac = QString::number(abs % Money::Scale).rightJustified(4, u'0');
        s += u'.' + frac.left(places);
    }
    // No sign on zero, so a value that rounds to nothing prints as "0.00", not "-0.00".
    return neg && abs != 0 ? u'-' + s : s;
}

} // namespace

Money Money::fromDouble(double value) {
    const Decimal d = fromDoubleExact(value);
    if (!d.valid)
        return {};
    // Moves the decimal point to four places: 1.23456 is 123456 × 10^-5, shifted down one digit to
    // 12346 units. Out-of-range results are clamped, not refused.
    return Money(clampUnits(shiftDownRounded(d.mantissa, -(d.exponent + 4))));
}

namespace {

// Thousands separators stand only between groups of three digits of the whole
// part ("1,234.5", not "1,5" nor "12,34").
bool groupedRight(QStringView text) {
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    if (point >= 0 && text.mid(point).contains(u','))
        return false;
    const qsizetype first = whole.indexOf(u',');
    if (first < 0)
        return true;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < first; ++i)
        if (whole[i].isDigit())
            ++digits;
    // The group before the first comma holds one to three digits. Only digits are counted, so a
    // leading '-' or '$' is ignored.
    if (digits < 1 || digits > 3)
        return false;
    qsizetype run = -1; // digits since the last separator
    for (qsizetype i = first; i < whole.size(); ++i) {
        if (whole[i] == u',') {
            if (run >= 0 && run != 3)
                return false;
            run = 0;
        } else if (whole[i].isDigit()) {
            ++run;
        }
    }
    // Every later group, the last included, must hold exactly three digits: "1,234,567" passes,
    // while "12,34" and "1,5" fail.
    return run == 3;
}

} // namespace

std::optional<Money> Money::parse(QStringView text) {
    if (!groupedRight(text))
        return std::nullopt;
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        // '$', commas and blanks are dropped anywhere once the grouping has been checked.
        if (c == u',' || c == u'$' || c.isSpace())
            continue;
        clean += c;
    }
    if (clean.contains(u'e', Qt::CaseInsensitive))
        return std::nullopt;
    const Decimal d = parseDecimal(clean);
    if (!d.valid)
        return std::nullopt;
    // An amount past what the type holds is refused, never cut to its largest value.
    const int up = d.exponent + 4;
    // 10^15 pesos is mantissa 10^15 with up = 4, and 10^15 exceeds qint64's maximum divided by
    // 10^4, so it is refused before the multiplication could overflow.
    if (up > 0 && d.mantissa != 0) {
        const i128 size = d.mantissa < 0 ? -d.mantissa : d.mantissa;
        if (up > 19 || size > i128(std::numeric_limits<qint64>::max()) / pow10(up))
            return std::nullopt;
    }
    const i128 units = shiftDownRounded(d.mantissa, -(d.exponent + 4));
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money(qint64(units));
}

std::optional<Money> Money::parse(QStringView text, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    QString t = text.toString();
    t.remove(locale.currencySymbol());
    // In the plain form: ',' groups and '.' is the decimal point.
    QString plain;
    plain.reserve(t.size());
    for (qsizetype i = 0; i < t.size();) {
        // Each locale separator is mapped to the plain one, so German "1.234,5" becomes "1,234.5".
        // The decimal separator is tried first, and other characters pass through for parse() to
        // judge.
        if (!decimal.isEmpty() && QStringView(t).mid(i).startsWith(decimal)) {
            plain += u'.';
            i += decimal.size();
        } else if (!group.isEmpty() && QStringView(t).mid(i).startsWith(group)) {
            plain += u',';
            i += group.size();
        } else {
            plain += t[i++];
        }
    }
    return parse(plain);
}

Money Money::rounded(int places) const {
    places = std::clamp(places, 0, 4);
    const int drop = 4 - places;
    // Rounds away the last `drop` digits and scales back: 12345 units at places 2 gives 123, then
    // 12300.
    return Money(clampUnits(shiftDownRounded(m_units, drop) * pow10(drop)));
}

Money Money::times(double factor, int places) const {
    const Decimal f = fromDoubleExact(factor);
    if (!f.valid)
        return {};
    places = std::clamp(places, 0, 4);
    // units × m × 10^e are ten-thousandths; keep `places` decimals of pesos.
    const i128 product = i128(m_units) * f.mantissa;
    // 12345 units (1.2345) times 0.5 is 61725 × 10^-1. Shifting down 1 + 2 digits gives 62, and
    // scaling by 100 gives 6200 units, that is 0.62.
    const i128 atPlaces = shiftDownRounded(product, -(f.exponent) + (4 - places));
    return Money(clampUnits(atPlaces * pow10(4 - places)));
}

Money Money::percentOf(double percent, int places) const {
    const Decimal f = fromDoubleExact(percent);
    if (!f.valid)
        return {};
    places = std::clamp(places, 0, 4);
    const i128 product = i128(m_units) * f.mantissa;
    // The extra 2 digits divide by 100: 1000000 units (100.00) at 16 per cent gives 16000000,
    // shifted down 4 digits to 1600, then 160000 units.
    const i128 atPlaces = shiftDownRounded(product, -(f.exponent) + 2 + (4 - places));
    return Money(clampUnits(atPlaces * pow10(4 - places)));
}

Money Money::dividedBy(double divisor, int places) const {
    const Decimal d = fromDoubleExact(divisor);
    if (!d.valid || d.mantissa == 0)
        return {};
    places = std::clamp(places, 0, 4);
    // m_units / (m × 10^e), wanted at `places` decimals of pesos with 12 guard digits.
    constexpr int guard = 6;
    i128 num = i128(m_units);
    int scale = -d.exponent - (4 - places) + guard;
    i128 q;
    // 100000 units (10.00) divided by 3 at places 2 has scale 4, so q is 10^9 / 3 = 333333333.
    // Dropping the 6 guard digits rounds to 333, scaled to 33300 units (3.33).
    if (scale >= 0)
        q = (num * pow10(std::min(scale, 19))) / d.mantissa;
    else
        q = num / (d.mantissa * pow10(-scale));
    return Money(clampUnits(shiftDownRounded(q, guard) * pow10(4 - places)));
}

QString Money::toString(int places) const {
    places = std::clamp(places, 0, 4);
    return unitsToText(rounded(places).m_units, places);
}

QString Money::toCurrencyString() const {
    return toCurrencyString(QLocale());
}

QString Money::toCurrencyString(const QLocale& locale) const {
    const Money r = rounded(2);
    const qint64 abs = r.m_units < 0 ? -r.m_units : r.m_units;
    QString whole = locale.toString(abs / Scale);
    const QString cents = QString::number((abs % Scale) / 100).rightJustified(2, u'0');
    QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    // A locale with no symbol, or only the generic sign ¤, falls back to '$'.
    if (symbol.isEmpty() || symbol == u"¤")
        symbol = QStringLiteral("$");
    const QString body = symbol + whole + locale.decimalPoint() + cents;
    return r.m_units < 0 ? u'-' + body : body;
}

LineInCents lineInCents(Money unitPrice, double quantity, double taxPercent) {
    LineInCents l;
    l.amount = unitPrice.times(quantity, 2);
    // A zero rate leaves the tax at zero without rounding. 10.01 at 16% is 1.6016, which rounds to
    // 1.60.
    if (taxPercent != 0)
        l.tax = l.amount.percentOf(taxPercent, 2);
    return l;
}

double decimalRound(double value, int places) {
    const Decimal d = fromDoubleExact(value);
    if (!d.valid)
        return value;
    // A value with no more decimals than `places` is returned untouched: 2.5 at 2 places has only
    // one decimal.
    if (-d.exponent <= places)
        return value;
    return decimalText(value, places).toDouble();
}

QString decimalText(double value, int places) {
    places = std::clamp(places, 0, 15);
    const Decimal d = fromDoubleExact(value);
    if (!d.valid)
        return QString::number(value, 'f', places);
    // Shifts so that exactly `places` decimals remain: 2.675 at 2 places is 2675 shifted down one
    // digit, rounding to 268.
    const i128 m = shiftDownRounded(d.mantissa, -d.exponent - places);
    const bool neg = m < 0;
    i128 abs = neg ? -m : m;
    QString digits;
    if (abs == 0)
        digits = QStringLiteral("0");
    while (abs > 0) {
        digits.prepend(QChar(u'0' + int(abs % 10)));
        abs /= 10;
    }
    if (places > 0) {
        // Padding to places + 1 digits keeps the leading zero: 5 at places 2 becomes "005", then
        // "0.05".
        digits = digits.rightJustified(places + 1, u'0');
        digits.insert(digits.size() - places, u'.');
    }
    return neg ? u'-' + digits : digits;
}

} // namespace vt
