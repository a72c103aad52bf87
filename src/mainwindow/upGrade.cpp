/*
 * Asks the service for the newest version, decides what the answer means for this client, and
 * hands over to the updater when the user accepts. connectToServer posts the query,
 * slot_finishGetVersion takes the reply, and jsonReceive stores its fields and picks a box, a
 * postponed new query or a report to the login side. Queries do not overlap: one asked during
 * another is folded into a single repeat. Manual checks answer with boxes, automatic ones mostly
 * with sendLoginUpdateState. Accepting leads through slot_download to logout and quitting, in that
 * order and only after the updater has started.
 */
#include "mainwindow/upGrade.h"

#include "mainwindow/ProgramStart.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "db/BasicInfoDatabase.h"
#include "http/CHttpCheckVersion.h"
#include "http/CHttpSession.h"
#include "http/CHttpSubmitLog.h"
#include "http/CMonitorLogProxy.h"
#include "mainwindow/AnsweredBox.h"
#include "mainwindow/UpdateIsSearching.h"
#include "notify/SystemTrayManager.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkReply>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrlQuery>

#include <json/json.h>

#include <algorithm>

namespace {

// A member as text: strings as they are, numbers as their decimal text, anything else "".
QString textOf(const Json::Value& object, const char* key)
{
    // A missing key reads as a null value and ends as empty text. The object has to be a JSON
    // object or null, which the callers make sure of first.
    const Json::Value& value = object[key];
    if (value.isString())
        return QString::fromStdString(value.asString());
    if (value.isIntegral())
        return QString::number(value.asLargestInt());
    return QString();
}

// Reads a number leniently: 30 and \" 30 \" both give 30, and 2.7 is cut to 2. Text that is no
// number, a missing key or a fractional value beyond the int range gives 0.
qint64 numberOf(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isIntegral())
        return value.asLargestInt();
    if (value.isDouble() && value.isConvertibleTo(Json::intValue))
        return value.asInt();
    if (value.isString())
        return QString::fromStdString(value.asString()).trimmed().toLongLong();
    return 0;
}

// The last choice is returned even when it is empty, so an empty result means that all three were.
QString firstNonEmpty(const QString& a, const QString& b, const QString& c)
{
    return !a.isEmpty() ? a : (!b.isEmpty() ? b : c);
}

// Both slash kinds are refused on every platform: \"setup.exe\" passes, \"a/setup.exe\" and \"..\"
// do not.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

upGrade::upGrade(QWidget* parent)
    : QWidget(parent)
    , m_session(new CHttpSession)
{
    setObjectName(QStringLiteral("upGrade"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    m_session->setAnswerReader("upGrade");
    connect(m_session, &CHttpSession::finished, this, &upGrade::slot_finishGetVersion);
    // An expired login ends the call without a reply: the modal searching window must go too.
    connect(m_session, &CHttpSession::signal_UserOverdue, this, [this] {
        IMLOG_WARN << "upGrade: the version query ended with an expired login" << "\n";
        // Ends the running query, as no finished signal will do it; otherwise begin() would go on
        // refusing later checks.
        m_query.end();
        if (m_searching)
            m_searching->endSearching();
    });
}

upGrade::~upGrade()
{
    // The session has no parent, so it is released here.
    delete m_session;
}

void upGrade::setManual(bool manual)
{
    m_manual = manual;
}

void upGrade::setIsShowSearching(bool show)
{
    m_showSearching = show;
}

bool upGrade::getIsShowing() const
{
    return m_dialogRunning;
}

void upGrade::setDialogRunner(DialogRunner runner)
{
    m_runner = std::move(runner);
}

void upGrade::setBoxOwner(QWidget* owner)
{
    m_boxOwner = owner;
}

// Prefers the set owner, then the active window, each only while visible. A null result gives the
// box no parent.
QWidget* upGrade::boxParent() const
{
    if (m_boxOwner && m_boxOwner->isVisible())
        return m_boxOwner;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

void upGrade::setQuitter(std::function<void()> quitter)
{
    m_quitter = std::move(quitter);
}

QString upGrade::getVersion()
{
    const QString version = CommonFun::getVersion();
    IMLOG_INFO << "upGrade::getVersion() 读取到的版本号为：" << version << "\n";
    return version;
}

QString upGrade::updaterPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vostra");
}

QString upGrade::settingsPath() const
{
    return usersInfoPath();
}

// Empty while no user configuration or files folder is known. The file lies under allusers, so the
// \"do not remind\" choices in it are not kept per user.
QString upGrade::usersInfoPath()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache || cache->m_strFilesRootDir.isEmpty())
        return QString();
    return QDir(cache->m_strFilesRootDir).absolutePath() + QStringLiteral("/allusers/usersInfo.ini");
}

