#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// How the program shows dates and times on screen: one format everywhere,
// day/month/year with four-digit years, and one Spanish locale for numbers,
// month names and Qt's own texts.
namespace vt::fechas {

// "16/12/2026".
QString texto(const QDate& dia);
// "16/12/2026 14:34:41".
QString textoHora(const QDateTime& momento);
// A cell's text: a date or a moment (a value, or the database's
// "yyyy-MM-dd[ HH:mm[:ss]]" text) in the formats above, anything else as is.
QString textoCelda(const QVariant& valor);

// The locale of numbers and dates: Spanish (Mexico).
QLocale locale();
// Makes that locale the default and loads Qt's own translations for the
// workstation's Spanish locale (Spanish of Mexico when the workstation is not
// Spanish), falling back to plain Spanish. False when none could be loaded.
bool usarEspanol();

} // namespace vt::fechas
