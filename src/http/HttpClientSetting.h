#pragma once

#include "http/CHttpRequest.h"

#include <QString>
#include <QStringList>

// The user's client settings: whether the network is limited, the list of client setting
// ids, and the two per-session marks (no prompts, "nothint"; pinned, "top"). One operation
// per object.
class HttpClientSetting : public CHttpRequest
{
    Q_OBJECT

public:
    explicit HttpClientSetting(QObject* parent = nullptr);

    void checkNetworkLimit();
    // strUrl must be https; the account is not sent (the login cookie identifies the user).
    void getClientSetting(const QString& strUrl, const QString& strPassword, const QString& strUser);
    void setSessionMsgConfig(const QString& strSessionId, bool bNotHint);
    void setSessionTopConfig(const QString& strSessionId, bool bTop);

signals:
    void signal_checkNetworkLimitedDone(bool bSuccess, bool bIsLimited);
    void signal_getClientSettingDone(bool bSuccess, QStringList listSettings);
    void signal_setSessionMsgConfigDone(bool bSuccess, QString strErrCode, QString strSessionId, bool bType);
    void signal_setSessionTopConfigDone(bool bSuccess, QString strErrorCode, QString strSessionId, bool bType);
    void signal_getFileTransferMaxSize(bool bSuccess, qlonglong iFileSize);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum Operation { None, NetworkCheck, ClientSettings, MessageConfig, TopConfig };

    void setSessionConfig(Operation operation, const QString& strSessionId, const QString& name, bool bValue);
    Answer readClientSettings(const Json::Value& root);
    void emitSessionConfig(bool bSuccess);

    Operation m_operation = None;
    bool m_bSettingValue = false;
    QString m_strSessionId;
    QString m_strCode;
};
