#pragma once

#include "constants/OutsideBounds.h"
#include "emoticon/EmojiPlatformInterface.h"
#include "records/EmojiPacketData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class EmojiPacketDownloader;
class QThread;
class EmojiPlatformDatabaseInterface;
class ViewDownloads;

// The emoji packet platform: keeps the user's added packets in step with the server and in
// the store, adds, removes and details packets, and hands downloads to the downloader.
class EmojiPlatform : public EmojiPlatformInterface
{
    Q_OBJECT

public:
    // The process-wide platform, created on the first call (GUI thread).
    static EmojiPlatformInterface* instance();

    // Downloads of a synchronisation (whole packets, or covers after a failed one) that run
    // at the same time; the others wait for a place.
    static constexpr int kSyncDownloadsAtOnce = OutsideBounds::kViewDownloadsAtOnce;

    // Opens the store of the signed-in user; the process uses instance().
    explicit EmojiPlatform(QObject* parent = nullptr);
    // Waits for what was handed to the store.
    ~EmojiPlatform() override;

    void getSelfEmojiPacket() override;
    void getAllEmojiPacket() override;
    void addEmojiPacket(const QString& id) override;
    void deleteEmojiPacket(const QString& id) override;
    void sortEmojiPackets(const QStringList& ids) override;
    void getPacketDetail(const QString& id) override;
    EmojiPacketDetail getSavedEmojiPacketDetail(const QString& id) override;
    QList<EmojiPacketDetail> getAddedEmojiPackets() override;
    void readSavedEmojiPacketDetail(const QString& id, QObject* context,
                                    std::function<void(EmojiPacketDetail)> done) override;
    void mergeEmojiDiagrams() override;
    void downloadEmojiPacket(const EmojiPacketDetail& packet) override;
    void requestPacketDetail(const QString& id) override;
    void abortDownloadEmojiPacket(const QString& id) override;

    // What a synchronisation answer changes, against the ids the store held.
    struct SyncPlan
    {
        QStringList remoteIds;  // the answer's ids in its order, repeats kept
        QStringList newIds;     // ids the store lacked, each once, in the answer's order
        QStringList droppedIds; // stored ids the answer lacks, each once, in stored order
        // Table lookups the plan took: linear in the ids it kept.
        qint64 work = 0;
    };
    // A plan made in turns of OutsideBounds::kOwnEmojiSyncStepsPerTurn, so that long lists never
    // hold the GUI for long; both lists are cut to OutsideBounds::kOwnEmojiPackets first (and
    // the cut logged). It holds the lists it was given (shared, not copied).
    class SyncPlanning
    {
    public:
        SyncPlanning(const QStringList& storedIds, const QList<EmojiPacketDetail>& remote);
        // Plans the next ids; true once the plan is whole.
        bool runTurn();
        const SyncPlan& plan() const { return m_plan; }

    private:
        enum Step { StoreStored, ReadListed, FindDropped, Done };
        enum : quint8 { Stored = 1, Listed = 2, Dropped = 4 };

        // Goes past the steps whose ids are all planned; true when none is left.
        bool passEndedSteps();
        // What the id is, from one table, not list searches: an id costs a lookup or two,
        // however long the lists.
        quint8& what(const QString& id);

        const QStringList m_storedIds;
        const QList<EmojiPacketDetail> m_remote;
        const int m_storedCount;
        const int m_answerCount;
        bool m_cutToLog = false;
        Step m_step = StoreStored;
        int m_at = 0;
        // The table holds the lists' own ids in one block made at the start: no allocation
        // per id, so a plan leaves no trail of small blocks for the allocator to sort out.
        struct Slot
        {
            const QString* id = nullptr;
            quint8 what = 0;
        };
        QVector<Slot> m_slots;
        SyncPlan m_plan;
    };
    // The whole plan at once.
    static SyncPlan planSync(const QStringList& storedIds, const QList<EmojiPacketDetail>& remote);
    // The packets at the positions of their ids; outside is set when one has no position.
    static QList<EmojiPacketDetail> placeInStoredOrder(const QList<EmojiPacketDetail>& packets,
                                                       const QStringList& ids, bool* outside);

private slots:
    void mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket, QString version);
    void slot_DownloadPackageFinish(QString strPackageID, bool bResult);

private:
    // The next turn of the running synchronisation's plan, then what the plan changes.
    void requestSyncList();
    void mergeWithAdded(int iCode, const QList<EmojiPacketDetail>& listEmojiPacket, const QString& version,
                        const QList<EmojiPacketDetail>& added);
    void planTurn(int generation);
    void applySyncPlan(const SyncPlan& plan);
    // The running sync's mark: its ids less the missed ones, its version if none was missed.
    // The sync is over; written runs once the mark is on disk.
    void writeSyncMark(std::function<void()> written);
    // Runs work on the store's thread, behind what was handed to it before; done gets its
    // result on this object's thread.
    template <typename Work, typename Done>
    void inStore(Work work, Done done);
    void inStore(std::function<void(EmojiPlatformDatabaseInterface&)> work);
    // The ids of the held packets: in the mark's order, then those it lacks. A marked id
    // without its packet is not held.
    static QStringList heldIds(const QStringList& markIds, const QList<EmojiPacketDetail>& held);
    // The failed synchronisation's report: the stored packets in stored order.
    void reportLocalPackets();
    // Fetches the next pending new packet's detail, or ends the synchronisation.
    void requestNewPacketDetails();
    void finishNewPacketDetails();
    static QList<EmojiPacketDetail> withoutEmptyIds(QList<EmojiPacketDetail> packets);
    static void deletePictureFiles(const QString& folder, const QList<EmojiDetail>& emojis);
    // The packets as the views get them: without their emojis.
    static QList<EmojiPacketDetail> summaries(QList<EmojiPacketDetail> packets);
    // A synchronisation's downloads wait in m_syncDownloads; one the user asks for starts now.
    void queuePacketDownload(const EmojiPacketDetail& packet);
    void queueCoverDownload(const EmojiPacketDetail& packet);
    void downloadNow(const EmojiPacketDetail& packet);
    void dropQueuedDownloads(const QString& id);

    EmojiPlatformDatabaseInterface* m_pStore = nullptr;
    // The store of the sync's lists, used only on m_storeThread by m_storeWorker's calls.
    std::unique_ptr<EmojiPlatformDatabaseInterface> m_syncStore;
    QThread* m_storeThread = nullptr;
    QObject* m_storeWorker = nullptr;
    EmojiPacketDownloader* m_pDownloader = nullptr;
    EmojiPacketVersionInfo m_versionInfo;
    // Summaries; the downloads hold the emojis they need.
    QList<EmojiPacketDetail> m_addedPackets;
    // One synchronisation at a time, from its request to its last step.
    bool m_bSyncBusy = false;
    // Counts the synchronisations started: a plan's turn of an earlier one does nothing.
    int m_syncGeneration = 0;
    std::unique_ptr<SyncPlanning> m_planning;
    QString m_planVersion;
    QStringList m_pendingIds;
    QStringList m_syncIds;
    // New packets of the running sync that could not be stored.
    QStringList m_missedIds;
    QList<EmojiPacketDetail> m_fetchedPackets;
    // Packets or covers of synchronisations, kSyncDownloadsAtOnce at a time. A child of the
    // platform: with it, what waits is forgotten and what runs ends without a report.
    ViewDownloads* m_syncDownloads = nullptr;
};
