/*
 * Creates, lists, shows, answers and removes votes. Each public method stores the values its
 * signal will repeat, builds a form and hands it to send with a Call value. readAnswer switches on
 * that value and either emits the finish signal or returns a failure, leaving details of some
 * refusals in members. reportFailure then emits the same signal in its failed form and writes the
 * log. These members describe a single call, so a second one started before the first has ended
 * would mix up their results.
 */
#include "http/HttpVote.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/HttpShared.h"
#include "records/ServiceJson.h"

namespace {

void logVoteInfo(const QString& text)
{
    CLogManger::instance()->writeLog(3, QStringLiteral("HttpVote.cpp"), text);
}

// Starts the form of each call that names one vote; getVoteUser and sendVoteResult append their
// own fields to it.
FormFields voteIdBody(const QString& voteId)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("voteId"), voteId);
    return body;
}

} // namespace

HttpVote::HttpVote(QObject* parent)
    : CHttpRequest(QStringLiteral("vote"), QStringLiteral("vote"), parent)
{
}

// Must run before send, which posts the request. The comparison cannot tell an untouched time-out
// from one set to exactly DEFAULT_TIMEOUT_MS, so both are replaced.
void HttpVote::applyTimeout(int nMilliseconds)
{
    // A time-out the caller chose stays.
    if (timeout() == DEFAULT_TIMEOUT_MS)
        setTimeout(nMilliseconds);
}

void HttpVote::send(Call call, const QString& url, const FormFields& body)
{
    // Stored before posting, since readAnswer, reportFailure and logFailure all choose their
    // branch by it.
    m_call = call;
    postForm(QUrl(url), body);
}

void HttpVote::createVote(const VoteCreateData& data)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("voteTitle"), data.voteTitle);
    body.addQueryItem(QStringLiteral("voteType"), QString::number(data.voteType));
    body.addQueryItem(QStringLiteral("endTime"), QString::number(data.endTime));
    body.addQueryItem(QStringLiteral("voteResType"), QString::number(data.voteResType));
    // Booleans travel as the words "true" and "false", while the type fields are decimal numbers.
    body.addQueryItem(QStringLiteral("sharingMode"), flagText(data.sharingMode));
    body.addQueryItem(QStringLiteral("voteSubType"), QString::number(data.voteSubType));
    body.addQueryItem(QStringLiteral("anonYmous"), flagText(data.anonYmous));
    // All options go into one field as a single JSON text.
    body.addQueryItem(QStringLiteral("sub"), voteOptionsToJson(data.options));
    send(Call::Create, CUrlConfig::createVoteUrl(), body);
}

void HttpVote::getVoteList(int pageNo, int pageSize, int type)
{
    // The list signal repeats these values on success and on failure, so a receiver can match the
    // page to its request. The page size also limits how many elements readVoteList takes.
    m_nPageNumber = pageNo;
    m_nPageSize = pageSize;
    m_nType = type;
    FormFields body;
    body.addQueryItem(QStringLiteral("pageNo"), QString::number(pageNo));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    body.addQueryItem(QStringLiteral("type"), QString::number(type));
    applyTimeout(LIST_TIMEOUT_MS);
    send(Call::List, CUrlConfig::getVotelistByDetailUrl(), body);
}

void HttpVote::getVoteInfo(const QString& voteId)
{
    m_strVoteId = voteId;
    applyTimeout(LIST_TIMEOUT_MS);
    send(Call::Info, CUrlConfig::getVoteInfoUrl(), voteIdBody(voteId));
}

void HttpVote::getVoteStatus(const QString& voteId)
{
    m_strVoteId = voteId;
    send(Call::Status, CUrlConfig::queryVoteStatusUrl(), voteIdBody(voteId));
}

void HttpVote::getVoteUser(const QString& voteId, const QString& optionId, int pageNo, int pageSize)
{
    // Kept apart from the vote list's page size; readVoteUsers uses it as its limit. The vote id
    // is not stored, because the voter signal does not carry one.
    m_nUserPageSize = pageSize;
    FormFields body = voteIdBody(voteId);
    body.addQueryItem(QStringLiteral("optionId"), optionId);
    body.addQueryItem(QStringLiteral("pageNo"), QString::number(pageNo));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    send(Call::User, CUrlConfig::queryVoteUserUrl(), body);
}

