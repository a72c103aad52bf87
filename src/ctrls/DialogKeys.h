#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Keyboard rules shared by the program's dialogs: Enter presses the button that holds the
// focus, and a dialog opens with the focus on its input or its default button.
namespace DialogKeys {

bool isEnter(const QKeyEvent* event);

// The visible, enabled button inside dialog that has the keyboard focus, or null.
QAbstractButton* focusedButton(const QWidget* dialog);

// Gives the focus to button, or to the real button inside a composite one (PushButtonEx).
void focusButton(QWidget* button);

} // namespace DialogKeys
