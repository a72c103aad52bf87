/*
 * Keeps chat groups in mucrecord, their members in mucmembers and one version per user in
 * mucroomidversion, all through currentDatabase(). Full group reads build a SELECT from one column
 * list and decode it by position, while updateMuc builds its INSERT or UPDATE from a second list
 * that pairs names with values. A member list is written either at once by saveMucMember, or in
 * slices: stageMucMembers fills a temporary table, starting with the slice at 0, and
 * landMucMembers then merges it into mucmembers in one transaction. Several member reads first
 * make pending sliced writes finish, so that they do not see half a list.
 */
#include "db/DBMuc.h"

#include "db/SlicedListWrites.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBTransaction.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// The 26 columns of a group row, in the order readRoom takes them.
const QStringList kRoomColumns = {
    QStringLiteral("roomJid"),        QStringLiteral("roomName"),           QStringLiteral("ownerJid"),
    QStringLiteral("managerJid"),     QStringLiteral("memberCount"),        QStringLiteral("createTime"),
    QStringLiteral("version"),        QStringLiteral("classify"),           QStringLiteral("noticesubject"),
    QStringLiteral("noticecontent"),  QStringLiteral("headImage"),          QStringLiteral("isOpenBarCode"),
    QStringLiteral("isOpenJoinValidate"), QStringLiteral("isAutoRelease"),  QStringLiteral("isOpenWaterMark"),
    QStringLiteral("isInnerMuc"),     QStringLiteral("companyCode"),        QStringLiteral("namePY"),
    QStringLiteral("maxUsers"),       QStringLiteral("isChatDisable"),      QStringLiteral("subOwners"),
    QStringLiteral("isLargeRoom"),    QStringLiteral("roomnumber"),         QStringLiteral("isnumsearchable"),
    QStringLiteral("isOwnerAtAll"),   QStringLiteral("largeRoomType"),
};

