#pragma once

#include "include/cef_base.h"

// Localized strings and resources for the engine; the runtime asks for none.
class CefResourceBundleHandler : public CefBaseRefCounted
{
};
