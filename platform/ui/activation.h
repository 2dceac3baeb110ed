#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace vt::ui {

// Runs `handler` each time the screen's child window becomes the active one of
// the main window's area: when it is first shown, and when the user comes back
// to it from another child window. The main window regaining the focus from a
// dialog or a message box is not an activation (the child that was active
// stays so), and neither is the program regaining the focus from another one.
// A screen shown on its own, outside the area, runs it each time it is shown.
// The handler lives as long as the screen.
void onActivation(QWidget* screen, std::function<void()> handler);

// True when the focus enters a box: a focus-in, except the one a box gets back
// when its own drop-down list closes or when its window is activated again.
// A list refilled on entering the box uses it, so the item just picked in the
// list is not wiped by a refill.
bool entersBox(const QEvent* event);

// True for a focus change that comes and goes with a box's own drop-down list or
// with its window losing and regaining activation: the user neither entered nor
// left the box.
bool focusOfPopupOrWindow(const QEvent* event);

} // namespace vt::ui
