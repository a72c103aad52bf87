/*
 * Switches the user's presence on each call of the timer slot: to away after enough idle time, to
 * busy while a full-screen program runs, and back online afterwards. The away step runs first and
 * the busy step reads the show type afresh, so one call can do both. m_autoAway and m_autoBusy
 * remember which change was made here, and the way back online depends on them. Several early
 * returns end the whole call, not just their own step.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/CommonFun.h"
#include "common/CUserConfigCache.h"
#include "notify/SystemTrayManager.h"

#include <QLabel>

namespace {

// The away delay in seconds; 0 when the text is not a positive whole number of minutes,
// which turns automatic away off.
qint64 awayDelaySeconds(const QString& minutes)
{
    bool ok = false;
    const qint64 value = minutes.trimmed().toLongLong(&ok);
    // "5" gives 300 seconds; "0", "abc" and "1000001" all give 0.
    return ok && value > 0 && value <= 1000000 ? value * 60 : 0;
}

int ownShowType()
{
    return MainEventProcess::queryPresence(CommonFun::getUserId()).getShowType();
}

} // namespace

int CMainWindowNew::desktopIdleSeconds() const
{
    return m_desktopProbe.idleSeconds ? m_desktopProbe.idleSeconds() : CommonFun::getIdleTime();
}

bool CMainWindowNew::desktopFullScreen() const
{
    return m_desktopProbe.fullScreenAppRunning ? m_desktopProbe.fullScreenAppRunning()
                                               : CommonFun::isFullScreenAppRunning();
}

void CMainWindowNew::slot_timeUpDate()
{
    const CUserConfigCache* settings = CommonFun::getUserConfigCache();
    if (!settings)
        return;
    const int idle = desktopIdleSeconds();

    // The way back does not look at the away setting, so turning it off during an automatic away
    // still lets the user return.
    if (idle <= 0) {
        if (m_autoAway) {
            // The flag stays set here, so a later call tries again once there is a connection.
            if (ownShowType() == 0 || !CommonFun::isConnected())
                return;
            slot_pActOnline();
            m_autoAway = false;
            MainEventProcess::sendBrelinviewBusy(false);
        }
    } else if (settings->m_strChangeToAway == QLatin1String("1")) {
        const qint64 delay = awayDelaySeconds(settings->m_strAwayMinute);
        if (delay > 0 && idle >= delay) {
            if (!CommonFun::isConnected())
                return;
            // Show type 1 is required, so any other status is left alone however long the idle
            // time.
            if (ownShowType() == 1) {
                slot_pActAway();
                m_autoAway = true;
                MainEventProcess::sendBrelinviewBusy(true);
            }
        }
    }

    if (settings->m_strChangeToBusy != QLatin1String("1"))
        return;
    if (desktopFullScreen()) {
        if (settings->m_bNoAutoBusy || !CommonFun::isConnected())
            return;
        // Read before the status changes, because setPresenceStatus() below gets it together with
        // the new 4.
        const int showType = ownShowType();
        // A full-screen window of the user's own in front is no reason to be busy.
        if (showType != 1 || (isVisible() && isActiveWindow()))
            return;
        MainEventProcess::setMyStatus(4);
        MainEventProcess::setPresenceStatus(4, showType);
        showStatusIcon(QStringLiteral("/Resources/Images/MainWindow/kvBusy_%1.png"));
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        tray->setStatus(4);
        tray->loginFinished(4);
        m_ignoreSavedGeometry = false;
        m_statusShown = 3;
        m_statusForPlugins = 3;
        m_statusSaved = 4;
        m_autoBusy = true;
        CommonFun::setPresenceStatus(m_statusSaved);
    } else if (m_autoBusy && CommonFun::isConnected()) {
        slot_pActOnline();
        m_autoBusy = false;
    }
}
