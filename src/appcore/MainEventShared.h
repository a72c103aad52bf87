#pragma once

#include "common/ModuleIdString.h"
#include "common/ModuleIds.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

// Names and helpers that the parts of MainEventProcess share.

inline const QString kChatView = moduleIdString<PLUGIN_ID_BRELINVIEW>();
inline const QString kChatManager = moduleIdString<PLUGIN_ID_BRELIN>();
inline const QString kDataCache = moduleIdString<PLUGIN_ID_OSKARY>();

// An unanswered query reads as the type's default, never as its own request.
template <class T>
T answerAs(const QByteArray& answer)
{
    QDataStream in(answer);
    T value{};
    in >> value;
    return value;
}
