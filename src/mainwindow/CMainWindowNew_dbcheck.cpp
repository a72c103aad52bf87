#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CWaitLoading.h"
#include "ctrls/ErrorMessage.h"
#include "db/AgentDatabase.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/BasicInfoDatabase.h"
#include "db/CDBCheckThread.h"
#include "db/DBConnectionSlot.h"
#include "db/DBFriendInfo.h"
#include "db/DBSignalSender.h"
#include "db/DBUpdateNamePinyin.h"
#include "db/MessageDatabase.h"
#include "http/CMonitorLogProxy.h"
#include "http/CustomMonitorRecord.h"
#include "mainwindow/ProgramStart.h"
#include "records/ServiceNumData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The agent's folder is named by its id; anything but a plain name is refused.
QString agentFolderName()
{
    const QString name = MainEventProcess::queryAgent(CommonFun::getUserId()).agentJid.section(QLatin1Char('@'), 0, 0);
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}

QString dataFolder()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    return cache ? cache->m_strUserDataDir : QString();
}

} // namespace

QString CMainWindowNew::repairProgram() const
{
    return m_repairProgram.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Nimbrel")
                                     : m_repairProgram;
}

void CMainWindowNew::quitNormally()
{
    if (m_quitter)
        m_quitter();
    else
        QCoreApplication::quit();
}

void CMainWindowNew::checkDB()
{
    IMLOG_INFO << "entry CMainWindowNew::checkDB(const QString &strUserName)" << "\n";
    m_bCheckDB = true;
    const QString dataPath = dataFolder();
    if (dataPath.isEmpty()) {
        IMLOG_INFO << "CMainWindowNew::checkDB:strDataPath.isEmpty()" << "\n";
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        IMLOG_INFO << "CMainWindowNew::checkDB:sqlite3.exe not exists" << "\n";
        return;
    }
    if (!m_pWaitLoading) {
        m_pWaitLoading = new CWaitLoading(nullptr);
        connect(m_pWaitLoading, &CWaitLoading::signal_cancel, this, &CMainWindowNew::slot_cancelCheck);
    }
    m_pWaitLoading->setTitle(tr("checkDatabase"));
    m_pWaitLoading->setText(tr("waitMonmentForDatabaseCheck"));
    m_pWaitLoading->show();
    if (!m_pDBCheckThread) {
        m_pDBCheckThread = new CDBCheckThread(nullptr);
        connect(m_pDBCheckThread, &CDBCheckThread::signal_dbCheckResult, this, &CMainWindowNew::slot_dbCheckResult);
    }
    const QString agentFolder = m_agentLogin ? agentFolderName() : QString();
    m_pDBCheckThread->startCheck(dataPath, agentFolder, true);
}

void CMainWindowNew::slot_cancelCheck()
{
    m_bCheckDB = false;
    if (m_pDBCheckThread)
        m_pDBCheckThread->quit();
}

void CMainWindowNew::reportDamagedDatabase(int nResult)
{
    CustomMonitorRecord record;
    const QDateTime now = QDateTime::currentDateTime();
    record.beginTime = now.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    record.kind = QStringLiteral("biz");
    record.operation = QStringLiteral("DBCheck");
    record.addField(QStringLiteral("StatusCode"), QString::number(nResult), QStringLiteral("S"));
    record.addField(QStringLiteral("SN"), CommonFun::getUserId(), QStringLiteral("S"));
    CMonitorLogProxy::instance()->addCustomRecord(record);
}

void CMainWindowNew::slot_dbCheckResult(int nResult)
{
    IMLOG_INFO << QStringLiteral("enter CMainWindowNew::slot_dbCheckResult\uFF1A") << nResult << "\n";
    if (m_pWaitLoading) {
        disconnect(m_pWaitLoading, &CWaitLoading::signal_cancel, this, &CMainWindowNew::slot_cancelCheck);
        delete m_pWaitLoading;
        m_pWaitLoading = nullptr;
    }
    if (m_pDBCheckThread) {
        // The thread deletes itself once it has ended.
        disconnect(m_pDBCheckThread, &CDBCheckThread::signal_dbCheckResult, this, &CMainWindowNew::slot_dbCheckResult);
        m_pDBCheckThread = nullptr;
    }
    if (!m_bCheckDB) {
        IMLOG_INFO << "exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false" << "\n";
        return;
    }
    if (nResult == CDBCheckThread::NotChecked) {
        // Nothing damaged was found, but a busy file went unchecked: no repair to offer.
        runTipDialog(tr("sqlnotchecked"), BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK);
    } else if (nResult == CDBCheckThread::AllGood) {
        runTipDialog(tr("sqlnormal"), BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK);
    } else {
        reportDamagedDatabase(nResult);
        ErrorMessage question;
        question.setBtnText(tr("sure"), tr("cancel"));
        if (m_messageRunner) {
            // The box runs modally inside setConfirmMsg; the runner answers it once shown.
            QTimer::singleShot(0, &question, [this, &question] { runMessage(&question); });
        }
        question.setConfirmMsg(tr("tip"), tr("sqldamage"));
        if (question.accepted)
            repairDatabases(nResult);
    }
    IMLOG_INFO << "exit CMainWindowNew::slot_dbCheckResult" << "\n";
}

