/*
 * Decides from a run of frames whether a person has turned the head (action 1), nodded (2),
 * blinked (3) or moved the mouth (4). FaceAliveDetect_check takes one frame at a time, pushes its
 * measurement into the history of the requested action and then tests that history for the
 * movement. The current action and its start time are shared by the whole process, while the
 * histories belong to a LiveState and are emptied by resetLiveHistories.
 */
#include "LiveState.h"

#include "EyeState.h"
#include "FaceAligner.h"

#include <algorithm>
#include <cmath>

namespace {

const int kTrackPoints[5] = {104, 105, 54, 84, 91};

int g_currentAction = 0;
double g_actionStart = 0;

template <int N>
void clearHistory(SlidingHistory<N> &history)
{
    std::fill(std::begin(history.values), std::end(history.values), 0.0f);
    history.count = 0;
}

void countBeyond(const float *values, int n, float above, float below, int &over, int &under)
{
    over = under = 0;
    for (int i = 0; i < n; ++i) {
        over += values[i] > above;
        under += values[i] < below;
    }
}

} // namespace

int &liveCurrentAction()
{
    return g_currentAction;
}

double &liveActionStart()
{
    return g_actionStart;
}

void pushPitch(PitchHistory &history, float pitch)
{
    history.push(pitch);
    // Averages the values within 20 percent of the old baseline: with 10, values from 8 to 12
    // count and 20 is left out. values[0] is counted regardless, so n is never zero.
    const double b = history.baseline;
    double sum = history.values[0];
    int n = 1;
    for (int i = 1; i < 24; ++i) {
        const double v = history.values[i];
        if (v >= 0.8 * b && v <= 1.2 * b) {
            sum += v;
            ++n;
        }
    }
    history.baseline = static_cast<float>(sum / n);
}

void pushBlink(BlinkWindow &window, float first, float second)
{
    if (window.count < 10) {
        window.first[window.count] = first;
        window.second[window.count] = second;
    } else {
        std::copy(window.first + 1, window.first + 10, window.first);
        std::copy(window.second + 1, window.second + 10, window.second);
        window.first[9] = first;
        window.second[9] = second;
    }
    if (window.count < 0x7fffffff)
        ++window.count;
}

bool pushPointTrack(PointTrack &track, const float p[212])
{
    // Coordinates are scaled so that points 104 and 105 lie 80 apart, which cancels the face's
    // size: at a distance of 40 they are doubled. If both points coincide, the division gives
    // infinity or NaN and the row is refused before the track changes.
    const double d = std::hypot(p[2 * 104] - p[2 * 105], p[2 * 104 + 1] - p[2 * 105 + 1]);
    float row[10];
    for (int k = 0; k < 5; ++k) {
        row[2 * k] = static_cast<float>(p[2 * kTrackPoints[k]] / (d / 80));
        row[2 * k + 1] = static_cast<float>(p[2 * kTrackPoints[k] + 1] / (d / 80));
        if (!std::isfinite(row[2 * k]) || !std::isfinite(row[2 * k + 1]))
            return false;
    }
    if (track.count < 24) {
        std::copy(row, row + 10, track.rows[track.count]);
    } else {
        for (int r = 0; r + 1 < 24; ++r)
            std::copy(track.rows[r + 1], track.rows[r + 1] + 10, track.rows[r]);
        std::copy(row, row + 10, track.rows[23]);
    }
    if (track.count < 0x7fffffff)
        ++track.count;
    return true;
}

// Sums the standard deviations of the ten coordinates over all 24 rows, so call it only once the
// track is full.
double trackMotion(const PointTrack &track)
{
    double total = 0;
    for (int k = 0; k < 10; ++k) {
        double mean = 0;
        for (int r = 0; r < 24; ++r)
            mean += track.rows[r][k];
        mean /= 24;
        double variance = 0;
        for (int r = 0; r < 24; ++r)
            variance += (track.rows[r][k] - mean) * (track.rows[r][k] - mean);
        total += std::sqrt(variance / 24);
    }
    return total;
}

bool headTurnSeen(const YawHistory &history)
{
    if (history.count <= 23)
        return false;
    const float *h = history.values;
    int swings = 0;
    // A swing is more than 8 one way and, 6 to 12 frames later, more than 4 the other: 10 and then
    // -5 counts. i + gap stops at 23, the last value.
    for (int gap : {6, 8, 10, 12}) {
        for (int i = 0; i + gap <= 23; ++i) {
            if ((h[i] > 8 && h[i + gap] < -4) || (h[i] < -8 && h[i + gap] > 4))
                ++swings;
        }
    }
    // A swing alone is not enough: three frames or more must lie beyond 8 on each side, which
    // rules out a single stray value.
    int over = 0, under = 0;
    countBeyond(h, 24, 8, -8, over, under);
    return swings > 0 && over > 2 && under > 2;
}

