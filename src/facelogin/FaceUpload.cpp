/*
 * Sends one file through a CHttpFunNew transfer and turns the answer into a single signal. The
 * constructor builds the request with describe() and starts it; slot_uploadPictureDone() emits the
 * outcome and schedules the deletion.
 */
#include "facelogin/FaceUpload.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "http/CHttpFunNew.h"

#include <QFileInfo>

FaceUpload::FaceUpload(const QString& filePath, QString extra, QObject* parent)
    : QObject(parent)
{
    // Made without a parent and not kept: deleting this object cuts the connection but does not
    // delete the transfer.
    auto* transfer = new CHttpFunNew;
    // Connected before the start, so even an answer given at once is not lost.
    connect(transfer, &CHttpFunNew::signal_httpRequestFinished, this, &FaceUpload::slot_uploadPictureDone);
    transfer->startRequest(describe(filePath, extra));
}

FaceUpload::~FaceUpload() = default;

HttpRequestData FaceUpload::describe(const QString& filePath, const QString& extra)
{
    const QString userId = CommonFun::getUserId();
    const QFileInfo file(filePath);
    // The absolute path serves both as the file to read and as resultKey. For a missing file
    // QFileInfo::size() gives 0, so fileSize becomes "0".
    const QString absolutePath = file.absoluteFilePath();
    HttpRequestData request;
    request.setRequestType(1);
    request.localPath = absolutePath;
    request.fileName = file.fileName();
    request.fileSha1 = CommonFun::getFileSha1(absolutePath);
    request.fileSize = QString::number(file.size());
    request.spareNumber = 0;
    request.resultKey = absolutePath;
    request.sender = userId;
    request.receiver = extra;
    request.params[7] = userId;
    return request;
}

void FaceUpload::slot_uploadPictureDone(const HttpResponseData& data)
{
    // An answer that names a failure holds no stored picture, whatever else it carries.
    const QString strPicId = data.errorMsg.isEmpty() ? data.fileId : QString();
    IMLOG_DEBUG << "enter FaceUpload::slot_uploadPictureDone,strPicId=" << strPicId << "\n";
    const bool bSuccess = !strPicId.isEmpty();
    if (!bSuccess)
        IMLOG_DEBUG << "upload failed!" << "\n";
    // Emitted before the deletion is scheduled, and deleteLater() waits for the event loop, so
    // directly connected receivers still find a live sender.
    emit signal_uploadFinished(bSuccess, strPicId);
    IMLOG_DEBUG << "exist FaceUpload::slot_uploadPictureDone" << "\n";
    deleteLater();
}
