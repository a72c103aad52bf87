/*
 * Serves the duu messages through the same UrgentMsgStore routines as the ding ones, bound to the
 * duu table, and adds what only these messages have: methods, button answers and unread totals.
 * The queries for unread and unacknowledged sessions are written out here and run through
 * UrgentMsgStore::newQuery and run. setButtonList and setMethodMap touch no database; they split
 * list texts into the fields of a record the caller holds.
 */
#include "db/DBDuuMsg.h"

#include "common/CLogManger.h"
#include "db/UrgentMsgStore.h"

#include <QSqlQuery>

using UrgentMsgStore::kDuuTable;

namespace {

void logDuuSaveError(const DuuMsgData& data, const QString& error)
{
    IMLOG_ERROR << QStringLiteral("DBDuuMsg::saveDuuMsg(),ERROR:保存失败.id=") << data.sessionId
                << QStringLiteral("，数据库错误:") << error << "\n";
}

// Splitting an empty text with KeepEmptyParts would give a list of one empty item, so that case
// answers an empty list. Gaps inside a text do count: "a,,b" gives three items.
QStringList splitKeepingEmpty(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// The condition is pasted into the SQL as it stands, so it must be fixed text from this code and
// never hold outside input. A failed query gives an empty list, the same as no match.
QStringList sessionIds(const QString& condition)
{
    QStringList ids;
    QSqlQuery query = UrgentMsgStore::newQuery();
    if (UrgentMsgStore::run(query, QStringLiteral("SELECT sessionId FROM duumsginfo WHERE ") + condition, {})) {
        while (query.next())
            ids.append(query.value(0).toString());
    }
    return ids;
}

} // namespace

void DBDuuMsg::saveDuuMsg(const DuuMsgData& data)
{
    QString error;
    if (!UrgentMsgStore::insert(kDuuTable, UrgentMsgStore::values(data, false), &error))
        logDuuSaveError(data, error);
}

void DBDuuMsg::updateDuuMsg(const DuuMsgData& data)
{
    QString error;
    if (!UrgentMsgStore::update(kDuuTable, UrgentMsgStore::values(data, true), &error))
        logDuuSaveError(data, error);
}

void DBDuuMsg::updateReadSeq(qlonglong nReadSeq, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("readSeq = ?"), {nReadSeq}, sessionId);
}

void DBDuuMsg::updateReplyCountSeq(qlonglong nMaxSeq, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("maxSeq = ?"), {nMaxSeq}, sessionId);
}

void DBDuuMsg::updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& sessionId)
{
    UrgentMsgStore::updateConfirm(kDuuTable, unAckJidList, ackJidList, sessionId);
}

void DBDuuMsg::updateAtReply(bool bReaded, const QString& sessionId)
{
    // Inverted on purpose of the column's sense: a read mention clears the flag to 0, an unread
    // one sets it to 1.
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("isAtMyFlag = ?"), {bReaded ? 0 : 1}, sessionId);
}

void DBDuuMsg::updateRplyed(bool bReplyed, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("replied = ?"), {bReplyed ? 1 : 0}, sessionId);
}

void DBDuuMsg::updateCategory(bool bCategory, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("category = ?"), {bCategory ? 1 : 0}, sessionId);
}

void DBDuuMsg::updateMethod(const QString& sessionId, const QString& methodlist)
{
    // Qt binds a null QString as SQL NULL, so a non-null literal is bound in its place.
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("methods = ?"),
                                  {methodlist.isNull() ? QStringLiteral("") : methodlist}, sessionId);
}

void DBDuuMsg::saveButtonAck(const QString& sessionId, const QString& requestId, bool buttonAcked)
{
    // The values are bound in the order of the placeholders, requestId before buttonAcked. One
    // statement sets both, so the answer is never stored without the request it belongs to.
    UrgentMsgStore::updateColumns(kDuuTable, QStringLiteral("requestId = ?, buttonAcked= ?"),
                                  {requestId.isNull() ? QStringLiteral("") : requestId, buttonAcked ? 1 : 0},
                                  sessionId);
}

bool DBDuuMsg::saveFileInfo(const QString& fileId, const QString& filePath)
{
    return UrgentMsgStore::saveFileInfo(kDuuTable, fileId, filePath);
}

bool DBDuuMsg::deleteFileInfo(const QString& fileId)
{
    return UrgentMsgStore::deleteFileInfo(kDuuTable, fileId);
}

QString DBDuuMsg::getFilePath(const QString& fileId)
{
    return UrgentMsgStore::getFilePath(kDuuTable, fileId);
}

DuuMsgData DBDuuMsg::getDuuMsg(const QString& sessionId)
{
    return UrgentMsgStore::getMsg<DuuMsgData>(kDuuTable, sessionId);
}

