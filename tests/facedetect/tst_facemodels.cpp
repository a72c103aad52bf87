/*
 * Exercises the face engine end to end on small generated networks instead of real models. Qt Test
 * calls init() before each test function and each data row, so every run starts from a complete
 * model folder, which brokenModelFiles() then damages in one place. The other tests feed synthetic
 * frames through detection and the multi-frame store, and check return codes, the box found and
 * how copies of an engine share their handles. Within a test, an engine's Init calls come before
 * the calls that rely on them.
 */
#include "CaffeModelWriter.h"
#include "FaceNet.h"
#include "KorvelFaceDetectDLL.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A dark frame with a checkered mid-gray square: the generated networks score brightness.
cv::Mat squareFrame(const cv::Rect &square)
{
    // The square averages 180 against a background of 20. It must lie inside the 320x240 frame,
    // because at() checks its bounds only in debug builds.
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(20));
    for (int y = square.y; y < square.y + square.height; ++y)
        for (int x = square.x; x < square.x + square.width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b::all((x + y) % 2 ? 210 : 150);
    return frame;
}

FaceParam singleFace()
{
    // Values are matched by position, so they depend on the order FaceParam expects.
    return FaceParam{1, 1, 1, 1, 40.0f, 1.0f, 106, 5, 3, 1, 0};
}

} // namespace

// Qt Test finds the tests through the private slots and pairs brokenModelFiles with its table by
// the _data suffix, so renaming one means renaming both.
class TestFaceModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initialiseFromGeneratedFiles();
    void brokenModelFiles_data();
    void brokenModelFiles();
    void blankFrameHasNoFace();
    void brightSquareIsFound();
    void storeTakesTheSquare();
    void doubleReleaseAndSharedCopies();

private:
    // One directory serves the whole run, so what a row leaves behind is still there when the next
    // one starts.
    QTemporaryDir m_dir;
    std::string m_models;
};

// If a check fails in here, Qt Test does not run the test function that was about to follow.
void TestFaceModels::init()
{
    m_models = (m_dir.path() + "/model").toStdString();
    // A row's FIFO or folder in place of a file would block or refuse the writer.
    QDir(QString::fromStdString(m_models)).removeRecursively();
    QVERIFY(CaffeModelWriter::writeModelFolder(m_models));
}

void TestFaceModels::initialiseFromGeneratedFiles()
{
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(m_models.c_str()), 0);
    QCOMPARE(engine.FaceActionLiveInit(m_models.c_str()), 0);
    FaceParam p = singleFace();
    QCOMPARE(engine.MultiFrameFaceInit(p, m_models.c_str()), 0);
    QCOMPARE(engine.MultiFrameFaceRelease(), 0);
    QCOMPARE(engine.FaceActionLiveRelease(), 0);
    QCOMPARE(engine.FaceDetectRelease(), 0);
}

