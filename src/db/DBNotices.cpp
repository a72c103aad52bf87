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

void DBNotices::post(int kind, const QString& path, const QString& detail)
{
    {
        QMutexLocker locker(&m_mutex);
        for (const DBNotice& waiting : qAsConst(m_waiting)) {
            if (waiting.kind == kind && waiting.path == path && waiting.detail == detail)
                return;
        }
        if (m_waiting.size() >= kMaxWaiting)
            m_waiting.removeFirst();
        m_waiting.append({kind, path, detail});
    }
    emit signal_noticePosted();
}

QList<DBNotice> DBNotices::take()
{
    QMutexLocker locker(&m_mutex);
    QList<DBNotice> taken;
    taken.swap(m_waiting);
    return taken;
}