void HttpVote::sendVoteResult(const QString& voteId, const QStringList& optionIds)
{
    m_strVoteId = voteId;
    FormFields body = voteIdBody(voteId);
    // The chosen options share one field: ids "3" and "7" are sent as "3,7", and an empty list as
    // an empty text.
    body.addQueryItem(QStringLiteral("optionId"), optionIds.join(QLatin1Char(',')));
    applyTimeout(VOTE_TIMEOUT_MS);
    send(Call::SendResult, CUrlConfig::sendVoteResultUrl(), body);
}

void HttpVote::removeVote(const QString& voteId)
{
    m_strVoteId = voteId;
    send(Call::Remove, CUrlConfig::removeVoteUrl(), voteIdBody(voteId));
}

// Fills what a list entry and a single vote have in common. The caller sets voteId and code,
// because their source differs: a list entry has its own "id", a single vote takes the id that was
// asked for. The caller's cut is passed in, so one object covers the votes and their options.
void HttpVote::parseVoteInfo(VoteInfoData& record, const Json::Value& vote, AnswerCut& cut)
{
    using namespace ServiceJson;
    record.voteTitle = text(vote, "voteTitle");
    record.userId = text(vote, "userId");
    record.userName = text(vote, "userName");
    record.partakeNum = toInt(vote, "partakeNum");
    record.createTime = toInt64(vote, "createTime");
    record.endTime = toInt64(vote, "endTime");
    record.voteType = toInt(vote, "voteType");
    record.sharingMode = toBool(vote, "sharingMode");
    // The cast to qint8 leaves only values from -128 to 127 unchanged.
    record.voteResType = static_cast<qint8>(toInt(vote, "voteResType"));
    record.voteSubType = static_cast<qint8>(toInt(vote, "voteSubType"));
    record.voteStatus = toInt(vote, "voteStatus");
    record.voteNum = toInt(vote, "voteNum");
    record.anonYmous = toBool(vote, "anonYmous");
    record.userSubStatus = toBool(vote, "userSubStatus");
    record.companyCode = text(vote, "companyCode");
    // Options are appended, so the record must arrive with an empty list. The bound applies to
    // each vote separately.
    for (const Json::Value& element : cut.first(array(vote, "sublist"), OutsideBounds::kVoteOptions)) {
        VoteOptionData option;
        option.optionId = text(element, "optionId");
        option.title = text(element, "title");
        option.objectId = text(element, "objectId");
        option.selectNum = toInt(element, "selectNum");
        option.totalPercentage = text(element, "totalPercentage");
        option.optionSelect = toBool(element, "optionSelect");
        record.options << option;
    }
}

