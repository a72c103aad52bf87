/*
 * Builds the form for each cloud emoticon call, then sorts the answer by the kind of call that was
 * made. The calls go through send, which stores the kind before posting; reading, path building
 * and failure reporting branch on that stored value. readAnswer reads the service code, keeps it
 * in m_nAnswerCode and hands on to readList, readDelete or readPromotionEnable. When one of these
 * returns Failure it has sent no signal: the negative one is left to reportFailure, which passes
 * on the kept code.
 */
#include "http/HttpCloudEmotion.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"
#include "records/AnswerCut.h"
#include "records/MessageBodyJson.h"
#include "records/ServiceJson.h"

#include <QFileInfo>

namespace {

// readList takes this code as success for the two list fetches only; for an add or a move it is a
// failure like any other nonzero code.
const int CODE_EMPTY_SET = 4;
const int CODE_ADD_LIMIT = 20020;

void logEmotionInfo(const QString& text)
{
    CLogManger::instance()->writeLog(3, QStringLiteral("HttpCloudEmotion.cpp"), text);
}

// Indexed by Kind, so the order of the table must follow the enum: List is 0 and gives
// pellow-emoji-20005, Add is 1 and gives pellow-emoji-20001. The index is not checked, so a new
// kind needs an entry here and in readerNameOf.
QString errorCodeOf(int kind)
{
    static const char* const codes[] = {"pellow-emoji-20005", "pellow-emoji-20001", "pellow-emoji-20003",
                                        "pellow-emoji-20004", "pellow-emoji-20006", "pellow-emoji-20007"};
    return QString::fromLatin1(codes[kind]);
}

QString readerNameOf(int kind)
{
    static const char* const names[] = {"resolveCloudEmotionListJson", "resolveAddCloudEmotionResultJson",
                                        "resolveDeleteCloudEmotionResultJson", "resolveRemoveCloudEmotionResultJson",
                                        "resolveCloudPromotionEmotionListJson", "resolveCloudPromotionEnableJson"};
    return QString::fromLatin1(names[kind]);
}

// This service sends its code as an integer or as a text holding a decimal integer; a
// missing code, or any other value, is no answer to act on.
bool cloudServiceCode(const Json::Value& root, int* code)
{
    const Json::Value& value = ServiceJson::member(root, "code");
    if (value.isString()) {
        // toInt fails on empty text, stray letters and values beyond int: "4" is read as 4, while
        // "4a" counts as no answer.
        bool ok = false;
        *code = ServiceJson::valueText(value).toInt(&ok, 10);
        return ok;
    }
    return RequestRules::integerCode(root, code);
}

// An absent version gives an empty string, which the receiver can tell from a version 0.
QString versionOf(const Json::Value& data)
{
    return ServiceJson::has(data, "version") ? QString::number(ServiceJson::toInt64(data, "version")) : QString();
}

QString compact(const Json::Value& value)
{
    return BodyJson::write(value);
}

} // namespace

HttpCloudEmotion::HttpCloudEmotion(QObject* parent)
    : CHttpRequest(QStringLiteral("emoji"), QStringLiteral("Emoji"), parent)
{
    // Both folders are fixed here for the user id at construction; a later change of user does not
    // move them.
    const QString base = CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + CommonFun::getUserId();
    m_strCloudDir = base + QStringLiteral("/cloud/");
    m_strPromotionDir = base + QStringLiteral("/promption/");
    setTimeout(TIMEOUT_MS);
}

void HttpCloudEmotion::send(Kind kind, const QString& url, const FormFields& body)
{
    // The kind is set before the post because reading the answer depends on it. The business error
    // code set here is the default for the kind; readList replaces it when an add hits the limit.
    m_nRequestType = kind;
    setBusinessErrorCode(errorCodeOf(kind));
    postForm(QUrl(url), body);
}

// Text that is no decimal int, the empty string included, is sent as version 0: "12" goes out as
// 12, "v2" as 0.
FormFields HttpCloudEmotion::versionBody(const QString& version) const
{
    bool ok = false;
    int number = version.toInt(&ok, 10);
    if (!ok)
        number = 0;
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), CommonFun::getUserId());
    body.addQueryItem(QStringLiteral("version"), QString::number(number));
    return body;
}

