/*
 * Waits on a UNIX socket for the watched process to register, and writes a minidump of it on
 * request. start() binds the socket and launches a thread in run(), which accepts one connection
 * at a time, checks the peer's credentials and passes it to serve(). After a registration serve()
 * waits for one more record, and whatever ends that wait also ends the thread. The eventfd
 * m_wakeFd is polled beside the sockets, so that the destructor can break a wait before it joins
 * the thread.
 */
#include "os/crash_handover_server.h"

#include "os/crash_handover.h"
#include "os/process_minidump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Os {

namespace {

// The copy takes the terminating NUL too: with Linux's 108-byte sun_path the longest accepted path
// has 107 bytes.
bool handoverSocketAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads one whole record, waiting at most timeoutMs for each piece (-1: no limit) and giving up
// early when the server is asked to stop.
enum class HandoverRead { Ok, Closed, Failed, Stopped };

HandoverRead handoverReceive(int fd, int wakeFd, CrashHandover::Message& message, int timeoutMs)
{
    auto* bytes = reinterpret_cast<char*>(&message);
    size_t got = 0;
    // A stream socket keeps no record borders, so one message may arrive in several pieces.
    while (got < sizeof message) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(p, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out, which counts as a failure like an error of poll itself.
        if (ready <= 0)
            return HandoverRead::Failed;
        // Looked at before the data, so a stop wins over a waiting record. The eventfd is not read
        // here, so it stays readable for the next poll in run().
        if (p[1].revents)
            return HandoverRead::Stopped;
        const ssize_t n = ::recv(fd, bytes + got, sizeof message - got, 0);
        // An end before the first byte is an orderly close; one inside a record means the record
        // was cut short.
        if (n == 0)
            return got == 0 ? HandoverRead::Closed : HandoverRead::Failed;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return HandoverRead::Failed;
        }
        got += size_t(n);
    }
    return message.magic == CrashHandover::MAGIC && message.version == CrashHandover::VERSION
               ? HandoverRead::Ok
               : HandoverRead::Failed;
}

bool handoverSend(int fd, const CrashHandover::Message& message)
{
    // Without MSG_NOSIGNAL a client that has gone would raise SIGPIPE, which by default ends the
    // monitor. A partial send counts as failure.
    return ::send(fd, &message, sizeof message, MSG_NOSIGNAL) == ssize_t(sizeof message);
}

// The kernel lists a thread only under its own process: for pid 500 and tid 512 the path
// /proc/500/task/512 must exist.
bool handoverThreadOf(int64_t pid, int32_t tid)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%lld/task/%d", static_cast<long long>(pid), int(tid));
    struct stat st{};
    return tid > 0 && ::stat(path, &st) == 0;
}

} // namespace

CrashHandoverServer::CrashHandoverServer(int64_t pid, std::string socketPath, std::string dumpFolder,
                                         Callbacks callbacks)
    : m_pid(pid), m_socketPath(std::move(socketPath)), m_dumpFolder(std::move(dumpFolder)),
      m_callbacks(std::move(callbacks))
{
}

CrashHandoverServer::~CrashHandoverServer()
{
    // The flag is set before the wake-up, and the descriptors are closed after the join, because
    // the thread still polls them until then.
    m_stop = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    // Only a socket this object bound is removed; after a refused start() the path may belong to
    // another server.
    if (m_bound)
        ::unlink(m_socketPath.c_str());
}

