/*
 * Declares a widget that hosts one browser at a time, with commands for the program, signals for
 * outside listeners and virtual slots for subclasses. What the page does arrives in the protected
 * slots; some of them store the value or emit the matching signal. The private object behind d_
 * holds the current browser's window and client and is replaced as a whole when another browser is
 * created.
 */
#pragma once

#include "include/cef_client.h"
#include "qcef/QCefEvent.h"
#include "qcef/QCefQuery.h"

#include <QIcon>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

#include <memory>

class QCefViewBrowserHandler;
class QCefViewPrivate;

// A widget that shows one browser. Plugins create and derive from it; subclasses override
// the protected slots to take the page's notifications, calls and queries.
class QCefView : public QWidget
{
    Q_OBJECT

public:
    // Back to Reload act on the browser, Cut to SelectAll on its main frame. Values run from 0, so
    // WebActionCount is 10. A new action goes before it and needs a case in triggerPageAction,
    // which ignores values it does not list.
    enum WebAction {
        NoWebAction = -1,
        Back,
        Forward,
        Stop,
        Reload,
        Cut,
        Copy,
        Paste,
        Undo,
        Redo,
        SelectAll,
        WebActionCount
    };
    Q_ENUM(WebAction)

    explicit QCefView(QWidget* parent = nullptr);
    QCefView(bool copyLoginCookies, QWidget* parent);
    QCefView(bool copyLoginCookies, QString url, QWidget* parent = nullptr);
    ~QCefView() override;

    // Replaces the browser, so the old page's history goes too; navigateToUrl keeps the browser
    // and moves it to another page.
    void loadUrl(bool copyLoginCookies, QString url);
    void navigateToUrl(const QString& url);
    void navigateToString(const QString& content, const QString& url);
    bool browserCanGoBack();
    bool browserCanGoForward();
    void browserGoBack();
    void browserGoForward();
    bool browserIsLoading();
    void browserReload();
    void browserStopLoad();
    QString title() const;
    QString url() const;
    QIcon icon() const;
    bool isbrowserStartInit() const;
    unsigned int getCefWinId() const;
    void triggerPageAction(QCefView::WebAction action);
    void VisitAllCookies();
    void toHtmlImg(const QString& image);
    bool triggerEvent(int frameId, const QString& name, const QCefEvent& event);
    bool broadcastEvent(const QString& name, const QCefEvent& event);
    bool responseQCefQuery(const QCefQuery& query);
    void setContextMenuHandler(CefContextMenuHandler* handler);
    void setDialogHandler(CefDialogHandler* handler);
    void setDisplayHandler(CefDisplayHandler* handler);
    void setDownloadHandler(CefDownloadHandler* handler);
    void setJSDialogHandler(CefJSDialogHandler* handler);
    void setKeyboardHandler(CefKeyboardHandler* handler);

    // The file dialog's name filters for the types a page accepts.
    static QStringList fileNameFilters(const QStringList& acceptTypes);

signals:
    void linkClicked(const QUrl& url);
    void renderProcessTerminated(int status);
    void loadingProgress(int progress);
    void cookieAdded(const QString& cookie_name, const QString& cookie_value);
    void titleChange(const QString& title_);
    void urlChange(const QString& url_);
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);

protected slots:
    // createBrowser connects these by member pointer, so an override is reached through virtual
    // dispatch. A subclass that connects its override again would have it called twice.
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    virtual void onLoadStart();
    virtual void onUpLoadfile(QStringList accept_filters);
    virtual void onLoadEnd(int httpStatusCode);
    virtual void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    virtual void onQCefUrlRequest(const QString& url);
    virtual void onQCefQueryRequest(const QCefQuery& query);
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString& method, const QVariantList& arguments);
    virtual void onNotifyBrowserLifeSpan(bool bResult);
    virtual void onNotifyBrowserPopup(const QString& target_url);
    virtual void showHtmlImg(const QString& image, const QString& content);
    // Not virtual, like the slot_ functions below: each emits a public signal, so a subclass
    // listens to that signal instead.
    void openlinkClicked(const QString& link_url);
    void slot_renderProcessTerminated(int status);
    void slot_urlChange(const QString& title);
    void slot_titleChange(const QString& title);
    void slot_loadingProgressChange(int progess);
    void slot_cookieAdded(const QString& cookie_name, const QString& cookie_value);
    virtual void contentsSizeChanged(QSize size);

protected:
    // Whether the view's pages share the program's render process with its other views, or have
    // one that no other page shares (a page that hangs elsewhere never holds them).
    enum class RenderProcess { Shared, Apart };
    // For subclasses that choose their render process. The public constructors pass Shared or
    // leave the default.
    QCefView(QWidget* parent, RenderProcess process);
    QCefView(bool copyLoginCookies, QWidget* parent, RenderProcess process);
    QCefView(bool copyLoginCookies, QString url, QWidget* parent, RenderProcess process);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createBrowser(bool copyLoginCookies, const QString& url);
    QCefViewBrowserHandler* browserHandler() const;
    CefRefPtr<CefBrowser> browser() const;

    // The last title reported. It survives a change of browser until the new page reports its own.
    QString title_;
    QString url_;
    // Null until a browser has first been requested successfully. The type is incomplete here, so
    // the destructor has to be defined where QCefViewPrivate is complete.
    std::unique_ptr<QCefViewPrivate> d_;
    // A child of this widget and the owner of the current CCefWindow, so deleting it deletes that
    // window.
    QWidget* container_ = nullptr;
    // Constant because createBrowser reads it for each browser the view makes, so loadUrl cannot
    // change the choice.
    const RenderProcess process_ = RenderProcess::Shared;
};
