/*
 * Ties a face detector, a landmark aligner, a liveness checker and a store of frames into one
 * engine. FaceDetectInit must succeed before the detecting calls do any work; the liveness and
 * multi-frame parts have init calls of their own. Pictures are scaled by prepareWorkingFrame, then
 * detected and aligned at the working size, and coordinates for the caller are multiplied by the
 * scale again. FaceActionLiveDetect feeds the store while an action is going on and takes the best
 * picture from it once the action passes.
 */
#include "KorvelFaceDetectDLL.h"

#include "EyeState.h"
#include "FaceAligner.h"
#include "FaceClock.h"
#include "FaceFrame.h"
#include "LiveState.h"
#include "MtcnnDetector.h"
#include "MultiFrameStore.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace {

// The library traces to standard output, not to the program's log.
std::ostream &trace()
{
    return std::cout;
}

std::string folder(const char *modelDir, const char *name)
{
    return std::string(modelDir ? modelDir : "") + name;
}

} // namespace

// The library traces to standard output; the stream callers pass is accepted and not used.
KorvelFaceDetectDLL::KorvelFaceDetectDLL(FILE *) {}

// Copies share the model handles, and with them the liveness histories and stored frames, but each
// has its own stage times.
KorvelFaceDetectDLL::KorvelFaceDetectDLL(const KorvelFaceDetectDLL &other) = default;

KorvelFaceDetectDLL &KorvelFaceDetectDLL::operator=(const KorvelFaceDetectDLL &other) = default;

KorvelFaceDetectDLL::~KorvelFaceDetectDLL() = default;

// Zero-length runs raise count and so lower the average, but stay out of minimum, where 0 means
// nothing measured yet. Durations 10, 0 and 4 give total 14, minimum 4, maximum 10 and average 4.
// When the 32-bit clock wraps between start and end, the run counts as 0.
void KorvelFaceDetectDLL::addStageTime(std::uint32_t start, std::uint32_t end, int slot)
{
    statTime &t = m_stageTimes[slot];
    const std::uint32_t duration = end > start ? end - start : 0;
    t.total += duration;
    if (duration != 0) {
        if (t.minimum == 0 || duration < t.minimum)
            t.minimum = duration;
        t.maximum = std::max(t.maximum, duration);
    }
    t.count += 1;
    t.average = t.total / t.count;
}

// Slots: 0 largest-face detection, 1 all-face detection, 2 alignment, 3 pose from five points, 4
// pose from 106 points, 5 clarity, 6 brightness, 7 liveness check, 8 frame saving, 9 choice of the
// best frame. The pointer refers into this object, so it dies with it and its values change with
// later calls.
statTime *KorvelFaceDetectDLL::getstatTime(int stage)
{
    if (stage < 0 || stage > 9)
        return nullptr;
    return &m_stageTimes[stage];
}

// Either both models are ready afterwards or neither is. The old ones are let go first, so a
// failed call also leaves the engine without the models it had.
int KorvelFaceDetectDLL::FaceDetectInit(const char *modelDir)
{
    detect_pHandle.reset();
    align_handle.reset();
    int result = 0;
    detect_pHandle = createMtcnnDetector(folder(modelDir, "/mtcnn_model"));
    const int detectStatus = detect_pHandle ? 0 : -5;
    trace() << "face detect init : " << detectStatus << std::endl;
    if (!detect_pHandle) {
        result = -5;
    } else {
        align_handle = createFaceAligner(folder(modelDir, "/align_model"));
        if (!align_handle) {
            result = -5;
        } else {
            // A trial run on a black picture shows that the aligner works before it is relied on;
            // its status becomes the result.
            const cv::Mat black(200, 200, CV_8UC3, cv::Scalar::all(0));
            float points[212];
            result = FaceAlignment_align(align_handle.get(), black, 0, 0, 200, 200, points);
        }
    }
    if (result != 0) {
        detect_pHandle.reset();
        align_handle.reset();
    }
    trace() << "face alignment init : " << result << std::endl;
    return result;
}

