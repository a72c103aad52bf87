#pragma once

#include "KorvelFaceDetectDLL.h"

#include <opencv2/core.hpp>

#include <memory>

// The face library's engine as the wrapper uses it: the real library in the program,
// a scripted engine in tests.
class IFaceEngine
{
public:
    virtual ~IFaceEngine() = default;

    virtual int FaceDetectInit(const char* modelDir) = 0;
    virtual int FaceDetectRelease() = 0;
    virtual int FaceActionLiveInit(const char* modelDir) = 0;
    virtual int FaceActionLiveRelease() = 0;
    virtual int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat& bestFace, int timeoutSeconds) = 0;
    virtual int FaceActionLiveReset() = 0;
    virtual int MultiFrameFaceInit(FaceParam& param, const char* modelDir) = 0;
    virtual int MultiFrameFaceRelease() = 0;
    virtual int MultiFrameFaceAdd(cv::Mat& frame) = 0;
    virtual int MultiFrameFaceGet(cv::Mat& bestFace) = 0;
    virtual int MultiFrameFaceReset() = 0;

    // KorvelFaceDetectDLL with no log file.
    static std::unique_ptr<IFaceEngine> createLibraryEngine();
};
