/*
 * Runs build jobs on background threads, grouped into entries by key. enqueue turns change codes
 * into jobs, addJob merges repeats, and a worker takes a whole entry and runs its jobs in order,
 * so jobs of one key never overlap while different keys run side by side. The mutex guards queue
 * and folder; the semaphore wakes a worker for each new entry. initialise comes first and shutdown
 * last; in between, suspend takes the free tokens back and resume hands them out again.
 */
#include "lx_engine/programming/build_queue.h"

#include "lx_engine/programming/build_queue_state.h"

#include "lx_objects/frame_array.h"

#include "os/crash_handler.h"
#include "os/native_thread.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QRunnable>
#include <QThread>
#include <QtDebug>

#include <algorithm>

namespace {

// Null before initialise and after shutdown. addJob and the workers use it unchecked, so they may
// run only in between.
std::unique_ptr<BuildQueueState> buildQueueState;

void buildQueuePost(bool busy)
{
    // Posting only queues the event, so a worker can do it while holding the mutex. Qt takes
    // ownership of the event.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new TimelineBuilder::QueueEvent(busy), Qt::NormalEventPriority);
}

int buildQueueCount()
{
    // Counts entries, not jobs, and includes the running ones, which are erased only after their
    // last job. Zero therefore means idle.
    return buildQueueState ? buildQueueState->count.load(std::memory_order_acquire) : 0;
}

void buildQueueSleep() { QThread::msleep(10); }

} // namespace

BuildQueueState *BuildQueueState::current() { return buildQueueState.get(); }

// A worker that occupies its pool thread until shutdown.
class BuildTask : public QRunnable
{
public:
    explicit BuildTask(int index) : m_index(index) {}
    void run() override;
    int index() const { return m_index; }

private:
    int m_index;
};

void BuildTask::run()
{
    Os::lowerCurrentThreadPriority(nullptr);
    Os::CrashHandler::prepareThread();
    BuildQueueState &s = *buildQueueState;
    for (;;) {
        s.work.acquire();
        // A null pool is the signal to stop; entries still waiting are then not run.
        if (!s.pool.load())
            return;
        std::unique_lock<std::mutex> lock(s.mutex);
        auto it = std::find_if(s.queue.begin(), s.queue.end(), [](const auto &e) { return !e.second.running; });
        if (it == s.queue.end()) {
            lock.unlock();
            qWarning("BuildTask woken without anything in buildQueue");
            continue;
        }
        // Other workers pass over a running entry and suspend does not erase it, so the reference
        // below stays usable while the lock is released.
        it->second.running = true;
        const quint32 key = it->first;
        BuildQueueEntry &entry = it->second;
        for (;;) {
            // The job stays at the front while it runs, which is how addJob recognises it as the
            // running one.
            const BuildJob job = entry.jobs.front();
            const std::shared_ptr<std::atomic<bool>> cancel = entry.cancel;
            lock.unlock();
            BuildJob followUp;
            const bool follows = BuildQueueState::runJob(key, job, cancel.get(), followUp);
            lock.lock();
            // If the job was queued again meanwhile, the follow-up is left to the repeat. It must
            // be added before pop_front; otherwise addJob would take the next waiting job for the
            // running one.
            if (follows && !cancel->load())
                TimelineBuilder::addJob(key, followUp);
            entry.jobs.pop_front();
            // The flag is shared by the entry's jobs, so it is reset before the next one starts.
            entry.cancel->store(false);
            if (!entry.jobs.empty())
                continue;
            // Done under the lock that saw the list empty, so a job added later gets a new entry
            // and token instead of being lost.
            s.queue.erase(key);
            s.count.store(int(s.queue.size()), std::memory_order_release);
            if (s.queue.empty())
                buildQueuePost(false);
            break;
        }
    }
}

QEvent::Type TimelineBuilder::QueueEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Later calls change only the folder; queue and workers stay.
void TimelineBuilder::initialise(const QString &projectFolder)
{
    if (!buildQueueState) {
        buildQueueState = std::make_unique<BuildQueueState>();
        auto *pool = new QThreadPool;
        // Leaves one thread for the rest of the program: 8 give 7 workers, and 1 still gives one.
        const int n = std::max(1, QThread::idealThreadCount() - 1);
        pool->setMaxThreadCount(n);
        buildQueueState->pool.store(pool);
        buildQueueState->ownedPool.reset(pool);
        for (int i = 0; i < n; ++i)
            pool->start(new BuildTask(i), 0);
    }
    {
        std::lock_guard<std::mutex> lock(buildQueueState->mutex);
        buildQueueState->folder = projectFolder + QStringLiteral("/framearrays/");
    }
    QDir(projectFolder).mkdir(QStringLiteral("framearrays"));
}

