/*
 * Carries out queued jobs: building a master cue, rendering a master frame file, or copying either
 * to the controllers. A queue worker calls BuildQueueState::runJob, which splits the key into
 * stage and id and picks the step. A build or render hands back a follow-up job, so distribution
 * runs later under the same key. The only state kept here is the map of registered renderers,
 * behind its own mutex.
 */
#include "lx_engine/programming/build_queue_state.h"

#include "lx_engine/programming/build_contributions.h"
#include "lx_engine/programming/build_media_renderers.h"
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"
#include "lx_engine/programming/presets/particle_presets.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_objects/controller.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <mutex>

namespace {

// Controllers with an id of 40 or more get no cue copies and no frame files.
// TimelineBuilder::resume keeps the files of indices 0 to 39, so the two limits must agree.
constexpr quint32 BUILD_JOBS_CONTROLLERS = 40;

std::mutex buildJobsRendererMutex;
std::map<qint32, TimelineBuilder::Renderer> buildJobsRenderers;

// A registered renderer wins over the built-in one. The caller gets a copy and runs it without the
// lock, so a long render blocks neither setRenderer nor other workers. An empty function means
// there is no renderer for the kind.
TimelineBuilder::Renderer buildJobsRenderer(qint32 kind)
{
    {
        std::lock_guard<std::mutex> lock(buildJobsRendererMutex);
        const auto it = buildJobsRenderers.find(kind);
        if (it != buildJobsRenderers.end())
            return it->second;
    }
    // Read after the renderer lock is released, because outputFolder takes the queue's mutex. The
    // lambdas keep the folder by value, so a render in progress stays with the folder it started
    // with.
    const QString folder = TimelineBuilder::outputFolder();
    switch (kind) {
    case 200:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return MediaClipRenderer(folder).render(e, c);
        };
    case 203:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return EscapeVelocityRenderer(folder).render(e, c);
        };
    case 207:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return renderGradientNoiseFrames(e, c, folder);
        };
    case 211:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return renderParticleFrames(e, c, folder);
        };
    case 217:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return renderRippleFrames(e, c, folder);
        };
    case 219:
        return [folder](const TimelineFragment &e, const std::atomic<bool> *c) {
            return renderGradientMeshFrames(e, c, folder);
        };
    default:
        return {};
    }
}

bool buildJobsAcceptedKind(qint32 kind)
{
    return (kind >= 0 && kind <= 14) || kind == 100 || (kind >= 200 && kind <= 219) || (kind >= 300 && kind <= 303);
}

// The controllers in ObjectId order.
template <class Fn> void buildJobsForEachController(Fn fn)
{
    auto cursor = Archive::objects<Controller>(0);
    while (cursor.next())
        fn(*cursor.current());
}

// Opens the controller's copy of the timeline's cue list, or adds an empty one the first time.
// Controller 3 and timeline 12 give object 12 in array 103. distributeCue calls this with its
// transaction open.
Archive::ObjectPtr<Cuelist> buildJobsEditCopy(quint32 controllerId, quint32 timelineId)
{
    const Archive::ArrayId array = Archive::ArrayId(100 + controllerId);
    Archive::ObjectPtr<Cuelist> copy(Archive::editObject(array, timelineId, 0));
    if (copy.get())
        return copy;
    Archive::ObjectPtr<Archive::ObjectBase> added(new Cuelist, 0, 0);
    Archive::ObjectId id = timelineId;
    Archive::addObject(array, id, added, 0);
    return Archive::ObjectPtr<Cuelist>(added);
}

} // namespace

// An empty renderer removes the registration, and the kind falls back to its built-in renderer if
// it has one.
void TimelineBuilder::setRenderer(qint32 contentKind, Renderer renderer)
{
    std::lock_guard<std::mutex> lock(buildJobsRendererMutex);
    if (renderer)
        buildJobsRenderers[contentKind] = std::move(renderer);
    else
        buildJobsRenderers.erase(contentKind);
}

