#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QThread>

// A database file that a check could not judge, or that a set-aside left where it was.
struct DBFileProblem
{
    enum Kind {
        Busy = 0,       // another program or connection held it the whole time
        Unreadable = 1, // this user may not open it, its -wal or -shm, or write its folder
        Sound = 2,      // checked again before a set-aside and found sound: kept in use
        NotMoved = 3,   // damaged, but the move failed (every rename was undone)
        NotOpen = 4,    // the program could not open it (detail: why) and tries again
        // An interrupted set-aside proved nothing: the file is used as it stands, and detail
        // names, one per line, the records kept beside it with the files they left.
        LeftAside = 10,
    };
    QString path;
    int kind = Busy;
    // SQLite's text of the error.
    QString detail;
    // For Unreadable: the entries (a folder ends in "/") this user lacks rights on.
    QStringList noAccess;
};
Q_DECLARE_METATYPE(DBFileProblem)
Q_DECLARE_METATYPE(QList<DBFileProblem>)

// Runs SQLite's integrity check over the signed-in user's databases on a worker thread and
// reports one code. Each file is read through a private connection of its own.
//
// A file counts as damaged only for real damage: SQLite answers SQLITE_CORRUPT or
// SQLITE_NOTADB, or its integrity check runs and finds faults. A file that cannot be opened
// (no right to it or to its -wal/-shm, a read-only folder, an I/O error) or that stays busy
// is never called damaged: it is reported as a problem with what is wrong.
//
// The object deletes itself once its thread has ended; keep it in a QPointer. Deleting it
// earlier (by its parent, say) waits for the running check. Checks of several objects run
// one after the other, never at the same time.
class CDBCheckThread : public QThread
{
    Q_OBJECT

public:
    enum CheckResult {
        AllGood = 0,
        BasicInfoDamaged = 1,
        MessageDamaged = 2,
        AgentDamaged = 3,
        SeveralDamaged = 4,
        // Nothing damaged was found, but a file stayed busy and could not be checked.
        NotChecked = 5,
        // Nothing damaged was found, but a file could not be opened or read by this user, or
        // the program itself could not open it.
        NotReadable = 6,
        // Nothing damaged or unreadable was found, but files of an interrupted set-aside
        // that proved nothing still lie beside a database, joined to nothing.
        FilesLeft = 7,
    };

    explicit CDBCheckThread(QObject* parent = nullptr);
    ~CDBCheckThread() override;

    // strAgentFolder names the sub-folder of strDataPath that holds the agent database, or is
    // empty. bReport: whether a result without damage (AllGood, NotChecked, NotReadable,
    // FilesLeft) is reported too. Ignored while this object's thread runs.
    void startCheck(const QString& strDataPath, const QString& strAgentFolder, bool bReport);
    // Checks each given file again, on the worker thread, and sets aside (DBFiles::moveAside)
    // only those found damaged now; reports with signal_setAsideResult. The files must not
    // be held open by the program. Ignored while this object's thread runs.
    void startSetAside(const QStringList& files);

    // A busy or locked file is tried this many times, waiting up to waitMs each time.
    void setBusyWait(int attempts, int waitMs);

    static void registerTypes();

signals:
    // Sent just before signal_dbCheckResult when a file could not be checked.
    void signal_dbCheckProblems(QList<DBFileProblem> problems);
    void signal_dbCheckResult(int nResult);
    // movedTo: the kept names of the files set aside; kept: the files left where they were.
    void signal_setAsideResult(QStringList movedTo, QList<DBFileProblem> kept);

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    void runCheck();
    void runSetAside();

    QString m_strDataPath;
    QString m_strAgentFolder;
    QStringList m_setAsideFiles;
    bool m_setAside = false;
    bool m_bReport = false;
    int m_busyAttempts = 3;
    int m_busyWaitMs = 5000;
};
