/*
 * Reports on the machine and the process, centres windows on the screen under the cursor, opens
 * mail links and converts text to and from GBK. Many functions pass on a SystemProbe result and
 * turn its negative failure value into a default. CPU load is measured between two calls from
 * samples kept under one mutex, so a first call has nothing to compare with. Windows that may not
 * exist yet are looked for by a timer, so those calls return at once and need a running event
 * loop.
 */
#include "common/CommonFun.h"
#include "common/ScreenUnderCursor.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "platform/system/SystemProbe.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// About 10 s of 10 ms retries for another program's window.
constexpr int kCenterRetries = 1000;
constexpr int kCenterRetryMs = 10;
// A window found by title is given time to finish laying itself out.
constexpr int kCenterSettleMs = 400;

// One reading of a process; the load comes from the difference between two of them.
struct CpuSample
{
    qint64 processNs = 0;   // process time divided by the processor count
    qint64 wallNs = 0;
    bool valid = false;
};

// Guards the own sample and the table, and is held while a reading is taken so that two callers
// cannot mix their intervals.
QMutex g_cpuMutex;
// Kept apart from the table, so asking getCpuUsageOfProcess about this process does not shorten
// the interval of getProcessCpuUsage.
CpuSample g_ownCpuSample;
QHash<qint64, CpuSample> g_cpuSamples;

// Percent of the whole machine since the stored sample; -1 for the first sample, an
// unreadable process or no elapsed time. Under g_cpuMutex.
int takeCpuSample(qint64 pid, CpuSample& last)
{
    const qint64 cpuNs = SystemProbe::processCpuTimeNs(pid);
    if (cpuNs < 0)
        return -1;
    const qint64 now = SystemProbe::monotonicNs();
    // Divided by the processor count so that 100 percent means every processor is busy, not just
    // one.
    const qint64 processNs = cpuNs / SystemProbe::processorCount();
    if (!last.valid) {
        last = {processNs, now, true};
        return -1;
    }
    const qint64 elapsed = now - last.wallNs;
    if (elapsed <= 0)
        return -1;
    const qint64 used = processNs - last.processNs;
    last = {processNs, now, true};
    // Adding half of elapsed rounds to the nearest percent: 126 ms used in 1000 ms gives 13. The
    // bounds also catch a negative difference, as when a process id has passed to a new process.
    return static_cast<int>(qBound<qint64>(0, (used * 100 + elapsed / 2) / elapsed, 100));
}

// Screens and window lists need a QGuiApplication; with none, or only a QCoreApplication, the cast
// gives null.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A top-level window of this process that a user would call a program window.
bool isProgramWindow(const QWindow* window)
{
    const Qt::WindowType type = window->type();
    return window->isVisible() && type != Qt::Popup && type != Qt::ToolTip
        && type != Qt::Desktop && type != Qt::ForeignWindow;
}

// The title must match exactly; with several matches the first in Qt's list is taken.
QWindow* ownWindowByTitle(const QString& title)
{
    if (!hasGuiApplication())
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (isProgramWindow(window) && window->title() == title)
            return window;
    }
    return nullptr;
}

// The first visible top-level window that no other window owns.
QWindow* ownMainWindow()
{
    if (!hasGuiApplication())
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (isProgramWindow(window) && !window->transientParent())
            return window;
    }
    return nullptr;
}

void centerOnCursorScreen(QWindow* window)
{
    QScreen* screen = screenUnderCursor();
    if (!window || !screen)
        return;
    if (window->screen() != screen)
        window->setScreen(screen);
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Centres the frame, title bar included. An area of 1920 by 1040 starting at x 1920 puts an
    // 800 by 600 frame at 2480, 220.
    window->setFramePosition(QPoint(area.width() / 2 + area.x() - frame.width() / 2,
                                    area.height() / 2 + area.y() - frame.height() / 2));
}

// Another program's window, wrapped for the time of the move.
void centerForeignWindow(WId id)
{
    // fromWinId can return null, which centerOnCursorScreen accepts. The wrapper is deleted on
    // return.
    std::unique_ptr<QWindow> window(QWindow::fromWinId(id));
    centerOnCursorScreen(window.get());
}

// Runs find on the next pass of the event loop and then every 10 ms until it answers
// true or the retries are used up; the timer is deleted afterwards.
template <typename Find>
void retryUntilFound(Find find)
{
    if (!hasGuiApplication())
        return;
    // Owned by the application object, so a search still running at exit is cleaned up with it.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    // Shared because the lambda is not mutable and could not count in a plain captured int.
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, attempts, find]() {
        // On success find takes over the timer and must delete it itself, at once or after further
        // delayed work.
        if (find(timer))
            return;
        // Counted after a failed look, so there are up to 1001 looks in all before the search ends
        // without a message.
        if (++*attempts > kCenterRetries) {
            timer->deleteLater();
            return;
        }
        timer->start(kCenterRetryMs);
    });
    timer->start(0);
}

