#pragma once

#include "FaceNet.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FaceCandidate
{
    float dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    float landmarks[10] = {};
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float score = 0;
};

struct FaceBox
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float landmarks[10] = {};
};

// The three-stage cascade: proposal, refine and output networks.
class MtcnnDetector
{
public:
    std::unique_ptr<FaceNet> proposalNet;
    std::unique_ptr<FaceNet> refineNet;
    std::unique_ptr<FaceNet> outputNet;
    const float factor = 0.709f;
    const float thresholds[3] = {0.7f, 0.6f, 0.6f};
};

// Reads det1..det3 from the folder; nullptr when any of them cannot be read or does not
// answer in its shape.
std::shared_ptr<MtcnnDetector> createMtcnnDetector(const std::string &mtcnnDir);

std::vector<float> pyramidScales(int rows, int cols, int minSize, float factor);
void generateCandidates(const cv::Mat &prob, const cv::Mat &bbox, float scale, float threshold,
                        std::vector<FaceCandidate> &out);
float boxOverlap(const FaceCandidate &a, const FaceCandidate &b, char kind);
void nonMaxSuppress(std::vector<FaceCandidate> &list, float threshold, char kind);
void regressBoxes(std::vector<FaceCandidate> &list);
void squareBoxes(std::vector<FaceCandidate> &list);
// Also drops boxes left inverted or without width or height: they have no crop in the image.
void clampAndRoundBoxes(std::vector<FaceCandidate> &list, int cols, int rows);
// [begin, end) of the consecutive batches of at most 128.
std::vector<std::pair<size_t, size_t>> batchRanges(size_t count);

std::vector<FaceCandidate> runCascade(MtcnnDetector &detector, const cv::Mat &image, int minSize);

int detectLargestFace(MtcnnDetector *detector, const cv::Mat &image, int minSize,
                      std::vector<FaceBox> &faces);
int detectAllFaces(MtcnnDetector *detector, const cv::Mat &image, int minSize,
                   std::vector<FaceBox> &faces);
