/*
 * Turns profile, label, e-mail, login-record and visitor-source calls into form posts, and turns
 * the answers into Qt signals. A public method stores what its result signal will need, builds the
 * form and goes through send, which records the request type. That type then steers the
 * CHttpRequest overrides: which failures may be repeated, how an answer is read and which signal
 * reports a failure. Because the type and the stored ids are single fields, a second call on the
 * same object before the first has ended would make the first answer be read as the wrong kind.
 * Avatar downloads bypass this path and run in a separate CHttpFunNew transfer.
 */
#include "http/HttpProfileFun.h"

#include "common/CChCharacterToPP.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/CHttpFunNew.h"
#include "http/ClientErrorCodes.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Sends of one call in all before its failure is reported.
const int PROFILE_ATTEMPTS = 4;
const int HEAD_IMAGE_DOWNLOAD = 5;

// Rows pair a request type and a service code with the client's error text: a card query answered
// with -1209 yields "pellow-vCard-20001". Label, login-record, visitor-source and default-picture
// calls have no rows here.
const ClientErrorCode PROFILE_REFUSAL_ERRORS[] = {
    {HttpProfileFun::REQUEST_GET_VCARD, -1209, "pellow-vCard-20001"},
    {HttpProfileFun::REQUEST_GET_VCARD, -1210, "pellow-vCard-20002"},
    {HttpProfileFun::REQUEST_GET_VCARD, -1211, "pellow-vCard-20003"},
    {HttpProfileFun::REQUEST_UPDATE_VCARD, -1220, "pellow-vCard-20004"},
    {HttpProfileFun::REQUEST_UPDATE_VCARD, -1221, "pellow-vCard-20005"},
    {HttpProfileFun::REQUEST_GET_EMAILS, -1230, "pellow-vCard-20009"},
    {HttpProfileFun::REQUEST_GET_EMAILS, -1231, "pellow-vCard-20010"},
};

// Codes other than "1" and "2", an empty one included, give a null string, so the card carries no
// sex instead of a wrong one.
QString sexText(const QString& code)
{
    if (code == QLatin1String("1"))
        return QStringLiteral("男");
    if (code == QLatin1String("2"))
        return QStringLiteral("女");
    return QString();
}

// True for null, {} and []. A scalar such as "" or 0 is not empty here, so a card answer holding
// one goes on to readCard, which rejects it as no object.
bool isEmptyValue(const Json::Value& value)
{
    return value.isNull() || ((value.isObject() || value.isArray()) && value.empty());
}

void logProfileLine(int level, const QString& text)
{
    CLogManger::instance()->writeLog(level, QStringLiteral("HttpProfileFun"), text);
}

} // namespace

HttpProfileFun::HttpProfileFun(QObject* parent)
    : CHttpRequest(QStringLiteral("vCard"), QStringLiteral("Basicuser information"), parent)
{
}

void HttpProfileFun::getVcard(QString userId, int fullVersion)
{
    // Kept because the empty-answer and failure signals name the user, and neither has a card to
    // take the id from.
    m_strUserId = userId;
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), userId);
    body.addQueryItem(QStringLiteral("fullVersion"), QString::number(fullVersion));
    // Must come before send, which posts the form straight away.
    m_httpSession.setQueueEnabled(true);
    send(REQUEST_GET_VCARD, CUrlConfig::getVCardUrl(), body);
}

void HttpProfileFun::updateVcard(QString vCardJson)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("vCardJson"), vCardJson);
    send(REQUEST_UPDATE_VCARD, CUrlConfig::editVCardUrl(), body);
}

void HttpProfileFun::getUserLabels(QString userId, QString confirm)
{
    m_strUserId = userId;
    // Kept for readAnswer, which announces the labels only when this was "1".
    m_strConfirm = confirm;
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), userId);
    body.addQueryItem(QStringLiteral("confirm"), confirm);
    send(REQUEST_GET_USER_LABELS, CUrlConfig::userInfoGetUserLabelUrl(), body);
}

