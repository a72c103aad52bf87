/*
 * Holds the browser runtime's single shared state and the functions that bring it up, serve it and
 * take it down. CefInitialize stores the settings, hands switches to the engine, starts two
 * threads, makes the main profile and starts the render process; CefShutdown undoes this in an
 * order that lets pages go before the profiles they use. In between, CreateBrowser lists each
 * browser and gives it a page, and profileFor picks the profile by where a document comes from and
 * which browser shows it. Other functions run dialogs and watch or end the engine's render
 * processes through /proc.
 */
#include "browser/CefRuntime.h"
#include "shared/CefQtText.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefLocalPages.h"
#include "browser/CefPageDialogs.h"
#include "browser/CefPageBridge.h"
#include "browser/CefPageFactory.h"
#include "browser/CefRenderProcess.h"
#include "shared/CefThreads.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>
#include <climits>
#include <csignal>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcRuntime, "vembro.cef.runtime")

struct RuntimeState
{
    // Read by CefInitialize to decide whether a profile and the engine's schemes are set up, and
    // again by CreateBrowser for each page, so it has to be chosen before CefInitialize.
    CefRuntime::Backend backend = CefRuntime::Backend::WebEngine;
    // Set near the end of CefInitialize and cleared last in CefShutdown. CreateBrowser refuses
    // work while it is false.
    bool initialized = false;
    CefSettings settings;
    CefRefPtr<CefApp> app;
    // Slot 0 belongs to TID_UI and slot 1 to TID_IO; a thread and its anchor share the index. Both
    // are threads of their own, apart from the one the application object lives in.
    QThread* threads[2] = {nullptr, nullptr};
    QObject* anchors[2] = {nullptr, nullptr};
    // Null before CefInitialize, after CefShutdown and with the Scripted backend. browserProfile
    // then answers null too.
    QWebEngineProfile* profile = nullptr;
    // By browser: the profile of its pages from the network.
    std::map<int, QWebEngineProfile*> outsideProfiles;
    // By browser of a context of its own: the profile of its program pages.
    std::map<int, QWebEngineProfile*> apartProfiles;
    // Released, and deleted once the pages they still hold are gone.
    QList<QPointer<QWebEngineProfile>> retiredProfiles;
    // These references keep open browsers alive. Touch the list under browsersMutex() only.
    QList<CefRefPtr<CefBrowserImpl>> browsers;
    CefRuntime::DialogFunction dialogFunction;
    std::function<bool(const QUrl&)> pageTrust;
    QList<QSslCertificate> trustedForTesting;
    int userPressSpanMs = 1000;
    QStringList switches;
    // Kept so that an explicit CefShutdown can drop the aboutToQuit hook.
    QMetaObject::Connection quitConnection;
};

// Built on the first call, so functions used before CefInitialize, such as selectBackend or
// setDialogFunction, already have a place to store their values.
RuntimeState& state()
{
    static RuntimeState s;
    return s;
}

// Not recursive: code that holds it must not call browsers(), addBrowser() or removeBrowser(), nor
// browserById(), which goes through browsers().
QMutex& browsersMutex()
{
    static QMutex m;
    return m;
}


// Blocks until the user answers. A cancelled file dialog yields an empty path or list, which
// becomes accepted = false with no paths.
CefRuntimeDialogAnswer defaultDialog(const CefRuntimeDialog& dialog)
{
    CefRuntimeDialogAnswer answer;
    // One filter entry for all patterns: "*.png" and "*.jpg" become "*.png *.jpg", which shows
    // both kinds together.
    const QString filter = dialog.filters.join(QLatin1Char(' '));
    switch (dialog.kind) {
    case CefRuntimeDialog::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(nullptr, dialog.title, dialog.defaultValue, filter);
        answer.accepted = !path.isEmpty();
        if (answer.accepted)
            answer.paths << path;
        break;
    }
    case CefRuntimeDialog::OpenFiles:
        answer.paths = QFileDialog::getOpenFileNames(nullptr, dialog.title, dialog.defaultValue, filter);
        answer.accepted = !answer.paths.isEmpty();
        break;
    case CefRuntimeDialog::OpenFolder: {
        const QString path = QFileDialog::getExistingDirectory(nullptr, dialog.title, dialog.defaultValue);
        answer.accepted = !path.isEmpty();
        if (answer.accepted)
            answer.paths << path;
        break;
    }
    case CefRuntimeDialog::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(nullptr, dialog.title, dialog.defaultValue, filter);
        answer.accepted = !path.isEmpty();
        if (answer.accepted)
            answer.paths << path;
        break;
    }
    case CefRuntimeDialog::Alert:
        QMessageBox::information(nullptr, dialog.title, dialog.text);
        answer.accepted = true;
        break;
    case CefRuntimeDialog::Confirm:
        answer.accepted = QMessageBox::question(nullptr, dialog.title, dialog.text) == QMessageBox::Yes;
        break;
    case CefRuntimeDialog::Prompt:
        // Acceptance comes from the button, not from the text: an empty entry confirmed with OK is
        // still accepted.
        answer.text = QInputDialog::getText(nullptr, dialog.title, dialog.text, QLineEdit::Normal,
                                            dialog.defaultValue, &answer.accepted);
        break;
    }
    return answer;
}

