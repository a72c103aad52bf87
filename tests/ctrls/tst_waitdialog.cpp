/*
 * Tests a wait window from the outside: how its size follows the text, which actions dismiss it
 * and which of them count as a cancel, when its animation runs and how it is dragged. Each test
 * that opens a window builds its own, finds the inner labels and buttons by object name and drives
 * them mostly with synthetic events. initTestCase has to copy the animation beside the executable
 * first, or the movie checks would have nothing to play. The sizing test is also repeated in a
 * child process with a different DPI setting.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CWaitLoading.h"

#include "DpiChild.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Null when the label isn't found or has no movie set, so callers verify the result before using
// it.
QMovie* movieOf(CWaitLoading& window)
{
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblLoading"));
    return label ? label->movie() : nullptr;
}

// The inner QPushButton of a composite button (CIconButtonEx "pushButton",
// PushButtonEx "btnEx").
QPushButton* innerButton(CWaitLoading& window, const char* outer, const char* inner)
{
    // Looking for the outer widget first matters because the inner name belongs to the button
    // class and may occur once per composite button. Either one missing gives null.
    auto* owner = window.findChild<QWidget*>(QLatin1String(outer));
    return owner ? owner->findChild<QPushButton*>(QLatin1String(inner)) : nullptr;
}

// button is the one that changed and buttons are those held afterwards: a press passes the same
// button for both, a move passes NoButton and the held one, a release passes the button and
// NoButton. The global position is given separately because the window itself shifts under the
// pointer during a drag.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons, const QPoint& global)
{
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestWaitDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // The tests close and hide their only window again and again; Qt would otherwise take each
        // one for the last and ask the application to quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);

        // The animation is read from beside the program.
        const QString source = QFINDTESTDATA("../../Resources/images/commonctrls/kvim_repair_loading.gif");
        QVERIFY(!source.isEmpty());
        const QString target = QCoreApplication::applicationDirPath()
            + QStringLiteral("/Resources/images/commonctrls/kvim_repair_loading.gif");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first. The
        // result is ignored because on a first run there is nothing to remove.
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target));
    }

    void cleanupTestCase()
    {
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // The window keeps to the screen: a long text wraps and the window grows in height.
    void sizeFollowsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << QStringLiteral("正在修复，请耐心等待...") << false;
        QTest::newRow("800 ideographs") << QString(800, QChar(0x4FEE)) << true;
    }

    void sizeFollowsTheText()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);

        CWaitLoading wait;
        wait.setText(text);
        wait.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wait));
        const QRect screen = wait.screen()->availableGeometry();
        auto* label = wait.findChild<QLabel*>(QStringLiteral("lblText"));
        QVERIFY2(wait.width() <= screen.width(), qPrintable(QString::number(wait.width())));
        QCOMPARE(label->wordWrap(), wraps);
        // Only the wrapped text is held to this; the short row passes through !wraps and is
        // checked by its exact size instead.
        QVERIFY(label->heightForWidth(label->width()) <= label->height() || !wraps);
        // Serves both rows: a wrapped text must make the window higher than the scaled 130, and a
        // short one must not.
        QCOMPARE(wait.height() > DpiScale::scaleValue(130), wraps);
        if (!wraps)
            QCOMPARE(wait.size(), DpiScale::scaleSize(QSize(285, 130)));
        // Everything stays inside the window.
        for (QWidget* child : wait.findChildren<QWidget*>()) {
            // Looks only at visible siblings of the text label. Children inside a composite button
            // are placed by that button, and a hidden widget takes up no room.
            if (child->isVisible() && child->parentWidget() == label->parentWidget())
                QVERIFY2(wait.rect().contains(QRect(child->mapTo(&wait, QPoint(0, 0)), child->size())),
                         qPrintable(child->objectName()));
        }
    }

    void otherFactors()
    {
        // Keeps a child process from starting children of its own if it ever reaches this test.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        // Naming the one test limits the child to its two rows, and the child's output becomes the
        // failure message here.
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("sizeFollowsTheText")}), output.constData());
    }

    void dismissals_data()
    {
        QTest::addColumn<QString>("action");
        // The exact number of signal_cancel emissions: a dismissal by the user must report once,
        // neither missed nor doubled on its way through the close handling.
        QTest::addColumn<int>("cancels");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("escape") << "escape" << 1 << true;
        QTest::newRow("close button") << "close" << 1 << true;
        QTest::newRow("cancel button") << "cancel" << 1 << true;
        QTest::newRow("window system close") << "system" << 1 << true;
        QTest::newRow("owner's close is no cancel") << "owner" << 0 << true;
        QTest::newRow("disabled close button") << "disabled" << 0 << false;
        QTest::newRow("other keys are swallowed") << "key" << 0 << false;
    }

    void dismissals()
    {
        QFETCH(QString, action);
        QFETCH(int, cancels);
        QFETCH(bool, hidden);

        CWaitLoading window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Attached once the window is up, so that only signals caused by the action are counted.
        QSignalSpy spy(&window, &CWaitLoading::signal_cancel);

        if (action == QLatin1String("escape")) {
            QTest::keyClick(&window, Qt::Key_Escape);
        } else if (action == QLatin1String("close") || action == QLatin1String("disabled")) {
            // Shares the click path with "close": the button is merely switched off first, and the
            // same click must then neither cancel nor hide.
            if (action == QLatin1String("disabled"))
                window.enableCloseButton(false);
            QPushButton* button = innerButton(window, "btnClose", "pushButton");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (action == QLatin1String("cancel")) {
            QPushButton* button = innerButton(window, "btnCancel", "btnEx");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (action == QLatin1String("system")) {
            // What the window manager's close delivers: a spontaneous close.
            QCloseEvent close;
            // Sent to the QWindow because its handler turns this into a spontaneous close of the
            // widget. The close() call in the next branch isn't spontaneous, which is how the two
            // can be told apart.
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        } else if (action == QLatin1String("owner")) {
            window.close();
        } else {
            QTest::keyClick(&window, Qt::Key_A);
            // Tried besides a letter because Return would press the default button in an ordinary
            // QDialog.
            QTest::keyClick(&window, Qt::Key_Return);
        }

        QCOMPARE(spy.count(), cancels);
        QCOMPARE(window.isHidden(), hidden);
        if (cancels > 0) {
            QVERIFY(movieOf(window));
            QCOMPARE(movieOf(window)->state(), QMovie::NotRunning);
        }
    }

    // Dismissed windows are shown again for the next job; the picture must move again.
    void animationRestartsOnShow()
    {
        CWaitLoading window;
        QMovie* movie = movieOf(window);
        QVERIFY(movie);
        QVERIFY(movie->isValid());
        // The movie already runs after construction, before the window is first shown.
        QCOMPARE(movie->state(), QMovie::Running);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_close();
        QCOMPARE(movie->state(), QMovie::NotRunning);

        window.show();
        QCOMPARE(movie->state(), QMovie::Running);
        // The state alone doesn't prove that the picture moves, so wait for a frame that comes
        // after the second show.
        QSignalSpy frames(movie, &QMovie::frameChanged);
        QVERIFY(frames.wait(TestWait::bound(2000)));
    }

    void drag_data()
    {
        QTest::addColumn<int>("buttonValue");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left button") << int(Qt::LeftButton) << true;
        QTest::newRow("right button") << int(Qt::RightButton) << false;
    }

    void drag()
    {
        QFETCH(int, buttonValue);
        const auto button = static_cast<Qt::MouseButton>(buttonValue);
        QFETCH(bool, moves);

        CWaitLoading window;
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read back instead of assuming (100,100), since the window system may place the window
        // elsewhere.
        const QPoint start = window.pos();
        const QPoint grab(40, 10);
        const QPoint step(30, 20);

        sendMouse(&window, QEvent::MouseButtonPress, grab, button, button, start + grab);
        // From a start of (100,100) the press is at global (140,110) and this move at (170,130),
        // so the left button must carry the window to (130,120) while the right one leaves it
        // alone.
        sendMouse(&window, QEvent::MouseMove, grab + step, Qt::NoButton, button, start + grab + step);
        QCOMPARE(window.pos(), moves ? start + step : start);
        sendMouse(&window, QEvent::MouseButtonRelease, grab + step, button, Qt::NoButton, start + grab + step);

        // After the release the pointer moves alone.
        const QPoint afterRelease = window.pos();
        // The pointer is now another (30,20) further on in global terms; a drag that had not ended
        // with the release would carry the window along by that much.
        sendMouse(&window, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton, start + grab + step * 2);
        QCOMPARE(window.pos(), afterRelease);
    }
};

QTEST_MAIN(TestWaitDialog)
#include "tst_waitdialog.moc"
