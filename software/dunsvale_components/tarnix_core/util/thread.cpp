/*
 * Runs one entry function on a native thread. start() stores the entry, argument and name, creates
 * the thread with the object itself as its argument and then resumes it; routine() reads those
 * fields back on the new thread. stop() joins and drops the handle, and the destructor calls it
 * too, so the fields stay valid while the thread uses them.
 */
#include "tarnix_core/util/thread.h"

#include "os/native_thread.h"
#include "tarnix_core/util/debug.h"

#include <cerrno>

namespace Tarnix {

Thread::Thread() = default;

Thread::~Thread()
{
    stop();
}

void Thread::routine(void *self)
{
    auto *thread = static_cast<Thread *>(self);
    // The exception ends here, as nothing above the thread's entry could catch it.
    try {
        thread->m_entry(thread->m_argument);
    } catch (...) {
        debugPrintf("Thread %s exited due to uncaught exception\n", thread->m_name.c_str());
    }
}

void Thread::start(EntryFunction entry, void *argument, const std::string &name, int32_t priority)
{
    // Set before create(), because routine() reads these fields from the other thread.
    m_entry = entry;
    m_argument = argument;
    m_name = name;
    auto handle = std::make_unique<Os::NativeThread>();
    int error = 0;
    if (!handle->create(&Thread::routine, this, &error)) {
        debugPrintf("Couldn't create thread, error %d\n", error);
        return;
    }
    handle->setName(name.c_str());
    m_threadId = static_cast<uint32_t>(handle->threadId());
    m_handle = std::move(handle);
    // A thread that cannot get its priority (raising it needs privilege here)
    // still runs at the inherited one: a held thread would make stop() wait
    // for ever.
    if (!m_handle->setPriority(priority - 3, &error))
        debugPrintf("Couldn't set thread priority, error %d\n", error);
    m_handle->resume();
}

bool Thread::isRunning() const
{
    if (!m_handle) {
        debugPrintf("Couldn't get thread status, error %d\n", ESRCH);
        return false;
    }
    return !m_handle->finished();
}

void Thread::stop()
{
    // Without a successful start(), or after an earlier stop(), there is nothing to join.
    if (!m_handle)
        return;
    m_handle->join();
    m_handle.reset();
    m_threadId = 0;
}

uint32_t currentThreadId()
{
    return static_cast<uint32_t>(Os::currentThreadId());
}

void yieldThread()
{
    Os::sleepMilliseconds(0);
}

void sleepMilliseconds(int32_t ms)
{
    Os::sleepMilliseconds(ms);
}

} // namespace Tarnix
