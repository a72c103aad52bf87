/*
 * Builds and runs the SQL for two kinds of message record, which share most columns and differ in
 * a Table value holding table names, filter conditions and a flag for the extra columns. Values
 * are bound and rows are read by position, so the column arrays, the values functions, update and
 * the readRow functions must change together. A caller of the prepare functions gets a query from
 * newQuery, has it run with its conditions and page, then steps through it and hands each row to
 * readRow. Filters that depend on the current user carry a "?" that is filled in when the query
 * runs.
 */
#include "db/UrgentMsgStore.h"

#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBDuuMsg.h"
#include "db/DBPathTable.h"
#include "db/DBSql.h"

namespace UrgentMsgStore {

namespace {

// The position here is the contract: sharedValues binds in this order and readShared reads by
// these indexes, sessionId at 0 to updateTime at 21. A column put in the middle shifts every index
// after it, those of the duu columns included.
const char* const kSharedColumns[] = {
    "sessionId", "createrJid", "createrNickName", "type", "msgContent", "fileList", "picList",
    "audioName", "readSeq", "maxSeq", "time", "ackUserIdList", "unAckUserIdList", "isRecv",
    "newReplyTime", "isMyAckFlag", "pcLink", "operatorIds", "isAtMyFlag", "category", "replied",
    "updateTime"};
// These follow the shared columns, so methods is at index 22 and level at 27 in a duu row.
const char* const kDuuColumns[] = {"methods", "buttons", "requestId", "memberlist", "buttonAcked", "level"};

// NULL needs its own test, because "category = 0" is not true for a NULL category.
const char kNotCategory[] = "(category = 0 or category IS NULL)";

// A null text would be stored as NULL, which no condition on the column matches.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant flag(bool value)
{
    return value ? 1 : 0;
}

bool flagAt(const QSqlQuery& query, int column)
{
    // NULL converts to 0 and so reads as false, which agrees with the conditions that accept 0 or
    // NULL.
    return query.value(column).toInt() == 1;
}

QString textAt(const QSqlQuery& query, int column)
{
    return query.value(column).toString();
}

// A LIKE pattern matching the keyword literally anywhere, for ESCAPE '/'.
QString likePattern(const QString& keyword)
{
    QString escaped = keyword;
    // "/" is escaped first, or the slashes put before "%" and "_" would be doubled afterwards. The
    // keyword "5%_/" becomes "5/%/_//" and, wrapped, "%5/%/_//%".
    for (const char* special : {"/", "%", "_"})
        escaped.replace(QLatin1String(special), QLatin1Char('/') + QLatin1String(special));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString anyLike(const QStringList& columns)
{
    // Each column brings its own "?", so the caller binds the pattern once per column, before any
    // later values.
    QStringList tests;
    for (const QString& column : columns)
        tests.append(column + QStringLiteral(" LIKE ? ESCAPE '/'"));
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Binds the user for each "?" of a condition.
QVariantList userValues(const QString& condition)
{
    QVariantList values;
    const QString user = CommonFun::getUserId();
    // A condition without "?" gets an empty list, as the number of bound values has to match the
    // placeholders. Every "?" in a condition therefore stands for the current user's id and
    // nothing else.
    for (int i = condition.count(QLatin1Char('?')); i > 0; --i)
        values.append(user);
    return values;
}

// Limit and offset of a page; false for a page size that would not bound the read.
bool pageValues(int page, int pageSize, QVariantList& values)
{
    if (pageSize <= 0)
        return false;
    // Pages count from 1: page 3 of size 20 gives limit 20 and offset 40, and page 0 or below
    // reads the first page. The product is taken in 64 bits so that a high page number does not
    // overflow int.
    values << pageSize << qMax<qint64>(0, (qint64(page) - 1) * pageSize);
    return true;
}

template <typename Msg>
QVariantList sharedValues(const Msg& msg, bool forUpdate)
{
    QVariantList values;
    // An insert binds sessionId first, as in the column list. An update needs it last, for the
    // WHERE clause, and the values functions append it there.
    if (!forUpdate)
        values << text(msg.sessionId);
    values << text(msg.createrJid) << text(msg.createrNickName) << msg.type << text(msg.msgContent)
           << UrgentMsgCodec::getFileListString(msg) << UrgentMsgCodec::getPicListString(msg)
           << UrgentMsgCodec::getAudioString(msg) << qint64(msg.readSeq) << qint64(msg.maxSeq)
           << text(msg.time) << UrgentMsgCodec::getAckUserListString(msg)
           << UrgentMsgCodec::getUnAckUserListString(msg) << flag(msg.isRecv) << text(msg.newReplyTime)
           << flag(msg.isMyAckFlag) << text(msg.pcLink) << UrgentMsgCodec::joinIds(msg.operatorIds)
           << flag(msg.isAtMyFlag) << flag(msg.category) << flag(msg.replied) << text(msg.updateTime);
    return values;
}

template <typename Msg>
void readShared(const QSqlQuery& query, Msg& msg)
{
    msg.sessionId = textAt(query, 0);
    msg.createrJid = textAt(query, 1);
    msg.createrNickName = textAt(query, 2);
    msg.type = query.value(3).toInt();
    msg.msgContent = textAt(query, 4);
    // The attachment, picture and acknowledged-user readers append, and several decoders leave the
    // field alone for an empty text. Give this a fresh msg: one reused from the previous row would
    // carry that row's lists along.
    UrgentMsgCodec::decodeFileList(msg, textAt(query, 5));
    UrgentMsgCodec::decodePicList(msg, textAt(query, 6));
    UrgentMsgCodec::decodeAudio(msg, textAt(query, 7));
    msg.readSeq = query.value(8).toLongLong();
    msg.maxSeq = query.value(9).toLongLong();
    msg.time = textAt(query, 10);
    UrgentMsgCodec::setAckUserList(msg, textAt(query, 11));
    UrgentMsgCodec::setUnAckUserList(msg, textAt(query, 12));
    msg.isRecv = flagAt(query, 13);
    msg.newReplyTime = textAt(query, 14);
    msg.isMyAckFlag = flagAt(query, 15);
    msg.pcLink = textAt(query, 16);
    msg.operatorIds = UrgentMsgCodec::splitIds(textAt(query, 17));
    msg.isAtMyFlag = flagAt(query, 18);
    msg.category = flagAt(query, 19);
    msg.replied = flagAt(query, 20);
    msg.updateTime = textAt(query, 21);
}

bool execWithError(const QString& sql, const QVariantList& values, QString* error)
{
    return DBSql::exec(currentDatabase(), sql, values, error);
}

QString messageTable(const Table& table)
{
    return QLatin1String(table.messageTable);
}

} // namespace

// The first braced list is indexed by the kinds 0 to 6 of prepareList, the second by the slots of
// hasMsg. Lists 2 and 3 divide received, unreplied messages of other creators by isMyAckFlag.
// prepareList adds "AND time < ?" straight behind a list condition, so an OR inside one must stay
// in parentheses.
const Table kDingTable = {
    "dingmsginfo",
    "dingsmsgfileoinfo",
    {"isRecv = 1",
     "createrJid = ?",
     "isRecv = 1 AND (replied = 0 or replied IS NULL) AND (category = 0 or category IS NULL) AND "
     "isMyAckFlag = 1 AND createrJid != ?",
     "isRecv = 1 AND (replied = 0 or replied IS NULL) AND (category = 0 or category IS NULL) AND "
     "(isMyAckFlag = 0 or isMyAckFlag IS NULL) AND createrJid != ?",
     "category = 1",
     kNotCategory,
     "maxSeq > readSeq"},
    {"isRecv = 1 AND maxSeq > readSeq",
     "createrJid = ? AND maxSeq > readSeq",
     "isMyAckFlag=0 AND isRecv = 1 AND (replied = 0 or replied IS NULL) AND (category = 0 or category "
     "IS NULL) AND createrJid != ?",
     "maxSeq > readSeq"},
    "isRecv = 1 AND isMyAckFlag != 1",
    false,
};

// Differs from the ding conditions in places: lists 1 and 6 keep only rows whose category is 0 or
// NULL, list 3 does not look at replied, and the last hasMsg condition does. The closing true
// switches on the six extra columns and the search through contact fields.
const Table kDuuTable = {
    "duumsginfo",
    "duumsgfileoinfo",
    {"isRecv = 1",
     "(category = 0 or category IS NULL) AND createrJid = ?",
     "isRecv = 1 AND (replied = 0 or replied IS NULL) AND (category = 0 or category IS NULL) AND "
     "isMyAckFlag = 1 AND createrJid != ?",
     "isRecv = 1 AND (category = 0 or category IS NULL) AND (isMyAckFlag = 0 or isMyAckFlag IS NULL) "
     "AND createrJid != ?",
     "category = 1",
     kNotCategory,
     "maxSeq > readSeq AND (category = 0 or category IS NULL)"},
    {"isRecv = 1 AND maxSeq > readSeq",
     "createrJid = ? AND maxSeq > readSeq",
     "isMyAckFlag=0 AND isRecv = 1 AND (replied = 0 or replied IS NULL) AND (category = 0 or category "
     "IS NULL) AND createrJid != ?",
     "(maxSeq > readSeq) AND (replied = 0 or replied IS NULL)"},
    "isRecv = 1 AND isMyAckFlag != 1 AND (category = 0 or category IS NULL)",
    true,
};

QStringList columns(const Table& table)
{
    QStringList names;
    for (const char* column : kSharedColumns)
        names.append(QLatin1String(column));
    if (table.isDuu) {
        for (const char* column : kDuuColumns)
            names.append(QLatin1String(column));
    }
    return names;
}

QString selectColumns(const Table& table, const QString& alias)
{
    // The alias changes only how columns are named, not their order, so readRow works on a joined
    // query as on a plain one.
    QStringList names = columns(table);
    if (!alias.isEmpty()) {
        for (QString& name : names)
            name.prepend(alias + QLatin1Char('.'));
    }
    return names.join(QStringLiteral(", "));
}

QVariantList values(const DingMsgData& msg, bool forUpdate)
{
    // Gives 22 values either way: an insert has sessionId in front, an update has it at the end.
    QVariantList result = sharedValues(msg, forUpdate);
    if (forUpdate)
        result << text(msg.sessionId);
    return result;
}

QVariantList values(const DuuMsgData& msg, bool forUpdate)
{
    // An insert binds 28 values. An update binds 27: the 26 columns that update assigns, in the
    // same order, and then sessionId. buttonAcked sits between memberlist and level, so leaving it
    // out here without skipping it in update would put level into the wrong column.
    QVariantList result = sharedValues(msg, forUpdate);
    result << msg.methods.join(QLatin1Char(',')) << msg.buttons.join(QLatin1Char(',')) << text(msg.requestId)
           << UrgentMsgCodec::joinIds(msg.memberlist);
    // The whole-record update leaves the button acknowledgement to saveButtonAck.
    if (!forUpdate)
        result << flag(msg.buttonAcked);
    result << msg.level;
    if (forUpdate)
        result << text(msg.sessionId);
    return result;
}

void readRow(const QSqlQuery& query, DingMsgData& msg)
{
    readShared(query, msg);
}

void readRow(const QSqlQuery& query, DuuMsgData& msg)
{
    // The indexes go on where readShared stops, so the query must select the columns of the duu
    // table. The button list is built from two columns, buttons and requestId.
    readShared(query, msg);
    DBDuuMsg::setMethodMap(msg, textAt(query, 22));
    DBDuuMsg::setButtonList(msg, textAt(query, 23), textAt(query, 24));
    msg.memberlist = UrgentMsgCodec::splitIds(textAt(query, 25));
    msg.buttonAcked = flagAt(query, 26);
    msg.level = query.value(27).toInt();
}

bool insert(const Table& table, const QVariantList& values, QString* error)
{
    const QStringList names = columns(table);
    // One "?" and then size - 1 repeats of ", ?", so three columns would give "?, ?, ?". The
    // values must come from a values call with forUpdate false.
    const QString placeholders = QStringLiteral("?") + QStringLiteral(", ?").repeated(names.size() - 1);
    return execWithError(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(messageTable(table), names.join(QStringLiteral(", ")), placeholders),
                         values, error);
}

bool update(const Table& table, const QVariantList& values, QString* error)
{
    QStringList assignments;
    // Skips the same two columns that the values functions leave out of the assignments when
    // forUpdate is true: sessionId, which selects the row, and buttonAcked. Values made for an
    // insert would be shifted by one column.
    for (const QString& name : columns(table)) {
        if (name != QLatin1String("sessionId") && name != QLatin1String("buttonAcked"))
            assignments.append(name + QStringLiteral(" = ?"));
    }
    return execWithError(QStringLiteral("UPDATE %1 SET %2 WHERE sessionId = ?")
                             .arg(messageTable(table), assignments.join(QStringLiteral(", "))),
                         values, error);
}

bool updateColumns(const Table& table, const QString& assignments, QVariantList values, const QString& sid)
{
    // The session id belongs to the last "?", after those in assignments. That text goes into the
    // statement as it is, so it has to be column assignments with a "?" for each entry of values.
    values.append(sid);
    return execWithError(QStringLiteral("UPDATE %1 SET %2 WHERE sessionId = ?").arg(messageTable(table), assignments),
                         values, nullptr);
}

// Both list texts are stored as given, already in the codec's encoded form. The current user's
// flag is worked out from the same unacknowledged list and written in the same statement, so lists
// and flag change together. For user "u1" the list "u12,u3" sets the flag to 1, and so does an
// empty list.
void updateConfirm(const Table& table, const QString& unAckJidList, const QString& ackJidList,
                   const QString& sid)
{
    // Whole ids: a user whose id is part of another's is not taken for unacknowledged.
    const bool acked = !UrgentMsgCodec::splitIds(unAckJidList).contains(CommonFun::getUserId());
    updateColumns(table, QStringLiteral("ackUserIdList = ? , unAckUserIdList = ? , isMyAckFlag = ?"),
                  {text(ackJidList), text(unAckJidList), flag(acked)}, sid);
}

// Paths are kept by attachment id in the file table of the message kind, so ding and duu messages
// each have their own set.
bool saveFileInfo(const Table& table, const QString& fileId, const QString& filePath)
{
    // A newer download of the same attachment replaces the path.
    return DBPathTable::savePath(table.fileTable, "fileId", "filePath", fileId, filePath);
}

bool deleteFileInfo(const Table& table, const QString& fileId)
{
    return DBPathTable::deletePath(table.fileTable, "fileId", fileId);
}

QString getFilePath(const Table& table, const QString& fileId)
{
    return DBPathTable::getPath(table.fileTable, "fileId", "filePath", fileId);
}

bool hasMsg(const Table& table, int kind)
{
    // These kinds are not those of prepareList: 7 stands for the fourth condition, about messages
    // with maxSeq above readSeq, while prepareList takes 7 as the unfiltered list. Kinds 3 to 6
    // give false, and the check also keeps the index inside the four conditions.
    int index = kind;
    if (kind == 7)
        index = 3;
    else if (kind < 0 || kind > 2)
        return false;
    const QString condition = QLatin1String(table.hasConditions[index]);
    const QVariant count = DBSql::firstValue(
        currentDatabase(),
        QStringLiteral("SELECT count(*) AS count FROM %1 WHERE %2").arg(messageTable(table), condition),
        userValues(condition));
    return count.toLongLong() > 0;
}

int getUnAckCount(const Table& table)
{
    // Nothing is bound here, so unAckCondition must not hold a "?".
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                                    .arg(messageTable(table), QLatin1String(table.unAckCondition)))
        .toInt();
}

bool getAckUserList(const Table& table, QString& ackUserIdList, QString& unAckUserIdList, const QString& sid)
{
    QSqlQuery query = newQuery();
    if (!run(query,
             QStringLiteral("SELECT ackUserIdList, unAckUserIdList FROM %1 WHERE sessionId = ?").arg(messageTable(table)),
             {sid})
        || !query.next())
        return false;
    // The two outputs are set only when the row was found, and hold the encoded texts; splitting
    // them into users is left to the codec.
    ackUserIdList = textAt(query, 0);
    unAckUserIdList = textAt(query, 1);
    return true;
}

bool isMsgExist(const Table& table, const QString& sid)
{
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT 1 FROM %1 WHERE sessionId = ?").arg(messageTable(table)), {sid});
}

QSqlQuery newQuery()
{
    return QSqlQuery(currentDatabase());
}

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    return DBSql::run(query, sql, values);
}

// Runs the query and leaves it before the first row, so the caller starts with next(). To read
// further back, the caller passes the time of the oldest row it has; the comparison is strict, so
// that row is not returned again, and the offset can stay 0.
bool prepareList(QSqlQuery& query, const Table& table, int kind, const QString& time, int count)
{
    if (kind < 0 || kind > 7)
        return false;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectColumns(table), messageTable(table));
    QVariantList values;
    // Kind 7 has no entry in listConditions: it reads the newest rows of the whole table, and time
    // is not used.
    if (kind < 7) {
        const QString condition = QLatin1String(table.listConditions[kind]);
        sql += QStringLiteral(" WHERE ") + condition;
        // Values are gathered in the order of the placeholders: the user ids of the condition,
        // then time, then the limit. Kind 2 with a time binds user, time, count.
        values = userValues(condition);
        if (!time.isEmpty()) {
            sql += QStringLiteral(" AND time < ?");
            values.append(time);
        }
    }
    // Column names cannot be bound, so the order is picked from fixed texts. In list 2 each row
    // has isMyAckFlag 1, which leaves time to decide.
    const char* order = "time desc";
    if (kind == 2 || kind == 3)
        order = "isMyAckFlag asc, time desc";
    else if (kind == 6)
        order = "updateTime desc";
    sql += QStringLiteral(" order by %1 limit ? offset 0").arg(QLatin1String(order));
    values.append(count);
    return run(query, sql, values);
}

