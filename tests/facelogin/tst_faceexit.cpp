#include "ScriptedFaceEngine.h"
#include "../appcore/TestLog.h"

#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/KorvelFaceDetect.h"
#include "platform/camera/CCameraDS.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's exit with the face thread at work: one process, since the exit ends capturing
// for good.
class TestFaceExit : public QObject
{
    Q_OBJECT

    TestLog m_log;
    QTemporaryDir m_dir;
    std::shared_ptr<FaceScript> m_script = std::make_shared<FaceScript>();

    QStringList m_lines;

    // Collects log lines until one holds text.
    bool logShows(const QString& text)
    {
        return QTest::qWaitFor([&] {
            m_lines << m_log.newLines();
            return !m_lines.filter(text).isEmpty();
        }, 30000);
    }

    QByteArray fifo() const { return QFile::encodeName(m_dir.filePath(QStringLiteral("hang_000.png"))); }

    QByteArray sequence() const
    {
        return (QStringLiteral("Front=") + m_dir.filePath(QStringLiteral("seq_%03d.png"))).toUtf8();
    }

    static QByteArray hungIn() { return qgetenv("FACE_EXIT_HUNG_IN"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_dir.isValid());
        QImage frame(64, 48, QImage::Format_RGB888);
        frame.fill(QColor(90, 60, 30));
        for (int i = 0; i < 200; ++i)
            QVERIFY(frame.save(m_dir.filePath(QStringLiteral("seq_%1.png").arg(i, 3, 10, QLatin1Char('0')))));
        // The first picture of a source is a FIFO no writer feeds: the capture library's open
        // hangs on it.
        QCOMPARE(::mkfifo(fifo().constData(), 0600), 0);
        std::shared_ptr<FaceScript> script = m_script;
        KorvelFaceDetect::setEngineFactory([script] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(script)); });
        KorvelFaceDetect::setMonitorSink([](const CustomMonitorRecord&) {});
        m_script->blinkOnCall = 0; // no blink: the scan previews until it is stopped
    }

    void cleanupTestCase() { m_log.stop(); }

    // The program quits while the scan's camera hangs in its opening or in a frame, in a
    // process of its own: the scan stops at once, the face thread ends, and the application's
    // own end waits within what is left of the exit's one bound.
    void quitWithHungCamera_data()
    {
        QTest::addColumn<QByteArray>("where");
        QTest::newRow("hung in the opening") << QByteArray("open");
        QTest::newRow("hung in a frame") << QByteArray("read");
    }

    void quitWithHungCamera()
    {
        QFETCH(QByteArray, where);
        if (!hungIn().isEmpty())
            QSKIP("the parent's row");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FACE_EXIT_HUNG_IN"), QString::fromLatin1(where));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("quitInChild")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestFaceExit::quitInChild()"), output.constData());
    }

    void quitInChild()
    {
        const QByteArray where = hungIn();
        if (where.isEmpty())
            QSKIP("run by quitWithHungCamera");
        QTemporaryDir dir;
        QImage frame(64, 48, QImage::Format_RGB888);
        frame.fill(QColor(90, 60, 30));
        const bool inOpening = where == "open";
        for (int i = inOpening ? 1 : 0; i < 20; ++i)
            if (i != 1 || inOpening)
                QVERIFY(frame.save(dir.filePath(QStringLiteral("hang_%1.png").arg(i, 3, 10, QLatin1Char('0')))));
        const QByteArray fifo = QFile::encodeName(dir.filePath(inOpening ? QStringLiteral("hang_000.png")
                                                                          : QStringLiteral("hang_001.png")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        qputenv(CCameraDS::SOURCES_VARIABLE, (QStringLiteral("Front=") + dir.filePath(QStringLiteral("hang_%03d.png"))).toUtf8());

        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        // A writer that only holds the FIFO open: the reader waits on it.
        int writer = -1;
        QVERIFY(QTest::qWaitFor([&] {
            writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        }, 30000));

        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec(); // aboutToQuit: the first exit path
        QVERIFY(CFaceDetectMgr::threadEnded());
        QVERIFY(logShows(QStringLiteral("exit fun KorvelFaceDetect::beginFaceDetectLogin() u1")));
        QVERIFY(logShows(QStringLiteral("1 capture jobs still run")));
        const QDeadlineTimer bound = CFaceDetectMgr::exitDeadline();
        QVERIFY(!bound.isForever());
        // The application's end runs the exit again: it keeps the bound it found.
        QVERIFY(!CFaceDetectMgr::shutdown());
        QCOMPARE(CFaceDetectMgr::exitDeadline().deadlineNSecs(), bound.deadlineNSecs());

        ::close(writer);
        QTRY_COMPARE_WITH_TIMEOUT(CCameraDS::runningJobs(), 0, 30000);
    }

    // A scan runs, and a capture job of an earlier scan still hangs in the capture library:
    // the exit stops the scan and ends the face thread, opens no camera again, and waits its
    // bound for the hung job, which it reports. Freed, the job counts itself out.
    void exitStopsScanAndWaitsForCapture()
    {
        if (!hungIn().isEmpty())
            QSKIP("the parent's row");
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        QSignalSpy camera(manager, &CFaceDetectMgr::signal_initCameraResult);
        QSignalSpy captured(manager, &CFaceDetectMgr::singal_capturePicture);

        qputenv(CCameraDS::SOURCES_VARIABLE, (QStringLiteral("Front=") + m_dir.filePath(QStringLiteral("hang_%03d.png"))).toUtf8());
        manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        QVERIFY(camera.wait(30000));
        QCOMPARE(camera.last().first().toBool(), false);
        QCOMPARE(CCameraDS::runningJobs(), 1);

        QVERIFY(logShows(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1")));
        qputenv(CCameraDS::SOURCES_VARIABLE, sequence());
        QSignalSpy previews(manager, &CFaceDetectMgr::signal_sendCatchImage);
        manager->beginFaceDetectLogin(QStringLiteral("u2"), QString(), false);
        QVERIFY(previews.wait(30000));

        QVERIFY(!CFaceDetectMgr::shutdown());
        QVERIFY(CFaceDetectMgr::threadEnded());
        QCOMPARE(CCameraDS::runningJobs(), 1);
        QVERIFY(logShows(QStringLiteral("1 capture jobs still run")));
        QCOMPARE(m_lines.filter(QStringLiteral("exit fun KorvelFaceDetect::beginFaceDetectLogin() u2")).size(), 1);
        QCOMPARE(m_lines.filter(QStringLiteral("CFaceDetectThreadObject::slot_endThread()")).size(), 1);
        QCOMPARE(captured.count(), 0);

        // No capture starts any more, not even one asked for directly.
        CCameraDS direct;
        QVERIFY(!direct.openCamera(0, false, 320, 240));
        // Requests after the exit go nowhere; a second exit has nothing left to do.
        manager->beginFaceDetectLogin(QStringLiteral("u3"), QString(), false);
        QVERIFY(!CFaceDetectMgr::shutdown(0));

        // A writer that comes and goes ends each open the capture library tries on it.
        QTRY_VERIFY_WITH_TIMEOUT(([this] {
                                     const int writer = ::open(fifo().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                                     if (writer >= 0)
                                         ::close(writer);
                                     return CCameraDS::runningJobs() == 0;
                                 }()),
                                 30000);
        QVERIFY(CFaceDetectMgr::shutdown(0));
        m_lines << m_log.newLines();
        QVERIFY(m_lines.filter(QStringLiteral(" u3")).isEmpty());
    }
};

QTEST_MAIN(TestFaceExit)
#include "tst_faceexit.moc"
