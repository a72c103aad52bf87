/*
 * Posts a mobile number as a form and turns the answer into one card per entry of the answer's
 * dataList. The number is kept in m_strMobile from the call on, because both the result and the
 * failure signal hand it back. storeResult stands apart from that path: it is static, and the
 * receiver of the signal calls it.
 */
#include "http/HttpGetVcardByMobile.h"

#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpGetVcardByMobile::HttpGetVcardByMobile(QObject* parent)
    : CHttpPlainRequest(10000, parent)
{
    // A queued connection copies its arguments by type name, so the list type has to be registered
    // under the name the signal uses.
    qRegisterMetaType<QList<MULTIPLEVCARD>>("QList<MULTIPLEVCARD>");
}

int HttpGetVcardByMobile::getVcardByMobile(const QString& mobile)
{
    m_strMobile = mobile;
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), mobile);
    postForm(CUrlConfig::getVCardsByMobileUrl(), items);
    return 0;
}

void HttpGetVcardByMobile::storeResult(bool bSuccess, const QList<MULTIPLEVCARD>& resultList)
{
    if (bSuccess)
        CommonFun::setMultipleVcardList(resultList);
}

void HttpGetVcardByMobile::slot_OnRequestTimeOut()
{
    slot_ReplyTimeOut();
}

bool HttpGetVcardByMobile::readAnswer(const Json::Value& root)
{
    int code = 0;
    if (!readCode(root, &code))
        return false;
    QList<MULTIPLEVCARD> list;
    AnswerCut cut("HttpGetVcardByMobile::readAnswer");
    for (const Json::Value& entry :
         cut.first(ServiceJson::array(ServiceJson::object(root, "data"), "dataList"), OutsideBounds::kCompaniesPerMobile)) {
        MULTIPLEVCARD card;
        card.companyName = ServiceJson::text(entry, "companyName");
        card.companyCode = ServiceJson::text(entry, "companyCode");
        card.employeeCode = ServiceJson::text(entry, "employeeCode");
        card.userId = ServiceJson::text(entry, "userId");
        card.status = ServiceJson::text(entry, "status");
        card.activated = ServiceJson::toBool(entry, "activated");
        // The number comes from the request, not from the entry.
        card.mobile = m_strMobile;
        list << card;
    }
    // A non-zero service code also goes out with true, so a receiver that cares about refusals has
    // to look at iCode.
    emit signal_OnRequestFinish(true, code, list, m_strMobile);
    return true;
}

void HttpGetVcardByMobile::reportFailure(int)
{
    emit signal_OnRequestFinish(false, 0, QList<MULTIPLEVCARD>(), m_strMobile);
}