bool prepareSearchByCreater(QSqlQuery& query, const Table& table, int page, int pageSize,
                            const QString& createrJid)
{
    QVariantList values{createrJid};
    // Appends limit and offset behind createrJid, matching the placeholders. A page size of 0 or
    // less returns before the query is touched.
    if (!pageValues(page, pageSize, values))
        return false;
    return run(query,
               QStringLiteral("SELECT %1 FROM %2 WHERE createrJid = ? order by time desc limit ? offset ?")
                   .arg(selectColumns(table), messageTable(table)),
               values);
}

bool prepareSearch(QSqlQuery& query, const Table& table, int page, int pageSize, const QString& keyword)
{
    QStringList searched{QStringLiteral("msgContent")};
    QString from = messageTable(table);
    QString selected = selectColumns(table);
    // A left join keeps messages whose creator has no contact row; the contact tests are then
    // NULL, but the columns of the message itself can still match. A jid with several contact rows
    // would return its messages once for each of them.
    if (table.isDuu) {
        // The duu search also finds the messages of creators whose contact fields match.
        searched = QStringList{QStringLiteral("a.msgContent"), QStringLiteral("b.accountuid"),
                               QStringLiteral("b.accountno"),  QStringLiteral("a.createrJid"),
                               QStringLiteral("a.createrNickName"), QStringLiteral("b.mysetname"),
                               QStringLiteral("b.nickname")};
        from += QStringLiteral(" a left join localfriendNew b on a.createrJid = b.jid");
        selected = selectColumns(table, QStringLiteral("a"));
    }
    QVariantList values;
    const QString pattern = likePattern(keyword);
    // The same pattern is bound for each searched column, once for ding and seven times for duu,
    // before the limit and offset.
    for (int i = 0; i < searched.size(); ++i)
        values.append(pattern);
    if (!pageValues(page, pageSize, values))
        return false;
    // In the join the column is named through its alias, so it cannot be confused with one of the
    // contact table.
    const QString timeColumn = table.isDuu ? QStringLiteral("a.time") : QStringLiteral("time");
    return run(query,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 order by %4 desc limit ? offset ?")
                   .arg(selected, from, anyLike(searched), timeColumn),
               values);
}

