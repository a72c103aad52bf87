#pragma once

#include "common/PictureFile.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <QTimer>

#include <map>
#include <memory>

// Pictures at the size they are shown, decoded on worker threads. A view asks while it
// paints: it gets the picture when it is ready, a null pixmap until then, and repaints on
// pictureReady. Entries are keyed by path, size in device pixels, fit and the file's
// identity (inode, size, modification and change times), and the cache keeps to a byte budget. A paint never reads a file.
// The picture asked last is decoded first; a request nobody asked again for a while (its
// cell scrolled away) is dropped, with pictureReady, so a view that still shows it asks again.
// Each decode has a budget of steps (PictureFile::decode), counted from the file's header
// before any decoder runs: two workers take the pictures of a moment, and pass a larger one
// on to a worker of its own, so a file that takes long never holds the others; one over
// the larger budget is refused and remembered as failed.
// Lives on the GUI thread.
class PictureCache : public QObject
{
    Q_OBJECT

public:
    explicit PictureCache(qint64 budgetBytes, QObject* parent = nullptr);
    ~PictureCache() override;

    // The program's cache (child of the application object); null without an application.
    static PictureCache* instance();

    // size is in logical pixels; the picture is decoded at size x ratio and drawn at size.
    // *refused tells a file that was refused (no picture will come) from one still decoding.
    QPixmap picture(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit,
                    bool* refused = nullptr);

    // A decode of a moment: a picture of about a megapixel, read and scaled.
    static constexpr qint64 kMomentWork = 24LL * 1024 * 1024;
    // The most one decode may take: a photo at the pixel limit, or a progressive one of a
    // dozen scans.
    static constexpr qint64 kJobWork = 2LL * 1024 * 1024 * 1024;
    struct Lanes
    {
        qint64 momentSteps = 0; // decoded by the workers of a moment
        qint64 longSteps = 0;   // decoded by the worker of larger pictures
        int passedOn = 0;       // requests over a moment, passed on
        int overBudget = 0;     // requests over kJobWork, refused
    };
    Lanes lanes() const;
    // Drops every entry (and the memory of failed files).
    void clear();
    // Waits until no decode is queued or running; false on time-out. A request dropped while
    // waiting counts as done.
    bool waitForIdle(int msecs);
    // Decodes running now in every cache, those left behind by a cache destroyed included.
    static int runningDecodes();
    qint64 budget() const;
    int pendingCount() const;

signals:
    void pictureReady(const QString& path);

private:
    // A copy that keeps size and modification time (cp -p, tar) still changes the inode or
    // the change time.
    struct FileStamp
    {
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 size = -1;
        quint64 inode = 0;
        bool operator==(const FileStamp& other) const
        {
            return modified == other.modified && changed == other.changed && size == other.size
                && inode == other.inode;
        }
    };
    struct Stamp
    {
        FileStamp file;
        qint64 checkedAt = -1;
        uint pathHash = 0;
    };
    // Views ask for every visible picture on every paint: the key is compared, not built
    // as text.
    struct Key
    {
        QString path;
        uint pathHash = 0; // qHash of path, taken once per file
        QSize device;
        int fit = 0;
        FileStamp file;
        bool operator==(const Key& other) const
        {
            return device == other.device && fit == other.fit && file == other.file && path == other.path;
        }
    };
    friend uint qHash(const Key& key, uint seed);
    // A miss waiting for a worker; order is the time it was last asked for.
    struct Queued
    {
        quint64 order = 0;
        qint64 askedAt = 0;
        qreal ratio = 1.0;
        bool heavy = false; // over a moment: for the worker of larger pictures
    };
    const Stamp& stampOf(const QString& path);
    void enqueue(const Key& key, qreal ratio);
    void startDecodes();
    void finished(const Key& key, const QImage& image, qreal ratio, bool heavy, qint64 work);
    std::map<quint64, Key>& orderOf(bool heavy) { return heavy ? m_heavyOrder : m_order; }
    void recheckFailed();
    struct Link;

    QCache<Key, QPixmap> m_pictures; // cost in KiB
    QCache<Key, bool> m_failed;
    QSet<Key> m_pending; // queued or being decoded
    QHash<Key, Queued> m_queued;
    std::map<quint64, Key> m_order; // by Queued::order: the newest last
    std::map<quint64, Key> m_heavyOrder; // the same, of the heavy requests
    quint64 m_nextOrder = 0;
    int m_decoding = 0;
    int m_heavyDecoding = 0;
    Lanes m_lanes;
    QHash<QString, Stamp> m_stamps;
    // Failed files looked at again once their stamp may have changed.
    struct Recheck
    {
        FileStamp file;
        qint64 failedAt = 0;
    };
    QHash<QString, Recheck> m_recheck;
    QTimer m_recheckTimer;
    // Owned, but left running when the cache goes while a decode would keep it waiting.
    QThreadPool* m_pool;
    std::shared_ptr<Link> m_link;
};
