#pragma once

class QWidget;

namespace vt::ui {

// Places a top-level window centred on another one. A window not shown yet is
// first given the size its layout asks for, so the first opening is centred
// as well as the later ones.
void centrarSobre(QWidget* ventana, const QWidget* sobre);

// Remembers the window in front now (the active window, and the child window of
// a main window's area that holds the focus) and, once `ventana` is gone, brings
// that one back to the front with its focus where it was. Without this, closing a
// child window of the area activates whichever child was created next, and a
// closed dialog leaves the window manager to choose.
void volverAlCerrar(QWidget* ventana);

} // namespace vt::ui
