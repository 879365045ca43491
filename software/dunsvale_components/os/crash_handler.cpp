/*
 * Catches fatal signals and turns them into a minidump, using buffers, a socket and a file
 * prepared before the crash. CrashHandler::install claims g_active, fills State and registers
 * handleCrash last. On a fatal signal handleCrash finds that State through g_active, asks the
 * monitor over serverFd through requestDump, and lets writeMinidump fill the already open dumpFd
 * when that fails. It then runs the callback and re-raises the signal with its default action.
 * prepareThread gives further threads an alternate stack, which t_altStack frees at thread exit.
 */
#include "os/crash_handler.h"

#include "os/crash_handover.h"
#include "os/minidump_format.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <vector>

namespace Os {

namespace {

// The order matters: State::previous holds the replaced actions under the same indexes.
constexpr int HANDLED_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t SIGNAL_COUNT = sizeof(HANDLED_SIGNALS) / sizeof(HANDLED_SIGNALS[0]);
constexpr size_t ALT_STACK_SIZE = 256 * 1024;
// Longer maps text is cut at this size, and mappings past the cut are then missing from the dump.
constexpr size_t MAPS_BUFFER_SIZE = 512 * 1024;
constexpr size_t MAX_MODULES = 1024;
// In bytes, without the terminating zero; longer paths are truncated.
constexpr size_t MAX_MODULE_NAME = 255;
constexpr uint64_t STACK_COPY_LIMIT = 64 * 1024;
// The x86-64 System V ABI lets a leaf function keep data in the 128 bytes below the stack pointer,
// so the copy starts that much lower.
constexpr uint64_t RED_ZONE = 128;
// The furthest a mapping may start above the stack pointer and still be taken for the overflowed
// stack.
constexpr uint64_t OVERFLOW_GUARD_LIMIT = 1024 * 1024;

using namespace Minidump;

// Fixes the space reserved at the front of the file as well as the size of the directory array in
// writeMinidump; a new stream needs both this count and an entry there.
constexpr uint32_t STREAM_COUNT = 7;

// One mapped file, spanning its first to its last mapping. nameRva is known only after the name
// has been written, which happens in a pass before the module records.
struct Module
{
    uint64_t start;
    uint64_t end;
    char name[MAX_MODULE_NAME + 1];
    uint32_t nameRva;
};

// Raw system calls: the library wrappers may be intercepted by instrumentation that is not
// safe inside a signal handler.
ssize_t rawPwrite(int fd, const void* data, size_t size, off_t offset)
{
    return ssize_t(::syscall(SYS_pwrite64, fd, data, size, offset));
}

ssize_t rawRead(int fd, void* data, size_t size)
{
    return ssize_t(::syscall(SYS_read, fd, data, size));
}

// Without SIGPIPE: a monitor that has gone away must not end us before the fallback dump.
ssize_t rawSend(int fd, const void* data, size_t size)
{
    return ssize_t(::syscall(SYS_sendto, fd, data, size, MSG_NOSIGNAL, nullptr, 0));
}

int32_t rawTid()
{
    return int32_t(::syscall(SYS_gettid));
}

// Reads lowercase hex digits and leaves p on the first other character, so that the caller can
// check the separator. "7f-" gives 7, then 7 * 16 + 15 = 127, with p on the '-'. False means that
// there was no digit at all.
bool parseHex(const char*& p, const char* end, uint64_t& value)
{
    value = 0;
    const char* start = p;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = (value << 4) | uint64_t(digit);
        ++p;
    }
    return p != start;
}

// path points into the maps buffer and is not zero-terminated; use it with pathLength.
struct MapsLine
{
    uint64_t start, end, offset;
    bool readable;
    const char* path;
    size_t pathLength;
};

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
bool parseMapsLine(const char* p, const char* end, MapsLine& line)
{
    if (!parseHex(p, end, line.start) || p >= end || *p++ != '-' || !parseHex(p, end, line.end))
        return false;
    // Ensures that the space and the four permission characters can be read before p[0] is looked
    // at.
    if (p + 5 >= end || *p++ != ' ')
        return false;
    line.readable = p[0] == 'r';
    p += 4;
    if (p >= end || *p++ != ' ' || !parseHex(p, end, line.offset))
        return false;
    // Their values are not needed, so each is skipped as a run of spaces followed by a run of
    // other characters.
    for (int field = 0; field < 2; ++field) { // device, inode
        while (p < end && *p == ' ')
            ++p;
        while (p < end && *p != ' ')
            ++p;
    }
    while (p < end && *p == ' ')
        ++p;
    // The rest of the line is the path, inner spaces included. An anonymous mapping has nothing
    // here and gets length 0.
    line.path = p;
    line.pathLength = size_t(end - p);
    return true;
}

// Memory set aside at install for the moment of a crash. Mapped, not filled: its pages
// are backed only when a crash writes them, so a start does not pay for zeroing them.
template <typename T>
class CrashReserve
{
    static_assert(std::is_trivially_copyable<T>::value, "a mapping starts as zero bytes");

public:
    CrashReserve() = default;
    CrashReserve(const CrashReserve&) = delete;
    CrashReserve& operator=(const CrashReserve&) = delete;
    ~CrashReserve()
    {
        if (m_data)
            ::munmap(m_data, m_size * sizeof(T));
    }

