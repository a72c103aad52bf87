#pragma once

#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/PushButtonEx.h"

#include <QBoxLayout>
#include <QWidget>

// Pieces the corner pop-ups build their forms from.

// A frameless tool window that stays on top, drawn on a translucent background.
inline void makeCornerPopup(QWidget* popup)
{
    popup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
}

// A captioned button of fixed size, named for the style sheet and the tests, added to a row.
inline PushButtonEx* addRowButton(QBoxLayout* row, QWidget* parent, const char* name, int width = 72, int height = 30)
{
    auto* button = new PushButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, height);
    row->addWidget(button);
    return button;
}

// A row button as wide as width (unscaled), or wider where its text needs it in the font it
// draws with: a text's width does not grow in step with the screen's scale.
inline void fitRowButton(PushButtonEx* button, int width)
{
    button->ensurePolished();
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    button->setFixedWidth(qMax(DpiScale::scaleValue(width), text + DpiScale::scaleValue(10)));
}

// A title bar of fixed height with an unpadded row, added to column.
inline QHBoxLayout* addTitleRow(QBoxLayout* column, QWidget* parent, const char* name, int height)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(height);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    return row;
}

// A column of a title row (fixed width when width > 0) with an unpadded row of its own.
inline QHBoxLayout* addTitleColumn(QBoxLayout* row, QWidget* parent, const char* name, int width = 0)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QLatin1String(name));
    if (width > 0)
        column->setFixedWidth(width);
    auto* inner = new QHBoxLayout(column);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    row->addWidget(column);
    return inner;
}

// The hidden macMinMaxWidget every frameless form keeps in its title row.
inline CMacMinMaxButton* addHiddenMacButtons(QHBoxLayout* column)
{
    auto* buttons = new CMacMinMaxButton(column->parentWidget());
    buttons->setObjectName(QStringLiteral("macMinMaxWidget"));
    buttons->setFixedSize(24, 24);
    buttons->hide();
    column->addWidget(buttons);
    return buttons;
}

// A 24 x 24 title-bar glyph: 0xE62C close (style 3), 0xE62A minimise (style 2).
inline CIconButtonEx* addTitleGlyph(QHBoxLayout* column, const char* name, ushort glyph, int styleType,
                                    const QString& toolTip)
{
    auto* button = new CIconButtonEx(column->parentWidget());
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setIconText(QString(QChar(glyph)), 12, styleType);
    button->setToolTip(toolTip);
    column->addWidget(button);
    return button;
}

// The call-style pop-ups (274 x 164): a framed body ("backWidget") over the whole window,
// tracking the pointer for the hover rule; returns the body's column, margins 3.
inline QVBoxLayout* buildCallFrame(QWidget* popup, const char* name, CBaseFormEx** backWidget)
{
    popup->setObjectName(QLatin1String(name));
    popup->setFixedSize(274, 164);
    popup->setMouseTracking(true);
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);
    *backWidget = new CBaseFormEx(popup);
    (*backWidget)->setObjectName(QStringLiteral("backWidget"));
    (*backWidget)->setFixedSize(274, 164);
    outer->addWidget(*backWidget);
    auto* column = new QVBoxLayout(*backWidget);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(0);
    return column;
}

// The right-aligned button row ("BottomWid") at the foot of a call-style pop-up.
inline QHBoxLayout* addCallButtonRow(QVBoxLayout* column, QWidget* parent)
{
    auto* bottom = new QWidget(parent);
    bottom->setObjectName(QStringLiteral("BottomWid"));
    bottom->setMinimumSize(230, 52);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 15, 10, 8);
    row->setSpacing(5);
    row->addStretch(1);
    column->addWidget(bottom);
    return row;
}
