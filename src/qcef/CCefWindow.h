#pragma once

#include "include/cef_base.h"
#include "qcef/QCefQuery.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariantList>
#include <QWindow>

// The native window that hosts one browser; keeps the browser's own window at its size and
// carries the browser's callbacks to the GUI thread as signals.
class CCefWindow : public QWindow
{
    Q_OBJECT

public:
    explicit CCefWindow(QWindow* parent = nullptr);
    ~CCefWindow() override;

    // Runs `emitter` with the window when it is still alive; the window cannot be destroyed
    // meanwhile. For objects that emit the signals below from the runtime's threads.
    template <class Emitter>
    static bool relay(const QPointer<CCefWindow>& window, Emitter&& emitter)
    {
        QMutexLocker lock(&relayMutex());
        CCefWindow* alive = window.data();
        if (!alive || !isAlive(alive))
            return false;
        emitter(alive);
        return true;
    }

    void fitBrowserWindow();

signals:
    void uploadFile(QStringList fileList);
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void loadStart();
    void loadEnd(int httpStatusCode);
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    void processUrlRequest(const QString& url);
    void processQueryRequest(const QCefQuery& query);
    void invokeMethodNotify(int browserId, int frameId, const QString& method, const QVariantList& arguments);
    void notifyBrowserLifeSpan(bool result);
    void notifyBrowserPopup(QString target_url);
    void toHtmlImg(QString image, QString html);
    void cookieAdded(QString cookie_name, QString cookie_value);
    void linkClicked(QString html);
    void renderProcessTerminated(int);
    void urlChange(QString url_);
    void titleChange(QString title_);
    void loadingProgressChange(int progress);
    void contentsSizeChanged(QSize size);

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QMutex& relayMutex();
    // Under relayMutex.
    static bool isAlive(CCefWindow* window);

    CefWindowHandle hwndCefBrowser_ = 0;
};
