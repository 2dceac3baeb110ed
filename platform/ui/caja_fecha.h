#pragma once

class QDateTimeEdit;

namespace vt::ui {

// A date box as the program shows dates everywhere: "16/12/2026", with the
// time after it ("16/12/2026 14:34") when `conHora`; the calendar drops down.
void cajaFecha(QDateTimeEdit* caja, bool conHora = false);

} // namespace vt::ui
