/*
 * Checks the main window's free-space warning, its cache clean-up request and the fitting of its
 * normal geometry, using a service double and a plugin bench. The double, user configuration and
 * plugin are set up once; each test row then gets a reset double and a new window. Free-space
 * tests inject a provider with a fixed figure and count the warnings that arrive.
 */
#include "../http/ServiceDouble.h"
#include "../notify/PluginBench.h"

#include "appcore/MainEventProcess.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "db/BasicInfoDatabase.h"
#include "mainwindow/CMainWindowNew.h"

#include <QAtomicInt>
#include <QScreen>
#include <QtTest>

#include <memory>

// The window's side of the free-space check and its small operations that no path calls.
class TestMainWindowDisk : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Created in initTestCase() once the double is running, as its file root lies in the double's
    // home.
    std::unique_ptr<CUserConfigCache> m_cache;
    PluginBench m_plugins;
    std::unique_ptr<CMainWindowNew> m_window;

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_double.start());
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        m_cache->m_strMsgFileRoot = m_double.home().filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(m_cache->m_strMsgFileRoot));
        m_double.answerOthers(404, QByteArray());
        QVERIFY(m_plugins.load({QStringLiteral("BrelinView")}));
    }

    void cleanupTestCase()
    {
        // Other code reaches the cache through this global pointer, so it is cleared while the
        // cache still exists.
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        // Repeated from initTestCase() because the reset comes just before, and set ahead of the
        // window's construction.
        m_double.answerOthers(404, QByteArray());
        m_window = std::make_unique<CMainWindowNew>();
    }

    void cleanup()
    {
        QPointer<QThread> loader = m_window->defaultDataLoader();
        // The loader thread must be gone before the window and then the databases are closed.
        QTRY_VERIFY_WITH_TIMEOUT(!loader, 15000);
        m_window.reset();
        closeAllDatabases();
        QVERIFY(m_double.finish());
    }

    void freeSpace_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<qint64>("freeMiB");
        QTest::addColumn<int>("warnings");
        // The rows pin the limit: 199 MiB warns and 200 MiB does not.
        QTest::newRow("low, check slot") << 0 << qint64(150) << 1;
        QTest::newRow("low, time-out slot") << 1 << qint64(150) << 1;
        QTest::newRow("low, plain method") << 2 << qint64(199) << 1;
        QTest::newRow("enough") << 0 << qint64(200) << 0;
    }

    // One check, one warning at most, delivered to the window's thread.
    void freeSpace()
    {
        QFETCH(int, entry);
        QFETCH(qint64, freeMiB);
        QFETCH(int, warnings);
        QAtomicInt measured;
        // The counter is atomic because the provider may be called from another thread. For 199
        // MiB it returns 208666624 bytes.
        m_window->setDiskSpaceProvider([&measured, freeMiB](const QString&) {
            measured.fetchAndAddOrdered(1);
            return freeMiB * 1024 * 1024;
        });
        if (entry == 0)
            m_window->slot_checkDiskFreeSpace();
        else if (entry == 1)
            m_window->slot_checkDiskTimeOut();
        else
            m_window->checkDiskFreeSpace();
        // Without this wait the "enough" row would pass at once, as its count is 0 before anything
        // was measured.
        QTRY_VERIFY_WITH_TIMEOUT(measured.loadAcquire() >= 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->noFreeSpaceWarnings(), warnings, 15000);
        // The count is compared again after settling, to catch a second warning that arrives late.
        ServiceDouble::settle(3);
        QCOMPARE(m_window->noFreeSpaceWarnings(), warnings);
    }

    // Two checks in a row warn twice.
    void twoChecksTwoWarnings()
    {
        m_window->setDiskSpaceProvider([](const QString&) { return qint64(1024); });
        m_window->slot_checkDiskFreeSpace();
        m_window->slot_checkDiskFreeSpace();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->noFreeSpaceWarnings(), 2, 15000);
    }

    // The cache clean-up asks the chat page for the files it still uses.
    void clearResourcesAsksTheChatPage()
    {
        // Drops messages received earlier, so the single one counted below comes from this call.
        PluginBench::clear(PLUGIN_ID_BRELINVIEW);
        m_window->clearResources();
        QCOMPARE(PluginBench::received(PLUGIN_ID_BRELINVIEW, {MainEventProcess::EVT_APP_TASK_LIST}).size(), 1);
    }

    // A normal geometry beyond the screen's right edge and larger than it comes back inside,
    // no smaller than the window's minimum.
    void normalGeometryFitted()
    {
        // Lifts the minimum size, which would otherwise raise the height of 100 set next.
        m_window->setMinimumSize(0, 0);
        m_window->setGeometry(20000, 30, 30000, 100);
        m_window->maxMainWindow();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        m_window->fitNormalGeometry();
        const QRect fitted = m_window->normalGeometry();
        QCOMPARE(fitted.left(), area.left());
        // On an area 1920 wide with no scaling this gives 1920; on one 800 wide the minimum of 890
        // wins.
        QCOMPARE(fitted.width(), qMax(area.width(), DpiScale::scaleValue(890)));
        // The height of 100 is raised to the scaled minimum of 620.
        QCOMPARE(fitted.height(), DpiScale::scaleValue(620));
    }
};

QTEST_MAIN(TestMainWindowDisk)
#include "tst_mainwindowdisk.moc"