// The anchor is an empty object that lives in the new thread, so events queued to it run in that
// thread's event loop. It is moved before the thread starts and handed to CefThreads last, when
// both exist.
void startThread(int slot, CefThreadId id, const char* name)
{
    RuntimeState& s = state();
    s.threads[slot] = new QThread;
    s.threads[slot]->setObjectName(QString::fromLatin1(name));
    s.anchors[slot] = new QObject;
    s.anchors[slot]->moveToThread(s.threads[slot]);
    s.threads[slot]->start();
    CefThreads::registerThread(id, s.anchors[slot]);
}

void stopThread(int slot, CefThreadId id)
{
    RuntimeState& s = state();
    if (!s.threads[slot])
        return;
    // Quitting from a task of its own lets every earlier task run first.
    CefThreads::post(id, []() { QThread::currentThread()->quit(); });
    // The anchor lives in that thread and may be deleted from here only once its event loop has
    // ended.
    s.threads[slot]->wait();
    CefThreads::unregisterThread(id);
    delete s.anchors[slot];
    delete s.threads[slot];
    s.anchors[slot] = nullptr;
    s.threads[slot] = nullptr;
}

// Switches reach the engine through its environment, read when its first object is made.
void applySwitches(CefRefPtr<CefApp> app, const CefSettings& settings, bool withEngine)
{
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    if (!settings.locale.empty())
        commandLine->AppendSwitchWithValue("lang", settings.locale);
    if (settings.remote_debugging_port > 0)
        commandLine->AppendSwitchWithValue("remote-debugging-port", std::to_string(settings.remote_debugging_port));
    // Comes after the switches taken from the settings, so the program sees them and can add its
    // own.
    if (app)
        app->OnBeforeCommandLineProcessing(CefString(), commandLine);
    std::vector<CefString> argv;
    commandLine->GetArgv(argv);
    QStringList switches;
    for (const CefString& arg : argv)
        switches << toQt(arg);
    // Kept for engineSwitches() with either backend; the environment below is changed for the
    // engine alone.
    state().switches = switches;
    if (!withEngine)
        return;
    // Flags the user already set stay in front: "--a" in the variable and a switch "--lang=de"
    // give "--a --lang=de". Trimming keeps a blank variable from counting as a flag.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    for (const QString& sw : switches)
        flags += (flags.isEmpty() ? "" : " ") + sw.toUtf8();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The engine's sandbox cannot run as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

// Public API

void CefRuntime::selectBackend(Backend backend) { state().backend = backend; }
CefRuntime::Backend CefRuntime::backend() { return state().backend; }
bool CefRuntime::isInitialized() { return state().initialized; }

void CefRuntime::setPageTrust(std::function<bool(const QUrl&)> trusted)
{
    state().pageTrust = std::move(trusted);
}

// With no function set, the answer is yes for every page.
bool CefRuntime::isPageTrusted(const QUrl& page)
{
    return !state().pageTrust || state().pageTrust(page);
}

void CefRuntime::setDialogFunction(DialogFunction function) { state().dialogFunction = std::move(function); }

// A set dialog function takes every dialog, those from pages included. Without one, page dialogs
// go to CefPageDialogs and the rest to defaultDialog. `closed` is called here for all but the
// CefPageDialogs path, which does it itself; calling it here as well would report the end twice.
CefRuntimeDialogAnswer CefRuntime::runDialog(const CefRuntimeDialog& dialog)
{
    if (dialog.fromPage && !state().dialogFunction)
        return CefPageDialogs::show(dialog); // calls `closed` itself
    const CefRuntimeDialogAnswer answer = state().dialogFunction ? state().dialogFunction(dialog) : defaultDialog(dialog);
    if (dialog.closed)
        dialog.closed();
    return answer;
}

// The answer goes to `then` instead of being returned. On the runDialog path, which an Alert takes
// too, `then` has already run when this function returns, so callers must not count on it coming
// later.
void CefRuntime::askDialog(const CefRuntimeDialog& dialog, std::function<void(const CefRuntimeDialogAnswer&)> then)
{
    if (dialog.fromPage && !state().dialogFunction && dialog.kind != CefRuntimeDialog::Alert)
        CefPageDialogs::ask(dialog, std::move(then));
    else
        then(runDialog(dialog));
}

void CefRuntime::trustCertificateForTesting(const QSslCertificate& certificate)
{
    state().trustedForTesting.append(certificate);
}

// Compares the first certificate of the chain, the server's own; a match further up does not
// count. The empty check comes first because first() needs an element.
bool CefRuntime::isTrustedForTesting(const QList<QSslCertificate>& chain)
{
    return !chain.isEmpty() && state().trustedForTesting.contains(chain.first());
}

int CefRuntime::userPressSpanMs()
{
    return state().userPressSpanMs;
}

void CefRuntime::setUserPressSpanForTesting(int ms)
{
    state().userPressSpanMs = ms;
}

QStringList CefRuntime::engineSwitches() { return state().switches; }
QStringList CefRuntime::customSchemes() { return CefSchemes::customSchemes(); }

namespace {
// Per thread: the values hold for code called directly inside a RenderEndScope. A task posted from
// there to another thread does not see them.
thread_local bool renderEndHelpers = false;
thread_local bool renderEndHung = false;
}

bool CefRuntime::renderEndIsHelpers()
{
    return renderEndHelpers;
}

bool CefRuntime::renderEndWasHung()
{
    return renderEndHung;
}

// Scopes nest. The outer values are saved before the new ones are set and come back in the
// destructor: inside (true, false), an inner (false, true) holds until its end, then (true, false)
// is in force again.
CefRuntime::RenderEndScope::RenderEndScope(bool helper, bool hung) : outer_(renderEndHelpers), outerHung_(renderEndHung)
{
    renderEndHelpers = helper;
    renderEndHung = hung;
}

CefRuntime::RenderEndScope::~RenderEndScope()
{
    renderEndHelpers = outer_;
    renderEndHung = outerHung_;
}

namespace {

// The fields of a process's (or thread's) status line after its name; empty when it cannot be
// read. "pid (name) state ppid ...": the name may hold spaces and parentheses.
QList<QByteArray> statFields(const QString& path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // For "42 (a b) S 7 ..." the last ')' is at 7, and skipping it and the space leaves "S 7 ...":
    // the state at index 0, the parent at index 1. Field n of the whole line is thus at index n -
    // 3.
    const QByteArray line = stat.read(4096);
    const int close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.mid(close + 2).split(' ');
}

// The parent of a process; 0 when it cannot be read.
qint64 parentOf(qint64 pid)
{
    // value() gives an empty array for a missing entry, and that reads as 0, which ends the climb
    // in isOurRenderer.
    return statFields(QStringLiteral("/proc/%1/stat").arg(pid)).value(1).toLongLong();
}

// The kernel separates arguments with null bytes, so each one is an element of its own and
// contains() compares whole arguments, not parts of them.
QList<QByteArray> commandLineOf(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) ? cmdline.read(64 * 1024).split('\0') : QList<QByteArray>();
}

// Whether the process is one of the engine's render processes, anywhere below this program:
// the engine's sandbox puts a namespace's first process and the zygote between the two. A
// renderer forked by the zygote keeps the zygote's command line.
bool isOurRenderer(qint64 pid)
{
    const qint64 self = ::getpid();
    if (pid <= 0 || pid == self)
        return false;
    const qint64 parent = parentOf(pid);
    qint64 up = parent;
    // Climbs until it meets this program, process 1 or an unreadable parent (0); eight steps bound
    // it. With this program as 100, a sandbox process 120, a zygote 130 and the renderer 140, `up`
    // goes 130, 120, 100 and stops. A direct child needs no step.
    for (int depth = 0; depth < 8 && up > 1 && up != self; ++depth)
        up = parentOf(up);
    if (up != self)
        return false;
    // The parent is asked as well because a forked renderer's own command line still names the
    // zygote.
    return commandLineOf(pid).contains("--type=renderer") || commandLineOf(parent).contains("--type=zygote");
}

// A handle on the process itself, which no later process with its id can take over; -1 where
// the kernel has none (the id is used then, checked right before).
int openProcess(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid)
    return -1;
#endif
}

