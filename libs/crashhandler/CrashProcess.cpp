/*
 * Reads another process through /proc, process_vm_readv and ptrace, and reads ELF headers from the
 * files it has mapped. The parsed maps feed the address work: regions are folded into one range
 * per file, searched by address, and combined with a module's program headers to place its frame
 * index in memory. Nothing is cached, so each call sees the process as it is then, and a result
 * can go stale while the process runs. Seizing stops the threads and remembers them for the later
 * detach; registers can be read only between the two, on the thread that seized.
 */
#include "CrashProcess.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The count in an ELF header can reach 65535; with this limit the table stays within 256 * 56 =
// 14336 bytes.
const size_t kMaxProgramHeaders = 256;
// A note segment's size comes from the file and is allocated before reading, so larger segments
// are skipped.
const size_t kMaxNoteBytes = 64 * 1024;
// A longer map is cut here, not refused: the regions read so far are returned.
const size_t kMaxRegions = 65536;

// Reads the whole length or fails. pread leaves the file position alone, so reads can come in any
// order, and a short read continues where it stopped.
bool ReadAt(int fd, uint64_t offset, void *out, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd, static_cast<char *>(out) + done, length - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file: a truncated file must fail here, or the loop would not end.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Walks the notes, each a 12-byte header, a name and a descriptor, both padded to 4 bytes. A
// 20-byte id named "GNU" takes 12 + 4 + 20 = 36 bytes. Returns the raw id bytes, empty when there
// is none.
std::string BuildIdInNotes(const std::vector<char> &notes)
{
    size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.data() + at, sizeof(header));
        at += sizeof(header);
        // Padded in size_t: in 32 bits a size near 2^32 wraps to a small one, and the id
        // would be read gigabytes past the notes.
        const size_t nameSize = (size_t(header.n_namesz) + 3u) & ~size_t(3);
        const size_t descSize = (size_t(header.n_descsz) + 3u) & ~size_t(3);
        // The name is checked first: only then can the second subtraction not wrap below zero.
        if (nameSize > notes.size() - at || descSize > notes.size() - at - nameSize)
            break;
        // The name size 4 counts the closing zero, which the comparison covers too. The id is
        // taken with its unpadded length.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4
            && std::memcmp(notes.data() + at, "GNU", 4) == 0)
            return std::string(notes.data() + at + nameSize, header.n_descsz);
        at += nameSize + descSize;
    }
    return std::string();
}

} // namespace

// Parses /proc/<pid>/maps, which lists regions by rising address. Empty when the file cannot be
// opened.
std::vector<MappedRegion> ReadMappedRegions(pid_t process)
{
    std::vector<MappedRegion> regions;
    char name[64];
    std::snprintf(name, sizeof(name), "/proc/%d/maps", static_cast<int>(process));
    FILE *maps = std::fopen(name, "re");
    if (!maps)
        return regions;
    char line[4096 + 256];
    while (regions.size() < kMaxRegions && std::fgets(line, sizeof(line), maps)) {
        MappedRegion region;
        int pathAt = 0;
        // Only the four stored fields count towards the result; the skipped device and inode and
        // the %n do not. The blank before %n passes the padding, so pathAt is where the path
        // starts, or the line's end for anonymous memory.
        if (std::sscanf(line, "%" SCNx64 "-%" SCNx64 " %4s %" SCNx64 " %*s %*s %n", &region.start,
                        &region.end, region.perms, &region.offset, &pathAt) < 4)
            continue;
        // Taking the rest of the line keeps a path with blanks whole, along with the " (deleted)"
        // the kernel adds for a removed file.
        std::string path = line + pathAt;
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        region.path = path;
        regions.push_back(region);
    }
    std::fclose(maps);
    return regions;
}

