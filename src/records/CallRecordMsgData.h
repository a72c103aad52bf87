#pragma once

#include <QString>

// A call between two members (tp != 2) or in a room (tp == 2).
class CallRecordMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString partyId;      // "mId", or "rId" for a room
    QString partyName;    // "mN", or "rN" for a room
    QString s;
    QString r;
    int tp = 0;
    int md = 0;
    int rt = 0;
    QString creatorId;
    QString creatorName;
    QString startTime;    // local "yyyy-MM-dd hh:mm:ss.zzz"
    QString endTime;      // same form, or "-1" without an end
    int partyState = 0;   // "mst", or "rst" for a room
    int cd = 0;
};
