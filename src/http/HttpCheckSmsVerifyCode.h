#pragma once

#include "http/CHttpPlainRequest.h"

#include <QMetaType>
#include <QString>

struct CheckSmsVerifyCodeParam
{
    QString mobile;
    QString verifyCode; // as the user typed it
    QString sceneId;
};

struct CheckSmsVerifyCodeResult
{
    qint32 code = 0;
    QString operationCode;
};
Q_DECLARE_METATYPE(CheckSmsVerifyCodeResult)

// Checks an SMS code; a right one yields the operation code that authorises the next step.
class HttpCheckSmsVerifyCode : public CHttpPlainRequest
{
    Q_OBJECT

public:
    explicit HttpCheckSmsVerifyCode(QObject* parent = nullptr);

    void checkSmsVerifyCode(const CheckSmsVerifyCodeParam& param);

signals:
    // iCode 0: an answer was read and result.code is the service code. Otherwise the call
    // failed (the network error number) and result is empty.
    void signal_OnRequestFinish(int iCode, CheckSmsVerifyCodeResult result);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
