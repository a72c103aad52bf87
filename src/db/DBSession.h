#pragma once

#include "records/SessionData.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one session batch did.
struct SessionBatchOutcome
{
    int stored = 0;
    // The ids of the records not stored.
    QStringList skippedIds;
};

// The message_session table: per-session sequence bookkeeping. Range lists are stored as
// their text form ("1-5,7"), sequence numbers as decimal text, the notice flag as "1"/"0".
class DBSession
{
public:
    // Updates the rows that exist and inserts the others, in one transaction; a later record
    // with the same id wins. A record the table refuses is skipped and logged, the others
    // are stored. A failure of the file (busy, full, read-only, damaged, closed) stops the
    // batch at once: nothing is stored, and the log and outcome say so. True when every
    // record was stored. bSaveRightNow only travels with the writer's request.
    static bool batchSaveSession(const QList<SessionData>& listSessionData, bool bSaveRightNow,
                                 SessionBatchOutcome* outcome = nullptr);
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
