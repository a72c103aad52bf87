/*
 * Turns one stored favourite message into the fields that a view or a forward reads: html content,
 * an alternate html, a summary, and the names and ids of its pictures. Both public entries run
 * through convert, which picks a converter by content type, lets it rewrite the message in place
 * and then has finishMessage decorate the summary. The forward flag runs through the text and
 * picture paths: a view gets cut texts and the favourite folder, a forward gets whole texts and
 * the current month's received folder. TextPieces converts the text types a stretch at a time
 * instead; its next calls depend on the state the previous call left, so pieces must be taken in
 * order.
 */
#include "favorite/FavoriteChatDataMgr.h"

#include "appcore/MainEventProcess.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/InertText.h"
#include "common/MarkupTokens.h"
#include "constants/OutsideBounds.h"
#include "records/JsonCut.h"
#include "records/MessageBody.h"
#include "records/MessageData.h"
#include "records/ServiceMsgData.h"
#include "records/SysUIData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace FavoriteMessageFields {
// These accessors give the general-purpose fields of MessageData the roles they play here. Mind
// the crossing: messageType reads contentType, which selects the converter, while displayKind is
// the field called messageType, which the converters write.
int& messageType(MessageData& message) { return message.contentType; }
int messageType(const MessageData& message) { return message.contentType; }
int& displayKind(MessageData& message) { return message.messageType; }
QString& alternateHtml(MessageData& message) { return message.spareText59; }
// Picture names joined by commas, in the order the pictures were placed.
QString& pictureNames(MessageData& message) { return message.spareText60; }
// Maps file id to picture name, for the pictures that placePicture reported as missing.
QMap<QString, QString>& pictureMap(MessageData& message) { return message.propertyMap; }
bool& mentionsMe(MessageData& message) { return message.spareFlag50; }
bool& systemAvatar(MessageData& message) { return message.spareFlag69; }
QString& fileStatus(MessageData& message) { return message.spareText48; }
QString sequence(const MessageData& message) { return message.msgId; }
} // namespace FavoriteMessageFields

namespace Fields = FavoriteMessageFields;

namespace {

// Stands in for a family that is empty, too long or not plain. ownChatFontStyle writes no
// font-family for it, so such users get the page's own font.
const QString kDefaultFamily = QStringLiteral("微软雅黑");

// For these two packs convertMentions takes a fixed highlight colour in place of the skin's
// themeColor.
bool isGreenOrGrey(const SysUIData& skin)
{
    return skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey");
}

// Plain CSS values only: nothing that ends a declaration, a block or the attribute.
bool isPlainFamily(const QString& family)
{
    // The family is written between single quotes inside a double-quoted style attribute, so both
    // quotes are refused along with the CSS separators. "Arial" passes, "Arial;color:red" does
    // not.
    static const QRegularExpression forbidden(QStringLiteral("[;{}<>\"'\\\\]"));
    return !family.contains(forbidden);
}

bool isNumber(const QString& text)
{
    // "12" and "12.5" match; "12px", "-3", ".5" and "12345" do not. The unit is left out because
    // fontStyle appends "px" itself.
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}(\\.\\d{1,4})?$"));
    return number.match(text).hasMatch();
}

bool isColour(const QString& text)
{
    // Takes "#" with three to eight hex digits, or a bare word such as "red". A form with
    // brackets, like "rgb(1,2,3)", is refused, and the colour is then left out of the style.
    static const QRegularExpression colour(QStringLiteral("^(#[0-9A-Fa-f]{3,8}|[A-Za-z]{1,30})$"));
    return colour.match(text).hasMatch();
}

