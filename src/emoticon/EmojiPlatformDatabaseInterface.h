#pragma once

#include "records/EmojiPacketData.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQuery;

// The signed-in user's added emoji packets, their emojis, download states and the version
// mark of the packet list, in "emojis.db" of the user's data folder. Each calling thread
// has a connection of its own per file. Failures are logged; reads then return defaults.
class EmojiPlatformDatabaseInterface : public QObject
{
    Q_OBJECT

public:
    explicit EmojiPlatformDatabaseInterface(QObject* parent = nullptr);

    // Always 0.
    int initialDatabase();
    // Closes the calling thread's connection: a thread that ends calls it, since a later
    // thread may get the same id.
    void closeDatabase();

    void updateEmojiPacketsVersion(const EmojiPacketVersionInfo& info);
    EmojiPacketVersionInfo getEmojiPacketVersionInfo();

    // The packet row and its emoji rows in one transaction: all or nothing; true when stored.
    bool addEmojiPacket(const EmojiPacketDetail& packet);
    // One transaction per packet, in list order.
    void addEmojiPackets(const QList<EmojiPacketDetail>& packets);
    void addEmojisInPacket(const EmojiPacketDetail& packet);

    EmojiPacketDetail getSavedEmojiPacketDetail(const QString& packetId);
    QList<EmojiPacketDetail> getAddedEmojiPackets();
    // The added packets with the counts of their emojis; the emojis themselves only of the
    // packets whose download has not run, which it needs.
    QList<EmojiPacketDetail> addedPacketSummaries();
    // The emoji ids of every added packet, by packet id, each list in the packet's order.
    QMap<QString, QStringList> addedEmojiIds();
    // The download state of each added packet, by id; no emoji row is read.
    QHash<QString, int> addedPacketStates();
    QList<EmojiDetail> getEmojisByPacketId(const QString& packetId);

    void delEmojiPacket(const QString& packetId);
    // Packet rows only; the emoji rows stay.
    void delEmojiPackets(const QStringList& packetIds);
    void delEmojis(const QString& packetId);

    void updateDownloadStatus(const QString& packetId, int status);
    void updateDownloadProgress(const QString& packetId, int emojiIndex, int emojiCount);

    // For tests: emoji rows written or read on the GUI thread so far, by any store.
    static quint64 guiThreadEmojiRows();

    // The file of the signed-in user, absolute; empty while no user folder is known.
    static QString databaseFilePath();

private:
    QSqlDatabase getDatabase();
    void createTables();
    // Writes the emoji rows; false at the first that fails.
    bool writeEmojis(QSqlDatabase db, const EmojiPacketDetail& packet);
    EmojiPacketDetail readPacket(const QSqlQuery& query, bool withEmojis = true);
    // An emoji from a row of its six columns, in the table's order from emoji_index.
    static EmojiDetail readEmoji(const QSqlQuery& query);

    QSqlDatabase m_database;
};
