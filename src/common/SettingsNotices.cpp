#include "common/SettingsNotices.h"

#include <QMutexLocker>

namespace {
// Settings files are few; the bound only keeps a run over many paths (tests) small.
constexpr int kMaxWaiting = 32;
} // namespace

SettingsNotices* SettingsNotices::instance()
{
    static SettingsNotices* notices = new SettingsNotices; // never destroyed: writers may run at exit
    return notices;
}

void SettingsNotices::post(const QString& path)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_told.contains(path))
            return;
        m_told.insert(path);
        if (m_waiting.size() >= kMaxWaiting)
            m_waiting.removeFirst();
        m_waiting.append(path);
    }
    emit signal_noticePosted();
}

QStringList SettingsNotices::take()
{
    QMutexLocker locker(&m_mutex);
    QStringList taken;
    taken.swap(m_waiting);
    return taken;
}

int SettingsNotices::toldCount()
{
    QMutexLocker locker(&m_mutex);
    return m_told.size();
}