// Each row damages one path. Damage under align_model or mtcnn_model must fail only
// FaceDetectInit, and damage under alive_model only the other two Inits, which shows that the
// groups load independently.
void TestFaceModels::brokenModelFiles_data()
{
    QTest::addColumn<QString>("file");
    // "remove", "empty", "garbage", "fifo", "folder", "huge", or the file to copy over it
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("detectInit");
    // Expected from both FaceActionLiveInit and MultiFrameFaceInit.
    QTest::addColumn<int>("aliveInits");
    QTest::newRow("align weights") << "/align_model/faceAlign_106.caffemodel" << "remove" << -5 << 0;
    QTest::newRow("align description") << "/align_model/faceAlign_106.prototxt" << "remove" << -5 << 0;
    QTest::newRow("refine weights") << "/mtcnn_model/det2.caffemodel" << "remove" << -5 << 0;
    QTest::newRow("proposal description") << "/mtcnn_model/det1.prototxt" << "remove" << -5 << 0;
    QTest::newRow("eye weights") << "/alive_model/eoec.caffemodel" << "remove" << 0 << -5;
    QTest::newRow("eye folder") << "/alive_model" << "remove" << 0 << -5;
    // Networks that load but cannot answer as their stage must.
    QTest::newRow("empty proposal weights") << "/mtcnn_model/det1.caffemodel" << "empty" << -5 << 0;
    QTest::newRow("garbage proposal weights") << "/mtcnn_model/det1.caffemodel" << "garbage" << -5 << 0;
    QTest::newRow("empty output weights") << "/mtcnn_model/det3.caffemodel" << "empty" << -5 << 0;
    // A change that starts with a slash is a path under the model root. The description copied in
    // is well formed but belongs to another stage.
    QTest::newRow("output description as refine") << "/mtcnn_model/det2.prototxt"
                                                  << "/mtcnn_model/det3.prototxt" << -5 << 0;
    QTest::newRow("refine description as proposal") << "/mtcnn_model/det1.prototxt"
                                                    << "/mtcnn_model/det2.prototxt" << -5 << 0;
    QTest::newRow("garbage align weights") << "/align_model/faceAlign_106.caffemodel" << "garbage"
                                           << -5 << 0;
    QTest::newRow("empty eye weights") << "/alive_model/eoec.caffemodel" << "empty" << 0 << -5;
    QTest::newRow("proposal description as eye") << "/alive_model/eoec.prototxt"
                                                 << "/mtcnn_model/det1.prototxt" << 0 << -5;
    // No writer ever comes to a FIFO: opened or read as a file, it would hold the face thread.
    QTest::newRow("FIFO as proposal weights") << "/mtcnn_model/det1.caffemodel" << "fifo" << -5 << 0;
    QTest::newRow("FIFO as align description") << "/align_model/faceAlign_106.prototxt" << "fifo" << -5 << 0;
    QTest::newRow("FIFO as eye weights") << "/alive_model/eoec.caffemodel" << "fifo" << 0 << -5;
    QTest::newRow("folder as output weights") << "/mtcnn_model/det3.caffemodel" << "folder" << -5 << 0;
    QTest::newRow("weights past the bound") << "/mtcnn_model/det2.caffemodel" << "huge" << -5 << 0;
}

void TestFaceModels::brokenModelFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, change);
    QFETCH(int, detectInit);
    QFETCH(int, aliveInits);
    const QString root = QString::fromStdString(m_models);
    const QString path = root + file;
    if (change == "remove") {
        // QFile::remove does not delete directories, and the "eye folder" row names one.
        if (QFileInfo(path).isDir())
            QVERIFY(QDir(path).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
    } else if (change == "fifo" || change == "folder") {
        // mkfifo and mkdir both fail on a path that already exists.
        QVERIFY(QFile::remove(path));
        if (change == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
    } else if (change == "huge") {
        // Sparse: no disk is spent on it.
        QFile target(path);
        // ReadWrite does not truncate, so the generated weights stay at the front and only the
        // size is wrong.
        QVERIFY(target.open(QIODevice::ReadWrite));
        // Widened before adding, so the sum is computed in 64 bits.
        QVERIFY(target.resize(qint64(kMaxModelFileBytes) + 1));
    } else {
        // Stays empty for "empty", so the truncating open below leaves a file of zero length.
        QByteArray content;
        if (change == "garbage") {
            // Repeatable noise: the product wraps modulo 2^32 and the low byte after the shift is
            // kept, so i = 0 gives 0 and i = 1 gives 0xBB.
            for (int i = 0; i < 4096; ++i)
                content.append(char((i * 2654435761u) >> 13));
        } else if (change != "empty") {
            QFile source(root + change);
            QVERIFY(source.open(QIODevice::ReadOnly));
            content = source.readAll();
        }
        // Closed at the end of this block, which flushes the bytes before the engine reads the
        // file.
        QFile target(path);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(target.write(content), qint64(content.size()));
    }
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(m_models.c_str()), detectInit);
    QCOMPARE(engine.FaceActionLiveInit(m_models.c_str()), aliveInits);
    FaceParam p = singleFace();
    QCOMPARE(engine.MultiFrameFaceInit(p, m_models.c_str()), aliveInits);
    // Rows that damage only alive_model must still detect the square.
    std::vector<DetectFaceBox> faces;
    // A failed Init leaves both detection handles empty.
    QCOMPARE(engine.FaceDetect(squareFrame(cv::Rect(110, 60, 100, 100)), faces, singleFace()),
             detectInit == 0 ? 0 : 1);
}

