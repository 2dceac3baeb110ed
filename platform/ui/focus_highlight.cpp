/*
 * Paints the edit box that has the keyboard focus yellow, through one event filter installed on
 * the application. FocusHighlight::eventFilter sees every FocusIn and FocusOut. editBoxOf maps the
 * focused widget to the control that should be painted, and setBase changes that control's palette
 * Base colour.
 */
#include "platform/ui/focus_highlight.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt::ui {
namespace {

void setBase(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    // Returns early when the colour already matches, so repeated focus events do not reset the
    // palette each time.
    if (p.color(QPalette::Base) == color)
        return;
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// The box to paint for a widget that took or lost the focus, or null.
QWidget* editBoxOf(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return nullptr;
    // A non-editable combo box has no text to type into, so it is not painted.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? combo : nullptr;
    if (qobject_cast<QLineEdit*>(w)) {
        // The line edit inside a spin box or combo box: paint the whole control.
        if (auto* owner = qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            return owner;
        if (auto* owner = qobject_cast<QComboBox*>(w->parentWidget()))
            return owner;
        return w;
    }
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        return w;
    return nullptr;
}

} // namespace

void PaintTxt(QWidget* control) {
    setBase(control, QColor(Qt::yellow));
}

void UnPaintTxt(QWidget* control) {
    // The colour comes from the application palette for the widget, not from a saved value. A box
    // whose Base colour was customised therefore returns to the application default.
    setBase(control, QApplication::palette(control).color(QPalette::Base));
}

void FocusHighlight::install(QApplication* app) {
    // A filter already among the application's direct children means install already ran, so a
    // second call adds nothing.
    if (app->findChild<FocusHighlight*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new FocusHighlight(app));
}

bool FocusHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (QWidget* box = editBoxOf(watched)) {
            if (event->type() == QEvent::FocusIn)
                PaintTxt(box);
            else if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                UnPaintTxt(box);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt::ui
