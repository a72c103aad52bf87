#pragma once

#include <QString>
#include <QThread>

// Runs SQLite's integrity check over the signed-in user's databases on a worker thread and
// reports one code. Each file is read through a private connection of its own.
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
    };

    explicit CDBCheckThread(QObject* parent = nullptr);
    ~CDBCheckThread() override;

    // strAgentFolder names the sub-folder of strDataPath that holds the agent database, or is
    // empty. bReport: whether a result without damage (AllGood, NotChecked) is reported too.
    // Ignored while this object's check runs.
    void startCheck(const QString& strDataPath, const QString& strAgentFolder, bool bReport);

    // A busy or locked file is tried this many times, waiting up to waitMs each time.
    void setBusyWait(int attempts, int waitMs);

signals:
    void signal_dbCheckResult(int nResult);

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    enum class FileState { Good, Damaged, Busy };
    FileState checkFile(const QString& path, const QString& connectionName) const;

    QString m_strDataPath;
    QString m_strAgentFolder;
    bool m_bReport = false;
    int m_busyAttempts = 3;
    int m_busyWaitMs = 5000;
};
