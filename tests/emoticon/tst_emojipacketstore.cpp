/*
 * Runs the packet store against real SQLite files and checks what it reads back after each kind of
 * write. The store takes its folder from the user data folder in CUserConfigCache, which the tests
 * share as global state, so that folder has to be set before the store is used. init() gives every
 * test and data row a new folder and a new store, and cleanup() deletes the store. The tests write
 * through one method and read through others, covering replacement, rollback, deletion, the
 * journal mode, and what happens when the file, the thread or the folder is not the usual one.
 */
#include "EmojiPacketFixtures.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

using EmojiPacketFixtures::packet;

namespace {

// A failing QCOMPARE returns from this helper alone: the failure is recorded, but the calling test
// runs on. The sizes are compared first, so expected[i] is not read past its end when the lists
// differ in length.
void compareEmojis(const QList<EmojiDetail>& actual, const QList<EmojiDetail>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].emojiIndex, expected[i].emojiIndex);
        QCOMPARE(actual[i].packetId, expected[i].packetId);
        QCOMPARE(actual[i].emojiId, expected[i].emojiId);
        QCOMPARE(actual[i].emojiName, expected[i].emojiName);
        QCOMPARE(actual[i].thumbnailId, expected[i].thumbnailId);
        QCOMPARE(actual[i].thumbnailName, expected[i].thumbnailName);
    }
}

// The emojis come last: a mismatch in one of the packet's own fields returns before they are
// compared, and the report then names that field.
void comparePackets(const EmojiPacketDetail& actual, const EmojiPacketDetail& expected)
{
    QCOMPARE(actual.packetId, expected.packetId);
    QCOMPARE(actual.packetName, expected.packetName);
    QCOMPARE(actual.introduction, expected.introduction);
    QCOMPARE(actual.description, expected.description);
    QCOMPARE(actual.status, expected.status);
    QCOMPARE(actual.downloadStatus, expected.downloadStatus);
    QCOMPARE(actual.backgroundId, expected.backgroundId);
    QCOMPARE(actual.backgroundName, expected.backgroundName);
    QCOMPARE(actual.coverId, expected.coverId);
    QCOMPARE(actual.coverName, expected.coverName);
    QCOMPARE(actual.diagramId, expected.diagramId);
    QCOMPARE(actual.diagramName, expected.diagramName);
    compareEmojis(actual.emojis, expected.emojis);
}

// The fixture packet with status 1. The tests that look for packets in getAddedEmojiPackets()
// store them through this helper; a packet that is not stored reads back with status 0.
EmojiPacketDetail added(const QString& id, int emojis = 2)
{
    EmojiPacketDetail p = packet(id, emojis);
    p.status = 1;
    return p;
}

} // namespace

