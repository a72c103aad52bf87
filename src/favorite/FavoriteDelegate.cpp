/*
 * Draws one row of the favorites list, reading the item's data roles and leaving the model
 * unchanged. Painting starts in paint(), which clips to the row, picks a row painter by the
 * favorite kind and finishes with the separator strip. All kinds but the plain one draw the header
 * first, because it also fills the row's background. Texts go through a cache of finished layouts,
 * shared by all rows, and pictures come from the shared picture cache. A picture that is not ready
 * is left out for now, and the cache's ready signal repaints the view last seen.
 */
#include "favorite/FavoriteDelegate.h"

#include "favorite/FavoriteListView.h"

#include "common/BuiltInSkin.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureCache.h"
#include "records/SysUIData.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStaticText>

#include <unordered_map>

namespace {

int s(int value)
{
    return DpiScale::scaleValue(value);
}

// The metrics must be made from the same font, since texts are measured with one and drawn with
// the other.
struct RowFont
{
    QFont font;
    QFontMetrics metrics;
};

// By size in device-independent pixels, already scaled: a new factor gets new fonts.
const RowFont& rowFont(int scaled)
{
    // Entries are never removed and an unordered_map keeps its elements in place when it grows, so
    // the returned reference stays valid. There is no lock: call it from the GUI thread only.
    static std::unordered_map<int, RowFont> fonts;
    auto found = fonts.find(scaled);
    if (found == fonts.end()) {
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setWeight(50);
        // Pixels, not points: the size is scaled already, and a point size would be scaled again
        // by the screen's resolution.
        font.setPixelSize(scaled);
        found = fonts.emplace(scaled, RowFont{font, QFontMetrics(font)}).first;
    }
    return found->second;
}

// The number of layouts kept in m_texts before laidOut empties it.
constexpr int kLaidOutTexts = 2048;

// One line: every line break or other control character shows as a space.
QString oneLine(const QString& text)
{
    // Each character is replaced by exactly one space, so the length stays the same. A line feed
    // left in here would later become a line separator in laidOut and break a one-line text in
    // two.
    QString line = text;
    for (QChar& ch : line) {
        if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator || ch.category() == QChar::Other_Control)
            ch = QLatin1Char(' ');
    }
    return line;
}

// A name as drawn, from no more of it than a row can show; its invisible characters go
// before the cut, so they never push its ending out of the row.
QString shownName(const QString& name)
{
    return InertText::drawnName(name);
}

const QString kVideoIcon = QStringLiteral("Resources/images/favorite/iconVedio.png");

// A skin that names no readable list colour would fill rows and separators black;
// it gets the built-in skin's colour instead.
SysUIData withListColours(SysUIData skin)
{
    static const SysUIData builtIn = BuiltInSkin::green();
    // The two colours are checked apart, so a skin with one unreadable colour keeps its other one.
    if (!QColor::isValidColor(skin.listHoverColor))
        skin.listHoverColor = builtIn.listHoverColor;
    if (!QColor::isValidColor(skin.listSelectColor))
        skin.listSelectColor = builtIn.listSelectColor;
    return skin;
}

} // namespace

// The connection is made only if the picture cache exists by now. Without it, a picture decoded
// later shows only when something else repaints the list.
FavoriteDelegate::FavoriteDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    if (PictureCache* cache = PictureCache::instance())
        connect(cache, &PictureCache::pictureReady, this, &FavoriteDelegate::repaintView);
}

// The signal is not matched to a row, so the whole visible area is repainted. The view is null
// before the first picture request and again once the list is destroyed.
void FavoriteDelegate::repaintView()
{
    if (m_view)
        m_view->viewport()->update();
}

