/*
 * Posts a mobile number and scene id as a form and reports the outcome through one of two signals.
 * requestMobileVerifyCode() stores the type, which reportResult() reads when the answer comes, so
 * both must belong to the same call.
 */
#include "http/CHttpSendMobileVerifyCode.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

namespace {

const QString BY_IMAGE = QStringLiteral("ByImg");

} // namespace

CHttpSendMobileVerifyCode::CHttpSendMobileVerifyCode(QObject* parent)
    : CHttpErrCodeRequest(CUrlConfig::sendMobileVerifyCodeUrl(), parent)
{
}

void CHttpSendMobileVerifyCode::requestMobileVerifyCode(QString mobile, QString sceneId, QString type,
                                                        QString uuid, QString verifyCode)
{
    m_strType = type;
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), mobile);
    // An incomplete captcha pair is left out whole; the request still goes out without it.
    if (type == BY_IMAGE && !uuid.isEmpty() && !verifyCode.isEmpty()) {
        items.addQueryItem(QStringLiteral("verifyCodeTypeNew"), QStringLiteral("true"));
        items.addQueryItem(QStringLiteral("uuid"), uuid);
        items.addQueryItem(QStringLiteral("verifyCode"), verifyCode);
    }
    items.addQueryItem(QStringLiteral("sceneId"), sceneId);
    postForm(items);
}

void CHttpSendMobileVerifyCode::reportResult(bool bSuccess, const QString& errCode, const Json::Value& root)
{
    // toLongLong() yields 0 when the text is empty or not a number.
    const qint64 restNum = ServiceJson::text(root, "restNum").toLongLong();
    if (m_strType == BY_IMAGE)
        emit signal_RequestMobileVerifyCodeByImgFinish(bSuccess, errCode, restNum);
    else
        emit signal_RequestMobileVerifyCodeFinish(bSuccess, errCode, restNum);
}
