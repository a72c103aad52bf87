/*
 * Locates 106 face points inside a box with a network, and derives head pose, sharpness and
 * brightness from landmarks. FaceAlignment_align crops a square around the box, runs the network
 * and maps its answer back to image pixels; those 212 floats are the layout
 * FaceQuality_106pts_pose reads, while poseFrom5Points and the landmark measures take five points.
 * Clarity and brightness share one region and one gray conversion. Functions with an int status
 * return 0 for success and a negative number for failure.
 */
#include "FaceAligner.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

const int kAlignSide = 112;
const int kPoseRounds = 100;

// x, y, z of five points, in the order of the landmarks passed to poseFrom5Points. The third is
// the origin, and y grows downwards as in an image.
const float kReferenceFace[5][3] = {
    {-34.45583f, -32.0035f, 30.2569f}, {33.2301f, -31.5795f, 31.2111f}, {0.0f, 0.0f, 0.0f},
    {-21.9803f, 27.307f, 21.7967f},    {21.3524f, 27.307f, 22.4121f},
};

// Rows 0 to 6 weigh the x of the seven pose points, rows 7 to 13 their y, and the last row is the
// constant term. The columns are pitch, yaw and roll.
const float kPoseRegression[15][3] = {
    {0.139791f, 27.4028f, 7.02636f},   {-2.48207f, 9.59384f, 6.03758f},
    {1.27402f, 10.4795f, 6.20801f},    {1.17406f, 29.1886f, 1.67768f},
    {0.306761f, -103.832f, 5.66238f},  {4.78663f, 17.8726f, -15.3623f},
    {-5.20016f, 9.29488f, -11.2495f},  {-25.1704f, 10.8649f, -29.4877f},
    {-5.62572f, 9.0871f, -12.0982f},   {-5.19707f, -8.25251f, 13.3965f},
    {-23.6643f, -13.1348f, 29.4322f},  {67.239f, 0.666896f, 1.84304f},
    {-2.83223f, 4.56333f, -15.885f},   {-4.74948f, -3.79454f, 12.7986f},
    {-16.1f, 1.47175f, 4.03941f},
};

// The order is tied to the rows of kPoseRegression; neither can be reordered alone.
const int kPosePoints[7] = {66, 70, 75, 79, 54, 84, 90};

// Averages the product of the steps to the pixel below and the pixel to the right, so an edge
// running straight along either axis adds nothing. In a 2 x 2 picture, 100 with 90 below and 80 to
// the right gives 10 * 20 / 4 = 50.
double contrastLevel(const cv::Mat &gray)
{
    const int rows = gray.rows, cols = gray.cols;
    if (rows < 2 || cols < 2)
        return 0;
    double sum = 0;
    for (int r = 0; r + 1 < rows; ++r) {
        const uchar *row = gray.ptr<uchar>(r);
        const uchar *next = gray.ptr<uchar>(r + 1);
        for (int c = 0; c + 1 < cols; ++c) {
            const int p = row[c];
            sum += static_cast<double>(std::abs(p - next[c])) * std::abs(p - row[c + 1]);
        }
    }
    return sum / (static_cast<double>(rows) * cols);
}

// A one-channel picture is returned sharing its pixels. Channel counts other than 1 and 3 give an
// empty result, which the callers score as 0.
cv::Mat toGray(const cv::Mat &picture)
{
    cv::Mat gray;
    if (picture.channels() == 3)
        cv::cvtColor(picture, gray, cv::COLOR_BGR2GRAY);
    else if (picture.channels() == 1)
        gray = picture;
    return gray;
}