// Returns a null pixmap without touching refused when there is no cache or no path, so callers
// must set refused beforehand. Every caller has to check for a null result.
QPixmap FavoriteDelegate::cachedPicture(QPainter* painter, const QStyleOptionViewItem& option, const QString& path,
                                        const QSize& size, PictureFile::Fit fit, bool* refused) const
{
    PictureCache* cache = PictureCache::instance();
    if (!cache || path.isEmpty())
        return QPixmap();
    // Noted before the cache is asked, so that repaintView has a view to update when this picture
    // becomes ready. The option hands out a const widget, hence the cast.
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        m_view = view;
    // The device's pixel ratio goes along with the size, so the cache can tell a high-density
    // screen from a plain one.
    return cache->picture(path, size, painter->device()->devicePixelRatioF(), fit, refused);
}

// Three outcomes: a picture, a null pixmap while it is still being decoded or when the path is
// empty, and the failed picture once the cache has refused the path. Waiting therefore shows an
// empty place, not a failure.
QPixmap FavoriteDelegate::shownPicture(QPainter* painter, const QStyleOptionViewItem& option, const QString& path,
                                       const QSize& size, PictureFile::Fit fit, const QString& failed) const
{
    bool refused = false;
    const QPixmap picture = cachedPicture(painter, option, path, size, fit, &refused);
    // When the refused picture is the failed picture itself, asking for it a second time would
    // bring nothing new.
    if (!refused || path == failed)
        return picture;
    return cachedPicture(painter, option, failed, size, fit);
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
    // Read anew for each row, so a changed skin takes effect with the next repaint.
    const SysUIData skin = withListColours(CommonFun::getSysUIData());
    const QString kind = index.data(FavoriteListView::FavoriteKindRole).toString();
    const QRect& r = option.rect;
    painter->save();
    // Whatever a row draws, at any scale and rounding, stays inside its own rect.
    painter->setClipRect(r, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The row painters may return early at any point: the separator and the restore below still
    // follow. A kind not named here is drawn as a plain row.
    if (kind == QLatin1String("serviceMessage") || kind == QLatin1String("webMessage"))
        paintServiceRow(painter, option, index, skin);
    else if (kind == QLatin1String("chatMessage") || kind == QLatin1String("serviceMixMessage"))
        paintChatRow(painter, option, index, skin);
    else if (kind == QLatin1String("dynamicMessage"))
        paintMomentsRow(painter, option, index, skin);
    else
        paintPlainRow(painter, option, index);
    // The separator ends on the row's last line: its height is scaled, its place is not.
    const int separator = s(5);
    painter->fillRect(QRect(r.x(), r.bottom() + 1 - separator, r.width(), separator), QColor(skin.listHoverColor));
    painter->restore();
}

// Fills the whole row, not just the header strip, so it must run before any body is drawn or it
// would wipe the body out.
void FavoriteDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, const SysUIData& skin, bool serviceRow) const
{
    const QRect& r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QColor background = m_backgroundColor;
    // Service rows look the same selected or hovered. In the other rows selection is tested first
    // and wins over hover.
    if (serviceRow && (selected || hovered))
        background = QColor(skin.listHoverColor);
    else if (selected)
        background = QColor(skin.listSelectColor);
    else if (hovered)
        background = QColor(skin.listHoverColor);
    painter->fillRect(r, background);

    const QRect avatarBox(r.x() + s(12), r.y() + s(12), s(20), s(20));
    const QPixmap avatar = shownPicture(painter, option, index.data(FavoriteListView::AvatarRole).toString(),
                                        avatarBox.size(), PictureFile::Circle, FavoriteListView::defaultHeadPicture());
    if (!avatar.isNull())
        painter->drawPixmap(avatarBox, avatar);

    painter->setPen(m_textColor);
    const QRect nameBox(r.x() + s(38), r.y() + s(12), s(125), s(20));
    drawLine(painter, shownName(index.data(FavoriteListView::NameRole).toString()), nameBox, 12, Qt::ElideRight,
             Qt::AlignLeft);

    // Placed from the row's right edge, so it moves with the width. At scale 1, a row at x 0 and
    // 250 wide gives a box from x 169 to 238.
    const QRect timeBox(r.topRight().x() - s(80), r.y() + s(12), s(70), s(20));
    painter->setPen(selected ? m_textColor : m_timeColor);
    // Elided on the left, so a time too long for the box keeps its end.
    drawLine(painter, index.data(FavoriteListView::TimeRole).toString(), timeBox, 12, Qt::ElideLeft, Qt::AlignRight);
}

