#include "emoticon/EmojiPlatform.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "emoticon/EmojiPacketDownloader.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"
#include "http/HttpAddEmojiPacket.h"
#include "http/HttpGetEmojiPacketInfo.h"
#include "http/HttpGetEmojiPacketList.h"
#include "http/HttpRemoveEmojiPacket.h"

#include <QFile>
#include <QMetaType>

#include <algorithm>

namespace {

const QString DATA_NOT_FOUND = QStringLiteral("data not found");
// The code a synchronisation stands for when the login expired before the answer.
constexpr int CODE_LOGIN_EXPIRED = 480;

// A request of the platform: a child of it, released once it has answered. An expired
// login answers with signal_UserOverdue alone, which releases it too.
template <typename Request>
Request* newRequest(QObject* platform)
{
    auto* request = new Request(platform);
    QObject::connect(request, &CHttpRequest::signal_UserOverdue, request, &QObject::deleteLater);
    return request;
}

} // namespace

EmojiPlatformInterface* EmojiPlatform::instance()
{
    static EmojiPlatform* platform = new EmojiPlatform;
    return platform;
}

EmojiPlatform::EmojiPlatform(QObject* parent)
    : EmojiPlatformInterface(parent)
{
    qRegisterMetaType<EmojiPacketDetail>("EmojiPacketDetail");
    qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
    m_pStore = new EmojiPlatformDatabaseInterface(this);
    m_pStore->initialDatabase();
    m_pDownloader = EmojiPacketDownloader::instance();
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageProgress, this,
            &EmojiPlatform::signal_downloadPackageProgress);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageCoverFinish, this,
            &EmojiPlatform::signal_downloadPackageCoverFinish);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageBackgroundFinish, this,
            &EmojiPlatform::signal_downloadPackageBackgroundFinish);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageDiagramFinish, this,
            &EmojiPlatform::signal_downloadPackageDiagramFinish);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageThumbnailsFinish, this,
            &EmojiPlatform::signal_downloadPackageThumbnailsFinish);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadSinglePackagePictureFinish, this,
            &EmojiPlatform::signal_downloadSinglePackagePictureFinish);
    connect(m_pDownloader, &EmojiPacketDownloader::signal_downloadPackageFinish, this,
            &EmojiPlatform::slot_DownloadPackageFinish);
}

void EmojiPlatform::getSelfEmojiPacket()
{
    if (m_bSyncBusy) {
        IMLOG_INFO << "You are getting emoji packet, try later again." << "\n";
        return;
    }
    m_bSyncBusy = true;
    m_versionInfo = m_pStore->getEmojiPacketVersionInfo();
    auto* request = newRequest<HttpGetEmojiPacketList>(this);
    connect(request, &HttpGetEmojiPacketList::signal_OnRequestFinish, this,
            [this, request](int iCode, QList<EmojiPacketDetail> packets, QString version) {
                request->deleteLater();
                mergeEmojiPacketWithRemote(iCode, packets, version);
            });
    connect(request, &CHttpRequest::signal_UserOverdue, this,
            [this] { mergeEmojiPacketWithRemote(CODE_LOGIN_EXPIRED, {}, QString()); });
    const int sent = request->getEmojiPacketList(HttpGetEmojiPacketList::TYPE_OWN, m_versionInfo.version);
    if (sent == 0)
        return;
    // Refused for an empty version: no answer will come. The stored mark asks for the
    // whole list next time, so the refusal does not repeat for ever.
    request->deleteLater();
    EmojiPacketVersionInfo wholeList = m_versionInfo;
    wholeList.version = EmojiPacketVersionInfo().version;
    m_pStore->updateEmojiPacketsVersion(wholeList);
    mergeEmojiPacketWithRemote(sent, {}, QString());
}

void EmojiPlatform::mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket, QString version)
{
    m_addedPackets = m_pStore->getAddedEmojiPackets();
    for (const EmojiPacketDetail& packet : qAsConst(m_addedPackets))
        if (packet.downloadStatus == 0)
            m_pDownloader->downloadEmotionPacket(packet, true);

    if (iCode != 0) {
        IMLOG_ERROR << "HttpGetEmojiPacketList return error: " << iCode << " return local added list." << "\n";
        reportLocalPackets();
        return;
    }

    const QStringList oldIds = m_versionInfo.packetIds;
    QStringList remoteIds;
    QStringList newIds;
    for (const EmojiPacketDetail& packet : qAsConst(listEmojiPacket)) {
        if (packet.packetId.isEmpty())
            continue;
        remoteIds << packet.packetId;
        if (!oldIds.contains(packet.packetId) && !newIds.contains(packet.packetId))
            newIds << packet.packetId;
    }
    m_versionInfo.version = version;
    m_versionInfo.packetIds = remoteIds;
    m_pStore->updateEmojiPacketsVersion(m_versionInfo);

    QStringList dropped;
    for (const QString& id : oldIds) {
        if (remoteIds.contains(id) || dropped.contains(id))
            continue;
        deletePictureFiles(m_pStore->getSavedEmojiPacketDetail(id));
        dropped << id;
    }
    if (!dropped.isEmpty()) {
        m_pStore->delEmojiPackets(dropped);
        // Emoji rows of a dropped packet would only wait for a packet that is gone.
        for (const QString& id : qAsConst(dropped))
            m_pStore->delEmojis(id);
    }

    if (newIds.isEmpty()) {
        m_bSyncBusy = false;
        return;
    }
    m_pendingIds = newIds;
    m_fetchedPackets.clear();
    requestNewPacketDetails();
}