int KorvelFaceDetectDLL::FaceDetectRelease()
{
    if (detect_pHandle) {
        detect_pHandle.reset();
        trace() << "release detect_pHandle : " << static_cast<const void *>(detect_pHandle.get())
                << std::endl;
    }
    if (align_handle) {
        align_handle.reset();
        trace() << "release align_handle : " << static_cast<const void *>(align_handle.get())
                << std::endl;
    }
    return 0;
}

// Returns before the list is resized leave faces as it was: 1 without a detector, -1 or -4 for a
// bad parameter, -3 for a bad frame, or the detector's own status. Later failures return with the
// list already sized and partly filled.
int KorvelFaceDetectDLL::FaceDetect(const cv::Mat &image, std::vector<DetectFaceBox> &faces,
                                    FaceParam param)
{
    if (!detect_pHandle)
        return 1;
    if (param.maxFaces == 0)
        return -1;
    // Past the largest scale the box would grow from a face to the whole frame and beyond.
    if (!(param.boxScale > 0) || !(param.boxScale <= kFaceBoxScaleMax))
        return -1;
    // Truncation comes before the range check, so 200.9 passes as 200 and 19.9 is refused; NaN
    // becomes 0 and is refused too. The size goes to the detector unscaled, beside the working
    // frame.
    const int minSize = truncInt(param.minFaceSize);
    if (minSize < 20 || minSize > 200)
        return -4;
    WorkingFrame working;
    if (const int status = prepareWorkingFrame(image, working))
        return status;
    const cv::Mat &frame = working.image;
    const float scale = working.scale;

    std::vector<FaceBox> found;
    int status = 0;
    const std::uint32_t start = faceMilliseconds();
    if (param.maxFaces == 1) {
        status = detectLargestFace(detect_pHandle.get(), frame, minSize, found);
        addStageTime(start, faceMilliseconds(), 0);
    } else {
        status = detectAllFaces(detect_pHandle.get(), frame, minSize, found);
        addStageTime(start, faceMilliseconds(), 1);
    }
    if (status != 0)
        return status;

    // Found in the working frame; the records hold the caller's coordinates.
    const size_t n = std::min(found.size(), static_cast<size_t>(param.maxFaces));
    faces.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float x1 = found[i].x1 * scale, y1 = found[i].y1 * scale;
        float x2 = found[i].x2 * scale, y2 = found[i].y2 * scale;
        // Only a single face is resized, about its centre: x from 100 to 200 with boxScale 1.2
        // gives dx -10 and so 90 to 210.
        if (param.maxFaces == 1 && param.boxScale != 1.0f) {
            const float dx = (x2 - x1) * (1 - param.boxScale) * 0.5f;
            const float dy = (y2 - y1) * (1 - param.boxScale) * 0.5f;
            x1 += dx;
            x2 -= dx;
            y1 += dy;
            y2 -= dy;
        }
        // Clipped to the caller's frame.
        const float right = static_cast<float>(image.cols), bottom = static_cast<float>(image.rows);
        faces[i].x1 = truncInt(std::clamp(x1, 0.0f, right));
        faces[i].y1 = truncInt(std::clamp(y1, 0.0f, bottom));
        faces[i].x2 = truncInt(std::clamp(x2, 0.0f, right));
        faces[i].y2 = truncInt(std::clamp(y2, 0.0f, bottom));
        for (int k = 0; k < 10; ++k)
            faces[i].landmarks5[k] = found[i].landmarks[k] * scale;
    }

    // The aligner and both pose estimates work in working coordinates; only the copies in faces
    // are scaled. landmarkMode values other than 106 and 5 skip this stage, and with it the pose
    // score.
    if (param.landmarkMode == 106) {
        for (size_t i = 0; i < n; ++i) {
            float points[212];
            std::uint32_t t = faceMilliseconds();
            // The detector's own box goes in here, not the one resized by boxScale.
            status = FaceAlignment_align(align_handle.get(), frame, found[i].x1, found[i].y1,
                                         found[i].x2, found[i].y2, points);
            addStageTime(t, faceMilliseconds(), 2);
            if (status != 0)
                return status;
            for (int k = 0; k < 212; ++k)
                faces[i].landmarks106[k] = points[k] * scale;
            if (param.withPose) {
                float pitch = 0, yaw = 0, roll = 0;
                t = faceMilliseconds();
                FaceQuality_106pts_pose(points, pitch, yaw, roll);
                addStageTime(t, faceMilliseconds(), 4);
                faces[i].poseScore = poseScore(pitch, yaw);
            }
        }
    } else if (param.landmarkMode == 5 && param.withPose) {
        for (size_t i = 0; i < n; ++i) {
            float pitch = 0, yaw = 0, roll = 0;
            const std::uint32_t t = faceMilliseconds();
            poseFrom5Points(found[i].landmarks, pitch, yaw, roll);
            addStageTime(t, faceMilliseconds(), 3);
            faces[i].poseScore = poseScore(pitch, yaw);
        }
    }

    // The first failure ends the loop and becomes the result, so later faces get no clarity or
    // brightness score.
    for (size_t i = 0; i < n && status == 0; ++i) {
        if (param.withClarity) {
            const std::uint32_t t = faceMilliseconds();
            status = landmarkClarity(frame, found[i].landmarks, faces[i].clarityScore);
            addStageTime(t, faceMilliseconds(), 5);
        }
        if (status == 0 && param.withBrightness) {
            float dark = 0, bright = 0;
            const std::uint32_t t = faceMilliseconds();
            status = landmarkBrightness(frame, found[i].landmarks, dark, faces[i].brightnessScore,
                                        bright);
            addStageTime(t, faceMilliseconds(), 6);
        }
    }
    return status;
}

