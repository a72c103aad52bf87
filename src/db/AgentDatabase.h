#pragma once

#include <QSqlDatabase>
#include <QString>

// The customer-service agent database "agentDataNew.db" in {root}/{folder}.

// folderName must be a plain folder name; an empty root means the user-files root.
// Opening the file that is already open does nothing.
void openAgentDatabase(const QString& folderName, const QString& root);
void closeAgentDatabase();
QSqlDatabase currentAgentDatabase(const char* caller = __builtin_FUNCTION());

void createAgentTables();
void createAgentLatestFriendTable();
void createAgentUncloseSessionTable();
void createAgentMessageTable();
void createAgentFileReceiveStatusTable();
void createAgentFileStatusTable();
void createAgentVideoInfoTable();
void createAgentFileDisplayInfoTable();

bool probeAgentTable(const QString& table);
// Whole column names, not a search in the table's statement text.
bool probeAgentColumn(const QString& table, const QString& column);
bool probeAgentIndex(const QString& table, const QString& suffix);

// Chat tables are named kAgentChatTablePrefix + chat id, under the message tables' rule.
inline const QString kAgentChatTablePrefix = QStringLiteral("agentMessage_");

// Through the context's cache of known tables, which holds names in their quoted form; a
// name may arrive bare or quoted. False for a name that is no agent chat table.
bool isAgentMessageTableExist(const QString& table);
void markAgentMessageTableExist(const QString& table);
