#pragma once

#include <QString>

// Keeps one download per target, across processes too: an advisory lock on a file beside
// the target, taken without waiting. The lock file is opened without following links and
// only as a plain file of one link; it is removed when the lock is let go.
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

private:
    int m_fd = -1;
    QString m_target;
    QString m_path;
};
