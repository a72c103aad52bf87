/*
 * Declares a web view with one way out for a token and another for a cancellation, both fed by
 * onInvokeMethodNotify. The protected slots override the base view's notifications and pass load
 * results on as signals. runJsProc works in the opposite direction, from the program to the page.
 */
#pragma once

#include "qcef/QCefView.h"

// The view of the service's captcha page: the page's token or cancellation become signals,
// and scripts go to the page.
class QCaptchaPlatformCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QCaptchaPlatformCefView(QWidget* parent = nullptr);
    QCaptchaPlatformCefView(bool copyLoginCookies, QWidget* parent);
    QCaptchaPlatformCefView(bool copyLoginCookies, const QString& url, QWidget* parent);
    ~QCaptchaPlatformCefView() override;

    void runJsProc(const QString& script);

signals:
    void loadFinished(bool ok);
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    // Emitted only when the page's call carries exactly one value.
    void signal_setToken(const QString& strToken);
    void signal_cancelToken();

protected slots:
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl) override;
    void onQCefUrlRequest(const QString& url) override;
    void onQCefQueryRequest(const QCefQuery& query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;
};