void searchCreators(const Table& table, int page, int pageSize, const QString& keyword,
                    QList<UrgentMsgStatusData>& creators)
{
    // The plain join below finds only creators that have a contact row. The tests look at the
    // contact and the creator's jid, not at message text, so a match takes in the creator's
    // messages as a whole, and total counts them.
    const QStringList searched{QStringLiteral("b.mysetname"), QStringLiteral("b.nickname"),
                               QStringLiteral("b.accountuid"), QStringLiteral("b.accountno"),
                               QStringLiteral("a.createrJid")};
    QVariantList values;
    const QString pattern = likePattern(keyword);
    for (int i = 0; i < searched.size(); ++i)
        values.append(pattern);
    if (!pageValues(page, pageSize, values))
        return;
    // Newest creator first: the group's latest time, not whichever row the database picks.
    QSqlQuery query = newQuery();
    if (!run(query,
             QStringLiteral("SELECT a.createrJid, count(a.createrJid) AS total, b.mysetname, b.nickname, "
                            "b.accountuid FROM %1 a join localfriendNew b on a.createrJid = b.jid WHERE %2 "
                            "GROUP BY a.createrJid order by max(a.time) desc limit ? offset ?")
                 .arg(messageTable(table), anyLike(searched)),
             values))
        return;
    // Found creators are appended to what the list already holds; a refused page size or a failed
    // query adds nothing.
    while (query.next()) {
        UrgentMsgStatusData creator;
        creator.total = query.value(1).toInt();
        creator.createrJid = textAt(query, 0);
        creators.append(creator);
    }
}

} // namespace UrgentMsgStore