// Rebuilds the master cue at one time from the elements that end and start there. The cue is
// inserted, refilled or removed to match the timeline as it is now, so the job can be repeated
// after further edits.
void TimelineBuilder::buildCue(const Archive::ObjectPtr<Timeline> &timeline, qint32 timeMs)
{
    Archive::EditTransaction edit(0);
    LookBuilder builder;
    const auto cuelist = Archive::editObject<Cuelist>(timeline->objectId(), 0);
    if (!cuelist.get())
        return;
    const SequencePoint *point = timeline->timePointAt(timeMs);
    // Cue times are hundredths of a second: 1234 ms becomes 123. distributeCue must divide in the
    // same way to find this cue.
    const qint32 cueTime = timeMs / 10;
    // findCue also gives a position when no cue has this time, so the time is compared as well; if
    // it differs, the position is where the new cue goes.
    size_t position = cuelist->findCue(cueTime);
    const bool exists = position < cuelist->cues().size() && cuelist->cues()[position].time == cueTime;
    // The cue list ends at the timeline's length: playback loops and ends
    // there, so that cue stays (with an empty look) when no point is left.
    const bool endCue = timeMs == timeline->properties().getLength();
    if (!point && !endCue) {
        // The later distribution finds no master cue at this time and removes the controllers'
        // copies too.
        if (exists)
            cuelist->removeCue(position);
        edit.commit();
        return;
    }
    if (!exists)
        position = cuelist->insertCue(position, cueTime);
    Cue &cue = cuelist->cueAt(position);
    // An existing cue still holds its old macros; without this a rebuild would append them a
    // second time.
    cue.macros.clear();
    if (!point) {
        builder.build(cue.look, 0);
        edit.commit();
        return;
    }

    const auto &sequence = timeline->sequence();
    const qint32 first = sequence.empty() ? 0 : sequence.begin()->first;
    // Both bits of 0x24 must be set; 0x04 or 0x20 alone leaves the rule off. It applies only at
    // the first point of the sequence.
    const bool skipRule = (timeline->options().optionFlags & 0x24u) == 0x24u && timeMs == first;
    const SequencePoint *atZero = skipRule ? timeline->timePointAt(0) : nullptr;
    // True when an element starting at time 0 has the same targets as the ending one, whose
    // release is then left out.
    const auto skipped = [&](const TimelineFragment &ending) {
        if (!atZero)
            return false;
        for (quint32 id : atZero->starting) {
            const TimelineFragment *start = timeline->getElementAt(id);
            if (start && start->content.targets == ending.content.targets)
                return true;
        }
        return false;
    };
    // Releases reach the builder before the starts at the same time. Ids without an element are
    // passed over.
    for (quint32 id : point->ending) {
        const TimelineFragment *element = timeline->getElementAt(id);
        if (element && buildJobsAcceptedKind(element->kind()) && !skipped(*element))
            TimelineElBuild::buildRelease(*element, builder);
    }
    for (quint32 id : point->starting) {
        const TimelineFragment *element = timeline->getElementAt(id);
        if (element && buildJobsAcceptedKind(element->kind()))
            TimelineElBuild::buildStart(*element, builder);
    }
    // -1 means unset and must be tested before the cast, which would turn it into 4294967295.
    if (point->flagNumber != -1)
        cue.macros.emplace_back(2, quint32(point->flagNumber));
    if (point->waypointRef != -1)
        cue.macros.emplace_back(6, quint32(point->waypointRef));
    builder.build(cue.look, 0);
    edit.commit();
}

// Brings the controllers' copies of one cue in line with the master. The look is restricted to the
// controller's patched elements, while the macros are copied whole.
void TimelineBuilder::distributeCue(const Archive::ObjectPtr<Timeline> &timeline, qint32 timeMs)
{
    Archive::EditTransaction edit(0);
    const quint32 timelineId = timeline->objectId();
    const auto master = Archive::getObject<Cuelist>(timelineId, 0);
    if (!master.get())
        return;
    const qint32 cueTime = timeMs / 10;
    const size_t at = master->findCue(cueTime);
    // Null means the master has no such cue. The pointer leads into the master's cue list, so
    // master must stay alive while it is used.
    const Cue *source = at < master->cues().size() && master->cues()[at].time == cueTime ? &master->cues()[at] : nullptr;
    buildJobsForEachController([&](const Controller &controller) {
        const quint32 controllerId = controller.objectId();
        if (controllerId >= BUILD_JOBS_CONTROLLERS)
            return;
        const auto copy = buildJobsEditCopy(controllerId, timelineId);
        size_t position = copy->findCue(cueTime);
        const bool exists = position < copy->cues().size() && copy->cues()[position].time == cueTime;
        if (!source) {
            if (exists)
                copy->removeCue(position);
            return;
        }
        if (!exists)
            position = copy->insertCue(position, cueTime);
        Cue &cue = copy->cueAt(position);
        cue.macros = source->macros;
        // A named variable, so that the patch stays locked until copyRestricted has read its bits.
        const PatchCache::LockedElements patch = PatchCache::instance().lockedControllerElements(controllerId);
        cue.look.copyRestricted(source->look, patch.bits());
    });
    edit.commit();
}