// The caller must hold the mutex and, when this returns true, release a token for the new entry.
bool TimelineBuilder::addJob(quint32 key, const BuildJob &job)
{
    BuildQueueState &s = *buildQueueState;
    auto found = s.queue.find(key);
    const bool created = found == s.queue.end();
    if (created)
        found = s.queue.emplace(key, BuildQueueEntry()).first;
    BuildQueueEntry &entry = found->second;
    auto same = std::find(entry.jobs.begin(), entry.jobs.end(), job);
    // A waiting repeat moves to the end: as type:value, 1:100, 1:500, 1:700 plus 1:500 become
    // 1:100, 1:700, 1:500. A running one is cancelled and queued again.
    if (same != entry.jobs.end()) {
        if (entry.running && same == entry.jobs.begin())
            entry.cancel->store(true);
        else
            entry.jobs.erase(same);
        if (job.type == 1) {
            auto from = entry.jobs.begin();
            // The job being run stays where it is.
            if (entry.running && from != entry.jobs.end())
                ++from;
            // A matching distribution that still waits is dropped, because the repeated build
            // sends one as its follow-up.
            auto distribution = std::find_if(from, entry.jobs.end(), [&](const BuildJob &j) {
                return j.type == 2 && j.value == job.value && j.index == job.index;
            });
            if (distribution != entry.jobs.end())
                entry.jobs.erase(distribution);
        }
    }
    entry.jobs.push_back(job);
    s.count.store(int(s.queue.size()), std::memory_order_release);
    return created;
}

// The top four bits of a change are its kind, the rest its argument. 0x30050007 is kind 3, frame
// array 5, element 7, and gives key 81 with a type 1 job. The set is sorted, so a key's builds are
// added before its distributions. changes is cleared even if nothing could be queued.
void TimelineBuilder::enqueue(quint32 timelineId, std::set<quint32> &changes)
{
    if (timelineId < TIMELINE_LIMIT && buildQueueState) {
        BuildQueueState &s = *buildQueueState;
        std::lock_guard<std::mutex> lock(s.mutex);
        for (quint32 c : changes) {
            const quint32 kind = c >> 28, argument = c & 0x0FFFFFFFu;
            const quint32 frameArrayId = argument >> 16, elementIndex = argument & 0xFFFF;
            quint32 key = 0;
            BuildJob job;
            switch (kind) {
            case 0:
                key = argument << 4 | 1;
                job = {3, 0, 0};
                break;
            case 1:
                key = argument << 4 | 1;
                job = {4, 0, 0};
                break;
            case 2:
                key = timelineId << 4;
                job = {1, argument, 0};
                break;
            case 3:
                key = frameArrayId << 4 | 1;
                job = {1, timelineId, elementIndex};
                break;
            case 4:
                key = timelineId << 4 | 2;
                job = {1, argument, 0};
                break;
            case 5:
                key = timelineId << 4;
                job = {2, argument, 0};
                break;
            case 6:
                key = frameArrayId << 4 | 1;
                job = {2, timelineId, elementIndex};
                break;
            default:
                continue;
            }
            if (addJob(key, job)) {
                if (s.queue.size() == 1)
                    buildQueuePost(true);
                // Released only once the entry is in the queue, so that the woken worker finds it.
                s.work.release();
            }
        }
    }
    changes.clear();
}

void TimelineBuilder::enqueuePending(std::map<quint32, std::set<quint32>> &pending)
{
    for (auto &timeline : pending)
        enqueue(timeline.first, timeline.second);
}

void TimelineBuilder::enqueuePending(const std::map<quint32, std::set<quint32>> &pending)
{
    // enqueue clears the sets it is given, so a copy keeps the caller's changes intact.
    std::map<quint32, std::set<quint32>> copy = pending;
    enqueuePending(copy);
}

int TimelineBuilder::pendingCount() { return buildQueueCount(); }

int TimelineBuilder::workerCount()
{
    QThreadPool *pool = buildQueueState ? buildQueueState->pool.load() : nullptr;
    return pool ? pool->maxThreadCount() : 0;
}

