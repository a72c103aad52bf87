/*
 * Stores recent contacts, open sessions and the saved session order in three SQL tables, asking
 * for currentDatabase() on each call and keeping no rows in memory between calls. Writers bind
 * record fields as values, with flags as 0 or 1, while readers join a select text with a tail and
 * turn each row into a record by column position. The lists of open sessions share one path: a
 * condition, an optional exclusion of jids and a fixed order are joined, read, and in two of the
 * lists marked for channels. Recent contacts and open sessions are independent, so a change to one
 * is not carried over to the other here.
 */
#include "db/DBLatestFriend.h"

#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

namespace {

// recentFromRow reads these columns by index, so their order is fixed. The text ends at the table
// name because callers append their own WHERE or ORDER BY.
const QString kRecentSelect =
    QStringLiteral("SELECT jid, time, lastcontent, issystemnotice, appkey, isTop FROM latestfriendnew");
// The first six columns must keep the order of kRecentSelect, since openSessionFromRow hands them
// to recentFromRow. A new column belongs at the end, or the indexes 6 to 9 shift.
const QString kOpenSessionSelect = QStringLiteral(
    "SELECT Jid, Time, Lastcontent, Issystemnotice, Appkey, IsTop, isFold, DisplayTime, AttachGroupID, "
    "IsGroup FROM unclosesession");
// Needs its leading space because it is glued to a condition. Top sessions come first as 1 sorts
// above 0, and times written year first with padded digits sort by date even as text.
const QString kOpenSessionOrder = QStringLiteral(" order by IsTop desc, Time desc");
// Yields exactly 19 characters, the length that sessionSeconds cuts to and getLatestFriendPage
// tests for.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kTimeFormatMs = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
// The largest 32-bit value, used both as the number that times are subtracted from and as the mark
// for an unreadable time.
constexpr quint32 kFarFuture = 4294967295u;
// Applied while rows are filtered, not as an SQL limit, so that skipped jids do not use up places.
constexpr int kRecentChatCap = 50;

// A null column converts to 0 and reads as false, and so does a stored 2.
bool isFlagSet(const QVariant& value)
{
    return value.toInt() == 1;
}

// Writes exactly the 1 that isFlagSet and the SQL conditions test for.
int flagValue(bool value)
{
    return value ? 1 : 0;
}

// A row of kRecentSelect.
DBFriendData recentFromRow(const QSqlQuery& query)
{
    DBFriendData data;
    data.setJid(query.value(0).toString());
    data.setTime(query.value(1).toString());
    data.setLastContent(query.value(2).toString());
    data.setIsSystemNotice(isFlagSet(query.value(3)));
    data.setAppKey(query.value(4).toString());
    data.setIsTop(isFlagSet(query.value(5)));
    return data;
}

// A row of kOpenSessionSelect, whose first six columns match kRecentSelect.
DBFriendData openSessionFromRow(const QSqlQuery& query)
{
    DBFriendData data = recentFromRow(query);
    data.setIsFold(isFlagSet(query.value(6)));
    data.setDisplayTime(query.value(7).toString());
    data.setAttachGroupId(query.value(8).toString());
    data.setIsGroup(isFlagSet(query.value(9)));
    return data;
}

// The tail is everything after the table name and brings its own leading space; values must follow
// the order of its question marks. The result of the read is not passed on, so to the caller a
// failed query looks like an empty list.
QList<DBFriendData> readOpenSessions(const QString& tail, const QVariantList& values)
{
    QList<DBFriendData> sessions;
    DBSql::forEachRow(currentDatabase(), kOpenSessionSelect + tail, values,
                      [&](const QSqlQuery& query) { sessions.append(openSessionFromRow(query)); });
    return sessions;
}

// " AND Jid Not in (?, ...)" for a non-empty list, with its values appended.
QString exclusion(const QStringList& jids, QVariantList& values)
{
    // With nothing to exclude, neither clause nor values are added, which keeps placeholders and
    // bound values equal in number.
    if (jids.isEmpty())
        return QString();
    // The values go behind those already present, so this clause has to stand after any condition
    // that has placeholders of its own.
    values += DBSql::toValues(jids);
    return QStringLiteral(" AND Jid Not in (%1)").arg(DBSql::placeholders(jids.size()));
}

// Channel sessions show under their channel and never inside a session group.
void markChannel(DBFriendData& data)
{
    const bool channel = CommonFun::isKfChannelJid(data.getJid());
    // Both fields are set in either case, so a session that is no channel ends with a false flag
    // and an empty id.
    data.setIsSessionGroup(channel);
    data.setSessionGroupId(channel ? data.getJid() : QString());
    // Only the returned record loses its group id; the row in the table keeps it.
    if (channel)
        data.setAttachGroupId(QString());
}

// The open sessions of the condition without the excluded jids, top first, channels marked.
QList<DBFriendData> readListedSessions(const QString& condition, const QStringList& listNoMetion,
                                       const QString& limit)
{
    QVariantList values;
    // Building the tail also fills values, so it has to happen before the read. The condition must
    // already hold WHERE, because the exclusion begins with AND, and an OR in it needs outer
    // brackets, since AND binds tighter and would otherwise apply to the last alternative only.
    const QString tail = condition + exclusion(listNoMetion, values) + kOpenSessionOrder + limit;
    QList<DBFriendData> sessions = readOpenSessions(tail, values);
    for (DBFriendData& data : sessions)
        markChannel(data);
    return sessions;
}

// Seconds since the epoch of the time text read as local time, or kFarFuture when the text
// cannot be read or the time does not fit 32 bits.
quint32 sessionSeconds(const QString& time)
{
    // Cutting to 19 characters drops optional milliseconds: "2024-05-01 08:30:00.250" is read as
    // "2024-05-01 08:30:00".
    const QDateTime local = QDateTime::fromString(time.left(19), kTimeFormat);
    if (!local.isValid())
        return kFarFuture;
    const qint64 seconds = local.toSecsSinceEpoch();
    // A time before 1970 is negative and would wrap to a large number in the cast below, so it is
    // treated like an unreadable one.
    if (seconds < 0 || seconds > qint64(kFarFuture))
        return kFarFuture;
    return quint32(seconds);
}

// Looks for the marks anywhere in the jid and with exact case: "mysystem1" matches, "System" does
// not. getHintSessionJids has its own, different list in SQL, so a change here does not reach it.
bool isNotificationJid(const QString& jid)
{
    static const char* const kMarks[] = {"system", "cnotify", "friend", "sysmsg", "lnotify"};
    for (const char* mark : kMarks) {
        if (jid.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

// Tests the start of the jid only, with the same two prefixes that searchLatestFriend rules out in
// its SQL.
bool isGroupChatJid(const QString& jid)
{
    return jid.startsWith(QLatin1String("of")) || jid.startsWith(QLatin1String("room"));
}

} // namespace

// ---- recent contacts ----

void DBLatestFriend::batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool /*bSaveRightNow*/)
{
    // One connection serves the transaction, the lookups and the writes, so they all belong
    // together.
    const QSqlDatabase db = currentDatabase();
    DBSql::inTransaction(db, [&] {
        for (const DBFriendData& data : listLatestData) {
            // The lookup runs for each record inside the loop, so a jid that occurs twice in the
            // list is inserted the first time and updated the second time.
            if (DBSql::hasRow(db, QStringLiteral("SELECT jid FROM latestfriendnew WHERE jid = ?"), {data.getJid()})) {
                DBSql::exec(db,
                            QStringLiteral("UPDATE latestfriendnew SET lastcontent = ?, time = ?, issystemnotice = ?, "
                                           "isLocalSession = 1 WHERE jid = ?"),
                            {data.getLastContent(), data.getTime(), flagValue(data.getIsSystemNotice()),
                             data.getJid()});
            } else {
                // The closing constants are isTop 0 and isLocalSession 1; the top flag of the
                // passed record is not used.
                DBSql::exec(db,
                            QStringLiteral("INSERT INTO latestfriendnew (jid, time, lastcontent,issystemnotice,appkey, "
                                           "isTop, isLocalSession) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {data.getJid(), data.getTime(), data.getLastContent(),
                             flagValue(data.getIsSystemNotice()), data.getAppKey(), 0, 1});
            }
        }
    });
}

// Touches neither issystemnotice nor appkey, unlike batchSaveLatestFriend, which rewrites the
// notice flag of a known jid.
void DBLatestFriend::updateLatestMsg(const QString& strContactJid, const QString& strLastContent,
                                     const QString& strLastTime)
{
    DBSql::exec(currentDatabase(),
                QStringLiteral("UPDATE latestfriendnew SET lastcontent = ?,time = ?, isLocalSession = 1 WHERE jid = ?"),
                {strLastContent, strLastTime, strContactJid});
}

// Removes the recent contact only; an open session with the same jid stays until
// deleteLocalSession is called.
bool DBLatestFriend::delLatestFriend(const QString& /*myjid*/, const QString& frdjid)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM latestfriendnew WHERE jid = ?"), {frdjid});
}

// The jid is ignored: the whole table is emptied, whichever value is passed.
bool DBLatestFriend::delAllLatestFriend(const QString& /*jid*/)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM latestfriendnew"));
}

