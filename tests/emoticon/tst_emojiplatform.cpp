#include "EmojiPacketFixtures.h"
#include "../appcore/TestLog.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/OutsideBounds.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"
#include "TestWait.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

using namespace EmojiPacketFixtures;

namespace {

QStringList idsOf(const QList<EmojiPacketDetail>& packets)
{
    QStringList ids;
    for (const EmojiPacketDetail& p : packets)
        ids << p.packetId;
    return ids;
}

QStringList idsIn(const QSignalSpy& spy, int index = 0)
{
    return idsOf(spy.at(index).at(1).value<QList<EmojiPacketDetail>>());
}

// Finished downloads by packet id.
QMap<QString, bool> finishedOf(const QSignalSpy& spy)
{
    QMap<QString, bool> results;
    for (const QList<QVariant>& args : spy)
        results.insert(args.at(0).toString(), args.at(1).toBool());
    return results;
}

// count ids "<prefix><n>".
QStringList numbered(const QString& prefix, int count)
{
    QStringList ids;
    ids.reserve(count);
    for (int n = 0; n < count; ++n)
        ids << prefix + QString::number(n);
    return ids;
}

QList<EmojiPacketDetail> listed(const QStringList& ids)
{
    QList<EmojiPacketDetail> packets;
    packets.reserve(ids.size());
    for (const QString& id : ids) {
        EmojiPacketDetail p;
        p.packetId = id;
        packets << p;
    }
    return packets;
}

// A packet whose only file from the service is its cover: one picture request each.
EmojiPacketDetail coverOnly(const QString& id)
{
    EmojiPacketDetail p = packet(id, 0);
    p.backgroundId.clear();
    p.backgroundName.clear();
    p.diagramId.clear();
    p.diagramName.clear();
    return p;
}

EmojiPacketDetail stored(const QString& id, int downloadStatus = 1)
{
    EmojiPacketDetail p = packet(id, 1);
    p.status = 1;
    p.downloadStatus = downloadStatus;
    return p;
}

} // namespace

class TestEmojiPlatform : public QObject
{
    Q_OBJECT

    TestLog m_log;
    EmojiService m_service;
    EmojiPlatform* m_platform = nullptr;
    // The platform's own file, seen through a store of the test.
    EmojiPlatformDatabaseInterface* m_store = nullptr;

    // Stored packets with their files present, and the version mark.
    void storePackets(const QList<EmojiPacketDetail>& packets, const QString& version, const QStringList& ids)
    {
        for (const EmojiPacketDetail& p : packets) {
            m_store->addEmojiPacket(p);
            QVERIFY(writeFiles(packetFiles(p)));
        }
        m_store->updateEmojiPacketsVersion(EmojiPacketVersionInfo{version, ids});
    }

    QSet<QString> idsInStore() const
    {
        const QStringList ids = idsOf(m_store->getAddedEmojiPackets());
        return QSet<QString>(ids.cbegin(), ids.cend());
    }

