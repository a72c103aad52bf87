/*
 * Keeps one user's emoji packets, their emojis, the synchronisation mark and download progress in
 * an SQLite file in that user's data folder. Each statement goes through getDatabase, which gives
 * the calling thread its own connection to the current user's file, so calls may come from several
 * threads. The tables must exist first, so initialDatabase goes before the reads and writes.
 * Packets and emojis lie in separate tables joined by packet id, and the readers differ mainly in
 * how many emoji rows they load. Outcomes are logged, and a failed read gives an empty result.
 */
#include "emoticon/EmojiPlatformDatabaseInterface.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "db/DBSql.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace {

// Joins ids into one text column and splits them again: "a" and "b" are stored as "a,b". An id
// must not contain a comma itself, or it would come back as two.
const QString JOIN = QStringLiteral(",");

// The caller passes the line, while __FILE__ is taken here, so this helper suits callers in this
// source file only.
void logLine(int level, int line, const QString& text)
{
    CLogManger::instance()->beginLine(level, __FILE__, line) << text << "\n";
}

// One statement's outcome: the failure text with the driver's, or the success text.
bool logResult(bool ok, const QSqlQuery& query, const QString& failure, const QString& success, int line)
{
    // Success is logged at level 3 and failure at level 5. The driver's text is read from the
    // query here, after the statement has run, so the query must not be reused before this call.
    if (ok)
        logLine(3, line, success);
    else
        logLine(5, line, failure + query.lastError().text());
    // Handing the outcome back lets a reader log and test it in one condition.
    return ok;
}

// A macro, because __LINE__ must expand at the place of use; inside logResult it would give the
// same line for all statements.
#define LOG_RESULT(ok, query, failure, success) logResult((ok), (query), (failure), (success), __LINE__)

// The keys of values carry the leading colon of the placeholder, as in ":packet_id". Binding goes
// by name, so the map's own sorting of its keys does not matter. On false, the query's lastError
// tells which step failed.
bool prepareAndRun(QSqlQuery& query, const QString& sql, const QVariantMap& values)
{
    if (!query.prepare(sql))
        return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        query.bindValue(it.key(), it.value());
    return query.exec();
}

// The ids in the packet's own order, for the comma-joined "emojis" column of the packet's row.
// readPacket does not use that column: it takes emojis from the "emojis" table.
QStringList emojiIds(const EmojiPacketDetail& packet)
{
    QStringList ids;
    for (const EmojiDetail& emoji : packet.emojis)
        ids << emoji.emojiId;
    return ids;
}

} // namespace

EmojiPlatformDatabaseInterface::EmojiPlatformDatabaseInterface(QObject* parent)
    : QObject(parent)
{
}

// Empty while no user data folder is set, which getDatabase takes as a reason not to open
// anything. The path follows the current user, so it can differ from one call to the next; being
// absolute, it gives the same connection name for the same folder.
QString EmojiPlatformDatabaseInterface::databaseFilePath()
{
    const QString folder = CUserConfigCache::instance()->m_strUserDataDir;
    if (folder.isEmpty())
        return QString();
    return QFileInfo(folder + QStringLiteral("/emojis.db")).absoluteFilePath();
}

namespace {

// Emoji rows read or written on the application's thread, a measure of how much store work the GUI
// carries. Atomic, so that guiThreadEmojiRows can be read from another thread.
std::atomic<quint64> s_guiThreadEmojiRows{0};

// Rows handled on other threads, or before the application object exists, are not counted.
void countEmojiRows(int rows)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        s_guiThreadEmojiRows += quint64(rows);
}

// The file is part of the name: a thread that meets another user's file needs its own.
QString connectionName(const QString& file)
{
    // Qt allows a connection to be used only in the thread that made it, so the thread's id, in
    // hexadecimal, is the other half of the name.
    const QString thread = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
    return QStringLiteral("EMOJI_PLATFORM_CONNECTION_%1_%2").arg(thread, file);
}

} // namespace

