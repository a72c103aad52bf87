#pragma once

#include "FaceNet.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

// The 106-point aligner: a network taking 112 x 112 pictures.
class FaceAligner
{
public:
    CaffeNet net;
};

// Loads faceAlign_106 from the folder; nullptr when it cannot be loaded.
std::shared_ptr<FaceAligner> createFaceAligner(const std::string &alignDir);

// Squares a box to the network's aspect, then adds 5 % on each side and 10 % at the bottom.
void squareAndExpand(int &x, int &y, int &w, int &h);

// Writes 106 points (212 floats) in image coordinates; nothing is written on failure.
int FaceAlignment_align(FaceAligner *aligner, const cv::Mat &image, float x1, float y1, float x2,
                        float y2, float points[212]);

void poseFrom5Points(const float landmarks[10], float &pitch, float &yaw, float &roll);
int FaceQuality_106pts_pose(const float points[212], float &pitch, float &yaw, float &roll);
float poseScore(float pitch, float yaw);

// Loss of local contrast under a 7 x 7 blur, and its 0 to 10 score.
double clarityDifference(const cv::Mat &picture);
float clarityScore(double difference);
float cropClarity(const cv::Mat &picture);
// Shares (0 to 10) of the gray levels 0-39, 40-219 and 220-255; all 0 for an empty picture.
void cropBrightness(const cv::Mat &picture, float &dark, float &middle, float &bright);

// The region around the five landmarks; false when it holds no pixel of the image.
bool landmarkRegion(const cv::Mat &image, const float landmarks[10], cv::Rect &region);
int landmarkClarity(const cv::Mat &image, const float landmarks[10], float &clarity);
int landmarkBrightness(const cv::Mat &image, const float landmarks[10], float &dark,
                       float &middle, float &bright);

// Status of a landmark measure whose region holds no pixel of the image.
const int kEmptyLandmarkRegion = -7;
