/*
 * Checks the statuses, results and kept state of KorvelFaceDetectDLL against scripted networks, so
 * the expected boxes are known to the pixel. The tests cover three areas: single-picture
 * detection, the timed liveness check, and the store that collects a best face over several
 * frames. Small rigs combine the scripted models, an engine and, for liveness, a hand-set clock,
 * and their ready() has to succeed before use. The models are declared ahead of the engine so that
 * they outlive the networks it holds. The action being timed is shared by the whole process, so
 * init() resets it between tests.
 */
#include "FaceClock.h"
#include "KorvelFaceDetectDLL.h"
#include "MtcnnDetector.h"
#include "ScriptedNets.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <limits>

namespace {

FaceParam params(unsigned maxFaces, int landmarkMode = 0, int withPose = 0, float boxScale = 1.0f)
{
    // Filled by position, as are the other FaceParam literals below, so a field inserted into the
    // struct shifts their values. The minimum face size of 20 equals the default of
    // ScriptedModels::minSize.
    return FaceParam{withPose, 0, 0, maxFaces, 20.0f, boxScale, landmarkMode, 5, 3, 1, 0};
}

// Holds values a detection in these tests does not produce: 777 lies beyond the 320-pixel frame,
// and a pose score ends at 10. A field that still has its value was not written.
DetectFaceBox sentinel()
{
    DetectFaceBox box;
    box.x1 = box.y1 = box.x2 = box.y2 = 777;
    std::fill(std::begin(box.landmarks106), std::end(box.landmarks106), -5.0f);
    box.poseScore = 42;
    return box;
}

// Replaces the liveness clock for one test.
class FakeClock
{
public:
    // Set directly by the test and read whenever the engine asks for the time, so nothing here
    // depends on real waiting.
    double now = 0;
    FakeClock() { m_previous = setLivenessClock([this] { return now; }); }
    ~FakeClock() { setLivenessClock(m_previous); }

private:
    MillisecondSource m_previous;
};

// Scripted models with an engine whose detector and liveness state are loaded.
struct LivenessRig
{
    // Declared first and so destroyed last; the networks inside the engine call back into it.
    ScriptedModels models;
    FakeClock clock;
    KorvelFaceDetectDLL engine;
    cv::Mat best;
    bool ready()
    {
        return engine.FaceDetectInit(models.modelDir().c_str()) == 0
               && engine.FaceActionLiveInit(models.modelDir().c_str()) == 0;
    }
    // Without targets every such call finds no face and returns -6 until the time runs out, which
    // isolates the clock.
    int detect(int action) { return engine.FaceActionLiveDetect(models.frame(), action, best, 100); }
};

// Scripted models with one face and an engine whose detector and store (5, 3, 1) are loaded.
struct StoreRig
{
    ScriptedModels models;
    KorvelFaceDetectDLL engine;
    // The minimum size of 40 has to equal models.minSize, set in the constructor, or the scripted
    // network proposes nothing.
    FaceParam param{1, 1, 1, 1, 40.0f, 1.0f, 5, 5, 3, 1, 0};
    StoreRig()
    {
        models.minSize = 40;
        models.targets = {{110, 60, 210, 160, 0.9f}};
    }
    bool ready()
    {
        return engine.FaceDetectInit(models.modelDir().c_str()) == 0
               && engine.MultiFrameFaceInit(param, models.modelDir().c_str()) == 0;
    }
};

bool isBlue(const cv::Mat &frame, int x, int y)
{
    // OpenCV stores blue, green, red and addresses pixels by row first, hence the swapped y and x.
    return frame.at<cv::Vec3b>(y, x) == cv::Vec3b(255, 0, 0);
}

} // namespace

class TestFaceEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void faceDetectStatuses_data();
    void faceDetectStatuses();
    void faceDetectFillsTheFirstFacesInDetectorOrder();
    void faceDetectShrinksTheVector();
    void fivePointModeWithoutPoseLeavesTheRest();
    void boxScaleGrowsTheSingleBox();
    void pictureFormats_data();
    void pictureFormats();
    void frameSizes_data();
    void frameSizes();
    void storeDrawsOnALargeFrame();
    void mode106FillsPointsAndScores();
    void largestOfEqualAreasIsTheFirst();
    void stageTimes();
    void initOverASetHandleAndCopies();

    void livenessTimesOut();
    void changingTheActionRestartsTheClock();
    void livenessStatuses();
    void blinkPassesAndHandsOutTheBestFace();

    void fifthFrameCompletesTheStore();
    void resetNeedsFiveNewFrames();
    void addDrawsOnlyOnSuccess();
    void storeStatusesWithoutHandles();
};