bool isMailAddress(const QString& address)
{
    // One @ with something on both sides, and no spaces, brackets, quotes or separators. The ban
    // on commas matters because sendMailTo joins addresses with them.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[^@\s<>()\[\]\\,;:"\x00-\x1f\x7f]+@[^@\s<>()\[\]\\,;:"\x00-\x1f\x7f]+$)"));
    return pattern.match(address).hasMatch();
}

} // namespace

QString CommonFun::getSystemVersion()
{
    return QStringLiteral("%1 %2bit").arg(SystemProbe::osName()).arg(SystemProbe::osBitness());
}

bool CommonFun::isVistaOrLater()
{
    return true;
}

bool CommonFun::isWindowsServer()
{
    return false;
}

bool CommonFun::isFullScreenAppRunning()
{
    // Any answer other than Yes counts as no full-screen program.
    return SystemProbe::fullScreenAppRunning() == SystemProbe::Answer::Yes;
}

int CommonFun::getIdleTime()
{
    const qint64 idle = SystemProbe::idleMilliseconds();
    // An unknown idle time is reported as 0, as if the user had just been active. Part seconds are
    // cut off: 59999 ms gives 59.
    return idle < 0 ? 0 : static_cast<int>(idle / 1000);
}

// Load since the previous call. A missing result becomes 0, so the first call returns 0 whatever
// the real load is.
int CommonFun::getProcessCpuUsage()
{
    QMutexLocker locker(&g_cpuMutex);
    const int usage = takeCpuSample(SystemProbe::currentProcessId(), g_ownCpuSample);
    return usage < 0 ? 0 : usage;
}

int CommonFun::getCpuUsageOfProcess(int processId)
{
    if (processId <= 0)
        return -1;
    QMutexLocker locker(&g_cpuMutex);
    // Creates an empty entry for a new process id. The reference must not be used once the entry
    // is removed.
    CpuSample& last = g_cpuSamples[processId];
    const int usage = takeCpuSample(processId, last);
    // A process that cannot be read is forgotten, so the table only holds live ones.
    if (!last.valid)
        g_cpuSamples.remove(processId);
    return usage;
}

qint64 CommonFun::getProcessMemory()
{
    return qMax<qint64>(0, SystemProbe::processResidentKiB(SystemProbe::currentProcessId()));
}

qint64 CommonFun::getMemoryStatus()
{
    return qMax<qint64>(0, SystemProbe::totalMemoryKiB());
}

qint64 CommonFun::getDiskFreeMegabytes(const QString& path)
{
    const qint64 bytes = SystemProbe::diskFreeBytes(path);
    // An unreadable path counts as 20000 MB free, so it is not mistaken for a full disk. The shift
    // divides by 1048576: 5 GiB gives 5120.
    return bytes < 0 ? 20000 : bytes >> 20;
}

QString CommonFun::formatCrashAddress(const void* signalContext)
{
    quint64 pc = 0;
    quint64 frame = 0;
    if (!SystemProbe::crashAddresses(signalContext, &pc, &frame))
        return QString();
    // Both addresses are written in decimal, not hexadecimal.
    return QStringLiteral("程序崩溃，AddrPC_Offset=") + QString::number(pc)
        + QStringLiteral("AddrFrame.Offset=") + QString::number(frame);
}

QString CommonFun::getLocalIpAddress()
{
    return SystemProbe::localIpv4Address();
}

QString CommonFun::queryMacAddress()
{
    return SystemProbe::macAddress();
}

QString CommonFun::getMacAddress()
{
    CGlobalData* data = CGlobalData::instance();
    if (!data)
        return QString();
    // Looked up once and then kept in CGlobalData. An empty result leaves the stored value empty,
    // so the next call asks again.
    if (data->getMacAddress().isEmpty())
        data->setMacAddress(queryMacAddress());
    return data->getMacAddress();
}

void CommonFun::moveToScreenCenter(QWidget* widget)
{
    QScreen* screen = screenUnderCursor();
    if (!widget || !screen)
        return;
    const QRect area = screen->availableGeometry();
    // A widget larger than the area is put at the area's top left corner instead of starting
    // outside it.
    widget->move(area.x() + (qMax(0, area.width() - widget->width()) >> 1),
                 area.y() + (qMax(0, area.height() - widget->height()) >> 1));
}

