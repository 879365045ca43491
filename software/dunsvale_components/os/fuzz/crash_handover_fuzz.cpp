// What the watched process sends the crash monitor over the hand-over socket:
// the records after the first byte, read by the monitor's server, which this
// process starts for itself as the watched process. Bits of the first byte
// put this process's own values into the records, which a fixed input cannot
// hold: bit 0 the pid of the first record, bit 1 that of the second, bit 2
// its thread (this one), bit 3 its context address (a real signal context).
// The server may answer only a registered client, and a dump it reports
// written must lie in its folder.

#include "os/crash_handover.h"
#include "os/crash_handover_server.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Os::CrashHandover::Message;

struct HandoverFuzzFolders
{
    std::string root;
    std::string socket;
    std::string dumps;

    HandoverFuzzFolders()
    {
        char pattern[] = "/dev/shm/handover-fuzz-XXXXXX";
        char fallback[] = "/tmp/handover-fuzz-XXXXXX";
        const char *made = ::mkdtemp(pattern);
        if (made == nullptr)
            made = ::mkdtemp(fallback);
        if (made == nullptr)
            abort();
        root = made;
        socket = root + "/monitor";
        dumps = root + "/dumps";
        if (::mkdir(dumps.c_str(), 0700) != 0)
            abort();
    }
    ~HandoverFuzzFolders()
    {
        ::rmdir(dumps.c_str());
        ::unlink(socket.c_str());
        ::rmdir(root.c_str());
    }
};

const HandoverFuzzFolders &folders()
{
    static const HandoverFuzzFolders made;
    return made;
}

ucontext_t g_context;

// Removes what a run left in the dump folder; answers how many files there were.
int clearDumps()
{
    int count = 0;
    DIR *dir = ::opendir(folders().dumps.c_str());
    if (dir == nullptr)
        abort();
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        ::unlink((folders().dumps + "/" + entry->d_name).c_str());
        ++count;
    }
    ::closedir(dir);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 + 3 * sizeof(Message))
        return 0;
    const uint8_t flags = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto patch = [&](size_t record, size_t offset, const void *value, size_t length) {
        const size_t at = record * sizeof(Message) + offset;
        if (at + length <= bytes.size())
            std::memcpy(bytes.data() + at, value, length);
    };
    const int32_t pid = int32_t(::getpid());
    const int32_t tid = int32_t(::gettid());
    ::getcontext(&g_context);
    const uint64_t context = uint64_t(reinterpret_cast<uintptr_t>(&g_context));
    if (flags & 1)
        patch(0, offsetof(Message, pid), &pid, sizeof pid);
    if (flags & 2)
        patch(1, offsetof(Message, pid), &pid, sizeof pid);
    if (flags & 4)
        patch(1, offsetof(Message, tid), &tid, sizeof tid);
    if (flags & 8)
        patch(1, offsetof(Message, contextAddress), &context, sizeof context);

    std::string reported;
    std::atomic<bool> connected{false};
    std::vector<uint8_t> answers;
    {
        Os::CrashHandoverServer::Callbacks callbacks;
        callbacks.connected = [&] { connected = true; };
        callbacks.dumped = [&](const std::string &path) { reported = path; };
        Os::CrashHandoverServer server(pid, folders().socket, folders().dumps, callbacks);
        if (!server.start())
            abort();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, folders().socket.c_str(), folders().socket.size() + 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            abort();
        if (!bytes.empty() && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size()))
            abort();
        ::shutdown(fd, SHUT_WR);
        // The answers, until the server closes; it never waits on a client that has finished, and
        // a server that does is the fuzzer's time-out to report.
        uint8_t buffer[512];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answers.insert(answers.end(), buffer, buffer + n);
        }
        ::close(fd);
    }
    if (!answers.empty() && !connected)
        abort();
    if (answers.size() >= 2 * sizeof(Message)) {
        Message done;
        std::memcpy(&done, answers.data() + sizeof(Message), sizeof done);
        const std::string path(done.path, strnlen(done.path, sizeof done.path));
        if (done.status == 1 && (path != reported || path.rfind(folders().dumps + "/", 0) != 0))
            abort();
    }
    // A dump is there whole when it was reported, and nothing is left when it was not.
    if (clearDumps() != (reported.empty() ? 0 : 1))
        abort();
    return 0;
}
