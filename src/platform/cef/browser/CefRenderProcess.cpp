/*
 * Keeps one render process alive and speaks with it over a local wire. start() opens the server,
 * launch() starts the program with the server's name on its command line, and accept() takes the
 * connection back from that process, announces the browsers and sends what was queued. After that
 * send() writes straight to the link, and received() hands incoming operations to the browsers or
 * to the callbacks that wait for them. When the process ends, finished() drops the link, gives
 * open questions an empty answer, tells the browsers and lets relaunch() start the next. It all
 * rests on one shared State, which has no lock of its own.
 */
#include "browser/CefRenderProcess.h"
#include "shared/CefQtText.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefRuntime.h"
#include "shared/CefRenderProtocol.h"
#include "shared/CefThreads.h"
#include "shared/CefWire.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

namespace P = CefRenderProtocol;
using CefRenderProcess::WindowDone;

namespace {

Q_LOGGING_CATEGORY(lcRender, "vembro.cef.render")


struct State
{
    CefRefPtr<CefApp> app;
    QString program;
    bool running = false;
    // Still 0 when a start fails means that the first launch of this run failed, and then no retry
    // follows.
    int restarts = 0;
    // Deaths in a row of processes that did not settle; decides the pause before the next.
    int youngDeaths = 0;
    int firstPauseMs = CefRenderProcess::kFirstPauseMs;
    int settledLifeMs = CefRenderProcess::kSettledLifeMs;
    QElapsedTimer life;
    // Set only during the pause before a relaunch; it makes processComing() true, so operations
    // are queued for the next process meanwhile.
    QPointer<QTimer> pendingLaunch;
    QPointer<QProcess> process;
    std::unique_ptr<CefWireServer> server;
    QPointer<CefWireConnection> link;
    // True from the end of the handshake in accept() until dropLink(). A link alone is not enough:
    // before this is set, send() still queues.
    bool ready = false;
    // Ids outlive a process, so the handshake with the next one can announce the same browsers
    // again.
    std::vector<int> browsers;
    std::vector<CefRefPtr<CefListValue>> queued;
    // Unlike queued, this survives the death of a process that will be replaced; the next
    // handshake runs it.
    std::vector<std::function<void()>> waiting;
    // Open questions by request number; an entry leaves the map before its callback runs.
    std::map<int, WindowDone> windows;
    int nextRequest = 1;
    quint32 lastCall = 0;
    // Calls and messages are numbered in one row; the render side tells how far it got.
    quint32 doneCall = 0;
    std::map<int, quint32> lastOfBrowser;
    std::function<void(int)> callsDone;
};

State& state()
{
    static State s;
    return s;
}

// Slot 0 holds the operation's name, so its arguments start at slot 1.
CefRefPtr<CefListValue> operation(const char* name)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, name);
    return list;
}

// A process is on its way: started, or due to start after its pause.
bool processComing()
{
    const State& s = state();
    return s.process || s.pendingLaunch;
}

// Never 0; compared by their difference, so they stay in order as they wrap.
quint32 nextSequence(int browserId)
{
    State& s = state();
    // 0 is skipped on wrapping because call() returns it for "not sent" and handled() takes it as
    // nothing to wait for.
    if (++s.lastCall == 0)
        s.lastCall = 1;
    s.lastOfBrowser[browserId] = s.lastCall;
    return s.lastCall;
}

// Sends now, queues while a process is on its way, or drops the operation silently when none is.
void send(CefRefPtr<CefListValue> op)
{
    State& s = state();
    if (s.ready && s.link)
        s.link->send(op);
    else if (processComing())
        s.queued.push_back(op);
}

void launch();

