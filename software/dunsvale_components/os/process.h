#pragma once

#include <cstdint>
#include <string>

namespace Os {

int32_t currentProcessId();
std::string executablePath();
// Lets the given process read this one (ptrace) although it is not our parent.
bool allowTracer(int64_t pid);
bool processExists(int64_t pid);

// A folder only this user can enter, for crash dumps and hand-over sockets: below
// $XDG_RUNTIME_DIR when that is private to us, else below ~/.cache. Created with mode 0700;
// refused when it is a link, belongs to someone else or cannot be made private. Empty on failure.
std::string privateCrashFolder(const std::string& servicesName);

} // namespace Os
