#pragma once

#include "http/CHttpSession.h"
#include "http/CHttpTransferFrame.h"
#include "http/CResumableFiles.h"
#include "http/CTransferFile.h"
#include "http/HttpFileDownload.h"
#include "records/HttpRequestData.h"

#include <QElapsedTimer>
#include <QTimer>

class QNetworkReply;

// Moves one file between the local disk and the object storage, in two steps: a form
// request to the IM centre (announces the upload or asks where the object lies), then the
// storage request itself; some uploads end with a confirmation, an object-id query, a
// group share or a filing into the cloud folder. Reports one HttpResponseData (success
// is an empty errorMsg) and releases itself.
//
// Request types: uploads 1 (permanent), 3 (temporary), 9 (filed into the cloud folder),
// 13 (shared to a group), 16 (cloud emoticon); downloads 4 (chat file, resumable),
// 14 (chat file), 5 (picture through a temporary file), 6 (chat picture), 10 (cloud file).
class CHttpFunNew : public CHttpTransferFrame
{
    Q_OBJECT

public:
    // A picture download aimed here is refused: it is one of the program's resources.
    static const QString DEFAULT_HEAD_PATH;

    explicit CHttpFunNew(QObject* parent = nullptr);
    ~CHttpFunNew() override;

    // Once per object.
    void startRequest(const HttpRequestData& request);
    // Before startRequest: 15 marks a video message for the transport's queue.
    void setResourceType(int nType);

    // The object name of a file: upper-case hex SHA-1 of the name, "." and the suffix of
    // the local path (the dot also without a suffix when alwaysDot).
    static QString objectName(const QString& fileName, const QString& localPath, bool alwaysDot);
    // The form of the first step in key order; empty when the request is incomplete.
    static FormFields buildRequestParam(const HttpRequestData& request);
    static QString getFileType(int nRequestType);

protected:
    QString transferKey() const override;
    HttpResponseData freshResult() const override;

private slots:
    void slot_uploadFinished();
    void slot_qmossCallbackFinished(QNetworkReply* pReply);
    void slot_downloadFinished();
    void slot_sendFileDownloadSecondRequest(QNetworkReply* pReply);
    void slot_QueryObjectID(QNetworkReply* pReply);
    void slot_ShareMucFileFinish(QNetworkReply* pReply);
    void slot_QueryObjectIDDisconnect();
    void slot_ShareMucFileDisconnect();
    void slot_SaveToCloudFinish(QNetworkReply* pReply);

private:
    // Fields of the request under the names the transfer steps use.
    QString filePath() const { return m_requestData.localPath; }
    QString folderId() const { return m_requestData.params[3]; }
    QString cloudUserId() const { return m_requestData.params[4]; }
    QString userId() const { return m_requestData.params[7]; }
    qint64 fileSizeValue() const;
    bool isUpload() const;
    bool isLocationDownload() const;

    void httpUpload(const HttpResponseData& answer);
    void sendQmossCallback(const QString& strRequestId, const QString& strFileType,
                           const QString& strObjectId, qint64 nFileSize, const QString& strFileName);
    void queryObjectID(const QString& strRequestId);
    void onUploadComplete(const QString& strId, const QString& strRequestId,
                          const QString& strObjectId, qint64 nFileSize);
    void httpDownload(const QString& strUrl);
    // The checked local target of a download; empty when it may not be written.
    QString downloadTarget() const;
    bool openDownloadFile();
    bool checkDownloadHeaders(QNetworkReply* reply);
    // A piece of the body as it arrives; false stops the download at once.
    bool takeBodyPiece(const char* data, qint64 size);
    void writeSidecar(bool bForce);
    bool downloadAgain(int nStatus);
    void ShareMucFile(const QString& strRequestId);
    void SaveToCloud(const QString& strRequestId);
    void fail(const QString& strCode, const QString& strMessage);

    HttpRequestData m_requestData;
    HttpFileDownload m_downloadSession;
    CHttpSession m_queryObjectIdSession;
    CHttpSession m_shareMucFileSession;
    CHttpSession m_saveToCloudSession;
    CHttpSession* m_pCallbackSession = nullptr;
    QTimer m_QueryObjectIDTimer;
    QTimer m_shareMucFileTimer;
    bool m_bQueryTimedOut = false;
    bool m_bShareTimedOut = false;

    CTransferFile m_file;
    QString m_filePath;
    QString m_targetPath;
    // Chat files: the temporary file and sidecar a caller finishes or resumes.
    CResumableFiles m_resumable;
    bool m_bResumable = false;
    QString m_openProblem;
    QElapsedTimer m_sidecarClock;
    bool m_bHeadersChecked = false;
    bool m_bDiscardBody = false;
    bool m_bRangeMismatch = false;
    bool m_bWriteFailed = false;
    bool m_bTooLong = false;
    qint64 m_nDownloadLimit = 0;
    int m_nRequestCount = 1;
    bool m_bStarted = false;

    bool m_bIsQmoss = false;
    QString m_strRequestId;
    QString m_strObjectId;
};