void HttpProfileFun::addUserLabels(QString labelFlag, QString label, QString userId, QString friendOrLabelFrom)
{
    // The result signal names this user under either flag, though the form for flag "0" does not
    // send the id.
    m_strUserId = userId;
    FormFields body;
    // The flag decides what the last argument means: with "0" it is the friend's jid, with "1" it
    // is where the label comes from. The second form also sends confirm as "1".
    if (labelFlag == QLatin1String("0")) {
        body.addQueryItem(QStringLiteral("labelflag"), labelFlag);
        body.addQueryItem(QStringLiteral("label"), label);
        body.addQueryItem(QStringLiteral("friendjid"), friendOrLabelFrom);
    } else if (labelFlag == QLatin1String("1")) {
        body.addQueryItem(QStringLiteral("userId"), userId);
        body.addQueryItem(QStringLiteral("labelForm"), friendOrLabelFrom);
        body.addQueryItem(QStringLiteral("label"), label);
        body.addQueryItem(QStringLiteral("confirm"), QStringLiteral("1"));
    }
    send(REQUEST_ADD_USER_LABELS, CUrlConfig::addUserLabelUrl(), body);
}

void HttpProfileFun::deleteLabel(QString labelId, QString userId)
{
    sendLabel(REQUEST_DELETE_LABEL, CUrlConfig::deleteUserLabelUrl(), labelId, userId);
}

void HttpProfileFun::confirmLabel(QString labelId, QString userId)
{
    sendLabel(REQUEST_CONFIRM_LABEL, CUrlConfig::confirmUserLabelUrl(), labelId, userId);
}

// Deleting and confirming send the same two fields; only the address and the request type differ,
// and the type later picks the matching signal.
void HttpProfileFun::sendLabel(RequestType type, const QString& url, const QString& labelId, const QString& userId)
{
    m_strUserId = userId;
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), userId);
    body.addQueryItem(QStringLiteral("labelId"), labelId);
    send(type, url, body);
}

void HttpProfileFun::getEmails(QString ids, bool bGroup)
{
    // Handed back with the e-mails so that a receiver can match them to its question. For a group
    // this is the room id, otherwise the user ids as the caller wrote them.
    m_strIds = ids;
    FormFields body;
    body.addQueryItem(bGroup ? QStringLiteral("roomId") : QStringLiteral("userIds"), ids);
    send(REQUEST_GET_EMAILS, CUrlConfig::getEmailsUrl(), body);
}

void HttpProfileFun::recordUserLoginInfo(QString clientType)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), clientType.isEmpty() ? QStringLiteral("pc") : clientType);
    m_httpSession.setQueueEnabled(true);
    send(REQUEST_RECORD_LOGIN, CUrlConfig::recordUserLoginInfoUrl(), body);
}

void HttpProfileFun::getUserResource(QString agentSessionId)
{
    m_strAgentSessionId = agentSessionId;
    FormFields body;
    body.addQueryItem(QStringLiteral("agentSessionId"), agentSessionId);
    send(REQUEST_USER_RESOURCE, CUrlConfig::getUserSourceUrl(), body);
}

HttpRequestData HttpProfileFun::avatarDownloadRequest(const QString& objectId, const QString& localPath,
                                                      const QString& fileName, int tag, bool thumbnail)
{
    // Only the last path element counts: a dot in a folder name is no extension.
    const auto withSuffix = [](const QString& path) {
        return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + QStringLiteral(".jpg");
    };
    // Both names get their suffix before anything is cut or inserted, so the later searches for
    // the last dot always find one, and find it in the last path element. A local path "v1.2/42"
    // becomes "v1.2/42.jpg".
    HttpRequestData request;
    request.fileName = withSuffix(fileName);
    if (thumbnail) {
        // The size mark goes before the extension: "42.png" becomes "42.120x120_100.png". Only the
        // requested name changes, the local path does not.
        const int dot = request.fileName.lastIndexOf(QLatin1Char('.'));
        request.fileName.insert(dot, QStringLiteral(".120x120_100"));
    }
    request.isThumbnail = thumbnail;
    request.localPath = withSuffix(localPath);
    // The local path without its extension: "v1.2/42.jpg" gives "v1.2/42".
    request.spareText2 = request.localPath.left(request.localPath.lastIndexOf(QLatin1Char('.')));
    request.objectId = objectId;
    request.resultIndex = tag;
    request.params[7] = CommonFun::getUserId();
    request.setRequestType(HEAD_IMAGE_DOWNLOAD);
    return request;
}

