/*
 * Turns two calls of the captcha page into Qt signals and sends scripts the other way, as an event
 * for the CaptchaPlatform module. Load results, URL requests and queries go through helpers shared
 * with the other product views, so a load status is judged by the same rule here as there.
 */
#include "qcef/QCaptchaPlatformCefView.h"

#include "qcef/QCefProductView.h"

QCaptchaPlatformCefView::QCaptchaPlatformCefView(QWidget* parent) : QCefView(parent) {}

QCaptchaPlatformCefView::QCaptchaPlatformCefView(bool copyLoginCookies, QWidget* parent)
    : QCefView(copyLoginCookies, parent)
{
}

QCaptchaPlatformCefView::QCaptchaPlatformCefView(bool copyLoginCookies, const QString& url, QWidget* parent)
    : QCefView(copyLoginCookies, url, parent)
{
}

QCaptchaPlatformCefView::~QCaptchaPlatformCefView() = default;

void QCaptchaPlatformCefView::runJsProc(const QString& script)
{
    QCefProductView::runScript(*this, "CaptchaPlatformEvent", QStringLiteral("CaptchaPlatform"), script);
}

// This view has no signal for the start of a load, so the notification ends here.
void QCaptchaPlatformCefView::onLoadStart() {}

void QCaptchaPlatformCefView::onLoadEnd(int httpStatusCode)
{
    emit loadFinished(QCefProductView::loadSucceeded(httpStatusCode));
}

void QCaptchaPlatformCefView::onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

void QCaptchaPlatformCefView::onQCefUrlRequest(const QString& url)
{
    QCefProductView::logUrlRequest(url);
}

void QCaptchaPlatformCefView::onQCefQueryRequest(const QCefQuery& query)
{
    QCefProductView::answerQuery(*this, query);
}

void QCaptchaPlatformCefView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList& arguments)
{
    if (method == QLatin1String("slot_setToken")) {
        // A token call with no value, or with two, emits nothing, and the cancel branch is not
        // tried for it.
        if (arguments.size() == 1)
            emit signal_setToken(arguments.first().toString());
    } else if (method == QLatin1String("slot_cancelToken")) {
        emit signal_cancelToken();
    }
}