QMap<QString, QString> DBLatestFriend::getLatestSessionTime(bool bFlag)
{
    // Reads the clock once and hands it on, so the other overload works for a given moment.
    return getLatestSessionTime(bFlag, QDateTime::currentDateTime());
}

QMap<QString, QString> DBLatestFriend::getLatestSessionTime(bool /*bFlag*/, const QDateTime& now)
{
    // The window opens at local midnight three calendar months back, with the day cut to the
    // length of that month: 2024-05-31 gives 2024-02-29 00:00.
    const QDateTime threshold(now.toLocalTime().date().addMonths(-3), QTime(0, 0), Qt::LocalTime);
    QMap<QString, QString> times;
    // The threshold is bound as text in the year-first form, so stored times must have that form
    // for the comparison to follow the calendar.
    DBSql::forEachRow(currentDatabase(), QStringLiteral("select jid, time from latestfriendnew where jid != '' and time > ? "),
                      {threshold.toString(kTimeFormatMs)}, [&](const QSqlQuery& query) {
                          const quint32 seconds = sessionSeconds(query.value(1).toString());
                          // The subtraction cannot wrap, as sessionSeconds never exceeds
                          // kFarFuture. For example, 1714550400 seconds become "2580416895", a
                          // minute later gives 60 less, and an unreadable time gives "0".
                          times.insert(query.value(0).toString(), QString::number(kFarFuture - seconds, 10));
                      });
    return times;
}