void TestFaceEngine::init()
{
    KorvelFaceDetectDLL().FaceActionLiveReset(); // the action being timed is process-wide
}

void TestFaceEngine::faceDetectStatuses_data()
{
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<unsigned>("maxFaces");
    QTest::addColumn<float>("minFaceSize");
    QTest::addColumn<bool>("withFace");
    QTest::addColumn<bool>("emptyImage");
    QTest::addColumn<float>("boxScale");
    QTest::addColumn<int>("status");
    // A row spoils one input where it can. The codes it expects: 1 without a detector, -1 for a
    // bad parameter, -3 for a bad picture, -4 for a minimum size outside 20 to 200, -6 for no
    // face.
    QTest::newRow("no detector") << false << 1u << 40.0f << true << false << 1.0f << 1;
    QTest::newRow("maxFaces 0") << true << 0u << 40.0f << true << false << 1.0f << -1;
    QTest::newRow("no face") << true << 1u << 40.0f << false << false << 1.0f << -6;
    QTest::newRow("no face, all faces") << true << 3u << 40.0f << false << false << 1.0f << -6;
    QTest::newRow("min size 19") << true << 1u << 19.9f << true << false << 1.0f << -4;
    QTest::newRow("min size 201") << true << 1u << 201.0f << true << false << 1.0f << -4;
    QTest::newRow("empty image") << true << 1u << 40.0f << true << true << 1.0f << -3;
    QTest::newRow("min size 20") << true << 1u << 20.0f << true << false << 1.0f << 0;
    // The upper limit is still allowed. The frame has no face, so -6 instead of -4 shows that the
    // size was accepted.
    QTest::newRow("min size 200") << true << 2u << 200.0f << false << false << 1.0f << -6;
    // A box scale that leaves no box, or none that can be computed, is refused.
    QTest::newRow("box scale 0") << true << 1u << 40.0f << true << false << 0.0f << -1;
    QTest::newRow("negative box scale") << true << 1u << 40.0f << true << false << -1.2f << -1;
    QTest::newRow("box scale not a number") << true << 1u << 40.0f << true << false
                                            << std::numeric_limits<float>::quiet_NaN() << -1;
    QTest::newRow("infinite box scale") << true << 1u << 40.0f << true << false
                                        << std::numeric_limits<float>::infinity() << -1;
    QTest::newRow("box scale 1e30") << true << 1u << 40.0f << true << false << 1e30f << -1;
    QTest::newRow("box scale 1e6") << true << 1u << 40.0f << true << false << 1e6f << -1;
    QTest::newRow("box scale 100") << true << 1u << 40.0f << true << false << 100.0f << -1;
    QTest::newRow("largest box scale") << true << 1u << 40.0f << true << false << 4.0f << 0;
}

void TestFaceEngine::faceDetectStatuses()
{
    QFETCH(bool, initialised);
    QFETCH(unsigned, maxFaces);
    QFETCH(float, minFaceSize);
    QFETCH(bool, withFace);
    QFETCH(bool, emptyImage);
    QFETCH(float, boxScale);
    QFETCH(int, status);
    ScriptedModels models;
    models.minSize = int(minFaceSize);
    if (withFace)
        models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    if (initialised)
        QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    // Three marked entries, to show that a refused call changes neither the length of the vector
    // nor its contents.
    std::vector<DetectFaceBox> faces(3, sentinel());
    FaceParam p = params(maxFaces);
    p.minFaceSize = minFaceSize;
    p.boxScale = boxScale;
    QCOMPARE(engine.FaceDetect(emptyImage ? cv::Mat() : models.frame(), faces, p), status);
    if (status != 0) {
        QCOMPARE(faces.size(), size_t(3));
        QCOMPARE(faces[0].x1, 777);
    } else {
        QCOMPARE(faces.size(), size_t(1));
        // With scale 4 the box 110 to 210 grows from its centre 160 by 200 on either side; the
        // left edge, -40, is raised to 0.
        QCOMPARE(faces[0].x1, boxScale == 1.0f ? 110 : 0);
    }
}

