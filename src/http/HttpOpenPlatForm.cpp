/*
 * Sends two kinds of form post, a status query for a list of ids and a decision on one id, and
 * turns the service's answer into signals. Each public call stores its kind in m_funType and its
 * arguments in members before posting; readAnswer and reportFailure later pick their signal by
 * that kind and echo those arguments. An object therefore carries one call at a time: a second
 * call begun too early would overwrite what the first one reports.
 */
#include "http/HttpOpenPlatForm.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

const int STATUS_QUERY = 0;
const int DECISION = 1;

} // namespace

HttpOpenPlatForm::HttpOpenPlatForm(QObject* parent)
    : CHttpRequest(QStringLiteral("sysMsg"), QStringLiteral("Systemmessagerelatedinterface"), parent)
{
    setMaxAttempts(SENDS);
    // The own timer decides when a send is given up and repeated.
    m_httpSession.setTimeout(2 * DEFAULT_TIMEOUT_MS);
    addRawHeader("User-Agent", "PcClient");
}

bool HttpOpenPlatForm::isRepeatable(int status) const
{
    // Only silence is asked again; an answer, even a failed one, is final.
    return status == OWN_TIMEOUT;
}

void HttpOpenPlatForm::getRequestStatus(const QStringList& requestIdList, const QString& strType)
{
    m_funType = STATUS_QUERY;
    m_requestIdList = requestIdList;
    m_strType = strType;
    // The ids travel as one comma-joined field, such as "12,15"; readAnswer walks the same list
    // again from m_requestIdList.
    post(CUrlConfig::querySysMsgStatusUrl(),
         FormFields{{QStringLiteral("requestIdList"), requestIdList.join(QLatin1Char(','))}});
}

void HttpOpenPlatForm::agrOrCancelRequest(const QString& strRequestId, const QString& strSeqId,
                                          const QString& strType, const QString& strStatus)
{
    m_funType = DECISION;
    m_strRequestId = strRequestId;
    m_strSeqId = strSeqId;
    m_strType = strType;
    m_strStatus = strStatus;
    post(CUrlConfig::comfirmApplyUrl(), FormFields{{QStringLiteral("reqId"), strRequestId},
                                                   {QStringLiteral("seqId"), strSeqId},
                                                   {QStringLiteral("status"), strStatus}});
}

void HttpOpenPlatForm::post(const QString& url, const FormFields& body)
{
    postForm(QUrl(url), body, QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
}

CHttpRequest::Answer HttpOpenPlatForm::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code)) {
        CLogManger::instance()->writeLog(5, QStringLiteral("HttpOpenPlatForm"), QStringLiteral("JsonString prase error!"));
        return Answer::QuietFailure;
    }
    if (m_funType == STATUS_QUERY) {
        if (code != 0) {
            setResultCode(QString::number(code));
            return Answer::Failure;
        }
        // Null data is let through to the lookups; an array, a string or a number is refused
        // before them.
        const Json::Value& data = ServiceJson::member(root, "data");
        if (!data.isNull() && !data.isObject())
            return Answer::QuietFailure;
        // Only the ids asked are looked up; whatever else the answer holds is never read.
        AnswerCut cut("HttpOpenPlatForm::getRequestStatus");
        cut.keep(data.size(), m_requestIdList.size());
        QMap<QString, int> statuses;
        for (const QString& id : qAsConst(m_requestIdList)) {
            // An id without a status is left out of the map: with 7, 8 and 9 asked and 8 missing,
            // the receiver gets two entries. One status that is no integer refuses the whole
            // answer, and nothing has been emitted by then.
            const Json::Value& status = ServiceJson::member(data, id.toUtf8().constData());
            if (status.isNull())
                continue;
            if (!status.isInt())
                return Answer::QuietFailure;
            statuses.insert(id, status.asInt());
        }
        emit signal_getAuthRequestStatus(true, statuses);
        return Answer::Success;
    }
    // Codes 4 and 5 emit two signals, the status "2" first and then the failed operation; a code
    // not listed emits none. The result is Success in each case, so a service refusal is told by
    // these signals alone.
    switch (code) {
    case 0:
        emit signal_updateAuthRequestStatus(true, m_strRequestId, m_strStatus);
        break;
    case 1:
        emit signal_regetAuthRequestStatus(QStringList{m_strRequestId}, m_strType);
        break;
    case 2:
        emit signal_updateAuthRequestStatus(true, m_strRequestId, QStringLiteral("3"));
        break;
    case 3:
        emit signal_operateFailed(m_strRequestId);
        break;
    case 4:
    case 5:
        emit signal_updateAuthRequestStatus(true, m_strRequestId, QStringLiteral("2"));
        emit signal_operateFailed(m_strRequestId);
        break;
    default:
        break;
    }
    return Answer::Success;
}

void HttpOpenPlatForm::reportFailure(int)
{
    // A decision that timed out names no status, because whether the service took it is unknown;
    // other failures report "2" with false.
    if (m_funType == STATUS_QUERY)
        emit signal_getAuthRequestStatus(false, QMap<QString, int>());
    else if (endedByTimeout())
        emit signal_operateFailed(m_strRequestId);
    else
        emit signal_updateAuthRequestStatus(false, m_strRequestId, QStringLiteral("2"));
}
