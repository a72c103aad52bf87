/*
 * Builds a minidump of another, already stopped process and writes it to a file descriptor.
 * Registers, stacks and modules are gathered first, and the callback then narrows what is kept.
 * Streams are laid out in one in-memory buffer whose offsets double as file offsets.
 * Variable-sized data goes in ahead of the records that point at it, so each list stays
 * contiguous. The stream directory comes last, and the header reserved at the start is patched
 * once the counts and offsets are known. Full memory, if asked for, is too large to buffer and is
 * streamed to the file behind that image.
 */
#include "MinidumpWriter.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "CCrashHandler.h"
#include "CrashHelpers.h"
#include "CrashProcess.h"

namespace {

const uint32_t kSignature = 0x504d444d; // "MDMP"
const uint32_t kVersion = 0xa793;
const size_t kHeaderSize = 32;
// Size of the AMD64 CONTEXT structure. Parts that are not filled in, such as the floating-point
// state, stay zero.
const size_t kContextSize = 1232;
const uint32_t kContextAmd64Full = 0x100007; // control, integer and segment registers
// The x86-64 System V ABI lets a leaf function keep data in the 128 bytes below the stack pointer,
// so stack copies start that far down.
const uint64_t kRedZone = 128;
// Serves twice: as the most stack bytes copied per thread, and as the widest gap StackAbove
// accepts between a stack pointer and its mapping.
const uint64_t kStackLimit = 64 * 1024;
const size_t kChunk = 1024 * 1024;
// Bounds the memory callback loop, which would otherwise run on for as long as the callback keeps
// naming ranges.
const int kMaxExtraRanges = 1024;

enum StreamType : uint32_t {
    ThreadListStream = 3,
    ModuleListStream = 4,
    MemoryListStream = 5,
    ExceptionStream = 6,
    SystemInfoStream = 7,
    Memory64ListStream = 9,
};

// The dump image under construction. Records refer to each other by offset rather than by pointer,
// because appending may move the bytes. Offsets are 32 bits wide, so everything held here must
// stay below 4 GiB.
class Buffer
{
public:
    std::vector<uint8_t> bytes;

    uint32_t Offset() const { return static_cast<uint32_t>(bytes.size()); }
    void Align()
    {
        while (bytes.size() % 8)
            bytes.push_back(0);
    }
    void Put(const void *data, size_t length)
    {
        const uint8_t *in = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), in, in + length);
    }
    void U16(uint16_t value) { Put(&value, 2); }
    void U32(uint32_t value) { Put(&value, 4); }
    void U64(uint64_t value) { Put(&value, 8); }
    void Zeros(size_t length) { bytes.insert(bytes.end(), length, 0); }
    // Overwrites four bytes that already exist and does not grow the buffer.
    void SetU32(size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
    // Stores data aligned and returns its offset.
    uint32_t Block(const void *data, size_t length)
    {
        // Padding has to come before the offset is taken: with 45 bytes in the buffer, the data
        // lands at 48 and 48 is returned.
        Align();
        const uint32_t at = Offset();
        Put(data, length);
        return at;
    }
};

// Where a piece of data lies in the dump. Both fields zero means that nothing was stored.
struct Location
{
    uint32_t size = 0;
    uint32_t rva = 0;
};

// One thread as captured, with its place in the dump. The two locations are filled when the stack
// and context are stored, and read later by the thread list and the exception stream.
struct Thread
{
    pid_t id = 0;
    CrashRegisters registers {};
    bool haveRegisters = false;
    // Target address of the first byte in the stack copy, not the stack pointer itself. Stays 0
    // when no stack could be read.
    uint64_t stackStart = 0;
    std::string stack;
    uint32_t flags = ZqThreadWriteThread | ZqThreadWriteStack | ZqThreadWriteContext;
    Location stackAt, contextAt;
};

struct Module
{
    MappedFile file;
    // Signature followed by the build id bytes; empty when the file has no build id to read.
    std::string codeView;
    uint32_t flags = ZqModuleWriteModule | ZqModuleWriteCvRecord;
};

struct Range
{
    uint64_t start;
    Location at;
};

