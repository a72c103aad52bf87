/*
 * Checks the crash handler's helpers: Base64 text with line breaks, the payload that carries a
 * crash's facts as keyed fields, the reading of that payload from a command line, and the
 * splitting of long diagnostic lines. QtTest runs each check once for every row its _data slot
 * adds. The payload test builds on the same Base64 functions: a payload is formatted, read back
 * field by field, then encoded behind the marker and read again. The rows share no state.
 */
#include <QtTest>

#include "CapturedOutput.h"

#include <cstdio>
#include <unistd.h>

#include "CrashHelpers.h"
#include "CrashPayload.h"

namespace {

// Gives bytes between 0x80 and 0xFE, so each has its top bit set and none is NUL. The modulo binds
// before the addition: byte 1 is 0x80 + 37 = 0xA5, byte 4 is 0x80 + 148 % 127 = 0x95.
QByteArray Bytes(size_t length)
{
    QByteArray bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.append(char(0x80 + i * 37 % 0x7F));
    return bytes;
}

} // namespace

class tst_CrashHelpers : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a test with its rows by name: base64Encode_data fills the table for
    // base64Encode. Renaming one without the other leaves QFETCH with nothing to fetch.
    void base64Encode_data();
    void base64Encode();
    void base64Decode_data();
    void base64Decode();
    void payloadRoundTrip_data();
    void payloadRoundTrip();
    void readFields_data();
    void readFields();
    void readCommandLine_data();
    void readCommandLine();
    void diagnosticsSplitLongLines_data();
    void diagnosticsSplitLongLines();
};

void tst_CrashHelpers::base64Encode_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("encodedLength");
    QTest::addColumn<bool>("endsWithBreak");
    QTest::newRow("nothing") << 0 << 0 << false;
    QTest::newRow("one byte") << 1 << 4 << false;
    // 56 bytes already make 19 * 4 = 76 characters, the last of them padding, yet no break
    // follows: CR LF comes after 57 whole input bytes, not after 76 characters. 200 bytes give 67
    // * 4 + 3 * 2 = 274.
    QTest::newRow("56 bytes: one short line") << 56 << 76 << false;
    QTest::newRow("57 bytes: a full line and its break") << 57 << 78 << true;
    QTest::newRow("58 bytes: tail after the break") << 58 << 82 << false;
    QTest::newRow("114 bytes: two full lines") << 114 << 156 << true;
    QTest::newRow("200 bytes") << 200 << 274 << false;
}

void tst_CrashHelpers::base64Encode()
{
    QFETCH(int, length);
    QFETCH(int, encodedLength);
    QFETCH(bool, endsWithBreak);
    const QByteArray input = Bytes(size_t(length));
    const std::string encoded = Base64EncodeText(input.constData(), input.size());
    const QByteArray text = QByteArray::fromStdString(encoded);

    QCOMPARE(text.size(), encodedLength);
    QCOMPARE(size_t(encodedLength), Base64EncodedLength(size_t(length)));
    QCOMPARE(text.endsWith("\r\n"), endsWithBreak);
    // Lines of 76 characters, and the same text as the standard encoder once breaks go.
    const QList<QByteArray> lines = text.split('\n');
    // The piece behind the last break is left out, being empty or a tail. For the others the
    // comparison holds just for 76 characters and a CR: a shorter piece lacks the added CR, a
    // longer one is cut.
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i), lines.at(i).left(76) + "\r");
    QByteArray joined = text;
    joined.replace("\r\n", "");
    QCOMPARE(joined, input.toBase64());

    // A buffer too small for the whole text makes Base64EncodeInto return 0, not a partial count.
    // The rows of 0 and 4 characters would fit in 8 bytes and are passed over.
    char tooSmall[8];
    if (encodedLength >= int(sizeof(tooSmall)))
        QCOMPARE(Base64EncodeInto(input.constData(), input.size(), tooSmall, sizeof(tooSmall)),
                 size_t(0));
}

