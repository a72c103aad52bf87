/*
 * Helps dialogs handle Enter and button focus from the keyboard.
 */
#include "ctrls/DialogKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace DialogKeys {

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QAbstractButton* focusedButton(const QWidget* dialog)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog->focusWidget());
    // Visibility is tested relative to the dialog, so a button also counts before the dialog
    // itself is shown; hidden or disabled ones do not.
    if (!button || !dialog->isAncestorOf(button) || !button->isVisibleTo(dialog) || !button->isEnabled())
        return nullptr;
    return button;
}

void focusButton(QWidget* button)
{
    if (!button)
        return;
    // The wrapper of a composite button takes no keys; its one real button does.
    if (!qobject_cast<QAbstractButton*>(button)) {
        // Without an inner QPushButton, the wrapper itself gets the focus request.
        if (auto* inner = button->findChild<QPushButton*>())
            button = inner;
    }
    button->setFocus(Qt::OtherFocusReason);
}

} // namespace DialogKeys
