/*
 * Checks the separate steps of face detection, landmark alignment, picture scoring, liveness and
 * frame storing against numbers worked out by hand. Most tests hand one free function literal
 * boxes, grey levels or landmarks and compare the result. Landmarks travel as a flat array of 106
 * x, y pairs, usually built by placedShape and then bent at a few points to reach one limit. Tests
 * that need networks load them from the model directory of a local ScriptedModels object. Table
 * tests take their rows from the method of the same name ending in _data.
 */
#include "CaffeModelWriter.h"
#include "EyeState.h"
#include "FaceAligner.h"
#include "LiveState.h"
#include "MtcnnDetector.h"
#include "MultiFrameStore.h"
#include "ScriptedNets.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Lets a vector of floats be a QtTest column, as blinkWindow_data needs. The macro has to stand
// outside the unnamed namespace and before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// Corners are given as inclusive pixels, so box(0, 0, 9, 9) is 10 wide for the overlap. The
// offsets dx1 to dy2 are not set here; a test that regresses boxes fills them in itself.
FaceCandidate box(float x1, float y1, float x2, float y2, float score = 0.9f)
{
    FaceCandidate c;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.score = score;
    return c;
}

// The writer's face shape placed in a frame: crop units scaled by `half` around (cx, cy).
std::vector<float> placedShape(float cx, float cy, float half)
{
    // A point at crop x -0.5 with cx 160 and half 50 lands at 135. The loop takes values in pairs,
    // so the shape must hold an even number of floats.
    std::vector<float> points = CaffeModelWriter::faceShape();
    for (size_t i = 0; i < points.size(); i += 2) {
        points[i] = cx + points[i] * half;
        points[i + 1] = cy + points[i + 1] * half;
    }
    return points;
}

