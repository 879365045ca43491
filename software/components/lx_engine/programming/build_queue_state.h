#pragma once

// Inside the build queue: shared by the queue and the jobs it runs.

#include "lx_engine/programming/build_queue.h"

#include <QSemaphore>
#include <QThreadPool>

#include <mutex>

struct BuildQueueState
{
    QString folder;
    // Null once shutdown has begun: the workers' signal to end.
    std::atomic<QThreadPool *> pool{nullptr};
    std::unique_ptr<QThreadPool> ownedPool;
    // A standard mutex: the thread checkers see its hand-overs.
    std::mutex mutex;
    QSemaphore work{0};
    std::map<quint32, BuildQueueEntry> queue;
    // The entry count, for the readers that take no lock.
    std::atomic<int> count{0};

    static BuildQueueState *current();
    // Runs one job of the key; true with a follow-up job to merge.
    static bool runJob(quint32 key, const BuildJob &job, const std::atomic<bool> *cancel, BuildJob &followUp);
};