// The object deletes itself after passing the result on, so it must live on the heap and serves
// one download. Being the connection's context, it is not called back if it is destroyed earlier.
void HttpProfileFun::downloadAvatar(QString objectId, QString localPath, QString fileName, int tag)
{
    const HttpRequestData request = avatarDownloadRequest(objectId, localPath, fileName, tag);
    auto* transfer = new CHttpFunNew;
    connect(transfer, &CHttpFunNew::signal_httpRequestFinished, this, [this](const HttpResponseData& data) {
        emit signal_downloadAvatarFinished(data);
        deleteLater();
    });
    transfer->startRequest(request);
}

void HttpProfileFun::createDefaultHeadImage()
{
    FormFields body;
    body.addQueryItem(QStringLiteral("updateVCard"), QStringLiteral("true"));
    send(REQUEST_DEFAULT_HEAD_IMAGE, CUrlConfig::createDefaultHeadImageUrl(), body);
}

// The text encoded in Base64 is the user name, a colon and the password's MD5 as 32 lowercase hex
// digits, not the password itself. The name is taken as UTF-8 and the password as Latin-1, so
// changing either encoding changes the header for non-ASCII input.
QString HttpProfileFun::makeBasicAuthorization(const QString& password, const QString& userName)
{
    const QByteArray digest = QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex();
    const QByteArray credentials = userName.toUtf8() + ':' + digest;
    return QStringLiteral("Basic ") + QString::fromLatin1(credentials.toBase64());
}

void HttpProfileFun::send(RequestType type, const QString& url, const FormFields& body)
{
    // Set before posting, since the overrides below switch on it to handle the outcome.
    m_nRequestType = type;
    // Creating the default picture is sent once only; for the others isRepeatable can still end
    // the attempts early.
    setMaxAttempts(type == REQUEST_DEFAULT_HEAD_IMAGE ? 1 : PROFILE_ATTEMPTS);
    postForm(QUrl(url), body);
}

// Decides by status whether a failed call may go out again, within the limit set in send. Calls
// without a case of their own may be repeated after any status.
bool HttpProfileFun::isRepeatable(int status) const
{
    switch (m_nRequestType) {
    case REQUEST_UPDATE_VCARD:
        // A degraded service is not asked again to change the card.
        return status != 999;
    case REQUEST_USER_RESOURCE:
        // A query that got no answer is given up at once, while one that failed with another
        // status may be repeated.
        return status != 0 && status != OWN_TIMEOUT;
    case REQUEST_ADD_USER_LABELS:
        // An add that got no answer may have been applied: it is not sent twice.
        return status != 0 && status != OWN_TIMEOUT && status != 999;
    default:
        return true;
    }
}

QString HttpProfileFun::businessErrorCode(int status) const
{
    // The refusal text counts only with HTTP 200, because a service refuses inside a readable
    // answer; with another status the HTTP failure is the error.
    return status == 200 ? m_strRefusalError : QString();
}

