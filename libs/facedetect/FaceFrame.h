#pragma once

#include <opencv2/core.hpp>

// The largest frames the engine takes; anything beyond is refused before it is read.
const int kFaceFrameMaxSide = 16384;
const double kFaceFrameMaxPixels = 64.0 * 1000 * 1000;
// The longer side the networks work at: larger frames are scaled down to it first.
const int kFaceFrameWorkingSide = 640;
// The largest factor a single face's box may be scaled by.
const float kFaceBoxScaleMax = 4.0f;

// A caller's frame as the networks see it: 8-bit blue-green-red, scaled down to the working
// size. Its coordinates times `scale` are the caller's coordinates.
struct WorkingFrame
{
    cv::Mat image;
    float scale = 1.0f;
};

// 0, or -3 for a frame that is empty, too large, or not 8-bit gray, colour or colour with
// alpha.
int prepareWorkingFrame(const cv::Mat &frame, WorkingFrame &working);
