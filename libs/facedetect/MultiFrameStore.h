/*
 * Declares the store of kept face pictures, the measurements they are ranked by, and the calls
 * that fill, rank and restart it.
 */
#pragma once

#include "FaceNet.h"

#include <opencv2/core.hpp>

#include <vector>

struct FrameQualityRecord
{
    float poseDeviation = 0;
    float yaw = 0;
    float pitch = 0;
    float roll = 0;
    float clarity = 0;
    float middleShare = 0;
    float brightShare = 0;
    float darkShare = 0;
    float eyeRatio = 0;
    float mouthRatio = 0;
};

// records and pictures run in parallel: index i describes the same frame in both.
struct MultiFrameStore
{
    CaffeNet eyeNet;
    int netWidth = 0;
    int netHeight = 0;
    int keepFrames = 0;
    int topFrames = 0;
    int returnFrames = 0;
    std::vector<FrameQualityRecord> records;
    std::vector<cv::Mat> pictures;
    // stored counts filled slots and survives a reset; accepted counts frames taken since the last
    // reset.
    int stored = 0;
    int accepted = 0;
};

// Quality-gate codes of MultiFrameFaceSave.
enum FrameGate {
    GateClarity = 1000,
    GatePose = 1001,
    GateBright = 1002,
    GateDark = 1003,
    GateMouth = 1004,
    GateEyes = 1005,
};

// Counts forced into 1 <= returnFrames <= topFrames <= keepFrames.
void setStoreCounts(MultiFrameStore &store, int keepFrames, int topFrames, int returnFrames);

// Returns 0 for a frame that passed, -1 for a null store, -3 for an unusable image or box, or a
// FrameGate code.
int MultiFrameFaceSave(MultiFrameStore *store, const cv::Mat &frame, float x1, float y1, float x2,
                       float y2, const float points[212], float pitch, float yaw, float roll,
                       float marginRatio);
int MultiFrameFaceQuality(MultiFrameStore *store, std::vector<cv::Mat> &best);
// Marks every kept picture as worst and restarts the count of accepted frames.
void resetMultiFrameStore(MultiFrameStore &store);
