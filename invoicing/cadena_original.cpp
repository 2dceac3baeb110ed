/*
 * Builds the "original string" that a tax document is sealed over. Each value passes through
 * LimpiaCampo, which removes "|", turns line breaks and tabs into spaces, trims both ends and
 * collapses runs of spaces, before CadenaOriginal appends it with a "|" separator. The textoCorto
 * overloads give amounts their shortest decimal text.
 */
#include "invoicing/cadena_original.h"

#include "invoicing/antes_de_sellar.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vt::invoicing {
namespace {

// Only text holding a decimal point is trimmed, so "100" stays as it is. "2.5000" becomes "2.5",
// "100.0000" drops to "100." and then to "100", and "-0.0000" ends as "-0" and is returned as "0".
QString sinCerosFinales(QString s) {
    if (!s.contains(u'.'))
        return s;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == u"-0")
        return QStringLiteral("0");
    return s;
}

// Treats every control character and the space (code 0x20 or below) as blank at the ends of a
// field.
bool esBlanco(QChar c) {
    return c.unicode() <= 0x20;
}

} // namespace

QString RemoverExcesoEspacios(const QString& s) {
    QString out;
    out.reserve(s.size());
    bool enEspacios = false;
    for (const QChar c : s) {
        // Tabs are not in this set, so they pass through unchanged; LimpiaCampo turns them into
        // spaces first.
        const bool espacio = c == u' ' || c == u'\r' || c == u'\n';
        if (espacio) {
            if (!enEspacios)
                out += u' ';
        } else {
            out += c;
        }
        enEspacios = espacio;
    }
    // A leading space is kept. A result that is just " " keeps its one space, because the loop
    // stops at size 1.
    while (out.size() > 1 && out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString LimpiaCampo(const QString& sTexto) {
    QString s = sTexto;
    // The bar is removed before trimming so it can never split the string's own "|" separators.
    s.remove(u'|');
    for (QChar& c : s) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    qsizetype inicio = 0;
    qsizetype fin = s.size();
    while (inicio < fin && esBlanco(s[inicio]))
        ++inicio;
    while (fin > inicio && esBlanco(s[fin - 1]))
        --fin;
    return RemoverExcesoEspacios(s.mid(inicio, fin - inicio));
}

void CadenaOriginal::AgregarACadenaOriginal(const QString& valor) {
    // The document's XML cannot carry such a character: a string that kept it
    // would seal something other than the document.
    if (caracterNoAdmitido(valor) >= 0)
        throw vt::BusinessError(u"El comprobante contiene un carácter invisible o inválido que no puede ir "
                                u"en un comprobante fiscal; no se selló."_s);
    const QString limpio = LimpiaCampo(valor);
    // A value that is blank after cleaning adds nothing, not even its separator, so empty fields
    // leave no "||" gap.
    if (limpio.trimmed().isEmpty())
        return;
    m_texto += limpio;
    m_texto += u'|';
}

QString textoCorto(vt::Money m) {
    return sinCerosFinales(m.toString(4));
}

QString textoCorto(double value, int places) {
    return sinCerosFinales(vt::decimalText(value, places));
}

} // namespace vt::invoicing
