#pragma once

#include "platform/system/SystemProbe.h"

// Desktop probes through the X server that the program's own windows use. Answers
// "unknown" on any other window system (offscreen, Wayland) and when the X libraries
// are not installed; they are loaded at run time, so the program never depends on them.
namespace DesktopX11 {

qint64 idleMilliseconds();
SystemProbe::Answer fullScreenAppRunning();

} // namespace DesktopX11
