/*
 * Loads elfutils and libunwind at run time and uses them for module and symbol lookups and for
 * walking the stack of a stopped thread in another process. Lookups need a session, opened per
 * process by SymInitialize and kept until SymCleanup or destruction. A walk is independent of
 * sessions: the first StackWalk call stores its state in the caller's frame, later calls step it,
 * and it is freed when the walk ends or StackWalkEnd is called. libunwind calls back into the
 * accessors here, which find their walk in a shared list and forward to the ptrace accessors, so
 * the thread must be stopped under ptrace by the caller.
 */
#include "DbghelpModule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <elf.h>

#define UNW_REMOTE_ONLY
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <libunwind-ptrace.h>

#include "CrashHelpers.h"
#include "CrashProcess.h"
#include "MinidumpWriter.h"

// Positions matter: symbol library, generic unwinder, ptrace half, separated by colons.
const char DbghelpModule::kDefaultLibraries[] =
    "libdw.so.1:libunwind-x86_64.so.8:libunwind-ptrace.so.0";
// Read when the instance is first created. Its value replaces the whole default list, so a name
// left out is not filled from the defaults.
const char DbghelpModule::kLibrariesVariable[] = "ZQCR_DEBUG_LIBRARIES";

// The unwinder's search of a frame index that a caller located; exported for its ptrace
// half, not declared in its headers.
typedef int (*SearchUnwindTableFunction)(unw_addr_space_t, unw_word_t, unw_dyn_info_t *,
                                         unw_proc_info_t *, int, void *);

// Helpers the eight main entry points need besides themselves.
struct DbghelpModule::Functions
{
    // decltype takes only the type from the library's header; nothing is called or linked, and the
    // addresses come from dlsym. A pointer stays null when its library or symbol is missing.
    decltype(&::dwfl_linux_proc_find_elf) findElf = nullptr;
    decltype(&::dwfl_standard_find_debuginfo) findDebugInfo = nullptr;
    decltype(&::dwfl_linux_proc_report) procReport = nullptr;
    decltype(&::dwfl_report_end) reportEnd = nullptr;
    decltype(&::_Ux86_64_create_addr_space) createAddressSpace = nullptr;
    decltype(&::_Ux86_64_destroy_addr_space) destroyAddressSpace = nullptr;
    decltype(&::_Ux86_64_init_remote) initRemote = nullptr;
    decltype(&::_Ux86_64_get_reg) getRegister = nullptr;
    decltype(&::_UPT_create) uptCreate = nullptr;
    decltype(&::_UPT_destroy) uptDestroy = nullptr;
    // Optional: without it a walk still runs, only the fallback in SearchFrameIndex reports no
    // information.
    SearchUnwindTableFunction searchUnwindTable = nullptr;
};

