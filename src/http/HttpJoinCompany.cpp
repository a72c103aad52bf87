#include "http/HttpJoinCompany.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpJoinCompany::HttpJoinCompany(QObject* parent)
    : CHttpPlainRequest(10000, parent)
{
}

void HttpJoinCompany::joinCompany(const QString& inviteCode, const QString& encryptPassword)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("inviteCode"), inviteCode);
    items.addEncodedItem(QStringLiteral("encryptPassword"), encryptPassword);
    postForm(CUrlConfig::joinCompanyUrl(), items);
}

bool HttpJoinCompany::readAnswer(const Json::Value& root)
{
    int code = 0;
    if (!readCode(root, &code))
        return false;
    emit signal_OnRequestFinish(true, code, ServiceJson::text(ServiceJson::object(root, "data"), "userId"));
    return true;
}

void HttpJoinCompany::reportFailure(int)
{
    emit signal_OnRequestFinish(false, 0, QString());
}
