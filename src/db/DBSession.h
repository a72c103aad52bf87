#pragma once

#include "records/SessionData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The message_session table: per-session sequence bookkeeping. Range lists are stored as
// their text form ("1-5,7"), sequence numbers as decimal text, the notice flag as "1"/"0".
class DBSession
{
public:
    // Updates the rows that exist and inserts the others, in one transaction; a later record
    // with the same id wins. bSaveRightNow only travels with the writer's request.
    static void batchSaveSession(const QList<SessionData>& listSessionData, bool bSaveRightNow);
    // Insert only: an id that is stored already fails (and logs).
    static void saveSession(const SessionData& data);
    static void updateSession(const SessionData& data);
    static void deleteSession(const QString& strSessionId);

    static QList<SessionData> getAllSession();
    // A default record (empty id) when the session has no row.
    static SessionData getSessionById(const QString& strSessionId);
    static QList<SessionData> getSessionListByIds(const QStringList& listSessionId);
    static bool isExistSession(const QString& strSessionId);
    // True when the locally read ranges end with the given sequence number.
    static bool isLocalReadEndSeq(const QString& strSessionId, qint64 seq);
};
