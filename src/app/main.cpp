#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

#include <csignal>

#include "app/AppLook.h"
#include "app/GuidePage.h"
#include "app/LoginDispatch.h"
#include "app/MainEventHandler.h"
#include "app/PushKinds.h"
#include "app/MyFilter.h"
#include "app/OruWrapper.h"
#include "app/QuitSignals.h"
#include "appcore/CrashReporting.h"
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginManager.h"

#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogManger.h"
#include "common/CLogThread.h"
#include "common/CModifyConfigFile.h"
#include "common/CPassportLoginServer.h"
#include "common/CServerSettings.h"
#include "common/CommonFun.h"
#include "common/HashTablePair.h"
#include "constants/MetaTypeRegister.h"
#include "ctrls/AppTranslations.h"
#include "ctrls/LibCtrlsMessageProcess.h"
#include "db/DBInstall.h"
#include "http/CMonitorLogger.h"
#include "http/HttpFeatureControl.h"
#include "mainwindow/ProgramLeaving.h"
#include "qcef/MailPickers.h"
#include "qcef/QCefQuery.h"

namespace {

// Log writer and thread live until the very end; the last line is on disk before exit.
struct LogService
{
    CLogFile* file = nullptr;
    CLogThread* thread = nullptr;

    void start(CGlobalData* context, int environment)
    {
        file = new CLogFile(CLogFile::logFilePath(environment));
        thread = new CLogThread;
        thread->setLogFile(file);
        context->setLogFile(file);
        context->setLogThread(thread);
        thread->start();
    }

    void stop()
    {
        if (!thread)
            return;
        thread->stop();
        thread->wait();
        file->flush();
        file->close();
    }
};

// Test hook, not a feature: VEMBRO_TEST_LOAD_PLUGIN names one plugin file the way the shell
// lists plugins ("<folder>/Name.dll"). It is loaded on demand from that folder and the
// outcome logged, so a test can run a plugin inside the real program.
void loadTestPlugin()
{
    const QString listed = qEnvironmentVariable("VEMBRO_TEST_LOAD_PLUGIN");
    if (listed.isEmpty())
        return;
    const QFileInfo file(listed);
    PluginManager::getInstance()->setPluginFolder(file.absolutePath());
    const bool loaded = PluginManager::getInstance()->loadPluginDllInst(file.fileName());
    CLogManger::instance()->writeLog(3, QStringLiteral("main"),
                                     QStringLiteral("test plugin %1 %2").arg(listed, QLatin1String(loaded ? "loaded" : "refused")));
}

} // namespace

int main(int argc, char* argv[])
{
    MetaTypeRegister::registerAll();
    QCefQuery::registerType();
    // The embedded browser's engine shares GL contexts with the widgets; only settable here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MyFilter nativeFilter;
    app.installNativeEventFilter(&nativeFilter);
    QuitSignals quitSignals;
    ProgramLeaving::startUp();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QCoreApplication::setApplicationName(QStringLiteral("VembroIM"));
    // Relative resource paths and the helper programs resolve against the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Style sheets name the Windows UI font; Debian's CJK font stands in for it.
    for (const QString& family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")})
        QFont::insertSubstitution(family, QStringLiteral("Noto Sans CJK SC"));

    for (const char* folder : {"/imageformats", "/sqldrivers"})
        QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QLatin1String(folder));
    const int environment = LoginDispatch::takeEnvironment(arguments);
    QApplication::setQuitOnLastWindowClosed(false);

    // The context lives for the whole process; plugins hold the same pointer.
    auto* context = new CGlobalData;
    context->setEnvironment(environment);
    CommonFun::setGlobalData(context);
    // The log first: what start-up refuses (a settings file that is no regular file) is told.
    LogService log;
    log.start(context, environment);
    CLogManger::instance()->writeLog(3, QStringLiteral("main"),
                                     QStringLiteral("IM启动") + QString(49, QLatin1Char('-')));
    for (int ignored : quitSignals.ignoredAtStart())
        CLogManger::instance()->writeLog(3, QStringLiteral("main"),
                                         QStringLiteral("%1 ignored at start; it stays ignored")
                                             .arg(QLatin1String(ignored == SIGHUP ? "SIGHUP" : ignored == SIGINT ? "SIGINT" : "SIGTERM")));
    DBInstall();
    const QList<QObject*> translators =
        AppTranslations::install(QCoreApplication::applicationDirPath(), CommonFun::getLanguage());
    const QFont menuFont =
        AppLook::applyFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/BaseConfig/korvelimiconfont.ttf"));
    context->setStartupList(translators);
    context->setIconFont(new QFont(menuFont));
    app.setStyleSheet(AppLook::applicationStyleSheet(
        CommonFun::readTextFiles({QStringLiteral("Resources/Style/commonStyle.css")}), CommonFun::getSysUIData()));
    EventManager::instance()->setMainReceiver(MainEventHandler::instance(), pushFolds);
    EventManager::instance()->setLibCtrlsReceiver(LibCtrlsMessageProcess::getInstance());
    MailPickers::install(&MainEventProcess::sendMailSchedule, &MainEventProcess::sendMailScheduleSelect);

    // The one monitor; CMonitorLogProxy forwards to it.
    context->setMonitorLogger(new CMonitorLogger);
    context->getMonitorLogger()->setLaunchTime(HttpMonitorRecord::currentTimeText());
    context->setServerSettings(new CServerSettings);
    context->setPassportLoginServer(new CPassportLoginServer);
    HttpFeatureControl::installRequestStarter();
    context->setHashTables(new HashTablePair);
    context->setModifyConfigFile(new CModifyConfigFile);
    CommonFun::seedMachineSettings();
    CommonFun::startUserConfigCache();

    PluginManager::getInstance()->loadPlugin();
    loadTestPlugin();
    OruWrapper::getInstance()->InitOruLib(environment);
    OruWrapper::getInstance()->StartReport(QStringLiteral("0"), QString());
    LoginDispatch::dispatch(arguments, LoginDispatch::restartFolder());
    GuidePage::closeWhenMainWindowOpens();
    if (needShowGuide()) {
        GuidePage::instance()->show();
        CommonFun::setConfigValueAsync(CommonFun::getVersionIniPath(), QStringLiteral("/ShowGuide/showGuide"),
                                       QStringLiteral("1"), 1);
    }

    // Crashes before this point are not caught; a refused install leaves the program without hooks.
    CrashReporting::install(CrashReporting::initTexts(QCoreApplication::applicationFilePath(), CommonFun::getVersion(),
                                                      QFileInfo(CLogFile::logFilePath(environment)).absolutePath()));
    const int rc = ProgramLeaving::runMainLoop();
    quitSignals.mainLoopEnded();

    PluginManager::getInstance()->unloadAllPlugins();
    // Records still waiting are dropped; failed uploads stay in their store file.
    delete context->getMonitorLogger();
    context->setMonitorLogger(nullptr);
    // Queued settings writes reach the disk before the log closes.
    context->getModifyConfigFile()->stop();
    AppTranslations::remove(context->getStartupList());
    CLogManger::instance()->writeLog(3, QStringLiteral("main"), QStringLiteral("IM退出") + QString(49, QLatin1Char('-')));
    log.stop();
    CrashReporting::remove();
    return rc;
}