// Starts the next process, at once after a settled life, else after a pause that doubles
// with each young death.
void relaunch()
{
    State& s = state();
    // The life runs from launch(), so the time a process needs to connect counts towards settling.
    const bool settled = s.life.isValid() && s.life.elapsed() >= s.settledLifeMs;
    s.youngDeaths = settled ? 0 : s.youngDeaths + 1;
    ++s.restarts;
    if (s.youngDeaths <= 1) {
        launch();
        return;
    }
    // The first young death restarts at once; pauses begin with the second. With a first pause of
    // 100 ms, deaths 2, 3 and 4 wait 100, 200 and 400 ms, up to the longest pause. The cap of 16
    // doublings keeps the 64-bit shift in range, and a first pause set above the longest one is
    // used as it is.
    const int doublings = qMin(s.youngDeaths - 2, 16);
    const int pause = int(qMin<qint64>(qMax(CefRenderProcess::kLongestPauseMs, s.firstPauseMs),
                                       qint64(s.firstPauseMs) << doublings));
    qCWarning(lcRender) << "render process died young" << s.youngDeaths << "times in a row; next start in" << pause << "ms";
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    s.pendingLaunch = timer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer]() {
        timer->deleteLater();
        if (state().pendingLaunch != timer)
            return;
        state().pendingLaunch = nullptr;
        if (state().running)
            launch();
    });
    timer->start(pause);
}

// Every question still open gets its empty answer: nobody waits on a gone process.
void dropPending()
{
    State& s = state();
    // The map is emptied before any callback runs, so a callback can call contextCreated() without
    // disturbing this loop. The callers have already cleared the process, so such a new question
    // gets its null answer at once.
    std::map<int, WindowDone> windows = std::move(s.windows);
    s.windows.clear();
    s.queued.clear();
    for (auto& entry : windows)
        entry.second(nullptr);
    // Calls the gone process did not finish count as done: with lastCall 12 and doneCall 9,
    // handled(12) turns true here.
    s.doneCall = s.lastCall;
    if (s.callsDone)
        s.callsDone(int(s.lastCall));
}

void dropLink()
{
    State& s = state();
    s.ready = false;
    if (s.link) {
        // The handlers come off before the close, so closing on purpose cannot reach the broken
        // handler, which kills the process.
        s.link->setBroken(nullptr);
        s.link->setReceiver(nullptr);
        s.link->close();
        s.link->deleteLater();
    }
    s.link = nullptr;
}

// Each branch checks the types of the slots that decide its shape before acting; an operation that
// fits none is ignored.
void received(CefRefPtr<CefListValue> op)
{
    State& s = state();
    CefListValue& a = *op;
    const std::string name = a.GetString(0).ToString();
    if (name == P::kWindow && a.GetType(1) == VTYPE_INT && a.GetType(2) == VTYPE_LIST) {
        auto it = s.windows.find(a.GetInt(1));
        if (it == s.windows.end())
            return;
        // Taken out before it is called, so a second answer with the same number finds nothing and
        // the callback runs once.
        WindowDone done = std::move(it->second);
        s.windows.erase(it);
        done(a.GetList(2));
        return;
    }
    if (name == P::kCallsDone && a.GetType(1) == VTYPE_INT) {
        s.doneCall = quint32(a.GetInt(1));
        if (s.callsDone)
            s.callsDone(a.GetInt(1));
        return;
    }
    if (name == P::kPageFunctionGone && a.GetType(1) == VTYPE_LIST) {
        CefRefPtr<CefListValue> gone = a.GetList(1);
        // A flat row of browser, frame and function. An incomplete last group is skipped: 7
        // entries give two groups, at 0 and 3.
        for (size_t i = 0; i + 2 < gone->GetSize(); i += 3) {
            CefBrowserImpl* browser = CefRuntime::browserById(gone->GetInt(i));
            const int64 frame = gone->GetInt(i + 1);
            const int function = gone->GetInt(i + 2);
            if (browser && !browser->isClosed())
                browser->frameAction([frame, function](CefPage* page) { page->releasePageFunction(frame, function); });
        }
        return;
    }
    // The operations below all carry a browser id and a frame id in slots 1 and 2.
    if (a.GetType(1) != VTYPE_INT || a.GetType(2) != VTYPE_INT)
        return;
    // The browser may have closed while the operation was on its way.
    CefBrowserImpl* browser = CefRuntime::browserById(a.GetInt(1));
    if (!browser || browser->isClosed())
        return;
    const int64 frame = a.GetInt(2);
    if (name == P::kMessage && a.GetType(3) == VTYPE_STRING && a.GetType(4) == VTYPE_LIST) {
        browser->processMessageReceived(CefWire::message(a.GetString(3), a.GetList(4)), frame);
    } else if (name == P::kScript && a.GetType(3) == VTYPE_STRING) {
        const QString code = toQt(a.GetString(3));
        const QUrl url(toQt(a.GetString(4)));
        const int line = a.GetInt(5);
        browser->frameAction([frame, code, url, line](CefPage* page) { page->runFrameScript(frame, code, url, line); });
    } else if (name == P::kPageCall && a.GetType(3) == VTYPE_INT && a.GetType(4) == VTYPE_LIST) {
        const int function = a.GetInt(3);
        CefRefPtr<CefListValue> arguments = a.GetList(4);
        browser->frameAction([frame, function, arguments](CefPage* page) {
            page->callPageFunction(frame, function, arguments);
        });
    }
}

