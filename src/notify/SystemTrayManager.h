#pragma once

#include "records/DBMessageSave.h"
#include "records/MessageData.h"
#include "records/UrgentMsgData.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

class BiuMsgBox;
class CMenuEx;
class QAction;
class QTimer;

// The shell's one tray icon: presence, menu, connecting animation, flashing while unread
// messages or a remote-assistance request wait, and the hand-over to the corner pop-ups.
class SystemTrayManager : public QObject
{
    Q_OBJECT

public:
    static SystemTrayManager* getInstance();

    void loginFinished(int status);
    void startShakeTimer();
    void setLoginMenu();
    void hide();
    void setIsUserQuit(bool quit);
    void showTimeOutErrorMsg();
    void addUnreadMsg(const QString& jid, const MessageData& msg);
    void delfrdMsgById(const QString& jid, const QString& id);
    void clickTrayIcon();
    void abortAllShake();
    bool hasUnreadMsg() const { return !m_listActJid.isEmpty(); }
    void cancelFlicker();
    void retranslateUi();
    void addRemoteRequest(int unused, const PopupMsgData& req);
    void clearRemoteRequest() { m_bRemoteRequest = false; }
    void showDuuMsg(const DuuMsgData& msg);
    void showDingMsg(const DingMsgData& msg);
    void showReplyMention(const UrgentReplyData& rec);
    void showAndroidMsg(bool isLogin);
    void showLaterMsg(const QString& id, const QString& text, const QString& time);
    void showLaterMsgList(const QList<LaterMsgData>& list);
    void showLiveAppointTip(const QString& id, const QString& time, int kind, int subKind, int bigMeeting);
    void updateGroupName(const QString& jid, const QString& name);
    void updateServiceNumberInfo(const QString& jid, const QString& icon, const QString& name);

    QSystemTrayIcon* trayIcon() const { return m_pTrayIcon; }
    CMenuEx* menu() const { return m_pMenu; }
    int status() const { return m_nStatus; }
    // The presence value alone, without redrawing the icon.
    void setStatus(int status) { m_nStatus = status; }
    void setLoggerChanged(bool changed) { m_bLoggerChanged = changed; }
    bool isLoggerChanged() const { return m_bLoggerChanged; }
    QStringList activeJids() const { return m_listActJid; }
    QStringList serviceJids() const { return m_listServiceJid; }
    bool hasRemoteRequest() const { return m_bRemoteRequest; }
    bool isLoginMenu() const { return m_bLoginMenu; }
    QList<DuuMsgData> duuQueue() const { return m_listDuuMsg; }
    BiuMsgBox* duuBox() const { return m_pBiuMsgBox; }
    // The one box of urgent messages and reply mentions, and how many wait behind it.
    BiuMsgBox* urgentBox() const;
    int urgentWaiting() const { return qMax(0, m_urgentItems.size() - 1); }
    QTimer* shakeTimer() const { return m_pShakeTimer; }
    QTimer* mousePosTimer() const { return m_pMousePosTimer; }
    QTimer* connectTimer() const { return m_pConnectTimer; }

    // Empty for codes other than 0, 1, 2 and 4.
    static QString statusText(int status);
    static QString statusIconPath(int status);

public slots:
    void slot_offlineToolInit();
    void slot_flagchange(QString strDeviceId);
    void slot_setSystemToolTip();
    void slot_removeActJid(QString strJid);
    void slot_showMainwindow();
    void slot_closeBiuWidget(QString& strSessionId);

private slots:
    void slot_timeOutShakeHead();
    void slot_trayActivated(QSystemTrayIcon::ActivationReason reason);
    void slot_showLoginNew();
    void slot_changeUser();
    void slot_quit();
    void slot_pAct1();
    void slot_pAct2();
    void slot_pAct3();
    void slot_pAct5();
    void slot_trayMenuChange();
    void slot_disconnectnet();
    void slot_IsConnected(bool connected);
    void slot_checkMousePos();
    void slot_QuitDovaneView();
    void slot_changeLoginIcon();

signals:
    void signal_showMainWindow();
    void signal_changeuser(QString);
    void signal_closeMainWindow();
    void signal_pAct1();
    void signal_pAct2();
    void signal_pAct3();
    void signal_pAct5();

private:
    SystemTrayManager(const QIcon& icon, QObject* parent);
    ~SystemTrayManager() override;

    static QPixmap loadTrayPixmap(const QString& path);
    static QString picture(const char* relative);
    QString toolTipText(const QString& statusText) const;
    void installMenu(const QList<QAction*>& entries);
    static void startIdle(QTimer* timer, int ms);

    friend class TestSystemTray;

    int m_nStatus = 0;
    bool m_bLoggerChanged = false;
    QStringList m_listActJid;
    bool m_bRemoteRequest = false;
    PopupMsgData m_remoteRequest;
    QSystemTrayIcon* m_pTrayIcon = nullptr;
    CMenuEx* m_pMenu = nullptr;
    QAction* m_pActOnline = nullptr;
    QAction* m_pActLeave = nullptr;
    QAction* m_pActBusy = nullptr;
    QAction* m_pActOffline = nullptr;
    QAction* m_pActOpenMainPanel = nullptr;
    QAction* m_pActChangeUser = nullptr;
    QAction* m_pActExit = nullptr;
    QAction* m_pActOpenLogin = nullptr;
    QAction* m_pActQuitLogin = nullptr;
    QTimer* m_pConnectTimer = nullptr;
    int m_nLoadingFrame = 1;
    bool m_bReconnected = false;
    bool m_bIsUserQuit = false;
    bool m_bLoginMenu = true;
    QTimer* m_pShakeTimer = nullptr;
    QTimer* m_pMousePosTimer = nullptr;
    bool m_bFlashOn = true;
    QStringList m_listServiceJid;
    // An urgent message or a reply mention, as the urgent box shows it.
    struct UrgentItem
    {
        bool reply = false;
        DingMsgData ding;
        UrgentReplyData mention;
        const QString& sessionId() const { return reply ? mention.sessionId : ding.sessionId; }
        bool sameAs(const UrgentItem& other) const { return reply == other.reply && sessionId() == other.sessionId(); }
    };
    void queueUrgent(const UrgentItem& item);
    void showNewestUrgent();
    QPointer<BiuMsgBox> m_pUrgentBox;
    // Newest first; the first is the one the box shows.
    QList<UrgentItem> m_urgentItems;
    UrgentItem m_urgentShown;
    bool m_urgentRefreshDue = false;
    QList<DuuMsgData> m_listDuuMsg;
    BiuMsgBox* m_pBiuMsgBox = nullptr;
    QString m_strShownDuuTime; // time text of the message the duu box shows
};
