// Plugin pages opened on demand, the feature switches on the bar, relays to the chat and
// friend pages.
#include "mainwindow/CMainWindowNew.h"

#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginManager.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "http/HttpMgr.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/ContactBtn.h"
#include "records/MucData.h"

#include <QStackedWidget>

// Reports nothing back: a failed load shows only when the caller looks the plugin up afterwards,
// as loadCaldune does with getPlugin. An id that is already loaded is left alone, so callers may
// ask before each use.
void CMainWindowNew::loadPluginWhenMissing(const char* pluginId, const char* fileName)
{
    PluginManager* plugins = PluginManager::getInstance();
    if (plugins->isNotLoaded(QLatin1String(pluginId)))
        plugins->loadPluginDllInst(QLatin1String(fileName));
}

// Success is judged by whether the manager can hand the plugin out after the load attempt, not by
// the load call itself.
bool CMainWindowNew::loadCaldune()
{
    loadPluginWhenMissing(PLUGIN_ID_CALDUNE, "Caldune.dll");
    if (PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_CALDUNE)))
        return true;
    IMLOG_WARN << "PLUGIN_ID_CALDUNE interfaces is null" << "\n";
    return false;
}

void CMainWindowNew::setAgentServicePage()
{
    // Read before anything is written, since the branches below compare the stored flag with the
    // new login. Stored false and session true shows the unread dot and stores true; at the next
    // agent login stored is already true, so only the button and the plugin are brought up.
    const bool wasAgent = CUserConfig::getIsAgent();
    m_agentLogin = m_loginSession.isAgent;
    if (!m_agentLogin) {
        if (wasAgent)
            CUserConfig::setIsAgent(false);
        return;
    }
    btnCaldune->show();
    if (!wasAgent) {
        showAgentUnreadDot();
        CUserConfig::setIsAgent(true);
    }
    // No page: the plugin shows windows of its own.
    loadCaldune();
}

// On failure m_friendPageLoaded stays false, so the next openFriendPage tries again. The flag goes
// up only once the page sits in its layout.
bool CMainWindowNew::embedFriendPage()
{
    QWidget* page = pluginPage(PLUGIN_ID_HARRELVIEW, "PLUGIN_ID_HARRELVIEW interfaces is null");
    if (!page)
        return false;
    m_friendPage = page;
    MainEventProcess::sendHarrelviewShow(m_isMaxWindow);
    embedPage(page, verticalLayout_contact);
    m_friendPageLoaded = true;
    return true;
}

bool CMainWindowNew::embedWorkBenchPage(bool sendMaximised)
{
    m_workBenchPageLoaded = true;
    loadPluginWhenMissing(PLUGIN_ID_TARNEL, "Tarnel.dll");
    QWidget* page = pluginPage(PLUGIN_ID_TARNEL, "PLUGIN_ID_TARNEL interfaces is null");
    if (!page)
        return false;
    m_workBenchPage = page;
    // openWorkBenchPage passes false, so on that route the plugin gets no maximised flag before it
    // is embedded.
    if (sendMaximised)
        MainEventProcess::sendTarnelFlag(m_isMaxWindow);
    embedPage(page, verticalLayout_appNew);
    return true;
}

void CMainWindowNew::openWorkBenchPage()
{
    // The short circuit embeds the page on the first call only; showTarnel is sent after a
    // successful embed or when the flag was already up.
    if (m_workBenchPageLoaded || embedWorkBenchPage(false))
        MainEventProcess::showTarnel();
}

void CMainWindowNew::openFriendPage()
{
    if (m_friendPageLoaded || embedFriendPage())
        MainEventProcess::showHarrelview();
}

void CMainWindowNew::showFilesPage(const QString& a, const QString& b)
{
    loadPluginWhenMissing(PLUGIN_ID_PESSAM, "Pessam.dll");
    MainEventProcess::sendPessamOpen(a, b);
}

