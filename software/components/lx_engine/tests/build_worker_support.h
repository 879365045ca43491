#pragma once

// A renderer for tests beside the background build: each render ends the way
// a worker hands a new master to a controller, with its own commit of the
// frame array's UUID, tried three times.

#include "lx_engine/programming/build_queue.h"

#include "lx_objects/frame_array.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <atomic>

namespace BuildWorkerSupport {

inline void renderLikeTheWorkers(qint32 contentKind)
{
    TimelineBuilder::setRenderer(contentKind, [](const TimelineFragment &element, const std::atomic<bool> *) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                Archive::EditTransaction edit(0);
                if (const auto frames = Archive::editObject<FrameArray>(Archive::ObjectId(element.frameArrayId), 0))
                    frames->renewUuid(1);
                edit.commit();
                break;
            } catch (const Archive::archive_exception &) {
            }
        }
        return 0;
    });
}

// The background build of a test's project, with that renderer for the
// content kind; stopped, and the built-in renderer back, when it goes.
class BuildWorkers
{
public:
    BuildWorkers(qint32 contentKind, const QString &projectFolder) : m_kind(contentKind)
    {
        renderLikeTheWorkers(contentKind);
        TimelineBuilder::initialise(projectFolder);
    }
    ~BuildWorkers()
    {
        TimelineBuilder::shutdown();
        TimelineBuilder::setRenderer(m_kind, {});
    }
    BuildWorkers(const BuildWorkers &) = delete;
    BuildWorkers &operator=(const BuildWorkers &) = delete;

private:
    qint32 m_kind;
};

} // namespace BuildWorkerSupport