void TestFaceEngine::faceDetectFillsTheFirstFacesInDetectorOrder()
{
    ScriptedModels models;
    // Five faces of equal size whose scores do not follow their positions, so order by score and
    // order by place differ.
    models.targets = {{10, 10, 40, 40, 0.80f}, {60, 10, 90, 40, 0.95f}, {110, 10, 140, 40, 0.90f},
                      {160, 10, 190, 40, 0.85f}, {210, 10, 240, 40, 0.99f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);

    // A second detector over the same scripts serves as the reference for the order.
    std::shared_ptr<MtcnnDetector> detector = createMtcnnDetector(models.modelDir() + "/mtcnn_model");
    std::vector<FaceBox> all;
    QCOMPARE(detectAllFaces(detector.get(), models.frame(), 20, all), 0);
    QCOMPARE(all.size(), size_t(5));

    std::vector<DetectFaceBox> faces;
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(3)), 0);
    QCOMPARE(faces.size(), size_t(3));
    // The scores 0.99, 0.95 and 0.90; the faces at 160 and 10 fall away because maxFaces is 3.
    const int expected[3] = {210, 60, 110}; // by score
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(faces[i].x1, expected[i]);
        QCOMPARE(float(faces[i].x1), all[i].x1);
        QCOMPARE(faces[i].landmarks5[0], all[i].landmarks[0]);
    }
}

void TestFaceEngine::faceDetectShrinksTheVector()
{
    ScriptedModels models;
    models.targets = {{10, 10, 40, 40, 0.8f}, {60, 10, 90, 40, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    // Longer than the result on purpose: the two faces found must leave a vector of two, without
    // stale entries behind them.
    std::vector<DetectFaceBox> faces(10, sentinel());
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(4)), 0);
    QCOMPARE(faces.size(), size_t(2));
}

void TestFaceEngine::fivePointModeWithoutPoseLeavesTheRest()
{
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    std::vector<DetectFaceBox> faces(1, sentinel());
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(1, 5, 0)), 0);
    // Mode 5 without pose does not touch these fields, so the caller's old values remain in an
    // entry that is reused.
    QCOMPARE(faces[0].landmarks106[7], -5.0f);
    QCOMPARE(faces[0].poseScore, 42.0f);
    // The first point lies at 0.3 of the box's 101 pixels from its left edge, at 140.3.
    QCOMPARE(faces[0].landmarks5[0], 110 + 0.3f * 101);

    std::vector<DetectFaceBox> fresh;
    QCOMPARE(engine.FaceDetect(models.frame(), fresh, params(1, 5, 0)), 0);
    // An entry the call itself had to add starts with a score of 0, in contrast to the reused one
    // above.
    QCOMPARE(fresh[0].poseScore, 0.0f);
    QCOMPARE(engine.FaceDetect(models.frame(), fresh, params(1, 5, 1)), 0);
    QVERIFY(fresh[0].poseScore > 0 && fresh[0].poseScore <= 10);
}

void TestFaceEngine::boxScaleGrowsTheSingleBox()
{
    ScriptedModels models;
    models.targets = {{5, 50, 105, 150, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    std::vector<DetectFaceBox> faces;
    // The width of 100 grows to 120 around the centre 55, giving -5 to 115; the height likewise
    // gives 40 to 160.
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(1, 106, 1, 1.2f)), 0);
    QCOMPARE(faces[0].x1, 0); // -5 raised to 0
    QCOMPARE(faces[0].x2, 115);
    QCOMPARE(faces[0].y1, 40);
    QCOMPARE(faces[0].y2, 160);
    // The points are placed on the unscaled box: the nose at its centre.
    QVERIFY(std::fabs(faces[0].landmarks106[2 * 54] - 55) < 1.5f);

    // Grown past the frame's right and bottom edges, the box ends at them.
    ScriptedModels corner;
    // While it exists, corner's reader is the one installed, so cornerEngine is loaded after it.
    // The box grows to 197.5 to 332.5 across and 117.5 to 252.5 down, past the 320 x 240 frame.
    corner.targets = {{220, 140, 310, 230, 0.9f}};
    KorvelFaceDetectDLL cornerEngine;
    QCOMPARE(cornerEngine.FaceDetectInit(corner.modelDir().c_str()), 0);
    QCOMPARE(cornerEngine.FaceDetect(corner.frame(), faces, params(1, 0, 0, 1.5f)), 0);
    // The scaled box may end at the column count itself, one past the last pixel.
    QCOMPARE(faces[0].x2, corner.cols);
    QCOMPARE(faces[0].y2, corner.rows);
    QVERIFY(faces[0].x1 < 210 && faces[0].y1 < 130);
}

