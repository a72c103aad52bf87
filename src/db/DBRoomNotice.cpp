/*
 * Translates between notice records and their rows. Whole records are read through one shared
 * SELECT, to which a condition may be added, and one row reader that picks the columns by
 * position. The two narrow lookups, for the id and the read flag, fetch a single column instead
 * and skip the record.
 */
#include "db/DBRoomNotice.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QSqlQuery>

namespace {

// The column order is a contract with readNotice, which reads by index: a column added in the
// middle shifts the ones after it.
const QString kNoticeSelect = QStringLiteral(
    "SELECT roomjid, noticeid, noticetitle, noticecontent, readstatus, userid, updatetime, modifier "
    "FROM roomnotice");

NoticeData readNotice(const QSqlQuery& query)
{
    NoticeData notice;
    notice.roomjid = query.value(0).toString();
    notice.noticeid = query.value(1).toString();
    notice.noticetitle = query.value(2).toString();
    notice.noticecontent = query.value(3).toString();
    // The stored texts "1" and "0" convert to numbers here; NULL or a text that is no number gives
    // 0, thus unread.
    notice.readstatus = query.value(4).toInt() != 0;
    notice.userid = query.value(5).toString();
    notice.updatetime = query.value(6).toString().toLongLong(); // not a number: 0
    notice.modifier = query.value(7).toString();
    return notice;
}

// The condition is glued straight onto the SELECT, so it must begin with a space; the values fill
// its placeholders in order. An empty condition reads the whole table.
QList<NoticeData> readNotices(const QString& condition, const QVariantList& values)
{
    QList<NoticeData> result;
    DBSql::forEachRow(currentDatabase(), kNoticeSelect + condition, values,
                      [&](const QSqlQuery& query) { result.append(readNotice(query)); });
    return result;
}

} // namespace

// The column list and the value list are matched by position, so a change to one needs the same
// change in the other.
bool DBRoomNotice::updateNotice(const QString& strRoomJid, const NoticeData& noticedata)
{
    // The read flag is stored as the text "1" or "0", the time as its decimal digits.
    return DBSql::upsert(currentDatabase(), QStringLiteral("roomnotice"), QStringLiteral("roomjid"),
                         {QStringLiteral("noticeid"), QStringLiteral("noticetitle"), QStringLiteral("noticecontent"),
                          QStringLiteral("readstatus"), QStringLiteral("userid"), QStringLiteral("updatetime"),
                          QStringLiteral("modifier")},
                         strRoomJid,
                         {noticedata.noticeid, noticedata.noticetitle, noticedata.noticecontent,
                          noticedata.readstatus ? QStringLiteral("1") : QStringLiteral("0"), noticedata.userid,
                          QString::number(noticedata.updatetime), noticedata.modifier});
}

QMap<QString, NoticeData> DBRoomNotice::getAllNotice()
{
    QMap<QString, NoticeData> result;
    for (const NoticeData& notice : readNotices(QString(), {}))
        result.insert(notice.roomjid, notice);
    return result;
}

NoticeData DBRoomNotice::getNotice(const QString& roomJid)
{
    const QList<NoticeData> notices = readNotices(QStringLiteral(" WHERE roomjid = ?"), {roomJid});
    if (notices.isEmpty())
        return NoticeData();
    NoticeData notice = notices.first();
    // Set on a found row only; the default record above goes back without the room's jid.
    notice.roomjid = roomJid;
    return notice;
}

QString DBRoomNotice::getNoticeId(const QString& roomJid)
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT noticeid FROM roomnotice WHERE roomjid = ?"),
                             {roomJid})
        .toString();
}

bool DBRoomNotice::getNoticeReadStatus(const QString& roomJid)
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT readstatus FROM roomnotice WHERE roomjid = ?"),
                             {roomJid})
               .toInt()
        != 0;
}
