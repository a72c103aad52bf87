#pragma once

#include "records/NoticeData.h"

#include <QMap>
#include <QString>

// The current announcement of each group chat, table "roomnotice": one row per room.
class DBRoomNotice
{
public:
    // Stores the notice under strRoomJid (the record's own room is not used), replacing the
    // room's previous notice as a whole, its read flag included.
    static bool updateNotice(const QString& strRoomJid, const NoticeData& noticedata);
    static QMap<QString, NoticeData> getAllNotice();
    // A default record when the room has no notice.
    static NoticeData getNotice(const QString& roomJid);
    static QString getNoticeId(const QString& roomJid);
    // False when the room has no notice.
    static bool getNoticeReadStatus(const QString& roomJid);
};