void TestFaceEngine::pictureFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("detect");   // FaceDetect
    QTest::addColumn<int>("add");      // MultiFrameFaceAdd
    QTest::addColumn<int>("liveness"); // FaceActionLiveDetect
    QTest::newRow("colour") << int(CV_8UC3) << 0 << 0 << 0;
    QTest::newRow("gray") << int(CV_8UC1) << 0 << 0 << 0;
    QTest::newRow("colour with alpha") << int(CV_8UC4) << 0 << 0 << 0;
    // The same unsupported picture is -3 for detection and liveness but 1 for the store.
    QTest::newRow("16-bit colour") << int(CV_16UC3) << -3 << 1 << -3;
    QTest::newRow("float colour") << int(CV_32FC3) << -3 << 1 << -3;
}

void TestFaceEngine::pictureFormats()
{
    QFETCH(int, type);
    QFETCH(int, detect);
    QFETCH(int, add);
    QFETCH(int, liveness);
    // Turns the colour frame into the format under test, with 16-bit values stretched by 256 and
    // float values brought to 0 to 1. The clone keeps the result from sharing pixels with the
    // source.
    const auto converted = [type](const cv::Mat &colour) {
        cv::Mat picture = colour.clone();
        if (type == CV_8UC1)
            cv::cvtColor(colour, picture, cv::COLOR_BGR2GRAY);
        else if (type == CV_8UC4)
            cv::cvtColor(colour, picture, cv::COLOR_BGR2BGRA);
        else if (type != CV_8UC3)
            colour.convertTo(picture, type, CV_MAT_DEPTH(type) == CV_32F ? 1 / 255.0 : 256.0);
        return picture;
    };

    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    std::vector<DetectFaceBox> faces;
    QCOMPARE(engine.FaceDetect(converted(models.frame()), faces, params(1, 106, 1)), detect);
    if (detect == 0) {
        QCOMPARE(faces.size(), size_t(1));
        QCOMPARE(faces[0].x1, 110);
        QCOMPARE(faces[0].y2, 160);
    }

    StoreRig store;
    QVERIFY(store.ready());
    cv::Mat frame = converted(store.models.frame());
    // A deep copy is needed, since the store draws into the frame it is given.
    const cv::Mat before = frame.clone();
    QCOMPARE(store.engine.MultiFrameFaceAdd(frame), add);
    // Drawn on the caller's own frame, whatever its format.
    QCOMPARE(cv::norm(frame, before, cv::NORM_INF) > 0, add == 0);

    LivenessRig live;
    // The liveness check takes no minimum size from the caller. The script has to name the size it
    // searches with, 80, or the call would end in -6.
    live.models.minSize = 80;
    live.models.targets = {{110, 60, 210, 160, 0.9f}};
    QVERIFY(live.ready());
    QCOMPARE(live.engine.FaceActionLiveDetect(converted(live.models.frame()), 3, live.best, 100),
             liveness);
}

void TestFaceEngine::frameSizes_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("status");
    QTest::addColumn<float>("factor"); // of the face's coordinates to the working frame's
    QTest::newRow("640 x 480 as it is") << 640 << 480 << 0 << 1.0f;
    // 4000 / 640 = 6.25, the factor by which coordinates found in the 640 x 480 working frame are
    // scaled back.
    QTest::newRow("4000 x 3000 scaled down") << 4000 << 3000 << 0 << 6.25f;
    // One more than the permitted side, with few pixels in all, so the side limit alone refuses
    // it.
    QTest::newRow("side over 16384") << 16385 << 64 << -3 << 0.0f;
    // 72 million pixels with both sides within 16384, so here the pixel count is what refuses it.
    QTest::newRow("over 64 megapixels") << 9000 << 8000 << -3 << 0.0f;
    QTest::newRow("20000 x 20000") << 20000 << 20000 << -3 << 0.0f;
}

