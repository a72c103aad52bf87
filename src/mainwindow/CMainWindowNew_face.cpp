/*
 * Runs the extra steps after login and on connection changes, and handles the answers of the
 * face-login requests. The stored threshold version goes out with the threshold request; an
 * accepted answer writes new values and their version back to the same settings file, where a
 * later request finds them. The person lookup ends in the user database's registration flag and,
 * for some codes, in a tip window. The last two slots open the campaign page and forget it again.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/CrashReporting.h"
#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/SettingsFile.h"
#include "db/CAllUserInfoDB.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/LoadEmotionThread.h"
#include "facelogin/ProgrammersDayWebPageManager.h"
#include "http/HttpFaceDetect.h"
#include "notify/FaceUnregTips.h"

#include <QUrl>

#include <algorithm>

namespace {

constexpr int kFaceLoginFeature = 15;

// Compares the lower-cased scheme, so "HTTPS" passes as well. An address without a scheme gives an
// empty one and is refused, as are schemes such as "file".
bool isWebAddress(const QString& address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// Steps of the login handling that start the emoticon tables and the face-login requests.
void CMainWindowNew::runLoginSuccessExtras()
{
    // The flag keeps a repeated login from starting a second loader; the face requests below are
    // not covered by it.
    if (!m_emotionLoaderStarted) {
        // The session can be null, and the loader then starts with an empty account.
        const std::unique_ptr<NetworkSettingData> session = MainEventProcess::queryNetworkSetting();
        auto* loader = new LoadEmotionThread(session ? session->userAccount : QString());
        loader->loadSysEmo();
        // Queued behind the load on the loader's own thread: it ends once the sets are read.
        QMetaObject::invokeMethod(loader, &QObject::deleteLater, Qt::QueuedConnection);
        m_emotionLoaderStarted = true;
    }
    getARFaceThreshold();
    // The lookup needs both the enabled feature and m_isFirstLogin, while the thresholds above are
    // asked for on each run.
    if (CommonFun::isFeatureEnabled(kFaceLoginFeature) && m_isFirstLogin)
        findPersonFace(CommonFun::getUserId());
}

void CMainWindowNew::runConnectionExtras(bool connectednow)
{
    if (connectednow) {
        // Every emoji of every packet: read and merged off the window's thread.
        EmojiPlatform::instance()->mergeEmojiDiagrams();
    }
    // Runs when the connection is lost as well as when it is gained.
    CrashReporting::setLoginParams(CrashReporting::currentLoginParams());
}

// Gives the version sent with the threshold request, or -1 if none usable is stored.
qint64 CMainWindowNew::storedFaceVersion()
{
    SettingsFile::Snapshot file(CommonFun::getIMInfoIniPath());
    const SettingsFile::Values& settings = file.settings();
    const QString version = settings.value(QStringLiteral("/face/version")).toString();
    // toLongLong gives 0 for text it cannot convert, so rejected text has to leave here as -1
    // rather than pass for version 0.
    if (version.isEmpty() || !SettingsFile::storableNumber(version))
        return -1;
    return version.toLongLong();
}

void CMainWindowNew::getARFaceThreshold()
{
    IMLOG_INFO << "entry CMainWindowNew::getARFaceThreshold()" << "\n";
    // One call at a time; asks meanwhile fold into one more after it.
    if (!m_faceThresholdCall.begin())
        return;
    auto* request = new HttpFaceDetect(nullptr);
    connect(request, &HttpFaceDetect::signal_aRFaceThresholdFinish, this, &CMainWindowNew::slot_aRFaceThresholdFinish);
    // A successful answer leaves the request with its caller.
    connect(request, &HttpFaceDetect::signal_aRFaceThresholdFinish, request, &QObject::deleteLater);
    // Connected after the storing slot, so with direct delivery the answer is handled before the
    // gate opens. When end() reports that asks came in meanwhile, one new call covers them all.
    connect(request, &HttpFaceDetect::signal_aRFaceThresholdFinish, this, [this] {
        if (m_faceThresholdCall.end())
            getARFaceThreshold();
    });
    // An overdue user also has to end the call, or begin() would keep refusing later asks. The
    // result of end() is not used here, so no new request follows at once.
    connect(request, &HttpFaceDetect::signal_UserOverdue, this, [this] { m_faceThresholdCall.end(); });
    request->getARFaceThreshold(storedFaceVersion());
}

void CMainWindowNew::slot_aRFaceThresholdFinish(bool bSuccess, int nCode, qint64 nVersion, QString strMsg,
                                                QString strClarityScore, QString strAngleScore,
                                                QString strBrightScore, QString strConfidence)
{
    IMLOG_INFO << "entry CMainWindowNew::slot_aRFaceThresholdFinish() bSuccess" << int(bSuccess) << " nCode" << nCode
               << " nVersion" << nVersion << " strMsg" << strMsg << "\n";
    // A request that succeeded can still carry an error code; both must be good before anything is
    // stored.
    if (!bSuccess || nCode != 0)
        return;
    const QStringList numbers{strMsg, strClarityScore, strAngleScore, strBrightScore, strConfidence};
    // All five values are checked before the first is written. One bad value leaves the old
    // thresholds and the old version in place, so the next request still asks with the old
    // version.
    if (!std::all_of(numbers.cbegin(), numbers.cend(), SettingsFile::storableNumber)) {
        IMLOG_WARN << "face thresholds not stored: a value is no short number" << "\n";
        return;
    }
    // The version goes in the same call as the values it belongs to; stored apart, it could claim
    // thresholds that were not written.
    const QMap<QString, QVariant> values{{QStringLiteral("face/threshold"), strMsg},
                                         {QStringLiteral("face/clarityScore"), strClarityScore},
                                         {QStringLiteral("face/angleScore"), strAngleScore},
                                         {QStringLiteral("face/brightScore"), strBrightScore},
                                         {QStringLiteral("face/confidence"), strConfidence},
                                         {QStringLiteral("face/version"), nVersion}};
    CommonFun::setConfigValuesAsync(CommonFun::getIMInfoIniPath(), values, 1);
}

void CMainWindowNew::findPersonFace(const QString& userId)
{
    IMLOG_INFO << "entry CMainWindowNew::findPersonFace():" << userId << "\n";
    auto* request = new HttpFaceDetect(nullptr);
    connect(request, &HttpFaceDetect::signal_findPersonFaceFinish, this, &CMainWindowNew::slot_findPersonFaceFinish);
    connect(request, &HttpFaceDetect::signal_findPersonFaceFinish, request, &QObject::deleteLater);
    request->findPerson(userId);
    IMLOG_INFO << "exit CMainWindowNew::findPersonFace():" << userId << "\n";
}

// Code 0 marks the user as registered; 17, 28 and 37 mark the user as unregistered and show the
// tip. With another code or a failed request the stored flag stays as it was.
void CMainWindowNew::slot_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg, QString strRequestId)
{
    IMLOG_INFO << "entry CMainWindowNew::slot_findPersonFaceFinish():" << int(bSuccess) << " msg:" << strMsg
               << " req:" << strRequestId << "\n";
    if (bSuccess) {
        const QString userId = CommonFun::getUserId();
        if (nCode == 0) {
            CAllUserInfoDB::setRegister(userId, true);
        } else if (nCode == 17 || nCode == 28 || nCode == 37) {
            CAllUserInfoDB::setRegister(userId, false);
            // Without a parent this is a top-level window of its own, which is not destroyed along
            // with the main window.
            auto* tips = new FaceUnregTips(nullptr);
            tips->show();
            tips->activateWindow();
        }
    }
    IMLOG_INFO << "exit CMainWindowNew::slot_findPersonFaceFinish()" << "\n";
}

// While the manager has no page yet, an address that is not http or https is logged as refused and
// nothing opens.
void CMainWindowNew::slot_openProgramers(QString strTitle, QString strUrl)
{
    ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
    if (!manager->webPage() && !isWebAddress(strUrl)) {
        IMLOG_INFO << "campaign page refused, not a web address" << "\n";
        return;
    }
    manager->openCampaign(strTitle, strUrl);
}

// Drops the pointer without deleting the page.
void CMainWindowNew::slot_closeProgrammersDayWebPage()
{
    m_pProgrammersDayWebPage = nullptr;
}