CHttpRequest::Answer HttpVote::readAnswer(const Json::Value& root)
{
    int code = 0;
    // Without an integer code the answer fails for every kind of call, before any refusal detail
    // is stored.
    if (!integerCode(root, &code))
        return Answer::Failure;
    // Handed over for every nonzero code, even for Status, where 1 and 2 are regular answers that
    // end in success.
    if (code != 0)
        setResultCode(QString::number(code));

    switch (m_call) {
    case Call::Create:
        if (code != 0)
            return Answer::Failure;
        emit signal_createVoteFinished(true, ServiceJson::text(root, "voteId"), STATUS_OK);
        return Answer::Success;
    case Call::List:
        return readVoteList(root);
    case Call::Info:
    case Call::SendResult: {
        // Code 1 means the vote was deleted. The flag must be set before the return below, because
        // reportFailure builds the record for the signal from it.
        m_bDeletedVote = code == 1;
        if (code != 0)
            return Answer::QuietFailure;
        VoteInfoData record;
        record.voteId = m_strVoteId;
        if (m_call == Call::SendResult)
            record.code = static_cast<qint8>(code);
        // The label names the operation, as both calls share this branch.
        AnswerCut cut(m_call == Call::Info ? "HttpVote::getVoteInfo" : "HttpVote::sendVoteResult");
        parseVoteInfo(record, ServiceJson::object(root, "data"), cut);
        if (m_call == Call::Info)
            emit signal_getVoteInfoFinished(true, m_strVoteId, record, STATUS_OK);
        else
            emit signal_sendVoteResultFinished(true, m_strVoteId, record, STATUS_OK);
        return Answer::Success;
    }
    case Call::Status: {
        // Translates the service code into the signal's state: 0 becomes 1, 1 becomes 3 and 2
        // stays 2. Any other code, such as 5, becomes -1 and ends as a quiet failure, for which
        // reportFailure emits -1.
        const int state = code == 0 ? 1 : code == 1 ? 3 : code == 2 ? 2 : -1;
        if (state < 0)
            return Answer::QuietFailure;
        emit signal_getVoteStatusFinished(state, m_strVoteId);
        return Answer::Success;
    }
    case Call::User:
        return readVoteUsers(root);
    case Call::Remove:
        if (code != 0)
            return Answer::Failure;
        emit signal_removeVoteFinished(true, m_strVoteId, STATUS_OK);
        return Answer::Success;
    case Call::None:
        break;
    }
    // Reached when no call was recorded; reportFailure has no signal for that case either.
    return Answer::QuietFailure;
}

CHttpRequest::Answer HttpVote::readVoteList(const Json::Value& root)
{
    if (ServiceJson::toInt(root, "code") != 0)
        return Answer::QuietFailure;
    // The total is the service's own count, so it does not shrink when the array below is cut.
    const int total = static_cast<int>(ServiceJson::toInt64(root, "count"));
    AnswerCut cut("HttpVote::readVoteList");
    // Takes no more than the page size asked for: with a size of 20, an answer of 50 elements
    // yields at most 20 votes.
    const AnswerCut::Elements result = cut.first(ServiceJson::array(root, "result"), m_nPageSize);
    QList<VoteInfoData> votes;
    votes.reserve(int(result.size()));
    for (const Json::Value& element : result) {
        VoteInfoData record;
        // A list entry names its vote "id", and its code is its own, separate from the code of the
        // whole answer.
        record.voteId = ServiceJson::text(element, "id");
        record.code = static_cast<qint8>(ServiceJson::toInt(element, "code"));
        parseVoteInfo(record, element, cut);
        votes << record;
    }
    emit signal_getVoteListFinished(true, m_nType, m_nPageNumber, m_nPageSize, total, votes, STATUS_OK);
    return Answer::Success;
}

CHttpRequest::Answer HttpVote::readVoteUsers(const Json::Value& root)
{
    const int code = ServiceJson::toInt(root, "code");
    if (code != 0) {
        // Only code 1 is passed on to the receiver; another refusal, such as 7, is reported as 0.
        // reportFailure sends this value with the voter signal.
        m_nRefusedCode = code == 1 ? 1 : 0;
        return Answer::QuietFailure;
    }
    AnswerCut cut("HttpVote::readVoteUsers");
    const AnswerCut::Elements result = cut.first(ServiceJson::array(root, "result"), m_nUserPageSize);
    QList<VoteOptionSelectInfo> voters;
    voters.reserve(int(result.size()));
    for (const Json::Value& element : result) {
        VoteOptionSelectInfo voter;
        voter.userId = ServiceJson::text(element, "userId");
        voter.objectId = ServiceJson::text(element, "objectId");
        voter.userName = ServiceJson::text(element, "userName");
        voter.employeeCode = ServiceJson::text(element, "employeeCode");
        voter.subTime = ServiceJson::toInt64(element, "subTime");
        voters << voter;
    }
    // The 0 stands in the place where a failed call carries its refusal code.
    emit signal_getVoteUserFinished(true, voters, 0, STATUS_OK);
    return Answer::Success;
}

