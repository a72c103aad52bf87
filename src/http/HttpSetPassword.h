#pragma once

#include "http/CHttpPlainRequest.h"

#include <QMetaType>
#include <QString>

struct SetPasswordParam
{
    QString mobile;
    QString userId;
    QString companyCode;
    QString encryptPassword; // RSA cipher text, percent-encoded or not
    QString verifyCode;
    QString operationCode;
    QString deviceNo;
    QString deviceDesc;
};

struct SetPasswordResult
{
    QString account;
    QString companyCode;
    QString employeeCode;
};
Q_DECLARE_METATYPE(SetPasswordResult)

// Sets the login password of the user's account in the company being switched to,
// authorised by the operation code of a checked SMS code.
class HttpSetPassword : public CHttpPlainRequest
{
    Q_OBJECT

public:
    // iCode of a call that ended before a service code was read.
    static constexpr int CALL_FAILED = 2;

    explicit HttpSetPassword(QObject* parent = nullptr);

    void setPassword(const SetPasswordParam& param);

signals:
    // iCode: 0 set, 1 not set, other (CALL_FAILED included) a failure.
    void signal_OnRequestFinish(int iCode, SetPasswordResult result);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
