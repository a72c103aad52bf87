/*
 * Keeps the contact roster in localfriendNew and reads it back joined with the names of both group
 * tables. Writing goes through one column list, rosterColumns, which insertFriend and mergeFriend
 * both turn into SQL; reading goes through one select, kJoinedSelect, which readJoinedRow decodes
 * by position. A new column therefore has to be added to the list, the select and the reader
 * together. Removal only clears a membership flag, so the lookups by jid still find people whom
 * the friend list and the search leave out.
 */
#include "db/DBFriendInfo.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBTransaction.h"

#include <QObject>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// The service account is listed under the translated "service" group, whatever its row says.
const QString kServiceAccountJid = QStringLiteral("kv6005626532");

// 38 columns; the readers below take them by position.
const QString kJoinedSelect = QStringLiteral(
    "SELECT a.jid, a.mysetname, a.nickname, a.accountuid, a.accountno, a.issys, a.signature, "
    "a.samllversion, a.birthday, a.sex, a.photoname, a.groupid, a.department, a.fulldepartment, "
    "a.profession, a.systemmobile, a.otherphone, a.extensionnum, a.mail, a.leadername, "
    "a.leaderuid, a.worklocation, a.isemployee, a.isadmin, a.iscooperate, a.companycode, "
    "a.ismyfriend, a.fullversion, a.extension1, a.extension2, b.groupName, a.isoutsidefriend, "
    "c.groupName, a.namePY, a.authType, a.shopName, a.lableObjectID, a.firstNameLatterPY "
    "FROM localfriendNew a LEFT JOIN grouptable b ON a.groupid = b.groupId "
    "LEFT JOIN friendGrouptable c ON a.extension1 = c.groupId ");

// Group -1 is the "not listed" group; the column is text.
const QString kListedCondition = QStringLiteral(
    "a.groupid != '-1' AND (a.ismyfriend = 1 OR a.isoutsidefriend = 1)");

// One column of a save. Insert and merge build their statements from the same entries, so they
// can't drift apart.
struct RosterColumn
{
    // Pasted into the SQL text as it is, so it has to be a fixed column name; only the value is
    // bound.
    const char* name;
    QVariant value;
    // The initials are worked out here, not delivered: an empty one keeps what is stored.
    // Any other empty value is one the contact cleared.
    bool keepWhenEmpty;
};

// Every column a save writes, with the record's value; iscooperate, issys and birthday are
// not the record's.
QList<RosterColumn> rosterColumns(const FriendData& friendData)
{
    const VcardInfo& card = friendData.card;
    // The jid is missing on purpose: an insert adds it in front and a merge needs it as the key.
    // Both membership flags are in the list, so a saved record that has them false also takes a
    // known contact off the friend list.
    return {
        {"mysetname", friendData.mySetName, false},
        {"nickname", card.nickName, false},
        {"accountuid", card.userId, false},
        {"accountno", card.employeeCode, false},
        {"signature", card.signature, false},
        {"samllversion", card.version, false},
        {"sex", card.sex, false},
        {"photoname", card.photoName, false},
        {"groupid", friendData.groupId, false},
        {"department", card.department, false},
        {"fulldepartment", card.fullDepartment, false},
        {"profession", card.duty, false},
        {"systemmobile", card.mobile, false},
        {"otherphone", card.otherPhone, false},
        {"extensionnum", card.extension, false},
        {"mail", card.email, false},
        {"isemployee", card.isEmployee ? 1 : 0, false},
        {"leaderuid", card.leaderUserId, false},
        {"leadername", card.leaderName, false},
        {"worklocation", card.location, false},
        {"isadmin", card.isAdmin ? QStringLiteral("true") : QStringLiteral("false"), false},
        {"companycode", card.companyCode, false},
        {"fullversion", card.fullVersion, false},
        {"ismyfriend", friendData.isMyFriend ? 1 : 0, false},
        {"isoutsidefriend", friendData.isOutsideFriend ? 1 : 0, false},
        {"extension1", friendData.extension1, false},
        {"extension2", friendData.extension2, false},
        {"namePY", card.namePY, false},
        {"authType", card.authType, false},
        {"shopName", card.shopName, false},
        {"lableObjectID", card.lableObjectID, false},
        {"firstNameLatterPY", card.firstNameLatterPY, true},
    };
}

