#include "ThreadSignalStack.h"

#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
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
