/*
 * Declares a single shared popup that holds the latest remote-control request between its arrival
 * and the user's answer. The owner of the tray fills or withdraws it through the public methods,
 * and the slots serve its own buttons and timer.
 */
#pragma once

#include "records/ContactData.h"
#include "records/DBMessageSave.h"

#include <QMap>
#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// The lower-right request of a contact to control the user's desktop: accept or refuse.
// One long-lived box; closing hides it.
class VNCMsgBox : public QWidget
{
    Q_OBJECT

public:
    static VNCMsgBox* getInstance();

    void setRemoteRequest(const PopupMsgData& request);
    void closeMsgBox(const QString& jid);
    void closeAllMsgBox();
    void showAgain();
    // Replaces each mention markup of the text by "@" and the person's name.
    static void parseMention(QString& text);

    // Keeps its value after the box closes, so it does not tell whether a request is still
    // waiting.
    QString requesterJid() const { return m_strJid; }

signals:
    void signal_enterEvent();
    void signal_leaveEvent();

public slots:
    void slot_close();
    void slot_accept();
    void slot_refuse();
    void slot_lookup();
    void slot_showTimeout();
    void slot_updatevcard(const QMap<QString, FriendData>& mapData);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Private, as is the destructor, so that getInstance stays the way to obtain the box.
    explicit VNCMsgBox(QWidget* parent = nullptr);
    ~VNCMsgBox() override;

    void setupForm();
    void retranslateForm();
    void closeAndClearMark();

    static VNCMsgBox* s_instance;

    // Set together with m_request, and compared with the jid of a withdrawal.
    QString m_strJid;
    PopupMsgData m_request;
    int m_nMode = -1;
    // Single countdown for both showing and leaving; its timeout slot stops it, so it fires once
    // per start.
    QTimer m_timer;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_imgIcon = nullptr;
    QLabel* m_senderLabel = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_textLabel = nullptr;
    PushButtonEx* m_lookupBtn = nullptr;
    PushButtonEx* m_acceptBtn = nullptr;
    PushButtonEx* m_refuseBtn = nullptr;
};
