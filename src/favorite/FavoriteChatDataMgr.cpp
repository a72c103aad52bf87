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
int& messageType(MessageData& message) { return message.contentType; }
int messageType(const MessageData& message) { return message.contentType; }
int& displayKind(MessageData& message) { return message.messageType; }
QString& alternateHtml(MessageData& message) { return message.spareText59; }
QString& pictureNames(MessageData& message) { return message.spareText60; }
QMap<QString, QString>& pictureMap(MessageData& message) { return message.propertyMap; }
bool& mentionsMe(MessageData& message) { return message.spareFlag50; }
bool& systemAvatar(MessageData& message) { return message.spareFlag69; }
QString& fileStatus(MessageData& message) { return message.spareText48; }
QString sequence(const MessageData& message) { return message.msgId; }
} // namespace FavoriteMessageFields

namespace Fields = FavoriteMessageFields;

namespace {

const QString kDefaultFamily = QStringLiteral("微软雅黑");

bool isGreenOrGrey(const SysUIData& skin)
{
    return skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey");
}

// Plain CSS values only: nothing that ends a declaration, a block or the attribute.
bool isPlainFamily(const QString& family)
{
    static const QRegularExpression forbidden(QStringLiteral("[;{}<>\"'\\\\]"));
    return !family.contains(forbidden);
}

bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}(\\.\\d{1,4})?$"));
    return number.match(text).hasMatch();
}

bool isColour(const QString& text)
{
    static const QRegularExpression colour(QStringLiteral("^(#[0-9A-Fa-f]{3,8}|[A-Za-z]{1,30})$"));
    return colour.match(text).hasMatch();
}

// For values inside single-quoted attributes of already escaped text.
QString quoteApostrophes(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString attribute(const char* name, const QString& value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value.toHtmlEscaped());
}

QString fileUrl(const QString& path)
{
    return path.isEmpty() ? QString() : CommonFun::getFileUrl(path);
}

QString absolute(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// The promotion ("promption") or cloud-emoticon folder of the current user.
QString emoticonFolder(const QString& leaf)
{
    const QString base = CommonFun::getDataLocation();
    const QString user = CommonFun::plainFileName(CommonFun::getUserId());
    if (base.isEmpty() || user.isEmpty())
        return QString();
    return base + QStringLiteral("/designEmotion/") + user + QLatin1Char('/') + leaf;
}

// Without an answer from the chat view the summary is the plain text of the content:
// the list paints the summary as text, so markup would show as it is.
QString chatUiText(const QString& content)
{
    const QString answer = MainEventProcess::sendBrelinview4260(content);
    if (!answer.isEmpty())
        return answer;
    // A summary shows a few lines: only their markup is read.
    QString plain = InertText::cutMarkup(content, InertText::kShownChars);
    CommonFun::htmlToPlainText(plain);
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
    const QString side = imageWidthHeight();
    return attribute("width", side) + attribute("height", side) + attribute("size", QString::number(size));
}

// The escaped text with its blank pairs kept and its addresses linked; mentions converted
// in group chats.
QString preparedText(const QString& text, const QString& style, const MessageData& message, bool* mentioned)
{
    QString result = text.toHtmlEscaped();
    CommonFun::blanksToNbsp(result);
    CommonFun::convertUrlToLink(result, QStringLiteral("style=\"%1\"").arg(style));
    if (message.chatType == 3 && FavoriteChatDataMgr::convertMentions(result))
        *mentioned = true;
    return result;
}

QString spanTemplate(const QString& style)
{
    return style.isEmpty() ? QStringLiteral("<span>%1</span>") : QStringLiteral("<span style=\"%1\">").arg(style)
            + QStringLiteral("%1</span>");
}

} // namespace

FavoriteChatDataMgr* FavoriteChatDataMgr::instance()
{
    static FavoriteChatDataMgr* converter = new FavoriteChatDataMgr;
    return converter;
}

void FavoriteChatDataMgr::convertMessage(MessageData& message, int shownChars)
{
    convert(message, false, shownChars);
}

void FavoriteChatDataMgr::convertMessageForForward(MessageData& message)
{
    convert(message, true);
}