    // Takes a count of elements, not bytes. A second call keeps the first mapping. On failure
    // data() stays null and size() 0, which callers must check for before indexing.
    void reserve(size_t count)
    {
        if (m_data)
            return;
        void* mapping = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        m_data = static_cast<T*>(mapping);
        m_size = count;
    }
    T* data() const { return m_data; }
    size_t size() const { return m_size; }
    T& operator[](size_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
};

// The State that handleCrash works on, and also the lock that admits one installed handler per
// process.
std::atomic<CrashHandler::State*> g_active{nullptr};
// Goes from 0 to 1 at the first crash and is never reset, since the process ends after the report.
std::atomic<int> g_handling{0};

// A thread's own alternate stack, with a guard page below it so that a handler overrunning it
// faults instead of writing over whatever is mapped there.
struct ThreadAltStack
{
    void* mapping = nullptr;
    size_t mappingSize = 0;
    size_t guardSize = 0;
    stack_t previous{};

    // Runs as the thread ends. The kernel must be pointed away from this stack before it is
    // unmapped, but only if it is still the registered one; a stack that other code has set since
    // then is left alone.
    ~ThreadAltStack()
    {
        if (!mapping)
            return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mapping) + guardSize) {
            if (previous.ss_flags & SS_DISABLE) {
                stack_t disable{};
                disable.ss_flags = SS_DISABLE;
                ::sigaltstack(&disable, nullptr);
            } else {
                ::sigaltstack(&previous, nullptr);
            }
        }
        ::munmap(mapping, mappingSize);
    }
};

thread_local ThreadAltStack t_altStack;

} // namespace

// Everything the signal handler needs, owned by the CrashHandler. It has to outlive the registered
// signal actions, because handleCrash reaches it through a bare pointer.
struct CrashHandler::State
{
    std::string dumpFolder;
    std::string handoverPath;
    std::string dumpPath;
    DumpCallback callback = nullptr;
    void* callbackContext = nullptr;

    bool installed = false;
    // Opened at install, so that a crash needs no file creation; -1 when there is no fallback
    // file.
    int dumpFd = -1;
    // Set only after the monitor has answered the registration; -1 sends a crash straight to the
    // fallback.
    int serverFd = -1;
    // Serves the installing thread only; other threads get theirs from prepareThread.
    CrashReserve<uint8_t> altStack;
    stack_t previousStack{};
    struct sigaction previous[SIGNAL_COUNT] = {};

    // Prepared at install, used after a crash without allocating.
    CrashReserve<char> maps;
    CrashReserve<Module> modules;
    MdSystemInfo systemInfo{};
    // Kept here rather than on requestDump's stack because handleCrash passes reply.path to the
    // callback after that call has returned.
    CrashHandover::Message reply{};

    bool connectToMonitor();
    bool requestDump(int signal, const siginfo_t* info, const void* context);
    bool writeMinidump(int signal, const siginfo_t* info, const void* context);
};