void TestFaceEngine::frameSizes()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, status);
    QFETCH(float, factor);
    ScriptedModels models;
    // The script is set to the working size, because that is the frame the networks get to see,
    // whatever the caller passes.
    models.cols = 640;
    models.rows = 480;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    // Cleared after Init, so that the value stems from the detection below alone.
    models.largestProposalSide = 0;
    cv::Mat frame;
    // Nearest neighbour copies pixels without blending, which keeps the checkered squares sharp.
    if (status == 0)
        cv::resize(models.frame(), frame, cv::Size(cols, rows), 0, 0, cv::INTER_NEAREST);
    else
        frame.create(rows, cols, CV_8UC3); // never read: refused by its size alone

    std::vector<DetectFaceBox> faces(2, sentinel());
    QCOMPARE(engine.FaceDetect(frame, faces, params(1, 106, 1)), status);
    if (status != 0) {
        // Refused before any network ran.
        QCOMPARE(models.largestProposalSide, 0);
        QCOMPARE(faces.size(), size_t(2));
        QCOMPARE(faces[0].x1, 777);
        return;
    }
    // The networks see no more than the working frame; the face comes back in the caller's
    // coordinates.
    QVERIFY2(models.largestProposalSide <= 640, qPrintable(QString::number(models.largestProposalSide)));
    QCOMPARE(faces.size(), size_t(1));
    // Coordinates are cut off, not rounded: 110 * 6.25 = 687.5 becomes 687.
    QCOMPARE(faces[0].x1, int(110 * factor));
    QCOMPARE(faces[0].y1, int(60 * factor));
    QCOMPARE(faces[0].x2, int(210 * factor));
    QCOMPARE(faces[0].y2, int(160 * factor));
    // Allows an error of one pixel of the working frame, which is factor pixels in the caller's
    // frame.
    QVERIFY(std::fabs(faces[0].landmarks5[0] - (110 + 0.3f * 101) * factor) < factor);
    QVERIFY(std::fabs(faces[0].landmarks106[2 * 54] - 160 * factor) < 2 * factor);
}

void TestFaceEngine::storeDrawsOnALargeFrame()
{
    StoreRig rig;
    rig.models.cols = 640;
    rig.models.rows = 480;
    QVERIFY(rig.ready());
    // Five times the working size: scaled back down, the picture is the same again.
    cv::Mat frame;
    cv::resize(rig.models.frame(), frame, cv::Size(3200, 2400), 0, 0, cv::INTER_NEAREST);
    QCOMPARE(rig.engine.MultiFrameFaceAdd(frame), 0);
    QVERIFY(rig.models.largestProposalSide <= 640);
    // 110 and 60 times 5.
    QVERIFY(isBlue(frame, 550, 300)); // the box (110, 60)-(210, 160) of the working frame
    // The right and bottom edges are exclusive: 210 * 5 - 1 and 160 * 5 - 1.
    QVERIFY(isBlue(frame, 1049, 799));
    // Would be blue if the box were drawn without scaling it back to the caller's frame.
    QVERIFY(!isBlue(frame, 110, 60));
}

void TestFaceEngine::mode106FillsPointsAndScores()
{
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    std::vector<DetectFaceBox> faces;
    FaceParam p = params(1, 106, 1);
    p.withClarity = p.withBrightness = 1;
    QCOMPARE(engine.FaceDetect(models.frame(), faces, p), 0);
    QVERIFY(faces[0].poseScore > 9);
    QCOMPARE(faces[0].clarityScore, 10.0f);
    QCOMPARE(faces[0].brightnessScore, 10.0f); // the region lies inside the checkered square
    // The points are stored as x, y pairs, so index 2 * 54 is the x of point 54, the nose,
    // expected at the centre of 110 to 210.
    QVERIFY(std::fabs(faces[0].landmarks106[2 * 54] - 160) < 1.5f);

    // Without an aligner mode 106 is refused: an engine whose Init failed holds none.
    models.removeFile("/align_model/faceAlign_106.caffemodel");
    // A new engine, because the first has its networks in memory and does not notice the missing
    // file.
    KorvelFaceDetectDLL broken;
    QCOMPARE(broken.FaceDetectInit(models.modelDir().c_str()), -5);
    // Status 1 shows that the failed Init kept no detector either, although the detector's own
    // files are present.
    QCOMPARE(broken.FaceDetect(models.frame(), faces, p), 1);
}