// Keeps at least 10 pixels of the window within reach. With a width of 300 an x of -500 becomes
// -290, and on a 1920 wide area x stops at 1910.
QPoint CommonFun::clampToDesktop(int x, int y, const QRect& window)
{
    QScreen* screen = hasGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return QPoint(x, y);
    // Only the area's size counts: the bounds start at 0, not at the area's corner.
    const QRect area = screen->availableGeometry();
    if (x + window.width() < 10)
        x = 10 - window.width();
    if (y + window.height() < 10)
        y = 10 - window.height();
    if (x > area.width() - 10)
        x = area.width() - 10;
    if (y > area.height() - 10)
        y = area.height() - 10;
    return QPoint(x, y);
}

// Follows parents across window borders, so a dialog with a parent leads to that parent's
// outermost widget. Null gives null.
QWidget* CommonFun::getTopLevelWidget(QWidget* widget)
{
    while (widget && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

// Searches only this process's Qt windows, so the id of another program's window gives false.
bool CommonFun::isUnownedVisibleWindow(quintptr windowId)
{
    if (windowId == 0 || !hasGuiApplication())
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows) {
        // winId() would create a native window for one that has none yet.
        if (window->handle() && window->winId() == windowId)
            return window->isVisible() && !window->transientParent();
    }
    return false;
}

quintptr CommonFun::findProcessMainWindow(int processId)
{
    if (processId <= 0)
        return 0;
    if (processId == SystemProbe::currentProcessId()) {
        QWindow* window = ownMainWindow();
        return window ? window->winId() : 0;
    }
    return SystemProbe::findProcessMainWindow(processId);
}

void CommonFun::centerWindowLater(const QString& title)
{
    retryUntilFound([title](QTimer* timer) {
        // A guarded pointer, because the window may be destroyed during the settling time before
        // the move.
        QPointer<QWindow> own = ownWindowByTitle(title);
        const WId foreign = own ? 0 : SystemProbe::findWindowByTitle(title);
        if (!own && foreign == 0)
            return false;
        // The search timer is the context object and stays alive until the move is done; if it
        // goes first, the move is cancelled.
        QTimer::singleShot(kCenterSettleMs, timer, [timer, own, foreign]() {
            if (own)
                centerOnCursorScreen(own);
            else if (foreign != 0)
                centerForeignWindow(foreign);
            timer->deleteLater();
        });
        return true;
    });
}

// Unlike centerWindowLater it moves the window as soon as it is found, without settling time. The
// context is ignored.
void CommonFun::centerProcessWindowLater(int processId, void* context)
{
    Q_UNUSED(context)
    if (processId <= 0)
        return;
    const bool own = processId == SystemProbe::currentProcessId();
    retryUntilFound([processId, own](QTimer* timer) {
        if (own) {
            QWindow* window = ownMainWindow();
            if (!window)
                return false;
            centerOnCursorScreen(window);
        } else {
            const WId foreign = SystemProbe::findProcessMainWindow(processId);
            if (foreign == 0)
                return false;
            centerForeignWindow(foreign);
        }
        timer->deleteLater();
        return true;
    });
}

void CommonFun::sendMailTo(const QStringList& addresses)
{
    QStringList valid;
    // Only the number of refused addresses is logged, not the addresses; blank entries are skipped
    // without being counted.
    int dropped = 0;
    for (const QString& address : addresses) {
        const QString trimmed = address.trimmed();
        if (isMailAddress(trimmed))
            valid.append(trimmed);
        else if (!trimmed.isEmpty())
            ++dropped;
    }
    if (dropped > 0)
        IMLOG_WARN << "sendMailTo: " << dropped << " invalid address(es) left out\n";

    // Desktop mail programs read the comma of RFC 6068 between addresses.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode takes the text literally, so a percent sign in an address is not read as an
    // escape. With no valid address the link is a bare mailto:.
    url.setPath(valid.join(QLatin1Char(',')), QUrl::DecodedMode);
    if (SystemProbe::openLink(url))
        return;
    // When the mail link cannot be opened, the portal page is tried instead, if one is configured.
    const QString portal = CUrlConfig::oaHostUrl(QString());
    if (!portal.isEmpty())
        SystemProbe::openLink(QUrl(portal));
}

std::string CommonFun::wstringToString(const std::wstring& text)
{
    const QByteArray bytes = SystemProbe::toGbk(QString::fromStdWString(text));
    // The size is passed along, so a zero byte inside the text does not cut it short.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Reverse of wstringToString: the bytes are read as GBK, so UTF-8 input would come out garbled.
std::wstring CommonFun::stringToWstring(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    return SystemProbe::fromGbk(bytes).toStdWString();
}
