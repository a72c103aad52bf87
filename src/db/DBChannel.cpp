/*
 * Stores channels with their workgroups and pinned lists, and passes quick replies on to DBCaldune
 * with the kQuickReplies table. One column list, kChannelColumns, drives the INSERT, UPDATE and
 * SELECT of whole channels: channelValues writes in its order and fillChannel reads in it.
 * Workgroups sit in their own table under the channel's id, so saving, updating or deleting a
 * channel also deals with them, and getChannel puts the two together. A failed channel write is
 * logged and the method carries on.
 */
#include "db/DBChannel.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBCaldune.h"
#include "db/DBSql.h"
#include "db/DBWorkgroup.h"

#include <QSqlQuery>

namespace {

const QString kChannelUpdateFailed = QStringLiteral("DBChannel::updateChannel(),ERROR:更新频道信息失败.channelId=");

// Adding, removing or moving a column also means changing channelValues, fillChannel, the
// placeholders in saveChannel and the index of channelId in searchChannels. updateChannelRow
// splits this text on a comma and one space, so the separators must stay exactly like that.
const QString kChannelColumns = QStringLiteral(
    "channelName, photoName, welcome, status, allowClose, version, allowOpen, isAgentFormExist, isEnableRobot, "
    "namePY, robotNickName, robotICon");

// The channel's values in the order of kChannelColumns.
QVariantList channelValues(const CSChannelData& c)
{
    return {c.channelName, c.photoName, c.welcome, c.status, c.allowClose ? 1 : 0, c.version,
            c.allowOpen ? 1 : 0, c.isAgentFormExist ? 1 : 0, c.isEnableRobot ? 1 : 0, c.namePY,
            c.robotNickName, c.robotIcon};
}

// Fills the channel from the row's columns in the order of kChannelColumns.
void fillChannel(const QSqlQuery& q, CSChannelData& c)
{
    c.channelName = q.value(0).toString();
    c.photoName = q.value(1).toString();
    c.welcome = q.value(2).toString();
    c.status = q.value(3).toInt();
    // channelValues stores flags as 0 or 1, so the != 0 tests and the == 1 tests below agree on
    // rows written by this class.
    c.allowClose = q.value(4).toInt() != 0;
    c.version = q.value(5).toLongLong();
    c.allowOpen = q.value(6).toInt() != 0;
    c.isAgentFormExist = q.value(7).toInt() == 1;
    c.isEnableRobot = q.value(8).toInt() == 1;
    c.namePY = q.value(9).toString();
    c.robotNickName = q.value(10).toString();
    c.robotIcon = q.value(11).toString();
}

// Turns the column list into "channelName = ?, photoName = ?" and so on, twelve placeholders in
// all; channelId follows as the thirteenth value, for the WHERE clause.
bool updateChannelRow(const QSqlDatabase& db, const CSChannelData& channel, QString* error)
{
    QStringList assignments = kChannelColumns.split(QStringLiteral(", "));
    for (QString& column : assignments)
        column += QStringLiteral(" = ?");
    return DBSql::exec(db,
                       QStringLiteral("UPDATE cs_channel SET %1 WHERE channelId = ?")
                           .arg(assignments.join(QStringLiteral(", "))),
                       channelValues(channel) + QVariantList{channel.channelId}, error);
}

} // namespace

void DBChannel::saveChannel(const CSChannelData& channel)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    QString error;
    // The INSERT branch needs thirteen placeholders: channelId first, then the twelve columns of
    // kChannelColumns.
    if (isChannelExist(channel.channelId)) {
        if (!updateChannelRow(db, channel, &error))
            DBCaldune::logFailure(kChannelUpdateFailed, channel.channelId, error);
    } else if (!DBSql::exec(db,
                            QStringLiteral("INSERT INTO cs_channel (channelId, %1) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(kChannelColumns),
                            QVariantList{channel.channelId} + channelValues(channel), &error)) {
        DBCaldune::logFailure(QStringLiteral("DBChannel::saveChannel（）,ERROR:保存频道信息失败.channelId="),
                              channel.channelId, error);
    }

    // The old rows go first, so workgroups absent from the new list disappear, and an empty list
    // leaves the channel with none.
    if (!DBSql::exec(db, QStringLiteral("DELETE FROM cs_workgroup WHERE channelId = ?"), {channel.channelId},
                     &error))
        DBCaldune::logFailure(QStringLiteral("DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败"),
                              QString(), error);
    // Rows are stored under channel.channelId, the same key the DELETE above uses, so the next
    // save finds and replaces them.
    for (const CSWorkGroupData& workgroup : channel.workgroupList) {
        if (!DBSql::exec(db,
                         QStringLiteral("INSERT INTO cs_workgroup (workgroupId, workgroupName, channelId, welcome) "
                                        "VALUES (?, ?, ?, ?)"),
                         {workgroup.workgroupId, workgroup.workgroupName, channel.channelId, workgroup.welcome},
                         &error))
            DBCALDUNE_ERROR << error << "\n";
    }
    // No step above returns early, so this is reached even after a logged failure and one bad
    // workgroup does not hold back the rest.
    transaction.commit();
}