void TestFaceEngine::largestOfEqualAreasIsTheFirst()
{
    ScriptedModels models;
    // Two faces of 31 x 31 and one of 21 x 21 with the highest score, which must lose on area.
    models.targets = {{10, 10, 40, 40, 0.8f}, {60, 10, 90, 40, 0.9f}, {110, 10, 130, 30, 0.99f}};
    std::shared_ptr<MtcnnDetector> detector = createMtcnnDetector(models.modelDir() + "/mtcnn_model");
    std::vector<FaceBox> faces;
    QCOMPARE(detectLargestFace(detector.get(), models.frame(), 20, faces), 0);
    QCOMPARE(faces.size(), size_t(1));
    QCOMPARE(faces[0].x1, 60.0f); // ahead of the equal box at 10 in the cascade's order

    // The detector made above picks this up, as the script reads targets at each pass.
    models.targets = {{280, 200, 340, 260, 0.9f}}; // reaches past the frame
    QCOMPARE(detectLargestFace(detector.get(), models.frame(), 20, faces), 0);
    // Cut to the last pixel, cols - 1, unlike the scaled box of FaceDetect, which may end at cols.
    QCOMPARE(faces[0].x2, 319.0f);
    QCOMPARE(faces[0].y2, 239.0f);
}

void TestFaceEngine::stageTimes()
{
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    // Slots run from 0 to 9; a number outside gives a null pointer.
    QVERIFY(!engine.getstatTime(-1));
    QVERIFY(!engine.getstatTime(10));
    QCOMPARE(engine.getstatTime(9)->count, 0u);
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    std::vector<DetectFaceBox> faces;
    FaceParam p = params(1, 106, 1);
    p.withClarity = 1;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(engine.FaceDetect(models.frame(), faces, p), 0);
    // A fourth call with maxFaces 2 and no extras. It adds to slot 1, while slots 0, 2, 4 and 5
    // stay at the three single-face calls.
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(2)), 0);
    for (int slot : {0, 2, 4, 5})
        QCOMPARE(engine.getstatTime(slot)->count, 3u);
    QCOMPARE(engine.getstatTime(1)->count, 1u);
    QCOMPARE(engine.getstatTime(3)->count, 0u);
    const statTime *t = engine.getstatTime(0);
    // Compared exactly, so the average has to come from this very division.
    QCOMPARE(t->average, t->total / 3);
    QVERIFY(t->minimum <= t->maximum);
}

void TestFaceEngine::initOverASetHandleAndCopies()
{
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    KorvelFaceDetectDLL engine;
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0); // the first set is freed
    // The copy shares the loaded networks with the original, and releasing one object must not
    // take them from the other.
    KorvelFaceDetectDLL copy(engine);
    QCOMPARE(engine.FaceDetectRelease(), 0);
    // A second release finds nothing left and still reports success.
    QCOMPARE(engine.FaceDetectRelease(), 0);
    std::vector<DetectFaceBox> faces;
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(1)), 1);
    QCOMPARE(copy.FaceDetect(models.frame(), faces, params(1)), 0); // the copy still holds them
    engine = copy;
    QCOMPARE(engine.FaceDetect(models.frame(), faces, params(1)), 0);
}

void TestFaceEngine::livenessTimesOut()
{
    LivenessRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.detect(3), -6); // no face; the clock starts
    rig.clock.now = 100000;
    // Exactly 100000 ms after the start is still in time; half a millisecond more is not.
    QCOMPARE(rig.detect(3), -6);
    rig.clock.now = 100000.5;
    QCOMPARE(rig.detect(3), 2);
    rig.clock.now = 100001;
    // The timeout ended the old run, so this call starts the next one at 100001, which makes
    // 200001 the last moment in time.
    QCOMPARE(rig.detect(3), -6); // a new clock
    rig.clock.now = 200001;
    QCOMPARE(rig.detect(3), -6);
    rig.clock.now = 200002;
    QCOMPARE(rig.detect(3), 2);
}

void TestFaceEngine::changingTheActionRestartsTheClock()
{
    LivenessRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.detect(3), -6);
    rig.clock.now = 90000;
    // The new action starts its own clock at 90000. On the old clock the call at 190000 would long
    // have timed out.
    QCOMPARE(rig.detect(4), -6);
    rig.clock.now = 190000;
    QCOMPARE(rig.detect(4), -6);
    rig.clock.now = 190001;
    QCOMPARE(rig.detect(4), 2);
}

