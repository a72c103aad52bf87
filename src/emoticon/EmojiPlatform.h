#pragma once

#include "constants/OutsideBounds.h"
#include "emoticon/EmojiPlatformInterface.h"
#include "records/EmojiPacketData.h"

#include <QList>
#include <QString>
#include <QStringList>

class EmojiPacketDownloader;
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

    void getSelfEmojiPacket() override;
    void getAllEmojiPacket() override;
    void addEmojiPacket(const QString& id) override;
    void deleteEmojiPacket(const QString& id) override;
    void sortEmojiPackets(const QStringList& ids) override;
    void getPacketDetail(const QString& id) override;
    EmojiPacketDetail getSavedEmojiPacketDetail(const QString& id) override;
    QList<EmojiPacketDetail> getAddedEmojiPackets() override;
    void downloadEmojiPacket(const EmojiPacketDetail& packet) override;
    void requestPacketDetail(const QString& id) override;
    void abortDownloadEmojiPacket(const QString& id) override;

    // What a synchronisation answer changes, against the ids the store held.
    struct SyncPlan
    {
        QStringList remoteIds;  // the answer's ids in its order, repeats kept
        QStringList newIds;     // ids the store lacked, each once, in the answer's order
        QStringList droppedIds; // stored ids the answer lacks, each once, in stored order
        // Hash inserts and lookups the plan took: linear in the ids it kept.
        qint64 work = 0;
    };
    // Both lists are cut to OutsideBounds::kOwnEmojiPackets first (and the cut logged).
    static SyncPlan planSync(const QStringList& storedIds, const QList<EmojiPacketDetail>& remote);
    // The packets at the positions of their ids; outside is set when one has no position.
    static QList<EmojiPacketDetail> placeInStoredOrder(const QList<EmojiPacketDetail>& packets,
                                                       const QStringList& ids, bool* outside);

private slots:
    void mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket, QString version);
    void slot_DownloadPackageFinish(QString strPackageID, bool bResult);

private:
    // The failed synchronisation's report: the stored packets in stored order.
    void reportLocalPackets();
    // Fetches the next pending new packet's detail, or ends the synchronisation.
    void requestNewPacketDetails();
    void finishNewPacketDetails();
    static QList<EmojiPacketDetail> withoutEmptyIds(QList<EmojiPacketDetail> packets);
    void deletePictureFiles(const EmojiPacketDetail& packet);
    // A synchronisation's downloads wait in m_syncDownloads; one the user asks for starts now.
    void queuePacketDownload(const EmojiPacketDetail& packet);
    void queueCoverDownload(const EmojiPacketDetail& packet);
    void downloadNow(const EmojiPacketDetail& packet);
    void dropQueuedDownloads(const QString& id);

    EmojiPlatformDatabaseInterface* m_pStore = nullptr;
    EmojiPacketDownloader* m_pDownloader = nullptr;
    EmojiPacketVersionInfo m_versionInfo;
    QList<EmojiPacketDetail> m_addedPackets;
    // One synchronisation at a time, from its request to its last step.
    bool m_bSyncBusy = false;
    QStringList m_pendingIds;
    QList<EmojiPacketDetail> m_fetchedPackets;
    // Packets or covers of synchronisations, kSyncDownloadsAtOnce at a time. A child of the
    // platform: with it, what waits is forgotten and what runs ends without a report.
    ViewDownloads* m_syncDownloads = nullptr;
};
