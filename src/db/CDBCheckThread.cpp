/*
 * Examines the user's database files, or moves damaged ones aside, on a worker thread. startCheck
 * and startSetAside store the job in members before the thread starts; run() then takes a
 * process-wide mutex and branches on m_setAside. Results leave through signals alone, emitted from
 * the worker. The end of the thread leads to slot_threadFinished, which deletes the object, so one
 * instance serves one job.
 */
#include "db/CDBCheckThread.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBConnectionSlot.h"
#include "db/MessageDatabase.h"
#include "db/MessageWriteGate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The connection names are fixed, so two checks in one process must not overlap.
QMutex& checkMutex()
{
    // A function-local static is created once, even when two threads arrive together, and is
    // shared by all objects of the class.
    static QMutex mutex;
    return mutex;
}

// Turns a check's outcome into an entry for the receiver. Damaged becomes NotMoved because only
// runSetAside passes damaged files here; runCheck hands over just Busy and Unreadable ones.
// Callers sort out Missing beforehand, as it would fall into the default branch and read as
// Unreadable.
DBFileProblem problemOf(const QString& path, const DBFiles::FileCheck& check)
{
    DBFileProblem problem;
    problem.path = path;
    problem.detail = check.detail;
    problem.noAccess = check.noAccess;
    switch (check.health) {
    case DBFiles::FileHealth::Busy:
        problem.kind = DBFileProblem::Busy;
        break;
    case DBFiles::FileHealth::Sound:
        problem.kind = DBFileProblem::Sound;
        break;
    case DBFiles::FileHealth::Damaged:
        problem.kind = DBFileProblem::NotMoved;
        break;
    default:
        problem.kind = DBFileProblem::Unreadable;
        break;
    }
    return problem;
}

} // namespace

CDBCheckThread::CDBCheckThread(QObject* parent) : QThread(parent)
{
    // The signals are emitted on the worker, and a queued delivery has to copy their arguments,
    // which Qt can do only for registered types.
    registerTypes();
    // finished() comes from the worker while this object belongs to the thread that created it, so
    // the slot is queued there. That thread needs a running event loop for the object to be
    // deleted.
    connect(this, &QThread::finished, this, &CDBCheckThread::slot_threadFinished);
}

CDBCheckThread::~CDBCheckThread()
{
    // Has to happen here and not in the base class: by the time ~QThread runs, the members that
    // run() still reads would be gone.
    wait();
}

void CDBCheckThread::registerTypes()
{
    qRegisterMetaType<DBFileProblem>("DBFileProblem");
    qRegisterMetaType<QList<DBFileProblem>>("QList<DBFileProblem>");
}

void CDBCheckThread::startCheck(const QString& strDataPath, const QString& strAgentFolder, bool bReport)
{
    // The members below are read by the worker without a lock, so they may change only while no
    // thread runs.
    if (isRunning())
        return;
    m_setAside = false;
    m_strDataPath = strDataPath;
    m_strAgentFolder = strAgentFolder;
    m_bReport = bReport;
    start(QThread::InheritPriority);
}

void CDBCheckThread::startSetAside(const QStringList& files)
{
    if (isRunning())
        return;
    m_setAside = true;
    m_setAsideFiles = files;
    start(QThread::InheritPriority);
}

void CDBCheckThread::setBusyWait(int attempts, int waitMs)
{
    // At least one attempt is kept, so a file is always examined: setBusyWait(0, -5) gives one
    // attempt and no waiting. Call it before starting a job, since the worker reads both values.
    m_busyAttempts = qMax(1, attempts);
    m_busyWaitMs = qMax(0, waitMs);
}

void CDBCheckThread::slot_threadFinished()
{
    // finished() comes just before the thread is fully done.
    wait();
    deleteLater();
}

void CDBCheckThread::run()
{
    // Held until the job has emitted its signals; the thread of a second object waits here
    // meanwhile.
    QMutexLocker locker(&checkMutex());
    if (m_setAside)
        runSetAside();
    else
        runCheck();
}

