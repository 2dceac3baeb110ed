#pragma once

#include <QDate>
#include <QStringView>
#include <QTime>

#include <optional>

class QDateTimeEdit;

namespace vt::ui {

// A date box as the program shows dates everywhere: "16/12/2026", with the
// time after it ("16/12/2026 14:34") when `conHora`; the calendar drops down.
// The clerk types a date whole, as he writes it: "1/3/2026", "01/03/2026" or
// "01032026" (and a time after a space where the box has one); Tab, Enter or
// leaving the box takes it. A date that does not exist or cannot be read is
// refused with a message and the box keeps the date it had. Arrow keys and the
// calendar work as usual.
void cajaFecha(QDateTimeEdit* caja, bool conHora = false);

// What a clerk typed in a date box: the day, and the time when one was typed.
struct FechaTecleada {
    QDate fecha;
    std::optional<QTime> hora;
};
// Reads "d/m/aaaa" (one or two digits for the day and the month; '/', '-' or
// '.' between them) or "ddmmaaaa"; with `conHora`, optionally followed by a
// space and "h:mm" or "hhmm". Nothing when the text is not of that form or the
// day or time does not exist (31/04/2026, 29/02/2027, 24:00).
std::optional<FechaTecleada> leerFechaTecleada(QStringView texto, bool conHora = false);

} // namespace vt::ui