// Delete and move share this body. reqIds is a JSON array such as
// [{"requestId":"a"},{"requestId":"b"}], in the caller's order and with duplicates left in.
FormFields HttpCloudEmotion::idsBody(const QStringList& requestIds) const
{
    Json::Value ids(Json::arrayValue);
    for (const QString& id : requestIds) {
        Json::Value entry(Json::objectValue);
        entry["requestId"] = BodyJson::fromQString(id);
        ids.append(entry);
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), CommonFun::getUserId());
    body.addQueryItem(QStringLiteral("reqIds"), compact(ids));
    body.addQueryItem(QStringLiteral("source"), QStringLiteral("pc"));
    return body;
}

// Sends a description of each picture, not its bytes. Each item of dataList gets an entry, even
// one whose path comes back empty: that one goes out with an empty file name and a size of 0 by 0.
void HttpCloudEmotion::addCloudEmotion(QList<CloudEmotionData> dataList)
{
    Json::Value pictures(Json::arrayValue);
    for (const CloudEmotionData& data : dataList) {
        const QString path = CommonFun::getImageRealSuffix(data.strLocalPath, QString(), true);
        // A default QSize is -1 by -1. A picture that is missing or whose header is refused keeps
        // that value, and qMax below turns it into "0".
        QSize size;
        if (!path.isEmpty()) {
            // From the header of an allow-listed format only: a compressed SVG named .png
            // would otherwise be inflated to learn its size.
            const PictureFile::Header header = PictureFile::readHeader(path);
            if (header.refusal == PictureFile::Accepted)
                size = header.size;
        }
        Json::Value entry(Json::objectValue);
        entry["requestId"] = BodyJson::fromQString(data.strRequestId);
        entry["height"] = std::to_string(qMax(0, size.height()));
        entry["width"] = std::to_string(qMax(0, size.width()));
        entry["fileName"] = BodyJson::fromQString(path.isEmpty() ? QString() : QFileInfo(path).fileName());
        pictures.append(entry);
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), CommonFun::getUserId());
    body.addQueryItem(QStringLiteral("emojiJsons"), compact(pictures));
    body.addQueryItem(QStringLiteral("source"), QStringLiteral("pc"));
    send(Add, CUrlConfig::addEmojiUrl(), body);
}

void HttpCloudEmotion::deleteCloudEmotion(const QStringList& requestIds)
{
    send(Delete, CUrlConfig::deleteEmojiUrl(), idsBody(requestIds));
}

void HttpCloudEmotion::moveCloudEmotion(const QStringList& requestIds)
{
    send(Move, CUrlConfig::changeEmojiOrderUrl(), idsBody(requestIds));
}

void HttpCloudEmotion::getCloudEmotionList(const QString& version)
{
    send(List, CUrlConfig::downloadAllEmojiUrl(), versionBody(version));
}

void HttpCloudEmotion::getCloudPromotionEmotionList(const QString& version)
{
    send(PromotionList, CUrlConfig::downloadAllPromotionEmojiUrl(), versionBody(version));
}

void HttpCloudEmotion::getCloudPromotionEnable()
{
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), CommonFun::getUserId());
    send(PromotionEnable, CUrlConfig::obtainPromotionEnableUrl(), body);
}

QString HttpCloudEmotion::localPathOf(const Json::Value& element) const
{
    const QString fileName = ServiceJson::text(element, "fileName");
    if (m_nRequestType != PromotionList)
        return CommonFun::safeChildPath(m_strCloudDir, fileName);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    return CommonFun::safeChildPath(m_strPromotionDir, ServiceJson::text(element, "requestId") + QLatin1Char('.') + suffix);
}

CHttpRequest::Answer HttpCloudEmotion::readAnswer(const Json::Value& root)
{
    int code = 0;
    if (!cloudServiceCode(root, &code))
        return Answer::Failure;
    // Kept before branching, since reportFailure is given only the status and takes the service
    // code from here. An unreadable code leaves the initial 0.
    m_nAnswerCode = code;
    if (code != 0)
        setResultCode(QString::number(code));
    switch (m_nRequestType) {
    case Delete:
        return readDelete(root, code);
    case PromotionEnable:
        return readPromotionEnable(root, code);
    default:
        return readList(root, code);
    }
}

