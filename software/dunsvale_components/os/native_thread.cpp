/*
 * Runs a routine on a pthread that waits at a gate until resume or join lets it go, and offers
 * helpers for thread ids, sleeping and nice values. The wrapper and the running thread share one
 * State, guarded by its mutex. create returns once the new thread has stored its id, so that
 * priority and name can be set before resume. join opens the gate, waits and drops the State,
 * after which the object counts as finished.
 */
#include "os/native_thread.h"

#include "os/crash_handler.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Os {

struct NativeThread::State
{
    std::mutex mutex;
    // Serves both directions: the creator waits for idKnown, the thread for released. Each wait
    // has its own predicate, so a wake-up meant for the other side does no harm.
    std::condition_variable changed;
    bool released = false;
    bool idKnown = false;
    bool done = false;
    bool joinable = false;
    // Written once before create returns and not changed later, which is why threadId and
    // setPriority read it without the mutex.
    int64_t tid = 0;
    pthread_t handle{};
    ThreadRoutine routine = nullptr;
    void *argument = nullptr;
};

void *NativeThread::threadMain(void *raw)
{
    // The routine holds its own reference, so the state outlives a wrapper
    // that is destroyed before the thread is joined.
    auto *holder = static_cast<std::shared_ptr<NativeThread::State> *>(raw);
    std::shared_ptr<NativeThread::State> state = std::move(*holder);
    delete holder;
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->tid = currentThreadId();
        state->idKnown = true;
        state->changed.notify_all();
        // The wait gives up the mutex, which lets create see idKnown and resume set released. A
        // resume that came first is not lost, as the flag is tested before sleeping.
        state->changed.wait(guard, [&] { return state->released; });
    }
    CrashHandler::prepareThread();
    state->routine(state->argument);
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->done = true;
    }
    return nullptr;
}

namespace {

int niceOfCurrentThread()
{
    // -1 is a valid nice value, so errno, cleared beforehand, is what tells a failure apart.
    errno = 0;
    int value = getpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()));
    return errno == 0 ? value : 0;
}

} // namespace

NativeThread::NativeThread() = default;

NativeThread::~NativeThread()
{
    join();
}

bool NativeThread::create(ThreadRoutine routine, void *argument, int *error)
{
    auto state = std::make_shared<State>();
    state->routine = routine;
    state->argument = argument;
    // pthread_create passes one raw pointer, so the shared reference travels in a heap object.
    // threadMain deletes it; when no thread was started, the failure branch below does.
    auto *holder = new std::shared_ptr<State>(state);
    int rc = pthread_create(&state->handle, nullptr, &threadMain, holder);
    if (rc != 0) {
        delete holder;
        if (error)
            *error = rc;
        return false;
    }
    state->joinable = true;
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->changed.wait(guard, [&] { return state->idKnown; });
    }
    m_state = std::move(state);
    return true;
}

bool NativeThread::setPriority(int nativePriority, int *error)
{
    if (!m_state) {
        if (error)
            *error = ESRCH;
        return false;
    }
    if (nativePriority == 0)
        return true;
    // A higher priority means a lower nice value: from nice 0, priority 2 gives -2. The result is
    // held within -20 to 19, so priority -2 from nice 18 gives 19 and not 20. The base is the nice
    // value of the thread calling this method.
    int target = niceOfCurrentThread() - nativePriority;
    if (target > 19)
        target = 19;
    if (target < -20)
        target = -20;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_state->tid), target) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    return true;
}

void NativeThread::setName(const char *name)
{
    if (!m_state || !name)
        return;
    std::string cut(name);
    // Linux thread names hold 15 bytes and a terminating null; pthread_setname_np refuses longer
    // ones.
    if (cut.size() > 15)
        cut.resize(15);
    pthread_setname_np(m_state->handle, cut.c_str());
}

void NativeThread::resume()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->released = true;
    m_state->changed.notify_all();
}

void NativeThread::join()
{
    if (!m_state)
        return;
    // A thread still at the gate would otherwise never end, and the destructor, which calls join,
    // would hang.
    resume();
    if (m_state->joinable) {
        pthread_join(m_state->handle, nullptr);
        m_state->joinable = false;
    }
    m_state.reset();
}

bool NativeThread::exists() const
{
    return m_state != nullptr;
}

bool NativeThread::finished() const
{
    if (!m_state)
        return true;
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->done;
}

int64_t NativeThread::threadId() const
{
    return m_state ? m_state->tid : 0;
}

namespace {

// The id is asked for on every lock, so each thread keeps its own; a forked
// child gets a new id and forgets the parent's.
thread_local int64_t cachedThreadId = 0;

void forgetThreadIdInChild()
{
    cachedThreadId = 0;
}

// Registers the child handler during static initialisation; the child's surviving thread then asks
// the kernel for its id again.
[[maybe_unused]] const int atForkRegistered = pthread_atfork(nullptr, nullptr, &forgetThreadIdInChild);

} // namespace

int64_t currentThreadId()
{
    if (cachedThreadId == 0)
        cachedThreadId = static_cast<int64_t>(syscall(SYS_gettid));
    return cachedThreadId;
}

void yieldThread()
{
    std::this_thread::yield();
}

void sleepMilliseconds(int32_t ms)
{
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool threadNiceValue(int64_t threadId, int *value, int *error)
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (errno != 0) {
        if (error)
            *error = errno;
        return false;
    }
    if (value)
        *value = nice;
    return true;
}

bool lowerCurrentThreadPriority(int *error)
{
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), 19) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    return true;
}

} // namespace Os
