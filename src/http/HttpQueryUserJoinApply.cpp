/*
 * Posts a mobile number as a form and reports the service code with the company name and
 * administrator of the first listed application. A nonzero code still counts as an answer; if no
 * code can be read, readAnswer returns false and emits nothing.
 */
#include "http/HttpQueryUserJoinApply.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpQueryUserJoinApply::HttpQueryUserJoinApply(QObject* parent)
    : CHttpPlainRequest(10000, parent)
{
    qRegisterMetaType<QueryUserJoinApplyResult>("QueryUserJoinApplyResult");
}

void HttpQueryUserJoinApply::queryUserJoinApply(QString mobile)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), mobile);
    postForm(CUrlConfig::queryUserJoinApplyUrl(), items);
}

bool HttpQueryUserJoinApply::readAnswer(const Json::Value& root)
{
    int code = 0;
    if (!readCode(root, &code))
        return false;
    QueryUserJoinApplyResult result;
    const Json::Value& list = ServiceJson::array(ServiceJson::object(root, "data"), "dataList");
    // A list without applications is no failure: the signal still reports true, with both names
    // left empty.
    if (!list.empty()) {
        const Json::Value& first = list[0];
        result.companyName = ServiceJson::text(first, "companyName");
        result.companyAdmin = ServiceJson::text(first, "companyAdmin");
    }
    emit signal_OnRequestFinish(true, code, result);
    return true;
}

void HttpQueryUserJoinApply::reportFailure(int)
{
    emit signal_OnRequestFinish(false, 0, QueryUserJoinApplyResult());
}
