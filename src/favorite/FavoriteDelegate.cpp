#include "favorite/FavoriteDelegate.h"

#include "favorite/FavoriteListView.h"

#include "common/BuiltInSkin.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "records/SysUIData.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>

namespace {

int s(int value)
{
    return DpiScale::scaleValue(value);
}

QFont rowFont(int pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(50);
    font.setPixelSize(s(pixelSize));
    return font;
}

const QString kVideoIcon = QStringLiteral("Resources/images/favorite/iconVedio.png");

// A skin that names no readable list colour would fill rows and separators black;
// it gets the built-in skin's colour instead.
SysUIData withListColours(SysUIData skin)
{
    static const SysUIData builtIn = BuiltInSkin::green();
    if (!QColor::isValidColor(skin.listHoverColor))
        skin.listHoverColor = builtIn.listHoverColor;
    if (!QColor::isValidColor(skin.listSelectColor))
        skin.listSelectColor = builtIn.listSelectColor;
    return skin;
}

} // namespace

FavoriteDelegate::FavoriteDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    if (PictureCache* cache = PictureCache::instance())
        connect(cache, &PictureCache::pictureReady, this, &FavoriteDelegate::repaintView);
}

void FavoriteDelegate::repaintView()
{
    if (m_view)
        m_view->viewport()->update();
}

QPixmap FavoriteDelegate::cachedPicture(QPainter* painter, const QStyleOptionViewItem& option, const QString& path,
                                        const QSize& size, PictureFile::Fit fit) const
{
    PictureCache* cache = PictureCache::instance();
    if (!cache || path.isEmpty())
        return QPixmap();
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        m_view = view;
    return cache->picture(path, size, painter->device()->devicePixelRatioF(), fit);
}

void FavoriteDelegate::setListHovered(bool hovered)
{
    m_bListHovered = hovered;
}

void FavoriteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!painter || !index.isValid())
        return;
    const SysUIData skin = withListColours(CommonFun::getSysUIData());
    const QString kind = index.data(FavoriteListView::FavoriteKindRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (kind == QLatin1String("serviceMessage") || kind == QLatin1String("webMessage"))
        paintServiceRow(painter, option, index, skin);
    else if (kind == QLatin1String("chatMessage") || kind == QLatin1String("serviceMixMessage"))
        paintChatRow(painter, option, index, skin);
    else if (kind == QLatin1String("dynamicMessage"))
        paintMomentsRow(painter, option, index, skin);
    else
        paintPlainRow(painter, option, index);
    const QRect& r = option.rect;
    painter->fillRect(QRect(r.x(), r.bottom() - s(4), r.width(), s(5)), QColor(skin.listHoverColor));
    painter->restore();
}

void FavoriteDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, const SysUIData& skin, bool serviceRow) const
{
    const QRect& r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QColor background = m_backgroundColor;
    if (serviceRow && (selected || hovered))
        background = QColor(skin.listHoverColor);
    else if (selected)
        background = QColor(skin.listSelectColor);
    else if (hovered)
        background = QColor(skin.listHoverColor);
    painter->fillRect(r, background);

    const QRect avatarBox(r.x() + s(12), r.y() + s(12), s(20), s(20));
    const QPixmap avatar = cachedPicture(painter, option, index.data(FavoriteListView::AvatarRole).toString(),
                                         avatarBox.size(), PictureFile::Circle);
    if (!avatar.isNull())
        painter->drawPixmap(avatarBox, avatar);

    const QFont font = rowFont(12);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(m_textColor);
    const QRect nameBox(r.x() + s(38), r.y() + s(12), s(125), s(20));
    painter->drawText(QRectF(nameBox),
                      metrics.elidedText(index.data(FavoriteListView::NameRole).toString(), Qt::ElideRight, nameBox.width(),
                                         Qt::TextSingleLine),
                      QTextOption());

    const QRect timeBox(r.topRight().x() - s(80), r.y() + s(12), s(70), s(20));
    painter->setPen(selected ? m_textColor : m_timeColor);
    painter->drawText(QRectF(timeBox),
                      metrics.elidedText(index.data(FavoriteListView::TimeRole).toString(), Qt::ElideLeft, timeBox.width(),
                                         Qt::TextSingleLine),
                      QTextOption(Qt::AlignRight));
}

void FavoriteDelegate::paintWrappedText(QPainter* painter, const QString& text, const QRect& box,
                                        int wrapWidth, int maximumLines, const QColor& colour) const
{
    const QFont font = rowFont(14);
    painter->save();
    // A text without a line limit would run over the rows below.
    if (maximumLines == 0)
        painter->setClipRect(box, Qt::IntersectClip);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(QRectF(box), CommonFun::wrapTextByWidth(wrapWidth, text, QFontMetrics(font), maximumLines),
                      QTextOption());
    painter->restore();
}

