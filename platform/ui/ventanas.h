#pragma once

class QWidget;

namespace vt::ui {

// Places a top-level window centred on another one. A window not shown yet is
// first given the size its layout asks for, so the first opening is centred
// as well as the later ones.
void centrarSobre(QWidget* ventana, const QWidget* sobre);

} // namespace vt::ui