// For values inside single-quoted attributes of already escaped text.
QString quoteApostrophes(QString text)
{
    // toHtmlEscaped leaves apostrophes alone, yet the mention links put their values in single
    // quotes, where one would end the attribute. The ampersand is not escaped again, since the
    // text has been through that already.
    return text.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString attribute(const char* name, const QString& value)
{
    // Escaping turns a double quote into an entity, so the value cannot close its attribute. Both
    // placeholders are filled in one arg call, so a "%2" within a value is not taken for a
    // placeholder.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value.toHtmlEscaped());
}

QString fileUrl(const QString& path)
{
    return path.isEmpty() ? QString() : CommonFun::getFileUrl(path);
}

// An empty path means "no file" to the callers, so it is passed on as empty and not resolved
// against a folder.
QString absolute(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// The promotion ("promption") or cloud-emoticon folder of the current user.
QString emoticonFolder(const QString& leaf)
{
    const QString base = CommonFun::getDataLocation();
    const QString user = CommonFun::plainFileName(CommonFun::getUserId());
    // Callers test for an empty folder and then leave the picture's path empty. Without this test
    // the path would lack its root or the user's part.
    if (base.isEmpty() || user.isEmpty())
        return QString();
    return base + QStringLiteral("/designEmotion/") + user + QLatin1Char('/') + leaf;
}

// Without an answer from the chat view the summary is the plain text of the content:
// the list paints the summary as text, so markup would show as it is.
QString chatUiText(const QString& content)
{
    // The chat view's answer wins whenever it is not empty; the steps below are the fallback.
    const QString answer = MainEventProcess::sendBrelinview4260(content);
    if (!answer.isEmpty())
        return answer;
    // A summary shows a few lines: only their markup is read.
    QString plain = InertText::cutMarkup(content, InertText::kShownChars);
    CommonFun::htmlToPlainText(plain);
    // Qt's text documents put this character where a picture stands, and it would show in the list
    // as a stray box or blank.
    plain.remove(QChar::ObjectReplacementCharacter);
    // The line feeds between paragraphs leave a blank at the end.
    return plain.trimmed();
}

// A text to view is converted only as far as a view shows it; a forwarded one stays whole.
QString viewedText(const QString& text, bool forward, int shownChars)
{
    return forward ? text : InertText::cut(text, shownChars);
}

// The JSON body a view reads: its texts cut one past what the view shows (so the view marks the
// cut), its lists to the pictures it places; the rest is passed over unparsed. A forwarded body
// stays whole.
QString viewedBody(const QString& body, bool forward, int shownChars)
{
    if (forward)
        return body;
    // The limit is lowered to INT_MAX - 1 before 1 is added, so a caller that passes INT_MAX for
    // "no limit" does not overflow. A limit of 100 gives 101 here, and viewedText then cuts the
    // parsed text at 100.
    return JsonCut::cut(body, {OutsideBounds::kOpenedItemPictures, qMin(shownChars, INT_MAX - 1) + 1});
}

QString imageWidthHeight()
{
    // CSS pixels of the page, which the browser zoom scales.
    return QStringLiteral("120px");
}

QString stickerAttributes(const QString& url, const QString& name, const QString& fileId, const QString& sequence)
{
    return attribute("src", url) + attribute("name", name) + attribute("fileid", fileId)
        + attribute("sequence", sequence);
}

QString stickerSize(qint64 size)
{
    // A sticker is a square of the fixed side, whatever its real proportions. The size attribute
    // carries the file size, not a measure for display.
    const QString side = imageWidthHeight();
    return attribute("width", side) + attribute("height", side) + attribute("size", QString::number(size));
}

// The escaped text with its blank pairs kept and its addresses linked; mentions converted
// in group chats.
QString preparedText(const QString& text, const QString& style, const MessageData& message, bool* mentioned)
{
    // Escaping has to come first: the later steps insert markup of their own, which would
    // otherwise be escaped with the text. "a<b" becomes "a&lt;b" before any link is added.
    QString result = text.toHtmlEscaped();
    CommonFun::blanksToNbsp(result);
    CommonFun::convertUrlToLink(result, QStringLiteral("style=\"%1\"").arg(style));
    // Mentions are converted after the links, on escaped text. The flag is set to true here but
    // not cleared, so the caller has to start it as false.
    if (message.chatType == 3 && FavoriteChatDataMgr::convertMentions(result))
        *mentioned = true;
    return result;
}

QString spanTemplate(const QString& style)
{
    // The style is filled in before the text's "%1" is appended, so the result holds one
    // placeholder for the caller. For the style "color:red;" it is <span
    // style="color:red;">%1</span>.
    return style.isEmpty() ? QStringLiteral("<span>%1</span>") : QStringLiteral("<span style=\"%1\">").arg(style)
            + QStringLiteral("%1</span>");
}

// The opening of a line's paragraph, up to its text.
QString lineHead(const QString& style)
{
    // linesPiece also measures this string to tell how much markup lies at a seam, so paragraphs
    // must go on opening its text lines with it.
    return style.isEmpty() ? QStringLiteral("<p><span>") : QStringLiteral("<p><span style=\"%1\">").arg(style);
}

// Has to stay equal to what paragraphs writes after a line's text, newline included, because
// linesPiece counts its length.
const QLatin1String kLineClose("</span></p>\n");
// The same for richPiece: this is how spanTemplate ends a part.
const QLatin1String kPartClose("</span>");
const QLatin1String kPictureMark("{@img}");

// A converted text as paragraphs, a line each. open: its last line goes on in the text's next
// piece, so an empty last line is no paragraph yet.
QString paragraphs(const QString& converted, const QString& style, bool open)
{
    const QString line = lineHead(style) + QStringLiteral("%1</span></p>");
    // Empty parts are kept since each one is a blank line. "a\n\nb" gives a paragraph for a, a
    // <p><br/></p> and a paragraph for b; an empty text that is not open gives one blank
    // paragraph.
    const QStringList parts = converted.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QString html;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // With open set, "a\n" gives just the paragraph for a, as the text after the newline comes
        // in the next piece. Without it, a blank paragraph follows.
        if (!part.isEmpty())
            html += line.arg(part) + QLatin1Char('\n');
        else if (!open || i + 1 < parts.size())
            html += QStringLiteral("<p><br/></p>\n");
    }
    return html;
}

// The style of a plain text: the user's own chat font on the user's own messages.
QString plainTextStyle(const MessageData& message)
{
    // The user id must be known: otherwise a message with an empty sender would equal an empty id
    // and pass for the user's own. Messages of others get no style.
    const bool own = !CommonFun::getUserId().isEmpty() && message.fromJid == CommonFun::getUserId();
    return own ? FavoriteChatDataMgr::ownChatFontStyle() : QString();
}

// Works for both the font text and the rich text body, which name their font fields alike. The
// values come from the message, so fontStyle checks them before use.
template <class Body>
QString bodyStyle(const Body& body)
{
    return FavoriteChatDataMgr::fontStyle(body.fontFamily, body.fontSize, body.color, body.fontWeight, body.fontStyle,
                                          body.textDecoration);
}

// Characters a link the page makes runs through, as the text is before it is escaped (an
// escaped "&", "<", ">" or quote is an entity of such characters).
bool inLink(QChar c)
{
    // Letters of any script count, so Chinese text that touches an address is treated as part of
    // its run.
    static const QString others = QStringLiteral("./:?%&=-_+#;,<>\"'");
    return c.isLetterOrNumber() || others.contains(c);
}

// Face codes are "/:" and then ASCII letters, digits and colons, far fewer than this.
constexpr int kFaceCodeChars = 32;

bool faceCodeChar(QChar c)
{
    // isLetterOrNumber accepts other scripts too, hence the ASCII test: a Chinese character ends
    // the run.
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char(':');
}

// A cut at `at` falls after a face code's "/:" and before the run of its characters ends: the
// piece would hold part of the code, which would show as text.
bool insideFaceCode(const QString& text, int at)
{
    // At the end of the text, or before a character no code can hold, the cut splits nothing.
    if (at >= text.size() || !faceCodeChar(text.at(at)))
        return false;
    for (int back = 1; back <= kFaceCodeChars && back <= at; ++back) {
        const QChar c = text.at(at - back);
        if (c == QLatin1Char('/'))
            return text.at(at - back + 1) == QLatin1Char(':');
        if (!faceCodeChar(c))
            return false;
    }
    return false;
}

} // namespace

FavoriteChatDataMgr* FavoriteChatDataMgr::instance()
{
    // Created on the first call and not deleted, so no destructor runs at exit and the pointer
    // stays good for code that runs late.
    static FavoriteChatDataMgr* converter = new FavoriteChatDataMgr;
    return converter;
}

void FavoriteChatDataMgr::convertMessage(MessageData& message, int shownChars)
{
    convert(message, false, shownChars);
}

void FavoriteChatDataMgr::convertMessageForForward(MessageData& message)
{
    // No character limit is passed, as a forwarded text is not cut and the limit goes unused.
    convert(message, true);
}

