/*
 * Fetches one picture by its id and tells listeners only the path of a finished file. The target
 * path is worked out first; if there is one, the request is started and its answer comes back to
 * slot_downloadFinished. A refused id or a failed transfer is only logged, so a caller that must
 * know of failures cannot wait for the signal. Each outcome ends in deleteLater, so the object
 * must be created with new.
 */
#include "favorite/ShareServicePicDownload.h"

#include "common/CLogManger.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "http/CHttpFunNew.h"
#include "records/HttpResponseData.h"


ShareServicePicDownload::ShareServicePicDownload(QObject* parent)
    : QObject(parent)
{
}

void ShareServicePicDownload::downloadServicePicture(const QString& text, const QString& pictureId)
{
    IMLOG_INFO << "entry fun ServicePicDownload::downloadServicePicture()." << "\n";
    m_text = text;
    m_objectId = pictureId;
    const QString target = FavoriteDownloadFiles::servicePicturePath(pictureId);
    // An empty target means the id gave no usable path: no request is made, and the object ends
    // here because no answer will come to end it.
    if (target.isEmpty()) {
        IMLOG_ERROR << "ServicePicDownload::downloadServicePicture(),refused,objectId=" << pictureId << "\n";
        deleteLater();
    } else {
        // The lambda receives the request so that its finished signal can be tied to this object.
        FavoriteDownloadFiles::startServicePicture(pictureId, target, [this](CHttpFunNew* request) {
            connect(request, &CHttpFunNew::signal_httpRequestFinished, this, &ShareServicePicDownload::slot_downloadFinished);
        });
    }
    IMLOG_INFO << "exit ServicePicDownload::downloadServicePicture()." << "\n";
}

void ShareServicePicDownload::slot_downloadFinished(const HttpResponseData& responseData)
{
    IMLOG_INFO << "entry fun ServicePicDownload::slot_downloadFinished()." << "\n";
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "ServicePicDownload::slot_downloadFinished(),error,msg=" << responseData.errorMsg
                    << ",objectId=" << m_objectId << "\n";
    } else {
        emit signal_downloadServicePhotoSucess(responseData.filePath);
    }
    IMLOG_INFO << "exit fun ServicePicDownload::slot_downloadFinished()." << "\n";
    // Reached after success and failure alike; deferred, so the slot and the request's emit can
    // return first.
    deleteLater();
}
