/*
 * Collects notices under one mutex until a window takes them all at once. Both posting calls end
 * in the same routine, which folds a notice into a waiting one, drops a repeat or appends it. Only
 * an append is followed by the signal.
 */
#include "db/DBNotices.h"

#include <QMutexLocker>

namespace {
// A window that never takes them must not let them grow without end.
constexpr int kMaxWaiting = 32;
} // namespace

DBNotices* DBNotices::instance()
{
    static DBNotices* notices = new DBNotices;
    return notices;
}

void DBNotices::post(int kind, const QString& path, const QString& detail, int count, int changes)
{
    add({kind, path, detail, count, changes}, false);
}

void DBNotices::postAdding(int kind, const QString& path, int count, int changes)
{
    add({kind, path, QString(), count, changes}, true);
}

void DBNotices::add(const DBNotice& notice, bool adding)
{
    {
        QMutexLocker locker(&m_mutex);
        for (DBNotice& waiting : m_waiting) {
            if (waiting.kind != notice.kind || waiting.path != notice.path)
                continue;
            if (adding) {
                // A waiting count of 2 and a new one of 3 become 5 in place.
                waiting.count += notice.count;
                waiting.changes += notice.changes;
                return;
            }
            if (waiting.detail == notice.detail && waiting.count == notice.count && waiting.changes == notice.changes)
                return;
        }
        if (m_waiting.size() >= kMaxWaiting)
            m_waiting.removeFirst();
        m_waiting.append(notice);
    }
    // Emitted once the lock is released: a directly connected slot may call take(), which locks
    // the same non-recursive mutex.
    emit signal_noticePosted();
}

QList<DBNotice> DBNotices::take()
{
    QMutexLocker locker(&m_mutex);
    QList<DBNotice> taken;
    taken.swap(m_waiting);
    return taken;
}
