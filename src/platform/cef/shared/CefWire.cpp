/*
 * Turns CEF list values into length-prefixed frames, reads them back, and carries them over a
 * local socket. The put functions append to one byte array and call each other for nested values,
 * while Reader walks received bytes with a cursor and gives up at the first thing it cannot
 * accept. CefWireConnection sends frames, cuts the incoming stream back into them and hands each
 * decoded list to the receiver. Its flag reported_ marks the end of the link: once set, no further
 * frame is sent or delivered. CefWireServer wraps each incoming socket in a connection for the
 * accept callback.
 */
#include "shared/CefWire.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace {

void putU32(QByteArray& out, quint32 v)
{
    char bytes[4];
    qToBigEndian(v, bytes);
    out.append(bytes, 4);
}

void putString(QByteArray& out, const CefString& s)
{
    const std::u16string text = s.ToString16();
    // The count is in UTF-16 units, not bytes: "ab" becomes a count of 2 and then four bytes.
    putU32(out, quint32(text.size()));
    // In place: a page call may carry a megabyte of text.
    const int at = out.size();
    out.resize(at + 2 * int(text.size()));
    char* bytes = out.data() + at;
    for (char16_t c : text) {
        qToBigEndian(quint16(c), bytes);
        bytes += 2;
    }
}

void putList(QByteArray& out, CefRefPtr<CefListValue> list);
void putDictionary(QByteArray& out, CefRefPtr<CefDictionaryValue> dictionary);

// One value: its kind byte, then its body. Getters of both containers share this shape.
template <class Container, class Key>
void putValue(QByteArray& out, Container& c, const Key& key)
{
    const CefValueType type = c.GetType(key);
    // An invalid value travels as null, because Reader::value would refuse the whole payload over
    // an unknown kind. Null has no body, so the switch adds nothing for it.
    out.append(char(type == VTYPE_INVALID ? VTYPE_NULL : type));
    switch (type) {
    case VTYPE_BOOL: out.append(char(c.GetBool(key) ? 1 : 0)); break;
    case VTYPE_INT: putU32(out, quint32(c.GetInt(key))); break;
    case VTYPE_DOUBLE: {
        const double d = c.GetDouble(key);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        char bytes[8];
        qToBigEndian(bits, bytes);
        out.append(bytes, 8);
        break;
    }
    case VTYPE_STRING: putString(out, c.GetString(key)); break;
    case VTYPE_BINARY: {
        CefRefPtr<CefBinaryValue> binary = c.GetBinary(key);
        const size_t size = binary ? binary->GetSize() : 0;
        putU32(out, quint32(size));
        // An offset is kept, not a pointer, because the resize may move the array's storage.
        const int at = out.size();
        out.resize(at + int(size));
        if (size)
            binary->GetData(out.data() + at, size, 0);
        break;
    }
    case VTYPE_DICTIONARY: putDictionary(out, c.GetDictionary(key)); break;
    case VTYPE_LIST: putList(out, c.GetList(key)); break;
    default: break;
    }
}

void putList(QByteArray& out, CefRefPtr<CefListValue> list)
{
    // A null list is written as a count of zero, so the other end gets an empty list.
    const size_t size = list ? list->GetSize() : 0;
    putU32(out, quint32(size));
    for (size_t i = 0; i < size; ++i)
        putValue(out, *list, i);
}

void putDictionary(QByteArray& out, CefRefPtr<CefDictionaryValue> dictionary)
{
    CefDictionaryValue::KeyList keys;
    if (dictionary)
        dictionary->GetKeys(keys);
    putU32(out, quint32(keys.size()));
    for (const CefString& key : keys) {
        putString(out, key);
        putValue(out, *dictionary, key);
    }
}