namespace {

// Lives on the heap and must not move: the dwfl handle keeps a pointer to callbacks, and callbacks
// may point to debugInfoPath.
struct Session
{
    Dwfl *dwfl = nullptr;
    Dwfl_Callbacks callbacks {};
    char *debugInfoPath = nullptr;
};

// The walk reads the stopped thread through ptrace, except for the three registers the
// caller gives: the thread sits in the crash handler, only the payload knows where it crashed.
struct Overrides
{
    // The ptrace accessors' own argument, made by _UPT_create for one thread and destroyed in
    // EndWalk.
    void *upt = nullptr;
    const unw_accessors_t *ptrace = nullptr;
    unw_word_t ip = 0, sp = 0, fp = 0;
    // False when the caller gave no start address; the three registers then come from the thread
    // as well.
    bool active = false;
    pid_t thread = 0;
    SearchUnwindTableFunction searchUnwindTable = nullptr;
};

// The ptrace accessors call back into the address space's accessors with their own argument,
// so every accessor accepts either pointer of a live walk.
std::mutex g_walksLock;
// Pointers to walks owned by their WalkState. An entry must leave the list before its walk is
// destroyed.
std::vector<Overrides *> g_walks;

// The lock covers the search only, and the walk is used after it is released. One walk must
// therefore not be ended on one thread while another steps it.
Overrides *WalkOf(void *arg)
{
    std::lock_guard<std::mutex> guard(g_walksLock);
    for (Overrides *walk : g_walks) {
        if (walk == arg || walk->upt == arg)
            return walk;
    }
    return nullptr;
}

void AddWalk(Overrides *walk, bool add)
{
    std::lock_guard<std::mutex> guard(g_walksLock);
    if (add)
        g_walks.push_back(walk);
    else
        g_walks.erase(std::remove(g_walks.begin(), g_walks.end(), walk), g_walks.end());
}

// The ptrace half finds a module's frame index only when the module's executable segment
// starts at a page of its file, as the GNU linker lays it out but lld does not; the index is
// then located here from the program headers.
int SearchFrameIndex(unw_addr_space_t as, unw_word_t ip, unw_proc_info_t *info, int needInfo,
                     Overrides &o)
{
    UnwindIndexLocation where;
    // Four bytes of version and encodings, a 4-byte pointer and a 4-byte count; the sorted table
    // starts right after these 12 bytes.
    unsigned char head[12];
    if (!o.searchUnwindTable || !FindUnwindIndex(o.thread, ip, where)
        || !ReadProcessMemory(o.thread, where.indexAddress, head, sizeof(head)))
        return -UNW_ENOINFO;
    // Version 1, a 4-byte pointer to the frames, a 4-byte count, then the sorted table of
    // 4-byte offsets from the index.
    const unsigned framesEncoding = head[1] & 0x0F;
    // Other encodings would change the field sizes, and the fixed offsets used below would no
    // longer hold. The mask on the first encoding keeps the value's format and drops what it is
    // relative to.
    if (head[0] != 1 || (framesEncoding != DW_EH_PE_udata4 && framesEncoding != DW_EH_PE_sdata4)
        || head[2] != DW_EH_PE_udata4 || head[3] != (DW_EH_PE_datarel | DW_EH_PE_sdata4))
        return -UNW_ENOINFO;
    uint32_t count = 0;
    std::memcpy(&count, head + 8, sizeof(count));
    unw_dyn_info_t index {};
    index.format = UNW_INFO_FORMAT_REMOTE_TABLE;
    // The search is limited to the loaded segment around ip, while segbase is what the table's
    // offsets are relative to.
    index.start_ip = where.segmentStart;
    index.end_ip = where.segmentEnd;
    index.u.rti.segbase = where.indexAddress;
    index.u.rti.table_data = where.indexAddress + sizeof(head);
    // Each entry is two 4-byte offsets, and the length is counted in 8-byte words: 100 entries are
    // 800 bytes, so 100 words. Widening count first keeps the product from wrapping in 32 bits.
    index.u.rti.table_len = uint64_t(count) * 8 / sizeof(unw_word_t);
    // The search reads the table through the address space's accessors and hands them this last
    // argument, so it must be a pointer WalkOf knows.
    return o.searchUnwindTable(as, ip, &index, info, needInfo, &o);
}

// The ptrace half goes first. Only its "no information" answer leads to the search by program
// headers; other errors go back to the unwinder unchanged.
int FindProcInfo(unw_addr_space_t as, unw_word_t ip, unw_proc_info_t *info, int needInfo, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    const int found = o->ptrace->find_proc_info(as, ip, info, needInfo, o->upt);
    return found == -UNW_ENOINFO ? SearchFrameIndex(as, ip, info, needInfo, *o) : found;
}

void PutUnwindInfo(unw_addr_space_t as, unw_proc_info_t *info, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (o)
        o->ptrace->put_unwind_info(as, info, o->upt);
}

int GetDynInfoListAddr(unw_addr_space_t as, unw_word_t *address, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    return o->ptrace->get_dyn_info_list_addr(as, address, o->upt);
}

int AccessMemory(unw_addr_space_t as, unw_word_t address, unw_word_t *value, int write, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    // A walk only reads the other process, so writes are refused before they reach ptrace.
    if (write)
        return -UNW_EREADONLYREG;
    return o->ptrace->access_mem(as, address, value, 0, o->upt);
}

int AccessRegister(unw_addr_space_t as, unw_regnum_t reg, unw_word_t *value, int write, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    if (write)
        return -UNW_EREADONLYREG;
    // Just these three registers are replaced. Others, rbx for example, are read from the thread
    // as it is stopped now.
    if (o->active) {
        if (reg == UNW_X86_64_RIP) {
            *value = o->ip;
            return 0;
        }
        if (reg == UNW_X86_64_RSP) {
            *value = o->sp;
            return 0;
        }
        if (reg == UNW_X86_64_RBP) {
            *value = o->fp;
            return 0;
        }
    }
    return o->ptrace->access_reg(as, reg, value, 0, o->upt);
}

int AccessFloatRegister(unw_addr_space_t as, unw_regnum_t reg, unw_fpreg_t *value, int write,
                        void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    if (write)
        return -UNW_EREADONLYREG;
    return o->ptrace->access_fpreg(as, reg, value, 0, o->upt);
}

// Resuming at a frame would change the thread, so it is refused; the accessor table still needs an
// entry in this place.
int Resume(unw_addr_space_t, unw_cursor_t *, void *)
{
    return -UNW_EINVAL;
}

int GetProcName(unw_addr_space_t as, unw_word_t address, char *name, size_t length,
                unw_word_t *offset, void *arg)
{
    Overrides *o = WalkOf(arg);
    if (!o)
        return -UNW_EINVAL;
    return o->ptrace->get_proc_name(as, address, name, length, offset, o->upt);
}

// Filled by position, so the order must match the members of unw_accessors_t. Shared by all walks;
// the argument tells them apart.
unw_accessors_t g_accessors = {FindProcInfo, PutUnwindInfo, GetDynInfoListAddr, AccessMemory,
                               AccessRegister, AccessFloatRegister, Resume, GetProcName};

// Returns exactly three names, so the constructor can index them unchecked. "a:b" gives "a", "b"
// and an empty name; a fourth name is dropped.
std::vector<std::string> SplitNames(const char *libraries)
{
    std::vector<std::string> names;
    std::string text = libraries ? libraries : "";
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(':', start);
        // Without a further colon end is npos, and the count is still large enough for substr to
        // take the rest of the text.
        names.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    names.resize(3);
    return names;
}

// An empty name stands for a library left out and gives null, the same as one that fails to load.
void *Open(const std::string &name, int flags)
{
    return name.empty() ? nullptr : dlopen(name.c_str(), flags);
}

// A missing library and a missing symbol both end as null, so callers need to test only the
// pointer.
template <typename T>
void Resolve(void *module, const char *name, T &pointer)
{
    pointer = module ? reinterpret_cast<T>(dlsym(module, name)) : nullptr;
}

void CopyText(char *out, size_t capacity, const char *text)
{
    if (capacity == 0)
        return;
    std::strncpy(out, text ? text : "", capacity - 1);
    // strncpy writes no closing zero when the text fills the room. With capacity 4, "abcdef"
    // becomes "abc".
    out[capacity - 1] = '\0';
}

} // namespace

