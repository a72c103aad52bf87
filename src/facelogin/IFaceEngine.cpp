/*
 * Adapts KorvelFaceDetectDLL to IFaceEngine by passing each call on with its arguments and result
 * unchanged. The codes that KorvelFaceDetect tests, below 0 for a failed load and 1 for a detected
 * action, are thus the library's own. The order of loading, use and release is left to the caller.
 */
#include "facelogin/IFaceEngine.h"

namespace {

class LibraryFaceEngine : public IFaceEngine
{
public:
    int FaceDetectInit(const char* modelDir) override { return m_dll.FaceDetectInit(modelDir); }
    int FaceDetectRelease() override { return m_dll.FaceDetectRelease(); }
    int FaceActionLiveInit(const char* modelDir) override { return m_dll.FaceActionLiveInit(modelDir); }
    int FaceActionLiveRelease() override { return m_dll.FaceActionLiveRelease(); }
    // Passing cv::Mat by value copies its header only; the pixels stay shared with the caller, who
    // must clone the frame to keep it apart.
    int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat& bestFace, int timeoutSeconds) override
    {
        return m_dll.FaceActionLiveDetect(frame, action, bestFace, timeoutSeconds);
    }
    int FaceActionLiveReset() override { return m_dll.FaceActionLiveReset(); }
    int MultiFrameFaceInit(FaceParam& param, const char* modelDir) override
    {
        return m_dll.MultiFrameFaceInit(param, modelDir);
    }
    int MultiFrameFaceRelease() override { return m_dll.MultiFrameFaceRelease(); }
    int MultiFrameFaceAdd(cv::Mat& frame) override { return m_dll.MultiFrameFaceAdd(frame); }
    int MultiFrameFaceGet(cv::Mat& bestFace) override { return m_dll.MultiFrameFaceGet(bestFace); }
    int MultiFrameFaceReset() override { return m_dll.MultiFrameFaceReset(); }

private:
    // Held by value: each engine has its own library object, which ends with it.
    KorvelFaceDetectDLL m_dll{nullptr};
};

} // namespace

std::unique_ptr<IFaceEngine> IFaceEngine::createLibraryEngine()
{
    return std::make_unique<LibraryFaceEngine>();
}
