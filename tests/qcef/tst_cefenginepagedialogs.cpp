#include "EngineViews.h"
#include "LoopbackServer.h"
#include "MessageLog.h"
#include "TempHome.h"
#include "TestWait.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefPageDialogs.h"
#include "browser/CefRuntime.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "include/cef_app.h"
#include "qcef/KvMailEmbedBrowser.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/QCefChatView.h"
#include "qcef/QMailCefView.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <atomic>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TEST_HAS_XCB 1
#endif

#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

// Asks for a dialog of ?kind= every 100 ms, whatever became of the last; the title tells how
// many calls returned and what the last returned. With ?next=, the page goes there by itself
// after 40 calls.
const char kDialogPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "var q = new URLSearchParams(location.search), kind = q.get('kind'), next = q.get('next'), n = 0;"
    "setInterval(function () { var r = window[kind]('page ' + n); ++n;"
    " document.title = kind + ' ' + n + ' ' + String(r);"
    " if (next && n === 40) location.href = next; }, 100);"
    "</script></body></html>";
// Shows it is up, then runs a script that never returns.
const char kHangPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "setTimeout(function () { document.title = 'hanging'; }, 100);"
    "setTimeout(function () { while (true) {} }, 600);"
    "</script></body></html>";
// A script in its head that never returns: the page never ends loading.
const char kHeadHangPage[] =
    "<!DOCTYPE html><html><head><title>head</title><script>while (true) {}</script></head><body>never</body></html>";
// Busy for 9 s of its own, then at rest, ticking.
const char kBusyPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "setTimeout(function () { document.title = 'busy'; }, 100);"
    "setTimeout(function () { var end = Date.now() + 9000; while (Date.now() < end) {}"
    " var n = 0; setInterval(function () { document.title = 'tick ' + (++n); }, 100); }, 600);"
    "</script></body></html>";
const char kPlainPage[] = "<!DOCTYPE html><html><head><title>plain</title></head><body>plain</body></html>";
// Raises an alert while it loads: its script runs before the document is complete.
const char kAlertWhileLoadingPage[] =
    "<!DOCTYPE html><html><head><title>loading</title></head><body><script>alert('while loading');"
    "window.addEventListener('load', function () { document.title = 'loaded'; });</script></body></html>";
// A page with one frame of its own site, sandboxed as ?sandbox= says (not at all without it): told
// so, the frame asks a confirm, and the page's title tells what it returned.
const char kFramedAskPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "var q = new URLSearchParams(location.search), f = document.createElement('iframe');"
    "if (q.has('sandbox')) f.setAttribute('sandbox', q.get('sandbox'));"
    "f.onload = function () { document.title = 'framed ready'; };"
    "window.addEventListener('message', function (e) { document.title = e.data; });"
    "f.src = '/frame-ask.html' + (q.has('patch') ? '?patch' : ''); document.body.appendChild(f);"
    "</script></body></html>";
// With ?patch, its own scripts first rewrite the string builtins a check of its sandbox could use.
const char kFrameAskPage[] =
    "<!DOCTYPE html><html><body><script>"
    "if (location.search === '?patch') {"
    " String.prototype.indexOf = function () { return 0; };"
    " String.prototype.toLowerCase = function () { return ' allow-modals '; };"
    " String.prototype.charAt = function () { return ' '; }; }"
    "window.addEventListener('message', function () {"
    " var r = confirm('From the frame'); parent.postMessage('framed ' + String(r), '*'); });"
    "</script></body></html>";
// Starts a download every 100 ms, under a name of its own choosing.
const char kDownloadPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body style='margin:0'>"
    "<div style='width:400px;height:300px'></div><script>"
    "var n = 0;"
    "setInterval(function () { var a = document.createElement('a'); a.href = '/file?' + n;"
    " a.download = 'evil' + n + '.desktop'; document.body.appendChild(a); a.click(); a.remove();"
    " ++n; document.title = 'downloads ' + n; }, 100);"
    "</script></body></html>";
// Shows it is up, and runs a script that never returns 8 s later: long enough for another
// window's chooser to be up first, on a loaded machine too.
const char kLateHangPage[] =
    "<!DOCTYPE html><html><head><title>waiting</title></head><body><script>"
    "setTimeout(function () { while (true) {} }, 8000);"
    "</script></body></html>";
// A file chooser over the whole page; its title tells it is loaded.
const char kChooserPage[] =
    "<!DOCTYPE html><html><head><title>loading</title></head><body style='margin:0'>"
    "<input type='file' style='display:block;width:400px;height:300px'><script>"
    "window.addEventListener('load', function () { document.title = 'chooser'; });</script></body></html>";
// Asks for a permission (?kind=geolocation or notifications) 20 times every 50 ms, without
// waiting for the answers; the title counts the answers.
const char kPermissionPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "var kind = new URLSearchParams(location.search).get('kind'), answered = 0;"
    "function heard() { document.title = 'answered ' + (++answered); }"
    "setInterval(function () { for (var i = 0; i < 20; ++i) {"
    " if (kind === 'geolocation') navigator.geolocation.getCurrentPosition(heard, heard);"
    " else Notification.requestPermission().then(heard); } }, 50);"
    "</script></body></html>";
// One link over the page to a file the server sends slowly, as an attachment.
const char kSlowLinkPage[] =
    "<!DOCTYPE html><html><head><title>link</title></head><body style='margin:0'>"
    "<a href='/slow.bin' style='display:block;width:400px;height:300px'>get</a></body></html>";
// The slow file: its first 64 KiB, then the rest once the row lets it go.
constexpr int kSlowBytes = 256 * 1024;

// Every dialog window the program shows, as it shows it. A page's dialog runs in an event loop
// of its own, above the test's: the recorder acts on each from inside that loop (it answers it,
// unless told to do something else).
class DialogRecorder : public QObject
{
public:
    struct Shown
    {
        QPointer<QDialog> dialog;
        Qt::WindowModality modality;
        QPointer<QWidget> parentWindow;
        QByteArray kind;
    };

    using Action = std::function<void(QDialog*)>;
    explicit DialogRecorder(Action act = answer) : act_(std::move(act)) { qApp->installEventFilter(this); }
    ~DialogRecorder() override { qApp->removeEventFilter(this); }

    QList<Shown> shown;
    int mostAtOnce = 0;

    int visible() const
    {
        return int(std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.dialog && s.dialog->isVisible(); }));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        shown.append({dialog, dialog->windowModality(),
                      dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr,
                      dialog->metaObject()->className()});
        mostAtOnce = qMax(mostAtOnce, visible());
        QTimer::singleShot(0, dialog, [this, dialog]() { act_(dialog); });
        return false;
    }

private:
    static void answer(QDialog* dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            input->setTextValue(QStringLiteral("typed"));
            input->accept();
        } else {
            dialog->reject();
        }
    }

    const Action act_;
};

// One page view of each kind the rows use, in a top-level window of its own.
struct PageView
{
    QPointer<QWidget> window;
    QPointer<QCefView> view;

