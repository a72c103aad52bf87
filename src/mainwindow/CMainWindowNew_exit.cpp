/*
 * Takes the main window out of service, either for good or to make room for a newly started
 * instance of the program. Each request first claims m_leaving through beginLeaving, so a second
 * one is dropped, except that an exit asked for while a restart is under way is remembered in
 * m_exitAsked and replaces it. A restart starts the new instance first and only then joins the
 * common path, runExitSequence, which saves state, closes the databases and submits the logout.
 * The answer to that submission finally quits the application.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "db/BasicInfoDatabase.h"
#include "db/CAllUserInfoDB.h"
#include "http/CHttpSubmitLog.h"
#include "http/CMonitorLogProxy.h"
#include "mainwindow/AnsweredBox.h"
#include "mainwindow/MainWindowWarn.h"
#include "mainwindow/ProgramLeaving.h"
#include "mainwindow/ProgramStart.h"
#include "notify/CMediaPlayer.h"
#include "notify/SystemTrayManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace {

// Turns a restart mode into the word for the /action: argument; an unknown mode gives an empty
// word, and the argument is still passed.
QString restartAction(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("relogin");
    case 1:
        return QStringLiteral("changeUser");
    case 2:
        return QStringLiteral("forcelogout");
    default:
        return QString();
    }
}

// The platform a forced logout names goes on the new instance's command line; an outside
// text of any length would make that line too long to start (an argument over 128 KiB).
constexpr int kPlatformLimit = 256;

} // namespace

QString CMainWindowNew::restartFolder()
{
    return CommonFun::getAppDataDir() + QStringLiteral("/restart");
}

// Needs macMinMaxWidget to exist already. The close button leads to closeMainWindow, which may ask
// the user or just minimize, while the tray's close, the warning's close and a quit signal go to
// askExit without a question.
void CMainWindowNew::connectExitSignals()
{
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, &MainSignalSender::signal_accountHasLocked, this, &CMainWindowNew::slot_accountHasLocked);
    connect(relay, &MainSignalSender::signal_forceLogoutByMobile, this, &CMainWindowNew::slot_forceLogoutByMobile);
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    connect(tray, &SystemTrayManager::signal_changeuser, this, &CMainWindowNew::slot_changeUser);
    connect(tray, &SystemTrayManager::signal_closeMainWindow, this, &CMainWindowNew::slot_exitWithoutNotice);
    connect(MainWindowWarn::instance(), &MainWindowWarn::signal_close, this, &CMainWindowNew::slot_exit);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CMainWindowNew::slot_closeAll);
    ProgramLeaving::setOwnExit(this, [this] { askExit("a quit signal"); });
}

void CMainWindowNew::setLoginIdentity(const QString& userDir, bool mobileLogin, const QString& account)
{
    m_loginUserDir = userDir;
    m_loginMobile = mobileLogin;
    m_loginAccount = account;
}

QString CMainWindowNew::restartProgram() const
{
    return m_restartProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_restartProgram;
}

int CMainWindowNew::runTipDialog(const QString& text, int buttons)
{
    // m_openBox lets askExit reject this dialog from outside while it is running, which ends the
    // wait here.
    BaseDialogEx dialog(nullptr, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT, buttons, 0);
    m_openBox = &dialog;
    return m_dialogRunner ? m_dialogRunner(&dialog) : dialog.execDialog();
}

// The password never goes on a command line: the new instance reads and deletes its file.
bool CMainWindowNew::startRestart(const QStringList& arguments, const QString& password)
{
    QStringList line = arguments;
    QString passwordFile;
    bool written = true;
    // Null means that no password is handed over; an empty but non-null one still gets a file and
    // an argument.
    if (!password.isNull()) {
        passwordFile = ProgramStart::writePasswordFile(restartFolder(), password);
        written = !passwordFile.isEmpty();
        line << QStringLiteral("/passwordFile:") + passwordFile;
    }
    line << QStringLiteral("/SysEnvironment:") + ProgramStart::environmentName();
    const QString program = restartProgram();
    // If the password file could not be written, the start is not even tried.
    if (written && ProgramStart::startDetached(program, line))
        return true;
    // Nobody else would delete the file now, as the instance meant to read it is not running.
    if (!passwordFile.isEmpty())
        QFile::remove(passwordFile);
    IMLOG_ERROR << "CMainWindowNew: the new instance did not start: " << program << "\n";
    runTipDialog(tr("restartNotStarted"), BaseDialogEx::BUTTON_OK);
    return false;
}

// Claims the one departure allowed at a time. On true the caller must either reach runExitSequence
// or set m_leaving back to false, or later restarts stay refused.
bool CMainWindowNew::beginLeaving(const char* what)
{
    if (m_leaving || m_exitStarted) {
        IMLOG_WARN << "CMainWindowNew: " << what << " dropped, the program is already leaving" << "\n";
        return false;
    }
    m_leaving = true;
    return true;
}

// Called once a box has closed or a restart has failed. True means the exit has run in place of
// the restart, so the caller must not go on to restart.
bool CMainWindowNew::exitIfAsked()
{
    if (!m_exitAsked)
        return false;
    IMLOG_WARN << "CMainWindowNew: an exit was asked while leaving; the program exits, no restart" << "\n";
    runExitSequence();
    return true;
}

// While a restart is pending this only leaves a note and closes the open box; the code waiting on
// that box then calls exitIfAsked. With nothing pending the exit runs at once, and after it has
// started beginLeaving drops the request.
void CMainWindowNew::askExit(const char* what)
{
    if (m_leaving && !m_exitStarted) {
        // A box before a restart, or the notice of one that did not start, is open: it closes,
        // and the exit runs in place of the restart.
        IMLOG_INFO << "CMainWindowNew: " << what << " asked while leaving; it runs once the box closes" << "\n";
        m_exitAsked = true;
        if (m_openBox)
            m_openBox->reject();
        return;
    }
    if (beginLeaving(what))
        runExitSequence();
}

void CMainWindowNew::restartLoginWidget(int mode, const QString& platform)
{
    if (!beginLeaving("restart"))
        return;
    restartNow(mode, platform);
}

// Expects m_leaving to be claimed already, by restartLoginWidget or by openTipThenRestart, and so
// does not call beginLeaving itself, which would refuse.
void CMainWindowNew::restartNow(int mode, const QString& platform)
{
    IMLOG_INFO << "entry fun CMainWindowNew::restartLoginWidget()." << "\n";
    QStringList arguments{QStringLiteral("/action:") + restartAction(mode),
                          QStringLiteral("/userID:") + m_loginUserDir,
                          m_loginMobile ? QStringLiteral("/IsMobileLogin:true") : QStringLiteral("/IsMobileLogin:false")};
    if (mode == 2 && !platform.isEmpty()) {
        // A text of 300 characters is logged as too long and passed on as its first 256.
        if (platform.size() > kPlatformLimit)
            IMLOG_WARN << "CMainWindowNew: platform text of " << platform.size() << " characters cut to "
                       << kPlatformLimit << "\n";
        arguments << QStringLiteral("/Platform:") + platform.left(kPlatformLimit);
    }
    // m_leaving is still set while startRestart shows its failure notice, so a quit in that time
    // lands in m_exitAsked. Clearing the flag lets the window be used and a restart be tried
    // again; exitIfAsked then honours such a quit.
    if (!startRestart(arguments, QString())) {
        m_leaving = false;
        exitIfAsked();
        return;
    }
    // The login plugin stops only once the new instance runs.
    MainEventProcess::sendDovaneStop();
    IMLOG_INFO << "exit fun CMainWindowNew::restartLoginWidget().exe" << restartProgram() << "\n";
    runExitSequence();
}

void CMainWindowNew::slot_UserOverdue()
{
    if (beginLeaving("overdue account restart"))
        openTipThenRestart(tr("contactadminstrator"), 0);
}

void CMainWindowNew::slot_accountHasLocked()
{
    if (beginLeaving("locked account restart"))
        openTipThenRestart(tr("accountIsLocked"), 1);
}

// Returns the window to the login after a notice, with m_leaving claimed by the caller before the
// box opens. That keeps a second notice or restart from starting while the user reads this one.
void CMainWindowNew::openTipThenRestart(const QString& text, int mode)
{
    auto* box = new BaseDialogEx(this, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT,
                                 BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
    m_openBox = box;
    // The answer is ignored: either button leads to the restart, unless an exit was asked for in
    // the meantime.
    openAnswered(box, m_dialogRunner, [this, mode](BaseDialogEx*, int) {
        if (!exitIfAsked())
            restartNow(mode, QString());
    });
}

void CMainWindowNew::slot_backToLoginWindow()
{
    restartLoginWidget(0, QString());
}

void CMainWindowNew::slot_changeUser(QString)
{
    restartLoginWidget(1, QString());
}

void CMainWindowNew::slot_forceLogoutByMobile(QString strPlatForm)
{
    restartLoginWidget(2, strPlatForm);
}

void CMainWindowNew::slot_reloginAfterChangeMultiCompany(QString strCompanyCode, QString strUserAccount,
                                                         QString strPassword)
{
    if (!beginLeaving("relogin after a company change"))
        return;
    IMLOG_INFO << "entry fun CMainWindowNew::slot_reloginAfterChangeMultiCompany()." << "\n";
    const QStringList arguments{QStringLiteral("/action:reloginAfterChangeMultiCompany"),
                                QStringLiteral("/companycode:") + strCompanyCode,
                                QStringLiteral("/account:") + strUserAccount};
    // The current user's entry is removed before the new instance starts, not after.
    CAllUserInfoDB::deleteUser(CommonFun::getUserId());
    // A null password would make startRestart leave out the password file, so it is replaced by a
    // non-null string.
    const bool started = startRestart(arguments, strPassword.isNull() ? QStringLiteral("") : strPassword);
    IMLOG_INFO << "exit fun CMainWindowNew::slot_reloginAfterChangeMultiCompany()." << "\n";
    if (!started) {
        m_leaving = false;
        exitIfAsked();
        return;
    }
    MainEventProcess::sendDovaneStop();
    runExitSequence();
}

void CMainWindowNew::slot_reloginAfterEnterpriseRegister(QString strPassword)
{
    if (!beginLeaving("relogin after an enterprise registration"))
        return;
    IMLOG_INFO << "entry fun CMainWindowNew::slot_reloginAfterEnterpriseRegister()." << "\n";
    const QStringList arguments{QStringLiteral("/action:reloginAfterEnterpriseRegister"),
                                QStringLiteral("/userPhone:") + m_loginAccount};
    CAllUserInfoDB::deleteUser(CommonFun::getUserId());
    const bool started = startRestart(arguments, strPassword.isNull() ? QStringLiteral("") : strPassword);
    IMLOG_INFO << "exit fun CMainWindowNew::slot_reloginAfterEnterpriseRegister()." << "\n";
    // As in restartNow: the claim is given up so that this instance stays usable, and an exit
    // asked for during the failure notice runs now.
    if (!started) {
        m_leaving = false;
        exitIfAsked();
        return;
    }
    MainEventProcess::sendDovaneStop();
    runExitSequence();
}

// Decides what the close button does from two cached settings. The choice dialog comes up when the
// warning setting is empty or "0", and also when there is no cache at all.
void CMainWindowNew::closeMainWindow()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    const QString warn = cache ? cache->m_strMainWindowWarn : QString();
    IMLOG_DEBUG << "enter fun CMainWindowNew::closeMainWindow()." << warn << "\n";
    if (warn.isEmpty() || warn == QLatin1String("0")) {
        MainWindowWarn* choice = MainWindowWarn::instance();
        choice->showCloseChoice();
        if (m_closeChoiceRunner)
            m_closeChoiceRunner(choice);
        else
            choice->exec();
        // Its exit button may have run the exit sequence already.
        if (m_exitStarted)
            return;
    }
    // Read after the dialog, so a value changed while it was open counts. "1" exits, "0" closes
    // the window, and anything else, including an empty value, minimizes it.
    const QString closeValue = cache ? cache->m_strCloseMainWindow : QString();
    if (closeValue == QLatin1String("1"))
        slot_exitWithoutNotice();
    else if (closeValue == QLatin1String("0"))
        close();
    else
        showMinimized();
}

void CMainWindowNew::slot_closeAll()
{
    closeMainWindow();
}

void CMainWindowNew::slot_exit()
{
    slot_exitWithoutNotice();
}

void CMainWindowNew::storeGeometryForExit()
{
    int height = this->height();
    int width = this->width();
    if (height == DpiScale::scaleValue(1) || width == DpiScale::scaleValue(1)) {
        height = 620;
        width = 890;
    }
    // A window collapsed below five scaled units has no size worth keeping, so the remembered
    // normal geometry is stored instead.
    if (height < DpiScale::scaleValue(5) || width < DpiScale::scaleValue(5)) {
        height = m_normalGeometry.height();
        width = m_normalGeometry.width();
    }
    if (m_isMaxWindow) {
        // An unanswered query keeps the width the window knows.
        const int answered = MainEventProcess::sendBrelinviewLogout();
        if (answered > 0)
            m_leftWidth = answered;
    }
    // The size is stored without the display scaling, so it does not depend on the scale in use at
    // exit; the left width is stored as it stands.
    CUserConfig::setMainRectSize(QSize(DpiScale::unscaleValue(width), DpiScale::unscaleValue(height)));
    CUserConfig::setMainRectLeftWidth(m_leftWidth);
}

void CMainWindowNew::slot_exitWithoutNotice()
{
    askExit("exit");
}

void CMainWindowNew::runExitSequence()
{
    // Plugins are told, files closed and the logout sent once only.
    if (m_exitStarted)
        return;
    // Both flags are set before any other work, so a request arriving from one of the calls below
    // finds the exit already started and cannot run it twice.
    m_exitStarted = true;
    m_leaving = true;
    IMLOG_INFO << "entry fun CMainWindowNew::slot_exitWithoutNotice()" << "\n";
    MainEventProcess::sendBrelinConnection(true);
    storeGeometryForExit();
    CMediaPlayer::stopOwnPlayer();
    MainEventProcess::sendLorvickExit();
    SystemTrayManager::getInstance()->setIsUserQuit(true);
    MainEventProcess::sendDovaneStop();
    MainEventProcess::notifyExit();
    // Local time written as 17 digits, from the year down to milliseconds.
    CMonitorLogProxy::instance()->setExitTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    // Comes after the geometry is saved and the plugins are notified, and before the logout whose
    // completion ends the program.
    closeAllDatabases();
    submitLogout(true, true);
    IMLOG_INFO << "exit fun CMainWindowNew::slot_exitWithoutNotice()" << "\n";
}

// Logs out in any case. Without submitLog nothing is sent and quitWhenDone has no effect, since
// the quit hangs on the request's finish signal.
void CMainWindowNew::submitLogout(bool submitLog, bool quitWhenDone)
{
    MainEventProcess::logout();
    if (!submitLog)
        return;
    auto* request = new CHttpSubmitLog;
    // Connected before the submission, so that even an immediate finish leads to the quit.
    if (quitWhenDone)
        connect(request, &CHttpSubmitLog::signal_logoutSubmitFinish, this, &CMainWindowNew::slot_logoutTimeout);
    request->submitLogAnonymous(2, CHttpSubmitLog::logoutJson());
}

// Ends the event loop once; a repeated signal finds m_quitRequested set and does nothing.
// m_quitter, when set, takes the place of the real quit.
void CMainWindowNew::slot_logoutTimeout()
{
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    IMLOG_INFO << "fun CMainWindowNew::slot_logoutTimeout()" << "\n";
    if (m_quitter)
        m_quitter();
    else
        QCoreApplication::quit();
}
