#pragma once

#include <QFile>
#include <QList>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMBRO_RESIDENT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VEMBRO_RESIDENT_ASAN)
#define VEMBRO_RESIDENT_ASAN 1
#endif

#ifdef VEMBRO_RESIDENT_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

// The process's resident size, read after freed memory went back to the system, so what a
// row left behind shows and what the allocator merely kept does not.
namespace ResidentMemory {

// Gives freed memory back: the allocator's free pages, and under the address sanitizer also
// its quarantine of freed blocks, which counts as resident until it is drained.
inline void giveBack()
{
#ifdef VEMBRO_RESIDENT_ASAN
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
}

// Resident bytes now ("/proc/self/statm", second field, in pages); 0 where it cannot be read.
inline qint64 bytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Resident bytes once freed memory went back.
inline qint64 settledBytes()
{
    giveBack();
    return bytes();
}

} // namespace ResidentMemory