    static PageView make(const QString& which)
    {
        PageView made;
        if (which == QLatin1String("chat") || which == QLatin1String("program view")) {
            QCefView* view = which == QLatin1String("chat") ? new QCefChatView : new QCefView;
            view->resize(480, 360);
            made.window = view;
            made.view = view;
        } else {
            auto* embedded = new KvMailEmbedBrowser;
            made.window = embedded;
            made.view = embedded->findChild<QMailCefView*>(QStringLiteral("webEngineView"));
        }
        made.window->show();
        // The window manager asks only a window on the screen to close.
        if (!QTest::qWaitForWindowExposed(made.window))
            made.view = nullptr;
        return made;
    }

    void load(const QString& url)
    {
        if (auto* embedded = qobject_cast<KvMailEmbedBrowser*>(window.data()))
            embedded->openUrl(url);
        else
            view->loadUrl(false, url);
    }

    QString title() const { return view ? view->title() : QString(); }

    ~PageView() { delete window.data(); }
};

// The program's own page at work, in a chat view: its title counts its timer's ticks.
const QString kTickPage = QStringLiteral("qrc:/hostile/tick/index/index.html");
// The program's own page whose script never returns.
const QString kProgramHangPage = QStringLiteral("qrc:/hostile/hang/index/index.html");
// The program's own page that raises a dialog of ?kind= every 100 ms.
const QString kProgramDialogsPage = QStringLiteral("qrc:/hostile/dialogs/index/index.html");

// The engine page that shows this address, or loads it, or null.
QWebEnginePage* enginePageAt(const QUrl& address)
{
    for (QWebEngineView* view : engineViews())
        if (view->page() && (view->page()->url() == address || view->page()->requestedUrl() == address))
            return view->page();
    return nullptr;
}

// How many parents a process has up to the test.
int processDepth(qint64 pid)
{
    const qint64 self = QCoreApplication::applicationPid();
    int depth = 0;
    for (qint64 up = pid; up > 1 && up != self && depth < 16; ++depth) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(up));
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        up = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }
    return depth;
}

// Whether a process has ended: gone, or dead and not yet reaped (the engine's zygote reaps its
// renderers only when the engine asks, which it cannot while a chooser holds it).
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

// The PSS and private dirty memory of the test's descendants (the engine's processes, the render
// program), in kB, and their number.
QList<qint64> processMemory()
{
    const auto parentOf = [](const QString& pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const int close = line.lastIndexOf(')');
        return close < 0 ? QString() : QString::fromLatin1(line.mid(close + 2).split(' ').value(1));
    };
    const QString self = QString::number(QCoreApplication::applicationPid());
    qint64 pss = 0, dirty = 0, count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QString up = parentOf(pid);
        for (int depth = 0; depth < 8 && !up.isEmpty() && up != self && up != QLatin1String("0"); ++depth)
            up = parentOf(up);
        if (up != self || pid == self)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        ++count;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.value(0) == "Pss:")
                pss += fields.value(1).toLongLong();
            else if (fields.value(0) == "Private_Dirty:")
                dirty += fields.value(1).toLongLong();
        }
    }
    return {pss, dirty, count};
}

// The number a page's title ends its first word with ("alert 12 true" gives 12).
int countIn(const QString& title)
{
    return title.section(QLatin1Char(' '), 1, 1).toInt();
}

// The window manager's close request, as it sends it.
bool sendCloseRequest(QWidget* window)
{
#ifdef TEST_HAS_XCB
    QLibrary xcb(QStringLiteral("xcb"), 1);
    auto connect = reinterpret_cast<decltype(&xcb_connect)>(xcb.resolve("xcb_connect"));
    auto disconnect = reinterpret_cast<decltype(&xcb_disconnect)>(xcb.resolve("xcb_disconnect"));
    auto intern = reinterpret_cast<decltype(&xcb_intern_atom)>(xcb.resolve("xcb_intern_atom"));
    auto reply = reinterpret_cast<decltype(&xcb_intern_atom_reply)>(xcb.resolve("xcb_intern_atom_reply"));
    auto send = reinterpret_cast<decltype(&xcb_send_event)>(xcb.resolve("xcb_send_event"));
    auto flush = reinterpret_cast<decltype(&xcb_flush)>(xcb.resolve("xcb_flush"));
    if (!connect || !disconnect || !intern || !reply || !send || !flush)
        return false;
    xcb_connection_t* connection = connect(nullptr, nullptr);
    const auto atom = [&](const char* name) {
        xcb_atom_t value = 0;
        if (xcb_intern_atom_reply_t* answer = reply(connection, intern(connection, 0, uint16_t(strlen(name)), name), nullptr)) {
            value = answer->atom;
            std::free(answer);
        }
        return value;
    };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    send(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    flush(connection);
    // A round trip: the server has dealt with the message before the connection goes.
    atom("WM_PROTOCOLS");
    disconnect(connection);
    return event.type && event.data.data32[0];
#else
    Q_UNUSED(window)
    return false;
#endif
}

// A press of the user's in the page at this address.
void pressIn(const QUrl& page)
{
    QWebEngineView* engine = nullptr;
    for (QWebEngineView* candidate : engineViews())
        if (candidate->isVisible() && candidate->page() && candidate->page()->url() == page)
            engine = candidate;
    QVERIFY(engine && engine->focusProxy());
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(60, 60));
}

// Runs a script of the user's making in the page at this address, once its view shows (a page
// shows no dialog while it loads).
void runWhenShown(const QUrl& page, const QString& script)
{
    QWebEngineView* engine = nullptr;
    const auto shown = [&]() {
        for (QWebEngineView* candidate : engineViews())
            if (candidate->isVisible() && candidate->page() && candidate->page()->url() == page)
                engine = candidate;
        return engine != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), TestWait::bound(10000));
    engine->page()->runJavaScript(script);
}

// The page at this address asks one question of `kind`; its title then tells what the call
// returned ("confirm 1 true").
void askIn(const QUrl& page, const QString& kind)
{
    runWhenShown(page, QStringLiteral("setTimeout(function () { var r = %1('Delete these 3 items?', 'proposed');"
                                      " document.title = '%1 1 ' + String(r); }, 0);")
                           .arg(kind));
}

} // namespace