// Success branches emit their own signal, if they have one, before returning. Failing branches
// emit nothing, which leaves the failure signal to reportFailure and avoids telling receivers of a
// failure that a repeat may still mend.
CHttpRequest::Answer HttpProfileFun::readAnswer(const Json::Value& root)
{
    // Neither reads the service code: any readable answer completes them.
    if (m_nRequestType == REQUEST_DEFAULT_HEAD_IMAGE) {
        emit signal_createDefaultHeadImage(200);
        return Answer::Success;
    }
    if (m_nRequestType == REQUEST_RECORD_LOGIN) {
        emit signal_recordUserLoginInfoFinished(true);
        return Answer::Success;
    }

    qint64 code = 0;
    // Without a readable service code the answer cannot be judged, so no refusal is recorded.
    if (!ServiceJson::serviceCode(root, &code))
        return Answer::QuietFailure;
    if (code != 0) {
        // The code is kept as text for reportFailure and its mapped error for businessErrorCode;
        // both are needed after this method has returned.
        m_strRefusalCode = QString::number(code);
        setResultCode(m_strRefusalCode);
        m_strRefusalError = clientErrorCode(PROFILE_REFUSAL_ERRORS, m_nRequestType, code);
        logProfileLine(5, QStringLiteral("was error,errorCode=%1 result=%2").arg(m_strRefusalCode, HttpMonitorRecord::loggedAnswer(replyText())));
        return Answer::Failure;
    }

    const Json::Value& data = ServiceJson::member(root, "data");
    switch (m_nRequestType) {
    case REQUEST_GET_VCARD:
        // An empty card is a success of its own kind: the signal carries just the user id, and no
        // VcardInfo with blank fields is sent out.
        if (isEmptyValue(data)) {
            emit signal_getVcardInfoSuccess(m_strUserId);
            return Answer::Success;
        }
        return readCard(data) ? Answer::Success : Answer::QuietFailure;
    case REQUEST_UPDATE_VCARD:
        emit signal_updateVcard();
        return Answer::Success;
    case REQUEST_GET_USER_LABELS: {
        // Labels are read from the root, not from data. Keying by labelId means a repeated id
        // keeps its last text, and the map orders the labels by id, not as the service sent them.
        // The list is capped at kServiceListElements, and entries that are not objects are
        // skipped.
        QMap<QString, QString> labels;
        AnswerCut cut("HttpProfileFun::getUserLabels");
        for (const Json::Value& entry : cut.first(ServiceJson::array(root, "labels"), OutsideBounds::kServiceListElements)) {
            if (entry.isObject())
                labels.insert(ServiceJson::text(entry, "labelId"), ServiceJson::text(entry, "label"));
        }
        // With another confirm value the call succeeds without a signal.
        if (m_strConfirm == QLatin1String("1"))
            emit signal_getConfirmLabels(m_strUserId, labels);
        return Answer::Success;
    }
    case REQUEST_ADD_USER_LABELS: {
        LabelData label;
        // Only the user id is filled in; the text of the added label is not part of the result.
        label.userId = m_strUserId;
        emit signal_addUserLabels(label);
        return Answer::Success;
    }
    case REQUEST_DELETE_LABEL:
        emit signal_deleteLabel();
        return Answer::Success;
    case REQUEST_CONFIRM_LABEL:
        emit signal_confirmLabel();
        return Answer::Success;
    case REQUEST_GET_EMAILS:
        emit signal_getEmailResult(ServiceJson::valueText(data), m_strIds);
        return Answer::Success;
    case REQUEST_USER_RESOURCE: {
        UserResourceData resource;
        resource.agentSessionId = m_strAgentSessionId;
        resource.userIp = ServiceJson::text(data, "userIp");
        resource.userAddress = ServiceJson::text(data, "userAddress");
        resource.systemName = ServiceJson::text(data, "systemName");
        resource.fromUrl = ServiceJson::text(data, "fromUrl");
        resource.workGroupName = ServiceJson::text(data, "workGroupName");
        emit signal_UserResourceData(resource);
        return Answer::Success;
    }
    default:
        return Answer::QuietFailure;
    }
}