void tst_CrashHelpers::base64Decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray long200 = QByteArray(200, 'q');
    const std::string broken = Base64EncodeText(long200.constData(), long200.size());
    QTest::newRow("across line breaks") << QByteArray::fromStdString(broken) << long200;
    QTest::newRow("without line breaks") << long200.toBase64() << long200;
    QTest::newRow("other characters skipped") << QByteArray("aGV s\tbG8 =;:") << QByteArray("hello");
    // The explicit length 9 keeps the NUL and the characters behind it; from the literal alone the
    // array would end at the NUL by itself.
    QTest::newRow("stops at a NUL") << QByteArray("aGVs\0bG8=", 9) << QByteArray("hel");
    QTest::newRow("cut at a decoded NUL") << QByteArray("YWIAY2Q=") << QByteArray("ab");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_CrashHelpers::base64Decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(Base64DecodeText(text.constData(), size_t(text.size()))),
             bytes);
}

void tst_CrashHelpers::payloadRoundTrip_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<qint64>("ip");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<int>("flags");
    QTest::newRow("ordinary") << "VembroIM" << qint64(0x55d0c0de1234) << quint64(0x10) << 1;
    QTest::newRow("high addresses") << "VembroIM" << qint64(-0x7fff00001000ll)
                                    << quint64(0xffffffffffffff00ull) << 2;
    // The flags go into the facts as uint32_t: -6 becomes 0xFFFFFFFA and has to be -6 again once
    // it is turned back into an int.
    QTest::newRow("raised, negative code, no name") << "" << qint64(-1) << quint64(0) << -6;
    QTest::newRow("name longer than a line") << QString(90, QLatin1Char('n')) << qint64(1)
                                             << quint64(1) << 0;
}

void tst_CrashHelpers::payloadRoundTrip()
{
    QFETCH(QString, appName);
    QFETCH(qint64, ip);
    QFETCH(quint64, address);
    QFETCH(int, flags);
    const std::string name = appName.toStdString();
    const CrashPayloadTexts texts = {name.c_str(), "1.1.1", "VembroIM", "/home/u/IMLog",
                                     "VembroIM_WAIT", "VembroIM"};
    const std::string fixed = CrashPayloadFixedPart(0x7ffd12345678ull, texts);
    // In order: handler name, process, thread, code, flags, exception address, two parameters,
    // instruction, stack and frame pointer, wait descriptor. The three pointers differ from each
    // other, so swapping them fails a comparison below.
    CrashPayloadFacts facts = {"SigsegvHandler", 4242, 4243, 11, uint32_t(flags), uint64_t(ip),
                               address, 0, ip, ip - 64, -ip, 7};
    // 14 is the length of "SigsegvHandler"; a longer handler name here needs a larger number.
    std::vector<char> buffer(fixed.size() + CrashPayloadVariableCapacity(14));
    const size_t length = CrashPayloadFormat(buffer.data(), buffer.size(), fixed.data(),
                                             fixed.size(), facts);
    QVERIFY(length > 0);
    const std::string payload(buffer.data(), length);
    // An empty application name is left out of the payload altogether, and appName then keeps its
    // empty default.
    QCOMPARE(payload.find("apna:") != std::string::npos, !name.empty());

    CrashData data;
    CrashPayloadReadFields(payload, data);
    QCOMPARE(QString::fromStdString(data.appName), appName);
    QCOMPARE(data.appVersion, std::string("1.1.1"));
    QCOMPARE(data.savePath, std::string("/home/u/IMLog"));
    QCOMPARE(data.waitEventName, std::string("VembroIM_WAIT"));
    QCOMPARE(data.crashName, std::string("VembroIM"));
    QCOMPARE(data.handlerName, std::string("SigsegvHandler"));
    QCOMPARE(data.exceptionPointers, quint64(0x7ffd12345678ull));
    QCOMPARE(data.processId, 4242);
    QCOMPARE(data.threadId, 4243);
    QCOMPARE(data.exceptionCode, 11u);
    QCOMPARE(int(data.exceptionFlags), flags);
    QCOMPARE(data.exceptionAddress, quint64(ip));
    QCOMPARE(data.exceptionParam1, address);
    QCOMPARE(data.exceptionParam2, quint64(0));
    QCOMPARE(data.instructionPointer, ip);
    QCOMPARE(data.stackPointer, ip - 64);
    QCOMPARE(data.framePointer, -ip);
    QCOMPARE(data.waitDescriptor, 7);

    // Through the command line too, with the parameter values behind the marker's token.
    const std::string commandLine = std::string(kCrashDataMarker)
        + Base64EncodeText(payload.data(), payload.size()) + " environment:SIT userId:1";
    // A fresh object, so a value left from the first reading can't pass for a new one. The payload
    // is longer than 57 bytes, so the token contains CR LF breaks that the reading has to cross.
    CrashData fromCommandLine;
    QVERIFY(CrashPayloadReadCommandLine(commandLine.c_str(), commandLine.size(), fromCommandLine));
    QCOMPARE(fromCommandLine.instructionPointer, ip);
    QCOMPARE(fromCommandLine.appName, data.appName);
}