class TestEmojiPacketStore : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Declared before m_context, which is given its address: members are destroyed in reverse
    // order, so the user outlives the context.
    LoginUserInfo m_user;
    CGlobalData m_context;
    // Owned by the test: init() makes it, cleanup() deletes it and sets it back to null.
    EmojiPlatformDatabaseInterface* m_store = nullptr;

    // Makes the folder and points the user data folder at it. SQLite creates a missing file but
    // not a missing folder, hence the mkpath(). The change also reaches a store that is already in
    // use, which connectionsFollowFileAndThread() relies on.
    void useFolder(const QString& name)
    {
        const QString folder = m_home.filePath(name);
        QDir().mkpath(folder);
        CUserConfigCache::instance()->m_strUserDataDir = folder;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_user.userId = QStringLiteral("u7");
        // The context is set up once, before the first init() opens a store.
        m_context.setLoginUserInfo(&m_user);
        CommonFun::setGlobalData(&m_context);
    }

    // The global pointer must not outlast m_context, which dies with this object.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void init()
    {
        // The folder name joins function and data tag, so the rows of one test do not share a
        // file: the row "gap" of versionRoundTrip gets "versionRoundTripgap". Without data the tag
        // is null and adds nothing.
        useFolder(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
        m_store = new EmojiPlatformDatabaseInterface;
        // 0 does not prove that the file could be opened: unopenableFileReadsEmpty() gets 0 as
        // well.
        QCOMPARE(m_store->initialDatabase(), 0);
    }

    void cleanup()
    {
        delete m_store;
        m_store = nullptr;
    }

    // Fixes the answers for "nothing stored": version "-1", empty lists, and a packet whose
    // packetId is empty. The empty id is the mark to test for, since status 0 and downloadStatus 0
    // are also values of stored packets.
    void firstStartHasNothing()
    {
        const EmojiPacketVersionInfo info = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(info.version, QStringLiteral("-1"));
        QVERIFY(info.packetIds.isEmpty());
        QVERIFY(m_store->getAddedEmojiPackets().isEmpty());
        const EmojiPacketDetail missing = m_store->getSavedEmojiPacketDetail(QStringLiteral("none"));
        QVERIFY(missing.packetId.isEmpty());
        QCOMPARE(missing.status, 0);
        QCOMPARE(missing.downloadStatus, 0);
        QVERIFY(QFileInfo::exists(EmojiPlatformDatabaseInterface::databaseFilePath()));
    }

    // The id list is kept joined with ","; empty parts stay, an empty text is no ids.
    void versionRoundTrip_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("readBack");
        // Worked through: {"", "", ""} is joined to ",," and splits into three empty ids again,
        // while no ids give an empty text and read back as an empty list. The row "gap" also
        // stores an empty version, which must come back empty and not as the "-1" of a first
        // start.
        QTest::newRow("none") << "12" << QStringList() << QStringList();
        QTest::newRow("two") << "13" << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("two commas") << "14" << QStringList{"", "", ""} << QStringList{"", "", ""};
        QTest::newRow("gap") << "" << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    }

    void versionRoundTrip()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, readBack);
        // A first version is written so that the second has something to replace; a leftover would
        // show as version "1" or as the id "x".
        m_store->updateEmojiPacketsVersion(EmojiPacketVersionInfo{QStringLiteral("1"), {QStringLiteral("x")}});
        m_store->updateEmojiPacketsVersion(EmojiPacketVersionInfo{version, ids});
        const EmojiPacketVersionInfo info = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(info.version, version);
        QCOMPARE(info.packetIds, readBack);
    }

    // Every field comes back; emojis in index order, whatever order they were written in.
    void packetRoundTrip()
    {
        EmojiPacketDetail p = added(QStringLiteral("p1"), 3);
        // Quotes of both kinds and a character outside ASCII: the name has to reach the row as a
        // value, since pasted into the statement's text the quotes would end it early.
        p.packetName = QStringLiteral("猫 'quoted' \"name\"");
        p.downloadStatus = 2;
        // Swaps places in the list only; each emoji keeps its emojiIndex. The third is thus
        // written first, and the expected packet below swaps them back.
        std::swap(p.emojis[0], p.emojis[2]);
        m_store->addEmojiPacket(p);

        EmojiPacketDetail expected = p;
        std::swap(expected.emojis[0], expected.emojis[2]);
        comparePackets(m_store->getSavedEmojiPacketDetail(QStringLiteral("p1")), expected);
        // The second way of reading must fill in the same fields and the emojis too.
        const QList<EmojiPacketDetail> all = m_store->getAddedEmojiPackets();
        QCOMPARE(all.size(), 1);
        comparePackets(all.first(), expected);
    }

    void writingAgainReplacesTheRow()
    {
        EmojiPacketDetail p = added(QStringLiteral("p1"));
        p.downloadStatus = 1;
        m_store->addEmojiPacket(p);
        p.packetName = QStringLiteral("renamed");
        // Back from 1 to 0, so a write that skipped zero values would be noticed.
        p.downloadStatus = 0;
        p.emojis.removeLast();
        m_store->addEmojiPacket(p);
        const EmojiPacketDetail read = m_store->getSavedEmojiPacketDetail(QStringLiteral("p1"));
        QCOMPARE(read.packetName, QStringLiteral("renamed"));
        QCOMPARE(read.downloadStatus, 0);
        // Emoji rows are keyed by emoji id: one no longer listed stays.
        QCOMPARE(read.emojis.size(), 2);

        // Changes the one column of a stored row, without the packet being written again.
        m_store->updateDownloadStatus(QStringLiteral("p1"), 2);
        QCOMPARE(m_store->getSavedEmojiPacketDetail(QStringLiteral("p1")).downloadStatus, 2);
    }

    // The emoji id is the key, so storing the same emoji under p2 takes its row away from p1
    // instead of adding a second one. p2 is made with no emojis of its own, which leaves the moved
    // one as its whole list.
    void emojiMovesToTheNewPacket()
    {
        m_store->addEmojiPacket(added(QStringLiteral("p1"), 1));
        EmojiPacketDetail other = added(QStringLiteral("p2"), 0);
        EmojiDetail moved = m_store->getEmojisByPacketId(QStringLiteral("p1")).value(0);
        moved.packetId = QStringLiteral("p2");
        other.emojis << moved;
        m_store->addEmojiPacket(other);
        QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("p1")).isEmpty());
        compareEmojis(m_store->getEmojisByPacketId(QStringLiteral("p2")), {moved});
    }

    // A packet is written whole or not at all: the old state stays.
    void failedEmojiRollsThePacketBack()
    {
        m_store->addEmojiPacket(added(QStringLiteral("old"), 1));
        EmojiPacketDetail broken = added(QStringLiteral("p1"), 3);
        // A null id, which Qt binds as SQL NULL. It sits on the second of three emojis, so a good
        // one stands before it in the list and must not stay behind either.
        broken.emojis[1].emojiId = QString();
        EmojiPacketDetail replaced = added(QStringLiteral("old"), 2);
        replaced.packetName = QStringLiteral("changed");
        replaced.emojis[1].emojiId = QString();

        // One call covers a new packet that fails, a stored one whose replacement fails, and a
        // good one after both.
        m_store->addEmojiPackets({broken, replaced, added(QStringLiteral("p3"), 1)});

        QVERIFY(m_store->getSavedEmojiPacketDetail(QStringLiteral("p1")).packetId.isEmpty());
        QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("p1")).isEmpty());
        const EmojiPacketDetail old = m_store->getSavedEmojiPacketDetail(QStringLiteral("old"));
        QCOMPARE(old.packetName, QStringLiteral("name old"));
        QCOMPARE(old.emojis.size(), 1);
        // The packets around the failed ones are stored all the same.
        QCOMPARE(m_store->getSavedEmojiPacketDetail(QStringLiteral("p3")).emojis.size(), 1);
    }

    // Deleting a packet removes its own row; its emojis stay readable by packet id until
    // delEmojis() is called for that id. Both the list form and the single form of the delete are
    // used.
    void deletingPacketsKeepsEmojiRows()
    {
        m_store->addEmojiPackets({added(QStringLiteral("p1")), added(QStringLiteral("p2")), added(QStringLiteral("p3"))});
        m_store->delEmojiPackets({QStringLiteral("p1"), QStringLiteral("p2")});
        const QList<EmojiPacketDetail> left = m_store->getAddedEmojiPackets();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().packetId, QStringLiteral("p3"));
        QCOMPARE(m_store->getEmojisByPacketId(QStringLiteral("p1")).size(), 2);

        m_store->delEmojis(QStringLiteral("p1"));
        QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("p1")).isEmpty());
        m_store->delEmojiPacket(QStringLiteral("p3"));
        QVERIFY(m_store->getAddedEmojiPackets().isEmpty());
    }

    void fileRunsInWalMode()
    {
        // A connection under its own name asks the file itself. WAL mode is recorded in the
        // database file, so a second connection sees what the store has set.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walprobe"));
        db.setDatabaseName(EmojiPlatformDatabaseInterface::databaseFilePath());
        QVERIFY(db.open());
        {
            // The block ends the query before the connection is closed and removed; a live query
            // would keep it in use.
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        }
        db.close();
        // removeDatabase() warns about a connection still in use while a QSqlDatabase copy refers
        // to it, so this handle is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("walprobe"));
    }

    // Another user's file on this thread, and this file on another thread, each get a
    // connection of their own.
    void connectionsFollowFileAndThread()
    {
        m_store->addEmojiPacket(added(QStringLiteral("mine")));
        const QString mine = CUserConfigCache::instance()->m_strUserDataDir;

        useFolder(QStringLiteral("otherUser"));
        QVERIFY(m_store->getAddedEmojiPackets().isEmpty());
        m_store->addEmojiPacket(added(QStringLiteral("theirs")));

        // Set directly, since useFolder() takes a name below the temporary home and this is a full
        // path.
        CUserConfigCache::instance()->m_strUserDataDir = mine;
        QStringList fromThread;
        // Qt allows a database connection to be used only in the thread that made it, so the same
        // store object has to open another one here. Seeing "mine" and not "theirs" shows that it
        // also follows the folder.
        QThread* thread = QThread::create([this, &fromThread] {
            for (const EmojiPacketDetail& p : m_store->getAddedEmojiPackets())
                fromThread << p.packetId;
        });
        thread->start();
        // No early return while it runs: it writes fromThread and reads the store.
        thread->wait();
        delete thread;
        QCOMPARE(fromThread, QStringList{QStringLiteral("mine")});
    }

    // A file that cannot be opened: every read gives its empty answer.
    void unopenableFileReadsEmpty()
    {
        // The folder is not created, so SQLite cannot create the file in it. A local store is used
        // because init() has already opened m_store on a good folder.
        CUserConfigCache::instance()->m_strUserDataDir = m_home.filePath(QStringLiteral("missing/folder"));
        EmojiPlatformDatabaseInterface store;
        QCOMPARE(store.initialDatabase(), 0);
        // The write has nowhere to go and must simply return.
        store.addEmojiPacket(added(QStringLiteral("p1")));
        QCOMPARE(store.getEmojiPacketVersionInfo().version, QStringLiteral("-1"));
        QVERIFY(store.getAddedEmojiPackets().isEmpty());
        QVERIFY(store.getSavedEmojiPacketDetail(QStringLiteral("p1")).packetId.isEmpty());
    }
};

// An application object without a GUI is enough: Qt loads its SQL drivers as plugins, and no
// widget is made here.
QTEST_GUILESS_MAIN(TestEmojiPacketStore)
#include "tst_emojipacketstore.moc"
