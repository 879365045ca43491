#pragma once

#include <cstdint>

namespace Os {

// Tells whether one process still runs. The process is pinned when the watch is made (a pidfd,
// else its start time), so that a new process that gets the same id later does not count.
class ProcessWatch
{
public:
    explicit ProcessWatch(int64_t pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // false once the process has ended, or when it did not run when the watch was made.
    bool isRunning() const;
    int64_t pid() const { return m_pid; }

private:
    int64_t m_pid;
    int m_pidFd = -1;
    uint64_t m_startTime = 0;
    bool m_existed = false;
};

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; 0 when unknown.
uint64_t processStartTime(int64_t pid);

} // namespace Os
