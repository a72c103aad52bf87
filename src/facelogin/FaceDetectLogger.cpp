/*
 * Turns one log record into styled JSON, wraps it in a form body, posts it and writes the answer
 * to the local log. The four submit methods differ in their type number, their JSON members and
 * their manager and timer, and all meet in submit(). From there the request ends in answered(),
 * through the manager's finished signal, or in timedOut(), through the timer. Both schedule the
 * object's deletion, so nothing may use a logger once its event loop has run on after a
 * submission.
 */
#include "facelogin/FaceDetectLogger.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CHttpSubmitLog.h"
#include "records/StyledJson.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <json/json.h>

#include <memory>

namespace {

// The answer is only logged: a little of it is enough, and no more is read or inflated.
const qint64 ANSWER_LIMIT = 64 * 1024;

// Json::Value takes std::string, not QString. toStdString() encodes as UTF-8, which keeps the
// Chinese error texts intact.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

FaceDetectLogger::FaceDetectLogger(QObject* parent)
    : QObject(parent)
{
    for (QTimer* timer : {&faceTimer, &faceTimeCostTimer, &loginTimer, &loginTimeCostTimer})
        timer->setSingleShot(true);
    // Each timer and each manager has a slot of its own, so a slot knows which submission ended
    // without looking into the reply.
    connect(&faceTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyFaceTimeOut);
    connect(&faceTimeCostTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyFaceTimeCostTimeOut);
    connect(&loginTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyLoginTimeOut);
    connect(&loginTimeCostTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyLoginTimeCostTimeOut);
    connect(&faceManager, &QNetworkAccessManager::finished, this, &FaceDetectLogger::slot_submitLogFinish);
    connect(&faceTimeCostManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitTimeCostLogFinish);
    connect(&loginManager, &QNetworkAccessManager::finished, this, &FaceDetectLogger::slot_submitLoginLogFinish);
    connect(&loginTimeCostManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitLoginTimeCostLogFinish);
}

// QObject's own destructor would cut these connections only after the members are gone, which is
// too late for a manager that still emits while it is destroyed.
FaceDetectLogger::~FaceDetectLogger()
{
    // The managers go first and take their pending requests with them: no reply slot then.
    for (QNetworkAccessManager* manager : {&faceManager, &faceTimeCostManager, &loginManager, &loginTimeCostManager})
        manager->disconnect(this);
}

// Counts from the next submit call on; a timer that already runs keeps the interval it was started
// with.
void FaceDetectLogger::setTimeout(int nMilliseconds)
{
    m_nTimeout = nMilliseconds;
}

// errorMsg is not stored in the record but looked up from errorCode, so code 3 sends "多个人脸" beside
// the number. timeCost and submitType are left out here.
QString FaceDetectLogger::faceLogContent(const FaceLogRecord& record)
{
    Json::Value root;
    root["userId"] = utf8(record.userId);
    root["clientType"] = utf8(record.clientType);
    root["errorCode"] = record.errorCode;
    root["errorMsg"] = utf8(record.errorMsg());
    root["node"] = record.node;
    root["itpName"] = utf8(record.itpName);
    return StyledJson::write(root);
}

QString FaceDetectLogger::faceTimeCostContent(const FaceLogRecord& record)
{
    Json::Value root;
    root["userId"] = utf8(record.userId);
    root["clientType"] = utf8(record.clientType);
    root["node"] = record.node;
    root["timeCost"] = record.timeCost;
    return StyledJson::write(root);
}

// result is the text the record was given, not one looked up from errorCode. Neither errorCode nor
// node goes into this content.
QString FaceDetectLogger::loginLogContent(const FaceLogRecord& record)
{
    Json::Value root;
    root["userId"] = utf8(record.userId);
    root["submitType"] = record.submitType;
    root["clientType"] = utf8(record.clientType);
    root["engineType"] = utf8(record.engineType);
    root["clientVersion"] = utf8(record.clientVersion);
    root["itpName"] = utf8(record.itpName);
    root["mac"] = utf8(record.mac);
    root["result"] = utf8(record.result);
    return StyledJson::write(root);
}

// Unlike the face time cost content, this one also carries itpName.
QString FaceDetectLogger::loginTimeCostContent(const FaceLogRecord& record)
{
    Json::Value root;
    root["userId"] = utf8(record.userId);
    root["clientType"] = utf8(record.clientType);
    root["itpName"] = utf8(record.itpName);
    root["node"] = record.node;
    root["timeCost"] = record.timeCost;
    return StyledJson::write(root);
}

QString FaceDetectLogger::formBody(int type, const QString& content)
{
    return CHttpSubmitLog::submitBody(type, content);
}

// The manager and the timer must be the pair that the slots expect: the finished slot of
// faceManager stops faceTimer. With another timer here, the answer would leave that timer running.
void FaceDetectLogger::submitFaceLog(FaceLogRecord record)
{
    submit("submitFaceLog", 1, faceLogContent(record), faceManager, faceTimer);
}

void FaceDetectLogger::submitFaceTimeCostLog(FaceLogRecord record)
{
    submit("submitFaceTimeCostLog", 3, faceTimeCostContent(record), faceTimeCostManager, faceTimeCostTimer);
}

void FaceDetectLogger::submitLoginLog(FaceLogRecord record)
{
    submit("submitLoginLog", 7, loginLogContent(record), loginManager, loginTimer);
}

void FaceDetectLogger::submitLoginTimeCostLog(FaceLogRecord record)
{
    submit("submitLoginTimeCostLog", 9, loginTimeCostContent(record), loginTimeCostManager, loginTimeCostTimer);
}

// Shared path of the four submit methods. It returns once the request is posted; the outcome comes
// later through the event loop of this thread, which the timer needs too.
void FaceDetectLogger::submit(const char* operation, int type, const QString& content,
                              QNetworkAccessManager& manager, QTimer& timer)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << operation << "." << "\n";
    // Encoded before the headers are set, because Content-Length counts bytes and not QString
    // characters.
    const QByteArray body = formBody(type, content).toUtf8();
    const QUrl url = QUrl(CUrlConfig::submitLogAnonymousUrl(), QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    CAnswerReader::post(&manager, request, body, ANSWER_LIMIT);
    // With the default of 10000 ms, an answer after 10 seconds finds the logger already on its way
    // out.
    timer.start(m_nTimeout);
    IMLOG_INFO << QString::fromUtf8(body) << "\n";
    IMLOG_INFO << url.toString() << "\n";
    IMLOG_INFO << "exit Function FaceDetectLogger::" << operation << "." << "\n";
}

void FaceDetectLogger::answered(const char* slot, QNetworkReply* pReply, QTimer& timer)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << slot << "." << "\n";
    // Stopped before the answer is read: on the GUI thread the reading goes on after this method
    // returns, and a time-out in between would delete the logger with the answer unread.
    timer.stop();
    if (!pReply) {
        // Without a reply there is nothing to read and the timer is already stopped, so this is
        // the last chance to release the object.
        deleteLater();
        IMLOG_INFO << "exit Function FaceDetectLogger::" << slot << "." << "\n";
        return;
    }
    // Inflated off the GUI thread; on a thread of its own, in place before this returns.
    CAnswerReader::answerAndRelease(pReply, this, [this, slot](CAnswerReply* answer) {
        // The callback owns the answer; the unique_ptr frees it at the end.
        const std::unique_ptr<CAnswerReply> read(answer);
        // An attribute that is not set is an invalid QVariant, for which toInt() gives 0. The
        // status is only logged: 200 and 500 end the same way.
        const int status = read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString strResult = read->isRefused() ? read->errorString() : loggedAnswer(read->body());
        IMLOG_INFO << "Entry Function FaceDetectLogger::" << slot << ".nStatusCode:" << status
                   << "strResult:" << strResult << "\n";
        // Not a plain delete, because this can run inside the finished signal of a manager that is
        // a member of this object.
        deleteLater();
        IMLOG_INFO << "exit Function FaceDetectLogger::" << slot << "." << "\n";
    });
}

