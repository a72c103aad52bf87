#pragma once

#include "browser/CefPage.h"

#include <QList>
#include <QRect>
#include <QStringList>

// A page without the engine, for tests: it records what the runtime asks of it, and a test
// driver provokes the page's events through its browser.
class CefScriptedPage : public CefPage
{
public:
    explicit CefScriptedPage(CefBrowserImpl* browser);
    ~CefScriptedPage() override;

    static CefScriptedPage* forBrowser(int browserId);

    CefWindowHandle nativeWindow() override { return window_; }
    void attach(CefWindowHandle parent, const QRect& bounds) override;
    void detach() override { record(QStringLiteral("detach")); }
    void setGeometry(const QRect& rect) override;
    void load(const QUrl& url) override;
    void loadHtml(const QString& html, const QUrl& baseUrl) override;
    void goBack() override { record(QStringLiteral("back")); }
    void goForward() override { record(QStringLiteral("forward")); }
    void reload(bool ignoreCache) override { record(ignoreCache ? QStringLiteral("reloadIgnoreCache") : QStringLiteral("reload")); }
    void stop() override { record(QStringLiteral("stop")); }
    void edit(Edit action) override;
    void source(bool textOnly, std::function<void(const QString&)> done) override;
    void runJavaScript(const QString& code, const QUrl& scriptUrl, int startLine) override;
    void sendProcessMessage(CefRefPtr<CefProcessMessage> message) override;
    void runFrameScript(int64 frameId, const QString& code, const QUrl& scriptUrl, int startLine) override;
    void callPageFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments) override;
    void requestClose() override;
    void setZoomLevel(double level) override { record(QStringLiteral("zoom %1").arg(level)); }
    void setFocus(bool focus) override { record(focus ? QStringLiteral("focus") : QStringLiteral("blur")); }
    void moveOrResizeStarted() override { record(QStringLiteral("moveOrResizeStarted")); }

    // What the runtime asked of the page, in order ("load <url>", "back", "edit Copy", ...).
    QStringList actions() const { return actions_; }
    QList<QRect> geometries() const { return geometries_; }
    QList<CefRefPtr<CefProcessMessage>> outgoingMessages() const { return messages_; }
    CefWindowHandle parentWindow() const { return parent_; }
    void clearRecords();

    // The document that GetSource and GetText deliver.
    void setDocument(const QString& html, const QString& text);
    // A page whose unload handlers hold the close; release with allowClose().
    void setHoldClose(bool hold) { holdClose_ = hold; }
    void allowClose();

private:
    void record(const QString& action) { actions_ << action; }

    CefWindowHandle window_;
    CefWindowHandle parent_ = 0;
    QStringList actions_;
    QList<QRect> geometries_;
    QList<CefRefPtr<CefProcessMessage>> messages_;
    QString html_;
    QString text_;
    bool holdClose_ = false;
    bool closeRequested_ = false;
};
