/*
 * Posts the new password with the codes that authorise it and reports the account data through one
 * signal. The answer is read by HttpRegisterAccount::readAccountAnswer, so a change to that helper
 * changes this call as well.
 */
#include "http/HttpSetPassword.h"

#include "constants/CUrlConfig.h"
#include "http/HttpRegisterAccount.h"

HttpSetPassword::HttpSetPassword(QObject* parent)
    : CHttpPlainRequest(0, parent)
{
    qRegisterMetaType<SetPasswordResult>("SetPasswordResult");
}

void HttpSetPassword::setPassword(const SetPasswordParam& param)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), param.mobile);
    items.addQueryItem(QStringLiteral("userId"), param.userId);
    items.addQueryItem(QStringLiteral("companyCode"), param.companyCode);
    // Added as an encoded item because the cipher text may already be percent-encoded.
    items.addEncodedItem(QStringLiteral("encryptPassword"), param.encryptPassword);
    items.addQueryItem(QStringLiteral("verifyCode"), param.verifyCode);
    items.addQueryItem(QStringLiteral("operationCode"), param.operationCode);
    items.addQueryItem(QStringLiteral("deviceNo"), param.deviceNo);
    items.addQueryItem(QStringLiteral("deviceDesc"), param.deviceDesc);
    postForm(CUrlConfig::setPasswordUrl(), items);
}

bool HttpSetPassword::readAnswer(const Json::Value& root)
{
    int code = 0;
    SetPasswordResult result;
    if (!HttpRegisterAccount::readAccountAnswer(root, &code, &result.account, &result.companyCode,
                                                &result.employeeCode))
        return false;
    // A refusal takes this path too: service code 1 arrives as iCode 1 and the method returns
    // true, since the answer was read.
    emit signal_OnRequestFinish(code, result);
    return true;
}

void HttpSetPassword::reportFailure(int)
{
    emit signal_OnRequestFinish(CALL_FAILED, SetPasswordResult());
}