// Only spreads the keys over the table. Different keys may share a hash, as operator== compares
// every field; a field added to TextKey must go into that operator too.
uint qHash(const FavoriteDelegate::TextKey& key, uint seed)
{
    return qHash(key.text, seed) ^ uint(key.width * 131 + key.lines * 17 + key.pixelSize * 3 + key.elide);
}

// Returns the layout for the key, making it on first use. Use the reference before the next call,
// which may clear the table and destroy the layout. The pixel size in the key is already scaled,
// so a new scale factor gets new entries instead of stale ones.
const QStaticText& FavoriteDelegate::laidOut(const TextKey& key) const
{
    const auto known = m_texts.constFind(key);
    if (known != m_texts.constEnd())
        return *known;
    // Bounded: a long scroll through many rows starts over rather than growing.
    if (m_texts.size() >= kLaidOutTexts)
        m_texts.clear();
    const RowFont& font = rowFont(key.pixelSize);
    // One line is elided and its breaks become spaces; any other count is wrapped, and there
    // key.elide plays no part.
    QString shown = key.lines == 1
        ? font.metrics.elidedText(oneLine(key.text), Qt::TextElideMode(key.elide), key.width, Qt::TextSingleLine)
        : CommonFun::wrapTextByWidth(key.width, key.text, font.metrics, key.lines);
    // Laid out as the painter lays out a text in a box: breaks at the given line ends.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QStaticText text(shown);
    // Without this, Qt guesses the format, and a message that looks like HTML would be drawn as
    // rich text.
    text.setTextFormat(Qt::PlainText);
    // An elided line is measured by its own width, for right alignment.
    if (key.lines != 1)
        text.setTextWidth(key.width);
    // Does the layout now, for an untransformed painter with this font. The painter must have the
    // same font set when it draws, or Qt lays the text out again.
    text.prepare(QTransform(), font.font);
    return *m_texts.insert(key, text);
}

QString FavoriteDelegate::boxText(const QString& text, int width, int lines, Qt::TextElideMode elide)
{
    // No glyph drawn is narrower than a pixel: a line shows at most one character per pixel
    // (and its break). Whatever lies beyond never shows, so it is neither hashed nor laid out.
    const qint64 budget = qint64(qMax(1, lines)) * (qMax(0, width) + 2);
    if (text.size() <= budget)
        return text;
    const int keep = int(budget);
    // An elided left keeps the end of the text, the others its start; never half a pair.
    if (elide == Qt::ElideLeft) {
        // With 200 characters and a budget of 127, from is 73 and the last 127 are kept. If
        // character 73 is the second half of a surrogate pair, it is dropped as well and 126
        // remain.
        int from = text.size() - keep;
        if (from > 0 && text.at(from).isLowSurrogate())
            ++from;
        return text.mid(from);
    }
    // The same cut at the other end: with a budget of 127, a first half of a pair at position 126
    // is dropped.
    int to = keep;
    if (to > 0 && text.at(to - 1).isHighSurrogate())
        --to;
    return text.left(to);
}

// The order is that of the hash, not of drawing, and texts dropped when the table was emptied are
// missing.
QStringList FavoriteDelegate::laidOutTexts() const
{
    QStringList texts;
    for (const QStaticText& text : m_texts)
        texts << text.text();
    return texts;
}

