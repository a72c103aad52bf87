#pragma once

#include "include/cef_base.h"

#include <QString>

// Text between the runtime's UTF-16 strings and Qt's.
inline QString toQt(const CefString& text)
{
    return QString::fromStdU16String(text.ToString16());
}

inline CefString toCef(const QString& text)
{
    return CefString(text.toStdU16String());
}
