#include "emoticon/EmojiPlatform.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/OutsideBounds.h"
#include "emoticon/EmojiPacketDownloader.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"
#include "http/HttpAddEmojiPacket.h"
#include "http/HttpGetEmojiPacketInfo.h"
#include "http/HttpGetEmojiPacketList.h"
#include "http/HttpRemoveEmojiPacket.h"
#include "http/ViewDownloads.h"

#include <QFile>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QThread>
#include <QSet>
#include <QTimer>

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

// The synchronisation's key of a packet's cover job; packet ids are plain names, so a cover
// key never equals a packet's.
QString coverKey(const QString& id)
{
    return QStringLiteral("cover/") + id;
}

// How many entries of an outside list of size are kept: at most bound; a cut is logged, once.
int keptCount(int size, int bound, const char* what)
{
    if (size <= bound)
        return size;
    IMLOG_WARN << what << ": " << size << " listed, the first " << bound << " kept." << "\n";
    return bound;
}

// The front of an outside list, at most bound entries.
template <typename List>
List keptFront(const List& list, int bound, const char* what)
{
    return list.mid(0, keptCount(list.size(), bound, what));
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
    // The sync's reads and writes of whole lists run on a thread of their own, in order.
    m_storeThread = new QThread;
    m_storeThread->setObjectName(QStringLiteral("emoji store"));
    m_storeWorker = new QObject;
    m_storeWorker->moveToThread(m_storeThread);
    m_syncStore = std::make_unique<EmojiPlatformDatabaseInterface>();
    m_storeThread->start();
    m_pDownloader = EmojiPacketDownloader::instance();
    m_syncDownloads = new ViewDownloads(kSyncDownloadsAtOnce, this);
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

EmojiPlatform::~EmojiPlatform()
{
    // What was handed to the store is written first: a quit keeps every packet fetched.
    EmojiPlatformDatabaseInterface* store = m_syncStore.get();
    QMetaObject::invokeMethod(m_storeWorker, [store] { store->closeDatabase(); }, Qt::BlockingQueuedConnection);
    m_storeThread->quit();
    m_storeThread->wait();
    delete m_storeWorker;
    delete m_storeThread;
}

template <typename Work, typename Done>
void EmojiPlatform::inStore(Work work, Done done)
{
    EmojiPlatformDatabaseInterface* store = m_syncStore.get();
    // The answer is posted to the platform, which waits for the store's thread when it goes:
    // nothing is posted to it once it is gone.
    QMetaObject::invokeMethod(
        m_storeWorker,
        [this, store, work, done] {
            auto result = work(*store);
            QMetaObject::invokeMethod(this, [done, result] { done(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void EmojiPlatform::inStore(std::function<void(EmojiPlatformDatabaseInterface&)> work)
{
    EmojiPlatformDatabaseInterface* store = m_syncStore.get();
    QMetaObject::invokeMethod(m_storeWorker, [store, work] { work(*store); }, Qt::QueuedConnection);
}

void EmojiPlatform::readSavedEmojiPacketDetail(const QString& id, QObject* context,
                                               std::function<void(EmojiPacketDetail)> done)
{
    QPointer<QObject> receiver(context);
    inStore([id](EmojiPlatformDatabaseInterface& store) { return store.getSavedEmojiPacketDetail(id); },
            [receiver, done](const EmojiPacketDetail& packet) {
                if (receiver)
                    done(packet);
            });
}

void EmojiPlatform::mergeEmojiDiagrams()
{
    // The map is merged, and the lists it replaces freed, on the store's thread: the
    // context's map is locked for any thread.
    inStore([](EmojiPlatformDatabaseInterface& store) {
        const QMap<QString, QStringList> diagrams = store.addedEmojiIds();
        CGlobalData* context = CGlobalData::instance();
        if (context && !diagrams.isEmpty())
            context->mergeEmoticonDiagramMap(diagrams);
    });
}

void EmojiPlatform::getSelfEmojiPacket()
{
    if (m_bSyncBusy) {
        IMLOG_INFO << "You are getting emoji packet, try later again." << "\n";
        return;
    }
    m_bSyncBusy = true;
    ++m_syncGeneration;
    m_planning.reset();
    // Read behind every write an earlier sync handed to the store.
    inStore([](EmojiPlatformDatabaseInterface& store) { return store.getEmojiPacketVersionInfo(); },
            [this](const EmojiPacketVersionInfo& mark) {
                m_versionInfo = mark;
                m_versionInfo.packetIds =
                    keptFront(m_versionInfo.packetIds, OutsideBounds::kOwnEmojiPackets, "stored emoji packet ids");
                requestSyncList();
            });
}

void EmojiPlatform::requestSyncList()
{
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
    inStore([wholeList](EmojiPlatformDatabaseInterface& store) { store.updateEmojiPacketsVersion(wholeList); });
    mergeEmojiPacketWithRemote(sent, {}, QString());
}

void EmojiPlatform::mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket, QString version)
{
    const int generation = m_syncGeneration;
    inStore([](EmojiPlatformDatabaseInterface& store) { return store.addedPacketSummaries(); },
            [this, generation, iCode, listEmojiPacket, version](const QList<EmojiPacketDetail>& added) {
                if (generation == m_syncGeneration)
                    mergeWithAdded(iCode, listEmojiPacket, version, added);
            });
}

void EmojiPlatform::mergeWithAdded(int iCode, const QList<EmojiPacketDetail>& listEmojiPacket, const QString& version,
                                   const QList<EmojiPacketDetail>& added)
{
    for (const EmojiPacketDetail& packet : added)
        if (packet.downloadStatus == 0)
            queuePacketDownload(packet);
    m_addedPackets = summaries(added);

    if (iCode != 0) {
        IMLOG_ERROR << "HttpGetEmojiPacketList return error: " << iCode << " return local added list." << "\n";
        reportLocalPackets();
        return;
    }

    m_planning = std::make_unique<SyncPlanning>(heldIds(m_versionInfo.packetIds, m_addedPackets), listEmojiPacket);
    m_planVersion = version;
    planTurn(m_syncGeneration);
}

void EmojiPlatform::planTurn(int generation)
{
    if (generation != m_syncGeneration || !m_planning)
        return;
    if (!m_planning->runTurn()) {
        // The platform's timer: with the platform, the rest of the plan goes too.
        QTimer::singleShot(0, this, [this, generation] { planTurn(generation); });
        return;
    }
    const SyncPlan plan = m_planning->plan();
    m_planning.reset();
    applySyncPlan(plan);
}

void EmojiPlatform::applySyncPlan(const SyncPlan& plan)
{
    // The mark is written last, once the packets it names are stored: a sync cut before
    // that leaves the old mark, and the next one asks again.
    m_syncIds = plan.remoteIds;
    m_missedIds.clear();
    if (!plan.droppedIds.isEmpty()) {
        QHash<QString, QString> folders;
        for (const QString& id : plan.droppedIds) {
            dropQueuedDownloads(id);
            folders.insert(id, CommonFun::getDesignEmotionDir(id));
        }
        const QStringList ids = plan.droppedIds;
        inStore([ids, folders](EmojiPlatformDatabaseInterface& store) {
            // The names of the pictures are read here, with the rows, not by the GUI.
            for (const QString& id : ids)
                deletePictureFiles(folders.value(id), store.getEmojisByPacketId(id));
            store.delEmojiPackets(ids);
            // Emoji rows of a dropped packet would only wait for a packet that is gone.
            for (const QString& id : ids)
                store.delEmojis(id);
        });
    }

    if (plan.newIds.isEmpty()) {
        writeSyncMark(nullptr);
        return;
    }
    m_pendingIds = plan.newIds;
    m_fetchedPackets.clear();
    requestNewPacketDetails();
}

void EmojiPlatform::writeSyncMark(std::function<void()> written)
{
    // Every id the mark names has its packet stored; the new version only when none was missed.
    const QSet<QString> missed(m_missedIds.cbegin(), m_missedIds.cend());
    EmojiPacketVersionInfo mark;
    mark.version = missed.isEmpty() ? m_planVersion : m_versionInfo.version;
    for (const QString& id : qAsConst(m_syncIds))
        if (!missed.contains(id))
            mark.packetIds << id;
    m_versionInfo = mark;
    // Behind the packets in the store's queue; the next sync reads it behind this write.
    m_bSyncBusy = false;
    inStore(
        [mark](EmojiPlatformDatabaseInterface& store) {
            store.updateEmojiPacketsVersion(mark);
            return true;
        },
        [written](bool) {
            if (written)
                written();
        });
}

QStringList EmojiPlatform::heldIds(const QStringList& markIds, const QList<EmojiPacketDetail>& held)
{
    QSet<QString> stored;
    stored.reserve(held.size());
    for (const EmojiPacketDetail& packet : held)
        stored.insert(packet.packetId);
    QStringList ids;
    ids.reserve(held.size());
    for (const QString& id : markIds)
        if (stored.remove(id))
            ids << id;
    // Packets a cut sync stored before it could write the mark.
    for (const EmojiPacketDetail& packet : held)
        if (stored.remove(packet.packetId))
            ids << packet.packetId;
    return ids;
}

void EmojiPlatform::reportLocalPackets()
{
    m_bSyncBusy = false;
    bool outside = false;
    const QList<EmojiPacketDetail> placed = placeInStoredOrder(m_addedPackets, m_versionInfo.packetIds, &outside);
    const auto report = [this, placed] {
        emit signal_GetSelfEmojiPacket(0, withoutEmptyIds(placed));
        for (const EmojiPacketDetail& packet : qAsConst(m_addedPackets))
            queueCoverDownload(packet);
    };
    if (!outside) {
        report();
        return;
    }
    inStore(
        [](EmojiPlatformDatabaseInterface& store) {
            store.updateEmojiPacketsVersion(EmojiPacketVersionInfo());
            return true;
        },
        [report](bool) { report(); });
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
            [this, request, id](int iCode, EmojiPacketDetail info) {
                request->deleteLater();
                info.status = 1;
                if (iCode != 0 || info.packetId.isEmpty()) {
                    m_missedIds << id;
                    requestNewPacketDetails();
                    return;
                }
                // Stored as it arrives: a quit or a kill later keeps what came so far.
                info.emojiCount = info.emojis.size();
                inStore([info](EmojiPlatformDatabaseInterface& store) { return store.addEmojiPacket(info); },
                        [this, info, id](bool stored) {
                            if (stored)
                                m_fetchedPackets << info;
                            else
                                m_missedIds << id;
                            requestNewPacketDetails();
                        });
            });
    connect(request, &CHttpRequest::signal_UserOverdue, this, [this, id] {
        m_missedIds << id;
        requestNewPacketDetails();
    });
    request->getEmojiPacketInfo(id);
}

void EmojiPlatform::finishNewPacketDetails()
{
    QList<EmojiPacketDetail> fetched;
    fetched.swap(m_fetchedPackets);
    m_addedPackets = summaries(fetched) + m_addedPackets;
    // Every packet is downloaded again, for the files it lacks: the emojis that needs are read
    // off the GUI thread, and each download holds only its own packet's. The report comes
    // with the downloads queued.
    writeSyncMark([this] {
        inStore([](EmojiPlatformDatabaseInterface& store) { return store.getAddedEmojiPackets(); },
                [this](const QList<EmojiPacketDetail>& added) {
                    bool outside = false;
                    emit signal_GetSelfEmojiPacket(
                        0, withoutEmptyIds(placeInStoredOrder(m_addedPackets, m_versionInfo.packetIds, &outside)));
                    for (const EmojiPacketDetail& packet :
                         withoutEmptyIds(placeInStoredOrder(added, m_versionInfo.packetIds, &outside)))
                        queuePacketDownload(packet);
                });
    });
}

void EmojiPlatform::queuePacketDownload(const EmojiPacketDetail& packet)
{
    // A packet already waiting or running is not asked for twice.
    if (!packet.packetId.isEmpty())
        m_syncDownloads->add(packet.packetId,
                             [this, packet] { return m_pDownloader->downloadEmotionPacket(packet, true); });
}

void EmojiPlatform::queueCoverDownload(const EmojiPacketDetail& packet)
{
    if (!packet.packetId.isEmpty())
        m_syncDownloads->add(coverKey(packet.packetId),
                             [this, packet] { return m_pDownloader->downloadEmotionPacketCover(packet); });
}

void EmojiPlatform::downloadNow(const EmojiPacketDetail& packet)
{
    const QString& id = packet.packetId;
    if (id.isEmpty())
        return;
    // The running one reports to the same signal; a waiting one would only fetch again.
    if (m_syncDownloads->isRunning(id))
        return;
    m_syncDownloads->drop(id);
    m_pDownloader->downloadEmotionPacket(packet, true);
}

void EmojiPlatform::dropQueuedDownloads(const QString& id)
{
    m_syncDownloads->drop(id);
    m_syncDownloads->drop(coverKey(id));
}

EmojiPlatform::SyncPlanning::SyncPlanning(const QStringList& storedIds, const QList<EmojiPacketDetail>& remote)
    : m_storedIds(storedIds)
    , m_remote(remote)
    , m_storedCount(qMin(storedIds.size(), OutsideBounds::kOwnEmojiPackets))
    , m_answerCount(qMin(remote.size(), OutsideBounds::kOwnEmojiPackets))
    , m_cutToLog(m_storedCount < storedIds.size() || m_answerCount < remote.size())
{
    // At most half full: a lookup ends after a slot or two.
    int size = 16;
    while (size < 2 * (m_storedCount + m_answerCount))
        size *= 2;
    m_slots.resize(size);
    m_plan.remoteIds.reserve(m_answerCount);
    m_plan.newIds.reserve(m_answerCount);
    m_plan.droppedIds.reserve(m_storedCount);
}

bool EmojiPlatform::SyncPlanning::runTurn()
{
    // A log line costs more than a turn's ids: the cut is logged in a turn of its own.
    if (m_cutToLog) {
        m_cutToLog = false;
        IMLOG_WARN << "emoji packet sync: " << m_storedIds.size() << " stored and " << m_remote.size()
                   << " listed ids, the first " << OutsideBounds::kOwnEmojiPackets << " of each kept." << "\n";
        return false;
    }
    // The fronts of both lists are read in place: a packet's detail is never copied here. A
    // listed id costs three steps (read from its packet, kept, looked up), a stored one a step
    // each time it is walked.
    for (int budget = OutsideBounds::kOwnEmojiSyncStepsPerTurn; budget > 0 && !passEndedSteps();) {
        const int at = m_at++;
        if (m_step == StoreStored) {
            --budget;
            what(m_storedIds.at(at)) = Stored;
            ++m_plan.work;
        } else if (m_step == ReadListed) {
            budget -= 3;
            const QString& id = m_remote.at(at).packetId;
            if (id.isEmpty())
                continue;
            m_plan.remoteIds << id;
            quint8& kind = what(id);
            ++m_plan.work;
            if (kind & Listed)
                continue;
            if (!(kind & Stored))
                m_plan.newIds << id;
            kind |= Listed;
        } else {
            --budget;
            const QString& id = m_storedIds.at(at);
            quint8& kind = what(id);
            ++m_plan.work;
            if (kind & (Listed | Dropped))
                continue;
            kind |= Dropped;
            m_plan.droppedIds << id;
        }
    }
    return passEndedSteps();
}

quint8& EmojiPlatform::SyncPlanning::what(const QString& id)
{
    const uint mask = uint(m_slots.size()) - 1;
    for (uint i = qHash(id) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[int(i)];
        if (!slot.id)
            slot.id = &id;
        if (*slot.id == id)
            return slot.what;
    }
}

bool EmojiPlatform::SyncPlanning::passEndedSteps()
{
    while (m_step != Done && m_at == (m_step == ReadListed ? m_answerCount : m_storedCount)) {
        m_step = Step(m_step + 1);
        m_at = 0;
    }
    return m_step == Done;
}

EmojiPlatform::SyncPlan EmojiPlatform::planSync(const QStringList& storedIds, const QList<EmojiPacketDetail>& remote)
{
    SyncPlanning planning(storedIds, remote);
    while (!planning.runTurn()) {
    }
    return planning.plan();
}

QList<EmojiPacketDetail> EmojiPlatform::placeInStoredOrder(const QList<EmojiPacketDetail>& packets,
                                                           const QStringList& ids, bool* outside)
{
    // The first position of each id: filled from the back, so an earlier one wins.
    QHash<QString, int> positions;
    positions.reserve(ids.size());
    for (int i = ids.size(); i-- > 0;)
        positions.insert(ids.at(i), i);
    QList<EmojiPacketDetail> placed;
    const int count = qMax(ids.size(), packets.size());
    placed.reserve(count);
    for (int i = 0; i < count; ++i)
        placed << EmojiPacketDetail();
    *outside = false;
    for (const EmojiPacketDetail& packet : packets) {
        const int position = positions.value(packet.packetId, -1);
        if (position < 0)
            *outside = true;
        else
            placed[position] = packet;
    }
    return placed;
}

QList<EmojiPacketDetail> EmojiPlatform::summaries(QList<EmojiPacketDetail> packets)
{
    for (EmojiPacketDetail& packet : packets)
        packet.emojis.clear();
    return packets;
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
                packets = keptFront(packets, OutsideBounds::kEmojiPacketRows, "emoji packets of the whole list");
                // Added is what the store holds, whatever a mark names.
                const QHash<QString, int> added = m_pStore->addedPacketStates();
                for (EmojiPacketDetail& packet : packets) {
                    const auto found = added.constFind(packet.packetId);
                    if (packet.packetId.isEmpty() || found == added.constEnd())
                        continue;
                    packet.status = 1;
                    packet.downloadStatus = found.value();
                }
                packets = withoutEmptyIds(packets);
                // The window fetches the covers of the rows it shows.
                emit signal_GetAllEmojiPacket(iCode, packets);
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
                const bool marked = m_versionInfo.version.isEmpty() || m_versionInfo.version != version || !listed;
                if (marked) {
                    m_versionInfo.version = version;
                    if (!listed)
                        m_versionInfo.packetIds.prepend(packet.packetId);
                }
                packet.status = 1;
                packet.emojiCount = packet.emojis.size();
                // The packet and its emojis are stored off the GUI thread, and the mark after
                // them: a mark that names a packet the store lacks would hide it from the next sync.
                const EmojiPacketVersionInfo mark = m_versionInfo;
                inStore(
                    [packet, mark, marked](EmojiPlatformDatabaseInterface& store) {
                        const bool stored = store.addEmojiPacket(packet);
                        if (stored && marked)
                            store.updateEmojiPacketsVersion(mark);
                        return stored;
                    },
                    [this, packet](bool) {
                        emit signal_AddEmojiPacket(0, packet);
                        downloadNow(packet);
                    });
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
                dropQueuedDownloads(id);
                // The packet's emojis are read where they are removed, off the GUI thread; the
                // removal is told once it is in the store.
                const EmojiPacketVersionInfo mark = m_versionInfo;
                const QString folder = CommonFun::getDesignEmotionDir(id);
                inStore(
                    [mark, id, folder](EmojiPlatformDatabaseInterface& store) {
                        store.updateEmojiPacketsVersion(mark);
                        deletePictureFiles(folder, store.getEmojisByPacketId(id));
                        store.delEmojiPacket(id);
                        store.delEmojis(id);
                        return true;
                    },
                    [this, id](bool) { emit signal_DeleteEmojiPacket(0, id); });
            });
    request->removeEmojiPacket(id);
}

void EmojiPlatform::deletePictureFiles(const QString& folder, const QList<EmojiDetail>& emojis)
{
    if (folder.isEmpty())
        return;
    for (const EmojiDetail& emoji : emojis) {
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
    // A stored packet's page is read off the GUI thread, like every packet's emojis.
    readSavedEmojiPacketDetail(id, this, [this, id](const EmojiPacketDetail& saved) {
        if (!saved.packetId.isEmpty()) {
            emit signal_PacketDetail(0, saved);
            return;
        }
        auto* request = newRequest<HttpGetEmojiPacketInfo>(this);
        connect(request, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
                [this, request](int iCode, EmojiPacketDetail packet) {
                    request->deleteLater();
                    emit signal_PacketDetail(iCode, packet);
                    // The page fetches the emojis it shows, a few at a time, and drops them
                    // when it closes; the packet's own pictures are two files.
                    m_pDownloader->downloadEmotionPacketBackground(packet);
                    m_pDownloader->downloadEmotionPacketDiagram(packet);
                });
        request->getEmojiPacketInfo(id);
    });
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
    downloadNow(packet);
}

void EmojiPlatform::requestPacketDetail(const QString& id)
{
    if (id.isEmpty()) {
        IMLOG_ERROR << "packetId cannot be null" << "\n";
        return;
    }
    readSavedEmojiPacketDetail(id, this, [this, id](const EmojiPacketDetail& saved) {
        if (!saved.packetId.isEmpty()) {
            downloadNow(saved);
            return;
        }
        auto* request = newRequest<HttpGetEmojiPacketInfo>(this);
        connect(request, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
                [this, request](int, EmojiPacketDetail packet) {
                    request->deleteLater();
                    downloadNow(packet);
                });
        request->getEmojiPacketInfo(id);
    });
}

void EmojiPlatform::abortDownloadEmojiPacket(const QString& id)
{
    // One still waiting ends here, with the report an aborted running one gives.
    if (m_syncDownloads->contains(id) && !m_syncDownloads->isRunning(id)) {
        m_syncDownloads->drop(id);
        slot_DownloadPackageFinish(id, false);
        return;
    }
    m_pDownloader->abortDownloadEmotionPackage(id);
}

void EmojiPlatform::slot_DownloadPackageFinish(QString strPackageID, bool bResult)
{
    m_pStore->updateDownloadStatus(strPackageID, bResult ? 1 : 2);
    emit signal_downloadPackageFinish(strPackageID, bResult);
}
