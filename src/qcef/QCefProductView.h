#pragma once

#include <QString>
#include <QVariantList>

class QCefQuery;
class QCefView;

// What the product views (chat, favourites, mail, generic) do alike.
namespace QCefProductView {

// A load ended well: the page's own status, or 0 for pages that carry none.
bool loadSucceeded(int httpStatusCode);

// The debug-only URL box is gone; the address still reaches the debug log.
void logUrlRequest(const QString& url);

// Every query succeeds at once with its own text upper-cased, error 0.
void answerQuery(QCefView& view, const QCefQuery& query);

// Sends the script to every frame whose bridge takes the module. Whether a frame took it
// is not reported.
void runScript(QCefView& view, const char* eventName, const QString& module, const QString& script);

// A page call's arguments, read by position; a position past the end reads as empty
// text, 0 or false, so a short list never reads past its end.
class PageArguments
{
public:
    explicit PageArguments(const QVariantList& arguments) : m_arguments(arguments) {}

    int count() const { return m_arguments.size(); }
    QString text(int position) const { return at(position).toString(); }
    int number(int position) const { return at(position).toInt(); }
    bool flag(int position) const { return at(position).toBool(); }

private:
    QVariant at(int position) const { return m_arguments.value(position); }

    const QVariantList& m_arguments;
};

} // namespace QCefProductView

// What every product view defines alike: the constructors, each passing its arguments to
// the base's of the same form, and the base notifications passed on as the view's signals.
#define VEMBRO_PRODUCT_VIEW_COMMON(View) VEMBRO_PRODUCT_VIEW_COMMON_IN(View, Shared)
// The same, for a view whose pages run in a render process of the given kind.
#define VEMBRO_PRODUCT_VIEW_COMMON_IN(View, process)                                                      \
    View::View(QWidget* parent) : QCefView(parent, RenderProcess::process) {}                             \
    View::View(bool copyLoginCookies, QWidget* parent)                                                    \
        : QCefView(copyLoginCookies, parent, RenderProcess::process)                                      \
    {                                                                                                     \
    }                                                                                                     \
    View::View(bool copyLoginCookies, const QString& url, QWidget* parent)                                \
        : QCefView(copyLoginCookies, url, parent, RenderProcess::process)                                 \
    {                                                                                                     \
    }                                                                                                     \
    View::~View() = default;                                                                              \
    void View::onLoadStart() { emit loadStart(); }                                                        \
    void View::onLoadEnd(int httpStatusCode)                                                              \
    {                                                                                                     \
        emit loadFinished(QCefProductView::loadSucceeded(httpStatusCode));                                \
    }                                                                                                     \
    void View::onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl)              \
    {                                                                                                     \
        emit loadError(errorCode, errorMsg, failedUrl);                                                   \
    }                                                                                                     \
    void View::onQCefUrlRequest(const QString& url) { QCefProductView::logUrlRequest(url); }              \
    void View::onQCefQueryRequest(const QCefQuery& query) { QCefProductView::answerQuery(*this, query); } \
    void View::onNotifyBrowserLifeSpan(bool bResult) { emit notifyBrowserLifeSpan(bResult); }             \
    void View::onNotifyBrowserPopup(const QString& target_url) { emit signal_notifyBrowserPopup(target_url); }
