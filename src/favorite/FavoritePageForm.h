#pragma once

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

// The form shared by the favorites page dialogs: a background widget filled by the view.
template <class View>
View* buildFavoritePageForm(QDialog* dialog, QVBoxLayout*& verticalLayout, QWidget*& backWidget,
                            QVBoxLayout*& verticalLayout_2)
{
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(16777215, 16777215);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    backWidget = new QWidget(dialog);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    backWidget->setMouseTracking(true);
    backWidget->setFocusPolicy(Qt::ClickFocus);
    verticalLayout_2 = new QVBoxLayout(backWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* view = new View(backWidget);
    view->setObjectName(QStringLiteral("webEngineView"));
    verticalLayout_2->addWidget(view);
    verticalLayout->addWidget(backWidget);
    return view;
}
