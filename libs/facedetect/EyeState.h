#pragma once

#include "FaceNet.h"

#include <opencv2/core.hpp>

#include <string>

// Loads eoec from the folder at 24 x 24; false when it cannot be read or does not answer
// with the two probabilities.
bool loadEyeStateNet(CaffeNet &net, const std::string &aliveDir);

// False for an empty picture or a failed pass: such an eye cannot be judged.
bool eyeOpenProbability(CaffeNet &net, const cv::Mat &eye, float &probability);

// The rectangles before clipping to the frame; `firstPoint` is 66 or 75.
cv::Rect eyeQualityRect(const float points[212], int firstPoint);
cv::Rect eyeLivenessRect(const float points[212], int firstPoint);

// Eye pictures resized to width x height; a picture is empty when its eye lies outside the frame.
void cropEyesForQuality(const cv::Mat &frame, const float points[212], int width, int height,
                        cv::Mat &first, cv::Mat &second);
void cropEyesForLiveness(const cv::Mat &frame, const float points[212], int width, int height,
                         cv::Mat &first, cv::Mat &second);

float eyeOpenRatio(const float points[212]);
float mouthOpenRatio(const float points[212]);
