#include "ThreadSignalStack.h"

#include <cerrno>
#include <cstdlib>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <threads.h>
#include <time.h>
#include <unistd.h>

namespace {

typedef int (*PthreadCreateFunction)(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                     void *);

struct ThreadStartRecord
{
    void *(*routine)(void *);
    void *argument;
};

PthreadCreateFunction NextPthreadCreate()
{
    static const PthreadCreateFunction next =
        reinterpret_cast<PthreadCreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

typedef int (*TimerCreateFunction)(clockid_t, sigevent *, timer_t *);

TimerCreateFunction NextTimerCreate()
{
    static const TimerCreateFunction next =
        reinterpret_cast<TimerCreateFunction>(dlsym(RTLD_NEXT, "timer_create"));
    return next;
}

struct C11StartRecord
{
    thrd_start_t routine;
    void *argument;
};

void *StartC11WithSignalStack(void *record)
{
    const C11StartRecord start = *static_cast<C11StartRecord *>(record);
    std::free(record);
    ScopedSignalStack stack;
    return reinterpret_cast<void *>(static_cast<intptr_t>(start.routine(start.argument)));
}

// A thread-notified timer's function and value. The C library runs each expiry on a thread
// of its own, started where no hook can see it; the value can still arrive after the timer
// is deleted, so records are never freed: one per distinct function and value, up to a
// bound. Timers past it run as created, without the alternate stack.
struct TimerNotifyRecord
{
    void (*function)(sigval);
    sigval value;
};

std::mutex s_timerRecordLock;
using TimerRecords = std::map<std::pair<void (*)(sigval), void *>, TimerNotifyRecord *>;
// Never destroyed: an expiry may still come while the process ends.
TimerRecords &s_timerRecords = *new TimerRecords;

TimerNotifyRecord *TimerRecordFor(void (*function)(sigval), sigval value)
{
    std::lock_guard<std::mutex> guard(s_timerRecordLock);
    const auto key = std::make_pair(function, value.sival_ptr);
    const auto found = s_timerRecords.find(key);
    if (found != s_timerRecords.end())
        return found->second;
    if (s_timerRecords.size() >= kMaxTimerRecords)
        return nullptr;
    TimerNotifyRecord *record = new (std::nothrow) TimerNotifyRecord {function, value};
    if (record)
        s_timerRecords.emplace(key, record);
    return record;
}

void NotifyWithSignalStack(sigval value)
{
    const TimerNotifyRecord *record = static_cast<const TimerNotifyRecord *>(value.sival_ptr);
    // These threads start with every signal blocked, and a blocked fault ends the process
    // unreported.
    sigset_t faults;
    sigemptyset(&faults);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaddset(&faults, fault);
    pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
    ScopedSignalStack stack;
    record->function(record->value);
}

void *StartWithSignalStack(void *record)
{
    const ThreadStartRecord start = *static_cast<ThreadStartRecord *>(record);
    std::free(record);
    // Torn down when the routine returns, or when the thread exits or is cancelled inside
    // it: both unwind through this frame.
    ScopedSignalStack stack;
    return start.routine(start.argument);
}

} // namespace

size_t TimerRecordCount()
{
    std::lock_guard<std::mutex> guard(s_timerRecordLock);
    return s_timerRecords.size();
}

ScopedSignalStack::ScopedSignalStack()
{
    if (sigaltstack(nullptr, &m_previous) != 0)
        return;
    if (!(m_previous.ss_flags & SS_DISABLE) && m_previous.ss_size >= kAlternateStackSize)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    m_mappingLength = page + kAlternateStackSize;
    void *mapping = mmap(nullptr, m_mappingLength, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    // An overflow of the handler's own stack faults here instead of writing below it.
    mprotect(mapping, page, PROT_NONE);
    m_stack.ss_sp = static_cast<char *>(mapping) + page;
    m_stack.ss_size = kAlternateStackSize;
    m_stack.ss_flags = 0;
    if (sigaltstack(&m_stack, nullptr) != 0) {
        munmap(mapping, m_mappingLength);
        return;
    }
    m_mapping = mapping;
}

ScopedSignalStack::~ScopedSignalStack()
{
    if (!m_mapping)
        return;
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != m_stack.ss_sp)
        return; // replaced by someone who may still use or restore it: left mapped
    stack_t previous = m_previous;
    if (previous.ss_flags & SS_DISABLE) {
        previous.ss_sp = nullptr;
        previous.ss_size = 0;
        previous.ss_flags = SS_DISABLE;
    } else {
        previous.ss_flags = 0;
    }
    if (sigaltstack(&previous, nullptr) == 0)
        munmap(m_mapping, m_mappingLength);
}

// The thread-start hook: every thread of the process, the program's and its libraries', is
// started through here once this library is loaded.
extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *),
               void *argument)
{
    const PthreadCreateFunction next = NextPthreadCreate();
    if (!next)
        return EAGAIN;
    ThreadStartRecord *record = static_cast<ThreadStartRecord *>(std::malloc(sizeof(ThreadStartRecord)));
    if (!record)
        return next(thread, attributes, routine, argument);
    record->routine = routine;
    record->argument = argument;
    const int result = next(thread, attributes, StartWithSignalStack, record);
    if (result != 0)
        std::free(record);
    return result;
}

// C11 threads are started inside the C library, past the hook above.
extern "C" __attribute__((visibility("default"))) int thrd_create(thrd_t *thread, thrd_start_t routine,
                                                                 void *argument)
{
    const PthreadCreateFunction next = NextPthreadCreate();
    C11StartRecord *record = static_cast<C11StartRecord *>(std::malloc(sizeof(C11StartRecord)));
    if (!next || !record) {
        std::free(record);
        return thrd_nomem;
    }
    record->routine = routine;
    record->argument = argument;
    const int result = next(thread, nullptr, StartC11WithSignalStack, record);
    if (result != 0)
        std::free(record);
    return result == 0 ? thrd_success : result == ENOMEM ? thrd_nomem : thrd_error;
}

extern "C" __attribute__((visibility("default"))) int timer_create(clockid_t clock, sigevent *event,
                                                                  timer_t *timer)
{
    const TimerCreateFunction next = NextTimerCreate();
    if (!next) {
        errno = EAGAIN;
        return -1;
    }
    if (!event || event->sigev_notify != SIGEV_THREAD || !event->sigev_notify_function)
        return next(clock, event, timer);
    TimerNotifyRecord *record = TimerRecordFor(event->sigev_notify_function, event->sigev_value);
    if (!record)
        return next(clock, event, timer);
    sigevent wrapped = *event;
    wrapped.sigev_notify_function = NotifyWithSignalStack;
    wrapped.sigev_value.sival_ptr = record;
    return next(clock, &wrapped, timer);
}