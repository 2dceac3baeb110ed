#pragma once

#include <QObject>

class QAbstractItemView;
class QApplication;

namespace vt::ui {

// The keys every screen shares, installed once on the application:
// - Tab and Shift+Tab in a read-only grid go on to the next or previous
//   control; the grid's current row stays where it was. A grid whose cells are
//   typed in keeps Tab for moving between its cells.
// - A date box is one Tab stop; its day, month and year are typed in a row.
// - Enter on a focused push button presses it, in a screen as in a dialog (a
//   dialog's default button still answers Enter typed in a box).
class Teclas : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void install(QApplication* app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// True when no cell of the grid can be typed in: it shows rows to choose from.
bool gridDeSoloLectura(const QAbstractItemView* grid);

} // namespace vt::ui