bool killProcess(int handle, qint64 pid)
{
#ifdef SYS_pidfd_send_signal
    // With a handle its result is final. Falling back to the id after a failure could hit a later
    // process that was given the same id.
    if (handle >= 0)
        return ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0;
#else
    Q_UNUSED(handle)
#endif
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

} // namespace

// True means that the signal was sent, not that the process is already gone. False covers a bad
// id, a process that is not one of the engine's renderers and a failed signal.
bool CefRuntime::endRenderProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Checked once the handle is held: a process that went meanwhile takes the signal to
    // nowhere, never to one that took its id.
    const int handle = openProcess(pid);
    // Closes the handle on both outcomes below; each call would otherwise leave a descriptor open.
    const auto close = qScopeGuard([handle]() {
        if (handle >= 0)
            ::close(handle);
    });
    return isOurRenderer(pid) && killProcess(handle, pid);
}

// A running total since the thread began, so callers need two readings to see whether it used time
// in between. -1 means no reading, which differs from 0 ms used.
qint64 CefRuntime::renderProcessCpuMs(qint64 pid)
{
    if (!isOurRenderer(pid))
        return -1;
    // The main thread, which runs the pages' scripts: the others (the compositor, the
    // collector) say nothing about whether a script returns.
    const QList<QByteArray> fields = statFields(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    // Index 12 is read below, so 13 entries are needed; a shorter line means the process went or
    // the read failed.
    if (fields.size() < 13)
        return -1;
    // Ticks per second. At 100 ticks, 250 of user time and 50 of system time make 300 * 1000 / 100
    // = 3000 ms. qMax keeps a failed query (-1) from becoming the divisor.
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    // utime and stime, the 14th and 15th fields of the line.
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / qMax(1L, ticks);
}

// Counts how often the main thread gave up the processor by itself, as it does when it waits for
// something. The count grows over the thread's life, so a change between two readings shows that
// it waited meanwhile; -1 means no reading.
qint64 CefRuntime::renderProcessWaits(qint64 pid)
{
    if (!isOurRenderer(pid))
        return -1;
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A few dozen short lines.
    for (const QByteArray& line : status.read(8192).split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

// A snapshot: callers can walk it while browsers are added or removed. Its pointers hold no
// reference, so a browser lives on only through the runtime's list or someone else's reference.
QList<CefBrowserImpl*> CefRuntime::browsers()
{
    QMutexLocker lock(&browsersMutex());
    QList<CefBrowserImpl*> list;
    for (const auto& b : state().browsers)
        list << b.get();
    return list;
}

// Walks a snapshot, so GetIdentifier() is called without the lock. Null when no listed browser has
// the id.
CefBrowserImpl* CefRuntime::browserById(int id)
{
    for (CefBrowserImpl* b : browsers())
        if (b->GetIdentifier() == id)
            return b;
    return nullptr;
}

CefBrowserImpl* CefRuntime::browserByWindow(CefWindowHandle window)
{
    for (CefBrowserImpl* b : browsers())
        if (b->GetWindowHandle() == window)
            return b;
    return nullptr;
}

QWebEngineProfile* CefRuntime::profile() { return state().profile; }

namespace {

// Off the record, like the program's own: nothing persists between runs.
QWebEngineProfile* makeProfile()
{
    const CefSettings& settings = state().settings;
    // Has no parent: the runtime owns it and deletes it in releaseProfile's path or in
    // CefShutdown.
    auto* profile = new QWebEngineProfile;
    CefPageBridge::attachEngine(profile);
    CefLocalPages::attachEngine(profile);
    CefSchemes::attachEngine(profile);
    if (!settings.user_agent.empty())
        profile->setHttpUserAgent(toQt(settings.user_agent));
    // A page opens a window only on the user's action, and then the client's answer in
    // OnBeforePopup decides.
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Links to mail, phone and other desktop schemes reach the client's policy however they
    // were started; the pages never hand them to the desktop themselves.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    if (!settings.accept_language_list.empty())
        profile->setHttpAcceptLanguage(toQt(settings.accept_language_list));
    CefCookieStore::attachProfile(profile);
    return profile;
}

} // namespace

namespace {

// Finds the browser's profile in the map or enters one, with at most `most` different profiles.
// With most = 2 and browsers 3 and 5 holding A and B, browser 8 gets A. If 3 then closes, A stays
// for 8, and browser 9 gets B, now the first entry's.
QWebEngineProfile* browserProfile(std::map<int, QWebEngineProfile*>& profiles, int browserId, int most = INT_MAX)
{
    if (!state().profile)
        return nullptr;
    auto it = profiles.find(browserId);
    if (it != profiles.end())
        return it->second;
    // Counts profiles, not entries, since several browsers can share one.
    QSet<QWebEngineProfile*> made;
    for (const auto& entry : profiles)
        made.insert(entry.second);
    // Browser ids grow: the first entry is the oldest browser's.
    QWebEngineProfile* profile = made.size() < most ? makeProfile() : profiles.begin()->second;
    if (made.size() >= most)
        qCInfo(lcRuntime) << "more than" << most << "windows show pages from outside: the newest shares the oldest's profile";
    profiles[browserId] = profile;
    return profile;
}

// Download items are the profile's children and die with it, which is why a profile has to outlast
// them. A paused download is not finished and counts as running.
QList<QWebEngineDownloadItem*> runningDownloads(QWebEngineProfile* profile)
{
    QList<QWebEngineDownloadItem*> running;
    for (QWebEngineDownloadItem* item : profile->findChildren<QWebEngineDownloadItem*>(QString(), Qt::FindDirectChildrenOnly))
        if (!item->isFinished())
            running << item;
    return running;
}

// A download the user placed goes on after its window: its profile goes after the pages it
// holds (which go by deleteLater too), and after its last running download.
void retireWhenDownloadsEnd(QWebEngineProfile* profile)
{
    const QList<QWebEngineDownloadItem*> running = runningDownloads(profile);
    if (running.isEmpty()) {
        profile->deleteLater();
        return;
    }
    const QPointer<QWebEngineProfile> guarded(profile);
    // Every running item is watched, and the list is read anew each time one ends: of two
    // downloads, the first to end still finds the other, and the second finds none and lets the
    // profile go.
    for (QWebEngineDownloadItem* item : running)
        QObject::connect(item, &QWebEngineDownloadItem::finished, profile, [guarded]() {
            if (guarded && runningDownloads(guarded).isEmpty())
                guarded->deleteLater();
        });
}

// Does nothing for a browser without an entry, so releasing twice does no harm. The entry is
// erased before the search for sharers; otherwise the browser would find itself and the profile
// would stay.
void releaseProfile(std::map<int, QWebEngineProfile*>& profiles, int browserId)
{
    auto it = profiles.find(browserId);
    if (it == profiles.end())
        return;
    QWebEngineProfile* profile = it->second;
    profiles.erase(it);
    // Shared by another browser still open.
    for (const auto& entry : profiles)
        if (entry.second == profile)
            return;
    CefCookieStore::detachProfile(profile);
    // Entries whose profile has since been deleted turn null; dropping them here keeps the list
    // from growing with each closed window.
    QList<QPointer<QWebEngineProfile>>& retired = state().retiredProfiles;
    retired.erase(std::remove_if(retired.begin(), retired.end(), [](const QPointer<QWebEngineProfile>& p) { return !p; }),
                  retired.end());
    // Listed so that CefShutdown can delete it even if a download is still running then.
    retired << profile;
    retireWhenDownloadsEnd(profile);
}

} // namespace

QWebEngineProfile* CefRuntime::outsideProfile(int browserId)
{
    return browserProfile(state().outsideProfiles, browserId, kMaxOutsideProfiles);
}

// A browser that is not listed, has no context or has the global one uses the main profile. Any
// other gets a profile under its own id, without a cap, so two browsers given the same separate
// context still have different profiles.
QWebEngineProfile* CefRuntime::programProfile(int browserId)
{
    CefBrowserImpl* browser = browserById(browserId);
    CefRefPtr<CefRequestContext> context = browser ? browser->GetRequestContext() : nullptr;
    if (!context || context->IsGlobal())
        return state().profile;
    return browserProfile(state().apartProfiles, browserId);
}

// A browser can have an entry in both maps, having shown network pages and program pages in turn.
void CefRuntime::releaseBrowserProfiles(int browserId)
{
    releaseProfile(state().outsideProfiles, browserId);
    releaseProfile(state().apartProfiles, browserId);
}

bool CefRuntime::isOutsideProfile(const QWebEngineProfile* profile)
{
    for (const auto& entry : state().outsideProfiles)
        if (entry.second == profile)
            return true;
    return false;
}

// The main profile comes first. The contains() check lists a profile shared by several browsers
// once.
QList<QWebEngineProfile*> CefRuntime::profiles()
{
    QList<QWebEngineProfile*> list;
    if (state().profile)
        list << state().profile;
    for (const auto* profiles : {&state().outsideProfiles, &state().apartProfiles})
        for (const auto& entry : *profiles)
            if (!list.contains(entry.second))
                list << entry.second;
    return list;
}

bool CefRuntime::isOutsidePage(const QUrl& document)
{
    const QString scheme = document.scheme().toLower();
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem"))
        return isOutsidePage(QUrl(document.path()));
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QWebEngineProfile* CefRuntime::profileFor(const QUrl& document, int browserId)
{
    return isOutsidePage(document) && state().profile ? outsideProfile(browserId) : programProfile(browserId);
}
const CefSettings& CefRuntime::settings() { return state().settings; }

// Creates the folder if needed. Empty when that fails, so callers must check before building a
// path from it.
QString CefRuntime::downloadPartFolder()
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("downloading"));
    return QDir().mkpath(folder) ? folder : QString();
}

// "report.pdf" with id 7 becomes ".report.pdf.7.part". removeLeftParts recognises files by this
// form, so the two must change together.
QString CefRuntime::downloadPartName(const QString& ownName, quint32 id)
{
    return QStringLiteral(".%1.%2.part").arg(ownName).arg(id);
}

namespace {

// Runs from CefInitialize before a browser can be created, so the parts it finds are not from
// downloads of this run.
void removeLeftParts()
{
    const QString folder = CefRuntime::downloadPartFolder();
    if (folder.isEmpty())
        return;
    // Needs the leading dot, a name, a number and the ending: ".report.pdf.7.part" goes,
    // "notes.part" stays. Such names are hidden files, hence QDir::Hidden below.
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.[0-9]+\\.part$"));
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (ours.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
}

} // namespace

void CefRuntime::addBrowser(CefBrowserImpl* browser)
{
    QMutexLocker lock(&browsersMutex());
    state().browsers.append(browser);
}

void CefRuntime::removeBrowser(CefBrowserImpl* browser)
{
    // Declared before the lock and so destroyed after it. If this is the last reference, the
    // browser's destructor runs with the mutex free and may call back into the runtime.
    CefRefPtr<CefBrowserImpl> keep(browser); // released outside the lock
    QMutexLocker lock(&browsersMutex());
    for (int i = 0; i < state().browsers.size(); ++i)
        if (state().browsers[i].get() == browser) {
            state().browsers.removeAt(i);
            break;
        }
}

// Runtime functions

bool CefInitialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application, void*)
{
    RuntimeState& s = state();
    // A second call succeeds but leaves the first call's settings and application in force.
    if (s.initialized)
        return true;
    // Dialogs here are widgets, so a plain QCoreApplication or QGuiApplication is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const bool withEngine = s.backend == CefRuntime::Backend::WebEngine;
    s.settings = settings;
    s.app = application;
    // The order matters: the engine's environment and the schemes must be in place before
    // makeProfile creates the first engine object, and makeProfile reads the settings stored
    // above.
    applySwitches(application, settings, withEngine);
    CefSchemes::registerCustomSchemes(application.get(), withEngine);
    startThread(0, TID_UI, "CefUI");
    startThread(1, TID_IO, "CefIO");
    if (withEngine) {
        CefPageBridge::registerScheme();
        CefLocalPages::registerScheme();
        s.profile = makeProfile();
        removeLeftParts();
    }
    CefRenderProcess::start(application, settings);
    s.initialized = true;
    s.quitConnection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, []() { CefShutdown(); });
    // Posted after `initialized` is set, since a handler that creates its first browser from
    // OnContextInitialized would otherwise be refused.
    if (application) {
        if (CefRefPtr<CefBrowserProcessHandler> handler = application->GetBrowserProcessHandler())
            CefThreads::post(TID_UI, [handler]() { handler->OnContextInitialized(); });
    }
    return true;
}

void CefShutdown()
{
    RuntimeState& s = state();
    if (!s.initialized)
        return;
    QObject::disconnect(s.quitConnection);
    // Walks a snapshot, so a browser may leave the runtime's list while it is being closed.
    for (CefBrowserImpl* browser : CefRuntime::browsers())
        browser->closeNow();
    CefRenderProcess::stop();
    // Pages go before their profile: one that outlives it crashes at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Walks a copy because each release erases from the map itself. A browser in both maps is
    // released from both here, and the copy below is taken after that.
    for (const auto& entry : std::map<int, QWebEngineProfile*>(s.outsideProfiles))
        CefRuntime::releaseBrowserProfiles(entry.first);
    for (const auto& entry : std::map<int, QWebEngineProfile*>(s.apartProfiles))
        CefRuntime::releaseBrowserProfiles(entry.first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What is left here still had running downloads; pointers to profiles already deleted are
    // null, and deleting null does nothing.
    for (const QPointer<QWebEngineProfile>& profile : s.retiredProfiles)
        delete profile.data();
    s.retiredProfiles.clear();
    if (s.profile)
        CefCookieStore::detachProfile(s.profile);
    CefSchemes::reset();
    CefPageBridge::detachEngine();
    delete s.profile;
    CefLocalPages::detachEngine();
    s.profile = nullptr;
    // stopThread lets tasks queued earlier finish, so the application reference is dropped only
    // after both threads have ended.
    stopThread(0, TID_UI);
    stopThread(1, TID_IO);
    CefCookieStore::reset();
    s.app = nullptr;
    s.initialized = false;
}

namespace {

// Carries nothing but the flag that programProfile reads to choose between the main profile and a
// separate one.
class RequestContext : public CefRequestContext
{
public:
    explicit RequestContext(bool global) : global_(global) {}
    bool IsGlobal() override { return global_; }

private:
    const bool global_;
    IMPLEMENT_REFCOUNTING(RequestContext);
};

} // namespace

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext()
{
    static CefRefPtr<CefRequestContext> global(new RequestContext(true));
    return global;
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(CefRefPtr<CefRequestContext>,
                                                              CefRefPtr<CefRequestContextHandler>)
{
    // Cookies the program sets reach every profile: all contexts share them.
    return new RequestContext(false);
}

// True means that the request was taken, not that the browser is open: from another thread the
// work is still queued. False when the runtime is not up or no client is given.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>,
                                   CefRefPtr<CefRequestContext> context)
{
    if (!state().initialized || !client)
        return false;
    CefRefPtr<CefBrowserImpl> browser(new CefBrowserImpl(client, windowInfo, settings, context));
    const QUrl target(toQt(url));
    // Runs at once on the application's thread and is queued from others. CefShutdown may come in
    // between, hence the second check; the captured reference keeps the browser alive until then.
    QMetaObject::invokeMethod(qApp, [browser, target]() {
        if (!state().initialized)
            return;
        // Listed before its page is made: programProfile looks the browser up by id to find its
        // context and would fall back to the main profile for one not yet listed.
        CefRuntime::addBrowser(browser.get());
        CefPage* page = state().backend == CefRuntime::Backend::Scripted ? createScriptedPage(browser.get())
                                                                         : createWebEnginePage(browser.get());
        browser->start(page, target);
    }, Qt::AutoConnection);
    return true;
}

CefRefPtr<CefRequest> CefRequest::Create() { return new CefRequest; }
CefRefPtr<CefResponse> CefResponse::Create() { return new CefResponse; }