void insertFriend(const QSqlDatabase& db, const FriendData& friendData)
{
    // A new row starts with iscooperate 0, which no later merge touches. The columns issys and
    // birthday are not named and get the table's defaults.
    QStringList names{QStringLiteral("jid"), QStringLiteral("iscooperate")};
    QVariantList values{friendData.jid, 0};
    for (const RosterColumn& column : rosterColumns(friendData)) {
        // Names and values grow in step, so the nth placeholder meets the nth column.
        names.append(QLatin1String(column.name));
        values.append(column.value);
    }
    DBSql::exec(db,
                QStringLiteral("INSERT INTO localfriendNew (%1) VALUES (%2)")
                    .arg(names.join(QStringLiteral(", ")), DBSql::placeholders(names.size())),
                values);
}

// Empty incoming texts keep what is stored. Initials that belong to a nickname which is
// now replaced are cleared, so that the pinyin back-fill computes them again.
void mergeFriend(const QSqlDatabase& db, const FriendData& friendData, const QString& storedNickname)
{
    // Works through the same column list as an insert, leaves out what must stay, and joins the
    // rest into one UPDATE.
    QStringList assignments;
    QVariantList values;
    for (const RosterColumn& column : rosterColumns(friendData)) {
        // Only firstNameLatterPY carries the flag. An empty signature, for example, is written
        // over the stored one.
        if (column.keepWhenEmpty && column.value.toString().isEmpty())
            continue;
        assignments.append(QLatin1String(column.name) + QStringLiteral(" = ?"));
        values.append(column.value);
    }
    const VcardInfo& card = friendData.card;
    // Runs only when the loop has skipped the initials, so the column is never assigned twice.
    // Example: stored nickname "Li" with initials "L", incoming nickname "Wang" without initials:
    // "L" is cleared and bExistFriendWithoutNamePY reports the contact. With an incoming nickname
    // of "Li", or an empty one, "L" stays.
    if (card.firstNameLatterPY.isEmpty() && !card.nickName.isEmpty() && card.nickName != storedNickname) {
        assignments.append(QStringLiteral("firstNameLatterPY = ?"));
        values.append(QStringLiteral(""));
    }
    // Comes last because the WHERE placeholder follows all the assignments.
    values.append(friendData.jid);
    DBSql::exec(db,
                QStringLiteral("UPDATE localfriendNew SET %1 WHERE jid = ?")
                    .arg(assignments.join(QStringLiteral(", "))),
                values);
}

// The numbers are positions in kJoinedSelect; a column put in the middle of the select shifts all
// that follow. Positions 5, 8 and 24 (issys, birthday, iscooperate) are selected but not read.
FriendData readJoinedRow(const QSqlQuery& query)
{
    FriendData friendData;
    VcardInfo card;
    friendData.jid = query.value(0).toString();
    friendData.mySetName = query.value(1).toString();
    card.nickName = query.value(2).toString();
    card.userId = query.value(3).toString();
    card.employeeCode = query.value(4).toString();
    card.signature = query.value(6).toString();
    card.version = query.value(7).toInt();
    card.sex = query.value(9).toString();
    card.setPhotoName(query.value(10).toString());
    friendData.groupId = query.value(11).toString();
    card.department = query.value(12).toString();
    card.fullDepartment = query.value(13).toString();
    card.duty = query.value(14).toString();
    card.mobile = query.value(15).toString();
    card.otherPhone = query.value(16).toString();
    card.extension = query.value(17).toString();
    card.email = query.value(18).toString();
    card.leaderName = query.value(19).toString();
    card.leaderUserId = query.value(20).toString();
    card.location = query.value(21).toString();
    // Texts: empty, "0" and "false" are false.
    card.isEmployee = query.value(22).toBool();
    card.isAdmin = query.value(23).toBool();
    card.companyCode = query.value(25).toString();
    friendData.isMyFriend = query.value(26).toInt() != 0;
    card.fullVersion = query.value(27).toInt();
    // Doubles as the id of the outside group: the select joins friendGrouptable on it, which gives
    // the name at position 32.
    friendData.extension1 = query.value(28).toString();
    friendData.extension2 = query.value(29).toString();
    // Both group names come from LEFT JOINs, so a contact whose group row is gone still appears,
    // with an empty name.
    friendData.groupName = query.value(30).toString();
    friendData.isOutsideFriend = query.value(31).toInt() != 0;
    friendData.outsideGroupName = query.value(32).toString();
    card.namePY = query.value(33).toString();
    card.authType = query.value(34).toInt();
    card.shopName = query.value(35).toString();
    card.lableObjectID = query.value(36).toString();
    card.firstNameLatterPY = query.value(37).toString();
    // Handed over last, once the card is completely filled.
    friendData.setVcard(card);
    return friendData;
}

