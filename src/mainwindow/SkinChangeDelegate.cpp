/*
 * Draws a grid cell from the data roles the grid stored in its model: either a section title or a
 * stretched picture with its name below and, under the mouse, a frame. Pictures come from the
 * shared picture cache, which may not have them yet at the first paint. The constructor therefore
 * ties the cache's ready signal to a repaint of the view.
 */
#include "mainwindow/SkinChangeDelegate.h"

#include "common/DpiScale.h"
#include "common/PictureCache.h"

#include <QAbstractItemView>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

QFont cellFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(DpiScale::scaleValue(15));
    return font;
}

} // namespace

SkinChangeDelegate::SkinChangeDelegate(QAbstractItemView* view)
    : QItemDelegate(view)
{
    // Any finished picture repaints the whole viewport, because the signal is not matched to a
    // cell; without it a cell painted too early would stay blank until something else caused a
    // repaint.
    if (PictureCache* cache = PictureCache::instance(); cache && view)
        connect(cache, &PictureCache::pictureReady, view->viewport(), QOverload<>::of(&QWidget::update));
}

void SkinChangeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QColor textColour(QStringLiteral("#666666"));
    painter->save();
    painter->setFont(cellFont());
    painter->setPen(textColour);
    painter->setBrush(Qt::NoBrush);
    // Each column of a header row carries the flag but only the first has a title, so the others
    // draw an empty text.
    if (index.data(SkinCellRole::Header).toBool()) {
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, index.data(SkinCellRole::Title).toString());
        painter->restore();
        return;
    }
    const QString path = index.data(SkinCellRole::Picture).toString();
    // The margin on the right and below separates the pictures and leaves room for the name: at
    // scale 1 a cell of 190 by 180 gives a picture of 180 by 150.
    const QRect area = option.rect.adjusted(0, 0, -DpiScale::scaleValue(10), -DpiScale::scaleValue(30));
    // Skin pictures may come from the service: decoded once, on a worker, at the size drawn; a
    // paint never reads the file.
    PictureCache* cache = PictureCache::instance();
    const QPixmap picture = path.isEmpty() || !cache || area.isEmpty()
        ? QPixmap()
        : cache->picture(DpiScale::pictureFile(path), area.size(), painter->device()->devicePixelRatioF(),
                         PictureFile::Stretch);
    // The name shows whatever the picture's state: still decoding, refused or missing.
    if (!picture.isNull())
        painter->drawPixmap(area, picture);
    const int inset = DpiScale::scaleValue(10);
    const QRect band(area.bottomLeft(), option.rect.bottomRight() - QPoint(inset, inset));
    painter->drawText(band, Qt::AlignLeft | Qt::AlignBottom, index.data(SkinCellRole::Name).toString());
    if (m_hover && (option.state & QStyle::State_MouseOver)) {
        QPen frame(textColour);
        frame.setWidth(DpiScale::scaleValue(5));
        painter->setPen(frame);
        painter->drawRect(area.adjusted(-2, -2, 2, 2));
    }
    painter->restore();
}
