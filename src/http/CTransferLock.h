#pragma once

#include <QString>

// Keeps one download per target, across processes too: an advisory lock, taken without
// waiting, on a file in the program's own folder named from a hash of the target's full
// path. Nothing beside the target is made, opened or removed for it, whatever its name's
// length. The lock file is opened without following links and only as a plain file of one
// link; it is removed when the lock is let go.
class CTransferLock
{
public:
    CTransferLock() = default;
    ~CTransferLock();
    CTransferLock(const CTransferLock&) = delete;
    CTransferLock& operator=(const CTransferLock&) = delete;

    // Empty when the lock of target is now held (also when it already was); else why not,
    // with busy set when another download holds it.
    QString acquire(const QString& target, bool* busy = nullptr);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // The file whose lock stands for target's; empty when the program has no data folder.
    static QString lockPath(const QString& target);
    // "<data folder>/<folder>/<hash of target's full path><suffix>": a file the program keeps
    // about target in its own folder; empty when the program has no data folder.
    static QString programFile(const QString& target, const QString& folder, const QString& suffix);

private:
    int m_fd = -1;
    QString m_target;
    QString m_path;
};
