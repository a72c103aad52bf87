#pragma once

#include "http/CHttpSession.h"
#include "http/CHttpTransferFrame.h"
#include "http/CTransferFile.h"
#include "http/CustomMonitorRecord.h"
#include "http/HttpFileDownload.h"
#include "records/HttpRequestData.h"

#include <QMetaType>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Outcome of a picture download.
enum Error_Code {
    Error_Success = 0,
    Error_DiskFull = 1000,
    Error_OpenFailed = 1001,
    Error_NullReply = 1002,
    Error_FirstTimeout = 1003,
    Error_SecondTimeout = 1004,
    Error_RenameFailed = 1006,
    Error_RequestFailed = 1007,
    Error_WriteFailed = 1008,
    Error_ReplyError = 1009
};
Q_DECLARE_METATYPE(Error_Code)

// Moves one picture between a local file and the object storage: request type 2 uploads
// (announce, store, confirm when the storage asks for it), any other type downloads
// (ask, follow the signed redirect, write beside the target, swap in when complete). A
// failed step starts the whole transfer again once. One result, then the object releases
// itself; an expired login ends it with signal_UserOverdue instead.
//
// Fields read from HttpRequestData: localPath (the picture), fileName, fileSize, url,
// sender, receiver, isThumbnail, resultKey (the upload's id), objectId (the download's
// request id), params[7] (user id), params[8] and params[9] (session id and sequence).
class HttpPicFun : public CHttpTransferFrame
{
    Q_OBJECT

public:
    explicit HttpPicFun(QObject* parent = nullptr);
    ~HttpPicFun() override;

    // Once per object.
    void startRequest(HttpRequestData request);

    // The first step's form, fields in key order.
    static FormFields buildRequestParam(const HttpRequestData& request);

signals:
    void signal_uploadPicDone(const QString& errorStr, const QString& id, const QString& requestId = QString());
    void signal_downloadPicDone(Error_Code nCode = Error_Success, const QString& errorStr = QString(),
                                const QString& requestId = QString());
    void signal_UserOverdue();

protected:
    QString transferKey() const override;
    HttpResponseData freshResult() const override;

private slots:
    void slot_firstUpRequestFinished(QNetworkReply* pReply);
    void slot_secondUpRequestFinished();
    void slot_qmossCallbackFinished(QNetworkReply* pReply);
    void slot_firstDownRequestFinished(QNetworkReply* pReply);
    void slot_secondDownRequestFinished();
    void slot_firstReplyTimeOut();
    void slot_transferEnded(const HttpResponseData& result);

private:
    bool isUpload() const { return m_requestData.requestType == 2; }
    QString downloadRequestId() const { return m_requestData.objectId; }
    QString uploadId() const { return m_requestData.resultKey; }

    void sendFirstRequest();
    void sendSecondUpRequest(const HttpResponseData& answer);
    void sendQmossCallback(qint64 nFileSize);
    void sendSecondDownRequest(const QString& strUrl);
    // A piece of the picture as it arrives; false stops the download at once.
    bool takeBodyPiece(const char* data, qint64 size);
    bool requestAgain();
    // A step failed: a second attempt when one is left, else the result.
    void stepFailed(int nCode, const QString& strDescription);
    void finishWith(int nCode, const QString& strText, const QString& strRequestId = QString());
    void dropTemporary();
    qint64 confirmedFileSize() const;
    // The size of the picture the request names; 0 when it names none.
    qint64 knownFileSize() const;

    HttpRequestData m_requestData;
    HttpFileDownload m_downloadSession;
    CHttpSession m_upSession;
    CHttpSession* m_pCallbackSession = nullptr;
    QTimer m_firstTimer;
    CTransferFile m_file;
    QString m_targetPath;
    QString m_tempPath;
    qint64 m_nExpectedBytes = -1;
    qint64 m_nDownloadLimit = 0;
    bool m_bWriteFailed = false;
    bool m_bDiskFull = false;
    bool m_bTooLong = false;
    int m_nRequestCount = 1;
    bool m_bStarted = false;
    bool m_bIsQmoss = false;
    QString m_strRequestId;
    QString m_strObjectId;
    CustomMonitorRecord m_writeFailRecord;
};
