/*
 * Adds timeline elements as an undoable edit, with a frame array for each content that needs one,
 * and takes them away again on undo. The snapshots carry everything between runs: the constructor
 * fills in the request, doRedo adds the ids it obtained, and doUndo uses those ids and keeps what
 * the next redo needs. Both edits work on a copy and store it as their last step. While an edit
 * and its afterEdit run, state() still names the previous edit, and several methods here rely on
 * that.
 */
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"

#include <QObject>

using VastelOperations::TimelineElSnapshot;

CreateTimelineElementsCommand::CreateTimelineElementsCommand(Archive::ObjectId timelineId,
                                                             const TimelineElementDescription &element,
                                                             QUndoCommand *parent)
    : TimelineElCommand(timelineId, QObject::tr("New Timeline Element"), -1, parent)
{
    TimelineElSnapshot snapshot(element.content, element.start, element.end, element.fade, element.release);
    snapshot.frameArrayId = element.frameArrayId;
    m_snapshots.push_back(std::move(snapshot));
}

bool CreateTimelineElementsCommand::canExecute()
{
    // Counts only the contents that need a frame array; the capacity check then decides whether
    // the command may run.
    quint64 count = 0;
    for (const TimelineElSnapshot &snapshot : m_snapshots) {
        if (snapshot.content.needsFrameArray())
            ++count;
    }
    return confirmFrameArrayCapacity(count);
}

bool CreateTimelineElementsCommand::removesFrameArrays()
{
    // This edit is an undo.
    return state() == Redone;
}

void CreateTimelineElementsCommand::doRedo()
{
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    // Worked on a copy: a failed run must leave the snapshots as they were.
    std::vector<TimelineElSnapshot> snapshots = m_snapshots;
    // Only the first run allocates a frame array, where an id of -1 asks for the next free one.
    // Later redos restore the array through the slot that doUndo passed to removeFrameArray.
    const bool first = state() == New;
    for (TimelineElSnapshot &snapshot : snapshots) {
        if (snapshot.content.needsFrameArray()) {
            if (first)
                snapshot.frameArrayId = VastelOperations::addFrameArrayFor(snapshot.content, snapshot.frameArrayId);
            else
                VastelOperations::restoreFrameArray(snapshot.frameArraySlot, m_changes);
        }
        TimelineEl &content = snapshot.content;
        // A content without a valueB takes the first composition linked to its first target, or
        // stays at -1 if there is none. The result is kept in the snapshot, so a later redo reuses
        // a value found here instead of looking it up again.
        if (!content.targets.empty() && content.valueB == -1) {
            const FixOrGroupKey target = *content.targets.begin();
            if (target.kind() == 10 || target.kind() == 13) {
                const auto &linked = UsageTracker::compositionsOfOwner(target.id(), 0);
                content.valueB = linked.empty() ? -1 : qint32(*linked.begin());
            }
        }
        // The snapshot's own elementId goes in and the resulting id comes back. After an undo this
        // is the earlier id, which is how a redo asks for the same element.
        snapshot.elementId = qint32(VastelOperations::addTimelineElement(
            *timeline, content, snapshot.start, snapshot.end, snapshot.fade, snapshot.release,
            snapshot.elementId, snapshot.frameArrayId, m_changes));
        if (content.parameters.kind() == 100)
            snapshot.timelineNumber = VastelOperations::reserveTimelineNumber(*timeline);
    }
    m_snapshots = std::move(snapshots);
}

void CreateTimelineElementsCommand::doUndo()
{
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    std::vector<TimelineElSnapshot> snapshots = m_snapshots;
    for (TimelineElSnapshot &snapshot : snapshots) {
        // The element goes before its frame array, so it is not left pointing at an array that has
        // been removed.
        VastelOperations::removeTimelineElement(*timeline, quint32(snapshot.elementId), m_changes);
        if (snapshot.timelineNumber != -1)
            VastelOperations::releaseTimelineNumber(*timeline, snapshot.timelineNumber);
        if (snapshot.frameArrayId != -1)
            VastelOperations::removeFrameArray(snapshot.frameArrayId, snapshot.frameArraySlot, m_changes);
    }
    m_snapshots = std::move(snapshots);
}

void CreateTimelineElementsCommand::afterEdit()
{
    // Redone here means an undo has just run. The last argument of elementsInserted is false for
    // the first run and true for a redo after an undo.
    if (TimelineElEditCallbackInterface *callback = editCallback()) {
        if (state() == Redone)
            callback->elementsRemoved(timelineId(), elementIds());
        else
            callback->elementsInserted(timelineId(), elementIds(), state() != New);
    }
    queueRebuild();
}

std::vector<quint32> CreateTimelineElementsCommand::elementIds() const
{
    // The ids come from doRedo, so the list has meaning only once the command has run.
    std::vector<quint32> ids;
    for (const TimelineElSnapshot &snapshot : m_snapshots)
        ids.push_back(quint32(snapshot.elementId));
    return ids;
}