void EmojiPlatform::reportLocalPackets()
{
    m_bSyncBusy = false;
    bool outside = false;
    const QList<EmojiPacketDetail> placed = placeInStoredOrder(m_addedPackets, m_versionInfo.packetIds, &outside);
    if (outside)
        m_pStore->updateEmojiPacketsVersion(EmojiPacketVersionInfo());
    emit signal_GetSelfEmojiPacket(0, withoutEmptyIds(placed));
    m_pDownloader->downloadEmotionPacketCover(m_addedPackets);
}

void EmojiPlatform::requestNewPacketDetails()
{
    if (m_pendingIds.isEmpty()) {
        finishNewPacketDetails();
        return;
    }
    const QString id = m_pendingIds.takeFirst();
    auto* request = newRequest<HttpGetEmojiPacketInfo>(this);
    connect(request, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, request](int iCode, EmojiPacketDetail info) {
                request->deleteLater();
                if (iCode == 0 && !info.packetId.isEmpty())
                    m_fetchedPackets << info;
                requestNewPacketDetails();
            });
    connect(request, &CHttpRequest::signal_UserOverdue, this, [this] { requestNewPacketDetails(); });
    request->getEmojiPacketInfo(id);
}

void EmojiPlatform::finishNewPacketDetails()
{
    QList<EmojiPacketDetail> fetched;
    fetched.swap(m_fetchedPackets);
    for (EmojiPacketDetail& packet : fetched)
        packet.status = 1;
    m_pStore->addEmojiPackets(fetched);
    m_addedPackets = fetched + m_addedPackets;
    bool outside = false;
    const QList<EmojiPacketDetail> placed =
        withoutEmptyIds(placeInStoredOrder(m_addedPackets, m_versionInfo.packetIds, &outside));
    m_bSyncBusy = false;
    emit signal_GetSelfEmojiPacket(0, placed);
    m_pDownloader->downloadEmotionPacket(placed);
}

QList<EmojiPacketDetail> EmojiPlatform::placeInStoredOrder(const QList<EmojiPacketDetail>& packets,
                                                           const QStringList& ids, bool* outside)
{
    QList<EmojiPacketDetail> placed;
    for (int i = 0, count = qMax(ids.size(), packets.size()); i < count; ++i)
        placed << EmojiPacketDetail();
    *outside = false;
    for (const EmojiPacketDetail& packet : packets) {
        const int position = ids.indexOf(packet.packetId);
        if (position < 0)
            *outside = true;
        else
            placed[position] = packet;
    }
    return placed;
}

QList<EmojiPacketDetail> EmojiPlatform::withoutEmptyIds(QList<EmojiPacketDetail> packets)
{
    packets.erase(std::remove_if(packets.begin(), packets.end(),
                                 [](const EmojiPacketDetail& packet) { return packet.packetId.isEmpty(); }),
                  packets.end());
    return packets;
}

void EmojiPlatform::getAllEmojiPacket()
{
    auto* request = newRequest<HttpGetEmojiPacketList>(this);
    connect(request, &HttpGetEmojiPacketList::signal_OnRequestFinish, this,
            [this, request](int iCode, QList<EmojiPacketDetail> packets, QString) {
                request->deleteLater();
                const EmojiPacketVersionInfo stored = m_pStore->getEmojiPacketVersionInfo();
                for (EmojiPacketDetail& packet : packets) {
                    if (packet.packetId.isEmpty() || !stored.packetIds.contains(packet.packetId))
                        continue;
                    packet.status = 1;
                    packet.downloadStatus = m_pStore->getSavedEmojiPacketDetail(packet.packetId).downloadStatus;
                }
                packets = withoutEmptyIds(packets);
                emit signal_GetAllEmojiPacket(iCode, packets);
                m_pDownloader->downloadEmotionPacketCover(packets);
            });
    request->getEmojiPacketList(HttpGetEmojiPacketList::TYPE_ALL, QString());
}