// Selects the tab by hand, embeds the plugin page if needed, then picks one request by feature: 0
// wins over 10, and 10 over 13. With 0 and 13 both on, sendWendrixOpen is used.
void CMainWindowNew::showDynamicPage(const QString& target)
{
    slot_showMainWindow();
    const QList<ContactBtn*> others = {btnContact, btnApplication, btnMessage, btnSetting, btnCollect,
                                       btnHistoyMessage, btnWorkBench, btnMail, btnOnlineDoc};
    btnDynamic->m_selected = true;
    for (ContactBtn* button : others)
        button->m_selected = false;
    mainStackedWidget->setCurrentIndex(3);

    bool pageIsNew = false;
    if (!m_dynamicPageLoaded) {
        loadPluginWhenMissing(PLUGIN_ID_WENDRIX, "Wendrix.dll");
        QWidget* page = pluginPage(PLUGIN_ID_WENDRIX, "PLUGIN_ID_WENDRIX interfaces is null");
        // m_dynamicPageLoaded stays false and the pending data is kept, so a later call can embed
        // the page and still deliver it.
        if (!page)
            return;
        m_dynamicPage = page;
        embedPage(page, verticalLayout_Dynamice);
        pageIsNew = true;
    }

    using Request = void (*)(bool, const QString&, const QByteArray&, int);
    // Stays null for feature 10, which has a message of its own, and when none of the three is on.
    // Pending data is then left untouched.
    Request request = nullptr;
    const bool colleagueCircle = MainEventProcess::isFeatureEnabled(0);
    if (colleagueCircle) {
        request = &MainEventProcess::sendWendrixOpen;
    } else if (MainEventProcess::isFeatureEnabled(10)) {
        MainEventProcess::sendWendrix4314(m_isMaxWindow);
    } else if (MainEventProcess::isFeatureEnabled(13)) {
        request = &MainEventProcess::sendWendrixOpen2;
    }
    if (request) {
        // A target takes the pending data along in the same request. The data is cleared after
        // each delivery so that the next opening does not send it again.
        if (!target.isEmpty()) {
            request(m_isMaxWindow, target, m_pendingDynamicData, m_pendingDynamicType);
            m_pendingDynamicData.clear();
            btnDynamic->updateIcon();
            for (ContactBtn* button : others)
                button->updateIcon();
        } else if (!m_pendingDynamicData.isEmpty()) {
            request(m_isMaxWindow, QString(), m_pendingDynamicData, m_pendingDynamicType);
            m_pendingDynamicData.clear();
        } else if (pageIsNew) {
            // A page embedded just now with nothing to show still gets one empty request; a page
            // that was already there gets none.
            request(m_isMaxWindow, QString(), QByteArray(), 0);
        }
        if (colleagueCircle)
            MainEventProcess::sendWendrix4697();
    }
    m_dynamicPageLoaded = true;
}

// The data is parked in the members before the tab click, because showDynamicPage takes it from
// there and clears it once sent.
void CMainWindowNew::showDynamicData(const QByteArray& data, int type)
{
    m_pendingDynamicType = type;
    m_pendingDynamicData = data;
    slot_buttonClicked(3);
    // Empty here means the click has already delivered the data, or there was none; sending again
    // would show it twice.
    if (m_pendingDynamicData.isEmpty())
        return;
    if (MainEventProcess::isFeatureEnabled(0))
        MainEventProcess::sendWendrixOpen(m_isMaxWindow, QString(), data, type);
    else if (MainEventProcess::isFeatureEnabled(13))
        MainEventProcess::sendWendrixOpen2(m_isMaxWindow, QString(), data, type);
    m_pendingDynamicData.clear();
}

void CMainWindowNew::showFavoriteDynamicPage(const QString& target)
{
    // The type travels only with a target or with pending data; the empty request for a new page
    // carries 0.
    m_pendingDynamicType = 3;
    showDynamicPage(target);
}

