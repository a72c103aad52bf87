#include "common/CommonFun.h"

#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/IMessageLookup.h"
#include "common/MarkupLimits.h"
#include "constants/StyleConstants.h"

#include <QColor>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <atomic>
#include <functional>

namespace {

std::atomic<IMessageLookup*> g_messageLookup{nullptr};
std::atomic<IMessageLookup*> g_agentMessageLookup{nullptr};

DBMessageSave lookUp(const std::atomic<IMessageLookup*>& slot, const QString& id)
{
    IMessageLookup* lookup = slot.load();
    return lookup ? lookup->messageById(id) : DBMessageSave();
}

QString themeLinkColor()
{
    const CGlobalData* context = CGlobalData::instance();
    const SysUIData skin = context ? context->getSysUIData() : SysUIData();
    if (skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey"))
        return COLOR_THEME;
    return skin.themeColor;
}

QString themedStyleAttributes()
{
    QString colour = QStringLiteral("color: @UINT_COLOR@;");
    // The colour comes from a skin file.
    colour.replace(QLatin1String("@UINT_COLOR@"), themeLinkColor().toHtmlEscaped());
    return QLatin1String("style=\"") + colour + QLatin1String("\" class=\"UNITECLASS\"");
}

// The anchor of one address. The address holds no quote or angle bracket (the address
// pattern stops before them), so it cannot leave the attribute; other characters
// outside ASCII are percent-encoded for the link target.
QString webLink(const QString& address, const QString& style)
{
    const QString target = QString::fromLatin1(
        QUrl::toPercentEncoding(address, QByteArrayLiteral("/:?%&=-_+#;,.~")));
    return QLatin1String("<a onfocus='this.blur()' href='web://urllink//") + target
        + QLatin1String("' ") + style + QLatin1Char('>') + address + QLatin1String("</a>");
}

// Picture tags: "<img" up to the first ">", carrying three attributes out of names,
// each written name="value" (repeats allowed, any order). Scanned directly instead of
// with the equivalent backtracking pattern, which crawls on long tags.
class PictureTagScanner
{
public:
    PictureTagScanner(const QString& text, int begin, int end, const QStringList& names)
        : m_text(text)
        , m_pos(begin)
        , m_end(end)
    {
        for (const QString& name : names)
            m_openers << name + QLatin1String("=\"");
    }

    // The next tag, or an empty text when there is none.
    QString next()
    {
        static const QLatin1String opening("<img");
        while (m_pos < m_end) {
            const int start = m_text.midRef(m_pos, m_end - m_pos).indexOf(opening);
            if (start < 0)
                break;
            const int tagStart = m_pos + start;
            const int close = m_text.midRef(tagStart, m_end - tagStart).indexOf(QLatin1Char('>'));
            if (close < 0)
                break;
            const int tagEnd = tagStart + close;
            // A later "<img" inside the same tag has less room, so it fails as well.
            m_pos = tagEnd + 1;
            if (hasThreeAttributes(tagStart + opening.size(), tagEnd))
                return m_text.mid(tagStart, tagEnd + 1 - tagStart);
        }
        m_pos = m_end;
        return QString();
    }

private:
    bool hasThreeAttributes(int begin, int end) const
    {
        int cursor = begin;
        for (int found = 0; found < 3; ++found) {
            int best = -1;
            int bestLength = 0;
            for (const QString& opener : m_openers) {
                const int at = m_text.midRef(cursor, end - cursor).indexOf(opener);
                if (at >= 0 && (best < 0 || at < best)) {
                    best = at;
                    bestLength = opener.size();
                }
            }
            if (best < 0)
                return false;
            const int valueStart = cursor + best + bestLength;
            const int quote = m_text.midRef(valueStart, end - valueStart).indexOf(QLatin1Char('"'));
            if (quote < 0)
                return false;
            cursor = valueStart + quote + 1;
        }
        return true;
    }

    const QString& m_text;
    QStringList m_openers;
    int m_pos;
    int m_end;
};

// Attributes of the tag's img element; none when the tag is not well-formed XML.
QXmlStreamAttributes pictureAttributes(const QString& tag)
{
    QXmlStreamReader reader(tag);
    reader.setNamespaceProcessing(false);
    QXmlStreamAttributes attributes;
    bool found = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!found && reader.isStartElement() && reader.name() == QLatin1String("img")) {
            attributes = reader.attributes();
            found = true;
        }
    }
    return found && !reader.hasError() ? attributes : QXmlStreamAttributes();
}

