// A module file as a crashed process may have mapped it: the crash report reads its program
// headers and notes for the build id. The read stays inside the file, and an id is never
// longer than the file that holds it.
#include "CrashProcess.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader opens a path; a memory file keeps the fuzzer off the disk.
int moduleFile()
{
    static const int fd = memfd_create("module", MFD_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = moduleFile();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            return 0;
        done += static_cast<size_t>(wrote);
    }
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    const std::string id = ReadBuildId(path);
    if (id.size() > size)
        __builtin_trap();
    return 0;
}
