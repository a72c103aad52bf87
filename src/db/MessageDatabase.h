#pragma once

#include <QSqlDatabase>
#include <QString>

// The per-user message database "localDataNew.db" with its common table "msgrecord".

// Creates folder and file when missing, opens the file (a no-op when it is already the
// open one), creates "msgrecord" and stores a new message writer in the context. False when
// the file cannot be opened now: the user is told (DBNotices), message writes are held
// meanwhile (MessageWriteGate), and the file is tried again until it opens.
bool openMessageDatabase(const QString& userFolder);
// Closes the file, and no longer tries to open one; writes still held wait on disk for its
// next open.
void closeMessageDatabase();
// Why the message file of the signed-in user is not open, or empty when it is (or none is
// wanted). Any thread.
QString messageDatabaseNotOpenReason();
QSqlDatabase currentMessageDatabase(const char* caller = __builtin_FUNCTION());
void createMessageRecordTable();

// Health check of the folder's file on a private connection. True when the file is healthy,
// missing or cannot be opened. full: "PRAGMA integrity_check"; otherwise a write probe.
bool checkMessageDatabase(const QString& userFolder, bool full);

// The probes of the basic-data database, run on the message connection.
bool isMessageColumnExist(const QString& table, const QString& column);
bool isMessageIndexExist(const QString& table, const QString& suffix);
// True when a select on the table runs; false also for a name that is not a safe identifier.
bool isTableQueryable(const QString& table);
// Replaces oldText by newText inside every value of the column; the texts are bound.
bool replaceColumnText(const QSqlDatabase& db, const QString& table, const QString& column,
                       const QString& oldText, const QString& newText);