// Rows of the joined select under the condition; listed readers show the service account
// under the translated "service" group.
QList<FriendData> readFriends(const QString& condition, const QVariantList& values, bool serviceRule)
{
    // The condition is appended straight after the joins, so it has to start with WHERE and call
    // the roster table "a", since the group tables share column names such as groupName.
    QList<FriendData> result;
    DBSql::forEachRow(currentDatabase(), kJoinedSelect + condition, values, [&](const QSqlQuery& query) {
        FriendData friendData = readJoinedRow(query);
        // Replaces the name in the returned record only; the stored group is not changed. The
        // lookup of a single contact passes false and gets the stored name.
        if (serviceRule && friendData.jid == kServiceAccountJid)
            friendData.groupName = QObject::tr("service");
        result.append(friendData);
    });
    return result;
}

// The assignments are SQL text with a "?" for each bound value, and the jid has to be the last
// value. An unknown jid changes no row.
bool setColumns(const QString& assignments, const QVariantList& values)
{
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE localfriendNew SET %1 WHERE jid = ?").arg(assignments), values);
}

// A contact without a row gives -1, which keeps it apart from one stored with version 0.
int versionColumn(const QString& column, const QString& jid)
{
    const QVariant value = DBSql::firstValue(
        currentDatabase(), QStringLiteral("SELECT %1 FROM localfriendNew WHERE jid = ?").arg(column), {jid});
    return value.isValid() ? value.toInt() : -1;
}

} // namespace

// Looks up each jid first and then merges or inserts. A jid that occurs twice in the list is
// inserted the first time and merged the second, because the lookup already sees the row written
// in the same transaction.
void DBFriendInfo::batchSaveFriendInfoList(const QList<FriendData>& listFrddata)
{
    const QSqlDatabase db = currentDatabase();
    DBTransaction transaction(db);
    for (const FriendData& friendData : listFrddata) {
        QSqlQuery probe(db);
        if (DBSql::run(probe, QStringLiteral("SELECT jid, nickname FROM localfriendNew WHERE jid = ?"),
                       {friendData.jid})
            && probe.next()) {
            // Has to be read before finish(), after which the query has no current row. The finish
            // ends the read before the merge writes to the same table.
            const QString storedNickname = probe.value(1).toString();
            probe.finish();
            mergeFriend(db, friendData, storedNickname);
        } else {
            insertFriend(db, friendData);
        }
    }
    transaction.commit();
}

// Touches one flag only. A contact with both flags set who is removed as an inner friend keeps
// isoutsidefriend = 1 and so stays in getFriendList, unless the group is -1.
bool DBFriendInfo::delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend)
{
    Q_UNUSED(myjid);
    return setColumns(bInnerFriend ? QStringLiteral("ismyfriend = 0") : QStringLiteral("isoutsidefriend = 0"),
                      {frdjid});
}

// The pinyin of the remark name lives in extension2, where searchFriend looks for it. One
// statement writes both, so they change together.
bool DBFriendInfo::updateFriendMysetName(const QString& strJid, const QString& strMysetName,
                                         const QString& strMysetNamePY)
{
    return setColumns(QStringLiteral("mysetname = ?, extension2 = ?"), {strMysetName, strMysetNamePY, strJid});
}

bool DBFriendInfo::updateFriendPhotoName(const QString& strJid, const QString& strPhotoName)
{
    return setColumns(QStringLiteral("photoname = ?"), {strPhotoName, strJid});
}