QMap<QString, FriendData> DBLatestFriend::searchLatestFriend(const QString& strText, bool /*bFlag*/)
{
    // The left join keeps contacts without a roster row at first, but both branches below test
    // columns of b, and a test on null is not true, so those contacts drop out.
    QString sql = QStringLiteral(
        "SELECT a.jid,b.nickname ,b.accountuid, b.accountno, b.issys,b.photoname, b.isemployee,b.companycode,"
        "b.mysetname, b.extension2,b.namePY,b.firstNameLatterPY FROM latestfriendnew a left join localfriendNew b "
        "on a.jid = b.jid  where a.issystemnotice = 0 and (a.jid not like 'KFCNL%' and a.jid not like 'of%'  and "
        "a.jid  not like 'room%') ");
    QVariantList values;
    if (strText.isEmpty()) {
        // The order decides which 1000 rows are read, not how they are returned: the result is a
        // map sorted by jid.
        sql += QStringLiteral(" and (b.ismyfriend = 0 and b.isoutsidefriend = 0)  order by a.time desc limit 1000 "
                              "offset 0 ");
    } else {
        // The brackets keep the OR group together, so that the notice and jid conditions above
        // apply to all four alternatives.
        sql += QStringLiteral(" and (b.nickname like ? or b.namePY like ? or b.accountno like ? or "
                              "b.firstNameLatterPY like ?)");
        const QString pattern = QLatin1Char('%') + strText + QLatin1Char('%');
        // One value for each of the four LIKE tests; a further test needs a further entry.
        values = {pattern, pattern, pattern, pattern};
    }

    QMap<QString, FriendData> friends;
    DBSql::forEachRow(currentDatabase(), sql, values, [&](const QSqlQuery& query) {
        // The indexes follow the select list, not the order of the setters, and column 4 (issys)
        // is selected but not read. Removing it from the SQL would shift the later ones.
        VcardInfo card;
        card.setUserId(query.value(2).toString());
        card.setNickName(query.value(1).toString());
        card.setEmployeeCode(query.value(3).toString());
        card.setPhotoName(query.value(5).toString());
        card.setIsEmployee(query.value(6).toBool());
        card.setCompanyCode(query.value(7).toString());
        card.setNamePY(query.value(10).toString());
        card.setFirstNameLatterPY(query.value(11).toString());
        FriendData friendData;
        friendData.setVcard(card);
        friendData.setMySetName(query.value(8).toString());
        friendData.setExtension2(query.value(9).toString());
        friendData.setJid(query.value(0).toString());
        // If the join yields a jid more than once, the last row read replaces the earlier ones.
        friends.insert(friendData.getJid(), friendData);
    });
    return friends;
}