// Bends the eight points from `first` into an eye or mouth of known size. The array must reach
// index 2 * (first + 7) + 1, which for the mouth at 96 is 207 of 212.
void setEyeBox(std::vector<float> &points, int first, float x, float y, float w, float h)
{
    // corners at mid height, lids at the top and bottom
    for (int k = first; k < first + 8; ++k) {
        // All eight points go to the centre first, so the four moved afterwards alone decide the
        // extent. With x 100, y 100, w 40, h 10 the centre is (120, 105) and the box spans
        // 100..140 by 100..110.
        points[2 * k] = x + w / 2;
        points[2 * k + 1] = y + h / 2;
    }
    points[2 * first] = x;
    points[2 * (first + 4)] = x + w;
    points[2 * (first + 2) + 1] = y;
    points[2 * (first + 6) + 1] = y + h;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Holds no fields: each test builds its own boxes, state and models, so none depends on what an
// earlier one left behind. QtTest finds the tests through the private slots, so a new one must be
// declared there to run.
class TestFaceSteps : public QObject
{
    Q_OBJECT

private slots:
    void overlap_data();
    void overlap();
    void suppressionKeepsTheBestOfOverlappingBoxes();
    void regressionSquaringAndClamping();
    void clampingDropsBoxesWithoutACrop();
    void scaleList_data();
    void scaleList();
    void batches_data();
    void batches();
    void candidatesFromTheScoreMap();

    void poseScore_data();
    void poseScore();
    void clarity_data();
    void clarity();
    void uniformPictureHasNoClarityAndOneBrightnessShare();
    void brightnessShares_data();
    void brightnessShares();
    void landmarkMeasuresRefuseAnEmptyRegion();
    void squareAndExpandTable_data();
    void squareAndExpandTable();
    void alignmentChecks_data();
    void alignmentChecks();
    void alignmentMapsTheNetworkPointsIntoTheBox();
    void poseOfAFrontalFace();
    void pose106NonFiniteOnALineAndFiniteAboveTheImage();

    void eyeCrops();
    void ratios();

    void blinkWindow_data();
    void blinkWindow();
    void headTurnAndMouth();
    void pitchBaseline();
    void nonFiniteValuesNeverEnterAHistory();
    void rolledFaceClearsTheBlinkHistories();

    void storeGates_data();
    void storeGates();
    void fullStoreReplacesOnlyAWorsePose();
    void marginPictureIsClippedAtTheEdge();
};

void TestFaceSteps::overlap_data()
{
    QTest::addColumn<float>("bx1");
    QTest::addColumn<char>("kind");
    QTest::addColumn<float>("expected");
    // a = [0, 9] x [0, 9]; b = [bx1, bx1 + 9] x [0, 9]
    QTest::newRow("iw 0: touching edges") << 10.0f << 'u' << 0.0f;
    // Both boxes hold 100 pixels and share the single column x = 9, which is 10 pixels. The union
    // is 100 + 100 - 10 = 190, while 'm' divides by the smaller area, 100.
    QTest::newRow("iw 1 union") << 9.0f << 'u' << 10.0f / 190.0f;
    QTest::newRow("iw 1 minimum") << 9.0f << 'm' << 0.1f;
    QTest::newRow("identical") << 0.0f << 'u' << 1.0f;
    // Columns 5 to 9 are shared: 50 pixels over a union of 150.
    QTest::newRow("half union") << 5.0f << 'u' << 50.0f / 150.0f;
}

void TestFaceSteps::overlap()
{
    QFETCH(float, bx1);
    QFETCH(char, kind);
    QFETCH(float, expected);
    QVERIFY(std::fabs(boxOverlap(box(0, 0, 9, 9), box(bx1, 0, bx1 + 9, 9), kind) - expected) < 1e-6f);
}

void TestFaceSteps::suppressionKeepsTheBestOfOverlappingBoxes()
{
    // By falling score, 1..10 comes first. The 0..9 box shares 90 of 110 pixels with it, about
    // 0.82, and goes; 10..19 shares 10 of 190 and stays. The survivors are expected in score
    // order, not input order.
    std::vector<FaceCandidate> list = {box(0, 0, 9, 9, 0.5f), box(10, 0, 19, 9, 0.6f),
                                       box(1, 0, 10, 9, 0.9f), box(50, 50, 59, 59, 0.7f)};
    nonMaxSuppress(list, 0.5f, 'u');
    QCOMPARE(list.size(), size_t(3)); // (0..9) falls to (1..10); (10..19) shares one column only
    QCOMPARE(list[0].score, 0.9f);
    QCOMPARE(list[1].score, 0.7f);
    QCOMPARE(list[2].score, 0.6f);

    // The small box covers 400 of the large one's 10000 pixels. Over the union that is 0.04 and
    // both would stay; over the smaller area it is 1, above 0.7, so the larger box with the lower
    // score goes.
    std::vector<FaceCandidate> inside = {box(0, 0, 99, 99, 0.8f), box(10, 10, 29, 29, 0.9f)};
    nonMaxSuppress(inside, 0.7f, 'm');
    QCOMPARE(inside.size(), size_t(1));
    QCOMPARE(inside[0].score, 0.9f);
}

void TestFaceSteps::regressionSquaringAndClamping()
{
    FaceCandidate c = box(10, 20, 29, 59); // 20 x 40 with the +1
    // Offsets are fractions of the box size: x1 moves 0.5 * 20 to 20, y1 moves -0.25 * 40 to 10,
    // x2 moves 1 * 20 to 49, and y2 stays at 59.
    c.dx1 = 0.5f;
    c.dy1 = -0.25f;
    c.dx2 = 1.0f;
    c.dy2 = 0.0f;
    std::vector<FaceCandidate> list = {c};
    regressBoxes(list);
    QCOMPARE(list[0].x1, 20.0f);
    QCOMPARE(list[0].y1, 10.0f);
    QCOMPARE(list[0].x2, 49.0f);
    QCOMPARE(list[0].y2, 59.0f);
    squareBoxes(list); // w 29, h 49 (no +1): side 49 about (34.5, 34.5)
    QCOMPARE(list[0].x1, 10.0f);
    QCOMPARE(list[0].x2, 59.0f);
    QCOMPARE(list[0].y1, 10.0f);
    QCOMPARE(list[0].y2, 59.0f);

    list = {box(-3.2f, 2.5f, 120.5f, 80.49f)};
    // Width comes before height, so the largest x is 99 and the largest y is 69. Swapping the two
    // would still compile.
    clampAndRoundBoxes(list, 100, 70);
    QCOMPARE(list[0].x1, 0.0f);
    QCOMPARE(list[0].y1, 3.0f); // halves away from zero
    QCOMPARE(list[0].x2, 99.0f);
    QCOMPARE(list[0].y2, 69.0f);
}

void TestFaceSteps::clampingDropsBoxesWithoutACrop()
{
    // The first box keeps x1 at 120 while x2 is cut to 99. In the second, 10.2 rounds to 10, so x2
    // equals x1. Neither leaves a crop for the next network.
    std::vector<FaceCandidate> list = {box(120, 10, 150, 40), box(10, 10, 10.2f, 40),
                                       box(10, 10, 40, 40)};
    clampAndRoundBoxes(list, 100, 100); // the first ends inverted, the second without width
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list[0].x1, 10.0f);
}

void TestFaceSteps::scaleList_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("levels");
    QTest::addColumn<float>("first");
    // The first scale is 12 / minSize, here 0.6, which makes the shorter side 144. Multiplying by
    // 0.709 gives about 12.97 at the eighth level and 9.2 at the ninth, which is below 12, so
    // eight levels remain.
    QTest::newRow("320x240 at 20") << 240 << 320 << 20 << 8 << 0.6f;
    QTest::newRow("shorter side decides") << 320 << 240 << 20 << 8 << 0.6f;
    // 40 * 0.3 is exactly 12 and still counts. In the next row 39 * 0.3 is 11.7, so the list is
    // empty.
    QTest::newRow("exactly one level") << 40 << 400 << 40 << 1 << 0.3f;
    QTest::newRow("no level") << 39 << 400 << 40 << 0 << 0.0f;
}

void TestFaceSteps::scaleList()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, minSize);
    QFETCH(int, levels);
    QFETCH(float, first);
    const std::vector<float> scales = pyramidScales(rows, cols, minSize, 0.709f);
    QCOMPARE(int(scales.size()), levels);
    if (levels > 0) {
        // Read only when there is a level, since scales[0] and back() on an empty vector are
        // undefined. The 0.0 in the empty row is therefore not compared.
        QCOMPARE(scales[0], first);
        QVERIFY(std::min(rows, cols) * scales.back() >= 12.0f);
        if (levels > 1)
            QVERIFY(std::fabs(scales[1] - first * 0.709f) < 1e-6f);
    }
}

