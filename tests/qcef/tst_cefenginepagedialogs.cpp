#include "EngineViews.h"
#include "LoopbackServer.h"
#include "MessageLog.h"
#include "TempHome.h"
#include "TestWait.h"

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
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TEST_HAS_XCB 1
#endif

#include <cstdlib>
#include <memory>

namespace {

// Asks for a dialog of ?kind= every 100 ms, whatever became of the last; the title tells how
// many calls returned and what the last returned.
const char kDialogPage[] =
    "<!DOCTYPE html><html><head><title>ready</title></head><body><script>"
    "var kind = new URLSearchParams(location.search).get('kind'); var n = 0;"
    "setInterval(function () { var r = window[kind]('page ' + n); ++n;"
    " document.title = kind + ' ' + n + ' ' + String(r); }, 100);"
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
        if (which == QLatin1String("chat")) {
            auto* chat = new QCefChatView;
            chat->resize(480, 360);
            made.window = chat;
            made.view = chat;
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
    void closeRequestEndsTheWindowAndItsDialog_data();
    void closeRequestEndsTheWindowAndItsDialog();

private:
    TempHome home_;
    CUserConfigCache user_;
    CGlobalData context_;
    LoopbackServer server_;
};

void TestCefEnginePageDialogs::initTestCase()
{
    // The user's presses, and the page's next dialog, reach the program late on a starved machine.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000));
    CefPageDialogs::setBurstGapForTesting(TestWait::bound(2000));
    QCefQuery::registerType();
    QVERIFY(home_.isValid());
    user_.m_strUserDataDir = home_.filePath(QStringLiteral("u1"));
    context_.setUserConfigCache(&user_);
    CommonFun::setGlobalData(&context_);
    server_.route("GET", "^/dialogs.html$", LoopbackServer::answer(200, kDialogPage, {}, "text/html"));
    server_.route("GET", "^/downloads.html$", LoopbackServer::answer(200, kDownloadPage, {}, "text/html"));
    server_.route("GET", "^/file$",
                  LoopbackServer::answer(200, "x", {{"Content-Disposition", "attachment; filename=\".bashrc\""}},
                                         "application/octet-stream"));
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
    for (const char* view : {"chat", "in-app browser"}) {
        QTest::addRow("%s, alert", view) << view << "alert" << "undefined";
        QTest::addRow("%s, confirm", view) << view << "confirm" << "false";
        QTest::addRow("%s, prompt", view) << view << "prompt" << "null";
    }
}

// setInterval(alert, 100): the page raises a few dialogs, one at a time, each modal to the
// view's own window; then none, and its calls return at once with the refused answer.
void TestCefEnginePageDialogs::pageDialogsAreFewAndModalToTheirWindow()
{
    QFETCH(QString, view);
    QFETCH(QString, kind);
    QFETCH(QString, refused);
    DialogRecorder dialogs;
    PageView page = PageView::make(view);
    QVERIFY(page.view);
    page.load(server_.url(QStringLiteral("/dialogs.html?kind=") + kind).toString());
    // Many calls past the stop, each refused.
    QTRY_VERIFY_WITH_TIMEOUT(countIn(page.title()) >= CefPageDialogs::kBurst + 30, TestWait::bound(10000));
    QCOMPARE(page.title().section(QLatin1Char(' '), 2), refused);
    QCOMPARE(dialogs.shown.size(), CefPageDialogs::kBurst);
    QCOMPARE(dialogs.mostAtOnce, 1);
    for (const DialogRecorder::Shown& shown : dialogs.shown) {
        QCOMPARE(shown.modality, Qt::WindowModal);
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

void TestCefEnginePageDialogs::closeRequestEndsTheWindowAndItsDialog_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("chat") << "chat";
    QTest::newRow("in-app browser") << "in-app browser";
}

// With a page's dialog up, the window manager's close request closes the window and its
// dialog; the page raises no dialog after.
void TestCefEnginePageDialogs::closeRequestEndsTheWindowAndItsDialog()
{
    QFETCH(QString, view);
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
    page.load(server_.url(QStringLiteral("/dialogs.html?kind=alert")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), TestWait::bound(5000));
    QTRY_VERIFY_WITH_TIMEOUT(sent, TestWait::bound(1000));
    QTRY_VERIFY_WITH_TIMEOUT(closed, TestWait::bound(5000));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().modality, Qt::WindowModal);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.first().dialog || !dialogs.shown.first().dialog->isVisible(),
                             TestWait::bound(1000));
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEnginePageDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginepagedialogs.moc"
