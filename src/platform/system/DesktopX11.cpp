/*
 * Answers two questions about the desktop, how long the user has been idle and whether the active
 * window is full screen, by asking the X server. Both functions first check that Qt runs on X,
 * then lock the shared session and open it if needed. The session resolves the Xlib functions by
 * name and keeps one display connection apart from Qt's. Its mutex covers the connection and the
 * swap of the error handler, so hold it around open(), property() and calls through the function
 * pointers.
 */
#include "platform/system/DesktopX11.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

// Xlib's macros (None, Bool, Status...) clash with Qt's names: its headers come last.
#if __has_include(<X11/Xlib.h>) \
    && __has_include(<X11/extensions/scrnsaver.h>)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#define DESKTOPX11_HEADERS 1
#endif

namespace DesktopX11 {

#ifdef DESKTOPX11_HEADERS

namespace {

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// One connection for the process, opened on first use and closed at exit.
struct X11Session
{
    // The number is the library's major version, so the loader looks for libX11.so.6 and needs no
    // unversioned development link.
    QLibrary x11Library{QStringLiteral("X11"), 6};
    QLibrary xssLibrary{QStringLiteral("Xss"), 1};
    // The pointer types come from the headers through decltype, which does not make the program
    // link against the libraries.
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) freeData = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XScreenSaverQueryExtension) queryScreenSaver = nullptr;
    decltype(&XScreenSaverAllocInfo) allocScreenSaverInfo = nullptr;
    decltype(&XScreenSaverQueryInfo) queryScreenSaverInfo = nullptr;
    Display* display = nullptr;
    bool tried = false;
    bool hasScreenSaver = false;
    QMutex mutex;

    ~X11Session()
    {
        if (display && closeDisplay)
            closeDisplay(display);
    }

    template <typename F>
    static bool resolve(QLibrary& library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(library.resolve(name));
        return function != nullptr;
    }

    // Under the mutex. False when there is no usable X display.
    bool open()
    {
        // A failure is remembered as well: after one failed attempt, later calls return false
        // without trying again.
        if (tried)
            return display != nullptr;
        tried = true;
        if (!resolve(x11Library, "XOpenDisplay", openDisplay)
            || !resolve(x11Library, "XCloseDisplay", closeDisplay)
            || !resolve(x11Library, "XDefaultRootWindow", defaultRootWindow)
            || !resolve(x11Library, "XInternAtom", internAtom)
            || !resolve(x11Library, "XGetWindowProperty", getWindowProperty)
            || !resolve(x11Library, "XFree", freeData)
            || !resolve(x11Library, "XSetErrorHandler", setErrorHandler))
            return false;
        display = openDisplay(nullptr);
        if (!display)
            return false;
        int eventBase = 0;
        int errorBase = 0;
        // The extension is optional. Without it only the idle time is unknown, and the full screen
        // check still works.
        hasScreenSaver = resolve(xssLibrary, "XScreenSaverQueryExtension", queryScreenSaver)
            && resolve(xssLibrary, "XScreenSaverAllocInfo", allocScreenSaverInfo)
            && resolve(xssLibrary, "XScreenSaverQueryInfo", queryScreenSaverInfo)
            && queryScreenSaver(display, &eventBase, &errorBase);
        return true;
    }

    // Up to maxItems 32-bit items of a window property, whatever type the setter gave it.
    QVector<unsigned long> property(Window window, const char* name, long maxItems)
    {
        QVector<unsigned long> items;
        // True asks for an existing atom only. None means no client has ever used the name on this
        // server, so no window can have the property.
        const Atom atom = internAtom(display, name, True);
        if (atom == None)
            return items;
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The window may be gone by now: Xlib's default handler would end the process.
        const XErrorHandler previous = setErrorHandler(ignoreXError);
        // The call waits for the server's reply, so an error for a vanished window arrives while
        // ignoreXError is still installed.
        const int status = getWindowProperty(display, window, atom, 0, maxItems, False, AnyPropertyType,
                                             &actualType, &actualFormat, &count, &remaining, &data);
        setErrorHandler(previous);
        if (status == Success && data && actualType != None && actualFormat == 32) {
            // Format 32 items are stored as longs on the client side.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            // On a 64-bit system each item takes eight bytes here, so two items fill 16; stepping
            // by 32 bits would misread them.
            for (unsigned long i = 0; i < count; ++i)
                items.append(values[i]);
        }
        if (data)
            freeData(data);
        return items;
    }
};

X11Session& session()
{
    static X11Session instance;
    return instance;
}

// Only when the program's own windows are on X; elsewhere the answers mean nothing.
bool onX11()
{
    // The cast also fails when there is no application object or only a console one, so the
    // platform name is not asked for then.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

qint64 idleMilliseconds()
{
    if (!onX11())
        return -1;
    X11Session& s = session();
    QMutexLocker locker(&s.mutex);
    if (!s.open() || !s.hasScreenSaver)
        return -1;
    XScreenSaverInfo* info = s.allocScreenSaverInfo();
    if (!info)
        return -1;
    qint64 idle = -1;
    if (s.queryScreenSaverInfo(s.display, s.defaultRootWindow(s.display), info))
        idle = static_cast<qint64>(info->idle);
    s.freeData(info);
    return idle;
}

SystemProbe::Answer fullScreenAppRunning()
{
    if (!onX11())
        return SystemProbe::Answer::Unknown;
    X11Session& s = session();
    QMutexLocker locker(&s.mutex);
    if (!s.open())
        return SystemProbe::Answer::Unknown;
    const Window root = s.defaultRootWindow(s.display);
    // Without a window manager that names the active window it cannot be told.
    const QVector<unsigned long> active = s.property(root, "_NET_ACTIVE_WINDOW", 1);
    // A missing property means unknown, while a present one holding 0 means that no window is
    // active, hence No.
    if (active.isEmpty())
        return SystemProbe::Answer::Unknown;
    if (active.first() == 0)
        return SystemProbe::Answer::No;
    const Atom fullScreen = s.internAtom(s.display, "_NET_WM_STATE_FULLSCREEN", True);
    if (fullScreen == None)
        return SystemProbe::Answer::No;
    // A window can have several states at once, so up to 64 are read and searched. A window that
    // closed meanwhile gives an empty list and so No.
    const QVector<unsigned long> states =
        s.property(static_cast<Window>(active.first()), "_NET_WM_STATE", 64);
    return states.contains(fullScreen) ? SystemProbe::Answer::Yes : SystemProbe::Answer::No;
}

#else

// Built without the X headers, so the idle time is unknown.
qint64 idleMilliseconds()
{
    return -1;
}

SystemProbe::Answer fullScreenAppRunning()
{
    return SystemProbe::Answer::Unknown;
}

#endif

} // namespace DesktopX11
