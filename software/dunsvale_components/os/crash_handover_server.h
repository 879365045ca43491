#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Os {

// The monitor's end of crash_handover.h for one watched process: a UNIX stream socket that only
// that process may use (checked with SO_PEERCRED), a thread that serves it, and on a dump request
// an out-of-process minidump. The callbacks run on the server's thread.
class CrashHandoverServer
{
public:
    struct Callbacks
    {
        std::function<void()> connected;                       // the client registered
        std::function<void(const std::string& dumpPath)> dumped; // dump written, not yet answered
        std::function<void()> exited;                          // the client went away
    };

    CrashHandoverServer(int64_t pid, std::string socketPath, std::string dumpFolder, Callbacks callbacks);
    ~CrashHandoverServer();
    CrashHandoverServer(const CrashHandoverServer&) = delete;
    CrashHandoverServer& operator=(const CrashHandoverServer&) = delete;

    // Fails when the path is in use by a live server, or cannot be bound.
    bool start(std::string* error = nullptr);

private:
    void run();
    // True once the client registered.
    bool serve(int fd);

    int64_t m_pid;
    std::string m_socketPath;
    std::string m_dumpFolder;
    Callbacks m_callbacks;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace Os