// The box comes in scaled but pixelSize does not; it is scaled here. The caller sets the pen
// beforehand.
void FavoriteDelegate::drawLine(QPainter* painter, const QString& text, const QRect& box, int pixelSize,
                                Qt::TextElideMode elide, Qt::Alignment alignment) const
{
    const QStaticText& laid =
        laidOut(TextKey{boxText(text, box.width(), 1, elide), box.width(), 1, s(pixelSize), int(elide)});
    painter->setFont(rowFont(s(pixelSize)).font);
    // A static text has no alignment within a box, so the left edge is worked out: a box from 169
    // to 238 and a text 60 wide start at 239 - 60 = 179. Any alignment other than right is drawn
    // from the left.
    const qreal left = alignment & Qt::AlignRight ? box.right() + 1 - laid.size().width() : box.left();
    painter->drawStaticText(QPointF(left, box.top()), laid);
}

void FavoriteDelegate::paintWrappedText(QPainter* painter, const QString& text, const QRect& box,
                                        int wrapWidth, int maximumLines, const QColor& colour) const
{
    // Without a limit of its own, a text gets the lines its box holds.
    const int lines =
        maximumLines > 0 ? maximumLines : qMax(1, box.height() / qMax(1, rowFont(s(14)).metrics.lineSpacing()));
    // boxText gets ElideRight because a wrapped text shows its start. The last 0 only fills the
    // key, so equal texts share one entry.
    const QStaticText& laid =
        laidOut(TextKey{boxText(text, wrapWidth, lines, Qt::ElideRight), wrapWidth, lines, s(14), 0});
    // Keeps the clip, font and pen set here away from what the caller draws next.
    painter->save();
    // A text whose box sets its lines never runs over the rows below.
    if (maximumLines == 0)
        painter->setClipRect(box, Qt::IntersectClip);
    painter->setFont(rowFont(s(14)).font);
    painter->setPen(colour);
    painter->drawStaticText(box.topLeft(), laid);
    painter->restore();
}