void FavoriteChatDataMgr::convert(MessageData& message, bool forward, int shownChars)
{
    switch (Fields::messageType(message)) {
    case 1: convertPlainText(message, forward, shownChars); break;
    case 2: convertFontText(message, forward, shownChars); break;
    case 3: convertPicture(message, forward); break;
    case 4: convertRichText(message, forward, shownChars); break;
    case 5:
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
    case 21: convertFile(message, 17); break;
    case 22: convertFile(message, 1); break;
    case 23: convertFile(message, 14); break;
    case 25: convertFileReceived(message); break;
    case 31: convertCard(message); break;
    case 32: convertServiceCard(message); break;
    case 33: convertVote(message); break;
    default:
        Fields::displayKind(message) = 43;
        message.summaryText = tr("unsupportedMessage");
        break;
    }
    finishMessage(message, message.summaryText);
}

QString FavoriteChatDataMgr::fontStyle(const QString& family, const QString& size, const QString& colour,
                                       const QString& bold, const QString& italic, const QString& underline)
{
    QString style;
    if (!family.isEmpty() && isPlainFamily(family))
        style += QStringLiteral(" font-family:'") + family + QStringLiteral("';");
    if (!size.isEmpty() && isNumber(size))
        style += QStringLiteral(" font-size:") + size + QStringLiteral("px;");
    if (!colour.isEmpty() && isColour(colour))
        style += QStringLiteral(" color:") + colour + QLatin1Char(';');
    if (!bold.isEmpty())
        style += QStringLiteral(" font-weight:600;");
    if (!italic.isEmpty())
        style += QStringLiteral(" font-style:italic;");
    if (!underline.isEmpty())
        style += QStringLiteral(" text-decoration: underline;");
    return style;
}

QString FavoriteChatDataMgr::ownChatFontStyle()
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user)
        return QString();
    QString family = user->m_strChatFontFamily;
    if (family.isEmpty() || family.size() > 50 || !isPlainFamily(family))
        family = kDefaultFamily;
    double size = user->m_dChatFontSize;
    if (!(size > 0))
        size = 12;
    const int wholeSize = int(size);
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
    const QString text = preparedText(message.content, style, message, &mentioned);
    if (mentioned)
        Fields::mentionsMe(message) = true;
    const QString line = style.isEmpty() ? QStringLiteral("<p><span>%1</span></p>")
                                         : QStringLiteral("<p><span style=\"%1\">").arg(style)
            + QStringLiteral("%1</span></p>");
    QString html;
    for (const QString& part : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        if (part.isEmpty())
            html += QStringLiteral("<p><br/></p>\n");
        else
            html += line.arg(part) + QLatin1Char('\n');
    }
    message.content = html;
    Fields::alternateHtml(message) = html;
}