// Reads from bytes it does not own, so the array must outlive the reader. Reads check left_ before
// they touch data_, and skip() moves both together. A failed read can leave the cursor inside a
// value, so the caller has to give up the whole payload.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), left_(size_t(bytes.size())) {}

    bool atEnd() const { return left_ == 0; }

    bool u32(quint32& v)
    {
        if (left_ < 4)
            return false;
        v = qFromBigEndian<quint32>(data_);
        skip(4);
        return true;
    }

    // A count of items that each take at least `least` bytes cannot exceed what is left.
    bool count(quint32& n, size_t least)
    {
        // The count's own four bytes are already consumed when it is compared. With 12 bytes left
        // and a least size of 5, a count of 2 passes and 3 is refused.
        return u32(n) && size_t(n) <= left_ / least;
    }

    bool string(CefString& s)
    {
        quint32 n;
        if (!count(n, 2))
            return false;
        // Allocated only after the check, so the size is bounded by the bytes really received.
        std::u16string text(n, u'\0');
        for (quint32 i = 0; i < n; ++i)
            text[i] = char16_t(qFromBigEndian<quint16>(data_ + 2 * i));
        skip(2 * size_t(n));
        s = CefString(text);
        return true;
    }

    template <class Container, class Key>
    bool value(Container& c, const Key& key, int depth)
    {
        if (left_ < 1)
            return false;
        const int type = static_cast<unsigned char>(*data_);
        skip(1);
        switch (type) {
        case VTYPE_NULL: return c.SetNull(key);
        case VTYPE_BOOL: {
            if (left_ < 1 || static_cast<unsigned char>(*data_) > 1)
                return false;
            const bool b = *data_ == 1;
            skip(1);
            return c.SetBool(key, b);
        }
        case VTYPE_INT: {
            quint32 v;
            return u32(v) && c.SetInt(key, int(qint32(v)));
        }
        case VTYPE_DOUBLE: {
            if (left_ < 8)
                return false;
            const quint64 bits = qFromBigEndian<quint64>(data_);
            skip(8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return c.SetDouble(key, d);
        }
        case VTYPE_STRING: {
            CefString s;
            return string(s) && c.SetString(key, s);
        }
        case VTYPE_BINARY: {
            quint32 n;
            if (!count(n, 1))
                return false;
            // CEF copies the bytes, so the value outlives the receive buffer.
            CefRefPtr<CefBinaryValue> binary = CefBinaryValue::Create(data_, n);
            skip(n);
            return c.SetBinary(key, binary);
        }
        case VTYPE_DICTIONARY: {
            CefRefPtr<CefDictionaryValue> d = dictionary(depth + 1);
            return d && c.SetDictionary(key, d);
        }
        case VTYPE_LIST: {
            CefRefPtr<CefListValue> l = list(depth + 1);
            return l && c.SetList(key, l);
        }
        default: return false;
        }
    }

    // The outermost list has depth 0 and value() passes depth + 1 for a container inside it, so
    // depth 64 is read and 65 refused. That bounds the recursion. A failure at any level returns
    // null and fails the levels above it too.
    CefRefPtr<CefListValue> list(int depth)
    {
        quint32 n;
        if (depth > CefWire::kMaxDepth || !count(n, 1))
            return nullptr;
        CefRefPtr<CefListValue> l = CefListValue::Create();
        for (quint32 i = 0; i < n; ++i)
            if (!value(*l, size_t(i), depth))
                return nullptr;
        return l;
    }

    CefRefPtr<CefDictionaryValue> dictionary(int depth)
    {
        quint32 n;
        // An entry takes at least five bytes: four for the key's length, which may be zero, and
        // one for the value's kind.
        if (depth > CefWire::kMaxDepth || !count(n, 5))
            return nullptr;
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        for (quint32 i = 0; i < n; ++i) {
            CefString key;
            // The order matters: the key's bytes come before the value's. A repeated key is
            // refused instead of replacing the earlier entry.
            if (!string(key) || d->HasKey(key) || !value(*d, key, depth))
                return nullptr;
        }
        return d;
    }

private:
    void skip(size_t n)
    {
        data_ += n;
        left_ -= n;
    }

    const char* data_;
    size_t left_;
};

} // namespace

// A list holding just true becomes six bytes: a count of 1 in four bytes, the kind byte, and a
// body byte of 1.
QByteArray CefWire::encode(CefRefPtr<CefListValue> values)
{
    QByteArray out;
    putList(out, values);
    return out;
}

CefRefPtr<CefListValue> CefWire::decode(const QByteArray& payload)
{
    Reader reader(payload);
    CefRefPtr<CefListValue> values = reader.list(0);
    // Bytes left over make the payload invalid: four zero bytes decode to an empty list, five to
    // null.
    return values && reader.atEnd() ? values : nullptr;
}

