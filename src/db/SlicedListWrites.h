#pragma once

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

// Long lists of the basic-data file (a group's members, their nicknames, the friend roster) are
// written a slice at a time, each slice its own transaction, one slice per turn of the event
// loop of the thread that owns the connection (the GUI thread), which goes on answering
// meanwhile. Changes, reads and marks (versions) asked meanwhile wait behind them, in order, so
// a list is whole for everyone once what was asked after it runs, and a mark never reaches the
// file before the list it describes. A list that must never be seen in part (a room's members
// with the room's version) is kept aside and lands whole, with its marks, in one transaction. A close does not write the rest of a list: it drops it,
// and the marks behind it, so the file keeps the old mark and the next sync asks again; the
// changes that wait still run, each a single statement.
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
        add({[list, next, write] {
                 write(list->mid(*next, kRowsPerSlice));
                 *next += kRowsPerSlice;
                 return *next >= list->size();
             },
             List});
    }
    // A list that lands whole or not at all: `stage` keeps each slice aside, given where the
    // slice begins in the list (0 clears what an earlier cut list left), and once the last is
    // kept `land`
    // moves them into their table in one transaction, running `marks` inside it: the marks
    // queued right behind the list. A reader, a close or a kill then finds the old list and
    // old mark, or the new list and new mark.
    template <typename Row>
    void writeListWhole(const QList<Row>& rows, std::function<void(const QList<Row>&, int at)> stage,
                        std::function<void(const std::function<void()>& marks)> land)
    {
        auto list = std::make_shared<const QList<Row>>(rows);
        auto next = std::make_shared<int>(0);
        add({[this, list, next, stage, land] {
                 stage(list->mid(*next, kRowsPerSlice), *next);
                 *next += kRowsPerSlice;
                 if (*next < list->size())
                     return false;
                 land([this] { runMarksBehindFront(); });
                 return true;
             },
             List});
    }
    // Runs the change (or a read) now when no list waits, else behind the lists that wait.
    void inOrder(std::function<void()> change);
    // A mark that says a list is current: behind the lists that wait, and dropped with them.
    void markInOrder(std::function<void()> mark);
    // Writes all that waits now: a read that cannot wait for its turn sees whole lists.
    // Only on this object's thread; elsewhere it does nothing.
    void finishNow();
    // The file closes: lists that wait are dropped with the marks behind them; the other
    // changes run. How many lists were dropped.
    int dropForClose();
    bool idle() const { return m_steps.empty(); }
    // Slices written since the start, for tests.
    quint64 slicesWritten() const { return m_slices; }

private:
    enum Kind { List, Change, Mark };
    // A step writes one slice (true when its list is done), or runs a change or a mark.
    struct Step
    {
        std::function<bool()> run;
        Kind kind;
    };
    SlicedListWrites() = default;
    void queue(std::function<void()> change, Kind kind);
    void runFront();
    // The marks queued right behind the list that runs, now, in its transaction.
    void runMarksBehindFront();
    void add(Step step);
    void runTurn();
    void schedule();

    std::deque<Step> m_steps;
    bool m_scheduled = false;
    bool m_running = false;
    quint64 m_slices = 0;
};