bool finitePoints(const float *values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<FaceAligner> createFaceAligner(const std::string &alignDir)
{
    auto aligner = std::make_shared<FaceAligner>();
    aligner->net.width = kAlignSide;
    aligner->net.height = kAlignSide;
    if (!loadCaffeNet(aligner->net, alignDir + "/faceAlign_106.prototxt",
                      alignDir + "/faceAlign_106.caffemodel"))
        return nullptr;
    return aligner;
}

// A box at (50, 40) of 100 x 140 first becomes x 30, width 140, then x 23 and 154 x 154. y stays
// at 40, so the whole vertical gain of 14 falls at the bottom.
void squareAndExpand(int &x, int &y, int &w, int &h)
{
    if (w != h) {
        const int l = std::abs(h - w);
        if (h > w) {
            x -= l / 2;
            w += l;
        } else {
            y -= l / 2;
            h += l;
        }
    }
    const int e = static_cast<int>(w * 0.05);
    x -= e;
    w += 2 * e;
    h += 2 * static_cast<int>(h * 0.05);
}

int FaceAlignment_align(FaceAligner *aligner, const cv::Mat &image, float x1, float y1, float x2,
                        float y2, float points[212])
{
    if (!aligner)
        return -1;
    if (!image.data || image.empty() || image.dims != 2 || image.type() != CV_8UC3)
        return -3;
    // The negated comparisons also refuse NaN. y1 may be negative, because the border added below
    // covers it.
    if (!(x1 >= 0) || !(x2 - x1 > 0) || !(y2 - y1 > 0))
        return -7;
    int x = truncInt(x1), y = truncInt(y1);
    int w = truncInt(x2 - x1), h = truncInt(y2 - y1);
    // A positive size under one pixel can still truncate to 0, which would make the scale 0.
    if (w <= 0 || h <= 0)
        return -7;
    squareAndExpand(x, y, w, h);

    // alignCrop
    const int pad = std::max({0, -x, -y, x + w - image.cols, y + h - image.rows}) + 10;
    // The black border covers the square's largest overhang plus 10 pixels: x = -15 with the other
    // sides inside gives a pad of 25 and moves x to 10.
    cv::Mat bordered;
    cv::copyMakeBorder(image, bordered, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    x += pad;
    y += pad;
    // The box is square by now, so one scale serves both axes. A side of 154 gives 1.375, and x 23
    // with pad 10 becomes 33 / 1.375 = 24.
    const float scale = static_cast<float>(w) / kAlignSide;
    x = static_cast<int>(std::lround(x / scale));
    y = static_cast<int>(std::lround(y / scale));
    cv::Mat resized;
    cv::resize(bordered, resized,
               cv::Size(static_cast<int>(bordered.cols / scale), static_cast<int>(bordered.rows / scale)),
               0, 0, cv::INTER_LINEAR);
    // Rounding can push the crop past the edge. The inner max keeps the upper bound from falling
    // below 0, which std::clamp requires.
    x = std::clamp(x, 0, std::max(0, resized.cols - kAlignSide));
    y = std::clamp(y, 0, std::max(0, resized.rows - kAlignSide));
    const cv::Rect cropRect = cv::Rect(x, y, kAlignSide, kAlignSide) & cv::Rect(0, 0, resized.cols, resized.rows);
    if (cropRect.width <= 0 || cropRect.height <= 0)
        return -7;
    const float originX = static_cast<float>(x + 1), originY = static_cast<float>(y + 1);

    // runAlignNet
    cv::Mat crop;
    cv::resize(resized(cropRect), crop, cv::Size(kAlignSide, kAlignSide), 0, 0, cv::INTER_LINEAR);
    std::vector<cv::Mat> outs;
    if (!aligner->net.net || !aligner->net.net->forward(makeInputBlob({crop}), {"result"}, outs))
        return -5;
    const cv::Mat &result = outs[0];
    // The loop below reads exactly 212 floats in one run, so another type, layout or count is
    // refused first.
    if (result.depth() != CV_32F || !result.isContinuous() || result.total() != 212)
        return -5;

    // mapAlignedPoints
    const float half = kAlignSide * 0.5f;
    const float *values = result.ptr<float>();
    // Undoes the crop: -1 to 1 spans the 112 pixels, then come the crop's origin, the scale and
    // the pad. With x 24, scale 1.375 and pad 10, a value of 0 gives (25 + 55) * 1.375 - 11 = 99.
    for (int i = 0; i < 106; ++i) {
        points[2 * i] = (originX + (half * values[2 * i] - 1 + half)) * scale - pad - 1;
        points[2 * i + 1] = (originY + (half * values[2 * i + 1] - 1 + half)) * scale - pad - 1;
    }
    return 0;
}

// Fits the reference face to the landmarks by repeated rotation and scaling. The landmarks have no
// depth, so they start flat and borrow the rotated model's depth in each further round, until it
// settles or kPoseRounds is reached.
void poseFrom5Points(const float landmarks[10], float &pitch, float &yaw, float &roll)
{
    cv::Mat D(5, 3, CV_64F), A(5, 3, CV_64F);
    for (int k = 0; k < 5; ++k) {
        D.at<double>(k, 0) = landmarks[2 * k];
        D.at<double>(k, 1) = landmarks[2 * k + 1];
        D.at<double>(k, 2) = 0;
        for (int j = 0; j < 3; ++j)
            A.at<double>(k, j) = kReferenceFace[k][j];
    }
    // Centring both sets removes the shift between them and leaves rotation and scale to solve.
    for (int j = 0; j < 3; ++j) {
        D.col(j) -= cv::mean(D.col(j))[0];
        A.col(j) -= cv::mean(A.col(j))[0];
    }
    A *= 0.001;
    const double norm = cv::norm(D, cv::NORM_L2);
    if (norm > 0)
        D /= norm;

    cv::Mat total = cv::Mat::eye(3, 3, CV_64F);
    for (int round = 0; round < kPoseRounds; ++round) {
        cv::Mat W, U, Vt;
        cv::SVD::compute(D.t() * A, W, U, Vt);
        const cv::Mat R = (U * Vt).t();
        const double s = cv::sum(W)[0] / cv::trace(D.t() * D)[0];
        // Points are rows, so a later rotation multiplies on the right, here as in A.
        total = total * R;
        A = A * R / s;
        const double delta = cv::norm(D.col(2) - A.col(2), cv::NORM_L2);
        // Negated so that a NaN ends the loop too.
        if (!(delta >= 0.003))
            break;
        A.col(2).copyTo(D.col(2));
    }
    const cv::Mat F = total.t();
    const double toDegrees = 57.2957795;
    roll = static_cast<float>(-std::atan2(F.at<double>(0, 1), F.at<double>(0, 0)) * toDegrees);
    yaw = static_cast<float>(-std::asin(-F.at<double>(0, 2)) * toDegrees);
    pitch = static_cast<float>(-std::atan2(F.at<double>(1, 2), F.at<double>(2, 2)) * toDegrees);
}

int FaceQuality_106pts_pose(const float points[212], float &pitch, float &yaw, float &roll)
{
    float mx = 0, my = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 7; ++i) {
        const float px = points[2 * kPosePoints[i]], py = points[2 * kPosePoints[i] + 1];
        mx += px;
        my += py;
        minY = i == 0 ? py : std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    mx /= 7;
    my /= 7;
    // Dividing by the vertical spread, after taking off the mean, makes the features independent
    // of the face's place and size. The points must differ in height.
    const float c = maxY - minY;
    float features[15];
    for (int i = 0; i < 7; ++i) {
        features[i] = (points[2 * kPosePoints[i]] - mx) / c;
        features[7 + i] = (points[2 * kPosePoints[i] + 1] - my) / c;
    }
    features[14] = 1;
    float angles[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 15; ++i)
            angles[j] += features[i] * kPoseRegression[i][j];
    }
    pitch = angles[0] - 8.0f;
    yaw = angles[1];
    roll = angles[2];
    return 0;
}

// Angles up to 30 degrees give 5 down to 2 points each, larger ones 3 down to 0 at 90. Pitch 10
// and yaw 20 score 4 + 3 = 7; 50 and 50 score 2 + 2 = 4.
float poseScore(float pitch, float yaw)
{
    const float a = std::min(std::fabs(pitch), 90.0f);
    const float b = std::min(std::fabs(yaw), 90.0f);
    const float ra = 3 - (a - 30) / 20, rb = 3 - (b - 30) / 20;
    if (a > 30)
        return b > 30 ? ra + rb : ra + 3;
    if (b > 30)
        return rb + 3;
    return (5 - a / 10) + (5 - b / 10);
}

// Blurring costs a sharp picture much of its contrast and an already soft one little, so a larger
// difference means a sharper picture.
double clarityDifference(const cv::Mat &picture)
{
    const cv::Mat gray = toGray(picture);
    if (gray.empty())
        return 0;
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(7, 7), 0);
    return std::fabs(contrastLevel(gray) - contrastLevel(blurred));
}