bool FavoriteChatDataMgr::convertMentions(QString& text)
{
    const QString userId = CommonFun::getUserId();
    const SysUIData skin = CommonFun::getSysUIData();
    const QString highlight = isGreenOrGrey(skin) ? QStringLiteral("#F8A00D") : skin.themeColor;
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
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
        if (id.isEmpty()) {
            replacement = QStringLiteral("@") + name;
        } else if (id == QLatin1String("all")) {
            replacement = QString(highlighted).replace(QLatin1String("@UNITECOLOR@"), highlight)
                              .arg(QStringLiteral("all"), QStringLiteral("全体成员"));
            mentioned = true;
        } else if (!userId.isEmpty() && id == userId) {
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

QString FavoriteChatDataMgr::pictureTag(const QString& src, const QString& name, const QString& fileId)
{
    return QStringLiteral("<img") + attribute("src", src) + attribute("name", name) + attribute("fileid", fileId)
        + attribute("onload", QStringLiteral("javascript:resizeImg(this);"))
        + QStringLiteral(" onerror = \"javascript:replaceErrImg(this);\"/>");
}

QString FavoriteChatDataMgr::pictureTagWithSubdir(const QString& path, const QString& name, const QString& fileId,
                                                  const QString& subdir)
{
    return QStringLiteral("<img") + attribute("src", fileUrl(path)) + attribute("name", name)
        + attribute("fileid", fileId) + attribute("subdir", subdir)
        + attribute("onload", QStringLiteral("javascript:resizeImg(this);"))
        + attribute("onerror", QStringLiteral("javascript:replaceErrImg(this);")) + QStringLiteral("/>");
}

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
    const QString path = QUrl(fileUrl).toLocalFile();
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    return QStringLiteral("<img") + stickerAttributes(fileUrl, name, fileId, sequence)
        + (exists ? QString() : attribute("nodown", QStringLiteral("1")))
        + attribute("onload", QStringLiteral("javascript:ImgInit(this);"))
        + QStringLiteral(" onerror = \"javascript:replaceErrImg(this);\"") + stickerSize(size)
        + QStringLiteral("/>");
}

FavoriteChatDataMgr::Picture FavoriteChatDataMgr::placePicture(const ImageMsgData& image,
                                                               const MessageData& message, bool forward)
{
    Picture picture;
    const QString sequence = Fields::sequence(message);
    if (image.tp == 2 || image.tp == 3) {
        QString folder;
        if (image.tp == 2) {
            folder = emoticonFolder(QStringLiteral("promption"));
            if (!folder.isEmpty())
                CommonFun::makePath(folder);
            picture.fileId = QStringLiteral("promption") + image.fid;
            picture.summary = QStringLiteral("动画表情");
        } else {
            folder = CommonFun::getDesignEmotionDir(image.pkid);
            picture.fileId = image.fid;
            picture.summary = tr("pic");
        }
        picture.name = image.imageId;
        const QString path = folder.isEmpty() ? QString() : CommonFun::safeChildPath(folder, image.imageId);
        picture.content = stickerTag(path, picture.name, picture.fileId, sequence, image.fileSize);
        picture.alternate = stickerTagChecked(fileUrl(path), picture.name, picture.fileId, sequence, image.fileSize);
        picture.missing = !path.isEmpty() && !QFileInfo::exists(path);
        return picture;
    }

    picture.summary = tr("pic");
    picture.fileId = image.fid;
    picture.name = image.imageId;
    if (message.burnAfterReading && !picture.name.startsWith(QLatin1String("burn_")))
        picture.name.prepend(QLatin1String("burn_"));
    const bool plain = CommonFun::plainFileName(picture.name) == picture.name && !picture.name.isEmpty();
    const QString favoriteFolder = CommonFun::getPicFavoritePath(QString());
    const QString favoritePath = plain && !favoriteFolder.isEmpty()
        ? absolute(CommonFun::safeChildPath(favoriteFolder, picture.name))
        : QString();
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
        if (!favoritePath.isEmpty() && QFileInfo::exists(favoritePath) && !QFileInfo::exists(path))
            copyFailed = !QFile::copy(favoritePath, path);
        picture.missing = favoritePath.isEmpty() || !QFileInfo::exists(favoritePath) || copyFailed;
    }
    return picture;
}

void FavoriteChatDataMgr::convertPlainText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    message.content = viewedText(message.content, forward, shownChars);
    const bool own = !CommonFun::getUserId().isEmpty() && message.fromJid == CommonFun::getUserId();
    textToParagraphs(message, own ? ownChatFontStyle() : QString());
    message.summaryText = chatUiText(message.content);
}

void FavoriteChatDataMgr::convertFontText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    TextMsgData body;
    body.parseJson(viewedBody(message.content, forward, shownChars));
    message.content = viewedText(body.text, forward, shownChars);
    textToParagraphs(message, fontStyle(body.fontFamily, body.fontSize, body.color, body.fontWeight,
                                        body.fontStyle, body.textDecoration));
    message.summaryText = chatUiText(message.content);
}

void FavoriteChatDataMgr::convertPicture(MessageData& message, bool forward)
{
    Fields::displayKind(message) = 0;
    ImageMsgData body;
    body.parseJson(viewedBody(message.content, forward, OutsideBounds::kOpenedTextChars));
    const Picture picture = placePicture(body, message, forward);
    message.content = picture.content;
    Fields::alternateHtml(message) = picture.alternate;
    message.summaryText = picture.summary;
    Fields::pictureNames(message) = picture.name;
    if (picture.missing)
        Fields::pictureMap(message) = {{picture.fileId, picture.name}};
}