void CMainWindowNew::addActivityWidget()
{
    EventManager* events = EventManager::instance();
    const bool colleagueCircle = events->isFeatureEnabled(0);
    const bool topic = events->isFeatureEnabled(10);
    const bool forum = events->isFeatureEnabled(13);
    // One button serves three features, but only 0 and 13 set its tool tip and mode and ask for a
    // notice count. With feature 10 alone the button is shown and the rest stays as it was.
    btnDynamic->setVisible(colleagueCircle || topic || forum);
    if (colleagueCircle) {
        btnDynamic->setToolTip(tr("colleagueCircle"));
        m_dynamicMode = 0;
        HttpMgr::instance()->getNoticeCount(0);
    } else if (forum) {
        btnDynamic->setToolTip(tr("forum"));
        m_dynamicMode = 1;
        HttpMgr::instance()->getNoticeCount(1);
    }
    btnApplication->hide();
    btnWorkBench->setVisible(events->isFeatureEnabled(6));
    // Repeated calls keep the first widget. It is placed once, at creation, near the bottom right
    // corner, with scaled gaps of 95 and 130.
    if (events->isFeatureEnabled(14) && !m_activityWidget) {
        m_activityWidget = new ActivityWidget(this);
        m_activityWidget->show();
        m_activityWidget->move(width() - m_activityWidget->width() - DpiScale::scaleValue(95),
                               height() - m_activityWidget->height() - DpiScale::scaleValue(130));
        connect(m_activityWidget, &ActivityWidget::signal_clickActivityWidget, this, &CMainWindowNew::slot_openInnerBrowser);
    }
    // Both the feature and the company code must match; otherwise the button keeps the ordinary
    // work bench text.
    const bool portal = CommonFun::isFeatureEnabled(20) && CommonFun::getCompanyCode() == QLatin1String("kv");
    btnWorkBench->setToolTip(portal ? tr("myDesk") : tr("workBench"));
    MainEventProcess::sendFeaturesChanged();
}

void CMainWindowNew::gotoChat(const QString& jid, bool b1, bool b2)
{
    slot_buttonClicked(0);
    MainEventProcess::openChat(jid, b1, b2);
    slot_showMainWindow();
}

// The relays below share one pattern: bring the window up, switch to the chat page (0) or friend
// page (1), then pass the arguments on unchanged. The page switch comes before the message, so the
// target page is current when the message goes out.
void CMainWindowNew::relayToChatPage4800(const QString& text)
{
    slot_showMainWindow();
    slot_buttonClicked(0);
    MainEventProcess::sendBrelinview4800(text);
}

void CMainWindowNew::relayToChatPage4419(const QString& s1, const QString& s2, const QStringList& list)
{
    slot_showMainWindow();
    slot_buttonClicked(0);
    MainEventProcess::sendShareToChat(s1, s2, list);
}

void CMainWindowNew::relayToChatPage5064()
{
    slot_buttonClicked(0);
    MainEventProcess::sendBrelinview5064();
}

void CMainWindowNew::relayToChatPage4382(MucData* muc)
{
    slot_buttonClicked(0);
    // A null group still switches to the chat page and raises the window; only the opening of the
    // chat is skipped.
    if (muc)
        MainEventProcess::openGroupChat(*muc, true);
    slot_showMainWindow();
}

void CMainWindowNew::relayToChatPage4252(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                                         bool flag)
{
    slot_showMainWindow();
    slot_buttonClicked(0);
    MainEventProcess::openChatSession(s1, s2, s3, s4, flag);
}

void CMainWindowNew::relayToFriendPage4668(const QString& jid)
{
    slot_showMainWindow();
    slot_buttonClicked(1);
    MainEventProcess::openContactPage(jid);
}

void CMainWindowNew::relayToFriendPage4673(const QString& jid, bool flag)
{
    slot_showMainWindow();
    slot_buttonClicked(1);
    MainEventProcess::openContactPageFlag(jid, flag);
}

void CMainWindowNew::showContactsTab()
{
    slot_showMainWindow();
    slot_buttonClicked(1);
}

void CMainWindowNew::relayMessageCount(int count)
{
    slot_showMessageCount(count);
}
