#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One loaded network: it takes the blob "data" and yields its outputs by blob name.
class FaceNet
{
public:
    virtual ~FaceNet() = default;
    virtual bool empty() const = 0;
    // False when the pass fails or an output is missing; never throws.
    virtual bool forward(const cv::Mat &blob, const std::vector<std::string> &outNames,
                         std::vector<cv::Mat> &outs) = 0;
};

using NetReader = std::function<std::unique_ptr<FaceNet>(const std::string &prototxt,
                                                         const std::string &weights)>;

// Reads a network through the installed reader (OpenCV's Caffe reader unless replaced);
// nullptr when it cannot be read.
std::unique_ptr<FaceNet> readFaceNet(const std::string &prototxt, const std::string &weights);
// Replaces the reader; an empty one restores OpenCV's. Returns the one it replaced.
NetReader setNetReader(NetReader reader);

// A network and the picture size it takes.
struct CaffeNet
{
    std::unique_ptr<FaceNet> net;
    int width = 0;
    int height = 0;
};

// The library's largest network (the 106-point aligner) is a few megabytes; a file of the
// model folder larger than a few times that is no network of it, and reading and parsing it
// would hold up the face thread and its memory for nothing.
constexpr unsigned long long kMaxModelFileBytes = 32ULL * 1024 * 1024;

bool fileExists(const std::string &path);
// A regular file (or a link to one) of at most kMaxModelFileBytes: never a FIFO, device or
// folder, whose opening or reading could block the face thread.
bool isModelFile(const std::string &path);
// The whole of such a file, read from one descriptor opened without blocking; false (and
// bytes empty) for anything else, or a file that changed its length while read.
bool readModelFile(const std::string &path, std::vector<char> &bytes);
bool loadCaffeNet(CaffeNet &net, const std::string &prototxt, const std::string &weights);

// 8-bit blue-green-red pictures of one size to an N x 3 x H x W blob of (pixel - 127.5) / 128.
cv::Mat makeInputBlob(const std::vector<cv::Mat> &pictures);

// A network that loaded is used only when a pass over a blank side x side picture answers
// every named output in its shape (a shape of four dimensions exactly, any other by its
// element count) with finite values: a damaged file, or another network's description,
// fails at Init instead of on every frame.
bool netAnswersInShape(FaceNet &net, int side, const std::vector<std::string> &names,
                       const std::vector<std::vector<int>> &shapes);

// Float to int by truncation, saturating, with non-finite values giving 0, so that network
// outputs never reach an undefined conversion.
int truncInt(double value);