bool CrashHandoverServer::start(std::string* error)
{
    // Reads errno, so it must follow the failing call directly, or errno must be set by hand
    // first.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    // A thread whose run() has returned is still joinable, so a repeated call reports success and
    // starts nothing.
    if (m_thread.joinable())
        return true;
    sockaddr_un address;
    if (m_pid <= 0 || !handoverSocketAddress(m_socketPath, address)) {
        errno = EINVAL;
        return fail("hand-over path");
    }
    // A socket left by a monitor that has gone is replaced; one that answers is in use.
    struct stat st{};
    if (::lstat(m_socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            errno = EEXIST;
            return fail("hand-over path is not a socket");
        }
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            errno = EADDRINUSE;
            return fail("hand-over socket in use");
        }
        ::unlink(m_socketPath.c_str());
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return fail("socket");
    // The mask turns 0777 into 0600, so bind creates the socket file for the owner alone from its
    // first moment.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0)
        return fail("bind");
    // Noted before listen, so that the destructor removes the socket file even when a later step
    // fails.
    m_bound = true;
    if (::listen(m_listenFd, 4) != 0)
        return fail("listen");
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_wakeFd < 0)
        return fail("eventfd");
    // Started last, as run() uses both descriptors without a lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

void CrashHandoverServer::run()
{
    while (!m_stop) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(p, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || p[1].revents)
            return;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Only the watched process, of our own user, may hand over a crash.
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool trusted = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                             int64_t(peer.pid) == m_pid && peer.uid == ::getuid();
        const bool served = trusted && serve(fd);
        ::close(fd);
        // One registered client per server, as the process has one crash handler; a connection
        // that never registers (another monitor probing the path) changes nothing.
        if (served)
            return;
    }
}

bool CrashHandoverServer::serve(int fd)
{
    CrashHandover::Message hello;
    // The time limit keeps a silent client from holding the only serving thread.
    if (handoverReceive(fd, m_wakeFd, hello, CrashHandover::REGISTER_TIMEOUT_MS) != HandoverRead::Ok ||
        hello.type != CrashHandover::REGISTER || hello.pid != m_pid)
        return false;
    CrashHandover::Message registered;
    registered.type = CrashHandover::REGISTERED;
    registered.pid = int32_t(m_pid);
    if (!handoverSend(fd, registered))
        return false;
    if (m_callbacks.connected)
        m_callbacks.connected();

    CrashHandover::Message request;
    // No time limit here: the client may run for days before it crashes or leaves.
    const HandoverRead got = handoverReceive(fd, m_wakeFd, request, -1);
    // Our own shutdown says nothing about the client, so exited is not called.
    if (got == HandoverRead::Stopped)
        return true;
    // A closed connection, a broken record and an unexpected type are all taken as the client's
    // end.
    if (got != HandoverRead::Ok || request.type != CrashHandover::DUMP_REQUEST) {
        if (m_callbacks.exited)
            m_callbacks.exited();
        return true;
    }

    CrashHandover::Message done;
    done.type = CrashHandover::DUMP_DONE;
    done.pid = int32_t(m_pid);
    std::string path;
    // Both ids come from the client, so they are matched with the watched process before anything
    // is dumped.
    if (request.pid == m_pid && handoverThreadOf(m_pid, request.tid)) {
        char name[96];
        // For example pid 500, time 9000 and tid 512 give "/500-9000-512.dmp".
        std::snprintf(name, sizeof name, "/%lld-%lld-%d.dmp", static_cast<long long>(m_pid),
                      static_cast<long long>(::time(nullptr)), int(request.tid));
        path = m_dumpFolder + name;
        CrashedThread crash;
        crash.pid = request.pid;
        crash.tid = request.tid;
        crash.signal = request.signal;
        crash.code = request.code;
        crash.faultAddress = request.faultAddress;
        crash.contextAddress = request.contextAddress;
        // The length is tested first, so no dump is written whose path would not fit into the
        // answer with its NUL.
        if (path.size() < sizeof done.path && writeProcessMinidump(path, crash)) {
            done.status = 1;
            std::memcpy(done.path, path.c_str(), path.size() + 1);
        } else {
            // An empty path keeps the dumped callback below from being called.
            path.clear();
        }
    }
    // Told before the answer: once answered the process dies, and its end must not be taken for a
    // clean exit.
    if (!path.empty() && m_callbacks.dumped)
        m_callbacks.dumped(path);
    handoverSend(fd, done);
    return true;
}

} // namespace Os
