#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace vt {

// What the program takes from a box, a grid cell or a sheet's cell before it is
// stored: a text that every document (printed note, invoice XML, e-mail) can carry
// and a number that is finite and within its field's range. A refusal is a
// vt::BusinessError whose message names the field.

// The position of the first character of `text` that no document can carry: a C0
// control character (tab, CR and LF are allowed only when `multilinea`), DEL, a
// lone surrogate, U+FFFE or U+FFFF. -1 when there is none.
qsizetype caracterRechazado(QStringView text, bool multilinea);

// The position of the first character an XML document cannot carry: the same as
// above, but tab, CR, LF and DEL are allowed. -1 when there is none.
qsizetype caracterFueraDeXml(QStringView text);

// Throws vt::BusinessError naming `campo` when `text` holds such a character.
void comprobarTexto(QStringView text, const QString& campo, bool multilinea = false);

// The values a numeric field takes: from `minimo` to `maximo`, whole numbers only
// when `entero`.
struct Rango {
    double minimo;
    double maximo;
    bool entero = false;
};

// The largest amount, stock or figure any field of the store takes.
inline constexpr double kMayorNumero = 1e12;

// A whole number that fits an INTEGER column on either engine.
inline constexpr Rango kEntero{-2147483648.0, 2147483647.0, true};
// A decimal number (an amount, a quantity, a margin).
inline constexpr Rango kDecimal{-kMayorNumero, kMayorNumero, false};
// A percentage of an amount: a discount, a commission.
inline constexpr Rango kPorcentaje{0, 100, false};
// Days of credit.
inline constexpr Rango kDias{0, 999, true};

// A number as a clerk types it: an optional sign, digits, thousands separators
// only between groups of three, and the locale's decimal separator (or '.').
// No exponent, no "inf" or "NaN". nullopt when the text is not such a number.
std::optional<double> leerNumero(QStringView text, const QLocale& locale = QLocale());

// The number typed for `campo`, checked against `rango`. Throws vt::BusinessError
// naming the field when the text is not a number, not a whole one where one is
// needed, or out of the range. `text` must not be empty.
double numeroCapturado(QStringView text, const QString& campo, const Rango& rango,
                       const QLocale& locale = QLocale());

// Throws vt::BusinessError naming the field when `valor` (read from a file, say)
// is not finite or out of `rango`; `mostrado` is how the value was written.
void comprobarNumero(double valor, const QString& mostrado, const QString& campo, const Rango& rango);

} // namespace vt
