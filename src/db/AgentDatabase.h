#pragma once

#include <QSqlDatabase>
#include <QString>

// The customer-service agent database "agentDataNew.db" in {root}/{folder}.

// folderName must be a plain folder name; an empty root means the user-files root.
// Opening the file that is already open does nothing.
void openAgentDatabase(const QString& folderName, const QString& root);
void closeAgentDatabase();
QSqlDatabase currentAgentDatabase();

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

// Through the context's cache of known tables; a name may arrive in double quotes.
bool isAgentMessageTableExist(const QString& table);
void markAgentMessageTableExist(const QString& table);
