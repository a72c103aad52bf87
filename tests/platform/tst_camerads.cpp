/*
 * Runs the camera class without a device, by writing pictures to disk and opening them as if they
 * were cameras. A test writes its files, lists them with setSources() in an environment variable,
 * then opens one by its index in that list and reads frames. The variable belongs to the whole
 * process, so its first value is saved before the tests and put back after them, and each test
 * that reads the list sets its own. openCamera() uses up one image of a sequence, so sequences are
 * one longer than the frames a test wants to read.
 */
#include "platform/camera/CCameraDS.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <thread>

// The camera layer on generated sources: image sequences and a video file in a temporary
// folder, named through the source list.
class TestCameraDS : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_savedSources;

    // Top half blue, bottom half red, so the row order and the channel order both show.
    static cv::Mat twoBands(int width, int height)
    {
        // Channels are blue, green, red, so this fills everything with red and the next line
        // paints the top half blue.
        cv::Mat image(height, width, CV_8UC3, cv::Scalar(0, 0, 255));
        image(cv::Rect(0, 0, width, height / 2)).setTo(cv::Scalar(255, 0, 0));
        return image;
    }

    // Writes one image per size and returns the pattern that names them all: stem "good" gives
    // good_00.png, good_01.png and the path ending in good_%02d.png. An empty string means an
    // image could not be written. Stems must differ between tests, since the folder is shared and
    // leftover images with higher numbers would lengthen a sequence.
    QString writeSequence(const QString& stem, const QList<QSize>& sizes)
    {
        for (int i = 0; i < sizes.size(); ++i) {
            const QString file = m_dir.filePath(QStringLiteral("%1_%2.png").arg(stem).arg(i, 2, 10, QLatin1Char('0')));
            if (!cv::imwrite(file.toStdString(), twoBands(sizes[i].width(), sizes[i].height())))
                return QString();
        }
        return m_dir.filePath(stem + QStringLiteral("_%02d.png"));
    }

    static void setSources(const QStringList& entries)
    {
        // Entries are "name=path" joined by semicolons, so neither part may contain one.
        qputenv(CCameraDS::SOURCES_VARIABLE, entries.join(QLatin1Char(';')).toUtf8());
    }

    static QString nameAt(int index, int bufferLength = 1024, int* result = nullptr)
    {
        // Filled with 'x' so that a call which writes nothing shows up as a run of x instead of
        // passing for an empty name.
        QByteArray buffer(bufferLength, 'x');
        const int r = CCameraDS::cameraName(index, buffer.data(), bufferLength);
        if (result)
            *result = r;
        return QString::fromUtf8(buffer.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_savedSources = qgetenv(CCameraDS::SOURCES_VARIABLE);
    }

    void cleanupTestCase()
    {
        // A null array means the variable was not set at all. Writing it back would leave the
        // variable present but empty, so it is removed instead.
        if (m_savedSources.isNull())
            qunsetenv(CCameraDS::SOURCES_VARIABLE);
        else
            qputenv(CCameraDS::SOURCES_VARIABLE, m_savedSources);
    }

    void listsConfiguredSourcesByName()
    {
        // Of three entries two count: the one without '=' is skipped and takes no index. Spaces
        // around a name are dropped.
        setSources({QStringLiteral("Front camera=/nowhere/a_%02d.png"), QStringLiteral(" Desk cam = /nowhere/b.avi"),
                    QStringLiteral("no separator")});
        QCOMPARE(CCameraDS::cameraCount(), 2);
        int result = -1;
        QCOMPARE(nameAt(0, 1024, &result), QStringLiteral("Front camera"));
        QCOMPARE(result, 1);
        QCOMPARE(nameAt(1), QStringLiteral("Desk cam"));
        // Six bytes hold "Front" and the terminator, so a long name is cut to fit and not refused.
        QCOMPARE(nameAt(0, 6), QStringLiteral("Front"));

        QCOMPARE(nameAt(2, 1024, &result), QString());
        QCOMPARE(result, 0);
        QCOMPARE(nameAt(-1, 1024, &result), QString());
        QCOMPARE(result, 0);

        CCameraDS camera;
        QVERIFY(!camera.openCamera(2, false, 320, 240));
        QVERIFY(!camera.openCamera(-1, false, 320, 240));
        QVERIFY(!camera.isConnected());
    }

    void screenCaptureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("screen");
        QTest::newRow("recorder") << "screen-capture-recorder" << true;
        // Together with the rows around it, this shows that letter case does not matter and that
        // the telling word may stand anywhere in the name.
        QTest::newRow("upper case") << "Virtual Screen Capture" << true;
        QTest::newRow("desktop") << "OBS desktop-capture source" << true;
        QTest::newRow("webcam") << "Integrated Webcam" << false;
        QTest::newRow("usb camera") << "USB2.0 HD UVC WebCam: USB2.0 HD" << false;
        QTest::newRow("empty") << "" << false;
    }

    void screenCaptureNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, screen);
        QCOMPARE(CCameraDS::isScreenCaptureName(name.toStdString()), screen);
    }

    // A source that does not open leaves the camera closed; the next one opens with its
    // first frame, top row first, blue-green-red.
    void failingSourceThenWorkingOne()
    {
        // Two images: opening takes the first, queryFrame() the second, and the query after that
        // finds the end.
        const QString sequence = writeSequence(QStringLiteral("good"), {QSize(64, 48), QSize(64, 48)});
        QVERIFY(!sequence.isEmpty());
        setSources({QStringLiteral("Broken=") + m_dir.filePath(QStringLiteral("missing_%02d.png")),
                    QStringLiteral("Good=") + sequence});
        CCameraDS camera;
        QVERIFY(!camera.openCamera(0, false, 320, 240));
        QVERIFY(!camera.isConnected());
        QVERIFY(!camera.queryFrame());
        // Closing after a failed open must be harmless, and must not stop the same object from
        // opening another source.
        camera.closeCamera();

        QVERIFY(camera.openCamera(1, false, 320, 240));
        QVERIFY(camera.isConnected());
        // The size is that of the image, not the 320 by 240 asked for, and it is known before any
        // queryFrame() because opening has already read an image.
        QCOMPARE(camera.frameWidth(), 64);
        QCOMPARE(camera.frameHeight(), 48);
        const cv::Mat* frame = camera.queryFrame();
        QVERIFY(frame);
        QCOMPARE(frame->type(), CV_8UC3);
        QCOMPARE(frame->at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
        QCOMPARE(frame->at<cv::Vec3b>(47, 0), cv::Vec3b(0, 0, 255));
        // The sequence has ended: no frame, no hang.
        QVERIFY(!camera.queryFrame());

        // Closing twice is allowed, and afterwards the size reads 0 and no frame is given.
        camera.closeCamera();
        camera.closeCamera();
        QVERIFY(!camera.isConnected());
        QCOMPARE(camera.frameWidth(), 0);
        QVERIFY(!camera.queryFrame());
    }

    // A stop set on another thread is for good: the camera reads no frame and opens no more;
    // only a new stop lets it open again.
    void stoppedCameraCapturesNothing()
    {
        // Opening and one query use two of the three images. One is still left when the stop
        // comes, so the missing frame is due to the stop and not to the end of the sequence.
        const QString sequence = writeSequence(QStringLiteral("stopped"), {QSize(64, 48), QSize(64, 48), QSize(64, 48)});
        QVERIFY(!sequence.isEmpty());
        setSources({QStringLiteral("Good=") + sequence});
        auto stop = std::make_shared<CCameraDS::Stop>();
        CCameraDS camera;
        camera.setStop(stop);
        QVERIFY(camera.openCamera(0, false, 320, 240));
        QVERIFY(camera.queryFrame());
        // The join makes sure the stop is set before the next query. The thread holds its own
        // shared reference to it.
        std::thread([stop] { stop->stop(); }).join();
        QVERIFY(!camera.queryFrame());
        QVERIFY(!camera.openCamera(0, false, 320, 240));
        QCOMPARE(CCameraDS::runningJobs(), 0);
        // The old stop cannot be reset, so a fresh object is handed in before the camera may open
        // again.
        camera.setStop(std::make_shared<CCameraDS::Stop>());
        QVERIFY(camera.openCamera(0, false, 320, 240));
    }

    void frameObjectKeptWhileTheSizeHolds()
    {
        // Opening takes the first image, two queries take the other 64 by 48 ones, and the third
        // query meets the smaller one.
        const QString sequence = writeSequence(QStringLiteral("sizes"),
                                               {QSize(64, 48), QSize(64, 48), QSize(64, 48), QSize(32, 24)});
        setSources({QStringLiteral("Sizes=") + sequence});
        CCameraDS camera;
        QVERIFY(camera.openCamera(0, false, 320, 240));
        cv::Mat* first = camera.queryFrame();
        QVERIFY(first);
        const uchar* firstPixels = first->data;
        cv::Mat* second = camera.queryFrame();
        // Compares addresses: while the size holds, the same matrix with the same pixel memory is
        // filled again. A caller that needs an older picture must therefore copy it before the
        // next query.
        QCOMPARE(second, first);
        QCOMPARE(second->data, firstPixels);
        cv::Mat* smaller = camera.queryFrame();
        QVERIFY(smaller);
        QVERIFY(smaller != first);
        QCOMPARE(smaller->cols, 32);
        QCOMPARE(camera.frameWidth(), 32);
        QCOMPARE(camera.frameHeight(), 24);
    }

    // Every size is checked on the image itself; only those that decode quickly also go
    // through a source, since the camera waits for a frame a bounded time and a 48-megapixel
    // decode on a loaded machine can take longer than that.
    void largeFramesScaledOrRefused_data()
    {
        QTest::addColumn<QSize>("captured");
        QTest::addColumn<QSize>("handedOut"); // empty: refused
        QTest::addColumn<bool>("throughSource");
        QTest::newRow("working size") << QSize(640, 480) << QSize(640, 480) << true;
        // The longer side is brought down to 640 and the other follows: 1280 by 720 is halved to
        // 640 by 360, and 1600 by 1200 is divided by 2.5.
        QTest::newRow("high definition") << QSize(1280, 720) << QSize(640, 360) << true;
        QTest::newRow("4:3 over the working size") << QSize(1600, 1200) << QSize(640, 480) << true;
        QTest::newRow("48 megapixels") << QSize(8000, 6000) << QSize(640, 480) << false;
        // Height is the longer side here: 6000 becomes 640, and 30 * 640 / 6000 = 3.2 gives a
        // width of 3.
        QTest::newRow("tall") << QSize(30, 6000) << QSize(3, 640) << true;
        // Few pixels but one side over the limit: the side alone decides, and the image is refused
        // instead of scaled.
        QTest::newRow("side past the limit") << QSize(CCameraDS::MAX_FRAME_SIDE + 1, 4) << QSize() << true;
    }

    void largeFramesScaledOrRefused()
    {
        QFETCH(QSize, captured);
        QFETCH(QSize, handedOut);
        QFETCH(bool, throughSource);
        const auto checkFrame = [&](const cv::Mat& frame) {
            QCOMPARE(QSize(frame.cols, frame.rows), handedOut);
            QCOMPARE(frame.type(), CV_8UC3);
            QCOMPARE(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
            QCOMPARE(frame.at<cv::Vec3b>(frame.rows - 1, 0), cv::Vec3b(0, 0, 255));
        };
        cv::Mat working;
        // QSize() is -1 by -1 and so not valid, which lets isValid() serve as the expected answer
        // for refused rows.
        QCOMPARE(CCameraDS::workingFrame(twoBands(captured.width(), captured.height()), working),
                 handedOut.isValid());
        if (handedOut.isValid()) {
            checkFrame(working);
            // A failing QCOMPARE inside the lambda returns from the lambda only. Without this
            // check the test would go on after a bad frame.
            if (QTest::currentTestFailed())
                return;
        }
        if (!throughSource)
            return;

        const QString sequence = writeSequence(QStringLiteral("large%1x%2").arg(captured.width()).arg(captured.height()),
                                               {captured, captured});
        QVERIFY(!sequence.isEmpty());
        setSources({QStringLiteral("Large=") + sequence});
        CCameraDS camera;
        QCOMPARE(camera.openCamera(0, false, 320, 240), handedOut.isValid());
        // Also asked after a refused open, where it must give null and not an earlier or partial
        // frame.
        const cv::Mat* frame = camera.queryFrame();
        QCOMPARE(frame != nullptr, handedOut.isValid());
        if (!frame)
            return;
        checkFrame(*frame);
        QCOMPARE(QSize(camera.frameWidth(), camera.frameHeight()), handedOut);
    }

    void videoFileSource()
    {
        const QString clip = m_dir.filePath(QStringLiteral("clip.avi"));
        {
            // The inner scope ends the writer's life before the clip is opened, since the file is
            // completed only when the writer is released. The encoder is the one built into
            // OpenCV, so no codec has to be installed.
            cv::VideoWriter writer(clip.toStdString(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                                   10, cv::Size(80, 60));
            QVERIFY(writer.isOpened());
            for (int i = 0; i < 3; ++i)
                writer.write(twoBands(80, 60));
        }
        setSources({QStringLiteral("Clip=") + clip});
        CCameraDS camera;
        QVERIFY(camera.openCamera(0, false, 320, 240));
        const cv::Mat* frame = camera.queryFrame();
        QVERIFY(frame);
        QCOMPARE(frame->cols, 80);
        QCOMPARE(frame->rows, 60);
        // Read a little inside the picture, well above the colour edge at row 30, where
        // compression blurs blue into red.
        const cv::Vec3b top = frame->at<cv::Vec3b>(2, 2);
        QVERIFY(top[0] > 200 && top[2] < 60); // lossy, but clearly blue
    }
};

QTEST_GUILESS_MAIN(TestCameraDS)
#include "tst_camerads.moc"