// ---- open sessions ----

bool DBLatestFriend::SaveUnCloseSession(const DBFriendData& dataSession)
{
    // Later updates find a session by its Jid, so a record without one is refused before the
    // database is touched.
    if (dataSession.getJid().isEmpty())
        return false;
    const QSqlDatabase db = currentDatabase();
    if (DBSql::hasRow(db, QStringLiteral("SELECT Jid FROM unclosesession WHERE Jid = ?"), {dataSession.getJid()})) {
        // Overwrites every column listed, even with empty text or false flags. To change only some
        // of the texts, use UpdateUnCloseSessionInfo.
        return DBSql::exec(db,
                           QStringLiteral("UPDATE unclosesession SET Time = ?, Lastcontent = ?, IsTop = ?, isFold = ?, "
                                          "DisplayTime = ?, AttachGroupID = ?, IsGroup = ? WHERE Jid = ?"),
                           {dataSession.getTime(), dataSession.getLastContent(), flagValue(dataSession.getIsTop()),
                            flagValue(dataSession.getIsFold()), dataSession.getDisplayTime(),
                            dataSession.getAttachGroupId(), flagValue(dataSession.getIsGroup()),
                            dataSession.getJid()});
    }
    // The ten values follow the column list one by one. Issystemnotice and Appkey are written only
    // here, when the session is first stored.
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO unclosesession (Jid, Time, Lastcontent, Issystemnotice, Appkey, IsTop, "
                                      "isFold, DisplayTime, AttachGroupID, IsGroup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {dataSession.getJid(), dataSession.getTime(), dataSession.getLastContent(),
                        flagValue(dataSession.getIsSystemNotice()), dataSession.getAppKey(),
                        flagValue(dataSession.getIsTop()), flagValue(dataSession.getIsFold()),
                        dataSession.getDisplayTime(), dataSession.getAttachGroupId(),
                        flagValue(dataSession.getIsGroup())});
}

bool DBLatestFriend::UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool /*bSaveRightNow*/)
{
    const QSqlDatabase db = currentDatabase();
    // Stays false when the list is empty or no record carries a text to set.
    bool result = false;
    const bool committed = DBSql::inTransaction(db, [&] {
        for (const DBFriendData& data : listFriendData) {
            QStringList parts;
            QVariantList values;
            // Each piece starts with a space and is joined by commas, so content and time together
            // give "SET Lastcontent = ?, Time = ? WHERE Jid = ?".
            const QPair<const char*, QString> fields[] = {{" Lastcontent = ?", data.getLastContent()},
                                                          {" Time = ?", data.getTime()},
                                                          {" DisplayTime = ?", data.getDisplayTime()}};
            for (const auto& field : fields) {
                // An empty text means "leave as stored", so this method cannot clear a field.
                // Piece and value are added together to keep their order equal.
                if (!field.second.isEmpty()) {
                    parts.append(QLatin1String(field.first));
                    values.append(field.second);
                }
            }
            // Without a piece the statement would have nothing between SET and WHERE, so the
            // record is skipped and result keeps its value.
            if (parts.isEmpty())
                continue;
            // Goes in last because the WHERE placeholder stands behind those of the pieces.
            values.append(data.getJid());
            // Each update replaces the result of the one before, so the return value speaks for
            // the last update and the commit, not for every record.
            result = DBSql::exec(db,
                                 QStringLiteral("UPDATE unclosesession SET%1 WHERE Jid = ?").arg(parts.join(QLatin1Char(','))),
                                 values);
        }
    });
    return result && committed;
}

