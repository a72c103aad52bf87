#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <qwindowdefs.h>

// What the program asks the operating system about the machine, the process and the
// desktop. Figures of processes and memory come from /proc; probes that have no meaning
// here answer "unknown" (-1, Answer::Unknown, 0 for a window), which the callers handle.
namespace SystemProbe {

enum class Answer { No, Yes, Unknown };

// ---- operating system ----
// Distribution name and version ("Debian GNU/Linux 12 (bookworm)"); never empty.
QString osName();
// 64 or 32: the machine's architecture, not the program's.
int osBitness();

// ---- processes and memory ----
struct ProcessEntry
{
    qint64 pid = 0;
    QString name;         // the kernel's short name (at most 15 characters)
    QString programPath;  // empty when the process belongs to someone else
};
QList<ProcessEntry> processList();
qint64 currentProcessId();
// Online processors; at least 1.
int processorCount();
// User plus system time the process has used, in nanoseconds; -1 when unreadable.
qint64 processCpuTimeNs(qint64 pid);
// Time the process's main thread has spent ready to run but waiting for a processor, in
// nanoseconds: what a busy machine costs it. -1 when unreadable.
qint64 processRunQueueWaitNs(qint64 pid);
// Monotonic clock for CPU sampling intervals, in nanoseconds.
qint64 monotonicNs();
// Resident set of the process in KiB; -1 when unreadable.
qint64 processResidentKiB(qint64 pid);
// The machine's physical memory in KiB; -1 when unreadable.
qint64 totalMemoryKiB();

// ---- disks ----
// Free bytes of the volume holding path (including the space reserved for root);
// -1 when the path does not exist or the volume cannot be read.
qint64 diskFreeBytes(const QString& path);

// ---- desktop ----
// Milliseconds since the last keyboard or mouse input; -1 when unknown.
qint64 idleMilliseconds();
// Whether the active window of another program covers the screen.
Answer fullScreenAppRunning();
// Windows of other programs cannot be looked up here: both answer 0.
WId findWindowByTitle(const QString& title);
WId findProcessMainWindow(qint64 pid);

// Opens http, https and mailto links in the desktop's handler; refuses any other scheme.
bool openLink(const QUrl& url);
// Opens an existing local file or folder with its desktop handler.
bool openLocalFile(const QString& path);

// ---- network ----
struct InterfaceInfo
{
    QString name;
    QString hardwareAddress;
    bool valid = false;
    bool loopback = false;
    bool up = false;
    bool running = false;
    bool canBroadcast = false;
    bool canMulticast = false;
    QStringList ipv4Addresses;
};
QVector<InterfaceInfo> networkInterfaces();
// First valid, named, non-loopback interface with a hardware address that is not all
// zeros; empty when there is none.
QString chooseMacAddress(const QVector<InterfaceInfo>& interfaces);
// First IPv4 address of an interface that is up, running, can broadcast and multicast
// and is not loopback; empty when there is none.
QString chooseLocalIpv4Address(const QVector<InterfaceInfo>& interfaces);
QString macAddress();
QString localIpv4Address();

// ---- narrow text (GBK) ----
// Stops before the first character GBK cannot hold, and at U+0000.
QByteArray toGbk(const QString& text);
// Stops before the first byte sequence that is not GBK, and at a zero byte.
QString fromGbk(const QByteArray& bytes);

// ---- crashes ----
// Instruction and frame pointer of the context a SA_SIGINFO handler receives
// (a ucontext_t); false for null or an architecture it does not know.
bool crashAddresses(const void* signalContext, quint64* instructionPointer,
                    quint64* framePointer);

} // namespace SystemProbe
