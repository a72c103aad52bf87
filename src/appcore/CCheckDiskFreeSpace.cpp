/*
 * Compares the free space of two folders with the low limit and emits signal_noFreeSpace at most
 * once per check. run takes the folders from the user-settings cache, falls back to the data
 * folder when no received folder is set, and asks m_provider for the bytes. Without a cache the
 * check ends silently.
 */
#include "appcore/CCheckDiskFreeSpace.h"

#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

qint64 storageFreeBytes(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesFree();
}

} // namespace

CCheckDiskFreeSpace::CCheckDiskFreeSpace(QObject* parent)
    : QThread(parent)
    , m_provider(storageFreeBytes)
{
    // Only a started thread emits finished, so a started object has to live on the heap.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void CCheckDiskFreeSpace::setFreeSpaceProvider(FreeSpaceProvider provider)
{
    m_provider = provider ? std::move(provider) : FreeSpaceProvider(storageFreeBytes);
}

void CCheckDiskFreeSpace::run()
{
    checkFreeSpace();
}

void CCheckDiskFreeSpace::checkFreeSpace()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache)
        return;
    checkFreeSpace(cache->m_strMsgFileRoot, cache->m_strTransFilePath);
}

void CCheckDiskFreeSpace::checkFreeSpace(const QString& filesRoot, const QString& receivedFolder)
{
    const QString dataFolder = filesRoot.isEmpty() ? QString() : QFileInfo(filesRoot).absoluteFilePath();
    QString received = dataFolder;
    if (receivedFolder != QLatin1String("0") && !receivedFolder.isEmpty()) {
        received = QFileInfo(receivedFolder).absoluteFilePath();
        if (!QFileInfo::exists(received))
            QDir().mkpath(received);
    }
    // An unknown size counts as 20000 MiB and so never raises the signal.
    if (freeMiB(dataFolder) < kLowSpaceMiB || freeMiB(received) < kLowSpaceMiB)
        emit signal_noFreeSpace();
}

qint64 CCheckDiskFreeSpace::freeMiB(const QString& folder) const
{
    if (folder.isEmpty())
        return kUnknownSpaceMiB;
    const qint64 bytes = m_provider(folder);
    // The shift rounds down: 209715199 bytes give 199 MiB, which is low, while 209715200 give 200,
    // which is not.
    return bytes < 0 ? kUnknownSpaceMiB : (bytes >> 20);
}
