/*
 * Tests the crash handler, the private crash folder and the named semaphore on Linux. Crashes
 * happen in forked children, because the process must really die of its signal; the handler's
 * callback sends the result through a pipe, and the parent collects it together with the exit
 * status. For the handover tests the parent also plays the monitor at the other end of a UNIX
 * socket. The minidumps are then checked field by field with at(), findStream() and
 * minidumpString(), at the byte offsets of the x86-64 format.
 */
#include "os/crash_handler.h"
#include "os/crash_handover.h"
#include "os/named_semaphore.h"
#include "os/native_thread.h"
#include "os/process.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <string>

namespace {

// Write end of the report pipe. Only a forked child sets it, before it installs the handler, so
// the parent's copy stays -1.
int g_reportFd = -1;

// Runs inside the signal handler: async-signal-safe calls only.
bool reportDump(const char* path, bool succeeded, void*)
{
    // Builds the line "1 /path\n", or "0 ..." on failure, on the stack, as allocating memory is
    // not allowed in a signal handler. The loop keeps one byte free for the line end, so a path is
    // cut after 509 characters.
    char line[512];
    size_t n = 0;
    line[n++] = succeeded ? '1' : '0';
    line[n++] = ' ';
    for (size_t i = 0; path[i] && n < sizeof line - 1; ++i)
        line[n++] = path[i];
    line[n++] = '\n';
    (void)!write(g_reportFd, line, n);
    return succeeded;
}

// Reads until the end of the pipe, which comes only when every write end is closed. The parent
// must close its own copy first, or this never returns.
std::string readAll(int fd)
{
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    return out;
}

// Copies with memcpy because fields of a dump need not be aligned. An offset past the end yields
// zero, so a truncated dump fails an expectation instead of crashing the test.
template <typename T>
T at(const QByteArray& bytes, uint32_t offset)
{
    T value{};
    if (offset + sizeof(T) <= uint32_t(bytes.size()))
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

// Size and file offset of one stream in a dump; both are 0 when the stream is absent.
struct Stream
{
    uint32_t size = 0;
    uint32_t rva = 0;
};

Stream findStream(const QByteArray& dump, uint32_t type)
{
    const uint32_t count = at<uint32_t>(dump, 8);
    const uint32_t directory = at<uint32_t>(dump, 12);
    for (uint32_t i = 0; i < count; ++i) {
        // Directory entries take 12 bytes: type, size, offset. With the directory at 32, entry 2
        // starts at 56, its size is at 60 and its offset at 64.
        const uint32_t entry = directory + i * 12;
        if (at<uint32_t>(dump, entry) == type)
            return {at<uint32_t>(dump, entry + 4), at<uint32_t>(dump, entry + 8)};
    }
    return {};
}

QString minidumpString(const QByteArray& dump, uint32_t rva)
{
    // The length in front counts bytes, not characters: 10 means five UTF-16 units. A string that
    // would run past the end of the dump comes back empty.
    const uint32_t bytes = at<uint32_t>(dump, rva);
    if (rva + 4 + bytes > uint32_t(dump.size()))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(dump.constData() + rva + 4), int(bytes / 2));
}

// What the parent does as the monitor. None opens no socket; Writes and Fails answer the dump
// request with status 1 or 0; HangsUp closes the connection on receiving the request;
// GoneBeforeTheCrash accepts the registration and leaves before the child faults.
enum class Monitor { None, Writes, Fails, HangsUp, GoneBeforeTheCrash };

struct Outcome
{
    pid_t pid = 0;
    // The signal that ended the child, or its negated exit code: SIGSEGV gives 11, _exit(3) gives
    // -3.
    int signal = 0;
    std::string report;
    uintptr_t faultAddress = 0;
    Os::CrashHandover::Message registered{};
    Os::CrashHandover::Message request{};
    // Stack pointer read from the child's saved registers; stays 0 if no request came or the read
    // failed.
    uint64_t stackPointerSeen = 0;
};

// Forks a child that installs the handler and faults on a page it cannot write; the parent plays
// the crash monitor on a UNIX socket as asked.
Outcome crashChild(const QString& folder, Monitor monitor, bool abortInstead = false)
{
    Outcome outcome;
    const std::string socketPath = (folder + "/handover").toStdString();
    int listener = -1;
    if (monitor != Monitor::None) {
        // The socket listens before the fork, so the child can connect at once, even before the
        // parent reaches accept().
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
    }
    // Mapped before the fork, so the address is the same in both processes. The 8 bytes added let
    // the test tell the exact fault address from the mere start of the page.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    outcome.faultAddress = reinterpret_cast<uintptr_t>(page) + 8;
    int pipes[2];
    EXPECT_EQ(pipe(pipes), 0);
    int goAhead[2]; // the monitor has gone: crash now
    EXPECT_EQ(pipe(goAhead), 0);
    const pid_t child = fork();
    outcome.pid = child;
    if (child == 0) {
        close(pipes[0]);
        close(goAhead[1]);
        g_reportFd = pipes[1];
        Os::CrashHandler handler(folder.toStdString(), socketPath, reportDump, nullptr);
        // The exit codes tell where a child went wrong: 3 when the handler could not be installed,
        // 5 when the go-ahead or the registration was missing, 4 when it survived the fault.
        if (!handler.install())
            _exit(3);
        if (monitor == Monitor::GoneBeforeTheCrash) {
            char c;
            // Waits until the monitor has closed its sockets. The handler must still count itself
            // as registered, so that it is the crash itself that meets the dead connection.
            if (read(goAhead[0], &c, 1) != 1 || !handler.isRegistered())
                _exit(5);
        }
        if (abortInstead)
            std::abort();
        *reinterpret_cast<volatile int*>(outcome.faultAddress) = 1;
        _exit(4);
    }
    // With this copy open, readAll() below would wait forever, even after the child's death.
    close(pipes[1]);
    close(goAhead[0]);

    if (monitor != Monitor::None) {
        pollfd p{listener, POLLIN, 0};
        // The time limit keeps a child that never connects from hanging the test.
        if (poll(&p, 1, 10000) == 1) {
            const int connection = accept(listener, nullptr, nullptr);
            recv(connection, &outcome.registered, sizeof outcome.registered, MSG_WAITALL);
            Os::CrashHandover::Message answer;
            answer.type = Os::CrashHandover::REGISTERED;
            send(connection, &answer, sizeof answer, MSG_NOSIGNAL);
            // Both sockets close before the go-ahead byte is sent, so the child cannot crash while
            // the monitor is still there. The listener value -1 then skips the request and the
            // closing steps below.
            if (monitor == Monitor::GoneBeforeTheCrash) {
                close(connection);
                close(listener);
                write(goAhead[1], "g", 1);
                listener = -1;
            }
            pollfd c{connection, POLLIN, 0};
            if (listener >= 0 && poll(&c, 1, 10000) == 1 &&
                recv(connection, &outcome.request, sizeof outcome.request, MSG_WAITALL) == ssize_t(sizeof outcome.request)) {
                // Read the crashed thread's registers out of the child, as the monitor does.
                ucontext_t context{};
                iovec local{&context, sizeof context};
                iovec remote{reinterpret_cast<void*>(uintptr_t(outcome.request.contextAddress)), sizeof context};
                // Has to come before any answer: the child is waiting in its handler now, but once
                // answered it may end, and its memory with it.
                if (process_vm_readv(child, &local, 1, &remote, 1, 0) == ssize_t(sizeof context))
                    outcome.stackPointerSeen = uint64_t(context.uc_mcontext.gregs[REG_RSP]);
                if (monitor == Monitor::HangsUp) {
                    close(connection);
                } else {
                    // Only the answer names monitor.dmp; no such file is written. The tests look
                    // at the reported path, not at a dump from the monitor.
                    Os::CrashHandover::Message done;
                    done.type = Os::CrashHandover::DUMP_DONE;
                    done.status = monitor == Monitor::Writes ? 1 : 0;
                    std::snprintf(done.path, sizeof done.path, "%s/monitor.dmp", folder.toUtf8().constData());
                    send(connection, &done, sizeof done, MSG_NOSIGNAL);
                }
            }
            if (monitor != Monitor::HangsUp && listener >= 0)
                close(connection);
        }
        if (listener >= 0)
            close(listener);
    }

    close(goAhead[1]);
    // The report is read before waitpid(), and its end also marks the point where the child has
    // closed the pipe, normally by dying.
    outcome.report = readAll(pipes[0]);
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    munmap(page, 4096);
    return outcome;
}

// Covers the four ways in which the monitor gives no dump. Each time the process must write a
// complete one itself and still die of the original signal.
TEST(CrashHandler, WritesItsOwnMinidumpWhenNoMonitorAnswers)
{
    for (Monitor monitor : {Monitor::None, Monitor::Fails, Monitor::HangsUp, Monitor::GoneBeforeTheCrash}) {
        SCOPED_TRACE(int(monitor));
        QTemporaryDir dir;
        const Outcome outcome = crashChild(dir.path(), monitor);
        EXPECT_EQ(outcome.signal, SIGSEGV); // the process still dies of its signal
        ASSERT_EQ(outcome.report.substr(0, 2), "1 ");
        // Cuts off the two leading characters and the line end: "1 /a.dmp\n" has 9 characters, and
        // the 6 from position 2 are the path.
        const QString path = QString::fromStdString(outcome.report.substr(2, outcome.report.size() - 3));
        EXPECT_TRUE(path.startsWith(dir.path() + "/"));
        struct stat st{};
        ASSERT_EQ(stat(path.toUtf8().constData(), &st), 0);
        // A dump holds process memory, so only its owner may read it.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray dump = file.readAll();
        EXPECT_EQ(dump.left(4), QByteArray("MDMP"));
        EXPECT_EQ(at<uint32_t>(dump, 4) & 0xFFFF, 0xA793u);
        EXPECT_EQ(at<uint32_t>(dump, 8), 7u);

        // The misc-info stream names the crashed process.
        const Stream misc = findStream(dump, 15);
        ASSERT_EQ(misc.size, 24u);
        EXPECT_EQ(at<uint32_t>(dump, misc.rva), 24u);
        EXPECT_EQ(at<uint32_t>(dump, misc.rva + 4), 1u);
        EXPECT_EQ(at<uint32_t>(dump, misc.rva + 8), uint32_t(outcome.pid));

        const Stream exception = findStream(dump, 6);
        ASSERT_EQ(exception.size, 168u);
        EXPECT_EQ(at<uint32_t>(dump, exception.rva + 8), uint32_t(SIGSEGV));
        EXPECT_EQ(at<uint64_t>(dump, exception.rva + 24), uint64_t(outcome.faultAddress));

        const Stream threads = findStream(dump, 3);
        ASSERT_EQ(at<uint32_t>(dump, threads.rva), 1u);
        // The list starts with a 4-byte count, so the first thread record lies 4 bytes in. The
        // offsets below are relative to that record.
        const uint32_t thread = threads.rva + 4;
        const uint64_t stackStart = at<uint64_t>(dump, thread + 24);
        const uint32_t stackSize = at<uint32_t>(dump, thread + 32);
        const uint32_t contextSize = at<uint32_t>(dump, thread + 40);
        const uint32_t contextRva = at<uint32_t>(dump, thread + 44);
        EXPECT_EQ(contextSize, 1232u);
        const uint64_t rsp = at<uint64_t>(dump, contextRva + 152);
        const uint64_t rip = at<uint64_t>(dump, contextRva + 248);
        EXPECT_NE(rip, 0u);
        EXPECT_GT(stackSize, 128u);
        // The saved stack pointer must lie inside the copied range, or a debugger could not walk
        // the stack from it.
        EXPECT_LE(stackStart, rsp);
        EXPECT_GT(stackStart + stackSize, rsp);

        const Stream memory = findStream(dump, 5);
        EXPECT_EQ(at<uint32_t>(dump, memory.rva), 1u);
        // The memory list has to name the same range as the thread record.
        EXPECT_EQ(at<uint64_t>(dump, memory.rva + 4), stackStart);

        const Stream system = findStream(dump, 7);
        EXPECT_EQ(at<uint16_t>(dump, system.rva), 9u);
        EXPECT_EQ(at<uint32_t>(dump, system.rva + 20), 0x8201u);

        // The child was forked without exec, so the parent's own program path is the one its dump
        // must list.
        const QString exe = QFile::symLinkTarget("/proc/self/exe");
        const Stream modules = findStream(dump, 4);
        const uint32_t moduleCount = at<uint32_t>(dump, modules.rva);
        EXPECT_GT(moduleCount, 1u);
        bool foundExe = false;
        for (uint32_t i = 0; i < moduleCount; ++i) {
            // Module records take 108 bytes after the 4-byte count, so record 2 starts 220 bytes
            // into the stream. The offset of the name is 20 bytes into each record.
            const uint32_t record = modules.rva + 4 + i * 108;
            if (minidumpString(dump, at<uint32_t>(dump, record + 20)) == exe)
                foundExe = true;
        }
        EXPECT_TRUE(foundExe);
        const Stream maps = findStream(dump, 0x47670009u);
        EXPECT_TRUE(dump.mid(int(maps.rva), int(maps.size)).contains(exe.toUtf8()));
    }
}

// The opposite case: the monitor reports success, so its path must reach the callback and the
// process must leave no dump of its own. It crashes through abort() to cover a second signal.
TEST(CrashHandler, HandsTheCrashToTheMonitor)
{
    QTemporaryDir dir;
    const Outcome outcome = crashChild(dir.path(), Monitor::Writes, true);
    EXPECT_EQ(outcome.signal, SIGABRT);
    EXPECT_EQ(outcome.registered.magic, Os::CrashHandover::MAGIC);
    EXPECT_EQ(outcome.registered.type, uint32_t(Os::CrashHandover::REGISTER));
    EXPECT_GT(outcome.registered.pid, 0);
    EXPECT_EQ(outcome.request.type, uint32_t(Os::CrashHandover::DUMP_REQUEST));
    EXPECT_EQ(outcome.request.pid, outcome.registered.pid);
    EXPECT_EQ(outcome.request.tid, outcome.registered.pid); // the main thread crashed
    EXPECT_EQ(outcome.request.signal, SIGABRT);
    // Nonzero only if the context address in the request was valid in the child and its registers
    // could be read from outside.
    EXPECT_NE(outcome.stackPointerSeen, 0u);
    EXPECT_EQ(outcome.report, "1 " + dir.path().toStdString() + "/monitor.dmp\n");
    // The prepared file of the in-process fallback is gone; only the monitor's dump is reported.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.dmp"}), QStringList());
}

TEST(CrashHandler, InstallAndRemoveRestoreThePreviousState)
{
    QTemporaryDir dir;
    struct sigaction before{};
    sigaction(SIGSEGV, nullptr, &before);
    {
        // With an empty socket path there is no monitor to register with, yet install() succeeds
        // and prepares the fallback file.
        Os::CrashHandler handler(dir.path().toStdString(), "", nullptr, nullptr);
        ASSERT_TRUE(handler.install());
        EXPECT_FALSE(handler.isRegistered());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(handler.fallbackDumpPath())));
        Os::CrashHandler second(dir.path().toStdString(), "", nullptr, nullptr);
        // Only one handler can be installed at a time, as signal actions belong to the whole
        // process.
        EXPECT_FALSE(second.install());
        struct sigaction during{};
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
        // Without SA_ONSTACK the handler would run on the crashed thread's own stack, which is
        // impossible after an overflow.
        EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    }
    struct sigaction after{};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()); // the unused dump file went
    Os::CrashHandler again(dir.path().toStdString(), "", nullptr, nullptr);
    // Installing works again once the first handler has been destroyed, so removal also gives up
    // the claim that stopped the second one.
    EXPECT_TRUE(again.install());
}

