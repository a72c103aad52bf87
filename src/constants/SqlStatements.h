#pragma once

#include <QString>

// ---- the emoji-packet store "emojis.db" (SQLite, values bound by name) ----
// Per-thread connection name; "%1" is the thread id in lower-case hexadecimal.
extern const QString& EMOJI_DB_CONNECTION;

extern const QString& EMOJI_SQL_CREATE_PACKETS;
extern const QString& EMOJI_SQL_CREATE_EMOJIS;
extern const QString& EMOJI_SQL_CREATE_DOWNLOAD_STATUS;
extern const QString& EMOJI_SQL_CREATE_VERSION;
extern const QString& EMOJI_SQL_INDEX_PACKET_STATUS;
extern const QString& EMOJI_SQL_INDEX_EMOJI_ORDER;

// :packet_status
extern const QString& EMOJI_SQL_SELECT_PACKETS_BY_STATUS;
// :packet_id
extern const QString& EMOJI_SQL_SELECT_PACKET_BY_ID;
// :user_id
extern const QString& EMOJI_SQL_SELECT_VERSION;
// :packet_id, :packet_name, :packet_instroduction, :packet_description, :packet_status,
// :packet_download_status, :cover_id, :cover_name, :background_id, :background_name,
// :diagram_id, :diagram_name, :emojis
extern const QString& EMOJI_SQL_REPLACE_PACKET;
// :packet_id, :emoji_id, :emoji_index, :emoji_name, :thumbnail_id, :thumbnail_name
extern const QString& EMOJI_SQL_REPLACE_EMOJI;
// :packet_id, :emoji_index, :emoji_count
extern const QString& EMOJI_SQL_REPLACE_DOWNLOAD_STATUS;
// :user_id, :version, :emoji_packets
extern const QString& EMOJI_SQL_REPLACE_VERSION;
// :packet_download_status, :packet_id
extern const QString& EMOJI_SQL_UPDATE_DOWNLOAD_STATUS;

// ---- message queries ----
// "SELECT <the 25 message columns> FROM "; the reader appends the table and its conditions.
extern const QString& MESSAGE_COLUMNS;
// The same columns, with jid and senderJid without "@im" and unique_jid without its
// leading jid.
extern const QString& MESSAGE_COLUMNS_BARE_IDS;