void TestFaceEngine::livenessStatuses()
{
    ScriptedModels models;
    models.minSize = 80;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    const cv::Mat frame = models.frame();
    cv::Mat best;
    KorvelFaceDetectDLL engine;
    // An engine without a detector returns 0, the same as a normal frame whose action is not yet
    // complete.
    QCOMPARE(engine.FaceActionLiveDetect(frame, 3, best, 100), 0); // nothing loaded: nothing done
    QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
    QCOMPARE(engine.FaceActionLiveDetect(frame, 3, best, 100), -1); // no liveness state
    QCOMPARE(engine.FaceActionLiveInit(models.modelDir().c_str()), 0);
    // Numbers on both sides of the accepted actions are refused, 5 here and 0 in the next line.
    QCOMPARE(engine.FaceActionLiveDetect(frame, 5, best, 100), -1);
    QCOMPARE(engine.FaceActionLiveDetect(frame, 0, best, 100), -1);
    QCOMPARE(engine.FaceActionLiveDetect(cv::Mat(), 3, best, 100), -3);
    QCOMPARE(engine.FaceActionLiveDetect(frame, 3, best, 100), 0);
    QVERIFY(best.empty());
    // The four calls made since FaceActionLiveInit, including the three refused ones; the two
    // before it are not counted.
    QCOMPARE(engine.getstatTime(7)->count, 4u);
    QCOMPARE(engine.getstatTime(8)->count, 4u);
}

void TestFaceEngine::blinkPassesAndHandsOutTheBestFace()
{
    ScriptedModels models;
    models.minSize = 80;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    int call = 0;
    // Each frame asks for two eyes in the liveness check and, unless it passes, two in the store.
    const std::vector<float> perFrame = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.2f, 0.9f};
    int frameIndex = 0;
    // The same answer for all eyes asked about within a frame. The index is held at 9, the last
    // value in the list.
    models.eyeOpen = [&] { return perFrame[size_t(std::min(frameIndex, 9))]; };
    const cv::Mat frame = models.frame();
    FaceParam p{1, 1, 1, 1, 40.0f, 1.0f, 5, 5, 3, 1, 0};

    // The blink has to pass with and without a store; the store decides just whether a best face
    // can be handed out.
    for (bool withStore : {false, true}) {
        KorvelFaceDetectDLL engine;
        QCOMPARE(engine.FaceDetectInit(models.modelDir().c_str()), 0);
        QCOMPARE(engine.FaceActionLiveInit(models.modelDir().c_str()), 0);
        if (withStore)
            QCOMPARE(engine.MultiFrameFaceInit(p, models.modelDir().c_str()), 0);
        engine.FaceActionLiveReset();
        cv::Mat best;
        // frameIndex is the outer variable and leaves the loop as 9, so the call after it gets the
        // final open eyes.
        for (frameIndex = 0; frameIndex < 9; ++frameIndex)
            QCOMPARE(engine.FaceActionLiveDetect(frame, 3, best, 100), 0);
        QCOMPARE(engine.FaceActionLiveDetect(frame, 3, best, 100), 1);
        if (withStore) {
            QVERIFY(!best.empty());
            // The face is 101 pixels wide, and 50 more on either side make 201.
            QCOMPARE(best.size(), cv::Size(201, 201)); // the face with half its size around it
            cv::Mat again;
            // Handing out the best face through the liveness check does not use it up.
            QCOMPARE(engine.MultiFrameFaceGet(again), 0);
        } else {
            QVERIFY(best.empty()); // nothing collected: left as it was
        }
        ++call;
    }
    QCOMPARE(call, 2);
}

void TestFaceEngine::fifthFrameCompletesTheStore()
{
    StoreRig rig;
    QVERIFY(rig.ready());
    ScriptedModels &models = rig.models;
    KorvelFaceDetectDLL &engine = rig.engine;
    cv::Mat best;
    for (int i = 0; i < 4; ++i) {
        cv::Mat frame = models.frame();
        QCOMPARE(engine.MultiFrameFaceAdd(frame), 0);
        // Asked after each of the first four frames: the store reports nothing until it has its
        // five.
        QCOMPARE(engine.MultiFrameFaceGet(best), -1);
    }
    cv::Mat frame = models.frame();
    QCOMPARE(engine.MultiFrameFaceAdd(frame), 0);
    QCOMPARE(engine.MultiFrameFaceGet(best), 0);
    QCOMPARE(best.size(), cv::Size(201, 201));
    // The picture begins 50 pixels left of and above the box, so (50, 50) is the box corner at
    // (110, 60), where the frame itself is drawn blue.
    QVERIFY(!isBlue(best, 50, 50)); // copied before the drawing
    // The slot counts the five Add calls; the calls of MultiFrameFaceGet leave it alone.
    QCOMPARE(engine.getstatTime(9)->count, 5u);
}