CrashRegisters FromContext(const ucontext_t &context)
{
    const greg_t *g = context.uc_mcontext.gregs;
    // The kernel packs four 16-bit selectors into this one slot, in the order cs, gs, fs, ss from
    // the low end. For example, 0x002B000000000033 gives cs 0x33 and ss 0x2B. There is no ds or es
    // in it, so those stay zero.
    const uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    CrashRegisters r {};
    r.rax = g[REG_RAX]; r.rbx = g[REG_RBX]; r.rcx = g[REG_RCX]; r.rdx = g[REG_RDX];
    r.rsi = g[REG_RSI]; r.rdi = g[REG_RDI]; r.rbp = g[REG_RBP]; r.rsp = g[REG_RSP];
    r.r8 = g[REG_R8]; r.r9 = g[REG_R9]; r.r10 = g[REG_R10]; r.r11 = g[REG_R11];
    r.r12 = g[REG_R12]; r.r13 = g[REG_R13]; r.r14 = g[REG_R14]; r.r15 = g[REG_R15];
    r.rip = g[REG_RIP]; r.eflags = g[REG_EFL];
    r.cs = static_cast<uint16_t>(segments);
    r.gs = static_cast<uint16_t>(segments >> 16);
    r.fs = static_cast<uint16_t>(segments >> 32);
    r.ss = static_cast<uint16_t>(segments >> 48);
    return r;
}

// Lays the registers out at the fixed offsets of the AMD64 CONTEXT structure: flags at 48,
// selectors from 56, eflags at 68, general registers from 120.
std::vector<uint8_t> ContextRecord(const CrashRegisters &r)
{
    std::vector<uint8_t> record(kContextSize, 0);
    auto put = [&record](size_t at, const void *value, size_t length) {
        std::memcpy(&record[at], value, length);
    };
    put(48, &kContextAmd64Full, 4);
    const uint16_t segments[] = {r.cs, r.ds, r.es, r.fs, r.gs, r.ss};
    put(56, segments, sizeof(segments));
    const uint32_t flags = static_cast<uint32_t>(r.eflags);
    put(68, &flags, 4);
    // The order is the processor's register numbering, with rcx and rdx before rbx, and must not
    // be rearranged. Sixteen registers of 8 bytes put rip at 120 + 128 = 248.
    const uint64_t general[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi,
                                r.r8, r.r9, r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
    put(120, general, sizeof(general));
    return record;
}

// Paths are 8-bit text, taken as UTF-8; a byte that does not decode becomes U+FFFD.
std::vector<uint16_t> Utf16(const std::string &text)
{
    std::vector<uint16_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i++]);
        // Number of continuation bytes the lead byte calls for. Stray continuation bytes, 0xC0,
        // 0xC1 and anything from 0xF5 up give 0 and end as U+FFFD.
        const size_t extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2
            : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
        uint32_t point = lead < 0x80 ? lead : 0xFFFD;
        if (extra && i + extra <= text.size()) {
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
            // three continuation bytes. E2 82 AC thus starts with 2 and builds up to 0x20AC.
            uint32_t value = lead & (0x3F >> extra);
            size_t k = 0;
            for (; k < extra && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80; ++k)
                value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            // Smallest value that needs each length. Overlong forms fall below it and are refused,
            // as are encoded surrogates and values above 0x10FFFF.
            const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
            if (k == extra && value >= smallest[extra] && value <= 0x10FFFF
                && !(value >= 0xD800 && value < 0xE000)) {
                point = value;
                // The continuation bytes are consumed only on success. After a failure the scan
                // resumes right behind the lead byte, so E0 80 80 yields three replacement
                // characters.
                i += extra;
            }
        }
        // Values beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which splits into
        // 0xD83D and 0xDE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(point));
        }
    }
    return out;
}

uint32_t PutString(Buffer &buffer, const std::string &text)
{
    const std::vector<uint16_t> units = Utf16(text);
    buffer.Align();
    const uint32_t at = buffer.Offset();
    // The length counts bytes and leaves out the terminator: "ab" stores 4, two units and then a
    // zero unit.
    buffer.U32(static_cast<uint32_t>(units.size() * 2));
    buffer.Put(units.data(), units.size() * 2);
    buffer.U16(0);
    return at;
}

void PutLocation(Buffer &buffer, const Location &location)
{
    buffer.U32(location.size);
    buffer.U32(location.rva);
}

