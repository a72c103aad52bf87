#pragma once

#include "http/BusinessErrorRecord.h"
#include "http/CHttpErrCodeRequest.h"

// Registers a new company. One call per object; it releases itself after the result.
class CHttpCompanyRegister : public CHttpErrCodeRequest
{
    Q_OBJECT

public:
    explicit CHttpCompanyRegister(QObject* parent = nullptr);

    // encryptPassword: the bare RSA cipher text. scale, location and industry are sent
    // only when set.
    void companyRegister(QString companyName, QString companyCode, QString encryptPassword, QString scale,
                         QString location, QString industry);

signals:
    // strErrorCode "1001": registered; "-4" wrong password; "-5" the password must be reset;
    // empty when no answer was read.
    void signal_RegisterCompanyFinish(bool bSuccess, QString strErrorCode);

protected:
    void reportResult(bool bSuccess, const QString& errCode, const Json::Value& root) override;

private:
    BusinessErrorRecord m_errorRecord;
};
