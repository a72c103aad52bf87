#pragma once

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
