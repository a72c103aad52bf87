/*
 * Paints a packet row from the item's data roles and the row's rectangle: background, cover, name
 * and introduction, then a button or a progress bar depending on the state. The places come from
 * static functions of the rectangle, so code that tests clicks can ask for the same button place
 * that is painted. Lengths are written unscaled and go through DpiScale as they are used. Nothing
 * is kept between paints, so a row changes its look only through its data or its mouse state.
 */
#include "emoticon/CloudEmoticonManagerListViewDelegate.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureCache.h"
#include "emoticon/CloudEmoticonManagerListView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTextOption>

namespace {

int scaled(int value)
{
    return DpiScale::scaleValue(value);
}

// Colours are names for QColor. The key is marked for translation here but translated in
// drawButton, so a new language shows at the next repaint.
struct ButtonLook
{
    const char* outline;
    const char* key;
    const char* text;
};

// The look of a state's button; null key for states that draw none.
ButtonLook buttonLook(int state, bool removeMode)
{
    switch (state) {
    case CloudEmoticonManagerListViewDelegate::STATE_ADD:
        return {"#34BB9C", QT_TR_NOOP("add"), "#34BB9C"};
    case CloudEmoticonManagerListViewDelegate::STATE_ADDED:
        // The same state has two looks: in the user's own list it offers removal, in the list of
        // all packets it is a grey notice that isClickTarget refuses.
        if (removeMode)
            return {"#FEC5C5", QT_TR_NOOP("remove"), "#FF5858"};
        return {"#BBBBBB", QT_TR_NOOP("added"), "#999999"};
    case CloudEmoticonManagerListViewDelegate::STATE_RETRY:
        return {"#34BB9C", QT_TR_NOOP("retry"), "#34BB9C"};
    // STATE_DOWNLOADING and unknown numbers end here. The caller must test the key before drawing.
    default:
        return {nullptr, nullptr, nullptr};
    }
}

// The text is measured with the painter's current font, so set the font before calling.
void drawElided(QPainter* painter, const QRect& rect, const QString& text)
{
    const QString elided = InertText::elided(text, painter->fontMetrics(), rect.width());
    painter->drawText(QRectF(rect), elided, QTextOption());
}

void drawButton(QPainter* painter, const QRect& row, const ButtonLook& look)
{
    const QRect button = CloudEmoticonManagerListViewDelegate::buttonRect(row);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor(QLatin1String(look.outline)));
    painter->drawRoundedRect(button, scaled(2), scaled(2));
    const QString text = QObject::tr(look.key);
    const QFontMetrics metrics = painter->fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    const QRect textRect(button.x() + (scaled(50) - width) / 2, button.y() + (scaled(24) - height) / 2, width,
                         height);
    QFont font = painter->font();
    font.setPixelSize(scaled(12));
    painter->setFont(font);
    painter->setPen(QColor(QLatin1String(look.text)));
    painter->drawText(textRect, text);
}

void drawProgress(QPainter* painter, const QRect& row, double progress)
{
    const QRect track = CloudEmoticonManagerListViewDelegate::progressRect(row);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(QStringLiteral("#F2F2F2")));
    painter->drawRoundedRect(track, scaled(4), scaled(4));
    QRect done = track;
    // Outside data never draws past the track (a NaN counts as nothing done).
    const double share = progress > 0.0 ? qMin(progress, 1.0) : 0.0;
    // The bar starts as a copy of the track, so both share the left edge and height. Unscaled, a
    // share of 0.5 gives 22 of the 44 pixels.
    done.setWidth(int(scaled(44) * share));
    painter->setBrush(QColor(QStringLiteral("#34BB9C")));
    painter->drawRoundedRect(done, scaled(4), scaled(4));
}

} // namespace

QRect CloudEmoticonManagerListViewDelegate::coverRect(const QRect& row)
{
    return QRect(row.x() + scaled(15), row.y() + scaled(6), scaled(60), scaled(60));
}