// The layout role picks the body: 1 is text, 2 a picture, 3 text above a picture, 4 a file box.
// With any other value the row shows its header alone.
void FavoriteDelegate::paintChatRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const SysUIData& skin) const
{
    paintHeader(painter, option, index, skin, false);
    const QRect& r = option.rect;
    const int innerWidth = r.width() - s(24);
    const QString text = index.data(FavoriteListView::TextRole).toString();
    const QString picture = index.data(FavoriteListView::PictureRole).toString();
    const QString failed = index.data(FavoriteListView::FavoriteKindRole).toString() == QLatin1String("serviceMixMessage")
                               ? FavoriteListView::failedServicePicture()
                               : FavoriteListView::placeholderPicture();
    switch (index.data(FavoriteListView::LayoutRole).toInt()) {
    case 1:
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(70)), innerWidth, 3,
                         m_textColor);
        break;
    case 2: {
        // The pixmap is drawn from its top left corner at its own size, not stretched to a box as
        // in paintMomentsRow.
        const QPixmap pixmap = shownPicture(painter, option, picture, QSize(innerWidth, s(100)), PictureFile::CropCentre,
                                            failed);
        if (!pixmap.isNull())
            painter->drawPixmap(r.x() + s(12), r.y() + s(42), pixmap);
        break;
    }
    case 3: {
        // The stored count only sets where the picture goes, while the text may take up to 3 lines
        // whatever it says. A count below the lines really drawn would put the picture over the
        // text.
        const int lines = index.data(FavoriteListView::LineCountRole).toInt();
        paintWrappedText(painter, text, QRect(r.x() + s(12), r.y() + s(42), innerWidth, s(20 * lines)), innerWidth,
                         3, m_textColor);
        const QPixmap pixmap = shownPicture(painter, option, picture, QSize(innerWidth, s(100)), PictureFile::CropCentre,
                                            failed);
        // With 2 lines at scale 1, the text box spans 42 to 82 and the picture starts at 87, 5
        // below it. The sum is scaled as a whole, so it is rounded once.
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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(QColor(skin.listHoverColor)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(grey);
    painter->drawRect(box);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(box, grey);
    painter->restore();

    // The text role packs three fields: icon path, file name and size text, joined by "<>". Empty
    // fields count too. With any other number of parts, the row keeps the bare box drawn above.
    const QStringList parts = index.data(FavoriteListView::TextRole).toString().split(QStringLiteral("<>"));
    if (parts.size() != 3)
        return;
    const QRect iconBox(r.x() + s(15), r.y() + s(53), s(40), s(40));
    const QPixmap icon = cachedPicture(painter, option, parts.at(0), iconBox.size(), PictureFile::Stretch);
    if (!icon.isNull())
        painter->drawPixmap(iconBox, icon);
    painter->setPen(m_textColor);
    const QRect nameBox(r.x() + s(72), r.y() + s(53), s(160), s(20));
    const QRect sizeBox(r.x() + s(72), r.y() + s(77), s(160), s(20));
    drawLine(painter, shownName(parts.at(1)), nameBox, 12, Qt::ElideRight, Qt::AlignLeft);
    drawLine(painter, parts.at(2), sizeBox, 12, Qt::ElideRight, Qt::AlignLeft);
}

// Layout 1 draws its text and is done. Layouts 2 and 3 only work out the two heights and share the
// picture code after the switch, and any other value leaves the header alone.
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
        // The icon's top lies 79 below the picture's: 121 - 42 here and 126 - 47 in layout 3.
        // Being 16 high, it ends 5 above the bottom of the 100 high picture. Change these offsets
        // in pairs.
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
    const QPixmap picture = shownPicture(painter, option, index.data(FavoriteListView::PictureRole).toString(),
                                         pictureBox.size(), PictureFile::Stretch, FavoriteListView::placeholderPicture());
    if (!picture.isNull())
        painter->drawPixmap(pictureBox, picture);
    if (video) {
        // At scale 1, a row 250 wide has its right edge at 249, so the icon covers x 218 to 233
        // and the picture ends at 237. The icon comes after the picture to lie on top, and shows
        // even while the picture is missing.
        const QRect iconBox(r.right() - s(31), iconTop, s(16), s(16));
        const QPixmap icon = cachedPicture(painter, option, kVideoIcon, iconBox.size(), PictureFile::Stretch);
        if (!icon.isNull())
            painter->drawPixmap(iconBox, icon);
    }
}

void FavoriteDelegate::paintServiceRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, const SysUIData& skin) const
{
    // Checked before the header, so a row from any other model, a proxy included, gets neither
    // background nor body, just the separator from paint().
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    if (!model || !model->itemFromIndex(index))
        return;
    paintHeader(painter, option, index, skin, true);
    const QRect& r = option.rect;
    const QRect pictureBox(r.x() + s(12), r.y() + s(44), s(60), s(60));
    const QPixmap picture = shownPicture(painter, option, index.data(FavoriteListView::PictureRole).toString(),
                                         pictureBox.size(), PictureFile::Stretch, FavoriteListView::failedServicePicture());
    if (!picture.isNull())
        painter->drawPixmap(pictureBox, picture);
    // A line limit of 0 lets the 60 high box decide how many lines fit, and clips the text to it.
    paintWrappedText(painter, index.data(FavoriteListView::TextRole).toString(), QRect(r.x() + s(82), r.y() + s(44), s(125), s(60)),
                     s(125), 0, m_textColor);
}

// The only row painter without a header, so it fills no background and shows no selection or hover
// of its own. With no avatar or name above, the text starts higher, at 26 instead of 42.
void FavoriteDelegate::paintPlainRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QRect& r = option.rect;
    const int innerWidth = r.width() - s(24);
    paintWrappedText(painter, index.data(FavoriteListView::TextRole).toString(), QRect(r.x() + s(12), r.y() + s(26), innerWidth, s(70)),
                     innerWidth, 3, m_timeColor);
}