void TestFaceSteps::batches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("one short") << 5 << QList<int>{5};
    QTest::newRow("exactly 128") << 128 << QList<int>{128};
    QTest::newRow("129") << 129 << QList<int>{128, 1};
    QTest::newRow("300") << 300 << QList<int>{128, 128, 44};
}

void TestFaceSteps::batches()
{
    QFETCH(int, count);
    QFETCH(QList<int>, sizes);
    QList<int> got;
    size_t next = 0;
    for (const auto &[begin, end] : batchRanges(size_t(count))) {
        // Ranges are half open and must join up: each begins where the last one ended. Together
        // with the expected sizes this shows that no candidate is skipped or taken twice.
        QCOMPARE(begin, next);
        next = end;
        got << int(end - begin);
    }
    QCOMPARE(got, sizes);
}

void TestFaceSteps::candidatesFromTheScoreMap()
{
    // The dimensions are batch, channel, row, column. The face score is in channel 1 of prob, and
    // the four box offsets are the channels of bbox.
    cv::Mat prob(std::vector<int>{1, 2, 2, 3}, CV_32F, cv::Scalar(0));
    cv::Mat bbox(std::vector<int>{1, 4, 2, 3}, CV_32F, cv::Scalar(0));
    // Row 1, column 2 at scale 0.5 with a step of 2 pixels gives x1 = 2 * 2 / 0.5 = 8 and y1 = 1 *
    // 2 / 0.5 = 4. The far corner lies 11 / 0.5 = 22 further on, at (30, 26).
    prob.at<float>(std::vector<int>{0, 1, 1, 2}.data()) = 0.7f; // threshold itself passes
    prob.at<float>(std::vector<int>{0, 1, 0, 0}.data()) = 0.69f;
    prob.at<float>(std::vector<int>{0, 0, 0, 1}.data()) = 0.99f; // background channel
    // Channel 3 at the same cell must arrive as dy2; a mix-up of rows and columns or of channels
    // would leave it 0.
    bbox.at<float>(std::vector<int>{0, 3, 1, 2}.data()) = 0.25f;
    std::vector<FaceCandidate> out;
    generateCandidates(prob, bbox, 0.5f, 0.7f, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].x1, 8.0f);
    QCOMPARE(out[0].y1, 4.0f);
    QCOMPARE(out[0].x2, 30.0f);
    QCOMPARE(out[0].y2, 26.0f);
    QCOMPARE(out[0].dy2, 0.25f);
}

void TestFaceSteps::poseScore_data()
{
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("score");
    QTest::newRow("frontal") << 0.0f << 0.0f << 10.0f;
    QTest::newRow("30, 30") << 30.0f << 30.0f << 4.0f;
    // Rows with an angle past 30 fit (90 - angle) * 0.05 for each axis, with smaller angles
    // counted as 30: 2.95 + 3 = 5.95 here, and 2.5 + 3 = 5.5 for -40, 10. The sign plays no part.
    QTest::newRow("31, 0") << 31.0f << 0.0f << 5.95f;
    QTest::newRow("0, -31") << 0.0f << -31.0f << 5.95f;
    QTest::newRow("90, 90") << 90.0f << 90.0f << 0.0f;
    QTest::newRow("beyond 90 is 90") << 120.0f << -200.0f << 0.0f;
    QTest::newRow("-40, 10") << -40.0f << 10.0f << 5.5f;
}

void TestFaceSteps::poseScore()
{
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(float, score);
    QVERIFY2(std::fabs(::poseScore(pitch, yaw) - score) < 1e-5f,
             qPrintable(QString::number(::poseScore(pitch, yaw))));
}

void TestFaceSteps::clarity_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("score");
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("10") << 10.0 << 6.363636;
    // The two middle rows fit 6 + 3 * (d - 10) / 58: 10.5 gives 6 + 1.5 / 58 = 6.025862, and 69
    // gives 6 + 177 / 58 = 9.051724. The rows at 10 and 70 pin the ends of that range.
    QTest::newRow("10.5") << 10.5 << 6.025862;
    QTest::newRow("69") << 69.0 << 9.051724;
    QTest::newRow("70") << 70.0 << 10.0;
}

void TestFaceSteps::clarity()
{
    QFETCH(double, d);
    QFETCH(double, score);
    QVERIFY(std::fabs(clarityScore(d) - score) < 1e-5);
}

void TestFaceSteps::uniformPictureHasNoClarityAndOneBrightnessShare()
{
    const cv::Mat gray(30, 40, CV_8UC3, cv::Scalar::all(128));
    QCOMPARE(cropClarity(gray), 0.0f);
    float dark = 0, middle = 0, bright = 0;
    cropBrightness(gray, dark, middle, bright);
    QCOMPARE(middle, 10.0f);
    QCOMPARE(dark + bright, 0.0f);

    cv::Mat checker(30, 40, CV_8UC3);
    // Direct neighbours differ by 60 grey levels everywhere, which is enough to reach the top
    // clarity score of 10.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            checker.at<cv::Vec3b>(y, x) = cv::Vec3b::all((x + y) % 2 ? 210 : 150);
    QCOMPARE(cropClarity(checker), 10.0f);
    // middle still holds 10 from the grey picture, so the zero sum shows that an empty picture
    // overwrites the outputs and does not leave old shares in place.
    cropBrightness(cv::Mat(), dark, middle, bright);
    QCOMPARE(dark + middle + bright, 0.0f);
}

