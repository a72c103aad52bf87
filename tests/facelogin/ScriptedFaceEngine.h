#pragma once

#include "facelogin/IFaceEngine.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <memory>

// What a scripted engine answers, and the calls it saw (from any thread).
struct FaceScript
{
    // Set by the test, read by the engine on the face thread.
    std::atomic<int> initResult{0};     // FaceDetectInit's answer
    std::atomic<int> blinkOnCall{1};    // the blink check that passes (1-based); 0 never
    std::atomic<int> addsBeforeBest{2}; // MultiFrameFaceGet gives a face once this many frames were added

    QStringList calls() const
    {
        QMutexLocker lock(&mutex);
        return m_calls;
    }
    void record(const QString& call)
    {
        {
            QMutexLocker lock(&mutex);
            m_calls << call;
            if (call != m_holdAt)
                return;
            m_holdAt.clear();
        }
        // On the face thread: the test acts while the scan stands here.
        m_reached.release();
        m_letGo.tryAcquire(1, 60000);
    }
    // The next call of this name waits until letGo(); reached() waits for it to come.
    void holdAt(const QString& call)
    {
        QMutexLocker lock(&mutex);
        m_holdAt = call;
    }
    bool reached() { return m_reached.tryAcquire(1, 30000); }
    void letGo() { m_letGo.release(); }
    // While stepping, each blink check waits for a step the test gives: the scan runs as many
    // cycles as the test lets it.
    std::atomic<bool> stepping{false};
    void step() { m_steps.release(); }
    void awaitStep()
    {
        if (stepping)
            m_steps.tryAcquire(1, 60000);
    }
    void clearCalls()
    {
        QMutexLocker lock(&mutex);
        m_calls.clear();
    }

    mutable QMutex mutex;
    QStringList m_calls;
    QString m_holdAt;
    QSemaphore m_reached;
    QSemaphore m_letGo;
    QSemaphore m_steps;
    int blinkChecks = 0;
    int adds = 0;
};

class ScriptedFaceEngine : public IFaceEngine
{
public:
    explicit ScriptedFaceEngine(std::shared_ptr<FaceScript> script) : m_script(std::move(script)) {}

    int FaceDetectInit(const char*) override { return log("FaceDetectInit", m_script->initResult); }
    int FaceDetectRelease() override { return log("FaceDetectRelease", 0); }
    int FaceActionLiveInit(const char*) override { return log("FaceActionLiveInit", 0); }
    int FaceActionLiveRelease() override { return log("FaceActionLiveRelease", 0); }
    int FaceActionLiveDetect(cv::Mat frame, int action, cv::Mat&, int timeoutSeconds) override
    {
        m_script->awaitStep();
        if (frame.empty() || action != 3 || timeoutSeconds != 100)
            return log("FaceActionLiveDetect", -1);
        const int check = ++m_script->blinkChecks;
        return log("FaceActionLiveDetect", m_script->blinkOnCall > 0 && check >= m_script->blinkOnCall ? 1 : 0);
    }
    int FaceActionLiveReset() override
    {
        m_script->blinkChecks = 0;
        return log("FaceActionLiveReset", 0);
    }
    int MultiFrameFaceInit(FaceParam& param, const char*) override
    {
        return log("MultiFrameFaceInit", param.keepFrames == 5 && param.returnFrames == 1 ? 0 : -1);
    }
    int MultiFrameFaceRelease() override { return log("MultiFrameFaceRelease", 0); }
    int MultiFrameFaceAdd(cv::Mat& frame) override
    {
        m_last = frame.clone();
        ++m_script->adds;
        return log("MultiFrameFaceAdd", 0);
    }
    int MultiFrameFaceGet(cv::Mat& bestFace) override
    {
        if (m_script->addsBeforeBest >= 0 && m_script->adds >= m_script->addsBeforeBest && !m_last.empty())
            bestFace = m_last.clone();
        return log("MultiFrameFaceGet", 0);
    }
    int MultiFrameFaceReset() override
    {
        m_script->adds = 0;
        return log("MultiFrameFaceReset", 0);
    }

private:
    int log(const char* call, int result)
    {
        m_script->record(QString::fromLatin1(call));
        return result;
    }

    std::shared_ptr<FaceScript> m_script;
    cv::Mat m_last;
};
