#include "ctrls/CMenuEx.h"

#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/ScrollingMenuStyle.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QShowEvent>

CMenuEx::CMenuEx(QWidget* parent)
    : QMenu(parent)
{
    setMaximumWidth(300);
    setMenuStyle(2);
}

CMenuEx::CMenuEx(const QString& title, QWidget* parent)
    : QMenu(parent)
{
    setTitle(title);
    setMaximumWidth(300);
    setMenuStyle(2);
}

CMenuEx::~CMenuEx()
{
    // The widget still refers to the style until it is gone.
    if (menuStyle)
        menuStyle->deleteLater();
    menuStyle = nullptr;
}

void CMenuEx::setMenuStyle(int style)
{
    ScrollingMenuStyle* previous = menuStyle;
    menuStyle = new ScrollingMenuStyle();
    // Released with deleteLater; the application reclaims it should no event loop run again.
    menuStyle->setParent(QCoreApplication::instance());
    setStyle(menuStyle);
    if (previous)
        previous->deleteLater();
    // Items wider than the menu would paint over its right padding and border: their
    // text is cut inside the item instead.
    const int itemPadding = (style == 0 || style == 1) ? 35 : 15;
    const int itemMaximum = 300 - 2 - itemPadding - 20;
    setStyleSheet(menuStyleSheet(style)
                  + DpiScale::scaleStyleSheet(
                      QStringLiteral("QMenu::item{max-width:%1px;}").arg(itemMaximum)));
}

void CMenuEx::mousePressEvent(QMouseEvent* event)
{
    QMenu::mousePressEvent(event);
}

void CMenuEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    QMenu::mouseReleaseEvent(event);
}

void CMenuEx::showEvent(QShowEvent* event)
{
    event->accept();
}
