/*
 * Answers whether a given process still runs. The constructor pins it through a pidfd where the
 * kernel offers one and also reads its start time from /proc. isRunning() then asks the pidfd if
 * there is one, else it probes the id with signal 0 and compares start times.
 */
#include "os/process_watch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Os {

uint64_t processStartTime(int64_t pid)
{
    if (pid <= 0)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buffer[n] = '\0';
    // The command name may hold blanks and parentheses: fields count from its last ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return 0;
    ++p;
    // Field 3 follows right after the ')': each pass skips blanks, then one word, until field 22
    // is reached. A line that ends earlier gives 0.
    for (int field = 3; field <= 22 && *p; ++field) {
        while (*p == ' ')
            ++p;
        if (field == 22) {
            unsigned long long value = 0;
            return std::sscanf(p, "%llu", &value) == 1 ? uint64_t(value) : 0;
        }
        while (*p && *p != ' ')
            ++p;
    }
    return 0;
}

ProcessWatch::ProcessWatch(int64_t pid) : m_pid(pid)
{
    if (pid <= 0)
        return;
#ifdef SYS_pidfd_open
    m_pidFd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    m_startTime = processStartTime(pid);
    // EPERM proves that the process exists as well: only the right to signal it is lacking.
    m_existed = m_pidFd >= 0 || m_startTime != 0 || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

ProcessWatch::~ProcessWatch()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool ProcessWatch::isRunning() const
{
    if (!m_existed)
        return false;
    if (m_pidFd >= 0) {
        // A pidfd becomes readable when its process ends.
        pollfd p{m_pidFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        return ready == 0;
    }
    if (::kill(pid_t(m_pid), 0) != 0 && errno != EPERM)
        return false;
    return m_startTime == 0 || processStartTime(m_pid) == m_startTime;
}

} // namespace Os
