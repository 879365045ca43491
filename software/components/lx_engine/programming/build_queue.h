#pragma once

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QEvent>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>

class FrameArrayRegistry;
class ProgressHandler;
class TimelineFragment;

struct BuildJob
{
    qint32 type = 0;
    quint32 value = 0;
    quint32 index = 0;
    bool operator==(const BuildJob &o) const { return type == o.type && value == o.value && index == o.index; }
};

struct BuildQueueEntry
{
    bool running = false;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::list<BuildJob> jobs;
};

// The process-wide background build: edits hand in change codes per
// timeline, which become jobs keyed by timeline (cue lists) or by frame array
// (frame files); a pool of low-priority workers runs them, one worker per key
// at a time.
class TimelineBuilder
{
public:
    static constexpr quint32 TIMELINE_LIMIT = 150;
    static constexpr quint32 NEW_CONTENT = 0x80000000u;

    // busy: the queue went from empty to non-empty (true) or became empty.
    class QueueEvent : public QEvent
    {
    public:
        explicit QueueEvent(bool isBusy) : QEvent(eventType()), busy(isBusy) {}
        static QEvent::Type eventType();
        bool busy;
    };

    // Answers -1 (failed), 0 (the current master exists) or 1 (new master).
    using Renderer = std::function<int(const TimelineFragment &element, const std::atomic<bool> *cancel)>;

    static void initialise(const QString &projectFolder);
    static void enqueue(quint32 timelineId, std::set<quint32> &changes);
    static void enqueuePending(std::map<quint32, std::set<quint32>> &pending);
    static void enqueuePending(const std::map<quint32, std::set<quint32>> &pending);
    static int pendingCount();
    static QString outputFolder();
    static void waitUntilIdle(bool *cancel);
    static void waitWithProgress(ProgressHandler &handler);
    // Stops the workers taking jobs and waits for the running ones; the
    // queued jobs wait for resume, or are dropped (a project closing).
    static void suspend(ProgressHandler *handler, bool keepQueued = true);
    static void resume();
    static void shutdown();
    static int workerCount();

    // The renderer of a frame-array content kind; an empty function puts the
    // built-in one back.
    static void setRenderer(qint32 contentKind, Renderer renderer);

    // The jobs (they run on a worker thread, on the current database).
    static void buildCue(const Archive::ObjectPtr<Timeline> &timeline, qint32 timeMs);
    static void distributeCue(const Archive::ObjectPtr<Timeline> &timeline, qint32 timeMs);
    static bool distributeFrameArray(const Archive::ObjectPtr<Timeline> &timeline, quint32 elementIndex, bool renew);

private:
    friend class BuildTask;
    // Called with the queue mutex held; true when the entry was created.
    static bool addJob(quint32 key, const BuildJob &job);
};