// Writes a file per controller from the master frames, under the controller's own UUID. With renew
// that UUID is replaced first, so new content gets a new name. A missing element, frame array or
// matrix counts as success, since there is nothing to write.
bool TimelineBuilder::distributeFrameArray(const Archive::ObjectPtr<Timeline> &timeline, quint32 elementIndex,
                                           bool renew)
{
    const TimelineFragment *element = timeline->getElementAt(elementIndex);
    if (!element)
        return true;
    const Archive::ObjectId frameArrayId = Archive::ObjectId(element->frameArrayId);
    const auto frameArray = Archive::getObject<FrameArray>(frameArrayId, 0);
    if (!frameArray.get())
        return true;
    const auto matrix = Archive::getObject<PixelMatrix>(frameArray->pixelMatrixId(), 0);
    if (!matrix.get())
        return true;
    const QString folder = outputFolder();
    bool result = true;
    buildJobsForEachController([&](const Controller &controller) {
        const quint32 controllerId = controller.objectId();
        const quint8 model = controller.kind();
        if (controllerId >= BUILD_JOBS_CONTROLLERS || !(model == 1 || model == 2 || model == 3 || model == 7))
            return;
        QUuid uuid;
        if (renew) {
            // An edit that throws is tried again, up to three times, each in a new transaction.
            // The UUID is read back after the commit, so a value that was not stored never names a
            // file.
            for (int attempt = 0; attempt < 3 && uuid.isNull(); ++attempt) {
                try {
                    Archive::EditTransaction edit(0);
                    const auto editable = Archive::editObject<FrameArray>(frameArrayId, 0);
                    if (!editable.get())
                        continue;
                    editable->renewUuid(int(controllerId));
                    edit.commit();
                    const auto stored = Archive::getObject<FrameArray>(frameArrayId, 0);
                    if (stored.get())
                        uuid = stored->uuidAt(int(controllerId));
                } catch (const Archive::archive_exception &) {
                }
            }
        } else {
            const auto stored = Archive::getObject<FrameArray>(frameArrayId, 0);
            if (stored.get())
                uuid = stored->uuidAt(int(controllerId));
        }
        // Without a UUID of its own the controller would share, and
        // overwrite, the file of the null UUID.
        if (uuid.isNull()) {
            result = false;
            return;
        }
        if (!result)
            return;
        const PatchCache::LockedElements patch = PatchCache::instance().lockedControllerElements(controllerId);
        result = FrameArrayRegistry::instance().writeControllerFile(quint32(frameArrayId), folder, uuid,
                                                                    int(controllerId), *matrix, patch.bits());
    });
    return result;
}

// Returns true when followUp is to be queued under the same key. Key 193 is 12 × 16 + 1: stage 1,
// id 12. Stage 0 ids are timelines, stage 1 ids frame arrays. The caller must not hold the queue's
// mutex, because outputFolder locks it.
bool BuildQueueState::runJob(quint32 key, const BuildJob &job, const std::atomic<bool> *cancel, BuildJob &followUp)
{
    const quint32 stage = key & 0xF, id = key >> 4;
    try {
        if (stage == 0) {
            const auto timeline = Archive::getObject<Timeline>(id, 0);
            if (!timeline.get())
                return false;
            if (job.type == 1) {
                TimelineBuilder::buildCue(timeline, qint32(job.value));
                followUp = {2, job.value, 0};
                return true;
            }
            if (job.type == 2)
                TimelineBuilder::distributeCue(timeline, qint32(job.value));
            return false;
        }
        if (stage != 1)
            return false;
        const QString folder = TimelineBuilder::outputFolder();
        if (job.type == 3) {
            FrameArrayRegistry::instance().park(id, folder);
            return false;
        }
        if (job.type == 4) {
            FrameArrayRegistry::instance().unpark(id, folder);
            return false;
        }
        if (job.type != 1 && job.type != 2)
            return false;
        // In stage 1 the value is a timeline id that may carry the NEW_CONTENT flag bit, which has
        // to be masked off before the lookup.
        const quint32 timelineId = job.value & ~TimelineBuilder::NEW_CONTENT;
        const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
        if (!timeline.get())
            return false;
        if (job.type == 2) {
            TimelineBuilder::distributeFrameArray(timeline, job.index, (job.value & TimelineBuilder::NEW_CONTENT) != 0);
            return false;
        }
        const TimelineFragment *element = timeline->getElementAt(job.index);
        if (!element)
            return false;
        const TimelineBuilder::Renderer renderer = buildJobsRenderer(element->kind());
        if (!renderer)
            return false;
        const int result = renderer(*element, cancel);
        // addJob sets cancel when the same job is queued again, so this result is dropped and the
        // repeat sends the follow-up.
        if (result == -1 || (cancel && cancel->load()))
            return false;
        // Result 0 is distributed under the stored UUIDs; only 1, a new master file, makes
        // distributeFrameArray renew them.
        followUp = {2, timelineId | (result == 1 ? TimelineBuilder::NEW_CONTENT : 0u), job.index};
        return true;
    } catch (const Archive::archive_exception &) {
        // The job's transaction was abandoned; the project stays as it was.
        return false;
    }
}