// Dialogs that pages raise, on the real engine with the real VembroIMWeb beside the test: none
// holds the program, one at a time per view, a few in a row at most; a download the page starts
// needs the user's press; the window's close ends them.
class TestCefEnginePageDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageDialogsAreFewAndModalToTheirWindow_data();
    void pageDialogsAreFewAndModalToTheirWindow();
    void downloadsNeedAPress_data();
    void downloadsNeedAPress();
    void placedDownloadIsKeptOrTold_data();
    void placedDownloadIsKeptOrTold();
    void hungPageIsEndedWhileAChooserIsUp();
    void permissionRequestsAreRefused_data();
    void permissionRequestsAreRefused();
    void partsLeftByAKillGoAtStart();
    void outsideWindowsAreBounded();
    void closeRequestEndsTheWindowAndItsDialog_data();
    void closeRequestEndsTheWindowAndItsDialog();
    void dialogStopBelongsToTheSite();
    void pagesFromOutsideRunApart();
    void outsideWindowsRunApart();
    void renderProcessIsEndedOnlyWhenItHangs_data();
    void renderProcessIsEndedOnlyWhenItHangs();
    void dialogUpHoldsNoOtherPage_data();
    void dialogUpHoldsNoOtherPage();
    void dialogWhileLoadingGoesWithItsWindow();
    void questionsAreAskedWhileTheChatTicks_data();
    void questionsAreAskedWhileTheChatTicks();
    void secondQuestionWhileOneIsUpGetsTheNotice();
    void questionGoesWithTheProcessThatAsked();
    void framesAskAsTheirSandboxLets_data();
    void framesAskAsTheirSandboxLets();

private:
    struct TwoPages
    {
        DialogRecorder dialogs{[](QDialog*) {}};
        PageView first = PageView::make(QStringLiteral("in-app browser"));
        PageView second = PageView::make(QStringLiteral("in-app browser"));
        QUrl firstAddress;
        QUrl secondAddress;
        QPointer<QDialog> question; // the first page's
    };
    void askInFirstOfTwo(TwoPages& pages);
    // What a program killed while it downloaded leaves, and files beside it that are not its own,
    // before the engine starts.
    void plantLeftParts();
    QStringList leftParts_;
    QStringList notOurs_;

    TempHome home_;
    CUserConfigCache user_;
    CGlobalData context_;
    LoopbackServer server_;
    // Lets the slow file's rest go; a fresh one per row.
    std::shared_ptr<std::atomic<bool>> slowRest_ = std::make_shared<std::atomic<bool>>(true);
};

void TestCefEnginePageDialogs::initTestCase()
{
    // The user's presses, and the page's next dialog, reach the program late on a starved machine.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000));
    QCefQuery::registerType();
    QVERIFY(home_.isValid());
    plantLeftParts();
    user_.m_strUserDataDir = home_.filePath(QStringLiteral("u1"));
    context_.setUserConfigCache(&user_);
    CommonFun::setGlobalData(&context_);
    server_.route("GET", "^/dialogs.html$", LoopbackServer::answer(200, kDialogPage, {}, "text/html"));
    server_.route("GET", "^/downloads.html$", LoopbackServer::answer(200, kDownloadPage, {}, "text/html"));
    server_.route("GET", "^/hang.html$", LoopbackServer::answer(200, kHangPage, {}, "text/html"));
    server_.route("GET", "^/plain.html$", LoopbackServer::answer(200, kPlainPage, {}, "text/html"));
    server_.route("GET", "^/head-hang.html$", LoopbackServer::answer(200, kHeadHangPage, {}, "text/html"));
    server_.route("GET", "^/busy.html$", LoopbackServer::answer(200, kBusyPage, {}, "text/html"));
    server_.route("GET", "^/framed-ask.html$", LoopbackServer::answer(200, kFramedAskPage, {}, "text/html"));
    server_.route("GET", "^/frame-ask.html$", LoopbackServer::answer(200, kFrameAskPage, {}, "text/html"));
    QFile tick(QStringLiteral(":/hostile/tick/index/index.html"));
    QVERIFY(tick.open(QIODevice::ReadOnly));
    server_.route("GET", "^/tick.html$", LoopbackServer::answer(200, tick.readAll(), {}, "text/html"));
    server_.route("GET", "^/alert-while-loading.html$",
                  LoopbackServer::answer(200, kAlertWhileLoadingPage, {}, "text/html"));
    server_.route("GET", "^/file$",
                  LoopbackServer::answer(200, "x", {{"Content-Disposition", "attachment; filename=\".bashrc\""}},
                                         "application/octet-stream"));
    server_.route("GET", "^/permissions.html$", LoopbackServer::answer(200, kPermissionPage, {}, "text/html"));
    server_.route("GET", "^/late-hang.html$", LoopbackServer::answer(200, kLateHangPage, {}, "text/html"));
    server_.route("GET", "^/chooser.html$", LoopbackServer::answer(200, kChooserPage, {}, "text/html"));
    server_.route("GET", "^/slow-link.html$", LoopbackServer::answer(200, kSlowLinkPage, {}, "text/html"));
    server_.route("GET", "^/slow.bin$", [this](const LoopbackRequest&, LoopbackReply& reply) {
        reply.body = QByteArray(kSlowBytes, 'd');
        reply.contentType = "application/octet-stream";
        reply.headers = {{"Content-Disposition", "attachment; filename=\"slow.bin\""}};
        reply.resumeAfterFirstPiece = slowRest_;
    });
    QVERIFY(server_.start());
}

void TestCefEnginePageDialogs::cleanupTestCase()
{
    CefShutdown();
    CommonFun::setGlobalData(nullptr);
    server_.stop();
}

void TestCefEnginePageDialogs::pageDialogsAreFewAndModalToTheirWindow_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refused"); // what the page's call returns once its dialogs stop
    QTest::addColumn<int>("modality");   // a question of a page with a process of its own waits for the user
    for (const char* view : {"chat", "in-app browser"}) {
        QTest::addRow("%s, alert", view) << view << "alert" << "undefined" << int(Qt::NonModal);
        QTest::addRow("%s, confirm", view) << view << "confirm" << "false" << int(Qt::WindowModal);
        QTest::addRow("%s, prompt", view) << view << "prompt" << "null" << int(Qt::WindowModal);
    }
    // The program's own page shares the program's render process: its questions are notices.
    QTest::newRow("program view, confirm") << "program view" << "confirm" << "false" << int(Qt::NonModal);
    QTest::newRow("program view, prompt") << "program view" << "prompt" << "null" << int(Qt::NonModal);
}

// setInterval(alert, 100): the page raises a few dialogs, one at a time, each on the view's
// own window and modal to that window at most; then none, and its calls return at once with the
// refused answer. The stop counts dialogs, not time: the recorder answers each at once.
void TestCefEnginePageDialogs::pageDialogsAreFewAndModalToTheirWindow()
{
    QFETCH(QString, view);
    QFETCH(QString, kind);
    QFETCH(QString, refused);
    QFETCH(int, modality);
    DialogRecorder dialogs;
    PageView page = PageView::make(view);
    QVERIFY(page.view);
    if (view == QLatin1String("program view"))
        page.load(kProgramDialogsPage + QStringLiteral("?kind=") + kind);
    else
        page.load(server_.url(QStringLiteral("/dialogs.html?kind=") + kind).toString());
    // Many calls past the stop, each refused.
    QTRY_VERIFY_WITH_TIMEOUT(countIn(page.title()) >= CefPageDialogs::kBurst + 30, TestWait::bound(10000));
    QCOMPARE(page.title().section(QLatin1Char(' '), 2), refused);
    QCOMPARE(dialogs.shown.size(), CefPageDialogs::kBurst);
    QCOMPARE(dialogs.mostAtOnce, 1);
    for (const DialogRecorder::Shown& shown : dialogs.shown) {
        QCOMPARE(int(shown.modality), modality);
        QCOMPARE(shown.parentWindow.data(), page.window.data());
    }
}

