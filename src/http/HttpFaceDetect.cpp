/*
 * Makes the four calls of face login: checking a password, enrolling a face image, fetching the
 * detection thresholds and finding a person by certificate number. The password check runs through
 * the login session and is guarded by m_bChecking. The others post straight through the network
 * manager, each with its own reply pointer and call counter, and have their answers judged in
 * readAnswer. A new call of one of these three kinds replaces the one still running. Results leave
 * as signals, and the recorded calls share m_httpRecord while they are being started.
 */
#include "http/HttpFaceDetect.h"

#include "http/AnswerGate.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "common/SettingsFile.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "constants/ServiceHosts.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CHttpRequest.h"
#include "http/CMonitorLogProxy.h"
#include "http/HttpShared.h"
#include "records/ServiceJson.h"
#include "records/StyledJson.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// 86,400,000, which still fits an int; elapsedMs adds it when a span crosses midnight.
const int MS_PER_DAY = 24 * 60 * 60 * 1000;
const QString FORM_TYPE = QStringLiteral("application/x-www-form-urlencoded");
// The thresholds are a few short numbers; what they are stored in is read at every login.
const qint64 THRESHOLD_ANSWER_LIMIT = 64 * 1024;

void debugLine(const QString& text)
{
    CLogManger::instance()->writeLog(2, QStringLiteral("HttpFaceDetect"), text);
}

QNetworkRequest formRequest(const QString& url, const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, FORM_TYPE);
    // Counts encoded bytes, not characters, so the body given here has to be exactly the one that
    // is posted.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return request;
}

// Login cookies go only to the service's own https hosts.
void setOneCookie(QNetworkRequest& request, const QString& name, const QString& value)
{
    // For any other host the request still goes out, only without the cookie.
    if (!CServiceHosts::isServiceHost(request.url()))
        return;
    // A Cookie header holds just name=value; the full raw form would add attributes that belong in
    // Set-Cookie.
    request.setRawHeader("Cookie", QNetworkCookie(name.toUtf8(), value.toUtf8()).toRawForm(QNetworkCookie::NameAndValueOnly));
}

QByteArray bodyOf(const FormFields& items)
{
    return CHttpRequest::formBody(items).toUtf8();
}

// The member key (the service's code) as an integer, a JSON number or its decimal text;
// false without one.
bool integerCode(const Json::Value& root, int* code, const char* key = "code")
{
    const Json::Value& value = ServiceJson::member(root, key);
    qint64 number = 0;
    bool readable = false;
    // Text must be a whole decimal number: "12" gives 12, while "1.5", "0x1F" or an empty text
    // leaves readable false. A JSON number with a fraction is refused in the other branch, by
    // isInt64.
    if (value.isString())
        number = ServiceJson::valueText(value).toLongLong(&readable, 10);
    else if (!value.isBool() && value.isInt64()) {
        number = value.asInt64();
        readable = true;
    }
    if (!readable)
        return false;
    // A value such as 2147483648 would change when narrowed to int, so it counts as no code. As on
    // every false return, *code keeps what the caller put there.
    if (number < INT_MIN || number > INT_MAX)
        return false;
    *code = static_cast<int>(number);
    return true;
}

} // namespace