void TestFaceSteps::brightnessShares_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("share"); // 0 dark, 1 middle, 2 bright
    QTest::newRow("39") << 39 << 0;
    QTest::newRow("40") << 40 << 1;
    QTest::newRow("219") << 219 << 1;
    QTest::newRow("220") << 220 << 2;
}

void TestFaceSteps::brightnessShares()
{
    QFETCH(int, level);
    QFETCH(int, share);
    cv::Mat picture(10, 10, CV_8UC3, cv::Scalar::all(level));
    // The region shares its pixels with the picture, so setTo changes the picture itself. Half at
    // 128 always gives 5 to the middle share.
    picture(cv::Rect(0, 0, 10, 5)).setTo(cv::Scalar::all(128)); // half of it middle
    float shares[3];
    cropBrightness(picture, shares[0], shares[1], shares[2]);
    float expected[3] = {0, 5, 0};
    // Level 39 expects {5, 5, 0}; levels 40 and 219 add to the middle and expect {0, 10, 0}. The
    // ten points are split by pixel count.
    expected[share] += 5;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(shares[i], expected[i]);
}

void TestFaceSteps::landmarkMeasuresRefuseAnEmptyRegion()
{
    const cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(128));
    const float good[10] = {30, 40, 60, 40, 45, 55, 35, 70, 55, 70};
    const float swapped[10] = {60, 40, 30, 40, 45, 55, 35, 70, 55, 70}; // eyes in the wrong order
    const float outside[10] = {300, 40, 360, 40, 330, 55, 310, 70, 350, 70};
    const float nan[10] = {kNaN, 40, 60, 40, 45, 55, 35, 70, 55, 70};
    float clarity = -1, dark, middle = -1, bright;
    QCOMPARE(landmarkClarity(image, good, clarity), 0);
    QCOMPARE(landmarkBrightness(image, good, dark, middle, bright), 0);
    QCOMPARE(middle, 10.0f);
    // The swapped eyes give a region of negative width, the second set starts at x 300 in a
    // picture 100 wide, and the third has a NaN corner. Each must be refused by status before a
    // crop is taken.
    for (const float *points : {swapped, outside, nan}) {
        QVERIFY(landmarkClarity(image, points, clarity) != 0);
        QVERIFY(landmarkBrightness(image, points, dark, middle, bright) != 0);
    }
    QCOMPARE(landmarkClarity(cv::Mat(), good, clarity), -3);
}

void TestFaceSteps::squareAndExpandTable_data()
{
    QTest::addColumn<QRect>("in");
    QTest::addColumn<QRect>("out");
    // The short side is first grown evenly: y = 40 - 40 / 2 = 20 and the side is 100. Then 5 is
    // added at the left and right, so x = 45 and the side is 110. The y stays at 20, so that
    // growth goes downwards only.
    QTest::newRow("100 x 60 wide") << QRect(50, 40, 100, 60) << QRect(45, 20, 110, 110);
    QTest::newRow("60 x 100 tall") << QRect(50, 40, 60, 100) << QRect(25, 40, 110, 110);
    QTest::newRow("square") << QRect(0, 0, 200, 200) << QRect(-10, 0, 220, 220);
    // Half the difference of 3 is cut to 1, so x = -1. A twentieth of 13 is cut to 0, so the side
    // stays 13.
    QTest::newRow("odd difference") << QRect(0, 0, 10, 13) << QRect(-1, 0, 13, 13);
}

void TestFaceSteps::squareAndExpandTable()
{
    QFETCH(QRect, in);
    QFETCH(QRect, out);
    int x = in.x(), y = in.y(), w = in.width(), h = in.height();
    squareAndExpand(x, y, w, h);
    QCOMPARE(QRect(x, y, w, h), out);
}

void TestFaceSteps::alignmentChecks_data()
{
    QTest::addColumn<bool>("withAligner");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QRectF>("box"); // x1, y1, x2 - x1, y2 - y1
    QTest::addColumn<int>("status");
    QTest::newRow("no aligner") << false << true << QRectF(10, 10, 50, 50) << -1;
    QTest::newRow("empty image") << true << false << QRectF(10, 10, 50, 50) << -3;
    // Only the left edge is strict about the picture: a negative x1 is refused, while y1 at -30
    // and far corners beyond the 120 x 100 picture are accepted in the rows below.
    QTest::newRow("x1 -0.5") << true << true << QRectF(-0.5, 10, 50, 50) << -7;
    QTest::newRow("no width") << true << true << QRectF(10, 10, 0, 50) << -7;
    QTest::newRow("no height") << true << true << QRectF(10, 10, 50, -1) << -7;
    QTest::newRow("width below one pixel") << true << true << QRectF(10, 10, 0.5, 50) << -7;
    QTest::newRow("y1 above the image") << true << true << QRectF(10, -30, 50, 50) << 0;
    QTest::newRow("past the far edges") << true << true << QRectF(80, 60, 50, 50) << 0;
}

void TestFaceSteps::alignmentChecks()
{
    QFETCH(bool, withAligner);
    QFETCH(bool, withImage);
    QFETCH(QRectF, box);
    QFETCH(int, status);
    ScriptedModels models;
    std::shared_ptr<FaceAligner> aligner = createFaceAligner(models.modelDir() + "/align_model");
    QVERIFY(aligner);
    const cv::Mat image = withImage ? cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(90)) : cv::Mat();
    float points[212];
    // Marks the buffer of 106 x, y pairs. A refused call must leave the mark at the start, and a
    // good one must have overwritten it as far as the last value.
    std::fill(points, points + 212, -99.0f);
    QCOMPARE(FaceAlignment_align(withAligner ? aligner.get() : nullptr, image, float(box.x()),
                                 float(box.y()), float(box.right()), float(box.bottom()), points),
             status);
    if (status != 0)
        QCOMPARE(points[0], -99.0f);
    else
        QVERIFY(std::isfinite(points[211]) && points[211] != -99.0f);
}

