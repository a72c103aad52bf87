/*
 * Collects face pictures from successive frames and picks the best of them. MultiFrameFaceSave
 * passes a frame through pose, mouth, brightness, clarity and eye gates, then stores it or lets it
 * replace the kept picture with the worst pose. Once enough frames are accepted,
 * MultiFrameFaceQuality ranks the kept pictures. setStoreCounts must run before the first save,
 * and resetMultiFrameStore starts a new round in the same slots.
 */
#include "MultiFrameStore.h"

#include "EyeState.h"
#include "FaceAligner.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Each count is limited by the one set before it, so the order matters: 5, 8, 3 becomes 5, 5, 3.
void setStoreCounts(MultiFrameStore &store, int keepFrames, int topFrames, int returnFrames)
{
    store.keepFrames = std::max(keepFrames, 1);
    store.topFrames = std::clamp(topFrames, 1, store.keepFrames);
    store.returnFrames = std::clamp(returnFrames, 1, store.topFrames);
}

int MultiFrameFaceSave(MultiFrameStore *store, const cv::Mat &frame, float x1, float y1, float x2,
                       float y2, const float points[212], float pitch, float yaw, float roll,
                       float marginRatio)
{
    if (!store)
        return -1;
    if (!frame.data || frame.empty() || frame.dims != 2 || frame.type() != CV_8UC3)
        return -3;
    // Written as negations so that a non-finite angle or ratio fails its gate.
    if (!(std::fabs(pitch) <= 30) || !(std::fabs(yaw) <= 30) || !(std::fabs(roll) <= 30))
        return GatePose;
    const float mouthRatio = mouthOpenRatio(points);
    if (!(mouthRatio <= 0.3f))
        return GateMouth;

    const cv::Rect frameRect(0, 0, frame.cols, frame.rows);
    // Intersecting with the frame trims a face that is partly outside; one wholly outside becomes
    // empty and returns -3.
    const cv::Rect faceRect =
        cv::Rect(truncInt(x1), truncInt(y1), truncInt(x2 - x1), truncInt(y2 - y1)) & frameRect;
    if (faceRect.width <= 0 || faceRect.height <= 0)
        return -3;
    const cv::Mat face = frame(faceRect).clone();

    FrameQualityRecord record;
    cropBrightness(face, record.darkShare, record.middleShare, record.brightShare);
    if (record.darkShare > 5.6f)
        return GateDark;
    if (record.brightShare > 6.3f)
        return GateBright;
    record.clarity = cropClarity(face);
    if (record.clarity < 2)
        return GateClarity;

    cv::Mat firstEye, secondEye;
    cropEyesForQuality(frame, points, store->netWidth, store->netHeight, firstEye, secondEye);
    float pFirst = 0, pSecond = 0;
    // The second eye is judged only if the first is open.
    if (!eyeOpenProbability(store->eyeNet, firstEye, pFirst) || pFirst < 0.5f
        || !eyeOpenProbability(store->eyeNet, secondEye, pSecond) || pSecond < 0.5f)
        return GateEyes;
    // Coinciding eye corners leave no ratio to rank the picture by.
    record.eyeRatio = eyeOpenRatio(points);
    if (!std::isfinite(record.eyeRatio))
        return GateEyes;

    // The weights sum to 1, so the gates above keep this at 30 or less: pitch 10, yaw 20 and roll
    // 0 give 10.
    record.poseDeviation = 0.4f * std::fabs(pitch) + 0.3f * std::fabs(yaw) + 0.3f * std::fabs(roll);
    record.yaw = yaw;
    record.pitch = pitch;
    record.roll = roll;
    record.mouthRatio = mouthRatio;

    const int w = truncInt(x2 - x1 + 1), h = truncInt(y2 - y1 + 1);
    // Edges 100 and 199 give a width of 100, so a ratio of 0.2 widens them to 80 and 219 before
    // clamping.
    float X1 = x1 - w * marginRatio, X2 = x2 + w * marginRatio;
    float Y1 = y1 - h * marginRatio, Y2 = y2 + h * marginRatio;
    X1 = X1 > 0 ? X1 : 0;
    Y1 = Y1 > 0 ? Y1 : 0;
    X2 = std::min(X2, static_cast<float>(frame.cols - 1));
    Y2 = std::min(Y2, static_cast<float>(frame.rows - 1));
    const cv::Rect marginRect = cv::Rect(truncInt(X1), truncInt(Y1), truncInt(X2) - truncInt(X1),
                                         truncInt(Y2) - truncInt(Y1)) & frameRect;
    if (marginRect.width <= 0 || marginRect.height <= 0)
        return -3;
    // The clone keeps the picture independent of the frame's buffer.
    const cv::Mat picture = frame(marginRect).clone();

    if (store->stored < store->keepFrames) {
        store->records.push_back(record);
        store->pictures.push_back(picture);
        ++store->stored;
        ++store->accepted;
        return 0;
    }
    int worst = 0;
    float worstDeviation = 0;
    for (int i = 0; i < store->stored; ++i) {
        if (store->records[i].poseDeviation > worstDeviation) {
            worstDeviation = store->records[i].poseDeviation;
            worst = i;
        }
    }
    // A frame no better than the worst kept one is discarded, yet the call still returns 0.
    if (worstDeviation > record.poseDeviation) {
        store->records[worst] = record;
        store->pictures[worst] = picture;
        ++store->accepted;
    }
    return 0;
}

int MultiFrameFaceQuality(MultiFrameStore *store, std::vector<cv::Mat> &best)
{
    best.clear();
    if (!store || store->stored != store->keepFrames || store->accepted < store->keepFrames)
        return -8;
    std::vector<int> slots(store->keepFrames);
    std::iota(slots.begin(), slots.end(), 0);
    // A closed mouth outweighs open eyes: ratios 0.1 and 0.3 give 0.63 + 0.09 = 0.72.
    auto q = [&](int i) {
        return 0.7f * (1 - store->records[i].mouthRatio) + 0.3f * store->records[i].eyeRatio;
    };
    std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) { return q(a) > q(b); });
    slots.resize(store->topFrames);
    // Clarity only reorders the topFrames slots already chosen, so a sharp picture with a poor
    // expression cannot return.
    std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
        return store->records[a].clarity > store->records[b].clarity;
    });
    for (int i = 0; i < store->returnFrames; ++i)
        best.push_back(store->pictures[slots[i]]);
    return 0;
}

void resetMultiFrameStore(MultiFrameStore &store)
{
    // 100 exceeds any deviation the pose gate admits, so stale slots are replaced first.
    for (FrameQualityRecord &record : store.records)
        record.poseDeviation = 100.0f;
    store.accepted = 0;
}
