#pragma once

#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The title row of the corner reminders: the hidden window buttons in a 24 px column at the
// left ("widget11"), the title label, and the close button in a 24 px column at the right
// ("widget12").
struct PopupTitleBar
{
    CMacMinMaxButton* macMinMax = nullptr;
    QLabel* title = nullptr;
    CIconButtonEx* close = nullptr;

    // Fills bar's horizontal layout; a centred title sits between two spacers.
    static PopupTitleBar build(QWidget* bar, QHBoxLayout* row, bool centred)
    {
        PopupTitleBar parts;
        auto* left = column(bar, "widget11", "verticalLayout_5");
        parts.macMinMax = new CMacMinMaxButton(left);
        parts.macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
        parts.macMinMax->setFixedSize(24, 24);
        left->layout()->addWidget(parts.macMinMax);
        parts.title = new QLabel(bar);
        parts.title->setObjectName(QStringLiteral("lblTitle"));
        parts.title->setAlignment(Qt::AlignCenter);
        auto* right = column(bar, "widget12", "verticalLayout_4");
        parts.close = new CIconButtonEx(right);
        parts.close->setObjectName(QStringLiteral("btnClose"));
        parts.close->setFixedSize(24, 24);
        right->layout()->addWidget(parts.close);
        row->addWidget(left);
        if (centred)
            row->addStretch(1);
        row->addWidget(parts.title, centred ? 0 : 1);
        if (centred)
            row->addStretch(1);
        row->addWidget(right);
        return parts;
    }

    // The close glyph with its tool tip; the window buttons stay hidden.
    void finish(const QString& closeToolTip) const
    {
        close->setIconText(QString(QChar(0xE62C)), 12, 3);
        close->setToolTip(closeToolTip);
        macMinMax->hide();
    }

private:
    static QWidget* column(QWidget* bar, const char* name, const char* layoutName)
    {
        auto* holder = new QWidget(bar);
        holder->setObjectName(QLatin1String(name));
        holder->setFixedWidth(24);
        auto* layout = new QVBoxLayout(holder);
        layout->setObjectName(QLatin1String(layoutName));
        layout->setContentsMargins(0, 0, 0, 0);
        return holder;
    }
};