void EmojiPlatform::addEmojiPacket(const QString& id)
{
    if (id.isEmpty()) {
        IMLOG_ERROR << "addEmojiPacket return because id is null." << "\n";
        return;
    }
    auto* request = newRequest<HttpAddEmojiPacket>(this);
    connect(request, &HttpAddEmojiPacket::signal_OnRequestFinish, this,
            [this, request](int iCode, QString version, EmojiPacketDetail packet) {
                request->deleteLater();
                // An answer without a packet added nothing that could be stored.
                if (iCode == 0 && packet.packetId.isEmpty())
                    iCode = HttpEmojiPacketRequest::CODE_NO_ANSWER;
                if (iCode != 0) {
                    emit signal_AddEmojiPacket(iCode, EmojiPacketDetail());
                    return;
                }
                const bool listed = m_versionInfo.packetIds.contains(packet.packetId);
                if (m_versionInfo.version.isEmpty() || m_versionInfo.version != version || !listed) {
                    m_versionInfo.version = version;
                    if (!listed)
                        m_versionInfo.packetIds.prepend(packet.packetId);
                    m_pStore->updateEmojiPacketsVersion(m_versionInfo);
                }
                packet.status = 1;
                m_pStore->addEmojiPacket(packet);
                emit signal_AddEmojiPacket(0, packet);
                m_pDownloader->downloadEmotionPacket(packet, true);
            });
    request->addEmojiPacket(id);
}

void EmojiPlatform::deleteEmojiPacket(const QString& id)
{
    auto* request = newRequest<HttpRemoveEmojiPacket>(this);
    connect(request, &HttpRemoveEmojiPacket::signal_OnRequestFinish, this,
            [this, request, id](int iCode, QString text) {
                request->deleteLater();
                const bool notFound = iCode != 0 && text == DATA_NOT_FOUND;
                if (iCode != 0 && !notFound) {
                    IMLOG_ERROR << "deleteEmojiPacket failed." << "\n";
                    emit signal_DeleteEmojiPacket(iCode, id);
                    return;
                }
                if (notFound)
                    IMLOG_ERROR << "packet: [" << id << "] not found in server!" << "\n";
                else
                    m_versionInfo.version = text;
                m_versionInfo.packetIds.removeAll(id);
                m_pStore->updateEmojiPacketsVersion(m_versionInfo);
                deletePictureFiles(m_pStore->getSavedEmojiPacketDetail(id));
                m_pStore->delEmojiPacket(id);
                m_pStore->delEmojis(id);
                emit signal_DeleteEmojiPacket(0, id);
            });
    request->removeEmojiPacket(id);
}

void EmojiPlatform::deletePictureFiles(const EmojiPacketDetail& packet)
{
    if (packet.packetId.isEmpty())
        return;
    const QString folder = CommonFun::getDesignEmotionDir(packet.packetId);
    if (folder.isEmpty())
        return;
    for (const EmojiDetail& emoji : packet.emojis) {
        const QString path = CommonFun::safeChildPath(folder, emoji.emojiName);
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

void EmojiPlatform::sortEmojiPackets(const QStringList&)
{
}

void EmojiPlatform::getPacketDetail(const QString& id)
{
    const EmojiPacketDetail saved = m_pStore->getSavedEmojiPacketDetail(id);
    if (!saved.packetId.isEmpty()) {
        emit signal_PacketDetail(0, saved);
        return;
    }
    auto* request = newRequest<HttpGetEmojiPacketInfo>(this);
    connect(request, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, request](int iCode, EmojiPacketDetail packet) {
                request->deleteLater();
                emit signal_PacketDetail(iCode, packet);
                m_pDownloader->downloadEmotionPacketBackground(packet);
                m_pDownloader->downloadEmotionPacketThumbnails(packet);
                m_pDownloader->downloadEmotionPacketDiagram(packet);
                for (const EmojiDetail& emoji : qAsConst(packet.emojis))
                    m_pDownloader->downloadEmotionPicture(emoji);
            });
    request->getEmojiPacketInfo(id);
}

EmojiPacketDetail EmojiPlatform::getSavedEmojiPacketDetail(const QString& id)
{
    return m_pStore->getSavedEmojiPacketDetail(id);
}

QList<EmojiPacketDetail> EmojiPlatform::getAddedEmojiPackets()
{
    return m_pStore->getAddedEmojiPackets();
}

void EmojiPlatform::downloadEmojiPacket(const EmojiPacketDetail& packet)
{
    if (!packet.packetId.isEmpty())
        m_pDownloader->downloadEmotionPacket(packet, true);
}

void EmojiPlatform::requestPacketDetail(const QString& id)
{
    if (id.isEmpty()) {
        IMLOG_ERROR << "packetId cannot be null" << "\n";
        return;
    }
    const EmojiPacketDetail saved = m_pStore->getSavedEmojiPacketDetail(id);
    if (!saved.packetId.isEmpty()) {
        m_pDownloader->downloadEmotionPacket(saved, true);
        return;
    }
    auto* request = newRequest<HttpGetEmojiPacketInfo>(this);
    connect(request, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, request](int, EmojiPacketDetail packet) {
                request->deleteLater();
                m_pDownloader->downloadEmotionPacket(packet, true);
            });
    request->getEmojiPacketInfo(id);
}

void EmojiPlatform::abortDownloadEmojiPacket(const QString& id)
{
    m_pDownloader->abortDownloadEmotionPackage(id);
}

void EmojiPlatform::slot_DownloadPackageFinish(QString strPackageID, bool bResult)
{
    m_pStore->updateDownloadStatus(strPackageID, bResult ? 1 : 2);
    emit signal_downloadPackageFinish(strPackageID, bResult);
}
