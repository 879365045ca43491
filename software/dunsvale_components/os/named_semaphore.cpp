/*
 * Wraps a POSIX named semaphore: open attaches to a name, wait and release change the count, and
 * close drops the handle but leaves the name in the system until unlink.
 */
#include "os/named_semaphore.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>

namespace Os {

namespace {

std::string systemName(const std::string& name)
{
    // One path component below the semaphore namespace: slashes in a name are refused.
    return "/" + name;
}

} // namespace

NamedSemaphore::~NamedSemaphore()
{
    close();
}

bool NamedSemaphore::open(const std::string& name, unsigned initialCount)
{
    // Reopening must not leak the earlier handle; a failed open therefore leaves the object
    // closed.
    close();
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    // The mode and the count take effect only when this call creates the semaphore.
    sem_t* handle = ::sem_open(systemName(name).c_str(), O_CREAT, 0600, initialCount);
    if (handle == SEM_FAILED)
        return false;
    m_handle = handle;
    return true;
}

bool NamedSemaphore::wait(int timeoutMs)
{
    if (!m_handle)
        return false;
    // sem_timedwait takes an absolute wall-clock time, so a retry after a signal keeps the same
    // deadline.
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    // Nanoseconds must stay below one second: 1500 ms added at 10.7 s gives 11 s and 1200000000
    // ns, carried to 12.2 s.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int result;
    do {
        result = ::sem_timedwait(static_cast<sem_t*>(m_handle), &deadline);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool NamedSemaphore::release()
{
    return m_handle && ::sem_post(static_cast<sem_t*>(m_handle)) == 0;
}

void NamedSemaphore::close()
{
    if (m_handle) {
        ::sem_close(static_cast<sem_t*>(m_handle));
        m_handle = nullptr;
    }
}

bool NamedSemaphore::unlink(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    return ::sem_unlink(systemName(name).c_str()) == 0;
}

} // namespace Os
