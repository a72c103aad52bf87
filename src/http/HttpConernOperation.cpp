/*
 * Carries one call about followed people to the service and its answer back as a signal. A public
 * method records the operation and whatever the signal must hand back, then posts; readAnswer and
 * reportFailure both branch on m_operateType, so it has to be set before the post. readAnswer
 * reads the service code once for all operations, and a Failure it returns has sent no signal,
 * leaving that to reportFailure. The read receipt is the exception: its outcome goes through
 * receiptAnswer, with no signal sent in this code.
 */
#include "http/HttpConernOperation.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpConernOperation::HttpConernOperation(QObject* parent)
    : HttpMessageListRequest(QStringLiteral("Attentioninterface"), parent)
{
}

// The ids are kept because the signal hands them back, on success and on failure alike, and the
// answer is not read for them.
void HttpConernOperation::operateConcernPeople(const QStringList& strJids, int nType)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpConernOperation::operateConcernPeople,strJids:%1 nType:%2")
                       .arg(strJids.join(QLatin1Char(',')))
                       .arg(nType)
                << "\n";
    m_strOperateJids = strJids;
    m_nType = nType;
    m_operateType = OperatePeople;
    FormFields body;
    body.addQueryItem(QStringLiteral("userIds"), strJids.join(QLatin1Char(',')));
    body.addQueryItem(QStringLiteral("type"), QString::number(nType));
    postForm(QUrl(CUrlConfig::attentionPeopleUrl()), body);
}

// The caller's version is sent and also kept: it is what the signal returns when the list is
// unchanged or the call fails.
void HttpConernOperation::queryConcernPeopleList(const QString& strVersion)
{
    IMLOG_DEBUG << "Entry HttpConernOperation::queryConcernPeopleList" << "\n";
    m_strVersion = strVersion;
    m_operateType = QueryPeopleList;
    FormFields body;
    body.addQueryItem(QStringLiteral("version"), strVersion);
    postForm(QUrl(CUrlConfig::queryAttentionPeopleUrl()), body);
}

void HttpConernOperation::queryConcernMessageList(qint64 nPageNo, int nPageSize)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpConernOperation::queryConcernMessageList,nPageNo:%1 nPageSize:%2")
                       .arg(nPageNo)
                       .arg(nPageSize)
                << "\n";
    m_operateType = QueryMessageList;
    postPage(CUrlConfig::queryAttentionMessageUrl(), nPageNo, nPageSize);
}

void HttpConernOperation::deleteConcernMsg(int nType, const QString& strSessionSeqId)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpConernOperation::deleteConcernMsg,strSessionSeqId:%1 nType%2")
                       .arg(strSessionSeqId)
                       .arg(nType)
                << "\n";
    // Only a delete of one message names it. Another type sends no msg field and leaves
    // m_strSessionSeq alone, so on a fresh object the signal carries an empty id even if the
    // caller passed one.
    if (nType == DELETE_ONE_TYPE)
        m_strSessionSeq = strSessionSeqId;
    m_operateType = DeleteMessage;
    FormFields body;
    body.addQueryItem(QStringLiteral("type"), QString::number(nType));
    if (nType == DELETE_ONE_TYPE)
        body.addQueryItem(QStringLiteral("msg"), strSessionSeqId);
    postForm(QUrl(CUrlConfig::deleteAttentionMessageUrl()), body);
}

void HttpConernOperation::queryConcernTopSessions()
{
    IMLOG_DEBUG << "Entry HttpConernOperation::queryConcernTopSessions" << "\n";
    m_operateType = QueryTopSessions;
    postForm(QUrl(CUrlConfig::topSessionsUrl()), FormFields());
}

void HttpConernOperation::sendConcernMessageList(const QString& strSessionSeqIds)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpConernOperation::sendConcernMessageList,strSessionSeqIds:")
                       + strSessionSeqIds
                << "\n";
    m_strSessionSeqIds = strSessionSeqIds;
    m_operateType = SendReceipt;
    postReceipt(CUrlConfig::attentionSessionReceiptUrl(), strSessionSeqIds);
}