// With working networks, a frame without a face gives -6, not the 1 expected after a failed Init.
// It is checked with the default parameters and with maxFaces set to 4.
void TestFaceModels::blankFrameHasNoFace()
{
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(m_models.c_str()), 0);
    std::vector<DetectFaceBox> faces;
    QCOMPARE(engine.FaceDetect(cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(20)), faces, singleFace()), -6);
    FaceParam all = singleFace();
    all.maxFaces = 4;
    QCOMPARE(engine.FaceDetect(cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(20)), faces, all), -6);
    QVERIFY(faces.empty());
}

void TestFaceModels::brightSquareIsFound()
{
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(m_models.c_str()), 0);
    const cv::Rect square(110, 60, 100, 100);
    std::vector<DetectFaceBox> faces;
    QCOMPARE(engine.FaceDetect(squareFrame(square), faces, singleFace()), 0);
    QCOMPARE(faces.size(), size_t(1));
    const DetectFaceBox &face = faces[0];
    // Overlap is measured against the found box, not the square. A 100x100 box shifted by 10
    // pixels overlaps 9000 of 10000 and passes, while a shift of 20 gives exactly 8000 and fails.
    // A tiny box inside the square would pass too, hence the minimum width.
    const cv::Rect found(face.x1, face.y1, face.x2 - face.x1, face.y2 - face.y1);
    // Constant weights cannot regress a box to the edges: the face lies on the square.
    QVERIFY2((found & square).area() > 0.8 * found.area() && found.width >= 40,
             qPrintable(QString("%1 %2 %3 %4").arg(face.x1).arg(face.y1).arg(face.x2).arg(face.y2)));
    // Landmarks are stored as x, y pairs, so point 54 sits at indices 108 and 109. contains()
    // excludes the right and bottom edges: x must be 110 to 209 and y 60 to 159.
    QVERIFY(square.contains(cv::Point(int(face.landmarks106[2 * 54]), int(face.landmarks106[2 * 54 + 1]))));
    QVERIFY(face.poseScore > 9);
}

void TestFaceModels::storeTakesTheSquare()
{
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(m_models.c_str()), 0);
    FaceParam p = singleFace();
    QCOMPARE(engine.MultiFrameFaceInit(p, m_models.c_str()), 0);
    int taken = 0;
    for (int i = 0; i < 5; ++i) {
        cv::Mat frame = squareFrame(cv::Rect(110, 60, 100, 100));
        // The comparison binds before +=, so each accepted frame adds 1.
        taken += engine.MultiFrameFaceAdd(frame) == 0;
    }
    QCOMPARE(taken, 5);
    cv::Mat best;
    QCOMPARE(engine.MultiFrameFaceGet(best), 0);
    QVERIFY(!best.empty());
}

// Releasing or destroying one engine must not take the networks away from its copies, and a second
// release must still return 0.
void TestFaceModels::doubleReleaseAndSharedCopies()
{
    const cv::Mat frame = squareFrame(cv::Rect(110, 60, 100, 100));
    std::vector<DetectFaceBox> faces;
    // On the heap, so that it can be destroyed while its copies live on.
    auto *first = new KorvelFaceDetectDLL(stderr);
    QCOMPARE(first->FaceDetectInit(m_models.c_str()), 0);
    QCOMPARE(first->FaceActionLiveInit(m_models.c_str()), 0);
    FaceParam p = singleFace();
    QCOMPARE(first->MultiFrameFaceInit(p, m_models.c_str()), 0);
    KorvelFaceDetectDLL second(*first);
    // Constructed empty and then assigned, so copy assignment is covered as well as the copy
    // constructor.
    KorvelFaceDetectDLL third;
    third = second;
    QCOMPARE(first->FaceDetectRelease(), 0);
    QCOMPARE(first->FaceDetectRelease(), 0);
    QCOMPARE(first->MultiFrameFaceRelease(), 0);
    QCOMPARE(first->FaceActionLiveRelease(), 0);
    delete first;
    // The engine this was copied from is already released and deleted.
    QCOMPARE(second.FaceDetect(frame, faces, singleFace()), 0);
    QCOMPARE(second.FaceDetectRelease(), 0);
    // second has let go of its detection handles by now, so third has to keep them alive by
    // itself.
    QCOMPARE(third.FaceDetect(frame, faces, singleFace()), 0);
    cv::Mat copy = frame.clone();
    QCOMPARE(third.MultiFrameFaceAdd(copy), 0);
    // third goes out of scope holding the last references; the sanitizer checks they go once
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFaceModels)
#include "tst_facemodels.moc"
