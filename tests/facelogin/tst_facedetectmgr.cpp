/*
 * Runs the face manager and its worker thread against a scripted engine, numbered pictures in
 * place of a camera and a loopback comparison service. Requests go in through the manager;
 * record() turns the signals that come back into short texts in m_events, and logShows() gathers
 * the log in m_logLines, so tests can compare order and counts. The manager outlives the single
 * tests, so each sets the script and calls record() before it starts a scan, and cleanup() cuts
 * the connections afterwards. The face thread must end before the log stops.
 */
#include "FifoReaderWatch.h"
#include "LoopbackServer.h"
#include "ScriptedFaceEngine.h"
#include "TestWait.h"
#include "../appcore/TestLog.h"

#include "constants/CUrlConfig.h"
#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/KorvelFaceDetect.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString COMPARE = QStringLiteral("/frpm/recognition/compareingroup.do");

} // namespace

// The manager as the interface thread sees it: requests go to the face thread, results come
// back as the manager's signals.
class TestFaceDetectMgr : public QObject
{
    Q_OBJECT

    TestLog m_log;
    // Holds the camera's pictures and the allurl.ini for the service's address.
    QTemporaryDir m_dir;
    LoopbackServer m_service{LoopbackServer::Https};
    QSslConfiguration m_systemTls;
    // Shared with the engines that the factory makes, so a test changes their behaviour by setting
    // fields here, without a new factory.
    std::shared_ptr<FaceScript> m_script = std::make_shared<FaceScript>();
    QStringList m_events;
    // Keeps what logShows() has read, so that lines can be counted after the wait. Tests that
    // count clear it first.
    QStringList m_logLines;
    // The manager stays alive between tests, so its connections have to be cut by hand.
    QList<QMetaObject::Connection> m_connections;

    // Starts a new event list and listens to the manager until cleanup(). A bool is written as 1
    // or 0, so a camera that opened gives "camera:1".
    void record(CFaceDetectMgr* manager)
    {
        m_events.clear();
        m_connections << connect(manager, &CFaceDetectMgr::signal_initCameraResult, this,
                                 [this](bool ok) { m_events << QStringLiteral("camera:%1").arg(ok); });
        m_connections << connect(manager, &CFaceDetectMgr::signal_initModels, this, [this](int type, bool ok) {
            m_events << QStringLiteral("models:%1:%2").arg(type).arg(ok);
        });
        m_connections << connect(manager, &CFaceDetectMgr::signal_sendCatchImage, this,
                                 [this](int, int, int, QPixmap, int statues) {
                                     m_events << QStringLiteral("preview:%1").arg(statues);
                                 });
        m_connections << connect(manager, &CFaceDetectMgr::singal_checkEyeStation, this,
                                 [this](bool ok) { m_events << QStringLiteral("eye:%1").arg(ok); });
        m_connections << connect(manager, &CFaceDetectMgr::singal_capturePicture, this,
                                 [this](bool ok) { m_events << QStringLiteral("capture:%1").arg(ok); });
        m_connections << connect(manager, &CFaceDetectMgr::sign_KorvelFaceDetect_compareingroupFinish, this,
                                 [this](bool ok, int status) { m_events << QStringLiteral("compare:%1:%2").arg(ok).arg(status); });
        // The picture's size goes into the text, so a missing or scaled picture shows up in a
        // plain comparison.
        m_connections << connect(manager, &CFaceDetectMgr::signal_faceUpdateFinished, this, [this](bool ok, QPixmap img) {
            m_events << QStringLiteral("updated:%1:%2x%3").arg(ok).arg(img.width()).arg(img.height());
        });
        // None of these signals should come in the scans tested here. The string form of connect
        // lets one loop cover signals with different arguments, as the slot takes none of them.
        for (const char* unused : {SIGNAL(singal_checkMouthStation(bool)), SIGNAL(singal_checkShakeHead(bool)),
                                   SIGNAL(signal_compareInGroup(bool)), SIGNAL(signal_catchImgFinished(QString, QPixmap))})
            m_connections << connect(manager, unused, this, SLOT(unexpected()));
    }

    // Collects log lines until one holds text.
    bool logShows(const QString& text)
    {
        // The wait handles events, so manager signals are delivered meanwhile. Lines gathered
        // earlier count too: an old match returns at once unless m_logLines was cleared.
        return QTest::qWaitFor([&] {
            m_logLines << m_log.newLines();
            return !m_logLines.filter(text).isEmpty();
        }, 20000);
    }

    // The capture library fills in %03d itself, counting up from seq_000.png.
    QByteArray sequence() const { return (QStringLiteral("Front=") + m_dir.filePath(QStringLiteral("seq_%03d.png"))).toUtf8(); }