struct DbghelpModule::WalkState
{
    // The unwinder and g_walks hold the address of overrides for the whole walk, so this state is
    // allocated once and never copied.
    unw_addr_space_t addressSpace = nullptr;
    unw_cursor_t cursor;
    Overrides overrides;
    bool started = false;
};

// Created on the first call; C++ makes that initialisation safe when several threads arrive
// together.
DbghelpModule *DbghelpModule::GetInstance()
{
    static DbghelpModule instance(std::getenv(kLibrariesVariable) ? std::getenv(kLibrariesVariable)
                                                                  : kDefaultLibraries);
    return &instance;
}

DbghelpModule::DbghelpModule(const char *libraries)
    : m_functions(new Functions)
{
    const std::vector<std::string> names = SplitNames(libraries);
    m_module = Open(names[0], RTLD_NOW | RTLD_LOCAL);
    // The ptrace accessors call into the generic unwinder, which must be visible to them.
    void *unwind = Open(names[1], RTLD_NOW | RTLD_GLOBAL);
    // The ptrace half needs the generic unwinder's symbols, so it is not tried without it.
    void *unwindPtrace = unwind ? Open(names[2], RTLD_NOW | RTLD_LOCAL) : nullptr;
    // Kept in load order, so that the destructor can close them in reverse, the dependent library
    // first.
    for (void *module : {unwind, unwindPtrace}) {
        if (module)
            m_otherModules.push_back(module);
    }

    // The members are named after dbghelp calls but hold elfutils and libunwind symbols, so each
    // use casts back to the real type. A new symbol here must match the cast at its call.
    Resolve(m_module, "dwfl_begin", m_symInitialize);
    Resolve(m_module, "dwfl_end", m_symCleanup);
    Resolve(unwind, "_Ux86_64_step", m_stackWalk);
    // This symbol is a table of accessors, not a function; StackWalk reads it as data.
    Resolve(unwindPtrace, "_UPT_accessors", m_symFunctionTableAccess);
    Resolve(m_module, "dwfl_addrmodule", m_symGetModuleBase);
    Resolve(m_module, "dwfl_module_info", m_symGetModuleInfo);
    // Set without any library, so dumps can be written even when none of the three loads.
    m_miniDumpWriteDump = &ZqWriteMinidump;
    Resolve(m_module, "dwfl_module_addrinfo", m_symFromAddr);

    Resolve(m_module, "dwfl_linux_proc_find_elf", m_functions->findElf);
    Resolve(m_module, "dwfl_standard_find_debuginfo", m_functions->findDebugInfo);
    Resolve(m_module, "dwfl_linux_proc_report", m_functions->procReport);
    Resolve(m_module, "dwfl_report_end", m_functions->reportEnd);
    Resolve(unwind, "_Ux86_64_create_addr_space", m_functions->createAddressSpace);
    Resolve(unwind, "_Ux86_64_destroy_addr_space", m_functions->destroyAddressSpace);
    Resolve(unwind, "_Ux86_64_init_remote", m_functions->initRemote);
    Resolve(unwind, "_Ux86_64_get_reg", m_functions->getRegister);
    Resolve(unwindPtrace, "_UPT_create", m_functions->uptCreate);
    Resolve(unwindPtrace, "_UPT_destroy", m_functions->uptDestroy);
    Resolve(unwind, "_Ux86_64_dwarf_search_unwind_table", m_functions->searchUnwindTable);
}

