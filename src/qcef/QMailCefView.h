#pragma once

#include "qcef/QCefView.h"

// The view of the mail pages: their six calls become signals, scripts and data events go
// to the pages, and the base's notifications pass on.
class QMailCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QMailCefView(QWidget* parent = nullptr);
    QMailCefView(bool copyLoginCookies, QWidget* parent);
    QMailCefView(bool copyLoginCookies, const QString& url, QWidget* parent);
    ~QMailCefView() override;

    void runJsProc(const QString& script);
    void setMailShareJid(const QString& mailNotifyUserIds, const QString& groupId);
    // Sends a random colour under "colorChange", which no page bridge accepts.
    void changeColor();

signals:
    void loadStart();
    void loadFinished(bool ok);
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_mailShare(int nMaxCount);
    void signal_onLineDocShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_retImage(const QString& data);
    void signal_roamingRecordSelect();
    void signal_getLoginUID();
    void signal_notifyBrowserPopup(const QString& target_url);

protected slots:
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl) override;
    void onQCefUrlRequest(const QString& url) override;
    void onQCefQueryRequest(const QCefQuery& query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString& target_url) override;
};