void FavoriteChatDataMgr::convertRichText(MessageData& message, bool forward, int shownChars)
{
    Fields::displayKind(message) = 0;
    RichTextMsgData body;
    body.parseJson(viewedBody(message.content, forward, shownChars));
    const QString style = fontStyle(body.fontFamily, body.fontSize, body.color, body.fontWeight, body.fontStyle,
                                    body.textDecoration);
    bool mentioned = false;
    const QString text = preparedText(viewedText(body.text, forward, shownChars), style, message, &mentioned);
    if (mentioned)
        Fields::mentionsMe(message) = true;
    const QString segment = spanTemplate(style);
    const QStringList parts = text.split(QStringLiteral("{@img}"), Qt::KeepEmptyParts);

    QString view;
    QString alternate;
    QStringList names;
    QMap<QString, QString> missing;
    int placed = 0;
    // A view places (and fetches) a bounded count; a forward keeps every picture.
    const int most = forward ? parts.size() : std::min<int>(parts.size(), OutsideBounds::kOpenedItemPictures);
    for (const ImageMsgData& image : body.images) {
        if (placed >= most)
            break;
        const QString part = parts.at(placed);
        const QString before = part.isEmpty() ? QString() : segment.arg(part);
        const Picture picture = placePicture(image, message, forward);
        view += before + picture.content;
        alternate += before + picture.alternate;
        names << picture.name;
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
    CommonFun::newlineToBr(view);
    CommonFun::newlineToBr(alternate);
    message.content = view;
    Fields::alternateHtml(message) = alternate;
    message.summaryText = chatUiText(view);
    Fields::pictureNames(message) = names.join(QLatin1Char(','));
    if (!missing.isEmpty())
        Fields::pictureMap(message) = missing;
}

void FavoriteChatDataMgr::convertLocation(MessageData& message)
{
    Fields::displayKind(message) = 2;
    message.summaryText = tr("personlocation");
    LocationMsgData body;
    body.parseJson(message.content);
    message.latitudeText = QString::number(body.latitude, 'f', 6);
    message.longitudeText = QString::number(body.longitude, 'f', 6);
    message.address = body.address;
    QString link = body.mapLinkTemplate();
    link.replace(QLatin1String("@X@"), message.latitudeText);
    link.replace(QLatin1String("@Y@"), message.longitudeText);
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
    message.mediaSizeText = CommonFun::formatFileSize(body.fileSize);
    message.mediaDuration = QString::number(body.duration);
    message.mediaLocalPath = mediaPath(QStringLiteral("/VideoMsgRec/"), body.fileName);
    message.videoRotation = QString::number(body.rotation);
    message.previewId = body.previewId;
    message.previewName = body.previewName;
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
    message.mediaSizeText = CommonFun::formatFileSize(0);
    message.mediaDuration = QString::number(body.duration);
    message.mediaLocalPath = mediaPath(QStringLiteral("/AudioMsgRec/"), body.fileName);
}

namespace {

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
        message.cloudFileId = id;
    }
    message.fileId = id;
    message.fileName = name;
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
    const QString notice = own ? QString()
                               : tr("otherGetYourFileSuccess") + QStringLiteral(":\"") + body.fileName
            + QStringLiteral("\"(") + CommonFun::formatFileSize(body.fileSize) + QLatin1Char(')');
    message.content = notice;
    message.summaryText = notice;
}

void FavoriteChatDataMgr::convertCard(MessageData& message)
{
    Fields::displayKind(message) = 5;
    message.summaryText = tr("cardcase");
    CardMsgData body;
    body.parseJson(message.content);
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
    message.cardPicture = body.fid;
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
    static const QList<int> bracketed = {3, 12, 13, 14, 21, 22, 23, 31, 32, 33};
    QString result = summary;
    if (bracketed.contains(Fields::messageType(message)))
        result = QLatin1Char('[') + result + QLatin1Char(']');
    const QString userId = CommonFun::getUserId();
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
        message.nameColor = message.chatType == 3 ? QString() : QStringLiteral("#446B87");
        message.displayName.clear();
    }
    message.summaryText = message.burnAfterReading ? QStringLiteral("[阅后即焚消息]") : decorateSummary(message, summary);
}
