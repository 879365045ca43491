/*
 * Swaps the contents of timeline elements with those the command holds, so one routine, apply(),
 * serves both redo and undo: each run leaves the replaced contents in m_contents for the next. A
 * frame array that a content no longer needs is parked in m_frameArrays and put back when the swap
 * is reversed. canExecute() and apply() leave a note in m_waitForBuilds, which
 * removesFrameArrays() reads once and clears. afterEdit() then reports the edited elements and
 * queues a rebuild.
 */
#include "lx_gui/widgets/modify_timeline_el_command.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/timeline_elements.h"

#include <algorithm>
#include <iterator>

namespace {

// The target entries of the usage index follow the targets that changed.
void modifyCommandMoveTargets(Archive::ObjectId timeline, quint32 element, const TimelineEl &from,
                              const TimelineEl &to)
{
    // Both target ranges must be sorted alike for set_difference. Going from targets {1, 2, 3} to
    // {2, 3, 4} gives gone {1} and added {4}, so the entries of 2 and 3 are left alone.
    std::vector<FixOrGroupKey> gone;
    std::set_difference(from.targets.begin(), from.targets.end(), to.targets.begin(), to.targets.end(),
                        std::back_inserter(gone));
    std::vector<FixOrGroupKey> added;
    std::set_difference(to.targets.begin(), to.targets.end(), from.targets.begin(), from.targets.end(),
                        std::back_inserter(added));
    for (const FixOrGroupKey &key : gone)
        UsageTracker::updateTimelineTarget(key, timeline, element, false, 0);
    for (const FixOrGroupKey &key : added)
        UsageTracker::updateTimelineTarget(key, timeline, element, true, 0);
}

} // namespace

ModifyTimelineElCommand::ModifyTimelineElCommand(Archive::ObjectId timelineId,
                                                 const std::map<quint32, TimelineEl> &contents,
                                                 const QString &text, qint32 mergeKey, QUndoCommand *parent)
    : TimelineElCommand(timelineId, text, mergeKey, parent), m_contents(contents)
{}

bool ModifyTimelineElCommand::canExecute()
{
    const auto timeline = Archive::getObject<Timeline>(timelineId(), 0);
    if (!timeline)
        return true;
    // Counts the net gain: three elements that newly need a frame array and two that stop needing
    // one ask for the capacity of one.
    qint64 total = 0;
    for (const auto &entry : m_contents) {
        if (!timeline->hasElement(entry.first))
            continue;
        const bool had = timeline->elementContent(entry.first).needsFrameArray();
        const bool needs = entry.second.needsFrameArray();
        if (!had && needs) {
            ++total;
        } else if (had && !needs) {
            --total;
            // Must be noted here, because renewsFrameArrays() skips a content that stops needing
            // its frame array.
            m_waitForBuilds = true;
        }
    }
    // The cast is reached only for a positive total; a negative one would wrap to a huge count.
    return total <= 0 || confirmFrameArrayCapacity(quint64(total));
}

int ModifyTimelineElCommand::id() const
{
    return commandIdOf<ModifyTimelineElCommand>();
}

bool ModifyTimelineElCommand::removesFrameArrays()
{
    // The flag covers one edit, so it is cleared as it is read. renewsFrameArrays() is consulted
    // only when the flag was not set.
    const bool wait = m_waitForBuilds;
    m_waitForBuilds = false;
    return wait || renewsFrameArrays();
}

bool ModifyTimelineElCommand::renewsFrameArrays() const
{
    // A worker finishing a render commits the frame array's UUIDs; had it
    // done so between this edit's renewal of the same frame array and the
    // commit, the edit's commit would fail.
    const auto timeline = Archive::getObject<Timeline>(timelineId(), 0);
    if (!timeline)
        return false;
    for (const auto &entry : m_contents) {
        // An element without a frame array, id -1, has nothing to renew.
        if (!timeline->hasElement(entry.first) || timeline->elementFrameArray(entry.first) == -1)
            continue;
        const TimelineEl &current = timeline->elementContent(entry.first);
        if (!current.needsFrameArray() || !entry.second.needsFrameArray())
            continue;
        if (current.parameters.kind() != entry.second.parameters.kind() ||
            current.renderedParametersDiffer(entry.second))
            return true;
    }
    return false;
}

void ModifyTimelineElCommand::apply()
{
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    const bool first = state() == New;
    std::map<quint32, TimelineEl> kept;
    // Worked on as a copy; the members are replaced together after the loop.
    std::map<quint32, Archive::ObjectPtr<FrameArray>> frameArrays = m_frameArrays;
    bool wait = false;
    for (const auto &entry : m_contents) {
        const quint32 element = entry.first;
        // Copied by value, since the content in the timeline is about to be replaced and the old
        // one is still needed for the usage entries and the next undo or redo.
        const TimelineEl current = timeline->elementContent(element);
        qint32 frameArrayId = -1;
        if (current.needsFrameArray()) {
            frameArrayId = timeline->elementFrameArray(element);
            if (!entry.second.needsFrameArray()) {
                VastelOperations::removeFrameArray(frameArrayId, frameArrays[element], m_changes);
                frameArrayId = -1;
            }
        } else if (entry.second.needsFrameArray()) {
            // Only the first run makes a frame array. If redo added one, undo parks it and the
            // next redo restores that same one, which then leaves the parked map.
            if (first) {
                frameArrayId = VastelOperations::addFrameArrayFor(entry.second, -1);
            } else {
                frameArrayId = VastelOperations::restoreFrameArray(frameArrays[element], m_changes);
                frameArrays.erase(element);
            }
            // The next edit may take this frame array away again.
            wait = true;
        }
        TimelineEl content = entry.second;
        timeline->modifyElementContent(element, content, frameArrayId, m_changes);
        // The usage entries follow what the timeline holds after the edit, not the content handed
        // in.
        const TimelineEl &applied = timeline->elementContent(element);
        modifyCommandMoveTargets(timelineId(), element, current, applied);
        UsageTracker::updateTimelineElementUse(timelineId(), element, &current, &applied, 0);
        VastelOperations::updateGuiFeatureUse(current, false);
        VastelOperations::updateGuiFeatureUse(applied, true);
        kept.emplace(element, current);
    }
    // Completes the swap: when element 7 goes from A to B, the command now holds A; undo writes A
    // and keeps B for redo.
    m_contents = std::move(kept);
    m_frameArrays = std::move(frameArrays);
    m_waitForBuilds = m_waitForBuilds || wait;
}

void ModifyTimelineElCommand::afterEdit()
{
    if (TimelineElEditCallbackInterface *callback = editCallback()) {
        // The swap keeps the element ids as keys, so these are the edited elements after undo as
        // well as redo.
        std::vector<quint32> ids;
        for (const auto &entry : m_contents)
            ids.push_back(entry.first);
        callback->contentsChanged(timelineId(), ids);
    }
    queueRebuild();
}