QRect CloudEmoticonManagerListViewDelegate::buttonRect(const QRect& row)
{
    // Centred in height, 20 from the right edge. Unscaled, a row of 500 by 72 at the origin puts
    // it at x 430, y 24.
    return QRect(row.x() + row.width() - scaled(20) - scaled(50), row.y() + (row.height() - scaled(24)) / 2,
                 scaled(50), scaled(24));
}

QRect CloudEmoticonManagerListViewDelegate::progressRect(const QRect& row)
{
    // Keeps the button's right margin, so the bar takes the button's place: x 436, y 32 in that
    // same row.
    return QRect(row.x() + row.width() - scaled(44) - scaled(20), row.y() + (row.height() - scaled(8)) / 2,
                 scaled(44), scaled(8));
}

bool CloudEmoticonManagerListViewDelegate::isClickTarget(int state, bool removeMode)
{
    return state == STATE_ADD || state == STATE_RETRY || (state == STATE_ADDED && removeMode);
}

void CloudEmoticonManagerListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    // An index without a standard item model paints nothing. Returning before save() keeps save
    // and restore paired.
    if (!qobject_cast<const QStandardItemModel*>(index.model()))
        return;
    using View = CloudEmoticonManagerListView;
    const QRect row = option.rect;
    // The view uses one painter for its rows, so the pen, brush, font and hints set below must not
    // reach the next row.
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->fillRect(row, QColor(option.state & QStyle::State_MouseOver ? QStringLiteral("#fafbfc")
                                                                         : QStringLiteral("#ffffff")));

    const QRect cover = coverRect(row);
    // Covers come from the service: decoded by content, elsewhere, at the size drawn. Until
    // one is ready, or when it cannot be shown, the default cover stands in.
    if (PictureCache* cache = PictureCache::instance()) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap coverPicture =
            cache->picture(index.data(View::ROLE_COVER).toString(), cover.size(), ratio, PictureFile::Stretch);
        if (coverPicture.isNull())
            coverPicture = cache->picture(View::defaultCoverPath(), cover.size(), ratio, PictureFile::Stretch);
        if (!coverPicture.isNull())
            painter->drawPixmap(cover, coverPicture);
    }

    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(scaled(14));
    painter->setFont(font);
    painter->setPen(QColor(QStringLiteral("#444444")));
    // Texts end before the button instead of running under it.
    const int textLeft = cover.right() + scaled(8);
    // QRect::right() is x + width - 1. Unscaled, in a row 500 wide the cover ends at 74, the text
    // starts at 82 and the button at 430, leaving 340. The 516 limit matters only in wider rows.
    const int textWidth = qMin(scaled(516), buttonRect(row).left() - scaled(8) - textLeft);
    drawElided(painter, QRect(textLeft, row.y() + scaled(18), textWidth, scaled(20)),
               index.data(View::ROLE_NAME).toString());

    font.setPixelSize(scaled(13));
    painter->setFont(font);
    painter->setPen(QColor(QStringLiteral("#999999")));
    drawElided(painter, QRect(textLeft, row.y() + scaled(3) + scaled(18) + scaled(20), textWidth, scaled(20)),
               index.data(View::ROLE_INTRODUCTION).toString());

    const int state = index.data(View::ROLE_STATE).toInt();
    if (state == STATE_DOWNLOADING) {
        drawProgress(painter, row, index.data(View::ROLE_PROGRESS).toDouble());
    } else {
        const ButtonLook look = buttonLook(state, index.data(View::ROLE_REMOVE_MODE).toBool());
        if (look.key)
            drawButton(painter, row, look);
    }

    // The line belongs to the top of a row, so the first row has none and the list starts without
    // a border.
    if (index.row() > 0) {
        painter->setPen(QColor(QStringLiteral("#f2f3f5")));
        painter->drawLine(row.topLeft(), row.topRight());
    }
    painter->restore();
}
