#include "qcef/InnerBrowserWithNoBtn.h"

#include "common/DpiScale.h"
#include "qcef/QCommCefView.h"

#include "CefScriptedDriver.h"
#include "MessageLog.h"
#include "CompressedAnswers.h"
#include "LoopbackServer.h"
#include "WindowShots.h"

#include <QBuffer>
#include <QInputMethodEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTranslator>
#include <QtTest>

// The embedded browser window: size, closing, the bar-less form, the input-method filter,
// load results and the direct download slots.
class TestInnerBrowserWithNoBtn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        // Pictures and translations beside the program.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        QVERIFY(m_server.start());
        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_server.clientSslConfiguration());
    }
    void cleanupTestCase()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        m_server.stop();
        CefScriptedDriver::stop();
    }

    void loadPageFixesWidthThenHeight()
    {
        InnerBrowserWithNoBtn window;
        QCOMPARE(window.size(), DpiScale::scaleSize(QSize(400, 600)));
        window.loadPage(300, 500, QStringLiteral("http://page.test/wish"));
        QCOMPARE(window.size(), DpiScale::scaleSize(QSize(500, 300)));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.pageView()->isbrowserStartInit());
    }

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
        QPointer<InnerBrowserWithNoBtn> window = new InnerBrowserWithNoBtn(false);
        window->show();
        QSignalSpy closed(window.data(), &InnerBrowserWithNoBtn::signal_close);
        if (way == QLatin1String("btnClose")) {
            QWidget* button = window->findChild<QWidget*>(QStringLiteral("btnClose"));
            QVERIFY(button);
            button->findChild<QPushButton*>()->click();
        } else if (way == QLatin1String("mac")) {
            QWidget* mac = window->findChild<QWidget*>(QStringLiteral("macMinMaxWidget"));
            QVERIFY(mac && mac->isHidden());
            QVERIFY(QMetaObject::invokeMethod(mac, "closeClicked"));
        } else if (way == QLatin1String("slot")) {
            window->slot_close();
        } else {
            QVERIFY(window->close());
        }
        if (window)
            window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
        QCOMPARE(closed.count(), 1);
    }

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
        window.findChild<QWidget*>(QStringLiteral("btnClose"))->findChild<QPushButton*>()->click();
        QCoreApplication::processEvents();
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.isVisible());
    }

    void unfinishedCompositionStaysWithInputMethod()
    {
        InnerBrowserWithNoBtn window;
        QObject* page = window.pageView();
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QVERIFY(static_cast<QObject&>(window).eventFilter(page, &composing));
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("你"));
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
        QTRY_VERIFY_WITH_TIMEOUT((browser = browserOf(window)) != nullptr, 10000);
        CefScriptedDriver(browser).load(QUrl(QStringLiteral("https://page.test/a")), ok);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), ok);
    }

    void directDownloadFollowsOneRedirect()
    {
        m_server.route("GET", "^/moved$", LoopbackServer::redirect(302, m_server.url("/file").toEncoded()));
        m_server.route("GET", "^/file$", LoopbackServer::answer(200, "file bytes", {}, "application/octet-stream"));
        InnerBrowserWithNoBtn window;
        QBuffer file;
        QVERIFY(file.open(QIODevice::WriteOnly));
        window.setDownloadFile(&file);
        window.startDownload(m_server.url("/moved"));
        QTRY_VERIFY_WITH_TIMEOUT(!file.isOpen(), 10000);
        QCOMPARE(file.data(), QByteArray("file bytes"));
    }

    void redirectLoopEnds()
    {
        m_server.clearRequests();
        m_server.route("GET", "^/loop$", LoopbackServer::redirect(302, m_server.url("/loop").toEncoded()));
        InnerBrowserWithNoBtn window;
        QBuffer file;
        QVERIFY(file.open(QIODevice::WriteOnly));
        window.setDownloadFile(&file);
        window.startDownload(m_server.url("/loop"));
        QTRY_VERIFY_WITH_TIMEOUT(!file.isOpen(), 10000);
        QVERIFY(m_server.requestCount() <= 6);
        QVERIFY(file.data().isEmpty());
    }

    // A direct download stops as soon as its answer passes the limit, on the wire or
    // inflated: nothing past it is written.
    void directDownloadStopsAtItsLimit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        // 256 MiB in about 260 KB.
        QTest::newRow("gzip bomb") << gzipped(QByteArray(), QByteArray(1024 * 1024, 'b'), 256) << true;
        QTest::newRow("longer than the limit") << QByteArray(3 * 1024 * 1024, 'l') << false;
    }

    void directDownloadStopsAtItsLimit()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        LoopbackServer::Headers headers;
        if (compressed)
            headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        m_server.route("GET", "^/big$", LoopbackServer::answer(200, body, headers, "application/octet-stream"));
        const qint64 limit = 1024 * 1024;
        InnerBrowserWithNoBtn window;
        window.setDownloadLimit(limit);
        QBuffer file;
        QVERIFY(file.open(QIODevice::WriteOnly));
        window.setDownloadFile(&file);
        const PeakMemory peak;
        window.startDownload(m_server.url("/big"));
        QTRY_VERIFY_WITH_TIMEOUT(!file.isOpen(), 20000);
        const qint64 grown = peak.growth();
        QVERIFY2(file.data().size() <= limit, qPrintable(QString::number(file.data().size())));
        if (grown >= 0)
            QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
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
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        InnerBrowserWithNoBtn window;
        window.show();
        QVERIFY(WindowShots::shoot(&window, qEnvironmentVariable("VEMBRO_SHOT_DIR"), "innerbrowser-" + dpi));
        QVERIFY(WindowShots::shoot(window.findChild<QWidget*>(QStringLiteral("titleWidget")),
                                   qEnvironmentVariable("VEMBRO_SHOT_DIR"), "innerbrowser-title-" + dpi));
    }

private:
    QTranslator m_translator;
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