    // A writer of the FIFO, once the camera has opened it for reading; -1 when it never did.
    static int readerCame(const QString& fifo)
    {
        // Opening a FIFO for writing with O_NONBLOCK fails as long as nobody reads it, so the
        // first success proves that the camera has reached its open. The caller owns the
        // descriptor and must close it.
        int writer = -1;
        const bool came = QTest::qWaitFor([&] {
            writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        }, 30000);
        return came ? writer : -1;
    }

    int logIndex(const QString& text) const
    {
        for (int i = 0; i < m_logLines.size(); ++i)
            if (m_logLines.at(i).contains(text))
                return i;
        return -1;
    }

public slots:
    // A public slot, since Qt Test would run a private one as a test.
    void unexpected() { m_events << QStringLiteral("unexpected"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_dir.isValid());
        // A FIFO whose reader leaves while it is written to.
        std::signal(SIGPIPE, SIG_IGN);
        // 48 rows by 64 columns, which is the 64x48 that the enrolment events report.
        cv::Mat image(48, 64, CV_8UC3, cv::Scalar(30, 60, 90));
        // The names are padded to three digits to suit the pattern in sequence(): 7 gives
        // seq_007.png. With 200 pictures the short scans have frames to spare.
        for (int i = 0; i < 200; ++i)
            QVERIFY(cv::imwrite(m_dir.filePath(QStringLiteral("seq_%1.png").arg(i, 3, 10, QLatin1Char('0'))).toStdString(),
                                image));
        qputenv(CCameraDS::SOURCES_VARIABLE, sequence());

        m_service.route("POST", COMPARE,
                        LoopbackServer::answer(200, R"({"status":0,"msg":"ok","requestId":"r","data":{"confidence":0.9}})"));
        QVERIFY(m_service.start());
        QFile ini(m_dir.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Needs the running server's port, so it comes after start(). The file is closed before
        // the overrides are read, or its text might still sit in the buffer.
        ini.write("[hosts]\nface-recognition=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_dir.path());
        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
        // A copy for the factory, which then keeps the script alive by itself and needs no pointer
        // to this object.
        std::shared_ptr<FaceScript> script = m_script;
        KorvelFaceDetect::setEngineFactory([script] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(script)); });
        KorvelFaceDetect::setMonitorSink([](const CustomMonitorRecord&) {});
    }

