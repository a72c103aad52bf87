/*
 * Tests how value lists are turned into bytes and back, and how frames of them travel over a local
 * socket. sample() builds a list with every kind that describeValue() names, and describe() turns
 * a list into text so that two trees can be compared in one step. Link joins a server and a plain
 * client socket in this process: tests write raw bytes at the client and watch the accepted
 * connection through its callbacks. Both ends share one thread, so those callbacks run only while
 * a waiting macro turns the event loop.
 */
#include "shared/CefWire.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtTest>

#include <cerrno>
#include <cmath>

#include <sys/socket.h>

namespace {

// A readable picture of a value tree, kinds included, for comparisons.
QString describe(CefRefPtr<CefListValue> list);

// Takes a list with an index or a dictionary with a key, as both offer the same getters. The
// prefix keeps kinds apart: int 1 gives i1 and double 1 gives d1, so a value that changed kind
// cannot pass as equal. Nested lists go back through describe(), hence its declaration ahead of
// this.
template <class Container, class Key>
QString describeValue(Container& c, const Key& key)
{
    switch (c.GetType(key)) {
    case VTYPE_NULL: return QStringLiteral("null");
    case VTYPE_BOOL: return c.GetBool(key) ? QStringLiteral("true") : QStringLiteral("false");
    case VTYPE_INT: return QStringLiteral("i%1").arg(c.GetInt(key));
    // Seventeen significant digits tell any two different finite doubles apart.
    case VTYPE_DOUBLE: return QStringLiteral("d%1").arg(c.GetDouble(key), 0, 'g', 17);
    case VTYPE_STRING: {
        // Strings are shown as UTF-16 units in hex. A lone surrogate appears as d800, where a
        // conversion to UTF-8 could replace it and hide a difference.
        const std::u16string s = c.GetString(key).ToString16();
        QString out = QStringLiteral("s'");
        for (char16_t ch : s)
            out += QString::number(int(ch), 16) + QLatin1Char(' ');
        return out + QLatin1Char('\'');
    }
    case VTYPE_BINARY: {
        CefRefPtr<CefBinaryValue> b = c.GetBinary(key);
        QByteArray bytes(int(b->GetSize()), '\0');
        b->GetData(bytes.data(), size_t(bytes.size()), 0);
        return QStringLiteral("b") + QString::fromLatin1(bytes.toHex());
    }
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = c.GetDictionary(key);
        // Keys are printed in the order the dictionary gives them, so a changed order makes the
        // texts differ too.
        CefDictionaryValue::KeyList keys;
        d->GetKeys(keys);
        QStringList parts;
        for (const CefString& k : keys)
            parts << QString::fromStdString(k.ToString()) + QLatin1Char(':') + describeValue(*d, k);
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case VTYPE_LIST: return describe(c.GetList(key));
    default: return QStringLiteral("?");
    }
}

QString describe(CefRefPtr<CefListValue> list)
{
    // A missing list must not look like an empty one, which prints as [].
    if (!list)
        return QStringLiteral("<none>");
    QStringList parts;
    for (size_t i = 0; i < list->GetSize(); ++i)
        parts << describeValue(*list, i);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Other tests rely on positions here: index 1 is overwritten with a counter, and index 7 is read
// back for its "inner" list.
CefRefPtr<CefListValue> sample()
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, "QCefClient#InvokeMethodNotify");
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // plain literal.
    list->SetInt(1, -2147483647 - 1);
    list->SetDouble(2, 2.5);
    list->SetBool(3, true);
    list->SetNull(4);
    list->SetString(5, std::u16string{u'中', u'文', char16_t(0xD800)}); // a lone surrogate survives
    const unsigned char raw[] = {0, 1, 0xff};
    list->SetBinary(6, CefBinaryValue::Create(raw, sizeof raw));
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetString("z", "last");
    d->SetInt("a", 1); // keys keep their order
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    inner->SetDouble(0, -0.0);
    d->SetList("inner", inner);
    list->SetDictionary(7, d);
    list->SetList(8, CefListValue::Create());
    return list;
}

// The root is not counted in depth: nested(0) encodes one empty list, nested(2) a list within a
// list within the root. The tests use it on both sides of the limit, where kMaxDepth decodes and
// one more is refused.
QByteArray nested(int depth)
{
    CefRefPtr<CefListValue> root = CefListValue::Create();
    CefRefPtr<CefListValue> at = root;
    for (int i = 0; i < depth; ++i) {
        CefRefPtr<CefListValue> next = CefListValue::Create();
        at->SetList(0, next);
        at = next;
    }
    return CefWire::encode(root);
}

