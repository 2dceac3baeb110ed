#pragma once

#include "platform/errors.h"
#include "platform/ui/dialogs.h"

#include <QString>

class QWidget;

namespace inventory::forms {

// What a catalogue grid tells the user when a row could not be stored.
QString mensajeFalloGuardar();

// Runs a handler's work, showing a refused rule or a database failure instead of
// letting it cross the event loop.
template <typename F> void protegido(QWidget* pantalla, F&& trabajo) {
    vt::ui::protegido(pantalla, std::forward<F>(trabajo));
}

} // namespace inventory::forms
