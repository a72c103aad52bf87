#pragma once

#include <QSqlDatabase>
#include <QString>

// The per-user basic-data database "basicInfo.db": its one connection, the closing of all
// database files, and the helpers the table code builds statements with.

// fullOpen true: creates folder and file when missing, opens the message database of the
// same folder and creates or upgrades the whole schema. fullOpen false (login-only): needs
// an existing file and ensures only the saved-login table. userFolderName must be a plain
// folder name. True when a connection to the file is held afterwards; a full open is false
// also when the message file cannot be opened now (the basic-data file is then open with its
// schema, and the message file is tried again: openMessageDatabase).
bool openBasicInfoDatabase(const QString& userFolderName, const QString& filesRoot, bool fullOpen);
void closeBasicInfoDatabase();
// Why the last full open of this file failed, from any thread; empty once it opened.
QString basicInfoDatabaseNotOpenReason(const QString& file);
// Agent, account-registry, basic-data and message databases, in this order.
void closeAllDatabases();
// A copy of the held connection, or an invalid handle when none is held.
QSqlDatabase currentDatabase(const char* caller = __builtin_FUNCTION());

// The text as an SQL string literal (apostrophes doubled, never dropped). For the few
// statements that cannot take bound values.
QString sqlQuote(const QString& value);

// Probes of sqlite_master on the current connection; false when no connection is held.
bool isTableExist(const QString& table);
// Whole column names of the table, not a search in its statement text.
bool isColumnExist(const QString& table, const QString& column);
// The index named table + suffix on the table.
bool isIndexExist(const QString& table, const QString& suffix);