void CDBCheckThread::runCheck()
{
    struct Checked
    {
        QString path;
        DBFiles::FileCheck check;
    };
    QList<Checked> files;
    // Records each file for the loops below and hands back its health, which the choice of the
    // result code needs by name.
    const auto checkOne = [&](const QString& path, const char* connection) {
        files.append({path, DBFiles::examineFile(path, QLatin1String(connection), m_busyAttempts, m_busyWaitMs)});
        return files.last().check.health;
    };
    using DBFiles::FileHealth;
    const FileHealth basic = checkOne(DBFiles::filePathIn(m_strDataPath, QStringLiteral("basicInfo.db")),
                                      "my_sql_db_check");
    const FileHealth message = checkOne(DBFiles::filePathIn(m_strDataPath, QStringLiteral("localDataNew.db")),
                                        "my_sql_msgdb_check");
    // The folder name comes from outside: only a plain name inside the data folder is used.
    FileHealth agent = FileHealth::Missing;
    // A name that plainFileName would alter is refused, not used in its altered form. The agent
    // file then stays Missing, which adds neither a problem nor damage.
    if (!m_strAgentFolder.isEmpty() && !m_strDataPath.isEmpty()
        && CommonFun::plainFileName(m_strAgentFolder) == m_strAgentFolder) {
        const QString folder = CommonFun::safeChildPath(m_strDataPath, m_strAgentFolder);
        agent = checkOne(DBFiles::filePathIn(folder, QStringLiteral("agentDataNew.db")), "my_sql_agentdb_check");
    }

    const int damaged = int(basic == FileHealth::Damaged) + int(message == FileHealth::Damaged)
        + int(agent == FileHealth::Damaged);
    QList<DBFileProblem> problems;
    bool unreadable = false;
    bool busy = false;
    // Only files that could not be judged become problems here. A damaged one is just logged, as
    // the result code tells the receiver about it; sound and missing files pass silently.
    for (const Checked& file : files) {
        if (file.check.health == FileHealth::Busy || file.check.health == FileHealth::Unreadable) {
            unreadable = unreadable || file.check.health == FileHealth::Unreadable;
            busy = busy || file.check.health == FileHealth::Busy;
            problems.append(problemOf(file.path, file.check));
            IMLOG_ERROR << QStringLiteral("CDBCheckThread: not checked ") << file.path << QStringLiteral(": ")
                        << file.check.detail << QStringLiteral(" ") << file.check.noAccess.join(QStringLiteral(", "))
                        << "\n";
        } else if (file.check.health == FileHealth::Damaged) {
            IMLOG_ERROR << QStringLiteral("CDBCheckThread: damaged ") << file.path << QStringLiteral(": ")
                        << file.check.detail << "\n";
        }
    }
    bool left = false;
    // Covers every examined path whatever its health, so leftover records are listed even beside a
    // damaged or missing file.
    for (const Checked& file : files) {
        const QStringList records = DBFiles::unprovenRecords(file.path);
        if (records.isEmpty())
            continue;
        DBFileProblem problem;
        problem.path = file.path;
        problem.kind = DBFileProblem::LeftAside;
        problem.detail = records.join(QLatin1Char('\n'));
        problems.append(problem);
        left = true;
    }
    // A file the check could read may still be one the program could not open: it is not fine.
    const QString basicFile = DBFiles::filePathIn(m_strDataPath, QStringLiteral("basicInfo.db"));
    const QString messageFile = DBFiles::filePathIn(m_strDataPath, QStringLiteral("localDataNew.db"));
    // The message reason is asked for without a path, so it counts only while the write gate names
    // this very file.
    const QString messageNotOpen = MessageWriteGate::instance().file() == messageFile ? messageDatabaseNotOpenReason()
                                                                                      : QString();
    const QPair<QString, QString> notOpen[] = {{basicFile, basicInfoDatabaseNotOpenReason(basicFile)},
                                               {messageFile, messageNotOpen}};
    for (const auto& file : notOpen) {
        if (file.second.isEmpty())
            continue;
        DBFileProblem problem;
        problem.path = file.first;
        problem.kind = DBFileProblem::NotOpen;
        problem.detail = file.second;
        problems.append(problem);
        // Shares the flag of unreadable files: the result becomes NotReadable even if the check
        // found all files sound.
        unreadable = true;
    }
    // The first match wins, from the gravest down. With the message file damaged and the basic
    // file busy the result is MessageDamaged, and the busy file still shows in the problems. Two
    // damaged files give SeveralDamaged, which does not say which ones.
    int result = AllGood;
    if (damaged > 1)
        result = SeveralDamaged;
    else if (basic == FileHealth::Damaged)
        result = BasicInfoDamaged;
    else if (message == FileHealth::Damaged)
        result = MessageDamaged;
    else if (agent == FileHealth::Damaged)
        result = AgentDamaged;
    else if (unreadable)
        result = NotReadable;
    else if (busy)
        result = NotChecked;
    else if (left)
        result = FilesLeft;

    // Damage is reported even when bReport is false. Otherwise nothing is emitted at all, and the
    // collected problems are dropped too.
    if (damaged == 0 && !m_bReport)
        return;
    if (!problems.isEmpty())
        emit signal_dbCheckProblems(problems);
    emit signal_dbCheckResult(result);
}

void CDBCheckThread::runSetAside()
{
    QStringList movedTo;
    QList<DBFileProblem> kept;
    // Taken once, so all files of one run are moved aside under the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& path : m_setAsideFiles) {
        if (path.isEmpty())
            continue;
        // Checked again: only what is damaged now is moved, whatever the first check said.
        const DBFiles::FileCheck check = DBFiles::examineFile(path, QString(), m_busyAttempts, m_busyWaitMs);
        // A file that is gone needs no move and appears in neither list.
        if (check.health == DBFiles::FileHealth::Missing)
            continue;
        if (check.health != DBFiles::FileHealth::Damaged) {
            IMLOG_INFO << QStringLiteral("CDBCheckThread: not set aside ") << path << QStringLiteral(": ")
                       << check.detail << "\n";
            kept.append(problemOf(path, check));
            continue;
        }
        const QString aside = DBFiles::moveAside(path, now);
        // An empty name means the move failed. The file then goes to the kept list with the detail
        // of its damage.
        if (aside.isEmpty()) {
            DBFileProblem problem = problemOf(path, check);
            problem.kind = DBFileProblem::NotMoved;
            kept.append(problem);
        } else {
            movedTo.append(aside);
        }
    }
    // Emitted once per run, even with both lists empty, so a caller can rely on it as the end of
    // the job.
    emit signal_setAsideResult(movedTo, kept);
}
