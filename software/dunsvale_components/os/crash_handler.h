#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Os {

// In-process crash handler: signal handlers on an alternate stack that hand the crash to the
// crash monitor (see crash_handover.h) and, when the monitor cannot be reached or fails, write a
// minimal minidump of the crashing thread themselves into a file created at install time (O_EXCL,
// mode 0600). Everything done after a crash is async-signal-safe. One handler per process.
class CrashHandler
{
public:
    // Runs after a dump attempt, inside the signal handler: it may only use async-signal-safe calls.
    using DumpCallback = bool (*)(const char* dumpPath, bool succeeded, void* context);

    CrashHandler(const std::string& dumpFolder, const std::string& handoverPath, DumpCallback callback,
                 void* callbackContext);
    ~CrashHandler(); // restores the previous handlers
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    bool install();
    bool isInstalled() const;
    // The monitor answered the registration.
    bool isRegistered() const;
    const std::string& fallbackDumpPath() const;

    // The kernel can only run the handler for a thread that overflowed its stack on a stack of its
    // own, and sigaltstack is per thread: every thread the program starts calls this first. Does
    // nothing while no handler is installed or when the thread already has a large enough one; the
    // stack is freed as the thread ends.
    static void prepareThread();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace Os
