/*
 * Converts emoji between their text codes, of the form "/:ej...:", and Unicode characters, and
 * passes face conversions on to EmoCommon. Two maps from CGlobalData drive the emoji part: code to
 * code point for text going to characters, and code point to code for the way back. Without a
 * CGlobalData instance both maps are empty, so nothing is recognised and texts stay as they are.
 */
#include "common/CommonFun.h"

#include "common/CGlobalData.h"
#include "common/EmoCommon.h"
#include "records/MessageData.h"

#include <QRegularExpression>

namespace {

QMap<QString, int> emojiList()
{
    const CGlobalData* context = CGlobalData::instance();
    return context ? context->getEmojiList() : QMap<QString, int>();
}

QMap<int, QString> emojiCodeMap()
{
    const CGlobalData* context = CGlobalData::instance();
    return context ? context->getEmojiCodeMap() : QMap<int, QString>();
}

// Rejects 0, which the lookups use for "unknown", and the surrogate range, whose values are halves
// of a pair and not characters.
bool isScalarValue(int codePoint)
{
    return codePoint > 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

} // namespace

QString CommonFun::getFaceImage(QString code)
{
    return EmoCommon::getFaceImage(code);
}

QString CommonFun::getFaceCode(QString path)
{
    return EmoCommon::getFaceCode(path);
}

QString CommonFun::convertFaceToHtml(QString text, bool useSize, qint64 size, int maxFaces)
{
    return EmoCommon::convertFaceToHtml(text, useSize, size, maxFaces);
}

QString CommonFun::convertFaceHtmlToText(QString html)
{
    return EmoCommon::convertFaceHtmlToText(html);
}

QString CommonFun::convertFaceToText(QString text)
{
    return EmoCommon::convertFaceToText(text);
}

void CommonFun::emojiCodesToChars(QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("/:ej[a-zA-Z0-9]+:"));
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    // Leaves before the map is fetched, and text stays untouched.
    if (!matches.hasNext())
        return;

    const QMap<QString, int> list = emojiList();
    QString result;
    result.reserve(text.size());
    int last = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the plain text between the previous match and this one; last marks the end of
        // what is already in result.
        result += text.midRef(last, match.capturedStart() - last);
        const QString code = match.captured();
        const int codePoint = list.value(code, 0);
        if (!isScalarValue(codePoint)) {
            // A character the list does not know would read as U+0000 or worse.
            result += code;
        } else if (QChar::requiresSurrogates(uint(codePoint))) {
            result += QChar(QChar::highSurrogate(uint(codePoint)));
            result += QChar(QChar::lowSurrogate(uint(codePoint)));
        } else {
            result += QChar(ushort(codePoint));
        }
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    text = result;
}

// Returns true only if the content was changed, so the caller can tell whether the message needs
// further handling. Other content types are left alone.
bool CommonFun::emojiCharsToCodes(MessageData* message)
{
    if (!message || message->content.isEmpty())
        return false;
    const int type = message->contentType;
    if (type != 1 && type != 2 && type != 4 && type != 36)
        return false;

    const QMap<int, QString> codes = emojiCodeMap();
    const QString& text = message->content;
    const int size = text.size();
    QString result;
    int last = 0;
    bool changed = false;
    for (int i = 0; i < size; ++i) {
        const ushort unit = text.at(i).unicode();
        if (!QChar::isHighSurrogate(unit)) {
            // Cheap range test before the map lookup. 0x263B stays a character even if the map has
            // a code for it.
            if (unit < 0x2100 || unit > 0x27FF || unit == 0x263B)
                continue;
            const auto found = codes.constFind(unit);
            if (found == codes.cend())
                continue;
            result += text.midRef(last, i - last);
            result += found.value();
            last = i + 1;
            // A high surrogate without its low half matches neither branch and stays in the text
            // as it is.
            changed = true;
        } else if (i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const int codePoint = int(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            // Skipping here without stepping over the low half is harmless: on the next round it
            // lies above 0x27FF and is passed by.
            if (codePoint < 0x1D000)
                continue;
            const auto found = codes.constFind(codePoint);
            if (found == codes.cend())
                continue;
            result += text.midRef(last, i - last);
            result += found.value();
            // A pair takes two units. For "a", U+1F600, "b" the pair sits at 1 and 2, so last
            // becomes 3, the extra step skips unit 2, and "b" follows as the tail.
            last = i + 2;
            ++i;
            changed = true;
        }
    }
    if (!changed)
        return false;
    result += text.midRef(last);
    // text refers to this same string, so it is replaced only after the tail has been copied.
    message->content = result;
    return true;
}

bool CommonFun::isEmojiCode(const QString& text)
{
    return emojiList().contains(text);
}

// Returns 0 for an unknown code.
int CommonFun::getEmojiCodePoint(const QString& text)
{
    return emojiList().value(text, 0);
}

bool CommonFun::hasEmojiCode(int codePoint)
{
    return emojiCodeMap().contains(codePoint);
}

// Returns an empty string for an unknown code point.
QString CommonFun::getEmojiCode(int codePoint)
{
    return emojiCodeMap().value(codePoint);
}

// Meant for 0x10000 to 0x10FFFF; a smaller value yields a pair that stands for another character.
// Subtracting 64 from the upper bits equals subtracting 0x10000 first. For 0x1F600: 0x7D - 0x40 =
// 0x3D gives 0xD83D, and the low bits 0x200 give 0xDE00.
void CommonFun::toSurrogatePair(int codePoint, unsigned short& high, unsigned short& low)
{
    high = static_cast<unsigned short>(0xD800 | (((codePoint >> 10) - 64) & 0x3FF));
    low = static_cast<unsigned short>(0xDC00 | (codePoint & 0x3FF));
}