// The length that goes in front of a frame's body, most significant byte first: prefix(2) is 00 00
// 00 02.
QByteArray prefix(quint32 length)
{
    QByteArray out(4, '\0');
    qToBigEndian(length, out.data());
    return out;
}

// A connected pair: the server's end and a client socket of this process.
struct Link
{
    // Members are destroyed in reverse order, so the client and the accepted connection are gone
    // before the server.
    CefWireServer server;
    std::unique_ptr<CefWireConnection> accepted;
    QLocalSocket client;

    bool open()
    {
        // Set before listening so that no connection can arrive without a handler. The handler
        // keeps this Link's address, so the Link must not move afterwards, and it takes ownership
        // of the connection.
        server.setAccept([this](CefWireConnection* c) { accepted.reset(c); });
        if (!server.listen())
            return false;
        client.connectToServer(server.serverName());
        // waitForConnected() covers the client's side only. The handler that fills accepted needs
        // the event loop, which qWaitFor() turns.
        return client.waitForConnected(5000) && QTest::qWaitFor([this]() { return accepted != nullptr; }, TestWait::scaled(5000));
    }
};

} // namespace

class TestCefWire : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsKindsAndOrder()
    {
        CefRefPtr<CefListValue> original = sample();
        CefRefPtr<CefListValue> back = CefWire::decode(CefWire::encode(original));
        QVERIFY(back);
        QCOMPARE(describe(back), describe(original));
        // Checks the sign bit itself, because -0.0 equals 0.0 and an ordinary comparison would
        // miss a lost sign.
        QVERIFY(std::signbit(back->GetDictionary(7)->GetList("inner")->GetDouble(0)));
    }

    void refusesMalformedPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray good = CefWire::encode(sample());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing byte") << good + '\0';
        // The hex rows open with a four-byte entry count, then give each entry's kind and
        // contents. This one has a single entry whose kind is not known; the next has a bool
        // holding 2.
        QTest::newRow("unknown kind") << QByteArray::fromHex("00000001" "09");
        QTest::newRow("bool other than 0/1") << QByteArray::fromHex("00000001" "0202");
        QTest::newRow("count beyond the bytes") << QByteArray::fromHex("7fffffff" "01");
        QTest::newRow("string longer than the rest") << QByteArray::fromHex("00000001" "05" "ffffffff" "0041");
        QTest::newRow("binary longer than the rest") << QByteArray::fromHex("00000001" "06" "00000010" "00");
        // Two entries with the same key, 0061. Every length in it is right, so the repeated key
        // alone is the ground for refusal.
        QTest::newRow("duplicate key") << QByteArray::fromHex("00000001" "07" "00000002"
                                                              "00000001" "0061" "01"
                                                              "00000001" "0061" "01");
        QTest::newRow("too deep") << nested(CefWire::kMaxDepth + 1);
    }

    void refusesMalformedPayloads()
    {
        QFETCH(QByteArray, payload);
        QVERIFY(!CefWire::decode(payload));
    }

    void everyTruncationIsRefused()
    {
        const QByteArray good = CefWire::encode(sample());
        // Tries every shorter prefix, from no bytes to one byte missing. The message carries the
        // length, so a failure names the exact cut.
        for (int n = 0; n < good.size(); ++n)
            QVERIFY2(!CefWire::decode(good.left(n)), qPrintable(QString::number(n)));
        QVERIFY(CefWire::decode(nested(CefWire::kMaxDepth)));
    }

    void socketIsTheUsersOnly()
    {
        Link link;
        QVERIFY(link.open());
        const QFileInfo file(link.server.serverName());
        QVERIFY(file.exists());
        // The mask picks the read and write bits of group and others, and none of them may be set.
        // Execute bits are left out of the check.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(link.accepted->peerProcessId(), QCoreApplication::applicationPid());

        // Listens while the first server is still up, so the two need different names.
        CefWireServer other;
        QVERIFY(other.listen());
        QVERIFY(other.serverName() != link.server.serverName());
    }

    // Frames cut at any byte arrive whole and in order.
    void framesArriveWholeAndInOrder()
    {
        Link link;
        QVERIFY(link.open());
        QStringList seen;
        link.accepted->setReceiver([&](CefRefPtr<CefListValue> values) { seen << describe(values); });
        QByteArray stream;
        QStringList sent;
        for (int i = 0; i < 3; ++i) {
            CefRefPtr<CefListValue> values = sample();
            // The counter makes the three frames differ; otherwise a swapped or repeated frame
            // would go unnoticed.
            values->SetInt(1, i);
            stream += CefWire::frame(values);
            sent << describe(values);
        }
        // Pieces of seven bytes ignore where frames begin, so a piece can hold part of a length or
        // the end of one frame and the start of the next. The reader may also get several pieces
        // joined in one read.
        for (int at = 0; at < stream.size(); at += 7) {
            link.client.write(stream.mid(at, 7));
            link.client.flush();
        }
        QTRY_COMPARE(seen, sent);
    }

    // What the frames of one read send, and what runs after them, is held and leaves in one write,
    // in the order it was sent.
    void repliesOfOneReadLeaveTogether()
    {
        Link link;
        QVERIFY(link.open());
        int batches = 0;
        bool heldWhileHandling = true;
        const int peer = int(link.client.socketDescriptor());
        const auto nothingArrived = [peer]() {
            char byte;
            // Looks into the socket itself without taking the byte or waiting for one. EAGAIN
            // means nothing has come yet; a closed peer gives 0 and so does not count as quiet.
            return ::recv(peer, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
        };
        link.accepted->setReceiver([&](CefRefPtr<CefListValue> values) {
            link.accepted->send(values);
            // Once false, the flag stays false, so one early write in any callback fails the test.
            heldWhileHandling = heldWhileHandling && nothingArrived();
        });
        link.accepted->setAfterFrames([&]() {
            ++batches;
            CefRefPtr<CefListValue> done = CefListValue::Create();
            done->SetString(0, "done");
            link.accepted->send(done);
            heldWhileHandling = heldWhileHandling && nothingArrived();
        });
        QByteArray stream;
        QByteArray expected;
        for (int i = 0; i < 3; ++i) {
            CefRefPtr<CefListValue> values = CefListValue::Create();
            values->SetInt(0, i);
            stream += CefWire::frame(values);
        }
        CefRefPtr<CefListValue> done = CefListValue::Create();
        done->SetString(0, "done");
        // The receiver echoes each frame and the after-frames callback adds "done", so the client
        // should read its own stream back followed by one more frame.
        expected = stream + CefWire::frame(done);
        link.client.write(stream);
        link.client.flush();
        QTRY_COMPARE(link.client.bytesAvailable(), qint64(expected.size()));
        QCOMPARE(link.client.readAll(), expected);
        QCOMPARE(batches, 1);
        QVERIFY(heldWhileHandling);

        // Outside a read, a send leaves at once.
        link.accepted->send(done);
        QTRY_VERIFY(link.client.bytesAvailable() > 0);
    }

    void badFramesBreakTheLink_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("huge length") << prefix(0xffffffffu);
        // Only the length is too big; what follows is an ordinary small frame. The break must come
        // from the number alone, without waiting for that many bytes.
        QTest::newRow("just over the cap") << prefix(CefWire::kMaxFrameSize + 1);
        QTest::newRow("malformed body") << prefix(2) + QByteArray::fromHex("0000");
        const QByteArray deep = nested(CefWire::kMaxDepth + 1);
        // The length is correct here, so the frame is complete and fails only when its body is
        // decoded.
        QTest::newRow("too deep") << prefix(quint32(deep.size())) + deep;
    }

    void badFramesBreakTheLink()
    {
        QFETCH(QByteArray, bytes);
        Link link;
        QVERIFY(link.open());
        int received = 0;
        QString reason;
        link.accepted->setReceiver([&](CefRefPtr<CefListValue>) { ++received; });
        link.accepted->setBroken([&](const QString& why) { reason = why; });
        // A good frame on each side of the bad one: the first must still be delivered and the last
        // must not, which is why exactly one is expected.
        link.client.write(CefWire::frame(sample()) + bytes + CefWire::frame(sample()));
        link.client.flush();
        QTRY_VERIFY(!reason.isEmpty());
        QCOMPARE(received, 1);
        QVERIFY(!link.accepted->isOpen());
        QVERIFY(!link.accepted->send(sample()));
    }

    void peerGoingAwayIsReported()
    {
        Link link;
        QVERIFY(link.open());
        bool broken = false;
        link.accepted->setBroken([&](const QString&) { broken = true; });
        link.client.abort();
        QTRY_VERIFY(broken);
    }
};

QTEST_GUILESS_MAIN(TestCefWire)
#include "tst_cefwire.moc"
