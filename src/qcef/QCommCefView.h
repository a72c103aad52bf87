#pragma once

#include "qcef/QCefView.h"

// The general-purpose browser view: load and life-span notifications as simple signals,
// and scripts run in its page.
class QCommCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QCommCefView(QWidget* parent = nullptr);
    QCommCefView(bool copyLoginCookies, QWidget* parent);
    QCommCefView(bool copyLoginCookies, const QString& url, QWidget* parent);
    ~QCommCefView() override;

    // Sent under the module "CommonJs", which no page bridge accepts: as things stand the
    // script runs in no page.
    void runJsProc(const QString& js);

signals:
    void loadStart();
    void loadFinished(bool ok);
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    void notifyBrowserLifeSpan(bool result);
    // Nothing in this class emits it.
    void signal_mailShare(int nMaxCount);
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
