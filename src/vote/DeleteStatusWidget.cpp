/*
 * Shows an icon above a short text in the middle of whatever area the widget is given. The
 * constructor first builds the labels and layouts, then loads the icon and sets the font. That
 * order matters because the styling step works on the labels created by the building step.
 */
#include "vote/DeleteStatusWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

DeleteStatusWidget::DeleteStatusWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    initStyle();
}

void DeleteStatusWidget::setupUi()
{
    setObjectName(QStringLiteral("DeleteStatusWidget"));
    resize(381, 190);
    setMinimumHeight(190);
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacers left and right, and the two above and below the labels, share the
    // spare room and so keep the content centred.
    horizontalLayout->addItem(new QSpacerItem(130, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Created without a parent; addLayout further down hands it to the outer layout, which then
    // owns it.
    auto* deleteMiddleLayout = new QVBoxLayout;
    deleteMiddleLayout->setObjectName(QStringLiteral("deleteMiddleLayout"));
    deleteMiddleLayout->setSpacing(0);
    deleteMiddleLayout->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* deleteInfoLayout = new QVBoxLayout;
    deleteInfoLayout->setObjectName(QStringLiteral("deleteInfoLayout"));
    deleteInfoLayout->setSpacing(8);
    deleteIconLabel = new QLabel(this);
    deleteIconLabel->setObjectName(QStringLiteral("deleteIconLabel"));
    deleteIconLabel->setFixedSize(120, 93);
    deleteInfoLayout->addWidget(deleteIconLabel);
    deleteTextLabel = new QLabel(this);
    deleteTextLabel->setObjectName(QStringLiteral("deleteTextLabel"));
    deleteTextLabel->setAlignment(Qt::AlignCenter);
    deleteTextLabel->setText(QCoreApplication::translate("DeleteStatusWidget", "该投票已删除"));
    deleteInfoLayout->addWidget(deleteTextLabel);
    deleteMiddleLayout->addLayout(deleteInfoLayout);
    deleteMiddleLayout->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(deleteMiddleLayout);
    horizontalLayout->addItem(new QSpacerItem(129, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void DeleteStatusWidget::initStyle()
{
    const QPixmap icon(QCoreApplication::applicationDirPath()
                       + QStringLiteral("/Resources/images/FriendDetail/noapplication.png"));
    // Without the image file the label stays blank but keeps its fixed 120 by 93, so the text
    // below does not move. A loaded image is fitted inside that size with its proportions kept.
    if (!icon.isNull())
        deleteIconLabel->setPixmap(icon.scaled(deleteIconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    deleteTextLabel->setStyleSheet(QStringLiteral("font: 14px 'Microsoft YaHei';"));
}
