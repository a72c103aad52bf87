/*
 * Binds the shared UrgentMsgStore routines to the ding table, so that callers work with
 * DingMsgData and never pass a table themselves. Whole records go through insert or update, single
 * columns through updateColumns, and the rest forwards its arguments and result. Saving and
 * updating a whole record log a database error here; the column updates return nothing and do not
 * log here.
 */
#include "db/DBDingMsg.h"

#include "common/CLogManger.h"
#include "db/UrgentMsgStore.h"

using UrgentMsgStore::kDingTable;

namespace {

void logDingSaveError(const DingMsgData& data, const QString& error)
{
    IMLOG_ERROR << QStringLiteral("DBDingMsg::saveDingMsg(),ERROR:保存失败.id=") << data.sessionId
                << QStringLiteral("，数据库错误:") << error << "\n";
}

} // namespace

void DBDingMsg::saveDingMsg(const DingMsgData& data)
{
    QString error;
    // The value list must suit the statement that takes it: false goes with insert(), true with
    // update().
    if (!UrgentMsgStore::insert(kDingTable, UrgentMsgStore::values(data, false), &error))
        logDingSaveError(data, error);
}

void DBDingMsg::updateDingMsg(const DingMsgData& data)
{
    QString error;
    if (!UrgentMsgStore::update(kDingTable, UrgentMsgStore::values(data, true), &error))
        logDingSaveError(data, error);
}

void DBDingMsg::updateReadSeq(qlonglong nReadSeq, const QString& sessionId)
{
    // The column text carries a placeholder and the value travels separately in the list;
    // sessionId is its own argument and picks the message.
    UrgentMsgStore::updateColumns(kDingTable, QStringLiteral("readSeq = ?"), {nReadSeq}, sessionId);
}

void DBDingMsg::updateReplyCountSeq(qlonglong nMaxSeq, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDingTable, QStringLiteral("maxSeq = ?"), {nMaxSeq}, sessionId);
}

void DBDingMsg::updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& sessionId)
{
    // The unacknowledged list comes first here, while getAckUserList takes the acknowledged one
    // first. Both are plain QString, so the compiler does not notice a swap.
    UrgentMsgStore::updateConfirm(kDingTable, unAckJidList, ackJidList, sessionId);
}

void DBDingMsg::updateAtReply(bool bReaded, const QString& sessionId)
{
    // The flag is stored inverted: bReaded true writes 0 and false writes 1, unlike replied and
    // category, where true writes 1.
    UrgentMsgStore::updateColumns(kDingTable, QStringLiteral("isAtMyFlag = ?"), {bReaded ? 0 : 1}, sessionId);
}

void DBDingMsg::updateRplyed(bool bReplyed, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDingTable, QStringLiteral("replied = ?"), {bReplyed ? 1 : 0}, sessionId);
}

void DBDingMsg::updateCategory(bool bCategory, const QString& sessionId)
{
    UrgentMsgStore::updateColumns(kDingTable, QStringLiteral("category = ?"), {bCategory ? 1 : 0}, sessionId);
}

bool DBDingMsg::saveFileInfo(const QString& fileId, const QString& filePath)
{
    return UrgentMsgStore::saveFileInfo(kDingTable, fileId, filePath);
}

bool DBDingMsg::deleteFileInfo(const QString& fileId)
{
    return UrgentMsgStore::deleteFileInfo(kDingTable, fileId);
}

QString DBDingMsg::getFilePath(const QString& fileId)
{
    return UrgentMsgStore::getFilePath(kDingTable, fileId);
}

DingMsgData DBDingMsg::getDingMsg(const QString& sessionId)
{
    // The record type is spelled out because the arguments do not reveal it; in getDingMsgList it
    // follows from the list passed in.
    return UrgentMsgStore::getMsg<DingMsgData>(kDingTable, sessionId);
}

QList<DingMsgData> DBDingMsg::getAllDingMsg()
{
    return UrgentMsgStore::getAllMsg<DingMsgData>(kDingTable);
}

bool DBDingMsg::getDingMsgList(int nKind, const QString& strTime, int nCount, QList<DingMsgData>& list)
{
    // The list is handed on without being cleared, so a caller that wants only this page must pass
    // an empty one.
    return UrgentMsgStore::getMsgList(kDingTable, nKind, strTime, nCount, list);
}

bool DBDingMsg::searchDingMsgByCreater(int nPage, int nPageSize, const QString& createrJid,
                                       QList<DingMsgData>& list)
{
    return UrgentMsgStore::searchMsgByCreater(kDingTable, nPage, nPageSize, createrJid, list);
}

bool DBDingMsg::searchDingMsg(int nPage, int nPageSize, const QString& keyword, QList<DingMsgData>& list,
                              QList<UrgentMsgStatusData>& creators)
{
    return UrgentMsgStore::searchMsg(kDingTable, nPage, nPageSize, keyword, list, creators);
}

bool DBDingMsg::hasDingMsg(int nKind)
{
    return UrgentMsgStore::hasMsg(kDingTable, nKind);
}

int DBDingMsg::getUnAckCount()
{
    return UrgentMsgStore::getUnAckCount(kDingTable);
}

bool DBDingMsg::getAckUserList(QString& ackUserIdList, QString& unAckUserIdList, const QString& sessionId)
{
    return UrgentMsgStore::getAckUserList(kDingTable, ackUserIdList, unAckUserIdList, sessionId);
}

bool DBDingMsg::isDingMsgExist(const QString& sessionId)
{
    return UrgentMsgStore::isMsgExist(kDingTable, sessionId);
}
