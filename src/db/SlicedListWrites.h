#pragma once

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

// Long lists of the basic-data file (a group's members, the friend roster) are written a slice
// at a time, each slice its own transaction, one slice per turn of the event loop of the
// thread that owns the connection (the GUI thread), which goes on answering meanwhile. Changes
// to the same rows asked meanwhile wait behind them, in order. What waits is written at once
// before the file closes (finishNow), so nothing is lost and nothing reaches another file.
class SlicedListWrites : public QObject
{
    Q_OBJECT

public:
    // Rows one slice writes: a row costs a lookup and a write, well under a millisecond
    // (a few in the sanitized test build), so a turn stays short.
    static constexpr int kRowsPerSlice = 200;

    static SlicedListWrites& instance();

    // Writes `rows` through `write`, a slice of kRowsPerSlice at a time; a list of one slice
    // with nothing waiting is written at once, as before.
    template <typename Row>
    void writeList(const QList<Row>& rows, std::function<void(const QList<Row>&)> write)
    {
        auto list = std::make_shared<const QList<Row>>(rows);
        auto next = std::make_shared<int>(0);
        add([list, next, write] {
            write(list->mid(*next, kRowsPerSlice));
            *next += kRowsPerSlice;
            return *next >= list->size();
        });
    }
    // Runs the change now when no list waits, else behind the lists that wait.
    void inOrder(std::function<void()> change);
    // Writes all that waits now.
    void finishNow();
    bool idle() const { return m_steps.empty(); }
    // Slices written since the start, for tests.
    quint64 slicesWritten() const { return m_slices; }

private:
    // A step writes one slice; true when its list is done.
    using Step = std::function<bool()>;
    SlicedListWrites() = default;
    void add(Step step);
    void runTurn();
    void schedule();

    std::deque<Step> m_steps;
    bool m_scheduled = false;
    quint64 m_slices = 0;
};
