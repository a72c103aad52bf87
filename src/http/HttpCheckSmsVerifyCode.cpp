/*
 * Posts an SMS code together with its mobile number and scene id, and reports the outcome through
 * one signal. An answer with a readable code arrives as iCode 0, whatever that code says;
 * reportFailure covers the rest.
 */
#include "http/HttpCheckSmsVerifyCode.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpCheckSmsVerifyCode::HttpCheckSmsVerifyCode(QObject* parent)
    : CHttpPlainRequest(0, parent)
{
    qRegisterMetaType<CheckSmsVerifyCodeResult>("CheckSmsVerifyCodeResult");
}

void HttpCheckSmsVerifyCode::checkSmsVerifyCode(const CheckSmsVerifyCodeParam& param)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), param.mobile);
    items.addQueryItem(QStringLiteral("verifyCode"), param.verifyCode);
    items.addQueryItem(QStringLiteral("sceneId"), param.sceneId);
    postForm(CUrlConfig::checkSmsVerifyCodeUrl(), items);
}

bool HttpCheckSmsVerifyCode::readAnswer(const Json::Value& root)
{
    CheckSmsVerifyCodeResult result;
    if (!readCode(root, &result.code))
        return false;
    result.operationCode = ServiceJson::text(root, "operationCode");
    emit signal_OnRequestFinish(0, result);
    return true;
}

void HttpCheckSmsVerifyCode::reportFailure(int networkError)
{
    // iCode 0 is kept for answers that were read, so a failure without a network error goes out as
    // UNREADABLE_ANSWER.
    emit signal_OnRequestFinish(networkError != 0 ? networkError : UNREADABLE_ANSWER, CheckSmsVerifyCodeResult());
}