std::vector<MappedFile> MappedFiles(const std::vector<MappedRegion> &regions)
{
    std::vector<MappedFile> files;
    // Path to position in files; it holds only until the sort below.
    std::map<std::string, size_t> index;
    for (const MappedRegion &region : regions) {
        // Leaves out anonymous memory, bracketed names such as [heap], and device mappings.
        if (region.path.empty() || region.path[0] != '/' || region.path.compare(0, 5, "/dev/") == 0)
            continue;
        auto found = index.find(region.path);
        if (found == index.end()) {
            index[region.path] = files.size();
            files.push_back({region.path, region.start, region.end - region.start});
            continue;
        }
        MappedFile &file = files[found->second];
        // The end must be computed before base moves, since size counts from base. Mappings at
        // 0x1000-0x2000 and 0x5000-0x6000 give base 0x1000 and size 0x5000, the gap included.
        const uint64_t end = std::max(file.base + file.size, region.end);
        file.base = std::min(file.base, region.start);
        file.size = end - file.base;
    }
    std::sort(files.begin(), files.end(),
              [](const MappedFile &a, const MappedFile &b) { return a.base < b.base; });
    return files;
}

// The end is exclusive. The result points into the caller's vector and lasts only as long as that
// is unchanged.
const MappedRegion *RegionAt(const std::vector<MappedRegion> &regions, uint64_t address)
{
    for (const MappedRegion &region : regions) {
        if (address >= region.start && address < region.end)
            return &region;
    }
    return nullptr;
}

std::vector<pid_t> ProcessThreads(pid_t process)
{
    std::vector<pid_t> threads;
    char name[64];
    std::snprintf(name, sizeof(name), "/proc/%d/task", static_cast<int>(process));
    DIR *dir = opendir(name);
    if (!dir)
        return threads;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // "." and ".." parse as 0 and drop out here.
        if (id > 0 && end && *end == '\0')
            threads.push_back(static_cast<pid_t>(id));
    }
    closedir(dir);
    std::sort(threads.begin(), threads.end());
    return threads;
}