// Two linear pieces, then a flat top: 5 scores about 3.18, 39 scores 6 + 1.5 = 7.5, and anything
// above 69 scores 10.
float clarityScore(double d)
{
    if (d <= 10)
        return static_cast<float>(d * 0.6363636363636364);
    if (d <= 69)
        return static_cast<float>((d - 10) * 0.05172413793103448 + 6);
    return 10;
}

float cropClarity(const cv::Mat &picture)
{
    return clarityScore(clarityDifference(picture));
}

void cropBrightness(const cv::Mat &picture, float &dark, float &middle, float &bright)
{
    // Zeroed first so that the early return leaves defined values.
    dark = middle = bright = 0;
    const cv::Mat gray = toGray(picture);
    if (gray.empty())
        return;
    long long counts[3] = {0, 0, 0};
    for (int r = 0; r < gray.rows; ++r) {
        const uchar *row = gray.ptr<uchar>(r);
        for (int c = 0; c < gray.cols; ++c)
            ++counts[row[c] < 40 ? 0 : (row[c] < 220 ? 1 : 2)];
    }
    // The three shares add up to 10, apart from rounding: 50 dark pixels out of 200 give 2.5.
    const double n = static_cast<double>(gray.total());
    dark = static_cast<float>(10.0 * counts[0] / n);
    middle = static_cast<float>(10.0 * counts[1] / n);
    bright = static_cast<float>(10.0 * counts[2] / n);
}

