#pragma once

#include "http/CHttpPlainRequest.h"

// Joins the company of an invite code with the user's password.
class HttpJoinCompany : public CHttpPlainRequest
{
    Q_OBJECT

public:
    explicit HttpJoinCompany(QObject* parent = nullptr);

    // encryptPassword: RSA cipher text, percent-encoded or not.
    void joinCompany(const QString& inviteCode, const QString& encryptPassword);

signals:
    // bSuccess: an answer was read; iCode 0 joined (strUserId the id in that company),
    // 2 wrong code, 3 expired code, 4 already a member, 5 operation expired.
    void signal_OnRequestFinish(bool bSuccess, int iCode, QString strUserId);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
