/*
 * Turns a moments post into an HTML card, hands it to the current page and then fetches whatever
 * the card still lacks. showFavoriteDynamic empties the picture queue and calls buildCard, which
 * fills the template and at the same time queues thumbnails and starts other downloads. Two
 * one-second timers drain the thumbnail and contact card queues one entry at a time. Answers
 * arrive in slots that ask page() again at that moment, so the page may change or vanish between
 * request and answer. Post text is escaped first and gets faces, links and the fold only
 * afterwards.
 */
#include "favorite/FavoriteDynamicManager.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/InertTextDocument.h"
#include "common/MarkupTokens.h"
#include "common/PictureFile.h"
#include "constants/OutsideBounds.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/ShareServicePicDownload.h"
#include "http/CHttpFunNew.h"
#include "http/HttpMgr.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"
#include "records/MessageBody.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

namespace {

// Counted in display units, where a Han character takes two: 548 units hold 274 Han characters or
// 548 Latin letters.
const int kFoldLimit = 548;
// A line break uses up height, not width, so it is charged like a long run of text. Five breaks
// cost 470 units and still fit; the sixth makes 564 and folds the post.
const int kLineBreakCost = 94;
// Stands between the full picture's name and a repeated extension, so "a.png" has the thumbnail
// "a.png.256x256_100.png".
const QLatin1String kThumbnailSuffix(".256x256_100");

// For values inside attributes of either quote style.
QString escaped(const QString& text)
{
    // toHtmlEscaped handles the double quote but leaves the single one, which several attributes
    // below use. The replacement must come second, or the ampersand of "&#39;" would itself be
    // escaped.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString managerProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString managerUserDataFolder()
{
    // With no user or no data folder the result is empty, and that emptiness travels through
    // cacheFolder and cachedFile until the download functions refuse it.
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user || user->m_strUserDataDir.isEmpty())
        return QString();
    return QDir(user->m_strUserDataDir).absolutePath();
}

// A folder below the user data folder, with the trailing "/"; empty without a user.
QString cacheFolder(const QLatin1String& name)
{
    const QString data = managerUserDataFolder();
    return data.isEmpty() ? QString() : data + QLatin1Char('/') + name + QLatin1Char('/');
}

// The cached file of an outside name, or empty when the name is no plain file name.
QString cachedFile(const QString& folder, const QString& name)
{
    // A name that plainFileName would change is refused, not repaired, so two different outside
    // names cannot end up sharing one repaired file.
    if (folder.isEmpty() || name.isEmpty() || CommonFun::plainFileName(name) != name)
        return QString();
    return CommonFun::safeChildPath(folder, name);
}

QString beforeLastDot(const QString& id)
{
    // "a.b.jpg" gives "a.b", an id without a dot is returned whole, and ".jpg" gives an empty
    // string, which pictureGridHtml tests for.
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? id : id.left(dot);
}

QString extensionOf(const QString& name)
{
    // The dot stays in the result, so the value can be appended directly to a file name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString fullPictureName(const QString& id)
{
    // An id without an extension is cached as a .jpg. All users of the "dynamic" folder go through
    // this function or thumbnailName, so that a later lookup finds the downloaded file.
    return id.contains(QLatin1Char('.')) ? id : id + QStringLiteral(".jpg");
}

QString thumbnailName(const QString& id)
{
    // "abc" becomes "abc.jpg.256x256_100.jpg" and "abc.png" becomes "abc.png.256x256_100.png".
    // slot_downOriginalPicDone rebuilds the same name from the full path to delete the thumbnail,
    // so both must change together.
    return id.contains(QLatin1Char('.')) ? id + kThumbnailSuffix + extensionOf(id)
                                         : id + QStringLiteral(".jpg") + kThumbnailSuffix + QStringLiteral(".jpg");
}

// The absolute path of a finished download put in place; empty when it is not.
QString placedDownload(const HttpResponseData& answer)
{
    // An answer without an error is not enough: finishDownload must also yield a path, and callers
    // stop when this returns an empty one.
    const QString path = FavoriteDownloadFiles::finishDownload(answer.filePath);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString afterLastSlash(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole string is
    // returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isWebLink(const QString& link)
{
    const QString scheme = QUrl(link.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Markup is measured in atoms: one character, or one character entity, which shows as one.
int atomLength(const QString& text, int at)
{
    if (text.at(at) != QLatin1Char('&'))
        return 1;
    // An entity is accepted up to ten characters, from "&" to ";". A longer run is read as a plain
    // ampersand followed by ordinary characters.
    const int limit = qMin(text.size(), at + 10);
    for (int i = at + 1; i < limit; ++i) {
        const QChar c = text.at(i);
        // "&;" holds no name, so the ampersand counts as one character of its own.
        if (c == QLatin1Char(';'))
            return i > at + 1 ? i - at + 1 : 1;
        // A character that cannot belong to an entity ends the search early: in "a & b" the space
        // shows that the ampersand stands alone.
        if (!c.isLetterOrNumber() && c != QLatin1Char('#'))
            return 1;
    }
    return 1;
}

int atomUnits(const QString& text, int at, int length)
{
    // Only entities are longer than one character, and each is charged as one narrow character
    // whatever it shows.
    if (length > 1)
        return 1;
    const ushort c = text.at(at).unicode();
    // The common Han range takes two units and everything else one, so a Han character, "a" and
    // "&lt;" together make four.
    return c >= 0x4E00 && c <= 0x9FA5 ? 2 : 1;
}

int displayUnits(const QString& text)
{
    int units = 0;
    for (int i = 0; i < text.size();) {
        // The step is the atom's length, so the inside of an entity is not measured a second time.
        const int length = atomLength(text, i);
        units += atomUnits(text, i, length);
        i += length;
    }
    return units;
}

QString leftAtoms(const QString& text, int count)
{
    int i = 0;
    // Counts atoms, not units, and moves by whole atoms, so "&amp;" is either kept complete or
    // left out. A count of zero or less gives an empty string.
    for (int taken = 0; i < text.size() && taken < count; ++taken)
        i += atomLength(text, i);
    return text.left(i);
}

QString atomsWithin(const QString& text, int budget)
{
    int i = 0;
    int used = 0;
    while (i < text.size()) {
        const int length = atomLength(text, i);
        const int units = atomUnits(text, i, length);
        // Stops at the first atom that does not fit, even if a narrower one follows, so the result
        // is an unbroken prefix. With a budget of 1 and a Han character first, it is empty.
        if (used + units > budget)
            break;
        used += units;
        i += length;
    }
    return text.left(i);
}

// A link cut inside its visible text; empty when not even its first character fits.
QString cutLink(const QString& tag, int budget)
{
    // The visible text lies between the end of the opening tag and the last "</a>". The opening
    // tag is copied unmeasured, so a cut link keeps its full target.
    const int open = tag.indexOf(QLatin1Char('>')) + 1;
    const int end = tag.lastIndexOf(QLatin1String("</a>"));
    QString out = tag.left(open);
    int used = 0;
    int taken = 0;
    bool insideItalic = false;
    for (int i = open; i < end;) {
        // Tags inside the link are copied whole and cost nothing, since they take no room on the
        // page.
        if (tag.at(i) == QLatin1Char('<')) {
            const int close = tag.indexOf(QLatin1Char('>'), i);
            const QString inner = tag.mid(i, close - i + 1);
            // splitContent's pattern lets only an <i> element stand inside a link, so an opening
            // tag here means italic text has begun.
            insideItalic = !inner.startsWith(QLatin1String("</"));
            out += inner;
            i = close + 1;
            continue;
        }
        const int length = atomLength(tag, i);
        const int units = atomUnits(tag, i, length);
        if (used + units > budget)
            break;
        used += units;
        out += tag.mid(i, length);
        i += length;
        ++taken;
    }
    // Avoids an <a> element without text, which would leave a link in the page that nobody can
    // see.
    if (taken == 0)
        return QString();
    // The cut fell inside the italic text, so that element has to be closed before the link is.
    if (insideItalic)
        out += QLatin1String("</i>");
    return out + QLatin1String("</a>");
}

// Replaces every "@NAME@" of the map in one pass, so no value is read as a placeholder.
QString fillPlaceholders(const QString& page, const QMap<QString, QString>& values)
{
    static const QRegularExpression placeholder(QStringLiteral("@[A-Za-z0-9_]+@"));
    QString out;
    out.reserve(page.size());
    int from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured());
        // A token the map does not know stays in the page. Since "from" is not moved, its text is
        // copied along with the next piece.
        if (value == values.constEnd())
            continue;
        out += page.midRef(from, match.capturedStart() - from);
        out += *value;
        from = match.capturedEnd();
    }
    // Copies what follows the last replaced token, or the whole page when nothing was replaced.
    out += page.midRef(from);
    return out;
}

int arrowWidth(int commentCount, const QString& commentText)
{
    // The width grows by six for each digit of the count: 7 gives 60, 42 gives 66 and 384 gives
    // 72. From 10000 on it stays at 84.
    if (commentText == QLatin1String("0"))
        return 54;
    if (commentCount < 10)
        return 60;
    if (commentCount < 100)
        return 66;
    if (commentCount < 1000)
        return 72;
    if (commentCount < 10000)
        return 78;
    return 84;
}

} // namespace

FavoriteDynamicManager* FavoriteDynamicManager::instance()
{
    // Created on the first call and not deleted here, so the timers and worker callbacks bound to
    // it keep a valid receiver.
    static FavoriteDynamicManager* manager = new FavoriteDynamicManager;
    return manager;
}

FavoriteDynamicManager::FavoriteDynamicManager()
{
    // The timers are members as well as children. Members are destroyed before the QObject base
    // deletes its children, and a destroyed timer leaves its parent's list, so nothing is deleted
    // twice.
    m_picTimer.setParent(this);
    // One thumbnail request per tick: of nine missing pictures the first is asked for after about
    // a second, the ninth after about nine.
    m_picTimer.setInterval(1000);
    m_cardTimer.setParent(this);
    m_cardTimer.setInterval(1000);
    connect(&m_picTimer, &QTimer::timeout, this, &FavoriteDynamicManager::slot_downPic);
    connect(&m_cardTimer, &QTimer::timeout, this, &FavoriteDynamicManager::slot_getVcard);
    connect(HttpMgr::instance(), &HttpMgr::signal_UserAuthorityError, this,
            &FavoriteDynamicManager::slot_UserAuthorityError);
    resetPageState();
}

void FavoriteDynamicManager::setTargetPage(IFavoriteDynamicPage* page)
{
    // The page in effect is noted before the change, because forgetPicturesOf compares it with the
    // one in effect afterwards. The pointer is not owned and must be reset before the page is
    // destroyed.
    IFavoriteDynamicPage* const before = this->page();
    m_targetPage = page;
    forgetPicturesOf(before);
}

void FavoriteDynamicManager::setSharedPage(IFavoriteDynamicPage* page)
{
    // While a target page is set, changing the shared page does not alter page(), so the waiting
    // pictures are kept.
    IFavoriteDynamicPage* const before = this->page();
    m_sharedPage = page;
    forgetPicturesOf(before);
}

void FavoriteDynamicManager::forgetPicturesOf(IFavoriteDynamicPage* before)
{
    // Another page (or none) shows the cards now: the pictures the old one waited for are
    // no longer shown anywhere.
    if (page() == before)
        return;
    // The list and the set must be emptied together. An id left only in the set would look queued
    // and would not be asked for again. The timer needs no stop here, as it ends itself on the
    // next empty tick.
    m_picQueue.clear();
    m_picQueued.clear();
}

IFavoriteDynamicPage* FavoriteDynamicManager::page() const
{
    // The target page goes before the shared one. The result is null when neither is set, so it
    // has to be tested before use.
    return m_targetPage ? m_targetPage : m_sharedPage;
}

void FavoriteDynamicManager::resetPageState()
{
    // Only the praise lists are dropped. The records of failed thumbnails and requested cards
    // stay, so their once-only rules outlast a page reset.
    m_praises.clear();
}

QString FavoriteDynamicManager::readTemplateFile(const QString& path)
{
    // Only the program's own copy: a page template is never taken from the working folder.
    QFile file(managerProgramFolder() + QLatin1Char('/') + path);
    // A missing template gives an empty string, not an error, and buildCard then produces an empty
    // card.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    // Without a codec, Qt 5 would decode the file by the system locale and could garble the
    // non-ASCII text of the template.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

void FavoriteDynamicManager::showFavoriteDynamic(const DynamicResponseData& post)
{
    // The post shown now takes the place of the one before: its pictures come first, and
    // those of the post left are no longer waited for.
    m_picQueue.clear();
    m_picQueued.clear();
    // Has to follow the clearing above, since building the card fills the queue again. It runs
    // even without a page, so the downloads start in that case too and only the card itself is
    // dropped.
    const QString html = buildCard(post);
    if (IFavoriteDynamicPage* target = page())
        target->appendMessage(html, post.statusId, true, QString(), false);
    else
        IMLOG_INFO << "FavoriteDynamicManager::showFavoriteDynamic(),no page,statusId=" << post.statusId << "\n";
}

// Collects all values in one map and fills the template at the end. The type string picks one
// section, "1" topic, "2" service, "3" video, "4" vote or "5" link; the other sections get "none"
// as their display value. A key that is not set stays in the page as its literal placeholder.
// Building also has side effects: it stores the praise list and starts the downloads the card
// needs.
QString FavoriteDynamicManager::buildCard(const DynamicResponseData& post)
{
    // Read once per process, so a changed template file shows only after a restart, and an empty
    // result from a failed read is kept as well.
    static const QString templateText =
        readTemplateFile(QStringLiteral("Resources/Html/messageTemplate/Dynamic_Favorite.html"));

    const UserInfoData me = MainEventProcess::getUserInfoData();
    const QString myId = me.jid;
    const QString myName = me.showName();

    QString nick = post.nick;
    // A nick that is empty, the text "null" or merely the uid is no real name, so the friend
    // record supplies one.
    if (nick.isEmpty() || nick == QLatin1String("null") || nick == post.uid)
        nick = MainEventProcess::getFriendData(post.uid).showName();

    const QString html = contentToHtml(post.content);
    const QStringList parts = splitContent(html);
    const QString timeText = CommonFun::getRelativeTimeText(post.create);
    const QString commentText = QString::number(post.countComment);

    // Must come before the test below, because isPraisedByMe looks the post up in this map. insert
    // replaces an older list, so building the same post again does not pile up names.
    m_praises.insert(post.statusId, post.praises);
    // The post's flag can say that the user praised it while the list lacks that entry, so the
    // user is added for the name line.
    if (post.praiseFlag && !isPraisedByMe(post.statusId)) {
        DynamicPraiseData mine;
        mine.uid = myId;
        mine.nick = myName;
        m_praises[post.statusId].append(mine);
    }

    QMap<QString, QString> v;
    // The unescaped setter: only for constants, numbers and text that is already escaped markup.
    // Anything taken straight from a post must go through setText below, or it could break out of
    // its attribute.
    auto set = [&v](const char* key, const QString& value) { v.insert(QLatin1String(key), value); };
    auto setText = [&v](const char* key, const QString& value) { v.insert(QLatin1String(key), escaped(value)); };
    const bool mine = post.uid == myId;
    set("@PRAISE_STATU@", post.praiseFlag ? QStringLiteral("&#xe601;") : QStringLiteral("&#xe630;"));
    set("@PRAISE_STATU_COLOR@", post.praiseFlag ? QStringLiteral("#fc7143") : QStringLiteral("#999999"));
    set("@NOTICE_INFO@", QString());
    set("@NOTICE_TIME@", QString());
    set("@DYNAMIC_OWNER@", QString());
    set("@CHAT_DISPLAY@", mine ? QStringLiteral("none") : QStringLiteral("block"));
    set("@DELETE_DIPLAY@", mine ? QStringLiteral("block") : QStringLiteral("none"));
    setText("@STATUSID@", post.statusId);
    setText("@TITLE_UID@", post.uid);
    // Escaped here once and then written with set for both head keys. One call also means one
    // header read or card request for the two places.
    const QString head = escaped(getHeadImageUrl(post.uid));
    set("@TITLE_HEAD@", head);
    setText("@TITLE_NICKNAME@", nick);
    setText("@UID@", post.uid);
    set("@USER_HEAD@", head);
    setText("@NICKNAME@", nick);
    setText("@COMMNET_UID@", myId);
    setText("@COMMNET_NICKNAME@", myName);
    setText("@COMMNET_HEAD@", CommonFun::getFileUrl(QFileInfo(me.card.photoPath).absoluteFilePath()));

    const QString type = post.type;
    if (type == QLatin1String("1")) {
        const DynamicTopicContent& topic = post.topic;
        set("@TOPIC_DIPLAY@", QString());
        setText("@TOPIC_NAME@", QLatin1Char('#') + topic.name + QLatin1Char('#'));
        setText("@TOPIC_DESCRIBE@", topic.desc);
        setText("@TOPIC_COUNT@", topic.partakeNum + QStringLiteral("讨论"));
        setText("@TOPIC_ID@", topic.topicId);
        setText("@TOPIC_NAME_TOOLTIP@", topic.name);
        // The file name must be formed as in downloadTopicAvatar, or a finished download would not
        // be found the next time.
        const QString file = cachedFile(cacheFolder(QLatin1String("dynamic")), fullPictureName(topic.photoId));
        // The card shows the stand-by picture until the cached one's header, read through the
        // allow-list on a worker, lets it in.
        setText("@TOPIC_HEAD_NAME@", topic.photoId);
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            // The lambda holds its own copy of the path, because this function has returned by the
            // time the header is read. The page is looked up then, not now.
            PictureFile::readHeaderLater(file, this, [this, file](const PictureFile::Header& header) {
                IFavoriteDynamicPage* target = page();
                if (header.refusal == PictureFile::Accepted && target)
                    target->updatePhoto(afterLastSlash(file), CommonFun::getFileUrl(file));
            });
        } else {
            // Also reached when the name was refused and the path is empty; startObjectDownload
            // then logs it and sends nothing.
            downloadTopicAvatar(topic.topicId, topic.photoId);
        }
        const QString avatar = managerProgramFolder() + QStringLiteral("/Resources/images/Dynamic/head_icon_hot_topic.png");
        setText("@TOPIC_HEAD@", CommonFun::getFileUrl(QFileInfo(avatar).absoluteFilePath()));
    } else {
        set("@TOPIC_DIPLAY@", QStringLiteral("none"));
    }

    // Service and link-share pictures share one cache and one stand-by picture.
    auto servicePicture = [&](const QString& pictureId, const char* headKey, const char* nameKey) {
        // An empty path and a file not yet there are treated alike: the card shows the stand-by
        // picture and a download is started.
        const QString file = FavoriteDownloadFiles::servicePicturePath(pictureId);
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            setText(headKey, CommonFun::getFileUrl(file));
        } else {
            setText(headKey, CommonFun::getFileUrl(managerProgramFolder()
                                                   + QStringLiteral("/Resources/images/favorite/serviceMsgPicFailed.png")));
            setText(nameKey, pictureId);
            startServicePicture(pictureId);
        }
    };

    if (type == QLatin1String("2")) {
        const DynamicServiceContent& service = post.service;
        set("@SERVICE_DIPLAY@", QString());
        // The title is preferred; the content appears only when there is none.
        setText("@SERVICE_CONTENT@", service.title.isEmpty() ? service.content : service.title);
        servicePicture(service.img, "@SERVICE_HEAD@", "@SERVICE_HEAD_NAME@");
        // hlink goes before plink. A link that is not http or https is written as an empty value,
        // so the card carries no target of another scheme.
        const QString link = service.hlink.isEmpty() ? service.plink : service.hlink;
        if (!link.isEmpty())
            setText("@SERVICE_LINK@", isWebLink(link) ? link : QString());
    } else {
        set("@SERVICE_DIPLAY@", QStringLiteral("none"));
    }

    if (type == QLatin1String("3")) {
        const DynamicVideoContent& video = post.video;
        set("@VEDIO_DIPLAY@", QString());
        // The ids lose their extension here and in the download calls below, so the id reported to
        // updateVedioImg has the same form as the one in the card.
        setText("@VEDIO_ID@", beforeLastDot(video.id));
        setText("@VEDIO_NAME@", video.n);
        setText("@VEDIO_PID@", beforeLastDot(video.pid));
        setText("@VEDIO_PNAME@", video.pn);
        const QString folder = cacheFolder(QLatin1String("VideoMsgRec"));
        // Without a user the folder is empty, both paths below become empty too, and
        // startMediaDownload ignores them.
        if (!folder.isEmpty())
            CommonFun::makePath(folder);
        const QString videoPath = cachedFile(folder, video.n);
        const QString previewPath = cachedFile(folder, video.pn);
        setText("@VEDIO_PATH@", videoPath);
        set("@VEDIO_ROTATE@", QString::number(video.ro));
        // A cached preview is shown at once, and then no download starts here, not even for the
        // video.
        if (!previewPath.isEmpty() && QFileInfo::exists(previewPath)) {
            setText("@VEDIO_HEAD@", CommonFun::getFileUrl(previewPath));
            set("@VEDIOIMG_DISPLAY@", QString());
        } else {
            set("@VEDIOIMG_DISPLAY@", QStringLiteral("none"));
            startMediaDownload(beforeLastDot(video.pid), previewPath);
            // The video is fetched along with its missing preview, but only if its name was
            // accepted and the file is not there yet.
            if (!videoPath.isEmpty() && !QFileInfo::exists(videoPath))
                startMediaDownload(beforeLastDot(video.id), videoPath);
        }
    } else {
        set("@VEDIO_DIPLAY@", QStringLiteral("none"));
    }

    if (type == QLatin1String("4")) {
        const DynamicVoteContent& vote = post.vote;
        setText("@VOTE_ID@", vote.vid);
        setText("@VOTE_NAME@", vote.t);
        // The user's own vote is labelled with the translated word for "me" in place of the
        // launcher's name.
        setText("@VOTE_DESCRIBE@", vote.uid == CommonFun::getUserId() ? tr("me") : vote.n);
        setText("@VOTE_UID@", vote.uid);
        set("@VOTE_SHAREMODE@", vote.sm ? QStringLiteral("1") : QStringLiteral("0"));
        setText("@strLaunch@", tr("launch"));
        setText("@stVoteBtn@", tr("voteRightAway"));
        set("@VOTE_DIPLAY@", QString());
    } else {
        set("@VOTE_DIPLAY@", QStringLiteral("none"));
    }

    if (type == QLatin1String("5")) {
        const DynamicLinkContent& link = post.link;
        set("@LINKSHARE_DIPLAY@", QString());
        // A shared link without a title gets a fixed caption, so the section does not appear
        // without text.
        setText("@LINKSHARE_CONTENT@", link.t.isEmpty() ? QStringLiteral("链接分享") : link.t);
        servicePicture(link.img, "@LINKSHARE_HEAD@", "@LINKSHARE_HEAD_NAME@");
        if (!link.hlk.isEmpty())
            setText("@LINKSHARE@", isWebLink(link.hlk) ? link.hlk : QString());
    } else {
        set("@LINKSHARE_DIPLAY@", QStringLiteral("none"));
    }

    const QString folded = parts.value(0);
    const QString full = parts.value(1);
    // A fold that lost only a closing line break hides nothing. Six lines "a", each ending in
    // <br>, overflow at the sixth break (475 + 1 + 94 = 570), yet the whole text is shown without
    // the expand link.
    if (folded == full || folded + QLatin1String("<br>") == full) {
        set("@HREF_DISPLAY@", QStringLiteral("none"));
        set("@DYNAMIC_CONTENT@", html);
    } else {
        set("@DYNAMIC_CONTENT2@", full);
        set("@HREF_DISPLAY@", QStringLiteral("dispaly"));
        set("@DYNAMIC_CONTENT@", folded + QStringLiteral("......"));
    }
    set("@COMMENT_DISPLAY@", QStringLiteral("display"));
    set("@TEXTAREA_DISPLAY@", QStringLiteral("none"));

    setText("@DYNAMIC_TIME@", timeText);
    // Read back from the map, not taken from the post, so that the praise added above for the
    // current user is included.
    const QList<DynamicPraiseData> praises = m_praises.value(post.statusId);
    set("@PRAISE_COUNT@", praises.isEmpty() ? QString() : praiseNamesHtml(praises, post.countPraise));
    set("@PRAISELIST@", praises.isEmpty() ? QStringLiteral("none") : QStringLiteral("block"));
    set("@P_COUNT@", post.countPraise == 0 ? QString() : QString::number(post.countPraise));
    set("@C_COUNT@", commentText == QLatin1String("0") ? QString() : commentText);
    set("@Comment_Count@", post.countComment >= 21 ? tr("withmore").toHtmlEscaped()
                                                         + QString::number(post.countComment - 20)
                                                         + tr("commentnumclick").toHtmlEscaped()
                                                   : QString());
    set("@IMG_BOX@", pictureGridHtml(post.pictureIds));
    set("@ARROW_DISPLAY@", commentText == QLatin1String("0") ? QStringLiteral("none") : QString());
    // Page sizes are CSS pixels: the browser zoom scales them, never the builder too.
    set("@ARROW_COUNT@", QString::number(arrowWidth(post.countComment, commentText)));
    set("@ADDRESS_DISPLAY@", post.address.isEmpty() ? QStringLiteral("none") : QStringLiteral("block"));
    // Replacing one key after another works here because the inserted values hold no "@": the
    // coordinates are digits and percent-encoding turns "@" into "%40". An address containing
    // "@CONTENT@" is therefore not filled in again.
    if (!post.address.isEmpty()) {
        const QString title = nick + QStringLiteral("的位置");
        QString link = mapLinkTemplate(1);
        // The value passes through float before printing, so 39.9 comes out as "39.900002".
        // Latitude fills the X place and longitude the Y place.
        link.replace(QLatin1String("@X@"), QString::number(double(float(post.lat)), 'f', 6));
        link.replace(QLatin1String("@Y@"), QString::number(double(float(post.lng)), 'f', 6));
        link.replace(QLatin1String("@TITLE@"), QString::fromLatin1(QUrl::toPercentEncoding(title)));
        link.replace(QLatin1String("@CONTENT@"), QString::fromLatin1(QUrl::toPercentEncoding(post.address)));
        setText("@ADDRESS_HREF@", link);
        setText("@LOCATION@", post.address);
    }
    setText("@ID@", post.statusId);
    setText("@strViewDetail@", tr("viewdetail"));
    setText("@strInviteChat@", tr("invitechat"));
    setText("@strLookupAll@", tr("lookupAll"));
    setText("@strNoCommentSofa@", tr("nocommentsofa"));
    setText("@strCheckMoreComment@", tr("checkMoreComment"));
    setText("@strDelete@", tr("delete"));
    setText("@strComment@", tr("comment"));
    setText("@strSupport@", tr("praise"));
    setText("@strEmotion@", tr("emotion"));
    setText("@strFriend@", tr("friends"));
    // A negative count is shown as 0.
    setText("@READ_COUNT@", QString::number(qMax<qint64>(0, post.readCount)) + tr("dynamicRead"));
    const SysUIData skin = CommonFun::getSysUIData();
    // These two theme packs use a fixed accent colour; all others use the colour of the skin
    // itself.
    const bool greenOrGrey =
        skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey");
    setText("@UNIT_COLOR@", greenOrGrey ? QStringLiteral("#34BB9C") : skin.themeColor);

    return fillPlaceholders(templateText, v);
}

QString FavoriteDynamicManager::contentToHtml(const QString& text) const
{
    // Each step is one pass over what the one before made; work counts what each made.
    QString html = escaped(MarkupTokens::cut(text, OutsideBounds::kMomentsPostChars));
    // Comes after the escaping, which would otherwise turn the new tags into visible text. For the
    // same reason every later step that adds markup must stay below it.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    m_contentWork = html.size();
    // Each step reads the markup left by the one before: faces, then web links, then mentions,
    // then topics. Moving one changes what the following ones find.
    html = CommonFun::convertFaceToHtml(html, false, 0);
    m_contentWork += html.size();
    CommonFun::convertUrlToLink(html, QString());
    m_contentWork += html.size();
    html = mentionLinks(html, &m_contentWork);
    html = topicLinks(html, &m_contentWork);
    return html;
}

QString FavoriteDynamicManager::mentionLinks(const QString& text, qint64* work)
{
    return MarkupTokens::replaceTokens(
        text, MarkupTokens::nextMention,
        [](const MarkupTokens::Token& mention) {
            // Without an id there is nobody to link to, so the token's second part goes back as
            // plain text.
            if (mention.first.isEmpty())
                return mention.second;
            // Both values enter through a single arg() call, so a "%2" inside a name is not filled
            // again. For id "u1" and name "Ann" the target ends in "u1|Ann". praiseNamesHtml
            // writes the same address form, so the two have to change together.
            return QStringLiteral("<a onfocus='this.blur()' href='dynamic://firendlink//%1' >@%2</a>")
                .arg(mention.first + QLatin1Char('|') + mention.second, mention.second);
        },
        work);
}

QString FavoriteDynamicManager::topicLinks(const QString& text, qint64* work)
{
    return MarkupTokens::replaceTokens(
        text, MarkupTokens::nextTopic,
        [](const MarkupTokens::Token& topic) {
            // The id comes first in the target and the name second, the reverse of the token's
            // order: name "news" with id "12" gives "12|news" and shows as "#news#".
            return QStringLiteral("<a onfocus='this.blur()' href='dynamic://topiclink//%1' >#%2#</a>")
                .arg(topic.second + QLatin1Char('|') + topic.first, topic.first);
        },
        work);
}

// Returns the folded text and the full text, equal when nothing was cut. It walks from tag to tag,
// adds up the units of the text between them and a cost for each tag, and stops when the sum
// reaches kFoldLimit. Tags are copied whole or left out, except that a link may be shortened by
// cutLink.
QStringList FavoriteDynamicManager::splitContent(const QString& content)
{
    // The content stays escaped markup: the fold never turns an entity back into markup.
    static const QRegularExpression tagPattern(QStringLiteral(
        "(<img[^>]+src\\s*=\\s*['\"]([^'\"]+)['\"][^>]*>)|(<a[^>]*>[^<]*</a>)"
        "|(<a[^>]*>[^<]*<i[^>]*>[^<]*</i>[^<]*</a>)|(<br>)"));
    const QString& full = content;
    QRegularExpressionMatch match = tagPattern.match(full);
    // Text without tags takes a short way: 274 atoms, half of kFoldLimit, whatever their width.
    // Shorter text comes back unchanged in both places.
    if (!match.hasMatch())
        return {leftAtoms(full, 274), full};

    // Each search starts where the last tag ended; the fold is appended to, never rebuilt.
    QString folded;
    int from = 0;
    int used = 0;
    // Once a break has been met, a link that overflows is left out completely and no longer
    // shortened.
    bool lineBreakSeen = false;
    for (; match.hasMatch(); match = tagPattern.match(full, from)) {
        const QString tag = match.captured();
        bool picture = false;
        int cost;
        if (tag.contains(QLatin1String("<br"))) {
            lineBreakSeen = true;
            cost = kLineBreakCost;
        } else if (tag.contains(QLatin1String("<img"))) {
            picture = true;
            // A picture has no text to measure, so it is charged a fixed width of 6 or 12 units.
            cost = tag.contains(QLatin1String("kvtarn")) ? 12 : 6;
        } else {
            // Only the link's visible text should count, so the markup is rendered to plain text
            // first; the long target in href costs nothing.
            InertTextDocument document;
            document.setHtml(tag);
            cost = CommonFun::getDisplayLength(document.toPlainText());
        }
        const QString before = full.mid(from, match.capturedStart() - from);
        const int beforeUnits = displayUnits(before);
        // The text before the tag already fills the fold. The remaining units are halved into a
        // number of atoms, as if all were wide: with 400 used, at most 74 more atoms are taken,
        // and the tag is dropped.
        if (used + beforeUnits >= kFoldLimit) {
            folded += leftAtoms(before, (kFoldLimit - used) / 2);
            return {folded, full};
        }
        // Must be worked out before "used" grows by the tag's cost, since cutLink needs the room
        // left for the link. With 500 used and 20 units of text before the tag, 28 remain.
        const int budget = kFoldLimit - used - beforeUnits;
        used += beforeUnits + cost;
        // Reaching the limit exactly counts as overflow too. The text before the tag is kept, a
        // picture or a break is left out, and a link is shortened if no break came earlier.
        if (used >= kFoldLimit) {
            folded += before;
            if (!picture && !lineBreakSeen)
                folded += cutLink(tag, budget);
            return {folded, full};
        }
        folded += before + tag;
        from = match.capturedEnd();
    }
    // "used" is below the limit here, so some budget is left for the text after the last tag. When
    // that text fits, the fold equals the full content.
    folded += atomsWithin(full.mid(from), kFoldLimit - used);
    return {folded, full};
}

QString FavoriteDynamicManager::pictureGridHtml(const QStringList& pictureIds)
{
    const QString folder = cacheFolder(QLatin1String("dynamic"));
    QString html;
    int n = 0;
    for (const QString& id : pictureIds.mid(0, DynamicResponseData::kShownPictures)) {
        // Counts skipped ids as well, so the row breaks follow the position in the post's list,
        // not the number of pictures drawn.
        ++n;
        // An id such as ".jpg" has nothing before its dot and names no picture, so it is passed
        // over.
        if (id.isEmpty() || beforeLastDot(id).isEmpty())
            continue;
        const QString thumbnail = cachedFile(folder, thumbnailName(id));
        const QString full = cachedFile(folder, fullPictureName(id));
        if (thumbnail.isEmpty() || full.isEmpty())
            continue;
        QString source;
        // The thumbnail is preferred and the full picture is the second choice. The full one
        // serves alone after slot_downOriginalPicDone has removed the thumbnail of a small
        // picture.
        if (QFileInfo::exists(thumbnail)) {
            source = QStringLiteral("file:///") + thumbnail;
        } else if (QFileInfo::exists(full)) {
            source = QStringLiteral("file:///") + full;
        } else {
            // The element's id is the picture id, the same value refreshPic receives, so this
            // placeholder can be replaced later.
            source = QStringLiteral("./images/loading.gif");
            // Every picture the page shows waits its turn: the pace delays, nothing is dropped.
            if (!m_picQueued.contains(id)) {
                // Added to the set as well, so an id that occurs twice in a post is downloaded
                // only once.
                m_picQueue.append(id);
                m_picQueued.insert(id);
            }
            // Starting an active timer again would restart its second, and frequent builds could
            // keep putting off the next download.
            if (!m_picTimer.isActive())
                m_picTimer.start();
        }
        html += QStringLiteral("<img style='margin-top:5px;margin-right:5px;width:80px;height:80px' id = '%1' "
                               "src='%2' onload=\"javascript:loadPic(this);\" />")
                    .arg(escaped(id), escaped(source));
        // Three pictures to a row.
        if (n % 3 == 0)
            html += QLatin1String("<br>");
    }
    return html;
}

QString FavoriteDynamicManager::praiseNamesHtml(const QList<DynamicPraiseData>& praises, int praiseCount)
{
    QStringList names;
    // At most 20 names are written, however long the list is.
    for (const DynamicPraiseData& praise : praises.mid(0, 20)) {
        // A missing name is asked for, but this line still shows the nick as it stands; the
        // request does not wait for an answer.
        if (praise.nick.isEmpty() || praise.nick == QLatin1String("null") || praise.nick == praise.uid)
            requestCard(praise.uid);
        const QString uid = escaped(praise.uid);
        const QString nick = escaped(praise.nick);
        names << QStringLiteral("<a id='%1' onfocus='this.blur()' name='nickname_%1' "
                                "href='dynamic://firendlink//%1|%2' style='color:#27c241;'>%2</a>")
                     .arg(uid, nick);
    }
    QString html = names.join(QStringLiteral("、"));
    // With no names the heart icon is left out too.
    if (html.isEmpty())
        return html;
    // Tests the post's total and not the list's length, because the list may hold fewer entries
    // than there are praises.
    if (praiseCount >= 21)
        html += QStringLiteral("<span style='color:#27c241;font-size:14px'>等</span>");
    return QStringLiteral("<span style='color:#27c241;width: 20px;height: 30px;font-family:\"korvelimiconfont\";"
                          "font-size:14px;line-height: 30px;text-align:center' >&#xe630; </span>")
        + html;
}

bool FavoriteDynamicManager::isPraisedByMe(const QString& statusId) const
{
    // A post that has no stored list yields an empty one, so the answer is then false.
    const QString myUserId = MainEventProcess::getUserInfoData().card.userId;
    for (const DynamicPraiseData& praise : m_praises.value(statusId)) {
        if (praise.uid == myUserId)
            return true;
    }
    return false;
}

// Returns the default head in every case; the real picture follows through refreshHead once its
// header is accepted. A card can thus be built without waiting for a file.
QString FavoriteDynamicManager::getHeadImageUrl(const QString& uid, bool* later)
{
    const UserInfoData me = MainEventProcess::getUserInfoData();
    const bool mine = uid == me.jid;
    const QString photo = mine ? me.card.photoPath : MainEventProcess::getFriendData(uid).card.photoPath;
    const QString fallback = CommonFun::getFileUrl(
        QFileInfo(managerProgramFolder() + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png"))
            .absoluteFilePath());
    // Reports that a photo path is on record, so a refreshHead call may follow. It is no promise,
    // as the header can still be refused.
    if (later)
        *later = !photo.isEmpty();
    if (photo.isEmpty()) {
        askForCard(uid, mine);
        return fallback;
    }
    // Only the header is read, on a worker: the page shows the default head until it lets the
    // picture in, then decodes the picture itself; a hostile one is refused. One read of a
    // head serves every card that asks meanwhile.
    const QString path = QFileInfo(photo).absoluteFilePath();
    // A read of this file is already under way. Its refreshHead call names the uid, not a single
    // card, so nothing more is needed here.
    if (m_headReads.contains(path))
        return fallback;
    m_headReads.insert(path);
    PictureFile::readHeaderLater(path, this, [this, uid, mine, path](const PictureFile::Header& header) {
        // Removed before the outcome is looked at; otherwise a refused picture would count as
        // being read for good and block any later attempt.
        m_headReads.remove(path);
        // The recorded file is missing or not acceptable, so a new one is asked for as if there
        // had been no photo.
        if (header.refusal != PictureFile::Accepted) {
            askForCard(uid, mine);
            return;
        }
        if (IFavoriteDynamicPage* target = page())
            target->refreshHead(uid, CommonFun::getFileUrl(path));
    });
    return fallback;
}

void FavoriteDynamicManager::askForCard(const QString& uid, bool mine)
{
    // The order matters: requestHeadImage is tried first, and only when it returns false is the
    // contact card queued. The two lists then keep out anyone waiting or already asked for. The
    // user's own card is not requested here.
    if (!mine && !uid.isEmpty() && !MainEventProcess::requestHeadImage(uid) && !m_cardQueue.contains(uid)
        && !m_requestedCards.contains(uid)) {
        m_cardQueue.append(uid);
        if (!m_cardTimer.isActive())
            m_cardTimer.start();
    }
}

QString FavoriteDynamicManager::getNickName(const QString& uid)
{
    const UserInfoData me = MainEventProcess::getUserInfoData();
    if (uid == me.jid)
        return me.card.nickName;
    return MainEventProcess::getFriendData(uid).card.nickName;
}

void FavoriteDynamicManager::requestCard(const QString& uid)
{
    // Once per process: a card that comes back nameless is not asked for at every build.
    if (uid.isEmpty() || m_requestedCards.contains(uid))
        return;
    // Noted when the request goes out, not when the answer comes, so calls made in between are
    // stopped too.
    m_requestedCards.append(uid);
    const int version = MainEventProcess::getFriendData(uid).card.version;
    MainEventProcess::requestVcards({uid}, {QString::number(version)}, true);
}

void FavoriteDynamicManager::slot_getVcard()
{
    // The timer stops on the tick after the last card went out; askForCard starts it again when
    // needed.
    if (m_cardQueue.isEmpty()) {
        m_cardTimer.stop();
        return;
    }
    // May send nothing: praiseNamesHtml can have requested the same card while it was waiting in
    // the queue.
    requestCard(m_cardQueue.takeFirst());
}

// Common start of the picture and avatar downloads. The target decides where the file goes, the
// tag is set as the result key, and the member pointer names the slot that receives the answer.
void FavoriteDynamicManager::startObjectDownload(const QString& name, const QString& target, const QString& tag,
                                                 const QString& objectId, bool thumbnail,
                                                 void (FavoriteDynamicManager::*answer)(const HttpResponseData&))
{
    // An empty target means that there is no user folder or that cachedFile refused the name.
    // Stopping here keeps such names away from the disk.
    if (target.isEmpty()) {
        IMLOG_ERROR << "FavoriteDynamicManager,download refused,name=" << name << "\n";
        return;
    }
    // The folder may not exist before a user's first download.
    CommonFun::makePath(QFileInfo(target).absolutePath());
    auto* request = new CHttpFunNew;
    // Connected before the request starts, so that an early answer is not lost.
    connect(request, &CHttpFunNew::signal_httpRequestFinished, this, answer);
    HttpRequestData data;
    data.setRequestType(5);
    data.localPath = target;
    data.fileName = name;
    data.resultKey = tag;
    data.objectId = objectId;
    data.isThumbnail = thumbnail;
    request->startRequest(data);
}

void FavoriteDynamicManager::downloadPicture(const QString& pictureId, bool thumbnail)
{
    // The flag decides both the cached name and the kind of picture requested, so the two cannot
    // drift apart.
    const QString name = thumbnail ? thumbnailName(pictureId) : fullPictureName(pictureId);
    startObjectDownload(name, cachedFile(cacheFolder(QLatin1String("dynamic")), name), pictureId,
                        beforeLastDot(pictureId), thumbnail, &FavoriteDynamicManager::slot_downPicDone);
}

void FavoriteDynamicManager::downloadOriginalPicture(const QString& pictureId)
{
    // Writes to the same file as downloadPicture without the thumbnail flag, but answers to
    // another slot, which starts no further download and so ends the chain.
    const QString name = fullPictureName(pictureId);
    startObjectDownload(name, cachedFile(cacheFolder(QLatin1String("dynamic")), name), pictureId,
                        beforeLastDot(pictureId), false, &FavoriteDynamicManager::slot_downOriginalPicDone);
}

void FavoriteDynamicManager::downloadTopicAvatar(const QString& topicId, const QString& photoId)
{
    const QString target = cachedFile(cacheFolder(QLatin1String("dynamic")), fullPictureName(photoId));
    // An avatar that is already cached is not fetched again, whoever calls.
    if (!target.isEmpty() && QFileInfo::exists(target))
        return;
    // The request carries the photo id as it came, while the target has ".jpg" added when the id
    // has no extension.
    startObjectDownload(photoId, target, topicId, beforeLastDot(photoId), false,
                        &FavoriteDynamicManager::slot_downTopicAvatarDone);
}

void FavoriteDynamicManager::downloadMediaFile(const QString& fileId, const QString& localPath)
{
    // Only into the user's video folder.
    const QString folder = cacheFolder(QLatin1String("VideoMsgRec"));
    // The path comes from the caller, so it must lie inside the user's video folder. Without a
    // user there is no such folder, and the download is refused as well.
    if (folder.isEmpty() || !CommonFun::isPathInside(localPath, folder)) {
        IMLOG_ERROR << "FavoriteDynamicManager::downloadMediaFile(),refused,path=" << localPath << "\n";
        return;
    }
    CommonFun::makePath(folder);
    startMediaDownload(fileId, localPath);
}

void FavoriteDynamicManager::startMediaDownload(const QString& fileId, const QString& path)
{
    // Empty when cachedFile refused the name or no user is known.
    if (path.isEmpty())
        return;
    auto* download = new ShareMediaDownload;
    connect(download, &ShareMediaDownload::singal_downloadFinished, this,
            &FavoriteDynamicManager::slot_downloadFileFinished);
    // The type is MEDIA_FILE_PICTURE for videos too. slot_downloadFileFinished drops successful
    // answers of any other type, so changing it here would also need a change there.
    download->downloadFile(QString(), QString(), MEDIA_FILE_PICTURE, path, fileId);
}

void FavoriteDynamicManager::startServicePicture(const QString& pictureId)
{
    auto* download = new ShareServicePicDownload;
    connect(download, &ShareServicePicDownload::signal_downloadServicePhotoSucess, this,
            &FavoriteDynamicManager::slot_downloadServicePhotoSucess);
    download->downloadServicePicture(QString(), pictureId);
}

void FavoriteDynamicManager::slot_downPic()
{
    // An empty tick ends the timer; pictureGridHtml starts it again with the next missing picture.
    if (m_picQueue.isEmpty()) {
        m_picTimer.stop();
        return;
    }
    const QString id = m_picQueue.takeFirst();
    // Leaves the set together with the list, so a later card can queue the picture again if its
    // file is still missing.
    m_picQueued.remove(id);
    downloadPicture(id, true);
}

void FavoriteDynamicManager::slot_downPicDone(const HttpResponseData& repData)
{
    const QString id = repData.id;
    if (!repData.errorMsg.isEmpty()) {
        // A failed thumbnail is replaced once by a request for the full picture, whose answer
        // returns to this slot. If that fails too, the id is already listed and the attempts end,
        // for the rest of the process.
        if (!m_failedThumbnails.contains(id)) {
            m_failedThumbnails.append(id);
            downloadPicture(id, false);
        }
        return;
    }
    const QString path = placedDownload(repData);
    if (path.isEmpty())
        return;
    // The thumbnail appears first, so the reader does not have to wait for the larger file.
    if (IFavoriteDynamicPage* target = page())
        target->refreshPic(id, QStringLiteral("file:///") + path);
    // Requested even when no page is set, so the full picture still reaches the cache.
    downloadOriginalPicture(id);
}

void FavoriteDynamicManager::slot_downOriginalPicDone(const HttpResponseData& repData)
{
    if (!repData.errorMsg.isEmpty())
        return;
    const QString path = placedDownload(repData);
    if (path.isEmpty())
        return;
    // Only its size matters here: the header alone, through the allow-list and on a worker
    // (the page shows the picture itself).
    const QString id = repData.id;
    PictureFile::readHeaderLater(path, this, [this, id, path](const PictureFile::Header& header) {
        // Both sides must be under 256 for the full picture to take over. One of 200 by 120
        // replaces its thumbnail, while one of 300 by 100 leaves it in place.
        if (header.refusal != PictureFile::Accepted || header.size.width() >= 256 || header.size.height() >= 256)
            return;
        if (IFavoriteDynamicPage* target = page())
            target->refreshPic(id, QStringLiteral("file:///") + path);
        // Done after the page has been pointed to the full picture. From then on pictureGridHtml
        // finds no thumbnail and uses the full file.
        QFile::remove(path + kThumbnailSuffix + extensionOf(path));
    });
}

void FavoriteDynamicManager::slot_downTopicAvatarDone(const HttpResponseData& repData)
{
    if (!repData.errorMsg.isEmpty())
        return;
    const QString path = placedDownload(repData);
    if (path.isEmpty())
        return;
    // Passes the file name and URL in the same form as buildCard does for a cached avatar, so the
    // page handles both cases alike.
    if (IFavoriteDynamicPage* target = page())
        target->updatePhoto(afterLastSlash(path), CommonFun::getFileUrl(path));
}

void FavoriteDynamicManager::slot_downloadServicePhotoSucess(QString path)
{
    // Serves both service and link-share pictures, since both are started by startServicePicture.
    if (IFavoriteDynamicPage* target = page())
        target->updatePhoto(afterLastSlash(path), CommonFun::getFileUrl(path));
}

void FavoriteDynamicManager::slot_downloadFileFinished(bool bSuccess, QString, QString, MediaFileType eType,
                                                       QString strFilePath, QString strFileId)
{
    // Only successes of another type stop here. A failure goes on to the next test, because the
    // file may be on disk all the same.
    if (bSuccess && eType != MEDIA_FILE_PICTURE)
        return;
    // The file on disk decides, not the success flag, so the page is not given a path that does
    // not exist.
    if (!QFileInfo::exists(strFilePath))
        return;
    if (IFavoriteDynamicPage* target = page())
        target->updateVedioImg(strFileId, strFilePath);
}

void FavoriteDynamicManager::slot_UserAuthorityError(QString strErrorCode)
{
    // Without a page the error is dropped; it is not kept for a page that is set later.
    if (IFavoriteDynamicPage* target = page())
        target->showNoAuthorityTip(strErrorCode);
}