// The record is given up here: it is not sent again, and apart from the log nobody is told.
void FaceDetectLogger::timedOut(const char* slot, QTimer& timer)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << slot << "." << "\n";
    timer.stop();
    // Deleting the logger deletes its managers, and with them the pending request.
    deleteLater();
}

// The finished slots add only their own name for the log and the timer that submit() started
// together with their manager.
void FaceDetectLogger::slot_submitLogFinish(QNetworkReply* pReply)
{
    answered("slot_submitLogFinish", pReply, faceTimer);
}

void FaceDetectLogger::slot_submitTimeCostLogFinish(QNetworkReply* pReply)
{
    answered("slot_submitTimeCostLogFinish", pReply, faceTimeCostTimer);
}

void FaceDetectLogger::slot_submitLoginLogFinish(QNetworkReply* pReply)
{
    answered("slot_submitLoginLogFinish", pReply, loginTimer);
}

void FaceDetectLogger::slot_submitLoginTimeCostLogFinish(QNetworkReply* pReply)
{
    answered("slot_submitLoginTimeCostLogFinish", pReply, loginTimeCostTimer);
}

void FaceDetectLogger::slot_ReplyFaceTimeOut()
{
    timedOut("slot_ReplyFaceTimeOut", faceTimer);
}

void FaceDetectLogger::slot_ReplyFaceTimeCostTimeOut()
{
    timedOut("slot_ReplyFaceTimeCostTimeOut", faceTimeCostTimer);
}

void FaceDetectLogger::slot_ReplyLoginTimeOut()
{
    timedOut("slot_ReplyLoginTimeOut", loginTimer);
}

void FaceDetectLogger::slot_ReplyLoginTimeCostTimeOut()
{
    timedOut("slot_ReplyLoginTimeCostTimeOut", loginTimeCostTimer);
}

// The limit counts bytes. A body of 512 bytes is returned whole; one of 600 bytes gives its first
// 512 and then "... (600 bytes)". If the cut falls inside a multi-byte character, fromUtf8() puts
// a replacement character at that place.
QString FaceDetectLogger::loggedAnswer(const QByteArray& body)
{
    if (body.size() <= LOGGED_ANSWER_CHARS)
        return QString::fromUtf8(body);
    return QString::fromUtf8(body.left(LOGGED_ANSWER_CHARS)) + QStringLiteral("... (%1 bytes)").arg(body.size());
}
