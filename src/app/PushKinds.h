#pragma once

#include "common/CoalescedCall.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class BaseEvent;

// What a storm of one push kind may cost.
enum class PushPolicy
{
    // One run at a time; the pushes that come meanwhile fold into one more run with the
    // newest of them. The default for a kind the table does not name.
    Coalesce,
    // Coalesced, and the kind's box is kept: a later push updates the box that is up.
    OneBox,
    // Each push is one item behind one view that shows the newest and counts the rest,
    // with a bound on what it keeps.
    Queue,
    // Answered or relayed at once: a query the sender waits for, or a notice about one
    // item whose case costs a fixed amount (no box, window, request or thread).
    Direct,
};

struct PushKind
{
    int code;
    PushPolicy policy;
};

// Every kind the shell's handler dispatches on, with its policy.
const QList<PushKind>& pushKinds();
PushPolicy pushPolicy(int code);
// Whether only the newest of a burst of the kind counts (coalesced and one-box kinds), so
// the bus may drop a push of it still waiting for a newer one.
bool pushFolds(int code);

// Runs posted pushes by their kind's policy. A coalesced kind runs once now; the pushes of
// the kind that come before the turn ends are one more run with the newest. No coalesced push
// runs inside another push's run (a modal loop it opened): it waits for that run to end.
// A push sent synchronously runs at once. GUI thread only.
class PushGate
{
public:
    using Run = std::function<void(BaseEvent*)>;

    explicit PushGate(Run run);
    ~PushGate();

    void push(BaseEvent* event);

    // Runs of the kind so far: what a storm cost.
    int runs(int code) const { return m_kinds.value(code).runs; }

private:
    struct Kind
    {
        CoalescedCall call;
        std::shared_ptr<BaseEvent> newest;
        int runs = 0;
    };

    void start(int code, BaseEvent* event);
    void endTurn(int code);
    void runNow(int code, BaseEvent* event);

    Run m_run;
    // Owns the turn ends still due, so none outlives the gate.
    QObject m_context;
    QHash<int, Kind> m_kinds;
    // Runs on the stack: above zero while a case (or a loop it opened) runs.
    int m_depth = 0;
    // Kinds whose turn ended while a run was on the stack.
    QList<int> m_waiting;
};
