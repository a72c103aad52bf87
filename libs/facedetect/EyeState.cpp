/*
 * Measures how far eyes and mouth are open from 106 landmarks, stored as x, y pairs. One way cuts
 * an eye out of the frame and asks a small network for a probability; the other divides gaps
 * between landmarks by a width and needs no picture. A crop comes back empty when its eye is
 * outside the frame, and eyeOpenProbability refuses an empty picture, so a crop can be passed on
 * unchecked.
 */
#include "EyeState.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

const int kEyeSide = 24;

struct EyeExtent
{
    float minX, maxX, minY, maxY;
};

// Bounds of eight consecutive points: 66 to 73 or 75 to 82. Starting from the first point, not
// from 0, keeps the minimum right.
EyeExtent eyeExtent(const float points[212], int firstPoint)
{
    EyeExtent e{points[2 * firstPoint], points[2 * firstPoint], points[2 * firstPoint + 1],
                points[2 * firstPoint + 1]};
    for (int k = firstPoint; k < firstPoint + 8; ++k) {
        e.minX = std::min(e.minX, points[2 * k]);
        e.maxX = std::max(e.maxX, points[2 * k]);
        e.minY = std::min(e.minY, points[2 * k + 1]);
        e.maxY = std::max(e.maxY, points[2 * k + 1]);
    }
    return e;
}

cv::Mat cutAndResize(const cv::Mat &frame, const cv::Rect &rect, int width, int height)
{
    // A rectangle partly outside is clipped, then stretched to the full size: x -4 with width 20
    // becomes x 0 with width 16.
    const cv::Rect inside = rect & cv::Rect(0, 0, frame.cols, frame.rows);
    if (inside.width <= 0 || inside.height <= 0 || width <= 0 || height <= 0)
        return cv::Mat();
    cv::Mat picture;
    cv::resize(frame(inside), picture, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    return picture;
}

float distance(const float points[212], int a, int b)
{
    return std::hypot(points[2 * a] - points[2 * b], points[2 * a + 1] - points[2 * b + 1]);
}

} // namespace

bool loadEyeStateNet(CaffeNet &net, const std::string &aliveDir)
{
    net.width = kEyeSide;
    net.height = kEyeSide;
    return loadCaffeNet(net, aliveDir + "/eoec.prototxt", aliveDir + "/eoec.caffemodel")
           && netAnswersInShape(*net.net, kEyeSide, {"prob"}, {{1, 2}});
}

bool eyeOpenProbability(CaffeNet &net, const cv::Mat &eye, float &probability)
{
    if (!net.net || eye.empty() || eye.type() != CV_8UC3)
        return false;
    cv::Mat picture;
    cv::resize(eye, picture, cv::Size(kEyeSide, kEyeSide), 0, 0, cv::INTER_LINEAR);
    std::vector<cv::Mat> outs;
    if (!net.net->forward(makeInputBlob({picture}), {"prob"}, outs))
        return false;
    const cv::Mat &prob = outs[0];
    // Guards the read of element 1 below, which is the probability returned.
    if (prob.depth() != CV_32F || !prob.isContinuous() || prob.total() < 2)
        return false;
    // Assigned before the finite check, so the value counts only when the result is true.
    probability = prob.ptr<float>()[1];
    return std::isfinite(probability);
}

// Adds 20 % of the width at the sides and a full height above and below. An eye at x 100 to 140, y
// 50 to 60 gives x 92, y 40, 56 wide, 30 high.
cv::Rect eyeQualityRect(const float points[212], int firstPoint)
{
    const EyeExtent e = eyeExtent(points, firstPoint);
    const float mx = (e.maxX - e.minX) * 0.2f;
    const float dy = e.maxY - e.minY;
    return cv::Rect(truncInt(e.minX - mx), truncInt(e.minY - dy),
                    truncInt((e.maxX + mx) - (e.minX - mx)), truncInt((e.maxY + dy) - (e.minY - dy)));
}

// A square 1.2 eye widths across, centred on the eye: x 100 to 140, y 50 to 60 gives x 96, y 31,
// side 48.
cv::Rect eyeLivenessRect(const float points[212], int firstPoint)
{
    const EyeExtent e = eyeExtent(points, firstPoint);
    const float mx = (e.maxX - e.minX) * 0.1f;
    const float side = (e.maxX + mx) - (e.minX - mx);
    return cv::Rect(truncInt(e.minX - mx), truncInt(e.minY - (side - (e.maxY - e.minY)) * 0.5f),
                    truncInt(side), truncInt(side));
}

void cropEyesForQuality(const cv::Mat &frame, const float points[212], int width, int height,
                        cv::Mat &first, cv::Mat &second)
{
    first = cutAndResize(frame, eyeQualityRect(points, 66), width, height);
    second = cutAndResize(frame, eyeQualityRect(points, 75), width, height);
}

void cropEyesForLiveness(const cv::Mat &frame, const float points[212], int width, int height,
                         cv::Mat &first, cv::Mat &second)
{
    first = cutAndResize(frame, eyeLivenessRect(points, 66), width, height);
    second = cutAndResize(frame, eyeLivenessRect(points, 75), width, height);
}

// Mean of three lid gaps over the corner distance, averaged over both eyes. Gaps 6, 10 and 8 with
// width 32 give 24 / 96 = 0.25. The corners must be apart, as their distance is the divisor.
float eyeOpenRatio(const float p[212])
{
    const float second = (distance(p, 82, 76) + distance(p, 81, 77) + distance(p, 80, 78))
                         / (3 * distance(p, 79, 75));
    const float first = (distance(p, 72, 68) + distance(p, 73, 67) + distance(p, 71, 69))
                        / (3 * distance(p, 70, 66));
    return (second + first) * 0.5f;
}

// The same measure on points 96 to 103, with 96 and 100 as the corners.
float mouthOpenRatio(const float p[212])
{
    return (distance(p, 102, 98) + distance(p, 103, 97) + distance(p, 101, 99))
           / (3 * distance(p, 100, 96));
}
