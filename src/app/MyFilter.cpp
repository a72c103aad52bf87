/*
 * Lets native events pass, and keeps the Windows message rule in a static function that reaches
 * windows only through the WindowQuery it is given.
 */
#include "app/MyFilter.h"

const char MyFilter::kBrowserChildTitle[] = "VembroIM Browser Child";

MyFilter::~MyFilter() = default;

bool MyFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}

bool MyFilter::filterWindowsMessage(const QByteArray& eventType, quint32 message, quint64 wParam,
                                    const QPoint& cursor, WindowQuery& windows)
{
    const bool windowsMessage = eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG";
    if (windowsMessage && message == kWmMouseWheel) {
        const quintptr window = windows.windowAt(cursor);
        if (window && windows.windowTitle(window) == QLatin1String(kBrowserChildTitle)) {
            // The high word is a signed delta: 0x0078 is 120 and scrolls up, 0xFF88 is -120 and
            // scrolls down. Unsigned, it could never scroll down.
            const auto delta = static_cast<qint16>((wParam >> 16) & 0xFFFF);
            windows.postVerticalScroll(window, delta > 0 ? kScrollLineUp : kScrollLineDown);
        }
        return false;
    }
    return message == kWmGetObject;
}
