/*
 * Runs whole scans of KorvelFaceDetect on numbered PNG files as camera frames, with a scripted
 * engine and a loopback comparison service, and checks which signals come and in what order. The
 * begin calls return when the scan is over and emit their signals on the way, so record() collects
 * them in m_events and a test can compare the list straight after the call; the comparison result
 * arrives later through the event loop. Camera sources, URL overrides, engine factory, monitor
 * sink and TLS default are process-wide and set up once. Before each test row init() supplies a
 * new script and drops the loaded models.
 */
#include "LoopbackServer.h"
#include "ScriptedFaceEngine.h"
#include "../appcore/TestLog.h"

#include "constants/CUrlConfig.h"
#include "facelogin/KorvelFaceDetect.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>
#include <opencv2/imgcodecs.hpp>

namespace {

const QString COMPARE = QStringLiteral("/frpm/recognition/compareingroup.do");
// The values come back in the result that scanTable checks: status 0, "ok", "r1" and confidence
// 0.93.
const QByteArray ANSWER = R"({"status":0,"msg":"ok","requestId":"r1","data":{"confidence":0.93}})";

} // namespace

// Scans of the face wrapper from camera to result: a generated image sequence as the
// camera, a scripted engine, and the comparison on an https loopback service.
class TestFaceScan : public QObject
{
    Q_OBJECT

    TestLog m_log;
    QTemporaryDir m_dir;
    LoopbackServer m_service{LoopbackServer::Https};
    QSslConfiguration m_systemTls;
    // Shared between the test, which sets it and reads its calls, and the engines the factory
    // makes.
    std::shared_ptr<FaceScript> m_script;
    QString m_sequence;
    QByteArray m_savedSources;

    // The wrapper's signals as one ordered list of short texts.
    QStringList m_events;
    QImage m_firstPreview;
    QPixmap m_updated;

    // Has to run before the scan begins, and once per wrapper, since a second call would connect
    // everything twice and double each entry. It also empties what an earlier wrapper left behind.
    void record(KorvelFaceDetect& wrapper)
    {
        m_events.clear();
        m_firstPreview = QImage();
        m_updated = QPixmap();
        // A bool passed to arg() becomes 1 or 0, which gives entries such as "camera:1".
        connect(&wrapper, &KorvelFaceDetect::signal_initCameraResult, this,
                [this](bool ok) { m_events << QStringLiteral("camera:%1").arg(ok); });
        connect(&wrapper, &KorvelFaceDetect::signal_initModels, this,
                [this](int type, bool ok) { m_events << QStringLiteral("models:%1:%2").arg(type).arg(ok); });
        connect(&wrapper, &KorvelFaceDetect::signal_sendCatchImage, this,
                [this](int angle, int clarity, int bright, QPixmap img, int statues) {
                    // A preview without a picture leaves this image null, so the first preview
                    // that has one is the one kept.
                    if (m_firstPreview.isNull())
                        m_firstPreview = img.toImage();
                    // Angle, clarity and brightness are written without a gap: three values of 10
                    // in state 0 give "preview:101010:0", the text the tests expect.
                    m_events << QStringLiteral("preview:%1%2%3:%4").arg(angle).arg(clarity).arg(bright).arg(statues);
                });
        connect(&wrapper, &KorvelFaceDetect::singal_checkEyeStation, this,
                [this](bool ok) { m_events << QStringLiteral("eye:%1").arg(ok); });
        connect(&wrapper, &KorvelFaceDetect::singal_capturePicture, this,
                [this](bool ok) { m_events << QStringLiteral("capture:%1").arg(ok); });
        connect(&wrapper, &KorvelFaceDetect::signal_faceUpdateFinished, this, [this](bool ok, QPixmap img) {
            m_updated = img;
            m_events << QStringLiteral("updated:%1").arg(ok);
        });
        // SIGNAL yields a plain string, so signals with different parameters fit into one loop,
        // and a slot without parameters can take them all. An "unexpected" entry then breaks the
        // tests that compare the whole event list.
        for (const char* unused : {SIGNAL(singal_checkMouthStation(bool)), SIGNAL(singal_checkShakeHead(bool)),
                                   SIGNAL(signal_compareInGroup(bool)), SIGNAL(signal_catchImgFinished(QString, QPixmap))})
            connect(&wrapper, unused, this, SLOT(unexpected()));
    }