// Converts in place, so run it once per message: the text converters replace the raw content with
// html, and a second run would escape that html as if it were text.
void FavoriteChatDataMgr::convert(MessageData& message, bool forward, int shownChars)
{
    switch (Fields::messageType(message)) {
    case 1: convertPlainText(message, forward, shownChars); break;
    case 2: convertFontText(message, forward, shownChars); break;
    case 3: convertPicture(message, forward); break;
    case 4: convertRichText(message, forward, shownChars); break;
    case 5:
        // A service notice cannot be forwarded and takes the same form as an unknown type. For a
        // view, its title becomes the summary and the parsed notice is kept on the message.
        if (forward) {
            Fields::displayKind(message) = 43;
            message.summaryText = tr("unsupportedMessage");
        } else {
            ServiceMsgData notice;
            notice.parse(message.content);
            message.summaryText = notice.title;
            message.serviceMsg = notice;
        }
        break;
    case 12: convertLocation(message); break;
    case 13: convertVideo(message); break;
    case 14: convertVoice(message); break;
    // The second argument is the display kind, and it also tells convertFile which body type to
    // parse.
    case 21: convertFile(message, 17); break;
    case 22: convertFile(message, 1); break;
    case 23: convertFile(message, 14); break;
    case 25: convertFileReceived(message); break;
    case 31: convertCard(message); break;
    case 32: convertServiceCard(message); break;
    case 33: convertVote(message); break;
    default:
        // An unknown type keeps its content as it came; just the kind and the summary say that it
        // cannot be shown.
        Fields::displayKind(message) = 43;
        message.summaryText = tr("unsupportedMessage");
        break;
    }
    // Comes last because it decorates the summary the converter has just written.
    finishMessage(message, message.summaryText);
}

QString FavoriteChatDataMgr::fontStyle(const QString& family, const QString& size, const QString& colour,
                                       const QString& bold, const QString& italic, const QString& underline)
{
    // Each value stands by itself: one that is empty or refused drops its own declaration and the
    // others stay. Every declaration starts with a blank and ends with a semicolon, so any subset
    // joins up. Size "14" and colour "red" give " font-size:14px; color:red;".
    QString style;
    if (!family.isEmpty() && isPlainFamily(family))
        style += QStringLiteral(" font-family:'") + family + QStringLiteral("';");
    if (!size.isEmpty() && isNumber(size))
        style += QStringLiteral(" font-size:") + size + QStringLiteral("px;");
    if (!colour.isEmpty() && isColour(colour))
        style += QStringLiteral(" color:") + colour + QLatin1Char(';');
    // For bold, italic and underline it matters just whether the value is empty. Its text is not
    // written to the style, so it needs no check.
    if (!bold.isEmpty())
        style += QStringLiteral(" font-weight:600;");
    if (!italic.isEmpty())
        style += QStringLiteral(" font-style:italic;");
    if (!underline.isEmpty())
        style += QStringLiteral(" text-decoration: underline;");
    return style;
}

// Builds a style from the user's settings that names just what differs from the defaults. With the
// default family, size 14, black and no flags it is empty, and the text then gets a span without a
// style attribute.
QString FavoriteChatDataMgr::ownChatFontStyle()
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user)
        return QString();
    QString family = user->m_strChatFontFamily;
    if (family.isEmpty() || family.size() > 50 || !isPlainFamily(family))
        family = kDefaultFamily;
    double size = user->m_dChatFontSize;
    // Written as a negation so that NaN, which fails every comparison, also falls back to 12. That
    // 12 differs from 14 and is therefore written out.
    if (!(size > 0))
        size = 12;
    // The fraction is dropped before the comparison below: 14.9 becomes 14 and counts as the
    // default size.
    const int wholeSize = int(size);
    // QColor::name gives "#rrggbb" in lower case, and "#000000" for an invalid colour, so an unset
    // colour counts as black and is left out.
    const QString colour = user->m_chatFontColor.name();
    QString style;
    if (family != kDefaultFamily)
        style += QStringLiteral("font-family:'") + family + QStringLiteral("';");
    if (wholeSize != 14)
        style += QStringLiteral(" font-size:") + QString::number(wholeSize) + QStringLiteral("px;");
    if (colour != QLatin1String("#000000"))
        style += QStringLiteral(" color:") + colour + QLatin1Char(';');
    if (user->m_bChatFontBold)
        style += QStringLiteral(" font-weight:600;");
    if (user->m_bChatFontItalic)
        style += QStringLiteral(" font-style:italic;");
    if (user->m_bChatFontUnderline)
        style += QStringLiteral(" text-decoration: underline;");
    return style;
}

void FavoriteChatDataMgr::textToParagraphs(MessageData& message, const QString& style)
{
    bool mentioned = false;
    // Reads the plain text from message.content, so callers put the text there before they call.
    const QString text = preparedText(message.content, style, message, &mentioned);
    if (mentioned)
        Fields::mentionsMe(message) = true;
    // The whole text is in hand, so its last line is closed. Content and alternate html are the
    // same here, as they differ just in how pictures are addressed.
    const QString html = paragraphs(text, style, false);
    message.content = html;
    Fields::alternateHtml(message) = html;
}

// Expects text that is already escaped. Returns true when a mention means the current user, by id
// or through "all"; mentions of others become links too but do not count.
bool FavoriteChatDataMgr::convertMentions(QString& text)
{
    const QString userId = CommonFun::getUserId();
    const SysUIData skin = CommonFun::getSysUIData();
    const QString highlight = isGreenOrGrey(skin) ? QStringLiteral("#F8A00D") : skin.themeColor;
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    // Without a user configuration the invalid QColor gives "#000000", so the names of others are
    // black.
    const QString nameColour = (user ? user->m_chatFontColor : QColor()).name();
    const QString highlighted = QStringLiteral(
        "<a href='metion://urllink//%1' class='MENTIONCLASS' style='color:@UNITECOLOR@'>@%2 </a>");
    const QString plain = QStringLiteral("<a href='metion://urllink//%1' style='color:@NAMECOLOR@'>@%2 </a>");

    bool mentioned = false;
    // One pass: each search starts where the last mention ended.
    text = MarkupTokens::replaceTokens(text, MarkupTokens::nextMention, [&](const MarkupTokens::Token& token) {
        const QString& id = token.first;
        const QString& name = token.second;
        QString replacement;
        // A mention without an id has nobody to link to and stays as "@name".
        if (id.isEmpty()) {
            replacement = QStringLiteral("@") + name;
        } else if (id == QLatin1String("all")) {
            // The template is copied first because replace changes the string it is called on. The
            // colour goes in before the id and name, so a name that happens to hold "@UNITECOLOR@"
            // is left as it is, and filling both in one arg call keeps a "%2" in the id from being
            // expanded.
            replacement = QString(highlighted).replace(QLatin1String("@UNITECOLOR@"), highlight)
                              .arg(QStringLiteral("all"), QStringLiteral("全体成员"));
            mentioned = true;
        } else if (!userId.isEmpty() && id == userId) {
            // The user's current name is shown, not the one stored in the mention. It comes from
            // the profile and not from the escaped text, so it needs escaping here.
            const QString own = MainEventProcess::getUserInfoData().showName().toHtmlEscaped();
            replacement = QString(highlighted).replace(QLatin1String("@UNITECOLOR@"), highlight)
                              .arg(quoteApostrophes(id), quoteApostrophes(own));
            mentioned = true;
        } else {
            replacement = QString(plain).replace(QLatin1String("@NAMECOLOR@"), nameColour)
                              .arg(quoteApostrophes(id), quoteApostrophes(name));
        }
        return replacement;
    });
    return mentioned;
}

