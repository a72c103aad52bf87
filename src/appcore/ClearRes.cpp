/*
 * Trims two per-user cache folders and the update folder in one pass on its own thread. Each pass
 * lists a folder's files with their total size, returns if the size or the count is within its
 * limit, and otherwise deletes from the front of the list until the keep count is left. The list
 * is ordered by age or left in walk order, depending on the folder.
 */
#include "appcore/ClearRes.h"

#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Deeper folders than this are not cache folders of ours.
constexpr int kMaxDepth = 32;

// Removes a file only when it still is a regular file inside root.
void removeInside(const QString& path, const QString& root)
{
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return;
    // The parent is resolved through any links, so a folder swapped for a link since the listing
    // does not lead outside. The added slash keeps "/a/cache2" from passing as part of "/a/cache".
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder != root && !folder.startsWith(root + QLatin1Char('/')))
        return;
    QFile::remove(path);
}

} // namespace

ClearRes::ClearRes(QObject* parent)
    : QThread(parent)
{
    // Deleted through the owning thread's loop once the pass has ended, never while running.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void ClearRes::setExcludeList(const QStringList& excludes)
{
    // Set this before start, since run reads the list without a lock.
    m_excludes = excludes;
}

void ClearRes::run()
{
    clearHeadImageCache();
    clearDynamicCache();
    clearUpdateFolder();
}

QList<ClearRes::FileEntry> ClearRes::collectFiles(const QString& folder, qint64* totalBytes) const
{
    QList<FileEntry> files;
    qint64 total = 0;
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink())
        collectInto(folder, &files, &total, 0);
    if (totalBytes)
        *totalBytes = total;
    return files;
}

void ClearRes::collectInto(const QString& folder, QList<FileEntry>* files, qint64* total, int depth) const
{
    // The top folder has depth 0, so levels 0 to 32 are read.
    if (depth > kMaxDepth)
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            collectInto(entry.absoluteFilePath(), files, total, depth + 1);
            continue;
        }
        // An exclude matches by absolute path or by bare file name. Excluded files add neither to
        // the size nor to the keep count.
        if (!entry.isFile() || m_excludes.contains(entry.absoluteFilePath())
            || m_excludes.contains(entry.fileName()))
            continue;
        *total += entry.size();
        files->append({entry.absoluteFilePath(), entry.lastModified().toMSecsSinceEpoch()});
    }
}

void ClearRes::clearOldest(const QString& folder, qint64 byteLimit, int keep) const
{
    qint64 total = 0;
    QList<FileEntry> files = collectFiles(folder, &total);
    if (total <= byteLimit || files.size() <= keep)
        return;
    std::sort(files.begin(), files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.modified < b.modified; });
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Once over the limit, the count alone decides: with 130 files and keep at 100, the 30 oldest
    // go, however many bytes that frees.
    for (int i = 0; i < files.size() - keep; ++i)
        removeInside(files.at(i).path, root);
}

void ClearRes::clearInWalkOrder(const QString& folder, qint64 byteLimit, int keep) const
{
    qint64 total = 0;
    const QList<FileEntry> files = collectFiles(folder, &total);
    if (total <= byteLimit || files.size() <= keep)
        return;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Without sorting, the files that go are the first by folder walk and name, whatever their
    // age.
    for (int i = 0; i < files.size() - keep; ++i)
        removeInside(files.at(i).path, root);
}

QString ClearRes::userCacheFolder(const QString& name)
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache || cache->m_strMsgFileRoot.isEmpty() || cache->m_strUserDirName.isEmpty())
        return QString();
    return cache->m_strMsgFileRoot + QLatin1Char('/') + cache->m_strUserDirName + QLatin1Char('/') + name
        + QLatin1Char('/');
}

void ClearRes::clearHeadImageCache()
{
    const QString folder = userCacheFolder(QStringLiteral("designHeadImage"));
    if (!folder.isEmpty())
        clearOldest(folder, kCacheByteLimit, kCacheKeepCount);
}

void ClearRes::clearDynamicCache()
{
    const QString folder = userCacheFolder(QStringLiteral("dynamic"));
    if (!folder.isEmpty())
        clearInWalkOrder(folder, kCacheByteLimit, kCacheKeepCount);
}

void ClearRes::clearUpdateFolder()
{
    // A total is never below 0, so the limit of -1 is always exceeded and only the keep count
    // matters.
    clearOldest(CommonFun::getAppDataDir() + QStringLiteral("/Update/"), -1, kUpdateKeepCount);
}