// The text ends after the last column, so the caller has to add its own FROM. The prefix is for
// joins: "a." gives "SELECT a.roomJid, a.roomName, ...", which is needed where a joined table has
// a column of the same name, as localfriendNew has with namePY.
QString roomSelect(const QString& prefix = QString())
{
    QStringList columns;
    for (const QString& column : kRoomColumns)
        columns.append(prefix + column);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// Both flags must hold. updateMuc sets both to 'T' on every save, and updateMucIsExit can change
// isExist alone, so a group that was left drops out of these reads while its row stays.
const QString kJoined = QStringLiteral("localExist = 'T' AND isExist = 'T'");

// Switches are on exactly when they hold 1.
bool isOn(const QVariant& value)
{
    // NULL, empty text and non-numeric text convert to 0 and so read as off; a 2 would also be
    // off.
    return value.toInt() == 1;
}

// Decodes by bare index, so a column put into the middle of kRoomColumns shifts every later index
// here. One added at the end is harmless to the other indexes, as readRooms finds the extra
// nickname through the size of the list.
MucData readRoom(const QSqlQuery& query)
{
    MucData muc;
    muc.roomJid = query.value(0).toString();
    muc.roomName = query.value(1).toString();
    muc.ownerJid = query.value(2).toString();
    muc.managerJid = query.value(3).toString();
    muc.memberCount = query.value(4).toString();
    muc.createTime = query.value(5).toString();
    muc.version = query.value(6).toString();
    muc.classify = query.value(7).toString().toInt(); // empty or not a number: 0
    muc.noticesubject = query.value(8).toString();
    muc.noticecontent = query.value(9).toString();
    const QString head = query.value(10).toString();
    // With no stored path the setter is not called, and the head that a new MucData starts with
    // stays.
    if (!head.isEmpty())
        muc.setHeadImage(head);
    muc.isOpenBarCode = isOn(query.value(11));
    muc.isOpenJoinValidate = isOn(query.value(12));
    muc.isAutoRelease = isOn(query.value(13));
    muc.isOpenWaterMark = isOn(query.value(14));
    muc.isInnerMuc = isOn(query.value(15));
    muc.companyCode = query.value(16).toString();
    muc.namePY = query.value(17).toString();
    muc.maxUsers = query.value(18).toInt();
    muc.isChatDisable = isOn(query.value(19));
    muc.setSubOwnersText(query.value(20).toString());
    // Index 21, isLargeRoom, is selected but not read, hence the step from 20 to 22.
    muc.roomnumber = query.value(22).toString();
    muc.isnumsearchable = isOn(query.value(23));
    muc.isOwnerAtAll = isOn(query.value(24));
    muc.largeRoomType = query.value(25).toInt();
    return muc;
}

enum class RoomRows { All, WithJid, WithNickname };

// Rooms in row order. WithJid leaves out rows without a room jid; WithNickname reads the
// member's nickname that follows the room columns.
QList<MucData> readRooms(const QString& sql, const QVariantList& values, RoomRows rows)
{
    QList<MucData> result;
    DBSql::forEachRow(currentDatabase(), sql, values, [&](const QSqlQuery& query) {
        MucData muc = readRoom(query);
        // The room columns take indexes 0 to 25, so the size of the list, 26, is the index of the
        // one column selected after them.
        if (rows == RoomRows::WithNickname)
            muc.nickname = query.value(kRoomColumns.size()).toString();
        if (rows != RoomRows::WithJid || !muc.roomJid.isEmpty())
            result.append(muc);
    });
    return result;
}

// Sub-owners joined with ","; no sub-owner is the empty text, not NULL.
QString subOwnersText(const QStringList& subOwners)
{
    // Joining an empty list can give a null QString, which would be bound as SQL NULL. Two entries
    // "a" and "b" become "a,b".
    const QString text = subOwners.join(QLatin1Char(','));
    return text.isNull() ? QStringLiteral("") : text;
}

// A known group takes the record whole, empty texts included (a removed notice is empty).
enum class Merge { Always, InsertOnly };

// One column of a group write. The name goes into the SQL text itself, so it must be a literal
// column name; the value is bound to a placeholder.
struct RoomColumn
{
    const char* name;
    QVariant value;
    Merge merge;
};

// Feeds both statements of updateMuc, so a new column needs one entry here to be inserted and, if
// marked Always, updated. The InsertOnly entries keep what the row was created with: a later save
// with another ownerJid or version leaves the stored ones alone.
QList<RoomColumn> roomColumns(const QString& jid, const MucData& muc)
{
    // A group without a manager is stored with its owner as manager. The column is merged Always,
    // so saving a known group with an empty managerJid replaces the stored manager with the
    // ownerJid of that record.
    const QString manager = muc.managerJid.isEmpty() ? muc.ownerJid : muc.managerJid;
    const QString t = QStringLiteral("T");
    return {
        {"jid", jid, Merge::InsertOnly},
        {"roomJid", muc.roomJid, Merge::InsertOnly},
        {"roomName", muc.roomName, Merge::Always},
        {"ownerJid", muc.ownerJid, Merge::InsertOnly},
        {"managerJid", manager, Merge::Always},
        {"memberCount", muc.memberCount, Merge::Always},
        {"createTime", muc.createTime, Merge::Always},
        {"version", muc.version, Merge::InsertOnly},
        {"topsigntype", 0, Merge::InsertOnly},
        {"topsigndate", QStringLiteral(""), Merge::InsertOnly},
        {"classify", QString::number(muc.classify), Merge::Always},
        {"noticesubject", muc.noticesubject, Merge::Always},
        {"noticecontent", muc.noticecontent, Merge::Always},
        {"localExist", t, Merge::Always},
        {"isExist", t, Merge::Always},
        {"headImage", muc.headImage, Merge::Always},
        {"isOpenBarCode", muc.isOpenBarCode ? 1 : 0, Merge::Always},
        {"isOpenJoinValidate", muc.isOpenJoinValidate ? 1 : 0, Merge::Always},
        {"isAutoRelease", muc.isAutoRelease ? 1 : 0, Merge::Always},
        {"isOpenWaterMark", muc.isOpenWaterMark ? 1 : 0, Merge::Always},
        {"isInnerMuc", muc.isInnerMuc ? 1 : 0, Merge::Always},
        {"companyCode", muc.companyCode, Merge::Always},
        {"namePY", muc.namePY, Merge::Always},
        {"maxUsers", muc.maxUsers, Merge::Always},
        {"isChatDisable", muc.isChatDisable ? 1 : 0, Merge::Always},
        // An empty list means the group has no sub-owner any more.
        {"subOwners", subOwnersText(muc.subOwners), Merge::Always},
        {"isLargeRoom", 0, Merge::Always},
        {"roomnumber", muc.roomnumber, Merge::Always},
        {"isnumsearchable", muc.isnumsearchable ? 1 : 0, Merge::Always},
        {"isOwnerAtAll", muc.isOwnerAtAll ? 1 : 0, Merge::Always},
        {"largeRoomType", muc.largeRoomType, Merge::Always},
    };
}

// Shared by the single-purpose updates below. The values must follow the order of the question
// marks in the assignments, with the room jid last for the WHERE. A jid without a row changes
// nothing, which SQL does not treat as an error.
bool setRoomColumns(const QString& assignments, const QVariantList& values)
{
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE mucrecord SET %1 WHERE roomJid = ?").arg(assignments), values);
}

// The column name becomes part of the statement, so pass only literals; the value and the jid are
// bound.
bool setRoomColumn(const char* column, const QVariant& value, const QString& roomJid)
{
    return setRoomColumns(QLatin1String(column) + QStringLiteral(" = ?"), {value, roomJid});
}

// Each jid once, in first-seen order, empty ones left out.
QStringList distinctJids(const QString& sql, const QVariantList& values)
{
    QStringList result;
    // The set answers whether a jid was seen without searching the growing list, while the list
    // keeps the order.
    QSet<QString> seen;
    DBSql::forEachRow(currentDatabase(), sql, values, [&](const QSqlQuery& query) {
        const QString jid = query.value(0).toString();
        if (!jid.isEmpty() && !seen.contains(jid)) {
            seen.insert(jid);
            result.append(jid);
        }
    });
    return result;
}

// ---- members ----

const QString kMemberSelect = QStringLiteral(
    "SELECT a.memberJid, b.nickname, a.mucsignature, b.mysetname, b.nickname, b.accountno, "
    "b.photoname, b.samllversion, b.ismyfriend, b.isemployee, b.companycode, b.isoutsidefriend, "
    "b.namePY, b.extension2, a.mucsignaturePY "
    "FROM mucmembers a LEFT JOIN localfriendNew b ON a.memberJid = b.jid WHERE a.roomJid = ?");

// A member the roster does not know gets empty names, the default head, version 0 and no
// flag.
MucMemberData readMember(const QSqlQuery& query)
{
    MucMemberData member;
    member.memberJid = query.value(0).toString();
    // The select names b.nickname twice, at 1 and at 4; index 4 is the one read.
    member.nickName = query.value(4).toString();
    member.mucSignature = query.value(2).toString();
    member.mySetName = query.value(3).toString();
    member.employeeCode = query.value(5).toString();
    member.setPhotoName(query.value(6).toString());
    // Lower values are raised to -1: a stored -5 reads as -1, while NULL converts to 0 and stays
    // 0.
    member.version = qMax(query.value(7).toInt(), -1);
    member.isMyFriend = query.value(8).toInt() == 1;
    // Any non-zero number counts as an employee, whereas the two friend flags need exactly 1.
    member.isEmployee = query.value(9).toInt() != 0;
    member.companyCode = query.value(10).toString();
    member.isOutsideFriend = query.value(11).toInt() == 1;
    member.namePY = query.value(12).toString();
    member.extension2 = query.value(13).toString();
    member.mucSignaturePY = query.value(14).toString();
    return member;
}

// The map is sorted by jid, so the row order of the query is lost in the result. It still decides
// between repeated rows: each insert replaces the one before, and the last row of a jid wins. With
// withJidOnly, rows without a jid are left out instead of sharing the empty key.
QMap<QString, MucMemberData> readMembers(const QString& sql, const QVariantList& values, bool withJidOnly)
{
    QMap<QString, MucMemberData> result;
    DBSql::forEachRow(currentDatabase(), sql, values, [&](const QSqlQuery& query) {
        const MucMemberData member = readMember(query);
        if (!withJidOnly || !member.memberJid.isEmpty())
            result.insert(member.memberJid, member);
    });
    return result;
}

// Besides answering isMucMember, this is the check that chooses between INSERT and UPDATE in
// writeSignature and saveMucMember.
bool isStoredMember(const QSqlDatabase& db, const QString& roomJid, const QString& memberJid)
{
    return DBSql::hasRow(db, QStringLiteral("SELECT memberJid FROM mucmembers WHERE roomJid = ? AND memberJid = ?"),
                         {roomJid, memberJid});
}

// Adds a row without looking for an existing one; callers ask isStoredMember first, so that a
// member does not get a second row in the group.
void insertMember(const QSqlDatabase& db, const QString& roomJid, const QString& memberJid,
                  const QString& signature, const QString& signaturePY)
{
    DBSql::exec(db,
                QStringLiteral("INSERT INTO mucmembers (roomJid, memberJid, mucsignature, mucsignaturePY) "
                               "VALUES (?, ?, ?, ?)"),
                {roomJid, memberJid, signature, signaturePY});
}

// Sets both texts as given, empty ones included, so a nickname can be cleared this way. That
// differs from saveMucMember, which keeps the stored text when the new one is empty. A member not
// stored yet is added to the group.
void writeSignature(const QSqlDatabase& db, const QString& roomJid, const QString& memberJid,
                    const QString& signature, const QString& signaturePY)
{
    if (!isStoredMember(db, roomJid, memberJid)) {
        insertMember(db, roomJid, memberJid, signature, signaturePY);
        return;
    }
    DBSql::exec(db,
                QStringLiteral("UPDATE mucmembers SET mucsignature = ?, mucsignaturePY = ? "
                               "WHERE roomJid = ? AND memberJid = ?"),
                {signature, signaturePY, roomJid, memberJid});
}

// Gives jids in the order the rows were added. Unlike distinctJids it does not fold repeats; it
// only leaves out empty jids.
QStringList memberJids(const QString& roomJid)
{
    QStringList result;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT memberJid FROM mucmembers WHERE roomJid = ? ORDER BY rowid"), {roomJid},
                      [&](const QSqlQuery& query) {
                          const QString jid = query.value(0).toString();
                          if (!jid.isEmpty())
                              result.append(jid);
                      });
    return result;
}