bool DBLatestFriend::UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold)
{
    const QSqlDatabase db = currentDatabase();
    bool found = false;
    // Keeps the outcome of the lookup apart from whether a row was found, which decides the return
    // value below.
    const bool read = DBSql::forEachRow(db, QStringLiteral("SELECT Jid FROM unclosesession WHERE Jid = ?"), {strJID},
                                        [&](const QSqlQuery&) { found = true; });
    // Having no such session leaves nothing to fold, so the answer is then the outcome of the
    // lookup itself.
    if (!found)
        return read;
    return DBSql::exec(db, QStringLiteral("UPDATE unclosesession SET isFold = ? WHERE Jid = ?"),
                       {flagValue(bIsFold), strJID});
}

// Changes the open session only; the isTop column of latestfriendnew is a separate value. Whether
// the change came from the server makes no difference here.
bool DBLatestFriend::updateSessionTopStatus(const QString& strJID, bool bIsTop, bool /*bIsServer*/)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE unclosesession SET IsTop = ? WHERE Jid = ?"),
                       {flagValue(bIsTop), strJID});
}

// For an unfolded session that is no channel, the stored id decides the list: getUnCloseSessions
// takes an empty one, getGroupedUnCloseSessions a filled one.
bool DBLatestFriend::updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE unclosesession SET AttachGroupID = ? WHERE Jid = ?"),
                       {strGroupID, strSessionJID});
}

// The saved order and the recent contact of this jid are left as they are.
bool DBLatestFriend::deleteLocalSession(const QString& strJID)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM unclosesession WHERE jid = ?"), {strJID});
}

bool DBLatestFriend::deleteLocalAllSession()
{
    const QSqlDatabase db = currentDatabase();
    if (!DBSql::exec(db, QStringLiteral("DELETE FROM unclosesession")))
        return false;
    // Drops the saved orders of every user id, not of one user.
    return DBSql::exec(db, QStringLiteral("DELETE FROM unclosesessionorder"));
}

// UserID is the key, so a user has one order that a later save replaces. The order text is stored
// as given and not parsed here.
bool DBLatestFriend::SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder)
{
    return DBSql::upsert(currentDatabase(), QStringLiteral("unclosesessionorder"), QStringLiteral("UserID"),
                         {QStringLiteral("SessionOrderString")}, strUserID, {strSessionListOrder});
}

QList<DBFriendData> DBLatestFriend::getUnCloseSessions(const QStringList& listNoMetion)
{
    // Channels pass whatever their fold flag and group id are, while other sessions must be
    // unfolded and ungrouped: a contact with group id "g1" is left out, a folded channel is kept.
    // The outer brackets let the exclusion apply to both halves.
    return readListedSessions(
        QStringLiteral(" WHERE ((Jid Not like 'KFCNL%' AND IsFold = 0 AND AttachGroupID =='') OR (Jid like 'KFCNL%'))"),
        listNoMetion, QStringLiteral(" limit 1000 offset 0"));
}

// Here the list names the sessions to fetch, whereas in getUnCloseSessions it names those to leave
// out. The result is ordered by top flag and time, not by the list, and channels are not marked.
QList<DBFriendData> DBLatestFriend::getUnCloseSessionByJids(const QStringList& listNoMetion)
{
    // An empty list asks for nothing, so no query with an empty IN list is built.
    if (listNoMetion.isEmpty())
        return {};
    return readOpenSessions(QStringLiteral(" WHERE Jid in (%1) AND IsFold = 0").arg(DBSql::placeholders(listNoMetion.size()))
                                + kOpenSessionOrder,
                            DBSql::toValues(listNoMetion));
}

