#include "notify/SystemTrayManager.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "ctrls/CMenuEx.h"
#include "notify/AndroidMsg.h"
#include "constants/OutsideBounds.h"
#include "notify/BiuMsgBox.h"
#include "notify/FileMsgBox.h"
#include "notify/INotifyMainWindow.h"
#include "notify/LaterMsgBox.h"
#include "notify/LiveAppointTip.h"
#include "notify/NotifyLog.h"
#include "notify/NotifyShared.h"
#include "notify/SmallMsgBox.h"
#include "notify/VNCMsgBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

namespace {

const int kConnectMs = 1000;
const int kShakeMs = 500;
const int kMousePosMs = 300;
const int kBoxHideMs = 1000;

bool isFileType(int type)
{
    return type == 1 || type == 14 || type == 17 || type == 18;
}

} // namespace

SystemTrayManager* SystemTrayManager::getInstance()
{
    static SystemTrayManager* instance = new SystemTrayManager(QIcon(), nullptr);
    return instance;
}

QString SystemTrayManager::picture(const char* relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

QString SystemTrayManager::statusText(int status)
{
    switch (status) {
    case 0:
        return tr("offline");
    case 1:
        return tr("online");
    case 2:
        return tr("leave");
    case 4:
        return tr("busy");
    default:
        return QString();
    }
}

QString SystemTrayManager::statusIconPath(int status)
{
    switch (status) {
    case 0:
        return picture("/Resources/Images/SysTrayIcon/kvim_ic_taskbar_offline.png");
    case 2:
        return picture("/Resources/Images/SysTrayIcon/kvim_ic_taskbar_away.png");
    case 4:
        return picture("/Resources/Images/SysTrayIcon/kvim_ic_taskbar_busy.png");
    default:
        return picture("/Resources/Images/SysTrayIcon/kvim_ic_taskbar.png");
    }
}

QPixmap SystemTrayManager::loadTrayPixmap(const QString& path)
{
    if (DpiScale::scaleValue(1) == 1)
        return QPixmap(path);
    return CommonFun::getRoundPixmap(path, DpiScale::scaleValue(16));
}

void SystemTrayManager::startIdle(QTimer* timer, int ms)
{
    if (!timer->isActive())
        timer->start(ms);
}

SystemTrayManager::SystemTrayManager(const QIcon&, QObject* parent)
    : QObject(parent)
{
    m_pMenu = new CMenuEx();
    m_pActOnline = new QAction(tr("online"), this);
    m_pActLeave = new QAction(tr("leave"), this);
    m_pActBusy = new QAction(tr("busy"), this);
    m_pActOffline = new QAction(tr("offline"), this);
    m_pActOpenMainPanel = new QAction(tr("openMainPanel"), this);
    m_pActOpenLogin = new QAction(tr("openlogindialog"), this);
    m_pActQuitLogin = new QAction(tr("exit"), this);
    m_pActChangeUser = new QAction(tr("changeUser"), this);
    m_pActExit = new QAction(tr("exit"), this);
    connect(m_pActOnline, SIGNAL(triggered(bool)), this, SLOT(slot_pAct1()));
    connect(m_pActLeave, SIGNAL(triggered(bool)), this, SLOT(slot_pAct2()));
    connect(m_pActBusy, SIGNAL(triggered(bool)), this, SLOT(slot_pAct3()));
    connect(m_pActOffline, SIGNAL(triggered(bool)), this, SLOT(slot_pAct5()));
    connect(m_pActOpenMainPanel, SIGNAL(triggered()), this, SLOT(slot_showMainwindow()));
    connect(m_pActOpenLogin, SIGNAL(triggered()), this, SLOT(slot_showLoginNew()));
    connect(m_pActQuitLogin, SIGNAL(triggered()), this, SLOT(slot_QuitDovaneView()));
    connect(m_pActChangeUser, SIGNAL(triggered()), this, SLOT(slot_changeUser()));
    connect(m_pActExit, SIGNAL(triggered()), this, SLOT(slot_quit()));
    m_pMenu->clear();

    m_pTrayIcon = new QSystemTrayIcon(this);
    m_pTrayIcon->setIcon(QIcon(loadTrayPixmap(statusIconPath(0))));
    m_pTrayIcon->setVisible(true);
    connect(m_pTrayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
            SLOT(slot_trayActivated(QSystemTrayIcon::ActivationReason)));
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, SIGNAL(signal_login()), this, SLOT(slot_trayMenuChange()));
    connect(relay, SIGNAL(signal_logout()), this, SLOT(slot_offlineToolInit()));
    connect(relay, SIGNAL(signal_disConnectNetForSys()), this, SLOT(slot_disconnectnet()));
    connect(relay, SIGNAL(signal_loggerChanged(QString)), this, SLOT(slot_flagchange(QString)));
    connect(relay, SIGNAL(signal_isConnected(bool)), this, SLOT(slot_IsConnected(bool)));
    connect(relay, SIGNAL(signal_StrToBlock(QString)), this, SLOT(slot_removeActJid(QString)));

    m_pConnectTimer = new QTimer(this);
    m_pShakeTimer = new QTimer(this);
    m_pMousePosTimer = new QTimer(this);
    connect(m_pConnectTimer, SIGNAL(timeout()), this, SLOT(slot_changeLoginIcon()));
    connect(m_pShakeTimer, SIGNAL(timeout()), this, SLOT(slot_timeOutShakeHead()));
    connect(m_pMousePosTimer, SIGNAL(timeout()), this, SLOT(slot_checkMousePos()));
    m_pTrayIcon->setContextMenu(m_pMenu);
    setLoginMenu();
}

