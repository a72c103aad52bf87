#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/SettingsNotices.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CWaitLoading.h"
#include "ctrls/ErrorMessage.h"
#include "db/AgentDatabase.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/BasicInfoDatabase.h"
#include "db/CDBCheckThread.h"
#include "db/DBConnectionSlot.h"
#include "db/DBFriendInfo.h"
#include "db/DBNotices.h"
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

// Separate problems stand in separate paragraphs.
const QString kParagraph = QStringLiteral("\n\n");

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

// A path or file name that a box may wrap after its separators: a long kept name or folder
// has no blank to break at, and would run past the box's edge.
QString wrappable(const QString& path)
{
    QString out;
    out.reserve(path.size() + path.size() / 4);
    for (const QChar c : path) {
        out.append(c);
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out.append(QChar(0x200B));
    }
    return out;
}

QString shownName(const QString& path)
{
    return wrappable(QFileInfo(path).fileName());
}

// A whole path, for files the user must find or remove by hand.
QString shownPath(const QString& path)
{
    return wrappable(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// Files left beside `file`, named one per line, as the list shows them: each with its folder.
QString shownNamesBeside(const QString& file, const QString& lines)
{
    const QDir folder = QFileInfo(file).absoluteDir();
    QStringList names;
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << shownPath(folder.filePath(line));
    return names.join(QLatin1Char('\n'));
}

// "151 messages and 1 change", in the user's language and plural.
QString messageAndChangeCounts(int messages, int changes)
{
    const QString messageText = QCoreApplication::translate("CMainWindowNew", "dbCountMessages", nullptr, messages);
    const QString changeText = QCoreApplication::translate("CMainWindowNew", "dbCountChanges", nullptr, changes);
    if (changes == 0)
        return messageText;
    if (messages == 0)
        return changeText;
    return QCoreApplication::translate("CMainWindowNew", "dbCountMessagesAndChanges").arg(messageText, changeText);
}

// Why a file did not open, in the user's language: SQLite's own messages and the program's own
// reasons are fixed English texts, named here by their stable words; anything else is shown as
// it came.
QString shownReason(const QString& reason)
{
    if (reason.startsWith(QLatin1String(DBFiles::kReasonSideLinks))) {
        QStringList links;
        for (const QString& link : reason.mid(int(qstrlen(DBFiles::kReasonSideLinks))).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            links << shownPath(link);
        return QCoreApplication::translate("CMainWindowNew", "dbReasonSideLinks").arg(links.join(QStringLiteral(", ")));
    }
    static const struct
    {
        const char* words;
        const char* key;
    } known[] = {
        {DBFiles::kReasonNotMade, "dbReasonNotMade"},
        {DBFiles::kReasonNotMadeOrMoved, "dbReasonNotMadeOrMoved"},
        {"database is locked", "dbReasonHeld"},
        {"database table is locked", "dbReasonHeld"},
        {"file is not a database", "dbReasonDamaged"},
        {"database disk image is malformed", "dbReasonDamaged"},
        {"attempt to write a readonly database", "dbReasonReadOnly"},
        {"access permission denied", "dbReasonNoAccess"},
        {"unable to open database file", "dbReasonNoAccess"},
        {"database or disk is full", "dbReasonFull"},
        {"disk I/O error", "dbReasonDiskError"},
    };
    for (const auto& entry : known) {
        if (reason.contains(QLatin1String(entry.words), Qt::CaseInsensitive))
            return QCoreApplication::translate("CMainWindowNew", entry.key);
    }
    return reason;
}

// The check's notices: boxes that grow to show their whole text.
void showNotice(const QString& title, const QString& text, const CMainWindowNew::MessageRunner& runner)
{
    ErrorMessage box(QString(), QString(), nullptr);
    if (runner) {
        // The box runs modally inside setErrorMsg; the runner answers it once shown.
        QTimer::singleShot(0, &box, [&box, &runner] { runner(&box); });
    }
    box.setErrorMsg(title, text);
}

// One line per file a check could not judge or a set-aside left where it was: what is
// wrong and what the user can do.
QStringList problemLines(const QList<DBFileProblem>& problems)
{
    QStringList lines;
    for (const DBFileProblem& problem : problems) {
        const QString name = shownName(problem.path);
        switch (problem.kind) {
        case DBFileProblem::Busy:
            lines << QCoreApplication::translate("CMainWindowNew", "dbFileBusy").arg(name);
            break;
        case DBFileProblem::Sound:
            lines << QCoreApplication::translate("CMainWindowNew", "dbFileSound").arg(name);
            break;
        case DBFileProblem::NotMoved:
            lines << QCoreApplication::translate("CMainWindowNew", "dbFileNotMoved").arg(name);
            break;
        case DBFileProblem::NotOpen:
            lines << QCoreApplication::translate("CMainWindowNew", "dbFileNotOpen").arg(name, shownReason(problem.detail));
            break;
        case DBFileProblem::LeftAside:
            lines << QCoreApplication::translate("CMainWindowNew", "dbFileLeftAside").arg(name, shownNamesBeside(problem.path, problem.detail));
            break;
        default: {
            QStringList entries;
            for (const QString& entry : problem.noAccess)
                entries << (entry.endsWith(QLatin1Char('/')) ? wrappable(entry) : shownName(entry));
            if (!entries.isEmpty())
                lines << QCoreApplication::translate("CMainWindowNew", "dbFileNoAccess").arg(name, entries.join(QStringLiteral(", ")));
            else
                lines << QCoreApplication::translate("CMainWindowNew", "dbFileUnreadable").arg(name, problem.detail);
            break;
        }
        }
    }
    return lines;
}

// The files a damaged result names, as the question shows them.
QStringList damagedNames(int nResult, bool agentLogin)
{
    const QStringList all{QStringLiteral("basicInfo.db"), QStringLiteral("localDataNew.db"),
                          QStringLiteral("agentDataNew.db")};
    if (nResult >= CDBCheckThread::BasicInfoDamaged && nResult <= CDBCheckThread::AgentDamaged)
        return {all.at(nResult - CDBCheckThread::BasicInfoDamaged)};
    const QString data = dataFolder();
    QStringList present;
    for (int i = 0; i < 2; ++i) {
        if (QFileInfo::exists(data + QLatin1Char('/') + all.at(i)))
            present << all.at(i);
    }
    const QString agent = agentLogin ? agentFolderName() : QString();
    if (!agent.isEmpty() && QFileInfo::exists(data + QLatin1Char('/') + agent + QLatin1Char('/') + all.at(2)))
        present << all.at(2);
    return present.isEmpty() ? all : present;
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
        m_dbCheckProblems.clear();
        // Comes just before the result, from the same thread, so it is here when that is.
        CDBCheckThread* thread = m_pDBCheckThread;
        connect(m_pDBCheckThread, &CDBCheckThread::signal_dbCheckProblems, this,
                [this, thread](const QList<DBFileProblem>& problems) {
                    if (thread == m_pDBCheckThread)
                        m_dbCheckProblems = problemLines(problems);
                });
        // A result still queued when this window stopped listening has no sender any more
        // (sender() is null once disconnected): the thread it came from decides.
        connect(m_pDBCheckThread, &CDBCheckThread::signal_dbCheckResult, this, [this, thread](int result) {
            if (thread == m_pDBCheckThread)
                slot_dbCheckResult(result);
        });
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
    // A check this window already stopped listening to (cancelled, or ended by another
    // result) may still have its answer on the way: it is not the current check's.
    const QObject* from = sender();
    if (from && from != m_pDBCheckThread) {
        IMLOG_INFO << "exit CMainWindowNew::slot_dbCheckResult: result of an earlier check" << "\n";
        return;
    }
    if (m_pWaitLoading) {
        disconnect(m_pWaitLoading, &CWaitLoading::signal_cancel, this, &CMainWindowNew::slot_cancelCheck);
        delete m_pWaitLoading;
        m_pWaitLoading = nullptr;
    }
    if (m_pDBCheckThread) {
        // The thread deletes itself once it has ended.
        disconnect(m_pDBCheckThread, nullptr, this, nullptr);
        m_pDBCheckThread = nullptr;
    }
    const QStringList problems = m_dbCheckProblems;
    m_dbCheckProblems.clear();
    if (!m_bCheckDB) {
        IMLOG_INFO << "exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false" << "\n";
        return;
    }
    if (nResult == CDBCheckThread::NotChecked || nResult == CDBCheckThread::NotReadable
        || nResult == CDBCheckThread::FilesLeft) {
        // Nothing damaged was found, but a file went unchecked or files were left: nothing
        // to set aside, and the user learns what stands in the way.
        const QString head = nResult == CDBCheckThread::NotChecked ? tr("sqlnotchecked")
            : nResult == CDBCheckThread::FilesLeft                 ? tr("sqlfilesleft")
                                                                   : tr("sqlnotreadable");
        showNotice(tr("tip"), (QStringList{head} + problems).join(kParagraph), m_messageRunner);
    } else if (nResult == CDBCheckThread::AllGood) {
        showNotice(tr("tip"), tr("sqlnormal"), m_messageRunner);
    } else {
        reportDamagedDatabase(nResult);
        const QStringList names = damagedNames(nResult, m_agentLogin);
        // The question says what yes will do: start the repair tool, or set the file aside.
        const bool tool = ProgramStart::isRunnable(repairProgram());
        QString text = (tool ? tr("sqlrepairtool") : tr("sqldamage")).arg(names.join(QStringLiteral(", ")));
        if (!problems.isEmpty())
            text += kParagraph + problems.join(kParagraph);
        ErrorMessage question;
        question.setBtnText(tool ? tr("repairnow") : tr("setaside"), tr("cancel"));
        if (m_messageRunner) {
            // The box runs modally inside setConfirmMsg; the runner answers it once shown.
            QTimer::singleShot(0, &question, [this, &question] { runMessage(&question); });
        }
        question.setConfirmMsg(tr("tip"), text);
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
        showNotice(tr("tip"), tr("sqlnotexist"), m_messageRunner);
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
        showNotice(tr("tip"), tr("repairNotStarted"), m_messageRunner);
    }
    // The files are closed either way: the program ends in order.
    quitNormally();
}

void CMainWindowNew::setDamagedFilesAside(int nResult, const QStringList& files)
{
    // With no tool to repair them, the damaged files are kept under a dated name for whoever
    // can still read them, and the user goes on with fresh ones instead of failing saves.
    // Each file is checked again first, on a worker thread: only what is damaged now moves.
    QStringList candidates;
    if (nResult == CDBCheckThread::SeveralDamaged) {
        for (const QString& file : files) {
            if (!file.isEmpty())
                candidates << file;
        }
    } else if (nResult >= CDBCheckThread::BasicInfoDamaged && nResult <= CDBCheckThread::AgentDamaged) {
        candidates << files.value(nResult - CDBCheckThread::BasicInfoDamaged);
    }
    const QSqlDatabase agentDb = currentAgentDatabase();
    const QString openAgentFile = agentDb.isOpen() ? agentDb.databaseName() : QString();
    closeAgentDatabase();
    closeBasicInfoDatabase();
    closeMessageDatabase();
    const QString basicFile = files.value(0);
    auto* worker = new CDBCheckThread(nullptr);
    // The program's files stay closed meanwhile: a file another program holds is not waited
    // for long, and is reported kept.
    worker->setBusyWait(1, 2000);
    connect(worker, &CDBCheckThread::signal_setAsideResult, this,
            [this, basicFile, openAgentFile](const QStringList& movedTo, const QList<DBFileProblem>& kept) {
                const QDir userFolder = QFileInfo(basicFile).absoluteDir();
                openBasicInfoDatabase(userFolder.dirName(), QFileInfo(userFolder.absolutePath()).path(), true);
                if (!openAgentFile.isEmpty()) {
                    const QDir agentFolder = QFileInfo(openAgentFile).absoluteDir();
                    openAgentDatabase(agentFolder.dirName(), QFileInfo(agentFolder.absolutePath()).path());
                }
                QStringList lines;
                if (movedTo.isEmpty()) {
                    lines << tr("sqlnotsetaside");
                } else {
                    QStringList names;
                    for (const QString& aside : movedTo)
                        names << shownName(aside);
                    lines << tr("sqlsetaside").arg(names.join(QLatin1Char('\n')));
                }
                lines << problemLines(kept);
                showNotice(tr("tip"), lines.join(kParagraph), m_messageRunner);
            });
    worker->startSetAside(candidates);
}

void CMainWindowNew::slot_showDatabaseNotices()
{
    // A box runs modally; notices posted meanwhile come in the next one.
    if (m_showingDatabaseNotices)
        return;
    const QList<DBNotice> notices = DBNotices::instance()->take();
    if (notices.isEmpty())
        return;
    QStringList paragraphs;
    for (const DBNotice& notice : notices) {
        const QString name = shownName(notice.path);
        switch (notice.kind) {
        case DBNotices::WalKeptAlone:
            paragraphs << tr("dbNoticeWalKeptAlone").arg(name, shownName(notice.detail));
            break;
        case DBNotices::MessageFileNotOpen:
            paragraphs << tr("dbNoticeMessageFileNotOpen").arg(name, shownReason(notice.detail));
            break;
        case DBNotices::MessageFileOpened:
            paragraphs << tr("dbNoticeMessageFileOpened").arg(name);
            break;
        case DBNotices::SetAsideUnproven:
            paragraphs << tr("dbNoticeSetAsideUnproven").arg(name, shownNamesBeside(notice.path, notice.detail));
            break;
        case DBNotices::FileWasLink:
            paragraphs << tr("dbNoticeFileWasLink").arg(name, shownName(notice.detail));
            break;
        case DBNotices::MessagesNotStored:
            paragraphs << tr("dbNoticeMessagesNotStored").arg(name, messageAndChangeCounts(notice.count, notice.changes));
            break;
        case DBNotices::HeldWritesKeptAside:
            paragraphs << (notice.count > 0 ? tr("dbNoticeHeldWritesKeptAside", nullptr, notice.count)
                                            : tr("dbNoticeHeldFileKeptAside"))
                              .arg(name, shownName(notice.detail));
            break;
        case DBNotices::HeldFileOfAnotherAccount:
            paragraphs << tr("dbNoticeHeldFileOfAnotherAccount").arg(name, shownName(notice.detail));
            break;
        default:
            paragraphs << tr("dbNoticeMessagesRefused").arg(name);
            break;
        }
    }
    m_showingDatabaseNotices = true;
    showNotice(tr("tip"), paragraphs.join(kParagraph), m_messageRunner);
    m_showingDatabaseNotices = false;
    QTimer::singleShot(0, this, &CMainWindowNew::slot_showDatabaseNotices);
}

void CMainWindowNew::slot_showSettingsNotices()
{
    if (m_showingSettingsNotices)
        return;
    const QStringList files = SettingsNotices::instance()->take();
    if (files.isEmpty())
        return;
    QStringList paragraphs;
    for (const QString& file : files)
        paragraphs << tr("settingsNoticeNotSaved").arg(shownName(file));
    m_showingSettingsNotices = true;
    showNotice(tr("tip"), paragraphs.join(kParagraph), m_messageRunner);
    m_showingSettingsNotices = false;
    QTimer::singleShot(0, this, &CMainWindowNew::slot_showSettingsNotices);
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
