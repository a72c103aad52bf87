/*
 * Creates its menu when the first item is added, runs it modally from the button's own event
 * filter and reports the choice through a queued slot. With the flag off, as it is at the start,
 * or without items, a right press is handled as on a plain button.
 */
#include "ctrls/CPushBttonWithMenu.h"

#include "ctrls/CMenuEx.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

CPushBttonWithMenu::CPushBttonWithMenu(QWidget* parent)
    : QPushButton(parent)
{
    installEventFilter(this);
}

CPushBttonWithMenu::~CPushBttonWithMenu() = default;

void CPushBttonWithMenu::addMenuItem(const QString& caption)
{
    if (!menu) {
        menu = new CMenuEx(this);
        // Queued: a handler may delete this button, and with it the menu, which must not
        // happen while the menu is still inside its own signal.
        connect(menu, &QMenu::triggered, this, &CPushBttonWithMenu::slot_triggerAction, Qt::QueuedConnection);
    }
    // QMenu::addAction(QAction*) takes no ownership: the button is the parent that deletes the
    // action.
    QAction* action = new QAction(caption, this);
    menu->addAction(action);
    items.insert(caption, action);
}

void CPushBttonWithMenu::setItemEnabled(const QString& caption, bool enabled)
{
    const auto it = items.constFind(caption);
    if (it != items.constEnd() && it.value())
        it.value()->setEnabled(enabled);
}

void CPushBttonWithMenu::setMenuFlag(bool flag)
{
    m_menuFlag = flag;
}

bool CPushBttonWithMenu::menuFlag() const
{
    return m_menuFlag;
}

void CPushBttonWithMenu::slot_triggerAction(QAction* action)
{
    if (!action)
        return;
    emit signal_triggerAction(text(), action->text());
}

bool CPushBttonWithMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (m_menuFlag && menu && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // exec() runs a nested event loop in which this button can be destroyed. In that case true
        // ends the handling before a member is touched.
        const QPointer<CPushBttonWithMenu> alive(this);
        menu->exec(QCursor::pos());
        if (!alive)
            return true;
    }
    return QPushButton::eventFilter(watched, event);
}
