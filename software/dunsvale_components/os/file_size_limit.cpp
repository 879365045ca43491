/*
 * Lowers the process's soft RLIMIT_FSIZE and ignores SIGXFSZ, so that a write past the limit fails
 * with EFBIG.
 */
#include "os/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>

namespace Os {

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_previousSoft = limit.rlim_cur;
    m_previousHandler = signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays, as an unprivileged process could not raise it again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (m_active && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (m_previousHandler != SIG_ERR)
        signal(SIGXFSZ, m_previousHandler);
}

} // namespace Os
