#pragma once

#include "notify/CQuickMsgNoticeWidget.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

// The process-wide queue of quick-message notices: one notice on screen at a time, the
// next one when the pacing timer fires. Call it on the GUI thread: gathering a notice asks
// the chat plugins.
class CQuiclMsgNoticeMgr : public QObject
{
    Q_OBJECT

public:
    static CQuiclMsgNoticeMgr* instance();

    // True when the notice is queued.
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
