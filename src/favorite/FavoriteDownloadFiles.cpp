#include "favorite/FavoriteDownloadFiles.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "http/CHttpFunNew.h"
#include "http/CTransferFile.h"
#include "records/HttpRequestData.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FavoriteDownloadFiles {

QString servicePicturePath(const QString& objectId)
{
    const QString folder = CommonFun::getPicFavoritePath(QString());
    if (folder.isEmpty() || objectId.isEmpty() || CommonFun::plainFileName(objectId) != objectId)
        return QString();
    const QString name = objectId.contains(QLatin1Char('.')) ? objectId : objectId + QStringLiteral(".png");
    const QString path = CommonFun::safeChildPath(folder, name);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString finishDownload(const QString& reportedPath)
{
    static const QLatin1String tmp(".tmp");
    QString target = reportedPath;
    if (target.endsWith(tmp))
        target.chop(tmp.size());
    const QString temporary = target + tmp;
    // A second download of the same object replaces the first, in one step. Only the
    // download's own file moves: a link, a hard link or anything else planted at either
    // name stays where it is, and so does the file at the target.
    if (target.isEmpty())
        return QString();
    if (QFileInfo(temporary).isFile() && !CTransferFile::moveFinished(temporary, target)) {
        IMLOG_ERROR << "FavoriteDownloadFiles: the download was not put in place: " << target << "\n";
        return QString();
    }
    QFile::remove(temporary + QStringLiteral(".cfg"));
    return target;
}

void startServicePicture(const QString& objectId, const QString& target,
                         const std::function<void(CHttpFunNew*)>& connect)
{
    CommonFun::makePath(QFileInfo(target).absolutePath());
    auto* request = new CHttpFunNew;
    connect(request);
    HttpRequestData data;
    data.objectId = objectId;
    data.fileName = objectId;
    data.resultKey = objectId;
    data.setRequestType(5);
    data.localPath = target;
    request->startRequest(data);
}

bool copyReplacing(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace FavoriteDownloadFiles
