#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <optional>

class QLocale;

namespace vt {

// A currency amount: a signed 64-bit count of ten-thousandths, exactly as the
// store's currency columns hold it. Arithmetic is exact; every rounding is
// half away from zero on decimal digits, never on a binary double.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromPesos(qint64 pesos) { return Money(pesos * Scale); }
    // The decimal the double shows (its shortest round-trip form), rounded to 4 places.
    static Money fromDouble(double value);
    // Plain decimal text: optional sign, digits, '.' and decimals; a '$', blanks and
    // ',' thousands separators are allowed. More than 4 decimals round half away from zero.
    static std::optional<Money> parse(QStringView text);
    // As parse(), but in the given locale's decimal and group separators.
    static std::optional<Money> parse(QStringView text, const QLocale& locale);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    constexpr bool isZero() const { return m_units == 0; }

    // Rounded to 0..4 decimal places, half away from zero.
    Money rounded(int places) const;
    // The product with a decimal factor (a quantity, a rate), rounded to `places`.
    Money times(double factor, int places = 4) const;
    // `percent` per cent of this amount, rounded to `places`.
    Money percentOf(double percent, int places = 4) const;
    // This amount divided by a decimal divisor, rounded to `places`; zero divisor gives zero.
    Money dividedBy(double divisor, int places = 4) const;

    // "1234.5" → "1234.50" with places=2; '.' always, no grouping (SQL, XML, files).
    QString toString(int places = 2) const;
    // The workstation's currency format, e.g. "$1,234.50".
    QString toCurrencyString() const;
    QString toCurrencyString(const QLocale& locale) const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    constexpr Money& operator-=(Money o) {
        m_units -= o.m_units;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_units + b.m_units); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_units - b.m_units); }
    friend constexpr Money operator*(Money a, qint64 n) { return Money(a.m_units * n); }
    friend constexpr Money operator*(qint64 n, Money a) { return Money(a.m_units * n); }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(qint64 u)
        : m_units(u) {}
    qint64 m_units = 0;
};

// A double rounded to `places` decimals, half away from zero on the decimal the
// double shows (2.675 → 2.68, although the binary value is a little below it).
double decimalRound(double value, int places);
// The same rounding, written with exactly `places` decimals and '.' ("2.68", "5.000000").
QString decimalText(double value, int places);

} // namespace vt

Q_DECLARE_METATYPE(vt::Money)
