/*
 * Holds the SQL texts of the emoji store and the column lists of the message queries as file-level
 * strings, published through const references. The create statements leave existing tables and
 * indexes alone, so they can be run repeatedly; the REPLACE statements lean on the primary keys
 * those tables declare to overwrite by id. Column and placeholder names have to agree between the
 * statements and the code that binds them.
 */
#include "constants/SqlStatements.h"

namespace {

// Qt lets a database connection be used only by the thread that opened it, hence one name per
// thread.
const QString s_emojiDbConnection = QStringLiteral("EMOJI_PLATFORM_CONNECTION_%1");

// An existing table is kept as it is, so a column added here does not reach a database that
// already has the table. The spelling packet_instroduction recurs in the REPLACE statement and its
// placeholder; the three have to change together.
const QString s_emojiCreatePackets = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"emoji_packets\" ("
    "\"packet_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
    "\"packet_name\" TEXT, "
    "\"packet_instroduction\" TEXT, "
    "\"packet_description\" TEXT, "
    "\"packet_status\" INTEGER DEFAULT 0, "
    "\"packet_download_status\" INTEGER DEFAULT 0, "
    "\"cover_id\" TEXT, \"cover_name\" TEXT, "
    "\"background_id\" TEXT, \"background_name\" TEXT, "
    "\"diagram_id\" TEXT, \"diagram_name\" TEXT, "
    "\"emojis\" TEXT, "
    "\"reserve0\" TEXT, \"reserve1\" TEXT, \"reserve2\" TEXT, \"reserve3\" TEXT);");

// emoji_id is the key by itself, without packet_id: storing the same emoji id under a second
// packet replaces the first row.
const QString s_emojiCreateEmojis = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"emojis\" ("
    "\"packet_id\" TEXT NOT NULL, "
    "\"emoji_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
    "\"emoji_index\" INTEGER NOT NULL, "
    "\"emoji_name\" TEXT, "
    "\"emoji_name_id\" TEXT, "
    "\"emoji_name_en\" TEXT, "
    "\"thumbnail_id\" TEXT, "
    "\"thumbnail_name\" TEXT, "
    "\"reserve0\" TEXT, \"reserve1\" TEXT);");

const QString s_emojiCreateDownloadStatus = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"emoji_packets_download_status\" ("
    "\"packet_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
    "\"emoji_index\" INTEGER DEFAULT 0, "
    "\"emoji_count\" INTEGER DEFAULT 0);");

// Rows are read by position: keep the column order.
const QString s_emojiCreateVersion = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"version\" ("
    "\"user_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
    "\"version\" TEXT, "
    "\"emoji_packets\" TEXT);");

const QString s_emojiIndexPacketStatus = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS \"packet_status_index\" ON \"emoji_packets\" (\"packet_status\");");

// With packet_id first and emoji_index second, one packet's emojis can be read in order without a
// separate sort.
const QString s_emojiIndexEmojiOrder = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS \"packet_id_emoji_index_index\" ON \"emojis\" "
    "(\"packet_id\", \"emoji_index\" ASC);");

// SELECT * returns the columns in the table's own order, reserve columns included, so positions
// shift if the table changes.
const QString s_emojiSelectPacketsByStatus = QStringLiteral(
    "SELECT * FROM \"emoji_packets\" WHERE \"packet_status\" == :packet_status;");

const QString s_emojiSelectPacketById = QStringLiteral(
    "SELECT * FROM \"emoji_packets\" WHERE     \"packet_id\" == :packet_id;");

const QString s_emojiSelectVersion = QStringLiteral(
    "SELECT * FROM \"version\" WHERE \"user_id\" =:user_id;");

// SQLite's REPLACE deletes the row with the same packet_id and inserts a new one. The reserve
// columns are not listed, so each write sets them back to NULL.
const QString s_emojiReplacePacket = QStringLiteral(
    "REPLACE INTO \"emoji_packets\"(\"packet_id\", \"packet_name\", \"packet_instroduction\", "
    "\"packet_description\", \"packet_status\", \"packet_download_status\", \"cover_id\", "
    "\"cover_name\", \"background_id\", \"background_name\", \"diagram_id\", \"diagram_name\", "
    "\"emojis\")VALUES (:packet_id, :packet_name, :packet_instroduction, :packet_description, "
    ":packet_status, :packet_download_status, :cover_id, :cover_name, :background_id, "
    ":background_name, :diagram_id, :diagram_name, :emojis);");

