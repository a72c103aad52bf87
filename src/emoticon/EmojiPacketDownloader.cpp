/*
 * Fetches the files of emoji packets into a folder per packet and skips those already on disk. The
 * shared EmojiPacketDownloader makes one EmojiPacketDownloadProcess per request and relays its
 * result. A whole-packet job starts its five parts side by side; thumbnails and pictures each work
 * through a queue, one request at a time. m_done notes the finished parts, and reportPackage sends
 * at most one result: success with the last part, or failure with the first that fails. A job can
 * report before the call that starts it returns, so connect to it first.
 */
#include "emoticon/EmojiPacketDownloader.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "records/HttpRequestData.h"

#include <QFileInfo>

namespace {

// An outside file name inside the packet's folder. An empty name stands for the folder
// itself, which exists once made, so there is nothing to fetch; a name that fails the
// path rule gives an empty path, a failed file.
QString fileInPacket(const QString& packetId, const QString& name)
{
    const QString folder = CommonFun::getDesignEmotionDir(packetId);
    if (folder.isEmpty() || name.isEmpty())
        return folder;
    return CommonFun::safeChildPath(folder, name);
}

QString resultCode(Error_Code code)
{
    return QStringLiteral(" , resCode = ") + QString::number(int(code));
}

} // namespace

EmojiPacketDownloadProcess::EmojiPacketDownloadProcess(QObject* parent)
    : QObject(parent)
{
}

// Keeps the packet in m_packet, since the slots that run after this call has returned work from
// it. The kind is set only while it is KindNone, so the first request fixes whether the job counts
// as a whole packet.
bool EmojiPacketDownloadProcess::startJob(const EmojiPacketDetail& packet, Kind kind)
{
    m_packet = packet;
    if (m_nKind == KindNone)
        m_nKind = kind;
    if (initLocalPath())
        return true;
    IMLOG_DEBUG << "init Local Path failed!" << "\n";
    return false;
}

bool EmojiPacketDownloadProcess::initLocalPath()
{
    // The getter makes the folder with its parents, and refuses an id that is no plain name.
    if (!CommonFun::getDesignEmotionDir(m_packet.packetId).isEmpty())
        return true;
    IMLOG_DEBUG << "packagedir create failed!" << "\n";
    return false;
}

// The parts do not wait for one another. With all files present, cover, background, diagram and
// thumbnails mark themselves done in turn, and the pictures, started last, find the others done
// and report success. Pictures must stay last, because a single image found on disk only marks
// itself and leaves the final check to a later part.
void EmojiPacketDownloadProcess::downloadEmotionPacket(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacket packetID = " << packet.packetId << "\n";
    if (!startJob(packet, KindPacket)) {
        reportPackage(false);
        return;
    }
    // A reported packet is over: its later parts would only fetch for nobody.
    const auto parts = {&EmojiPacketDownloadProcess::downloadPackageCover,
                        &EmojiPacketDownloadProcess::downloadPackageBackground,
                        &EmojiPacketDownloadProcess::downloadPackageDiagram,
                        &EmojiPacketDownloadProcess::downloadPackageThumbnails,
                        &EmojiPacketDownloadProcess::downloadPackagePictures};
    for (auto part : parts) {
        // A part can fail before it returns, for instance on an empty path, so the flag is tested
        // before each one.
        if (m_bReported)
            break;
        (this->*part)();
    }
    IMLOG_DEBUG << "exit downloadEmotionPacket packetID = " << packet.packetId << "\n";
}

// Runs one part as a job of its own. When the folder cannot be made, the pictures part fails
// through reportPackage, because emitPartFinish has no signal for it.
void EmojiPacketDownloadProcess::runPart(const EmojiPacketDetail& packet, Kind kind, Part part, void (EmojiPacketDownloadProcess::*step)())
{
    if (startJob(packet, kind))
        (this->*step)();
    else if (part == PartPictures)
        reportPackage(false);
    else
        emitPartFinish(part, false, QString());
}

void EmojiPacketDownloadProcess::downloadEmotionPacketCover(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacketCover packetID = " << packet.packetId << "\n";
    runPart(packet, KindCover, PartCover, &EmojiPacketDownloadProcess::downloadPackageCover);
}

