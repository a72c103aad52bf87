/*
 * Tests the favorites chat-record dialog on scripted browsers, which let a test read back the
 * scripts the dialog ran in its page. A typical test opens the dialog through ChatPageBench,
 * drives it by calling its methods or emitting its web view's signals, then compares scripts,
 * plugin events, HTTP requests, opened addresses or the clipboard. initTestCase() builds the
 * shared doubles once; init() resets answers, recorded events, skin, connection and feature
 * switches before each data row. Other global state a test changes, such as the emoticon map, is
 * put back by that test.
 */
#include "../http/ServiceDouble.h"
#include "ChatPageBench.h"
#include "ConvertFixture.h"
#include "FavoriteBench.h"
#include "MessageLog.h"
#include "TestWait.h"

#include "appcore/MainEventProcess.h"
#include "browser/CefLocalPages.h"
#include "appcore/MainSignalSender.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBFavoriteFileLocalInfo.h"
#include "db/DBInstall.h"
#include "constants/OutsideBounds.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoritePessamr.h"
#include "http/ViewDownloads.h"
#include "qcef/QCefQuery.h"
#include "records/FavoriteData.h"
#include "records/MessageData.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>

namespace {

// Path on the service double that picture downloads ask for. init() makes it redirect to
// m_storage, serviceMixHostile() makes it hold its requests, and tests count the requests that
// reached it.
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");

// Records what the desktop would open, per scheme.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // In the order they were opened. init() empties the list, so a test can compare it whole,
    // which also catches an address opened twice.
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this method by its name, the "open" given to setUrlHandler() in
    // initTestCase(), so it has to stay a slot and be renamed in both places together.
    void open(const QUrl& url) { urls << url; }
};

// Creates the missing parent folders first and replaces a file that is already there. The result
// is false when the file can't be opened or only part of the bytes was taken, so callers wrap it
// in QVERIFY and stop before testing against a half-made fixture.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened gives a marker text, not an empty array, so a comparison tells a
// lost file from one that was emptied.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Closes modal boxes as they appear; counts them.
class ModalCloser : public QObject
{
public:
    // Raised once for each modal widget the timer found and asked to close. Tests read it straight
    // after the call that may have shown a box.
    int closed = 0;
    ModalCloser()
    {
        // A box run with its own event loop keeps the calling test inside that call, and this
        // timer still fires there and closes it. The closer therefore has to exist before the step
        // that may show a box. Connecting to a lambda needs no slot, which is why this class does
        // without Q_OBJECT.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                ++closed;
            }
        });
        // Every 20 ms the topmost modal widget is looked for; boxes stacked on each other are
        // closed one per tick.
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Closes the notices shown and tells how many there were.
int closeNotices()
{
    // Only visible dialogs count, so one that was closed earlier but still exists isn't taken for
    // a new notice. Closing them here also keeps them out of the next row's count.
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BaseDialogEx*>(widget) && widget->isVisible()) {
            ++shown;
            widget->close();
        }
    }
    return shown;
}

// The size is a text, as the message record keeps it. Its 2048 is the same total that fileCard()
// reports with its download progress.
MessageData fileMessage(const QString& fileId, const QString& name = QStringLiteral("report.pdf"))
{
    MessageData message;
    message.fileId = fileId;
    message.fileName = name;
    message.fileSizeText = QStringLiteral("2048");
    message.fromJid = QStringLiteral("bob");
    return message;
}

} // namespace

