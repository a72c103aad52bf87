#pragma once

#include "browser/CefPageBridge.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

// Turns of a zero timer on the program's thread while it runs, and the most bytes the page
// bridge moved between two of them: a count the bridge keeps, not a clock.
class BridgeTurnWatch
{
public:
    BridgeTurnWatch() : from_(CefPageBridge::bytesMoved()), last_(from_)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            const qint64 now = CefPageBridge::bytesMoved();
            most_ = std::max(most_, now - last_);
            last_ = now;
            ++turns_;
        });
        timer_.start();
    }

    void stop() { timer_.stop(); }
    int turns() const { return turns_; }
    qint64 most() const { return most_; }
    qint64 moved() const { return last_ - from_; }
    // What the bridge may move for one page in one of its turns: the turn's bound, then the
    // largest call or piece that found room.
    static constexpr qint64 turnBound()
    {
        return CefPageBridge::kTurnBytes + CefPageBridge::kMaxCallBytes + 1024 + CefPageBridge::kPieceBytes;
    }

private:
    QTimer timer_;
    qint64 from_;
    qint64 last_;
    qint64 most_ = 0;
    int turns_ = 0;
};