int KorvelFaceDetectDLL::FaceActionLiveInit(const char *modelDir)
{
    alive_handle.reset();
    auto state = std::make_shared<LiveState>();
    int result = 0;
    if (loadEyeStateNet(state->eyeNet, folder(modelDir, "/alive_model"))) {
        resetLiveHistories(*state);
        alive_handle = state;
    } else {
        result = -5;
    }
    trace() << "face alive init : " << result << std::endl;
    return result;
}

int KorvelFaceDetectDLL::FaceActionLiveRelease()
{
    if (alive_handle) {
        alive_handle.reset();
        trace() << "release alive_handle : " << static_cast<const void *>(alive_handle.get())
                << std::endl;
    }
    return 0;
}

// The current action is shared by the whole process, so this ends it for other engines too. With
// it back at 0, the next FaceActionLiveDetect call for an action from 1 to 4 starts its time
// afresh.
int KorvelFaceDetectDLL::FaceActionLiveReset()
{
    liveCurrentAction() = 0;
    if (alive_handle)
        resetLiveHistories(*alive_handle);
    return 0;
}

// Returns 1 when the action has passed and 2 when it timed out; 0 means that the action is still
// going on, or that the detector or aligner is not loaded. Other values are the status of a stage
// that failed.
int KorvelFaceDetectDLL::FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat &bestFace,
                                              int timeoutSeconds)
{
    if (!detect_pHandle || !align_handle)
        return 0;
    const double now = livenessMilliseconds();
    // With a time-out of 10 seconds and a start at 5000 ms, a call at 15000 still goes on and one
    // at 15001 ends the action. The reset clears the current action, so sending the same one again
    // starts a new period.
    if (liveCurrentAction() == action && now - liveActionStart() > timeoutSeconds * 1000.0) {
        FaceActionLiveReset();
        return 2;
    }
    if (liveCurrentAction() != action) {
        liveCurrentAction() = action;
        liveActionStart() = now;
    }

    WorkingFrame working;
    // frame is a by-value header, so pointing it at the working image leaves the caller's Mat
    // alone. When preparation fails, detection is skipped, found stays empty and the return below
    // passes the -3 on.
    const int prepared = prepareWorkingFrame(frame, working);
    frame = working.image;
    std::vector<FaceBox> found;
    std::uint32_t t = faceMilliseconds();
    int status = prepared ? prepared : detectLargestFace(detect_pHandle.get(), frame, 80, found);
    addStageTime(t, faceMilliseconds(), 0);
    if (found.size() != 1)
        return status;
    const FaceBox &box = found[0];

    float points[212];
    t = faceMilliseconds();
    status = FaceAlignment_align(align_handle.get(), frame, box.x1, box.y1, box.x2, box.y2, points);
    addStageTime(t, faceMilliseconds(), 2);
    if (status != 0) {
        trace() << "2222FaceAlignment_align fail , res = " << status << std::endl;
        return status;
    }
    trace() << "alive_handle : " << static_cast<const void *>(alive_handle.get()) << std::endl
            << "faceland_marks: " << static_cast<const void *>(points) << std::endl
            << "liveStatus: " << action << std::endl;

    float pitch = 0, yaw = 0, roll = 0;
    t = faceMilliseconds();
    FaceQuality_106pts_pose(points, pitch, yaw, roll);
    addStageTime(t, faceMilliseconds(), 4);
    trace() << "FaceAliveDetect_check begin!\n";

    bool passed = false;
    t = faceMilliseconds();
    // Without a successful FaceActionLiveInit the handle is null, and the check answers -1 with
    // passed false.
    const int checkStatus = FaceAliveDetect_check(alive_handle.get(), frame, points, action, passed);
    addStageTime(t, faceMilliseconds(), 7);
    trace() << "FaceAliveDetect_check end, res = " << 0 << "!\n";
    trace() << "1111FaceAliveDetect_check, result: " << checkStatus << ", isok: " << (passed ? 1 : 0)
            << std::endl
            << "\n\n\n";

    // The frame that completes the action is not stored itself: the best picture comes from those
    // saved by earlier calls. A failed choice is only traced, leaves bestFace as it was and still
    // returns 1.
    if (passed) {
        std::vector<cv::Mat> best;
        t = faceMilliseconds();
        const int quality = MultiFrameFaceQuality(multiFrame_handle.get(), best);
        addStageTime(t, faceMilliseconds(), 9);
        if (quality == 0 && !best.empty())
            bestFace = best.front();
        else
            trace() << "face quality error" << std::endl;
        return 1;
    }

    trace() << "1111FaceAliveDetect_check, result: " << checkStatus << ", isok: " << 0 << std::endl;
    trace() << "KorvelMultiFrameFaceSave begin!\n";
    t = faceMilliseconds();
    const int saved = MultiFrameFaceSave(multiFrame_handle.get(), frame, box.x1, box.y1, box.x2,
                                         box.y2, points, pitch, yaw, roll, 0.5f);
    addStageTime(t, faceMilliseconds(), 8);
    trace() << "KorvelMultiFrameFaceSave end, res = " << saved << "!\n";
    return checkStatus;
}