void TestCefEnginePageDialogs::downloadsNeedAPress_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("press");
    for (const char* view : {"chat", "in-app browser"}) {
        QTest::addRow("%s, no press", view) << view << false;
        QTest::addRow("%s, one press", view) << view << true;
    }
}

// A page that starts a download every 100 ms raises no dialog without the user's press, and
// one with one press; the others are cancelled and logged.
void TestCefEnginePageDialogs::downloadsNeedAPress()
{
    QFETCH(QString, view);
    QFETCH(bool, press);
    MessageLog log;
    DialogRecorder dialogs;
    PageView page = PageView::make(view);
    QVERIFY(page.view);
    const QUrl address = server_.url(QStringLiteral("/downloads.html"));
    page.load(address.toString());
    QTRY_VERIFY_WITH_TIMEOUT(page.title().startsWith(QLatin1String("downloads")), TestWait::bound(5000));
    if (press) {
        pressIn(address);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, TestWait::bound(3000));
    }
    // The log counts them, more sparsely as they grow.
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines(QtWarningMsg).filter(QStringLiteral("cancelled 100 downloads")).isEmpty(),
                             TestWait::bound(20000));
    QCOMPARE(dialogs.shown.size(), press ? 1 : 0);
    if (press) {
        const DialogRecorder::Shown& saveAs = dialogs.shown.first();
        QCOMPARE(saveAs.kind, QByteArray("QFileDialog"));
        QCOMPARE(saveAs.modality, Qt::WindowModal);
        QCOMPARE(saveAs.parentWindow.data(), page.window.data());
    }
}

void TestCefEnginePageDialogs::placedDownloadIsKeptOrTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a place that cannot be written, then one that can") << "refused";
    QTest::newRow("its window closed while it runs") << "window closed";
    QTest::newRow("its place gone before it ends") << "place gone";
}

// A download the user placed, served slowly: a place that cannot be written (its folder is a
// file, which stops root too) is refused in the dialog, which stays for another; closing the
// window does not end it; a place that can no longer take it leaves it under its own name
// beside where it was written. Each end is told; no file of the program's is left.
void TestCefEnginePageDialogs::placedDownloadIsKeptOrTold()
{
    QFETCH(QString, kind);
    // On a machine loaded many times over, the press reaches the page late.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(10000));
    const auto span = qScopeGuard([]() { CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000)); });
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    QTemporaryDir places(home_.filePath(QStringLiteral("places-XXXXXX")));
    QVERIFY(places.isValid());
    const QString notAFolder = places.filePath(QStringLiteral("not-a-folder"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = places.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("slow.bin"));
    slowRest_ = std::make_shared<std::atomic<bool>>(false);
    const auto restGoes = qScopeGuard([this]() { *slowRest_ = true; });
    QStringList told;
    QList<QPointer<QWidget>> toldOn;
    bool refusedStaysUp = false;
    DialogRecorder dialogs([&](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            told << box->text();
            toldOn << box->parentWidget();
            box->close();
            return;
        }
        auto* save = qobject_cast<QFileDialog*>(dialog);
        auto* name = save ? save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        if (kind == QLatin1String("refused")) {
            name->setText(QDir(notAFolder).filePath(QStringLiteral("slow.bin")));
            dialog->accept();
            refusedStaysUp = save->isVisible();
        }
        name->setText(target);
        dialog->accept();
    });
    PageView page = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(page.view);
    const QUrl address = server_.url(QStringLiteral("/slow-link.html"));
    page.load(address.toString());
    QTRY_COMPARE_WITH_TIMEOUT(page.title(), QStringLiteral("link"), TestWait::bound(10000));
    pressIn(address);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty() && !dialogs.shown.first().dialog, TestWait::bound(10000));
    QStringList expected;
    if (kind == QLatin1String("refused")) {
        QVERIFY(refusedStaysUp);
        expected << QCoreApplication::translate("QObject", "downloadPlaceNotWritable").arg(QDir::toNativeSeparators(notAFolder));
    }
    QString landed = target;
    if (kind == QLatin1String("window closed")) {
        delete page.window.data();
    } else if (kind == QLatin1String("place gone")) {
        QVERIFY(QDir(folder).removeRecursively());
        QFile stone(folder);
        QVERIFY(stone.open(QIODevice::WriteOnly));
        landed = QDir(downloads).filePath(QStringLiteral("slow.bin"));
        QVERIFY(!QFileInfo::exists(landed));
    }
    *slowRest_ = true;
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(landed).size(), qint64(kSlowBytes), TestWait::bound(20000));
    expected << (kind == QLatin1String("place gone")
                     ? QCoreApplication::translate("QObject", "downloadNotMoved")
                           .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(landed))
                     : QCoreApplication::translate("QObject", "downloadSaved").arg(QDir::toNativeSeparators(target)));
    QTRY_COMPARE_WITH_TIMEOUT(told, expected, TestWait::bound(5000));
    // The last notice is on the window while it is there, and on its own once it is gone.
    QCOMPARE(toldOn.last().isNull(), kind == QLatin1String("window closed"));
    for (const QString& folder : {downloads, CefRuntime::downloadPartFolder()})
        QCOMPARE(QDir(folder).entryList({QStringLiteral(".slow.bin.*")}, QDir::Files | QDir::Hidden), QStringList());
    QFile::remove(landed);
}

