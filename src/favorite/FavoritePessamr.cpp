/*
 * Keeps one record per running download, keyed by the caller's key, from startDownload until it
 * finishes or is cancelled. Requests go out through MainEventProcess; reports come back through
 * MainSignalSender into the two slots, which ignore keys without a record. Progress is turned into
 * a percentage and speed and emitted again.
 */
#include "favorite/FavoritePessamr.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "db/DBFavoriteFileLocalInfo.h"

#include <QDateTime>

#include <limits>

namespace {

// Truncated, at most 100, without overflowing on large counts.
int percentOf(qint64 done, qint64 total)
{
    if (done >= total)
        return 100;
    // Up to this bound done * 100 fits in 64 bits: 2 of 3 gives 200 / 3 = 66.
    if (done <= std::numeric_limits<qint64>::max() / 100)
        return int(done * 100 / total);
    // Here total is larger than done, which is past the bound, so total / 100 cannot be zero.
    return int(done / (total / 100));
}

} // namespace

FavoritePessamr* FavoritePessamr::instance()
{
    static FavoritePessamr* manager = new FavoritePessamr;
    return manager;
}

FavoritePessamr::FavoritePessamr()
    : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, &MainSignalSender::signal_favoriteFileDownloadFinished, this,
            &FavoritePessamr::slot_favoriteFileDownlaodFinished);
    connect(relay, &MainSignalSender::signal_favoriteFileDownloadProgress, this,
            &FavoritePessamr::slot_favoriteFileDownloadProgress);
}

void FavoritePessamr::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

void FavoritePessamr::startDownload(const QString& key, const QString& fileName, const QString& fileId,
                                    const QString& localPath, const QString& fileSizeText, const QString& sender)
{
    // A second start under the same key is ignored while the first one runs.
    if (m_downloads.contains(key))
        return;
    FavoriteFileDownloadInfo info;
    info.key = key;
    info.fileId = fileId;
    info.localPath = localPath;
    info.sender = sender;
    // Recorded before the request goes out, so a report arriving during that call already finds
    // its entry.
    m_downloads.insert(key, info);
    bool ok = false;
    // The text must be a plain decimal number; "12 KB" does not parse and is sent as 0.
    qint64 fileSize = fileSizeText.toLongLong(&ok, 10);
    if (!ok)
        fileSize = 0;
    MainEventProcess::sendBrelinFile(sender, key, fileName, fileId, localPath, fileSize);
}

void FavoritePessamr::cancelDownload(const QString& key)
{
    // Once the record is gone, late reports for this key are dropped by the slots.
    if (m_downloads.remove(key) == 0)
        return;
    MainEventProcess::cancelFavoriteFileDownload(key);
}

bool FavoritePessamr::isDownloading(const QString& key) const
{
    return m_downloads.contains(key);
}

FavoriteFileDownloadInfo FavoritePessamr::getDownloadInfo(const QString& key) const
{
    return m_downloads.value(key);
}

bool FavoritePessamr::saveFilePath(const QString& fileId, const QString& filePath)
{
    return DBFavoriteFileLocalInfo::saveFilePath(fileId, filePath);
}

bool FavoritePessamr::deleteFilePath(const QString& fileId)
{
    return DBFavoriteFileLocalInfo::deleteFilePath(fileId);
}

void FavoritePessamr::slot_favoriteFileDownloadProgress(QString strId, qint64 done, qint64 total)
{
    auto found = m_downloads.find(strId);
    // Without a total the percentage means nothing.
    if (found == m_downloads.end() || total <= 0)
        return;
    FavoriteFileDownloadInfo info = found.value();
    // Bytes are compared with the last speed sample, not with the last report.
    if (done < info.lastBytes)
        return;
    info.percent = percentOf(done, total);
    const qint64 now = m_clock();
    // The speed is renewed only when more than a second has passed: after a sample at 5000 ms, a
    // report at 6000 keeps the old text and one at 6001 renews it. The percentage is renewed with
    // every accepted report.
    if (now - info.lastSampleMs > 1000) {
        info.speed = CommonFun::formatSpeed(info.lastSampleMs, now, done - info.lastBytes);
        info.lastSampleMs = now;
        info.lastBytes = done;
    }
    // Stored before the signal, because a receiver may cancel the download and so invalidate the
    // iterator.
    found.value() = info;
    emit signal_favoriteFileDownloadProgress(strId, info.percent, info.speed);
}

void FavoritePessamr::slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString strErrorCode)
{
    auto found = m_downloads.find(strId);
    if (found == m_downloads.end())
        return;
    if (bSuccess)
        DBFavoriteFileLocalInfo::saveFilePath(strId, found->localPath);
    // Erased before the signal, so receivers see the download as ended and can start it again
    // under the same key.
    m_downloads.erase(found);
    emit signal_favoriteFileDownloadFinished(strId, bSuccess, strErrorCode);
}
