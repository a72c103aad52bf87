#include "db/SlicedListWrites.h"

#include <QCoreApplication>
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
    if (!first)
        return;
    // The first slice is written now, as a short list always was.
    ++m_slices;
    if (m_steps.front()())
        m_steps.pop_front();
    schedule();
}

void SlicedListWrites::inOrder(std::function<void()> change)
{
    if (m_steps.empty()) {
        change();
        return;
    }
    m_steps.push_back([change] {
        change();
        return true;
    });
}

void SlicedListWrites::finishNow()
{
    while (!m_steps.empty()) {
        ++m_slices;
        if (m_steps.front()())
            m_steps.pop_front();
    }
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
    if (m_steps.empty())
        return;
    ++m_slices;
    if (m_steps.front()())
        m_steps.pop_front();
    schedule();
}