QByteArray CefWire::frame(CefRefPtr<CefListValue> values)
{
    const QByteArray payload = encode(values);
    // The limit covers the payload without its prefix, as in takeFrames. Even an empty list has
    // its four count bytes, so an empty result can only mean refusal.
    if (quint32(payload.size()) > kMaxFrameSize)
        return QByteArray();
    QByteArray out;
    out.reserve(payload.size() + 4);
    putU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

CefRefPtr<CefProcessMessage> CefWire::message(const CefString& name, CefRefPtr<CefListValue> arguments)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    CefRefPtr<CefListValue> target = message->GetArgumentList();
    // The message's own list is filled index by index. Types without a case become null, so later
    // arguments keep their positions.
    for (size_t i = 0; arguments && i < arguments->GetSize(); ++i) {
        switch (arguments->GetType(i)) {
        case VTYPE_BOOL: target->SetBool(i, arguments->GetBool(i)); break;
        case VTYPE_INT: target->SetInt(i, arguments->GetInt(i)); break;
        case VTYPE_DOUBLE: target->SetDouble(i, arguments->GetDouble(i)); break;
        case VTYPE_STRING: target->SetString(i, arguments->GetString(i)); break;
        case VTYPE_BINARY: target->SetBinary(i, arguments->GetBinary(i)); break;
        case VTYPE_DICTIONARY: target->SetDictionary(i, arguments->GetDictionary(i)); break;
        case VTYPE_LIST: target->SetList(i, arguments->GetList(i)); break;
        default: target->SetNull(i); break;
        }
    }
    return message;
}

// Connection

CefWireConnection::CefWireConnection(QLocalSocket* socket, QObject* parent) : QObject(parent), socket_(socket)
{
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, [this]() { readFrames(); });
    connect(socket_, &QLocalSocket::disconnected, this, [this]() { breakLink(QStringLiteral("peer closed the link")); });
    connect(socket_, QOverload<QLocalSocket::LocalSocketError>::of(&QLocalSocket::errorOccurred), this,
            [this](QLocalSocket::LocalSocketError error) {
                // A peer that closes also raises disconnected, which reports it. Only the first
                // report counts, so reporting here would replace that reason.
                if (error != QLocalSocket::PeerClosedError)
                    breakLink(socket_->errorString());
            });
}

CefWireConnection::~CefWireConnection()
{
    // Nothing is reported from a link that is being dropped on purpose.
    broken_ = nullptr;
    receiver_ = nullptr;
    // The child socket is destroyed later, by QObject's destructor. Cutting its signals here keeps
    // them from reaching the lambdas.
    socket_->disconnect(this);
}

bool CefWireConnection::isOpen() const
{
    return !reported_ && socket_->state() == QLocalSocket::ConnectedState;
}

bool CefWireConnection::send(CefRefPtr<CefListValue> values)
{
    return isOpen() && write(CefWire::frame(values));
}

// All or nothing as far as framing goes: if one list cannot be framed, none is written. An empty
// vector returns false, since write() refuses empty input.
bool CefWireConnection::send(const std::vector<CefRefPtr<CefListValue>>& values)
{
    if (!isOpen())
        return false;
    QByteArray bytes;
    for (const CefRefPtr<CefListValue>& v : values) {
        const QByteArray one = CefWire::frame(v);
        if (one.isEmpty())
            return false;
        bytes.append(one);
    }
    return write(bytes);
}