// Unlike saveChannel, this opens no transaction and inserts no channel row: for an unknown id the
// UPDATE changes nothing. The old workgroups are deleted before the new list is saved, since a
// later delete by channel would take the new rows too.
void DBChannel::updateChannel(const CSChannelData& channel)
{
    QString error;
    if (!updateChannelRow(currentDatabase(), channel, &error))
        DBCaldune::logFailure(kChannelUpdateFailed, channel.channelId, error);
    DBWorkgroup::deleteWorkgroupByChannel(channel.channelId);
    DBWorkgroup::saveWorkgroup(channel.channelId, channel.workgroupList);
}

// The workgroup step runs even when deleting the channel row failed.
void DBChannel::deleteChannel(const QString& channelId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM cs_channel WHERE channelId = ?"), {channelId},
                     &error))
        DBCaldune::logFailure(QStringLiteral("DBChannel::deleteChannel(),ERROR:删除频道信息失败.channelId="),
                              channelId, error);
    DBWorkgroup::deleteWorkgroupByChannel(channelId);
}

CSChannelData DBChannel::getChannel(const QString& channelId)
{
    CSChannelData channel;
    const QSqlDatabase db = currentDatabase();
    if (db.isOpen()) {
        QSqlQuery query(db);
        if (DBSql::run(query, QStringLiteral("SELECT %1 FROM cs_channel WHERE channelId = ?").arg(kChannelColumns),
                       {channelId})
            && query.next()) {
            // The SELECT does not return the id, so it is copied from the argument, and only once
            // a row is found. A result whose channelId is still the default therefore means an
            // unknown channel.
            channel.channelId = channelId;
            fillChannel(query, channel);
        }
    }
    channel.workgroupList = DBWorkgroup::getWorkgroupByChannel(channelId);
    return channel;
}

// A stored version of 0 reads the same as a missing row; isChannelExist tells them apart.
qint64 DBChannel::getChannelVersion(const QString& channelId)
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT version FROM cs_channel WHERE channelId = ?"),
                             {channelId})
        .toLongLong();
}

// An empty id counts as absent without a query, which sends saveChannel to its INSERT branch.
bool DBChannel::isChannelExist(const QString& channelId)
{
    if (channelId.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(), QStringLiteral("SELECT 1 FROM cs_channel WHERE channelId = ?"),
                         {channelId});
}

QList<CSChannelData> DBChannel::searchChannels(QString keyword)
{
    QList<CSChannelData> channels;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return channels;
    // One pattern serves both LIKE tests, but it is bound twice because each positional
    // placeholder takes its own value.
    const QString pattern = DBSql::containsPattern(keyword);
    QSqlQuery query(db);
    if (!DBSql::run(query,
                    QStringLiteral("SELECT %1, channelId FROM cs_channel WHERE channelName LIKE ?%2 OR namePY LIKE ?%2")
                        .arg(kChannelColumns, DBSql::kLikeEscape),
                    {pattern, pattern}))
        return channels;
    while (query.next()) {
        CSChannelData channel;
        fillChannel(query, channel);
        // kChannelColumns fills indexes 0 to 11, so channelId, placed after it in the SELECT, is
        // at index 12.
        channel.channelId = query.value(12).toString();
        channels.append(channel);
    }
    return channels;
}

// The list is stored as a single text per user and must be comma separated, as getChannelTopList
// splits it on commas.
bool DBChannel::saveChannelTopList(QString userId, QString topChannelList)
{
    return DBSql::upsert(currentDatabase(), QStringLiteral("cs_topchannelIdlist"), QStringLiteral("UserID"),
                         {QStringLiteral("TopChannelList")}, userId, {topChannelList});
}

// A stored "a,,b," gives a and b. A user without a row gets an empty list, because splitting an
// empty text with SkipEmptyParts yields nothing.
QStringList DBChannel::getChannelTopList(QString userId)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT TopChannelList FROM cs_topchannelIdlist WHERE UserID = ?"), {userId})
        .toString()
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void DBChannel::saveQuickReply(const CstSrvQukRplyData& reply)
{
    DBCaldune::saveNode(DBCaldune::kQuickReplies, DBCaldune::toNode(reply));
}

void DBChannel::updateQuickReply(const CstSrvQukRplyData& reply)
{
    DBCaldune::updateNode(DBCaldune::kQuickReplies, DBCaldune::toNode(reply));
}

void DBChannel::deleteQuickReply(const QString& quikrplyId)
{
    DBCaldune::deleteNode(DBCaldune::kQuickReplies, quikrplyId);
}

bool DBChannel::isQuickReplyExist(const QString& quikrplyId)
{
    return DBCaldune::nodeExists(DBCaldune::kQuickReplies, quikrplyId);
}

// No keyword is passed, so groups come back along with the leaves, linked to their parents through
// quikrplyPId.
QList<CstSrvQukRplyData> DBChannel::getQuickReplies()
{
    return DBCaldune::toQuickReplies(DBCaldune::readNodes(DBCaldune::kQuickReplies));
}

// False means a closed database or a failed query; a search without hits returns true and leaves
// the list as it was.
bool DBChannel::searchQuickReply(const QString& keyword, QStringList& texts)
{
    return DBCaldune::searchTexts(DBCaldune::kQuickReplies, keyword, texts);
}