// emoji_name_id and emoji_name_en are not written here, so they are NULL after each replace,
// whatever the old row held.
const QString s_emojiReplaceEmoji = QStringLiteral(
    "REPLACE INTO \"emojis\"(\"packet_id\", \"emoji_id\", \"emoji_index\", \"emoji_name\", "
    "\"thumbnail_id\", \"thumbnail_name\")VALUES (:packet_id, :emoji_id, :emoji_index, "
    ":emoji_name, :thumbnail_id, :thumbnail_name);");

const QString s_emojiReplaceDownloadStatus = QStringLiteral(
    "REPLACE INTO \"emoji_packets_download_status\"        (\"packet_id\", \"emoji_index\", "
    "\"emoji_count\")VALUES (:packet_id, :emoji_index, :emoji_count);");

const QString s_emojiReplaceVersion = QStringLiteral(
    "REPLACE INTO \"version\" (\"user_id\", \"version\", \"emoji_packets\")VALUES "
    "(:user_id, :version, :emoji_packets);");

// Changes one column in place and keeps the rest of the row; for an unknown packet_id it touches
// no row and reports no error.
const QString s_emojiUpdateDownloadStatus = QStringLiteral(
    "UPDATE \"emoji_packets\" SET \"packet_download_status\" = :packet_download_status "
    "WHERE \"packet_id\" ==:packet_id;");

// The order is the one the message-row reader expects.
const QString s_messageColumns = QStringLiteral(
    "SELECT id,jid,unique_jid,sender,time,content,true_content,message_flag,title_color,"
    "message_type,receivetime,readed,senderJid,ztime,msgStatus,burnFlag,messageid,videoRotate,"
    "extension1,extension2,extension3,atlist,sequenceId,picSubDir,bIsSecurity FROM ");

// Inside the expressions jid means the stored column, not the shortened alias. With jid "42@im"
// and unique_jid "42@im7" the row reads "42" and "7". The aliases keep the names and positions of
// MESSAGE_COLUMNS, so one reader can serve both.
const QString s_messageColumnsBareIds = QStringLiteral(
    "SELECT id,replace(jid,'@im','') AS jid,replace(unique_jid,jid,'') AS unique_jid,sender,"
    "time,content,true_content,message_flag,title_color,message_type,receivetime,readed,"
    "replace(senderJid,'@im','') AS senderJid,ztime,msgStatus,burnFlag,messageid,videoRotate,"
    "extension1,extension2,extension3,atlist,sequenceId,picSubDir,bIsSecurity FROM ");

} // namespace

const QString& EMOJI_DB_CONNECTION = s_emojiDbConnection;
const QString& EMOJI_SQL_CREATE_PACKETS = s_emojiCreatePackets;
const QString& EMOJI_SQL_CREATE_EMOJIS = s_emojiCreateEmojis;
const QString& EMOJI_SQL_CREATE_DOWNLOAD_STATUS = s_emojiCreateDownloadStatus;
const QString& EMOJI_SQL_CREATE_VERSION = s_emojiCreateVersion;
const QString& EMOJI_SQL_INDEX_PACKET_STATUS = s_emojiIndexPacketStatus;
const QString& EMOJI_SQL_INDEX_EMOJI_ORDER = s_emojiIndexEmojiOrder;
const QString& EMOJI_SQL_SELECT_PACKETS_BY_STATUS = s_emojiSelectPacketsByStatus;
const QString& EMOJI_SQL_SELECT_PACKET_BY_ID = s_emojiSelectPacketById;
const QString& EMOJI_SQL_SELECT_VERSION = s_emojiSelectVersion;
const QString& EMOJI_SQL_REPLACE_PACKET = s_emojiReplacePacket;
const QString& EMOJI_SQL_REPLACE_EMOJI = s_emojiReplaceEmoji;
const QString& EMOJI_SQL_REPLACE_DOWNLOAD_STATUS = s_emojiReplaceDownloadStatus;
const QString& EMOJI_SQL_REPLACE_VERSION = s_emojiReplaceVersion;
const QString& EMOJI_SQL_UPDATE_DOWNLOAD_STATUS = s_emojiUpdateDownloadStatus;
const QString& MESSAGE_COLUMNS = s_messageColumns;
const QString& MESSAGE_COLUMNS_BARE_IDS = s_messageColumnsBareIds;
