#pragma once

#include <QString>
#include <QStringList>

// The message_unread_session table: the ids of the sessions that hold unread messages.
class DBUnreadSession
{
public:
    // An id already present fails (and logs); the set keeps it once.
    static void saveUnreadSession(const QString& strSessionId);
    // One transaction; an id already present (or repeated) is skipped without a log.
    static void saveUnreadSessionList(const QStringList& listSessionId);
    static void deleteUnreadSession(const QString& strSessionId);
    static void clearUnreadSession();

    static QStringList getAllUnreadSession();
};