CHttpRequest::Answer HttpCloudEmotion::readList(const Json::Value& root, int code)
{
    QList<CloudEmotionData> dataList;
    QString version;
    const bool listFetch = m_nRequestType == List || m_nRequestType == PromotionList;
    // The signal still carries code 4, with success true, an empty list and an empty version.
    if (code == CODE_EMPTY_SET && listFetch) {
        // Nothing kept on the service for this user.
    } else if (code != 0) {
        if (m_nRequestType == Add && code == CODE_ADD_LIMIT)
            setBusinessErrorCode(QStringLiteral("pellow-emoji-20002"));
        return Answer::Failure;
    } else {
        const Json::Value& data = ServiceJson::object(root, "data");
        if (!data.empty()) {
            // A moved item has its time read from updateTime, an item of the other calls from
            // time.
            const char* timeKey = m_nRequestType == Move ? "updateTime" : "time";
            AnswerCut cut("HttpCloudEmotion::readAnswer");
            for (const Json::Value& element : cut.first(ServiceJson::array(data, "datalist"), OutsideBounds::kCloudEmoticons)) {
                CloudEmotionData record;
                record.strRequestId = ServiceJson::text(element, "requestId");
                record.strTime = ServiceJson::text(element, timeKey);
                record.strLocalPath = localPathOf(element);
                // A name that leaves no file name inside the folder has no place on disk.
                if (record.strLocalPath.isEmpty())
                    continue;
                dataList << record;
            }
            version = versionOf(data);
        }
    }
    switch (m_nRequestType) {
    case List:
        emit signal_getCloudEmotionListFinished(true, code, dataList, version);
        break;
    case Add:
        emit signal_addCloudEmotionFinished(true, code, dataList, version);
        break;
    case Move:
        emit signal_moveCloudEmotionFinished(true, code, dataList, version);
        break;
    case PromotionList:
        emit signal_getCloudPromotionEmotionListFinished(true, code, dataList, version);
        break;
    default:
        break;
    }
    return Answer::Success;
}

CHttpRequest::Answer HttpCloudEmotion::readDelete(const Json::Value& root, int code)
{
    if (code != 0)
        return Answer::Failure;
    emit signal_deleteCloudEmotionFinished(true, code, versionOf(ServiceJson::object(root, "data")));
    return Answer::Success;
}

CHttpRequest::Answer HttpCloudEmotion::readPromotionEnable(const Json::Value& root, int code)
{
    if (code != 0) {
        // Logged here because reportFailure writes nothing for a nonzero service code that came
        // with a good status.
        logEmotionInfo(QStringLiteral("HttpCloudEmotion::resolveCloudPromotionEnableJson nCode:%1bIsEnable:0").arg(code));
        return Answer::Failure;
    }
    const Json::Value& data = ServiceJson::object(root, "data");
    const bool enabled = ServiceJson::toBool(data, "enable");
    logEmotionInfo(QStringLiteral("HttpCloudEmotion::resolveCloudPromotionEnableJson nCode:%1bIsEnable:%2")
                       .arg(code)
                       .arg(enabled ? 1 : 0));
    emit signal_getCloudPromotionEnableFinished(true, code, enabled, ServiceJson::text(data, "requestId"),
                                                ServiceJson::text(data, "fileName"));
    return Answer::Success;
}

// Sends the signal of the stored kind with false and empty values. The code is the service's own,
// or 0 when none was read.
void HttpCloudEmotion::reportFailure(int status)
{
    const int code = m_nAnswerCode;
    switch (m_nRequestType) {
    case List:
        emit signal_getCloudEmotionListFinished(false, code, QList<CloudEmotionData>(), QString());
        break;
    case Add:
        emit signal_addCloudEmotionFinished(false, code, QList<CloudEmotionData>(), QString());
        break;
    case Delete:
        emit signal_deleteCloudEmotionFinished(false, code, QString());
        break;
    case Move:
        emit signal_moveCloudEmotionFinished(false, code, QList<CloudEmotionData>(), QString());
        break;
    case PromotionList:
        emit signal_getCloudPromotionEmotionListFinished(false, code, QList<CloudEmotionData>(), QString());
        break;
    case PromotionEnable:
        emit signal_getCloudPromotionEnableFinished(false, code, false, QString(), QString());
        break;
    default:
        break;
    }
    // There are three outcomes. A bad status is logged together with the kind; a good status with
    // code 0 means the answer could not be understood, since a readable 0 leads to success; a good
    // status with a nonzero code is a refusal by the service and adds no line here.
    if (status != STATUS_OK) {
        logEmotionInfo(QStringLiteral("HttpCloudEmotion::slot_requestFinished ERROR,云表情操作失败表情,statusCode=%1,Type=%2")
                           .arg(status)
                           .arg(m_nRequestType));
    } else if (code == 0) {
        logEmotionInfo(QStringLiteral("HttpCloudEmotion::%1 Error,json解析失败,").arg(readerNameOf(m_nRequestType)));
    }
}
