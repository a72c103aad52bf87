/*
 * Runs one media transfer per object. downloadFile stores what identifies the medium, builds a
 * request whose type depends on the kind of medium and starts it; slot_downloadFinished turns the
 * answer into one signal and schedules the object's deletion. Create it with new and call
 * downloadFile once, since a second call would overwrite the stored fields.
 */
#include "favorite/ShareMediaDownload.h"

#include "common/CLogManger.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "http/CHttpFunNew.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"

#include <QFileInfo>

ShareMediaDownload::ShareMediaDownload(QObject* parent)
    : QObject(parent)
{
    // A queued connection can carry the enum only once it is registered under the name used in the
    // signal.
    qRegisterMetaType<MediaFileType>("MediaFileType");
}

void ShareMediaDownload::downloadFile(const QString& strSessionId, const QString& strSequenceId,
                                      MediaFileType eType, const QString& strFilePath, const QString& strFileId)
{
    m_sessionId = strSessionId;
    m_sequenceId = strSequenceId;
    m_type = eType;
    m_filePath = strFilePath;
    m_fileId = strFileId;

    // A child: deleting this object ends the transfer (a view that drops the picture).
    auto* request = new CHttpFunNew(this);
    // Connected before startRequest, so that even an early result is received.
    connect(request, &CHttpFunNew::signal_httpRequestFinished, this, &ShareMediaDownload::slot_downloadFinished);
    HttpRequestData data;
    data.objectId = strFileId;
    data.fileName = QFileInfo(strFilePath).fileName();
    data.resultKey = strFileId;
    // A picture goes as type 5 without session or sequence. Otherwise a chat file is type 14 and a
    // video type 4, both with params 8 and 9 filled; only a video also sets resource type 15.
    if (eType == MEDIA_FILE_PICTURE) {
        data.setRequestType(5);
    } else {
        data.setRequestType(eType == MEDIA_FILE_CHAT ? 14 : 4);
        data.params[8] = strSessionId;
        data.params[9] = strSequenceId;
        if (eType == MEDIA_FILE_VIDEO)
            request->setResourceType(15);
    }
    data.localPath = strFilePath;
    request->startRequest(data);
}

void ShareMediaDownload::slot_downloadFinished(const HttpResponseData& responseData)
{
    IMLOG_INFO << "entry fun MediaFileDownload::slot_downloadFinished()." << "\n";
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "MediaFileDownload::slot_downloadFinished(),error,msg=" << responseData.errorMsg
                    << ",fileId=" << m_fileId << "\n";
        emit singal_downloadFinished(false, m_sessionId, m_sequenceId, m_type, m_filePath, m_fileId);
    } else {
        // An empty path counts as a failure even though the transfer had no error. On success the
        // signal carries this path and the answer's id, not the stored ones.
        const QString path = FavoriteDownloadFiles::finishDownload(responseData.filePath);
        if (path.isEmpty())
            emit singal_downloadFinished(false, m_sessionId, m_sequenceId, m_type, m_filePath, m_fileId);
        else
            emit singal_downloadFinished(true, m_sessionId, m_sequenceId, m_type, path, responseData.id);
    }
    IMLOG_INFO << "exit fun MediaFileDownload::slot_downloadFinished()." << "\n";
    // Deferred because the request that is still emitting is a child of this object; deleting at
    // once would destroy it in mid-signal.
    deleteLater();
}
