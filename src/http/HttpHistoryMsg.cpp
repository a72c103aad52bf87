/*
 * Runs one operation on a session's stored messages: reading history, deleting, or checking
 * whether sent messages arrived. The public call records the operation and whatever its signal
 * must hand back, then posts a form. The answer handlers have no other way to know what was asked,
 * so each of them switches on m_operateType, and the members must be set before the post. Since
 * those members hold a single call, a second call on the same object would overwrite what the
 * first still needs for its report.
 */
#include "http/HttpHistoryMsg.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

const QString MODULE = QStringLiteral("message");
const QString ACTIVITY = QStringLiteral("Historymessageinterface");

} // namespace

HttpHistoryMsg::HttpHistoryMsg(QObject* parent)
    : CHttpRequest(MODULE, ACTIVITY, parent)
{
    setTimeout(REQUEST_TIMEOUT_MS);
}

// Asks for the messages of the given ranges. strFromClass is not sent; it only comes back with the
// signal, on success and on failure alike.
void HttpHistoryMsg::getServerMessage(const QString& strSessionId, const QList<SeqRange>& seqRangeList,
                                      const QString& strFromClass)
{
    m_operateType = GetServerMessage;
    m_strSessionId = strSessionId;
    m_strFromClass = strFromClass;
    // One message per sequence number asked; a reversed range asks for none, and no range at
    // all leaves the count to the service.
    m_nAsked = seqRangeList.isEmpty() ? OutsideBounds::kUnrangedServerMessages : 0;
    // The ranges 5 to 9 and 20 to 20 give 5 and then 5 + 1 = 6. The cap is applied after each
    // range, so the sum never stays above MaxNumberListSize. Overlapping ranges are counted twice,
    // which only makes the bound looser.
    for (const SeqRange& range : seqRangeList)
        if (!range.isInvalid())
            m_nAsked = qMin<qint64>(m_nAsked + range.end() - range.start() + 1, SeqRange::MaxNumberListSize);
    FormFields body;
    body.addQueryItem(QStringLiteral("sessionId"), strSessionId);
    body.addQueryItem(QStringLiteral("seqRegion"), seqRangeListToString(seqRangeList));
    // This sets only how many sends there may be; isRepeatable decides by status whether a failed
    // one is repeated.
    setMaxAttempts(HISTORY_MAX_SENDS);
    postForm(QUrl(CUrlConfig::searchByIdUrl()), body);
}

void HttpHistoryMsg::deleteMessageBySequence(const QString& strSessionId, const QString& strStartSeq,
                                             const QString& strEndSeq)
{
    FormFields fields;
    fields.addQueryItem(QStringLiteral("startSeq"), strStartSeq);
    fields.addQueryItem(QStringLiteral("endSeq"), strEndSeq);
    deleteMessages(DeleteBySequence, CUrlConfig::messageDeleteUrl(), strSessionId, fields);
}

void HttpHistoryMsg::deleteMessageBySequenceList(const QString& strSessionId, const QStringList& seqList)
{
    FormFields fields;
    // The numbers travel as one field: 3, 7 and 9 become "3,7,9".
    fields.addQueryItem(QStringLiteral("seqList"), seqList.join(QLatin1Char(',')));
    deleteMessages(DeleteBySequenceList, CUrlConfig::deleteBySeqListUrl(), strSessionId, fields);
}

void HttpHistoryMsg::deleteMessageByTime(const QString& strSessionId, const QString& strStartTime,
                                         const QString& strEndTime)
{
    FormFields fields;
    fields.addQueryItem(QStringLiteral("startTime"), strStartTime);
    fields.addQueryItem(QStringLiteral("endTime"), strEndTime);
    deleteMessages(DeleteByTime, CUrlConfig::deleteByTimeUrl(), strSessionId, fields);
}

// Common end of the three deletions. The body is the session id, then the caller's own fields in
// their order, then opResource. The operation stored here later picks the log text and the signal,
// so a new kind of deletion also needs its case in readAnswer, reportDeletion, deletionLogText and
// reportFailure.
void HttpHistoryMsg::deleteMessages(Operation operation, const QString& url, const QString& strSessionId,
                                    const FormFields& fields)
{
    m_operateType = operation;
    m_strSessionId = strSessionId;
    FormFields body;
    body.addQueryItem(QStringLiteral("sessionId"), strSessionId);
    for (const auto& item : fields.queryItems())
        body.addQueryItem(item.first, item.second);
    body.addQueryItem(QStringLiteral("opResource"), QStringLiteral("pc"));
    // A deletion waits as long as the transport does.
    setTimeout(0);
    postForm(QUrl(url), body);
}

