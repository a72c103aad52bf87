#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPoint>
#include <QString>

// Sees the native events of the GUI thread before Qt does. On xcb every event passes: there
// is nothing to translate and accessibility stays available. The Windows rule (wheel over
// a browser child window becomes a scroll message, accessibility queries are stopped) is a
// pure function over a small window-query interface.
class MyFilter : public QAbstractNativeEventFilter
{
public:
    // Title of the browser view's legacy child windows.
    static const char kBrowserChildTitle[];

    static constexpr quint32 kWmMouseWheel = 0x020A;
    static constexpr quint32 kWmGetObject = 0x003D;
    static constexpr int kScrollLineUp = 0;
    static constexpr int kScrollLineDown = 1;

    class WindowQuery
    {
    public:
        virtual ~WindowQuery() = default;
        // The window under a screen point; 0 when none.
        virtual quintptr windowAt(const QPoint& screenPos) = 0;
        virtual QString windowTitle(quintptr window) = 0;
        // Posts (never sends) a vertical scroll message with the code.
        virtual void postVerticalScroll(quintptr window, int code) = 0;
    };

    ~MyFilter() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // The Windows rule; true stops the message.
    static bool filterWindowsMessage(const QByteArray& eventType, quint32 message, quint64 wParam,
                                     const QPoint& cursor, WindowQuery& windows);
};
