/*
 * Builds and runs the SQL for tables of one shape, so a store has only to pick a TreeTable and
 * convert its records. A record passes through toNode into a TreeNode and is then saved or
 * updated; rows come back through readNodes and become records again in toQuickReplies or
 * toChatSummaries. The SQL finds columns by their position in TreeTable::columns, so that order
 * ties the functions together. Session marks are a simpler variant that needs just a table name.
 */
#include "db/DBCaldune.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QSqlQuery>

namespace DBCaldune {

namespace {

const QString kDbError = QStringLiteral("，数据库错误:");

// The prefix "chatsum" yields chatsumId, chatsumIsGrp, chatsumName, chatsumCont and chatsumPId.
// The order is relied on by columns.at(0) to at(4), by the INSERT values and by the value indexes
// in readNodes.
QStringList treeColumns(const QString& prefix)
{
    return {prefix + QStringLiteral("Id"), prefix + QStringLiteral("IsGrp"), prefix + QStringLiteral("Name"),
            prefix + QStringLiteral("Cont"), prefix + QStringLiteral("PId")};
}

} // namespace

// Built during static initialisation, so another file's static initialisers must not count on this
// table or the two below being ready.
const TreeTable kQuickReplies{
    QStringLiteral("cs_quikrply"), treeColumns(QStringLiteral("quikrply")),
    QStringLiteral("DBChannel::saveQuickReply（）,ERROR:保存频道信息失败.QuickReplyId="),
    QStringLiteral("DBSession::updateQuickReply(),ERROR:更新快捷回复失败.quikrplyId="),
    QStringLiteral("DBChannel::deleteQuickReply(),ERROR:删除快捷回复失败.quikrplyId=")};

// The column names equal those of cs_quikrply, which lets both tables share CstSrvQukRplyData and
// its conversions.
const TreeTable kChannelQuickReplies{
    QStringLiteral("cs_channelquikrply"), treeColumns(QStringLiteral("quikrply")),
    QStringLiteral("DBChannelQuickRply::saveChannelQuickReply（）,ERROR:保存频道信息失败.QuickReplyId="),
    QStringLiteral("DBChannelQuickRply::updateChannelQuickReply(),ERROR:更新快捷回复失败.quikrplyId="),
    QStringLiteral("DBChannelQuickRply::deleteChannelQuickReply(),ERROR:删除快捷回复失败.quikrplyId=")};

const TreeTable kChatSummaries{
    QStringLiteral("cs_chatsummary"), treeColumns(QStringLiteral("chatsum")),
    QStringLiteral("DBChatSummary::saveChatSum（）,ERROR:保存频道信息失败.chatsumId="),
    QStringLiteral("DBChatSummary::updateChatSum(),ERROR:更新会话小结失败.chatsumId="),
    QStringLiteral("DBChatSummary::deleteChatSum(),ERROR:删除会话小结失败.chatsumId=")};

// The braces fill TreeNode by position. Its id, name, text and parentId are all strings, so a
// swapped pair would still compile.
TreeNode toNode(const CstSrvQukRplyData& reply)
{
    return {reply.quikrplyId, reply.quikrplyIsGrp, reply.quikrplyName, reply.quikrplyCont, reply.quikrplyPId};
}

TreeNode toNode(const ChatSummaryData& summary)
{
    return {summary.chatsumId, summary.chatsumIsGrp, summary.chatsumName, summary.chatsumCont, summary.chatsumPId};
}

QList<CstSrvQukRplyData> toQuickReplies(const QList<TreeNode>& nodes)
{
    QList<CstSrvQukRplyData> replies;
    for (const TreeNode& node : nodes) {
        CstSrvQukRplyData reply;
        reply.quikrplyId = node.id;
        reply.quikrplyIsGrp = node.isGroup;
        reply.quikrplyName = node.name;
        reply.quikrplyCont = node.text;
        reply.quikrplyPId = node.parentId;
        replies.append(reply);
    }
    return replies;
}

QList<ChatSummaryData> toChatSummaries(const QList<TreeNode>& nodes)
{
    QList<ChatSummaryData> summaries;
    for (const TreeNode& node : nodes) {
        ChatSummaryData summary;
        summary.chatsumId = node.id;
        summary.chatsumIsGrp = node.isGroup;
        summary.chatsumName = node.name;
        summary.chatsumCont = node.text;
        summary.chatsumPId = node.parentId;
        summaries.append(summary);
    }
    return summaries;
}

// The macro's __LINE__ expands here, so failures from all callers carry the same line number; the
// message has to tell which operation failed.
void logFailure(const QString& message, const QString& key, const QString& error)
{
    DBCALDUNE_ERROR << message << key << kDbError << error << "\n";
}

void saveNode(const TreeTable& t, const TreeNode& node)
{
    if (nodeExists(t, node.id)) {
        updateNode(t, node);
        return;
    }
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)").arg(t.table, t.columns.join(", ")),
                     {node.id, node.isGroup ? 1 : 0, node.name, node.text, node.parentId}, &error))
        logFailure(t.insertFailed, node.id, error);
}