void accept(CefWireConnection* connection)
{
    State& s = state();
    // Only the process we started may speak for the render side.
    if (s.link || !s.process || connection->peerProcessId() != s.process->processId()) {
        qCWarning(lcRender) << "refused a render link from process" << connection->peerProcessId();
        // A refused connection is deleted here; an accepted one becomes a child of the process
        // object and goes with it at the latest.
        delete connection;
        return;
    }
    s.link = connection;
    connection->setParent(s.process);
    connection->setReceiver(received);
    // A broken link is not repaired: killing the process leads to finished(), which cleans up and
    // starts another.
    connection->setBroken([](const QString& reason) {
        qCWarning(lcRender) << "render link broken:" << reason;
        if (QProcess* process = state().process)
            process->kill();
    });

    CefRefPtr<CefListValue> extra = CefListValue::Create();
    if (s.app) {
        // Blocks until the handler has run, so extra is filled before it is sent.
        if (CefRefPtr<CefBrowserProcessHandler> handler = s.app->GetBrowserProcessHandler())
            CefThreads::runBlocking(TID_IO, [handler, extra]() { handler->OnRenderProcessThreadCreated(extra); });
    }
    CefRefPtr<CefListValue> thread = operation(P::kThreadCreated);
    thread->SetList(1, extra);
    connection->send(thread);
    // Browsers are announced before the queue is sent, since queued operations may name them.
    for (int id : s.browsers) {
        CefRefPtr<CefListValue> created = operation(P::kBrowserCreated);
        created->SetInt(1, id);
        created->SetNull(2);
        connection->send(created);
    }
    // Set before the waiting functions run, so whatever they send goes straight out, behind the
    // queue.
    s.ready = true;
    std::vector<CefRefPtr<CefListValue>> queued;
    queued.swap(s.queued);
    for (const auto& op : queued)
        connection->send(op);
    std::vector<std::function<void()>> waiting;
    waiting.swap(s.waiting);
    for (const auto& ready : waiting)
        ready();
}

void finished(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus)
{
    State& s = state();
    // A process that is no longer the current one changes nothing.
    if (process != s.process)
        return;
    dropLink();
    s.process = nullptr;
    process->deleteLater();
    dropPending();
    // A crashed process's exit code is the signal that ended it.
    const bool killed = exitStatus == QProcess::CrashExit && (exitCode == SIGKILL || exitCode == SIGTERM);
    // SIGKILL and SIGTERM count as killed, another signal such as SIGSEGV as a crash, and a plain
    // exit as abnormal even with code 0.
    const cef_termination_status_t status = killed                             ? TS_PROCESS_WAS_KILLED
                                            : exitStatus == QProcess::CrashExit ? TS_PROCESS_CRASHED
                                                                                : TS_ABNORMAL_TERMINATION;
    qCWarning(lcRender) << "render process ended, status" << status;
    // The link, the process and the open questions are cleared by now, so a browser that reacts by
    // calling finds no process rather than a dead one.
    for (CefBrowserImpl* browser : CefRuntime::browsers())
        if (!browser->isClosed())
            browser->renderProcessTerminated(status, true);
    if (s.running)
        relaunch();
    else
        s.waiting.clear();
}

