#pragma once

class QKeyEvent;
class QWidget;

namespace kivo::ui {

/// Whether `widget` should draw its focus ring: it has the focus, and the user is working with the keyboard.
bool showsFocus(const QWidget* widget);
void setKeyboardInUse(bool inUse);

/// A fresh press of either Enter key; holding the key down does not count again.
bool isEnter(const QKeyEvent& event);

/// Moves the focus to the next or previous control of `scope`, in the order of the layout and wrapping around.
bool moveFocusWithin(QWidget* scope, bool forward);

}  // namespace kivo::ui
