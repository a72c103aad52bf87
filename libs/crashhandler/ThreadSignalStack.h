#pragma once

#include <cstddef>

#include <signal.h>

// Room for the crash handler, its fork and its traces after a stack overflow.
const size_t kAlternateStackSize = 64 * 1024;

// Thread-notified timers kept with the alternate stack (one record per function and value).
const size_t kMaxTimerRecords = 4096;
size_t TimerRecordCount();

// Gives the calling thread an alternate signal stack of kAlternateStackSize for its lifetime
// when it has none or a smaller one, and puts the earlier one back when it goes. Every thread
// started through pthread_create gets one before its start routine runs: a stack overflow on
// any thread can then still reach the crash handler.
class ScopedSignalStack
{
public:
    ScopedSignalStack();
    ~ScopedSignalStack();
    ScopedSignalStack(const ScopedSignalStack &) = delete;
    ScopedSignalStack &operator=(const ScopedSignalStack &) = delete;

private:
    void *m_mapping = nullptr; // a guard page, then the stack
    size_t m_mappingLength = 0;
    stack_t m_stack {};
    stack_t m_previous {};
};
