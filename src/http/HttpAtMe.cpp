/*
 * Runs one of three calls on @-me messages and reports the outcome by signal. Each public method
 * notes its operation in m_operateType before posting, and readAnswer() and reportFailure() choose
 * by it how to read the answer and which signal to emit. That single field describes one call, so
 * a second one started before the first has ended would have the first answer read as its own.
 */
#include "http/HttpAtMe.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "records/AnswerCut.h"

HttpAtMe::HttpAtMe(QObject* parent)
    : HttpMessageListRequest(QStringLiteral("Atmeinterface"), parent)
{
}

void HttpAtMe::queryAtMeMessageList(qint64 strTime, int nPageSize)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpAtMe::queryAtMeMessageList,strTime:%1 nPageSize:%2")
                       .arg(strTime)
                       .arg(nPageSize)
                << "\n";
    m_operateType = QueryMessageList;
    postPage(CUrlConfig::queryAtMessageUrl(), strTime, nPageSize);
}

void HttpAtMe::deleteAtMeMessage(int strRemoveType, const QString& strRemoveSessionId)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpAtMe::deleteAtMeMessage,strRemoveType:%1").arg(strRemoveType) << "\n";
    // The id is kept because the finished signal carries it, on success and on failure. For the
    // other removal types m_strSessionSeq is left alone, which on a new object means an empty id.
    if (strRemoveType == REMOVE_SESSION_TYPE)
        m_strSessionSeq = strRemoveSessionId;
    m_operateType = DeleteMessage;
    FormFields body;
    body.addQueryItem(QStringLiteral("type"), QString::number(strRemoveType));
    if (strRemoveType == REMOVE_SESSION_TYPE)
        body.addQueryItem(QStringLiteral("sessionId"), strRemoveSessionId);
    postForm(QUrl(CUrlConfig::removeAtMessageUrl()), body);
}

void HttpAtMe::sendAtMeMessageList(const QString& strSessionSeqIds)
{
    IMLOG_DEBUG << QStringLiteral("Entry HttpAtMe::sendAtMeMessageList,strSessionSeqIds:") + strSessionSeqIds << "\n";
    m_strSessionSeqIds = strSessionSeqIds;
    m_operateType = SendReceipt;
    postReceipt(CUrlConfig::atSessionReceiptUrl(), strSessionSeqIds);
}

CHttpRequest::Answer HttpAtMe::readAnswer(const Json::Value& root)
{
    // The service code is read before the switch, so the operations share one verdict and differ
    // only in what they do with it.
    const bool ok = readServiceCode(root);

    switch (m_operateType) {
    case QueryMessageList: {
        QList<ConcernMessageData> messages;
        AnswerCut cut("HttpAtMe::queryAtMeMessageList");
        // A good service code is not enough: a list that cannot be read also counts as a failure,
        // and the success signal is not sent.
        if (!ok || !readConcernMessageList(root, cut, pageSize(), "creator", "timestamp", nullptr, &messages))
            return Answer::Failure;
        emit signal_queryAtMeMessageListFinished(true, messages);
        return Answer::Success;
    }
    case DeleteMessage:
        if (!ok)
            return Answer::Failure;
        emit signal_deleteAtMeMessageFinished(true, m_strSessionSeq);
        return Answer::Success;
    case SendReceipt:
        // No signal is emitted here for a receipt; the base class decides from the verdict alone.
        return receiptAnswer(ok);
    default:
        return Answer::QuietFailure;
    }
}

void HttpAtMe::reportFailure(int status)
{
    IMLOG_DEBUG << QStringLiteral("HttpAtMe failed, operateType = %1 httpStatusCode=%2").arg(m_operateType).arg(status)
                << "\n";
    // The signal takes its list by non-const reference, so a named empty list is needed instead of
    // a temporary.
    QList<ConcernMessageData> noMessages;
    switch (m_operateType) {
    case QueryMessageList:
        emit signal_queryAtMeMessageListFinished(false, noMessages);
        break;
    case DeleteMessage:
        emit signal_deleteAtMeMessageFinished(false, m_strSessionSeq);
        break;
    // A failed receipt ends here with only the log line above, as this class has no signal for it.
    default:
        break;
    }
}