QList<DBFriendData> DBLatestFriend::getServiceNumFoldSessions()
{
    // All values stand in the condition itself, hence the empty value list. Channels are ruled out
    // by prefix, so markChannel is not needed.
    return readOpenSessions(
        QStringLiteral(" WHERE IsFold = 1 AND Issystemnotice = 1 AND Jid Not like 'KFCNL%'") + kOpenSessionOrder, {});
}

// ---- further readers ----

QString DBLatestFriend::GetUnCloseSessionListOrder(const QString& strUserID)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT SessionOrderString FROM unclosesessionorder WHERE UserID = ?"),
                             {strUserID})
        .toString();
}

QStringList DBLatestFriend::getTopSessionJids()
{
    QStringList jids;
    // Tests the top flag alone, so folded and grouped sessions are included, and no order is
    // promised.
    DBSql::forEachRow(currentDatabase(), QStringLiteral("SELECT Jid FROM unclosesession WHERE IsTop = ?"), {1},
                      [&](const QSqlQuery& query) {
                          const QString jid = query.value(0).toString();
                          if (!jid.isEmpty())
                              jids.append(jid);
                      });
    return jids;
}

QStringList DBLatestFriend::getLatestFriendJids()
{
    QStringList jids;
    // Takes every recent contact, system notices and channels included; getRecentChatJids is the
    // filtered counterpart.
    DBSql::forEachRow(currentDatabase(), QStringLiteral("SELECT jid FROM latestfriendnew order by Time desc"), {},
                      [&](const QSqlQuery& query) { jids.append(query.value(0).toString()); });
    return jids;
}

QMap<QString, DBFriendData> DBLatestFriend::getLatestFriendMap()
{
    QMap<QString, DBFriendData> friends;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT jid, time, lastcontent FROM latestfriendnew where jid like '%c%'"), {},
                      [&](const QSqlQuery& query) {
                          // Only jid, time and content are filled in; flags and app key are not
                          // read from the row and must not be relied on.
                          DBFriendData data;
                          data.setJid(query.value(0).toString());
                          data.setTime(query.value(1).toString());
                          data.setLastContent(query.value(2).toString());
                          friends.insert(data.getJid(), data);
                      });
    return friends;
}

QStringList DBLatestFriend::getRecentChatJids(int nType)
{
    QStringList jids;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT jid FROM latestfriendnew WHERE issystemnotice = 0  order by time DESC"), {},
                      [&](const QSqlQuery& query) {
                          const QString jid = query.value(0).toString();
                          // The size test comes first, so once 50 jids are collected the remaining
                          // rows are passed over cheaply. Group chats are dropped only for nType
                          // 1; any other value keeps them.
                          if (jids.size() >= kRecentChatCap || jid.isEmpty() || isNotificationJid(jid)
                              || (nType == 1 && isGroupChatJid(jid)) || CommonFun::startsWithKfChannel(jid))
                              return;
                          jids.append(jid);
                      });
    return jids;
}

MessageData DBLatestFriend::getLatestMessage(const QString& strJid)
{
    MessageData message;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT time,lastcontent FROM latestfriendnew WHERE jid = ? order by time desc "
                                     "limit 0,1"),
                      {strJid}, [&](const QSqlQuery& query) {
                          // Runs at most once because of the limit; other fields of the message
                          // stay as constructed.
                          message.time = query.value(0).toString();
                          message.content = query.value(1).toString();
                      });
    return message;
}