void TestFaceSteps::alignmentMapsTheNetworkPointsIntoTheBox()
{
    ScriptedModels models;
    std::shared_ptr<FaceAligner> aligner = createFaceAligner(models.modelDir() + "/align_model");
    const cv::Mat image(240, 320, CV_8UC3, cv::Scalar::all(90));
    float points[212];
    QCOMPARE(FaceAlignment_align(aligner.get(), image, 110, 60, 210, 160, points), 0);
    // Crop units -1..1 span the expanded box (105..215 across); the nose sits at 0.
    QVERIFY(std::fabs(points[2 * 54] - 160.0f) < 1.5f);
    // The box is 100 wide and expands to 110, so half is 55 around 160. Crop x -0.5 gives 132.5
    // and +0.5 gives 187.5; the tolerance covers small network and rounding errors.
    QVERIFY(std::fabs(points[2 * 66] - (160.0f - 0.5f * 55)) < 1.5f);
    QVERIFY(std::fabs(points[2 * 79] - (160.0f + 0.5f * 55)) < 1.5f);
}

void TestFaceSteps::poseOfAFrontalFace()
{
    const float frontal[10] = {-34.45583f, -32.0035f, 33.2301f, -31.5795f, 0, 0,
                               -21.9803f, 27.307f, 21.3524f, 27.307f};
    // 99 lies outside the limits checked below, so a yaw or roll that is never written fails the
    // test. The pitch of the five points is only printed.
    float pitch = 99, yaw = 99, roll = 99;
    poseFrom5Points(frontal, pitch, yaw, roll);
    QVERIFY2(std::fabs(yaw) < 10 && std::fabs(roll) < 2,
             qPrintable(QString("%1 %2 %3").arg(pitch).arg(yaw).arg(roll)));

    const float same[10] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}; // no shape to fit: still ends
    poseFrom5Points(same, pitch, yaw, roll);

    const std::vector<float> shape = placedShape(160, 120, 50);
    QCOMPARE(FaceQuality_106pts_pose(shape.data(), pitch, yaw, roll), 0);
    QVERIFY(std::fabs(pitch) < 10 && std::fabs(yaw) < 10 && std::fabs(roll) < 10);
}

void TestFaceSteps::pose106NonFiniteOnALineAndFiniteAboveTheImage()
{
    std::vector<float> points = placedShape(160, 120, 50);
    // These seven points feed the 106 point pose. At height 7 on one line they give a yaw that is
    // not finite; at -10 they are still on one line, yet all three angles are finite. A caller
    // must therefore test the angles themselves.
    for (int k : {66, 70, 75, 79, 54, 84, 90})
        points[2 * k + 1] = 7;
    float pitch, yaw, roll;
    FaceQuality_106pts_pose(points.data(), pitch, yaw, roll);
    QVERIFY(!std::isfinite(yaw));
    for (int k : {66, 70, 75, 79, 54, 84, 90})
        points[2 * k + 1] = -10;
    FaceQuality_106pts_pose(points.data(), pitch, yaw, roll);
    QVERIFY(std::isfinite(pitch) && std::isfinite(yaw) && std::isfinite(roll));
}

void TestFaceSteps::eyeCrops()
{
    std::vector<float> points = placedShape(160, 120, 50);
    setEyeBox(points, 66, 100, 100, 40, 10);
    // The eye spans 100..140 by 100..110. The quality crop adds a fifth of the width at each side
    // and the whole height above and below: 92..148 by 90..120. The liveness crop is a square of
    // 1.2 * 40 = 48 around the centre (120, 105), so it starts at (96, 81).
    const cv::Rect quality = eyeQualityRect(points.data(), 66);
    const cv::Rect liveness = eyeLivenessRect(points.data(), 66);
    QCOMPARE(QRect(quality.x, quality.y, quality.width, quality.height), QRect(92, 90, 56, 30));
    QCOMPARE(QRect(liveness.x, liveness.y, liveness.width, liveness.height), QRect(96, 81, 48, 48));

    const cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(100));
    cv::Mat first, second;
    cropEyesForQuality(frame, points.data(), 24, 24, first, second);
    QCOMPARE(first.size(), cv::Size(24, 24));
    QCOMPARE(second.size(), cv::Size(24, 24));

    setEyeBox(points, 66, -5, 100, 40, 10); // clipped at the left edge: still a picture
    QVERIFY(eyeQualityRect(points.data(), 66).x < 0);
    cropEyesForQuality(frame, points.data(), 24, 24, first, second);
    QCOMPARE(first.size(), cv::Size(24, 24));

    // The frame is 320 wide, so nothing of this eye is left. An empty crop is the sign for it, and
    // eyeOpenProbability must answer false without needing a loaded net.
    setEyeBox(points, 75, 400, 100, 40, 10); // wholly outside
    cropEyesForLiveness(frame, points.data(), 24, 24, first, second);
    QVERIFY(second.empty());
    CaffeNet net;
    float p = 0.7f;
    QVERIFY(!eyeOpenProbability(net, second, p));
}

