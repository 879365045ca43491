#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Os {

int32_t currentProcessId();
std::string executablePath();
// Lets the given process read this one (ptrace) although it is not our parent.
bool allowTracer(int64_t pid);
bool processExists(int64_t pid);
// Starts a program that outlives this process, in a session of its own, and writes its
// process id to `pid`. Nobody has to wait for it: it is reaped here should it end first.
// False, with errno set, when it could not be started (the program missing or not runnable).
bool startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &workingFolder, int64_t *pid);

// A folder only this user can enter, for crash dumps and hand-over sockets: below
// $XDG_RUNTIME_DIR when that is private to us, else below ~/.cache. Created with mode 0700;
// refused when it is a link, belongs to someone else or cannot be made private. Empty on failure.
std::string privateCrashFolder(const std::string& servicesName);

} // namespace Os
