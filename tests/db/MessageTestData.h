#pragma once

#include "db/DBMessage.h"
#include "records/DBMessageSave.h"

#include <QString>

namespace MessageTest {

// A shown text message of chatId; ztime decides its place in history.
inline DBMessageSave text(const QString& chatId, const QString& messageId, const QString& ztime,
                          const QString& content = QStringLiteral("hello"))
{
    DBMessageSave m;
    m.id = QStringLiteral("row-") + messageId;
    m.unique_jid = chatId;
    m.jid = chatId;
    m.messageid = messageId;
    m.ztime = ztime;
    m.time = ztime.left(19);
    m.content = content;
    return m;
}

// ztime of minute n, so that messages sort by n.
inline QString minute(int n)
{
    return QStringLiteral("2024-05-01 %1:%2:00.000")
        .arg(n / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'));
}

} // namespace MessageTest
