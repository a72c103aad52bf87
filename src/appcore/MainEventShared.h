#pragma once

#include "common/ModuleIds.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

// Names and helpers that the parts of MainEventProcess share.

inline const QString kChatView = QLatin1String(PLUGIN_ID_BRELINVIEW);

// An unanswered query reads as the type's default, never as its own request.
template <class T>
T answerAs(const QByteArray& answer)
{
    QDataStream in(answer);
    T value{};
    in >> value;
    return value;
}