namespace {

// Runs on the crashing thread. The first thread to arrive does the reporting; the monitor is asked
// first because its success makes the prepared file superfluous.
void handleCrash(int signal, siginfo_t* info, void* context)
{
    if (g_handling.exchange(1) != 0) {
        // Another thread is already reporting; it ends the process.
        for (;;) {
            // Returning would run the faulting instruction again, so the thread sleeps until the
            // process is gone.
            timespec pause{1, 0};
            ::syscall(SYS_nanosleep, &pause, nullptr);
        }
    }
    if (CrashHandler::State* state = g_active.load()) {
        bool written = state->serverFd >= 0 && state->requestDump(signal, info, context);
        const char* path = written ? state->reply.path : state->dumpPath.c_str();
        if (written && state->dumpFd >= 0)
            ::unlink(state->dumpPath.c_str()); // the monitor's dump replaces the prepared file
        else
            written = state->writeMinidump(signal, info, context);
        if (state->callback)
            state->callback(path, written, state->callbackContext);
    }
    // Die of the original signal once the handler returns.
    struct sigaction fallback{};
    // The signal stays blocked while its own handler runs, as SA_NODEFER is not set. The tgkill
    // below is therefore pending until the return, and then the default action ends the process
    // with the right signal status. Sending it explicitly also covers signals raised by kill or
    // abort, which no faulting instruction would repeat.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), rawTid(), signal);
}

} // namespace

// Registers with the monitor during install, where ordinary library calls are still allowed. Any
// failed step closes the socket and leaves serverFd at -1.
bool CrashHandler::State::connectToMonitor()
{
    sockaddr_un address{};
    // A path of exactly the field's size is refused too, because the terminating zero is copied
    // along with it.
    if (handoverPath.empty() || handoverPath.size() >= sizeof address.sun_path)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, handoverPath.c_str(), handoverPath.size() + 1);
    CrashHandover::Message hello;
    hello.type = CrashHandover::REGISTER;
    hello.pid = int32_t(::getpid());
    hello.tid = rawTid();
    CrashHandover::Message answer;
    pollfd p{fd, POLLIN, 0};
    // The steps depend on their order, and && stops at the first that fails. The poll bounds the
    // wait for an answer, so a silent monitor delays the start by about REGISTER_TIMEOUT_MS at
    // most.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::send(fd, &hello, sizeof hello, MSG_NOSIGNAL) == ssize_t(sizeof hello) &&
                    ::poll(&p, 1, CrashHandover::REGISTER_TIMEOUT_MS) == 1 &&
                    ::recv(fd, &answer, sizeof answer, MSG_WAITALL) == ssize_t(sizeof answer) &&
                    answer.magic == CrashHandover::MAGIC && answer.type == CrashHandover::REGISTERED;
    if (!ok) {
        ::close(fd);
        return false;
    }
    serverFd = fd;
    return true;
}

// Sends the address of the signal context, not its contents, so this thread must stay inside the
// handler until the reply has come. False makes handleCrash fall back to writeMinidump.
bool CrashHandler::State::requestDump(int signal, const siginfo_t* info, const void* context)
{
    CrashHandover::Message request;
    request.type = CrashHandover::DUMP_REQUEST;
    request.pid = int32_t(::getpid());
    request.tid = rawTid();
    request.signal = signal;
    request.code = info ? info->si_code : 0;
    request.faultAddress = info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
    request.contextAddress = uint64_t(reinterpret_cast<uintptr_t>(context));
    if (rawSend(serverFd, &request, sizeof request) != ssize_t(sizeof request))
        return false;
    size_t received = 0;
    auto* bytes = reinterpret_cast<char*>(&reply);
    // A stream socket may deliver the record in pieces. The timeout applies to each wait, not to
    // the sum, and a timeout, an error or a closed connection ends the attempt.
    while (received < sizeof reply) {
        pollfd p{serverFd, POLLIN, 0};
        if (::syscall(SYS_poll, &p, 1, CrashHandover::DUMP_TIMEOUT_MS) != 1)
            return false;
        const ssize_t n = rawRead(serverFd, bytes + received, sizeof reply - received);
        if (n <= 0)
            return false;
        received += size_t(n);
    }
    // Terminates the received path whatever the monitor sent, since it is used as a C string from
    // here on.
    reply.path[sizeof reply.path - 1] = '\0';
    return reply.magic == CrashHandover::MAGIC && reply.type == CrashHandover::DUMP_DONE && reply.status == 1 &&
           reply.path[0] != '\0';
}

