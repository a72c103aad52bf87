/*
 * Runs one picture download per object. downloadServicePicture keeps the code and id, asks for a
 * target path and starts the transfer; success, failure and a refused id all end in report, which
 * emits the result and schedules the object's deletion. An object is therefore not to be used
 * again after its signal.
 */
#include "favorite/FavoriteServicePicDownload.h"

#include "common/CLogManger.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "http/CHttpFunNew.h"
#include "records/HttpResponseData.h"

#include <QTimer>

FavoriteServicePicDownload::FavoriteServicePicDownload(QObject* parent)
    : QObject(parent)
{
}

void FavoriteServicePicDownload::downloadServicePicture(qint64 favoriteCode, const QString& objectId)
{
    IMLOG_INFO << "entry fun FavoriteServicePicDownload::downloadServicePicture()." << "\n";
    m_favoriteCode = favoriteCode;
    m_objectId = objectId;
    const QString target = FavoriteDownloadFiles::servicePicturePath(objectId);
    // An empty path means the id was refused, and no transfer is started.
    if (target.isEmpty()) {
        IMLOG_WARN << "FavoriteServicePicDownload::downloadServicePicture refused object id " << objectId << "\n";
        // The caller connects after starting: the failure reaches it on the next turn.
        QTimer::singleShot(0, this, [this] { report(false, QString()); });
    } else {
        FavoriteDownloadFiles::startServicePicture(objectId, target, [this](CHttpFunNew* request) {
            // Deleting this object ends the transfer (a view that drops the picture).
            request->setParent(this);
            connect(request, &CHttpFunNew::signal_httpRequestFinished, this, &FavoriteServicePicDownload::slot_downloadFinished);
        });
    }
    IMLOG_INFO << "exit FavoriteServicePicDownload::downloadServicePicture()." << "\n";
}

void FavoriteServicePicDownload::slot_downloadFinished(const HttpResponseData& responseData)
{
    IMLOG_INFO << "entry fun FavoriteServicePicDownload::slot_downloadFinished()." << "\n";
    if (responseData.errorMsg.isEmpty())
        report(true, responseData.filePath);
    else
        report(false, QString());
    IMLOG_INFO << "exit fun FavoriteServicePicDownload::slot_downloadFinished()." << "\n";
}

void FavoriteServicePicDownload::report(bool ok, QString path)
{
    // The signal passes its strings by non-const reference, so receivers get a local copy and
    // cannot change the member.
    QString objectId = m_objectId;
    emit signal_downloadFinished(ok, m_favoriteCode, objectId, path);
    // Deferred, because this can run inside a signal of the request, which is a child of this
    // object.
    deleteLater();
}
