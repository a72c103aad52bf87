#pragma once

#include "common/CLogManger.h"
#include "records/CstSrvQukRplyData.h"
#include "records/ServiceNumData.h"

#include <QList>
#include <QString>
#include <QStringList>

// Pieces shared by the customer-service stores (channels, agents, quick replies, chat
// summaries). Their failures are logged under one location, "DBCaldune".
#define DBCALDUNE_ERROR CLogManger::instance()->beginLine(5, "DBCaldune.cpp", __LINE__)

namespace DBCaldune {

// "，数据库错误:" and the driver's text, after the fixed message and the key.
void logFailure(const QString& message, const QString& key, const QString& error);

// One node of the quick-reply and chat-summary trees: a group or a leaf with a text.
struct TreeNode
{
    QString id;
    bool isGroup = false;
    QString name;
    QString text;
    QString parentId;
};

// A tree table: its name, its five columns in order, and the messages its writes log.
struct TreeTable
{
    QString table;
    QStringList columns;   // id, is-group, name, text, parent id
    QString insertFailed;
    QString updateFailed;
    QString deleteFailed;
};

TreeNode toNode(const CstSrvQukRplyData& reply);
TreeNode toNode(const ChatSummaryData& summary);
QList<CstSrvQukRplyData> toQuickReplies(const QList<TreeNode>& nodes);
QList<ChatSummaryData> toChatSummaries(const QList<TreeNode>& nodes);

extern const TreeTable kQuickReplies;
extern const TreeTable kChannelQuickReplies;
extern const TreeTable kChatSummaries;

// Updates the node of the same id, or inserts it (an empty id is inserted without a lookup).
void saveNode(const TreeTable& table, const TreeNode& node);
void updateNode(const TreeTable& table, const TreeNode& node);
void deleteNode(const TreeTable& table, const QString& id);
bool nodeExists(const TreeTable& table, const QString& id);
// Every node, or those whose text contains the keyword (taken literally) when it is not empty.
QList<TreeNode> readNodes(const TreeTable& table, const QString& textContains = QString());
// Appends the texts of the leaves that contain the keyword; false when the read fails.
bool searchTexts(const TreeTable& table, const QString& keyword, QStringList& texts);

// Tables holding only agent session ids (summarised, rated).
void saveSessionMark(const QString& table, const QString& agentSessionId, const QString& insertFailed);
bool hasSessionMark(const QString& table, const QString& agentSessionId);

} // namespace DBCaldune