void TestFaceSteps::ratios()
{
    std::vector<float> points = placedShape(160, 120, 50);
    QVERIFY(std::fabs(eyeOpenRatio(points.data()) - 1.0f / 3) < 1e-4f);
    QVERIFY(std::fabs(mouthOpenRatio(points.data()) - 0.1f) < 1e-4f);
    setEyeBox(points, 96, 140, 140, 40, 40); // lips as open as wide: not clamped at 1
    // setEyeBox opens only the middle pair, 98 and 102. Moving 97, 99 and 101, 103 as well makes
    // all three lip gaps 40 over a width of 40, hence exactly 1.
    points[2 * 97 + 1] = points[2 * 99 + 1] = 140;
    points[2 * 101 + 1] = points[2 * 103 + 1] = 180;
    QVERIFY(std::fabs(mouthOpenRatio(points.data()) - 1.0f) < 1e-4f);
    // Both mouth corners now coincide, so the ratio divides by a width of 0. The result is passed
    // on as it is, and the caller has to check that it is finite.
    points[2 * 100] = points[2 * 96];
    points[2 * 100 + 1] = points[2 * 96 + 1];
    QVERIFY(!std::isfinite(mouthOpenRatio(points.data())));
}

void TestFaceSteps::blinkWindow_data()
{
    QTest::addColumn<std::vector<float>>("means");
    QTest::addColumn<bool>("seen");
    // The loop below pushes the two eyes as mean + 0.05 and mean - 0.05, so c stands for eyes at
    // 0.25 and 0.15. A blink needs ten frames, a closed one among them and an open one as the
    // newest.
    const float o = 0.9f, c = 0.2f;
    QTest::newRow("closed 7 and 8, open at 9") << std::vector<float>{o, o, o, o, o, o, o, c, c, o} << true;
    QTest::newRow("still closed at the newest") << std::vector<float>{o, o, o, o, o, o, o, o, c, c} << false;
    QTest::newRow("closed at the oldest only") << std::vector<float>{c, o, o, o, o, o, o, o, o, o} << true;
    QTest::newRow("never closed") << std::vector<float>(10, o) << false;
    QTest::newRow("nine frames") << std::vector<float>{o, o, o, o, o, o, o, c, o} << false;
    QTest::newRow("0.5 is open") << std::vector<float>{o, o, o, o, o, o, o, 0.5f, o, o} << false;
    // After twelve pushes only the last ten remain, so the closed frame at the start has dropped
    // out and no longer counts.
    QTest::newRow("twelve frames slide") << std::vector<float>{c, o, o, o, o, o, o, o, o, o, o, o} << false;
}

void TestFaceSteps::blinkWindow()
{
    QFETCH(std::vector<float>, means);
    QFETCH(bool, seen);
    BlinkWindow window;
    clearBlinkWindow(window);
    for (float m : means)
        pushBlink(window, m + 0.05f, m - 0.05f);
    QCOMPARE(blinkSeen(window), seen);
}

void TestFaceSteps::headTurnAndMouth()
{
    YawHistory turning, oneSided;
    for (int i = 0; i < 24; ++i) {
        // Checked before each push, so histories of 0 to 23 values must not answer yes even when
        // both directions have already been seen. Only the 24th value allows it.
        QVERIFY(!headTurnSeen(turning));
        turning.push((i / 6) % 2 ? -10.0f : 10.0f);
        // Swings to 10 on one side but only to -7 on the other; a turn must be wide enough both
        // ways.
        oneSided.push((i / 6) % 2 ? -7.0f : 10.0f);
    }
    QVERIFY(headTurnSeen(turning));
    QVERIFY(!headTurnSeen(oneSided));

    MouthHistory mouth;
    const float ratios[24] = {0.15f, 0.25f, 0.25f, 0.25f, 0.15f, 0.15f, 0.05f, 0.05f,
                              0.05f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f,
                              0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f};
    for (float r : ratios) {
        QVERIFY(!mouthMoveSeen(mouth));
        mouth.push(r);
    }
    QVERIFY(mouthMoveSeen(mouth));
    MouthHistory twoOpen = mouth;
    // The copy leaves `mouth` untouched. Three open values are needed, so lowering one of the
    // three 0.25 entries is enough to lose the movement.
    twoOpen.values[3] = 0.2f; // only two values above 0.22 left
    QVERIFY(!mouthMoveSeen(twoOpen));
}

void TestFaceSteps::pitchBaseline()
{
    PitchHistory history;
    pushPitch(history, 10); // previous baseline 0 only admits zeros: 10 and 23 zeros
    QVERIFY(std::fabs(history.baseline - 10.0f / 24) < 1e-5f);
    PitchHistory nodding, shortNod;
    for (int i = 0; i < 24; ++i) {
        QVERIFY(!nodSeen(nodding));
        // Frames 4 to 9 are raised, six in a row. The second history gets only frames 4 to 7,
        // which shows that the length of the nod counts and not just its height.
        pushPitch(nodding, i >= 4 && i < 10 ? 12.0f : 0.0f); // six frames up
        pushPitch(shortNod, i >= 4 && i < 8 ? 12.0f : 0.0f); // four: not enough
    }
    QVERIFY(nodSeen(nodding));
    QVERIFY(!nodSeen(shortNod));
    PitchHistory negative;
    for (int i = 0; i < 24; ++i)
        pushPitch(negative, -5.0f - i);
    // With pitches from -5 down to -28 there is nothing to average, so the baseline falls back to
    // the first stored value instead of dividing by zero.
    QCOMPARE(negative.baseline, negative.values[0]); // no value meets both bounds
}

