/*
 * Shows queued notices one after another in a single reused widget. addNotice() queues or merges a
 * message and, when the pacing timer is idle, shows the first at once; from then on each timeout
 * takes the next, until an empty queue stops the timer.
 */
#include "notify/CQuiclMsgNoticeMgr.h"

#include "common/InertText.h"

#include <QMutexLocker>

CQuiclMsgNoticeMgr* CQuiclMsgNoticeMgr::instance()
{
    static CQuiclMsgNoticeMgr* manager = new CQuiclMsgNoticeMgr();
    return manager;
}

CQuiclMsgNoticeMgr::CQuiclMsgNoticeMgr()
{
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(slot_timeout()));
}

CQuiclMsgNoticeMgr::~CQuiclMsgNoticeMgr() = default;

bool CQuiclMsgNoticeMgr::addNotice(QString jid, const MessageData& msg)
{
    bool idle = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.size() < kWaitingLimit) {
            m_queue.append(QuickMsgNotice::gather(jid, msg));
        } else {
            // Hours of pop-ups help nobody: the last place counts the rest.
            const int merged = m_queue.last().merged > 0 ? m_queue.last().merged + 1 : 2;
            // With five waiting, a sixth message turns the last notice into a summary of 2 and a
            // seventh makes it 3.
            m_queue.last() = QuickMsgNotice::summary(jid, msg, merged);
        }
        idle = !m_timer.isActive();
    }
    // Called after the lock is released: slot_timeout() takes the same non-recursive mutex and
    // would deadlock inside it.
    if (idle)
        slot_timeout();
    return true;
}

void CQuiclMsgNoticeMgr::startNoticeTimer()
{
    m_timer.start(m_paceMs);
}

void CQuiclMsgNoticeMgr::slot_timeout()
{
    QuickMsgNotice next;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty()) {
            m_timer.stop();
            return;
        }
        next = m_queue.takeFirst();
    }
    if (next.merged > 0) {
        // The summary names whose chat its reply opens: the sender of the newest message.
        const QuickMsgNotice newest = QuickMsgNotice::gather(next.jid, next.msg);
        // Both texts below go into one arg() call, so a %1 in a user's name is not filled in.
        next.headPath = newest.headPath;
        // Only what the notice can show is copied into it.
        next.content = CQuickMsgNoticeWidget::tr("latestMessageFrom")
                           .arg(InertText::cut(newest.senderName, InertText::kShownChars),
                                InertText::cut(newest.content, InertText::kShownChars));
    }
    if (!m_notice)
        m_notice = new CQuickMsgNoticeWidget();
    m_notice->setNotice(next);
    m_notice->slot_showWindow();
    startNoticeTimer();
}