HttpFaceDetect::HttpFaceDetect(QObject* parent)
    : QObject(parent)
    , m_pNetworkManager(new QNetworkAccessManager(this))
{
    // The timers are not made single-shot here, so each timeout slot stops its own timer first;
    // otherwise it would fire again after another interval.
    connect(&m_updateTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_ReplyUpdateTimeOut);
    connect(&m_checkTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_ReplyCheckTimeOut);
    connect(&m_findPersonTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_findPersonFaceTimeOut);
    connect(&m_httpSession, &CHttpSession::finished, this, &HttpFaceDetect::slot_HttpRequestReplyFinish);
    connect(&m_httpSession, &CHttpSession::signal_UserOverdue, this, &HttpFaceDetect::slot_checkOverdue);
    connect(m_pNetworkManager, &QNetworkAccessManager::finished, this, &HttpFaceDetect::slot_aRFaceThresholdFinish);
    // A redirect is handed back instead of followed, so a posted image or signed document is not
    // passed on to another address. Its 3xx status is then not 200, and readAnswer treats it as
    // unreadable.
    m_pNetworkManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpFaceDetect::~HttpFaceDetect()
{
    // Pending replies are cut off while the object is still whole, so that none of them reports
    // into it during destruction.
    dropReply(m_pReply);
    dropReply(m_pFindPersonReply);
    dropReply(m_pThresholdReply);
}

void HttpFaceDetect::setTimeout(int nMilliseconds)
{
    // Zero and negative values become 1 ms. The new value applies to calls started afterwards; a
    // timer already running keeps its interval.
    m_nTimeout = qMax(1, nMilliseconds);
}

void HttpFaceDetect::checkPassword(QString user, QString password)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("user"), user);
    items.addQueryItem(QStringLiteral("password"), password);
    const QByteArray body = bodyOf(items);
    QNetworkRequest request = formRequest(CUrlConfig::verifyPasswordUrl(), body);
    const CPassportLoginServer* server = passport();
    // Without a passport object the cookie is sent with an empty value, not left out.
    setOneCookie(request, CommonFun::getTgcCookieName(), server ? server->getTGC() : QString());

    startRecord(CUrlConfig::verifyPasswordUrl(), QString::fromUtf8(body));
    // The error record is filled in before sending and used only if the answer's code is 10001 or
    // 10002, so logTime is the time of the call, not of the answer.
    m_errorRecord.logTime = HttpMonitorRecord::currentTimeText();
    m_errorRecord.module = QStringLiteral("login");
    m_errorRecord.activityName = QStringLiteral("Facelogin");
    m_errorRecord.errorInterface = CUrlConfig::verifyPasswordUrl();

    // The finish, timeout and overdue slots act only while this is true, and whichever runs first
    // clears it. That gives one result per check. It is set before the post so that even an
    // immediate report finds it true.
    m_bChecking = true;
    m_httpSession.post(request, QString::fromUtf8(body));
    m_checkTimer.start(m_nTimeout);
}

void HttpFaceDetect::slot_HttpRequestReplyFinish(QNetworkReply* pReply)
{
    if (!pReply)
        return;
    // Scheduled before the test below, so a reply that comes in after the timeout is freed as
    // well, although its content is ignored.
    pReply->deleteLater();
    if (!m_bChecking)
        return;
    m_bChecking = false;
    m_checkTimer.stop();
    debugLine(QStringLiteral("entry slot_HttpRequestReplyFinish"));

    const QString statusText = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    // A reply that is already closed cannot be read and counts as an empty body.
    const QByteArray bytes = pReply->isOpen() ? pReply->readAll() : QByteArray();
    const AnswerGate::DocumentPtr document = AnswerGate::documentOf(pReply, bytes);
    const QString body = document ? document->text : QString::fromUtf8(bytes);
    finishRecord(pReply, statusText.toInt(), bytes.size());
    debugLine(QStringLiteral("slot_HttpRequestReplyFinish() result=") + HttpMonitorRecord::loggedAnswer(body)
              + QStringLiteral(", httpStatusCode=") + statusText);

    // An expired login ends in signal_UserOverdue instead of signal_CheckPasswordFinish. The HTTP
    // record is handed over first, because this branch returns before the common code below.
    if (statusText.toInt() == STATUS_LOGIN_EXPIRED) {
        CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
        m_httpRecord.clearResult();
        reportOverdue();
        return;
    }
    // Stays empty unless the status is 200 and the body is a JSON object. A status of 500
    // therefore emits false with an empty code, while 200 with code "10001" emits false with
    // "10001".
    QString code;
    const Json::Value* root = AnswerGate::root(document, Json::objectValue);
    if (statusText == QLatin1String("200") && root)
        code = ServiceJson::text(*root, "code");
    const bool success = statusText == QLatin1String("200") && code == QLatin1String("0");
    // Just these two codes also produce a business error: 10001 becomes pellow-login-20043 and
    // 10002 becomes pellow-login-20044. Any other refusal shows up only in the HTTP record and the
    // result.
    if (!success && (code == QLatin1String("10001") || code == QLatin1String("10002"))) {
        m_errorRecord.errorCode = code == QLatin1String("10001") ? QStringLiteral("pellow-login-20043")
                                                                 : QStringLiteral("pellow-login-20044");
        m_errorRecord.errorDetail = body.left(OutsideBounds::kRecordedAnswerChars);
        CMonitorLogProxy::instance()->addBusinessError(m_errorRecord);
        m_errorRecord.clear();
    }
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();
    debugLine(QStringLiteral("exit slot_HttpRequestReplyFinish") + (success ? QStringLiteral("1") : QStringLiteral("0"))
              + QStringLiteral("@") + code);
    // The flag, the timer and both records are settled by now, so a receiver can start the next
    // check from its slot.
    emit signal_CheckPasswordFinish(success, code);
}

