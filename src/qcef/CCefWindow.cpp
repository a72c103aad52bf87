/*
 * Hosts the browser's native child window, fits it on expose and resize, and keeps a set of the
 * windows still alive. The constructor adds the window and the destructor removes it first, both
 * under the mutex that relay holds while it emits. Destruction therefore waits for a running
 * relay, and a later relay finds the window gone.
 */
#include "qcef/CCefWindow.h"

#include "browser/CefNativeWindow.h"
#include "qcef/CCefManager.h"

#include <QDebug>
#include <QResizeEvent>
#include <QSet>

namespace {

// A window 30 high is a collapsed title strip; the browser keeps its size meanwhile.
constexpr int kCollapsedHeight = 30;

// Windows that may still receive relayed signals; a window leaves it first in its destructor.
QSet<CCefWindow*>& liveWindows()
{
    static QSet<CCefWindow*> windows;
    return windows;
}

} // namespace

// Not recursive: a slot that runs directly inside a relay must not relay again, nor create or
// destroy a CCefWindow, or the thread waits for itself.
QMutex& CCefWindow::relayMutex()
{
    static QMutex mutex;
    return mutex;
}

bool CCefWindow::isAlive(CCefWindow* window)
{
    return liveWindows().contains(window);
}

CCefWindow::CCefWindow(QWindow* parent) : QWindow(parent)
{
    setWidth(365);
    setHeight(510);
    setFlags(Qt::FramelessWindowHint);
    {
        QMutexLocker lock(&relayMutex());
        liveWindows().insert(this);
    }
    CCefManager::instance()->initializeCef();
}

CCefWindow::~CCefWindow()
{
    {
        QMutexLocker lock(&relayMutex());
        liveWindows().remove(this);
    }
    qDebug() << "~CCefWindow()1";
    qDebug() << "~CCefWindow()";
    destroy();
    hwndCefBrowser_ = 0;
    CCefManager::instance()->deinitializeCef();
}

void CCefWindow::fitBrowserWindow()
{
    // A handle of 0 is looked up again on each call, because the browser may create its window
    // later than this one; once found it is kept.
    if (!hwndCefBrowser_)
        hwndCefBrowser_ = CefNativeWindow::findChildWindow(winId(), "CefBrowserWindow");
    qDebug() << "width()" << width() << "height()" << height();
    if (height() != kCollapsedHeight && hwndCefBrowser_)
        CefNativeWindow::moveWindow(hwndCefBrowser_, 0, 0, width(), height(), true);
}

void CCefWindow::exposeEvent(QExposeEvent* event)
{
    fitBrowserWindow();
    QWindow::exposeEvent(event);
}

void CCefWindow::resizeEvent(QResizeEvent* event)
{
    qDebug() << "QResizeEvent width()" << event->size().width() << "height()" << event->size().height();
    if (event->size().height() == kCollapsedHeight)
        return;
    fitBrowserWindow();
    QWindow::resizeEvent(event);
}
