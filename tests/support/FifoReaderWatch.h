#pragma once

// Watches FIFOs (paths naming anything else are skipped) that a test hands to a reader which must never open them. A reader that opens
// one for reading blocks until a writer comes, for ever; the watch sees it (a writer's
// non-blocking open succeeds only while a reader has the FIFO open), lets it go (it reads an
// empty file) and remembers it, so the test fails on opened() instead of hanging.

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoReaderWatch
{
public:
    explicit FifoReaderWatch(const QStringList& fifos)
    {
        for (const QString& fifo : fifos)
            m_fifos << QFile::encodeName(fifo);
        m_thread = std::thread([this] { run(); });
    }
    ~FifoReaderWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoReaderWatch(const FifoReaderWatch&) = delete;
    FifoReaderWatch& operator=(const FifoReaderWatch&) = delete;

    // The FIFOs someone opened for reading so far.
    QStringList opened() const
    {
        QMutexLocker lock(&m_openedMutex);
        return m_opened;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            for (const QByteArray& fifo : m_fifos) {
                // Only FIFOs: a path may name a regular file or a device in another row.
                struct stat info;
                if (::stat(fifo.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
                    continue;
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd); // the reader sees the end of an empty file
                    QMutexLocker opened(&m_openedMutex);
                    if (!m_opened.contains(QFile::decodeName(fifo)))
                        m_opened << QFile::decodeName(fifo);
                }
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    QList<QByteArray> m_fifos;
    mutable QMutex m_openedMutex;
    QStringList m_opened;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