// Writes the streams one after another behind a gap left for the header and directory, remembers
// where each landed, and fills the gap at the end. It uses only reserved buffers and the stack,
// because the heap may be damaged or locked at this point.
bool CrashHandler::State::writeMinidump(int signal, const siginfo_t* info, const void* context)
{
    if (dumpFd < 0)
        return false;
    const int fd = dumpFd;
    uint32_t offset = sizeof(MdHeader) + STREAM_COUNT * sizeof(MdDirectory);
    bool ok = true;
    // Appends a block and returns its file position, the "rva" that other records refer to. The
    // offset advances even after a failed write, so later positions stay consistent while ok
    // records the failure.
    auto put = [&](const void* data, size_t size) -> uint32_t {
        const uint32_t at = offset;
        if (size && rawPwrite(fd, data, size, off_t(at)) != ssize_t(size))
            ok = false;
        offset += uint32_t(size);
        return at;
    };
    // Pads to a multiple of 8: at offset 190 the remainder is 6, so two zero bytes bring it to
    // 192.
    auto align = [&] {
        static const uint8_t zeros[8] = {};
        if (offset % 8)
            put(zeros, 8 - offset % 8);
    };

    // Maps of the process: the module list and the stack's extent come from it.
    size_t mapsSize = 0;
    // A read from /proc may return only part of the text, so reading goes on until it yields
    // nothing or the buffer is full.
    const int mapsFd = int(::syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (mapsFd >= 0) {
        ssize_t n;
        while (mapsSize < maps.size() && (n = rawRead(mapsFd, maps.data() + mapsSize, maps.size() - mapsSize)) > 0)
            mapsSize += size_t(n);
        ::close(mapsFd);
    }

    // Stays 0 without a context or on other architectures; the stack search is then skipped and
    // the dump carries an empty stack.
    uint64_t sp = 0;
    uint64_t pc = 0;
    MdContextAmd64 ctx{};
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc) {
        const greg_t* g = uc->uc_mcontext.gregs;
        ctx.contextFlags = CONTEXT_AMD64_FULL;
        ctx.rax = uint64_t(g[REG_RAX]);
        ctx.rcx = uint64_t(g[REG_RCX]);
        ctx.rdx = uint64_t(g[REG_RDX]);
        ctx.rbx = uint64_t(g[REG_RBX]);
        ctx.rsp = uint64_t(g[REG_RSP]);
        ctx.rbp = uint64_t(g[REG_RBP]);
        ctx.rsi = uint64_t(g[REG_RSI]);
        ctx.rdi = uint64_t(g[REG_RDI]);
        ctx.r8 = uint64_t(g[REG_R8]);
        ctx.r9 = uint64_t(g[REG_R9]);
        ctx.r10 = uint64_t(g[REG_R10]);
        ctx.r11 = uint64_t(g[REG_R11]);
        ctx.r12 = uint64_t(g[REG_R12]);
        ctx.r13 = uint64_t(g[REG_R13]);
        ctx.r14 = uint64_t(g[REG_R14]);
        ctx.r15 = uint64_t(g[REG_R15]);
        ctx.rip = uint64_t(g[REG_RIP]);
        ctx.eflags = uint32_t(g[REG_EFL]);
        // Linux packs the selectors into one register slot, 16 bits each from the bottom: cs, gs,
        // fs. 0x002B000000000033 gives cs 0x33 and zero for gs and fs.
        const uint64_t segments = uint64_t(g[REG_CSGSFS]);
        ctx.cs = uint16_t(segments & 0xFFFF);
        ctx.gs = uint16_t((segments >> 16) & 0xFFFF);
        ctx.fs = uint16_t((segments >> 32) & 0xFFFF);
        // The pointer is null when the kernel saved no floating-point state.
        if (uc->uc_mcontext.fpregs) {
            std::memcpy(ctx.floatSave, uc->uc_mcontext.fpregs, sizeof ctx.floatSave);
            ctx.mxCsr = uc->uc_mcontext.fpregs->mxcsr;
        }
        sp = ctx.rsp;
        pc = ctx.rip;
    }
#endif

    // System information, with an empty service-pack text.
    const uint32_t systemInfoRva = put(&systemInfo, sizeof systemInfo);
    // An empty string in minidump form: a 4-byte length of 0 and a 2-byte terminator.
    const uint32_t csdRva = put("\0\0\0\0\0\0", 6);
    align();
    const uint32_t contextRva = put(&ctx, sizeof ctx);

    // The crashing thread's stack, from below the red zone up to the top of its mapping.
    uint64_t stackStart = 0;
    uint32_t stackSize = 0;
    uint32_t stackRva = offset;
    for (const char* line = maps.data(); sp && line < maps.data() + mapsSize;) {
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size_t(maps.data() + mapsSize - line)));
        if (!end)
            end = maps.data() + mapsSize;
        MapsLine m{};
        // After a stack overflow the stack pointer lies in the guard below the stack: the stack
        // is then the first readable mapping above it.
        const bool parsed = parseMapsLine(line, end, m);
        // The lines ascend by address, so once a mapping above the stack pointer is unreadable or
        // too far away, no later one can be the stack.
        if (parsed && m.start > sp && (!m.readable || m.start - sp > OVERFLOW_GUARD_LIMIT))
            break;
        if (parsed && m.readable && sp < m.end && (sp >= m.start || m.start - sp <= OVERFLOW_GUARD_LIMIT)) {
            // With a mapping from 0x7000, a stack pointer of 0x7100 gives a start of 0x7080. For
            // 0x7010 the red zone would reach down to 0x6F90, outside the mapping, so the copy
            // starts at 0x7000.
            stackStart = sp >= m.start && sp - RED_ZONE >= m.start ? sp - RED_ZONE : m.start;
            const uint64_t size = m.end - stackStart < STACK_COPY_LIMIT ? m.end - stackStart : STACK_COPY_LIMIT;
            // The kernel reads the stack memory itself, so an unreadable page gives a short count
            // or an error instead of a second fault. Whatever was written is kept, and stackSize
            // records it.
            const ssize_t n = rawPwrite(fd, reinterpret_cast<const void*>(uintptr_t(stackStart)), size_t(size), off_t(offset));
            stackSize = n > 0 ? uint32_t(n) : 0;
            offset += stackSize;
            break;
        }
        line = end + 1;
    }
    align();

    MdThread thread{};
    thread.threadId = uint32_t(rawTid());
    thread.stack = {stackStart, {stackSize, stackRva}};
    thread.context = {uint32_t(sizeof ctx), contextRva};
    const uint32_t one = 1;
    const uint32_t threadListRva = put(&one, 4);
    put(&thread, sizeof thread);

    const uint32_t none = 0;
    // The memory list describes the same file bytes as the thread's stack, so the stack is stored
    // once. With no stack copied the list is just a count of 0.
    const uint32_t memoryListRva = put(stackSize ? &one : &none, 4);
    if (stackSize)
        put(&thread.stack, sizeof thread.stack);
    align();

    MdException exception{};
    exception.threadId = thread.threadId;
    exception.code = uint32_t(signal);
    exception.flags = info ? uint32_t(info->si_code) : 0;
    const bool faulting = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    // si_addr is meaningful only for signals raised by a fault. For SIGABRT the program counter
    // stands in.
    exception.address = faulting && info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : pc;
    exception.context = thread.context;
    const uint32_t exceptionRva = put(&exception, sizeof exception);

    const uint32_t mapsRva = put(maps.data(), mapsSize);
    align();

    // Modules: file mappings grouped by path, starting at a mapping of file offset 0.
    size_t moduleCount = 0;
    for (const char* line = maps.data(); line < maps.data() + mapsSize;) {
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size_t(maps.data() + mapsSize - line)));
        if (!end)
            end = maps.data() + mapsSize;
        MapsLine m{};
        if (parseMapsLine(line, end, m) && m.pathLength > 0 && m.path[0] == '/') {
            Module* last = moduleCount ? &modules[moduleCount - 1] : nullptr;
            const size_t length = m.pathLength < MAX_MODULE_NAME ? m.pathLength : MAX_MODULE_NAME;
            // Compares with the truncated length, so a path cut to MAX_MODULE_NAME still matches
            // its own later mappings.
            const bool samePath = last && std::strlen(last->name) == length && std::memcmp(last->name, m.path, length) == 0;
            if (samePath) {
                // Mappings 0x1000-0x2000 and 0x2000-0x5000 of one file become a single module of
                // size 0x4000.
                last->end = m.end;
            } else if (m.offset == 0 && moduleCount < modules.size()) {
                Module& mod = modules[moduleCount++];
                mod.start = m.start;
                mod.end = m.end;
                std::memcpy(mod.name, m.path, length);
                mod.name[length] = '\0';
            }
        }
        line = end + 1;
    }
    // The names go out before the list because each record needs its name's position and the
    // records must follow the count without a gap.
    for (size_t i = 0; i < moduleCount; ++i) {
        Module& mod = modules[i];
        const uint32_t length = uint32_t(std::strlen(mod.name));
        uint16_t wide[MAX_MODULE_NAME + 1];
        // Widens each byte to one 16-bit unit, terminator included. For "/a" the stored length is
        // 4 bytes, while 6 bytes are written after it.
        for (uint32_t c = 0; c <= length; ++c)
            wide[c] = uint8_t(mod.name[c]);
        const uint32_t bytes = length * 2;
        mod.nameRva = put(&bytes, 4);
        put(wide, (length + 1) * 2);
        align();
    }
    const uint32_t count = uint32_t(moduleCount);
    const uint32_t moduleListRva = put(&count, 4);
    for (size_t i = 0; i < moduleCount; ++i) {
        MdModule record{};
        record.base = modules[i].start;
        record.size = uint32_t(modules[i].end - modules[i].start);
        record.nameRva = modules[i].nameRva;
        put(&record, sizeof record);
    }
    // Measured before the alignment, so that the padding does not count as part of the stream.
    const uint32_t moduleListSize = offset - moduleListRva;
    align();
    const MdMiscInfo misc{uint32_t(sizeof(MdMiscInfo)), MISC1_PROCESS_ID, uint32_t(::getpid()), 0, 0, 0};
    const uint32_t miscRva = put(&misc, sizeof misc);

    // The service-pack text was written after this record, so the record is written again in place
    // with the text's position.
    MdSystemInfo info2 = systemInfo;
    info2.csdVersionRva = csdRva;
    rawPwrite(fd, &info2, sizeof info2, off_t(systemInfoRva));

    const MdDirectory directory[STREAM_COUNT] = {
        {STREAM_SYSTEM_INFO, {uint32_t(sizeof systemInfo), systemInfoRva}},
        {STREAM_EXCEPTION, {uint32_t(sizeof exception), exceptionRva}},
        {STREAM_THREAD_LIST, {uint32_t(4 + sizeof thread), threadListRva}},
        {STREAM_MEMORY_LIST, {stackSize ? uint32_t(4 + sizeof thread.stack) : 4u, memoryListRva}},
        {STREAM_MODULE_LIST, {moduleListSize, moduleListRva}},
        {STREAM_LINUX_MAPS, {uint32_t(mapsSize), mapsRva}},
        {STREAM_MISC_INFO, {uint32_t(sizeof misc), miscRva}},
    };
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Written after the streams: until then the front of the file reads as zeros, so a dump cut
    // off earlier is not mistaken for a complete one.
    const MdHeader header{MD_SIGNATURE, MD_VERSION, STREAM_COUNT, sizeof(MdHeader), 0, uint32_t(now.tv_sec), 0};
    if (rawPwrite(fd, &header, sizeof header, 0) != ssize_t(sizeof header))
        ok = false;
    if (rawPwrite(fd, directory, sizeof directory, sizeof header) != ssize_t(sizeof directory))
        ok = false;
    ::fsync(fd);
    return ok;
}

