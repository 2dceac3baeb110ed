#pragma once

#include <functional>

class QComboBox;
class QEvent;
class QObject;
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

// Runs `handler` once, the next time the window holding `screen` becomes the
// active one with no modal dialog over it: when the dialogs a step opened over
// the screen (a payment, its printed preview) have all closed and the window
// is activated again. Nothing runs when the screen is closed first, or when its
// child window is no longer the active one of the main window's area.
void alVolverActiva(QWidget* screen, std::function<void()> handler);

// True when the focus enters a box: a focus-in, except the one a box gets back
// when its own drop-down list closes or when its window is activated again.
// A list refilled on entering the box uses it, so the item just picked in the
// list is not wiped by a refill.
bool entersBox(const QEvent* event);

// True for a focus change that comes and goes with a box's own drop-down list or
// with its window losing and regaining activation: the user neither entered nor
// left the box.
bool focusOfPopupOrWindow(const QEvent* event);

// Runs `handler` when an item of the box is picked (QComboBox::activated), once
// the key or click that picked it has been handled. Enter in a dropped-down list
// picks the item before the key press is delivered; a handler that moved the
// focus at once would hand that same Enter to the next box (a password box that
// then submits itself empty, say).
void onPicked(QComboBox* box, QObject* context, std::function<void()> handler);

} // namespace vt::ui