DbghelpModule::~DbghelpModule()
{
    // SymCleanup erases from m_sessions and takes m_lock itself, so the keys are copied first and
    // no lock is held here. Sessions must close before their library is unloaded, as dwfl_end
    // lives in it.
    std::vector<pid_t> processes;
    for (const auto &session : m_sessions)
        processes.push_back(session.first);
    for (pid_t process : processes)
        SymCleanup(process);
    delete m_functions;
    for (auto it = m_otherModules.rbegin(); it != m_otherModules.rend(); ++it)
        dlclose(*it);
    if (m_module)
        dlclose(m_module);
}

int DbghelpModule::SymInitialize(pid_t process, const char *searchPath, int invadeProcess)
{
    if (!m_symInitialize || !m_functions->findElf || !m_functions->findDebugInfo
        || !m_functions->procReport || !m_functions->reportEnd) {
        CrashPrint("DbghelpModule::SymInitialize, No SymInitialize\n");
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // One session per process: a second call returns 0 and leaves the first session in place.
    if (m_sessions.count(process))
        return 0;
    Session *session = new Session;
    session->debugInfoPath = searchPath ? strdup(searchPath) : nullptr;
    session->callbacks.find_elf = m_functions->findElf;
    session->callbacks.find_debuginfo = m_functions->findDebugInfo;
    // Points at the member inside the heap session, so it stays valid as long as the handle. Null
    // leaves libdwfl to its default search path.
    session->callbacks.debuginfo_path = session->debugInfoPath ? &session->debugInfoPath : nullptr;
    session->dwfl = reinterpret_cast<decltype(&::dwfl_begin)>(m_symInitialize)(&session->callbacks);
    if (!session->dwfl) {
        std::free(session->debugInfoPath);
        delete session;
        return 0;
    }
    // Without this step the session knows no modules, and lookups in it return 0. The report must
    // be closed by dwfl_report_end before modules are looked up.
    if (invadeProcess) {
        m_functions->procReport(session->dwfl, process);
        m_functions->reportEnd(session->dwfl, nullptr, nullptr);
    }
    m_sessions[process] = session;
    return 1;
}

int DbghelpModule::SymCleanup(pid_t process)
{
    if (!m_symCleanup) {
        CrashPrint("DbghelpModule::SymCleanup, No SymCleanup\n");
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_sessions.find(process);
    if (found == m_sessions.end())
        return 0;
    Session *session = static_cast<Session *>(found->second);
    // The handle goes first, as it still refers to the callbacks and the path freed after it.
    reinterpret_cast<decltype(&::dwfl_end)>(m_symCleanup)(session->dwfl);
    std::free(session->debugInfoPath);
    delete session;
    m_sessions.erase(found);
    return 1;
}

// The module belongs to the session and is valid only until SymCleanup for that process; the lock
// is already released when the caller uses it. Callers check m_symGetModuleBase beforehand, as
// only the other pointer is tested here.
void *DbghelpModule::ModuleAt(pid_t process, uint64_t address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_sessions.find(process);
    if (found == m_sessions.end() || !m_symGetModuleInfo)
        return nullptr;
    Dwfl_Module *module = reinterpret_cast<decltype(&::dwfl_addrmodule)>(m_symGetModuleBase)(
        static_cast<Session *>(found->second)->dwfl, static_cast<Dwarf_Addr>(address));
    if (!module)
        return nullptr;
    // The search can answer with the nearest module below an address that lies in none.
    Dwarf_Addr start = 0, end = 0;
    reinterpret_cast<decltype(&::dwfl_module_info)>(m_symGetModuleInfo)(
        module, nullptr, &start, &end, nullptr, nullptr, nullptr, nullptr);
    return address >= start && address < end ? module : nullptr;
}

// For a caller that stops before the walk has ended. After a finished walk the state is null and
// this does nothing.
void DbghelpModule::StackWalkEnd(ZqStackFrame *frame)
{
    if (frame)
        EndWalk(frame);
}

void DbghelpModule::EndWalk(ZqStackFrame *frame)
{
    WalkState *state = static_cast<WalkState *>(frame->WalkState);
    if (!state)
        return;
    // Taken off the list first, so no accessor can find a walk whose parts are being destroyed.
    // Also handles a walk whose start failed half way, hence the null checks.
    AddWalk(&state->overrides, false);
    if (state->overrides.upt)
        m_functions->uptDestroy(state->overrides.upt);
    if (state->addressSpace)
        m_functions->destroyAddressSpace(state->addressSpace);
    delete state;
    frame->WalkState = nullptr;
}

// Gives one frame per call: 1 with the frame's addresses filled in, 0 at the end or on failure,
// with the state already freed. Before the first call the caller must set WalkState to null and
// the three addresses to the crash position, or AddrPC to 0 to start from the thread's current
// registers.
int DbghelpModule::StackWalk(uint32_t machineType, pid_t /*process*/, pid_t thread,
                             ZqStackFrame *frame, void * /*context*/)
{
    // The remote walk needs only the unwinder; symbols may be missing.
    if (!m_stackWalk || !m_symFunctionTableAccess || !m_functions->createAddressSpace || !m_functions->initRemote
        || !m_functions->getRegister || !m_functions->uptCreate) {
        CrashPrint("DbghelpModule::StackWalk, Some Function Pointer is NULL.                            "
                   "StackWalk:%p, SymFunctionTableAccess:%p, SymGetModuleBase:%p\n",
                   m_stackWalk, m_symFunctionTableAccess, m_symGetModuleBase);
        return 0;
    }
    if (!frame || machineType != EM_X86_64)
        return 0;

    WalkState *state = static_cast<WalkState *>(frame->WalkState);
    if (!state) {
        state = new WalkState;
        frame->WalkState = state;
        state->overrides.ptrace = static_cast<const unw_accessors_t *>(m_symFunctionTableAccess);
        state->overrides.upt = m_functions->uptCreate(thread);
        state->overrides.active = frame->AddrPC != 0;
        // Copied because the frame's own fields are overwritten with each result.
        state->overrides.ip = frame->AddrPC;
        state->overrides.sp = frame->AddrStack;
        state->overrides.fp = frame->AddrFrame;
        state->overrides.thread = thread;
        state->overrides.searchUnwindTable = m_functions->searchUnwindTable;
        // Must come before initRemote, which already reads registers through the accessors; an
        // unlisted walk would get an error there.
        AddWalk(&state->overrides, true);
        state->addressSpace = m_functions->createAddressSpace(&g_accessors, 0);
        if (!state->overrides.upt || !state->addressSpace
            || m_functions->initRemote(&state->cursor, state->addressSpace, &state->overrides) < 0) {
            EndWalk(frame);
            return 0;
        }
    } else {
        // The unwinder reads registers lazily, so the caller's three stay in force for the
        // whole walk: they are the thread's state where it crashed.
        if (reinterpret_cast<decltype(&::_Ux86_64_step)>(m_stackWalk)(&state->cursor) <= 0) {
            EndWalk(frame);
            return 0;
        }
    }
    // The first call arrives here without a step, so it reports the starting frame itself; callers
    // come from the second call on.
    unw_word_t ip = 0, sp = 0, fp = 0;
    m_functions->getRegister(&state->cursor, UNW_REG_IP, &ip);
    m_functions->getRegister(&state->cursor, UNW_X86_64_RSP, &sp);
    m_functions->getRegister(&state->cursor, UNW_X86_64_RBP, &fp);
    // A zero instruction pointer marks the end of the call chain, not a frame.
    if (ip == 0) {
        EndWalk(frame);
        return 0;
    }
    frame->AddrPC = ip;
    frame->AddrStack = sp;
    frame->AddrFrame = fp;
    return 1;
}

int DbghelpModule::MiniDumpWriteDump(pid_t process, pid_t processId, int file, uint32_t dumpType,
                                     const ZqMinidumpExceptionInformation *exception,
                                     const ZqMinidumpUserStreamInformation *userStreams,
                                     const ZqMinidumpCallbackInformation *callback)
{
    if (!m_miniDumpWriteDump) {
        CrashPrint("DbghelpModule::MiniDumpWriteDump, No MiniDumpWriteDump\n");
        return 0;
    }
    return m_miniDumpWriteDump(process, processId, file, dumpType, exception, userStreams,
                               callback);
}

// Returns 0 without a session, for an address outside the known modules, or when module is null.
int DbghelpModule::SymGetModuleInfo64(pid_t process, uint64_t address, ZqModuleInfo *module)
{
    if (!m_symGetModuleInfo || !m_symGetModuleBase) {
        CrashPrint("DbghelpModule::SymGetModuleInfo64, No SymGetModuleInfo64\n");
        return 0;
    }
    Dwfl_Module *found = static_cast<Dwfl_Module *>(ModuleAt(process, address));
    if (!found || !module)
        return 0;
    Dwarf_Addr start = 0, end = 0;
    const char *mainFile = nullptr;
    const char *name = reinterpret_cast<decltype(&::dwfl_module_info)>(m_symGetModuleInfo)(
        found, nullptr, &start, &end, nullptr, nullptr, &mainFile, nullptr);
    module->BaseOfImage = start;
    module->ImageSize = end - start;
    // The path of the main file is preferred; the module's name serves when no file is known.
    CopyText(module->ImageName, sizeof(module->ImageName), mainFile ? mainFile : name);
    return 1;
}

// Names the symbol covering an address and reports how far into it the address lies. Returns 0
// when the module or a name is not found.
int DbghelpModule::SymFromAddr(pid_t process, uint64_t address, uint64_t *displacement,
                               ZqSymbolInfo *symbol)
{
    if (!m_symFromAddr || !m_symGetModuleBase) {
        CrashPrint("DbghelpModule::SymFromAddr, No SymFromAddr\n");
        return 0;
    }
    Dwfl_Module *found = static_cast<Dwfl_Module *>(ModuleAt(process, address));
    if (!found || !symbol)
        return 0;
    GElf_Off offset = 0;
    GElf_Sym elfSymbol;
    const char *name = reinterpret_cast<decltype(&::dwfl_module_addrinfo)>(m_symFromAddr)(
        found, static_cast<Dwarf_Addr>(address), &offset, &elfSymbol, nullptr, nullptr, nullptr);
    if (!name)
        return 0;
    // A MaxNameLen of 0, or one beyond the array, means the whole array. The limit includes the
    // closing zero, so 16 leaves 15 characters.
    const size_t room = symbol->MaxNameLen && symbol->MaxNameLen < sizeof(symbol->Name)
        ? symbol->MaxNameLen : sizeof(symbol->Name);
    CopyText(symbol->Name, room, name);
    // The symbol's start: address 0x1234 with offset 0x34 gives 0x1200.
    symbol->Address = address - offset;
    if (displacement)
        *displacement = offset;
    return 1;
}