QVector<DBFriendData> DBLatestFriend::getLatestFriendPage(int nLimit, int nOffset)
{
    QVector<DBFriendData> page;
    // The limit is bound before the offset, matching the order of the placeholders.
    DBSql::forEachRow(currentDatabase(), kRecentSelect + QStringLiteral(" order by time DESC limit ? offset ?"),
                      {nLimit, nOffset}, [&](const QSqlQuery& query) {
                          DBFriendData data = recentFromRow(query);
                          // A time of 19 characters is taken as it is. Others are parsed with
                          // milliseconds and shortened, so "2024-05-01 08:30:00.250" becomes
                          // "2024-05-01 08:30:00"; a text that does not parse becomes empty.
                          if (data.getTime().size() != 19)
                              data.setTime(QDateTime::fromString(data.getTime(), kTimeFormatMs).toString(kTimeFormat));
                          page.append(data);
                      });
    return page;
}

DBFriendData DBLatestFriend::getLatestFriend(const QString& strJid)
{
    DBFriendData data;
    DBSql::forEachRow(currentDatabase(), kRecentSelect + QStringLiteral(" WHERE jid = ?"), {strJid},
                      [&](const QSqlQuery& query) {
                          data = recentFromRow(query);
                          // This table's select has no display time, so the stored time stands in,
                          // with milliseconds if it has them. Without a row the record stays as
                          // constructed.
                          data.setDisplayTime(data.getTime());
                      });
    return data;
}

QVector<QString> DBLatestFriend::getHintSessionJids(int nLimit, int nOffset)
{
    QVector<QString> jids;
    // The patterns match anywhere in the jid, even KFCNL, which other queries test at the start
    // only. Silencing is the text 'T' in sessionsetting, so a jid without a settings row is kept.
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT jid FROM latestfriendnew WHERE ((issystemnotice = 0) AND (jid NOT LIKE "
                                     "'%system%') AND (jid NOT LIKE '%cnotify%') AND (jid NOT LIKE '%friend%') AND (jid "
                                     "NOT LIKE '%KFCNL%') AND (jid NOT LIKE '%sysmsg%') AND (jid NOT LIKE '%vroom%') AND "
                                     "(jid NOT IN (SELECT sessionJid FROM sessionsetting WHERE isNotHint = 'T'))) ORDER "
                                     "BY time DESC LIMIT ? OFFSET ?"),
                      {nLimit, nOffset}, [&](const QSqlQuery& query) { jids.append(query.value(0).toString()); });
    return jids;
}

QList<DBFriendData> DBLatestFriend::getGroupedUnCloseSessions(const QStringList& listNoMetion)
{
    // Differs from the non-channel half of getUnCloseSessions only in the group test, so an
    // unfolded session moves between the two lists with its group id. No row limit is passed.
    return readListedSessions(QStringLiteral(" WHERE (Jid Not like 'KFCNL%' AND IsFold = 0 AND AttachGroupID !='')"),
                                  listNoMetion, QString());
}

QVector<DBFriendData> DBLatestFriend::searchLatestSession(const QString& strText)
{
    // An empty search text gives "%%", which matches any name that is not null.
    const QString pattern = QLatin1Char('%') + strText + QLatin1Char('%');
    QVector<DBFriendData> sessions;
    // Joins people and group rooms into one name source. UNION ALL keeps duplicates, so a jid
    // present in both gives two entries in the result. Contacts without a name row fail the LIKE
    // tests and drop out.
    DBSql::forEachRow(
        currentDatabase(),
        QStringLiteral("SELECT a.jid, b.nickname, b.photoname FROM latestfriendnew a left join ( select jid, "
                       "nickname,namePY, photoname from localfriendNew union all  select roomJid,roomName,namePY,"
                       "headImage from mucrecord )b on a.jid = b.jid  where a.issystemnotice = 0 and (a.jid not like "
                       "'KFCNL%')  AND (a.jid NOT IN (SELECT sessionJid FROM sessionsetting WHERE isNotHint = 'T')) "
                       "and (b.nickname like ? or b.namePY like ? ) ORDER BY a.time DESC"),
        {pattern, pattern}, [&](const QSqlQuery& query) {
            DBFriendData data;
            data.setJid(query.value(0).toString());
            data.setOwnerId(query.value(1).toString());
            data.setSpareText1(query.value(2).toString());
            sessions.append(data);
        });
    return sessions;
}