// Closes only the calling thread's connection, and only the one to the current user's file. It
// must therefore run on the thread that used the store, before the data folder changes, or the
// name no longer matches.
void EmojiPlatformDatabaseInterface::closeDatabase()
{
    const QString name = connectionName(databaseFilePath());
    if (!QSqlDatabase::contains(name))
        return;
    // The false keeps Qt from opening a closed connection just to close it. The handle is a
    // temporary that is gone before the next line, as removeDatabase expects no handle to be in
    // use.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// Finds or makes this thread's connection and opens it if needed. On failure the closed connection
// is returned, not an error: statements on it then fail to prepare, and the callers log that and
// return their empty results.
QSqlDatabase EmojiPlatformDatabaseInterface::getDatabase()
{
    const QString file = databaseFilePath();
    const QString name = connectionName(file);
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Other threads have connections to the same file. A statement that meets their lock waits
        // up to 5000 ms before it fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (db.isOpen())
        return db;
    // The empty path is tested before open(), because SQLite takes an empty file name as a
    // temporary database and would open it without an error, losing the rows on close. isValid is
    // false when the SQLite driver could not be loaded.
    if (file.isEmpty() || !db.isValid() || !db.open()) {
        logLine(5, __LINE__, QStringLiteral("DB connection creation error!"));
        return db;
    }
    // Reached only when the connection was just opened. The synchronous setting belongs to the
    // connection, so it must be set again after each opening. With WAL, readers on one thread can
    // go on while another thread writes.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return db;
}

// Must run before other calls touch a new file, since it makes the tables. The result is 0 in all
// cases; what went wrong shows in the log only. The other methods ask getDatabase for their
// connection and do not use m_database, which belongs to the thread that called this.
int EmojiPlatformDatabaseInterface::initialDatabase()
{
    m_database = getDatabase();
    createTables();
    return 0;
}

// Can run on each start, as existing tables and indexes are left alone. For the same reason, a
// column added to these texts does not reach a file that already has the table.
void EmojiPlatformDatabaseInterface::createTables()
{
    QSqlDatabase db = getDatabase();
    struct Statement
    {
        QString sql;
        QString failure;
        QString success;
    };
    // The primary keys decide what REPLACE overwrites: one mark per user, one row per packet, one
    // progress row per packet. An emoji's key is its id alone, not the pair with the packet, so an
    // id written under a second packet moves there.
    const QList<Statement> tables{
        {QStringLiteral("CREATE TABLE IF NOT EXISTS \"version\" (\"user_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
                        "\"version\" TEXT, \"emoji_packets\" TEXT)"),
         QStringLiteral("Error: Fail to create table."), QStringLiteral("Table created!")},
        {QStringLiteral("CREATE TABLE IF NOT EXISTS \"emojis\" (\"packet_id\" TEXT NOT NULL, "
                        "\"emoji_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, \"emoji_index\" INTEGER NOT NULL, "
                        "\"emoji_name\" TEXT, \"emoji_name_id\" TEXT, \"emoji_name_en\" TEXT, \"thumbnail_id\" TEXT, "
                        "\"thumbnail_name\" TEXT, \"reserve0\" TEXT, \"reserve1\" TEXT)"),
         QStringLiteral("Error: Fail to create table."), QStringLiteral("Table created!")},
        {QStringLiteral("CREATE TABLE IF NOT EXISTS \"emoji_packets\" (\"packet_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, "
                        "\"packet_name\" TEXT, \"packet_instroduction\" TEXT, \"packet_description\" TEXT, "
                        "\"packet_status\" INTEGER DEFAULT 0, \"packet_download_status\" INTEGER DEFAULT 0, "
                        "\"cover_id\" TEXT, \"cover_name\" TEXT, \"background_id\" TEXT, \"background_name\" TEXT, "
                        "\"diagram_id\" TEXT, \"diagram_name\" TEXT, \"emojis\" TEXT, \"reserve0\" TEXT, "
                        "\"reserve1\" TEXT, \"reserve2\" TEXT, \"reserve3\" TEXT)"),
         QStringLiteral("Error: Fail to create emoji_packets table."), QStringLiteral("Table emoji_packets created!")},
        {QStringLiteral("CREATE TABLE IF NOT EXISTS \"emoji_packets_download_status\" ("
                        "\"packet_id\" TEXT NOT NULL UNIQUE PRIMARY KEY, \"emoji_index\" INTEGER DEFAULT 0, "
                        "\"emoji_count\" INTEGER DEFAULT 0)"),
         QStringLiteral("Error: Fail to create packets_download_status table."),
         QStringLiteral("Table packets_download_status created!")},
    };
    // The first index serves both the filter and the sort of getEmojisByPacketId; the second
    // serves the readers that want packets with status 1. They come after the tables, which they
    // need.
    const QList<Statement> indexes{
        {QStringLiteral("CREATE INDEX IF NOT EXISTS \"packet_id_emoji_index_index\" ON \"emojis\" "
                        "(\"packet_id\", \"emoji_index\" ASC)"),
         QStringLiteral("Error: Fail to create packet_id_emoji_index_index index."),
         QStringLiteral("index packet_id_emoji_index_index created!")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS \"packet_status_index\" ON \"emoji_packets\" (\"packet_status\")"),
         QStringLiteral("Error: Fail to create packet_status_index index."),
         QStringLiteral("index packet_status_index created!")},
    };
    // A failed statement is logged and the next ones still run. The query is passed by reference,
    // so its error is read after exec has finished.
    const auto run = [&db](const Statement& statement) {
        QSqlQuery query(db);
        LOG_RESULT(query.exec(statement.sql), query, statement.failure, statement.success);
    };
    {
        // The tables are made in one transaction, which saves a commit per statement; its scope
        // ends before the indexes are made.
        DBSql::Transaction transaction(db);
        for (const Statement& statement : tables)
            run(statement);
        transaction.commit();
    }
    for (const Statement& statement : indexes)
        run(statement);
}