void updateNode(const TreeTable& t, const TreeNode& node)
{
    QString error;
    // %2, the id column, stands last in the text, so node.id must be bound last. For kQuickReplies
    // this gives UPDATE cs_quikrply SET quikrplyIsGrp = ?, quikrplyName = ?, quikrplyCont = ?,
    // quikrplyPId = ? WHERE quikrplyId = ?.
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("UPDATE %1 SET %3 = ?, %4 = ?, %5 = ?, %6 = ? WHERE %2 = ?")
                         .arg(t.table, t.columns.at(0), t.columns.at(1), t.columns.at(2), t.columns.at(3),
                              t.columns.at(4)),
                     {node.isGroup ? 1 : 0, node.name, node.text, node.parentId, node.id}, &error))
        logFailure(t.updateFailed, node.id, error);
}

// Matches on the node's own id alone; nodes whose parentId names the deleted one stay in the
// table.
void deleteNode(const TreeTable& t, const QString& id)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.columns.at(0)),
                     {id}, &error))
        logFailure(t.deleteFailed, id, error);
}

bool nodeExists(const TreeTable& t, const QString& id)
{
    if (id.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t.table, t.columns.at(0)), {id});
}

// An empty list can mean no match, a closed database or a failed query; the result does not tell
// which.
QList<TreeNode> readNodes(const TreeTable& t, const QString& textContains)
{
    QList<TreeNode> nodes;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return nodes;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(t.columns.join(", "), t.table);
    QVariantList values;
    // Column names cannot be bound and go into the text, while the keyword is passed as a bound
    // value.
    if (!textContains.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 LIKE ?%2").arg(t.columns.at(3), DBSql::kLikeEscape);
        values.append(DBSql::containsPattern(textContains));
    }
    QSqlQuery query(db);
    if (!DBSql::run(query, sql, values))
        return nodes;
    while (query.next()) {
        nodes.append({query.value(0).toString(), query.value(1).toInt() != 0, query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toString()});
    }
    return nodes;
}

// Unlike readNodes, this keeps the LIKE filter for an empty keyword, and its result tells a failed
// read from one without hits. The list is not cleared first, so hits from several tables can be
// gathered in it.
bool searchTexts(const TreeTable& t, const QString& keyword, QStringList& texts)
{
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (!DBSql::run(query,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0 AND %1 LIKE ?%4")
                        .arg(t.columns.at(3), t.table, t.columns.at(1), DBSql::kLikeEscape),
                    {DBSql::containsPattern(keyword)}))
        return false;
    while (query.next())
        texts.append(query.value(0).toString());
    return true;
}

// The presence of a row is the whole mark, so a repeated save returns early. An empty id counts as
// absent in the lookup and goes on to the INSERT.
void saveSessionMark(const QString& table, const QString& agentSessionId, const QString& insertFailed)
{
    if (hasSessionMark(table, agentSessionId))
        return;
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("INSERT INTO %1 (agentSessionId) VALUES (?)").arg(table),
                     {agentSessionId}, &error))
        logFailure(insertFailed, agentSessionId, error);
}

// The table name becomes part of the SQL text, so it has to be a fixed name from the code.
bool hasSessionMark(const QString& table, const QString& agentSessionId)
{
    if (agentSessionId.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT 1 FROM %1 WHERE agentSessionId = ?").arg(table), {agentSessionId});
}

} // namespace DBCaldune
