#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace vt::ui {

// Paints an edit box yellow (PaintTxt) or back to the system's window colour
// for edit boxes (UnPaintTxt).
void PaintTxt(QWidget* control);
void UnPaintTxt(QWidget* control);

// Highlights every edit box of every screen while it has the focus: text boxes,
// spin boxes, editable combo boxes and text areas. Installed once on the
// application.
class FocusHighlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void install(QApplication* app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vt::ui
