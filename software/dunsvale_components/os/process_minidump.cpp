/*
 * Stops the threads of another process, reads its registers, stacks and memory map, and writes
 * them out as a minidump. Registers and thread stops go through ptrace, memory through
 * process_vm_readv. The parsed memory map serves twice: to find the stack around each stack
 * pointer and to list the mapped files as modules. The whole dump is first built in one growing
 * buffer, where positions are file offsets, and the header and directory are filled in last. The
 * threads are let go before the file is created, so disk writes do not hold up the process.
 */
#include "os/process_minidump.h"

#include "os/minidump_format.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Os {

namespace {

using namespace Minidump;

// The x86-64 System V ABI lets a function use 128 bytes below the stack pointer without moving it,
// so the copy starts that much lower.
constexpr uint64_t DUMP_RED_ZONE = 128;
// How far above a stray stack pointer a mapping may begin and still be taken for that thread's
// stack.
constexpr uint64_t DUMP_OVERFLOW_GUARD_LIMIT = 1024 * 1024;
// A stack beyond this is copied from its top part only (the frames nearest the crash).
constexpr uint64_t DUMP_STACK_LIMIT = 8ull * 1024 * 1024;
constexpr size_t DUMP_MAX_THREADS = 4096;
constexpr size_t DUMP_MAX_MODULE_NAME = 1024;

// One line of the maps file; end is the first address after the mapping.
struct DumpMapping
{
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t offset = 0;
    bool readable = false;
    std::string path;
};

// A thread that could not be attached keeps its entry with a zeroed context. A stackSize of 0
// means that no stack is written for it.
struct DumpThread
{
    int32_t tid = 0;
    bool attached = false;
    MdContextAmd64 context{};
    uint64_t sp = 0;
    uint64_t stackStart = 0;
    uint64_t stackSize = 0;
};

struct DumpModule
{
    uint64_t start = 0;
    uint64_t end = 0;
    std::string path;
    std::vector<uint8_t> buildId;
};

// Files below /proc report a size of 0, so the text is read until read returns nothing. An
// unopened file gives an empty string.
std::string dumpReadText(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

std::vector<DumpMapping> dumpParseMaps(const std::string& text)
{
    std::vector<DumpMapping> mappings;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        unsigned long long start = 0, stop = 0, offset = 0;
        char perms[8] = {};
        int consumed = 0;
        // For "7f10a000-7f10b000 r-xp 00001000 08:01 42 /usr/lib/x.so" this yields start, end,
        // "r-xp" and offset 0x1000. Device and inode are skipped, and %n stores where the path
        // begins. Neither skipped fields nor %n count in the result, hence 4.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &stop, perms, &offset, &consumed) < 4)
            continue;
        DumpMapping m;
        m.start = start;
        m.end = stop;
        m.offset = offset;
        m.readable = perms[0] == 'r';
        // An anonymous mapping has nothing after the inode; consumed then equals the line length
        // and the path becomes empty.
        if (consumed > 0 && size_t(consumed) <= line.size())
            m.path = line.substr(size_t(consumed));
        mappings.push_back(std::move(m));
    }
    return mappings;
}

bool dumpReadMemory(pid_t pid, uint64_t address, void* into, size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(uintptr_t(address)), size};
    // The call may copy only a part when the range runs into unmapped memory; that counts as
    // failure.
    return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == ssize_t(size);
}

std::vector<int32_t> dumpListThreads(pid_t pid)
{
    std::vector<int32_t> tids;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* dir = ::opendir(path);
    if (!dir)
        return tids;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        // The entries "." and ".." convert to 0 and drop out here.
        if (end && *end == '\0' && tid > 0 && tids.size() < DUMP_MAX_THREADS)
            tids.push_back(int32_t(tid));
    }
    ::closedir(dir);
    std::sort(tids.begin(), tids.end());
    return tids;
}

// Leaves the thread stopped when it returns true. PTRACE_SEIZE attaches without stopping, so
// PTRACE_INTERRUPT must follow, and the registers can be read only once waitpid has reported the
// stop.
bool dumpAttach(int32_t tid)
{
    if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
        return false;
    if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
        ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        return false;
    }
    int status = 0;
    for (;;) {
        // __WALL makes waitpid accept any thread of the process, including those created with
        // clone that send no SIGCHLD.
        const pid_t got = ::waitpid(tid, &status, __WALL);
        if (got == tid)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        return false;
    }
    // waitpid also reports a thread that exited instead of stopping; that gives false.
    return WIFSTOPPED(status);
}