// Each question mark takes its own bound value, so one search pattern used in several LIKE terms
// has to be supplied that many times. The count must equal the number of those terms.
QVariantList repeated(const QString& value, int count)
{
    QVariantList values;
    for (int i = 0; i < count; ++i)
        values.append(value);
    return values;
}

} // namespace

// ---- group rows ----

bool DBMuc::updateMuc(const QString& jid, const MucData& mucData)
{
    // Looks the group up by roomJid alone, then either inserts every column or updates the Always
    // ones. As jid is InsertOnly, the row keeps the jid it was first saved with, even if a later
    // call passes another.
    const QSqlDatabase db = currentDatabase();
    const QList<RoomColumn> columns = roomColumns(jid, mucData);
    QStringList names;
    QVariantList values;
    if (!DBSql::hasRow(db, QStringLiteral("SELECT roomJid FROM mucrecord WHERE roomJid = ?"), {mucData.roomJid})) {
        // Names and values are filled in the same loop, so the n-th placeholder belongs to the
        // n-th name.
        for (const RoomColumn& column : columns) {
            names.append(QLatin1String(column.name));
            values.append(column.value);
        }
        return DBSql::exec(db,
                           QStringLiteral("INSERT INTO mucrecord (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), DBSql::placeholders(names.size())),
                           values);
    }
    for (const RoomColumn& column : columns) {
        if (column.merge == Merge::InsertOnly)
            continue;
        names.append(QLatin1String(column.name) + QStringLiteral(" = ?"));
        values.append(column.value);
    }
    // Bound after all the SET values because the WHERE placeholder comes last in the statement.
    values.append(mucData.roomJid);
    return DBSql::exec(db,
                       QStringLiteral("UPDATE mucrecord SET %1 WHERE roomJid = ?").arg(names.join(QStringLiteral(", "))),
                       values);
}

bool DBMuc::updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify)
{
    // Written as number text, the same form roomColumns uses for this column.
    return setRoomColumn("classify", QString::number(int(classify)), strRoomJid);
}