SystemTrayManager::~SystemTrayManager()
{
    delete m_pMenu;
}

void SystemTrayManager::installMenu(const QList<QAction*>& entries)
{
    m_pMenu->clear();
    for (QAction* entry : entries) {
        if (entry)
            m_pMenu->addAction(entry);
        else
            m_pMenu->addSeparator();
    }
    m_pMenu->setMenuStyle(2);
}

void SystemTrayManager::setLoginMenu()
{
    installMenu({m_pActOpenLogin, m_pActQuitLogin});
    m_bLoginMenu = true;
    m_pTrayIcon->setToolTip(CommonFun::getProductShowName());
}

void SystemTrayManager::slot_trayMenuChange()
{
    NOTIFY_FUN_SCOPE(3, "SystemTrayIcon::slot_traymenuchange()");
    installMenu({m_pActOnline, m_pActLeave, m_pActBusy, m_pActOffline, nullptr, m_pActChangeUser, nullptr,
                 m_pActOpenMainPanel, m_pActExit});
    m_bLoginMenu = false;
}

QString SystemTrayManager::toolTipText(const QString& statusText) const
{
    const UserInfoData me = MainEventProcess::getUserInfoData();
    QString account = me.card.employeeCode;
    if (account.isEmpty())
        account = me.card.mobile;
    return tr("user") + account + QLatin1Char('\n') + tr("status") + QStringLiteral("：") + statusText;
}

void SystemTrayManager::loginFinished(int status)
{
    if (m_bIsUserQuit) {
        m_pTrayIcon->setVisible(false);
        IMLOG_DEBUG << "entry fun SystemTrayManager::loginFinished(),用户退出," << "\n";
        return;
    }
    m_pConnectTimer->stop();
    m_nStatus = status;
    m_pTrayIcon->setIcon(QIcon(loadTrayPixmap(statusIconPath(status))));
    m_pTrayIcon->setVisible(true);
    // Codes nobody uses show as online here.
    const QString text = statusText(status);
    m_pTrayIcon->setToolTip(toolTipText(text.isEmpty() ? tr("online") : text));
}

void SystemTrayManager::slot_setSystemToolTip()
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayIcon::slot_setSystemToolTip()");
    m_pTrayIcon->setToolTip(toolTipText(statusText(m_nStatus)));
}

void SystemTrayManager::slot_offlineToolInit()
{
    m_pTrayIcon->setToolTip(toolTipText(tr("offline")));
}

void SystemTrayManager::startShakeTimer()
{
    startIdle(m_pConnectTimer, kConnectMs);
}