// Writes src as given: placePicture passes a relative path here, whereas pictureTagWithSubdir
// takes a file path and makes a file URL of it.
QString FavoriteChatDataMgr::pictureTag(const QString& src, const QString& name, const QString& fileId)
{
    return QStringLiteral("<img") + attribute("src", src) + attribute("name", name) + attribute("fileid", fileId)
        + attribute("onload", QStringLiteral("javascript:resizeImg(this);"))
        + QStringLiteral(" onerror = \"javascript:replaceErrImg(this);\"/>");
}

// subdir is the month folder for a forwarded picture and empty for one in the favourite folder.
QString FavoriteChatDataMgr::pictureTagWithSubdir(const QString& path, const QString& name, const QString& fileId,
                                                  const QString& subdir)
{
    return QStringLiteral("<img") + attribute("src", fileUrl(path)) + attribute("name", name)
        + attribute("fileid", fileId) + attribute("subdir", subdir)
        + attribute("onload", QStringLiteral("javascript:resizeImg(this);"))
        + attribute("onerror", QStringLiteral("javascript:replaceErrImg(this);")) + QStringLiteral("/>");
}

// A sticker gets a fixed size and the ImgInit handler, where an ordinary picture is sized by
// resizeImg once loaded.
QString FavoriteChatDataMgr::stickerTag(const QString& path, const QString& name, const QString& fileId,
                                        const QString& sequence, qint64 size)
{
    return QStringLiteral("<img") + stickerAttributes(fileUrl(path), name, fileId, sequence)
        + attribute("onload", QStringLiteral("javascript:ImgInit(this);"))
        + attribute("onerror", QStringLiteral("javascript:replaceErrImg(this);")) + stickerSize(size)
        + QStringLiteral("/>");
}

QString FavoriteChatDataMgr::stickerTagChecked(const QString& fileUrl, const QString& name, const QString& fileId,
                                               const QString& sequence, qint64 size)
{
    // Takes a URL, unlike stickerTag, and turns it back into a path to look for the file. An empty
    // URL gives an empty path, which counts as absent and also gets the nodown mark.
    const QString path = QUrl(fileUrl).toLocalFile();
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    return QStringLiteral("<img") + stickerAttributes(fileUrl, name, fileId, sequence)
        + (exists ? QString() : attribute("nodown", QStringLiteral("1")))
        + attribute("onload", QStringLiteral("javascript:ImgInit(this);"))
        + QStringLiteral(" onerror = \"javascript:replaceErrImg(this);\"") + stickerSize(size)
        + QStringLiteral("/>");
}

// Works out where a picture lies on disk, builds both tags for it and reports through missing
// whether the file has to be fetched. It downloads nothing itself, but on a forward it may copy
// files into the received folder.
FavoriteChatDataMgr::Picture FavoriteChatDataMgr::placePicture(const ImageMsgData& image,
                                                               const MessageData& message, bool forward)
{
    Picture picture;
    const QString sequence = Fields::sequence(message);
    // These two kinds are stickers. They stay in their emoticon folder for a view and a forward
    // alike, so the branch returns before the favourite and received folders come into play.
    if (image.tp == 2 || image.tp == 3) {
        QString folder;
        if (image.tp == 2) {
            folder = emoticonFolder(QStringLiteral("promption"));
            if (!folder.isEmpty())
                CommonFun::makePath(folder);
            // The prefix goes into the tag and the missing map as part of the id: fid "77" becomes
            // "promption77".
            picture.fileId = QStringLiteral("promption") + image.fid;
            picture.summary = QStringLiteral("动画表情");
        } else {
            folder = CommonFun::getDesignEmotionDir(image.pkid);
            picture.fileId = image.fid;
            picture.summary = tr("pic");
        }
        picture.name = image.imageId;
        // The image id comes from the message, so it is joined to the folder through
        // safeChildPath. An empty result gives a tag with an empty src.
        const QString path = folder.isEmpty() ? QString() : CommonFun::safeChildPath(folder, image.imageId);
        picture.content = stickerTag(path, picture.name, picture.fileId, sequence, image.fileSize);
        picture.alternate = stickerTagChecked(fileUrl(path), picture.name, picture.fileId, sequence, image.fileSize);
        // A picture without a path is not reported as missing, as there would be no place to put
        // the file.
        picture.missing = !path.isEmpty() && !QFileInfo::exists(path);
        return picture;
    }

    picture.summary = tr("pic");
    picture.fileId = image.fid;
    picture.name = image.imageId;
    // Done before any path is built, so the prefixed name is used for the lookup, the copy and the
    // tag alike. "a.png" becomes "burn_a.png"; a name that has the prefix keeps just one.
    if (message.burnAfterReading && !picture.name.startsWith(QLatin1String("burn_")))
        picture.name.prepend(QLatin1String("burn_"));
    // A name that plainFileName would change gets no path at all. This matters because the
    // alternate tags join the relative folder and the name directly, without safeChildPath.
    const bool plain = CommonFun::plainFileName(picture.name) == picture.name && !picture.name.isEmpty();
    const QString favoriteFolder = CommonFun::getPicFavoritePath(QString());
    const QString favoritePath = plain && !favoriteFolder.isEmpty()
        ? absolute(CommonFun::safeChildPath(favoriteFolder, picture.name))
        : QString();
    // A view shows the file straight from the favourite folder. The content carries its absolute
    // URL and the alternate html the relative path.
    if (!forward) {
        const QString relative = CommonFun::getPicFavoriteRelativePath(QString());
        picture.content = pictureTagWithSubdir(favoritePath, picture.name, picture.fileId, QString());
        picture.alternate = pictureTag(favoritePath.isEmpty() ? QString() : relative + picture.name, picture.name,
                                       picture.fileId);
        picture.missing = !favoritePath.isEmpty() && !QFileInfo::exists(favoritePath);
        return picture;
    }

    const QString month = CommonFun::getCurrentMonthDir();
    const QString recFolder = CommonFun::getPicRecPath(month);
    const QString path = plain && !recFolder.isEmpty() ? absolute(CommonFun::safeChildPath(recFolder, picture.name))
                                                       : QString();
    // A cloud emoticon is first looked for in the user's own cloud folder. The result of the copy
    // is not needed: QFile::copy does not overwrite, and if it succeeds, the copy from the
    // favourite folder below finds the target in place and is skipped.
    if (!path.isEmpty() && image.tp == 1) {
        const QString cloudFolder = emoticonFolder(QStringLiteral("cloud"));
        const QString cloud = cloudFolder.isEmpty() ? QString() : CommonFun::safeChildPath(cloudFolder, picture.name);
        if (!cloud.isEmpty())
            QFile::copy(cloud, path);
    }
    const QString relative = CommonFun::getPicRecRelativePath(month);
    picture.content = pictureTagWithSubdir(path, picture.name, picture.fileId, month);
    picture.alternate = pictureTag(path.isEmpty() ? QString() : relative + picture.name, picture.name, picture.fileId);
    if (!path.isEmpty()) {
        bool copyFailed = false;
        // The target is tested first because QFile::copy fails on an existing file, and that would
        // count as a failed copy.
        if (!favoritePath.isEmpty() && QFileInfo::exists(favoritePath) && !QFileInfo::exists(path))
            copyFailed = !QFile::copy(favoritePath, path);
        picture.missing = favoritePath.isEmpty() || !QFileInfo::exists(favoritePath) || copyFailed;
    }
    return picture;
}