// Shared by the ptrace and the signal frame paths. It touches only the fields below, so
// floating-point state already in the context survives.
void dumpFromUserRegs(const user_regs_struct& r, MdContextAmd64& c)
{
    c.contextFlags = CONTEXT_AMD64_FULL;
    c.rax = r.rax;
    c.rcx = r.rcx;
    c.rdx = r.rdx;
    c.rbx = r.rbx;
    c.rsp = r.rsp;
    c.rbp = r.rbp;
    c.rsi = r.rsi;
    c.rdi = r.rdi;
    c.r8 = r.r8;
    c.r9 = r.r9;
    c.r10 = r.r10;
    c.r11 = r.r11;
    c.r12 = r.r12;
    c.r13 = r.r13;
    c.r14 = r.r14;
    c.r15 = r.r15;
    c.rip = r.rip;
    c.eflags = uint32_t(r.eflags);
    c.cs = uint16_t(r.cs);
    c.ds = uint16_t(r.ds);
    c.es = uint16_t(r.es);
    c.fs = uint16_t(r.fs);
    c.gs = uint16_t(r.gs);
    c.ss = uint16_t(r.ss);
}

// The general registers are required. Without the floating-point ones the thread still counts as
// read and that part of the context stays zero.
bool dumpThreadRegisters(int32_t tid, MdContextAmd64& context)
{
    user_regs_struct regs{};
    iovec io{&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, tid, reinterpret_cast<void*>(uintptr_t(NT_PRSTATUS)), &io) != 0)
        return false;
    dumpFromUserRegs(regs, context);
    user_fpregs_struct fp{};
    iovec fpIo{&fp, sizeof fp};
    if (::ptrace(PTRACE_GETREGSET, tid, reinterpret_cast<void*>(uintptr_t(NT_PRFPREG)), &fpIo) == 0) {
        static_assert(sizeof fp == sizeof context.floatSave, "FXSAVE area");
        std::memcpy(context.floatSave, &fp, sizeof context.floatSave);
        context.mxCsr = fp.mxcsr;
    }
    return true;
}

// The registers at the moment of the crash, from the signal frame in the crashed process.
bool dumpSignalContext(pid_t pid, uint64_t address, MdContextAmd64& context)
{
    if (address == 0)
        return false;
    ucontext_t uc{};
    if (!dumpReadMemory(pid, address, &uc, sizeof uc))
        return false;
    const greg_t* g = uc.uc_mcontext.gregs;
    user_regs_struct r{};
    r.rax = uint64_t(g[REG_RAX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]);
    r.eflags = uint64_t(g[REG_EFL]);
    // One 64-bit slot packs 16-bit selectors, cs lowest, then gs, then fs: 0x33 gives cs 0x33 and
    // zero for the other two.
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    r.cs = segments & 0xFFFF;
    r.gs = (segments >> 16) & 0xFFFF;
    r.fs = (segments >> 32) & 0xFFFF;
    const uint16_t ss = context.ss; // kept from the thread's registers
    // r holds no ds, es or ss, so this call sets all three to zero; ss is put back right after.
    dumpFromUserRegs(r, context);
    context.ss = ss;
    // fpregs is an address in the crashed process and must not be dereferenced here, so it takes a
    // second remote read. If that fails, the values ptrace delivered stay.
    if (uc.uc_mcontext.fpregs) {
        uint8_t fp[512];
        if (dumpReadMemory(pid, uint64_t(reinterpret_cast<uintptr_t>(uc.uc_mcontext.fpregs)), fp, sizeof fp)) {
            std::memcpy(context.floatSave, fp, sizeof fp);
            // MXCSR sits at byte 24 of the FXSAVE area.
            std::memcpy(&context.mxCsr, fp + 24, sizeof context.mxCsr);
        }
    }
    return true;
}

