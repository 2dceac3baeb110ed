/*
 * Runs handlers when a screen widget becomes active, either inside an MDI area or as a window of
 * its own, and provides small focus helpers for combo boxes. ActivationWatcher tracks the screen's
 * enclosing QMdiSubWindow, finds it again when the screen is reparented or shown, and listens to
 * the area's subWindowActivated. It runs the handler when its frame becomes active after another
 * frame was. RegresoWatcher runs once, when the screen's top-level window is activated or
 * unblocked with no modal widget left, and then removes itself. Both watchers are children of the
 * screen, so they are deleted with it.
 */
#include "platform/ui/activation.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vt::ui {
namespace {

// The child window of the main area a screen is shown in; none for a window of its own.
QMdiSubWindow* frameOf(QWidget* w) {
    // The search starts at the parent, so a screen that is itself a QMdiSubWindow is not its own
    // frame; the nearest enclosing frame wins.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub;
    return nullptr;
}

class ActivationWatcher : public QObject {
public:
    ActivationWatcher(QWidget* screen, std::function<void()> handler)
        : QObject(screen)
        , m_screen(screen)
        , m_handler(std::move(handler)) {
        screen->installEventFilter(this);
        attach();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_screen) {
            // Reparenting can move the screen into or out of a sub window. A show checks again as
            // well, and a screen outside any area runs the handler on every show.
            if (event->type() == QEvent::ParentChange)
                attach();
            else if (event->type() == QEvent::Show) {
                attach();
                if (!m_area)
                    run();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void attach() {
        QMdiSubWindow* sub = frameOf(m_screen);
        QMdiArea* area = sub ? sub->mdiArea() : nullptr;
        // When nothing changed, the connection and m_active stay as they are, so showing the
        // screen again inside the same active frame does not run the handler twice.
        if (sub == m_frame && area == m_area)
            return;
        QObject::disconnect(m_connection);
        m_frame = sub;
        m_area = area;
        // A new frame or area starts out inactive, so its first activation runs the handler.
        m_active = false;
        if (!area)
            return;
        m_connection = connect(area, &QMdiArea::subWindowActivated, this, &ActivationWatcher::activated);
        // A frame that is already active counts as activated at once, which covers a screen shown
        // inside the active child.
        if (area->activeSubWindow() == sub)
            activated(sub);
    }

    void activated(QMdiSubWindow* w) {
        // No window (the main window lost the focus to a dialog or another
        // program): the active child stays the same.
        if (!w)
            return;
        // Another child became active, so the next activation of this frame runs the handler
        // again.
        if (w != m_frame) {
            m_active = false;
            return;
        }
        // The same frame reported active twice runs the handler only once.
        if (m_active)
            return;
        m_active = true;
        run();
    }

    void run() {
        if (m_handler)
            m_handler();
    }

    QWidget* m_screen;
    std::function<void()> m_handler;
    QPointer<QMdiSubWindow> m_frame;
    QPointer<QMdiArea> m_area;
    QMetaObject::Connection m_connection;
    bool m_active = false;
};

// Waits for the screen's window to be activated again with no modal dialog.
class RegresoWatcher : public QObject {
public:
    RegresoWatcher(QWidget* screen, std::function<void()> handler)
        : QObject(screen)
        , m_screen(screen)
        , m_window(screen->window())
        , m_handler(std::move(handler)) {
        m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Activated with no dialog left, or freed of the last dialog while it
        // is already the active window.
        const bool vuelve =
            event->type() == QEvent::WindowActivate ||
            (event->type() == QEvent::WindowUnblocked && m_window && m_window->isActiveWindow());
        // The filter is removed before the handler runs, so a handler that opens and closes a
        // dialog does not fire this again. The watcher is deleted later rather than at once,
        // because the filter is still running.
        if (watched == m_window && vuelve && !QApplication::activeModalWidget()) {
            m_window->removeEventFilter(this);
            QMdiSubWindow* sub = frameOf(m_screen);
            // The handler runs for a screen outside any area, or whose frame is the area's active
            // child; otherwise the watcher just goes away.
            if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub) {
                if (m_handler)
                    m_handler();
            }
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_screen;
    // QPointer reads null if the window is destroyed first, and the unblocked check then fails.
    QPointer<QWidget> m_window;
    std::function<void()> m_handler;
};

} // namespace

void alVolverActiva(QWidget* screen, std::function<void()> handler) {
    new RegresoWatcher(screen, std::move(handler));
}

void onActivation(QWidget* screen, std::function<void()> handler) {
    new ActivationWatcher(screen, std::move(handler));
}

bool focusOfPopupOrWindow(const QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Any other reason, such as a click or Tab, counts as the user moving into or out of the box.
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

void onPicked(QComboBox* box, QObject* context, std::function<void()> handler) {
    // The zero timer runs the handler after the current key or click has been handled. With
    // context as the timer's receiver, the call is dropped if context is destroyed in the
    // meantime.
    QObject::connect(box, &QComboBox::activated, context,
                     [context, handler = std::move(handler)] { QTimer::singleShot(0, context, handler); });
}

bool entersBox(const QEvent* event) {
    return event->type() == QEvent::FocusIn && !focusOfPopupOrWindow(event);
}

} // namespace vt::ui
