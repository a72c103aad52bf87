/*
 * Derives the chat bubble style texts of a skin from an image name and a margin, and converts
 * hexadecimal colour texts. The four border widths come from the image name and are stored beside
 * the image text; the padding setters later subtract the stored border from the margin. The image
 * setter of a side therefore has to run before its padding setter. The colour functions are
 * independent of the record and share hexPair.
 */
#include "records/SysUIData.h"

namespace {

// Border widths from a name ending in _top_right_bottom_left; false when the
// name has fewer than four such parts or they are not numbers.
bool bubbleBorders(const QString &path, QStringList *borders)
{
    // The later of the two separators ends the folder part, so a dot in a folder name is not taken
    // for the start of the extension.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash ? path.left(dot) : path;
    const QStringList parts = base.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() < 4)
        return false;
    const QStringList last = parts.mid(parts.size() - 4);
    for (const QString &part : last) {
        bool ok = false;
        // A failed conversion returns 0 and passes the range test, so ok has to be tested too.
        // Widths up to 9999 are accepted.
        if (part.toUInt(&ok) > 9999 || !ok)
            return false;
    }
    *borders = last;
    return true;
}

void applyBubbleImage(const QString &path, QString *image, QString *border)
{
    QStringList b;
    // Both outputs stay untouched on failure. On success the texts are inserted by one arg call in
    // a single pass, so a "%2" inside the path is not replaced by a width.
    if (!bubbleBorders(path, &b))
        return;
    *image = QStringLiteral("url(%1) %2 %3 %4 %5 fill stretch stretch")
                 .arg(path, b.at(0), b.at(1), b.at(2), b.at(3));
    *border = QStringLiteral("%1px %2px %3px %4px").arg(b.at(0), b.at(1), b.at(2), b.at(3));
}

// A margin of "20px 20px 20px 20px" and a border of "5px 6px 7px 8px" give "15px 14px 13px 12px".
// A border wider than the margin gives a negative number. With fewer than four parts on either
// side, such as a border not yet set, the margin comes back as it is.
QString bubblePadding(const QString &margin, const QString &border)
{
    QString marginText = margin;
    QString borderText = border;
    const QStringList m = marginText.remove(QLatin1String("px")).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QStringList b = borderText.remove(QLatin1String("px")).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (m.size() < 4 || b.size() < 4)
        return margin;
    int diff[4];
    for (int i = 0; i < 4; ++i)
        diff[i] = m.at(i).toInt() - b.at(i).toInt();   // unparsable counts as 0
    return QStringLiteral("%1px %2px %3px %4px").arg(diff[0]).arg(diff[1]).arg(diff[2]).arg(diff[3]);
}

// Two hexadecimal digits at from; anything else (signs, blanks, too short) is 0.
int hexPair(const QString &text, int from)
{
    const QString pair = text.mid(from, 2);
    // A position past the end yields an empty text.
    if (pair.isEmpty())
        return 0;
    for (const QChar c : pair) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return 0;
    }
    return pair.toInt(nullptr, 16);
}

} // namespace

void SysUIData::setLeftBubbleImage(const QString &path)
{
    applyBubbleImage(path, &leftBubbleImage, &leftBubbleBorder);
}

void SysUIData::setRightBubbleImage(const QString &path)
{
    applyBubbleImage(path, &rightBubbleImage, &rightBubbleBorder);
}

void SysUIData::setLeftBubblePadding(const QString &margin)
{
    leftBubblePadding = bubblePadding(margin, leftBubbleBorder);
}

void SysUIData::setRightBubblePadding(const QString &margin)
{
    rightBubblePadding = bubblePadding(margin, rightBubbleBorder);
}

QString colorHexToRgbText(const QString &text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    const int red = hexPair(hex, 0);
    const int green = hexPair(hex, 2);
    // Blue is read from the last two digits; with six digits that is position 4. The qMax keeps
    // the position from going negative on short texts.
    const int blue = hexPair(hex, qMax(0, hex.size() - 2));
    return QStringLiteral("%1,%2,%3").arg(red).arg(green).arg(blue);
}

QColor colorFromHexText(const QString &text)
{
    // "ff000080" gives alpha 128. A leading "#" is not removed here and would shift the pairs.
    const int alpha = text.size() >= 8 ? hexPair(text, 6) : 255;
    return QColor(hexPair(text, 0), hexPair(text, 2), hexPair(text, 4), alpha);
}
