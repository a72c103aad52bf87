/*
 * Sends the registration form and reads the account, company code and employee code from the
 * answer. The reading sits in a static helper, readAccountAnswer, which HttpSetPassword uses too.
 * A refusal is delivered as its service code; CALL_FAILED with an empty result is sent by
 * reportFailure alone.
 */
#include "http/HttpRegisterAccount.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpRegisterAccount::HttpRegisterAccount(QObject* parent)
    : CHttpPlainRequest(0, parent)
{
    qRegisterMetaType<RegisterAccountResult>("RegisterAccountResult");
}

void HttpRegisterAccount::registerAccount(const RegisterAccountParam& param)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), param.mobile);
    items.addQueryItem(QStringLiteral("userName"), param.userName);
    // Added as an encoded item because the cipher text may arrive already percent-encoded; the
    // other fields are plain text.
    items.addEncodedItem(QStringLiteral("encryptPassword"), param.encryptPassword);
    items.addQueryItem(QStringLiteral("operationCode"), param.operationCode);
    items.addQueryItem(QStringLiteral("companyName"), param.companyName);
    items.addQueryItem(QStringLiteral("deviceNo"), param.deviceNo);
    items.addQueryItem(QStringLiteral("deviceDesc"), param.deviceDesc);
    postForm(CUrlConfig::registerAccountUrl(), items);
}

bool HttpRegisterAccount::readAccountAnswer(const Json::Value& root, int* code, QString* account,
                                            QString* companyCode, QString* employeeCode)
{
    // The code is read first, so on false the three output strings keep what they held.
    if (!readCode(root, code))
        return false;
    // The data is read whatever the code is, so a refusal fills the outputs from its own "data"
    // too.
    const Json::Value& data = ServiceJson::object(root, "data");
    *account = ServiceJson::text(data, "account");
    *companyCode = ServiceJson::text(data, "companyCode");
    *employeeCode = ServiceJson::text(data, "employeeCode");
    return true;
}

bool HttpRegisterAccount::readAnswer(const Json::Value& root)
{
    int code = 0;
    RegisterAccountResult result;
    if (!readAccountAnswer(root, &code, &result.account, &result.companyCode, &result.employeeCode))
        return false;
    emit signal_OnRequestFinish(code, result);
    return true;
}

void HttpRegisterAccount::reportFailure(int)
{
    emit signal_OnRequestFinish(CALL_FAILED, RegisterAccountResult());
}
