/*
 * Declares the face engine and the plain records it exchanges with callers: FaceParam goes in,
 * DetectFaceBox comes out, and getstatTime gives stage durations. The models sit behind shared
 * pointers, which are empty until an init call succeeds.
 */
#pragma once

#include "KorvelFaceDetect_global.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Forward declarations are enough for the shared_ptr members, so users need none of the model
// headers.
class MtcnnDetector;
class FaceAligner;
struct LiveState;
struct MultiFrameStore;

// Durations of one stage, in milliseconds.
struct statTime
{
    std::uint32_t total = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::uint32_t average = 0;
    std::uint32_t count = 0;
};

// No field has a default, so a caller must set each one that is read.
struct FaceParam
{
    int withPose;
    int withClarity;
    int withBrightness;
    // 1 selects the largest-face search, the only case in which boxScale changes the box; 0 is
    // refused.
    unsigned int maxFaces;
    float minFaceSize;
    float boxScale;
    int landmarkMode;
    int keepFrames;
    int topFrames;
    int returnFrames;
    int reserved;
};

struct DetectFaceBox
{
    int x1;
    int y1;
    int x2;
    int y2;
    float landmarks5[10];
    // x and y alternate: point i is at [2 * i] and [2 * i + 1].
    float landmarks106[212];
    float poseScore = 0;
    float clarityScore = 0;
    float brightnessScore = 0;
};

// A face engine. Copies share the loaded models; the last holder frees them.
class KORVELFACEDETECT_EXPORT KorvelFaceDetectDLL
{
public:
    explicit KorvelFaceDetectDLL(FILE *logStream = nullptr);
    KorvelFaceDetectDLL(const KorvelFaceDetectDLL &other);
    KorvelFaceDetectDLL &operator=(const KorvelFaceDetectDLL &other);
    ~KorvelFaceDetectDLL();

    int FaceDetectInit(const char *modelDir);
    int FaceDetectRelease();
    int FaceDetect(const cv::Mat &image, std::vector<DetectFaceBox> &faces, FaceParam param);

    int FaceActionLiveInit(const char *modelDir);
    int FaceActionLiveRelease();
    int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &bestFace, int timeoutSeconds);
    int FaceActionLiveReset();

    int MultiFrameFaceInit(FaceParam &param, const char *modelDir);
    int MultiFrameFaceRelease();
    int MultiFrameFaceAdd(cv::Mat &frame);
    int MultiFrameFaceGet(cv::Mat &bestFace);
    int MultiFrameFaceReset();

    statTime *getstatTime(int stage);

private:
    void addStageTime(std::uint32_t start, std::uint32_t end, int slot);

    statTime m_stageTimes[10];
    std::shared_ptr<MtcnnDetector> detect_pHandle;
    std::shared_ptr<FaceAligner> align_handle;
    std::shared_ptr<LiveState> alive_handle;
    std::shared_ptr<MultiFrameStore> multiFrame_handle;
};
