/*
 * Posts an invite code and an encrypted password, and reports the service code with the user id
 * found in the answer. An answer whose code can be read goes out with true even when the service
 * refused.
 */
#include "http/HttpJoinCompany.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpJoinCompany::HttpJoinCompany(QObject* parent)
    : CHttpPlainRequest(10000, parent)
{
}

void HttpJoinCompany::joinCompany(const QString& inviteCode, const QString& encryptPassword)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("inviteCode"), inviteCode);
    // The text may arrive percent-encoded already, and encoding it again would turn %2B into
    // %252B.
    items.addEncodedItem(QStringLiteral("encryptPassword"), encryptPassword);
    postForm(CUrlConfig::joinCompanyUrl(), items);
}

bool HttpJoinCompany::readAnswer(const Json::Value& root)
{
    int code = 0;
    if (!readCode(root, &code))
        return false;
    AnswerCut cut("HttpJoinCompany::readAnswer");
    emit signal_OnRequestFinish(true, code,
                                cut.text(ServiceJson::object(root, "data"), "userId", OutsideBounds::kServiceNameChars));
    return true;
}

void HttpJoinCompany::reportFailure(int)
{
    emit signal_OnRequestFinish(false, 0, QString());
}