// Calls visit with the img attributes of every picture tag in the message's body: from the
// first "<body" through the last "</body>".
void forEachBodyPicture(const QString& html, const QStringList& names,
                        const std::function<void(const QXmlStreamAttributes&)>& visit)
{
    const int bodyStart = html.indexOf(QLatin1String("<body"));
    if (bodyStart < 0)
        return;
    const QLatin1String bodyClose("</body>");
    const int closeAt = html.lastIndexOf(bodyClose);
    if (closeAt < bodyStart + 5)
        return;
    PictureTagScanner scanner(html, bodyStart, closeAt + bodyClose.size(), names);
    for (QString tag = scanner.next(); !tag.isEmpty(); tag = scanner.next())
        visit(pictureAttributes(tag));
}

// The signed-in user's picture folders (absolute); empty before a user is loaded.
QStringList pictureFolders()
{
    QStringList folders;
    const QString none;
    for (const QString& folder :
         {CommonFun::getPicRecPath(none), CommonFun::getPicFavoritePath(none),
          CommonFun::getPicDingMsgPath(none), CommonFun::getPicDuuMsgPath(none),
          CommonFun::getDynamicPath(none)}) {
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

bool isInsideAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (CommonFun::isPathInside(path, folder))
            return true;
    }
    return false;
}

// "<a" + blank + the mention head, then the tag up to its first ">": a quote, later
// "style='", and a quote right before the ">".
bool isMentionTag(const QString& html, int begin, int tagEnd)
{
    const int lastQuote = tagEnd - 1;
    if (lastQuote < begin || html.at(lastQuote) != QLatin1Char('\''))
        return false;
    const QStringRef inner = html.midRef(begin, lastQuote - begin);
    const int firstQuote = inner.indexOf(QLatin1Char('\''));
    if (firstQuote < 0)
        return false;
    return inner.lastIndexOf(QLatin1String("style='")) > firstQuote;
}

// Every "&nbsp;&nbsp;" read back as two blanks, from the left, in one pass.
QString nbspPairsToBlanks(const QString& text)
{
    static const QLatin1String pair("&nbsp;&nbsp;");
    QString out;
    out.reserve(text.size());
    int pos = 0;
    for (int at = text.indexOf(pair); at >= 0; at = text.indexOf(pair, pos)) {
        out += text.midRef(pos, at - pos);
        out += QLatin1String("  ");
        pos = at + pair.size();
    }
    out += text.midRef(pos);
    return out;
}

// Blanks inside spans survive the page's white-space rules as &nbsp;. The texts of the
// spans of the paragraphs under html/body are collected from the parsed text; then every
// stretch of character data in result that equals one of them gets its blanks, in one
// pass (a replace per span would make many spans quadratic).
QString spacedSpanTexts(const QString& text, const QString& result)
{
    // The DOM is built and freed recursively: too deep a text is left as if malformed.
    QDomDocument document;
    if (!MarkupLimits::xmlWithinDepth(text) || !document.setContent(text))
        return result;
    QHash<QString, QString> spaced;
    QDomElement element = document.firstChildElement(QStringLiteral("html"))
                              .firstChildElement(QStringLiteral("body"))
                              .firstChildElement(QStringLiteral("p"));
    for (; !element.isNull(); element = element.nextSiblingElement()) {
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() != QLatin1String("span"))
                continue;
            const QDomNode first = child.firstChild();
            const QString spanText = first.isElement() ? first.toElement().text() : first.nodeValue();
            if (spanText.isEmpty() || spaced.contains(spanText))
                continue;
            QString copy = spanText;
            CommonFun::blanksToNbsp(copy);
            if (copy != spanText)
                spaced.insert(spanText, copy);
        }
    }
    if (spaced.isEmpty())
        return result;

    QString out;
    out.reserve(result.size() + result.size() / 4);
    const int size = result.size();
    int pos = 0;
    while (pos < size) {
        const int tag = result.indexOf(QLatin1Char('<'), pos);
        const int dataEnd = tag < 0 ? size : tag;
        if (dataEnd > pos) {
            const QString data = result.mid(pos, dataEnd - pos);
            const auto it = spaced.constFind(data);
            out += it == spaced.constEnd() ? data : it.value();
        }
        if (tag < 0)
            break;
        const int tagClose = result.indexOf(QLatin1Char('>'), tag);
        const int next = tagClose < 0 ? size : tagClose + 1;
        out += result.midRef(tag, next - tag);
        pos = next;
    }
    return out;
}

} // namespace