bool DBMuc::updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath)
{
    return setRoomColumn("headImage", strHeadPath, strRoomJid);
}

bool DBMuc::updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable)
{
    return setRoomColumn("isChatDisable", bChatDisable ? 1 : 0, strRoomJid);
}

// The text is stored as given. The queries here compare it with 'T' and 'F': with 'F' the group
// leaves getAllMyLocalMucData and searchLocalMucData and shows up in getAllExitMucData and
// isExitRoom. A later updateMuc sets it back to 'T'.
void DBMuc::updateMucIsExit(const QString& strRoomJid, const QString& strExist)
{
    setRoomColumn("isExist", strExist, strRoomJid);
}

bool DBMuc::updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen)
{
    return setRoomColumn("isOpenBarCode", bOpen ? 1 : 0, strRoomJid);
}

bool DBMuc::updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen)
{
    return setRoomColumn("isOpenJoinValidate", bOpen ? 1 : 0, strRoomJid);
}

bool DBMuc::updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen)
{
    return setRoomColumn("isOpenWaterMark", bOpen ? 1 : 0, strRoomJid);
}

bool DBMuc::updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent)
{
    // One statement sets both parts, so a new subject is never stored beside the old content. Two
    // empty texts clear the notice.
    return setRoomColumns(QStringLiteral("noticesubject = ?, noticecontent = ?"), {strSubject, strContent, strRoomJid});
}

namespace {

// A temporary table belongs to one database connection, so the slices and the landing must use the
// same one. The temp. prefix keeps the name from matching a table of the main database.
const QString kStagedMembers = QStringLiteral("temp.staged_mucmembers");

} // namespace

