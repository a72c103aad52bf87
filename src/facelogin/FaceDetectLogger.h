#pragma once

#include "facelogin/FaceLogRecord.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Posts one face or login log record to the anonymous log endpoint. Made with new for one
// submission; it deletes itself after the first answer or time-out. Answers are not judged.
class FaceDetectLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 10000;

    explicit FaceDetectLogger(QObject* parent = nullptr);
    ~FaceDetectLogger() override;

    void submitFaceLog(FaceLogRecord record);
    void submitFaceTimeCostLog(FaceLogRecord record);
    void submitLoginLog(FaceLogRecord record);
    void submitLoginTimeCostLog(FaceLogRecord record);
    void setTimeout(int nMilliseconds);

    // The styled JSON content of each type, and the form body that carries it.
    static QString faceLogContent(const FaceLogRecord& record);
    static QString faceTimeCostContent(const FaceLogRecord& record);
    static QString loginLogContent(const FaceLogRecord& record);
    static QString loginTimeCostContent(const FaceLogRecord& record);
    static QString formBody(int type, const QString& content);
    // What of a service answer goes into the log: its start, and its size when cut.
    static QString loggedAnswer(const QByteArray& body);
    static constexpr int LOGGED_ANSWER_CHARS = 512;

private slots:
    void slot_submitLogFinish(QNetworkReply* pReply);
    void slot_submitTimeCostLogFinish(QNetworkReply* pReply);
    void slot_submitLoginLogFinish(QNetworkReply* pReply);
    void slot_submitLoginTimeCostLogFinish(QNetworkReply* pReply);
    void slot_ReplyFaceTimeOut();
    void slot_ReplyFaceTimeCostTimeOut();
    void slot_ReplyLoginTimeOut();
    void slot_ReplyLoginTimeCostTimeOut();

private:
    void submit(const char* operation, int type, const QString& content, QNetworkAccessManager& manager,
                QTimer& timer);
    void answered(const char* slot, QNetworkReply* pReply, QTimer& timer);
    void timedOut(const char* slot, QTimer& timer);

    QTimer faceTimer;
    QTimer faceTimeCostTimer;
    QTimer loginTimer;
    QTimer loginTimeCostTimer;
    QNetworkAccessManager faceManager;
    QNetworkAccessManager faceTimeCostManager;
    QNetworkAccessManager loginManager;
    QNetworkAccessManager loginTimeCostManager;
    int m_nTimeout = TIMEOUT_MS;
};
