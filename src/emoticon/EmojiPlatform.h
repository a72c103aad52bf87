#pragma once

#include "emoticon/EmojiPlatformInterface.h"
#include "records/EmojiPacketData.h"

#include <QList>
#include <QString>
#include <QStringList>

class EmojiPacketDownloader;
class EmojiPlatformDatabaseInterface;

// The emoji packet platform: keeps the user's added packets in step with the server and in
// the store, adds, removes and details packets, and hands downloads to the downloader.
class EmojiPlatform : public EmojiPlatformInterface
{
    Q_OBJECT

public:
    // The process-wide platform, created on the first call (GUI thread).
    static EmojiPlatformInterface* instance();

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

private slots:
    void mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket, QString version);
    void slot_DownloadPackageFinish(QString strPackageID, bool bResult);

private:
    // The failed synchronisation's report: the stored packets in stored order.
    void reportLocalPackets();
    // Fetches the next pending new packet's detail, or ends the synchronisation.
    void requestNewPacketDetails();
    void finishNewPacketDetails();
    // The packets at the positions of their ids; outside is set when one has no position.
    static QList<EmojiPacketDetail> placeInStoredOrder(const QList<EmojiPacketDetail>& packets,
                                                       const QStringList& ids, bool* outside);
    static QList<EmojiPacketDetail> withoutEmptyIds(QList<EmojiPacketDetail> packets);
    void deletePictureFiles(const EmojiPacketDetail& packet);

    EmojiPlatformDatabaseInterface* m_pStore = nullptr;
    EmojiPacketDownloader* m_pDownloader = nullptr;
    EmojiPacketVersionInfo m_versionInfo;
    QList<EmojiPacketDetail> m_addedPackets;
    // One synchronisation at a time, from its request to its last step.
    bool m_bSyncBusy = false;
    QStringList m_pendingIds;
    QList<EmojiPacketDetail> m_fetchedPackets;
};