QList<DuuMsgData> DBDuuMsg::getAllDuuMsg()
{
    return UrgentMsgStore::getAllMsg<DuuMsgData>(kDuuTable);
}

bool DBDuuMsg::getDuuMsgList(int nKind, const QString& strTime, int nCount, QList<DuuMsgData>& list)
{
    return UrgentMsgStore::getMsgList(kDuuTable, nKind, strTime, nCount, list);
}

bool DBDuuMsg::searchDuuMsgByCreater(int nPage, int nPageSize, const QString& createrJid,
                                     QList<DuuMsgData>& list)
{
    return UrgentMsgStore::searchMsgByCreater(kDuuTable, nPage, nPageSize, createrJid, list);
}

bool DBDuuMsg::searchDuuMsg(int nPage, int nPageSize, const QString& keyword, QList<DuuMsgData>& list,
                            QList<UrgentMsgStatusData>& creators)
{
    return UrgentMsgStore::searchMsg(kDuuTable, nPage, nPageSize, keyword, list, creators);
}

bool DBDuuMsg::hasDuuMsg(int nKind)
{
    return UrgentMsgStore::hasMsg(kDuuTable, nKind);
}

int DBDuuMsg::getUnAckCount()
{
    return UrgentMsgStore::getUnAckCount(kDuuTable);
}

bool DBDuuMsg::getAckUserList(QString& ackUserIdList, QString& unAckUserIdList, const QString& sessionId)
{
    return UrgentMsgStore::getAckUserList(kDuuTable, ackUserIdList, unAckUserIdList, sessionId);
}

bool DBDuuMsg::isDuuMsgExist(const QString& sessionId)
{
    return UrgentMsgStore::isMsgExist(kDuuTable, sessionId);
}

qint64 DBDuuMsg::getTotalUnreadCount()
{
    qint64 total = 0;
    QSqlQuery query = UrgentMsgStore::newQuery();
    // The maxSeq > readSeq filter makes each row add at least 1: rows with readSeq 3, maxSeq 10
    // and readSeq 5, maxSeq 6 give 7 + 1 = 8, while readSeq 9, maxSeq 4 is left out instead of
    // subtracting 5. NULL is tested by name because category = 0 is not true for it.
    if (!UrgentMsgStore::run(query,
                             QStringLiteral("SELECT readSeq , maxSeq FROM duumsginfo WHERE maxSeq > readSeq AND "
                                            "(category = 0 or category IS NULL)"),
                             {}))
        return 0;
    while (query.next())
        total += query.value(1).toLongLong() - query.value(0).toLongLong();
    return total;
}

QStringList DBDuuMsg::getUnAckSessionIds()
{
    // The parentheses matter: AND binds tighter than OR, so without them every row with a NULL
    // category would match, acknowledged or not.
    return sessionIds(QStringLiteral("isMyAckFlag != 1 AND (category = 0 or category IS NULL)"));
}

QStringList DBDuuMsg::getUnreadSessionIds()
{
    // This is the same condition as in getTotalUnreadCount; change both together, or the listed
    // sessions no longer add up to the total.
    return sessionIds(QStringLiteral("maxSeq > readSeq AND (category = 0 or category IS NULL)"));
}

void DBDuuMsg::setButtonList(DuuMsgData& data, const QString& buttons, const QString& requestId)
{
    // The raw items stay in buttons, including those that the loop below cannot turn into a
    // button.
    data.buttons = splitKeepingEmpty(buttons);
    data.buttonItems.clear();
    for (const QString& item : qAsConst(data.buttons)) {
        const QStringList parts = item.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        // An item must be exactly id:text:value. From "1:Yes:5,2:No" the first becomes a button
        // with value 5 and the second, with two parts, is skipped. A colon inside the text makes
        // four parts and is skipped too, and a comma there would already have split the item.
        if (parts.size() != 3)
            continue;
        DuuMsgListItem button;
        button.id = parts.at(0);
        button.text = parts.at(1);
        button.value = parts.at(2).toInt();
        data.buttonItems.append(button);
    }
    data.requestId = requestId;
}

void DBDuuMsg::setMethodMap(DuuMsgData& data, const QString& methods)
{
    data.methods = splitKeepingEmpty(methods);
    // Cleared first so that a record filled before does not keep entries of its former text.
    data.methodMap.clear();
    for (const QString& item : qAsConst(data.methods)) {
        const QStringList parts = item.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        // With "a:1,b,c:x" methods keeps three items, but the map gets only a = 1 and c = 0: "b"
        // has no value part, and toInt() answers 0 for text that is not a number.
        if (parts.size() == 2)
            data.methodMap.insert(parts.at(0), parts.at(1).toInt());
    }
}