CrashHandler::CrashHandler(const std::string& dumpFolder, const std::string& handoverPath, DumpCallback callback,
                           void* callbackContext)
    : m_state(std::make_unique<State>())
{
    m_state->dumpFolder = dumpFolder;
    m_state->handoverPath = handoverPath;
    m_state->callback = callback;
    m_state->callbackContext = callbackContext;
}

// Takes the signal actions back first, so that a later signal no longer reaches the State about to
// be freed.
CrashHandler::~CrashHandler()
{
    State& s = *m_state;
    if (s.installed) {
        for (size_t i = 0; i < SIGNAL_COUNT; ++i)
            ::sigaction(HANDLED_SIGNALS[i], &s.previous[i], nullptr);
        stack_t current{};
        // sigaltstack is per thread, so this comparison can hold only on the thread that called
        // install.
        if (s.altStack.data() && ::sigaltstack(nullptr, &current) == 0 && current.ss_sp == s.altStack.data()) {
            if (s.previousStack.ss_flags & SS_DISABLE) {
                stack_t disable{};
                disable.ss_flags = SS_DISABLE;
                ::sigaltstack(&disable, nullptr);
            } else {
                ::sigaltstack(&s.previousStack, nullptr);
            }
        }
        State* expected = &s;
        g_active.compare_exchange_strong(expected, nullptr);
    }
    if (s.serverFd >= 0)
        ::close(s.serverFd);
    if (s.dumpFd >= 0) {
        // Nothing crashed: the prepared dump file stays empty and goes.
        struct stat st{};
        // A file that received a dump has a size and is kept.
        if (::fstat(s.dumpFd, &st) == 0 && st.st_size == 0)
            ::unlink(s.dumpPath.c_str());
        ::close(s.dumpFd);
    }
}