bool nodSeen(const PitchHistory &history)
{
    if (history.count <= 23)
        return false;
    int over = 0;
    bool peak = false;
    for (float v : history.values) {
        // With a baseline of 10, five values must exceed 17 and one of them 19.33.
        over += v > history.baseline + 7.0;
        peak = peak || v > history.baseline + 9.333333333333334;
    }
    return over > 4 && peak;
}

bool blinkSeen(const BlinkWindow &window)
{
    if (window.count < 10)
        return false;
    // The two probabilities are averaged, 0.2 and 0.4 giving 0.3, which is closed. A closed frame
    // followed directly by an open one is a blink; open to closed is not.
    auto closed = [&](int k) { return (window.first[k] + window.second[k]) * 0.5f < 0.5f; };
    for (int k = 1; k < 10; ++k) {
        if (!closed(k) && closed(k - 1))
            return true;
    }
    return false;
}

bool mouthMoveSeen(const MouthHistory &history)
{
    if (history.count < 24)
        return false;
    const float *h = history.values;
    bool openThenClosed = false;
    // 18 is the last start whose partner five frames on still lies within the 24 values.
    for (int i = 0; i <= 18; ++i)
        openThenClosed = openThenClosed || (h[i] > 0.22f && h[i + 5] < 0.11f);
    int over = 0, under = 0;
    countBeyond(h, 24, 0.22f, 0.11f, over, under);
    return openThenClosed && over > 2 && under > 2;
}

void clearBlinkWindow(BlinkWindow &window)
{
    std::fill(std::begin(window.first), std::end(window.first), -1.0f);
    std::fill(std::begin(window.second), std::end(window.second), -1.0f);
    window.count = 0;
}

void resetLiveHistories(LiveState &state)
{
    clearHistory(state.yawHistory);
    clearHistory(state.pitchHistory);
    state.pitchHistory.baseline = 0;
    clearHistory(state.mouthHistory);
    state.pointTrack = PointTrack();
    clearBlinkWindow(state.blinkWindow);
}

// Returns -1 without a state or for an action outside 1 to 4, otherwise 0, even when a frame could
// not be measured; the verdict is in passed.
int FaceAliveDetect_check(LiveState *state, const cv::Mat &frame, const float points[212],
                          int action, bool &passed)
{
    passed = false;
    if (!state || action < 1 || action > 4)
        return -1;
    float pitch = 0, yaw = 0, roll = 0;
    FaceQuality_106pts_pose(points, pitch, yaw, roll);
    const bool finitePose = std::isfinite(pitch) && std::isfinite(yaw) && std::isfinite(roll);

    switch (action) {
    case 1:
        if (finitePose) {
            state->yawHistory.push(yaw);
            passed = headTurnSeen(state->yawHistory);
        }
        break;
    case 2:
        if (finitePose) {
            pushPitch(state->pitchHistory, pitch);
            passed = nodSeen(state->pitchHistory);
        }
        break;
    case 3: {
        if (!finitePose)
            break;
        state->yawHistory.push(yaw);
        pushPitch(state->pitchHistory, pitch);
        pushPointTrack(state->pointTrack, points);
        // A blink counts only while the head keeps still. Movement empties the blink window, so
        // ten new samples are needed before blinkSeen can succeed.
        const bool moved = state->pointTrack.count >= 24 && trackMotion(state->pointTrack) > 200;
        if (moved || nodSeen(state->pitchHistory) || headTurnSeen(state->yawHistory)
            || std::fabs(pitch) > 20 || std::fabs(yaw) > 20 || std::fabs(roll) > 20) {
            clearHistory(state->yawHistory);
            clearHistory(state->pitchHistory);
            state->pitchHistory.baseline = 0;
            state->pointTrack = PointTrack();
            clearBlinkWindow(state->blinkWindow);
            break;
        }
        cv::Mat first, second;
        cropEyesForLiveness(frame, points, state->eyeNet.width, state->eyeNet.height, first, second);
        float pFirst = 0, pSecond = 0;
        if (!eyeOpenProbability(state->eyeNet, first, pFirst)
            || !eyeOpenProbability(state->eyeNet, second, pSecond))
            break;
        pushBlink(state->blinkWindow, pFirst, pSecond);
        passed = blinkSeen(state->blinkWindow);
        break;
    }
    case 4: {
        // Works without the pose, so a non-finite angle does not stop it.
        const float ratio = mouthOpenRatio(points);
        if (std::isfinite(ratio)) {
            state->mouthHistory.push(ratio);
            passed = mouthMoveSeen(state->mouthHistory);
        }
        break;
    }
    }
    return 0;
}