void CommonFun::setMessageLookup(IMessageLookup* lookup)
{
    g_messageLookup.store(lookup);
}

void CommonFun::setAgentMessageLookup(IMessageLookup* lookup)
{
    g_agentMessageLookup.store(lookup);
}

void CommonFun::convertUrlToLink(QString& text, const QString& style)
{
    if (text.isEmpty())
        return;
    static const QRegularExpression pattern(
        QStringLiteral("((http|https|ftp)://|(www)\\.)(\\w+)(\\.?[\\.a-z0-9/:?%&=\\-_+#;,]*)"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::UseUnicodePropertiesOption);

    const QString working = nbspPairsToBlanks(text);
    QString result;
    int last = 0;
    bool linked = false;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(working);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Only http(s) links open; an ftp address stays plain text.
        if (match.captured(2).compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
            continue;
        result += working.midRef(last, match.capturedStart() - last);
        result += webLink(match.captured(), style);
        last = match.capturedEnd();
        linked = true;
    }
    if (!linked)
        return;
    result += working.midRef(last);
    CommonFun::blanksToNbsp(result);
    text = result;
}

QString CommonFun::formatMessageHtml(const QString& text, bool plain)
{
    // Nesting beyond any real message is shown as the text it is.
    if (!plain && !MarkupLimits::htmlWithinDepth(text))
        plain = true;
    QString result = text;
    if (plain) {
        result = text.toHtmlEscaped();
        blanksToNbsp(result);
    } else {
        const int open = text.indexOf(QLatin1String("<p"));
        const int close = text.lastIndexOf(QLatin1String("</p>"));
        if (open >= 0 && close >= 0 && close + 4 > open)
            result = text.mid(open, close + 4 - open);
        result = spacedSpanTexts(text, result);
    }
    convertUrlToLink(result, themedStyleAttributes());
    return result;
}

QString CommonFun::colorMentionLinks(const QString& html)
{
    const CGlobalData* context = CGlobalData::instance();
    if (!context)
        return QString();
    const CUserConfigCache* cache = context->getUserConfigCache();
    const QString colour = (cache ? cache->m_chatFontColor : QColor()).name();

    static const QLatin1String head("href='metion://urllink//");
    static const QLatin1String linkEnd("</a>");
    QString result;
    int last = 0;
    int pos = 0;
    const int size = html.size();
    for (;;) {
        const int start = html.indexOf(QLatin1String("<a"), pos);
        if (start < 0)
            break;
        if (start + 3 >= size || !html.at(start + 2).isSpace()
            || !html.midRef(start + 3).startsWith(head)) {
            pos = start + 1;
            continue;
        }
        const int inner = start + 3 + head.size();
        const int tagEnd = html.indexOf(QLatin1Char('>'), inner);
        if (tagEnd < 0)
            break;
        // Every later start inside this tag shares its end and its text, and has less room.
        pos = tagEnd + 1;
        if (!isMentionTag(html, inner, tagEnd) || pos >= size || html.at(pos) != QLatin1Char('@'))
            continue;
        const int textEnd = html.indexOf(QLatin1Char('<'), pos);
        if (textEnd < 0)
            break;
        if (!html.midRef(textEnd).startsWith(linkEnd))
            continue;

        result += html.midRef(last, start - last);
        result += QStringLiteral("<span style='color:%1'>%2</span>")
                      .arg(colour, html.mid(pos, textEnd - pos));
        last = textEnd + linkEnd.size();
        pos = last;
    }
    if (last == 0)
        return html;
    result += html.midRef(last);
    return result;
}

QStringList CommonFun::getImageListFromHtml(const QString& html, bool keepEmoticons)
{
    QStringList pictures;
    const CGlobalData* context = CGlobalData::instance();
    const CUserConfigCache* cache = context ? context->getUserConfigCache() : nullptr;
    const QStringList folders = pictureFolders();
    // Without a signed-in user no folder is known, so no source can be inside one.
    if (!cache || folders.isEmpty())
        return pictures;
    const QString fileRoot = cache->m_strMsgFileRoot.isEmpty()
        ? QString()
        : QDir(cache->m_strMsgFileRoot).absolutePath();

    const QStringList names{QStringLiteral("src"), QStringLiteral("type"), QStringLiteral("style")};
    forEachBodyPicture(html, names, [&](const QXmlStreamAttributes& attributes) {
        QString source = attributes.value(QStringLiteral("src")).toString();
        if (source.isEmpty())
            return;
        // "file:///" + an absolute path: keep the path's own leading slash.
        if (source.startsWith(QLatin1String("file:///")))
            source.remove(0, 7);
        if (source.startsWith(QLatin1String("../"))) {
            if (fileRoot.isEmpty())
                return;
            source = fileRoot + source.mid(2);
        }
        if (source.contains(QLatin1String("failed.png")) || source.contains(QLatin1String("downagain.png")))
            return;
        if (!keepEmoticons && source.contains(QLatin1String("Emotion")))
            return;
        // A received page must not hand out files from anywhere else.
        if (!isInsideAny(source, folders))
            return;
        pictures << source;
    });
    return pictures;
}

QMap<QString, HtmlPictureInfo> CommonFun::getImageInfoMapFromHtml(const QString& html,
                                                                 const QString& chatId)
{
    QMap<QString, HtmlPictureInfo> pictures;
    const QStringList names{QStringLiteral("src"), QStringLiteral("name"), QStringLiteral("fileid")};
    forEachBodyPicture(html, names, [&](const QXmlStreamAttributes& attributes) {
        HtmlPictureInfo info;
        info.fileId = attributes.value(QStringLiteral("fileid")).toString();
        info.sequence = attributes.value(QStringLiteral("sequence")).toString();
        info.trueHeight = attributes.value(QStringLiteral("trueheight")).toString();
        info.trueWidth = attributes.value(QStringLiteral("truewidth")).toString();
        info.subDir = attributes.value(QStringLiteral("subdir")).toString();

        if (info.subDir.isEmpty()) {
            const QString source = attributes.value(QStringLiteral("src")).toString();
            if (source.contains(QLatin1String("picRec"))) {
                const QStringList parts = source.split(QLatin1Char('/'));
                if (parts.size() >= 2 && parts.at(parts.size() - 2) != QLatin1String("picRec"))
                    info.subDir = parts.at(parts.size() - 2);
            }
        }

        const QString messageId = attributes.value(QStringLiteral("msgid")).toString();
        if (info.sequence.isEmpty() && !messageId.isEmpty()) {
            const bool agentChat = chatId.startsWith(QLatin1String("KFCNL"));
            info.sequence = lookUp(agentChat ? g_agentMessageLookup : g_messageLookup, messageId)
                                .sequenceId;
        }

        QString key = attributes.value(QStringLiteral("name")).toString();
        if (!key.contains(QLatin1String("downagain.png"))) {
            key.remove(QLatin1String("file:///"));
            if (!key.contains(QLatin1Char('.')))
                key += QLatin1String(".jpg");
        }
        pictures.insert(key, info);
    });
    return pictures;
}
