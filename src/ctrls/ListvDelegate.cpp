/*
 * Draws a list row in one of three layouts, picked by the strings its item roles return. An empty
 * reply gives a plain text row, a reply equal to one of two translated markers gives the add row
 * with a glyph in front, and other replies get glyphs at their right end under the pointer. The
 * icon font taken at construction is the only state kept between calls.
 */
#include "ctrls/ListvDelegate.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/ListV.h"

#include <QFontMetrics>
#include <QPainter>

ListvDelegate::ListvDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , iconFont(CommonFun::getIconFont())
{
}

ListvDelegate::~ListvDelegate() = default;

void ListvDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QString addText = tr("addnewreply");

    // The view reuses one painter for row after row, so the font and pen set below must be undone
    // by the restore at the end.
    painter->save();
    const QFontMetrics incoming(painter->font());
    const QString text = InertText::elided(index.data(ListV::TEXT_ROLE).toString(), incoming, r.width() - 5);
    const QString reply = index.data(ListV::REPLY_ROLE).toString();
    const QString replyShown = InertText::elided(reply, incoming, r.width() - 80);

    const QFont rowFont = CtrlFonts::textFont(QStringLiteral("微软雅黑"), 12);
    painter->setFont(rowFont);
    QFont glyphFont = iconFont;
    glyphFont.setPixelSize(qMax(1, DpiScale::scaleValue(14)));
    const int align = Qt::AlignLeft | Qt::AlignVCenter;
    const bool hovered = option.state & QStyle::State_MouseOver;

    if (hovered)
        painter->fillRect(r, QColor(QStringLiteral("#e0e0e0")));

    const QColor textColour(QStringLiteral("#333333"));
    const QColor glyphColour(QStringLiteral("#7c7c7c"));
    painter->setPen(textColour);

    // Returns the side of the glyph's square cell so that a label can be placed beside it, and
    // puts back the row font and text pen for the drawText calls that follow.
    auto drawGlyph = [&](const QString& glyph, const QFont& font, int x, int y) {
        const int g = QFontMetrics(font).height();
        painter->setFont(font);
        painter->setPen(glyphColour);
        painter->drawText(QRect(x, y, g, g), Qt::AlignCenter, glyph);
        painter->setFont(rowFont);
        painter->setPen(textColour);
        return g;
    };

    if (reply.isEmpty()) {
        // The add row is known by its text alone, so the model must hold the same translation that
        // tr gives here.
        painter->drawText(QRect(r.x() + 5, r.y(), r.width() - 5, r.height()), align, text);
    } else if (reply == addText || reply == tr("notaddnewreply")) {
        const bool isAdd = reply == addText;
        const QFont& font = (hovered || !isAdd) ? glyphFont : iconFont;
        const int g = drawGlyph(QString(QChar(0xE609)), font, r.x() + DpiScale::scaleValue(15),
                                r.y() + DpiScale::scaleValue(6));
        const QString label = isAdd ? replyShown : InertText::elided(addText, incoming, r.width() - 80);
        painter->drawText(QRect(r.x() + g + DpiScale::scaleValue(20), r.y(),
                                r.width() - DpiScale::scaleValue(20) - g, r.height()),
                          align, label);
    } else {
        painter->drawText(QRect(r.x() + 15, r.y(), r.width() - 80, r.height()), align, replyShown);
        if (hovered) {
            const int g = QFontMetrics(glyphFont).height();
            const int top = r.y() + DpiScale::scaleValue(8);
            // With a 16 pixel glyph, scale 1 and a row 200 wide at x 0, this glyph covers 148 to
            // 164 and the next one 174 to 190.
            drawGlyph(QString(QChar(0xE683)), glyphFont, r.x() + r.width() - 2 * g - DpiScale::scaleValue(20), top);
            // A missing role value reads as an empty string, so the glyph is left out only for
            // exactly this mark.
            if (index.data(ListV::KEEP_ROLE).toString() != QLatin1String("can_not_del"))
                drawGlyph(QString(QChar(0xE622)), glyphFont, r.x() + r.width() - g - DpiScale::scaleValue(10), top);
        }
    }
    painter->restore();
}
