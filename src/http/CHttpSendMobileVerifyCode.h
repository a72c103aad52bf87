#pragma once

#include "http/CHttpErrCodeRequest.h"

// Asks the passport server to send an SMS code to a mobile number, plainly or after an
// image captcha ("ByImg"). One call per object; it releases itself after the result.
class CHttpSendMobileVerifyCode : public CHttpErrCodeRequest
{
    Q_OBJECT

public:
    explicit CHttpSendMobileVerifyCode(QObject* parent = nullptr);

    // uuid and verifyCode (the captcha's id and token) are sent only with type "ByImg"
    // and when both are set.
    void requestMobileVerifyCode(QString mobile, QString sceneId, QString type, QString uuid, QString verifyCode);

signals:
    // strErrorCode "1001": sent; "01001" the day's maximum; "-4" a captcha is needed;
    // "-1" a wrong number; empty when no answer was read. iRestNum: codes still allowed.
    void signal_RequestMobileVerifyCodeFinish(bool bSuccess, QString strErrorCode, qint64 iRestNum);
    // The same for a call of type "ByImg".
    void signal_RequestMobileVerifyCodeByImgFinish(bool bSuccess, QString strErrorCode, qint64 iRestNum);

protected:
    void reportResult(bool bSuccess, const QString& errCode, const Json::Value& root) override;

private:
    QString m_strType;
};