void HttpFaceDetect::slot_ReplyCheckTimeOut()
{
    m_checkTimer.stop();
    if (!m_bChecking)
        return;
    // Cleared before abort(), since a finish signal caused by the abort would otherwise report the
    // same check a second time.
    m_bChecking = false;
    m_httpSession.abort();
    // 10003 is set here and does not come from the service; it lets the receiver tell a timeout
    // from an unreadable answer, whose code is empty.
    emit signal_CheckPasswordFinish(false, QStringLiteral("10003"));
}

void HttpFaceDetect::slot_checkOverdue()
{
    // The session can notice the expired login by itself. If a result has already been given for
    // this check, nothing more is reported.
    if (!m_bChecking)
        return;
    m_bChecking = false;
    reportOverdue();
}

void HttpFaceDetect::reportOverdue()
{
    // The finish slot has stopped the timer already, but slot_checkOverdue has not; left running,
    // it would go on to the timeout slot.
    m_checkTimer.stop();
    if (CPassportLoginServer* server = passport())
        server->UserOverdue();
    emit signal_UserOverdue();
}

void HttpFaceDetect::updateRecpgnition(QString userId, QString rememberMe, QString encryptPassword,
                                       QString faceImage, int type)
{
    debugLine(QStringLiteral("Entry Fun updateRecpgnition "));
    // Nothing is sent and no signal follows, so a caller waiting for
    // signal_updateRecpgnitionFinish has to make sure beforehand that both texts are filled.
    if (encryptPassword.isEmpty() || faceImage.isEmpty())
        return;
    FormFields items;
    items.addQueryItem(QStringLiteral("userId"), userId);
    items.addQueryItem(QStringLiteral("encryptPassword"), encryptPassword);
    items.addQueryItem(QStringLiteral("regFileData"), faceImage);
    items.addQueryItem(QStringLiteral("type"), QString::number(type));
    items.addQueryItem(QStringLiteral("groupId"), CommonFun::getFaceGroupId());
    const QByteArray body = bodyOf(items);
    QNetworkRequest request = formRequest(CUrlConfig::updateRecognitionUrl(), body);
    setOneCookie(request, CommonFun::getRememberCookieName(), rememberMe);

    startRecord(CUrlConfig::updateRecognitionUrl(), QString::fromUtf8(body));
    m_updateStartTime = QTime::currentTime();
    // dropReply reaches only a reply that has not finished. An older one whose answer is just
    // being read has already left m_pReply, and the raised counter makes readAnswer discard it.
    ++m_nUpdateCalls;
    dropReply(m_pReply);
    m_pReply = postDirect(request, body);
    connect(m_pReply, &QNetworkReply::finished, this, &HttpFaceDetect::slot_updateRecpgnition);
    m_updateTimer.start(m_nTimeout);
    debugLine(QStringLiteral("exit Fun updateRecpgnition "));
}

void HttpFaceDetect::slot_updateRecpgnition()
{
    debugLine(QStringLiteral("Entry Fun slot_updateRecpgnition "));
    m_updateTimer.stop();
    QNetworkReply* reply = takeReply(m_pReply);
    if (!reply)
        return;
    // Taken before the answer is read, so the reported duration ends when the reply finished.
    m_updateEndTime = QTime::currentTime();

    const int elapsed = elapsedMs(m_updateStartTime, m_updateEndTime);
    readAnswer(reply, &m_nUpdateCalls, true, [this, elapsed](const CAnswerReply&, const Json::Value* root) {
        int code = NO_ANSWER;
        // Enrolment is done only when the service says so with a code.
        const bool success = root && integerCode(*root, &code);
        // success means that a code was read, not that it is 0: an answer with code "7" emits true
        // with 7. The receiver has to look at the code to know whether the face was accepted.
        const QString message = success ? ServiceJson::text(*root, "msg") : QString();
        debugLine(QStringLiteral("exit Fun slot_updateRecpgnition "));
        emit signal_updateRecpgnitionFinish(success, success ? code : NO_ANSWER, message, elapsed);
    });
}

