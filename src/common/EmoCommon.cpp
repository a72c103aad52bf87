/*
 * Converts between emoticon codes, picture tags and bracketed names. Each conversion copies the
 * needed table from the global context, builds a matcher from its keys and walks the text from one
 * earliest code to the next. Picture conversions take the longest code at a position, the name
 * conversion the shortest. No state is kept between calls, so a changed table takes effect on the
 * next one.
 */
#include "common/EmoCommon.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QMap<QString, QString> imageTable()
{
    const CGlobalData* context = CGlobalData::instance();
    return context ? context->getSysEmoticonImageMap() : QMap<QString, QString>();
}

QMap<QString, QString> nameTable()
{
    const CGlobalData* context = CGlobalData::instance();
    return context ? context->getSysEmoticonTextMap() : QMap<QString, QString>();
}

// Finds the earliest code of a table in a text in one pass. Codes found at the same
// position are prefixes of one another, so "sorts last" is the longest and "sorts
// first" the shortest. Searching code by code over the whole text, as a table of a
// few hundred codes would need, makes long messages crawl.
class CodeMatcher
{
public:
    // Prepares three indexes: a flag for each of the 65536 UTF-16 units that can start a code, the
    // codes grouped by length, and the distinct lengths in ascending order.
    explicit CodeMatcher(const QList<QString>& codes)
        : m_firstUnits(0x10000, false)
    {
        QSet<int> lengths;
        for (const QString& code : codes) {
            // An empty code would match everywhere and never move the search on.
            if (code.isEmpty())
                continue;
            m_codes[code.length()].insert(code);
            m_firstUnits[code.at(0).unicode()] = true;
            lengths.insert(code.length());
        }
        m_lengths = QList<int>(lengths.begin(), lengths.end());
        std::sort(m_lengths.begin(), m_lengths.end());
    }

    // Position of the earliest code at or after from, -1 when none; code receives it.
    int find(const QString& text, int from, bool longest, QString* code) const
    {
        if (m_lengths.isEmpty())
            return -1;
        const int size = text.size();
        for (int pos = qMax(0, from); pos < size; ++pos) {
            // Passes over most positions with one flag test, before a substring is made.
            if (!m_firstUnits[text.at(pos).unicode()])
                continue;
            const int count = m_lengths.size();
            for (int i = 0; i < count; ++i) {
                // The lengths are walked from the back for the longest match. With "/:a" and
                // "/:ab" known, "x/:abc" gives "/:ab" at position 1, or "/:a" when the shortest is
                // wanted.
                const int length = m_lengths.at(longest ? count - 1 - i : i);
                // Must go on rather than stop: in longest-first order a shorter code may still fit
                // near the end of the text.
                if (pos + length > size)
                    continue;
                const QString candidate = text.mid(pos, length);
                if (m_codes.value(length).contains(candidate)) {
                    *code = candidate;
                    return pos;
                }
            }
        }
        return -1;
    }

private:
    std::vector<bool> m_firstUnits;
    QHash<int, QSet<QString>> m_codes;
    QList<int> m_lengths;
};

QString emoticonSizeAttributes(const QString& url, bool useSize, qint64 size)
{
    // Each pattern begins with the quote that closes the src value and leaves the tag open, so the
    // caller has to end it.
    static const QString sized = QStringLiteral(
        "\" width=\"%1px\" height=\"%1px\" onload=\"javascript:resizeImg(this);\"");
    static const QString builtin = QStringLiteral(
        "\" width=\"%1px\" height=\"%1px\" onload=\"javascript:ImgInit(this);\"");
    static const QString plain = QStringLiteral("\" onload=\"javascript:resizeImg(this);\"");

    // The order of the tests decides: an explicit size wins, then pictures outside the built-in
    // folder get no size, then each built-in set gets its own.
    if (useSize && size != 0)
        return sized.arg(size);
    if (!url.contains(QLatin1String("/Resources/Emotion/")))
        return plain;
    // A size of 24 is honoured for these sets even when useSize is false; other values give 40.
    if (url.contains(QLatin1String("Resources/Emotion/kvim_"))
        || url.contains(QLatin1String("Resources/Emotion/tvemoji/")))
        return builtin.arg(size == 24 ? 24 : 40);
    if (url.contains(QLatin1String("Resources/Emotion/emoji/")))
        return builtin.arg(49);
    return builtin.arg(120);
}

} // namespace

