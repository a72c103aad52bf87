#pragma once

#include "http/CHttpPlainRequest.h"

#include <QMetaType>
#include <QString>

struct RegisterAccountParam
{
    QString mobile;
    QString userName;
    QString encryptPassword; // RSA cipher text, percent-encoded or not
    QString operationCode;
    QString companyName;
    QString deviceNo;
    QString deviceDesc;
};

struct RegisterAccountResult
{
    QString account;
    QString companyCode;
    QString employeeCode;
};
Q_DECLARE_METATYPE(RegisterAccountResult)

// Creates a personal account for a mobile number, authorised by the operation code of a
// checked SMS code.
class HttpRegisterAccount : public CHttpPlainRequest
{
    Q_OBJECT

public:
    // iCode of a call that ended before a service code was read.
    static constexpr int CALL_FAILED = 2;

    explicit HttpRegisterAccount(QObject* parent = nullptr);

    void registerAccount(const RegisterAccountParam& param);

    // The "code" and "data" of an answer in the form of the account services; false
    // without an integer "code".
    static bool readAccountAnswer(const Json::Value& root, int* code, QString* account,
                                  QString* companyCode, QString* employeeCode);

signals:
    // iCode: the service code (0 registered, 1 operation expired), or CALL_FAILED.
    void signal_OnRequestFinish(int iCode, RegisterAccountResult result);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