// Replaces the user's whole mark: version and ids are written in one statement, so a reader never
// sees a new version with old ids. The order of the ids is kept.
void EmojiPlatformDatabaseInterface::updateEmojiPacketsVersion(const EmojiPacketVersionInfo& info)
{
    const QString joined = info.packetIds.join(JOIN);
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query,
        QStringLiteral("REPLACE INTO \"version\" (\"user_id\", \"version\", \"emoji_packets\")"
                       "VALUES (:user_id, :version, :emoji_packets);"),
        {{QStringLiteral(":user_id"), CommonFun::getUserId()},
         {QStringLiteral(":version"), info.version},
         {QStringLiteral(":emoji_packets"), joined}});
    LOG_RESULT(ok, query, QStringLiteral("Error: Fail to updateEmojiPacketsVersion."),
               QStringLiteral("updateEmojiPacketsVersion version: %1 packets: %2 successs!").arg(info.version, joined));
}

// A user without a row gets an empty version and no ids, and so does a failed read.
EmojiPacketVersionInfo EmojiPlatformDatabaseInterface::getEmojiPacketVersionInfo()
{
    EmojiPacketVersionInfo info;
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query, QStringLiteral("SELECT * FROM \"version\" WHERE \"user_id\" =:user_id;"),
                                  {{QStringLiteral(":user_id"), CommonFun::getUserId()}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to getEmojiPacketVersionInfo."),
                    QStringLiteral("getEmojiPacketVersionInfo successs!")))
        return info;
    // Runs at most once, as user_id is unique. The columns are read by position in the table: 0 is
    // user_id, 1 version, 2 emoji_packets, so their order in createTables matters here.
    while (query.next()) {
        info.version = query.value(1).toString();
        const QString packets = query.value(2).toString();
        // Splitting an empty text would give a list with one empty id instead of an empty list.
        if (!packets.isEmpty())
            info.packetIds = packets.split(JOIN);
        logLine(3, __LINE__, QStringLiteral("getEmojiPacketVersionInfo version: %1 packets: %2").arg(info.version, packets));
    }
    return info;
}

