#include "notify/SmallMsgBox.h"
#include "notify/SystemTrayManager.h"

#include "TempHome.h"
#include "TestWait.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QCursor>
#include <QScreen>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Under a real X server with a real tray host: the pointer resting on the icon opens the
// unread-message box, and moving away hides it again a second later.
class TestTrayHost : public QObject
{
    Q_OBJECT

    TempHome m_home;
    CGlobalData m_context;
    QProcess m_host;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            QSKIP("no tray host: the trayer program is not installed");
        CommonFun::setGlobalData(&m_context);
        // The tray reads its pictures from beside the program: the build links them into
        // this test's own folder, so no other test finds them beside itself.
        QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources")));
        m_host.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                              QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                              QStringLiteral("--height"), QStringLiteral("24")});
        QVERIFY(m_host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void cleanupTestCase()
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.terminate();
            if (!m_host.waitForFinished(TestWait::bound(500)))
                m_host.kill();
            m_host.waitForFinished(5000);
        }
        CommonFun::setGlobalData(nullptr);
    }

    void hoverOpensAndHidesTheBox()
    {
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        SmallMsgBox* box = SmallMsgBox::getInstance();
        QSystemTrayIcon* icon = tray->trayIcon();
        MessageData msg;
        msg.time = QStringLiteral("t1");
        tray->addUnreadMsg(QStringLiteral("u2002"), msg);
        // The icon reports (0, 0) until the host has embedded it at the right end of its panel.
        QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isValid() && icon->geometry().left() > 0, 10000);
        QVERIFY(box->isHidden());

        QCursor::setPos(icon->geometry().center());
        QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), TestWait::bound(500));
        QVERIFY(!box->showTimer()->isActive());
        const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/tray-hover.png")));
        }

        QCursor::setPos(10, 10);
        QTRY_VERIFY_WITH_TIMEOUT(box->showTimer()->isActive(), TestWait::bound(300));
        QTRY_VERIFY_WITH_TIMEOUT(box->isHidden(), TestWait::bound(300));
        tray->abortAllShake();
        box->removeAll();
    }
};

QTEST_MAIN(TestTrayHost)
#include "tst_trayhost.moc"