void EmojiPacketDownloadProcess::downloadEmotionPacketBackground(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacketBackground packetID = " << packet.packetId << "\n";
    runPart(packet, KindBackground, PartBackground, &EmojiPacketDownloadProcess::downloadPackageBackground);
}

void EmojiPacketDownloadProcess::downloadEmotionPacketDiagram(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacketDiagram packetID = " << packet.packetId << "\n";
    runPart(packet, KindDiagram, PartDiagram, &EmojiPacketDownloadProcess::downloadPackageDiagram);
}

void EmojiPacketDownloadProcess::downloadEmotionPacketThumbnails(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacketThumbnails packetID = " << packet.packetId << "\n";
    runPart(packet, KindThumbnails, PartThumbnails, &EmojiPacketDownloadProcess::downloadPackageThumbnails);
}

// The result of a pictures-only job comes through signal_downloadPackagePicturesFinish, the same
// signal that ends a whole packet.
void EmojiPacketDownloadProcess::downloadEmotionPacketPictures(const EmojiPacketDetail& packet)
{
    IMLOG_DEBUG << "entry downloadEmotionPacketPictures packetID = " << packet.packetId << "\n";
    runPart(packet, KindPictures, PartPictures, &EmojiPacketDownloadProcess::downloadPackagePictures);
}

// Does not pass through startJob: the job works from m_singleEmoji and leaves m_packet alone. A
// refused path and a file already present are answered at once, the rest when the request ends.
void EmojiPacketDownloadProcess::downloadEmotionPicture(const EmojiDetail& emoji)
{
    IMLOG_DEBUG << "entry downloadEmotionPicture emojiID = " << emoji.emojiId << "\n";
    m_singleEmoji = emoji;
    if (m_nKind == KindNone)
        m_nKind = KindSingle;
    const QString path = fileInPacket(emoji.packetId, emoji.emojiName);
    if (path.isEmpty()) {
        emit signal_downloadSinglePackagePictureFinish(emoji.packetId, false, emoji.emojiId, QString());
    } else if (QFileInfo::exists(path)) {
        emit signal_downloadSinglePackagePictureFinish(emoji.packetId, true, emoji.emojiId, path);
    } else {
        IMLOG_DEBUG << "download picture picName = " << emoji.emojiName << " , picId = " << emoji.emojiId << "\n";
        fetch(path, emoji.emojiName, emoji.emojiId, &EmojiPacketDownloadProcess::slot_downloadSinglePackagePictureFinish);
    }
}

// Only sets a flag and does not stop a running transfer. The flag is read where the pictures are
// stepped through, so when a picture is in flight, the failure is reported after that request
// ends.
void EmojiPacketDownloadProcess::abortDownloadEmotionPackage(const QString& strPackageID)
{
    IMLOG_DEBUG << "entry abortDownloadEmotionPackage strPackageID = " << strPackageID << "\n";
    if (strPackageID != m_packet.packetId)
        return;
    m_bAborted = true;
    IMLOG_DEBUG << "exit abortDownloadEmotionPackage strPackageID = " << strPackageID << "\n";
}

void EmojiPacketDownloadProcess::downloadPackageCover()
{
    downloadSingleImage(PartCover);
}

void EmojiPacketDownloadProcess::downloadPackageBackground()
{
    downloadSingleImage(PartBackground);
}

void EmojiPacketDownloadProcess::downloadPackageDiagram()
{
    downloadSingleImage(PartDiagram);
}

// The parts made of many files have no single path and get an empty one, which downloadSingleImage
// treats as a failure.
QString EmojiPacketDownloadProcess::singleImagePath(Part part) const
{
    switch (part) {
    case PartCover:
        return CommonFun::getEmojiPacketCoverDir(m_packet.packetId, m_packet.coverName);
    case PartBackground:
        return CommonFun::getEmojiPacketBackgroundDir(m_packet.packetId, m_packet.backgroundName);
    case PartDiagram:
        return CommonFun::getEmojiPacketDiagramDir(m_packet.packetId, m_packet.diagramName);
    default:
        return QString();
    }
}