// Takes one slice of a list; at is the position of its first entry in the whole list. Slices of
// 100 come with at 0, 100, 200 and so on. mucmembers is not touched here, so a list that stops
// halfway leaves the stored members as they were.
void DBMuc::stageMucMembers(const QList<MucMemberData>& slice, int at)
{
    const QSqlDatabase db = currentDatabase();
    // Repeats fold as saveMucMember's merge does: a nickname a later entry lacks is kept.
    if (!DBSql::exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS staged_mucmembers (memberJid TEXT PRIMARY KEY, "
                                        "mucsignature TEXT, mucsignaturePY TEXT, seq INTEGER)")))
        IMLOG_ERROR << "stageMucMembers: the table for a member list could not be made" << "\n";
    DBTransaction transaction(db);
    // Position 0 starts a new list, so rows left over from an earlier one are removed first.
    // Without a slice at 0 they would be merged into the next group.
    if (at == 0)
        DBSql::exec(db, QStringLiteral("DELETE FROM ") + kStagedMembers);
    QSqlQuery query(db);
    // An entry "a" with nickname "Ann" followed by "a" with an empty one keeps "Ann"; a later
    // "Anna" would replace it. The conflict branch does not touch seq, so a repeated member keeps
    // its first place in the list.
    query.prepare(QStringLiteral("INSERT INTO %1 (memberJid, mucsignature, mucsignaturePY, seq) "
                                 "VALUES (?, ?, ?, ?) ON CONFLICT(memberJid) DO UPDATE SET "
                                 "mucsignature = CASE WHEN excluded.mucsignature <> '' THEN excluded.mucsignature "
                                 "ELSE mucsignature END, "
                                 "mucsignaturePY = CASE WHEN excluded.mucsignaturePY <> '' THEN excluded.mucsignaturePY "
                                 "ELSE mucsignaturePY END")
                      .arg(kStagedMembers));
    for (const MucMemberData& member : slice) {
        query.addBindValue(member.memberJid);
        // A null QString would be bound as NULL, and a new member would then land with NULL
        // instead of the empty text.
        query.addBindValue(member.mucSignature.isNull() ? QString(QLatin1String("")) : member.mucSignature);
        query.addBindValue(member.mucSignaturePY.isNull() ? QString(QLatin1String("")) : member.mucSignaturePY);
        // Counts on from the start of the slice, so the numbers run through all slices: three
        // entries at 200 get 200, 201 and 202. landMucMembers sorts new members by them.
        query.addBindValue(at++);
        query.exec();
    }
    transaction.commit();
}

// Merges the staged rows into one group. In the UPDATE, nullif turns a staged empty text into NULL
// and coalesce then falls back to the stored one: "Ann" survives an empty entry, but "Bo" replaces
// it. The INSERT adds only members the group lacks and is skipped if the UPDATE fails. Stored
// members missing from the list are not removed.
bool DBMuc::landMucMembers(const QString& roomJid, const std::function<void()>& marks)
{
    const QSqlDatabase db = currentDatabase();
    DBTransaction transaction(db);
    // Known members take the nicknames the list has; then the new ones come, in list order.
    const bool merged =
        DBSql::exec(db, QStringLiteral("UPDATE mucmembers SET "
                                       "mucsignature = coalesce((SELECT nullif(s.mucsignature, '') FROM %1 s "
                                       "WHERE s.memberJid = mucmembers.memberJid), mucsignature), "
                                       "mucsignaturePY = coalesce((SELECT nullif(s.mucsignaturePY, '') FROM %1 s "
                                       "WHERE s.memberJid = mucmembers.memberJid), mucsignaturePY) "
                                       "WHERE roomJid = ? AND memberJid IN (SELECT memberJid FROM %1)")
                                    .arg(kStagedMembers),
                    {roomJid})
        && DBSql::exec(db, QStringLiteral("INSERT INTO mucmembers (roomJid, memberJid, mucsignature, mucsignaturePY) "
                                          "SELECT ?, s.memberJid, s.mucsignature, s.mucsignaturePY FROM %1 s "
                                          "WHERE NOT EXISTS (SELECT 1 FROM mucmembers m WHERE m.roomJid = ? "
                                          "AND m.memberJid = s.memberJid) ORDER BY s.seq")
                                   .arg(kStagedMembers),
                       {roomJid, roomJid});
    // The callback runs after the merge but before the commit, so what it writes on this
    // connection belongs to the same transaction as the list. It is not called when the merge
    // failed.
    if (merged)
        marks();
    // Success needs both the merge and the commit; after a failed merge no commit is tried.
    const bool landed = merged && transaction.commit();
    if (!landed)
        IMLOG_ERROR << "saveMucMember: the member list of " << roomJid << " was not stored; the old one and its "
                    << "version stay" << "\n";
    DBSql::exec(db, QStringLiteral("DELETE FROM ") + kStagedMembers);
    return landed;
}

// updateMuc writes the version only when it inserts a row, so the version of a known group moves
// through this call.
void DBMuc::updateMucVersion(const QString& strRoomJid, const QString& strVersion)
{
    setRoomColumn("version", strVersion, strRoomJid);
}

bool DBMuc::updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable)
{
    return setRoomColumn("isnumsearchable", bSearchEnable ? 1 : 0, strRoomId);
}

bool DBMuc::updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen)
{
    return setRoomColumn("isOwnerAtAll", bOpen ? 1 : 0, strRoomId);
}

void DBMuc::updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers)
{
    // The type and its member limit change in one statement, so no reader finds one without the
    // other.
    setRoomColumns(QStringLiteral("largeRoomType = ?, maxUsers = ?"), {nRoomType, nMaxUsers, strRoomId});
}