uint32_t SystemInfo(Buffer &buffer)
{
    utsname name {};
    uname(&name);
    unsigned major = 0, minor = 0, build = 0;
    // Parsing stops at the first mismatch, and parts not reached stay 0: "6.8.0-45-generic" gives
    // 6, 8 and 0.
    std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    // The string must be stored before the record starts, since the record holds its offset and
    // has to be contiguous.
    const uint32_t csd = PutString(buffer, std::string(name.release) + " " + name.version);
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    uint32_t vendor[3] = {0, 0, 0};
    uint32_t version = 0, features = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        // CPUID leaf 0 spells the vendor name in the order ebx, edx, ecx.
        vendor[0] = ebx;
        vendor[1] = edx;
        vendor[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        version = eax;
        features = edx;
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    buffer.Align();
    const uint32_t at = buffer.Offset();
    buffer.U16(9);                  // AMD64
    // Family is taken from bits 8 to 11 and model from bits 4 to 7, so a version of 0x906EA gives
    // 6 and 14.
    buffer.U16(static_cast<uint16_t>((version >> 8) & 0xF));
    buffer.U16(static_cast<uint16_t>((version >> 4) & 0xF));
    // The count has a single byte in the record, hence the cap at 255. A failed sysconf returns -1
    // and is raised to 1.
    const uint8_t count = static_cast<uint8_t>(std::min<long>(std::max<long>(processors, 1), 255));
    buffer.Put(&count, 1);
    const uint8_t productType = 1;
    buffer.Put(&productType, 1);
    buffer.U32(major);
    buffer.U32(minor);
    buffer.U32(build);
    buffer.U32(0x8201);             // Linux
    buffer.U32(csd);
    buffer.U16(0);
    buffer.U16(0);
    buffer.Put(vendor, sizeof(vendor));
    buffer.U32(version);
    buffer.U32(features);
    buffer.U32(0);
    return at;
}

// Decides by value alone: a module counts as referenced when an instruction pointer or any 8-byte
// word of a copied stack falls inside its range. Leftover or chance values match too, so the
// answer errs towards yes.
bool Referenced(const Module &module, const std::vector<Thread> &threads)
{
    const uint64_t start = module.file.base, end = module.file.base + module.file.size;
    for (const Thread &thread : threads) {
        if (thread.registers.rip >= start && thread.registers.rip < end)
            return true;
        for (size_t at = 0; at + 8 <= thread.stack.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, thread.stack.data() + at, 8);
            if (word >= start && word < end)
                return true;
        }
    }
    return false;
}

// After a stack overflow the stack pointer lies in the gap below the stack: the stack is
// the mapping just above it.
const MappedRegion *StackAbove(const std::vector<MappedRegion> &regions, uint64_t sp)
{
    for (const MappedRegion &region : regions) {
        if (region.start > sp && region.start - sp <= kStackLimit && region.Readable())
            return &region;
    }
    return nullptr;
}

// For these signals si_addr holds an address. For others the same storage can hold different data,
// such as the sender's pid, so it must not be reported as one.
bool FaultSignal(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

} // namespace