void TestFaceEngine::resetNeedsFiveNewFrames()
{
    StoreRig rig;
    QVERIFY(rig.ready());
    ScriptedModels &models = rig.models;
    KorvelFaceDetectDLL &engine = rig.engine;
    for (int i = 0; i < 5; ++i) {
        cv::Mat frame = models.frame(30);
        QCOMPARE(engine.MultiFrameFaceAdd(frame), 0);
    }
    QCOMPARE(engine.MultiFrameFaceReset(), 0);
    cv::Mat best;
    QCOMPARE(engine.MultiFrameFaceGet(best), -1);
    const cv::Mat later = models.frame(60); // a lighter background marks the new frames
    for (int i = 0; i < 5; ++i) {
        // Asked before each Add, so a frame surviving the reset would show as a success that comes
        // too early.
        QCOMPARE(engine.MultiFrameFaceGet(best), -1);
        cv::Mat frame = later.clone();
        QCOMPARE(engine.MultiFrameFaceAdd(frame), 0);
    }
    QCOMPARE(engine.MultiFrameFaceGet(best), 0);
    // This corner is the frame's pixel (60, 10), outside the checkered face. Its value of 60
    // proves the picture comes from the frames added after the reset.
    QCOMPARE(best.at<cv::Vec3b>(0, 0), cv::Vec3b::all(60));
}

void TestFaceEngine::addDrawsOnlyOnSuccess()
{
    StoreRig rig;
    QVERIFY(rig.ready());
    ScriptedModels &models = rig.models;
    KorvelFaceDetectDLL &engine = rig.engine;

    cv::Mat frame = models.frame();
    QCOMPARE(engine.MultiFrameFaceAdd(frame), 0);
    QVERIFY(isBlue(frame, 110, 60));
    // The far corner of the outline lies one pixel inside, at (209, 159).
    QVERIFY(isBlue(frame, 210 - 1, 160 - 1));
    QVERIFY(isBlue(frame, 158, 121)); // the dot on the nose tip, mapped to (158.9, 122.0)

    // Takes effect in the loaded engine, as the script calls eyeOpen anew for each eye. The face
    // is still found but turned down for its closed eyes.
    models.eyeOpen = [] { return 0.2f; };
    cv::Mat rejected = models.frame();
    // Cloned, because a plain cv::Mat copy would share the pixels and hide any drawing.
    const cv::Mat untouched = rejected.clone();
    QCOMPARE(engine.MultiFrameFaceAdd(rejected), 1);
    QCOMPARE(cv::norm(rejected, untouched, cv::NORM_INF), 0.0);

    cv::Mat blank(240, 320, CV_8UC3, cv::Scalar::all(30));
    QCOMPARE(engine.MultiFrameFaceAdd(blank), 1);
    cv::Mat empty;
    QCOMPARE(engine.MultiFrameFaceAdd(empty), 1);
}

void TestFaceEngine::storeStatusesWithoutHandles()
{
    ScriptedModels models;
    models.minSize = 40;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    FaceParam p{1, 1, 1, 1, 40.0f, 1.0f, 5, 5, 3, 1, 0};
    KorvelFaceDetectDLL engine;
    cv::Mat frame = models.frame(), best;
    QCOMPARE(engine.MultiFrameFaceAdd(frame), -1);
    QCOMPARE(engine.MultiFrameFaceGet(best), -1);
    QCOMPARE(engine.MultiFrameFaceReset(), -1);
    QCOMPARE(engine.MultiFrameFaceInit(p, models.modelDir().c_str()), 0);
    // The store loads without FaceDetectInit, but adding needs the aligner that FaceDetectInit
    // brings.
    QCOMPARE(engine.MultiFrameFaceAdd(frame), -1); // no aligner
    QCOMPARE(engine.MultiFrameFaceRelease(), 0);
    QCOMPARE(engine.MultiFrameFaceRelease(), 0);
    // After the release the store answers as if it had never been loaded.
    QCOMPARE(engine.MultiFrameFaceReset(), -1);
}

// Creates a QCoreApplication without GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(TestFaceEngine)
#include "tst_faceengine.moc"