void tst_CrashHelpers::readFields_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("processId");
    QTest::addColumn<quint32>("exceptionCode");
    QTest::addColumn<quint64>("exceptionAddress");
    QTest::addColumn<QByteArray>("crashName");
    QTest::newRow("missing fields stay zero") << QByteArray("pid0:12;") << 12 << 0u << quint64(0)
                                              << QByteArray();
    QTest::newRow("unknown key skipped") << QByteArray("zzzz:1;pid0:3;exco:8;") << 3 << 8u
                                         << quint64(0) << QByteArray();
    QTest::newRow("last field without semicolon") << QByteArray("pid0:5;exad:0x1F") << 5 << 0u
                                                  << quint64(0x1F) << QByteArray();
    QTest::newRow("repeated key overwrites") << QByteArray("pid0:5;pid0:-9;") << -9 << 0u
                                             << quint64(0) << QByteArray();
    QTest::newRow("extra key characters ignored") << QByteArray("pid0xyz:77;") << 77 << 0u
                                                  << quint64(0) << QByteArray();
    QTest::newRow("last colon counts") << QByteArray("exco:9:10;") << 0 << 10u << quint64(0)
                                       << QByteArray();
    // A value that doesn't parse leaves the field as it was: exco stays 4, exad stays 0.
    QTest::newRow("not a number keeps the field") << QByteArray("exco:4;exco:abc;exad:0xZ;") << 0
                                                  << 4u << quint64(0) << QByteArray();
    QTest::newRow("largest decimal code") << QByteArray("exco:4294967295;") << 0 << 0xFFFFFFFFu
                                          << quint64(0) << QByteArray();
    QTest::newRow("64-bit hex address") << QByteArray("exad:0xFFFFFFFF00000010;") << 0 << 0u
                                        << quint64(0xFFFFFFFF00000010ull) << QByteArray();
    // Text travels as Base64, so it can't bring in a colon or semicolon of its own. The trailing
    // pid0 has an empty value and leaves the process at 0.
    QTest::newRow("text field") << QByteArray("crna:VmVtYnJvSU0=;pid0:") << 0 << 0u << quint64(0)
                                << QByteArray("VembroIM");
    QTest::newRow("short key and no colon skipped") << QByteArray("ab:1;pid0 2;") << 0 << 0u
                                                    << quint64(0) << QByteArray();
}

void tst_CrashHelpers::readFields()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, processId);
    QFETCH(quint32, exceptionCode);
    QFETCH(quint64, exceptionAddress);
    QFETCH(QByteArray, crashName);
    CrashData data;
    CrashPayloadReadFields(payload.toStdString(), data);
    QCOMPARE(data.processId, processId);
    QCOMPARE(data.exceptionCode, exceptionCode);
    QCOMPARE(data.exceptionAddress, exceptionAddress);
    QCOMPARE(QByteArray::fromStdString(data.crashName), crashName);
    // No row carries the wait descriptor; its default is -1 because 0 would be a valid descriptor.
    QCOMPARE(data.waitDescriptor, -1);
}