void FavoriteChatDataMgr::convertPlainText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    // The cut comes before the conversion, so it falls in plain text and cannot split a tag or an
    // entity.
    message.content = viewedText(message.content, forward, shownChars);
    textToParagraphs(message, plainTextStyle(message));
    // At this point the content is html, which is what chatUiText expects.
    message.summaryText = chatUiText(message.content);
}

void FavoriteChatDataMgr::convertFontText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    TextMsgData body;
    body.parseJson(viewedBody(message.content, forward, shownChars));
    // viewedBody left one character more than the view shows, so this cut can still tell a
    // shortened text from one that just fits.
    message.content = viewedText(body.text, forward, shownChars);
    textToParagraphs(message, bodyStyle(body));
    message.summaryText = chatUiText(message.content);
}

void FavoriteChatDataMgr::convertPicture(MessageData& message, bool forward)
{
    Fields::displayKind(message) = 0;
    ImageMsgData body;
    // A picture body has no text of its own to show, so the general limit for opened texts is
    // used.
    body.parseJson(viewedBody(message.content, forward, OutsideBounds::kOpenedTextChars));
    const Picture picture = placePicture(body, message, forward);
    message.content = picture.content;
    Fields::alternateHtml(message) = picture.alternate;
    message.summaryText = picture.summary;
    Fields::pictureNames(message) = picture.name;
    // The map is written just when the file has to be fetched; otherwise it stays as it was.
    if (picture.missing)
        Fields::pictureMap(message) = {{picture.fileId, picture.name}};
}

void FavoriteChatDataMgr::convertRichText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    RichTextMsgData body;
    body.parseJson(viewedBody(message.content, forward, shownChars));
    const QString style = bodyStyle(body);
    bool mentioned = false;
    const QString text = preparedText(viewedText(body.text, forward, shownChars), style, message, &mentioned);
    if (mentioned)
        Fields::mentionsMe(message) = true;
    const QString segment = spanTemplate(style);
    // Splitting after the conversion works because "{@img}" holds nothing that escaping changes.
    // Empty parts are kept so that the index of a part still tells which picture follows it.
    const QStringList parts = text.split(kPictureMark, Qt::KeepEmptyParts);

    QString view;
    QString alternate;
    QStringList names;
    QMap<QString, QString> missing;
    int placed = 0;
    // A view places (and fetches) a bounded count; a forward keeps every picture.
    const int most = forward ? parts.size() : std::min<int>(parts.size(), OutsideBounds::kOpenedItemPictures);
    // Part n is followed by picture n, the last part included: "a{@img}b" with two pictures gives
    // a, picture 0, b, picture 1. The loop ends when the pictures or the allowed count run out.
    for (const ImageMsgData& image : body.images) {
        if (placed >= most)
            break;
        const QString part = parts.at(placed);
        const QString before = part.isEmpty() ? QString() : segment.arg(part);
        const Picture picture = placePicture(image, message, forward);
        view += before + picture.content;
        alternate += before + picture.alternate;
        names << picture.name;
        // A file used twice in one message is listed once, under the name it had first.
        if (picture.missing && !missing.contains(picture.fileId))
            missing.insert(picture.fileId, picture.name);
        ++placed;
    }
    // Every text part shows, also those past the last picture.
    for (int i = placed; i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty()) {
            view += segment.arg(parts.at(i));
            alternate += segment.arg(parts.at(i));
        }
    }
    // Rich text is built from spans, not paragraphs, so its newlines become breaks. This is done
    // once on the joined html.
    CommonFun::newlineToBr(view);
    CommonFun::newlineToBr(alternate);
    message.content = view;
    Fields::alternateHtml(message) = alternate;
    message.summaryText = chatUiText(view);
    Fields::pictureNames(message) = names.join(QLatin1Char(','));
    if (!missing.isEmpty())
        Fields::pictureMap(message) = missing;
}

// Lists the types read knows. A TextPieces made for another type is done from the start and gives
// empty pieces.
bool FavoriteChatDataMgr::TextPieces::takes(int messageType)
{
    return messageType == 1 || messageType == 2 || messageType == 4;
}

bool FavoriteChatDataMgr::TextPieces::readsInline(const MessageData& message)
{
    // Measures the raw content, JSON included, so the choice can be made without parsing anything.
    return message.content.size() <= kReadInlineChars;
}

// Does the parsing and cutting and touches no member, so it can run before the TextPieces exists,
// as the one-argument constructor does. It reads for a view, so the limits apply.
FavoriteChatDataMgr::TextPieces::Body FavoriteChatDataMgr::TextPieces::read(const MessageData& message)
{
    const int shown = OutsideBounds::kOpenedTextChars;
    Body body;
    body.type = Fields::messageType(message);
    switch (body.type) {
    case 1:
        body.text = viewedText(message.content, false, shown);
        break;
    case 2: {
        body.font.parseJson(viewedBody(message.content, false, shown));
        body.text = viewedText(body.font.text, false, shown);
        // The text now lives in body.text; clearing it here avoids carrying it twice.
        body.font.text.clear();
        break;
    }
    case 4: {
        RichTextMsgData rich;
        rich.parseJson(viewedBody(message.content, false, shown));
        body.text = viewedText(rich.text, false, shown);
        // The font fields are copied over so that the constructor can style both types from
        // body.font.
        body.font.fontFamily = rich.fontFamily;
        body.font.fontSize = rich.fontSize;
        body.font.color = rich.color;
        body.font.fontWeight = rich.fontWeight;
        body.font.fontStyle = rich.fontStyle;
        body.font.textDecoration = rich.textDecoration;
        body.images = rich.images;
        break;
    }
    default:
        break;
    }
    return body;
}