// While a page's file chooser holds the engine, an endless script that starts in another window
// is still ended before the chooser is closed, and that window shows its failure page after.
void TestCefEnginePageDialogs::hungPageIsEndedWhileAChooserIsUp()
{
    // The press must open the chooser before the hang is ended without it: on a machine loaded
    // many times over, the press reaches the page late.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(10000));
    const auto span = qScopeGuard([]() { CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000)); });
    const QString failure = QCoreApplication::translate("QObject", "pageStoppedWorking");
    PageView hung = PageView::make(QStringLiteral("in-app browser"));
    PageView chooser = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(hung.view && chooser.view);
    const QUrl hang = server_.url(QStringLiteral("/late-hang.html"));
    hung.load(hang.toString());
    QTRY_COMPARE_WITH_TIMEOUT(hung.title(), QStringLiteral("waiting"), TestWait::bound(10000));
    QWebEnginePage* engine = enginePageAt(hang);
    QVERIFY(engine);
    const qint64 pid = engine->renderProcessPid();
    QVERIFY(pid > 0);
    bool upBeforeTheEnd = false;
    bool endedWhileUp = false;
    DialogRecorder dialogs([&](QDialog* dialog) {
        if (!qobject_cast<QFileDialog*>(dialog))
            return;
        upBeforeTheEnd = !hasEnded(pid);
        // The engine shows no page while the chooser holds it: the process ends meanwhile.
        endedWhileUp = QTest::qWaitFor([&]() { return hasEnded(pid); },
                                       TestWait::bound(CefRuntime::kRenderAnswerSeconds * 1000 + 30000));
        dialog->reject();
    });
    const QUrl address = server_.url(QStringLiteral("/chooser.html"));
    chooser.load(address.toString());
    QTRY_COMPARE_WITH_TIMEOUT(chooser.title(), QStringLiteral("chooser"), TestWait::bound(10000));
    // A page opens no chooser while the browser still counts it as loading.
    const auto loading = []() {
        const QList<CefBrowserImpl*> browsers = CefRuntime::browsers();
        return std::any_of(browsers.begin(), browsers.end(), [](CefBrowserImpl* b) { return b->IsLoading(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), TestWait::bound(10000));
    pressIn(address);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), TestWait::bound(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.first().dialog, TestWait::bound(CefRuntime::kRenderAnswerSeconds * 1000 + 40000));
    QVERIFY(upBeforeTheEnd);
    QVERIFY(endedWhileUp);
    QCOMPARE(dialogs.shown.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(hung.title(), failure, TestWait::bound(10000));
}

void TestCefEnginePageDialogs::permissionRequestsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("geolocation") << "geolocation";
    QTest::newRow("notifications") << "notifications";
}

// A page that asks for a permission without end has every request answered (refused), so none
// waits and nothing grows; the log counts them more sparsely as they grow.
void TestCefEnginePageDialogs::permissionRequestsAreRefused()
{
    QFETCH(QString, kind);
    MessageLog log;
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(web.view);
    web.load(server_.url(QStringLiteral("/permissions.html?kind=") + kind).toString());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(web.title()) >= 400, TestWait::bound(20000));
    QVERIFY(!log.lines(QtWarningMsg).filter(QStringLiteral("refused 1 permission requests")).isEmpty());
}

void TestCefEnginePageDialogs::plantLeftParts()
{
    const QDir parts(CefRuntime::downloadPartFolder());
    QVERIFY(parts.exists());
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    leftParts_ = QStringList{parts.filePath(CefRuntime::downloadPartName(QStringLiteral("report.pdf"), 7)),
                             parts.filePath(CefRuntime::downloadPartName(QStringLiteral(".hidden"), 12))};
    notOurs_ = QStringList{parts.filePath(QStringLiteral("notes.part")), parts.filePath(QStringLiteral("notes.txt")),
                           QDir(downloads).filePath(CefRuntime::downloadPartName(QStringLiteral("film.mp4"), 3))};
    for (const QString& path : leftParts_ + notOurs_) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left");
    }
    // A link of our name leads out of the folder: neither it nor what it leads to goes.
    notOurs_ << parts.filePath(CefRuntime::downloadPartName(QStringLiteral("link"), 5));
    QVERIFY(QFile::link(notOurs_.at(2), notOurs_.last()));
}

// A program killed while it downloaded left its files under its own names in its folder: they go
// when the engine starts again; nothing else there or elsewhere does.
void TestCefEnginePageDialogs::partsLeftByAKillGoAtStart()
{
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(web.view);
    web.load(server_.url(QStringLiteral("/plain.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("plain"), TestWait::bound(10000));
    for (const QString& path : leftParts_)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString& path : notOurs_)
        QVERIFY2(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), qPrintable(path));
}

// Past the bound, a new window with pages from outside shares the oldest's profile (and so its
// render process) rather than making another; each window still loads its page.
void TestCefEnginePageDialogs::outsideWindowsAreBounded()
{
    const int windows = CefRuntime::kMaxOutsideProfiles + 2;
    std::vector<std::unique_ptr<PageView>> open;
    QSet<QWebEngineProfile*> profiles;
    QList<QWebEngineProfile*> byWindow;
    for (int i = 0; i < windows; ++i) {
        open.emplace_back(new PageView(PageView::make(QStringLiteral("in-app browser"))));
        PageView& web = *open.back();
        QVERIFY(web.view);
        QUrl address = server_.url(QStringLiteral("/plain.html"));
        address.setQuery(QStringLiteral("window=%1").arg(i));
        web.load(address.toString());
        QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("plain"), TestWait::bound(10000));
        QWebEnginePage* page = enginePageAt(address);
        QVERIFY(page);
        profiles.insert(page->profile());
        byWindow << page->profile();
    }
    QCOMPARE(profiles.size(), int(CefRuntime::kMaxOutsideProfiles));
    QCOMPARE(byWindow.at(CefRuntime::kMaxOutsideProfiles), byWindow.first());
}

void TestCefEnginePageDialogs::closeRequestEndsTheWindowAndItsDialog_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("kind");
    QTest::newRow("chat, alert") << "chat" << "alert";
    QTest::newRow("in-app browser, alert") << "in-app browser" << "alert";
    QTest::newRow("in-app browser, confirm") << "in-app browser" << "confirm";
}

// With a page's dialog up (a question modal to the window among them), the window manager's
// close request closes the window and its dialog; the page raises no dialog after.
void TestCefEnginePageDialogs::closeRequestEndsTheWindowAndItsDialog()
{
    QFETCH(QString, view);
    QFETCH(QString, kind);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the window manager's close request is an X client message");
    PageView page = PageView::make(view);
    QVERIFY(page.view);
    const QPointer<QWidget> window = page.window;
    bool sent = false;
    bool closed = false;
    DialogRecorder dialogs([&](QDialog* dialog) {
        sent = sendCloseRequest(window);
        closed = QTest::qWaitFor([&]() { return !window || !window->isVisible(); }, TestWait::bound(2000));
        if (!closed && dialog) // the test ends its loop itself, and fails
            dialog->reject();
    });
    page.load(server_.url(QStringLiteral("/dialogs.html?kind=") + kind).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), TestWait::bound(5000));
    QTRY_VERIFY_WITH_TIMEOUT(sent, TestWait::bound(1000));
    QTRY_VERIFY_WITH_TIMEOUT(closed, TestWait::bound(5000));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().modality, kind == QLatin1String("alert") ? Qt::NonModal : Qt::WindowModal);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.first().dialog || !dialogs.shown.first().dialog->isVisible(),
                             TestWait::bound(1000));
}

// A site that used up its dialogs goes on to another site by itself: that site's dialogs count
// afresh, and it gets as few.
void TestCefEnginePageDialogs::dialogStopBelongsToTheSite()
{
    DialogRecorder dialogs;
    PageView page = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(page.view);
    QUrl next = server_.url(QStringLiteral("/dialogs.html?kind=confirm"));
    next.setHost(QStringLiteral("localhost"));
    QUrl first = server_.url(QStringLiteral("/dialogs.html"));
    first.setQuery(QStringLiteral("kind=alert&next=") + QString::fromLatin1(QUrl::toPercentEncoding(next.toString())));
    page.load(first.toString());
    // The second site's calls, long past its own stop.
    QTRY_VERIFY_WITH_TIMEOUT(page.title().startsWith(QLatin1String("confirm ")) && countIn(page.title()) >= CefPageDialogs::kBurst + 10,
                             TestWait::bound(20000));
    QCOMPARE(dialogs.shown.size(), 2 * CefPageDialogs::kBurst);
}