void HttpHistoryMsg::getNotReceiptMessageSendResult(const MessageData& messageData)
{
    m_operateType = MessageStatus;
    // The whole message is kept although only its msgId is sent, because the signal returns it for
    // the receiver to mark.
    m_messageData = messageData;
    FormFields body;
    body.addQueryItem(QStringLiteral("msgId"), messageData.msgId);
    postForm(QUrl(CUrlConfig::checkStatusUrl()), body);
}

void HttpHistoryMsg::getNotReceiptMsgListSendResult(const QString& strSessionId, const QStringList& msgIdList)
{
    m_operateType = MessageListStatus;
    m_strSessionId = strSessionId;
    // The ids are kept to filter the answer. The set drops duplicates, while the request below
    // carries the list as it was given.
    m_askedIds = QSet<QString>(msgIdList.cbegin(), msgIdList.cend());
    FormFields body;
    body.addQueryItem(QStringLiteral("msgIds"), msgIdList.join(QLatin1Char(',')));
    postForm(QUrl(CUrlConfig::checkMessageStatusListUrl()), body);
}

bool HttpHistoryMsg::parseAnswer(const QString& text, Json::Value* root)
{
    // The history answer is a bare array of messages with no service code around it, so it needs
    // its own root type; the other operations keep the parsing of the base class.
    if (m_operateType != GetServerMessage)
        return CHttpRequest::parseAnswer(text, root);
    if (takeAnswerRoot(Json::arrayValue, root))
        return true;
    IMLOG_INFO << QStringLiteral("getServerMessage Error,json解析失败,sessionId=") + m_strSessionId << "\n";
    return false;
}

bool HttpHistoryMsg::isRepeatable(int status) const
{
    // A page is asked again after a failed status; not after the own time-out or while the
    // service runs degraded.
    if (m_operateType != GetServerMessage || status == OWN_TIMEOUT || status == 999)
        return false;
    IMLOG_INFO << QStringLiteral("getServerMessage ERRORcode:%1 sessionId=%2").arg(status).arg(m_strSessionId)
               << "\n";
    return true;
}

// Sends the parsed answer to the reader of the current operation. A branch that returns Success
// has emitted its signal already; one that returns Failure has emitted nothing and leaves the
// signal to reportFailure, so that the caller is not told twice.
CHttpRequest::Answer HttpHistoryMsg::readAnswer(const Json::Value& root)
{
    switch (m_operateType) {
    case GetServerMessage:
        return readServerMessages(root);
    case DeleteBySequence:
    case DeleteBySequenceList:
    case DeleteByTime: {
        qint64 code = -1;
        // An unreadable code and a refusal are handled alike: the code's text is recorded and the
        // deletion counts as failed.
        if (!ServiceJson::serviceCode(root, &code) || code != 0) {
            setResultCode(ServiceJson::text(root, "code"));
            return Answer::Failure;
        }
        reportDeletion(true);
        return Answer::Success;
    }
    case MessageStatus: {
        qint64 code = -1;
        if (!ServiceJson::serviceCode(root, &code) || code != 0) {
            setResultCode(ServiceJson::text(root, "code"));
            return Answer::Failure;
        }
        // The flag asks whether the message must be marked as not sent, so a confirmed message
        // gives false here and a failure gives true.
        emit signal_getNotReceiptMessageSendResultFinished(false, m_messageData);
        return Answer::Success;
    }
    case MessageListStatus:
        return readMessageListStatus(root);
    default:
        // Reached when no operation was set. There is no signal to choose, and reportFailure stays
        // silent in its default case too.
        return Answer::QuietFailure;
    }
}

CHttpRequest::Answer HttpHistoryMsg::readServerMessages(const Json::Value& root)
{
    AnswerCut cut("HttpHistoryMsg::getServerMessage");
    QList<ServerMessageData> messages;
    for (const Json::Value& item : cut.first(root, m_nAsked)) {
        // A malformed entry costs only itself; the rest of the page is still delivered.
        if (!item.isObject())
            continue;
        ServerMessageData message;
        parseServerMessageJson(message, item, cut);
        if (!message.sessionId.isEmpty())
            messages << message;
    }
    // The call counts as successful even if no entry was kept, so true with an empty list is a
    // valid result.
    emit signal_getServerMessageFinished(true, m_strSessionId, m_strFromClass, messages);
    return Answer::Success;
}