    static void setSources(const QString& sources)
    {
        // The text is a list of name=path entries parted by semicolons, as in
        // "Broken=...;Good=...". It is set for the whole process, so it has to be in place before
        // a scan opens its camera.
        qputenv(CCameraDS::SOURCES_VARIABLE, sources.toUtf8());
    }

    // A fresh engine load for the next wrapper.
    static void forgetModels()
    {
        // Loaded models are shared between wrappers, so a short-lived one can release them for the
        // next.
        KorvelFaceDetect wrapper;
        wrapper.releaseModels();
    }

public slots:
    // Found by name at run time, so it has to stay a slot; it is kept out of the private slots
    // because QtTest runs those as tests.
    void unexpected() { m_events << QStringLiteral("unexpected"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_dir.isValid());
        // Saved before init() first overwrites the variable.
        m_savedSources = qgetenv(CCameraDS::SOURCES_VARIABLE);
        // Left half blue, right half red: the mirror shows in every preview.
        cv::Mat image(48, 64, CV_8UC3, cv::Scalar(0, 0, 255));
        // OpenCV orders channels blue, green, red, so (255, 0, 0) is blue here and the (0, 0, 255)
        // of the fill is red.
        image(cv::Rect(0, 0, 32, 48)).setTo(cv::Scalar(255, 0, 0));
        // The number is padded to two digits, so 7 gives seq_07.png, which is what the pattern
        // seq_%02d.png below looks for.
        for (int i = 0; i < 60; ++i)
            QVERIFY(cv::imwrite(m_dir.filePath(QStringLiteral("seq_%1.png").arg(i, 2, 10, QLatin1Char('0'))).toStdString(),
                                image));
        m_sequence = m_dir.filePath(QStringLiteral("seq_%02d.png"));

        m_service.route("POST", COMPARE, LoopbackServer::answer(200, ANSWER));
        QVERIFY(m_service.start());
        QFile ini(m_dir.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[hosts]\nface-recognition=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_dir.path());
        // Shows that the override is in force before any scan posts a face to this address.
        QCOMPARE(CUrlConfig::compareingroupUrl(), m_service.url(COMPARE).toString());
        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());