void TestFaceSteps::nonFiniteValuesNeverEnterAHistory()
{
    LiveState state;
    resetLiveHistories(state);
    std::vector<float> points = placedShape(160, 120, 50);
    for (int k : {66, 70, 75, 79, 54, 84, 90})
        points[2 * k + 1] = 7;
    const cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(100));
    bool passed = true;
    // The pose is not finite for these points, which is no error: the status stays 0, the check
    // just does not pass. No eye net is loaded, so action 3 must also stop before it needs one.
    for (int action : {1, 2, 3}) {
        QCOMPARE(FaceAliveDetect_check(&state, frame, points.data(), action, passed), 0);
        QVERIFY(!passed);
    }
    QCOMPARE(state.yawHistory.count + state.pitchHistory.count + state.pointTrack.count, 0);
    // Action 4 depends on the mouth ratio, so its corners are merged to make that ratio
    // non-finite. One such value in a history would spoil later comparisons until it slid out.
    points[2 * 100] = points[2 * 96];
    points[2 * 100 + 1] = points[2 * 96 + 1];
    QCOMPARE(FaceAliveDetect_check(&state, frame, points.data(), 4, passed), 0);
    QCOMPARE(state.mouthHistory.count, 0);
    QCOMPARE(FaceAliveDetect_check(&state, frame, points.data(), 5, passed), -1);
    QCOMPARE(FaceAliveDetect_check(nullptr, frame, points.data(), 3, passed), -1);
}

void TestFaceSteps::rolledFaceClearsTheBlinkHistories()
{
    ScriptedModels models;
    LiveState state;
    QVERIFY(loadEyeStateNet(state.eyeNet, models.modelDir() + "/alive_model"));
    resetLiveHistories(state);
    const cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(100));
    const std::vector<float> upright = placedShape(160, 120, 50);
    bool passed = true;
    for (int i = 0; i < 5; ++i)
        FaceAliveDetect_check(&state, frame, upright.data(), 3, passed);
    QCOMPARE(state.blinkWindow.count, 5);

    std::vector<float> rolled = upright; // turned 35 degrees in the image plane
    const float c = std::cos(0.61f), s = std::sin(0.61f);
    for (size_t i = 0; i < rolled.size(); i += 2) {
        // Offsets are read from the upright copy, because rolled[i] is overwritten before the y of
        // the same point is worked out. 0.61 radians is about 35 degrees, turned around the centre
        // of the shape.
        const float x = upright[i] - 160, y = upright[i + 1] - 120;
        rolled[i] = 160 + c * x - s * y;
        rolled[i + 1] = 120 + s * x + c * y;
    }
    float pitch, yaw, roll;
    FaceQuality_106pts_pose(rolled.data(), pitch, yaw, roll);
    // Makes sure the turned shape really measures as a strong roll; otherwise a cleared history
    // below could have another cause.
    QVERIFY2(std::fabs(roll) > 20, qPrintable(QString::number(roll)));
    FaceAliveDetect_check(&state, frame, rolled.data(), 3, passed);
    QVERIFY(!passed);
    QCOMPARE(state.blinkWindow.count, 0);
    // Clearing also puts -1 back into the slots, a value no probability can have, so resetting the
    // count alone would not pass.
    QCOMPARE(state.blinkWindow.first[0], -1.0f);
    QCOMPARE(state.yawHistory.count + state.pitchHistory.count + state.pointTrack.count, 0);
}

void TestFaceSteps::storeGates_data()
{
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("roll");
    QTest::addColumn<int>("dark");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<float>("eye");
    QTest::addColumn<bool>("openMouth");
    QTest::addColumn<int>("status");
    QTest::newRow("good") << 0.0f << 0.0f << 30 << 150 << 210 << 0.9f << false << 0;
    // The limit itself is accepted, and 30.01 is not. NaN must end in the same refusal, so the
    // test has to ask whether the angle is within the limit: a check for being beyond it is false
    // for NaN.
    QTest::newRow("yaw 30") << 30.0f << 0.0f << 30 << 150 << 210 << 0.9f << false << 0;
    QTest::newRow("yaw 30.01") << 30.01f << 0.0f << 30 << 150 << 210 << 0.9f << false << 1001;
    QTest::newRow("roll -31") << 0.0f << -31.0f << 30 << 150 << 210 << 0.9f << false << 1001;
    QTest::newRow("non-finite yaw") << kNaN << 0.0f << 30 << 150 << 210 << 0.9f << false << 1001;
    QTest::newRow("open mouth") << 0.0f << 0.0f << 30 << 150 << 210 << 0.9f << true << 1004;
    // The two face levels, 10 and 30, are both under the dark limit of 40. In the next row 225 and
    // 250 are both over the bright limit, and two equal levels of 150 leave no contrast and so no
    // clarity.
    QTest::newRow("dark face") << 0.0f << 0.0f << 30 << 10 << 30 << 0.9f << false << 1003;
    QTest::newRow("bright face") << 0.0f << 0.0f << 30 << 225 << 250 << 0.9f << false << 1002;
    QTest::newRow("flat face") << 0.0f << 0.0f << 30 << 150 << 150 << 0.9f << false << 1000;
    QTest::newRow("closed eye") << 0.0f << 0.0f << 30 << 150 << 210 << 0.49f << false << 1005;
}

