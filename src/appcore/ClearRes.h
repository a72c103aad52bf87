#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

// Trims the caches that grow without bound: avatar pictures and the moments cache of the
// signed-in user, and the downloaded update packages. Runs once, then deletes itself.
class ClearRes : public QThread
{
public:
    struct FileEntry
    {
        QString path;
        qint64 modified = 0; // ms since the epoch
    };

    static constexpr qint64 kCacheByteLimit = 838860800; // 800 MiB
    static constexpr int kCacheKeepCount = 2000;
    static constexpr int kUpdateKeepCount = 2;

    explicit ClearRes(QObject* parent = nullptr);

    void setExcludeList(const QStringList& excludes);

    // Regular files below folder, depth first by name; links are neither followed nor
    // listed. Excluded files are left out of both the list and the total.
    QList<FileEntry> collectFiles(const QString& folder, qint64* totalBytes) const;

    void clearHeadImageCache();
    void clearDynamicCache();
    void clearUpdateFolder();

    // The passes on a given folder.
    void clearOldest(const QString& folder, qint64 byteLimit, int keep) const;
    void clearInWalkOrder(const QString& folder, qint64 byteLimit, int keep) const;

protected:
    void run() override;

private:
    void collectInto(const QString& folder, QList<FileEntry>* files, qint64* total, int depth) const;
    static QString userCacheFolder(const QString& name);

    QStringList m_excludes;
};
