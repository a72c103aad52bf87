#pragma once

#include "FaceNet.h"

#include <opencv2/core.hpp>

// The last N values, oldest first; the count keeps growing past N.
template <int N>
struct SlidingHistory
{
    float values[N] = {};
    int count = 0;

    void push(float value)
    {
        if (count < N) {
            values[count] = value;
        } else {
            for (int i = 0; i + 1 < N; ++i)
                values[i] = values[i + 1];
            values[N - 1] = value;
        }
        if (count < 0x7fffffff)
            ++count;
    }
};

using YawHistory = SlidingHistory<24>;
using MouthHistory = SlidingHistory<24>;

struct PitchHistory : SlidingHistory<24>
{
    float baseline = 0;
};

struct BlinkWindow
{
    float first[10];
    float second[10];
    int count = 0;
};

struct PointTrack
{
    float rows[24][10] = {};
    int count = 0;
};

struct LiveState
{
    CaffeNet eyeNet;
    YawHistory yawHistory;
    PitchHistory pitchHistory;
    MouthHistory mouthHistory;
    BlinkWindow blinkWindow;
    PointTrack pointTrack;
};

void pushPitch(PitchHistory &history, float pitch);
void pushBlink(BlinkWindow &window, float first, float second);
// False, and nothing stored, when the eye centres coincide.
bool pushPointTrack(PointTrack &track, const float points[212]);
double trackMotion(const PointTrack &track);

bool headTurnSeen(const YawHistory &history);
bool nodSeen(const PitchHistory &history);
bool blinkSeen(const BlinkWindow &window);
bool mouthMoveSeen(const MouthHistory &history);

void clearBlinkWindow(BlinkWindow &window);
// Zeroes every history; the blink window holds -1 throughout.
void resetLiveHistories(LiveState &state);

int FaceAliveDetect_check(LiveState *state, const cv::Mat &frame, const float points[212],
                          int action, bool &passed);

// The action being timed and when it began; one liveness sequence per process.
int &liveCurrentAction();
double &liveActionStart();