FavoriteChatDataMgr::TextPieces::TextPieces(const MessageData& message)
    : TextPieces(message, read(message))
{
}

FavoriteChatDataMgr::TextPieces::TextPieces(const MessageData& message, Body body)
    : m_message(message)
    , m_text(std::move(body.text))
{
    // The pieces read the message's kind and flags, not its body.
    m_message.content.clear();
    switch (body.type) {
    case 1:
        m_style = plainTextStyle(message);
        break;
    case 2:
        m_style = bodyStyle(body.font);
        break;
    case 4:
        m_style = bodyStyle(body.font);
        m_rich = true;
        m_images = std::move(body.images);
        // Fixed for the whole text, so the bound on pictures counts over all pieces together and
        // not per piece.
        m_mostPictures = std::min<int>(m_images.size(), OutsideBounds::kOpenedItemPictures);
        break;
    default:
        m_done = true;
        break;
    }
}

FavoriteChatDataMgr::TextPieces::Piece FavoriteChatDataMgr::TextPieces::next()
{
    // Converts the stretch from m_from to the next cut. The last piece is the one that reaches the
    // end; calls after it return an empty piece. An empty text still gives one piece, as its end
    // is 0 and so is its size.
    Piece piece;
    if (m_done)
        return piece;
    const int end = pieceEnd();
    const bool last = end >= m_text.size();
    const QString text = m_text.mid(m_from, end - m_from);
    // Counts characters of the source text, not of the html made from it.
    piece.sourceChars = text.size();
    bool mentioned = false;
    const QString converted = preparedText(text, m_style, m_message, &mentioned);
    if (m_rich)
        richPiece(converted, last, piece);
    else
        linesPiece(converted, last, piece);
    // Set after the piece is built, because linesPiece and richPiece still need the old value,
    // which tells whether the previous piece stopped in mid-line. A piece that ends with a
    // newline, or with a picture mark in rich text, leaves nothing open.
    m_lineOpen = !last && !text.endsWith(m_rich ? kPictureMark : QLatin1String("\n"));
    m_from = end;
    m_done = last;
    return piece;
}

void FavoriteChatDataMgr::TextPieces::linesPiece(const QString& converted, bool last, Piece& piece)
{
    piece.html = paragraphs(converted, m_style, !last);
    piece.joinsLine = m_lineOpen;
    // The overlap is the markup at the seam: the close of the previous piece's line and the
    // opening of this one. Without a style that is 12 + 9 = 21 characters. It holds because in
    // plain lines no cut falls before a blank, so a later piece does not start with a newline and
    // its first paragraph opens with lineHead.
    if (m_lineOpen)
        piece.overlap = kLineClose.size() + lineHead(m_style).size();
}

void FavoriteChatDataMgr::TextPieces::richPiece(const QString& converted, bool last, Piece& piece)
{
    const QString segment = spanTemplate(m_style);
    const QStringList parts = converted.split(kPictureMark, Qt::KeepEmptyParts);
    // Part n of the whole text is followed by picture n, the last part too.
    for (int i = 0; i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty())
            piece.html += segment.arg(parts.at(i));
        // The last part of an unfinished piece goes on in the next one, so its picture is not due
        // yet and m_part stays. A piece "a{@img}" splits into "a" and "": picture 0 follows a, the
        // empty part stops here, and the next piece goes on with part 1.
        if (i + 1 == parts.size() && !last)
            break;
        if (m_part < m_mostPictures) {
            const Picture picture = placePicture(m_images.at(m_part), m_message, false);
            piece.html += picture.content;
            ++piece.placed;
            // m_fetched lasts over the pieces, so a missing file is asked for once, by the first
            // piece that shows it.
            if (picture.missing && !m_fetched.contains(picture.fileId)) {
                m_fetched.insert(picture.fileId);
                piece.pictures.insert(picture.fileId, picture.name);
            }
        }
        ++m_part;
    }
    CommonFun::newlineToBr(piece.html);
    // When this piece starts with a picture mark its first part is empty, so there is no span to
    // join to the previous one.
    piece.joinsLine = m_lineOpen && !parts.first().isEmpty();
    // The seam is the closing span plus the opening up to the text: without a style 7 + 6 = 13
    // characters.
    if (piece.joinsLine)
        piece.overlap = kPartClose.size() + segment.indexOf(QLatin1String("%1"));
}

// The first picture mark starting in [from, before); -1 when none.
int FavoriteChatDataMgr::TextPieces::nextMark(int from, int before) const
{
    // The range is widened by the mark's length less one, so a mark that starts just ahead of the
    // limit is seen whole. With before = 100 the six characters from 99 to 104 are still searched.
    const int end = std::min<int>(before + kPictureMark.size() - 1, m_text.size());
    if (from >= end)
        return -1;
    const int at = m_text.midRef(from, end - from).indexOf(kPictureMark);
    return at < 0 ? -1 : from + at;
}

// A place the text may be cut, so each piece converts as that stretch of the whole text does:
// between words (never inside a run of blanks), between tokens or after a picture mark, before
// a face code out of any link; never inside a mention.
bool FavoriteChatDataMgr::TextPieces::isEdge(int at)
{
    // Remembers the furthest place asked about, so that pieceEnd does not test it again. Places
    // must be asked in rising order, and at must lie between 1 and the last index, since the
    // characters on both sides are read.
    m_checkedTo = at;
    const QChar before = m_text.at(at - 1);
    const QChar after = m_text.at(at);
    bool edge = false;
    // In "ab  cd" the cut may fall at 4, ahead of c, but not at 3 between the blanks: the two
    // halves of a run would be paired into fixed blanks differently than the whole.
    if (before.isSpace())
        edge = !after.isSpace();
    else if (before == QLatin1Char('}') && after == QLatin1Char('{'))
        edge = true;
    else if (m_rich && at >= kPictureMark.size() && m_text.midRef(at - kPictureMark.size(), kPictureMark.size()) == kPictureMark)
        edge = true;
    else if (after == QLatin1Char('/') && at + 1 < m_text.size() && m_text.at(at + 1) == QLatin1Char(':'))
        edge = !inLink(before) && !before.isHighSurrogate();
    // The mention test comes second, so the search for mentions moves on just for places that
    // qualify otherwise.
    return edge && outsideMention(at);
}