        // The lambda reads m_script at the moment an engine is made, so init() can swap the script
        // without setting the factory again. An engine already loaded keeps the script it was
        // given.
        KorvelFaceDetect::setEngineFactory(
            [this] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(m_script)); });
        // An empty sink makes the monitor records of the scans end here.
        KorvelFaceDetect::setMonitorSink([](const CustomMonitorRecord&) {});
    }

    void cleanupTestCase()
    {
        // The factory captures this object, so it must not stay set once the fixture is gone.
        KorvelFaceDetect::setEngineFactory(nullptr);
        KorvelFaceDetect::setMonitorSink(nullptr);
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
        // A null array means that the variable was not set before, so it is removed again and not
        // left as an empty one.
        if (m_savedSources.isNull())
            qunsetenv(CCameraDS::SOURCES_VARIABLE);
        else
            qputenv(CCameraDS::SOURCES_VARIABLE, m_savedSources);
        m_log.stop();
    }

    void init()
    {
        // The order matters: the new script comes first, then the old models go so that the next
        // load builds an engine around it, and last the calls noted meanwhile are cleared. A test
        // thus counts only calls of its own.
        m_script = std::make_shared<FaceScript>();
        forgetModels();
        m_script->clearCalls();
        setSources(QStringLiteral("Front camera=") + m_sequence);
        m_service.clearRequests();
    }

    // Camera, models, previews while the blink is awaited, the blink, previews while the
    // best face is collected, the capture; then one comparison (login) or the picture.
    void scanTable_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("login") << true;
        QTest::newRow("enrolment") << false;
    }

    void scanTable()
    {
        QFETCH(bool, login);
        // The blink on the third call accounts for the three previews in state 0 before "eye:1",
        // and the two adds for the two previews in state 1 before "capture:1".
        m_script->blinkOnCall = 3;
        m_script->addsBeforeBest = 2;
        KorvelFaceDetect wrapper;
        record(wrapper);
        // The spy has to exist before the scan, since the comparison starts from there and its
        // result is not part of m_events.
        QSignalSpy compared(&wrapper, &KorvelFaceDetect::sign_KorvelFaceDetect_compareingroupFinish);

        if (login)
            wrapper.beginFaceDetectLogin(QStringLiteral("u100"), QStringLiteral("name"), false);
        else
            wrapper.beginFaceDetectUpdate(QStringLiteral("u100"), QStringLiteral("name"), false);

        QStringList expected{"camera:1", "models:0:1", "preview:101010:0", "preview:101010:0", "preview:101010:0",
                             "eye:1", "preview:101010:1", "preview:101010:1", "capture:1"};
        if (!login)
            expected << "updated:1";
        QCOMPARE(m_events, expected);
        QVERIFY(!wrapper.cameraOpen());
        // An exact mirror: the red right half shows on the left, up to the very first column.
        QCOMPARE(m_firstPreview.size(), QSize(64, 48));
        QCOMPARE(m_firstPreview.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(m_firstPreview.pixelColor(63, 0), QColor(0, 0, 255));

        // Enrolment hands its picture back through the update signal and asks for no comparison,
        // so the remaining checks concern login alone.
        if (!login) {
            QCOMPARE(m_updated.size(), QSize(64, 48));
            QCOMPARE(m_service.requestCount(), 0);
            QCOMPARE(compared.count(), 0);
            return;
        }
        // The scan has already returned; the service's answer needs the event loop, which this
        // wait keeps running.
        QTRY_COMPARE(compared.count(), 1);
        const QList<QVariant> result = compared.takeFirst();
        QCOMPARE(result.at(0).toBool(), true);
        QCOMPARE(result.at(1).toInt(), 0);
        QCOMPARE(result.at(2).toString(), QStringLiteral("ok"));
        QCOMPARE(result.at(3).toString(), QStringLiteral("r1"));
        QCOMPARE(result.at(4).toFloat(), 0.93f);
        // The 0.5 does not appear in ANSWER, so it is added on the client's side.
        QCOMPARE(result.at(5).toFloat(), 0.5f);
        QCOMPARE(m_service.requestCount(), 1);
        const LoopbackRequest request = m_service.requests().first();
        QCOMPARE(request.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        Json::Value body;
        QVERIFY(Json::Reader().parse(request.body.toStdString(), body));
        const Json::Value& compare = body["compareInGroup"];
        QCOMPARE(QString::fromStdString(compare["ctfno"].asString()), QStringLiteral("u100"));
        QCOMPARE(compare["livenessScene"].asInt(), 2);
        // The face travels as base64 text of a JPEG. JPEG loses detail, so the size is compared
        // and not the pixels.
        const QImage face = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(compare["fileData"].asString())),
                                             "JPG");
        QCOMPARE(face.size(), QSize(64, 48));
        const Json::Value& sign = body["sign"];
        // The time stamp and the nonce are part of what is signed, so no fixed text can be
        // expected; the signature is computed again from the values found in the body.
        QCOMPARE(QString::fromStdString(sign["sign"].asString()),
                 KorvelFaceDetect::signOf(QString::fromStdString(body["appId"].asString()),
                                          CommonFun::getFaceAppSecret(), sign["timestamp"].asInt64(),
                                          QString::fromStdString(sign["nonce"].asString())));
    }

    // A stop asked for during a cycle ends the scan at the end of that cycle; the blocking
    // form returns at once there instead of waiting for a scan that cannot go on.
    void stopEndsTheScanWithinOneCycle_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::newRow("closeFaceDetectThread") << false;
        QTest::newRow("setStopScanFaceThread") << true;
    }

    void stopEndsTheScanWithinOneCycle()
    {
        QFETCH(bool, blocking);
        // With 0 the script gives no blink, so the scan goes on waiting for one until the stop
        // ends it.
        m_script->blinkOnCall = 0;
        KorvelFaceDetect wrapper;
        record(wrapper);
        // A stop before the scan is forgotten when it starts.
        wrapper.closeFaceDetectThread();
        int previews = 0;
        connect(&wrapper, &KorvelFaceDetect::signal_sendCatchImage, this, [&] {
            // The stop is asked for once, at the third preview. A scan that ran on would raise the
            // count to 4 or more and fail the check below.
            if (++previews != 3)
                return;
            // This slot runs inside the scan's own cycle, so a stop that waited here for the scan
            // to end would wait for itself.
            if (blocking)
                wrapper.setStopScanFaceThread(true);
            else
                wrapper.closeFaceDetectThread();
        });
        wrapper.beginFaceDetectLogin(QStringLiteral("u100"), QString(), false);
        QCOMPARE(previews, 3);
        QVERIFY(!m_events.contains(QStringLiteral("eye:1")));
        QVERIFY(!m_events.contains(QStringLiteral("capture:1")));
        QVERIFY(!wrapper.cameraOpen());
        // Gives a comparison that was wrongly started the chance to go out before the requests are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_service.requestCount(), 0);
    }

    // A camera that stops giving frames (here a source that has ended) is given up after a
    // bounded number of empty cycles and reported as a camera failure; nothing is captured.
    void lostCameraEndsTheScan()
    {
        const QString shortSequence = m_dir.filePath(QStringLiteral("short_%d.png"));
        // Four files, short_0.png to short_3.png, so the source opens normally and runs dry after
        // four frames.
        for (int i = 0; i < 4; ++i)
            QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("seq_00.png")),
                                m_dir.filePath(QStringLiteral("short_%1.png").arg(i))));
        setSources(QStringLiteral("Short=") + shortSequence);
        m_script->blinkOnCall = 0;
        KorvelFaceDetect wrapper;
        record(wrapper);
        int empty = 0;
        connect(&wrapper, &KorvelFaceDetect::signal_sendCatchImage, this, [&](int, int, int, QPixmap img) {
            // Well past the bound the scan is stopped, so that a scan that spins fails here.
            if (img.isNull() && ++empty == 4 * KorvelFaceDetect::LOST_CAMERA_FRAMES)
                wrapper.closeFaceDetectThread();
        });
        wrapper.beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        QCOMPARE(m_events.first(), QStringLiteral("camera:1"));
        QCOMPARE(m_events.last(), QStringLiteral("camera:0"));
        // Each empty cycle still sends a preview, one with a null picture, so the count must match
        // the limit exactly. A scan ended by the emergency stop above would show four times as
        // many.
        QCOMPARE(empty, KorvelFaceDetect::LOST_CAMERA_FRAMES);
        QVERIFY(!m_events.contains(QStringLiteral("capture:1")));
        QVERIFY(!wrapper.cameraOpen());
        QCoreApplication::processEvents();
        QCOMPARE(m_service.requestCount(), 0);
    }

    void cameraChoice_data()
    {
        QTest::addColumn<QString>("sources");
        QTest::addColumn<QStringList>("expected");
        const QString missing = m_dir.filePath(QStringLiteral("missing_%02d.png"));
        QTest::newRow("no camera") << QString() << QStringList{"camera:0"};
        // The sequence behind this name is a good one, so the name alone must cause the refusal.
        QTest::newRow("screen capture only") << QStringLiteral("screen-capture-recorder=") + m_sequence
                                             << QStringList{"camera:0"};
        QTest::newRow("only a broken one") << QStringLiteral("Broken=") + missing << QStringList{"camera:0"};
        // The files of the first source do not exist, so the camera can only be opened by moving
        // on to the second.
        QTest::newRow("first fails, second opens")
            << QStringLiteral("Broken=%1;Good=%2").arg(missing, m_sequence)
            << QStringList{"camera:1", "models:0:1", "preview:101010:0"};
        QTest::newRow("screen capture skipped")
            << QStringLiteral("Desktop Capture=%1;Good=%1").arg(m_sequence)
            << QStringList{"camera:1", "models:0:1", "preview:101010:0"};
    }

    void cameraChoice()
    {
        QFETCH(QString, sources);
        QFETCH(QStringList, expected);
        setSources(sources);
        m_script->blinkOnCall = 0;
        KorvelFaceDetect wrapper;
        record(wrapper);
        // Each preview asks for a stop, so a scan that finds a camera ends after its first one.
        // That is why those rows expect a single preview entry.
        connect(&wrapper, &KorvelFaceDetect::signal_sendCatchImage, &wrapper, &KorvelFaceDetect::closeFaceDetectThread);
        wrapper.beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        QCOMPARE(m_events, expected);
        QVERIFY(!wrapper.cameraOpen());
    }

    // The engines load once; every scan still starts the library's states afresh, and a
    // release makes the next scan load again.
    void enginesLoadOnce()
    {
        // Blink and best face come at the first chance, which keeps these repeated scans short.
        m_script->blinkOnCall = 1;
        m_script->addsBeforeBest = 1;
        KorvelFaceDetect wrapper;
        record(wrapper);
        // Moves past the lines logged so far, so that the count further down covers only the scans
        // of this test.
        m_log.newLines();
        wrapper.beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
        QCOMPARE(m_events.last(), QStringLiteral("updated:1"));
        QCOMPARE(m_script->calls().count(QStringLiteral("FaceDetectInit")), 1);
        QVERIFY(KorvelFaceDetect::modelsAreReady());

        m_script->clearCalls();
        wrapper.beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
        QCOMPARE(m_events.last(), QStringLiteral("updated:1"));
        // No load comes before the two resets, which shows that the second scan uses the engine
        // already there and still clears its states.
        QCOMPARE(m_script->calls().mid(0, 2), (QStringList{"FaceActionLiveReset", "MultiFrameFaceReset"}));
        // One line for two scans: the first loaded the models and the second found them ready.
        QCOMPARE(m_log.newLinesWith({QStringLiteral("exit KorvelFaceDetect_initModels() Already success.")}).size(), 1);

        m_script->clearCalls();
        // After the release the same wrapper has to load again, which the single FaceDetectInit in
        // the freshly cleared calls confirms.
        wrapper.releaseModels();
        QVERIFY(!KorvelFaceDetect::modelsAreReady());
        wrapper.beginFaceDetectUpdate(QStringLiteral("u1"), QString(), false);
        QCOMPARE(m_script->calls().count(QStringLiteral("FaceDetectInit")), 1);
    }

    void failedEngineLoad_data()
    {
        QTest::addColumn<bool>("realLibrary");
        QTest::newRow("scripted failure") << false;
        QTest::newRow("library without models") << true;
    }

    void failedEngineLoad()
    {
        QFETCH(bool, realLibrary);
        m_script->initResult = -2;
        // Without a factory the wrapper uses the real library, and initResult, which belongs to
        // the script, plays no part in that row.
        if (realLibrary)
            KorvelFaceDetect::setEngineFactory(nullptr);
        KorvelFaceDetect wrapper;
        record(wrapper);
        wrapper.releaseModels();
        wrapper.beginFaceDetectLogin(QStringLiteral("u1"), QString(), false);
        // Put back before the checks, because a failed check returns at once and would leave later
        // tests on the real library.
        if (realLibrary)
            KorvelFaceDetect::setEngineFactory(
                [this] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(m_script)); });
        // The camera opens before the models load, so a failed load comes after "camera:1", allows
        // no preview, and must still close the camera.
        QCOMPARE(m_events, (QStringList{"camera:1", "models:0:0"}));
        QVERIFY(!wrapper.cameraOpen());
        QVERIFY(!KorvelFaceDetect::modelsAreReady());
    }

    void pictureConversions()
    {
        cv::Mat gray(2, 3, CV_8UC1, cv::Scalar(7));
        const QImage indexed = KorvelFaceDetect::cvMatToQImage(gray);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        // cv::Mat takes rows before columns while pixelColor takes x before y, so (2, 1) is the
        // last pixel of this picture with 2 rows and 3 columns.
        QCOMPARE(indexed.pixelColor(2, 1), QColor(7, 7, 7));
        cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
        // The channels change order on the way: blue 1, green 2, red 3 becomes the colour (3, 2,
        // 1).
        QCOMPARE(KorvelFaceDetect::cvMatToQImage(bgr).pixelColor(0, 0), QColor(3, 2, 1));
        // A pixel type without a conversion, here one float channel, gives a null image, so
        // callers have to expect one.
        QVERIFY(KorvelFaceDetect::cvMatToQImage(cv::Mat(2, 2, CV_32FC1)).isNull());

        // An odd width with different values shows an exact mirror: 1, 2, 3 becomes 3, 2, 1, with
        // both end columns swapped.
        cv::Mat row(1, 3, CV_8UC1);
        row.at<uchar>(0, 0) = 1;
        row.at<uchar>(0, 1) = 2;
        row.at<uchar>(0, 2) = 3;
        const cv::Mat mirrored = KorvelFaceDetect::mirrorFrame(row);
        QCOMPARE(mirrored.at<uchar>(0, 0), uchar(3));
        QCOMPARE(mirrored.at<uchar>(0, 2), uchar(1));
    }
};

// The previews are QPixmap objects, which need a GUI application object; this macro creates one
// when the test is built with Qt's GUI modules.
QTEST_MAIN(TestFaceScan)
#include "tst_facescan.moc"