// The program's own pages share one render process, but for the chat view's page, which shares
// its own with no other; a page from the network never runs in either.
void TestCefEnginePageDialogs::pagesFromOutsideRunApart()
{
    // The program's own pages by their render processes.
    const auto ownPids = []() {
        QList<qint64> pids;
        for (QWebEngineView* view : engineViews())
            if (view->page() && view->page()->url().scheme() == QLatin1String("qrc"))
                pids << view->page()->renderProcessPid();
        std::sort(pids.begin(), pids.end());
        return pids;
    };
    PageView chat = PageView::make(QStringLiteral("chat"));
    PageView program = PageView::make(QStringLiteral("program view"));
    PageView otherProgram = PageView::make(QStringLiteral("program view"));
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(chat.view && program.view && otherProgram.view && web.view);
    chat.load(kTickPage);
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) > 0, TestWait::bound(10000));
    QCOMPARE(ownPids().size(), 1);
    const qint64 chatPid = ownPids().first();
    program.load(kTickPage);
    otherProgram.load(kTickPage);
    const QUrl plain = server_.url(QStringLiteral("/plain.html"));
    web.load(plain.toString());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(program.title()) > 0 && countIn(otherProgram.title()) > 0, TestWait::bound(10000));
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("plain"), TestWait::bound(10000));
    QList<qint64> others = ownPids();
    QCOMPARE(others.size(), 3);
    QCOMPARE(others.removeAll(chatPid), 1);
    const qint64 programPid = others.first();
    QVERIFY(chatPid > 0 && programPid > 0);
    QCOMPARE(others.last(), programPid);
    QWebEnginePage* outside = enginePageAt(plain);
    QVERIFY(outside);
    QVERIFY(outside->renderProcessPid() > 0);
    QVERIFY(outside->renderProcessPid() != programPid && outside->renderProcessPid() != chatPid);
}

// Each window with pages from outside has a render process of its own: one web page's script
// that never returns holds no other window's web page.
void TestCefEnginePageDialogs::outsideWindowsRunApart()
{
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    PageView other = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(web.view && other.view);
    const QUrl tick = server_.url(QStringLiteral("/tick.html"));
    other.load(tick.toString());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(other.title()) > 0, TestWait::bound(10000));
    const QList<qint64> before = processMemory();
    const QUrl hang = server_.url(QStringLiteral("/hang.html"));
    web.load(hang.toString());
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("hanging"), TestWait::bound(10000));
    QWebEnginePage* hung = enginePageAt(hang);
    QWebEnginePage* ticking = enginePageAt(tick);
    QVERIFY(hung && ticking);
    QVERIFY(hung->renderProcessPid() > 0 && ticking->renderProcessPid() > 0);
    QVERIFY(hung->renderProcessPid() != ticking->renderProcessPid());
    // For the eye, not a figure the row holds: what the second window's process costs.
    const QList<qint64> after = processMemory();
    qInfo() << "a second window from outside costs" << after.at(0) - before.at(0) << "kB PSS,"
            << after.at(1) - before.at(1) << "kB private dirty, in" << after.at(2) - before.at(2) << "more processes";
    const int from = countIn(other.title());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(other.title()) >= from + 5, TestWait::bound(5000));
}

void TestCefEnginePageDialogs::renderProcessIsEndedOnlyWhenItHangs_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("started"); // the title that tells its script runs; none for a head that never ends
    QTest::addColumn<int>("stopSeconds"); // how long the machine does not let the process run
    QTest::addColumn<bool>("hangs");
    QTest::newRow("web page, endless script") << "in-app browser" << "/hang.html" << "hanging" << 0 << true;
    QTest::newRow("web page, endless script in its head") << "in-app browser" << "/head-hang.html" << "" << 0 << true;
    QTest::newRow("program page beside the chat view, endless script")
        << "program view" << kProgramHangPage << "hanging" << 0 << true;
    QTest::newRow("web page, busy 9 s then at rest") << "in-app browser" << "/busy.html" << "busy" << 0 << false;
    QTest::newRow("web page, not let run for longer than the bound")
        << "in-app browser" << "/tick.html" << "tick" << CefRuntime::kRenderAnswerSeconds + 5 << false;
}

// A page's script that never returns holds no other page: the chat view ticks while it runs; the
// watchdog ends its render process, loading or not, found at any depth below the program (the
// engine's sandbox on or off), and the page shows its failure; its site loads again. A process
// that is merely busy, or that the machine does not let run, is never ended.
void TestCefEnginePageDialogs::renderProcessIsEndedOnlyWhenItHangs()
{
    QFETCH(QString, view);
    QFETCH(QString, page);
    QFETCH(QString, started);
    QFETCH(int, stopSeconds);
    QFETCH(bool, hangs);
    MessageLog log;
    PageView chat = PageView::make(QStringLiteral("chat"));
    PageView other = PageView::make(view);
    QVERIFY(chat.view && other.view);
    chat.load(kTickPage);
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) > 0, TestWait::bound(10000));
    const QUrl address = page.startsWith(QLatin1Char('/')) ? server_.url(page) : QUrl(page);
    other.load(address.toString());
    // Its script has started (a page whose head never returns shows nothing of itself).
    QPointer<QWebEnginePage> engine;
    QTRY_VERIFY_WITH_TIMEOUT((engine = enginePageAt(address)) && engine->renderProcessPid() > 0, TestWait::bound(10000));
    if (!started.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(other.title().startsWith(started), TestWait::bound(10000));
    QElapsedTimer sinceHang;
    sinceHang.start();
    const qint64 pid = engine->renderProcessPid();
    qInfo() << "the page's render process is" << processDepth(pid) << "levels below the test";
    if (stopSeconds > 0) {
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QTest::qWait(stopSeconds * 1000);
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    }
    const int from = countIn(chat.title());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) >= from + 5, TestWait::bound(5000));
    const QString failure = QCoreApplication::translate("QObject", "pageStoppedWorking");
    if (hangs) {
        QTRY_COMPARE_WITH_TIMEOUT(other.title(), failure, TestWait::bound(CefRuntime::kRenderAnswerSeconds * 1000 + 20000));
        qInfo() << "from the hang to its failure page:" << sinceHang.elapsed() << "ms";
        QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("it is ended")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, TestWait::bound(5000));
        // Not loaded again by itself: it would hang again.
        QVERIFY(!log.lines(QtWarningMsg).filter(QStringLiteral("it is ended")).isEmpty());
        if (page.startsWith(QLatin1Char('/'))) {
            other.load(server_.url(QStringLiteral("/plain.html")).toString());
            QTRY_COMPARE_WITH_TIMEOUT(other.title(), QStringLiteral("plain"), TestWait::bound(10000));
        }
    } else {
        // At rest, or let run again: it ticks on in the process it had.
        const int at = countIn(other.title());
        QTRY_VERIFY_WITH_TIMEOUT(countIn(other.title()) >= at + 20, TestWait::bound(CefRuntime::kRenderAnswerSeconds * 1000 + 20000));
        QVERIFY(engine);
        QCOMPARE(engine->renderProcessPid(), pid);
        QVERIFY(log.lines(QtWarningMsg).filter(QStringLiteral("gave no answer")).isEmpty());
    }
    // The chat page was neither ended nor reloaded: its count goes on from where it was.
    QVERIFY(countIn(chat.title()) >= from + 5);
    QVERIFY(chat.title() != failure);
}

