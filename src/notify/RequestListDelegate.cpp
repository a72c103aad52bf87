#include "notify/RequestListDelegate.h"
#include "notify/PopupText.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "notify/SmallMsgBox.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>

void RequestListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, QColor(QStringLiteral("#c8c8c8")));
    else if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, QColor(QStringLiteral("#bee0a0")));
    else
        painter->fillRect(rect, painter->background());

    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    QStandardItem* item = model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    painter->save();
    QFont font = painter->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    painter->setFont(font);
    const QString name = item->data(SmallMsgBox::RoleShowName).toString();
    item->setToolTip(plainToolTip(name));

    const QRect avatarRect(rect.left() + 10, rect.top() + 2, DpiScale::scaleValue(26), DpiScale::scaleValue(26));
    QString headPath = item->data(SmallMsgBox::RoleHeadPath).toString();
    if (headPath.isEmpty() || !QFileInfo::exists(headPath))
        headPath = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    QPixmap avatar(headPath);
    if (!item->data(SmallMsgBox::RoleIsGroup).toBool())
        avatar = CommonFun::roundPixmap(avatar, avatarRect.width());
    if (!avatar.isNull())
        painter->drawPixmap(avatarRect, avatar.scaled(avatarRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const QRect nameRect(rect.left() + DpiScale::scaleValue(46), rect.top(), DpiScale::scaleValue(190), rect.height());
    const QString elided = painter->fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width());
    QFont textFont;
    textFont.setPixelSize(DpiScale::scaleValue(12));
    textFont.setFamily(tr("microsoftyahei"));
    painter->setFont(textFont);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    const QRect countRect(rect.left() + DpiScale::scaleValue(236), rect.top(), DpiScale::scaleValue(40), rect.height());
    painter->drawText(countRect, Qt::AlignLeft | Qt::AlignVCenter, item->data(SmallMsgBox::RoleCountText).toString());
    painter->restore();
}