// The used part of the thread's stack: from just below its stack pointer to the top of the mapping.
// After a stack overflow the stack pointer lies in the guard below the stack: the stack is then the
// first readable mapping above it.
void dumpFindStack(const std::vector<DumpMapping>& maps, DumpThread& thread)
{
    // Relies on the mappings being in ascending address order, as the kernel lists them. Take a
    // guard at 0x7000-0x8000 and a stack at 0x8000-0x10000. With sp 0x9000 the copy starts at
    // 0x8f80 and has 0x7080 bytes. With sp 0x7f80 the guard is skipped as unreadable, the stack
    // begins only 0x80 above, and all 0x8000 bytes are taken.
    for (const DumpMapping& m : maps) {
        if (m.end <= thread.sp)
            continue;
        if (m.start > thread.sp && (!m.readable || m.start - thread.sp > DUMP_OVERFLOW_GUARD_LIMIT))
            return;
        if (!m.readable)
            continue;
        // Within 128 bytes of the mapping's start the red zone would reach outside it, so the copy
        // then begins at the start itself.
        const bool inside = thread.sp >= m.start && thread.sp - DUMP_RED_ZONE >= m.start;
        thread.stackStart = inside ? thread.sp - DUMP_RED_ZONE : m.start;
        thread.stackSize = std::min(m.end - thread.stackStart, DUMP_STACK_LIMIT);
        return;
    }
}

// The GNU build id from the module's loaded program headers, which lets tools find its symbols.
std::vector<uint8_t> dumpBuildId(pid_t pid, uint64_t base)
{
    Elf64_Ehdr eh{};
    // The program headers are read as one array below, so their entry size must match our struct;
    // the count is capped because it comes from foreign memory.
    if (!dumpReadMemory(pid, base, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 ||
        eh.e_phnum > 256)
        return {};
    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    if (!dumpReadMemory(pid, base + eh.e_phoff, ph.data(), ph.size() * sizeof(Elf64_Phdr)))
        return {};
    uint64_t bias = base;
    for (const Elf64_Phdr& p : ph) {
        if (p.p_type == PT_LOAD) {
            // The bias turns a link-time address into a loaded one. A library linked at 0 and
            // loaded at base has bias base; a program linked and loaded at 0x400000 has bias 0.
            bias = base - (p.p_vaddr & ~uint64_t(0xFFF));
            break;
        }
    }
    for (const Elf64_Phdr& p : ph) {
        if (p.p_type != PT_NOTE || p.p_memsz == 0 || p.p_memsz > 65536)
            continue;
        std::vector<uint8_t> notes(size_t(p.p_memsz));
        if (!dumpReadMemory(pid, bias + p.p_vaddr, notes.data(), notes.size()))
            continue;
        size_t at = 0;
        while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
            Elf64_Nhdr nh;
            std::memcpy(&nh, notes.data() + at, sizeof nh);
            at += sizeof nh;
            // Name and description are each padded to 4 bytes: a length of 5 takes 8, a length of
            // 20 stays 20.
            const size_t nameSize = (size_t(nh.n_namesz) + 3) & ~size_t(3);
            const size_t descSize = (size_t(nh.n_descsz) + 3) & ~size_t(3);
            // Compared by subtraction from what is left, so that large lengths cannot wrap around
            // or lead past the end of the notes.
            if (nameSize > notes.size() - at || descSize > notes.size() - at - nameSize)
                break;
            // The four compared bytes include the terminating zero of "GNU".
            if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && std::memcmp(notes.data() + at, "GNU", 4) == 0)
                return std::vector<uint8_t>(notes.data() + at + nameSize, notes.data() + at + nameSize + nh.n_descsz);
            at += nameSize + descSize;
        }
    }
    return {};
}

// Folds the mappings of one file into one module. Names such as [stack] and anonymous mappings are
// skipped. A mapped data file counts as well if it starts at offset 0; lacking an ELF header it
// gets no build id.
std::vector<DumpModule> dumpModules(pid_t pid, const std::vector<DumpMapping>& maps)
{
    std::vector<DumpModule> modules;
    for (const DumpMapping& m : maps) {
        if (m.path.empty() || m.path[0] != '/' || m.path.size() > DUMP_MAX_MODULE_NAME)
            continue;
        // Anonymous mappings between two parts of a file were skipped above, so the parts still
        // join. A file first met at another offset than 0 starts no module, since its ELF header
        // would not be at that address.
        if (!modules.empty() && modules.back().path == m.path) {
            modules.back().end = m.end;
        } else if (m.offset == 0) {
            DumpModule module;
            module.start = m.start;
            module.end = m.end;
            module.path = m.path;
            modules.push_back(std::move(module));
        }
    }
    for (DumpModule& module : modules)
        module.buildId = dumpBuildId(pid, module.start);
    return modules;
}

