#pragma once

#include "include/cef_browser.h"

#include <QObject>
#include <QRect>
#include <QUrl>

#include <functional>

class CefBrowserImpl;
class QWidget;

// What the engine does for one browser, on the GUI thread. The page reports back through
// its CefBrowserImpl's event functions.
class CefPage : public QObject
{
public:
    enum class Edit { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

    // The page keeps its browser alive: events may still arrive while it is being dropped.
    explicit CefPage(CefBrowserImpl* browser);

    virtual CefWindowHandle nativeWindow() = 0;
    // The widget that shows the page, when it has one.
    virtual QWidget* widget() { return nullptr; }
    // Places the page's window under the native window `parent` (0: a top-level window).
    virtual void attach(CefWindowHandle parent, const QRect& bounds) = 0;
    // The parent is going away: the page's window must not go down with it.
    virtual void detach() = 0;
    virtual void setGeometry(const QRect& rect) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void loadHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload(bool ignoreCache) = 0;
    virtual void stop() = 0;
    virtual void edit(Edit action) = 0;
    virtual void source(bool textOnly, std::function<void(const QString&)> done) = 0;
    virtual void runJavaScript(const QString& code, const QUrl& scriptUrl, int startLine) = 0;
    virtual void sendProcessMessage(CefRefPtr<CefProcessMessage> message) = 0;
    // A script the render side runs in one frame of the page.
    virtual void runFrameScript(int64 frameId, const QString& code, const QUrl& scriptUrl, int startLine);
    // The render side calls a function the page handed to it (a query's callback).
    virtual void callPageFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments);
    // The render side will call that function no more.
    virtual void releasePageFunction(int64 frameId, int functionId);
    // A message for the render side that the page's engine takes itself (the answer to a query
    // it sent): true when it took it.
    virtual bool takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message);
    // Runs the page's unload handlers; the page calls closeAccepted() when it may close.
    virtual void requestClose() = 0;
    virtual void setZoomLevel(double level) = 0;
    virtual void setFocus(bool focus) = 0;
    virtual void moveOrResizeStarted() {}

protected:
    CefBrowserImpl* browser_;

private:
    CefRefPtr<CefBrowser> keepAlive_;
};
