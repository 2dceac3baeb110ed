#pragma once

#include "platform/money.h"

#include <QByteArray>
#include <QString>

namespace vt::invoicing {

// Every run of spaces, carriage returns and line feeds becomes one space; spaces
// at the end are dropped (a single space stays).
QString RemoverExcesoEspacios(const QString& s);
// A value as it enters a tax document: no "|", line breaks and tabs as spaces,
// no blanks or control characters at either end, no runs of spaces.
QString LimpiaCampo(const QString& sTexto);

// The original string of a document: "||", each non-empty cleaned value followed
// by "|", and a final "|".
class CadenaOriginal {
public:
    CadenaOriginal() { m_texto.reserve(1024); }
    // Throws vt::BusinessError for a value holding a character XML cannot carry.
    void AgregarACadenaOriginal(const QString& valor);
    void terminar() { m_texto += u'|'; }
    const QString& texto() const { return m_texto; }
    QByteArray utf8() const { return m_texto.toUtf8(); }

private:
    QString m_texto = QStringLiteral("||");
};

// The shortest text of an amount: no trailing zeros, '.' as separator (100, 2.5).
QString textoCorto(vt::Money m);
// The shortest text of a number rounded to `places` decimals, half away from zero.
QString textoCorto(double value, int places);

} // namespace vt::invoicing