// Writes the packet's row and its emojis as one unit; true only if both were written and
// committed. The status comes from the packet given, so it must be 1 for the readers of added
// packets to find it.
bool EmojiPlatformDatabaseInterface::addEmojiPacket(const EmojiPacketDetail& packet)
{
    // The transaction, the query and writeEmojis must share this connection, or the writes would
    // not be part of the transaction.
    QSqlDatabase db = getDatabase();
    DBSql::Transaction transaction(db);
    QSqlQuery query(db);
    // REPLACE removes an old row with this packet_id and inserts a new one, so columns not listed
    // here, the reserve ones, go back to NULL.
    const bool ok = prepareAndRun(query,
        QStringLiteral("REPLACE INTO \"emoji_packets\"(\"packet_id\", \"packet_name\", \"packet_instroduction\", "
                       "\"packet_description\", \"packet_status\", \"packet_download_status\", \"cover_id\", "
                       "\"cover_name\", \"background_id\", \"background_name\", \"diagram_id\", \"diagram_name\", "
                       "\"emojis\")VALUES (:packet_id, :packet_name, :packet_instroduction, :packet_description, "
                       ":packet_status, :packet_download_status, :cover_id, :cover_name, :background_id, "
                       ":background_name, :diagram_id, :diagram_name, :emojis);"),
        {{QStringLiteral(":packet_id"), packet.packetId},
         {QStringLiteral(":packet_name"), packet.packetName},
         {QStringLiteral(":packet_instroduction"), packet.introduction},
         {QStringLiteral(":packet_description"), packet.description},
         {QStringLiteral(":packet_status"), packet.status},
         {QStringLiteral(":packet_download_status"), packet.downloadStatus},
         {QStringLiteral(":cover_id"), packet.coverId},
         {QStringLiteral(":cover_name"), packet.coverName},
         {QStringLiteral(":background_id"), packet.backgroundId},
         {QStringLiteral(":background_name"), packet.backgroundName},
         {QStringLiteral(":diagram_id"), packet.diagramId},
         {QStringLiteral(":diagram_name"), packet.diagramName},
         {QStringLiteral(":emojis"), emojiIds(packet).join(JOIN)}});
    const bool written = LOG_RESULT(ok, query, QStringLiteral("Error: Fail to addEmojiPacket."),
        QStringLiteral("addEmojiPacket id: %1 name: %2 successs !").arg(packet.packetId, packet.packetName));
    // A packet without all its emojis would show a partial set: keep the old state instead.
    return written && writeEmojis(db, packet) && transaction.commit();
}

// Each packet has a transaction of its own, so one that fails does not undo the others.
void EmojiPlatformDatabaseInterface::addEmojiPackets(const QList<EmojiPacketDetail>& packets)
{
    for (const EmojiPacketDetail& packet : packets)
        addEmojiPacket(packet);
}

// Writes the emojis alone, for a packet whose own row is to stay as it is. Without the commit
// nothing is kept, so a failure halfway does not leave part of the list.
void EmojiPlatformDatabaseInterface::addEmojisInPacket(const EmojiPacketDetail& packet)
{
    QSqlDatabase db = getDatabase();
    DBSql::Transaction transaction(db);
    if (writeEmojis(db, packet))
        transaction.commit();
}