QString TimelineBuilder::outputFolder()
{
    if (!buildQueueState)
        return QString();
    // The mutex is not recursive, so callers must not already hold it.
    std::lock_guard<std::mutex> lock(buildQueueState->mutex);
    return buildQueueState->folder;
}

// With cancel, user input is still handled, so that an event can set the flag; this ends the wait,
// not the jobs. Without it, input is held back until the queue is empty.
void TimelineBuilder::waitUntilIdle(bool *cancel)
{
    if (cancel) {
        while (buildQueueCount() > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (*cancel)
                return;
            buildQueueSleep();
        }
        return;
    }
    // Without a GUI application there is no cursor to show.
    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    while (buildQueueCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        buildQueueSleep();
    }
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

void TimelineBuilder::waitWithProgress(ProgressHandler &handler)
{
    const int n = buildQueueCount();
    if (n == 0)
        return;
    handler.beginStage(quint64(n));
    for (;;) {
        // Work queued during the wait can raise the count above n; the clamp keeps a negative
        // number from wrapping in quint64.
        handler.setProgress(quint64(std::max(0, n - buildQueueCount())));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (handler.isCancelled())
            break;
        buildQueueSleep();
        if (buildQueueCount() == 0)
            break;
    }
    handler.endStage();
}

// Taking the free tokens keeps workers from starting further entries; the loop then waits until
// only the held ones are left. With keepQueued they remain for resume.
void TimelineBuilder::suspend(ProgressHandler *handler, bool keepQueued)
{
    if (!buildQueueState)
        return;
    BuildQueueState &s = *buildQueueState;
    int held = 0;
    while (s.work.tryAcquire())
        ++held;
    const int total = buildQueueCount() - held;
    const bool staged = handler && total > 0;
    if (staged) {
        handler->beginStage(quint64(total) * 1024);
        handler->advance(1);
    }
    int previous = buildQueueCount();
    int singles = 0;
    while (buildQueueCount() > held) {
        if (handler) {
            const int now = buildQueueCount();
            if (now == previous) {
                // An entry is worth 1024 steps. While none finishes, progress creeps by one per
                // poll, up to 1023; after 200 such steps, a finished entry adds the other 824.
                if (singles < 1023) {
                    handler->advance(1);
                    ++singles;
                }
            } else if (now < previous) {
                handler->advance(quint64(std::max(0, (previous - now) * 1024 - singles)));
                singles = 0;
            }
            previous = now;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        buildQueueSleep();
    }
    if (staged)
        handler->endStage();
    if (!keepQueued) {
        // The tokens of the dropped entries are the ones held above.
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto it = s.queue.begin(); it != s.queue.end();)
            it = it->second.running ? std::next(it) : s.queue.erase(it);
        s.count.store(int(s.queue.size()), std::memory_order_release);
    }
    // A worker reports idle only when the queue becomes empty, which held entries prevent, so it
    // is reported here.
    if (held > 0)
        buildQueuePost(false);
}

// Deletes files whose names no frame array accounts for, then releases a token per queued entry.
// It relies on the workers being at rest, as they are after suspend.
void TimelineBuilder::resume()
{
    if (!buildQueueState)
        return;
    BuildQueueState &s = *buildQueueState;
    QSet<QString> keep;
    auto cursor = Archive::objects<FrameArray>(0);
    while (cursor.next()) {
        keep.insert(cursor->uuidAt(-1).toString(QUuid::WithBraces) + QStringLiteral(".fa"));
        for (int i = 0; i < 40; ++i) {
            const QUuid uuid = cursor->uuidAt(i);
            if (!uuid.isNull())
                keep.insert(uuid.toString(QUuid::WithBraces) + QStringLiteral(".ffa"));
        }
    }
    const QDir folder(outputFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!keep.contains(name))
            QFile::remove(folder.filePath(name));
    // Locked only here, because outputFolder above takes the same mutex.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.queue.empty()) {
        s.work.release(int(s.queue.size()));
        buildQueuePost(true);
    }
}

void TimelineBuilder::shutdown()
{
    if (!buildQueueState)
        return;
    BuildQueueState &s = *buildQueueState;
    // Cleared before the tokens go out, or a woken worker would carry on with the queue. The state
    // may be freed only after waitForDone, since workers use it until they return.
    QThreadPool *pool = s.pool.exchange(nullptr);
    if (pool) {
        s.work.release(pool->maxThreadCount());
        pool->waitForDone();
    }
    buildQueueState.reset();
}
