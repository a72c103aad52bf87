#pragma once

#include "TestWait.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process that holds a file open under an exclusive advisory lock, as a second
// instance of the program running a download would, until it is killed (kill(), or when
// this object goes). Killed, it leaves the file as it was, as a crash would.
// The child makes only system calls: the test process has threads.
class HeldFile
{
public:
    // Opens path (made when it is missing, with data written into a new file) and locks it,
    // or, without lock, only keeps it open for writing.
    explicit HeldFile(const QString& path, const QByteArray& data = QByteArray(), bool lock = true)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 || (lock && ::flock(fd, LOCK_EX) != 0))
                ::_exit(1);
            if (!data.isEmpty() && ::write(fd, data.constData(), size_t(data.size())) != data.size())
                ::_exit(1);
            const char held = 'h';
            if (::write(ready[1], &held, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        if (m_pid > 0) {
            pollfd wait{ready[0], POLLIN, 0};
            char answer = 0;
            m_held = ::poll(&wait, 1, TestWait::bound(500)) == 1 && ::read(ready[0], &answer, 1) == 1;
        }
        ::close(ready[0]);
    }

    ~HeldFile() { kill(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool isHeld() const { return m_held; }

    // Ends the holder at once, and waits for it.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};
