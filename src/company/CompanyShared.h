#pragma once

#include <QChar>
#include <QString>

// The icon font's glyph of code, as text.
inline QString glyph(ushort code)
{
    return QString(QChar(code));
}