// Prepares everything the handler uses before the signals are redirected to it. A missing monitor,
// dump file or alternate stack does not make it fail: the matching field stays at -1 or null and
// that path is skipped during a crash. Calling it again on an installed handler does nothing.
bool CrashHandler::install()
{
    State& s = *m_state;
    if (s.installed)
        return true;
    State* expected = nullptr;
    if (!g_active.compare_exchange_strong(expected, &s))
        return false; // one handler per process

    s.maps.reserve(MAPS_BUFFER_SIZE);
    s.modules.reserve(MAX_MODULES);
    utsname names{};
    ::uname(&names);
    unsigned major = 0, minor = 0, build = 0;
    // A release such as "5.15.0-91-generic" gives 5, 15 and 0; parts that do not parse stay 0.
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
#if defined(__x86_64__)
    s.systemInfo.processorArchitecture = 9;
#else
    s.systemInfo.processorArchitecture = 0xFFFF;
#endif
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // The field holds 8 bits, so 300 processors are recorded as 255, and sysconf's -1 on error
    // becomes 1.
    s.systemInfo.processorCount = uint8_t(cpus > 255 ? 255 : (cpus < 1 ? 1 : cpus));
    s.systemInfo.majorVersion = major;
    s.systemInfo.minorVersion = minor;
    s.systemInfo.buildNumber = build;
    s.systemInfo.platformId = PLATFORM_LINUX;

    if (!s.dumpFolder.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "/%d-%lld.dmp", int(::getpid()), static_cast<long long>(::time(nullptr)));
        s.dumpPath = s.dumpFolder + name;
        // O_EXCL refuses an existing file, and with it any link already placed under that name.
        s.dumpFd = ::open(s.dumpPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }

    s.connectToMonitor();

    s.altStack.reserve(ALT_STACK_SIZE);
    if (s.altStack.data()) {
        stack_t stack{};
        stack.ss_sp = s.altStack.data();
        stack.ss_size = s.altStack.size();
        ::sigaltstack(&stack, &s.previousStack);
    }

    struct sigaction action{};
    action.sa_sigaction = handleCrash;
    // SA_ONSTACK takes effect only on threads that have an alternate stack; the others run the
    // handler on their normal stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(HANDLED_SIGNALS[i], &action, &s.previous[i]);
    s.installed = true;
    return true;
}