// Ends in one of three ways: an empty path fails the part, an existing file finishes it at once,
// and otherwise a request is started whose slot finishes it later.
void EmojiPacketDownloadProcess::downloadSingleImage(Part part)
{
    const QString path = singleImagePath(part);
    if (path.isEmpty()) {
        singleImageFinished(part, false);
        return;
    }
    if (QFileInfo::exists(path)) {
        emitPartFinish(part, true, path);
        // Marking is enough here. In a whole-packet job the pictures start after this part, so
        // this one cannot be the last to finish.
        if (isWholePacket())
            m_done[part] = true;
        return;
    }
    switch (part) {
    case PartCover:
        IMLOG_DEBUG << "download package cover name = " << m_packet.coverName << " , coverid = " << m_packet.coverId << "\n";
        fetch(path, m_packet.coverName, m_packet.coverId, &EmojiPacketDownloadProcess::slot_downloadPackageCoverFinish);
        break;
    case PartBackground:
        IMLOG_DEBUG << "download package backgroundname = " << m_packet.backgroundName
                    << " , backgroundid = " << m_packet.backgroundId << "\n";
        fetch(path, m_packet.backgroundName, m_packet.backgroundId,
              &EmojiPacketDownloadProcess::slot_downloadPackageBackgroundFinish);
        break;
    // Only the diagram can get here, since singleImagePath gives an empty path for the remaining
    // parts and the method has returned by then.
    default:
        IMLOG_DEBUG << "download package diagram name = " << m_packet.diagramName
                    << " , diagramId = " << m_packet.diagramId << "\n";
        fetch(path, m_packet.diagramName, m_packet.diagramId, &EmojiPacketDownloadProcess::slot_downloadPackageDiagramFinish);
        break;
    }
}

// Sends the part's own signal first and then settles its share in the whole packet. If the
// background ends last, the other four entries of m_done are true and success is reported; if the
// diagram is still loading, the background only marks itself. A job for one part stops after the
// part's signal.
void EmojiPacketDownloadProcess::singleImageFinished(Part part, bool ok)
{
    if (!ok) {
        emitPartFinish(part, false, QString());
        if (isWholePacket())
            reportPackage(false);
        return;
    }
    emitPartFinish(part, true, singleImagePath(part));
    if (!isWholePacket())
        return;
    if (othersDone(part))
        reportPackage(true);
    else
        m_done[part] = true;
}

void EmojiPacketDownloadProcess::emitPartFinish(Part part, bool ok, const QString& path)
{
    const QString& id = m_packet.packetId;
    switch (part) {
    case PartCover:
        emit signal_downloadPackageCoverFinish(id, ok, path);
        break;
    case PartBackground:
        emit signal_downloadPackageBackgroundFinish(id, ok, path);
        break;
    case PartDiagram:
        emit signal_downloadPackageDiagramFinish(id, ok, path);
        break;
    case PartThumbnails:
        emit signal_downloadPackageThumbnailsFinish(id, ok);
        break;
    // Pictures have no signal of their own here; their result goes through reportPackage.
    default:
        break;
    }
}

// The two strings are unused: fetch passes them empty, and the path is worked out again from
// m_packet. The same holds for the other slots that finish a request.
void EmojiPacketDownloadProcess::slot_downloadPackageCoverFinish(Error_Code errorCode, const QString&, const QString&)
{
    IMLOG_DEBUG << "entry slot_downloadPackageCoverFinish strPackageID = " << m_packet.packetId << resultCode(errorCode) << "\n";
    singleImageFinished(PartCover, errorCode == Error_Success);
}

void EmojiPacketDownloadProcess::slot_downloadPackageBackgroundFinish(Error_Code errorCode, const QString&, const QString&)
{
    IMLOG_DEBUG << "entry slot_downloadPackageBackgroundFinish strPackageID = " << m_packet.packetId
                << resultCode(errorCode) << "\n";
    singleImageFinished(PartBackground, errorCode == Error_Success);
}

void EmojiPacketDownloadProcess::slot_downloadPackageDiagramFinish(Error_Code errorCode, const QString&, const QString&)
{
    IMLOG_DEBUG << "entry slot_downloadPackageDiagramFinish strPackageID = " << m_packet.packetId
                << resultCode(errorCode) << "\n";
    singleImageFinished(PartDiagram, errorCode == Error_Success);
}