void DBMuc::saveRoomIdVersion(const QString& strMyJid, const QString& strVersion)
{
    // The key column versiontype holds the user's jid, and getRoomIdVersion looks the version up
    // by the same key.
    DBSql::upsert(currentDatabase(), QStringLiteral("mucroomidversion"), QStringLiteral("versiontype"),
                  {QStringLiteral("version")}, strMyJid, {strVersion});
}

QList<MucData> DBMuc::getAllMyLocalMucData()
{
    return readRooms(roomSelect() + QStringLiteral(" FROM mucrecord WHERE ") + kJoined + QStringLiteral(" ORDER BY rowid"),
                     {}, RoomRows::WithJid);
}

// Asks in runs, with one placeholder for each jid of the run, to limit how many values one
// statement binds. Groups that were left are included, since neither flag is tested. A jid without
// a row is simply absent from the map, and the last row wins if a jid has several.
QMap<QString, MucData> DBMuc::getRoomsMucData(const QStringList& roomJids)
{
    QMap<QString, MucData> result;
    for (const QVariantList& run : DBSql::chunks(roomJids)) {
        const QList<MucData> rooms =
            readRooms(roomSelect() + QStringLiteral(" FROM mucrecord WHERE roomJid IN (%1) ORDER BY rowid")
                                         .arg(DBSql::placeholders(run.size())),
                      run, RoomRows::WithJid);
        for (const MucData& muc : rooms)
            result.insert(muc.roomJid, muc);
    }
    return result;
}

// Text "ab" becomes the pattern "%ab%" for both the name and its namePY. Empty text becomes "%%",
// which matches any name that is not NULL.
QList<MucData> DBMuc::searchLocalMucData(const QString& text)
{
    return readRooms(roomSelect() + QStringLiteral(" FROM mucrecord WHERE ") + kJoined
                         + QStringLiteral(" AND (roomName LIKE ? OR namePY LIKE ?) ORDER BY rowid"),
                     repeated(QLatin1Char('%') + text + QLatin1Char('%'), 2), RoomRows::All);
}

// Finds groups through their members' roster entries. The tests on a and c in the WHERE drop rows
// for which a LEFT JOIN found nothing, so a member unknown to the roster cannot match. GROUP BY
// leaves one row for each group, however many of its members match. The five LIKE terms need the
// pattern five times.
QList<MucData> DBMuc::searchLocalMucDataByMember(const QString& strText)
{
    // The nickname of one matching member follows the room columns.
    return readRooms(roomSelect(QStringLiteral("a."))
                         + QStringLiteral(", c.nickname FROM mucmembers b "
                                          "LEFT JOIN mucrecord a ON b.roomJid = a.roomJid "
                                          "LEFT JOIN localfriendNew c ON b.memberJid = c.jid "
                                          "WHERE a.localExist = 'T' AND a.isExist = 'T' AND c.isemployee = 1 "
                                          "AND (c.mysetname LIKE ? OR c.extension2 LIKE ? OR c.nickname LIKE ? "
                                          "OR c.namePY LIKE ? OR c.firstNameLatterPY LIKE ?) "
                                          "GROUP BY a.roomJid"),
                     repeated(QLatin1Char('%') + strText + QLatin1Char('%'), 5), RoomRows::WithNickname);
}

// Does not look at localExist, and leaves out rows whose isExist is 'F' or NULL, as a comparison
// with NULL is not true. Several rows give the last one; none gives a default MucData, so callers
// have to check for that.
MucData DBMuc::getRoomMucData(const QString& roomJid)
{
    const QList<MucData> rooms = readRooms(
        roomSelect() + QStringLiteral(" FROM mucrecord WHERE roomJid = ? AND isExist != 'F' ORDER BY rowid"),
        {roomJid}, RoomRows::All);
    return rooms.isEmpty() ? MucData() : rooms.last();
}

// Fills only the jid, name, head and namePY; the other fields keep their defaults. The rows are
// those saved under this user's jid. The indexes follow the short select here, not kRoomColumns.
QMap<QString, MucData> DBMuc::getAllExitMucData(const QString& userJid)
{
    QMap<QString, MucData> result;
    const QString sql = QStringLiteral("SELECT roomJid, roomName, headImage, namePY FROM mucrecord "
                                       "WHERE jid = ? AND isExist = 'F' ORDER BY rowid");
    DBSql::forEachRow(currentDatabase(), sql, {userJid}, [&](const QSqlQuery& query) {
        MucData muc;
        muc.roomJid = query.value(0).toString();
        muc.roomName = query.value(1).toString();
        const QString head = query.value(2).toString();
        if (!head.isEmpty())
            muc.setHeadImage(head);
        muc.namePY = query.value(3).toString();
        result.insert(muc.roomJid, muc);
    });
    return result;
}