bool HttpProfileFun::readCard(const Json::Value& data)
{
    // Returns before any signal, so a malformed card never reaches receivers half filled.
    if (!data.isObject())
        return false;
    VcardInfo card;
    card.userId = ServiceJson::text(data, "userId");
    card.companyCode = ServiceJson::text(data, "companyCode");
    card.nickName = ServiceJson::text(data, "nickName");
    CChCharacterToPP* pinyin = CChCharacterToPP::instance();
    // The pinyin forms are worked out locally from the nickname, so they must follow its
    // assignment.
    card.namePY = pinyin->toFullPinyin(card.nickName, false);
    card.firstNameLatterPY = pinyin->toPinyinInitials(card.nickName);
    card.employeeCode = ServiceJson::text(data, "employeeCode");
    // A colleague shows the department, anyone else the company.
    const bool otherCompany = !card.companyCode.isEmpty() && card.companyCode != CommonFun::getCompanyCode();
    // An answer without a company code counts as a colleague's and shows orgName.
    card.department = ServiceJson::text(data, otherCompany ? "companyName" : "orgName");
    card.duty = ServiceJson::text(data, "duty");
    card.mobile = ServiceJson::text(data, "mobile");
    card.extension = ServiceJson::text(data, "extension");
    card.email = ServiceJson::text(data, "email");
    card.leaderUserId = ServiceJson::text(data, "leaderUserId");
    card.leaderName = ServiceJson::text(data, "leaderName");
    card.sex = sexText(ServiceJson::text(data, "sex"));
    card.location = ServiceJson::text(data, "location");
    card.signature = ServiceJson::text(data, "sign");
    card.otherPhone = ServiceJson::text(data, "otherPhone");
    card.setPhotoName(ServiceJson::text(data, "photoName"));
    // Only the exact text "0" marks a current employee; any other value, an empty one included,
    // counts as having left and is logged.
    card.isEmployee = ServiceJson::text(data, "status") == QLatin1String("0");
    if (!card.isEmployee)
        logProfileLine(3, QStringLiteral("根据服务端返回，此联系人已离职。isemployee=") + card.userId);
    card.version = ServiceJson::toInt(data, "version");
    card.fullVersion = ServiceJson::toInt(data, "fullVersion");
    card.isAdmin = false;
    emit signal_getVcardInfo(card);
    return true;
}

// Sends the failure signal that belongs to the request type. Some calls have a separate signal for
// it, others reuse their success signal with an empty or false value.
void HttpProfileFun::reportFailure(int status)
{
    switch (m_nRequestType) {
    case REQUEST_GET_VCARD:
        emit signal_getVcardInfoFail(m_strUserId);
        break;
    case REQUEST_UPDATE_VCARD:
        // The service's code for a refusal, else the HTTP status ("103" after the time-out).
        emit signal_updateVcardFail(!m_strRefusalCode.isEmpty() ? m_strRefusalCode
                                    : status == 0              ? QStringLiteral("103")
                                                               : QString::number(status));
        break;
    case REQUEST_GET_USER_LABELS:
        emit signal_getUserLabelsFail();
        break;
    case REQUEST_ADD_USER_LABELS:
        emit signal_addUserLabelsFail();
        break;
    case REQUEST_DELETE_LABEL:
        emit signal_deleteLabelFail();
        break;
    case REQUEST_CONFIRM_LABEL:
        emit signal_confirmLabelFail();
        break;
    case REQUEST_GET_EMAILS:
        // Both texts are empty, the ids too, so a receiver cannot match this failure to its
        // question by id.
        emit signal_getEmailResult(QString(), QString());
        break;
    case REQUEST_RECORD_LOGIN:
        emit signal_recordUserLoginInfoFinished(false);
        break;
    case REQUEST_USER_RESOURCE:
        // A default-made record stands for failure; the stored agent session id is not copied into
        // it.
        emit signal_UserResourceData(UserResourceData());
        break;
    case REQUEST_DEFAULT_HEAD_IMAGE:
        emit signal_createDefaultHeadImage(status);
        break;
    default:
        break;
    }
}
