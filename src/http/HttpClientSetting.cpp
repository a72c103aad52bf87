/*
 * Runs one settings call per object: a public method records its operation and posts a form, and
 * the reply is then read and reported according to that operation. readAnswer turns a good answer
 * into the success signal, and reportFailure sends the same signal with false. The session id and
 * value of a mark are kept from the call, because the signals hand them back and the answer is not
 * read for them.
 */
#include "http/HttpClientSetting.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpClientSetting::HttpClientSetting(QObject* parent)
    : CHttpRequest(QStringLiteral("message"),
                   QStringLiteral("Usersessionsettinginterface(maskdoesnotpromptforsomesessions)"), parent)
{
}

void HttpClientSetting::checkNetworkLimit()
{
    m_operation = NetworkCheck;
    postForm(QUrl(CUrlConfig::getNetworkInfoUrl()), FormFields());
}

void HttpClientSetting::getClientSetting(const QString& strUrl, const QString& strPassword, const QString& strUser)
{
    // The account would only have gone into an Authorization header that is never sent.
    Q_UNUSED(strPassword);
    Q_UNUSED(strUser);
    m_operation = ClientSettings;
    const QUrl url(strUrl);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Queued, so that the failure signal comes only after this method has returned, and is
        // dropped if the object dies first. No request was started whose end could release the
        // object, so the lambda does that itself.
        QMetaObject::invokeMethod(this, [this] {
            reportFailure(0);
            deleteLater();
        }, Qt::QueuedConnection);
        return;
    }
    postForm(url, FormFields{{QStringLiteral("client"), QStringLiteral("1")}});
}

void HttpClientSetting::setSessionMsgConfig(const QString& strSessionId, bool bNotHint)
{
    setSessionConfig(MessageConfig, strSessionId, QStringLiteral("nothint"), bNotHint);
}

void HttpClientSetting::setSessionTopConfig(const QString& strSessionId, bool bTop)
{
    setSessionConfig(TopConfig, strSessionId, QStringLiteral("top"), bTop);
}

void HttpClientSetting::setSessionConfig(Operation operation, const QString& strSessionId, const QString& name,
                                         bool bValue)
{
    m_operation = operation;
    m_bSettingValue = bValue;
    m_strSessionId = strSessionId;
    postForm(QUrl(CUrlConfig::setSettingUrl()),
             FormFields{{QStringLiteral("sessionId"), strSessionId},
                        {name, bValue ? QStringLiteral("true") : QStringLiteral("false")}});
}

CHttpRequest::Answer HttpClientSetting::readAnswer(const Json::Value& root)
{
    // Tested first because the settings list judges its code through acceptServiceCode, not by the
    // text comparison below.
    if (m_operation == ClientSettings)
        return readClientSettings(root);
    // The code as text: 0 and "0" both mean success.
    m_strCode = ServiceJson::text(root, "code");
    // m_strCode is already stored here, so a refused session mark reports the service's code; when
    // no answer was read it stays empty.
    if (m_strCode != QLatin1String("0")) {
        setResultCode(m_strCode);
        return Answer::Failure;
    }
    if (m_operation == NetworkCheck) {
        const Json::Value& data = ServiceJson::member(root, "data");
        if (!data.isNull() && !data.isObject())
            return Answer::Failure;
        emit signal_checkNetworkLimitedDone(true, ServiceJson::toBool(data, "networkLimit"));
        return Answer::Success;
    }
    emitSessionConfig(true);
    return Answer::Success;
}

CHttpRequest::Answer HttpClientSetting::readClientSettings(const Json::Value& root)
{
    Answer refusal = Answer::Failure;
    if (!acceptServiceCode(root, &refusal))
        return refusal;
    const Json::Value& data = ServiceJson::member(root, "data");
    if (!data.isNull() && !data.isArray())
        return Answer::Failure;
    AnswerCut cut("HttpClientSetting::getClientSetting");
    QStringList settings;
    for (const Json::Value& item : cut.first(data, OutsideBounds::kServiceListElements)) {
        const Json::Value& id = ServiceJson::member(item, "settingId");
        // One bad id fails the whole list. The signal goes out only after the loop, so the
        // receiver never gets a list with the bad entry silently left out. Numbers 5 and 7 become
        // "5" and "7"; an id sent as text is refused.
        if (!id.isInt64())
            return Answer::Failure;
        settings << QString::number(id.asInt64());
    }
    emit signal_getClientSettingDone(true, settings);
    return Answer::Success;
}

void HttpClientSetting::emitSessionConfig(bool bSuccess)
{
    if (m_operation == MessageConfig)
        emit signal_setSessionMsgConfigDone(bSuccess, m_strCode, m_strSessionId, m_bSettingValue);
    else
        emit signal_setSessionTopConfigDone(bSuccess, m_strCode, m_strSessionId, m_bSettingValue);
}

// The status is ignored, since none of these signals has a place for it.
void HttpClientSetting::reportFailure(int)
{
    switch (m_operation) {
    case NetworkCheck:
        emit signal_checkNetworkLimitedDone(false, false);
        break;
    case ClientSettings:
        emit signal_getClientSettingDone(false, QStringList());
        break;
    case MessageConfig:
    case TopConfig:
        emitSessionConfig(false);
        break;
    case None:
        break;
    }
}
