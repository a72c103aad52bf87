#pragma once

#include "http/CHttpPlainRequest.h"

// The company name behind an enterprise invite code.
class HttpGetCompanyInfoByInviteCode : public CHttpPlainRequest
{
    Q_OBJECT

public:
    explicit HttpGetCompanyInfoByInviteCode(QObject* parent = nullptr);

    void getCompanyInfoByInviteCode(const QString& inviteCode);

signals:
    // bSuccess: an answer was read; iCode 0 valid, 2 wrong, 3 expired.
    void signal_OnRequestFinish(bool bSuccess, int iCode, QString strCompanyName);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
