#pragma once

#include "records/DBMessageRecord.h"
#include "records/DBMessageSave.h"

#include <QDomElement>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// How one chat message maps to the 25 columns shared by msgrecord, the chat tables and the
// agent message tables. The message store and the agent store both read and write through
// these functions, so the row format lives in one place.

// Column list for chat tables, followed by the table name.
extern const QString messageSelectHead;
// Column list for msgrecord: strips "@im" from the JIDs and the owner's JID from unique_jid.
extern const QString legacyMessageSelectHead;

// "(id VARCHAR(20) PRIMARY KEY, ..., bIsSecurity INT)": the columns of every message table.
QString messageTableColumns();
// Column names of an insert, in the order of messageRowValues.
QString messageInsertColumns();
// "?, ?, ..." for the 25 columns.
QString messageInsertPlaceholders();
// The values an insert binds, in the order of messageInsertColumns. The extension
// columns follow the record's message type; an empty sequence id is stored as NULL.
QVariantList messageRowValues(const DBMessageSave& message);
// The agent store's variant: it keeps the extensions of fewer message types and the
// @-list of every type but 4.
QVariantList agentMessageRowValues(const DBMessageSave& message);

// Fills message (reset first) from the row the query stands on; its columns must be in
// table order, as either select head gives them. Returns message.
DBMessageSave& readMessageRecord(DBMessageSave& message, const QSqlQuery& query);

DBMessageRecord toMessageRecord(const DBMessageSave& message);
DBMessageSave fromMessageRecord(const DBMessageRecord& record);
// 23 elements named after the columns id .. sequenceId, each holding the field's text.
QList<QDomElement> messageRecordToXml(const DBMessageRecord& record);