    // Runs after each row, also a failed one. Some handlers refer to local variables of the test
    // that made them, so they must be gone before another test handles events.
    void cleanup()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            disconnect(connection);
        m_connections.clear();
        m_service.clearRequests();
    }

    void cleanupTestCase()
    {
        // The face thread logs: it ends before the log does.
        QVERIFY(CFaceDetectMgr::shutdown());
        m_log.stop();
    }

    void oneManager()
    {
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        QVERIFY(manager);
        QCOMPARE(CFaceDetectMgr::instance(), manager);
        // The manager belongs to the calling thread, although the scans run on the face thread.
        QCOMPARE(manager->thread(), QThread::currentThread());
    }

    void loginScan()
    {
        // The script reports the blink on its second call and asks for one more picture before the
        // best one.
        m_script->blinkOnCall = 2;
        m_script->addsBeforeBest = 1;
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        record(manager);
        manager->initActionModel();
        manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        // The comparison result is the last event of a login, so the whole list can be compared
        // once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(QStringLiteral("compare:1:0")), 20000);
        // Two previews with 0 lead up to the blink on call 2, then "eye:1"; the one added picture
        // gives the preview with 1, and capture and comparison follow.
        QCOMPARE(m_events, (QStringList{"camera:1", "models:0:1", "preview:0", "preview:0", "eye:1", "preview:1",
                                        "capture:1", "compare:1:0"}));
        QCOMPARE(m_service.requestCount(), 1);
    }

    void enrolmentScan()
    {
        m_script->blinkOnCall = 1;
        m_script->addsBeforeBest = 1;
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        record(manager);
        manager->faceUpdate(QStringLiteral("u1"), QString(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.filter(QStringLiteral("updated")).isEmpty(), 20000);
        QCOMPARE(m_events.filter(QStringLiteral("updated")), QStringList{"updated:1:64x48"});
        QCOMPARE(m_events.last(), QStringLiteral("updated:1:64x48"));
        QVERIFY(!m_events.contains(QStringLiteral("unexpected")));
        // An enrolment hands its picture to the listener and sends no comparison.
        QCOMPARE(m_service.requestCount(), 0);
    }

    // Requests made while a scan runs, then the stop of the window that closes: the scan ends
    // and nothing asked for behind it runs. The camera opened once, no face was captured,
    // nothing was sent. A check started after the stop runs as a new one.
    void stopEndsWhatWaits_data()
    {
        // When true, an enrolment, two engine requests and a camera close are also queued behind
        // the running scan.
        QTest::addColumn<bool>("engineRequests");
        // Patterns that must each match exactly one log line.
        QTest::addColumn<QStringList>("logged");
        // Whether the face thread saw the second start before the stop or after it.
        const QString dropped = QStringLiteral("\\(\\) dropped: (a scan runs|its run was stopped) ");
        QTest::newRow("started twice") << false << QStringList{"slot_beginFaceDetectLogin" + dropped + "u1"};
        // The two scan starts are logged as dropped one by one; loading the models, releasing them
        // and closing the camera make up the 3 waiting requests.
        QTest::newRow("requests waiting")
            << true
            << QStringList{"slot_beginFaceDetectLogin" + dropped + "u1", "slot_faceUpdate" + dropped + "u2",
                           "slot_closeFaceDetectThread\\(\\) drops 3 waiting requests"};
    }

    void stopEndsWhatWaits()
    {
        QFETCH(bool, engineRequests);
        QFETCH(QStringList, logged);
        // With 0 no blink comes, so the first scan goes on previewing until it is stopped.
        m_script->blinkOnCall = 0;
        m_script->addsBeforeBest = 1;
        // The check for FaceDetectRelease below must not see calls left from earlier tests.
        m_script->clearCalls();
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        record(manager);
        // Previews keep coming, and the requests are to be made once, on the first, when the scan
        // is certain to be running.
        bool asked = false;
        m_connections << connect(manager, &CFaceDetectMgr::signal_sendCatchImage, this, [&] {
            if (asked)
                return;
            asked = true;
            manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
            if (engineRequests) {
                manager->faceUpdate(QStringLiteral("u2"), QString(), false);
                manager->initActionModel();
                manager->releaseActionModel();
                manager->closeCamera();
            }
            // Comes last, so everything asked for above is already behind the running scan when
            // the stop arrives.
            manager->closeFaceDetectThread();
        });
        m_logLines.clear();
        // Reads and discards the lines logged so far, as the counts below are for this test alone.
        m_log.newLines();
        manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        QVERIFY(logShows(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1")));

        // A new check after the stop: it runs, and its end shows that nothing else was left.
        m_script->blinkOnCall = 1;
        // Asked for after the stop, so the stop must not swallow it. The script was changed once
        // the first scan had left its slot.
        manager->faceUpdate(QStringLiteral("u3"), QString(), false);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(QStringLiteral("updated:1:64x48")), TestWait::bound(2000));
        QVERIFY(logShows(QStringLiteral("exit fun CFaceDetectThreadObject::slot_faceUpdate()")));
        // One opening for the stopped login and one for the new enrolment; a dropped request that
        // ran after all would add a third.
        QCOMPARE(m_logLines.filter(QStringLiteral("entry fun KorvelFaceDetect::KorvelFaceDetect_initCamera()")).size(), 2);
        QCOMPARE(m_logLines.filter(QStringLiteral("entry fun KorvelFaceDetect::beginFaceDetectLogin()")).size(), 1);
        QCOMPARE(m_logLines.filter(QStringLiteral("entry fun KorvelFaceDetect::beginFaceDetectUpdate()")).size(), 1);
        QCOMPARE(m_logLines.filter(QStringLiteral("slot_initActionModel()")).size(), 0);
        QCOMPARE(m_logLines.filter(QStringLiteral("slot_releaseActionModel()")).size(), 0);
        QVERIFY(!m_script->calls().contains(QStringLiteral("FaceDetectRelease")));
        // The first check's signals, then the new one's: one camera each, one capture (the new one's).
        const int second = m_events.lastIndexOf(QStringLiteral("camera:1"));
        QCOMPARE(m_events.indexOf(QStringLiteral("camera:1")), 0);
        QVERIFY(second > 0);
        // Previews and model events are left out, as the number of previews before the stop
        // depends on timing.
        QCOMPARE(m_events.mid(0, second).filter(QRegularExpression("^(camera|eye|capture|compare|updated)")),
                 QStringList{"camera:1"});
        QCOMPARE(m_events.mid(second).filter(QRegularExpression("^(camera|capture|compare|updated)")),
                 (QStringList{"camera:1", "capture:1", "updated:1:64x48"}));
        QVERIFY(!m_events.contains(QStringLiteral("unexpected")));
        QCOMPARE(m_service.requestCount(), 0);
        for (const QString& line : logged)
            QCOMPARE(m_logLines.filter(QRegularExpression(line)).size(), 1);
    }
    // A camera that takes its time to open: the check closes meanwhile, and in the second row
    // opens again before the camera has. The stopped run's opening ends at once and reads no
    // frame once the device has opened; the run asked for after the stop opens the camera
    // and captures. Nothing of the stopped run reaches the listeners.
    void closeDuringTheOpening_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and opened again") << true;
    }

    void closeDuringTheOpening()
    {
        QFETCH(bool, again);
        m_script->blinkOnCall = 1;
        m_script->addsBeforeBest = 1;
        CFaceDetectMgr* manager = CFaceDetectMgr::instance();
        record(manager);
        // The opening probes every picture and reads the first, a FIFO that the test feeds.
        // Once the probes are done, the second picture becomes a FIFO too: a frame read after
        // the opening shows on it.
        QTemporaryDir slow;
        // This picture holds the opening up: as a FIFO it yields nothing until the test writes to
        // it.
        const QString opening = slow.filePath(QStringLiteral("slow_000.png"));
        // An ordinary picture during the probes, so they pass; the feeder later puts later.fifo in
        // its place.
        const QString firstRead = slow.filePath(QStringLiteral("slow_001.png"));
        const QString laterFifo = slow.filePath(QStringLiteral("later.fifo"));
        for (const QString& fifo : {opening, laterFifo})
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (int i = 1; i < 10; ++i)
            QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("seq_000.png")),
                                slow.filePath(QStringLiteral("slow_%1.png").arg(i, 3, 10, QLatin1Char('0')))));
        // Set up before the camera starts, so that no read of the second picture is missed.
        FifoReaderWatch reads({firstRead});
        qputenv(CCameraDS::SOURCES_VARIABLE, (QStringLiteral("Front=") + slow.filePath(QStringLiteral("slow_%03d.png"))).toUtf8());
        m_logLines.clear();
        m_log.newLines();

        manager->beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        // From here the camera is known to hang in its opening, which is the moment that the stop
        // has to meet.
        const int writer = readerCame(opening);
        QVERIFY(writer >= 0);
        manager->closeFaceDetectThread();
        // The stopped run has already taken the slow source, so this change affects just the run
        // that follows, which opens the ordinary pictures.
        qputenv(CCameraDS::SOURCES_VARIABLE, sequence());
        if (again)
            manager->beginFaceDetectLogin(QStringLiteral("u2"), QString(), false);
        // The device opens now: the picture for this reader and for each one after it.
        QFile picture(m_dir.filePath(QStringLiteral("seq_000.png")));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray bytes = picture.readAll();
        // The small one-colour picture fits the pipe's buffer, so the non-blocking write takes it
        // whole. Closing the descriptor then gives the reader its end of file.
        QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(writer);
        // Tells the feeder thread to stop; atomic because both threads use it.
        std::atomic<bool> fed{false};
        std::thread feeder([&] {
            bool swapped = false;
            while (!fed) {
                // The library opens the first picture more than once, and each reader needs a
                // writer of its own. Without a reader this open fails and the loop tries again
                // after 5 ms.
                const int next = ::open(QFile::encodeName(opening).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (next >= 0) {
                    // A reader that has left gives an error here instead of ending the process,
                    // because initTestCase() ignores SIGPIPE.
                    if (::write(next, bytes.constData(), size_t(bytes.size())) < 0)
                        qWarning("the reader went early");
                    ::close(next);
                    // The first picture is read again only after the probes.
                    if (!swapped)
                        swapped = ::rename(QFile::encodeName(laterFifo).constData(),
                                           QFile::encodeName(firstRead).constData()) == 0;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // Kept in a variable rather than verified here: a failing QVERIFY returns at once, and
        // leaving with the feeder not yet joined would terminate the program.
        const bool jobsEnded = QTest::qWaitFor([] { return CCameraDS::runningJobs() == 0; }, 30000);
        fed = true;
        feeder.join();
        QVERIFY(jobsEnded);
        QVERIFY(logShows(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u1")));
        // An empty list means that the stopped run read no frame after its opening.
        QCOMPARE(reads.opened(), QStringList());
        if (!again) {
            QVERIFY(logShows(QStringLiteral("exit fun KorvelFaceDetect::beginFaceDetectLogin() u1")));
            QCoreApplication::processEvents();
            // A stopped opening reports nothing at all, not even "camera:0". Pending events are
            // handled first, so a late signal would be caught.
            QCOMPARE(m_events, QStringList());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(QStringLiteral("compare:1:0")), 30000);
        // The first event already belongs to the second run, as the stopped one stays silent.
        QCOMPARE(m_events.first(), QStringLiteral("camera:1"));
        QVERIFY(!m_events.contains(QStringLiteral("camera:0")));
        QCOMPARE(m_events.filter(QStringLiteral("capture:1")).size(), 1);
        QCOMPARE(m_service.requestCount(), 1);
        // Waits until the second run has left its slot, so that no scan is still going when the
        // test returns.
        QVERIFY(logShows(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() u2")));
    }
};

QTEST_MAIN(TestFaceDetectMgr)
#include "tst_facedetectmgr.moc"
