/*
 * Collects facts about the system, its processes, network and desktop, and converts text to and
 * from GBK. Process and memory figures are parsed from /proc, where a process may vanish between
 * two reads, so numeric probes return -1 when they have no answer. Idle time and full screen state
 * come from DesktopX11. The address functions take a snapshot of the interfaces and pass it to
 * choosers that work only on the list they are given.
 */
#include "platform/system/SystemProbe.h"

#include "platform/system/DesktopX11.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTextCodec>

#include <chrono>

#include <ucontext.h>
#include <unistd.h>

namespace SystemProbe {

namespace {

// /proc files report a size of 0, so they are read to the end rather than by size.
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    // A process that has ended and a file that may not be read both give an empty array, which the
    // parsers turn into -1.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString procPath(qint64 pid, const char* leaf)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(leaf));
}

// The number of a "Key:   123 kB" line; -1 when the key is missing.
qint64 keyedNumber(const QByteArray& text, const QByteArray& key)
{
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith(key))
            continue;
        // For "VmRSS:     5120 kB" the rest of the line simplifies to "5120 kB", and its first
        // part gives 5120. The key has to include the colon, or a longer key with the same start
        // could match.
        const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

// Null when Qt has no GBK codec, so callers must check. Qt owns the codec; it must not be deleted
// here.
QTextCodec* gbkCodec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// Separators are skipped, so 00:00:00:00:00:00 counts as all zeros, and so does an empty string.
bool isAllZeros(const QString& hardwareAddress)
{
    for (const QChar c : hardwareAddress) {
        if (c != QLatin1Char('0') && c != QLatin1Char(':') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

} // namespace

QString osName()
{
    QString name = QSysInfo::prettyProductName().trimmed();
    if (name.isEmpty())
        name = (QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()).trimmed();
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

int osBitness()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    // Names such as x86_64 and arm64 contain 64; s390x is a 64-bit architecture whose name does
    // not.
    return (arch.contains(QLatin1String("64")) || arch == QLatin1String("s390x")) ? 64 : 32;
}

QList<ProcessEntry> processList()
{
    QList<ProcessEntry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Only the numeric directories in /proc are processes; names such as "sys" fail the
        // conversion.
        if (!ok || pid <= 0)
            continue;
        const QByteArray comm = readProcFile(procPath(pid, "comm"));
        // Gone since the listing.
        if (comm.isEmpty())
            continue;
        ProcessEntry entry;
        entry.pid = pid;
        entry.name = QString::fromLocal8Bit(comm).trimmed();
        // The kernel cuts comm to 15 characters, so the link gives the full program path. It can
        // be empty, for instance for kernel threads, and the entry is kept all the same.
        entry.programPath = QFileInfo(procPath(pid, "exe")).symLinkTarget();
        entries.append(entry);
    }
    return entries;
}

qint64 currentProcessId()
{
    return QCoreApplication::applicationPid();
}

int processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // Falls back to 1, so the result can be used as a divisor.
    return count > 0 ? static_cast<int>(count) : 1;
}

qint64 processCpuTimeNs(qint64 pid)
{
    if (pid <= 0)
        return -1;
    const QByteArray stat = readProcFile(procPath(pid, "stat"));
    // The name in parentheses may itself hold blanks and parentheses.
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    // Cutting after the last parenthesis makes the state index 0, so field n of the line sits at
    // index n - 3: utime at 11 and stime at 12.
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    // After the name: state is field 3 of the line, utime 14 and stime 15.
    if (fields.size() < 13)
        return -1;
    bool userOk = false;
    bool systemOk = false;
    const qint64 ticks = fields.at(11).toLongLong(&userOk) + fields.at(12).toLongLong(&systemOk);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!userOk || !systemOk || ticksPerSecond <= 0)
        return -1;
    // At 100 ticks per second a tick is 10,000,000 ns, so 250 ticks give 2.5 seconds.
    return ticks * (1000000000LL / ticksPerSecond);
}

qint64 processRunQueueWaitNs(qint64 pid)
{
    if (pid <= 0)
        return -1;
    // Only the main thread: busy helper threads wait for a processor while it may hang.
    // "<time on a processor> <time waiting for one> <time slices>"
    const QList<QByteArray> fields =
        readProcFile(procPath(pid, "task") + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/schedstat"))
            .simplified()
            .split(' ');
    bool ok = false;
    // The main thread's id equals the process id, hence the pid twice in the path. "5000000
    // 1200000 37" gives 1200000. A missing file splits into one empty field, which fails the size
    // check and gives -1.
    const qint64 waited = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : -1;
    return ok && waited >= 0 ? waited : -1;
}

// Only differences between two readings mean anything; changes to the system clock do not affect
// them.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 processResidentKiB(qint64 pid)
{
    if (pid <= 0)
        return -1;
    return keyedNumber(readProcFile(procPath(pid, "status")), QByteArrayLiteral("VmRSS:"));
}

qint64 totalMemoryKiB()
{
    return keyedNumber(readProcFile(QStringLiteral("/proc/meminfo")), QByteArrayLiteral("MemTotal:"));
}

qint64 diskFreeBytes(const QString& path)
{
    // The path must exist, but may be a file or a directory; the answer is for the volume that
    // holds it.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return -1;
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesFree();
}

qint64 idleMilliseconds()
{
    return DesktopX11::idleMilliseconds();
}

Answer fullScreenAppRunning()
{
    return DesktopX11::fullScreenAppRunning();
}

WId findWindowByTitle(const QString& title)
{
    Q_UNUSED(title)
    return 0;
}

WId findProcessMainWindow(qint64 pid)
{
    Q_UNUSED(pid)
    return 0;
}

bool openLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web && scheme != QLatin1String("mailto"))
        return false;
    if (web && url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool openLocalFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // Made absolute first, because a relative path does not give a complete file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

QVector<InterfaceInfo> networkInterfaces()
{
    QVector<InterfaceInfo> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        InterfaceInfo info;
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        info.name = iface.name();
        info.hardwareAddress = iface.hardwareAddress();
        info.valid = iface.isValid();
        // Either the flag or the type is enough to mark an interface as loopback.
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack)
            || iface.type() == QNetworkInterface::Loopback;
        info.up = flags.testFlag(QNetworkInterface::IsUp);
        info.running = flags.testFlag(QNetworkInterface::IsRunning);
        info.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        info.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        // Other protocols are left out. The order reported by the system is kept, and it matters:
        // both choosers take the first match.
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                info.ipv4Addresses.append(entry.ip().toString());
        }
        result.append(info);
    }
    return result;
}

