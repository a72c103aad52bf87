/*
 * Stands in for an engine page by writing down what the browser asks of it, so that tests can read
 * the calls back. Each page enters itself in a map by its browser's id, where forBrowser finds it.
 * Answers that an engine would give later, the document's source and the accepted close, are
 * queued to the event loop and are dropped if the page goes first.
 */
#include "browser/CefScriptedPage.h"
#include "browser/CefRenderProcess.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefPageFactory.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Made-up window ids, far from any the window system hands out.
CefWindowHandle nextWindow = 0x7e000000;

QHash<int, CefScriptedPage*>& pages()
{
    static QHash<int, CefScriptedPage*> map;
    return map;
}

} // namespace

CefScriptedPage::CefScriptedPage(CefBrowserImpl* browser) : CefPage(browser), window_(++nextWindow)
{
    pages().insert(browser->GetIdentifier(), this);
}

CefScriptedPage::~CefScriptedPage()
{
    // Asks the browser for its id, so the browser must outlive its page.
    pages().remove(browser_->GetIdentifier());
}

CefScriptedPage* CefScriptedPage::forBrowser(int browserId)
{
    return pages().value(browserId);
}

void CefScriptedPage::attach(CefWindowHandle parent, const QRect& bounds)
{
    parent_ = parent;
    // The starting bounds are the first entry of geometries, ahead of any setGeometry.
    geometries_ << bounds;
}

void CefScriptedPage::setGeometry(const QRect& rect)
{
    geometries_ << rect;
}

void CefScriptedPage::load(const QUrl& url)
{
    record(QStringLiteral("load ") + url.toString());
}

void CefScriptedPage::loadHtml(const QString& html, const QUrl& baseUrl)
{
    // Only the markup changes: source(true) goes on delivering the old text until setDocument sets
    // both.
    html_ = html;
    record(QStringLiteral("loadHtml ") + baseUrl.toString());
}

void CefScriptedPage::edit(Edit action)
{
    // Indexed by the enum's value, so the names must keep its order and a new action needs a name
    // here.
    static const char* const names[] = {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "SelectAll"};
    record(QStringLiteral("edit ") + QLatin1String(names[static_cast<int>(action)]));
}

void CefScriptedPage::source(bool textOnly, std::function<void(const QString&)> done)
{
    record(textOnly ? QStringLiteral("text") : QStringLiteral("source"));
    // Taken at the time of the request: a setDocument before the queued answer does not change it.
    const QString value = textOnly ? text_ : html_;
    // The engine answers later, never inside the request.
    QMetaObject::invokeMethod(this, [done, value]() { done(value); }, Qt::QueuedConnection);
}

void CefScriptedPage::runJavaScript(const QString& code, const QUrl& scriptUrl, int startLine)
{
    record(QStringLiteral("javascript %1 %2 %3").arg(code, scriptUrl.toString()).arg(startLine));
}

void CefScriptedPage::sendProcessMessage(CefRefPtr<CefProcessMessage> message)
{
    messages_ << message;
    // The message is delivered as well as recorded, so the render side really receives it.
    CefRenderProcess::sendMessage(browser_->GetIdentifier(), browser_->mainFrameId(), message);
}

void CefScriptedPage::runFrameScript(int64 frameId, const QString& code, const QUrl&, int)
{
    record(QStringLiteral("frame script %1 %2").arg(frameId).arg(code));
}

void CefScriptedPage::callPageFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments)
{
    // Only the number of arguments is kept, and a null list counts as 0: "page call 5 2 0".
    record(QStringLiteral("page call %1 %2 %3").arg(frameId).arg(functionId).arg(arguments ? arguments->GetSize() : 0));
}

void CefScriptedPage::requestClose()
{
    record(QStringLiteral("requestClose"));
    // Set before allowClose, which does nothing without a pending request. While the close is held
    // it stays set until the test calls allowClose.
    closeRequested_ = true;
    if (!holdClose_)
        allowClose();
}

void CefScriptedPage::allowClose()
{
    if (!closeRequested_)
        return;
    // Cleared first, so a second call cannot report the same close twice.
    closeRequested_ = false;
    CefBrowserImpl* browser = browser_;
    QMetaObject::invokeMethod(this, [browser]() { browser->closeAccepted(); }, Qt::QueuedConnection);
}

// The document, the parent window and a pending close are left as they are.
void CefScriptedPage::clearRecords()
{
    actions_.clear();
    geometries_.clear();
    messages_.clear();
}

void CefScriptedPage::setDocument(const QString& html, const QString& text)
{
    html_ = html;
    text_ = text;
}

CefPage* createScriptedPage(CefBrowserImpl* browser)
{
    return new CefScriptedPage(browser);
}
