#pragma once

#include <QString>

#include "records/RecordField.h"

// The current announcement of one group chat (a roomnotice row).
class NoticeData
{
public:
    NoticeData() = default;

    VEMBRO_FIELD(QString, roomjid, Roomjid);
    VEMBRO_FIELD(QString, noticeid, Noticeid);
    VEMBRO_FIELD(QString, userid, Userid);
    VEMBRO_FIELD(QString, noticetitle, Noticetitle);
    VEMBRO_FIELD(QString, noticecontent, Noticecontent);
    VEMBRO_FIELD(QString, modifier, Modifier);
    // Milliseconds since the epoch of the last change.
    VEMBRO_FIELD(qint64, updatetime, Updatetime) = 0;
    VEMBRO_FIELD(bool, readstatus, Readstatus) = false;
    VEMBRO_FIELD(QString, spareText, SpareText);
};
