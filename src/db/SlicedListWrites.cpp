/*
 * Writes long lists a slice at a time, so the event loop gets control back between slices. Steps
 * wait in one queue: the front one is run once per turn until it reports itself done, and changes
 * or marks asked meanwhile line up behind it. finishNow empties the queue at once, while
 * dropForClose gives up the unfinished lists.
 */
#include "db/SlicedListWrites.h"

#include "common/CLogManger.h"

#include <QCoreApplication>
#include <QThread>
#include <QMetaObject>

SlicedListWrites& SlicedListWrites::instance()
{
    // Never destroyed: a turn may still be posted when the program ends. Its turns run where
    // the connections live.
    static SlicedListWrites* const shared = [] {
        auto* made = new SlicedListWrites;
        if (QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *shared;
}

void SlicedListWrites::add(Step step)
{
    const bool first = m_steps.empty();
    m_steps.push_back(std::move(step));
    // With steps already waiting, the new one must not overtake them; a later turn reaches it.
    if (!first)
        return;
    // The first slice is written now, as a short list always was.
    runFront();
    schedule();
}

void SlicedListWrites::runFront()
{
    ++m_slices;
    m_running = true;
    const bool done = m_steps.front().run();
    m_running = false;
    // A step that returns false stays at the front, so the next call continues it.
    if (done)
        m_steps.pop_front();
}

void SlicedListWrites::runMarksBehindFront()
{
    while (m_steps.size() > 1 && m_steps[1].kind == Mark) {
        // Taken out before it runs, so the queue no longer holds it if the mark touches the queue.
        const Step mark = std::move(m_steps[1]);
        m_steps.erase(m_steps.begin() + 1);
        mark.run();
    }
}

void SlicedListWrites::queue(std::function<void()> change, Kind kind)
{
    if (m_steps.empty()) {
        change();
        return;
    }
    m_steps.push_back({[change] {
                           change();
                           return true;
                       },
                       kind});
}

void SlicedListWrites::inOrder(std::function<void()> change)
{
    queue(std::move(change), Change);
}

void SlicedListWrites::markInOrder(std::function<void()> mark)
{
    queue(std::move(mark), Mark);
}

void SlicedListWrites::finishNow()
{
    // A step that reads runs after what was asked before it: nothing is left to finish.
    if (QThread::currentThread() != thread() || m_running)
        return;
    while (!m_steps.empty())
        runFront();
}

int SlicedListWrites::dropForClose()
{
    int dropped = 0;
    bool markDropped = false;
    std::deque<Step> steps;
    // The queue is empty from here on, so a change asked by a step run below runs at once.
    steps.swap(m_steps);
    for (Step& step : steps) {
        if (step.kind == List) {
            // With list, mark, change queued, the list and mark are dropped and the change runs; a
            // mark ahead of the first list still runs.
            ++dropped;
        } else if (step.kind == Mark && dropped > 0) {
            markDropped = true;
        } else {
            step.run();
        }
    }
    if (dropped > 0) {
        IMLOG_INFO << QStringLiteral("SlicedListWrites: ") << dropped
                   << QStringLiteral(" lists not written whole at close are dropped")
                   << (markDropped ? QStringLiteral(" with their versions") : QString())
                   << QStringLiteral("; the next sync writes them again") << "\n";
    }
    return dropped;
}

void SlicedListWrites::schedule()
{
    if (m_steps.empty() || m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &SlicedListWrites::runTurn, Qt::QueuedConnection);
}

void SlicedListWrites::runTurn()
{
    m_scheduled = false;
    // finishNow or dropForClose may have emptied the queue after this turn was posted.
    if (m_steps.empty())
        return;
    runFront();
    schedule();
}