void EmojiPacketDownloadProcess::downloadPackageThumbnails()
{
    m_thumbnailQueue = m_packet.emojis;
    IMLOG_DEBUG << "entry downloadPackageThumbnails strPackageID = " << m_packet.packetId
                << " , thumbnails size() = " << m_thumbnailQueue.size() << "\n";
    downloadNextPackageThumbnail();
}

// Drops the entries whose file exists and stops at the first missing one, which stays at the head
// of the queue until its slot removes it. With three emojis and only the first thumbnail on disk,
// the first is dropped, the second is requested, and the third is looked at when the second has
// arrived.
void EmojiPacketDownloadProcess::downloadNextPackageThumbnail()
{
    // Another part may have failed while a thumbnail was loading; this keeps its late answer from
    // starting further requests.
    if (m_bReported)
        return;
    while (!m_thumbnailQueue.isEmpty()) {
        const EmojiDetail emoji = m_thumbnailQueue.first();
        const QString path = fileInPacket(m_packet.packetId, emoji.thumbnailName);
        if (path.isEmpty()) {
            // The slot is called directly so that a refused name fails in the same way as a failed
            // request. It returns on an error without stepping on, so the two methods do not call
            // each other in a loop.
            slot_downLoadPackageThumbnailFinish(Error_OpenFailed, QString(), QString());
            return;
        }
        if (!QFileInfo::exists(path)) {
            IMLOG_DEBUG << "download package thumbnail name = " << emoji.thumbnailName
                        << " , thumbnail id = " << emoji.thumbnailId << "\n";
            fetch(path, emoji.thumbnailName, emoji.thumbnailId,
                  &EmojiPacketDownloadProcess::slot_downLoadPackageThumbnailFinish);
            return;
        }
        m_thumbnailQueue.removeFirst();
    }
    // Reached when the queue is empty, so a packet without emojis succeeds at once.
    emitPartFinish(PartThumbnails, true, QString());
    if (!isWholePacket())
        return;
    if (othersDone(PartThumbnails))
        reportPackage(true);
    else
        m_done[PartThumbnails] = true;
}

void EmojiPacketDownloadProcess::slot_downLoadPackageThumbnailFinish(Error_Code errorCode, const QString&, const QString&)
{
    IMLOG_DEBUG << "entry slot_downLoadPackageThumbnailFinish strPackageID = " << m_packet.packetId
                << resultCode(errorCode) << "\n";
    // One failed thumbnail fails the part, and in a whole-packet job the packet too; the rest of
    // the queue is not tried.
    if (errorCode != Error_Success) {
        emitPartFinish(PartThumbnails, false, QString());
        if (isWholePacket())
            reportPackage(false);
        return;
    }
    // The head is the thumbnail that has just arrived, as the queue is not advanced while a
    // request runs.
    if (!m_thumbnailQueue.isEmpty())
        m_thumbnailQueue.removeFirst();
    downloadNextPackageThumbnail();
}

void EmojiPacketDownloadProcess::downloadPackagePictures()
{
    m_pictureQueue = m_packet.emojis;
    downloadNextPackagePicture();
}

