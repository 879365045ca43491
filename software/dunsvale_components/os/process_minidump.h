#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Os {

// What the crashed process told the monitor about its crash (see crash_handover.h).
struct CrashedThread
{
    int32_t pid = 0;
    int32_t tid = 0;
    int32_t signal = 0;
    int32_t code = 0;
    uint64_t faultAddress = 0;
    // Address of the signal's ucontext_t in the crashed process; 0 for a dump on request, which
    // takes the thread's registers as ptrace finds them.
    uint64_t contextAddress = 0;
};

// Writes a minidump of another process from outside: every thread is stopped with ptrace while
// its registers and stack are read, the crashing thread's context comes from its signal frame,
// the modules from /proc/<pid>/maps. The file must not exist yet; it is created with mode 0600.
// The process is left running (detached) whatever the outcome.
bool writeProcessMinidump(const std::string& path, const CrashedThread& crash, std::string* error = nullptr);

// Copies memory of another process (which must allow us to trace it); false unless all was read.
bool readProcessMemory(int32_t pid, uint64_t address, void* into, size_t size);

} // namespace Os
