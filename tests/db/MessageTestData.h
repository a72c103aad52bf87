#pragma once

#include "common/CommonFun.h"
#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"
#include "records/DBMessageSave.h"

#include <QList>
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

// Stores messages the way older versions did: in msgrecord, under the chat key of myId.
inline bool saveLegacy(const QList<DBMessageSave>& messages,
                       const QString& myId = QStringLiteral("u1001"))
{
    for (DBMessageSave m : messages) {
        m.unique_jid = DBMessage::chatKey(myId, m.unique_jid);
        m.jid = CommonFun::getFullJid(myId);
        if (!DBSql::exec(currentMessageDatabase(),
                         "INSERT INTO msgrecord (" + messageInsertColumns() + ") VALUES ("
                             + messageInsertPlaceholders() + ")",
                         messageRowValues(m)))
            return false;
    }
    return true;
}

} // namespace MessageTest
