/*
 * Checks a caller's frame and turns it into the three-channel picture the networks read, shrinking
 * first and converting colour after, so the conversion touches fewer pixels.
 */
#include "FaceFrame.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

int prepareWorkingFrame(const cv::Mat &frame, WorkingFrame &working)
{
    working = WorkingFrame();
    if (!frame.data || frame.empty() || frame.dims != 2 || frame.depth() != CV_8U)
        return -3;
    const int channels = frame.channels();
    if (channels != 1 && channels != 3 && channels != 4)
        return -3;
    if (frame.cols > kFaceFrameMaxSide || frame.rows > kFaceFrameMaxSide
        || static_cast<double>(frame.cols) * frame.rows > kFaceFrameMaxPixels)
        return -3;

    // A three-channel frame that needs no shrinking ends up sharing its pixels with working.image;
    // nothing is copied.
    cv::Mat sized = frame;
    const int longer = std::max(frame.cols, frame.rows);
    if (longer > kFaceFrameWorkingSide) {
        const double factor = static_cast<double>(kFaceFrameWorkingSide) / longer;
        // A 1920 x 1080 frame becomes 640 x 360 with scale 3; the floor of 1 keeps a very thin
        // frame from rounding to zero height.
        const cv::Size size(std::max(1, static_cast<int>(std::lround(frame.cols * factor))),
                            std::max(1, static_cast<int>(std::lround(frame.rows * factor))));
        cv::resize(frame, sized, size, 0, 0, cv::INTER_AREA);
        working.scale = static_cast<float>(frame.cols) / size.width;
    }
    if (channels == 1)
        cv::cvtColor(sized, working.image, cv::COLOR_GRAY2BGR);
    else if (channels == 4)
        cv::cvtColor(sized, working.image, cv::COLOR_BGRA2BGR);
    else
        working.image = sized;
    return 0;
}
