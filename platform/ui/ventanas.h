#pragma once

class QWidget;

namespace vt::ui {

// Places a top-level window centred on the window `sobre` belongs to: the child
// window of a main window's area that holds it, else its top-level window; on
// the screen's centre without one. The window stays inside the screen's
// available area, its title bar included. A window not shown yet is first given
// the size its layout asks for, so the first opening is centred as well as the
// later ones.
void centrarSobre(QWidget* ventana, const QWidget* sobre);

// The width a top-level window needs for the window system to show its title
// whole: the title as the title bar shows it (followed by the program's name)
// in a bold face, beside the title bar's icon and buttons.
int anchoTitulo(const QWidget* ventana);

// The widget a dialog about to open was asked from: its parent while that is
// shown, else the widget that holds the focus outside it, else the active
// window; null when there is none.
QWidget* quienPide(const QWidget* dialogo);

// Remembers the window in front now (the active window, and the child window of
// a main window's area that holds the focus) and, once `ventana` is gone, brings
// that one back to the front with its focus where it was. Without this, closing a
// child window of the area activates whichever child was created next, and a
// closed dialog leaves the window manager to choose.
void volverAlCerrar(QWidget* ventana);

} // namespace vt::ui
