#pragma once

#include "db/UrgentMsgCodec.h"
#include "records/UrgentMsgData.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The statements shared by the two urgent-message tables (ding and duu). DBDingMsg and
// DBDuuMsg describe their tables with a Table and forward here; they log what fails.
namespace UrgentMsgStore {

// What differs between the two tables. Conditions hold "?" where the user's id is bound.
struct Table
{
    const char* messageTable;
    const char* fileTable;
    const char* listConditions[7];   // list kinds 0 to 6; kind 7 has none
    const char* hasConditions[4];    // has kinds 0, 1, 2, 7
    const char* unAckCondition;      // of getUnAckCount
    // The duu table: six more columns, and its keyword search also looks at the creator's
    // contact fields.
    bool isDuu;
};

extern const Table kDingTable;
extern const Table kDuuTable;

// Columns of the table in their fixed order: the shared 22, then the duu 6.
QStringList columns(const Table& table);
QString selectColumns(const Table& table, const QString& alias = QString());

// Values of one record in column order (save), or without the key and the columns the update
// leaves alone, the key last (update).
QVariantList values(const DingMsgData& msg, bool forUpdate);
QVariantList values(const DuuMsgData& msg, bool forUpdate);
// One record from a row selected with selectColumns.
void readRow(const QSqlQuery& query, DingMsgData& msg);
void readRow(const QSqlQuery& query, DuuMsgData& msg);

bool insert(const Table& table, const QVariantList& values, QString* error);
bool update(const Table& table, const QVariantList& values, QString* error);
// "UPDATE <table> SET <assignments> WHERE sessionId = ?", the key bound last.
bool updateColumns(const Table& table, const QString& assignments, QVariantList values, const QString& sid);
void updateConfirm(const Table& table, const QString& unAckJidList, const QString& ackJidList,
                   const QString& sid);

bool saveFileInfo(const Table& table, const QString& fileId, const QString& filePath);
bool deleteFileInfo(const Table& table, const QString& fileId);
QString getFilePath(const Table& table, const QString& fileId);

bool hasMsg(const Table& table, int kind);
int getUnAckCount(const Table& table);
bool getAckUserList(const Table& table, QString& ackUserIdList, QString& unAckUserIdList,
                    const QString& sid);
bool isMsgExist(const Table& table, const QString& sid);

// Runs a prepared select; false when it does not run.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values);
// The list query of a kind; false for a kind outside 0 to 7 or a statement that does not run.
bool prepareList(QSqlQuery& query, const Table& table, int kind, const QString& time, int count);
bool prepareSearchByCreater(QSqlQuery& query, const Table& table, int page, int pageSize,
                            const QString& createrJid);
bool prepareSearch(QSqlQuery& query, const Table& table, int page, int pageSize, const QString& keyword);
void searchCreators(const Table& table, int page, int pageSize, const QString& keyword,
                    QList<UrgentMsgStatusData>& creators);

QSqlQuery newQuery();

template <typename Msg>
void readAll(QSqlQuery& query, QList<Msg>& list)
{
    while (query.next()) {
        Msg msg;
        readRow(query, msg);
        list.append(msg);
    }
}

template <typename Msg>
Msg getMsg(const Table& table, const QString& sid)
{
    Msg msg;
    QSqlQuery query = newQuery();
    if (run(query, QStringLiteral("SELECT %1 FROM %2 WHERE sessionId = ?")
                       .arg(selectColumns(table), QLatin1String(table.messageTable)),
            {sid})
        && query.next()) {
        readRow(query, msg);
        msg.sessionId = sid;
    }
    return msg;
}

template <typename Msg>
QList<Msg> getAllMsg(const Table& table)
{
    QList<Msg> list;
    QSqlQuery query = newQuery();
    if (run(query, QStringLiteral("SELECT %1 FROM %2").arg(selectColumns(table), QLatin1String(table.messageTable)),
            {}))
        readAll(query, list);
    return list;
}

template <typename Msg>
bool getMsgList(const Table& table, int kind, const QString& time, int count, QList<Msg>& list)
{
    if (kind < 0 || kind > 7)
        return false;
    QSqlQuery query = newQuery();
    if (prepareList(query, table, kind, time, count))
        readAll(query, list);
    return true;
}

template <typename Msg>
bool searchMsgByCreater(const Table& table, int page, int pageSize, const QString& createrJid,
                        QList<Msg>& list)
{
    QSqlQuery query = newQuery();
    if (prepareSearchByCreater(query, table, page, pageSize, createrJid))
        readAll(query, list);
    return true;
}

template <typename Msg>
bool searchMsg(const Table& table, int page, int pageSize, const QString& keyword, QList<Msg>& list,
               QList<UrgentMsgStatusData>& creators)
{
    searchCreators(table, page, pageSize, keyword, creators);
    QSqlQuery query = newQuery();
    if (prepareSearch(query, table, page, pageSize, keyword))
        readAll(query, list);
    return true;
}

} // namespace UrgentMsgStore