EmoCommon::EmoCommon(QObject* parent)
    : QObject(parent)
{
}

QString EmoCommon::getFaceImage(const QString& code)
{
    return imageTable().value(code);
}

QString EmoCommon::getFaceCode(const QString& path)
{
    const QMap<QString, QString> table = imageTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == path)
            return it.key();
    }
    return QString();
}

bool EmoCommon::containsFaceCode(const QString& text)
{
    QString code;
    // Only the position matters here; whether the longest or shortest code is found doesn't change
    // the answer.
    return CodeMatcher(imageTable().keys()).find(text, 0, true, &code) >= 0;
}

QString EmoCommon::convertFaceToHtml(const QString& text, bool useSize, qint64 size, int maxFaces, int* made)
{
    const QMap<QString, QString> table = imageTable();
    const CodeMatcher matcher(table.keys());
    // Nothing is converted once no "/:" is left in the rest of the text.
    const int lastMarker = text.lastIndexOf(QLatin1String("/:"));
    const QLatin1String tagOpening("<img src=\"");

    QString result;
    int offset = 0;
    int faces = 0;
    // A maxFaces of 0 converts nothing and a negative one sets no limit. Without a marker
    // lastMarker is -1, so the loop never starts and the text is copied whole below.
    while (lastMarker >= offset && (maxFaces < 0 || faces < maxFaces)) {
        QString code;
        const int pos = matcher.find(text, offset, true, &code);
        if (pos < 0)
            break;
        const QStringRef prefix = text.midRef(offset, pos - offset);
        // The search goes on in the source text behind the code, so the markup written to result
        // is never searched.
        offset = pos + code.length();
        ++faces;

        // The table's path is resolved against the current working directory, so the URL depends
        // on where the process runs at the time of the call.
        const QString url = CommonFun::getFileUrl(QDir::current().absoluteFilePath(table.value(code)));
        const QString attributes = emoticonSizeAttributes(url, useSize, size);
        result += prefix;
        if (prefix.endsWith(tagOpening)) {
            // The code was the source of a tag already; the rest of that tag follows.
            result += url.toHtmlEscaped() + attributes;
        } else {
            // Escaping keeps a quote or "&" in the path from ending the attribute or being read as
            // an entity.
            result += QLatin1String("<img src = \"") + url.toHtmlEscaped() + attributes
                + QLatin1String("/>");
        }
    }
    result += text.midRef(offset);
    if (made)
        *made = faces;
    return result;
}

QString EmoCommon::convertFaceHtmlToText(const QString& html)
{
    const CodeMatcher matcher(imageTable().keys());
    QString result = html;
    // Two copies are needed. The search runs on working, where a handled tag is removed
    // completely; in result the tag becomes its code. Searching result instead would find the same
    // code again and never end, while each round here makes working shorter.
    QString working = html;
    for (;;) {
        QString code;
        if (matcher.find(working, 0, true, &code) < 0)
            return result;
        const QString closed = QLatin1String("<img src=\"") + code + QLatin1String("\"/>");
        const QString spaced = QLatin1String("<img src=\"") + code + QLatin1String("\" />");
        if (working.contains(closed)) {
            working.remove(closed);
            // Replaces every tag of this code at once, as remove() did in working, so the copies
            // stay in step.
            result.replace(closed, code);
        } else if (working.contains(spaced)) {
            working.remove(spaced);
            result.replace(spaced, code);
        } else {
            return result;
        }
    }
}

QString EmoCommon::convertFaceToText(const QString& text)
{
    const QMap<QString, QString> names = nameTable();
    const CodeMatcher matcher(names.keys());
    QString result;
    int offset = 0;
    for (;;) {
        QString code;
        // Asks for the shortest code: if "/:a" and "/:ab" are both known, "/:ab" becomes the name
        // of "/:a" in brackets followed by "b".
        const int pos = matcher.find(text, offset, false, &code);
        if (pos < 0)
            break;
        result += text.midRef(offset, pos - offset);
        result += QLatin1Char('[') + names.value(code) + QLatin1Char(']');
        // Continues behind the code in the source, so a name that itself contains a code is not
        // converted again.
        offset = pos + code.length();
    }
    result += text.midRef(offset);
    return result;
}