// Opens no transaction itself, as SQLite does not nest them: the caller holds one and commits only
// on true. It adds or replaces the rows of the emojis given; removing rows is the work of
// delEmojis.
bool EmojiPlatformDatabaseInterface::writeEmojis(QSqlDatabase db, const EmojiPacketDetail& packet)
{
    // One statement for every row, and one log line for the packet.
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("REPLACE INTO \"emojis\"(\"packet_id\", \"emoji_id\", \"emoji_index\", \"emoji_name\", "
                                      "\"thumbnail_id\", \"thumbnail_name\")VALUES (?, ?, ?, ?, ?, ?);"))) {
        logLine(5, __LINE__, QStringLiteral("Error: Fail to addEmojisInPacket.") + query.lastError().text());
        return false;
    }
    for (const EmojiDetail& emoji : packet.emojis) {
        // The emoji's own packetId is stored, not packet.packetId. The readers select by it, so it
        // must be filled in before the call.
        query.bindValue(0, emoji.packetId);
        query.bindValue(1, emoji.emojiId);
        query.bindValue(2, emoji.emojiIndex);
        query.bindValue(3, emoji.emojiName);
        query.bindValue(4, emoji.thumbnailId);
        query.bindValue(5, emoji.thumbnailName);
        // The first failure ends the loop, and the rows already written depend on the caller not
        // committing.
        if (!query.exec()) {
            logLine(5, __LINE__, QStringLiteral("Error: Fail to addEmojisInPacket.") + query.lastError().text()
                                     + QStringLiteral(" emoji: ") + emoji.emojiId);
            return false;
        }
    }
    // Counted only after all rows are in; a list that failed adds nothing to the count.
    countEmojiRows(packet.emojis.size());
    logLine(3, __LINE__, QStringLiteral("addEmojisInPacket %1 emojis of %2 successs!").arg(packet.emojis.size()).arg(packet.packetId));
    return true;
}

quint64 EmojiPlatformDatabaseInterface::guiThreadEmojiRows()
{
    return s_guiThreadEmojiRows.load();
}

// Reads by position, so a SELECT passed here must list index, packet id, emoji id, name, thumbnail
// id and thumbnail name in this order, as getAddedEmojiPackets and getEmojisByPacketId do.
EmojiDetail EmojiPlatformDatabaseInterface::readEmoji(const QSqlQuery& query)
{
    countEmojiRows(1);
    EmojiDetail emoji;
    emoji.emojiIndex = query.value(0).toInt();
    emoji.packetId = query.value(1).toString();
    emoji.emojiId = query.value(2).toString();
    emoji.emojiName = query.value(3).toString();
    emoji.thumbnailId = query.value(4).toString();
    emoji.thumbnailName = query.value(5).toString();
    return emoji;
}

// Reads by column name, so it works on a plain SELECT * as well as on one with extra columns. With
// withEmojis it runs a further query per packet; without it, the emojis and their count are left
// for the caller to fill.
EmojiPacketDetail EmojiPlatformDatabaseInterface::readPacket(const QSqlQuery& query, bool withEmojis)
{
    EmojiPacketDetail packet;
    packet.packetId = query.value(QStringLiteral("packet_id")).toString();
    packet.packetName = query.value(QStringLiteral("packet_name")).toString();
    packet.introduction = query.value(QStringLiteral("packet_instroduction")).toString();
    packet.description = query.value(QStringLiteral("packet_description")).toString();
    packet.status = query.value(QStringLiteral("packet_status")).toInt();
    packet.downloadStatus = query.value(QStringLiteral("packet_download_status")).toInt();
    packet.coverId = query.value(QStringLiteral("cover_id")).toString();
    packet.coverName = query.value(QStringLiteral("cover_name")).toString();
    packet.backgroundId = query.value(QStringLiteral("background_id")).toString();
    packet.backgroundName = query.value(QStringLiteral("background_name")).toString();
    packet.diagramId = query.value(QStringLiteral("diagram_id")).toString();
    packet.diagramName = query.value(QStringLiteral("diagram_name")).toString();
    if (withEmojis) {
        packet.emojis = getEmojisByPacketId(packet.packetId);
        packet.emojiCount = packet.emojis.size();
    }
    return packet;
}