void CrashHandler::prepareThread()
{
    if (!g_active.load() || t_altStack.mapping)
        return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0)
        return;
    // A smaller stack set up by other code is replaced, and remembered in previous for the
    // thread's end.
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= ALT_STACK_SIZE)
        return; // this thread's own, or the installer's
    const long page = ::sysconf(_SC_PAGESIZE);
    const size_t guard = page > 0 ? size_t(page) : 4096;
    void* mapping = ::mmap(nullptr, guard + ALT_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                           -1, 0);
    if (mapping == MAP_FAILED)
        return;
    ::mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    // Stacks grow downwards, so the guard sits at the low end. With 4096-byte pages the mapping
    // has 266240 bytes and the usable stack begins 4096 bytes in.
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = ALT_STACK_SIZE;
    stack_t previous{};
    if (::sigaltstack(&stack, &previous) != 0) {
        ::munmap(mapping, guard + ALT_STACK_SIZE);
        return;
    }
    // Recorded only once the kernel has accepted the stack; a non-null mapping is what makes the
    // destructor act.
    ThreadAltStack& own = t_altStack;
    own.mapping = mapping;
    own.mappingSize = guard + ALT_STACK_SIZE;
    own.guardSize = guard;
    own.previous = previous;
}

bool CrashHandler::isInstalled() const
{
    return m_state->installed;
}

// Reflects the answer given during install; a monitor that ends later does not change it.
bool CrashHandler::isRegistered() const
{
    return m_state->serverFd >= 0;
}

// Empty before install and when no dump folder was given. The reference lives as long as the
// handler.
const std::string& CrashHandler::fallbackDumpPath() const
{
    return m_state->dumpPath;
}

} // namespace Os
