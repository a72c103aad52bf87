/*
 * Names the local file for a service picture, starts its download to a given path and puts a
 * finished download in place, with a separate file copy that swaps its target at the end.
 */
#include "favorite/FavoriteDownloadFiles.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "http/CHttpFunNew.h"
#include "http/CResumableFiles.h"
#include "records/HttpRequestData.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FavoriteDownloadFiles {

QString servicePicturePath(const QString& objectId)
{
    const QString folder = CommonFun::getPicFavoritePath(QString());
    // An id that plainFileName would alter is turned down instead of being corrected, because the
    // id becomes the file name as it stands.
    if (folder.isEmpty() || objectId.isEmpty() || CommonFun::plainFileName(objectId) != objectId)
        return QString();
    // The id "abc" becomes "abc.png", while "abc.jpg" stays as it is.
    const QString name = objectId.contains(QLatin1Char('.')) ? objectId : objectId + QStringLiteral(".png");
    const QString path = CommonFun::safeChildPath(folder, name);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString finishDownload(const QString& target)
{
    // Only a download on record as the program's own and whole is moved, in one step; its
    // sidecar goes with it. Whatever else bears the temporary names is the user's.
    const QString placed = CResumableFiles::placed(target);
    if (placed.isEmpty() && !target.isEmpty())
        IMLOG_ERROR << "FavoriteDownloadFiles: the download was not put in place: " << target << "\n";
    return placed;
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
    // Copies in pieces of 65536 bytes. An empty piece before the end means a read error, and a
    // short write counts as failure too; cancelWriting then keeps the half-written data from
    // replacing the target.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // Until this commit the target still has its old content.
    return out.commit();
}

} // namespace FavoriteDownloadFiles
