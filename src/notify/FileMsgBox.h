/*
 * Declares a pop-up that callers reach through static functions and fill with setdata, which may
 * be called again while it is open. The slots serve its own buttons, its timer and arriving friend
 * data, and the event handlers pause the countdown and follow language changes.
 */
#pragma once

#include "records/ContactData.h"
#include "records/MessageData.h"

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// The lower-right offer of an incoming file: receive, save as or reject (a group's shared
// file: download). At most one exists; closing deletes it.
class FileMsgBox : public QWidget
{
    Q_OBJECT

public:
    static FileMsgBox* getInstance();
    // The current pop-up, or null when none is open.
    static FileMsgBox* current() { return s_instance; }

    void setdata(const QString& jid, const MessageData& data);
    void closeFileMsgBox(const QString& jid);
    static QPixmap getFileIcon(const QString& strFileName);

public slots:
    void slot_updatevcard(const QMap<QString, FriendData>& mapData);
    void slot_timeout();
    void slot_close();
    void slot_accept();
    void slot_save();
    void slot_reject();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Private, like the destructor, so that outside code can neither create a second pop-up nor
    // delete this one directly.
    explicit FileMsgBox(QWidget* parent = nullptr);
    ~FileMsgBox() override;

    void setupForm();
    void retranslateForm();
    void fitButton(PushButtonEx* button);
    void answer(const QString& action, bool openChat);

    static FileMsgBox* s_instance;

    // The chat of the current offer: answers go to it, and close requests and friend data are
    // matched against it.
    QString m_jid;
    MessageData m_data;
    // Active while the pop-up counts down to closing itself.
    QTimer m_timer;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_senderLabel = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_fileIcon = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    PushButtonEx* m_acceptBtn = nullptr;
    PushButtonEx* m_saveAsBtn = nullptr;
    PushButtonEx* m_refuseBtn = nullptr;
};
