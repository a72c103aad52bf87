#pragma once

// The link between the program and its render process: frames of typed values over a local
// socket. A frame is a 32-bit big-endian length and a list value; each value is one kind byte
// (the CefValueType numbers) and its body. Reading is bounded: a frame larger than
// kMaxFrameSize or nested deeper than kMaxDepth is refused, and a count is never believed
// beyond the bytes that are left, so reading takes time linear in the frame.

#include "include/cef_process_message.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace CefWire {

constexpr quint32 kMaxFrameSize = 32u * 1024u * 1024u;
constexpr int kMaxDepth = 64;

QByteArray encode(CefRefPtr<CefListValue> values);
// Null when the bytes are not exactly one well-formed list.
CefRefPtr<CefListValue> decode(const QByteArray& payload);
// Length prefix and payload; empty when the payload would exceed kMaxFrameSize.
QByteArray frame(CefRefPtr<CefListValue> values);
// A process message carrying the values of `arguments` (which it takes over).
CefRefPtr<CefProcessMessage> message(const CefString& name, CefRefPtr<CefListValue> arguments);

} // namespace CefWire

// One end of the link. Frames arrive in order through the receiver; a malformed or oversized
// frame breaks the link, as does the peer going away.
class CefWireConnection : public QObject
{
public:
    using Receiver = std::function<void(CefRefPtr<CefListValue>)>;
    using Broken = std::function<void(const QString& reason)>;

    // Takes the socket over.
    explicit CefWireConnection(QLocalSocket* socket, QObject* parent = nullptr);
    ~CefWireConnection() override;

    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    void setBroken(Broken broken) { broken_ = std::move(broken); }
    // Runs after the frames of each read are handled. What is sent while they are handled, and
    // by it, waits and leaves in one write: the peer wakes once for all of it.
    void setAfterFrames(std::function<void()> after) { afterFrames_ = std::move(after); }
    bool isOpen() const;
    bool send(CefRefPtr<CefListValue> values);
    // The frames in order, in one write.
    bool send(const std::vector<CefRefPtr<CefListValue>>& values);
    // Waits until everything written has left (the render process's exit path).
    void flush();
    void close();
    QLocalSocket* socket() const { return socket_; }
    // Process id of the peer, from the kernel; -1 when unknown.
    qint64 peerProcessId() const;

private:
    bool write(const QByteArray& bytes);
    void readFrames();
    void takeFrames();
    void breakLink(const QString& reason);

    QLocalSocket* socket_;
    QByteArray buffer_;
    Receiver receiver_;
    Broken broken_;
    std::function<void()> afterFrames_;
    bool holding_ = false;
    QByteArray held_;
    bool reported_ = false;
};

// Listens under a fresh random name that only the current user can open.
class CefWireServer : public QObject
{
public:
    explicit CefWireServer(QObject* parent = nullptr);
    ~CefWireServer() override;

    bool listen();
    QString serverName() const;
    // Called for each connection; the receiver owns it from then on.
    void setAccept(std::function<void(CefWireConnection*)> accept) { accept_ = std::move(accept); }

private:
    QLocalServer* server_;
    std::function<void(CefWireConnection*)> accept_;
};