QStringList DBMuc::getExitRoomJidList(const QString& userJid)
{
    return distinctJids(QStringLiteral("SELECT roomJid FROM mucrecord WHERE isExist = 'F' AND jid = ? ORDER BY rowid"),
                        {userJid});
}

// A group without any row gives false too, so false does not prove that the user is in the group.
bool DBMuc::isExitRoom(const QString& roomJid)
{
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT roomJid FROM mucrecord WHERE isExist = 'F' AND roomJid = ?"), {roomJid});
}

// "-1" stands for a group without a row. A row whose version is NULL gives the empty text instead.
QString DBMuc::getMucVersion(const QString& roomJid)
{
    // Of the room's last row, when several carry its jid.
    QString version = QStringLiteral("-1");
    DBSql::forEachRow(currentDatabase(), QStringLiteral("SELECT version FROM mucrecord WHERE roomJid = ? ORDER BY rowid"),
                      {roomJid}, [&](const QSqlQuery& query) { version = query.value(0).toString(); });
    return version;
}

// A user with no stored version gets "0", unlike getMucVersion, which answers "-1" for an unknown
// group.
QString DBMuc::getRoomIdVersion(const QString& userJid)
{
    const QVariant value = DBSql::firstValue(
        currentDatabase(), QStringLiteral("SELECT version FROM mucroomidversion WHERE versiontype = ?"), {userJid});
    return value.isValid() ? value.toString() : QStringLiteral("0");
}

QStringList DBMuc::getAllMyLocalRoomJid()
{
    // Tests localExist only, so groups with isExist 'F' are listed here, though
    // getAllMyLocalMucData leaves them out.
    return distinctJids(QStringLiteral("SELECT roomJid FROM mucrecord WHERE localExist = 'T' ORDER BY rowid"), {});
}

// ---- members and roles ----

void DBMuc::saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList)
{
    const QSqlDatabase db = currentDatabase();
    // One transaction spans the whole list, which spares a separate commit for each member.
    DBTransaction transaction(db);
    for (const MucMemberData& member : dataList) {
        if (!isStoredMember(db, roomJid, member.memberJid)) {
            insertMember(db, roomJid, member.memberJid, member.mucSignature, member.mucSignaturePY);
            continue;
        }
        // A list from the server may lack the nicknames inside the group: keep the stored ones.
        QStringList assignments;
        QVariantList values;
        // Only texts that are present become assignments. An entry with mucSignature "Ann" and no
        // mucSignaturePY yields "mucsignature = ?" and the values "Ann", room jid, member jid.
        if (!member.mucSignature.isEmpty()) {
            assignments.append(QStringLiteral("mucsignature = ?"));
            values.append(member.mucSignature);
        }
        if (!member.mucSignaturePY.isEmpty()) {
            assignments.append(QStringLiteral("mucsignaturePY = ?"));
            values.append(member.mucSignaturePY);
        }
        // With nothing to assign, the statement would have an empty SET list, which is not valid
        // SQL.
        if (assignments.isEmpty())
            continue;
        // The two WHERE values must come after the assigned ones, in the order of the
        // placeholders.
        values << roomJid << member.memberJid;
        DBSql::exec(db,
                    QStringLiteral("UPDATE mucmembers SET %1 WHERE roomJid = ? AND memberJid = ?")
                        .arg(assignments.join(QStringLiteral(", "))),
                    values);
    }
    transaction.commit();
}

void DBMuc::updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign,
                              const QString& strMucSignPY)
{
    writeSignature(currentDatabase(), strRoomJid, strFriendJid, strMucSign, strMucSignPY);
}

// The map key is the member jid, so each member is written once. As in writeSignature, empty texts
// overwrite the stored ones and unknown members are added.
void DBMuc::updateMuSignatureList(const QString& roomJid,
                                  const QMap<QString, MucMemberSignatureData>& updateSignatureMap)
{
    const QSqlDatabase db = currentDatabase();
    DBTransaction transaction(db);
    for (auto it = updateSignatureMap.cbegin(); it != updateSignatureMap.cend(); ++it)
        writeSignature(db, roomJid, it.key(), it.value().mucSignature, it.value().mucSignaturePY);
    transaction.commit();
}

void DBMuc::deleteMucMember(const QString& roomJid, const QString& memberJid)
{
    DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM mucmembers WHERE roomJid = ? AND memberJid = ?"),
                {roomJid, memberJid});
}

void DBMuc::batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid)
{
    const QSqlDatabase db = currentDatabase();
    // Each run is a DELETE of its own, with no transaction around them here. The room jid is bound
    // first because its placeholder precedes the IN list.
    for (const QVariantList& run : DBSql::chunks(listMemberJid)) {
        DBSql::exec(db,
                    QStringLiteral("DELETE FROM mucmembers WHERE roomJid = ? AND memberJid IN (%1)")
                        .arg(DBSql::placeholders(run.size())),
                    QVariantList{roomJid} + run);
    }
}

