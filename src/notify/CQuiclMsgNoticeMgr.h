#pragma once

#include "notify/CQuickMsgNoticeWidget.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

// The process-wide queue of quick-message notices: one notice on screen at a time, the
// next one when the pacing timer fires. At most kWaitingLimit notices wait; in a burst the
// last of them becomes one "N new messages" notice for every message beyond. Call it on the
// GUI thread: gathering a notice asks the chat plugins.
class CQuiclMsgNoticeMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWaitingLimit = 5;

    static CQuiclMsgNoticeMgr* instance();

    // True when the notice is queued or merged into the summary.
    bool addNotice(QString jid, const MessageData& msg);
    void startNoticeTimer();

private slots:
    void slot_timeout();

private:
    CQuiclMsgNoticeMgr();
    ~CQuiclMsgNoticeMgr() override;

    friend class TestQuickMsgNotice;

    QMutex m_mutex;
    QTimer m_timer;
    QList<QuickMsgNotice> m_queue;
    CQuickMsgNoticeWidget* m_notice = nullptr;
    int m_paceMs = 5000;
};
