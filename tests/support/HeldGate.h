#pragma once

#include "http/AnswerGate.h"

#include <QSemaphore>

#include <memory>

// Keeps the answer gate's threads busy until released (at the latest when it goes): an answer
// handed to the gate meanwhile waits behind it, so a test can act while the answer is there.
// The gate runs its work in order, so enough waiting tasks hold every thread it has, the lane
// of answers small on the wire too.
class HeldGate
{
public:
    HeldGate() : m_free(std::make_shared<QSemaphore>())
    {
        for (int i = 0; i < kTasks; ++i) {
            const std::shared_ptr<QSemaphore> free = m_free;
            AnswerGate::run([free] { free->acquire(); }, i % 2 == 1);
        }
    }
    ~HeldGate() { release(); }
    HeldGate(const HeldGate&) = delete;
    HeldGate& operator=(const HeldGate&) = delete;

    void release()
    {
        if (!m_bReleased)
            m_free->release(kTasks);
        m_bReleased = true;
    }

private:
    static constexpr int kTasks = 16;
    std::shared_ptr<QSemaphore> m_free;
    bool m_bReleased = false;
};