void FavoriteDelegate::paintChatRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const SysUIData& skin) const
{
    paintHeader(painter, option, index, skin, false);
    const QRect& r = option.rect;
    const int innerWidth = r.width() - s(24);
    const QString text = index.data(FavoriteListView::TextRole).toString();
    const QString picture = index.data(FavoriteListView::PictureRole).toString();
    switch (index.data(FavoriteListView::LayoutRole).toInt()) {
    case 1:
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(70)), innerWidth, 3,
                         m_textColor);
        break;
    case 2: {
        const QPixmap pixmap = cachedPicture(painter, option, picture, QSize(innerWidth, s(100)), PictureFile::CropCentre);
        if (!pixmap.isNull())
            painter->drawPixmap(r.x() + s(12), r.y() + s(42), pixmap);
        break;
    }
    case 3: {
        const int lines = index.data(FavoriteListView::LineCountRole).toInt();
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(20 * lines)), innerWidth,
                         3, m_textColor);
        const QPixmap pixmap = cachedPicture(painter, option, picture, QSize(innerWidth, s(100)), PictureFile::CropCentre);
        if (!pixmap.isNull())
            painter->drawPixmap(r.x() + s(12), r.y() + s(20 * lines + 47), pixmap);
        break;
    }
    case 4:
        paintFileBox(painter, option, index, skin);
        break;
    default:
        break;
    }
}

void FavoriteDelegate::paintFileBox(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const SysUIData& skin) const
{
    const QRect& r = option.rect;
    const QRect box(r.x() + s(12), r.y() + s(47), r.width() - s(24), s(52));
    const QColor grey(QStringLiteral("#f0f0f0"));
    painter->setPen(QPen(QBrush(QColor(skin.listHoverColor)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(grey);
    painter->drawRect(box);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(box, grey);

    const QStringList parts = index.data(FavoriteListView::TextRole).toString().split(QStringLiteral("<>"));
    if (parts.size() != 3)
        return;
    const QRect iconBox(r.x() + s(15), r.y() + s(53), s(40), s(40));
    const QPixmap icon = cachedPicture(painter, option, parts.at(0), iconBox.size(), PictureFile::Stretch);
    if (!icon.isNull())
        painter->drawPixmap(iconBox, icon);
    const QFont font = rowFont(12);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(m_textColor);
    const QRect nameBox(r.x() + s(72), r.y() + s(53), s(160), s(20));
    const QRect sizeBox(r.x() + s(72), r.y() + s(77), s(160), s(20));
    painter->drawText(QRectF(nameBox),
                      metrics.elidedText(parts.at(1), Qt::ElideRight, nameBox.width(), Qt::TextSingleLine),
                      QTextOption());
    painter->drawText(QRectF(sizeBox),
                      metrics.elidedText(parts.at(2), Qt::ElideRight, sizeBox.width(), Qt::TextSingleLine),
                      QTextOption());
}

void FavoriteDelegate::paintMomentsRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, const SysUIData& skin) const
{
    paintHeader(painter, option, index, skin, false);
    const QRect& r = option.rect;
    const int innerWidth = r.width() - s(24);
    const QString text = index.data(FavoriteListView::TextRole).toString();
    const bool video = index.data(FavoriteListView::DynamicTypeRole).toString() == QLatin1String("3");
    int pictureTop = 0;
    int iconTop = 0;
    switch (index.data(FavoriteListView::LayoutRole).toInt()) {
    case 1:
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(70)), innerWidth, 3,
                         m_textColor);
        return;
    case 2:
        pictureTop = r.y() + s(42);
        iconTop = r.y() + s(121);
        break;
    case 3: {
        const int lines = index.data(FavoriteListView::LineCountRole).toInt();
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(20 * lines)), innerWidth,
                         3, m_textColor);
        pictureTop = r.y() + s(20 * lines + 47);
        iconTop = r.y() + s(20 * lines + 126);
        break;
    }
    default:
        return;
    }
    const QRect pictureBox(r.x() + s(12), pictureTop, innerWidth, s(100));
    const QPixmap picture = cachedPicture(painter, option, index.data(FavoriteListView::PictureRole).toString(),
                                          pictureBox.size(), PictureFile::Stretch);
    if (!picture.isNull())
        painter->drawPixmap(pictureBox, picture);
    if (video) {
        const QRect iconBox(r.right() - s(31), iconTop, s(16), s(16));
        const QPixmap icon = cachedPicture(painter, option, kVideoIcon, iconBox.size(), PictureFile::Stretch);
        if (!icon.isNull())
            painter->drawPixmap(iconBox, icon);
    }
}

void FavoriteDelegate::paintServiceRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, const SysUIData& skin) const
{
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    if (!model || !model->itemFromIndex(index))
        return;
    paintHeader(painter, option, index, skin, true);
    const QRect& r = option.rect;
    const QRect pictureBox(r.x() + s(12), r.y() + s(44), s(60), s(60));
    const QPixmap picture = cachedPicture(painter, option, index.data(FavoriteListView::PictureRole).toString(),
                                          pictureBox.size(), PictureFile::Stretch);
    if (!picture.isNull())
        painter->drawPixmap(pictureBox, picture);
    paintWrappedText(painter, index.data(FavoriteListView::TextRole).toString(), QRect(r.x() + s(82), r.y() + s(44), s(125), s(60)),
                     s(125), 0, m_textColor);
}

void FavoriteDelegate::paintPlainRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QRect& r = option.rect;
    const int innerWidth = r.width() - s(24);
    paintWrappedText(painter, index.data(FavoriteListView::TextRole).toString(), QRect(r.x() + s(12), r.y() + s(26), innerWidth, s(70)),
                     innerWidth, 3, m_timeColor);
}