void HttpFaceDetect::slot_ReplyUpdateTimeOut()
{
    m_updateTimer.stop();
    // An empty pointer means that the reply has finished and slot_updateRecpgnition is responsible
    // for the result.
    if (!m_pReply)
        return;
    dropReply(m_pReply);
    m_updateEndTime = QTime::currentTime();
    emit signal_updateRecpgnitionFinish(false, NO_ANSWER, tr("netLinkTimeout"),
                                        elapsedMs(m_updateStartTime, m_updateEndTime));
}

void HttpFaceDetect::getARFaceThreshold(qint64 version)
{
    debugLine(QStringLiteral("entry HttpFaceDetect::getARFaceThreshold"));
    FormFields items;
    items.addQueryItem(QStringLiteral("version"), QString::number(version));
    items.addQueryItem(QStringLiteral("dcType"), QStringLiteral("pc"));
    const QByteArray body = bodyOf(items);
    QNetworkRequest request = formRequest(CUrlConfig::getFaceDetectConfigUrl(), body);
    ++m_nThresholdCalls;
    dropReply(m_pThresholdReply);
    // No timer of its own: the reader ends the call at its deadline.
    m_pThresholdReply = postDirect(request, body, m_nTimeout, THRESHOLD_ANSWER_LIMIT);
    debugLine(QStringLiteral("exit HttpFaceDetect::getARFaceThreshold"));
}

void HttpFaceDetect::slot_aRFaceThresholdFinish(QNetworkReply* pReply)
{
    // The manager reports every reply; only the threshold's is read here.
    if (!pReply || pReply != m_pThresholdReply)
        return;
    debugLine(QStringLiteral("entry HttpFaceDetect::slot_aRFaceThresholdFinish"));
    // Released here so that a new getARFaceThreshold does not abort the reply whose answer is now
    // being read.
    m_pThresholdReply = nullptr;
    // Passes false for the record: this call never ran startRecord, so m_httpRecord would describe
    // some other call.
    readAnswer(pReply, &m_nThresholdCalls, false, [this](const CAnswerReply& answer, const Json::Value* object) {
        const bool transported = answer.error() == QNetworkReply::NoError;
        if (!transported)
            IMLOG_WARN << "face thresholds not read: " << answer.errorString() << "\n";
        const Json::Value* root = transported ? object : nullptr;
        // Stays 0 after a transport error, an unreadable answer or refused numbers, so receivers
        // must go by the flag and not by the code. A service code beyond int is clamped, for
        // example 5000000000 to 2147483647, where a plain cast would give an unrelated number.
        int code = 0;
        if (root) {
            qint64 serviceCode = 0;
            const bool readable = ServiceJson::serviceCode(*root, &serviceCode);
            const QStringList numbers{ServiceJson::text(*root, "parameter"), ServiceJson::text(*root, "clarityScore"),
                                      ServiceJson::text(*root, "angleScore"), ServiceJson::text(*root, "brightScore"),
                                      ServiceJson::text(*root, "minConfidenceValue")};
            // All five numbers must pass. One unsuitable value rejects the whole set, so a
            // receiver never gets a partly usable one.
            const bool storable = std::all_of(numbers.cbegin(), numbers.cend(), SettingsFile::storableNumber);
            if (readable && serviceCode == 0 && storable) {
                emit signal_aRFaceThresholdFinish(true, 0, ServiceJson::toInt64(*root, "version"), numbers.at(0),
                                                  numbers.at(1), numbers.at(2), numbers.at(3), numbers.at(4));
                return;
            }
            if (readable && serviceCode == 0)
                IMLOG_WARN << "face thresholds refused: a value is no short number" << "\n";
            else if (readable)
                code = static_cast<int>(qBound<qint64>(INT_MIN, serviceCode, INT_MAX));
        }
        debugLine(QStringLiteral("exit HttpFaceDetect::slot_aRFaceThresholdFinish"));
        // Only schedules the deletion for when control is back in the event loop, so the emit
        // after it still works. It comes first because a receiver might delete the object during
        // the emit.
        deleteLater();
        emit signal_aRFaceThresholdFinish(false, code, 0, QString(), QString(), QString(), QString(), QString());
    });
}

