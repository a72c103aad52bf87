#pragma once

#include <QChar>
#include <QLabel>
#include <QString>

#include <initializer_list>

// The icon font's glyph of code, as text.
inline QString glyph(ushort code)
{
    return QString(QChar(code));
}

// Labels of names and texts from the service or other users: shown as written, never as
// markup.
inline void showAsWritten(std::initializer_list<QLabel*> labels)
{
    for (QLabel* label : labels)
        label->setTextFormat(Qt::PlainText);
}
