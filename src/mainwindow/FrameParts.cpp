/*
 * Builds the shared frame and title buttons of small frameless windows and centres them on the
 * primary screen.
 */
#include "mainwindow/FrameParts.h"

#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace FrameParts {

// The window must not have a layout yet, as Qt refuses a second one. Both layouts and the frame
// belong to the window through their parents; the caller only borrows the pointers.
CBaseFormEx* addBackWidget(QWidget* window, QVBoxLayout** column)
{
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* backWidget = new CBaseFormEx(window);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(backWidget);
    *column = new QVBoxLayout(backWidget);
    (*column)->setContentsMargins(10, 10, 10, 10);
    (*column)->setSpacing(0);
    return backWidget;
}

CIconButtonEx* titleButton(QWidget* parent, const char* name, ushort glyph)
{
    auto* button = new CIconButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setIconText(QString(QChar(glyph)), 12, 3);
    return button;
}

void centreOnDesktop(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !window)
        return;
    // A 638 x 492 window on a 1920 x 1040 area at the origin lands at (959 - 319, 519 - 246) =
    // (640, 273).
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace FrameParts