void SystemTrayManager::hide()
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayManager::hide()");
    m_pTrayIcon->setVisible(false);
}

void SystemTrayManager::setIsUserQuit(bool quit)
{
    m_bIsUserQuit = quit;
    if (quit) {
        m_pTrayIcon->setVisible(false);
        IMLOG_DEBUG << "fun SystemTrayManager::setIsUserQuit(),用户退出,m_bIsUserQuit=true." << "\n";
    }
}

void SystemTrayManager::showTimeOutErrorMsg()
{
    IMLOG_DEBUG << "entry fun SystemTrayManager::showTimeOutErrorMsg(),m_bReconnected=" << int(m_bReconnected) << "\n";
    // The connection-timeout box stays off: nothing in the program turns its switch on.
    loginFinished(0);
    IMLOG_DEBUG << "exit fun SystemTrayManager::showTimeOutErrorMsg()" << "\n";
}

void SystemTrayManager::addUnreadMsg(const QString& jid, const MessageData& msg)
{
    startIdle(m_pShakeTimer, kShakeMs);
    m_pTrayIcon->setToolTip(QString());
    m_listActJid.removeAll(jid);
    m_listActJid.prepend(jid);
    SmallMsgBox::getInstance()->setdata(jid, msg);
    if (msg.messageType == kServiceType && !m_listServiceJid.contains(jid))
        m_listServiceJid << jid;
    if (isFileType(msg.messageType))
        FileMsgBox::getInstance()->setdata(jid, msg);
    if (!m_listActJid.isEmpty())
        startIdle(m_pMousePosTimer, kMousePosMs);
}

void SystemTrayManager::slot_timeOutShakeHead()
{
    if (m_bFlashOn) {
        QPixmap shown;
        if (m_bRemoteRequest) {
            shown = CommonFun::getRoundPixmap(picture("/Resources/images/SysTrayIcon/ic_tray_control.png"), 16);
        } else if (m_listActJid.isEmpty()) {
            m_pShakeTimer->stop();
            shown = loadTrayPixmap(statusIconPath(m_nStatus));
        } else {
            const QString latest = m_listActJid.first();
            if (CommonFun::isRoomJid(latest)) {
                shown = loadTrayPixmap(picture("/Resources/Images/SysTrayIcon/ic_portrait_group.png"));
            } else {
                // The photo comes from the service and the flash repeats twice a second: it is
                // shaped once at the icon's size, off this thread; the default head until then.
                const QString photo = MainEventProcess::getFriendData(latest).card.photoPath;
                const int side = DpiScale::scaleValue(16);
                if (PictureCache* cache = PictureCache::instance())
                    shown = cache->picture(photo, QSize(side, side), 1.0, PictureFile::Circle);
                if (shown.isNull())
                    shown = CommonFun::getRoundPixmap(picture("/Resources/images/FriendDetail/defaultHead.png"), side);
            }
        }
        m_pTrayIcon->setIcon(QIcon(shown));
        m_pTrayIcon->setVisible(true);
    } else {
        m_pTrayIcon->setIcon(QIcon());
        m_pTrayIcon->setVisible(true);
    }
    m_bFlashOn = !m_bFlashOn;
}

void SystemTrayManager::slot_checkMousePos()
{
    const QPoint cursor = QCursor::pos();
    const QRect icon = m_pTrayIcon->geometry();
    SmallMsgBox* box = SmallMsgBox::getInstance();
    const bool inside = icon.left() < cursor.x() && cursor.x() < icon.left() + icon.width() && icon.top() < cursor.y()
                        && cursor.y() < icon.top() + icon.height();
    if (inside) {
        if (m_bRemoteRequest)
            VNCMsgBox::getInstance()->showAgain();
        if (m_listActJid.isEmpty())
            return;
        if (box->isHidden()) {
            box->update();
            box->showSmallMsgBox(icon.left() + icon.width() / 2, icon.height());
        } else if (box->showTimer()->isActive()) {
            box->update();
            box->showTimer()->stop();
        }
        return;
    }
    if (!box->isMouseIn() && box->isVisible() && !box->showTimer()->isActive())
        box->showTimer()->start(kBoxHideMs);
}

