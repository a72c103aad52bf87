/*
 * Checks the blessings window against a scripted browser backend: its fixed size, its ways of
 * closing, its handling of input method events, and screenshots for viewing by eye. The backend is
 * chosen once, before any window exists, and stopped after the last test. Tests that close the
 * window create it with new, as closing deletes it; the others keep it on the stack.
 */
#include "notify/SendBlessings.h"

#include "common/DpiScale.h"
#include "platform/cef/browser/CefRuntime.h"

#include "CefScriptedDriver.h"
#include "MessageLog.h"
#include "TestWait.h"
#include "WindowShots.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestSendBlessings : public QObject
{
    Q_OBJECT

private slots:
    // Pages load in the recording browser runtime, not in a real engine.
    void initTestCase()
    {
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
    }
    void cleanupTestCase() { CefScriptedDriver::stop(); }

    void showPageFixesWidthThenHeight()
    {
        SendBlessings window;
        // The height comes first: 300 and 500 give a window 500 wide and 300 high, each scaled for
        // the screen's DPI. Equal minimum and maximum sizes mean the user cannot resize it.
        window.showPage(300, 500, QStringLiteral("http://page.test/wish"));
        QCOMPARE(window.size(), QSize(DpiScale::scaleValue(500), DpiScale::scaleValue(300)));
        QCOMPARE(window.minimumSize(), window.maximumSize());
    }

    void closingReportsOnceAndDestroys_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("hidden mac control") << "mac";
        QTest::newRow("system menu") << "system";
    }
    void closingReportsOnceAndDestroys()
    {
        QFETCH(QString, way);
        QPointer<SendBlessings> window = new SendBlessings;
        window->show();
        QSignalSpy closed(window.data(), &SendBlessings::signal_close);
        if (way == QLatin1String("btnClose")) {
            QWidget* button = window->findChild<QWidget*>(QStringLiteral("btnClose"));
            QVERIFY(button);
            QPushButton* push = button->findChild<QPushButton*>();
            QVERIFY(push);
            push->click();
        } else if (way == QLatin1String("mac")) {
            QWidget* mac = window->findChild<QWidget*>(QStringLiteral("macMinMaxWidget"));
            QVERIFY(mac && mac->isHidden());
            // Calls the signal by name through the meta-object, so no header for the control's
            // type is needed. The result is false if the name does not exist.
            QVERIFY(QMetaObject::invokeMethod(mac, "closeClicked"));
        } else {
            QVERIFY(window->close());
        }
        // A late second request while the deletion is pending.
        if (window)
            window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), TestWait::bound(500));
        // Two close requests may have been made by now, yet signal_close must have been sent
        // exactly once.
        QCOMPARE(closed.count(), 1);
    }

    void unfinishedCompositionStaysWithInputMethod()
    {
        SendBlessings window;
        QWidget* page = window.findChild<QWidget*>(QStringLiteral("webEngineView"));
        QVERIFY(page);
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        // True means the event is held back from the page, as "ni" is still being composed. The
        // cast is there because eventFilter is public in QObject, whatever access the derived
        // class gives it.
        QVERIFY(static_cast<QObject&>(window).eventFilter(page, &composing));
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("你"));
        QVERIFY(!static_cast<QObject&>(window).eventFilter(page, &committed));
        // A commit string lets the event through even when a new composition, "hao", comes with
        // it; holding it back would lose the finished "你".
        QInputMethodEvent both(QStringLiteral("hao"), {});
        both.setCommitString(QStringLiteral("你"));
        QVERIFY(!static_cast<QObject&>(window).eventFilter(page, &both));
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        SendBlessings window;
        window.show();
        // VEMBRO_DPI is used here only in the file name, so an unset variable gives
        // "sendblessings-96".
        QVERIFY(WindowShots::shoot(&window, qEnvironmentVariable("VEMBRO_SHOT_DIR"),
                                   QStringLiteral("sendblessings-") + qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"))));
        // The native page area grabs black without a page; the title row on its own.
        QVERIFY(WindowShots::shoot(window.findChild<QWidget*>(QStringLiteral("titleWidget")),
                                   qEnvironmentVariable("VEMBRO_SHOT_DIR"),
                                   QStringLiteral("sendblessings-title-") + qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"))));
    }
};

QTEST_MAIN(TestSendBlessings)
#include "tst_sendblessings.moc"