void launch()
{
    State& s = state();
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->AppendSwitchWithValue(P::kTypeSwitch, P::kRendererType);
    line->AppendSwitchWithValue(P::kChannelSwitch, toCef(s.server->serverName()));
    if (s.app) {
        if (CefRefPtr<CefBrowserProcessHandler> handler = s.app->GetBrowserProcessHandler())
            CefThreads::runBlocking(TID_UI, [handler, line]() { handler->OnBeforeChildProcessLaunch(line); });
    }
    // Read after the handler ran, so the switches it added are included.
    std::vector<CefString> argv;
    line->GetArgv(argv);
    QStringList arguments;
    for (const CefString& arg : argv)
        arguments << toQt(arg);

    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Recorded and connected before start(), because a failure may be reported before start()
    // returns, and its handler compares against this pointer.
    s.process = process;
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process](int code, QProcess::ExitStatus status) { finished(process, code, status); });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        // Qt sends no finished signal for a program that failed to start, so that case is handled
        // here; other errors are left to finished().
        if (error != QProcess::FailedToStart || process != state().process)
            return;
        qCWarning(lcRender) << "render program did not start:" << process->errorString();
        state().process = nullptr;
        process->deleteLater();
        dropPending();
        // A program that never started is not there; one that ran before is tried again,
        // and its browsers hear that they have no render side meanwhile.
        if (!state().running || state().restarts == 0) {
            state().waiting.clear();
            return;
        }
        for (CefBrowserImpl* browser : CefRuntime::browsers())
            if (!browser->isClosed())
                browser->renderProcessTerminated(TS_ABNORMAL_TERMINATION, true);
        relaunch();
    });
    s.life.start();
    process->start(s.program, arguments);
}

} // namespace

// Negative values become 0. A settled life of 0 makes every process count as settled, so no pause
// is ever taken.
void CefRenderProcess::setBackOff(int firstPauseMs, int settledLifeMs)
{
    State& s = state();
    s.firstPauseMs = qMax(0, firstPauseMs);
    s.settledLifeMs = qMax(0, settledLifeMs);
    s.youngDeaths = 0;
}

void CefRenderProcess::start(CefRefPtr<CefApp> app, const CefSettings& settings)
{
    State& s = state();
    if (s.running)
        return;
    s.program = toQt(settings.browser_subprocess_path);
    if (s.program.isEmpty())
        return;
    if (!QFileInfo(s.program).isAbsolute()) {
        qCWarning(lcRender) << "render program path is not absolute, not started:" << s.program;
        return;
    }
    // Must be listening before launch(), which puts the server's name on the command line.
    s.server = std::make_unique<CefWireServer>();
    if (!s.server->listen()) {
        qCWarning(lcRender) << "render link could not listen";
        s.server.reset();
        return;
    }
    s.server->setAccept(accept);
    s.app = app;
    s.running = true;
    s.restarts = 0;
    s.youngDeaths = 0;
    launch();
}

void CefRenderProcess::stop()
{
    State& s = state();
    if (!s.running)
        return;
    // Cleared first, so nothing below can lead to a relaunch.
    s.running = false;
    delete s.pendingLaunch.data();
    s.pendingLaunch = nullptr;
    QPointer<QProcess> process = s.process;
    // With no current process, callbacks run by dropPending() cannot queue anything new.
    s.process = nullptr;
    dropLink();
    dropPending();
    // Waiting functions are discarded without being called.
    s.waiting.clear();
    s.browsers.clear();
    if (process) {
        // Waits up to 3 seconds for the process to go by itself, then kills it and waits up to 3
        // more; the caller is blocked meanwhile.
        process->disconnect();
        // Without its link the render process ends by itself.
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
        delete process;
    }
    s.server.reset();
    s.app = nullptr;
}

// False once 64 KiB or more wait unsent in the socket. Before the link is ready it is true, as
// calls are queued then. call() does not check this itself.
bool CefRenderProcess::takesCalls()
{
    constexpr qint64 kCallBacklogBytes = 64 * 1024;
    const State& s = state();
    return !s.ready || !s.link || !s.link->socket() || s.link->socket()->bytesToWrite() < kCallBacklogBytes;
}

bool CefRenderProcess::isRunning() { return state().running; }
bool CefRenderProcess::isReady() { return state().ready; }
qint64 CefRenderProcess::processId() { return state().process ? state().process->processId() : 0; }
int CefRenderProcess::restarts() { return state().restarts; }

// False means the function was dropped and will not run. True means it has run already or waits
// for the handshake, though stop() may still discard it.
bool CefRenderProcess::whenReady(std::function<void()> ready)
{
    State& s = state();
    if (s.ready) {
        ready();
        return true;
    }
    if (!processComing())
        return false;
    s.waiting.push_back(std::move(ready));
    return true;
}