// Asked in order, as isEdge asks.
bool FavoriteChatDataMgr::TextPieces::outsideMention(int at)
{
    // Only a group chat's text has its mentions made into links.
    if (m_message.chatType != 3)
        return true;
    // Mentions are found in order, each search going on from where the last one ended and
    // looking for a start no further than the place asked about.
    static const QLatin1String opening("{{@");
    // Catches up from the last known mention to the place asked about, so places skipped since the
    // last question do no harm and no stretch is searched again.
    while (!m_mentionsDone && m_mentionsFrom < at) {
        const int end = std::min<int>(at + opening.size() - 1, m_text.size());
        const int start = m_text.midRef(m_mentionsFrom, end - m_mentionsFrom).indexOf(opening);
        if (start < 0) {
            // No mention starts ahead of this place, so the next search can begin here.
            m_mentionsFrom = at;
            break;
        }
        // An opening without a complete mention after it means that none follows in the rest of
        // the text, so every later place is outside.
        if (!MarkupTokens::nextMention(m_text, m_mentionsFrom + start, &m_mention)) {
            m_mentionsDone = true;
            break;
        }
        m_mentionsFrom = m_mention.end;
    }
    // A cut may touch a mention at either end. For one from 10 to 30, places 10 and 30 are allowed
    // and 11 to 29 are not.
    return m_mentionsDone || at <= m_mention.start || at >= m_mention.end;
}

int FavoriteChatDataMgr::TextPieces::pieceEnd()
{
    const int size = m_text.size();
    // The wanted end; the steps below may move it back to an edge or, where there is none,
    // forward.
    int target = m_from + OutsideBounds::kOpenedPieceChars;
    if (m_rich) {
        int part = m_part;
        int placed = 0;
        int previous = -1;
        // Runs over the marks this piece would hold. Just marks that have a picture count towards
        // the limit, and at the limit the piece is to end right after that mark, a place isEdge
        // accepts.
        for (int at = nextMark(m_from, target); at >= 0; at = nextMark(at + kPictureMark.size(), target)) {
            if (part++ < m_mostPictures && ++placed == OutsideBounds::kOpenedPiecePictures) {
                target = at + kPictureMark.size();
                // The last piece also places the picture after its last part: it ends a mark sooner.
                if (target >= size && part < m_mostPictures && previous >= 0)
                    target = previous + kPictureMark.size();
                break;
            }
            previous = at;
        }
    }
    if (target >= size)
        return size;
    // No place checked before is an edge past the last piece's end.
    int edge = -1;
    // Looks through the last stretch ahead of the target and keeps the last edge, for as long a
    // piece as possible. Starting at m_from + 1 means a piece holds at least one character, so
    // next always moves on.
    for (int at = std::max({m_from + 1, target - OutsideBounds::kOpenedPieceEdgeChars, m_checkedTo + 1}); at <= target;
         ++at) {
        if (isEdge(at))
            edge = at;
    }
    if (edge > 0)
        return edge;
    // A run with no edge is cut inside, where the cut splits no link, mention, picture mark or
    // surrogate pair; a long link stays whole.
    const int inside = target + OutsideBounds::kOpenedPieceEdgeChars;
    // Beyond the target the first usable place wins. isEdge is asked first, which also keeps its
    // rising order; cuts inside a run are accepted just within the limited stretch, and after it
    // the search goes on for an edge or the end of the text.
    for (int at = target + 1; at < size; ++at) {
        if (isEdge(at) || (at <= inside && isInsideCut(at)))
            return at;
    }
    return size;
}

bool FavoriteChatDataMgr::TextPieces::isInsideCut(int at)
{
    const QChar before = m_text.at(at - 1);
    const QChar after = m_text.at(at);
    if (before.isSpace() || after.isSpace() || before.isHighSurrogate() || after.isLowSurrogate()
        || insideFaceCode(m_text, at))
        return false;
    // Refuses a place within a picture mark by looking for one that starts 1 to 5 characters back.
    // For a mark at 40, cuts at 41 to 45 are refused, while 40 and 46 are not.
    for (int back = 1; m_rich && back < kPictureMark.size() && back <= at; ++back) {
        if (m_text.midRef(at - back, kPictureMark.size()) == kPictureMark)
            return false;
    }
    const auto linkChar = [](QChar c) {
        return inLink(c) || c.isMark() || c.category() == QChar::Punctuation_Connector;
    };
    // A link can run over the cut just when both neighbours are link characters.
    if (linkChar(before) && linkChar(after)) {
        // The run this piece holds of the link characters around the cut: the pieces before
        // found no link starting in theirs.
        int start = at - 1;
        while (start > m_from && linkChar(m_text.at(start - 1)))
            --start;
        // Three characters past the cut are included because each opening has four: with "ht"
        // ahead of the cut and "tp" after it, "http" is still found.
        const QStringRef run = m_text.midRef(start, at - start + 3);
        for (const QLatin1String opening : {QLatin1String("http"), QLatin1String("ftp:"), QLatin1String("www.")}) {
            if (run.indexOf(opening, 0, Qt::CaseInsensitive) >= 0)
                return false;
        }
    }
    return outsideMention(at);
}

void FavoriteChatDataMgr::convertLocation(MessageData& message)
{
    Fields::displayKind(message) = 2;
    message.summaryText = tr("personlocation");
    LocationMsgData body;
    body.parseJson(message.content);
    // Six decimals in fixed notation, so the link does not get a number in exponent form.
    message.latitudeText = QString::number(body.latitude, 'f', 6);
    message.longitudeText = QString::number(body.longitude, 'f', 6);
    message.address = body.address;
    QString link = body.mapLinkTemplate();
    link.replace(QLatin1String("@X@"), message.latitudeText);
    link.replace(QLatin1String("@Y@"), message.longitudeText);
    // Percent-encoding turns "@" into "%40", so a nickname or address that contains "@CONTENT@"
    // cannot be taken for a placeholder by the next replacement.
    link.replace(QLatin1String("@TITLE@"),
                 QString::fromLatin1(QUrl::toPercentEncoding(message.senderNick + tr("locations"))));
    link.replace(QLatin1String("@CONTENT@"), QString::fromLatin1(QUrl::toPercentEncoding(body.address)));
    message.mapLink = link;
}

namespace {

// The user's media folder + a server file name; empty when the name is refused.
QString mediaPath(const QString& folderName, const QString& name)
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    // The path is also empty when no user data folder is known. folderName brings its own slashes
    // at both ends.
    if (!user || user->m_strUserDataDir.isEmpty() || name.isEmpty())
        return QString();
    const QString path = CommonFun::safeChildPath(QDir(user->m_strUserDataDir).absolutePath() + folderName, name);
    return absolute(path);
}

} // namespace

