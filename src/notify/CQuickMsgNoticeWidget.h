#pragma once

#include "records/MessageData.h"

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class PushButtonEx;
class QLabel;
class QPropertyAnimation;
class VcardHeadLabel;

// What a quick-message notice shows of one message.
struct QuickMsgNotice
{
    QString jid;
    MessageData msg;
    QString senderName; // the room's name for a group message
    QString headPath;   // empty for a group message: the default head
    QString content;
    // Above 0: a summary of this many messages; jid and msg are the newest of them.
    int merged = 0;

    // Asks the chat plugins for the room or the contact card.
    static QuickMsgNotice gather(const QString& jid, const MessageData& msg);
    // One notice in place of count messages, msg the newest; asks nobody.
    static QuickMsgNotice summary(const QString& jid, const MessageData& msg, int count);
};

// A notice that slides in at the right edge of the screen, 100 px below the top, with the
// sender, one line of the message and a reply button, and slides out after 5 s.
class CQuickMsgNoticeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CQuickMsgNoticeWidget(QWidget* parent = nullptr);
    ~CQuickMsgNoticeWidget() override;

    void setMsgData(QString jid, const MessageData& msg);
    void setNotice(const QuickMsgNotice& notice);

public slots:
    void slot_showWindow();
    void slot_hideWindow();
    void slot_replay();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void animate(int durationMs, const QRect& from, const QRect& to);
    QRect outside(int top) const;

    friend class TestQuickMsgNotice;

    QString m_strJid;
    QRect m_rectStart;
    QRect m_rectEnd;
    QTimer m_timer;
    bool m_bShow = false;
    MessageData m_msgData;
    QPropertyAnimation* m_pAnimation = nullptr;

    CBaseFormEx* m_backWidget = nullptr;
    VcardHeadLabel* m_labelIcon = nullptr;
    QLabel* m_labelSender = nullptr;
    QLabel* m_labelContent = nullptr;
    PushButtonEx* m_btnReply = nullptr;
};
