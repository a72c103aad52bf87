#pragma once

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
