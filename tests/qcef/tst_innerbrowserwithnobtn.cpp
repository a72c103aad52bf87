/*
 * Drives the embedded browser window against a scripted browser engine and a local HTTPS server,
 * so neither a real engine nor the network is needed. The window tests send clicks, close requests
 * and input-method events and watch the signals that come back. The download tests follow one
 * path: register a route on the shared server, set the target file, start the download, wait for
 * signal_downloadEnded, then look at its error text and at the file. An empty error text means
 * success. Since the server lives for the whole run, routes and request counts carry over from one
 * test to the next.
 */
#include "qcef/InnerBrowserWithNoBtn.h"

#include "common/DpiScale.h"
#include "qcef/QCommCefView.h"

#include "CefScriptedDriver.h"
#include "MessageLog.h"
#include "CompressedAnswers.h"
#include "LoopbackServer.h"
#include "PlantedFiles.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "WindowShots.h"

#include <QInputMethodEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The embedded browser window: size, closing, the bar-less form, the input-method filter,
// load results and the direct download slots.
class TestInnerBrowserWithNoBtn : public QObject
{
    Q_OBJECT

private slots:
    // The scripted backend is selected here, before a test builds its first window. The working
    // directory is set before the translation is loaded because that path is relative.
    void initTestCase()
    {
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        // Pictures and translations beside the program.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // A translation that cannot be loaded does not stop the run.
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        QVERIFY(m_server.start());
        // The default TLS configuration belongs to the whole process. It is kept so that
        // cleanupTestCase() can put it back, and replaced so that requests without a configuration
        // of their own accept the local server's certificate.
        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_server.clientSslConfiguration());
    }
    void cleanupTestCase()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        m_server.stop();
        CefScriptedDriver::stop();
    }

    // The height comes first in loadPage(): 300, 500 gives a window 500 wide and 300 high, before
    // scaling. Equal minimum and maximum sizes mean that the user cannot resize it.
    void loadPageFixesWidthThenHeight()
    {
        InnerBrowserWithNoBtn window;
        QCOMPARE(window.size(), DpiScale::scaleSize(QSize(400, 600)));
        window.loadPage(300, 500, QStringLiteral("http://page.test/wish"));
        QCOMPARE(window.size(), DpiScale::scaleSize(QSize(500, 300)));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.pageView()->isbrowserStartInit());
    }

    // Each way of closing must give the same result: one signal_close and a destroyed window.
    void closingReportsOnceAndDestroys_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("hidden mac control") << "mac";
        QTest::newRow("slot") << "slot";
        QTest::newRow("system") << "system";
    }
    void closingReportsOnceAndDestroys()
    {
        QFETCH(QString, way);
        // The window is made with new and not deleted by the test, because closing has to destroy
        // it. The QPointer turns null when that has happened.
        QPointer<InnerBrowserWithNoBtn> window = new InnerBrowserWithNoBtn(false);
        window->show();
        QSignalSpy closed(window.data(), &InnerBrowserWithNoBtn::signal_close);
        if (way == QLatin1String("btnClose")) {
            QWidget* button = window->findChild<QWidget*>(QStringLiteral("btnClose"));
            QVERIFY(button);
            // btnClose is a container here; the button that takes the click is a child of it.
            button->findChild<QPushButton*>()->click();
        } else if (way == QLatin1String("mac")) {
            QWidget* mac = window->findChild<QWidget*>(QStringLiteral("macMinMaxWidget"));
            QVERIFY(mac && mac->isHidden());
            // The control is hidden, so no mouse can reach it; its closeClicked is invoked by name
            // to show that it is connected all the same.
            QVERIFY(QMetaObject::invokeMethod(mac, "closeClicked"));
        } else if (way == QLatin1String("slot")) {
            window->slot_close();
        } else {
            QVERIFY(window->close());
        }
        // A second request while the deletion may still be pending must not report again. The
        // count is therefore read after the window is gone, when a late signal would show too.
        if (window)
            window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), TestWait::bound(500));
        QCOMPARE(closed.count(), 1);
    }

    // With true as the constructor argument the title bar is hidden and the body loses its
    // margins, so the page can fill the window.
    void noTitleBarGivesThePageTheWholeBody()
    {
        InnerBrowserWithNoBtn window(true);
        window.show();
        QWidget* title = window.findChild<QWidget*>(QStringLiteral("titleWidget"));
        QWidget* body = window.findChild<QWidget*>(QStringLiteral("bgWidget"));
        QVERIFY(title && body);
        QVERIFY(title->isHidden());
        QCOMPARE(body->layout()->contentsMargins(), QMargins());
        // Its buttons close nothing.
        QSignalSpy closed(&window, &InnerBrowserWithNoBtn::signal_close);
        // click() works on a hidden button as long as it is enabled, so this proves that the
        // button has no effect, not just that it is out of sight.
        window.findChild<QWidget*>(QStringLiteral("btnClose"))->findChild<QPushButton*>()->click();
        // Gives a queued close the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.isVisible());
    }

    void unfinishedCompositionStaysWithInputMethod()
    {
        InnerBrowserWithNoBtn window;
        QObject* page = window.pageView();
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        // The filter is called through QObject, where eventFilter() is public. A result of true
        // means that the event is swallowed: text still being composed, here "ni", must not reach
        // the page.
        QVERIFY(static_cast<QObject&>(window).eventFilter(page, &composing));
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("你"));
        // An event with a commit string passes, as otherwise finished text would never arrive at
        // the page.
        QVERIFY(!static_cast<QObject&>(window).eventFilter(page, &committed));
        // Another object's composition is not the window's business.
        QVERIFY(!static_cast<QObject&>(window).eventFilter(&window, &composing));
    }

    void loadResultIsForwarded_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("loaded") << true;
        QTest::newRow("failed") << false;
    }
    void loadResultIsForwarded()
    {
        QFETCH(bool, ok);
        InnerBrowserWithNoBtn window;
        QSignalSpy finished(&window, &InnerBrowserWithNoBtn::signal_loadFinished);
        window.loadPage(300, 500, QStringLiteral("https://page.test/a"));
        CefBrowserImpl* browser = nullptr;
        // The browser appears some time after loadPage() returns, so the assignment sits inside
        // the condition and is tried again until browserOf() finds one.
        QTRY_VERIFY_WITH_TIMEOUT((browser = browserOf(window)) != nullptr, 10000);
        // The scripted driver plays the load together with its outcome. A failed load must be
        // reported as well, with false as the argument.
        CefScriptedDriver(browser).load(QUrl(QStringLiteral("https://page.test/a")), ok);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), ok);
    }

    void directDownloadFollowsOneRedirect()
    {
        // The redirect names the full address of /file on the same server, and the body of that
        // second answer must be what lands in the file.
        m_server.route("GET", "^/moved$", LoopbackServer::redirect(302, m_server.url("/file").toEncoded()));
        m_server.route("GET", "^/file$", LoopbackServer::answer(200, "file bytes", {}, "application/octet-stream"));
        InnerBrowserWithNoBtn window;
        const QString file = m_files.filePath(QStringLiteral("moved.bin"));
        window.setDownloadFile(file);
        QSignalSpy ended(&window, &InnerBrowserWithNoBtn::signal_downloadEnded);
        window.startDownload(m_server.url("/moved"));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QCOMPARE(ended.first().first().toString(), QString());
        QCOMPARE(TestFiles::readFile(file), QByteArray("file bytes"));
    }

    void redirectLoopEnds()
    {
        // The server is shared, so requests of earlier tests have to be dropped before this one
        // counts its own.
        m_server.clearRequests();
        m_server.route("GET", "^/loop$", LoopbackServer::redirect(302, m_server.url("/loop").toEncoded()));
        InnerBrowserWithNoBtn window;
        const QString file = m_files.filePath(QStringLiteral("loop.bin"));
        window.setDownloadFile(file);
        QSignalSpy ended(&window, &InnerBrowserWithNoBtn::signal_downloadEnded);
        window.startDownload(m_server.url("/loop"));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QVERIFY(!ended.first().first().toString().isEmpty());
        // The first request plus five followed redirects make 6, so a loop may cost no more than
        // that before the download gives up with an error text and without a file.
        QVERIFY(m_server.requestCount() <= 6);
        QVERIFY(!QFileInfo::exists(file));
    }

    // A direct download stops as soon as its answer passes the limit, on the wire or
    // inflated: nothing past it is written, and the file stays as it was.
    void directDownloadStopsAtItsLimit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<qint64>("limit");   // 0: the window's own
        // 256 MiB in about 260 KB.
        const QByteArray bomb = gzipped(QByteArray(), QByteArray(1024 * 1024, 'b'), 256);
        QTest::newRow("gzip bomb") << bomb << true << qint64(1024 * 1024);
        // Under the file limit, but far more than its size on the wire.
        QTest::newRow("gzip bomb under the file limit") << bomb << true << qint64(0);
        // Plain data, 3 MiB against a limit of 1 MiB, so here the bytes on the wire pass the limit
        // rather than the inflated ones.
        QTest::newRow("longer than the limit") << QByteArray(3 * 1024 * 1024, 'l') << false << qint64(1024 * 1024);
    }

    void directDownloadStopsAtItsLimit()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        QFETCH(qint64, limit);
        LoopbackServer::Headers headers;
        if (compressed)
            headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        m_server.route("GET", "^/big$", LoopbackServer::answer(200, body, headers, "application/octet-stream"));
        InnerBrowserWithNoBtn window;
        // For a row with 0 the setter is not called, so the limit that the window starts with is
        // the one under test.
        if (limit > 0)
            window.setDownloadLimit(limit);
        const QString folder = rowFolder();
        const QString file = folder + QStringLiteral("/big.bin");
        // The file exists beforehand with known content, so a download that truncates or replaces
        // it before failing is noticed.
        QVERIFY(TestFiles::writeFile(file, "earlier"));
        window.setDownloadFile(file);
        QSignalSpy ended(&window, &InnerBrowserWithNoBtn::signal_downloadEnded);
        // Measuring starts just before the download, which leaves out the test data made earlier.
        const PeakMemory peak;
        window.startDownload(m_server.url("/big"));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        const qint64 grown = peak.growth();
        QVERIFY(!ended.first().first().toString().isEmpty());
        QCOMPARE(TestFiles::readFile(file), QByteArray("earlier"));
        // Lists whatever is in the folder besides big.bin, so a temporary file left behind by the
        // failed download fails the row.
        QCOMPARE(PlantedFiles::othersIn(folder, {QStringLiteral("big.bin")}), QStringList());
        // A negative growth is taken as no measurement, and the memory check is skipped.
        if (grown >= 0)
            QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
    }

    // The file changes only to a whole answer, written into a file of the download's own:
    // a link at the file or at the name beside it, the file swapped for a link while it is
    // written, a second download of the file at the same time, an empty or a cut answer
    // never change what a link leads to, and a failure keeps the earlier file.
    void directDownloadReplacesOnlyWhole_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("link at the file") << "target";
        QTest::newRow("hard link of an outside file at the file") << "hard target";
        QTest::newRow("link at the temporary") << "part";
        QTest::newRow("file swapped for a link mid-download") << "swapped";
        QTest::newRow("file hard-linked mid-download") << "hard linked";
        QTest::newRow("two downloads of the file at once") << "twice";
        QTest::newRow("Content-Length 0") << "empty";
        QTest::newRow("body cut short") << "cut";
        QTest::newRow("chunked body") << "chunked";
        QTest::newRow("chunked body cut between chunks") << "cut chunked";
        // Adds the rows that PlantedFiles defines itself to the ones named here.
        PlantedFiles::addGuardRows();
    }

    void directDownloadReplacesOnlyWhole()
    {
        QFETCH(QString, plant);
        // rowFolder() raises m_rows, so this line must stay ahead of the two server paths below,
        // which are built from that counter. In the first row it gives the folder row1, /whole/1
        // and /other/1.
        PlantedFiles::DownloadRow row(rowFolder(), QStringLiteral("page.bin"), plant);
        // The links and files of the row must be in place before the download starts.
        QVERIFY(row.plant());
        const QByteArray body(2 * 1024 * 1024, 'n');
        // Same length but another letter, so a file that mixes two downloads cannot be mistaken
        // for a whole one by its size.
        const QByteArray otherBody(body.size(), 'o');
        // Paths of the row's own: the first route that matches answers.
        const QString whole = QStringLiteral("/whole/%1").arg(m_rows);
        const QString other = QStringLiteral("/other/%1").arg(m_rows);
        for (const auto& route : {qMakePair(whole, body), qMakePair(other, otherBody)}) {
            // Copies of the answer only: the row's held files go with the row.
            const QByteArray served = row.served(route.second);
            const int pieceDelayMs = row.pieceDelayMs();
            const int cutAfter = row.cutAfter(route.second);
            const bool chunked = row.chunked();
            // Only the first download's route gets the row's hook for the pause after the first
            // piece; the other route gets a null one.
            const auto resume = route.first == whole ? row.resumeAfterFirstPiece() : nullptr;
            m_server.route("GET", route.first, [served, pieceDelayMs, cutAfter, chunked, resume](const LoopbackRequest&, LoopbackReply& reply) {
                reply.contentType = "application/octet-stream";
                reply.body = served;
                reply.pieceDelayMs = pieceDelayMs;
                reply.resumeAfterFirstPiece = resume;
                reply.cutAfter = cutAfter;
                reply.chunked = chunked;
            });
        }

        InnerBrowserWithNoBtn window;
        window.setDownloadFile(row.target());
        QSignalSpy ended(&window, &InnerBrowserWithNoBtn::signal_downloadEnded);
        window.startDownload(m_server.url(whole));
        std::unique_ptr<InnerBrowserWithNoBtn> second;
        // Declared after the window it watches, so it is destroyed before that window.
        std::unique_ptr<QSignalSpy> secondEnded;
        // Both windows write to the same target from different addresses. Each must end without an
        // error, and the file must hold one of the two bodies in full.
        if (row.is("twice")) {
            second = std::make_unique<InnerBrowserWithNoBtn>();
            secondEnded = std::make_unique<QSignalSpy>(second.get(), &InnerBrowserWithNoBtn::signal_downloadEnded);
            second->setDownloadFile(row.target());
            second->startDownload(m_server.url(other));
        }
        // Comes after the start and before the wait for the end, since the swap has to happen
        // while the answer is still being written.
        QVERIFY(row.swapWhileWritten());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        if (secondEnded) {
            QTRY_COMPARE_WITH_TIMEOUT(secondEnded->count(), 1, 30000);
            QCOMPARE(secondEnded->first().first().toString(), QString());
        }
        // Judged only after the downloads have ended. Both bodies are passed because with two
        // downloads either may be the last to replace the file.
        const QString problem = row.problem(ended.first().first().toString(), {body, otherBody});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void downloadWithoutFileLeavesDataUnread()
    {
        m_server.route("GET", "^/plain$", LoopbackServer::answer(200, "abc", {}, "text/plain"));
        InnerBrowserWithNoBtn window;
        window.startDownload(QUrl());
        window.startDownload(m_server.url("/plain"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount() > 0, 10000);
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        // The value only becomes part of the picture names here; it does not change the scaling.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        InnerBrowserWithNoBtn window;
        window.show();
        QVERIFY(WindowShots::shoot(&window, qEnvironmentVariable("VEMBRO_SHOT_DIR"), "innerbrowser-" + dpi));
        QVERIFY(WindowShots::shoot(window.findChild<QWidget*>(QStringLiteral("titleWidget")),
                                   qEnvironmentVariable("VEMBRO_SHOT_DIR"), "innerbrowser-title-" + dpi));
    }

private:
    // A member, because installTranslator() does not take ownership and the translator must stay
    // alive while it is installed.
    QTranslator m_translator;
    QTemporaryDir m_files;
    int m_rows = 0;

    // A folder of the row's own.
    QString rowFolder()
    {
        // The counter is raised first, so folders start at row1 and no two rows share one. If the
        // folder cannot be made, the result is an empty string.
        const QString folder = m_files.filePath(QStringLiteral("row%1").arg(++m_rows));
        return QDir().mkpath(folder) ? folder : QString();
    }

    // Finds the open browser whose parent is the native window of this page view. Closed browsers
    // are skipped, and the result is null until the engine has created one, so callers have to
    // poll.
    static CefBrowserImpl* browserOf(InnerBrowserWithNoBtn& window)
    {
        for (CefBrowserImpl* browser : CefRuntime::browsers()) {
            CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
            if (page && page->parentWindow() == window.pageView()->getCefWinId() && !browser->isClosed())
                return browser;
        }
        return nullptr;
    }

    LoopbackServer m_server{LoopbackServer::Https};
    QSslConfiguration m_systemTls;
};

QTEST_MAIN(TestInnerBrowserWithNoBtn)
#include "tst_innerbrowserwithnobtn.moc"