// Works like the thumbnail queue, with progress and abort added. With four emojis and the first
// two on disk it sends 1 of 4 and 2 of 4 from the loop, 2 of 4 again after it, and then requests
// the third. When that arrives, the slot removes it and calls back here, so the count goes on from
// 3 of 4.
void EmojiPacketDownloadProcess::downloadNextPackagePicture()
{
    if (m_bReported)
        return;
    const qint64 total = m_packet.emojis.size();
    QString missingPath;
    while (!m_pictureQueue.isEmpty()) {
        // Tested in every round because a receiver of the progress signal may ask for the abort
        // while this loop is running.
        if (m_bAborted) {
            reportPackage(false);
            return;
        }
        const QString path = fileInPacket(m_packet.packetId, m_pictureQueue.first().emojiName);
        if (path.isEmpty()) {
            reportPackage(false);
            return;
        }
        if (!QFileInfo::exists(path)) {
            missingPath = path;
            break;
        }
        m_pictureQueue.removeFirst();
        emit signal_downloadPackageProgress(m_packet.packetId, total - m_pictureQueue.size(), total);
    }
    // Catches an abort set during the loop's last progress signal, when the emptied queue leaves
    // no further round to notice it. An aborted job thus fails here even if its pictures are all
    // on disk.
    if (m_bAborted) {
        reportPackage(false);
        return;
    }
    // Needed after a fetched picture, which the loop does not count itself. An empty packet sends
    // 0 of 0.
    emit signal_downloadPackageProgress(m_packet.packetId, total - m_pictureQueue.size(), total);
    if (!missingPath.isEmpty()) {
        const EmojiDetail emoji = m_pictureQueue.first();
        IMLOG_DEBUG << "download package Emotionname = " << emoji.emojiName << " , EmotionID = " << emoji.emojiId << "\n";
        fetch(missingPath, emoji.emojiName, emoji.emojiId, &EmojiPacketDownloadProcess::slot_downLoadPackagePictureFinish);
        return;
    }
    m_pictureQueue.clear();
    // A pictures-only job is complete at this point; a whole packet also needs the other four
    // parts, and the last of them to finish will report.
    if (!isWholePacket() || othersDone(PartPictures))
        reportPackage(true);
    else
        m_done[PartPictures] = true;
}

void EmojiPacketDownloadProcess::slot_downLoadPackagePictureFinish(Error_Code errorCode, const QString&, const QString&)
{
    IMLOG_DEBUG << "entry slot_downLoadPackagePictureFinish strPackageID = " << m_packet.packetId
                << resultCode(errorCode) << "\n";
    // One missing picture makes the packet unusable as a whole, so the remaining ones are not
    // requested.
    if (errorCode != Error_Success) {
        reportPackage(false);
        return;
    }
    if (!m_pictureQueue.isEmpty())
        m_pictureQueue.removeFirst();
    downloadNextPackagePicture();
}

// Uses m_singleEmoji and builds the path by the same rule as the request did. The path is empty on
// failure, so a receiver has to look at the result first.
void EmojiPacketDownloadProcess::slot_downloadSinglePackagePictureFinish(Error_Code errorCode, const QString&,
                                                                         const QString&)
{
    IMLOG_DEBUG << "entry slot_downloadSinglePackagePictureFinish strPackageID = " << m_singleEmoji.packetId
                << resultCode(errorCode) << "\n";
    const bool ok = errorCode == Error_Success;
    const QString path = ok ? fileInPacket(m_singleEmoji.packetId, m_singleEmoji.emojiName) : QString();
    emit signal_downloadSinglePackagePictureFinish(m_singleEmoji.packetId, ok, m_singleEmoji.emojiId, path);
}

// Leaves out the asking part, because callers ask before they set their own flag. With all but
// PartDiagram marked, the diagram gets true and a cover asking again would get false.
bool EmojiPacketDownloadProcess::othersDone(Part part) const
{
    for (int other = 0; other < PartCount; ++other)
        if (other != part && !m_done[other])
            return false;
    return true;
}

void EmojiPacketDownloadProcess::reportPackage(bool ok)
{
    // Parts finish side by side: a second failure, or a success after one, is no new result.
    if (m_bReported)
        return;
    // Set before the signal, so a receiver that causes another report from within its slot finds
    // the job already settled.
    m_bReported = true;
    emit signal_downloadPackagePicturesFinish(m_packet.packetId, ok);
}

// The job is also the context of the connections, so Qt drops them when the job is destroyed and
// the captured pointer is not used after that.
void EmojiPacketDownloadProcess::fetch(const QString& path, const QString& name, const QString& id, PartSlot slot)
{
    EmojiPacketDownloader::fetchFile(path, name, id, this,
                                     [this, slot](Error_Code code) { (this->*slot)(code, QString(), QString()); });
}

