/*
 * Carries out what a page's script asks for. Some calls are repeated as signals, saving an image
 * and playing a video go straight to the owning dialog, and votes and video posters go to their
 * shared managers. Links reach the desktop only through openWebAddress, which checks the scheme
 * first. Slots with an empty body accept their call and do nothing.
 */
#include "favorite/MessageObjectFavorite.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteDynamicManager.h"
#include "vote/VoteManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

// The share calls open only web addresses.
void openWebAddress(const QString& link)
{
    // White space around the link is trimmed first, then the scheme decides: "HTTPS" compares as
    // "https" and opens, while a file link, or text without any scheme (an empty one here), is
    // only logged.
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
    else
        IMLOG_WARN << "MessageObjectFavorite refused link " << link << "\n";
}

} // namespace

// The owner is not passed on as QObject parent, so its end does not delete this object, and the
// stored pointer is not cleared either; the owner has to outlive the calls made here.
MessageObjectFavorite::MessageObjectFavorite(FavoriteDynamicDialog* owner)
    : m_owner(owner)
{
}

void MessageObjectFavorite::slot_showFriendDynamic(QString uid, QString nick)
{
    emit signal_showFriendDynamic(uid, nick);
}

void MessageObjectFavorite::slot_showVcard(QString uid)
{
    emit signal_showVcard(uid);
}

void MessageObjectFavorite::slot_showChatDialog(QString uid)
{
    emit signal_showChatDialog(uid);
}

void MessageObjectFavorite::slot_showNoticePage()
{
    emit signal_showNoticePage();
}

void MessageObjectFavorite::slot_viewImage(QString picPath)
{
    emit signal_viewImage(picPath);
}

void MessageObjectFavorite::slot_inputOnPaste(QString) {}

void MessageObjectFavorite::slot_showImageMenu(QString picPath)
{
    emit signal_showImageMenu(picPath);
}

void MessageObjectFavorite::slot_showTextMenu(QString selectedText, QString id)
{
    emit signal_showTextMenu(selectedText, id);
}

// Calls the dialog directly instead of emitting a signal; without an owner the request is dropped
// silently.
void MessageObjectFavorite::slot_saveImage(QString strSrc)
{
    if (m_owner)
        m_owner->saveImageAs(strSrc);
}

void MessageObjectFavorite::slot_showShareTopic(QString topicId)
{
    emit signal_showShareTopic(topicId);
}

void MessageObjectFavorite::slot_showShareService(QString link)
{
    openWebAddress(link);
}

void MessageObjectFavorite::slot_hideMaskWidget(int) {}

void MessageObjectFavorite::slot_showTreatMenu(QString) {}

void MessageObjectFavorite::slot_getFocus() {}

void MessageObjectFavorite::slot_refreashPage() {}

void MessageObjectFavorite::slot_showVedio(QString id, QString path, QString rotate)
{
    if (m_owner)
        m_owner->playVideo(id, path, rotate);
}

// Fetches the poster vediopid into the user's VideoMsgRec folder under the name the page gave.
// Nothing is reported back from here, neither a refusal nor the end of the download.
void MessageObjectFavorite::slot_downloadVedioPhoto(QString vediopid, QString vediopName)
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    // An empty user folder must stop here: QDir turns an empty path into the working directory,
    // and the poster would land there.
    if (!user || user->m_strUserDataDir.isEmpty())
        return;
    // absolutePath() ends without a slash, so the literal brings its own: "/data/u1/" gives
    // "/data/u1/VideoMsgRec/".
    const QString folder = QDir(user->m_strUserDataDir).absolutePath() + QStringLiteral("/VideoMsgRec/");
    CommonFun::makePath(folder);
    // The name comes from the page, so it is not simply appended to the folder; an empty result
    // means it was refused, and no download starts.
    const QString path = CommonFun::safeChildPath(folder, vediopName);
    if (path.isEmpty()) {
        IMLOG_WARN << "MessageObjectFavorite refused poster name " << vediopName << "\n";
        return;
    }
    FavoriteDynamicManager::instance()->downloadMediaFile(vediopid, path);
}

void MessageObjectFavorite::slot_showPersonInfo(QString) {}

void MessageObjectFavorite::slot_hidePersonInfo(QString) {}

void MessageObjectFavorite::slot_showVotePage() {}

void MessageObjectFavorite::slot_showVoteMenu(QString, QString, QString, QString, QString) {}

// Only the id and the name are used; the third argument is ignored.
void MessageObjectFavorite::slot_showVoteDetail(QString voteId, QString voteName, QString)
{
    VoteManager::instance()->requestVoteInfo(voteId, voteName);
}

// An empty link is dropped here without a trace, whereas slot_showShareService passes one on and
// it is logged as refused.
void MessageObjectFavorite::slot_showShareLink(QString strLink)
{
    if (!strLink.isEmpty())
        openWebAddress(strLink);
}