bool CefWireConnection::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // While readFrames() is handling input, true means queued in held_, not yet handed to the
    // socket.
    if (holding_) {
        held_.append(bytes);
        return true;
    }
    // Out now, not at the next turn of the event loop: each message is a step of a round trip.
    // Straight to the kernel while nothing waits before it; the socket's own buffer, which
    // wakes its event loop twice for each message, takes only what the kernel would not.
    qint64 done = 0;
    // Sending directly while the socket still has bytes buffered would let this frame overtake
    // them and corrupt the stream.
    if (socket_->bytesToWrite() == 0) {
        const int fd = int(socket_->socketDescriptor());
        while (fd >= 0 && done < bytes.size()) {
            // The flags keep a full kernel buffer from blocking the call and a vanished peer from
            // raising SIGPIPE. Errors other than EINTR end the loop and leave the rest to the
            // socket's own write.
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    if (done == bytes.size())
        return true;
    // If the kernel took 600 of 1000 bytes, the remaining 400 go through the socket's buffer.
    const qint64 rest = bytes.size() - done;
    if (socket_->write(bytes.constData() + done, rest) != rest)
        return false;
    socket_->flush();
    return true;
}

void CefWireConnection::flush()
{
    // Each wait lasts at most a second and the loop goes on only after progress, so a peer that
    // stops reading cannot hold the caller forever.
    while (isOpen() && socket_->bytesToWrite() > 0 && socket_->waitForBytesWritten(1000)) {
    }
}

void CefWireConnection::close()
{
    // Set before abort(), whose disconnected signal would otherwise report a deliberate close as a
    // broken link. Unsent bytes are discarded, so call flush() first if they matter.
    reported_ = true;
    socket_->abort();
}

qint64 CefWireConnection::peerProcessId() const
{
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return credentials.pid;
}

void CefWireConnection::readFrames()
{
    // Holding makes sense only with an after-frames step; without one, replies leave as they are
    // sent.
    holding_ = bool(afterFrames_);
    do {
        // Only what came: reading all would size the buffer for much more each time.
        const int had = buffer_.size();
        buffer_.resize(had + int(qMin<qint64>(socket_->bytesAvailable(), CefWire::kMaxFrameSize + 4)));
        const qint64 got = socket_->read(buffer_.data() + had, buffer_.size() - had);
        buffer_.resize(had + int(qMax<qint64>(got, 0)));
        takeFrames();
    } while (!reported_ && socket_->bytesAvailable() > 0);
    if (!holding_)
        return;
    if (!reported_)
        afterFrames_();
    // Must be cleared before write(), which would otherwise put the bytes back into held_.
    holding_ = false;
    if (!held_.isEmpty()) {
        const QByteArray held = std::move(held_);
        held_.clear();
        if (isOpen())
            write(held);
    }
}

void CefWireConnection::takeFrames()
{
    int at = 0;
    while (!reported_ && buffer_.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + at);
        if (length > CefWire::kMaxFrameSize) {
            breakLink(QStringLiteral("frame of %1 bytes is over the limit").arg(length));
            return;
        }
        // An incomplete frame stays in buffer_ for the next read. With 10 bytes there and a length
        // of 20, only 6 payload bytes have come, so the loop stops.
        if (quint32(buffer_.size() - at - 4) < length)
            break;
        // Decodes in place without copying the payload, so buffer_ must not change until decode()
        // returns.
        CefRefPtr<CefListValue> values =
            CefWire::decode(QByteArray::fromRawData(buffer_.constData() + at + 4, int(length)));
        at += 4 + int(length);
        if (!values) {
            breakLink(QStringLiteral("malformed frame"));
            return;
        }
        if (receiver_)
            receiver_(values);
    }
    // Handled frames are removed in one go, so the tail moves once per call. After a break or
    // close, the buffer is left alone.
    if (!reported_)
        buffer_.remove(0, at);
}

void CefWireConnection::breakLink(const QString& reason)
{
    if (reported_)
        return;
    // Set before abort(), whose disconnected signal comes back into this method and must find the
    // link already reported.
    reported_ = true;
    buffer_.clear();
    socket_->abort();
    // A copy is called, so the handler may replace broken_ while it runs.
    if (Broken broken = broken_)
        broken(reason);
}

// Server

CefWireServer::CefWireServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // Has to precede listen(), because the access option takes effect when the socket is created.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // Made without a parent, because ownership passes to the accept callback. With no
            // callback set, deleting it closes the socket as well.
            auto* connection = new CefWireConnection(socket);
            if (accept_)
                accept_(connection);
            else
                delete connection;
        }
    });
}

CefWireServer::~CefWireServer() = default;

bool CefWireServer::listen()
{
    // Each number is padded to 16 hex digits, so 255 gives 00000000000000ff and the name has a
    // fixed length.
    const QString name = QStringLiteral("vembro-cef-%1-%2")
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return server_->listen(name);
}

QString CefWireServer::serverName() const
{
    return server_->fullServerName();
}
