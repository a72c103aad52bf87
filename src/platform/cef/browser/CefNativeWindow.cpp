/*
 * Keeps one process-wide, mutex-guarded list of child windows with their parent and class name.
 * Lookups and moves know only windows registered here, and a move is handed to the browser's page
 * on the GUI thread.
 */
#include "browser/CefNativeWindow.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefRuntime.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QRect>

namespace {

struct Entry
{
    CefWindowHandle parent;
    CefWindowHandle child;
    QByteArray className;
};

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QList<Entry>& entries()
{
    static QList<Entry> list;
    return list;
}

} // namespace

namespace CefNativeWindow {

CefWindowHandle findChildWindow(CefWindowHandle parent, const char* className)
{
    QMutexLocker lock(&mutex());
    for (const Entry& e : entries())
        if (e.parent == parent && e.className == className)
            return e.child;
    return 0;
}

bool moveWindow(CefWindowHandle window, int x, int y, int width, int height, bool)
{
    {
        // The lock ends with this block: on the GUI thread the call below runs at once, and the
        // mutex is not recursive.
        QMutexLocker lock(&mutex());
        bool known = false;
        for (const Entry& e : entries())
            known = known || e.child == window;
        if (!known || !window)
            return false;
    }
    const QRect rect(x, y, width, height);
    // From another thread this is queued, so the browser is looked up again when it runs; true
    // does not mean the window has moved yet.
    QMetaObject::invokeMethod(qApp, [window, rect]() {
        if (CefBrowserImpl* browser = CefRuntime::browserByWindow(window))
            if (browser->page())
                browser->page()->setGeometry(rect);
    }, Qt::AutoConnection);
    return true;
}

void registerChild(CefWindowHandle parent, CefWindowHandle child, const char* className)
{
    if (!child)
        return;
    QMutexLocker lock(&mutex());
    entries().append({parent, child, QByteArray(className)});
}

void unregisterChild(CefWindowHandle child)
{
    QMutexLocker lock(&mutex());
    // Backwards, so a removal never shifts an entry still to be checked; duplicates go too.
    for (int i = entries().size() - 1; i >= 0; --i)
        if (entries()[i].child == child)
            entries().removeAt(i);
}

} // namespace CefNativeWindow
