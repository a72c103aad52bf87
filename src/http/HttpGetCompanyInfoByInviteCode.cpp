/*
 * Posts an invite code and reports the service's code with the company name, cut to a length
 * limit.
 */
#include "http/HttpGetCompanyInfoByInviteCode.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpGetCompanyInfoByInviteCode::HttpGetCompanyInfoByInviteCode(QObject* parent)
    : CHttpPlainRequest(10000, parent)
{
}

void HttpGetCompanyInfoByInviteCode::getCompanyInfoByInviteCode(const QString& inviteCode)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("inviteCode"), inviteCode);
    postForm(CUrlConfig::getCompanyInfoByInviteCodeUrl(), items);
}

bool HttpGetCompanyInfoByInviteCode::readAnswer(const Json::Value& root)
{
    int code = 0;
    // Without a readable code nothing is emitted here.
    if (!readCode(root, &code))
        return false;
    AnswerCut cut("HttpGetCompanyInfoByInviteCode::readAnswer");
    // Success means only that a code was read: an expired invite arrives as true with 3, so the
    // receiver must check both.
    emit signal_OnRequestFinish(true, code,
                                cut.text(ServiceJson::object(root, "data"), "companyName", OutsideBounds::kServiceNameChars));
    return true;
}

// The code is 0 here too, the same as for a valid invite, so bSuccess must be tested first.
void HttpGetCompanyInfoByInviteCode::reportFailure(int)
{
    emit signal_OnRequestFinish(false, 0, QString());
}