// Finds a packet whatever its status, so also one that is not added. With no such row, or on
// failure, a default packet comes back.
EmojiPacketDetail EmojiPlatformDatabaseInterface::getSavedEmojiPacketDetail(const QString& packetId)
{
    QSqlQuery query(getDatabase());
    // Rows are read once from first to last, so Qt need not cache them. It has to be set before
    // the statement is prepared and run.
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT * FROM \"emoji_packets\" WHERE     \"packet_id\" == :packet_id;"),
        {{QStringLiteral(":packet_id"), packetId}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to getSavedEmojiPacketDetail."),
                    QStringLiteral("getSavedEmojiPacketDetail successs!"))
        || !query.next())
        return EmojiPacketDetail();
    const EmojiPacketDetail packet = readPacket(query);
    logLine(3, __LINE__, QStringLiteral("getSavedEmojiPacketDetail id: %1 name: %2 successs !")
                             .arg(packet.packetId, packet.packetName));
    return packet;
}

// The added packets with all their emojis, in two reads: first the packets, then their emojis,
// dealt out by packet id. No order of the packets is asked for, so a caller that needs one must
// sort them. If the second read fails, the packets come back without emojis.
QList<EmojiPacketDetail> EmojiPlatformDatabaseInterface::getAddedEmojiPackets()
{
    QList<EmojiPacketDetail> packets;
    QSqlQuery query(getDatabase());
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT * FROM \"emoji_packets\" WHERE \"packet_status\" == :packet_status;"),
        {{QStringLiteral(":packet_status"), 1}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to getAddedEmojiPackets."),
                    QStringLiteral("getAddedEmojiPackets successs!")))
        return packets;
    // Position of each packet in the list, so that an emoji row finds its packet without a search:
    // with A at 0 and B at 1, a row of B goes to packets[1].
    QHash<QString, int> at;
    while (query.next()) {
        packets << readPacket(query, false);
        at.insert(packets.last().packetId, packets.size() - 1);
    }
    // Every packet's emojis in one read, not one query per packet.
    QSqlQuery emojis(getDatabase());
    emojis.setForwardOnly(true);
    if (!prepareAndRun(emojis,
                       QStringLiteral("SELECT e.\"emoji_index\", e.\"packet_id\", e.\"emoji_id\", e.\"emoji_name\", "
                                      "e.\"thumbnail_id\", e.\"thumbnail_name\" FROM \"emojis\" e JOIN \"emoji_packets\" p "
                                      "ON p.\"packet_id\" = e.\"packet_id\" WHERE p.\"packet_status\" == :packet_status "
                                      "ORDER BY e.\"packet_id\", e.\"emoji_index\";"),
                       {{QStringLiteral(":packet_status"), 1}})) {
        logLine(5, __LINE__, QStringLiteral("Error: Fail to getEmojisByPacketId.") + emojis.lastError().text());
        return packets;
    }
    while (emojis.next()) {
        const EmojiDetail emoji = readEmoji(emojis);
        // The two reads are separate statements, so another thread may add a packet between them.
        // Its emojis have no position here and are passed over.
        const auto found = at.constFind(emoji.packetId);
        if (found != at.constEnd()) {
            // Sorted by emoji_index within a packet, the rows can simply be appended. The count
            // grows with them, so it matches the list at the end.
            EmojiPacketDetail& packet = packets[found.value()];
            packet.emojis << emoji;
            packet.emojiCount = packet.emojis.size();
        }
    }
    return packets;
}

