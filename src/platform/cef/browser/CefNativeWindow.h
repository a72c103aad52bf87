#pragma once

#include "include/cef_base.h"

// Window helpers of the runtime in place of the Windows calls that find a browser's native
// window under its parent and move it. Safe to call from any thread.
namespace CefNativeWindow {

// The first child window of the given class registered under the parent; 0 when none.
CefWindowHandle findChildWindow(CefWindowHandle parent, const char* className);
// Moves and sizes a registered window; false when the window is unknown.
bool moveWindow(CefWindowHandle window, int x, int y, int width, int height, bool repaint);

void registerChild(CefWindowHandle parent, CefWindowHandle child, const char* className);
void unregisterChild(CefWindowHandle child);

} // namespace CefNativeWindow