CHttpRequest::Answer HttpConernOperation::readAnswer(const Json::Value& root)
{
    qint64 code = -1;
    const bool ok = readServiceCode(root, &code);

    switch (m_operateType) {
    case OperatePeople:
        if (!ok) {
            // Overwritten only when an answer was read and not accepted. A call with type 1 that
            // the service refuses comes back with type 3, while one that got no answer comes back
            // with type 1.
            m_nType = REFUSED_TYPE;
            return Answer::Failure;
        }
        emit signal_operateConcernPeopleFinished(true, m_strOperateJids, m_nType);
        return Answer::Success;
    case QueryPeopleList:
        // Gets the code instead of ok, because UNCHANGED_LIST_CODE is not 0 and yet counts as
        // success here.
        return readPeopleList(root, code);
    case QueryMessageList: {
        QList<ConcernMessageData> messages;
        AnswerCut cut("HttpConernOperation::queryConcernMessageList");
        if (!ok || !readConcernMessageList(root, cut, pageSize(), "userId", "timeStamp", "burnAfterRead", &messages))
            return Answer::Failure;
        emit signal_queryConcernMessageListFinished(true, messages);
        return Answer::Success;
    }
    case DeleteMessage:
        if (!ok)
            return Answer::Failure;
        emit signal_deleteConcernMessageFinished(true, m_strSessionSeq);
        return Answer::Success;
    case QueryTopSessions:
        return ok ? readTopSessions(root) : Answer::Failure;
    case SendReceipt:
        return receiptAnswer(ok);
    default:
        return Answer::QuietFailure;
    }
}

// Code 0 replaces the version and fills the list. Code 10001 skips both, so the signal reports
// success with an empty list and the caller's own version; the receiver must not take that empty
// list for the new state. Another code leaves the version untouched for reportFailure.
CHttpRequest::Answer HttpConernOperation::readPeopleList(const Json::Value& root, qint64 code)
{
    QStringList people;
    if (code == 0) {
        const Json::Value& data = ServiceJson::object(root, "data");
        m_strVersion = QString::number(ServiceJson::toInt64(data, "version"));
        AnswerCut cut("HttpConernOperation::queryConcernPeopleList");
        people = cut.texts(data, "userIdList", OutsideBounds::kConcernPeople);
    } else if (code != UNCHANGED_LIST_CODE) {
        return Answer::Failure;
    }
    emit signal_queryConcernPeopleListFinished(true, people, m_strVersion);
    return Answer::Success;
}

// The two lists are bounded separately, each by kConcernPeople.
CHttpRequest::Answer HttpConernOperation::readTopSessions(const Json::Value& root)
{
    const Json::Value& data = ServiceJson::object(root, "data");
    AnswerCut cut("HttpConernOperation::queryConcernTopSessions");
    emit signal_queryConcernTopSessionsFinished(true, cut.texts(data, "at", OutsideBounds::kConcernPeople),
                                                cut.texts(data, "attention", OutsideBounds::kConcernPeople));
    return Answer::Success;
}

void HttpConernOperation::reportFailure(int status)
{
    IMLOG_DEBUG << QStringLiteral("HttpConernOperation failed, operateType = %1 httpStatusCode=%2")
                       .arg(m_operateType)
                       .arg(status)
                << "\n";
    // Named objects because these signals take non-const references, to which a temporary cannot
    // bind. The top sessions signal takes const references, so temporaries will do there.
    QStringList noPeople;
    QList<ConcernMessageData> noMessages;
    switch (m_operateType) {
    case OperatePeople:
        emit signal_operateConcernPeopleFinished(false, m_strOperateJids, m_nType);
        break;
    case QueryPeopleList:
        emit signal_queryConcernPeopleListFinished(false, noPeople, m_strVersion);
        break;
    case QueryMessageList:
        emit signal_queryConcernMessageListFinished(false, noMessages);
        break;
    case DeleteMessage:
        emit signal_deleteConcernMessageFinished(false, m_strSessionSeq);
        break;
    case QueryTopSessions:
        emit signal_queryConcernTopSessionsFinished(false, QStringList(), QStringList());
        break;
    // A receipt ends here without a signal, as does an object on which no call was made.
    default:
        break;
    }
}