void CefRenderProcess::browserCreated(int browserId)
{
    State& s = state();
    if (!s.running)
        return;
    // Recorded even when no process is ready, for the next handshake.
    s.browsers.push_back(browserId);
    CefRefPtr<CefListValue> op = operation(P::kBrowserCreated);
    op->SetInt(1, browserId);
    op->SetNull(2);
    // The handshake announces every browser known by then.
    if (s.ready)
        send(op);
}

void CefRenderProcess::browserDestroyed(int browserId)
{
    State& s = state();
    auto it = std::find(s.browsers.begin(), s.browsers.end(), browserId);
    if (it == s.browsers.end())
        return;
    s.browsers.erase(it);
    // From here lastSequence() gives 0 for this browser, which handled() counts as done.
    s.lastOfBrowser.erase(browserId);
    CefRefPtr<CefListValue> op = operation(P::kBrowserDestroyed);
    op->SetInt(1, browserId);
    send(op);
}

// The callback gets the list from the render side, or null when no process is coming or the
// process goes first. Frame ids travel as int, so only ids in that range arrive unchanged.
void CefRenderProcess::contextCreated(int browserId, int64 frameId, int64 parentId, const QString& url,
                                      const QString& name, WindowDone done)
{
    State& s = state();
    if (!processComing()) {
        done(nullptr);
        return;
    }
    const int request = s.nextRequest++;
    s.windows[request] = std::move(done);
    CefRefPtr<CefListValue> op = operation(P::kContextCreated);
    op->SetInt(1, request);
    op->SetInt(2, browserId);
    op->SetInt(3, int(frameId));
    op->SetInt(4, int(parentId));
    op->SetString(5, toCef(url));
    op->SetString(6, toCef(name));
    send(op);
}

void CefRenderProcess::contextReleased(int browserId, int64 frameId, bool frameGone)
{
    CefRefPtr<CefListValue> op = operation(P::kContextReleased);
    op->SetInt(1, browserId);
    op->SetInt(2, int(frameId));
    op->SetBool(3, frameGone);
    send(op);
}

void CefRenderProcess::sendMessage(int browserId, int64 frameId, CefRefPtr<CefProcessMessage> message)
{
    if (!message)
        return;
    CefRefPtr<CefListValue> op = operation(P::kMessage);
    op->SetInt(1, browserId);
    op->SetInt(2, int(frameId));
    op->SetString(3, message->GetName());
    // A copy, so the list sent is separate from the one the caller's message holds.
    op->SetList(4, message->GetArgumentList()->Copy());
    State& s = state();
    // Numbered only if it will be sent or queued: a dropped message with a number would leave
    // lastSequence() naming one that no process reports.
    if ((s.ready && s.link) || processComing())
        op->SetInt(5, int(nextSequence(browserId)));
    send(op);
}

int CefRenderProcess::lastSequence(int browserId)
{
    const State& s = state();
    auto it = s.lastOfBrowser.find(browserId);
    return it == s.lastOfBrowser.end() ? 0 : int(it->second);
}

bool CefRenderProcess::handled(int sequence)
{
    // The signed difference keeps the order across the wrap: with doneCall at 4294967295, sequence
    // 1 gives 2 and is still open, while 4294967294 gives -1 and is done.
    return sequence == 0 || qint32(quint32(sequence) - state().doneCall) <= 0;
}

// Hears the highest number done, also when a process goes and its open calls are written off.
void CefRenderProcess::setCallsDone(std::function<void(int sequence)> done)
{
    state().callsDone = std::move(done);
}

// Does not wait: the number returned is for handled(), and 0 means nothing was sent.
int CefRenderProcess::call(int browserId, int64 frameId, const QStringList& path, CefRefPtr<CefListValue> arguments)
{
    State& s = state();
    if (!(s.ready && s.link) && !processComing())
        return 0;
    const quint32 sequence = nextSequence(browserId);
    CefRefPtr<CefListValue> op = operation(P::kCall);
    op->SetInt(1, browserId);
    op->SetInt(2, int(frameId));
    CefRefPtr<CefListValue> names = CefListValue::Create();
    for (int i = 0; i < path.size(); ++i)
        names->SetString(size_t(i), toCef(path.at(i)));
    op->SetList(3, names);
    op->SetList(4, arguments ? arguments : CefListValue::Create());
    op->SetInt(5, int(sequence));
    send(op);
    return int(sequence);
}