void SystemTrayManager::slot_trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayIcon::slot_trayActivated(QSystemTrayIcon::ActivationReason reason)");
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_bRemoteRequest) {
        MainEventProcess::viewRemoteRequest(m_remoteRequest);
        VNCMsgBox::getInstance()->closeAllMsgBox();
        m_bRemoteRequest = false;
    } else if (!m_listActJid.isEmpty()) {
        SmallMsgBox* box = SmallMsgBox::getInstance();
        if (box->isVisible())
            box->hide();
        clickTrayIcon();
    } else if (m_bLoginMenu) {
        MainEventProcess::showLoginWindow();
    } else {
        emit signal_showMainWindow();
    }
}

void SystemTrayManager::clickTrayIcon()
{
    NOTIFY_FUN_SCOPE(3, "SystemTrayIcon::clickTrayIcon()");
    if (m_listActJid.isEmpty())
        return;
    const QString jid = m_listActJid.first();
    INotifyMainWindow::gotoChatOrDrop(jid, m_listServiceJid.contains(jid), true);
    delfrdMsgById(jid, QString());
    abortAllShake();
}

void SystemTrayManager::delfrdMsgById(const QString& jid, const QString& id)
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayIcon::delfrdMsgById()");
    SmallMsgBox* box = SmallMsgBox::getInstance();
    if (!id.isEmpty()) {
        if (MainEventProcess::removeUnreadById(jid) == 0)
            slot_removeActJid(jid);
        box->removeMsgBySequenceAndUpdate(jid, id);
    } else if (!jid.isEmpty()) {
        box->slot_handleDataAfterOpenDialog(jid);
        slot_removeActJid(jid);
    } else {
        box->removeAll();
        abortAllShake();
    }
}

void SystemTrayManager::slot_removeActJid(QString strJid)
{
    m_listActJid.removeAll(strJid);
    if (!m_listActJid.isEmpty())
        return;
    m_pMousePosTimer->stop();
    if (m_pTrayIcon->toolTip().isEmpty())
        slot_setSystemToolTip();
}

void SystemTrayManager::abortAllShake()
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayIcon::abortAllShake()");
    m_listActJid.clear();
    m_listServiceJid.clear();
    m_pMousePosTimer->stop();
    if (m_pTrayIcon->toolTip().isEmpty())
        slot_setSystemToolTip();
}

void SystemTrayManager::cancelFlicker()
{
    SmallMsgBox::getInstance()->slot_btnAbortShake();
}

void SystemTrayManager::retranslateUi()
{
    m_pActOnline->setText(tr("online"));
    m_pActLeave->setText(tr("leave"));
    m_pActBusy->setText(tr("busy"));
    m_pActOffline->setText(tr("offline"));
    m_pActOpenMainPanel->setText(tr("openMainPanel"));
    m_pActOpenLogin->setText(tr("openlogindialog"));
    m_pActQuitLogin->setText(tr("exit"));
    m_pActChangeUser->setText(tr("changeUser"));
    m_pActExit->setText(tr("exit"));
    slot_setSystemToolTip();
}

void SystemTrayManager::addRemoteRequest(int, const PopupMsgData& req)
{
    if (req.kind == 1) {
        m_bRemoteRequest = true;
        startIdle(m_pMousePosTimer, kMousePosMs);
        startIdle(m_pShakeTimer, kShakeMs);
        VNCMsgBox::getInstance()->setRemoteRequest(req);
        m_remoteRequest = req;
        return;
    }
    VNCMsgBox::getInstance()->setRemoteRequest(req);
}