void TestCefEnginePageDialogs::dialogUpHoldsNoOtherPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer"); // what the page's call returns while the dialog is up; none: it waits
    QTest::newRow("alert") << "alert" << "undefined";
    QTest::newRow("confirm") << "confirm" << "";
    QTest::newRow("prompt") << "prompt" << "";
    QTest::newRow("download's save place") << "download" << "";
}

// With a page's dialog up and no press on it, the chat page ticks, another window loads, and
// the page's own calls have their answers, or a question's call waits in the page's own render
// process; closing its window ends the dialog cleanly, and another page's question is asked.
void TestCefEnginePageDialogs::dialogUpHoldsNoOtherPage()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    const bool question = kind == QLatin1String("confirm") || kind == QLatin1String("prompt");
    DialogRecorder dialogs([](QDialog*) {});
    PageView chat = PageView::make(QStringLiteral("chat"));
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    PageView other = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(chat.view && web.view && other.view);
    chat.load(kTickPage);
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) > 0, TestWait::bound(10000));
    if (kind == QLatin1String("download")) {
        const QUrl address = server_.url(QStringLiteral("/downloads.html"));
        web.load(address.toString());
        QTRY_VERIFY_WITH_TIMEOUT(web.title().startsWith(QLatin1String("downloads")), TestWait::bound(5000));
        pressIn(address);
        if (QTest::currentTestFailed())
            return;
    } else {
        web.load(server_.url(QStringLiteral("/dialogs.html?kind=") + kind).toString());
    }
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, TestWait::bound(10000));
    const QPointer<QDialog> up = dialogs.shown.first().dialog;
    QCOMPARE(dialogs.shown.first().parentWindow.data(), web.window.data());
    QCOMPARE(dialogs.shown.first().modality, kind == QLatin1String("alert") ? Qt::NonModal : Qt::WindowModal);
    // The page's own calls return, with their answer, while the dialog is up.
    if (!answer.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(countIn(web.title()) >= CefPageDialogs::kBurst + 10, TestWait::bound(10000));
        QCOMPARE(web.title().section(QLatin1Char(' '), 2), answer);
    }
    const int from = countIn(chat.title());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) >= from + 5, TestWait::bound(5000));
    other.load(server_.url(QStringLiteral("/plain.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(other.title(), QStringLiteral("plain"), TestWait::bound(10000));
    QVERIFY(up && up->isVisible());
    QCOMPARE(dialogs.shown.size(), 1);
    if (question)
        QCOMPARE(web.title(), QStringLiteral("ready")); // its first call still waits for the user
    delete web.window.data();
    QTRY_VERIFY_WITH_TIMEOUT(!up || !up->isVisible(), TestWait::bound(5000));
    if (!question)
        return;
    other.load(server_.url(QStringLiteral("/dialogs.html?kind=") + kind).toString());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 2, TestWait::bound(10000));
    QCOMPARE(dialogs.shown.last().modality, Qt::WindowModal);
    QCOMPARE(dialogs.shown.last().parentWindow.data(), other.window.data());
    const int at = countIn(chat.title());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) >= at + 5, TestWait::bound(5000));
}

// An in-app browser whose page raises an alert while it loads (its loading page in front): no
// dialog outlives the window, and none has another parent.
void TestCefEnginePageDialogs::dialogWhileLoadingGoesWithItsWindow()
{
    DialogRecorder dialogs([](QDialog*) {});
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(web.view);
    web.load(server_.url(QStringLiteral("/alert-while-loading.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("loaded"), TestWait::bound(10000));
    for (const DialogRecorder::Shown& shown : dialogs.shown)
        QCOMPARE(shown.parentWindow.data(), web.window.data());
    delete web.window.data();
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.visible() == 0, TestWait::bound(5000));
}

void TestCefEnginePageDialogs::questionsAreAskedWhileTheChatTicks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer"); // "yes", "no", the text typed, or none: cancelled
    QTest::addColumn<QString>("returned");
    QTest::addColumn<int>("holdSeconds"); // how long the question stays up before the answer
    QTest::newRow("confirm answered yes, past the watchdog's bound")
        << "confirm" << "yes" << "true" << CefRuntime::kRenderAnswerSeconds + 3;
    QTest::newRow("confirm answered no") << "confirm" << "no" << "false" << 0;
    QTest::newRow("prompt answered with a text") << "prompt" << "typed text" << "typed text" << 0;
    QTest::newRow("prompt cancelled") << "prompt" << "" << "null" << 0;
}

// A web page's confirm or prompt is asked on its window, modal to that window alone, and the
// user's answer, either way, is what the page's call returns. Meanwhile the page waits in its
// own render process and the chat view ticks; the watchdog, which counts the processor time a
// process used, never ends the one that waits for the user.
void TestCefEnginePageDialogs::questionsAreAskedWhileTheChatTicks()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QString, returned);
    QFETCH(int, holdSeconds);
    MessageLog log;
    DialogRecorder dialogs([](QDialog*) {});
    PageView chat = PageView::make(QStringLiteral("chat"));
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(chat.view && web.view);
    chat.load(kTickPage);
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) > 0, TestWait::bound(10000));
    const QUrl address = server_.url(QStringLiteral("/plain.html"));
    web.load(address.toString());
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("plain"), TestWait::bound(10000));
    askIn(address, kind);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, TestWait::bound(10000));
    const DialogRecorder::Shown shown = dialogs.shown.first();
    QCOMPARE(shown.modality, Qt::WindowModal);
    QCOMPARE(shown.parentWindow.data(), web.window.data());
    const qint64 pid = enginePageAt(address)->renderProcessPid();
    const int from = countIn(chat.title());
    QTRY_VERIFY_WITH_TIMEOUT(countIn(chat.title()) >= from + 5, TestWait::bound(5000));
    if (holdSeconds > 0)
        QTest::qWait(holdSeconds * 1000);
    QCOMPARE(web.title(), QStringLiteral("plain")); // the call waits for the user
    QVERIFY(shown.dialog && shown.dialog->isVisible());
    if (auto* box = qobject_cast<QMessageBox*>(shown.dialog.data())) {
        QCOMPARE(kind, QStringLiteral("confirm"));
        QVERIFY(box->text().contains(QStringLiteral("Delete these 3 items?")));
        box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
    } else if (auto* input = qobject_cast<QInputDialog*>(shown.dialog.data())) {
        QCOMPARE(kind, QStringLiteral("prompt"));
        QVERIFY(input->labelText().contains(QStringLiteral("Delete these 3 items?")));
        QCOMPARE(input->textValue(), QStringLiteral("proposed"));
        if (answer.isEmpty()) {
            input->reject();
        } else {
            input->setTextValue(answer);
            input->accept();
        }
    } else {
        QFAIL("the page's question is not a question's dialog");
    }
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), kind + QStringLiteral(" 1 ") + returned, TestWait::bound(5000));
    QCOMPARE(enginePageAt(address)->renderProcessPid(), pid);
    QVERIFY(log.lines(QtWarningMsg).filter(QStringLiteral("gave no answer")).isEmpty());
    QCOMPARE(dialogs.shown.size(), 1);
}

