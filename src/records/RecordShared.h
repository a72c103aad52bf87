#pragma once

#include <QString>

// Small conversions that several records of this folder use.

// A base-10 integer; any other text is 0.
inline int decimal(const QString &text)
{
    return text.toInt(nullptr, 10);
}