void SystemTrayManager::showDuuMsg(const DuuMsgData& msg)
{
    QString shownTime;
    if (m_pBiuMsgBox) {
        // A hidden box shows nothing: a message must not wait behind it.
        if (m_pBiuMsgBox->isVisible())
            shownTime = m_strShownDuuTime;
    } else {
        m_pBiuMsgBox = new BiuMsgBox();
        connect(m_pBiuMsgBox, SIGNAL(signal_close(QString&)), this, SLOT(slot_closeBiuWidget(QString&)));
    }
    for (int i = 0; i < m_listDuuMsg.size(); ++i) {
        if (m_listDuuMsg.at(i).sessionId == msg.sessionId) {
            m_listDuuMsg.removeAt(i);
            break;
        }
    }
    if (!shownTime.isEmpty() && msg.time < shownTime) {
        if (m_listDuuMsg.size() <= OutsideBounds::kUrgentWaitingMessages)
            m_listDuuMsg.append(msg);
        m_pBiuMsgBox->setWaitingCount(m_listDuuMsg.size() - 1);
        return;
    }
    m_strShownDuuTime = msg.time;
    m_pBiuMsgBox->showDuuMsg(msg);
    m_listDuuMsg.prepend(msg);
    // The one shown and the bound waiting behind it.
    while (m_listDuuMsg.size() > OutsideBounds::kUrgentWaitingMessages + 1)
        m_listDuuMsg.removeLast();
    m_pBiuMsgBox->setWaitingCount(m_listDuuMsg.size() - 1);
}

void SystemTrayManager::slot_closeBiuWidget(QString& strSessionId)
{
    for (int i = 0; i < m_listDuuMsg.size(); ++i) {
        if (m_listDuuMsg.at(i).sessionId == strSessionId) {
            m_listDuuMsg.removeAt(i);
            break;
        }
    }
    if (!m_pBiuMsgBox)
        return;
    if (m_listDuuMsg.isEmpty()) {
        m_pBiuMsgBox->hide();
        return;
    }
    m_strShownDuuTime = m_listDuuMsg.first().time;
    m_pBiuMsgBox->showDuuMsg(m_listDuuMsg.first());
    m_pBiuMsgBox->setWaitingCount(m_listDuuMsg.size() - 1);
}

void SystemTrayManager::showDingMsg(const DingMsgData& msg)
{
    UrgentItem item;
    item.ding = msg;
    queueUrgent(item);
}

void SystemTrayManager::showReplyMention(const UrgentReplyData& rec)
{
    UrgentItem item;
    item.reply = true;
    item.mention = rec;
    queueUrgent(item);
}

BiuMsgBox* SystemTrayManager::urgentBox() const
{
    return m_pUrgentBox;
}

void SystemTrayManager::queueUrgent(const UrgentItem& item)
{
    // One box for the kind: it shows the newest, the rest wait behind it (one per
    // conversation and kind), up to a bound. In a burst the box is filled once, at the end
    // of the turn, not once a message.
    for (int i = m_urgentItems.size() - 1; i >= 0; --i) {
        if (m_urgentItems.at(i).sameAs(item))
            m_urgentItems.removeAt(i);
    }
    m_urgentItems.prepend(item);
    while (m_urgentItems.size() > OutsideBounds::kUrgentWaitingMessages + 1)
        m_urgentItems.removeLast();
    if (!m_pUrgentBox) {
        m_pUrgentBox = new BiuMsgBox();
        // The one shown is done with; the next newest takes the box.
        connect(m_pUrgentBox, &BiuMsgBox::signal_dismissed, this, [this] {
            for (int i = 0; i < m_urgentItems.size(); ++i) {
                if (m_urgentItems.at(i).sameAs(m_urgentShown)) {
                    m_urgentItems.removeAt(i);
                    break;
                }
            }
            if (!m_urgentItems.isEmpty())
                QTimer::singleShot(0, this, &SystemTrayManager::showNewestUrgent);
        });
    }
    if (!m_pUrgentBox->isVisible()) {
        showNewestUrgent();
        return;
    }
    if (!m_urgentRefreshDue) {
        m_urgentRefreshDue = true;
        QTimer::singleShot(0, this, &SystemTrayManager::showNewestUrgent);
    }
}