// Two in-app browsers, each on a plain page of its own address; the first page's confirm is up,
// unanswered.
void TestCefEnginePageDialogs::askInFirstOfTwo(TwoPages& pages)
{
    QVERIFY(pages.first.view && pages.second.view);
    pages.firstAddress = server_.url(QStringLiteral("/plain.html?first"));
    pages.secondAddress = server_.url(QStringLiteral("/plain.html?second"));
    pages.first.load(pages.firstAddress.toString());
    pages.second.load(pages.secondAddress.toString());
    QTRY_VERIFY_WITH_TIMEOUT(pages.first.title() == QLatin1String("plain") && pages.second.title() == QLatin1String("plain"),
                             TestWait::bound(10000));
    askIn(pages.firstAddress, QStringLiteral("confirm"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(pages.dialogs.shown.size(), 1, TestWait::bound(10000));
    pages.question = pages.dialogs.shown.first().dialog;
    QCOMPARE(pages.dialogs.shown.first().modality, Qt::WindowModal);
}

// While one page's question waits for the user, another window's page is not asked: its
// question is answered no at once and shown as a notice that says why. The first is still asked.
void TestCefEnginePageDialogs::secondQuestionWhileOneIsUpGetsTheNotice()
{
    TwoPages pages;
    askInFirstOfTwo(pages);
    if (QTest::currentTestFailed())
        return;
    askIn(pages.secondAddress, QStringLiteral("confirm"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(pages.second.title(), QStringLiteral("confirm 1 false"), TestWait::bound(10000));
    QTRY_COMPARE_WITH_TIMEOUT(pages.dialogs.shown.size(), 2, TestWait::bound(5000));
    const DialogRecorder::Shown notice = pages.dialogs.shown.last();
    QCOMPARE(notice.modality, Qt::NonModal);
    QCOMPARE(notice.parentWindow.data(), pages.second.window.data());
    auto* box = qobject_cast<QMessageBox*>(notice.dialog.data());
    QVERIFY(box && box->text().contains(QCoreApplication::translate("QObject", "pageQuestionWhileAnother")));
    QVERIFY(pages.question && pages.question->isVisible());
    QCOMPARE(pages.first.title(), QStringLiteral("plain"));
    static_cast<QMessageBox*>(pages.question.data())->button(QMessageBox::Yes)->click();
    QTRY_COMPARE_WITH_TIMEOUT(pages.first.title(), QStringLiteral("confirm 1 true"), TestWait::bound(5000));
}

// The render process that waits for the answer ends (killed from outside): its question goes
// with it, and the next page's question is asked.
void TestCefEnginePageDialogs::questionGoesWithTheProcessThatAsked()
{
    TwoPages pages;
    askInFirstOfTwo(pages);
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = enginePageAt(pages.firstAddress)->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!pages.question || !pages.question->isVisible(), TestWait::bound(10000));
    askIn(pages.secondAddress, QStringLiteral("confirm"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(pages.dialogs.shown.size(), 2, TestWait::bound(10000));
    QCOMPARE(pages.dialogs.shown.last().modality, Qt::WindowModal);
    QCOMPARE(pages.dialogs.shown.last().parentWindow.data(), pages.second.window.data());
}

void TestCefEnginePageDialogs::framesAskAsTheirSandboxLets_data()
{
    QTest::addColumn<QString>("sandbox"); // none: the frame has none
    QTest::addColumn<bool>("patched");    // the frame's scripts rewrite the string builtins first
    QTest::addColumn<QString>("returned");
    QTest::addColumn<int>("modality"); // of its one dialog; -1: none at all
    QTest::newRow("frame of the page's site") << "" << false << "true" << int(Qt::WindowModal);
    QTest::newRow("sandbox that lets it show dialogs")
        << "allow-scripts allow-same-origin allow-modals" << false << "true" << int(Qt::WindowModal);
    QTest::newRow("sandbox that lets it, in capitals between tabs")
        << "allow-scripts\tallow-same-origin\tALLOW-MODALS" << false << "true" << int(Qt::WindowModal);
    QTest::newRow("sandbox without dialogs") << "allow-scripts allow-same-origin" << false << "false" << -1;
    QTest::newRow("sandbox without dialogs, its frame rewriting builtins")
        << "allow-scripts allow-same-origin" << true << "false" << -1;
    // An origin of its own: whether it may ask is the engine's to tell, and the engine's own call
    // gives the notice.
    QTest::newRow("sandbox of an opaque origin") << "allow-scripts allow-modals" << false << "false" << int(Qt::NonModal);
}

// A frame's confirm is asked only where the engine would let the frame show a dialog at all: a
// sandbox without modals refuses it, as the engine's own dialog call does.
void TestCefEnginePageDialogs::framesAskAsTheirSandboxLets()
{
    QFETCH(QString, sandbox);
    QFETCH(bool, patched);
    QFETCH(QString, returned);
    QFETCH(int, modality);
    DialogRecorder dialogs;
    PageView web = PageView::make(QStringLiteral("in-app browser"));
    QVERIFY(web.view);
    QUrl address = server_.url(QStringLiteral("/framed-ask.html"));
    QStringList query;
    if (!sandbox.isEmpty())
        query << QStringLiteral("sandbox=") + QString::fromLatin1(QUrl::toPercentEncoding(sandbox));
    if (patched)
        query << QStringLiteral("patch=1");
    address.setQuery(query.join(QLatin1Char('&')));
    web.load(address.toString());
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("framed ready"), TestWait::bound(10000));
    runWhenShown(address, QStringLiteral("frames[0].postMessage('ask', '*');"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(web.title(), QStringLiteral("framed ") + returned, TestWait::bound(10000));
    QCOMPARE(dialogs.shown.size(), modality < 0 ? 0 : 1);
    if (modality >= 0) {
        QCOMPARE(int(dialogs.shown.first().modality), modality);
        QCOMPARE(dialogs.shown.first().parentWindow.data(), web.window.data());
    }
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEnginePageDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginepagedialogs.moc"