// Compares part by part as numbers, so 2.10.0 is above 2.9.5 although it sorts lower as text. Only
// the positions both have are looked at: 3.1 against 3.1.0 gives 0, and callers have to be ready
// for equal results from different texts.
int upGrade::compareVersions(const QString& version, const QString& base)
{
    const QStringList left = version.split(QLatin1Char('.'));
    const QStringList right = base.split(QLatin1Char('.'));
    const int common = std::min(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        // A part that is no number counts as 0.
        const qlonglong a = left.at(i).toLongLong();
        const qlonglong b = right.at(i).toLongLong();
        if (a != b)
            return a > b ? 1 : -1;
    }
    return 0;
}

void upGrade::connectToServer(bool isAuto)
{
    IMLOG_INFO << "entry fun upGrade::connectToServer()" << "\n";
    // A query is already running, so this one is only remembered. The flag stays true only while
    // every folded request is automatic: automatic, manual, automatic folds to false, and the
    // repeat then runs as a manual one that may show its failure.
    if (!m_query.begin()) {
        m_foldedAuto = m_foldedAuto && isAuto;
        return;
    }
    // Starts at true, the neutral value for the folding above; slot_finishGetVersion passes the
    // old value by copy, so it is not lost here.
    m_foldedAuto = true;
    m_isAuto = isAuto;
    m_type = -1;
    if (m_manual && m_showSearching) {
        if (!m_searching)
            m_searching = new UpdateIsSearching(this);
        m_searching->showSearching();
    }
    const QString version = getVersion();
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("platformId"), QStringLiteral("PC"));
    form.addQueryItem(QStringLiteral("usId"), QStringLiteral("pellow"));
    form.addQueryItem(QStringLiteral("versionNo"), version);
    form.addQueryItem(QStringLiteral("ip"), CommonFun::getLocalIpAddress());
    form.addQueryItem(QStringLiteral("isAuto"), isAuto ? QStringLiteral("true") : QStringLiteral("false"));
    const QString body = form.toString(QUrl::FullyEncoded);
    if (CUserConfigCache* cache = CommonFun::getUserConfigCache())
        cache->m_strCurrentVersion = version;

    QNetworkRequest request{QUrl(CUrlConfig::checkUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The cookies come back in a new request, so this has to happen before the record takes the
    // address and before the post.
    if (const CGlobalData* context = CGlobalData::instance())
        request = context->applyRequestCookies(request);

    // Start time and request are noted before posting; the reply handler completes the same record
    // with the answer.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_httpRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpRecord.url = request.url().toString();
    m_httpRecord.requestBody = HttpMonitorRecord::withoutSecrets(body);
    m_session->post(request, body);
}

void upGrade::slot_finishGetVersion(QNetworkReply* pNetReply)
{
    // The searching window is application-modal, so it has to go before any result box opens. This
    // also happens for a superseded answer; the repeat shows it again if needed.
    if (m_searching)
        m_searching->endSearching();
    if (!pNetReply) {
        m_query.end();
        return;
    }
    // Everything needed from the reply is read here, once, and the record is sent for failed and
    // superseded answers too.
    const int status = pNetReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = pNetReply->readAll();
    const QNetworkReply::NetworkError error = pNetReply->error();
    m_httpRecord.setAnswer(m_startMs, status, body.size(), int(error), pNetReply->errorString());
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();
    const QString text = QString::fromUtf8(body);
    // Deletion is only queued until control returns to the event loop, so the reply can still be
    // handed to documentOf below.
    pNetReply->deleteLater();
    if (m_query.end()) {
        // Asked again while this ran: only the newer answer is shown.
        IMLOG_INFO << "upGrade::slot_finishGetVersion: answer superseded, asking again" << "\n";
        connectToServer(m_foldedAuto);
        return;
    }
    IMLOG_DEBUG << "upGrade::slot_finishGetVersion:finishGetVersion httpcode=" << QString::number(status)
                << ",result=" << text.left(OutsideBounds::kRecordedAnswerChars) << "\n";

    if (error != QNetworkReply::NoError) {
        IMLOG_INFO << "upGrade::slot_finishGetVersion:finishGetVersion networkError=" << int(error) << "\n";
        // One failure box at a time; later failures are logged until it has been answered.
        if (m_failureShowing) {
            IMLOG_INFO << "ErrorMessage is showing" << "\n";
            return;
        }
        // This flag belongs to the query itself and decides about network failures, while
        // m_manual, set by the caller, decides how an answer is presented.
        if (!m_isAuto)
            showFailureMessage(status == 999 ? tr("serviceUnavailableTryAgainLater")
                                             : tr("versiondetectedfailed") + QStringLiteral("！"));
    } else if (!text.isEmpty()) {
        jsonReceive(text, AnswerGate::documentOf(pNetReply, body));
    } else if (!m_failureShowing && !m_isAuto) {
        showFailureMessage(status == 999 ? tr("serviceUnavailableTryAgainLater") : tr("connectupdateservererror"));
    }
}

void upGrade::jsonReceive(const QString& data)
{
    jsonReceive(data, AnswerGate::parseNow(data.toUtf8()));
}

void upGrade::jsonReceive(const QString& data, const AnswerGate::DocumentPtr& document)
{
    IMLOG_INFO << "entry fun upGrade::jsonReceive(QString data)" << "\n";
    m_rawAnswer = data;
    IMLOG_INFO << "upGrade::jsonReceive() jsondata" << data << "\n";

    // Null when the text cannot be parsed or its root is no object. Past this point the members
    // can be read by key.
    const Json::Value* parsed = AnswerGate::root(document, Json::objectValue);
    if (!parsed) {
        if (!m_manual)
            MainEventProcess::sendLoginUpdateState(false);
        else
            showQueryFailed();
        return;
    }
    const Json::Value& root = *parsed;

    using OutsideBounds::kServiceNameChars;
    using OutsideBounds::kVersionChangeLogChars;
    // Texts meant for display are cut to a fixed length, so a very long answer cannot flood a box.
    // The addresses are kept whole, as a cut one would be useless.
    AnswerCut cut("upGrade::jsonReceive");
    const QString code = textOf(root, "code");
    m_versionNo = cut.text(textOf(root, "versionNo"), kServiceNameChars);
    m_isupdate = textOf(root, "isupdate");
    m_changeLog = cut.text(textOf(root, "changeLog"), kVersionChangeLogChars);
    m_url = textOf(root, "url");
    m_classdownUrl = textOf(root, "classdownUrl");
    m_districtUrl = textOf(root, "districtUrl");
    m_imName = cut.text(textOf(root, "imName"), kServiceNameChars);
    m_postponeTime = numberOf(root, "postponeTime");
    m_type = int(numberOf(root, "type"));

    const QString clientVersion = CommonFun::getVersion();
    bool grayFlag = false;
    const Json::Value& gray = root["grayRelease"];
    // A gray release counts only when it carries its own address. Its details go to the global
    // data even if the user has declined the version; only the offer depends on grayFlag.
    if (gray.isObject() && !textOf(gray, "url").isEmpty()) {
        const QString grayVersion = cut.text(textOf(gray, "versionNo"), kServiceNameChars);
        const QString grayDownload =
            firstNonEmpty(textOf(gray, "classdownUrl"), textOf(gray, "districtUrl"), textOf(gray, "url"));
        if (CGlobalData* context = CGlobalData::instance()) {
            context->setUpgradeVersionNo(grayVersion);
            context->setUpgradeImName(cut.text(textOf(gray, "imName"), kServiceNameChars));
            // Only an https address of the service reaches the main window's offer.
            context->setUpgradeDownloadUrl(CHttpCheckVersion::acceptedInstallerUrl(grayDownload));
            context->setUpgradeUrl(textOf(gray, "url"));
            context->setUpgradeChangeLog(cut.text(textOf(gray, "changeLog"), kVersionChangeLogChars));
        }
        const QString path = settingsPath();
        const QString noTip = CommonFun::getConfigValue(path, QStringLiteral("/grayNowayTip/ischeaked"), QString()).toString();
        const QString noTipVersion =
            CommonFun::getConfigValue(path, QStringLiteral("/grayNoTipVersion/versionNum"), QString()).toString();
        // The user's refusal holds for one version: with \"1\" stored for 5.1.0, an offer of 5.2.0
        // is compared with the client version again.
        if (!(noTip == QLatin1String("1") && noTipVersion == grayVersion))
            grayFlag = compareVersions(grayVersion, clientVersion) > 0;
    }

    // Stored before the signal goes out, so a receiver that reads the cache at once finds the new
    // number.
    if (CUserConfigCache* cache = CommonFun::getUserConfigCache())
        cache->m_strServerVersion = m_versionNo;
    MainSignalSender::getInstance()->send_receiveNewVersion();
    m_newestVersion = m_versionNo;

    // A forced upgrade is reported here because showUpgradeLog only opens the box and reports
    // nothing itself.
    if (!m_manual && m_isupdate == QLatin1String("Y"))
        MainEventProcess::sendLoginUpdateState(true);

    const auto failed = [this] {
        if (m_manual)
            showQueryFailed();
        else
            MainEventProcess::sendLoginUpdateState(false);
    };
    // Manual checks get the box and then the gray offer; automatic ones only report that there is
    // nothing to install.
    const auto upToDate = [this, grayFlag] {
        if (m_manual) {
            showNewestVersion();
            offerGray(grayFlag);
        } else {
            MainEventProcess::sendLoginUpdateState(false);
        }
    };

    if (code == QLatin1String("0")) {
        // With client 3.1.0, an answer of 3.2.0 gives 1 and takes the new-version path, while
        // 3.0.9 gives -1 and counts as up to date.
        const int verdict = compareVersions(m_versionNo, clientVersion);
        const bool offersDownload = m_isupdate == QLatin1String("Y")
                                    || (m_versionNo != clientVersion && verdict > 0);
        // Checked before any box opens, so the user is not offered an upgrade that slot_download
        // would then refuse.
        if (offersDownload && !downloadAcceptable()) {
            IMLOG_WARN << "upGrade::jsonReceive() refused download address " << chosenDownloadUrl() << " for "
                       << m_imName << "\n";
            failed();
        } else if (m_isupdate == QLatin1String("Y")) {
            showUpgradeLog();
        } else if (m_versionNo == clientVersion || verdict < 0) {
            upToDate();
        } else if (verdict > 0) {
            newVersionPath(grayFlag);
        } else if (m_manual) {
            // No position differs: the user still learns that the check ended.
            showNewestVersion();
        }
    } else if (code == QLatin1String("1000")) {
        upToDate();
        // upToDate has already made the offer for a manual check, so adding it here for automatic
        // ones offers it once in either case.
        if (!m_manual)
            offerGray(grayFlag);
    } else {
        failed();
    }
}

void upGrade::offerGray(bool grayFlag)
{
    if (grayFlag)
        MainEventProcess::sendGrayUpdateCheck();
}

// Handles a newer version that is not forced. An automatic check first honours the stored \"do not
// remind\" choice; a manual one skips it, since the user has just asked. After that the service's
// postpone time decides between the box at once and a new query later.
void upGrade::newVersionPath(bool grayFlag)
{
    const QString path = settingsPath();
    const QString noTip = CommonFun::getConfigValue(path, QStringLiteral("/nowayTip/ischeaked"), QString()).toString();
    const QString noTipVersion =
        CommonFun::getConfigValue(path, QStringLiteral("/noTipVersion/versionNum"), QString()).toString();
    if (!m_manual) {
        // Both values have to match, so the choice ends by itself as soon as the service names
        // another version. A gray release has its own stored choice and may still be offered.
        if (noTip == QLatin1String("1") && noTipVersion == m_versionNo) {
            MainEventProcess::sendLoginUpdateState(false);
            offerGray(grayFlag);
            return;
        }
        MainEventProcess::sendLoginUpdateState(true);
    }
    // The service's number is capped before it becomes milliseconds in an int. Zero, a negative
    // number or unreadable text leads straight to the box.
    const qint64 bound = std::min(m_postponeTime, MAX_POSTPONE_SECONDS);
    if (bound > 0) {
        // A wait of 0 would re-query at once.
        const qint64 seconds = std::max<qint64>(1, CommonFun::getRandomNumber(bound));
        if (!m_postponeTimer) {
            m_postponeTimer = new QTimer(this);
            m_postponeTimer->setObjectName(QStringLiteral("postponeTimer"));
            connect(m_postponeTimer, &QTimer::timeout, this, &upGrade::slot_timeOut);
        }
        // Starting a timer that still runs restarts it, so there is at most one postponed query.
        m_postponeTimer->start(int(seconds * 1000));
    } else {
        showChangeLog();
    }
}

// Makes the postponed query as a silent automatic one. While a box of a check is still open
// nothing is asked, and the wait is not renewed.
void upGrade::slot_timeOut()
{
    IMLOG_INFO << "entry fun upGrade::slot_timeOut()" << "\n";
    if (m_postponeTimer) {
        m_postponeTimer->stop();
        m_postponeTimer->disconnect(this);
        // This runs inside the timer's own signal, so the timer must not be deleted directly. The
        // pointer is cleared so that the next postponement creates a new one.
        m_postponeTimer->deleteLater();
        m_postponeTimer = nullptr;
    }
    if (!m_dialogRunning) {
        m_manual = false;
        m_showSearching = false;
        // Its failures are logged only, like any automatic check.
        connectToServer(true);
    }
    IMLOG_INFO << "exist fun upGrade::slot_timeOut()" << "\n";
}

// Opens a box and passes its answer on only while this object still exists. A runner set with
// setDialogRunner is wrapped so that it also receives the text; without one, openAnswered gets an
// empty runner.
void upGrade::openDialog(BaseDialogEx* dialog, const QString& text, const BoxAnswered& answered)
{
    BoxRunner runner;
    if (m_runner)
        runner = [this, text](BaseDialogEx* box) { return m_runner(box, text); };
    // The box may be another window's and outlive this check.
    const QPointer<upGrade> self(this);
    openAnswered(dialog, runner, [self, answered](BaseDialogEx* box, int result) {
        if (self && answered)
            answered(box, result);
    });
}

void upGrade::openCheckDialog(BaseDialogEx* dialog, const QString& text, const BoxAnswered& answered)
{
    // Set before opening: were it done afterwards, a runner that answers before openDialog returns
    // would leave both marks standing, and no further box would open.
    m_currentDialog = dialog;
    m_dialogRunning = true;
    openDialog(dialog, text, [this, answered](BaseDialogEx* shown, int result) {
        // Cleared before the answer is handled, so the handler itself may open another box.
        // Capturing this is sound because openDialog drops answers once the object is gone.
        m_dialogRunning = false;
        m_currentDialog = nullptr;
        if (answered)
            answered(shown, result);
    });
}

void upGrade::showChangeLog()
{
    IMLOG_INFO << "entry fun upGrade::showChangeLog()" << "\n";
    if (m_currentDialog)
        return;
    const QString text = (m_type == 2 ? tr("inviteYouToTryTheBetaVersion") : tr("checkedNewVersion")) + m_versionNo
                         + QLatin1Char('\n') + m_changeLog;
    // 46 is 14 plus 32, so an automatic check's box differs from a manual one's by that one flag.
    const int buttons = m_manual ? 14 : 46;
    auto* dialog = new BaseDialogEx(boxParent(), tr("update"), text, BaseDialogEx::DIALOG_WIDE_TIP, buttons, 5);
    dialog->setButtonText(BaseDialogEx::BUTTON_CANCEL, tr("close"), QSize(70, 30));
    dialog->setButtonText(BaseDialogEx::BUTTON_OK, tr("onekeyUpgrade"), QSize(80, 30));
    dialog->setCheckBoxText(tr("noRemindCurrentVersion"));
    dialog->setDefaultButton(BaseDialogEx::BUTTON_OK);
    openCheckDialog(dialog, text, [this](BaseDialogEx* shown, int result) {
        const bool ticked = shown->isCheckBoxChecked();
        if (result == 1 || result == BaseDialogEx::RESULT_CHECKED_OK) {
            // Written before the download, because a successful start leads to quitting.
            slot_writeTipVersion(ticked);
            slot_download();
        } else if (!m_manual) {
            // A declined automatic offer stores the tick either way, so leaving it empty also
            // clears an earlier choice. After a declined manual check the stored choice stays as
            // it was.
            slot_writeTipVersion(ticked);
        }
    });
    IMLOG_INFO << "exit fun upGrade::showChangeLog()" << "\n";
}

void upGrade::showUpgradeLog()
{
    IMLOG_INFO << "entry fun upGrade::showUpgradeLog()" << "\n";
    // Only one box of a check is open at a time; a second answer arriving meanwhile shows nothing.
    if (m_currentDialog)
        return;
    const QString text = tr("checkedNewVersion") + m_versionNo + QLatin1Char('\n') + tr("verLowForceUpgrade")
                         + QLatin1Char('\n') + m_changeLog;
    auto* dialog =
        new BaseDialogEx(boxParent(), tr("update"), text, BaseDialogEx::DIALOG_WIDE_TIP, BaseDialogEx::BUTTON_OK, 5);
    dialog->setButtonText(BaseDialogEx::BUTTON_OK, tr("onekeyUpgrade"), QSize(80, 30));
    dialog->setDefaultButton(BaseDialogEx::BUTTON_OK);
    openCheckDialog(dialog, text, [this](BaseDialogEx*, int result) {
        if (result == 1 || result == BaseDialogEx::RESULT_CHECKED_OK) {
            // Accepting clears any stored \"do not remind\" choice. Every other result leaves the
            // settings alone and starts nothing.
            slot_writeTipVersion(false);
            slot_download();
        }
    });
    IMLOG_INFO << "exit fun upGrade::showUpgradeLog()" << "\n";
}

void upGrade::showNewestVersion()
{
    IMLOG_INFO << "entry fun upGrade::showNewestVersion()" << "\n";
    // Shown only when the check was to be visible. slot_timeOut switches that off, so a postponed
    // query does not end in this box.
    if (m_showSearching && !m_currentDialog) {
        const QString text = tr("versionupdated");
        auto* dialog = new BaseDialogEx(boxParent(), tr("update"), text, BaseDialogEx::DIALOG_PROMPT, 10, 2);
        dialog->setButtonText(BaseDialogEx::BUTTON_CANCEL, tr("sure"), QSize(70, 30));
        openCheckDialog(dialog, text, {});
    }
    IMLOG_INFO << "exit fun upGrade::showNewestVersion()" << "\n";
}

void upGrade::showQueryFailed()
{
    IMLOG_INFO << "entry fun upGrade::showQueryFailed()" << "\n";
    if (m_showSearching && !m_currentDialog) {
        const QString text = tr("versionqueryfailed") + QStringLiteral("！");
        auto* dialog = new BaseDialogEx(boxParent(), tr("update"), text, BaseDialogEx::DIALOG_PROMPT, 10, 5);
        dialog->setButtonText(BaseDialogEx::BUTTON_CANCEL, tr("close"), QSize(70, 30));
        openCheckDialog(dialog, text, {});
    }
    IMLOG_INFO << "exit fun upGrade::showQueryFailed()" << "\n";
}

void upGrade::showFailureMessage(const QString& text)
{
    // Information only: one button.
    auto* dialog = new BaseDialogEx(boxParent(), tr("tip"), text, BaseDialogEx::DIALOG_PROMPT,
                                    BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
    // Goes through openDialog and not openCheckDialog, so this box has its own mark: getIsShowing
    // stays false, and it does not block a result box.
    m_failureShowing = true;
    openDialog(dialog, text, [this](BaseDialogEx*, int) { m_failureShowing = false; });
}

void upGrade::slot_writeTipVersion(bool ifcheck)
{
    IMLOG_INFO << "entry fun upGrade::slot_writeTipVersion(bool ischeaked)" << "\n";
    const QString path = settingsPath();
    if (!path.isEmpty()) {
        if (ifcheck) {
            CommonFun::setConfigValueAsync(path, QStringLiteral("/nowayTip/ischeaked"), QStringLiteral("1"), 1);
            CommonFun::setConfigValueAsync(path, QStringLiteral("/noTipVersion/versionNum"), m_newestVersion, 1);
        } else {
            // The stored version number may stay, since newVersionPath ignores it unless the flag
            // is \"1\".
            CommonFun::setConfigValueAsync(path, QStringLiteral("/nowayTip/ischeaked"), QStringLiteral("0"), 1);
        }
    }
    IMLOG_INFO << "exit fun upGrade::slot_writeTipVersion(bool ischeaked)" << "\n";
}

// The order has to match the one used for the gray release. jsonReceive checks this same choice
// and slot_download passes it on, so what was checked is what gets started.
QString upGrade::chosenDownloadUrl() const
{
    return firstNonEmpty(m_classdownUrl, m_districtUrl, m_url);
}

bool upGrade::downloadAcceptable() const
{
    return updaterArgumentsAcceptable(chosenDownloadUrl(), m_imName);
}

bool upGrade::updaterArgumentsAcceptable(const QString& downloadUrl, const QString& fileName)
{
    return !CHttpCheckVersion::acceptedInstallerUrl(downloadUrl).isEmpty() && isPlainFileName(fileName);
}

// Starts the updater and, only if that worked, signs out and quits. The steps cannot be swapped:
// after a failed start the session, the databases and the tray icon are all still in place, and
// the user can try again.
void upGrade::slot_download()
{
    // Set after a successful start and not reset here, so a second click during the logout starts
    // no second updater.
    if (m_handedOver)
        return;
    // Checked again because the fields may have been replaced by a newer answer while the box was
    // open.
    if (!downloadAcceptable()) {
        IMLOG_WARN << "upGrade::slot_download() refused download address " << chosenDownloadUrl() << "\n";
        return;
    }
    const QString program = updaterPath();
    // The updater gets these by position: chosen address, general address, file name, environment.
    const QStringList arguments{chosenDownloadUrl(), m_url, m_imName, ProgramStart::environmentName()};
    if (!ProgramStart::startDetached(program, arguments)) {
        // Nothing has changed yet: the user stays signed in on this version.
        IMLOG_ERROR << "upGrade::slot_download() cannot start the updater " << program << "\n";
        const QString text = tr("updaterNotStarted");
        auto* notice = new BaseDialogEx(boxParent(), tr("tip"), text, BaseDialogEx::DIALOG_PROMPT, 10, 1);
        notice->setButtonText(BaseDialogEx::BUTTON_CANCEL, tr("sure"), QSize(70, 30));
        openDialog(notice, text, {});
        return;
    }
    if (QSystemTrayIcon* icon = SystemTrayManager::getInstance()->trayIcon())
        icon->hide();
    m_handedOver = true;
    appLogout();
}

// Signs out, closes the databases, then submits the logout record. Quitting waits for that
// submission, but not without limit.
void upGrade::appLogout()
{
    MainEventProcess::logout();
    closeAllDatabases();
    auto* submit = new CHttpSubmitLog;
    // Connected before submitting, so an early finish is not missed. The timer below calls the
    // same slot, whichever comes first.
    connect(submit, &CHttpSubmitLog::signal_logoutSubmitFinish, this, &upGrade::slot_logoutTimeout);
    submit->submitLogAnonymous(2, CHttpSubmitLog::logoutJson());
    // The record ends by answer or by its own time-out; this is the backstop.
    QTimer::singleShot(QUIT_DELAY_MS + 500, this, &upGrade::slot_logoutTimeout);
}

void upGrade::slot_logoutTimeout()
{
    // Both the finished record and the timer arrive here; the second one must not quit again.
    if (m_quitting)
        return;
    m_quitting = true;
    IMLOG_INFO << "upGrade::slot_logoutTimeout() quitting after the upgrade hand-over" << "\n";
    // A quitter set through setQuitter replaces the application's normal quit, so it has to end
    // the program itself if that is wanted.
    if (m_quitter)
        m_quitter();
    else
        QCoreApplication::quit();
}

void upGrade::slotCancel()
{
    close();
}

void upGrade::httpDataReadProgress(int, int) {}

void upGrade::slot_getdown(bool) {}

void upGrade::slot_min()
{
    showMinimized();
}

void upGrade::slot_close()
{
    close();
}
