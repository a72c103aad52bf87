#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// Reading another process of the same user: its maps, threads, registers and memory.

struct MappedRegion
{
    uint64_t start = 0;
    uint64_t end = 0;
    char perms[5] = {0};
    uint64_t offset = 0;
    std::string path; // empty for anonymous memory
    bool Readable() const { return perms[0] == 'r'; }
    bool Private() const { return perms[3] == 'p'; }
};

// One entry per mapped file, from its lowest to its highest mapping, in address order.
struct MappedFile
{
    std::string path;
    uint64_t base = 0;
    uint64_t size = 0;
};

// The general registers the dump and the walk use.
struct CrashRegisters
{
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip, eflags;
    uint16_t cs, ds, es, fs, gs, ss;
};

std::vector<MappedRegion> ReadMappedRegions(pid_t process);
std::vector<MappedFile> MappedFiles(const std::vector<MappedRegion> &regions);
// The region holding an address; null when none does.
const MappedRegion *RegionAt(const std::vector<MappedRegion> &regions, uint64_t address);
std::vector<pid_t> ProcessThreads(pid_t process);

// Whole reads only: false when any byte could not be read.
bool ReadProcessMemory(pid_t process, uint64_t address, void *out, size_t length);

// The GNU build id of an ELF file on disk; empty when it has none. Reads a bounded amount.
std::string ReadBuildId(const std::string &path);

std::string HexText(const std::string &bytes, bool upper);

// Where, in a process, the frame index (.eh_frame_hdr) of the module holding an address lies,
// and the bounds of the loaded segment around the address.
struct UnwindIndexLocation
{
    uint64_t segmentStart = 0;
    uint64_t segmentEnd = 0;
    uint64_t indexAddress = 0;
};

// Found from the module's program headers and where its file is mapped, whatever the file
// offsets of its segments; false when the address lies in no module with a frame index.
bool FindUnwindIndex(pid_t process, uint64_t address, UnwindIndexLocation &location);

// Every thread of a process stopped under ptrace by the calling thread, until Release (or
// destruction). Only the seizing thread may read registers.
class SeizedProcess
{
public:
    SeizedProcess() = default;
    ~SeizedProcess() { Release(); }
    SeizedProcess(const SeizedProcess &) = delete;
    SeizedProcess &operator=(const SeizedProcess &) = delete;

    // False with errno set when the process could not be seized; nothing stays seized then.
    bool Seize(pid_t process);
    void Release();
    const std::vector<pid_t> &Threads() const { return m_threads; }
    static bool Registers(pid_t thread, CrashRegisters &registers);

private:
    bool SeizeThread(pid_t thread);
    std::vector<pid_t> m_threads;
};