// Only keepFrames, topFrames and returnFrames are read from param. The store loads its own network
// from the alive_model folder, so it does not depend on FaceActionLiveInit.
int KorvelFaceDetectDLL::MultiFrameFaceInit(FaceParam &param, const char *modelDir)
{
    multiFrame_handle.reset();
    auto store = std::make_shared<MultiFrameStore>();
    int result = 0;
    if (loadEyeStateNet(store->eyeNet, folder(modelDir, "/alive_model"))) {
        store->netWidth = store->eyeNet.width;
        store->netHeight = store->eyeNet.height;
        setStoreCounts(*store, param.keepFrames, param.topFrames, param.returnFrames);
        multiFrame_handle = store;
    } else {
        result = -5;
    }
    trace() << "---------multiFrame_handle is " << static_cast<const void *>(multiFrame_handle.get())
            << "-----------\n";
    return result;
}

int KorvelFaceDetectDLL::MultiFrameFaceRelease()
{
    if (multiFrame_handle) {
        multiFrame_handle.reset();
        trace() << "release multiFrame_handle : "
                << static_cast<const void *>(multiFrame_handle.get()) << std::endl;
    }
    return 0;
}

// Returns 0 when the face was stored and drawn, 1 when there was not exactly one face or the save
// failed, -1 without store or aligner, and otherwise the aligner's status. An unusable frame also
// ends as 1, because found stays empty.
int KorvelFaceDetectDLL::MultiFrameFaceAdd(cv::Mat &frame)
{
    // FaceDetectInit leaves both models or neither, so testing the aligner covers the detector as
    // well.
    if (!multiFrame_handle || !align_handle)
        return -1;
    WorkingFrame working;
    std::vector<FaceBox> found;
    std::uint32_t t = faceMilliseconds();
    if (prepareWorkingFrame(frame, working) == 0)
        detectLargestFace(detect_pHandle.get(), working.image, 40, found);
    addStageTime(t, faceMilliseconds(), 0);
    if (found.size() != 1) {
        trace() << "~~~~~~~~~~~~~~~~~~~box size is " << found.size() << std::endl;
        return 1;
    }
    const FaceBox &box = found[0];

    float points[212];
    t = faceMilliseconds();
    int status = FaceAlignment_align(align_handle.get(), working.image, box.x1, box.y1, box.x2,
                                     box.y2, points);
    addStageTime(t, faceMilliseconds(), 2);
    if (status != 0) {
        trace() << "~~~~~~~~~~~~~~~~~~~~~FaceAlignment_align: " << status << std::endl;
        return status;
    }
    float pitch = 0, yaw = 0, roll = 0;
    FaceQuality_106pts_pose(points, pitch, yaw, roll);

    t = faceMilliseconds();
    status = MultiFrameFaceSave(multiFrame_handle.get(), working.image, box.x1, box.y1, box.x2,
                                box.y2, points, pitch, yaw, roll, 0.5f);
    addStageTime(t, faceMilliseconds(), 8);
    if (status != 0) {
        trace() << "~~~~~~~~~~~~~~~KorvelMultiFrameFaceSave: " << status << std::endl;
        return 1;
    }
    trace() << "!!!!!!!!!!!!!!!!!!!!!!!MultiFrameFaceSave OK, result = " << 0 << "!\n";
    // Drawn on the caller's frame, in its own coordinates.
    const float scale = working.scale;
    // Drawing must come after the save, because working.image may share its pixels with frame and
    // the marks would end up in the picture handed to the store.
    const cv::Scalar blue(255, 0, 0, 255);
    cv::rectangle(frame,
                  cv::Rect(truncInt(box.x1 * scale), truncInt(box.y1 * scale),
                           truncInt((box.x2 - box.x1) * scale), truncInt((box.y2 - box.y1) * scale)),
                  blue, 1, cv::LINE_4);
    for (int i = 0; i < 106; ++i)
        cv::circle(frame,
                   cv::Point(truncInt(points[2 * i] * scale), truncInt(points[2 * i + 1] * scale)),
                   1, blue, cv::FILLED, cv::LINE_8);
    return 0;
}

// -1 covers a missing store, a failed choice and an empty one; bestFace is then left as it was.
int KorvelFaceDetectDLL::MultiFrameFaceGet(cv::Mat &bestFace)
{
    if (!multiFrame_handle)
        return -1;
    trace() << "Trace: MultiFrameFaceQuality begin!!!!!!!\n";
    std::vector<cv::Mat> best;
    const std::uint32_t t = faceMilliseconds();
    const int status = MultiFrameFaceQuality(multiFrame_handle.get(), best);
    addStageTime(t, faceMilliseconds(), 9);
    if (status != 0 || best.empty())
        return -1;
    bestFace = best.front();
    trace() << "Trace: MultiFrameFaceQuality end!!!!!!!\n";
    return 0;
}

int KorvelFaceDetectDLL::MultiFrameFaceReset()
{
    if (!multiFrame_handle)
        return -1;
    resetMultiFrameStore(*multiFrame_handle);
    return 0;
}
