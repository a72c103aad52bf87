#include "notify/RequestListDelegate.h"
#include "notify/PopupText.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureCache.h"
#include "ctrls/HeadPicture.h"
#include "notify/SmallMsgBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>

RequestListDelegate::RequestListDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    auto* view = qobject_cast<QAbstractItemView*>(parent);
    if (PictureCache* cache = PictureCache::instance(); cache && view)
        connect(cache, &PictureCache::pictureReady, view->viewport(), QOverload<>::of(&QWidget::update));
    // Read now, so the first paint already shows it for heads still on their way.
    HeadPicture::preload(HeadPicture::defaultHead());
}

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
    item->setToolTip(InertText::toolTip(name));

    const QRect avatarRect(rect.left() + 10, rect.top() + 2, DpiScale::scaleValue(26), DpiScale::scaleValue(26));
    // Avatars come from the service: decoded elsewhere at the size drawn, the default head
    // until then or when refused. A paint never reads the file.
    const PictureFile::Fit fit = item->data(SmallMsgBox::RoleIsGroup).toBool() ? PictureFile::Stretch : PictureFile::Circle;
    const QPixmap avatar = HeadPicture::shown(item->data(SmallMsgBox::RoleHeadPath).toString(), avatarRect.size(),
                                              painter->device()->devicePixelRatioF(), fit, HeadPicture::defaultHead());
    if (!avatar.isNull())
        painter->drawPixmap(avatarRect, avatar);

    const QRect nameRect(rect.left() + DpiScale::scaleValue(46), rect.top(), DpiScale::scaleValue(190), rect.height());
    const QString elided = InertText::elided(name, painter->fontMetrics(), nameRect.width());
    QFont textFont;
    textFont.setPixelSize(DpiScale::scaleValue(12));
    textFont.setFamily(tr("microsoftyahei"));
    painter->setFont(textFont);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    const QRect countRect(rect.left() + DpiScale::scaleValue(236), rect.top(), DpiScale::scaleValue(40), rect.height());
    painter->drawText(countRect, Qt::AlignLeft | Qt::AlignVCenter, item->data(SmallMsgBox::RoleCountText).toString());
    painter->restore();
}
