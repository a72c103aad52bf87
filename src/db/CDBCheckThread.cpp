#include "db/CDBCheckThread.h"

#include "common/CommonFun.h"
#include "db/DBConnectionSlot.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The connection names are fixed, so two checks in one process must not overlap.
QMutex& checkMutex()
{
    static QMutex mutex;
    return mutex;
}

bool isBusyError(const QSqlError& error)
{
    // SQLITE_BUSY and SQLITE_LOCKED: another connection holds the file.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

} // namespace

CDBCheckThread::CDBCheckThread(QObject* parent) : QThread(parent)
{
    connect(this, &QThread::finished, this, &CDBCheckThread::slot_threadFinished);
}

CDBCheckThread::~CDBCheckThread()
{
    wait();
}

void CDBCheckThread::startCheck(const QString& strDataPath, const QString& strAgentFolder, bool bReport)
{
    if (isRunning())
        return;
    m_strDataPath = strDataPath;
    m_strAgentFolder = strAgentFolder;
    m_bReport = bReport;
    start(QThread::InheritPriority);
}

void CDBCheckThread::setBusyWait(int attempts, int waitMs)
{
    m_busyAttempts = qMax(1, attempts);
    m_busyWaitMs = qMax(0, waitMs);
}

void CDBCheckThread::slot_threadFinished()
{
    // finished() comes just before the thread is fully done.
    wait();
    deleteLater();
}

CDBCheckThread::FileState CDBCheckThread::checkFile(const QString& path, const QString& connectionName) const
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return FileState::Good;
    FileState state = FileState::Damaged;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyWaitMs));
        if (db.open()) {
            for (int attempt = 0; attempt < m_busyAttempts; ++attempt) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()) {
                    state = query.value(0).toString() == QLatin1String("ok") ? FileState::Good
                                                                              : FileState::Damaged;
                    break;
                }
                if (!isBusyError(query.lastError())) {
                    state = FileState::Damaged;
                    break;
                }
                state = FileState::Busy;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return state;
}

void CDBCheckThread::run()
{
    QMutexLocker locker(&checkMutex());
    const FileState basic = checkFile(DBFiles::filePathIn(m_strDataPath, QStringLiteral("basicInfo.db")),
                                      QStringLiteral("my_sql_db_check"));
    const FileState message = checkFile(DBFiles::filePathIn(m_strDataPath, QStringLiteral("localDataNew.db")),
                                        QStringLiteral("my_sql_msgdb_check"));
    // The folder name comes from outside: only a plain name inside the data folder is used.
    FileState agent = FileState::Good;
    if (!m_strAgentFolder.isEmpty() && !m_strDataPath.isEmpty()
        && CommonFun::plainFileName(m_strAgentFolder) == m_strAgentFolder) {
        const QString folder = CommonFun::safeChildPath(m_strDataPath, m_strAgentFolder);
        agent = checkFile(DBFiles::filePathIn(folder, QStringLiteral("agentDataNew.db")),
                          QStringLiteral("my_sql_agentdb_check"));
    }

    const int damaged = int(basic == FileState::Damaged) + int(message == FileState::Damaged)
        + int(agent == FileState::Damaged);
    int result = AllGood;
    if (damaged > 1)
        result = SeveralDamaged;
    else if (basic == FileState::Damaged)
        result = BasicInfoDamaged;
    else if (message == FileState::Damaged)
        result = MessageDamaged;
    else if (agent == FileState::Damaged)
        result = AgentDamaged;
    else if (basic == FileState::Busy || message == FileState::Busy || agent == FileState::Busy)
        result = NotChecked;

    if (result == AllGood || result == NotChecked) {
        if (!m_bReport)
            return;
    }
    emit signal_dbCheckResult(result);
}