// Reduces both ways a request can end to one callback with a code. The callback is tied to the
// life of context, so what it captures should live at least as long.
HttpPicFun* EmojiPacketDownloader::fetchFile(const QString& path, const QString& name, const QString& id,
                                             QObject* context, std::function<void(Error_Code)> done)
{
    HttpRequestData request;
    request.setRequestType(6);
    request.localPath = path;
    request.fileName = name;
    request.objectId = id;
    // False for thumbnails too: they are requested as files of their own, by thumbnailId and
    // thumbnailName.
    request.isThumbnail = false;
    auto* picture = new HttpPicFun;
    QObject::connect(picture, &HttpPicFun::signal_downloadPicDone, context,
                     [done](Error_Code code, const QString&, const QString&) { done(code); });
    // An expired login ends the request without a result: the file is then not fetched.
    QObject::connect(picture, &HttpPicFun::signal_UserOverdue, context, [done] { done(Error_RequestFailed); });
    // Started after both connections are made, so a result sent during this call is not lost.
    picture->startRequest(request);
    return picture;
}

// Created on the first call and not deleted here, so the relays stay connected for the rest of the
// run.
EmojiPacketDownloader* EmojiPacketDownloader::instance()
{
    static EmojiPacketDownloader* downloader = new EmojiPacketDownloader;
    return downloader;
}

// With bConnect true the result is relayed and the job is released afterwards, so it may already
// be due for deletion when the pointer is returned. With false no relay is connected and this
// class does not release the job; that falls to the caller. An empty id gives null and no signal.
QObject* EmojiPacketDownloader::downloadEmotionPacket(const EmojiPacketDetail& packet, bool bConnect)
{
    if (packet.packetId.isEmpty())
        return nullptr;
    // The job has no parent, so it lives until releaseSender or its owner deletes it.
    auto* job = new EmojiPacketDownloadProcess;
    // Its owner may end it before it reports: an abort must not reach it then.
    connect(job, &QObject::destroyed, this, [this, id = packet.packetId, job] { m_packetJobs.remove(id, job); });
    if (bConnect) {
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackagePicturesFinish, this,
                &EmojiPacketDownloader::slot_downloadPackageFinish);
        // Connected signal to signal, since progress needs no bookkeeping and does not end the
        // job.
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageProgress, this,
                &EmojiPacketDownloader::signal_downloadPackageProgress);
    }
    // Entered before it starts: a packet whose files are all present reports at once, and
    // its relay must find the entry to drop it.
    m_packetJobs.insert(packet.packetId, job);
    job->downloadEmotionPacket(packet);
    return job;
}

// All jobs are started in one go, without waiting for each other; packets with an empty id are
// passed over.
void EmojiPacketDownloader::downloadEmotionPacket(const QList<EmojiPacketDetail>& packets)
{
    for (const EmojiPacketDetail& packet : packets)
        downloadEmotionPacket(packet, true);
}

namespace {

// Connects the relay before it starts the job, because a file already on disk is reported inside
// start. The relay only schedules the deletion, so the job is still valid when it is returned.
// These jobs are not entered in m_packetJobs, so an abort does not reach them.
template <typename JobSignal, typename RelaySlot, typename Start, typename Arg>
QObject* startPartJob(EmojiPacketDownloader* downloader, JobSignal jobSignal, RelaySlot relay, Start start, const Arg& arg)
{
    auto* job = new EmojiPacketDownloadProcess;
    QObject::connect(job, jobSignal, downloader, relay);
    (job->*start)(arg);
    return job;
}

} // namespace

// The returned job is released by the relay after it reports, so a caller should not keep a plain
// pointer to it.
QObject* EmojiPacketDownloader::downloadEmotionPacketCover(const EmojiPacketDetail& packet)
{
    if (packet.packetId.isEmpty())
        return nullptr;
    return startPartJob(this, &EmojiPacketDownloadProcess::signal_downloadPackageCoverFinish,
                        &EmojiPacketDownloader::slot_downloadPackageCoverFinish,
                        &EmojiPacketDownloadProcess::downloadEmotionPacketCover, packet);
}

void EmojiPacketDownloader::downloadEmotionPacketCover(const QList<EmojiPacketDetail>& packets)
{
    for (const EmojiPacketDetail& packet : packets)
        downloadEmotionPacketCover(packet);
}

