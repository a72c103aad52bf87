/*
 * Runs keyed jobs, a limited number at a time. A waiting key sits in both the order list and the
 * waiting hash, and startWaiting moves it to the running hash once its start has returned an
 * object. Dropping a running job, a call to finished and the destruction of a job's object lead
 * back to startWaiting, which fills free places from the front of the order.
 */
#include "http/ViewDownloads.h"

#include <QPointer>

#include <algorithm>

ViewDownloads::ViewDownloads(int atOnce, QObject* view)
    : QObject(view)
    , m_atOnce(std::max(1, atOnce))
{
}

ViewDownloads::~ViewDownloads()
{
    clear();
}

bool ViewDownloads::add(const QString& key, Start start)
{
    if (contains(key) || !start)
        return false;
    m_waiting.insert(key, std::move(start));
    m_waitingOrder.append(key);
    startWaiting();
    return true;
}

void ViewDownloads::raise(const QString& key)
{
    const int at = m_waitingOrder.indexOf(key);
    if (at > 0)
        m_waitingOrder.move(at, 0);
}

void ViewDownloads::drop(const QString& key)
{
    if (m_waiting.remove(key) > 0) {
        m_waitingOrder.removeOne(key);
        return;
    }
    if (m_running.contains(key)) {
        forgetRunning(key, true);
        startWaiting();
    }
}

void ViewDownloads::keepOnly(const QSet<QString>& shown)
{
    // Waiting keys are sorted out before running jobs end, so a freed place cannot go to a job the
    // view no longer shows.
    QStringList kept;
    for (const QString& key : qAsConst(m_waitingOrder)) {
        if (shown.contains(key))
            kept.append(key);
        else
            m_waiting.remove(key);
    }
    m_waitingOrder = kept;
    const QStringList running = m_running.keys();
    for (const QString& key : running) {
        if (!shown.contains(key))
            forgetRunning(key, true);
    }
    startWaiting();
}

void ViewDownloads::clear()
{
    // The queue is emptied first, so nothing is left to start in the places the deletions free.
    dropWaiting();
    const QStringList running = m_running.keys();
    for (const QString& key : running)
        forgetRunning(key, true);
}

void ViewDownloads::dropWaiting()
{
    m_waiting.clear();
    m_waitingOrder.clear();
}

void ViewDownloads::finished(const QString& key)
{
    if (!m_running.contains(key))
        return;
    forgetRunning(key, false);
    startWaiting();
}

bool ViewDownloads::contains(const QString& key) const
{
    return m_waiting.contains(key) || m_running.contains(key);
}

void ViewDownloads::forgetRunning(const QString& key, bool endIt)
{
    const Running job = m_running.take(key);
    // The link is cut before the delete, or the destroyed handler would start the next job in the
    // middle of a drop. After finished() it also keeps the old object's later end from removing a
    // new job under the same key.
    disconnect(job.ended);
    // Deleted, not aborted: an abort reports, and the view that dropped the job (or is
    // going) has no use for its report.
    if (endIt)
        delete job.object;
}

void ViewDownloads::startWaiting()
{
    // A start may end at once and free its place again: one loop, never a nested start.
    if (m_starting)
        return;
    m_starting = true;
    // Both the start and the receivers of signal_started may delete this set, so the guard is
    // checked before members are touched again.
    QPointer<ViewDownloads> alive(this);
    while (alive && m_running.size() < m_atOnce && !m_waitingOrder.isEmpty()) {
        const QString key = m_waitingOrder.takeFirst();
        const Start start = m_waiting.take(key);
        QObject* object = start();
        if (!alive)
            return;
        if (!object)
            continue;
        ++m_started;
        Running job;
        job.object = object;
        job.ended = connect(object, &QObject::destroyed, this, [this, key] {
            m_running.remove(key);
            startWaiting();
        });
        m_running.insert(key, job);
        m_mostRunning = std::max(m_mostRunning, m_running.size());
        emit signal_started(key);
    }
    if (alive)
        m_starting = false;
}