void HttpVote::reportFailure(int status)
{
    VoteInfoData record;
    // Filled only after readAnswer saw code 1. Info and SendResult pass the record on, so a
    // receiver can tell a deleted vote, with status 3 and its id, from other failures, which bring
    // a default record.
    if (m_bDeletedVote) {
        record.voteId = m_strVoteId;
        record.voteStatus = 3;
    }
    switch (m_call) {
    case Call::Create:
        emit signal_createVoteFinished(false, QString(), status);
        break;
    case Call::List:
        emit signal_getVoteListFinished(false, m_nType, m_nPageNumber, m_nPageSize, 0, QList<VoteInfoData>(),
                                        status);
        break;
    case Call::Info:
        emit signal_getVoteInfoFinished(false, m_strVoteId, record, status);
        break;
    case Call::Status:
        // This signal has no success flag or HTTP status, so -1 is its only sign of failure.
        emit signal_getVoteStatusFinished(-1, m_strVoteId);
        break;
    case Call::User:
        emit signal_getVoteUserFinished(false, QList<VoteOptionSelectInfo>(), m_nRefusedCode, status);
        break;
    case Call::SendResult:
        emit signal_sendVoteResultFinished(false, m_strVoteId, record, status);
        break;
    case Call::Remove:
        emit signal_removeVoteFinished(false, m_strVoteId, status);
        break;
    case Call::None:
        break;
    }
    logFailure(status);
}

void HttpVote::logFailure(int status)
{
    const QString number = QString::number(status);
    const bool degraded = status == STATUS_DEGRADED;
    if (status == STATUS_OK) {
        // Only an answer that did not parse is logged; a refusal carries its code.
        if (answerIsObject())
            return;
        // For the other calls an unreadable answer with status 200 leaves no log line.
        if (m_call == Call::Info)
            logVoteInfo(QStringLiteral("HttpVote::resolveVoteInfoJson Error,json解析失败,"));
        else if (m_call == Call::SendResult)
            logVoteInfo(QStringLiteral("HttpVote::resolveSendVoteResultJson Error,json解析失败,"));
        else if (m_call == Call::List)
            logVoteInfo(QStringLiteral("HttpVote::resolveVoteListJson Error,json解析失败,"));
        return;
    }
    // Handles every status except 200. Create, Info, SendResult and Remove have a separate text
    // for STATUS_DEGRADED; List and Status use one text for all statuses, with the number
    // appended.
    switch (m_call) {
    case Call::Create:
        logVoteInfo(degraded ? QStringLiteral("HttpVote::slot_createVoteFinished ERROR,服务降级,http返回码为") + number
                             : QStringLiteral("HttpVote::slot_createVoteFinished ERROR,发布投票提交投票信息到服务端,http返回码为")
                                   + number);
        break;
    case Call::List:
        logVoteInfo(QStringLiteral("HttpVote::slot_getVoteListFinished ERROR,投票列表获取失败,statusCode=") + number);
        break;
    case Call::Info:
        logVoteInfo(degraded ? QStringLiteral("HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败 服务降级,statusCode=")
                                   + number
                             : QStringLiteral("HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败,statusCode=") + number);
        break;
    case Call::Status:
        logVoteInfo(QStringLiteral("HttpVote::slot_getVoteStatusFinished ERROR,获取当前投票有效性状态,http返回码为") + number);
        break;
    case Call::SendResult:
        logVoteInfo(degraded ? QStringLiteral("HttpVote::slot_sendVoteResultFinished ERROR,发送投票结果到服务器失败,服务降级，http返回码为")
                                   + number
                             : QStringLiteral("HttpVote::slot_sendVoteResultFinished ERROR,发送投票结果到服务器失败，http返回码为")
                                   + number);
        break;
    case Call::Remove:
        logVoteInfo(degraded ? QStringLiteral("HttpVote::slot_removeVoteFinished ERROR,服务降级，http返回码为") + number
                             : QStringLiteral("HttpVote::slot_removeVoteFinished ERROR,删除投票失败，http返回码为") + number);
        break;
    // A failed voter query is not logged; its signal is the only report.
    case Call::User:
    case Call::None:
        break;
    }
}