// The back-fill for contacts that bExistFriendWithoutNamePY reports. Storing empty initials for a
// contact with a nickname leaves it reported.
void DBFriendInfo::updateFriendFirstNamePY(const QMap<QString, QString>& mapData)
{
    const QSqlDatabase db = currentDatabase();
    DBTransaction transaction(db);
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        DBSql::exec(db, QStringLiteral("UPDATE localfriendNew SET firstNameLatterPY = ? WHERE jid = ?"),
                    {it.value(), it.key()});
    }
    transaction.commit();
}

bool DBFriendInfo::bExistFriendWithoutNamePY()
{
    // Contacts without a nickname are passed over, as there is nothing to compute initials from; a
    // NULL nickname fails the comparison too. One hit is enough, hence the LIMIT.
    return !DBSql::firstValue(currentDatabase(),
                              QStringLiteral("SELECT jid FROM localfriendNew WHERE nickname != '' AND "
                                             "(firstNameLatterPY = '' OR firstNameLatterPY IS NULL) LIMIT 1"))
                .toString()
                .isEmpty();
}

FriendData DBFriendInfo::getFriendInfoByJid(const QString& myjid, const QString& frdjid)
{
    Q_UNUSED(myjid);
    const QList<FriendData> rows = readFriends(QStringLiteral("WHERE a.jid = ?"), {frdjid}, false);
    // There can be more than one row only if the jid, or the id of a joined group, is stored more
    // than once; the last row then counts.
    return rows.isEmpty() ? FriendData() : rows.last();
}

// Sorted by rowid, which a merge leaves alone, so a friend whose card changes keeps its place in
// the list.
QList<FriendData> DBFriendInfo::getFriendList()
{
    return readFriends(QStringLiteral("WHERE ") + kListedCondition + QStringLiteral(" ORDER BY a.rowid"), {},
                       true);
}

// Applies no membership or group condition, so removed friends are returned as well. Unknown jids
// are simply absent. The rows are sorted by rowid within each run, not in the order of the jids
// asked for.
QList<FriendData> DBFriendInfo::getFriendListByJids(const QStringList& jids)
{
    QList<FriendData> result;
    for (const QVariantList& run : DBSql::chunks(jids)) {
        result += readFriends(QStringLiteral("WHERE a.jid IN (%1) ORDER BY a.rowid")
                                  .arg(DBSql::placeholders(run.size())),
                              run, true);
    }
    return result;
}

// Matches the text anywhere in a column: "wang" becomes "%wang%". The pinyin in namePY and
// extension2 is searched, the initials in firstNameLatterPY are not. An empty text gives "%%",
// which matches whatever is not NULL.
QMap<QString, FriendData> DBFriendInfo::searchFriend(const QString& text)
{
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    QVariantList patterns;
    // One copy for each LIKE below; a column added there needs this count raised too.
    for (int i = 0; i < 8; ++i)
        patterns.append(pattern);
    const QList<FriendData> rows = readFriends(
        QStringLiteral("WHERE ") + kListedCondition
            + QStringLiteral(" AND (a.mysetname LIKE ? OR a.extension2 LIKE ? OR a.nickname LIKE ? OR "
                             "a.namePY LIKE ? OR a.accountno LIKE ? OR a.systemmobile LIKE ? OR "
                             "a.otherphone LIKE ? OR a.extensionnum LIKE ?)"),
        patterns, true);
    // The map sorts by jid and holds each contact once, even if a join returned it twice.
    QMap<QString, FriendData> result;
    for (const FriendData& friendData : rows)
        result.insert(friendData.jid, friendData);
    return result;
}

int DBFriendInfo::getFullVersionByJid(const QString& jid)
{
    return versionColumn(QStringLiteral("fullversion"), jid);
}

// The odd spelling is the real column name, used by the select and the save as well.
int DBFriendInfo::getSmallVersionByJid(const QString& jid)
{
    return versionColumn(QStringLiteral("samllversion"), jid);
}

// Ignores the flags: a removed friend still exists here.
bool DBFriendInfo::isExistFriend(const QString& jid)
{
    return !DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT jid FROM localfriendNew WHERE jid = ?"),
                              {jid})
                .toString()
                .isEmpty();
}