// Deep enough recursion to run off the end of any thread's stack; the frame is used after the call
// so that it cannot become a loop.
__attribute__((noinline)) int recurse(volatile char* previous, size_t depth)
{
    // Each frame is about 1 KiB, smaller than a 4096-byte page, and is written to, so the
    // recursion cannot step over an unmapped page below the stack.
    volatile char frame[1024];
    frame[0] = char(previous[0] + 1);
    if (depth == std::numeric_limits<size_t>::max())
        return frame[0];
    return recurse(frame, depth + 1) + frame[0];
}

void overflowStack(void* tidPipe)
{
    // Sent before the recursion starts, since this thread never gets to report anything
    // afterwards.
    const int64_t tid = Os::currentThreadId();
    (void)!write(*static_cast<int*>(tidPipe), &tid, sizeof tid);
    volatile char start[1] = {0};
    recurse(start, 0);
}

// The crash happens in a second thread whose stack is used up, so the handler can only run on that
// thread's alternate stack. The dump must describe this thread, not the main one.
TEST(CrashHandler, DumpsAThreadThatOverflowsItsStack)
{
    QTemporaryDir dir;
    int report[2];
    int tidPipe[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(tidPipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(tidPipe[0]);
        g_reportFd = report[1];
        Os::CrashHandler handler(dir.path().toStdString(), "", reportDump, nullptr);
        if (!handler.install())
            _exit(3);
        Os::NativeThread thread;
        if (!thread.create(&overflowStack, &tidPipe[1], nullptr))
            _exit(5);
        // Not expected to return, because the overflow ends the whole process. Exit code 4 would
        // mean that the thread survived it.
        thread.join();
        _exit(4);
    }
    close(report[1]);
    // Once this copy is closed, a child that fails before sending its thread id gives a short read
    // instead of a hang.
    close(tidPipe[1]);
    int64_t tid = 0;
    EXPECT_EQ(read(tidPipe[0], &tid, sizeof tid), ssize_t(sizeof tid));
    close(tidPipe[0]);
    const std::string line = readAll(report[0]);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    // The main thread's id equals the process id, so a different id shows that the second thread
    // sent it.
    EXPECT_NE(tid, int64_t(child));

    ASSERT_EQ(line.substr(0, 2), "1 ");
    QFile file(QString::fromStdString(line.substr(2, line.size() - 3)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray dump = file.readAll();
    const Stream exception = findStream(dump, 6);
    EXPECT_EQ(at<uint32_t>(dump, exception.rva), uint32_t(tid));
    EXPECT_EQ(at<uint32_t>(dump, exception.rva + 8), uint32_t(SIGSEGV));
    const Stream threads = findStream(dump, 3);
    ASSERT_EQ(at<uint32_t>(dump, threads.rva), 1u);
    EXPECT_EQ(at<uint32_t>(dump, threads.rva + 4), uint32_t(tid));
    // The copied stack is the overflowed one: it starts just above the fault.
    const uint64_t stackStart = at<uint64_t>(dump, threads.rva + 4 + 24);
    const uint64_t fault = at<uint64_t>(dump, exception.rva + 24);
    // Allows one page: the fault may lie below the copied range or at most 4096 bytes above its
    // start.
    EXPECT_GE(stackStart + 4096, fault);
    EXPECT_GT(at<uint32_t>(dump, threads.rva + 4 + 32), 1024u);
}

struct AltStackSeen
{
    bool enabled = false;
    size_t size = 0;
};

// An alternate stack belongs to a single thread, so the query has to run inside the thread under
// test.
void recordAltStack(void* seen)
{
    stack_t current{};
    sigaltstack(nullptr, &current);
    auto* out = static_cast<AltStackSeen*>(seen);
    out->enabled = !(current.ss_flags & SS_DISABLE);
    out->size = current.ss_size;
}

AltStackSeen altStackOfANewThread()
{
    AltStackSeen seen;
    Os::NativeThread thread;
    EXPECT_TRUE(thread.create(&recordAltStack, &seen, nullptr));
    // The thread writes into a local variable here, so it must have ended before the value is read
    // or the function returns.
    thread.join();
    return seen;
}

long virtualMemoryKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Takes the first word after the label: "VmSize:   123456 kB" gives 123456. The answer is -1
    // when the file or the line cannot be read.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLong();
    return -1;
}

TEST(CrashHandler, ThreadsGetAnAlternateStackWhileInstalledAndFreeItAtTheirEnd)
{
    constexpr size_t handlerStack = 256 * 1024;
    const AltStackSeen without = altStackOfANewThread();
    // Checks the size as well, because something else in the process may give threads a smaller
    // alternate stack of its own.
    EXPECT_FALSE(without.enabled && without.size >= handlerStack);

    QTemporaryDir dir;
    {
        Os::CrashHandler handler(dir.path().toStdString(), "", nullptr, nullptr);
        ASSERT_TRUE(handler.install());
        const AltStackSeen with = altStackOfANewThread();
        EXPECT_TRUE(with.enabled);
        EXPECT_EQ(with.size, handlerStack);

        // Each stack goes with its thread: hundreds of threads leave the address space as it was.
        const long before = virtualMemoryKiB();
        // If the stacks were kept, 400 threads of 256 KiB would add 100 MiB, far above the 16 MiB
        // allowed below for other growth.
        for (int i = 0; i < 400; ++i)
            altStackOfANewThread();
        const long growth = virtualMemoryKiB() - before;
        EXPECT_LT(growth, 16 * 1024) << "KiB";
    }
    const AltStackSeen after = altStackOfANewThread();
    EXPECT_FALSE(after.enabled && after.size >= handlerStack);
}

mode_t modeOf(const QString& path)
{
    struct stat st{};
    // lstat looks at a link itself instead of its target. A missing path leaves the zeroed struct
    // and gives mode 0.
    lstat(path.toUtf8().constData(), &st);
    return st.st_mode & 0777;
}

TEST(PrivateCrashFolder, PrivateBelowRuntimeDirElseBelowHome)
{
    QTemporaryDir root;
    const QString runtime = root.path() + "/run";
    const QString home = root.path() + "/home";
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    // Set explicitly, since the mode that mkpath leaves depends on the umask of whoever runs the
    // test.
    chmod(runtime.toUtf8().constData(), 0700);
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
    ScopedEnvironment homeVar("HOME", home.toUtf8());

    EXPECT_EQ(QString::fromStdString(Os::privateCrashFolder("Services")), runtime + "/Services");
    EXPECT_EQ(modeOf(runtime + "/Services"), 0700u);
    // An existing folder that was opened to others must be made private again, not just accepted.
    chmod((runtime + "/Services").toUtf8().constData(), 0755);
    EXPECT_EQ(QString::fromStdString(Os::privateCrashFolder("Services")), runtime + "/Services");
    EXPECT_EQ(modeOf(runtime + "/Services"), 0700u);

    // A link planted in its place is not followed: the folder below home serves instead.
    QFile::link(root.path(), runtime + "/Planted");
    // Remembered to show that the link's target did not have its permissions changed through the
    // link.
    const mode_t rootMode = modeOf(root.path());
    EXPECT_EQ(QString::fromStdString(Os::privateCrashFolder("Planted")), home + "/.cache/Planted/crashes");
    EXPECT_EQ(modeOf(root.path()), rootMode);
    // Names that are not one path component are refused.
    EXPECT_EQ(Os::privateCrashFolder("../x"), "");
    EXPECT_EQ(Os::privateCrashFolder(".."), "");

    // A runtime folder others may write into is not used.
    chmod(runtime.toUtf8().constData(), 0777);
    EXPECT_EQ(QString::fromStdString(Os::privateCrashFolder("Services")), home + "/.cache/Services/crashes");
    EXPECT_EQ(modeOf(home + "/.cache/Services/crashes"), 0700u);
    // The folder in between must be private too, not only the last one.
    EXPECT_EQ(modeOf(home + "/.cache/Services"), 0700u);
}

TEST(NamedSemaphore, TimedWaitAndReleaseAcrossProcesses)
{
    // The process id keeps parallel test runs apart; the unlink clears a semaphore left by an
    // earlier run that had the same id.
    const std::string name = "tirnel_test_" + std::to_string(getpid());
    Os::NamedSemaphore::unlink(name);
    Os::NamedSemaphore semaphore;
    EXPECT_FALSE(semaphore.open("a/b", 0));
    ASSERT_TRUE(semaphore.open(name, 0));
    EXPECT_FALSE(semaphore.wait(50));

    const pid_t child = fork();
    if (child == 0) {
        Os::NamedSemaphore other;
        // _exit ends the child without running the test framework's exit code or the destructors
        // of objects copied by the fork.
        _exit(other.open(name, 0) && other.release() ? 0 : 1);
    }
    // Succeeds whether the child releases before or during the wait, because the semaphore keeps
    // its count. The 5 seconds only limit a failing run.
    EXPECT_TRUE(semaphore.wait(5000));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The wait above used up the single release, so the count is back at 0.
    EXPECT_FALSE(semaphore.wait(10));
    EXPECT_TRUE(semaphore.release());
    EXPECT_TRUE(semaphore.wait(10));
    semaphore.close();
    EXPECT_FALSE(semaphore.wait(10));
    EXPECT_TRUE(Os::NamedSemaphore::unlink(name));
    // The name is gone after the first unlink, so a second one has nothing to remove and reports
    // false.
    EXPECT_FALSE(Os::NamedSemaphore::unlink(name));
}

} // namespace
