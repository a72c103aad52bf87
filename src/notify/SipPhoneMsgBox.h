#pragma once

#include "records/MessageData.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// The lower-right pop-up of an incoming voice call. One instance, hidden rather than
// deleted; the shell's answer hooks do nothing, so its buttons in effect only close it.
class SipPhoneMsgBox : public QWidget
{
    Q_OBJECT

public:
    static SipPhoneMsgBox* getInstance();

    void setdata(const MessageData& message);
    // Hides the shown call of that caller; any other caller's leaves it.
    void closeMsgBox(const QString& jid);

signals:
    void signal_enterEvent();
    void signal_leaveEvent();

public slots:
    void slot_close();
    void slot_lookup();
    void slot_accept();
    void slot_refuse();
    void slot_showTimeout();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    explicit SipPhoneMsgBox(QWidget* parent = nullptr);
    ~SipPhoneMsgBox() override;

    void setupForm();
    void retranslateForm();

    QString m_jid;
    MessageData m_msg;
    QTimer m_timer;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_imgIcon = nullptr;
    QLabel* m_senderLabel = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_textLabel = nullptr;
    PushButtonEx* m_acceptBtn = nullptr;
    PushButtonEx* m_refuseBtn = nullptr;
    PushButtonEx* m_lookupBtn = nullptr;
};