// Removes the member rows only; the group's row in mucrecord stays, with its flags and version.
void DBMuc::deleteMuc(const QString& roomJid)
{
    DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM mucmembers WHERE roomJid = ?"), {roomJid});
}

bool DBMuc::updateMucManager(const QString& strRoomJid, const QString& strManagerJid)
{
    // Stores the jid as given: an empty one stays empty, without the fallback to the owner that
    // updateMuc applies.
    return setRoomColumn("managerJid", strManagerJid, strRoomJid);
}

bool DBMuc::updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList)
{
    // An empty list is stored as empty text and so removes all sub-owners.
    return setRoomColumn("subOwners", subOwnersText(subOwnerList), strRoomJid);
}

namespace {

// A member read asked while a member list is written in slices sees it whole.
void waitForMemberLists()
{
    SlicedListWrites::instance().finishNow();
}

} // namespace

QMap<QString, MucMemberData> DBMuc::getRoomMemberByJid(const QString& roomJid)
{
    waitForMemberLists();
    return readMembers(kMemberSelect + QStringLiteral(" ORDER BY a.rowid"), {roomJid}, true);
}

// The pattern fills eight LIKE terms, and the room jid goes first. For a member missing from the
// roster all the b columns are NULL and cannot match, so such a member is found only by the
// nickname inside the group or its mucsignaturePY.
QMap<QString, MucMemberData> DBMuc::searchRoomMember(const QString& roomJid, const QString& text)
{
    return readMembers(kMemberSelect
                           + QStringLiteral(" AND (b.mysetname LIKE ? OR b.extension2 LIKE ? OR b.nickname LIKE ? "
                                            "OR b.namePY LIKE ? OR b.accountno LIKE ? OR a.mucsignature LIKE ? "
                                            "OR a.mucsignaturePY LIKE ? OR b.systemmobile LIKE ?) ORDER BY a.rowid"),
                       QVariantList{roomJid} + repeated(QLatin1Char('%') + text + QLatin1Char('%'), 8), false);
}

QStringList DBMuc::getRoomMemberJids(const QString& roomJid)
{
    waitForMemberLists();
    return memberJids(roomJid);
}

QStringList DBMuc::getRoomMemberJidList(const QString& roomJid)
{
    waitForMemberLists();
    return memberJids(roomJid);
}

// Counts the members other than memberJid: with a, b and c stored, asking with a gives 2. A jid
// that is not in the group takes nothing off the count.
int DBMuc::getMucMemberCount(const QString& roomJid, const QString& memberJid)
{
    waitForMemberLists();
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT count(1) FROM mucmembers WHERE roomJid = ? AND memberJid != ?"),
                             {roomJid, memberJid})
        .toInt();
}

// Takes the first row of the member. An empty result can mean a member without a nickname in the
// group as well as one who is not stored.
QString DBMuc::getRoomMemberSignature(const QString& roomJid, const QString& memberJid)
{
    waitForMemberLists();
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT mucsignature FROM mucmembers WHERE roomJid = ? AND memberJid = ? "
                                            "ORDER BY rowid"),
                             {roomJid, memberJid})
        .toString();
}

bool DBMuc::isMucMember(const QString& roomJid, const QString& memberJid)
{
    waitForMemberLists();
    return isStoredMember(currentDatabase(), roomJid, memberJid);
}

// Goes by the member rows, not by mucrecord: a group that has a row there but no stored members
// counts as missing. A failed query is logged and also gives false, so false alone does not tell
// the two cases apart.
bool DBMuc::isExistRoom(const QString& roomJid)
{
    QSqlQuery query(currentDatabase());
    QString error;
    if (!DBSql::run(query, QStringLiteral("SELECT roomJid FROM mucmembers WHERE roomJid = ? LIMIT 1"), {roomJid},
                    &error)) {
        IMLOG_ERROR << QStringLiteral("DBMuc::isExistRoom,ERROR:失败.roomJid=") << roomJid
                    << QStringLiteral("，数据库错误:") << error << "\n";
        return false;
    }
    // The value can be read only after next() has moved to a row, so the order of the two tests
    // matters.
    return query.next() && !query.value(0).toString().isEmpty();
}

// Each row overwrites the text, so the last row of the group counts. The text is split by the same
// MucData setter that readRoom uses, which keeps both reads of the column in step.
QStringList DBMuc::getSubOwners(const QString& roomJid)
{
    QString text;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT subOwners FROM mucrecord WHERE roomJid = ? ORDER BY rowid"), {roomJid},
                      [&](const QSqlQuery& query) { text = query.value(0).toString(); });
    MucData muc;
    muc.setSubOwnersText(text);
    return muc.subOwners;
}