// Does not ask whether the interface is up, so a card without a link still supplies its address.
// Empty when none qualifies.
QString chooseMacAddress(const QVector<InterfaceInfo>& interfaces)
{
    for (const InterfaceInfo& info : interfaces) {
        if (!info.valid || info.loopback || info.name.isEmpty())
            continue;
        if (info.hardwareAddress.isEmpty() || isAllZeros(info.hardwareAddress))
            continue;
        return info.hardwareAddress;
    }
    return QString();
}

QString chooseLocalIpv4Address(const QVector<InterfaceInfo>& interfaces)
{
    for (const InterfaceInfo& info : interfaces) {
        // Stricter than chooseMacAddress(): the interface must be up, running and able to
        // broadcast and multicast. One that passes but has no IPv4 address is skipped for the
        // next.
        if (!info.valid || info.loopback || !info.up || !info.running || !info.canBroadcast
            || !info.canMulticast)
            continue;
        for (const QString& address : info.ipv4Addresses) {
            if (!address.isEmpty())
                return address;
        }
    }
    return QString();
}

QString macAddress()
{
    return chooseMacAddress(networkInterfaces());
}

QString localIpv4Address()
{
    return chooseLocalIpv4Address(networkInterfaces());
}

QByteArray toGbk(const QString& text)
{
    QTextCodec* codec = gbkCodec();
    if (!codec)
        return QByteArray();
    // Up to U+0000 or a lone surrogate (which the codec would pass on as '?').
    int valid = 0;
    while (valid < text.size()) {
        const QChar c = text.at(valid);
        // A complete surrogate pair is one character and is stepped over whole, so the cut never
        // falls inside it.
        if (c.isHighSurrogate() && valid + 1 < text.size() && text.at(valid + 1).isLowSurrogate()) {
            valid += 2;
            continue;
        }
        if (c.isNull() || c.isSurrogate())
            break;
        ++valid;
    }
    const QString input = text.left(valid);
    // Passing a state makes the codec count the characters it could not convert. Zero means the
    // first conversion can be returned as it is.
    QTextCodec::ConverterState state;
    const QByteArray whole = codec->fromUnicode(input.constData(), input.size(), &state);
    if (state.invalidChars == 0)
        return whole;
    // Keep what precedes the first character GBK lacks, as the C library conversion did.
    int end = 0;
    while (end < input.size()) {
        // The input has no lone surrogates by now, so a high one always has its partner. For "ab"
        // followed by an emoji, the loop stops at 2 and the result is "ab".
        const int length = input.at(end).isHighSurrogate() ? 2 : 1;
        if (!codec->canEncode(input.mid(end, length)))
            break;
        end += length;
    }
    return codec->fromUnicode(input.left(end));
}

QString fromGbk(const QByteArray& bytes)
{
    QTextCodec* codec = gbkCodec();
    if (!codec)
        return QString();
    // Text ends at the first zero byte, as a C string does: "ab", a zero byte and "cd" give "ab".
    const int zero = bytes.indexOf('\0');
    QString text = codec->toUnicode(zero < 0 ? bytes : bytes.left(zero));
    // GBK has no U+FFFD of its own: it marks the first undecodable sequence.
    const int bad = text.indexOf(QChar(QChar::ReplacementCharacter));
    if (bad >= 0)
        text.truncate(bad);
    return text;
}

// Takes the context a signal handler gets as its third argument. It only copies registers, without
// allocating or locking, which suits code running inside a handler. Either output pointer may be
// null. False means a null context or a processor without a case here.
bool crashAddresses(const void* signalContext, quint64* instructionPointer,
                    quint64* framePointer)
{
    if (!signalContext)
        return false;
    const auto* context = static_cast<const ucontext_t*>(signalContext);
    quint64 pc = 0;
    quint64 frame = 0;
#if defined(__x86_64__)
    pc = static_cast<quint64>(context->uc_mcontext.gregs[REG_RIP]);
    frame = static_cast<quint64>(context->uc_mcontext.gregs[REG_RBP]);
#elif defined(__i386__)
    // The registers are signed 32-bit values here. Going through quint32 keeps an address such as
    // 0xF7000000 from being sign-extended to 64 bits.
    pc = static_cast<quint32>(context->uc_mcontext.gregs[REG_EIP]);
    frame = static_cast<quint32>(context->uc_mcontext.gregs[REG_EBP]);
#elif defined(__aarch64__)
    pc = context->uc_mcontext.pc;
    // Register x29 holds the frame pointer in the standard 64-bit ARM calling convention.
    frame = context->uc_mcontext.regs[29];
#else
    Q_UNUSED(context)
    return false;
#endif
    if (instructionPointer)
        *instructionPointer = pc;
    if (framePointer)
        *framePointer = frame;
    return true;
}

} // namespace SystemProbe