// A read that runs into unmapped memory can return its first part; the next round then fails at
// the missing byte. On false, out may be partly filled.
bool ReadProcessMemory(pid_t process, uint64_t address, void *out, size_t length)
{
    size_t done = 0;
    while (done < length) {
        iovec local = {static_cast<char *>(out) + done, length - done};
        iovec remote = {reinterpret_cast<void *>(address + done), length - done};
        const ssize_t got = process_vm_readv(process, &local, 1, &remote, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

std::string ReadBuildId(const std::string &path)
{
    // O_NONBLOCK keeps the open from waiting when the path names a pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string();
    std::string id;
    Elf64_Ehdr header;
    if (ReadAt(fd, 0, &header, sizeof(header)) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
        && header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)
        && header.e_phnum <= kMaxProgramHeaders) {
        // Stops at the first id; a file may hold several note segments.
        for (unsigned i = 0; i < header.e_phnum && id.empty(); ++i) {
            Elf64_Phdr program;
            if (!ReadAt(fd, header.e_phoff + i * sizeof(Elf64_Phdr), &program, sizeof(program)))
                break;
            if (program.p_type != PT_NOTE || program.p_filesz > kMaxNoteBytes)
                continue;
            std::vector<char> notes(program.p_filesz);
            if (ReadAt(fd, program.p_offset, notes.data(), notes.size()))
                id = BuildIdInNotes(notes);
        }
    }
    close(fd);
    return id;
}

bool FindUnwindIndex(pid_t process, uint64_t address, UnwindIndexLocation &location)
{
    const std::vector<MappedRegion> regions = ReadMappedRegions(process);
    const MappedRegion *holder = RegionAt(regions, address);
    if (!holder || holder->path.empty() || holder->path[0] != '/')
        return false;
    // The mapping of the file's first page tells where the file was loaded.
    uint64_t firstPage = 0;
    bool mapped = false;
    // A file can be mapped at offset 0 more than once; the lowest such mapping counts as its load
    // address.
    for (const MappedRegion &region : regions) {
        if (region.path == holder->path && region.offset == 0 && (!mapped || region.start < firstPage)) {
            firstPage = region.start;
            mapped = true;
        }
    }
    const int fd = open(holder->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!mapped || fd < 0) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    Elf64_Ehdr header;
    std::vector<Elf64_Phdr> programs;
    if (ReadAt(fd, 0, &header, sizeof(header)) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
        && header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)
        && header.e_phnum <= kMaxProgramHeaders) {
        programs.resize(header.e_phnum);
        if (!ReadAt(fd, header.e_phoff, programs.data(), programs.size() * sizeof(Elf64_Phdr)))
            programs.clear();
    }
    close(fd);

    const uint64_t pageMask = ~uint64_t(0xFFF);
    const Elf64_Phdr *firstLoad = nullptr;
    const Elf64_Phdr *index = nullptr;
    for (const Elf64_Phdr &program : programs) {
        if (program.p_type == PT_LOAD && (program.p_offset & pageMask) == 0 && !firstLoad)
            firstLoad = &program;
        if (program.p_type == PT_GNU_EH_FRAME)
            index = &program;
    }
    if (!firstLoad || !index)
        return false;
    // The difference between load and link addresses. Linked at 0 and loaded at 0x7f0000000000 the
    // bias is 0x7f0000000000; linked and loaded at 0x400000 it is 0.
    const uint64_t bias = firstPage - (firstLoad->p_vaddr & pageMask);
    for (const Elf64_Phdr &program : programs) {
        const uint64_t start = bias + program.p_vaddr;
        if (program.p_type == PT_LOAD && address >= start && address - start < program.p_memsz) {
            location.segmentStart = start;
            location.segmentEnd = start + program.p_memsz;
            location.indexAddress = bias + index->p_vaddr;
            return true;
        }
    }
    return false;
}

std::string HexText(const std::string &bytes, bool upper)
{
    static const char lower[] = "0123456789abcdef";
    static const char upperDigits[] = "0123456789ABCDEF";
    const char *digits = upper ? upperDigits : lower;
    std::string text;
    // Unsigned, because a negative char would index before the digits. Byte 0xAB gives "ab" or
    // "AB".
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

bool SeizedProcess::SeizeThread(pid_t thread)
{
    if (ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0)
        return false;
    // PTRACE_SEIZE attaches without stopping, so the stop is requested separately and awaited
    // below. __WALL lets waitpid accept threads as well as processes.
    if (ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0) {
        // The detach may overwrite errno, which the caller reports.
        const int error = errno;
        ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
        errno = error;
        return false;
    }
    int status = 0;
    while (waitpid(thread, &status, __WALL) < 0) {
        if (errno != EINTR) {
            const int error = errno;
            ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
            errno = error;
            return false;
        }
    }
    m_threads.push_back(thread);
    return true;
}

bool SeizedProcess::Seize(pid_t process)
{
    Release();
    std::set<pid_t> seized;
    // Threads may start while the others are being stopped: list again until none is new.
    for (int round = 0; round < 16; ++round) {
        const std::vector<pid_t> threads = ProcessThreads(process);
        if (threads.empty()) {
            errno = ESRCH;
            break;
        }
        bool added = false;
        for (pid_t thread : threads) {
            if (seized.count(thread))
                continue;
            if (!SeizeThread(thread)) {
                // A thread may end between listing and seizing; only the main thread's absence
                // fails the whole call.
                if (errno == ESRCH && thread != process)
                    continue; // ended meanwhile
                const int error = errno;
                Release();
                errno = error;
                return false;
            }
            seized.insert(thread);
            added = true;
        }
        // A pass without a new thread ends the search: the listed threads are stopped and can
        // start no others.
        if (!added)
            return true;
    }
    const int error = errno ? errno : EAGAIN;
    Release();
    errno = error;
    return false;
}

// Detaching lets the threads run on. ptrace takes requests only from the tracing thread, so this
// must run on the thread that seized. Clearing the list makes a second call do nothing.
void SeizedProcess::Release()
{
    for (pid_t thread : m_threads)
        ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
    m_threads.clear();
}

bool SeizedProcess::Registers(pid_t thread, CrashRegisters &out)
{
    user_regs_struct regs;
    if (ptrace(PTRACE_GETREGS, thread, nullptr, &regs) != 0)
        return false;
    // Filled by position, so this must follow the field order of CrashRegisters. out stays
    // untouched on failure.
    out = {regs.rax, regs.rbx, regs.rcx, regs.rdx, regs.rsi, regs.rdi, regs.rbp, regs.rsp,
           regs.r8, regs.r9, regs.r10, regs.r11, regs.r12, regs.r13, regs.r14, regs.r15,
           regs.rip, regs.eflags,
           static_cast<uint16_t>(regs.cs), static_cast<uint16_t>(regs.ds),
           static_cast<uint16_t>(regs.es), static_cast<uint16_t>(regs.fs),
           static_cast<uint16_t>(regs.gs), static_cast<uint16_t>(regs.ss)};
    return true;
}