// Like getAddedEmojiPackets, but SQLite counts the emojis, so their rows are not loaded for most
// uses. A packet with 40 emojis and a download status other than 0 has emojiCount 40 and an empty
// list: use the count, not the list's size.
QList<EmojiPacketDetail> EmojiPlatformDatabaseInterface::addedPacketSummaries()
{
    QList<EmojiPacketDetail> packets;
    QSqlQuery query(getDatabase());
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT p.*, (SELECT COUNT(*) FROM \"emojis\" e WHERE e.\"packet_id\" = p.\"packet_id\") "
                       "AS \"emoji_count\" FROM \"emoji_packets\" p WHERE p.\"packet_status\" == :packet_status;"),
        {{QStringLiteral(":packet_status"), 1}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to addedPacketSummaries."),
                    QStringLiteral("addedPacketSummaries successs!")))
        return packets;
    while (query.next()) {
        EmojiPacketDetail packet = readPacket(query, false);
        packet.emojiCount = query.value(QStringLiteral("emoji_count")).toInt();
        packets << packet;
    }
    // Only packets with download status 0 get their emoji list, at one query each. This runs after
    // the first query has been read to its end.
    for (EmojiPacketDetail& packet : packets) {
        if (packet.downloadStatus == 0)
            packet.emojis = getEmojisByPacketId(packet.packetId);
    }
    return packets;
}

// Packet id to emoji ids in index order, for the added packets. The LEFT JOIN keeps a packet
// without emojis, which gives one row with a NULL emoji id.
QMap<QString, QStringList> EmojiPlatformDatabaseInterface::addedEmojiIds()
{
    QMap<QString, QStringList> ids;
    QSqlQuery query(getDatabase());
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT p.\"packet_id\", e.\"emoji_id\" FROM \"emoji_packets\" p LEFT JOIN \"emojis\" e "
                       "ON e.\"packet_id\" = p.\"packet_id\" WHERE p.\"packet_status\" == :packet_status "
                       "ORDER BY p.\"packet_id\", e.\"emoji_index\";"),
        {{QStringLiteral(":packet_status"), 1}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to addedEmojiIds."), QStringLiteral("addedEmojiIds successs!")))
        return ids;
    // Points to the list being filled, so the map is searched once per packet and not per row.
    // This relies on the sort by packet_id, which puts a packet's rows together.
    QStringList* packet = nullptr;
    QString packetId;
    int rows = 0;
    while (query.next()) {
        const QString id = query.value(0).toString();
        // Rows (a, x), (a, y), (b, NULL) give a: x, y and b: an empty list. ids[id] creates b's
        // entry even though nothing is appended to it. The null test covers the first row.
        if (!packet || id != packetId) {
            packetId = id;
            packet = &ids[id];
        }
        // The NULL row of an empty packet is neither an id nor an emoji row, so it is left out of
        // both the list and the count.
        if (!query.value(1).isNull()) {
            *packet << query.value(1).toString();
            ++rows;
        }
    }
    countEmojiRows(rows);
    return ids;
}

// Packet id to download status, without touching emoji rows. A packet that is missing from the
// result is not added, or the read failed; the two look alike.
QHash<QString, int> EmojiPlatformDatabaseInterface::addedPacketStates()
{
    QHash<QString, int> states;
    QSqlQuery query(getDatabase());
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT \"packet_id\", \"packet_download_status\" FROM \"emoji_packets\" "
                       "WHERE \"packet_status\" == :packet_status;"),
        {{QStringLiteral(":packet_status"), 1}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to addedPacketStates."),
                    QStringLiteral("addedPacketStates successs!")))
        return states;
    while (query.next())
        states.insert(query.value(0).toString(), query.value(1).toInt());
    return states;
}