void tst_CrashHelpers::readCommandLine_data()
{
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("processId");
    // The marker is written out in these rows, whereas payloadRoundTrip takes kCrashDataMarker, so
    // a changed marker has to be changed here as well.
    const QByteArray token = QByteArray("pid0:31;").toBase64();
    QTest::newRow("no marker") << QByteArray("Ferrick " + token) << false << 0;
    QTest::newRow("empty token") << QByteArray("--Zq_CR_DATA: userId:1") << false << 0;
    // One Base64 character carries 6 bits, less than a byte, so nothing is decoded and the reading
    // is refused.
    QTest::newRow("one character") << QByteArray("--Zq_CR_DATA:c") << false << 0;
    QTest::newRow("token to the end") << QByteArray("--Zq_CR_DATA:" + token) << true << 31;
    QTest::newRow("marker after other words")
        << QByteArray("x --Zq_CR_DATA:" + token + " cGlkMDo5Ow==") << true << 31;
}

void tst_CrashHelpers::readCommandLine()
{
    QFETCH(QByteArray, commandLine);
    QFETCH(bool, read);
    QFETCH(int, processId);
    CrashData data;
    QCOMPARE(CrashPayloadReadCommandLine(commandLine.constData(), size_t(commandLine.size()), data),
             read);
    QCOMPARE(data.processId, processId);
}

void tst_CrashHelpers::diagnosticsSplitLongLines_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QByteArray>("traced"); // to standard error
    // A printed line holds 2047 characters, with the line break on top: 5000 gives 2047 + 2047 +
    // 906. The QVK-- prefix on standard error doesn't count towards that, but the fixed text of
    // the handler trace does: its 15 characters leave 2032 for the first line and 18 for the
    // second.
    const QByteArray line(2047, 'x');
    QTest::newRow("print, short") << "print" << 5 << QByteArray("xxxxx\n") << QByteArray();
    QTest::newRow("print, one full line") << "print" << 2047 << line + '\n' << QByteArray();
    QTest::newRow("print, longer than two lines")
        << "print" << 5000 << line + '\n' + line + '\n' + QByteArray(906, 'x') + '\n' << QByteArray();
    QTest::newRow("trace, longer than a line")
        << "trace" << 2050 << line + "\nxxx\n" << "QVK--" + line + "\nQVK--xxx\n";
    // The handlers' trace: a fixed text, then the long one.
    QTest::newRow("handler trace, longer than a line")
        << "safe" << 2050 << "Command Line = " + QByteArray(2032, 'x') + "\n" + QByteArray(18, 'x') + '\n'
        << "QVK--Command Line = " + QByteArray(2032, 'x') + "\nQVK--" + QByteArray(18, 'x') + '\n';
}

void tst_CrashHelpers::diagnosticsSplitLongLines()
{
    QFETCH(QString, call);
    QFETCH(int, length);
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, traced);
    // The captures are nested, so one call yields both streams. The comparisons wait until both
    // have ended, because QtTest reports to standard output and a QCOMPARE inside a lambda would
    // leave just the lambda.
    const QByteArray text(length, 'x');
    QByteArray toStdout;
    const QByteArray toStderr = Captured(STDERR_FILENO, [&] {
        toStdout = Captured(STDOUT_FILENO, [&] {
            if (call == "print")
                CrashPrint("%s", text.constData());
            else if (call == "trace")
                CrashTrace("%s", text.constData());
            else
                CrashTraceSafe("Command Line = ", text.constData());
        });
    });
    QCOMPARE(toStdout, printed);
    QCOMPARE(toStderr, traced);
}

QTEST_GUILESS_MAIN(tst_CrashHelpers)
#include "tst_crashhelpers.moc"
