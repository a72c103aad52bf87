#pragma once

#include "TestWait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <vector>

// One processor kept busy by programs that never rest, as a loaded machine keeps it: whatever
// else is pinned there (`taskset -c cpu()`) waits for its turn. The programs end with the
// fixture, whatever the row's outcome.
class BusyProcessor
{
public:
    explicit BusyProcessor(int programs)
    {
        // The last processor this test may use.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &allowed))
                    m_cpu = cpu;
        for (int i = 0; i < programs && m_cpu >= 0; ++i) {
            m_programs.push_back(std::make_unique<QProcess>());
            m_programs.back()->start(QStringLiteral("taskset"), pinned({QStringLiteral("sh"), QStringLiteral("-c"),
                                                                        QStringLiteral("while :; do :; done")}));
        }
    }
    ~BusyProcessor()
    {
        for (const auto& program : m_programs) {
            program->kill();
            program->waitForFinished(TestWait::bound(1000));
        }
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    // Every program runs.
    bool busy() const
    {
        return m_cpu >= 0 && std::all_of(m_programs.begin(), m_programs.end(), [](const auto& program) {
                   return program->waitForStarted(TestWait::bound(1000));
               });
    }
    int cpu() const { return m_cpu; }
    // The arguments of taskset that run command on the busy processor.
    QStringList pinned(const QStringList& command) const
    {
        return QStringList{QStringLiteral("-c"), QString::number(m_cpu)} + command;
    }

private:
    int m_cpu = -1;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};
