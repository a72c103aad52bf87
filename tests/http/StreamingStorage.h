#pragma once

// A storage double for answers the loopback server cannot give: a body made while it is
// sent (chunked without end, or of a length no test would hold in memory), on a thread of
// its own, one connection at a time. It stops sending when the client goes.
//
// It answers only once the program's own thread has been back in its event loop after
// the request went out. Qt 5.15 hands a reply's read limit to its network thread by a
// signal sent after the request; a loopback peer that answers before that signal lands
// (a loaded machine that stops the program between the two) is read with no limit, and
// the network thread, never idle while the data comes faster than it reads, takes
// neither the limit nor the abort. A peer across a network cannot outrun it like that.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class StreamingStorage
{
public:
    struct Answer
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sent first, as it is.
        QByteArray body;
        // Then this many bytes of filler; -1: without end (chunked), until the client goes.
        qint64 filler = 0;
        // With Content-Length (body and filler); without it the body is chunked.
        bool announceLength = true;
    };

    // Nobody sends more than this, whatever the client does.
    static constexpr qint64 SAFETY_CAP = 1024LL * 1024 * 1024;

    StreamingStorage() = default;
    ~StreamingStorage() { stop(); }
    StreamingStorage(const StreamingStorage&) = delete;
    StreamingStorage& operator=(const StreamingStorage&) = delete;

    bool start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_stopping = false;
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        m_thread.join();
        ::close(m_listen);
        m_listen = -1;
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    void setAnswer(const Answer& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

    int requestCount() const { return m_requests; }
    // Bytes of body sent over all connections.
    qint64 bytesSent() const { return m_sent; }
    QByteArray lastRequest()
    {
        QMutexLocker lock(&m_mutex);
        return m_lastRequest;
    }

    void clear()
    {
        m_requests = 0;
        m_sent = 0;
    }

private:
    // True once the application's thread has run a queued call posted now.
    bool programCaughtUp()
    {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
        while (!*reached) {
            if (m_stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits for the socket while the double runs; false once it stops.
    bool await(int fd, short events)
    {
        while (!m_stopping) {
            pollfd entry{fd, events, 0};
            const int ready = ::poll(&entry, 1, 50);
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    bool sendAll(int fd, const char* data, qint64 size)
    {
        while (size > 0) {
            if (!await(fd, POLLOUT))
                return false;
            const ssize_t count = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (count <= 0)
                return false;
            data += count;
            size -= count;
        }
        return true;
    }

    bool sendBody(int fd, const char* data, qint64 size, bool chunked)
    {
        if (chunked) {
            const QByteArray head = QByteArray::number(size, 16) + "\r\n";
            if (!sendAll(fd, head.constData(), head.size()))
                return false;
        }
        if (!sendAll(fd, data, size))
            return false;
        m_sent += size;
        return !chunked || sendAll(fd, "\r\n", 2);
    }

    void answer(int fd)
    {
        QByteArray request;
        while (!request.contains("\r\n\r\n")) {
            if (!await(fd, POLLIN))
                return;
            char buffer[4096];
            const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return;
            request.append(buffer, static_cast<int>(count));
        }
        Answer answer;
        {
            QMutexLocker lock(&m_mutex);
            m_lastRequest = request;
            answer = m_answer;
        }
        ++m_requests;
        if (!programCaughtUp())
            return;
        const bool chunked = !answer.announceLength;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n"
                          "Content-Type: application/octet-stream\r\nConnection: close\r\n";
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + QByteArray::number(answer.body.size() + qMax<qint64>(answer.filler, 0)) + "\r\n";
        for (const auto& header : answer.headers)
            head += header.first + ": " + header.second + "\r\n";
        head += "\r\n";
        if (!sendAll(fd, head.constData(), head.size()))
            return;
        if (!answer.body.isEmpty() && !sendBody(fd, answer.body.constData(), answer.body.size(), chunked))
            return;
        static const QByteArray filler(64 * 1024, 'f');
        qint64 left = answer.filler < 0 ? SAFETY_CAP : answer.filler;
        while (left > 0) {
            const qint64 piece = qMin<qint64>(left, filler.size());
            if (!sendBody(fd, filler.constData(), piece, chunked))
                return;
            left -= piece;
        }
        if (chunked)
            sendAll(fd, "0\r\n\r\n", 5);
    }

    void serve()
    {
        while (await(m_listen, POLLIN)) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            answer(fd);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::atomic<qint64> m_sent{0};
    QMutex m_mutex;
    Answer m_answer;
    QByteArray m_lastRequest;
};