// The saved chat-record page on the scripted browser: what it puts into the page, and the
// desktop side of the page's menu, file buttons and links.
class TestFavoriteChatMsg : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Stands behind the redirect of the download path: the service double answers with a Location
    // on this server, and the picture bytes come from here.
    LoopbackServer m_storage{LoopbackServer::Http};
    // Built in initTestCase(), since it needs the context of m_double, and released in
    // cleanupTestCase() before m_double stops.
    std::unique_ptr<ConvertFixture> m_fx;
    FavoriteBench m_bench;
    // Target of the desktop's URL handlers for the whole run. The handlers are registered and
    // removed in initTestCase() and cleanupTestCase(), so this object outlives their use.
    OpenedUrls m_opened;
    // The answer the plugin double gives when asked about a file name: true means the name is
    // taken. The handler reads it at each question, so a test can set it after the bench has been
    // loaded.
    bool m_alwaysTaken = false;

    QString folder(const QString& name) const { return m_fx->settings.m_strUserDataDir + QLatin1Char('/') + name; }

    // Events one plugin got with this code since FavoriteBench::clear(), which init() calls. An
    // empty list therefore proves that nothing was sent in the current row.
    static QList<ReceivedEvent> sent(const char* plugin, int code) { return FavoriteBench::received(plugin, code); }

    // Reads the first count strings of an event's payload, in the order they were streamed. The
    // payload has to begin with that many QStrings. Asking for more than it holds yields empty
    // texts at the end and no error, so compare the values and not just the list's size.
    static QStringList payloadTexts(const ReceivedEvent& event, int count)
    {
        QDataStream in(event.payload);
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            QString text;
            in >> text;
            texts << text;
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        // The backend is chosen before any dialog is made, because the tests below drive loads and
        // read scripts through the scripted browsers only.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        DBInstall();
        // Any path gets an answer, and the body names the path asked for, so no test has to
        // prepare its pictures on the storage server one by one.
        m_storage.setFallback([](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = "picture " + request.path;
        });
        QVERIFY(m_double.start({QStringLiteral("LIVE_GET_LINKINFO")}));
        QVERIFY(m_storage.start());
        QVERIFY(ServiceDouble::extendOverrides(QByteArray(),
                                               "[endpoints]\nliveJoinUrl=https://live.example.com/join/\n"));
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        m_fx->settings.m_bAirBubbleMode = true;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("me"), m_fx->home.filePath(QStringLiteral("files")), true));
        // Captures this and not the value of m_alwaysTaken, so that a row's setting takes effect
        // although the handler is installed only once.
        m_bench.answers.handlers.insert(MainEventProcess::EVT_FILE_OPERATION, [this](BaseEvent*) {
            return answerOf(m_alwaysTaken);
        });
        QVERIFY(m_bench.load());
        // Without these handlers a link or file button under test would start real programs on the
        // machine. The file scheme is included because opening a downloaded file goes through the
        // desktop services as well.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_opened, "open");
        FavoriteChatMsgDialog::setLoadTimeLimit(kPageLoadLimitMs);
    }

    void cleanupTestCase()
    {
        // The handlers point at m_opened, so they are taken off before this test object goes away.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        closeAllDatabases();
        // The fixture was given a pointer to the context of m_double, so it goes first and the
        // double is stopped after it.
        m_fx.reset();
        m_double.stop();
        CefScriptedDriver::stop();
    }

    // Runs before every data row, not just before every test function. Skin, connection and
    // feature switches are set each time, since rows change them and may leave a test early by a
    // failed check or a return.
    void init()
    {
        m_double.reset();
        // A download takes two steps here: the service answers 302 and the picture itself comes
        // from the storage server. A test that needs other behaviour replaces this answer after
        // init() has run.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        FavoriteBench::clear();
        m_opened.urls.clear();
        m_alwaysTaken = false;
        m_fx->setSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#1E90FF"));
        CommonFun::setConnected(true);
        // Joining broadcasts is on by default; liveLinkThroughService() empties the map to switch
        // it off.
        m_double.context().setFeatureSwitchMap({{QStringLiteral("DIRECT_BROADCAST_JOIN"), QStringLiteral("1")}});
    }

    // Lets the service double give its verdict after each row, so a problem it noticed is charged
    // to the row that caused it and not to a later one.
    void cleanup() { QVERIFY(m_double.finish()); }

    // ---- page load ----

    void pageLoad_data()
    {
        // Each entry is the result of one load in turn. The dialog makes one first try and up to
        // three retries, each in a new browser, so a list of four failures is the longest that can
        // be used up and browsers never exceeds 4.
        QTest::addColumn<QList<bool>>("loads");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("browsers");
        QTest::addColumn<QString>("answeredAs"); // "", or "engine": the engine's form of a trusted local page
        QTest::newRow("first load") << QList<bool>{true} << true << 1 << "";
        QTest::newRow("three retries, then loaded") << QList<bool>{false, false, false, true} << true << 4 << "";
        QTest::newRow("no fourth retry") << QList<bool>{false, false, false, false} << false << 4 << "";
        // The page asked for is answered under the scheme and host of CefLocalPages. The dialog
        // has to accept that address as its own page, or the load would count as a stranger's and
        // the waiting scripts would stay unsent.
        QTest::newRow("loaded at the engine's address") << QList<bool>{true} << true << 1 << "engine";
    }

    // The dialog comes back before its page has loaded; what is shown meanwhile reaches the
    // page that loads, once, in order, after the bubble setting, and a page that never loads
    // gets none of it. Later calls go straight to the page.
    void pageLoad()
    {
        QFETCH(QList<bool>, loads);
        QFETCH(bool, loaded);
        QFETCH(int, browsers);
        QFETCH(QString, answeredAs);
        ChatPageBench page;
        if (answeredAs == QLatin1String("engine"))
            page.answerAs = [](const QUrl& asked) {
                QUrl engine(asked);
                engine.setScheme(QLatin1String(CefLocalPages::kScheme));
                engine.setHost(QLatin1String(CefLocalPages::kHost));
                return engine;
            };
        int seen = 0;
        // Starts as true, so the check below fails as well if the callback never ran.
        bool loadedAtOnce = true;
        // The callback gets the dialog before its page has loaded. The calls made in it have to be
        // kept by the dialog and are the ones looked for in the scripts afterwards.
        auto dialog = page.open(loads, &seen, [&](FavoriteChatMsgDialog& opened) {
            loadedAtOnce = opened.isPageLoaded();
            opened.clearWeb();
            opened.ReplacePic(QStringLiteral("a.png"), QStringLiteral("F1"), false);
            opened.ReplacePic(QStringLiteral("b.png"), QStringLiteral("F2"), false);
            opened.changeSkin();
        });
        QVERIFY(!loadedAtOnce);
        QCOMPARE(dialog->isPageLoaded(), loaded);
        QCOMPARE(seen, browsers);
        const QStringList early{QStringLiteral("clearWeb()"), QStringLiteral("downPicFailed(\"a.png\",\"F1\")"),
                                QStringLiteral("downPicFailed(\"b.png\",\"F2\")")};
        // Taken from all browsers of this dialog, not just the last. After three failed tries and
        // a good one, a script that had also been sent to a failed page would show up here as a
        // surplus entry.
        const QStringList scripts = page.scriptsOfAll();
        if (loaded) {
            // Five scripts in all: the bubble setting, the three page calls in the order they were
            // made, then the skin. The skin script is compared by its start only, as its arguments
            // depend on colour and install paths.
            QCOMPARE(scripts.mid(0, 4), QStringList{QStringLiteral("setBubbleEnabled(true);")} + early);
            QCOMPARE(scripts.size(), 5);
            QVERIFY2(scripts.at(4).startsWith(QStringLiteral("changSkin(\"")), qPrintable(scripts.at(4)));
        } else {
            // A dialog that used up its tries has dropped the waiting calls, and not even the
            // bubble setting reaches a page.
            QCOMPARE(scripts, QStringList());
        }
        const QString later = QStringLiteral("downPicFailed(\"c.png\",\"F3\")");
        // Made after loading ended, well or badly. In both cases the call has to arrive exactly
        // once in the current browser, which shows that nothing is queued any more.
        dialog->ReplacePic(QStringLiteral("c.png"), QStringLiteral("F3"), false);
        QCOMPARE(page.scripts().count(later), 1);
        // However many loads there were, a link reaches the dialog once.
        emit ChatPageBench::view(*dialog)->linkClicked(QUrl(QStringLiteral("web://urllink//www.example.com/a")));
        QCOMPARE(m_opened.urls, QList<QUrl>({QUrl(QStringLiteral("http://www.example.com/a"))}));
    }

    // The tries of a page, event by event: "t" a failed try (the answer is recorded), "l" a good
    // load of the page, "r" the end of a page's render process.
    void pageRetries_data()
    {
        // Feeds the retry counter alone, without a dialog or browser, so long sequences can be
        // checked. The answers hold one digit per "t", 1 for a granted try and 0 for a refused
        // one; "l" and "r" leave no digit.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("answers");
        QTest::newRow("three failures in a row, no fourth") << "tttt" << "1110";
        QTest::newRow("left six times, loaded between") << "tltltltltltl" << "111111";
        // The first two tries are forgiven by the load, so three more are granted and the fourth
        // after it is refused: 11, then 1110.
        QTest::newRow("a good load forgives what came before") << "ttltttt" << "111110";
        // A load that follows a render end does not clear the count. Otherwise a page that kills
        // its renderer each time it has loaded would be reloaded without end. Three tries are
        // granted across the loads and the fourth is refused.
        QTest::newRow("renderer dies after each load") << "rtlrtlrtlrt" << "1110";
        // The load after the render end keeps its one try counted, but each later departure is
        // made good by the load that follows, so departures can go on without using up the rest.
        QTest::newRow("a good load after a render end forgives later departures")
            << "rtltltltl" << "1111";
        // Tries one, three and four follow a render end and stay counted. Try two is a departure
        // followed by a good load and uses nothing up, so it takes until the fifth try, again
        // after a render end, for the answer to be 0.
        QTest::newRow("render ends and departures share the three") << "rtltlrtlrtlrt" << "11110";
    }

    void pageRetries()
    {
        QFETCH(QString, events);
        QFETCH(QString, answers);
        FavoritePageRetries tries;
        QString answered;
        for (const QChar event : events) {
            if (event == QLatin1Char('t'))
                answered += tries.allow() ? QLatin1Char('1') : QLatin1Char('0');
            else if (event == QLatin1Char('l'))
                tries.loaded();
            else
                tries.renderEnded();
        }
        // Compared as one string, so a failure shows at which try the counter went wrong.
        QCOMPARE(answered, answers);
    }

    // Leaving the page (a link followed in it) is not a failed load: however often it is left,
    // the page comes back with what it showed, and failed tries still count in a row.
    void pageComesBackAfterEveryNavigation()
    {
        ChatPageBench page;
        // These calls have already reached the first page when it is left. The dialog has to
        // remember them as the page's content and run them again in every page that replaces it.
        auto dialog = page.open({true}, nullptr, [](FavoriteChatMsgDialog& opened) {
            opened.clearWeb();
            opened.ReplacePic(QStringLiteral("a.png"), QStringLiteral("F1"), false);
        });
        QVERIFY(dialog->isPageLoaded());
        const QString shown = QStringLiteral("downPicFailed(\"a.png\",\"F1\")");
        // Six departures with one failed try each make six failures in total, twice what is
        // allowed in a row. Only a count that a good load clears survives this loop.
        for (int away = 1; away <= 6; ++away) {
            // Each time, one failed try of the page before it loads.
            QCOMPARE(page.leavePage({false, true}), 2);
            QVERIFY2(dialog->isPageLoaded(), qPrintable(QStringLiteral("left %1 times").arg(away)));
            // Exactly one: none would mean an empty page after coming back, two would mean the
            // content was replayed on top of itself.
            QCOMPARE(page.scripts().count(shown), 1);
        }
        // Three failures in a row still end the tries.
        QCOMPARE(page.leavePage({false, false, false}), 3);
        QVERIFY(!dialog->isPageLoaded());
    }

    // The page's browser is made by the first call for the page or the first show, not by the
    // dialog's construction nor by a skin change, which waits and reaches the page once loaded.
    void browserOnDemand_data()
    {
        // "first" names the call made before the show, and madeBeforeShow tells how many browsers
        // that call alone may create. The scripts are those of the page once it is loaded, with
        // the skin script cut down to its name.
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("madeBeforeShow");
        QTest::addColumn<QStringList>("scripts");
        const QString bubbles = QStringLiteral("setBubbleEnabled(true);");
        QTest::newRow("nothing before the show") << "" << 0 << QStringList{bubbles};
        QTest::newRow("skin change") << "skin" << 0 << QStringList{bubbles, QStringLiteral("changSkin")};
        QTest::newRow("page call") << "call" << 1 << QStringList{bubbles, QStringLiteral("clearWeb()")};
    }

    void browserOnDemand()
    {
        QFETCH(QString, first);
        QFETCH(int, madeBeforeShow);
        QFETCH(QStringList, scripts);
        ChatPageBench page;
        const QSet<int> before = ChatPageBench::browserIds();
        // A value no count can have, so the test fails if the callback isn't run.
        int made = -1;
        int seen = 0;
        auto dialog = page.open({true}, &seen, [&](FavoriteChatMsgDialog& opened) {
            if (first == QLatin1String("skin"))
                opened.changeSkin();
            else if (first == QLatin1String("call"))
                opened.clearWeb();
            // Browser creation may need turns of the event loop. Counting without settling first
            // could report 0 for a browser that was merely late.
            ChatPageBench::settle();
            made = (ChatPageBench::browserIds() - before).size();
        });
        QCOMPARE(made, madeBeforeShow);
        // Showing the dialog after a page call must use the browser that call made, not create a
        // second one.
        QCOMPARE(seen, 1);
        QVERIFY(dialog->isPageLoaded());
        QStringList ran = page.scriptsOfAll();
        // The skin script carries a colour and a file path, so only its function name is kept; the
        // other scripts are compared whole.
        for (QString& script : ran)
            script = script.section(QLatin1Char('('), 0, 0) == QLatin1String("changSkin") ? QStringLiteral("changSkin")
                                                                                          : script;
        QCOMPARE(ran, scripts);
    }

    // A page that never reports: the dialog gives up after the limit and its retries, drops
    // what waited for the page and keeps nothing waiting after that.
    void pageNeverReports()
    {
        // Short, so that the first try and its three retries run out in about 1.2 seconds. The
        // limit belongs to the class and not to one dialog, which is why it is put back below for
        // the tests that follow.
        FavoriteChatMsgDialog::setLoadTimeLimit(300);
        const QSet<int> before = ChatPageBench::browserIds();
        QElapsedTimer clock;
        clock.start();
        ChatPageBench page;
        auto dialog = page.open({}, nullptr, [](FavoriteChatMsgDialog& opened) { opened.clearWeb(); });
        FavoriteChatMsgDialog::setLoadTimeLimit(kPageLoadLimitMs);
        // Looks at every browser made since the test began, since each retry has one of its own.
        // Turns of the event loop are run first, so that work still pending is included.
        auto scriptsOfNew = [&] {
            ChatPageBench::settle();
            QStringList found;
            for (int id : ChatPageBench::browserIds() - before)
                found << ChatPageBench::scriptsOf(id);
            return found;
        };
        // Calls wait while the page may still load, and are dropped with it.
        const QString probe = QStringLiteral("downPicFailed(\"p.png\",\"P\")");
        // Each poll makes a call for the page and then looks for scripts, joined by the comma
        // operator. While the dialog still hopes for the page the call only waits, so the first
        // script seen marks the moment it gave up.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog->ReplacePic(QStringLiteral("p.png"), QStringLiteral("P"), false), !scriptsOfNew().isEmpty()),
            TestWait::bound(4 * 300));
        // The limit is a coarse timer, which may fire up to 5% early.
        QVERIFY(clock.elapsed() >= 4 * 300 * 95 / 100);
        QVERIFY(!dialog->isPageLoaded());
        // Only calls made after it gave up reach the browser (which may still hold some back).
        const QStringList after = scriptsOfNew();
        // Every script found has to be a probe. The clearWeb() made at the start, or the bubble
        // setting, would make the list longer than the number of probes.
        QCOMPARE(after.count(probe), after.size());
    }

    // Closed while its page loads, with calls waiting: the late load reaches nothing.
    void closedWhileLoading()
    {
        const QSet<int> before = ChatPageBench::browserIds();
        // Made directly and not through the bench, so that the test decides when the dialog dies.
        // It is never shown; the page calls alone bring its browser into being.
        auto dialog = std::make_unique<FavoriteChatMsgDialog>();
        dialog->clearWeb();
        dialog->ReplacePic(QStringLiteral("a.png"), QStringLiteral("F1"), false);
        ChatPageBench::settle();
        const QSet<int> fresh = ChatPageBench::browserIds() - before;
        QCOMPARE(fresh.size(), 1);
        // The id is kept, as it still finds the recorded scripts after the dialog is gone.
        const int id = *fresh.cbegin();
        dialog.reset();
        // The browser may have been closed together with the dialog, and then there is nothing
        // left to load. If it is still open, its load is reported as good, which is the moment the
        // waiting calls would have been sent.
        for (CefBrowserImpl* browser : CefRuntime::browsers())
            if (browser->GetIdentifier() == id && !browser->isClosed())
                CefScriptedDriver(browser).load(ChatPageBench::requestedPage(browser), true);
        ChatPageBench::settle();
        QVERIFY(ChatPageBench::scriptsOf(id).isEmpty());
    }

    // ---- messages ----

    void anchorRecolouring_data()
    {
        // Each row gives one anchor and the parts its page form must contain. Only anchors with a
        // web link are changed: they take the skin's colour, and a class is added when they have
        // none.
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString link = QStringLiteral("<a onfocus='this.blur()' href='web://urllink//http://a.com' ");
        QTest::newRow("web link without colour")
            << "ThemeBlue" << link + ">a.com</a>" << QStringList{"class=\"UNITECLASS\"", "style=\"color:#1E90FF\""};
        QTest::newRow("default blue, no class")
            << "ThemeBlue" << link + "style=\"color:#247eff;\">a.com</a>"
            << QStringList{"class=\"UNITECLASS\"", "style=\"color:#1E90FF;\""};
        // A class that is there stays, while the anchor's own colour gives way to the skin's:
        // #123456 becomes #1E90FF.
        QTest::newRow("with class, own colour")
            << "ThemeBlue" << link + "class=\"k\" style=\"color:#123456;\">a.com</a>"
            << QStringList{"class=\"k\"", "style=\"color:#1E90FF;\""};
        // The whole anchor is expected back unchanged, its black colour and missing class
        // included.
        QTest::newRow("no web link left alone")
            << "ThemeBlue" << "<a onfocus='this.blur()' href='metion://urllink//u1' style='color:#000'>@u</a>"
            << QStringList{"<a onfocus='this.blur()' href='metion://urllink//u1' style='color:#000'>@u</a>"};
        // The test passes #1E90FF as colour for every skin, so #34BB9C here shows that this skin's
        // link colour does not come from that value.
        QTest::newRow("green skin") << "ThemeGreen" << link + ">a.com</a>"
                                    << QStringList{"class=\"UNITECLASS\"", "style=\"color:#34BB9C\""};
    }

    void anchorRecolouring()
    {
        QFETCH(QString, skin);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        m_fx->setSkin(skin, QStringLiteral("#1E90FF"));
        ChatPageBench page;
        auto dialog = page.open({true});
        MessageData message;
        // The placeholder is added to each row's text. None may be left in the page, whatever kind
        // of anchor stands before it.
        message.content = QStringLiteral("<p>") + text + QStringLiteral("@UNIT_COLOR@</p>");
        dialog->showTextMessage(message);
        const QString html = ChatPageBench::appended(page.scripts());
        for (const QString& part : expected)
            QVERIFY2(html.contains(part), qPrintable(html));
        QVERIFY(!html.contains(QLatin1String("@UNIT_COLOR@")));
        QVERIFY(html.contains(QLatin1String("favorite-text")));
    }

    // A saved message of any size shows: whole up to what the page takes (made ready off the
    // GUI thread when large), beyond that its beginning with a notice, never a blank page.
    void largeMessage_data()
    {
        // The first two sizes have to arrive whole, the last two are cut. Both sides have two
        // rows, so that the result is checked near the limit and far from it.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("cut");
        QTest::newRow("60,000 characters") << 60000 << false;
        QTest::newRow("200,000 characters") << 200000 << false;
        QTest::newRow("1,000,000 characters") << 1000000 << true;
        QTest::newRow("20 MiB") << 20 * 1024 * 1024 << true;
    }

    void largeMessage()
    {
        QFETCH(int, size);
        QFETCH(bool, cut);
        ChatPageBench page;
        auto dialog = page.open({true});
        MessageData message;
        const QString words = QStringLiteral("<p>saved words 收藏</p>");
        message.content.reserve(size);
        // Only whole paragraphs are added, each 21 characters long. For 60,000 this gives 2,857
        // paragraphs and 59,997 characters, so the text never goes over the size the row names.
        while (message.content.size() + words.size() <= size)
            message.content += words;
        dialog->showTextMessage(message);
        QString html;
        // Waits for the page text, because a large message is prepared on another thread and
        // showTextMessage() returns before it is there.
        QTRY_VERIFY_WITH_TIMEOUT(!(html = ChatPageBench::appended(page.scripts())).isEmpty(), TestWait::bound(5000));
        const QString notice = FavoriteChatMsgDialog::tr("favoriteMessageCut");
        // The notice has to be present when the text was cut and absent when it wasn't; a notice
        // on a complete message fails as well.
        QCOMPARE(html.contains(notice), cut);
        QVERIFY(html.contains(QLatin1String("saved words")));
        if (cut)
            QVERIFY2(html.size() < 600 * 1024, qPrintable(QString::number(html.size())));
        else
            QCOMPARE(html.count(QStringLiteral("saved words")), message.content.count(QStringLiteral("saved words")));
    }

    // Pictures in the cache show at once; each missing one shows the loading picture and is
    // fetched once; every text segment shows, also past the last picture.
    void serviceMix()
    {
        // Puts one of the three pictures into the cache. Its id has no suffix, and the file is
        // found under the id with .png added.
        QVERIFY(writeFile(m_fx->pictureFolder() + QStringLiteral("have.png"), "png"));
        ChatPageBench page;
        auto dialog = page.open({true});
        FavoriteServiceMixData part;
        part.title = QStringLiteral("T<i>");
        // Four picture marks for three pictures. The last mark has nothing to show and disappears,
        // so d and e stand side by side in the page text, which the check for "de" relies on.
        part.content = QStringLiteral("a{@img}b{@img}c{@img}d{@img}e");
        part.at = QStringLiteral("{{@u1|Ann<b>}}");
        for (const char* key : {"have", "m1", "m2.jpg"}) {
            ImageMsgData image;
            image.fid = QLatin1String(key);
            part.imgs << image;
        }
        page.newScripts();
        dialog->showServiceMixMessage(part);
        const QString html = ChatPageBench::appended(page.scripts());
        // Title and mention hold tag characters on purpose: both have to be escaped in the page.
        // The cached picture is placed with its file at once, so no loading picture and no request
        // belongs to it.
        QVERIFY2(html.startsWith(QLatin1String("<div>T&lt;i&gt;</div>a<img src=\"file://") + m_fx->pictureFolder()
                                 + QLatin1String("have.png\" name=\"have\" fileid=\"have\"")),
                 qPrintable(html));
        QVERIFY(html.contains(QLatin1String("b<img src=\"file://")));
        QVERIFY(html.contains(QLatin1String("loading.gif\" name=\"m1\" onload")));
        QVERIFY(html.contains(QLatin1String("loading.gif\" name=\"m2.jpg\" onload")));
        QVERIFY(html.contains(QLatin1String("/>de</br><div>@Ann&lt;b&gt;</div>")));
        // One update for each of the two missing pictures. They come through the redirect and the
        // storage server, hence the long wait.
        QTRY_COMPARE_WITH_TIMEOUT(page.scripts().filter(QStringLiteral("updateServiceMsgPicture(")).size(), 2, 20000);
        QCOMPARE(m_double.requestsTo(kDownload).size(), 2);
        const QStringList updates = page.scripts().filter(QStringLiteral("updateServiceMsgPicture("));
        // m1 had no suffix, so its file is stored as m1.png, while the page still finds the
        // picture by the bare id m1.
        QVERIFY(updates.contains(QStringLiteral("updateServiceMsgPicture(\"true\",\"m1\",\"file://")
                                 + m_fx->pictureFolder() + QStringLiteral("m1.png\")")));
    }

    // An opened service-mix message of any size: the page places a bounded count of pictures
    // and converts a bounded text; a few pictures come at a time and only those hold a lock
    // file; the rest wait; all go when the page shows another item.
    void serviceMixHostile_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("faceChars");
        QTest::newRow("3,000 pictures") << 3000 << 0;
        QTest::newRow("10,000 pictures") << 10000 << 0;
        QTest::newRow("2,000,000 characters of face codes") << 3 << 2000000;
        QTest::newRow("a few pictures, a short text") << 3 << 30;
    }

    void serviceMixHostile()
    {
        QFETCH(int, pictures);
        QFETCH(int, faceChars);
        CGlobalData& context = m_double.context();
        // The emoticon map belongs to the shared context. It is kept here, replaced by a single
        // face whose page form is easy to count, and put back at the end.
        const QMap<QString, QString> faces = context.getSysEmoticonImageMap();
        context.setSysEmoticonImageMap({{QStringLiteral("/:)"), QStringLiteral("Resources/Emotion/qq/1.png")}});
        // With 0 as status the double holds the requests and doesn't answer them. The downloads
        // stay under way, which lets the test count how many run at a time.
        m_double.answerAt(kDownload, 0, QByteArray());
        const QDir locks(CommonFun::getDataLocation() + QStringLiteral("/transfer-locks"));
        // Lock files may be there from elsewhere, so later counts are compared with this number
        // and not with zero.
        const int locksBefore = locks.entryList(QDir::Files).size();

        FavoriteServiceMixData part;
        part.title = QStringLiteral("Mix");
        // One text segment with its mark per picture, then the face codes of three characters
        // each: 2,000,000 characters make 666,666 faces.
        part.content = QStringLiteral("x{@img}").repeated(pictures) + QStringLiteral("/:)").repeated(faceChars / 3);
        for (int i = 0; i < pictures; ++i) {
            ImageMsgData image;
            // The picture count is part of the id, so no row meets a picture another row asked
            // for.
            image.fid = QStringLiteral("hostile%1-%2").arg(pictures).arg(i);
            part.imgs << image;
        }
        ChatPageBench page;
        auto dialog = page.open({true});
        page.newScripts();
        dialog->showServiceMixMessage(part);
        QString html;
        QTRY_VERIFY_WITH_TIMEOUT(!(html = ChatPageBench::appended(page.scripts())).isEmpty(), TestWait::bound(5000));

        // Two limits apply one after the other: how many pictures the page places at all, and how
        // many of those are fetched at once. With few pictures, the smaller row values win.
        const int placed = qMin(pictures, OutsideBounds::kOpenedItemPictures);
        const int running = qMin(placed, OutsideBounds::kViewDownloadsAtOnce);
        QCOMPARE(html.count(QStringLiteral("loading.gif")), placed);
        QVERIFY(html.count(QStringLiteral("Emotion/qq/1.png")) <= OutsideBounds::kOpenedTextFaces);
        // Characters the page gets: the text's bound, its faces' tags and the pictures' tags.
        QVERIFY2(html.size() < 3 * OutsideBounds::kOpenedTextChars + 300 * (OutsideBounds::kOpenedTextFaces + placed),
                 qPrintable(QString::number(html.size())));
        const ViewDownloads* downloads = dialog->pictureDownloads();
        // Waits until the first requests are held at the service. Only then do the running,
        // waiting and started counts stand still, as nothing finishes while requests are held.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), running, TestWait::bound(2000));
        QCOMPARE(downloads->runningCount(), running);
        QCOMPARE(downloads->waitingCount(), placed - running);
        QCOMPARE(downloads->startedCount(), running);
        QCOMPARE(locks.entryList(QDir::Files).size() - locksBefore, running);

        // Clearing the page has to end the running downloads, forget the waiting ones and remove
        // the lock files, all before the call returns, since no event loop runs before the checks.
        dialog->clearWeb();
        QCOMPARE(downloads->runningCount() + downloads->waitingCount(), 0);
        QCOMPARE(locks.entryList(QDir::Files).size(), locksBefore);
        // Still the first batch only: ending the running downloads must not let the waiting ones
        // move up.
        QCOMPARE(m_double.requestsTo(kDownload).size(), running);
        context.setSysEmoticonImageMap(faces);
    }

    // An opened saved text of face codes: its page text stays within the text's bound and
    // the faces' bound, never fifty-fold the saved text.
    void savedTextOfFaces_data()
    {
        // Type 1 is stored as plain text and type 4 as a JSON object with the text under "t", as
        // the test builds them below.
        QTest::addColumn<int>("subType");
        QTest::addColumn<int>("chars");
        QTest::newRow("plain text, 512K characters of face codes") << 1 << 512 * 1024;
        QTest::newRow("rich text, 512K characters of face codes") << 4 << 512 * 1024;
        QTest::newRow("plain text, ten faces") << 1 << 30;
    }

    void savedTextOfFaces()
    {
        QFETCH(int, subType);
        QFETCH(int, chars);
        CGlobalData& context = m_double.context();
        const QMap<QString, QString> faces = context.getSysEmoticonImageMap();
        context.setSysEmoticonImageMap({{QStringLiteral("/:)"), QStringLiteral("Resources/Emotion/qq/1.png")}});
        const QString text = QStringLiteral("/:)").repeated(chars / 3);
        MessageData message;
        // messageType() gives access to the field itself, so this assignment sets the type that
        // convertMessage() then reads.
        FavoriteMessageFields::messageType(message) = subType;
        message.content = subType == 4 ? QStringLiteral("{\"t\":\"%1\"}").arg(text) : text;
        // Changes the message in place from its saved form into the one showTextMessage() takes.
        // Shown without this step, the rich row would still be JSON.
        FavoriteChatDataMgr::instance()->convertMessage(message);
        ChatPageBench page;
        auto dialog = page.open({true});
        page.newScripts();
        dialog->showTextMessage(message);
        QString html;
        QTRY_VERIFY_WITH_TIMEOUT(!(html = ChatPageBench::appended(page.scripts())).isEmpty(), TestWait::bound(5000));
        const int tags = html.count(QStringLiteral("Emotion/qq/1.png"));
        // 512K characters hold 174,762 codes, far more than a page should get as pictures. The
        // count has to be exactly the smaller of the codes and the limit, so showing too few faces
        // fails too.
        QCOMPARE(tags, qMin(chars / 3, OutsideBounds::kOpenedTextFaces));
        QVERIFY2(html.size() < 3 * OutsideBounds::kOpenedTextChars + 300 * OutsideBounds::kOpenedTextFaces,
                 qPrintable(QString::number(html.size())));
        context.setSysEmoticonImageMap(faces);
    }

    // A long saved text shows its first piece at once and the rest in later turns; the page
    // they make, joined as the page joins them, is the page of the text shown in one go, and
    // its missing pictures are asked for as their pieces come. A close or a cleared page ends
    // the turns still to come.
    void textInTurns_data()
    {
        QTest::addColumn<int>("subType");
        // Empty: all turns run. Otherwise it names what interrupts them after the first piece.
        QTest::addColumn<QString>("stop");
        const QStringList stops{QString(), QStringLiteral("close"), QStringLiteral("clear")};
        for (const QString& stop : stops) {
            QTest::newRow(qPrintable(QStringLiteral("plain text, ") + (stop.isEmpty() ? "to the end" : stop))) << 1 << stop;
            QTest::newRow(qPrintable(QStringLiteral("rich text, ") + (stop.isEmpty() ? "to the end" : stop))) << 4 << stop;
        }
    }

    void textInTurns()
    {
        QFETCH(int, subType);
        QFETCH(QString, stop);
        CGlobalData& context = m_double.context();
        const QMap<QString, QString> faces = context.getSysEmoticonImageMap();
        context.setSysEmoticonImageMap({{QStringLiteral("/:)"), QStringLiteral("Resources/Emotion/qq/1.png")}});
        // Read on a thread of its own when it runs to the end, in the first turn when it is stopped.
        const QString text = QStringLiteral("words  {{@u1|Ann Lee}} www.a.example/x /:)/:) 收藏\n{@img}&\"x\" ")
                                 .repeated(stop.isEmpty() ? 150 : 100);
        QStringList images;
        // Forty pictures for many more marks in the text, each with its own id, so that every
        // request can be told apart. arg() fills both places of the number in one go. Only the
        // rich row uses them.
        for (int i = 0; i < 40; ++i)
            images << QStringLiteral("{\"id\":\"t%1.png\",\"fid\":\"T%1\",\"tp\":0}").arg(i);
        MessageData message;
        FavoriteMessageFields::messageType(message) = subType;
        message.chatType = 3;
        // The form of arg() with two arguments fills both places in one pass, so nothing inside
        // the inserted text is taken for a place to fill.
        message.content = subType == 1 ? text
                                       : QStringLiteral("{\"t\":%1,\"img\":[%2]}")
                                             .arg(CommonFun::toJsonString(text), images.join(QLatin1Char(',')));

        ChatPageBench page;
        auto dialog = page.open({true});
        // The test owns the dialog through a smart pointer and goes on asking it after close(), so
        // closing must not delete it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // A copy is converted for showing in one go; the message itself stays in its saved form,
        // which is what showTextInTurns() reads.
        MessageData whole = message;
        FavoriteChatDataMgr::instance()->convertMessage(whole);
        dialog->showTextMessage(whole);
        QString oneGo;
        QTRY_VERIFY_WITH_TIMEOUT(!(oneGo = ChatPageBench::appended(page.scripts())).isEmpty(), TestWait::bound(5000));
        // Marks where the scripts of the second showing begin, so the page text of the first isn't
        // mixed into the joined one.
        const int before = page.scripts().size();

        dialog->clearWeb();
        // Attached after the first showing, so it counts only the pictures asked for by the turns.
        QSignalSpy asked(dialog.get(), &FavoriteChatMsgDialog::signal_downloadPicture);
        // Guards the fixture's sizes: the short text has to be read in the first turn and the long
        // one on its own thread. If that limit moves, this check fails before the ones that depend
        // on it.
        QCOMPARE(FavoriteChatDataMgr::TextPieces::readsInline(message), !stop.isEmpty());
        dialog->showTextInTurns(message);
        QVERIFY(dialog->isShowingInTurns());
        if (!stop.isEmpty()) {
            // The short text is read within the call, so its first piece is already shown on
            // return and the interruption comes between two pieces.
            QCOMPARE(dialog->shownPieces(), 1);
            if (stop == QLatin1String("close"))
                dialog->close();
            else
                dialog->clearWeb();
            QVERIFY(!dialog->isShowingInTurns());
            // The number is taken after the stop and has to stay the same while the event loop
            // runs twice, which is when a turn still queued would show its piece.
            const int shown = dialog->shownPieces();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(dialog->shownPieces(), shown);
            context.setSysEmoticonImageMap(faces);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isShowingInTurns(), TestWait::bound(20000));
        QVERIFY(dialog->shownPieces() > 1);
        const QStringList scripts = page.scripts().mid(before);
        QString joined = ChatPageBench::appended(scripts);
        // Later pieces go into the text's block, before the template's end.
        const QString end = joined.mid(joined.lastIndexOf(QLatin1String("</div>")));
        joined.chop(end.size());
        static const QString head = QStringLiteral("fnAppendPiece(");
        int pieces = 1;
        for (const QString& script : scripts) {
            if (!script.startsWith(head))
                continue;
            ++pieces;
            // The arguments of the call are JSON values, so brackets around them turn them into an
            // array: first the page text, then whether the piece continues the last line.
            const QJsonArray call = QJsonDocument::fromJson("[" + script.mid(head.size()).chopped(1).toUtf8() + "]").array();
            QString html = call.at(0).toString();
            if (call.at(1).toBool()) {
                // The page moves the piece's first paragraph onto its last line.
                joined.truncate(joined.lastIndexOf(QLatin1String("</span>")));
                html.remove(0, html.indexOf(QLatin1Char('>'), html.indexOf(QLatin1String("<span"))) + 1);
            }
            joined += html;
        }
        QCOMPARE(pieces, dialog->shownPieces());
        QCOMPARE(joined + end, oneGo);
        // Every picture the message knows is asked for, and none twice, even though the requests
        // are spread over the pieces.
        QCOMPARE(asked.size(), FavoriteMessageFields::pictureMap(whole).size());
        context.setSysEmoticonImageMap(faces);
    }

    // ---- file card ----

    void fileCard_data()
    {
        // The state names both what is recorded in the database and what is on disk. rowKept tells
        // whether a recorded path is there after the card has been shown.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("firstButton");
        QTest::addColumn<bool>("rowKept");
        QTest::newRow("downloaded") << "downloaded" << "openFile" << true;
        // The record points to a file that doesn't exist. Showing the card has to notice this,
        // offer receiving again and delete the record.
        QTest::newRow("recorded but missing") << "missing" << "receive" << false;
        QTest::newRow("never downloaded") << "none" << "receive" << false;
        QTest::newRow("downloading") << "downloading" << "receive" << false;
    }

    void fileCard()
    {
        QFETCH(QString, state);
        QFETCH(QString, firstButton);
        QFETCH(bool, rowKept);
        const QString fileId = QStringLiteral("card-") + state;
        const QString local = folder(QStringLiteral("fileRec/") + fileId + QStringLiteral(".pdf"));
        // Starts from no record, whatever an earlier run left behind for this id.
        DBFavoriteFileLocalInfo::deleteFilePath(fileId);
        if (state == QLatin1String("downloaded") || state == QLatin1String("missing"))
            QVERIFY(DBFavoriteFileLocalInfo::saveFilePath(fileId, local));
        if (state == QLatin1String("downloaded"))
            QVERIFY(writeFile(local, "pdf"));
        if (state == QLatin1String("downloading")) {
            FavoriteFileManager::instance()->startDownload(fileId, QStringLiteral("r.pdf"), fileId, local,
                                                           QStringLiteral("2048"), QStringLiteral("bob"));
            // Sent before the dialog exists, so the card can learn of it only by asking the file
            // manager. 819 of 2048 is 39.99 percent and is shown as 39, rounded down.
            MainSignalSender::getInstance()->send_favoriteFileDownloadProgress(fileId, 819, 2048);
        }
        ChatPageBench page;
        auto dialog = page.open({true});
        // Reads off the scripts so far, so that the next call gives just those caused by the step
        // under test.
        page.newScripts();
        dialog->showFileMessage(fileMessage(fileId));
        const QStringList scripts = page.newScripts();
        const QString html = ChatPageBench::appended(scripts);
        QVERIFY2(html.contains(QStringLiteral("class=\"op1\" data-op=\"%1\"").arg(firstButton)), qPrintable(html));
        // No placeholder of the card's template, a name between two @ signs, may be left unfilled.
        QVERIFY2(!html.contains(QRegularExpression(QStringLiteral("@[A-Za-z_0-9]+@"))), qPrintable(html));
        QCOMPARE(!DBFavoriteFileLocalInfo::getFilePath(fileId).isEmpty(), rowKept);
        if (state == QLatin1String("downloading")) {
            QVERIFY(scripts.contains(QStringLiteral("updateFavoriteFileProgress(\"39\")")));
            QVERIFY(scripts.filter(QStringLiteral("updateFavoriteFileStatus(\"downloading\"")).size() == 1);
            // Another file's progress leaves the page alone; this file's reaches it.
            MainSignalSender::getInstance()->send_favoriteFileDownloadProgress(QStringLiteral("other"), 1, 2);
            QVERIFY(page.newScripts().isEmpty());
            MainSignalSender::getInstance()->send_favoriteFileDownloadProgress(fileId, 2048, 2048);
            QVERIFY(page.newScripts().contains(QStringLiteral("updateFavoriteFileProgress(\"100\")")));
            MainSignalSender::getInstance()->send_favoriteFileDownloadFinished(QStringLiteral("other"), true, QString());
            QVERIFY(page.newScripts().isEmpty());
            MainSignalSender::getInstance()->send_favoriteFileDownloadFinished(fileId, true, QString());
            QVERIFY(!page.newScripts().filter(QStringLiteral("updateFavoriteFileStatus(\"downloaded\"")).isEmpty());
            // The path is recorded when the download is reported finished; the earlier check had
            // found no record for this state.
            QCOMPARE(DBFavoriteFileLocalInfo::getFilePath(fileId), local);
        }
    }

    // ---- actions ----

    void menu_data()
    {
        // The copy and saveAs columns tell which menu entries have to be enabled. The mark @FAV@
        // stands for the picture folder and is filled in by the test.
        QTest::addColumn<QString>("picture"); // file created in the picture folder; empty: none
        QTest::addColumn<QString>("source"); // the img src the page reports
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("picture") << "p.png" << "file://@FAV@p.png" << "" << true << true;
        // Only the full picture is on disk. The page reports the thumbnail's name, and the size
        // suffix has to be removed before the file is looked up.
        QTest::newRow("thumbnail acts on the full picture")
            << "t.png" << "file://@FAV@t.png.256x256_100.png" << "" << true << true;
        // This file does exist, so its name is what keeps both entries disabled.
        QTest::newRow("burn picture") << "burn_b.png" << "file://@FAV@burn_b.png" << "" << false << false;
        QTest::newRow("missing picture") << "" << "file://@FAV@gone.png" << "" << false << false;
        QTest::newRow("selection only") << "" << "" << "<b>x</b>" << true << false;
        QTest::newRow("nothing") << "" << "" << "" << false << false;
    }

    void menu()
    {
        QFETCH(QString, picture);
        QFETCH(QString, source);
        QFETCH(QString, selection);
        QFETCH(bool, copy);
        QFETCH(bool, saveAs);
        if (!picture.isEmpty())
            QVERIFY(writeFile(m_fx->pictureFolder() + picture, "png"));
        source.replace(QLatin1String("@FAV@"), m_fx->pictureFolder());
        ChatPageBench page;
        auto dialog = page.open({true});
        const QString tag = source.isEmpty() ? QString() : QStringLiteral("<img src=\"%1\"/>").arg(source);
        // The menu depends only on what the page reports with this signal, so no real click on a
        // picture is needed.
        emit ChatPageBench::view(*dialog)->signal_htmlContextMenu(QString(), tag, selection, QString(), QString(),
                                                                  QString(), 0);
        CMenuEx* menu = dialog->findChild<CMenuEx*>();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // The entries are copy, select all and save as, in that order. The second is available in
        // every case.
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->isEnabled(), copy);
        QVERIFY(actions.at(1)->isEnabled());
        QCOMPARE(actions.at(2)->isEnabled(), saveAs);
        // The menu pops up without blocking; it is hidden here, and its actions can still be
        // triggered.
        menu->hide();
        if (copy && selection.isEmpty()) {
            // A picture without a selection goes to the clipboard as an img tag only.
            actions.at(0)->trigger();
            const QMimeData* data = QApplication::clipboard()->mimeData();
            // The clipboard gets the path of the local file without the file scheme, and no plain
            // text that a target could prefer to the picture.
            QCOMPARE(data->html(), QStringLiteral("<img src=\"%1\">").arg(m_fx->pictureFolder() + picture));
            QVERIFY(!data->hasText());
        }
    }

    // Copy with a selection asks the page to copy, then adds the plain text to the HTML.
    void copySelection()
    {
        ChatPageBench page;
        auto dialog = page.open({true});
        // The scripted browser only notes the copy command and puts nothing on the clipboard. The
        // content a real page would have copied is placed here beforehand; the clipboard takes
        // ownership of it.
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>hello <b>world</b></p>"));
        QApplication::clipboard()->setMimeData(data);
        emit ChatPageBench::view(*dialog)->signal_htmlContextMenu(QString(), QString(), QStringLiteral("<b>w</b>"),
                                                                  QString(), QString(), QString(), 0);
        CMenuEx* menu = dialog->findChild<CMenuEx*>();
        menu->hide();
        menu->actions().at(0)->trigger();
        QTRY_VERIFY(page.pageActions().contains(QStringLiteral("edit Copy")));
        // The plain text is made from the clipboard's HTML after the page has copied, hence the
        // waiting. The HTML has to remain next to it.
        QTRY_COMPARE(QApplication::clipboard()->mimeData()->text(), QStringLiteral("hello world"));
        QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QLatin1String("<b>world</b>")));
        menu->actions().at(1)->trigger();
        QTRY_VERIFY(page.pageActions().contains(QStringLiteral("edit SelectAll")));
    }

    void receiveFindsFreeName_data()
    {
        QTest::addColumn<bool>("alwaysTaken");
        QTest::addColumn<QString>("target"); // empty: no download
        QTest::newRow("(2) is free") << false << "a(2).txt";
        QTest::newRow("plugin says every name is taken") << true << "";
    }

    void receiveFindsFreeName()
    {
        QFETCH(bool, alwaysTaken);
        QFETCH(QString, target);
        m_alwaysTaken = alwaysTaken;
        const QString receive = folder(QStringLiteral("fileRec"));
        // With both files on disk and the plugin answering that a name is free, the search has to
        // pass a.txt and a(1).txt by itself and settle on a(2).txt.
        QVERIFY(writeFile(receive + QStringLiteral("/a.txt"), "1"));
        QVERIFY(writeFile(receive + QStringLiteral("/a(1).txt"), "2"));
        m_fx->settings.m_strTransFilePath = QStringLiteral("0");
        ChatPageBench page;
        auto dialog = page.open({true});
        const QString fileId = QStringLiteral("recv-") + QString::number(alwaysTaken);
        // The offered name tries to leave the folder. Only its last part may be used, so the
        // target checked below lies directly in the receive folder.
        emit ChatPageBench::view(*dialog)->signal_onFileOperation(QStringLiteral("receive"), QStringLiteral("../a.txt"),
                                                                  fileId, QString(), QStringLiteral("10"),
                                                                  QStringLiteral("bob"));
        const QList<ReceivedEvent> started = sent(PLUGIN_ID_BRELIN, MainEventProcess::EVT_BRELIN_FILE);
        if (target.isEmpty()) {
            QVERIFY(started.isEmpty());
            // The search gives up after 1,000 names.
            const int asked = sent(PLUGIN_ID_BRELIN, MainEventProcess::EVT_FILE_OPERATION).size();
            // The first names fail on disk and may not be put to the plugin, so the number of
            // questions is checked as a narrow range and not as one value.
            QVERIFY2(asked >= 999 && asked <= 1000, qPrintable(QString::number(asked)));
            return;
        }
        QCOMPARE(started.size(), 1);
        // The target path is the fifth text of the event's payload.
        QCOMPARE(payloadTexts(started.first(), 5).value(4), receive + QLatin1Char('/') + target);
        // The download was only announced and never runs, so it is taken back and doesn't stay
        // active for later tests.
        FavoriteFileManager::instance()->cancelDownload(fileId);
    }

    // The other file buttons: what reaches the plugins, and the notices when offline or short
    // of disk space.
    void fileButtons_data()
    {
        // code 0 means no event may reach the plugins, and notices counts the message windows left
        // open afterwards.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("code"); // event to the chat plugins; 0: none
        QTest::addColumn<int>("notices");
        QTest::newRow("receive offline") << "receive" << false << "10" << 0 << 1;
        // The size still fits a signed 64-bit number, so the row tests the comparison with the
        // free space and not a failed conversion.
        QTest::newRow("receive without disk space") << "receive" << true << "9000000000000000000" << 0 << 1;
        QTest::newRow("receive") << "receive" << true << "10" << int(MainEventProcess::EVT_BRELIN_FILE) << 0;
        QTest::newRow("save as offline, nothing local") << "saveAs" << false << "10" << 0 << 1;
        QTest::newRow("save as downloads") << "saveAs" << true << "10" << int(MainEventProcess::EVT_BRELIN_FILE) << 0;
        QTest::newRow("forward") << "transmit" << true << "10" << int(MainEventProcess::EVT_FORWARD_FAVORITE_FILE) << 0;
        QTest::newRow("forward offline") << "transmit" << false << "10" << 0 << 1;
        QTest::newRow("unknown operation") << "delete" << true << "10" << 0 << 0;
    }

    void fileButtons()
    {
        QFETCH(QString, operation);
        QFETCH(bool, online);
        QFETCH(QString, size);
        QFETCH(int, code);
        QFETCH(int, notices);
        m_fx->settings.m_strTransFilePath = QStringLiteral("0");
        const QString target = folder(QStringLiteral("out/b.txt"));
        QFile::remove(target);
        // Takes the place of the save dialog, which would wait for a user. It refers to the local
        // target, so it is removed again as soon as the signal has been handled.
        FavoriteChatMsgDialog::setSaveNameAsker([&](const QString&, const QString&, const QString&) { return target; });
        ChatPageBench page;
        auto dialog = page.open({true});
        // Set after the page is open, so that only the button's action sees the lost connection.
        // init() connects again for the next row.
        CommonFun::setConnected(online);
        // The row's name is part of the id, so a download started in one row can't be taken for
        // one of another.
        const QString fileId = QStringLiteral("btn-") + QString::fromLatin1(QTest::currentDataTag());
        page.newScripts();
        emit ChatPageBench::view(*dialog)->signal_onFileOperation(operation, QStringLiteral("b.txt"), fileId, QString(),
                                                                  size, QStringLiteral("bob"));
        FavoriteChatMsgDialog::setSaveNameAsker(nullptr);
        QCOMPARE(closeNotices(), notices);
        // Both kinds of event are gathered before counting, so a button that sends the wrong kind,
        // or both, is caught too.
        const QList<ReceivedEvent> all = sent(PLUGIN_ID_BRELIN, MainEventProcess::EVT_BRELIN_FILE)
            + sent(PLUGIN_ID_BRELINVIEW, MainEventProcess::EVT_FORWARD_FAVORITE_FILE);
        QCOMPARE(all.size(), code ? 1 : 0);
        if (code == MainEventProcess::EVT_BRELIN_FILE) {
            QVERIFY(page.newScripts().filter(QStringLiteral("updateFavoriteFileStatus(\"downloading\"")).size() == 1);
            // Cancelled from the page: the plugin hears of it and the card is reset.
            emit ChatPageBench::view(*dialog)->signal_onFileCanceled(fileId);
            QCOMPARE(sent(PLUGIN_ID_BRELIN, MainEventProcess::EVT_CANCEL_FAVORITE_FILE_DOWNLOAD).size(), 1);
            QVERIFY(page.newScripts().contains(QStringLiteral("updateFavoriteFileProgress(\"\")")));
        }
        if (code == MainEventProcess::EVT_FORWARD_FAVORITE_FILE)
            QCOMPARE(payloadTexts(all.first(), 5), QStringList({"", fileId, "b.txt", "10", "favoriteFile"}));
    }

    // The picture viewer gets the page's pictures from the favorites folder; a skin change
    // reaches the page; a picture request goes to the window.
    void viewerSkinAndPictures()
    {
        QVERIFY(writeFile(m_fx->pictureFolder() + QStringLiteral("v.png"), "png"));
        ChatPageBench page;
        auto dialog = page.open({true});
        QCefChatView* view = ChatPageBench::view(*dialog);
        const QString shown = m_fx->pictureFolder() + QStringLiteral("v.png");
        emit view->signal_showHtmlImg(
            shown, QStringLiteral("<html><body><img src=\"file://%1\" type=\"0\" style=\"\"/></body></html>").arg(shown));
        // The payload holds the picture to show first, then the list of all the page's pictures
        // for leafing through.
        const QList<ReceivedEvent> viewer = sent(PLUGIN_ID_BRELINVIEW, MainEventProcess::EVT_BRELINVIEW_SHOW_PICTURE);
        QCOMPARE(viewer.size(), 1);
        QDataStream in(viewer.first().payload);
        QString current;
        QStringList pictures;
        in >> current >> pictures;
        QCOMPARE(current, shown);
        QCOMPARE(pictures, QStringList({shown}));

        m_fx->setSkin(QStringLiteral("ThemeGrey"), QStringLiteral("#999999"));
        page.newScripts();
        dialog->changeSkin();
        const QStringList skin = page.newScripts();
        QCOMPARE(skin.size(), 1);
        // This skin is set with #999999, yet the page gets #34BB9C, the same colour the green skin
        // gives to links.
        QVERIFY2(skin.first().startsWith(QStringLiteral("changSkin(\"#34BB9C\",\"file://")), qPrintable(skin.first()));
        QVERIFY(skin.first().endsWith(QLatin1String("/ic_chat_success.png\")")));

        QSignalSpy asked(dialog.get(), &FavoriteChatMsgDialog::signal_downloadPicture);
        emit view->signal_downloadPic(QStringLiteral("s"), QStringLiteral("q"), QStringLiteral("n.png"),
                                      QStringLiteral("F9"), QString(), QString());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), QVariantList({QStringLiteral("F9"), QStringLiteral("n.png")}));
        // The download is reported as a success, but this test put no n.png into the picture
        // folder. The page then has to be told of a failure, not pointed to a picture that isn't
        // there.
        dialog->ReplacePic(QStringLiteral("n.png"), QStringLiteral("F9"), true);
        QCOMPARE(page.newScripts(), QStringList({QStringLiteral("downPicFailed(\"n.png\",\"F9\")")}));
    }

    // A failed save-as copy leaves the file that was there.
    void saveAsFailureKeepsOldFile()
    {
        const QString fileId = QStringLiteral("save-1");
        const QString source = folder(QStringLiteral("fileRec/notafile"));
        // The recorded source is a folder with a file's name. It exists, so it passes for
        // something local, but copying it as a file fails.
        QVERIFY(QDir().mkpath(source));
        QVERIFY(DBFavoriteFileLocalInfo::saveFilePath(fileId, source));
        const QString target = folder(QStringLiteral("out/kept.txt"));
        QVERIFY(writeFile(target, "old"));
        FavoriteChatMsgDialog::setSaveNameAsker([&](const QString&, const QString&, const QString&) { return target; });
        ChatPageBench page;
        auto dialog = page.open({true});
        dialog->showFileMessage(fileMessage(fileId));
        // Offline, so the failed copy can't be followed by a download that would replace the
        // target another way.
        CommonFun::setConnected(false);
        emit ChatPageBench::view(*dialog)->signal_onFileOperation(QStringLiteral("saveAs"), QStringLiteral("kept.txt"),
                                                                  fileId, source, QStringLiteral("3"),
                                                                  QStringLiteral("bob"));
        FavoriteChatMsgDialog::setSaveNameAsker(nullptr);
        QCOMPARE(readFile(target), QByteArray("old"));
        QVERIFY(sent(PLUGIN_ID_BRELIN, MainEventProcess::EVT_BRELIN_FILE).isEmpty());
        DBFavoriteFileLocalInfo::deleteFilePath(fileId);
    }

    void links_data()
    {
        // Links arrive either wrapped in an inner scheme with the target behind it or as plain
        // addresses. Only http and https targets may reach the desktop.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::newRow("no scheme gets http") << "web://urllink//www.a.com/x?y=1" << "http://www.a.com/x?y=1";
        QTest::newRow("https kept") << "web://urllink//https://b.com/p" << "https://b.com/p";
        QTest::newRow("plain web address") << "https://c.com/" << "https://c.com/";
        QTest::newRow("file refused") << "file:///etc/passwd" << "";
        QTest::newRow("script refused") << "javascript:alert(1)" << "";
        // The path is percent-encoded, as the page writes it. No shown file has it on record, so
        // it stays closed, and the same goes for the folder in the next row.
        QTest::newRow("unrecorded file path") << "filetransfer://urllink//%2Ftmp%2Fsecret.sh" << "";
        QTest::newRow("unrecorded folder") << "dir://urllink//%2Fetc" << "";
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        ChatPageBench page;
        auto dialog = page.open({true});
        emit ChatPageBench::view(*dialog)->linkClicked(QUrl(link));
        QCOMPARE(m_opened.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl(opened)}));
    }

    // Page paths of the file buttons open only when recorded for a shown file.
    void openOnlyRecordedPaths()
    {
        const QString fileId = QStringLiteral("open-1");
        const QString recorded = folder(QStringLiteral("fileRec/ok.txt"));
        QVERIFY(writeFile(recorded, "ok"));
        QVERIFY(writeFile(folder(QStringLiteral("other.txt")), "no"));
        QVERIFY(DBFavoriteFileLocalInfo::saveFilePath(fileId, recorded));
        ChatPageBench page;
        auto dialog = page.open({true});
        // Showing the file ties the recorded path to this page; the openFile requests below are
        // checked against it.
        dialog->showFileMessage(fileMessage(fileId));
        QCefChatView* view = ChatPageBench::view(*dialog);
        // The id is valid and the other file exists, so only the difference between the requested
        // and the recorded path can refuse it.
        emit view->signal_onFileOperation(QStringLiteral("openFile"), QString(), fileId,
                                          QString::fromUtf8(QUrl::toPercentEncoding(folder(QStringLiteral("other.txt")))),
                                          QString(), QString());
        QVERIFY(m_opened.urls.isEmpty());
        emit view->signal_onFileOperation(QStringLiteral("openFile"), QString(), fileId,
                                          QString::fromUtf8(QUrl::toPercentEncoding(recorded)), QString(), QString());
        QCOMPARE(m_opened.urls, QList<QUrl>({QUrl::fromLocalFile(recorded)}));
        DBFavoriteFileLocalInfo::deleteFilePath(fileId);
    }

    // A live-broadcast link asks the link-info service for its room, then the multimedia plugin
    // joins it; with joining switched off only a message shows.
    void liveLinkThroughService_data()
    {
        QTest::addColumn<bool>("featureOn");
        QTest::newRow("joins") << true;
        QTest::newRow("switched off") << false;
    }

    void liveLinkThroughService()
    {
        QFETCH(bool, featureOn);
        if (!featureOn)
            m_double.context().setFeatureSwitchMap({});
        // Status 1 stands for a running broadcast, as the "running" row of liveLinkStatus() has
        // it, so the answer leads on to joining.
        m_double.answerAt(QStringLiteral("/live/LIVE_GET_LINKINFO"), 200,
                          "{\"code\":0,\"data\":{\"roomId\":\"room-5\",\"status\":1}}");
        ChatPageBench page;
        auto dialog = page.open({true});
        ModalCloser closer;
        emit ChatPageBench::view(*dialog)->linkClicked(
            QUrl(QStringLiteral("web://urllink//https://live.example.com/join/share77")));
        if (!featureOn) {
            // The message is modal: the emit returns only after the closer has shut it, so the
            // count is final here.
            QCOMPARE(closer.closed, 1);
            QVERIFY(m_double.requestsTo(QStringLiteral("/live/LIVE_GET_LINKINFO")).isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(sent(PLUGIN_ID_LORVICK, MainEventProcess::EVT_JOIN_LIVE).size(), 1, 20000);
        QCOMPARE(payloadTexts(sent(PLUGIN_ID_LORVICK, MainEventProcess::EVT_JOIN_LIVE).first(), 1).value(0),
                 QStringLiteral("room-5"));
        QCOMPARE(m_double.requestsTo(QStringLiteral("/live/LIVE_GET_LINKINFO")).first().body,
                 QByteArray("shareId=share77"));
        // A broadcast link is handled inside the application and must not open in the desktop
        // browser as well.
        QVERIFY(m_opened.urls.isEmpty());
    }

    void liveLinkStatus_data()
    {
        // The code is that of the request and the status that of the broadcast. Status 0 and 3
        // send the link event, 1 joins, 4 only shows a message.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("event"); // 0: none
        QTest::addColumn<int>("modals");
        QTest::newRow("not started") << 0 << 0 << int(MainEventProcess::EVT_LIVE_LINK) << 0;
        QTest::newRow("cancelled") << 0 << 3 << int(MainEventProcess::EVT_LIVE_LINK) << 0;
        QTest::newRow("running") << 0 << 1 << int(MainEventProcess::EVT_JOIN_LIVE) << 0;
        QTest::newRow("over") << 0 << 4 << 0 << 1;
        // The status alone would join; the failed code comes first and nothing happens, not even a
        // message.
        QTest::newRow("failed request") << -1 << 1 << 0 << 0;
    }

    void liveLinkStatus()
    {
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(int, event);
        QFETCH(int, modals);
        ChatPageBench page;
        auto dialog = page.open({true});
        ModalCloser closer;
        // Called by name, so the arguments have to match the slot's types, and the QVERIFY catches
        // a renamed or changed slot. The call is direct, as both sides live on this thread, so a
        // modal box has been closed when it returns.
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "slot_getLinkInfoFinish", Q_ARG(int, code),
                                          Q_ARG(QString, QStringLiteral("room-9")), Q_ARG(int, status)));
        QCOMPARE(closer.closed, modals);
        // Checks both events in every row: the expected one has to come once and the other not at
        // all.
        for (int which : {int(MainEventProcess::EVT_LIVE_LINK), int(MainEventProcess::EVT_JOIN_LIVE)}) {
            if (which == event) {
                QTRY_COMPARE(sent(PLUGIN_ID_LORVICK, which).size(), 1);
                QCOMPARE(payloadTexts(sent(PLUGIN_ID_LORVICK, which).first(), 1).value(0), QStringLiteral("room-9"));
            } else {
                // Gives an event that is still queued the chance to arrive before its absence is
                // checked.
                QCoreApplication::processEvents();
                QCOMPARE(sent(PLUGIN_ID_LORVICK, which).size(), 0);
            }
        }
    }
};

// Widgets, clipboard and modal boxes need a full QApplication, which this macro sets up. The
// classes with Q_OBJECT are declared in this source file, so their moc output is included after
// it.
QTEST_MAIN(TestFavoriteChatMsg)
#include "tst_favoritechatmsg.moc"