// In index order. An unknown packet, one without emojis and a failed read all give an empty list.
QList<EmojiDetail> EmojiPlatformDatabaseInterface::getEmojisByPacketId(const QString& packetId)
{
    QList<EmojiDetail> emojis;
    QSqlQuery query(getDatabase());
    query.setForwardOnly(true);
    const bool ok = prepareAndRun(query,
        QStringLiteral("SELECT \"emoji_index\", \"packet_id\", \"emoji_id\", \"emoji_name\", \"thumbnail_id\", "
                       "\"thumbnail_name\" FROM \"emojis\" WHERE \"packet_id\" == :packet_id ORDER BY \"emoji_index\";"),
        {{QStringLiteral(":packet_id"), packetId}});
    if (!LOG_RESULT(ok, query, QStringLiteral("Error: Fail to getEmojisByPacketId."),
                    QStringLiteral("getEmojisByPacketId successs!")))
        return emojis;
    while (query.next())
        emojis << readEmoji(query);
    return emojis;
}

// Removes the packet's own row only; its emojis stay until delEmojis is called with the same id.
void EmojiPlatformDatabaseInterface::delEmojiPacket(const QString& packetId)
{
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query, QStringLiteral("DELETE FROM \"emoji_packets\" WHERE \"packet_id\" == :packet_id"),
                                  {{QStringLiteral(":packet_id"), packetId}});
    LOG_RESULT(ok, query, QStringLiteral("Error: Fail to delEmojiPacket."),
               QStringLiteral("delEmojiPacket id: %1 successs!").arg(packetId));
}

void EmojiPlatformDatabaseInterface::delEmojiPackets(const QStringList& packetIds)
{
    // delEmojiPacket asks for the connection itself, but on the same thread it gets the same one,
    // so its deletes fall into this transaction. One that fails is logged, and the rest are still
    // committed.
    DBSql::Transaction transaction(getDatabase());
    for (const QString& packetId : packetIds)
        delEmojiPacket(packetId);
    transaction.commit();
}

// Selects by the packet id stored in the emoji rows, so it works whether or not the packet's own
// row still exists.
void EmojiPlatformDatabaseInterface::delEmojis(const QString& packetId)
{
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query, QStringLiteral("DELETE FROM \"emojis\" WHERE \"packet_id\" == :packet_id"),
                                  {{QStringLiteral(":packet_id"), packetId}});
    LOG_RESULT(ok, query, QStringLiteral("Error: Fail to delEmojis."),
               QStringLiteral("delEmojis packet id: %1 successs!").arg(packetId));
}

// Changes this one column and keeps the rest of the row, unlike a REPLACE. For an id that is not
// stored, the statement succeeds and changes nothing, so the log reports success then too.
void EmojiPlatformDatabaseInterface::updateDownloadStatus(const QString& packetId, int status)
{
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query,
        QStringLiteral("UPDATE \"emoji_packets\" SET \"packet_download_status\" = :packet_download_status "
                       "WHERE \"packet_id\" ==:packet_id;"),
        {{QStringLiteral(":packet_id"), packetId}, {QStringLiteral(":packet_download_status"), status}});
    LOG_RESULT(ok, query, QStringLiteral("Error: Fail to updateDownloadStatus."),
               QStringLiteral("updateDownloadStatus successs!"));
}

// One row per packet: a later call overwrites the earlier progress, and the first call needs no
// row to exist. It is separate from the packet's row, so addEmojiPacket does not reset it.
void EmojiPlatformDatabaseInterface::updateDownloadProgress(const QString& packetId, int emojiIndex, int emojiCount)
{
    QSqlQuery query(getDatabase());
    const bool ok = prepareAndRun(query,
        QStringLiteral("REPLACE INTO \"emoji_packets_download_status\"        (\"packet_id\", \"emoji_index\", "
                       "\"emoji_count\")VALUES (:packet_id, :emoji_index, :emoji_count);"),
        {{QStringLiteral(":packet_id"), packetId},
         {QStringLiteral(":emoji_index"), emojiIndex},
         {QStringLiteral(":emoji_count"), emojiCount}});
    LOG_RESULT(ok, query, QStringLiteral("Error: Fail to updateDownloadProgress."),
               QStringLiteral("updateDownloadProgress successs!"));
}