// Target memory that cannot be read leaves the dump thinner but does not fail it. Zero comes back
// for a negative descriptor or a failed write, and in the latter case part of the dump may already
// be in the file.
int ZqWriteMinidump(pid_t process, pid_t processId, int file, uint32_t dumpType,
                    const ZqMinidumpExceptionInformation *exception,
                    const ZqMinidumpUserStreamInformation *userStreams,
                    const ZqMinidumpCallbackInformation *callback)
{
    if (file < 0)
        return 0;
    CrashContext crash {};
    // The exception pointer is an address in the target, so it is read across processes and not
    // dereferenced here. If that fails, the crashed thread is treated like the others and the
    // exception stream carries zeros for the signal facts.
    const bool haveCrash = exception && exception->ExceptionPointers
        && ReadProcessMemory(processId, exception->ExceptionPointers, &crash, sizeof(crash));
    const pid_t crashedThread = exception ? static_cast<pid_t>(exception->ThreadId) : 0;
    const std::vector<MappedRegion> regions = ReadMappedRegions(processId);

    std::vector<Thread> threads;
    for (pid_t id : ProcessThreads(processId)) {
        Thread thread;
        thread.id = id;
        if (id == crashedThread && haveCrash) {
            // The saved context holds the registers at the moment of the crash, whereas the live
            // ones show where the thread was stopped afterwards.
            thread.registers = FromContext(crash.context);
            thread.haveRegisters = true;
        } else {
            thread.haveRegisters = SeizedProcess::Registers(id, thread.registers);
        }
        const uint64_t sp = thread.registers.rsp;
        const MappedRegion *region = thread.haveRegisters ? RegionAt(regions, sp) : nullptr;
        if (thread.haveRegisters && (!region || !region->Readable()))
            region = StackAbove(regions, sp);
        if (region && region->Readable()) {
            // Includes the red zone unless that would reach below the mapping. With a region at
            // 0x10000, sp 0x11000 starts the copy at 0x10F80, while sp 0x10040 starts it at
            // 0x10000. A region found by StackAbove lies above sp, so its own start is used.
            const uint64_t start = sp >= region->start + kRedZone ? sp - kRedZone : region->start;
            const uint64_t end = std::min(region->end, start + kStackLimit);
            std::string stack(end - start, '\0');
            if (ReadProcessMemory(processId, start, &stack[0], stack.size())) {
                thread.stackStart = start;
                thread.stack.swap(stack);
            }
        }
        threads.push_back(thread);
    }

    std::vector<Module> modules;
    for (const MappedFile &mapped : MappedFiles(regions)) {
        Module module;
        module.file = mapped;
        const std::string id = ReadBuildId(mapped.path);
        if (!id.empty()) {
            module.codeView.assign(reinterpret_cast<const char *>(&kCodeViewElfSignature), 4);
            module.codeView += id;
        }
        // Needs the stacks gathered above, and must come before the callback, which receives this
        // flag among the module's current ones.
        if (Referenced(module, threads))
            module.flags |= ZqModuleReferencedByMemory;
        modules.push_back(module);
    }

    // The callback sees every module, then every thread, and may leave them out.
    auto ask = [&](ZqMinidumpCallbackInput &input, ZqMinidumpCallbackOutput &output) {
        input.ProcessId = processId;
        input.ProcessHandle = process;
        // False when there is no callback or it returns 0. The flags are then left as they were,
        // whatever the callback put in its output.
        return callback && callback->CallbackRoutine
            && callback->CallbackRoutine(callback->CallbackParam, &input, &output);
    };
    for (Module &module : modules) {
        ZqMinidumpCallbackInput input {};
        ZqMinidumpCallbackOutput output {};
        input.CallbackType = ZqModuleCallback;
        // The path and record pointers lead into the module entry and are valid only until this
        // function returns.
        input.Module.FullPath = module.file.path.c_str();
        input.Module.BaseOfImage = module.file.base;
        input.Module.SizeOfImage = static_cast<uint32_t>(module.file.size);
        input.Module.VersionInfo.Signature = 0xFEEF04BD;
        input.Module.VersionInfo.StrucVersion = 0x10000;
        input.Module.CvRecord = module.codeView.empty() ? nullptr : module.codeView.data();
        input.Module.SizeOfCvRecord = static_cast<uint32_t>(module.codeView.size());
        // The output starts with the current flags, so a callback can clear single bits and leave
        // the rest.
        output.ModuleWriteFlags = module.flags;
        if (ask(input, output))
            module.flags = output.ModuleWriteFlags;
    }
    for (Thread &thread : threads) {
        ZqMinidumpCallbackInput input {};
        ZqMinidumpCallbackOutput output {};
        input.CallbackType = ZqThreadCallback;
        input.Thread.ThreadId = thread.id;
        input.Thread.ThreadHandle = thread.id;
        input.Thread.Context = thread.haveRegisters ? &thread.registers : nullptr;
        input.Thread.StackBase = thread.stackStart;
        input.Thread.StackEnd = thread.stackStart + thread.stack.size();
        output.ThreadWriteFlags = thread.flags;
        if (ask(input, output))
            thread.flags = output.ThreadWriteFlags;
    }

    Buffer buffer;
    std::vector<std::pair<uint32_t, Location>> streams;
    // Room for the header, whose stream count and directory offset are not known until the end.
    buffer.Zeros(kHeaderSize);

    std::vector<Range> memory;
    for (Thread &thread : threads) {
        if (!(thread.flags & ZqThreadWriteThread))
            continue;
        if ((thread.flags & ZqThreadWriteContext) && thread.haveRegisters) {
            const std::vector<uint8_t> record = ContextRecord(thread.registers);
            thread.contextAt = {static_cast<uint32_t>(record.size()),
                                buffer.Block(record.data(), record.size())};
        }
        if ((thread.flags & ZqThreadWriteStack) && !thread.stack.empty()) {
            thread.stackAt = {static_cast<uint32_t>(thread.stack.size()),
                              buffer.Block(thread.stack.data(), thread.stack.size())};
            // The memory list and the thread entry share one stored copy of the stack. A thread
            // the callback dropped adds nothing to either.
            memory.push_back({thread.stackStart, thread.stackAt});
        }
    }
    // Each call may name one more range. A range that cannot be read is skipped but still uses up
    // one of the 1024 turns.
    for (int i = 0; i < kMaxExtraRanges; ++i) {
        ZqMinidumpCallbackInput input {};
        ZqMinidumpCallbackOutput output {};
        input.CallbackType = ZqMemoryCallback;
        if (!ask(input, output) || output.MemorySize == 0)
            break;
        std::string extra(output.MemorySize, '\0');
        if (ReadProcessMemory(processId, output.MemoryBase, &extra[0], extra.size()))
            memory.push_back({output.MemoryBase, {output.MemorySize,
                                                  buffer.Block(extra.data(), extra.size())}});
    }

    // Thread list.
    uint32_t written = 0;
    // The count precedes the entries, so it is worked out first, with the same test the writing
    // loop uses.
    for (const Thread &thread : threads)
        written += (thread.flags & ZqThreadWriteThread) ? 1 : 0;
    buffer.Align();
    uint32_t at = buffer.Offset();
    buffer.U32(written);
    for (const Thread &thread : threads) {
        if (!(thread.flags & ZqThreadWriteThread))
            continue;
        buffer.U32(static_cast<uint32_t>(thread.id));
        buffer.Zeros(12);   // suspend count, priority class, priority
        buffer.U64(0);      // thread block
        // Entries are 48 bytes each, packed without padding; three threads make a stream of 4 + 3
        // * 48 = 148 bytes.
        buffer.U64(thread.stackAt.size ? thread.stackStart : 0);
        PutLocation(buffer, thread.stackAt);
        PutLocation(buffer, thread.contextAt);
    }
    streams.push_back({ThreadListStream, {buffer.Offset() - at, at}});

    // Module list: names and CodeView records first.
    std::vector<uint32_t> names;
    std::vector<Location> codeViews;
    for (const Module &module : modules) {
        // Modules left out of the list still get an entry in both vectors, which keeps their
        // indexes in step with the modules for the loop below.
        names.push_back(PutString(buffer, module.file.path));
        Location cv;
        if ((module.flags & ZqModuleWriteCvRecord) && !module.codeView.empty())
            cv = {static_cast<uint32_t>(module.codeView.size()),
                  buffer.Block(module.codeView.data(), module.codeView.size())};
        codeViews.push_back(cv);
    }
    written = 0;
    for (const Module &module : modules)
        written += (module.flags & ZqModuleWriteModule) ? 1 : 0;
    buffer.Align();
    at = buffer.Offset();
    buffer.U32(written);
    for (size_t i = 0; i < modules.size(); ++i) {
        if (!(modules[i].flags & ZqModuleWriteModule))
            continue;
        // An entry takes 108 bytes, which is not a multiple of 8. The fields are therefore put one
        // by one, without the padding a compiler would add to a struct.
        buffer.U64(modules[i].file.base);
        buffer.U32(static_cast<uint32_t>(modules[i].file.size));
        buffer.U32(0); // checksum
        buffer.U32(0); // time stamp
        buffer.U32(names[i]);
        ZqFixedFileInfo version {};
        version.Signature = 0xFEEF04BD;
        version.StrucVersion = 0x10000;
        buffer.Put(&version, sizeof(version));
        PutLocation(buffer, codeViews[i]);
        PutLocation(buffer, Location());
        buffer.U64(0);
        buffer.U64(0);
    }
    streams.push_back({ModuleListStream, {buffer.Offset() - at, at}});

    buffer.Align();
    at = buffer.Offset();
    buffer.U32(static_cast<uint32_t>(memory.size()));
    for (const Range &range : memory) {
        buffer.U64(range.start);
        PutLocation(buffer, range.at);
    }
    streams.push_back({MemoryListStream, {buffer.Offset() - at, at}});

    if (exception) {
        Location context;
        // Reuses the context record stored for the crashed thread. The location stays empty if
        // that thread is gone, was left out or had no registers.
        for (const Thread &thread : threads) {
            if (thread.id == crashedThread)
                context = thread.contextAt;
        }
        buffer.Align();
        at = buffer.Offset();
        buffer.U32(static_cast<uint32_t>(crashedThread));
        buffer.U32(0);
        buffer.U32(haveCrash ? static_cast<uint32_t>(crash.signal) : 0);
        buffer.U32(haveCrash ? static_cast<uint32_t>(crash.info.si_code) : 0);
        buffer.U64(0); // nested record
        buffer.U64(haveCrash && FaultSignal(crash.signal)
                       ? reinterpret_cast<uintptr_t>(crash.info.si_addr) : 0);
        buffer.U32(0); // parameters
        buffer.U32(0);
        // The fifteen parameter slots are part of the fixed layout and are present even with a
        // parameter count of 0.
        buffer.Zeros(15 * 8);
        PutLocation(buffer, context);
        streams.push_back({ExceptionStream, {buffer.Offset() - at, at}});
    }

    // The returned offset is that of the record, past the version string, so the size below covers
    // the 56-byte record alone.
    at = SystemInfo(buffer);
    streams.push_back({SystemInfoStream, {buffer.Offset() - at, at}});

    if (userStreams) {
        for (uint32_t i = 0; i < userStreams->UserStreamCount; ++i) {
            const ZqMinidumpUserStream &stream = userStreams->UserStreamArray[i];
            // Caller data is copied unchanged under the caller's own type number; the pointer is
            // one in this process, not in the target.
            at = buffer.Block(stream.Buffer, stream.BufferSize);
            streams.push_back({stream.Type, {stream.BufferSize, at}});
        }
    }

    // Full memory goes last, read region by region while it is written.
    std::vector<std::pair<uint64_t, uint64_t>> full;
    if (dumpType & ZqMiniDumpWithFullMemory) {
        for (const MappedRegion &region : regions) {
            char probe;
            // Keeps private, readable mappings and tries one byte of each, because a mapping can
            // be marked readable and still refuse the read. Ranges must be settled here, as their
            // number fixes the size of the stream.
            if (!region.Readable() || !region.Private() || region.path == "[vvar]"
                || region.path == "[vsyscall]"
                || !ReadProcessMemory(processId, region.start, &probe, 1))
                continue;
            full.push_back({region.start, region.end - region.start});
        }
        buffer.Align();
        at = buffer.Offset();
        // Covers the count, the base and the range list, not the memory itself: three ranges give
        // 16 + 48 = 64.
        const uint32_t size = static_cast<uint32_t>(16 + full.size() * 16);
        buffer.U64(full.size());
        buffer.U64(0); // set once the directory is placed
        for (const auto &range : full) {
            buffer.U64(range.first);
            buffer.U64(range.second);
        }
        // Must remain the last stream added, since the base is patched through the last element of
        // the list below.
        streams.push_back({Memory64ListStream, {size, at}});
    }

    // The directory follows everything but the full memory; the full memory's base moves with it.
    const uint32_t directory = buffer.Offset();
    for (const auto &stream : streams) {
        buffer.U32(stream.first);
        PutLocation(buffer, stream.second);
    }
    if (dumpType & ZqMiniDumpWithFullMemory) {
        // Memory begins right behind the directory, with no padding. The format stores this single
        // 64-bit base and no offset per range, so readers find a range by adding up the sizes
        // before it.
        const uint64_t base = buffer.Offset();
        // Skips the 8-byte range count to reach the base field left at 0 earlier.
        std::memcpy(&buffer.bytes[streams.back().second.rva + 8], &base, 8);
    }
    buffer.SetU32(0, kSignature);
    buffer.SetU32(4, kVersion);
    buffer.SetU32(8, static_cast<uint32_t>(streams.size()));
    buffer.SetU32(12, directory);
    buffer.SetU32(16, 0);
    buffer.SetU32(20, static_cast<uint32_t>(time(nullptr)));
    const uint64_t flags = dumpType;
    std::memcpy(&buffer.bytes[24], &flags, 8);

    // The whole image goes out in one piece first, because the base just stored equals its size.
    if (!CrashWriteAll(file, buffer.bytes.data(), buffer.bytes.size()))
        return 0;
    std::vector<char> chunk(kChunk);
    for (const auto &range : full) {
        for (uint64_t done = 0; done < range.second;) {
            // The last piece of a range may be shorter: 2.5 MiB is written as 1, 1 and 0.5 MiB.
            const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunk, range.second - done));
            if (!ReadProcessMemory(processId, range.first + done, chunk.data(), length))
                std::memset(chunk.data(), 0, length);
            if (!CrashWriteAll(file, chunk.data(), length))
                return 0;
            done += length;
        }
    }
    return 1;
}