void EmojiPacketDownloader::downloadEmotionPacketBackground(const EmojiPacketDetail& packet)
{
    if (!packet.packetId.isEmpty())
        startPartJob(this, &EmojiPacketDownloadProcess::signal_downloadPackageBackgroundFinish,
                     &EmojiPacketDownloader::slot_downloadPackageBackgroundFinish,
                     &EmojiPacketDownloadProcess::downloadEmotionPacketBackground, packet);
}

void EmojiPacketDownloader::downloadEmotionPacketDiagram(const EmojiPacketDetail& packet)
{
    if (!packet.packetId.isEmpty())
        startPartJob(this, &EmojiPacketDownloadProcess::signal_downloadPackageDiagramFinish,
                     &EmojiPacketDownloader::slot_downloadPackageDiagramFinish,
                     &EmojiPacketDownloadProcess::downloadEmotionPacketDiagram, packet);
}

// The relayed result carries no path; it tells only whether the thumbnails are all there.
void EmojiPacketDownloader::downloadEmotionPacketThumbnails(const EmojiPacketDetail& packet)
{
    if (!packet.packetId.isEmpty())
        startPartJob(this, &EmojiPacketDownloadProcess::signal_downloadPackageThumbnailsFinish,
                     &EmojiPacketDownloader::slot_downloadPackageThumbnailsFinish,
                     &EmojiPacketDownloadProcess::downloadEmotionPacketThumbnails, packet);
}

// An empty emojiId returns without a signal, so a caller waiting for an answer has to check the id
// itself.
void EmojiPacketDownloader::downloadEmotionPicture(const EmojiDetail& emoji)
{
    if (!emoji.emojiId.isEmpty())
        startPartJob(this, &EmojiPacketDownloadProcess::signal_downloadSinglePackagePictureFinish,
                     &EmojiPacketDownloader::slot_downloadSinglePackagePictureFinish,
                     &EmojiPacketDownloadProcess::downloadEmotionPicture, emoji);
}

// Several jobs may run for the same packet, and each of them is told. The jobs report their
// failure later, from their own picture step.
void EmojiPacketDownloader::abortDownloadEmotionPackage(const QString& strPackageID)
{
    const QList<EmojiPacketDownloadProcess*> jobs = m_packetJobs.values(strPackageID);
    for (EmojiPacketDownloadProcess* job : jobs)
        job->abortDownloadEmotionPackage(strPackageID);
}

// Must be called from a slot run by the job's signal, since sender() is null otherwise. The job is
// still inside its own method at that point, so it is deleted later from the event loop and not at
// once.
void EmojiPacketDownloader::releaseSender()
{
    if (QObject* job = sender())
        job->deleteLater();
}

// Like the other relays, it releases the job before it passes the result on, so the job is already
// scheduled for deletion whatever the receivers do.
void EmojiPacketDownloader::slot_downloadPackageCoverFinish(QString strPackageID, bool bResult, QString strPicturePath)
{
    releaseSender();
    emit signal_downloadPackageCoverFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                                                 QString strPicturePath)
{
    releaseSender();
    emit signal_downloadPackageBackgroundFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageDiagramFinish(QString strPackageID, bool bResult, QString strPicturePath)
{
    releaseSender();
    emit signal_downloadPackageDiagramFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult)
{
    releaseSender();
    emit signal_downloadPackageThumbnailsFinish(strPackageID, bResult);
}

void EmojiPacketDownloader::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    auto* job = qobject_cast<EmojiPacketDownloadProcess*>(sender());
    // Removes this job's entry and not the whole id, so another job for the same packet can still
    // be aborted. It happens before the signal, so a receiver no longer finds the finished job in
    // the table.
    m_packetJobs.remove(strPackageID, job);
    releaseSender();
    emit signal_downloadPackageFinish(strPackageID, bResult);
}

// Passes on the picture id as well, because several pictures of one packet can be loading and the
// packet id alone would not tell them apart.
void EmojiPacketDownloader::slot_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult,
                                                                    QString strPictureID, QString strPicturePath)
{
    releaseSender();
    emit signal_downloadSinglePackagePictureFinish(strPackageID, bResult, strPictureID, strPicturePath);
}