// Widens the box of the landmarks by a third of their spacing, then clips it to the image. Upper
// points (90, 100) and (150, 100) with lower ones at y 160 give x 70 to 170, y 80 to 180.
// Non-finite values are refused before they are turned into integers.
bool landmarkRegion(const cv::Mat &image, const float p[10], cv::Rect &region)
{
    if (!finitePoints(p, 10))
        return false;
    const float m = (p[2] - p[0]) / 3;
    int left = truncInt(p[0] - m);
    int top = truncInt(p[1] - (p[7] - p[1]) / 3);
    left = left > 0 ? left : 0;
    top = top > 0 ? top : 0;
    const int right = std::min(truncInt(p[2] + m), image.cols);
    const int bottom = std::min(truncInt(p[9] + (p[9] - p[3]) / 3), image.rows);
    if (right <= left || bottom <= top)
        return false;
    region = cv::Rect(left, top, right - left, bottom - top);
    return true;
}

int landmarkClarity(const cv::Mat &image, const float landmarks[10], float &clarity)
{
    if (!image.data || image.empty())
        return -3;
    cv::Rect region;
    if (!landmarkRegion(image, landmarks, region))
        return kEmptyLandmarkRegion;
    // The crop is a view into the image, valid because landmarkRegion has clipped the region to
    // it.
    clarity = cropClarity(image(region));
    return 0;
}

// On failure the three outputs stay unwritten, unlike in cropBrightness, which zeroes them.
int landmarkBrightness(const cv::Mat &image, const float landmarks[10], float &dark,
                       float &middle, float &bright)
{
    if (!image.data || image.empty())
        return -3;
    cv::Rect region;
    if (!landmarkRegion(image, landmarks, region))
        return kEmptyLandmarkRegion;
    cropBrightness(image(region), dark, middle, bright);
    return 0;
}
