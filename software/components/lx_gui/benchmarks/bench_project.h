#pragma once

// The project that the command benchmarks share: one project database,
// current for database 0, with a timeline of 1000 elements over 50 fixtures
// and the usage index; and the timing of a reference call.

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_defaults.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace BenchProject {

using Clock = std::chrono::steady_clock;

inline uint32_t database()
{
    static const uint32_t db = [] {
        const uint32_t id = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(id);
        Archive::EditTransaction edit(id);
        ensureProjectDefaults(id);
        edit.commit();
        return id;
    }();
    return db;
}

inline Archive::ObjectId timeline()
{
    static const Archive::ObjectId id = [] {
        database();
        Archive::EditTransaction edit(0);
        const auto made = Archive::addNewObject<Timeline>(0);
        made->setLength(2000000);
        edit.commit();
        Archive::EditTransaction fill(0);
        const auto edited = Archive::editObject<Timeline>(made->objectId(), 0);
        TimelineChangeSet changes;
        for (int i = 0; i < 1000; ++i) {
            TimelineEl content;
            content.setKind(100);
            content.targets = {FixOrGroupKey(1, quint16(i % 50))};
            VastelOperations::addTimelineElement(*edited, content, i * 1000, i * 1000 + 500, 0, 0, -1, -1,
                                                 changes);
        }
        fill.commit();
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
        return made->objectId();
    }();
    return id;
}

// Seconds of one call of the reference: the best of a few timed batches,
// taken once per reference so every ratio divides by the same figure.
inline double bestSeconds(const std::function<void()> &once, int batchSize)
{
    double best = 1e9;
    for (int batch = 0; batch < 7; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < batchSize; ++i)
            once();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / batchSize);
    }
    return best;
}

} // namespace BenchProject