void SystemTrayManager::showNewestUrgent()
{
    m_urgentRefreshDue = false;
    if (!m_pUrgentBox || m_urgentItems.isEmpty())
        return;
    const UrgentItem& item = m_urgentItems.first();
    m_urgentShown = item;
    if (item.reply)
        m_pUrgentBox->showUrgentReply(item.mention);
    else
        m_pUrgentBox->showDingMsg(item.ding);
    m_pUrgentBox->setWaitingCount(m_urgentItems.size() - 1);
}

void SystemTrayManager::showAndroidMsg(bool isLogin)
{
    AndroidMsg* notice = AndroidMsg::instance();
    notice->showAtScreenCorner();
    notice->setLoginInfo(1, isLogin);
}

void SystemTrayManager::showLaterMsg(const QString& id, const QString& text, const QString& time)
{
    LaterMsgBox::getInstance()->showLaterMsg(id, text, time);
}

void SystemTrayManager::showLaterMsgList(const QList<LaterMsgData>& list)
{
    if (list.size() == 1) {
        const LaterMsgData& only = list.first();
        LaterMsgBox::getInstance()->showLaterMsg(only.laterId, only.laterContent, only.remindTime);
    } else if (list.size() > 1) {
        LaterMsgBox::getInstance()->addLaterCount(list.size());
    }
}

void SystemTrayManager::showLiveAppointTip(const QString& id, const QString& time, int kind, int subKind,
                                           int bigMeeting)
{
    if (!id.isEmpty())
        LiveAppointTip::getInstance()->setData(id, time, kind, subKind, bigMeeting);
}

void SystemTrayManager::updateGroupName(const QString& jid, const QString& name)
{
    SmallMsgBox::getInstance()->updateGroupName(jid, name);
}

void SystemTrayManager::updateServiceNumberInfo(const QString& jid, const QString& icon, const QString& name)
{
    SmallMsgBox::getInstance()->updateServiceNumberInfo(jid, icon, name);
}

void SystemTrayManager::slot_flagchange(QString)
{
    m_bLoggerChanged = true;
}

void SystemTrayManager::slot_showMainwindow()
{
    emit signal_showMainWindow();
    abortAllShake();
}

void SystemTrayManager::slot_showLoginNew()
{
    MainEventProcess::showLoginWindow();
}

void SystemTrayManager::slot_changeUser()
{
    NOTIFY_FUN_SCOPE(2, "SystemTrayIcon::slot_changeUser()");
    emit signal_changeuser(QString());
}

void SystemTrayManager::slot_quit()
{
    emit signal_closeMainWindow();
}

void SystemTrayManager::slot_pAct1()
{
    emit signal_pAct1();
    m_nStatus = 1;
}

void SystemTrayManager::slot_pAct2()
{
    emit signal_pAct2();
    m_nStatus = 2;
}

void SystemTrayManager::slot_pAct3()
{
    emit signal_pAct3();
    m_nStatus = 4;
}

void SystemTrayManager::slot_pAct5()
{
    emit signal_pAct5();
    m_nStatus = 0;
}

void SystemTrayManager::slot_disconnectnet()
{
    if (m_bLoggerChanged)
        return;
    m_nStatus = 0;
    m_pTrayIcon->setToolTip(tr("offline"));
    startIdle(m_pConnectTimer, kConnectMs);
    emit signal_pAct1();
}

void SystemTrayManager::slot_IsConnected(bool connected)
{
    if (connected)
        m_bReconnected = false;
}

void SystemTrayManager::slot_QuitDovaneView()
{
    IMLOG_DEBUG << "SystemTrayManager::slot_QuitDovaneView(),右键菜单退出." << "\n";
    MainEventProcess::sendQuitLoginWindow();
}

void SystemTrayManager::slot_changeLoginIcon()
{
    const char* frame = m_nLoadingFrame == 2 ? "/Resources/Images/SysTrayIcon/loading2.png"
                                             : "/Resources/Images/SysTrayIcon/loading1.png";
    m_pTrayIcon->setIcon(QIcon(loadTrayPixmap(picture(frame))));
    m_pTrayIcon->setVisible(true);
    if (++m_nLoadingFrame > 2)
        m_nLoadingFrame = 1;
    if (CommonFun::isConnected())
        loginFinished(m_nStatus);
}