// The dump file as it grows in memory. Callers keep offsets rather than pointers, because any
// append may move the bytes.
class DumpBuffer
{
public:
    void reserve(size_t size) { m_bytes.reserve(size); }
    // Room for size bytes at the end, for the caller to fill.
    uint8_t* grow(size_t size, uint32_t& at)
    {
        // The returned pointer holds only until the next append; the offset in at stays valid.
        at = uint32_t(m_bytes.size());
        m_bytes.resize(m_bytes.size() + size);
        return m_bytes.data() + at;
    }
    void shrink(uint32_t to) { m_bytes.resize(to); }
    uint32_t put(const void* data, size_t size)
    {
        const uint32_t at = uint32_t(m_bytes.size());
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return at;
    }
    // Pads with zeros to a multiple of 8: a size of 13 becomes 16, a size of 16 stays.
    void align()
    {
        while (m_bytes.size() % 8)
            m_bytes.push_back(0);
    }
    uint32_t size() const { return uint32_t(m_bytes.size()); }
    // Overwrites bytes already in the buffer, so the place must have been put there before.
    template <class T>
    void patch(uint32_t at, const T& value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // A MINIDUMP_STRING: byte length, then UTF-16 with a terminating zero.
    uint32_t putString(const std::string& utf8)
    {
        const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
        const uint32_t bytes = uint32_t(text.size()) * 2;
        const uint32_t at = put(&bytes, 4);
        // The length written above leaves out the terminating zero, the copy includes it: "/bin"
        // has length 8 and 10 bytes of text.
        put(text.utf16(), size_t(text.size() + 1) * 2);
        align();
        return at;
    }

private:
    std::vector<uint8_t> m_bytes;
};

MdSystemInfo dumpSystemInfo()
{
    MdSystemInfo info{};
    utsname names{};
    ::uname(&names);
    unsigned major = 0, minor = 0, build = 0;
    // A release of "6.1.0-13-amd64" gives 6, 1 and 0; parts that do not parse stay 0.
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
#if defined(__x86_64__)
    info.processorArchitecture = CPU_AMD64;
#else
    info.processorArchitecture = 0xFFFF;
#endif
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // The field has 8 bits, and sysconf answers -1 on failure, so the count is held between 1 and
    // 255.
    info.processorCount = uint8_t(cpus > 255 ? 255 : (cpus < 1 ? 1 : cpus));
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = build;
    info.platformId = PLATFORM_LINUX;
    return info;
}

bool dumpFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool readProcessMemory(int32_t pid, uint64_t address, void* into, size_t size)
{
    return dumpReadMemory(pid_t(pid), address, into, size);
}

// Works in a fixed order: stop the threads, read registers and maps, place the stacks, build the
// streams, detach, write the file. Early returns after the attach loop must call detachAll first.
bool writeProcessMinidump(const std::string& path, const CrashedThread& crash, std::string* error)
{
#if !defined(__x86_64__)
    (void)path;
    (void)crash;
    return dumpFail(error, "minidumps are written for x86-64 processes only");
#else
    const pid_t pid = pid_t(crash.pid);
    if (pid <= 0)
        return dumpFail(error, "no process");

    // Stop every thread; threads started meanwhile are caught by a second look.
    std::vector<DumpThread> threads;
    // A thread still running while the list is read can start another one. The loop ends once a
    // pass finds nothing new, after three passes at the latest.
    for (int pass = 0; pass < 3; ++pass) {
        bool added = false;
        for (int32_t tid : dumpListThreads(pid)) {
            if (std::any_of(threads.begin(), threads.end(), [&](const DumpThread& t) { return t.tid == tid; }))
                continue;
            DumpThread thread;
            thread.tid = tid;
            thread.attached = dumpAttach(tid);
            threads.push_back(std::move(thread));
            added = true;
        }
        if (!added)
            break;
    }
    auto detachAll = [&] {
        for (DumpThread& t : threads)
            if (t.attached)
                ::ptrace(PTRACE_DETACH, t.tid, nullptr, nullptr);
    };
    // This iterator points into threads, so the vector must not grow from here on.
    const auto crashing = std::find_if(threads.begin(), threads.end(),
                                       [&](const DumpThread& t) { return t.tid == crash.tid; });
    if (threads.empty() || crashing == threads.end()) {
        detachAll();
        return dumpFail(error, "the crashing thread is not a thread of the process");
    }

    char mapsPath[64];
    std::snprintf(mapsPath, sizeof mapsPath, "/proc/%d/maps", int(pid));
    const std::string mapsText = dumpReadText(mapsPath);
    const std::vector<DumpMapping> maps = dumpParseMaps(mapsText);

    for (DumpThread& t : threads) {
        if (t.attached)
            dumpThreadRegisters(t.tid, t.context);
    }
    // Runs after the ptrace registers were read, because it keeps their ss and, if need be, their
    // floating-point state. A context address of 0 leaves those registers as the result.
    const bool haveSignalContext =
        crash.contextAddress == 0 || dumpSignalContext(pid, crash.contextAddress, crashing->context);
    uint64_t stackBytes = 0;
    for (DumpThread& t : threads) {
        // Taken only now, so the crashing thread's stack is searched from the stack pointer of the
        // crash, not from that of its signal handler.
        t.sp = t.context.rsp;
        if (t.sp)
            dumpFindStack(maps, t);
        stackBytes += t.stackSize;
    }
    const std::vector<DumpModule> modules = dumpModules(pid, maps);
    if (!haveSignalContext) {
        detachAll();
        return dumpFail(error, "cannot read the crashing thread's signal context");
    }

    // Built while the threads are still stopped, so that the stacks are read straight into place.
    constexpr uint32_t streamCount = 7;
    DumpBuffer out;
    out.reserve(size_t(stackBytes) + mapsText.size() + threads.size() * 2048 + modules.size() * 1024 + 65536);
    MdHeader header{};
    // Header and directory go in as zeros to hold their place; their contents depend on offsets
    // known only at the end.
    out.put(&header, sizeof header);
    MdDirectory directory[streamCount] = {};
    const uint32_t directoryRva = out.put(directory, sizeof directory);

    MdSystemInfo systemInfo = dumpSystemInfo();
    const uint32_t systemInfoRva = out.put(&systemInfo, sizeof systemInfo);
    out.align();
    systemInfo.csdVersionRva = out.putString(std::string());
    // The string had to follow the record, so the record is written a second time with the
    // string's offset.
    out.patch(systemInfoRva, systemInfo);

    // Contexts and stacks, then the lists that point at them.
    std::vector<MdThread> records;
    std::vector<MdMemoryDescriptor> memory;
    uint32_t crashingContextRva = 0;
    for (DumpThread& t : threads) {
        MdThread record{};
        record.threadId = uint32_t(t.tid);
        const uint32_t contextRva = out.put(&t.context, sizeof t.context);
        out.align();
        record.context = {uint32_t(sizeof t.context), contextRva};
        if (t.stackSize) {
            uint32_t stackRva = 0;
            uint8_t* into = out.grow(size_t(t.stackSize), stackRva);
            if (dumpReadMemory(pid, t.stackStart, into, size_t(t.stackSize))) {
                out.align();
                record.stack = {t.stackStart, {uint32_t(t.stackSize), stackRva}};
                // The memory list gets the same descriptor as the thread, so the stack bytes are
                // stored once and referred to twice.
                memory.push_back(record.stack);
            } else {
                // An unreadable stack gives its room back; the thread stays in the list with an
                // empty stack.
                out.shrink(stackRva);
            }
        }
        if (t.tid == crash.tid)
            crashingContextRva = contextRva;
        records.push_back(record);
    }
    const uint32_t threadCount = uint32_t(records.size());
    const uint32_t threadListRva = out.put(&threadCount, 4);
    out.put(records.data(), records.size() * sizeof(MdThread));
    // Measured before the padding, so the stream size covers just the count and the records.
    const uint32_t threadListSize = out.size() - threadListRva;
    out.align();

    const uint32_t memoryCount = uint32_t(memory.size());
    const uint32_t memoryListRva = out.put(&memoryCount, 4);
    out.put(memory.data(), memory.size() * sizeof(MdMemoryDescriptor));
    const uint32_t memoryListSize = out.size() - memoryListRva;
    out.align();

    MdException exception{};
    exception.threadId = uint32_t(crash.tid);
    exception.code = uint32_t(crash.signal);
    exception.flags = uint32_t(crash.code);
    // For these signals the kernel supplies a fault address. Others, such as SIGABRT, have none,
    // so the instruction pointer is used.
    const bool faulting = crash.signal == SIGSEGV || crash.signal == SIGBUS || crash.signal == SIGILL ||
                          crash.signal == SIGFPE;
    exception.address = faulting ? crash.faultAddress : crashing->context.rip;
    exception.context = {uint32_t(sizeof(MdContextAmd64)), crashingContextRva};
    const uint32_t exceptionRva = out.put(&exception, sizeof exception);
    out.align();

    std::vector<MdModule> moduleRecords;
    for (const DumpModule& module : modules) {
        MdModule record{};
        record.base = module.start;
        // The size field has 32 bits; a larger span is cut to the maximum instead of wrapping to a
        // small number.
        record.size = uint32_t(std::min<uint64_t>(module.end - module.start, UINT32_MAX));
        record.nameRva = out.putString(module.path);
        if (!module.buildId.empty()) {
            // The record is a 4-byte signature followed directly by the id, so a 20-byte build id
            // makes 24 bytes.
            const uint32_t cvRva = out.put(&CV_ELF_BUILD_ID, 4);
            out.put(module.buildId.data(), module.buildId.size());
            record.cvRecord = {uint32_t(4 + module.buildId.size()), cvRva};
            out.align();
        }
        moduleRecords.push_back(record);
    }
    const uint32_t moduleCount = uint32_t(moduleRecords.size());
    const uint32_t moduleListRva = out.put(&moduleCount, 4);
    out.put(moduleRecords.data(), moduleRecords.size() * sizeof(MdModule));
    const uint32_t moduleListSize = out.size() - moduleListRva;
    out.align();

    const uint32_t mapsRva = out.put(mapsText.data(), mapsText.size());
    out.align();
    const MdMiscInfo misc{uint32_t(sizeof(MdMiscInfo)), MISC1_PROCESS_ID, uint32_t(pid), 0, 0, 0};
    const uint32_t miscRva = out.put(&misc, sizeof misc);
    // Nothing below reads the other process any more, so it can run on during the file writes.
    detachAll();

    const MdDirectory streams[streamCount] = {
        {STREAM_SYSTEM_INFO, {uint32_t(sizeof systemInfo), systemInfoRva}},
        {STREAM_EXCEPTION, {uint32_t(sizeof exception), exceptionRva}},
        {STREAM_THREAD_LIST, {threadListSize, threadListRva}},
        {STREAM_MEMORY_LIST, {memoryListSize, memoryListRva}},
        {STREAM_MODULE_LIST, {moduleListSize, moduleListRva}},
        {STREAM_LINUX_MAPS, {uint32_t(mapsText.size()), mapsRva}},
        {STREAM_MISC_INFO, {uint32_t(sizeof misc), miscRva}},
    };
    // Entry i goes to its slot in the directory reserved at the start, so the table above must
    // fill all streamCount slots.
    for (uint32_t i = 0; i < streamCount; ++i)
        out.patch(directoryRva + i * sizeof(MdDirectory), streams[i]);
    header = {MD_SIGNATURE, MD_VERSION, streamCount, directoryRva, 0, uint32_t(::time(nullptr)), 0};
    out.patch(0, header);

    // O_EXCL fails if the path exists, even as a link, so the unlink further down removes only a
    // file created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return dumpFail(error, "cannot create " + path + ": " + std::strerror(errno));
    const std::vector<uint8_t>& bytes = out.bytes();
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes ends the loop too, which would otherwise never finish; the short
        // count then marks the failure.
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed. An incomplete dump is then removed.
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return dumpFail(error, "cannot write " + path);
    }
    return true;
#endif
}

} // namespace Os