// Builds the map from message id to status. All checks come before the signal, so the receiver
// gets either a fully read answer or, through reportFailure, false with an empty map.
CHttpRequest::Answer HttpHistoryMsg::readMessageListStatus(const Json::Value& root)
{
    qint64 code = -1;
    if (!ServiceJson::serviceCode(root, &code) || code != 0) {
        setResultCode(ServiceJson::text(root, "code"));
        IMLOG_INFO << QStringLiteral("resolveGetMsgListJson Error,json解析失败,sessionId=%1nCode%2")
                          .arg(m_strSessionId, ServiceJson::text(root, "code"))
                   << "\n";
        return Answer::Failure;
    }
    const Json::Value& data = ServiceJson::member(root, "data");
    // A null data is accepted and leads to success with an empty map; an object, a string or a
    // number in its place fails the call.
    if (!data.isNull() && !data.isArray())
        return Answer::Failure;
    // Only the messages asked about are kept; an answer may repeat one, the later entry
    // standing.
    AnswerCut cut("HttpHistoryMsg::getNotReceiptMsgListSendResult");
    QMap<QString, bool> statusMap;
    for (const Json::Value& item : cut.first(data, OutsideBounds::kServiceListElements)) {
        const Json::Value& status = ServiceJson::member(item, "status");
        // This check comes before the id is looked at, so a single entry without a boolean status
        // fails the whole answer, even if nobody asked for that message.
        if (!status.isBool())
            return Answer::Failure;
        const QString id = ServiceJson::text(item, "msgId");
        // Asked for a and b, an answer of a true, c true, a false leaves only a with false. An id
        // the service passes over, here b, is absent from the map rather than false.
        if (m_askedIds.contains(id))
            statusMap.insert(id, status.asBool());
    }
    emit signal_getNotReceiptMsgListSendResultFinished(true, m_strSessionId, statusMap);
    return Answer::Success;
}

// Start of the log line for a failed deletion; reportFailure appends the status. The default
// stands for DeleteByTime, as only the deletion cases call this.
QString HttpHistoryMsg::deletionLogText() const
{
    switch (m_operateType) {
    case DeleteBySequence:
        return QStringLiteral("slot_deleteMessageBySequencFinished ERROR,根据sequence删除历史消息失败，http返回码为");
    case DeleteBySequenceList:
        return QStringLiteral("slot_deleteMessageBySequenceListFinished ERROR,根据seq列表删除历史消息失败，http返回码为");
    default:
        return QStringLiteral("slot_deleteMessageByTimeFinished ERROR,根据time删除历史消息失败，http返回码为");
    }
}

// Used by both outcomes, readAnswer with true and reportFailure with false, so each deletion has
// one place that maps it to its signal.
void HttpHistoryMsg::reportDeletion(bool bSuccess)
{
    switch (m_operateType) {
    case DeleteBySequence:
        emit signal_deleteMessageBySequenceFinished(bSuccess, m_strSessionId);
        break;
    case DeleteBySequenceList:
        emit signal_deleteMessageBySequenceListFinished(bSuccess, m_strSessionId);
        break;
    case DeleteByTime:
        emit signal_deleteMessageByTimeFinished(bSuccess, m_strSessionId);
        break;
    default:
        break;
    }
}

// Gives each operation its failure signal with the values kept from the call, so the receiver can
// tell which request failed.
void HttpHistoryMsg::reportFailure(int status)
{
    switch (m_operateType) {
    case GetServerMessage:
        // Status 0 only adds a log line; the signal below goes out for every status.
        if (status == 0)
            IMLOG_INFO << QStringLiteral("slot_getServerMessageTimeOut(),请求消息超时,sessionid is=") + m_strSessionId
                       << "\n";
        emit signal_getServerMessageFinished(false, m_strSessionId, m_strFromClass, QList<ServerMessageData>());
        break;
    case DeleteBySequence:
    case DeleteBySequenceList:
    case DeleteByTime:
        IMLOG_INFO << deletionLogText() + QString::number(status) << "\n";
        reportDeletion(false);
        break;
    case MessageStatus:
        IMLOG_INFO << QStringLiteral("slot_getNotReceiptMessageSendResultFinished ERROR,获取消息是否发送到服务端失败，http返回码为")
                          + QString::number(status)
                   << "\n";
        // Any failure counts as not confirmed, a refusal by the service as well as a broken
        // connection, so the message gets marked as not sent in both cases.
        emit signal_getNotReceiptMessageSendResultFinished(true, m_messageData);
        break;
    case MessageListStatus: {
        IMLOG_INFO << QStringLiteral("slot_getNotReceiptMsgListSendResultFinished ERROR,获取消息是否发送到服务端失败，http返回码为")
                          + QString::number(status)
                   << "\n";
        emit signal_getNotReceiptMsgListSendResultFinished(false, m_strSessionId, QMap<QString, bool>());
        break;
    }
    default:
        break;
    }
}