void FavoriteChatDataMgr::convertVideo(MessageData& message)
{
    Fields::displayKind(message) = 4;
    message.summaryText = tr("video");
    VideoMsgData body;
    body.parseJson(message.content);
    message.mediaId = body.fileId;
    message.mediaName = body.fileName;
    // Stored as formatted text, unlike the plain number that convertFile stores.
    message.mediaSizeText = CommonFun::formatFileSize(body.fileSize);
    message.mediaDuration = QString::number(body.duration);
    message.mediaLocalPath = mediaPath(QStringLiteral("/VideoMsgRec/"), body.fileName);
    message.videoRotation = QString::number(body.rotation);
    message.previewId = body.previewId;
    message.previewName = body.previewName;
    // The preview picture lies in the same folder as the video itself.
    message.previewLocalPath = mediaPath(QStringLiteral("/VideoMsgRec/"), body.previewName);
}

void FavoriteChatDataMgr::convertVoice(MessageData& message)
{
    Fields::displayKind(message) = 3;
    message.summaryText = tr("voiceAudio");
    VoiceMsgData body;
    body.parseJson(message.content);
    message.mediaId = body.fileId;
    message.mediaName = body.fileName;
    // No size is taken from a voice body, so the field gets the text for zero.
    message.mediaSizeText = CommonFun::formatFileSize(0);
    message.mediaDuration = QString::number(body.duration);
    message.mediaLocalPath = mediaPath(QStringLiteral("/AudioMsgRec/"), body.fileName);
}

namespace {

// Serves the three file bodies that name their fields fileId, fileName and fileSize. The body of a
// received file calls its id fid and is read in convertFileReceived.
template <class Body>
void readFileBody(const QString& content, QString& id, QString& name, qint64& size)
{
    Body body;
    body.parseJson(content);
    id = body.fileId;
    name = body.fileName;
    size = body.fileSize;
}

} // namespace

void FavoriteChatDataMgr::convertFile(MessageData& message, int kind)
{
    Fields::displayKind(message) = kind;
    QString id;
    QString name;
    qint64 size = 0;
    if (kind == 17) {
        readFileBody<ShareFileMsgData>(message.content, id, name, size);
        message.summaryText = tr("shareFile");
    } else if (kind == 1) {
        readFileBody<OfflineFileMsgData>(message.content, id, name, size);
        message.summaryText = tr("offlineFile");
    } else {
        readFileBody<CloudFileMsgData>(message.content, id, name, size);
        message.summaryText = tr("cloudFile");
        // Just a cloud file fills this field, with the same id that goes into fileId below.
        message.cloudFileId = id;
    }
    message.fileId = id;
    message.fileName = name;
    // The plain count, not a formatted size, so a reader has to format it.
    message.fileSizeText = QString::number(size);
    message.fileTime = message.time;
}

void FavoriteChatDataMgr::convertFileReceived(MessageData& message)
{
    Fields::displayKind(message) = 21;
    FileReceivedMsgData body;
    body.parseJson(message.content);
    message.fileId = body.fid;
    message.fileName = body.fileName;
    message.fileSizeText = QString::number(body.fileSize);
    message.fileTime = message.time;
    Fields::fileStatus(message) = QStringLiteral("0");
    const bool own = !CommonFun::getUserId().isEmpty() && message.fromJid == CommonFun::getUserId();
    // The notice tells the user that somebody else received the file, so it stays empty on the
    // user's own message. For "a.txt" it reads: translated text, colon, the quoted name and the
    // formatted size in brackets.
    const QString notice = own ? QString()
                               : tr("otherGetYourFileSuccess") + QStringLiteral(":\"") + body.fileName
            + QStringLiteral("\"(") + CommonFun::formatFileSize(body.fileSize) + QLatin1Char(')');
    // Replaces the JSON, which has been parsed above, so the body cannot be read from the content
    // after this.
    message.content = notice;
    message.summaryText = notice;
}

void FavoriteChatDataMgr::convertCard(MessageData& message)
{
    Fields::displayKind(message) = 5;
    message.summaryText = tr("cardcase");
    CardMsgData body;
    body.parseJson(message.content);
    // A built-in avatar comes from the program's own resources and any other from the user's head
    // image folder. The flag lets a reader tell the two apart.
    if (body.sys == 1) {
        message.cardPicture = absolute(CommonFun::safeChildPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/SystemAvatar/"), body.fid));
        Fields::systemAvatar(message) = true;
    } else {
        message.cardPicture = mediaPath(QStringLiteral("/designHeadImage/"), body.fid);
        Fields::systemAvatar(message) = false;
    }
    message.cardName = body.name;
    message.cardCode = body.ec;
    message.cardUid = body.uid;
}

void FavoriteChatDataMgr::convertServiceCard(MessageData& message)
{
    Fields::displayKind(message) = 40;
    message.summaryText = tr("serviceVcard");
    ServiceCardMsgData body;
    body.parseJson(message.content);
    // Holds the picture's id here, whereas convertCard stores a file path in the same field.
    message.cardPicture = body.fid;
    // The service code takes the place of a user id.
    message.cardUid = body.serviceCode;
    message.cardName = body.title;
}

void FavoriteChatDataMgr::convertVote(MessageData& message)
{
    Fields::displayKind(message) = 42;
    message.summaryText = tr("vote");
    VoteMsgData body;
    body.parseJson(message.content);
    message.vote = body;
}

QString FavoriteChatDataMgr::decorateSummary(const MessageData& message, const QString& summary)
{
    // The types whose summary is a fixed label, such as the one for a video. Texts, service
    // notices and file receipts carry their own words and stay without brackets.
    static const QList<int> bracketed = {3, 12, 13, 14, 21, 22, 23, 31, 32, 33};
    QString result = summary;
    if (bracketed.contains(Fields::messageType(message)))
        result = QLatin1Char('[') + result + QLatin1Char(']');
    const QString userId = CommonFun::getUserId();
    // The brackets are put on first, so the nickname stands outside them, as in "Li：[label]".
    // While the user id is unknown, every sender in a group counts as somebody else.
    if (message.chatType == 3 && (userId.isEmpty() || message.fromJid != userId))
        result = message.senderNick + QStringLiteral("：") + result;
    return result;
}

void FavoriteChatDataMgr::finishMessage(MessageData& message, const QString& summary)
{
    const QString userId = CommonFun::getUserId();
    if (!userId.isEmpty() && message.fromJid == userId) {
        message.nameColor = QStringLiteral("#368760");
        message.displayName = MainEventProcess::getUserInfoData().showName();
    } else {
        // In a group the name colour of other senders is left empty; elsewhere they get a fixed
        // one.
        message.nameColor = message.chatType == 3 ? QString() : QStringLiteral("#446B87");
        message.displayName.clear();
    }
    // A burn-after-reading message shows this fixed text in place of its summary, so neither its
    // content nor the sender's nickname appears there.
    message.summaryText = message.burnAfterReading ? QStringLiteral("[阅后即焚消息]") : decorateSummary(message, summary);
}
