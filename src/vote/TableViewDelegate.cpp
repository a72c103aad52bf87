/*
 * Draws one list cell from three item roles: the picture path at UserRole + 94, the name at
 * UserRole + 1 and the time at UserRole + 83. Each paint notes the view it draws for, and the
 * cache's pictureReady signal repaints that view, so a cell first drawn with the default head
 * picks up its own picture later.
 */
#include "vote/TableViewDelegate.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureCache.h"
#include "ctrls/HeadPicture.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>

TableViewDelegate::TableViewDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    HeadPicture::preload(HeadPicture::defaultHead());
    // Without a cache there is no signal to wait for, and cells change only when the view repaints
    // for another reason.
    if (PictureCache* cache = PictureCache::instance()) {
        connect(cache, &PictureCache::pictureReady, this, [this]() {
            if (m_view)
                m_view->viewport()->update();
        });
    }
}

void TableViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!qobject_cast<const QStandardItemModel*>(index.model()))
        return;
    const QRect r = option.rect;
    const int side = DpiScale::scaleValue(40);
    const QRect head(r.x() + DpiScale::scaleValue(10), r.y() + DpiScale::scaleValue(10), side, side);
    // paint is const, hence the mutable member. The QPointer turns null when the view is
    // destroyed, which the repaint lambda checks.
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        m_view = view;
    const QPixmap round = HeadPicture::shown(index.data(Qt::UserRole + 94).toString(), QSize(side, side),
                                             painter->device()->devicePixelRatioF(), PictureFile::Circle,
                                             HeadPicture::defaultHead());
    painter->save();
    if (!round.isNull())
        painter->drawPixmap(head, round);

    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(DpiScale::scaleValue(12));
    painter->setFont(font);
    painter->setPen(QColor(35, 35, 35));
    // QRect::right() is x + width - 1. Unscaled, in a cell at 0,0, the head spans 10 to 49, the
    // text starts at 59, the name spans rows 14 to 29 and the time starts at 31.
    const int left = head.right() + DpiScale::scaleValue(10);
    const QRect name(left, head.top() + DpiScale::scaleValue(4), r.x() + r.width() - left,
                     DpiScale::scaleValue(16));
    // A long name or time ends in an ellipsis rather than in half a glyph.
    const auto drawElided = [painter](const QRect& room, const QString& text) {
        painter->drawText(room, InertText::elided(text, painter->fontMetrics(), room.width()));
    };
    drawElided(name, index.data(Qt::UserRole + 1).toString());

    font.setPixelSize(DpiScale::scaleValue(11));
    // The painter holds its own copy of the font, so the new size must be set again before
    // drawElided measures with it.
    painter->setFont(font);
    painter->setPen(QColor(143, 143, 143));
    const QRect time(name.left(), name.bottom() + DpiScale::scaleValue(2), name.width(), DpiScale::scaleValue(14));
    drawElided(time, index.data(Qt::UserRole + 83).toString());
    painter->restore();
}
