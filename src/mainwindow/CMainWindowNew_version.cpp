/*
 * Runs the client's update checks and hands over to the updater program. The timers and the manual
 * check go through m_upgrade, while slot_checkVersion sends an HTTP request whose answer leads to
 * the beta dialog or to the gray update box. Both of those offers pass through worthOffering,
 * which reads the user's silencing choices from the configuration at upGrade::usersInfoPath().
 * Accepting either one ends in startUpdater, which launches the updater before it closes the
 * databases and quits. The timers and the gray box reach these slots only once
 * connectVersionSignals has run.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/EventManager.h"
#include "appcore/MainSignalSender.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "ctrls/BaseDialogEx.h"
#include "db/BasicInfoDatabase.h"
#include "http/CHttpCheckVersion.h"
#include "mainwindow/ProgramStart.h"
#include "notify/GrayUpdateMsgBox.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Four hours between automatic queries: 4 * 60 * 60 * 1000 = 14400000 ms.
const int kVersionCheckMs = 14400000;
// Each kind of offer has two settings: a flag, "1" or "0", and the version that flag applies to.
// Neither suppresses an offer alone.
const char kBetaSilenced[] = "/bateNowayTip/ischeaked";
const char kBetaVersion[] = "/bateNoTipVersion/versionNum";
const char kGraySilenced[] = "/grayNowayTip/ischeaked";
const char kGrayVersion[] = "/grayNoTipVersion/versionNum";

bool updatesSupported()
{
    if (CommonFun::isVistaOrLater())
        return true;
    IMLOG_INFO << "Window XP is not support update!" << "\n";
    return false;
}

QString remembered(const char* key)
{
    return CommonFun::getConfigValue(upGrade::usersInfoPath(), QLatin1String(key), QString()).toString();
}

// With no settings path the choice is dropped, so the same version can be offered again.
void remember(const char* key, const QString& value)
{
    const QString path = upGrade::usersInfoPath();
    if (!path.isEmpty())
        CommonFun::setConfigValueAsync(path, QLatin1String(key), value, 1);
}

// Offered when newer than this client and not silenced for exactly this version.
bool worthOffering(const QString& version, const char* silencedKey, const char* versionKey)
{
    // With the flag at "1" and 5.2 stored, an offer of 5.2 stops here, while 5.3 goes on to the
    // comparison with the running version.
    if (remembered(silencedKey) == QLatin1String("1") && remembered(versionKey) == version)
        return false;
    return upGrade::compareVersions(version, CommonFun::getVersion()) > 0;
}

} // namespace

QString CMainWindowNew::updaterProgram() const
{
    return m_updaterProgram.isEmpty() ? upGrade::updaterPath() : m_updaterProgram;
}

// Meant to run once, after both timers exist: these are plain connections, so a second call would
// make each slot run twice per signal.
void CMainWindowNew::connectVersionSignals()
{
    connect(m_autoUpdateTimer, &QTimer::timeout, this, &CMainWindowNew::slot_autoUpdate);
    connect(m_delayedUpdateTimer, &QTimer::timeout, this, &CMainWindowNew::slot_autoUpdate);
    GrayUpdateMsgBox* gray = GrayUpdateMsgBox::getInstance();
    connect(gray, &GrayUpdateMsgBox::signal_updateNewestGrayVersion, this, &CMainWindowNew::slot_updateNewestGrayVersion);
    connect(gray, &GrayUpdateMsgBox::signal_noMoreRemind, this, &CMainWindowNew::slot_noMoreRemindCurtGrayUpdate);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_receiveNewVersion, this,
            &CMainWindowNew::slot_receiveNewVersion);
}

void CMainWindowNew::slot_autoUpdate()
{
    m_autoUpdateTimer->stop();
    // Both timers lead to this slot, so a delayed run still pending is cancelled rather than
    // repeating the check shortly afterwards.
    if (m_delayedUpdateTimer->isActive())
        m_delayedUpdateTimer->stop();
    // Restarted before the platform test, so the feature list is still requested every four hours
    // where updates are unsupported. The interval counts from this run, whichever timer caused it.
    m_autoUpdateTimer->start(kVersionCheckMs);
    EventManager::instance()->requestFeatureList();
    if (!updatesSupported())
        return;
    // While an upgrade box is open the automatic query waits for the next run.
    if (!m_upgrade.getIsShowing()) {
        // m_upgrade is shared with slot_checkUpdate, so both flags are set before connecting;
        // otherwise a silent query could inherit the values of an earlier manual one.
        m_upgrade.setManual(false);
        m_upgrade.setIsShowSearching(false);
        m_upgrade.connectToServer(true);
    }
}

void CMainWindowNew::slot_checkUpdate()
{
    if (!updatesSupported()) {
        BaseDialogEx notice(nullptr, tr("tip"), QStringLiteral("XP系统已无法提供更新，请升级系统后再尝试更新"),
                            BaseDialogEx::DIALOG_PROMPT, BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
        // A set m_dialogRunner takes the place of execDialog; the notice lives on the stack, so
        // the runner must not keep its pointer after returning.
        m_dialogRunner ? m_dialogRunner(&notice) : notice.execDialog();
        return;
    }
    if (!m_upgrade.getIsShowing()) {
        m_upgrade.setManual(true);
        m_upgrade.setIsShowSearching(true);
        m_upgrade.connectToServer(false);
    }
}

void CMainWindowNew::slot_checkVersion()
{
    if (!updatesSupported())
        return;
    auto* request = new CHttpCheckVersion(nullptr);
    // Connected before the request starts, so that no result can arrive unheard.
    connect(request, &CHttpCheckVersion::signal_CheckVersionResult, this, &CMainWindowNew::slot_CheckVersionResult);
    request->checkVersion();
}

void CMainWindowNew::slot_CheckVersionResult(bool bSuccess, QString strNewestVersion, bool, QString strChangeLog,
                                             QString strDownloadUrl, QString strFileName, QString strAlternativeUrl,
                                             qint64, qint64 nVersionType)
{
    if (!updatesSupported())
        return;
    // An empty version ends the whole check, the gray one included, whatever bSuccess says.
    if (strNewestVersion.isEmpty())
        return;
    // Only a successful answer of type 2 becomes a beta offer. Type 1, or a failed answer that
    // still carries a version, goes to the gray check, which takes its version from CGlobalData
    // instead of these arguments.
    if (bSuccess && nVersionType == 2)
        showBetaPrompt(strNewestVersion, strChangeLog, strDownloadUrl, strFileName, strAlternativeUrl);
    else
        slot_checkGrayVersion();
}

void CMainWindowNew::showBetaPrompt(const QString& version, const QString& changeLog, const QString& downloadUrl,
                                    const QString& fileName, const QString& alternativeUrl)
{
    if (!worthOffering(version, kBetaSilenced, kBetaVersion))
        return;
    const QString text = tr("inviteYouToTryTheBetaVersion") + version + QLatin1Char('\n') + changeLog;
    BaseDialogEx dialog(this, tr("update"), text, BaseDialogEx::DIALOG_WIDE_TIP,
                        BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK | BaseDialogEx::BUTTON_CANCEL
                            | BaseDialogEx::BUTTON_CHECKBOX,
                        5);
    dialog.setButtonText(BaseDialogEx::BUTTON_CANCEL, tr("close"), QSize(70, 30));
    dialog.setButtonText(BaseDialogEx::BUTTON_OK, tr("onekeyUpgrade"), QSize(80, 30));
    dialog.setCheckBoxText(tr("noRemindCurrentVersion"));
    dialog.setDefaultButton(BaseDialogEx::BUTTON_OK);
    const int result = m_dialogRunner ? m_dialogRunner(&dialog) : dialog.execDialog();
    // The box is read after the dialog returns, whichever button ended it, so ticking it and
    // upgrading silences this version too. Unticked, only the flag is cleared; the old version may
    // stay stored because worthOffering needs both.
    if (dialog.isCheckBoxChecked()) {
        remember(kBetaSilenced, QStringLiteral("1"));
        remember(kBetaVersion, version);
    } else {
        remember(kBetaSilenced, QStringLiteral("0"));
    }
    if (result == 1 || result == 3)
        startUpdater(downloadUrl, alternativeUrl, fileName);
}

void CMainWindowNew::slot_checkGrayVersion()
{
    if (!updatesSupported())
        return;
    const CGlobalData* context = CGlobalData::instance();
    const QString version = context ? context->getUpgradeVersionNo() : QString();
    if (version.isEmpty() || !worthOffering(version, kGraySilenced, kGrayVersion))
        return;
    GrayUpdateMsgBox* box = GrayUpdateMsgBox::getInstance();
    // A box already on screen is closed first, so its text is renewed before it is shown again.
    if (GrayUpdateMsgBox::isShown())
        box->closeMsgBox();
    box->setUpdateText();
    box->showMsgBox();
}

void CMainWindowNew::slot_updateNewestGrayVersion()
{
    remember(kGraySilenced, QStringLiteral("0"));
    GrayUpdateMsgBox::getInstance()->closeMsgBox();
    const CGlobalData* context = CGlobalData::instance();
    if (context)
        startUpdater(context->getUpgradeDownloadUrl(), context->getUpgradeUrl(), context->getUpgradeImName());
}

void CMainWindowNew::slot_noMoreRemindCurtGrayUpdate()
{
    remember(kGraySilenced, QStringLiteral("1"));
    const CGlobalData* context = CGlobalData::instance();
    // Without a context an empty version is stored. That silences nothing, since
    // slot_checkGrayVersion gives up on an empty version before it looks at the settings.
    remember(kGrayVersion, context ? context->getUpgradeVersionNo() : QString());
    GrayUpdateMsgBox::getInstance()->closeMsgBox();
}

void CMainWindowNew::slot_receiveNewVersion()
{
    // Compared and not used: nothing is shown for it.
    if (const CUserConfigCache* cache = CommonFun::getUserConfigCache())
        CommonFun::compareVersion(cache->m_strCurrentVersion, cache->m_strServerVersion);
}

bool CMainWindowNew::startUpdater(const QString& downloadUrl, const QString& alternativeUrl, const QString& fileName)
{
    // Checked before anything is launched or closed: on a refusal the client simply keeps running.
    if (!upGrade::updaterArgumentsAcceptable(downloadUrl, fileName)) {
        IMLOG_WARN << "CMainWindowNew: refused updater download address " << downloadUrl << "\n";
        return false;
    }
    const QString program = updaterProgram();
    const QStringList arguments{downloadUrl, alternativeUrl, fileName, ProgramStart::environmentName()};
    if (!ProgramStart::startDetached(program, arguments)) {
        IMLOG_ERROR << "CMainWindowNew: the updater did not start: " << program << "\n";
        runTipDialog(tr("updaterNotStarted"), BaseDialogEx::BUTTON_OK);
        return false;
    }
    // Reached only once the updater has started. Closing the databases earlier would leave a
    // client without them whenever the launch failed.
    closeAllDatabases();
    quitNormally();
    return true;
}