    // Runs a synchronisation whose list answer adds nothing new, so the platform knows the
    // stored version mark.
    void syncWithoutNews(const QStringList& ids, const QByteArray& version)
    {
        QVERIFY(m_store->getEmojiPacketVersionInfo().version != QString::fromLatin1(version));
        m_service.service().answerAt(LIST, 200, listAnswer(ids, version));
        const int before = m_service.service().requestsTo(LIST).size();
        m_platform->getSelfEmojiPacket();
        QTRY_COMPARE_WITH_TIMEOUT(m_store->getEmojiPacketVersionInfo().version, QString::fromLatin1(version), 20000);
        QCOMPARE(m_service.service().requestsTo(LIST).size(), before + 1);
        ServiceDouble::settle();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_service.start());
    }

    void cleanupTestCase()
    {
        m_service.stop();
        m_log.stop();
    }

    void init()
    {
        m_service.reset(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
        m_platform = new EmojiPlatform;
        m_store = new EmojiPlatformDatabaseInterface;
    }

    void cleanup()
    {
        QVERIFY(m_service.finish());
        delete m_store;
        delete m_platform;
        ServiceDouble::settle(2);
    }

    // The server lists one packet more than the store: its detail is fetched and stored,
    // and the list comes in the server's order; every packet is downloaded.
    void syncFetchesNewPackets()
    {
        storePackets({stored(QStringLiteral("A")), stored(QStringLiteral("B"))}, QStringLiteral("5"),
                     {QStringLiteral("A"), QStringLiteral("B")});
        m_service.service().answerAt(LIST, 200, listAnswer({"A", "B", "C"}, "6"));
        m_service.service().answerAt(INFO, 200, infoAnswer(packet(QStringLiteral("C"), 2)));
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);
        QSignalSpy finished(m_platform, &EmojiPlatformInterface::signal_downloadPackageFinish);

        m_platform->getSelfEmojiPacket();

        QTRY_COMPARE_WITH_TIMEOUT(self.size(), 1, 20000);
        QCOMPARE(self.first().at(0).toInt(), 0);
        QCOMPARE(idsIn(self), (QStringList{"A", "B", "C"}));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 20000);
        QCOMPARE(finishedOf(finished), (QMap<QString, bool>{{"A", true}, {"B", true}, {"C", true}}));

        const LoopbackRequest list = m_service.service().requestsTo(LIST).value(0);
        QCOMPARE(list.params.value(QStringLiteral("version")), QStringLiteral("5"));
        QCOMPARE(list.params.value(QStringLiteral("type")), QStringLiteral("1"));
        const QList<LoopbackRequest> infos = m_service.service().requestsTo(INFO);
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.first().params.value(QStringLiteral("emojiPacketId")), QStringLiteral("C"));
        const EmojiPacketVersionInfo mark = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(mark.version, QStringLiteral("6"));
        QCOMPARE(mark.packetIds, (QStringList{"A", "B", "C"}));
        const EmojiPacketDetail c = m_store->getSavedEmojiPacketDetail(QStringLiteral("C"));
        QCOMPARE(c.status, 1);
        QCOMPARE(c.downloadStatus, 1);
        QCOMPARE(c.emojis.size(), 2);
        QCOMPARE(TestFiles::readFile(packetFiles(c).last()), pictureOf(QStringLiteral("Ce1")));
    }

    // A failed list request reports what is stored, in stored order, without gaps; a
    // stored packet outside the mark makes the next synchronisation ask for everything.
    void failedSyncReportsStoredPackets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("storedIds");
        QTest::addColumn<QStringList>("markIds");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<QString>("versionAfter");
        QTest::newRow("one missing") << 500 << QStringList{"A"} << QStringList{"A", "B"} << QStringList{"A"} << "5";
        QTest::newRow("stored order") << 500 << QStringList{"A", "B"} << QStringList{"B", "A"} << QStringList{"B", "A"} << "5";
        QTest::newRow("outside the mark") << 500 << QStringList{"A", "X"} << QStringList{"A", "B"} << QStringList{"A"} << "-1";
        QTest::newRow("expired login") << 480 << QStringList{"A"} << QStringList{"A", "B"} << QStringList{"A"} << "5";
    }

    void failedSyncReportsStoredPackets()
    {
        QFETCH(int, status);
        QFETCH(QStringList, storedIds);
        QFETCH(QStringList, markIds);
        QFETCH(QStringList, reported);
        QFETCH(QString, versionAfter);
        QList<EmojiPacketDetail> packets;
        for (const QString& id : storedIds)
            packets << stored(id);
        storePackets(packets, QStringLiteral("5"), markIds);
        m_service.service().answerAt(LIST, status, QByteArray());
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);
        QSignalSpy covers(m_platform, &EmojiPlatformInterface::signal_downloadPackageCoverFinish);

        m_platform->getSelfEmojiPacket();

        QTRY_COMPARE_WITH_TIMEOUT(self.size(), 1, 20000);
        QCOMPARE(self.first().at(0).toInt(), 0);
        QCOMPARE(idsIn(self), reported);
        QCOMPARE(m_store->getEmojiPacketVersionInfo().version, versionAfter);
        QCOMPARE(covers.size(), storedIds.size());

        // A marked id without its packet counts as new: the next sync fetches it.
        QList<ServiceDouble::Answer> infos;
        for (const QString& id : markIds)
            if (!storedIds.contains(id))
                infos << ServiceDouble::Answer(200, infoAnswer(packet(id, 1)));
        m_service.service().answersAt(INFO, infos);
        syncWithoutNews(markIds, "9");
        QCOMPARE(m_service.service().requestsTo(INFO).size(), infos.size());
        QCOMPARE(idsInStore(), QSet<QString>(markIds.cbegin(), markIds.cend()));
    }

    // Packets are stored as their details arrive and the mark follows them: a quit in the
    // middle of the fetch or a failed detail leaves the old version, the next sync asks for
    // what is missing, and "Add emojis" never shows a packet as added that is not stored.
    void cutFetchKeepsEveryPacket_data()
    {
        QTest::addColumn<int>("secondStatus"); // the answer to C's detail; 0: held, then a quit
        QTest::newRow("quit during the fetch") << 0;
        QTest::newRow("503") << 503;
    }

    void cutFetchKeepsEveryPacket()
    {
        QFETCH(int, secondStatus);
        storePackets({stored(QStringLiteral("A"))}, QStringLiteral("5"), {QStringLiteral("A")});
        m_service.service().answerAt(LIST, 200, listAnswer({"A", "B", "C", "D"}, "6"));
        m_service.service().answersAt(INFO, {ServiceDouble::Answer(200, infoAnswer(packet(QStringLiteral("B"), 2))),
                                             ServiceDouble::Answer(secondStatus, QByteArray()),
                                             ServiceDouble::Answer(200, infoAnswer(packet(QStringLiteral("D"), 2)))});
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);

        m_platform->getSelfEmojiPacket();

        if (secondStatus == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(m_service.service().service().heldCount(), 1, 20000);
            delete m_platform;
            m_platform = new EmojiPlatform;
            QCOMPARE(self.size(), 0);
            QCOMPARE(idsInStore(), (QSet<QString>{"A", "B"}));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(self.size(), 1, 20000);
            QCOMPARE(idsIn(self), (QStringList{"A", "B", "D"}));
            QCOMPARE(m_store->getEmojiPacketVersionInfo().packetIds, (QStringList{"A", "B", "D"}));
        }
        QCOMPARE(m_store->getEmojiPacketVersionInfo().version, QStringLiteral("5"));
        const QStringList missing = secondStatus == 0 ? QStringList{"C", "D"} : QStringList{"C"};
        QSignalSpy all(m_platform, &EmojiPlatformInterface::signal_GetAllEmojiPacket);
        m_platform->getAllEmojiPacket();
        QTRY_COMPARE_WITH_TIMEOUT(all.size(), 1, 20000);
        for (const EmojiPacketDetail& p : all.first().at(1).value<QList<EmojiPacketDetail>>())
            QCOMPARE(p.status, missing.contains(p.packetId) ? 0 : 1);

        // The next sync fetches only what is not stored, then marks its version.
        const int asked = m_service.service().requestsTo(INFO).size();
        QList<ServiceDouble::Answer> infos;
        for (const QString& id : missing)
            infos << ServiceDouble::Answer(200, infoAnswer(packet(id, 2)));
        m_service.service().answersAt(INFO, infos);
        syncWithoutNews({"A", "B", "C", "D"}, "7");
        const QList<LoopbackRequest> infoRequests = m_service.service().requestsTo(INFO).mid(asked);
        QCOMPARE(infoRequests.size(), missing.size());
        for (int i = 0; i < missing.size(); ++i)
            QCOMPARE(infoRequests.at(i).params.value(QStringLiteral("emojiPacketId")), missing.at(i));
        QCOMPARE(m_store->getEmojiPacketVersionInfo().packetIds, (QStringList{"A", "B", "C", "D"}));
        for (const QString& id : {"A", "B", "C", "D"})
            QCOMPARE(m_store->getSavedEmojiPacketDetail(id).emojis.size(), id == QStringLiteral("A") ? 1 : 2);
    }

    // The full list marks the user's packets as added, with their stored download state.
    void fullListMarksAddedPackets()
    {
        storePackets({stored(QStringLiteral("A"), 2)}, QStringLiteral("5"), {QStringLiteral("A")});
        m_service.service().answerAt(LIST, 200, listAnswer({"X", "A"}, "5"));
        QSignalSpy all(m_platform, &EmojiPlatformInterface::signal_GetAllEmojiPacket);

        m_platform->getAllEmojiPacket();

        QTRY_COMPARE_WITH_TIMEOUT(all.size(), 1, 20000);
        QCOMPARE(all.first().at(0).toInt(), 0);
        const QList<EmojiPacketDetail> packets = all.first().at(1).value<QList<EmojiPacketDetail>>();
        QCOMPARE(idsOf(packets), (QStringList{"X", "A"}));
        QCOMPARE(packets.at(0).status, 0);
        QCOMPARE(packets.at(1).status, 1);
        QCOMPARE(packets.at(1).downloadStatus, 2);
        const LoopbackRequest list = m_service.service().requestsTo(LIST).value(0);
        QCOMPARE(list.params.value(QStringLiteral("type")), QStringLiteral("0"));
        QVERIFY(!list.params.contains(QStringLiteral("version")));
    }

    // One synchronisation at a time: a call while one runs is logged and sends nothing.
    void secondSyncWhileBusyIsRefused()
    {
        storePackets({stored(QStringLiteral("A"))}, QStringLiteral("5"), {QStringLiteral("A")});
        m_service.service().answerAt(LIST, 0, listAnswer({"A"}, "6"));
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);
        m_log.newLines();

        m_platform->getSelfEmojiPacket();
        QTRY_COMPARE_WITH_TIMEOUT(m_service.service().service().heldCount(), 1, 20000);
        m_platform->getSelfEmojiPacket();
        m_service.service().service().releaseHeld();
        // The answer brings nothing new: no signal, and the guard is free again.
        QTRY_COMPARE_WITH_TIMEOUT(m_store->getEmojiPacketVersionInfo().version, QStringLiteral("6"), 20000);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("You are getting emoji packet, try later again.")}).size(), 1);
        QCOMPARE(m_service.service().requestsTo(LIST).size(), 1);
        syncWithoutNews({"A"}, "7");
        QCOMPARE(self.size(), 0);
    }

    // The list request refuses an empty version: the stored packets are reported, the
    // guard is free, and the next synchronisation asks for the whole list.
    void emptyVersionIsNotStuck()
    {
        storePackets({stored(QStringLiteral("A"))}, QString(), {QStringLiteral("A")});
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);

        m_platform->getSelfEmojiPacket();

        QTRY_COMPARE_WITH_TIMEOUT(self.size(), 1, 20000);
        QCOMPARE(idsIn(self), QStringList{"A"});
        QVERIFY(m_service.service().requestsTo(LIST).isEmpty());
        syncWithoutNews({"A"}, "8");
        QCOMPARE(m_service.service().requestsTo(LIST).first().params.value(QStringLiteral("version")),
                 QStringLiteral("-1"));
    }

    // The server lists nothing: stored packets, their emoji rows and pictures go; no signal.
    void emptyRemoteListRemovesEverything()
    {
        const EmojiPacketDetail a = stored(QStringLiteral("A"));
        const EmojiPacketDetail b = stored(QStringLiteral("B"));
        storePackets({a, b}, QStringLiteral("5"), {QStringLiteral("A"), QStringLiteral("B")});
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);

        syncWithoutNews({}, "7");

        QCOMPARE(self.size(), 0);
        QVERIFY(m_store->getAddedEmojiPackets().isEmpty());
        QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("A")).isEmpty());
        QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("B")).isEmpty());
        QVERIFY(m_store->getEmojiPacketVersionInfo().packetIds.isEmpty());
        QVERIFY(!QFileInfo::exists(packetFiles(a).last()));
        QVERIFY(!QFileInfo::exists(packetFiles(b).last()));
        // Only the full pictures are the platform's to remove.
        QVERIFY(QFileInfo::exists(packetFiles(a).first()));
    }

    // "data not found" counts as removed; other refusals change nothing.
    void removeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("version");
        QTest::newRow("removed") << QByteArray("{\"code\":0,\"data\":{\"version\":9}}") << 0 << true << "9";
        QTest::newRow("data not found") << QByteArray("{\"code\":3,\"msg\":\"data not found\"}") << 0 << true << "5";
        QTest::newRow("refused") << QByteArray("{\"code\":3,\"msg\":\"busy\"}") << 3 << false << "5";
    }

    void removeOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(bool, removed);
        QFETCH(QString, version);
        const EmojiPacketDetail a = stored(QStringLiteral("A"));
        storePackets({a, stored(QStringLiteral("B"))}, QStringLiteral("4"), {QStringLiteral("A"), QStringLiteral("B")});
        syncWithoutNews({"A", "B"}, "5");
        m_service.service().answerAt(REMOVE, 200, answer);
        QSignalSpy deleted(m_platform, &EmojiPlatformInterface::signal_DeleteEmojiPacket);

        m_platform->deleteEmojiPacket(QStringLiteral("A"));

        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, 20000);
        QCOMPARE(deleted.first(), (QList<QVariant>{code, QStringLiteral("A")}));
        const EmojiPacketVersionInfo mark = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(mark.version, version);
        QCOMPARE(mark.packetIds, removed ? QStringList{"B"} : (QStringList{"A", "B"}));
        QCOMPARE(m_store->getSavedEmojiPacketDetail(QStringLiteral("A")).packetId.isEmpty(), removed);
        QCOMPARE(m_store->getEmojisByPacketId(QStringLiteral("A")).isEmpty(), removed);
        QCOMPARE(QFileInfo::exists(packetFiles(a).last()), !removed);
    }

    // An added packet goes to the front of the mark and into the store, then downloads;
    // a failed download is recorded as such.
    void addStoresAndDownloads()
    {
        storePackets({stored(QStringLiteral("B"))}, QStringLiteral("4"), {QStringLiteral("B")});
        syncWithoutNews({"B"}, "5");
        const EmojiPacketDetail a = packet(QStringLiteral("A"), 1);
        m_service.service().answerAt(ADD, 200, "{\"code\":0,\"data\":{\"version\":6,\"emojiPacket\":" + packetJson(a) + "}}");
        m_service.fail(QStringLiteral("Ae0"));
        QSignalSpy addedSpy(m_platform, &EmojiPlatformInterface::signal_AddEmojiPacket);
        QSignalSpy finished(m_platform, &EmojiPlatformInterface::signal_downloadPackageFinish);

        m_platform->addEmojiPacket(QStringLiteral("A"));

        QTRY_COMPARE_WITH_TIMEOUT(addedSpy.size(), 1, 20000);
        QCOMPARE(addedSpy.first().at(0).toInt(), 0);
        QCOMPARE(addedSpy.first().at(1).value<EmojiPacketDetail>().status, 1);
        const EmojiPacketVersionInfo mark = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(mark.version, QStringLiteral("6"));
        QCOMPARE(mark.packetIds, (QStringList{"A", "B"}));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first(), (QList<QVariant>{QStringLiteral("A"), false}));
        QCOMPARE(m_store->getSavedEmojiPacketDetail(QStringLiteral("A")).downloadStatus, 2);
        // The other files of the job still arrive; none is left in flight for the next test.
        const QStringList files = packetFiles(a).mid(0, 4);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(files.begin(), files.end(), [](const QString& f) { return QFileInfo::exists(f); }), 20000);

        m_service.service().answerAt(ADD, 200, "{\"code\":1001,\"msg\":\"no\"}");
        m_platform->addEmojiPacket(QStringLiteral("Z"));
        QTRY_COMPARE_WITH_TIMEOUT(addedSpy.size(), 2, 20000);
        QCOMPARE(addedSpy.at(1).at(0).toInt(), 1001);
        QVERIFY(addedSpy.at(1).at(1).value<EmojiPacketDetail>().packetId.isEmpty());
    }

    // The sync's merge keeps at most its bound of ids from the answer and from the store, and
    // spends a few set operations per id it keeps, however long either list is.
    void syncPlanIsBoundedAndLinear_data()
    {
        QTest::addColumn<QStringList>("storedIds");
        QTest::addColumn<QStringList>("remoteIds");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("droppedCount");
        const int bound = OutsideBounds::kOwnEmojiPackets;
        const QStringList shared = numbered(QStringLiteral("S"), 100000);
        QTest::newRow("ordinary") << QStringList(shared.mid(0, 20))
                                  << QStringList(shared.mid(0, 15) + numbered(QStringLiteral("R"), 10)) << 10 << 5;
        QTest::newRow("twenty of each") << QStringList(shared.mid(0, 20))
                                        << QStringList(shared.mid(0, 10) + numbered(QStringLiteral("R"), 10)) << 10 << 10;
        QTest::newRow("100,000 new") << QStringList() << numbered(QStringLiteral("R"), 100000) << bound << 0;
        QTest::newRow("100,000 stored, none listed") << shared << QStringList() << 0 << bound;
        QTest::newRow("100,000 in both") << shared << shared << 0 << 0;
        const QStringList repeated = QVector<QString>(100000, QStringLiteral("R")).toList();
        QTest::newRow("one id 100,000 times") << QStringList() << repeated << 1 << 0;
    }

    void syncPlanIsBoundedAndLinear()
    {
        QFETCH(QStringList, storedIds);
        QFETCH(QStringList, remoteIds);
        QFETCH(int, newCount);
        QFETCH(int, droppedCount);
        const int bound = OutsideBounds::kOwnEmojiPackets;

        const EmojiPlatform::SyncPlan plan = EmojiPlatform::planSync(storedIds, listed(remoteIds));

        QCOMPARE(plan.newIds.size(), newCount);
        QCOMPARE(plan.droppedIds.size(), droppedCount);
        QCOMPARE(plan.remoteIds, QStringList(remoteIds.mid(0, bound)));
        const qint64 kept = qMin(storedIds.size(), bound) + qMin(remoteIds.size(), bound);
        // A search of the lists would take about kept * kept / 2.
        QVERIFY2(plan.work <= 4 * kept, qPrintable(QString::number(plan.work)));
        for (const QString& id : plan.newIds)
            QVERIFY(!storedIds.mid(0, bound).contains(id));
        for (const QString& id : plan.droppedIds)
            QVERIFY(!plan.remoteIds.contains(id));

        // Made in turns, the plan is the same; no turn takes more than its share of ids, and
        // an ordinary plan takes one turn.
        EmojiPlatform::SyncPlanning planning(storedIds, listed(remoteIds));
        int turns = 0;
        for (bool done = false; !done; ++turns) {
            const qint64 before = planning.plan().work;
            done = planning.runTurn();
            QVERIFY(planning.plan().work - before <= OutsideBounds::kOwnEmojiSyncStepsPerTurn);
            QVERIFY(turns <= 3 * kept / OutsideBounds::kOwnEmojiSyncStepsPerTurn + 2);
        }
        QCOMPARE(planning.plan().remoteIds, plan.remoteIds);
        QCOMPARE(planning.plan().newIds, plan.newIds);
        QCOMPARE(planning.plan().droppedIds, plan.droppedIds);
        QCOMPARE(planning.plan().work, plan.work);
        // A stored id costs two steps, a listed one three.
        if (2 * qMin(storedIds.size(), bound) + 3 * qMin(remoteIds.size(), bound)
            <= OutsideBounds::kOwnEmojiSyncStepsPerTurn)
            QCOMPARE(turns, 1);
    }

    // The service's whole list: the window gets at most its bound of packets, and the
    // platform fetches none of their covers (the window fetches those of the rows it shows).
    void wholeListKeepsItsBound()
    {
        const QStringList ids = numbered(QStringLiteral("W"), OutsideBounds::kEmojiPacketRows + 500);
        m_service.service().answerAt(LIST, 200, listAnswer(ids, "5"));
        m_service.service().answerAt(INFO, 200, infoAnswer(packet(QStringLiteral("Z"), 3)));
        QSignalSpy all(m_platform, &EmojiPlatformInterface::signal_GetAllEmojiPacket);
        QSignalSpy backgrounds(m_platform, &EmojiPlatformInterface::signal_downloadPackageBackgroundFinish);
        QSignalSpy diagrams(m_platform, &EmojiPlatformInterface::signal_downloadPackageDiagramFinish);

        m_platform->getAllEmojiPacket();
        QTRY_COMPARE_WITH_TIMEOUT(all.size(), 1, 20000);
        QVERIFY(all.first().at(1).value<QList<EmojiPacketDetail>>().size() <= OutsideBounds::kEmojiPacketRows);

        // A packet's detail: its background and diagram, none of its emojis (its page fetches
        // those). Once both are in, anything the list had started would have been asked too.
        m_platform->getPacketDetail(QStringLiteral("Z"));
        QTRY_COMPARE_WITH_TIMEOUT(backgrounds.size() + diagrams.size(), 2, 20000);
        QStringList asked = m_service.requestedPictures();
        asked.sort();
        QCOMPARE(asked, (QStringList{"ZB", "ZD"}));
    }

    // However many packets a synchronisation brings, their downloads (or, when it fails, the
    // covers) run a few at a time: while the service holds every picture, no more than the
    // bound reach it; once it answers, each packet is asked for once and all finish.
    void syncDownloadsRunAFewAtOnce_data()
    {
        QTest::addColumn<int>("downloadStatus"); // of the stored packets; -1: none stored
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<bool>("covers");
        QTest::newRow("new packets") << -1 << 200 << false;
        QTest::newRow("stored, not downloaded") << 0 << 200 << false;
        QTest::newRow("failed sync's covers") << 1 << 500 << true;
    }

    void syncDownloadsRunAFewAtOnce()
    {
        QFETCH(int, downloadStatus);
        QFETCH(int, listStatus);
        QFETCH(bool, covers);
        const QStringList ids = numbered(QStringLiteral("P"), OutsideBounds::kOwnEmojiPackets);
        QList<ServiceDouble::Answer> infos;
        QStringList coverIds;
        for (const QString& id : ids) {
            EmojiPacketDetail p = coverOnly(id);
            coverIds << p.coverId;
            m_service.hold(p.coverId);
            if (downloadStatus < 0) {
                infos << ServiceDouble::Answer(200, infoAnswer(p));
                continue;
            }
            p.status = 1;
            p.downloadStatus = downloadStatus;
            m_store->addEmojiPacket(p);
        }
        const QStringList storedIds = downloadStatus < 0 ? QStringList() : ids;
        m_store->updateEmojiPacketsVersion(EmojiPacketVersionInfo{QStringLiteral("5"), storedIds});
        if (!infos.isEmpty())
            m_service.service().answersAt(INFO, infos);
        m_service.service().answerAt(LIST, listStatus, listStatus == 200 ? listAnswer(ids, "6") : QByteArray());
        QSignalSpy finished(m_platform, covers ? SIGNAL(signal_downloadPackageCoverFinish(QString, bool, QString))
                                               : SIGNAL(signal_downloadPackageFinish(QString, bool)));

        m_platform->getSelfEmojiPacket();

        const int atOnce = EmojiPlatform::kSyncDownloadsAtOnce;
        // A new packet's detail comes first, one request after the other.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.service().service().heldCount(), atOnce, TestWait::bound(15000));
        ServiceDouble::settle(2);
        QCOMPARE(m_service.requestedPictures().size(), atOnce);
        QCOMPARE(finished.size(), 0);
        QMap<QString, bool> expected;
        for (const QString& id : ids)
            expected.insert(id, true);
        if (!covers) {
            // Aborted while it waits: it reports at once, as a running one does, and is never asked for.
            const QStringList running = m_service.requestedPictures();
            const auto waiting = std::find_if(ids.cbegin(), ids.cend(), [&running](const QString& id) {
                return !running.contains(coverOnly(id).coverId);
            });
            QVERIFY(waiting != ids.cend());
            m_platform->abortDownloadEmojiPacket(*waiting);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first(), (QList<QVariant>{*waiting, false}));
            expected.insert(*waiting, false);
            coverIds.removeOne(coverOnly(*waiting).coverId);
        }

        m_service.releasePictures();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), ids.size(), TestWait::bound(5000));
        QCOMPARE(finishedOf(finished), expected);
        QStringList asked = m_service.requestedPictures();
        asked.sort();
        coverIds.sort();
        QCOMPARE(asked, coverIds);
    }

    // A sync that brings 200 packets of 500 emojis, and the merge of every emoji id that a
    // reconnect makes: every emoji row is written and read on the store's thread, none on the
    // GUI's, and the report is of summaries that count the emojis.
    void wholeListsStayOffTheGuiThread()
    {
        const int packets = OutsideBounds::kOwnEmojiPackets;
        const int emojis = OutsideBounds::kEmojisPerPacket;
        const QStringList ids = numbered(QStringLiteral("P"), packets);
        QList<ServiceDouble::Answer> infos;
        for (const QString& id : ids)
            infos << ServiceDouble::Answer(200, infoAnswer(packet(id, emojis)));
        m_service.service().answersAt(INFO, infos);
        m_service.service().answerAt(LIST, 200, listAnswer(ids, "6"));
        QSignalSpy self(m_platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket);
        const quint64 before = EmojiPlatformDatabaseInterface::guiThreadEmojiRows();

        m_platform->getSelfEmojiPacket();
        QTRY_COMPARE_WITH_TIMEOUT(self.size(), 1, TestWait::bound(120000));
        for (const QString& id : ids)
            m_platform->abortDownloadEmojiPacket(id);
        QCOMPARE(idsIn(self).size(), packets);
        int counted = 0;
        for (const EmojiPacketDetail& p : self.first().at(1).value<QList<EmojiPacketDetail>>()) {
            QVERIFY2(p.emojis.isEmpty(), qPrintable(p.packetId));
            counted += p.emojiCount;
        }
        QCOMPARE(counted, packets * emojis);

        CGlobalData context;
        CGlobalData* previous = CGlobalData::instance();
        CommonFun::setGlobalData(&context);
        const auto restore = qScopeGuard([previous] { CommonFun::setGlobalData(previous); });
        const QString last = ids.last() + QStringLiteral("e%1").arg(emojis - 1);
        m_platform->mergeEmojiDiagrams();
        QTRY_COMPARE_WITH_TIMEOUT(context.findEmoticon(last), ids.last(), TestWait::bound(60000));
        QCOMPARE(EmojiPlatformDatabaseInterface::guiThreadEmojiRows(), before);
    }

    // A stored packet's detail is read off the GUI thread, asks the service nothing and starts
    // no download.
    void storedDetailIsRead()
    {
        storePackets({stored(QStringLiteral("A"))}, QStringLiteral("5"), {QStringLiteral("A")});
        QSignalSpy detail(m_platform, &EmojiPlatformInterface::signal_PacketDetail);
        const quint64 rowsBefore = EmojiPlatformDatabaseInterface::guiThreadEmojiRows();
        m_platform->getPacketDetail(QStringLiteral("A"));
        QTRY_COMPARE_WITH_TIMEOUT(detail.size(), 1, TestWait::bound(10000));
        QCOMPARE(detail.first().at(1).value<EmojiPacketDetail>().emojis.size(), 1);
        QCOMPARE(EmojiPlatformDatabaseInterface::guiThreadEmojiRows(), rowsBefore);
        m_platform->requestPacketDetail(QString());
        ServiceDouble::settle();
        QVERIFY(m_service.service().service().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEmojiPlatform)
#include "tst_emojiplatform.moc"
