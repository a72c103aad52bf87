#pragma once

#include <QByteArray>

// What the votes reach of the main window, which lies above them: the main window installs
// its implementation at start. Without one, calls are logged and dropped.
class IVoteMainWindow
{
public:
    virtual ~IVoteMainWindow() = default;

    // Brings the main window forward.
    virtual void showMainWindow() = 0;
    // Switches to the moments page with payload; type 1 carries the address of a heap
    // DynamicVoteContent, which the receiver owns.
    virtual void showDynamicData(const QByteArray& payload, int type) = 0;

    // Not owned; null uninstalls.
    static void install(IVoteMainWindow* window);
    static IVoteMainWindow* installed();
};