void HttpFaceDetect::findPerson(QString ctfno)
{
    debugLine(QStringLiteral("Entry HttpFaceDetect::findPerson ctfno: ") + ctfno);
    const QString appId = CommonFun::getFaceAppId();
    int timestamp = 0;
    QString nonce;
    // Fills timestamp and nonce as well. The document has to carry exactly these two values,
    // because the signature is computed over them.
    const QString signature = makeFaceSign(appId, CommonFun::getFaceAppSecret(), timestamp, nonce);

    Json::Value document(Json::objectValue);
    document["appId"] = appId.toStdString();
    document["findPerson"]["ctfno"] = ctfno.toStdString();
    document["findPerson"]["groupId"] = CommonFun::getFaceGroupId().toStdString();
    document["sign"]["nonce"] = nonce.toStdString();
    document["sign"]["sign"] = signature.toStdString();
    document["sign"]["timestamp"] = timestamp;
    const QString text = StyledJson::write(document);
    const QByteArray body = text.toUtf8();

    QNetworkRequest request{QUrl(CUrlConfig::findpersonUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=UTF-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    startRecord(CUrlConfig::findpersonUrl(), text);
    ++m_nFindPersonCalls;
    dropReply(m_pFindPersonReply);
    m_pFindPersonReply = postDirect(request, body);
    connect(m_pFindPersonReply, &QNetworkReply::finished, this, &HttpFaceDetect::slot_findPersonFaceFinish);
    m_findPersonTimer.start(m_nTimeout);
    debugLine(QStringLiteral("Exit HttpFaceDetect::findPerson ctfno: ") + ctfno);
}

void HttpFaceDetect::slot_findPersonFaceFinish()
{
    debugLine(QStringLiteral("Entry HttpFaceDetect::slot_findPersonFaceFinish"));
    m_findPersonTimer.stop();
    QNetworkReply* reply = takeReply(m_pFindPersonReply);
    if (!reply)
        return;

    readAnswer(reply, &m_nFindPersonCalls, true, [this](const CAnswerReply&, const Json::Value* root) {
        int code = NO_ANSWER;
        // An answer without its status ("{}") says nothing about the person.
        const bool success = root && integerCode(*root, &code, "status");
        // As with enrolment, success only says that a status was read; whether a person was found
        // is up to the status value. The message and request id stay empty without one.
        const QString message = success ? ServiceJson::text(*root, "msg") : QString();
        const QString requestId = success ? ServiceJson::text(*root, "requestId") : QString();
        debugLine(QStringLiteral("Exit HttpFaceDetect::slot_findPersonFaceFinish"));
        // Last: a receiver may delete this object.
        emit signal_findPersonFaceFinish(success, success ? code : NO_ANSWER, message, requestId);
    });
}

void HttpFaceDetect::slot_findPersonFaceTimeOut()
{
    m_findPersonTimer.stop();
    if (!m_pFindPersonReply)
        return;
    // The reply is cut off before the emit, so it cannot deliver a second result for the same
    // search.
    dropReply(m_pFindPersonReply);
    emit signal_findPersonFaceFinish(false, NO_ANSWER, QStringLiteral("timeout"), QString());
}

QString HttpFaceDetect::makeFaceSign(const QString& appId, const QString& appSecret, int& timestamp, QString& nonce)
{
    timestamp = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, and a new one is made for
    // every signature.
    nonce = QUuid::createUuid().toString(QUuid::Id128);
    return faceSign(appId, appSecret, QString::number(timestamp), nonce);
}

QString HttpFaceDetect::faceSign(const QString& appId, const QString& appSecret, const QString& timestamp,
                                 const QString& nonce)
{
    // The three texts are sorted by character value, joined without a separator and signed with
    // HMAC-SHA256 under the secret, giving 64 lowercase hex digits. For timestamp "1700000000",
    // nonce "ab12" and appId "Zed" the signed text is "1700000000Zedab12", since digits sort
    // before capitals and capitals before small letters. The order depends on the values, so it
    // must not be fixed by hand.
    QStringList parts{timestamp, nonce, appId};
    parts.sort(Qt::CaseSensitive);
    return QString::fromLatin1(QMessageAuthenticationCode::hash(parts.join(QString()).toUtf8(), appSecret.toUtf8(),
                                                                QCryptographicHash::Sha256)
                                   .toHex());
}

int HttpFaceDetect::elapsedMs(const QTime& start, const QTime& end)
{
    // A time that was never set is invalid and gives 0 instead of a meaningless span.
    if (!start.isValid() || !end.isValid())
        return 0;
    const int elapsed = start.msecsTo(end);
    // QTime knows no date, so a call across midnight comes out negative. From 23:59:59.500 to
    // 00:00:00.250 msecsTo gives -86399250, and adding a day makes it 750. Spans of a day or more
    // cannot be recognised.
    return elapsed < 0 ? elapsed + MS_PER_DAY : elapsed;
}

QNetworkReply* HttpFaceDetect::postDirect(const QNetworkRequest& request, const QByteArray& body, int deadlineMs,
                                          qint64 limit)
{
    // A limit of zero or less selects the reader's default size.
    return CAnswerReader::post(m_pNetworkManager, request, body, limit > 0 ? limit : CAnswerReader::DEFAULT_LIMIT,
                               deadlineMs);
}

void HttpFaceDetect::readAnswer(QNetworkReply* reply, const quint64* calls, bool record, const Read& read)
{
    // Remembers which call this reply belongs to. The pointer leads to the live counter, so the
    // comparison further down shows whether a newer call of the same kind has started since.
    const quint64 call = *calls;
    // Taken now: a call of another kind may start before this answer is in.
    const HttpMonitorRecord started = m_httpRecord;
    const qint64 startMs = m_startMs;
    // done runs only while this object lives, so calls still points into it.
    CAnswerReader::answerAndRelease(reply, this, [calls, call, record, started, startMs, read](CAnswerReply* answer) {
        // Takes ownership, so the answer is freed on the early return as well as after read.
        const std::unique_ptr<CAnswerReply> owned(answer);
        const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Comes before the test for a newer call: an exchange that took place is recorded even
        // when its result is no longer wanted.
        if (record) {
            HttpMonitorRecord finished = started;
            finished.setAnswer(startMs, status, answer->body().size(), answer->error(), answer->errorString());
            CMonitorLogProxy::instance()->addHttpRecord(finished);
        }
        if (*calls != call)
            return;
        // For a bad status or a refused answer read still runs, with a null root, so that the
        // caller gets its failure signal.
        const bool readable = status == STATUS_OK && !answer->isRefused();
        read(*answer, readable ? AnswerGate::root(answer->document(), Json::objectValue) : nullptr);
    });
}

void HttpFaceDetect::startRecord(const QString& url, const QString& body)
{
    // The start is kept in milliseconds beside the text time, because setAnswer takes it as a
    // number.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_httpRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpRecord.url = url;
    m_httpRecord.requestBody = body;
}

void HttpFaceDetect::finishRecord(QNetworkReply* pReply, int status, int size)
{
    // The size is passed in because the caller has already emptied the reply with readAll. Only
    // the password check ends this way; the direct calls complete their own copy in readAnswer.
    m_httpRecord.setAnswer(m_startMs, status, size, pReply->error(), pReply->errorString());
}

QNetworkReply* HttpFaceDetect::takeReply(QPointer<QNetworkReply>& reply)
{
    QNetworkReply* finished = reply;
    // sender() must be the reply currently stored. The finish of a replaced reply then returns
    // null and leaves the newer one in place. This works only when called from within the slot
    // that the reply triggered.
    if (!finished || sender() != finished)
        return nullptr;
    reply = nullptr;
    return finished;
}

void HttpFaceDetect::dropReply(QPointer<QNetworkReply>& reply)
{
    if (!reply)
        return;
    QNetworkReply* pending = reply;
    // Cleared before abort(), which itself causes finished(). The manager's connection is not cut
    // below, so slot_aRFaceThresholdFinish still runs for a dropped threshold reply and returns
    // because the stored pointer is no longer that reply.
    reply = nullptr;
    // Keeps the finished() caused by the abort out of this object's other slots, which would
    // otherwise stop the timer of their call.
    disconnect(pending, nullptr, this, nullptr);
    pending->abort();
    pending->deleteLater();
}