void TestFaceSteps::storeGates()
{
    QFETCH(float, yaw);
    QFETCH(float, roll);
    QFETCH(int, dark);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(float, eye);
    QFETCH(bool, openMouth);
    QFETCH(int, status);
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    models.eyeOpen = [eye] { return eye; };
    MultiFrameStore store;
    QVERIFY(loadEyeStateNet(store.eyeNet, models.modelDir() + "/alive_model"));
    store.netWidth = store.netHeight = 24;
    setStoreCounts(store, 5, 3, 1);
    // Centred on the face box 110..210 by 60..160, with half its expanded side of 110, so the
    // points agree with what the alignment step would give for this box.
    std::vector<float> points = placedShape(160, 110, 55);
    if (openMouth) {
        points[2 * 102 + 1] += 20;
        points[2 * 101 + 1] += 20;
        points[2 * 103 + 1] += 20;
    }
    const cv::Mat frame = models.frame(dark, low, high);
    QCOMPARE(MultiFrameFaceSave(&store, frame, 110, 60, 210, 160, points.data(), 0, yaw, roll, 0.5f),
             status);
    // A refused frame must not take a slot, whatever the reason for the refusal.
    QCOMPARE(store.stored, status == 0 ? 1 : 0);
    QCOMPARE(MultiFrameFaceSave(nullptr, frame, 110, 60, 210, 160, points.data(), 0, 0, 0, 0.5f), -1);
    QCOMPARE(MultiFrameFaceSave(&store, cv::Mat(), 110, 60, 210, 160, points.data(), 0, 0, 0, 0.5f), -3);
}

void TestFaceSteps::fullStoreReplacesOnlyAWorsePose()
{
    ScriptedModels models;
    models.targets = {{110, 60, 210, 160, 0.9f}};
    MultiFrameStore store;
    QVERIFY(loadEyeStateNet(store.eyeNet, models.modelDir() + "/alive_model"));
    store.netWidth = store.netHeight = 24;
    setStoreCounts(store, 3, 2, 1);
    const std::vector<float> points = placedShape(160, 110, 55);
    const cv::Mat frame = models.frame();
    // Fills slots 0, 1 and 2 in this order. The worst pose, yaw 20, is in slot 1, and that is the
    // slot checked further down.
    for (float yaw : {10.0f, 20.0f, 5.0f})
        QCOMPARE(MultiFrameFaceSave(&store, frame, 110, 60, 210, 160, points.data(), 0, yaw, 0, 0.5f), 0);
    std::vector<cv::Mat> best;
    QCOMPARE(MultiFrameFaceQuality(&store, best), 0);
    QCOMPARE(best.size(), size_t(1));

    // Equal to the worst (yaw 20): the store stays as it is and the frame is not counted.
    QCOMPARE(MultiFrameFaceSave(&store, frame, 110, 60, 210, 160, points.data(), 0, -20, 0, 0.5f), 0);
    // Status 0 also covers a frame that was fine but not better than the worst one, so only the
    // accepted count shows whether it was kept. Yaw 1 then beats 20, takes slot 1 and raises the
    // count to 4.
    QCOMPARE(store.accepted, 3);
    QCOMPARE(store.records[1].yaw, 20.0f);
    QCOMPARE(MultiFrameFaceSave(&store, frame, 110, 60, 210, 160, points.data(), 0, 1, 0, 0.5f), 0);
    QCOMPARE(store.accepted, 4);
    QCOMPARE(store.records[1].yaw, 1.0f);

    // An emptied store answers -8 when asked for its best pictures. The net and the counts are not
    // set again before the next save, so a reset has to leave the store ready for use.
    resetMultiFrameStore(store);
    QCOMPARE(MultiFrameFaceQuality(&store, best), -8);
    QCOMPARE(MultiFrameFaceSave(&store, frame, 110, 60, 210, 160, points.data(), 0, 25, 0, 0.5f), 0);
    QCOMPARE(store.records[0].yaw, 25.0f); // every slot marked worst: first slot goes first
}

void TestFaceSteps::marginPictureIsClippedAtTheEdge()
{
    ScriptedModels models;
    // The face starts 2 pixels from the left edge. The stored picture adds half the box, 50.5, on
    // each side, so it would start at -48.5 and is cut at 0; the width comes to 152 instead of
    // about 202.
    models.targets = {{2, 60, 102, 160, 0.9f}};
    MultiFrameStore store;
    QVERIFY(loadEyeStateNet(store.eyeNet, models.modelDir() + "/alive_model"));
    store.netWidth = store.netHeight = 24;
    setStoreCounts(store, 1, 1, 1);
    const std::vector<float> points = placedShape(52, 110, 55);
    QCOMPARE(MultiFrameFaceSave(&store, models.frame(), 2, 60, 102, 160, points.data(), 0, 0, 0, 0.5f), 0);
    // w = h = 101: X1 = 0, X2 = 152.5, Y1 = 9.5, Y2 = 210.5
    QCOMPARE(store.pictures[0].size(), cv::Size(152, 201));
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestFaceSteps)
#include "tst_facesteps.moc"
