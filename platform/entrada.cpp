/*
 * Checks text and numbers typed into fields before they are used and throws BusinessError with a
 * Spanish message that names the field and the refused character or value. One scan finds the
 * first character that no document may carry. Numbers are read with the locale's point and group
 * separator, a plain '.' also counting as the point. Each value read is then checked as a whole
 * number where required and against the field's range.
 */
#include "platform/entrada.h"

#include "platform/errors.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vt {
namespace {

// Shortest form that reads back as the same value, so 0.1 shows as 0.1 and not with trailing
// zeros.
QString cifra(double v) {
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// How the refused character is named in a message.
QString nombreCaracter(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c == u'\t')
        return u"un tabulador"_s;
    if (c == u'\n' || c == u'\r')
        return u"un salto de línea"_s;
    // Code point in four upper-case hex digits; a vertical tab (0x0B) gives 000B.
    const QString codigo = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    if (QChar::isSurrogate(c))
        return u"un carácter incompleto (U+%1)"_s.arg(codigo);
    return u"un carácter invisible (U+%1)"_s.arg(codigo);
}

} // namespace

namespace {

// Index of the first refused character, or -1. It refuses controls below 0x20 (tab, line feed and
// carriage return pass only in multi-line text), DEL unless allowed, U+FFFE, U+FFFF and any
// surrogate without its partner.
qsizetype primerRechazado(QStringView text, bool multilinea, bool admiteSupr) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (multilinea && (c == u'\t' || c == u'\n' || c == u'\r'))
                continue;
            return i;
        }
        if ((c == 0x7F && !admiteSupr) || c == 0xFFFE || c == 0xFFFF)
            return i;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                // A valid pair is skipped whole, so its low half is not taken for an unpaired one.
                ++i;
                continue;
            }
            return i;
        }
        if (QChar::isLowSurrogate(c))
            return i;
    }
    return -1;
}

} // namespace

qsizetype caracterRechazado(QStringView text, bool multilinea) {
    return primerRechazado(text, multilinea, false);
}

qsizetype caracterFueraDeXml(QStringView text) {
    // Multi-line text with DEL allowed refuses exactly the characters that XML 1.0 text cannot
    // hold.
    return primerRechazado(text, true, true);
}

void comprobarTexto(QStringView text, const QString& campo, bool multilinea) {
    const qsizetype i = caracterRechazado(text, multilinea);
    if (i < 0)
        return;
    throw BusinessError(u"El texto de \"%1\" contiene %2, que ningún documento puede llevar. "
                        u"Quítalo e inténtalo de nuevo, por favor."_s.arg(campo, nombreCaracter(text, i)));
}

std::optional<double> leerNumero(QStringView text, const QLocale& locale) {
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return std::nullopt;
    const QString punto = locale.decimalPoint();
    QString grupo = locale.groupSeparator();
    // With the point and the group separator equal, the two could not be told apart, so grouping
    // is not accepted.
    if (grupo == punto)
        grupo.clear();
    // '.' is a decimal point too, unless the locale groups with it.
    QString puntos = QRegularExpression::escape(punto);
    if (punto != u"."_s && grupo != u"."_s)
        puntos += u"|\\."_s;
    const QString g = grupo.isEmpty() ? QString() : QRegularExpression::escape(grupo);
    // Plain digits, or one to three digits followed by groups of three. With point ',' and group
    // '.', "1.234,5" reads 1234.5, while "12.5" fits neither form and is refused.
    const QString entero = g.isEmpty() ? u"[0-9]*"_s : u"(?:[0-9]*|[0-9]{1,3}(?:%1[0-9]{3})+)"_s.arg(g);
    const QRegularExpression forma(u"^([-+]?)(%1)(?:(?:%2)([0-9]*))?$"_s.arg(entero, puntos));
    const auto m = forma.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString enteros = m.captured(2);
    if (!g.isEmpty())
        enteros.remove(grupo);
    const QString decimales = m.captured(3);
    // A lone sign or point holds no digit and is not a number.
    if (enteros.isEmpty() && decimales.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Rebuilt as C-locale text with a digit on both sides of the point: with point ',', "5," gives
    // 5.0 and ",5" gives 0.50.
    const double d = QLocale::c().toDouble(
        m.captured(1) + (enteros.isEmpty() ? u"0"_s : enteros) + u'.' + decimales + u'0', &ok);
    // Too many digits for a double are refused rather than read as infinity.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

void comprobarNumero(double valor, const QString& mostrado, const QString& campo, const Rango& rango) {
    if (!std::isfinite(valor))
        throw BusinessError(
            u"El valor de \"%1\" no es un número: \"%2\". Escríbelo con cifras, por favor."_s.arg(campo,
                                                                                                  mostrado));
    // Checked before the range, so a fraction is reported as such even when it also lies outside
    // the range.
    if (rango.entero && valor != std::floor(valor))
        throw BusinessError(
            u"\"%1\" lleva un número entero, sin decimales; \"%2\" no lo es. Corrígelo, por favor."_s.arg(
                campo, mostrado));
    if (valor < rango.minimo || valor > rango.maximo)
        throw BusinessError(
            u"El valor de \"%1\" debe estar entre %2 y %3; \"%4\" queda fuera. Corrígelo, por favor."_s.arg(
                campo, cifra(rango.minimo), cifra(rango.maximo), mostrado));
}

double numeroCapturado(QStringView text, const QString& campo, const Rango& rango, const QLocale& locale) {
    // Messages show what was typed, without the surrounding spaces.
    const QString mostrado = text.trimmed().toString();
    const auto n = leerNumero(text, locale);
    if (!n)
        throw BusinessError(u"El valor de \"%1\" no es un número: \"%2\". Escríbelo con cifras y, si lleva "
                            u"decimales, con punto "
                            u"decimal, por favor."_s.arg(campo, mostrado));
    comprobarNumero(*n, mostrado, campo, rango);
    return *n;
}

} // namespace vt