void CMainWindowNew::repairDatabases(int nResult)
{
    const QString dataPath = absolute(dataFolder());
    const bool withAgent = nResult != CDBCheckThread::BasicInfoDamaged && nResult != CDBCheckThread::MessageDamaged;
    const QString agentFolder = withAgent ? absolute(dataPath + QLatin1Char('/') + agentFolderName()) : QString();
    const QString basicInfo = absolute(dataPath + QStringLiteral("/basicInfo.db"));
    const QString messages = absolute(dataPath + QStringLiteral("/localDataNew.db"));
    const QString agent = absolute(agentFolder + QStringLiteral("/agentDataNew.db"));
    bool present = false;
    if (nResult == CDBCheckThread::BasicInfoDamaged)
        present = QFileInfo::exists(basicInfo);
    else if (nResult == CDBCheckThread::MessageDamaged)
        present = QFileInfo::exists(messages);
    else if (nResult == CDBCheckThread::AgentDamaged)
        present = !agentFolder.isEmpty() && QFileInfo::exists(agent);
    else
        present = QFileInfo::exists(basicInfo) || QFileInfo::exists(messages)
                  || (!agentFolder.isEmpty() && QFileInfo::exists(agent));
    if (!present) {
        runTipDialog(tr("sqlnotexist"), BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK);
        return;
    }
    const QString program = repairProgram();
    if (!ProgramStart::isRunnable(program)) {
        IMLOG_INFO << "CMainWindowNew: no repair program at " << program << ", the damaged files are set aside" << "\n";
        setDamagedFilesAside(nResult, {basicInfo, messages, withAgent && !agentFolder.isEmpty() ? agent : QString()});
        return;
    }
    const QStringList arguments{QStringLiteral("datapath:") + dataPath, QStringLiteral("agentDataPath:") + agentFolder,
                                QStringLiteral("repariType:") + QString::number(nResult),
                                QStringLiteral("environment:") + ProgramStart::environmentName()};
    // The tool must find the files closed and checkpointed.
    closeAllDatabases();
    if (!ProgramStart::startDetached(program, arguments)) {
        IMLOG_ERROR << "CMainWindowNew: the repair program did not start: " << program << "\n";
        runTipDialog(tr("repairNotStarted"), BaseDialogEx::BUTTON_OK);
    }
    // The files are closed either way: the program ends in order.
    quitNormally();
}

void CMainWindowNew::setDamagedFilesAside(int nResult, const QStringList& files)
{
    // With no tool to repair them, the damaged files are kept under a dated name for whoever
    // can still read them, and the user goes on with fresh ones instead of failing saves.
    const QSqlDatabase agentDb = currentAgentDatabase();
    const QString openAgentFile = agentDb.isOpen() ? agentDb.databaseName() : QString();
    closeAgentDatabase();
    closeBasicInfoDatabase();
    closeMessageDatabase();
    QStringList damaged;
    if (nResult == CDBCheckThread::SeveralDamaged) {
        for (const QString& file : files) {
            if (!file.isEmpty() && QFileInfo::exists(file) && !DBFiles::passesIntegrityCheck(file))
                damaged << file;
        }
    } else if (nResult >= CDBCheckThread::BasicInfoDamaged && nResult <= CDBCheckThread::AgentDamaged) {
        damaged << files.value(nResult - CDBCheckThread::BasicInfoDamaged);
    }
    QStringList kept;
    bool allMoved = true;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& file : damaged) {
        const QString aside = DBFiles::moveAside(file, now);
        allMoved = allMoved && !aside.isEmpty();
        if (!aside.isEmpty())
            kept << QFileInfo(aside).fileName();
    }
    const QDir userFolder = QFileInfo(files.value(0)).absoluteDir();
    openBasicInfoDatabase(userFolder.dirName(), QFileInfo(userFolder.absolutePath()).path(), true);
    if (!openAgentFile.isEmpty()) {
        const QDir agentFolder = QFileInfo(openAgentFile).absoluteDir();
        openAgentDatabase(agentFolder.dirName(), QFileInfo(agentFolder.absolutePath()).path());
    }
    if (!allMoved) {
        runTipDialog(tr("sqlnotsetaside"), BaseDialogEx::BUTTON_OK);
        return;
    }
    runTipDialog(tr("sqlsetaside").arg(kept.join(QStringLiteral(", "))), BaseDialogEx::BUTTON_OK);
}

void CMainWindowNew::slot_updateDBNamePinyin()
{
    if (!DBFriendInfo::bExistFriendWithoutNamePY())
        return;
    auto* sender = new DBSignalSender(nullptr);
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    connect(sender, &DBSignalSender::signal_idPyData, this, &CMainWindowNew::slot_updateFriendNamePY);
    auto* thread = new DBUpdateNamePinyin(nullptr);
    // One fill: the thread goes when it has ended, and the relay after it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QObject::destroyed, sender, &QObject::deleteLater);
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    thread->startUpdate(cache ? cache->m_strBasicInfoDbPath : QString(), sender, 0);
}

void CMainWindowNew::slot_updateFriendNamePY(int nType, QMap<QString, QString> mapData)
{
    if (nType != 0)
        return;
    if (BasicInfoDBOperateThread* writer = CommonFun::getBasicInfoDBOperateThread())
        writer->updateFriendFirstNamePY(mapData);
    MainEventProcess::sendFriendNamePinyin(mapData);
}
