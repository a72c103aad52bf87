#include "vote/VoteOptionPicture.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "http/CHttpFunNew.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace VoteOptionPicture {

namespace {

const char* const kSizeTag = ".256x256_100";

} // namespace

QString cacheFolder()
{
    const QString userData = CUserConfigCache::instance()->m_strUserDataDir;
    if (userData.isEmpty())
        return QString();
    return QDir::fromNativeSeparators(userData) + QStringLiteral("/votePic/");
}

QString thumbnailName(const QString& objectId)
{
    const int dot = objectId.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return objectId + QLatin1String(kSizeTag) + objectId.mid(dot);
    return objectId + QStringLiteral(".jpg") + QLatin1String(kSizeTag) + QStringLiteral(".jpg");
}

QString cachePath(const QString& objectId)
{
    const QString folder = cacheFolder();
    const QString name = thumbnailName(objectId);
    if (folder.isEmpty() || CommonFun::plainFileName(name) != name)
        return QString();
    const QString path = CommonFun::safeChildPath(folder, name);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString placeholderPath()
{
    return QFileInfo(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/Resources/images/icon/kvim_ic_vote_background.png"))
        .absoluteFilePath();
}

bool isGif(const QString& path)
{
    return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

Shown show(const QString& objectId, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::setVoteItemPic(const QString& strObjectId))" << "\n";
    Shown shown;
    const QString cached = objectId.isEmpty() ? QString() : cachePath(objectId);
    if (cached.isEmpty()) {
        if (!objectId.isEmpty())
            IMLOG_WARN << className << "::setVoteItemPic refused object id " << objectId << "\n";
        shown.path = placeholderPath();
        shown.placeholder = true;
    } else {
        shown.path = cached;
        if (!QFileInfo::exists(cached)) {
            IMLOG_DEBUG << " " << className << "::setVoteItemPic    picObjectId = " << objectId << "\n";
            CommonFun::makePath(cacheFolder());
            HttpRequestData request;
            request.objectId = objectId;
            request.isThumbnail = true;
            request.fileName = thumbnailName(objectId);
            request.setRequestType(5);
            request.localPath = cached;
            request.resultKey = objectId;
            shown.download = new CHttpFunNew;
            shown.download->startRequest(request);
        }
    }
    IMLOG_DEBUG << " " << className << "::setVoteItemPic    m_strPicPath = " << shown.path << "\n";
    IMLOG_DEBUG << "exit fun " << className << "::setVoteItemPic(const QString& strObjectId))" << "\n";
    return shown;
}

QString finish(const HttpResponseData& answer, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::slot_downPicDone(const HttpResponseData & repData) " << "\n";
    if (!answer.errorMsg.isEmpty() || answer.filePath.isEmpty()) {
        IMLOG_DEBUG << "exit fun " << className << "::slot_downPicDone(const HttpResponseData & repData)" << "\n";
        return QString();
    }
    const QString path = QFileInfo(QDir::fromNativeSeparators(answer.filePath)).absoluteFilePath();
    QString final = path;
    if (final.endsWith(QStringLiteral(".tmp")))
        final.chop(4);
    if (final != path && QFileInfo::exists(path)) {
        QFile::remove(final);
        QFile::rename(path, final);
    }
    if (!isGif(final))
        resizePic(final, className);
    IMLOG_DEBUG << " " << className << "::slot_downPicDone    m_strPicPath = " << final << "\n";
    IMLOG_DEBUG << "exit fun " << className << "::slot_downPicDone(const HttpResponseData & repData)" << "\n";
    return final;
}

bool resizePic(const QString& filePath, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::resizePic(QString strFilePath)" << "\n";
    QPixmap picture;
    bool saved = false;
    if (picture.load(filePath)) {
        IMLOG_DEBUG << className << "::resizePic  pixmap load success !" << "\n";
        const QSize target = DpiScale::scaleSize(QSize(142, 142));
        const QPixmap scaled = picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        int x = 0;
        int y = 0;
        if (scaled.width() < scaled.height())
            y = (scaled.height() - target.height()) / 2;
        else
            x = (scaled.width() - target.width()) / 2;
        const QPixmap cropped = scaled.copy(QRect(QPoint(x, y), target));
        saved = cropped.save(filePath, nullptr, 100);
        IMLOG_DEBUG << className << "::resizePic  tmpPic save:" << saved << "   strFilePath:" << filePath << "\n";
    }
    IMLOG_DEBUG << "exit fun " << className << "::resizePic(QString strFilePath)" << "\n";
    return saved;
}

} // namespace VoteOptionPicture
