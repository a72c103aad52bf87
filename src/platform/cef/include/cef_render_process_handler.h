#pragma once

#include "include/cef_base.h"

// The render side's handler of its process; its callbacks join with the render half.
class CefRenderProcessHandler : public CefBaseRefCounted
{
};
