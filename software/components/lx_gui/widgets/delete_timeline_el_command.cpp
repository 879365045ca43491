/*
 * Removes a set of timeline elements with their frame arrays and puts them back on undo. The
 * constructor copies content, times and frame array ids out of the timeline, since nothing could
 * be read from it after the removal. doRedo removes the elements and records the trimmed numbers;
 * doUndo works from those records. As state() still names the previous edit during a run, Redone
 * stands for an undo in progress.
 */
#include "lx_gui/widgets/delete_timeline_el_command.h"

#include <QObject>

using VastelOperations::TimelineElSnapshot;

DeleteTimelineElCommand::DeleteTimelineElCommand(Archive::ObjectId timelineId,
                                                 const std::set<quint32> &elements, QUndoCommand *parent)
    : TimelineElCommand(timelineId, QObject::tr("Delete Timeline Element"), -1, parent)
{
    const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
    if (!timeline)
        return;
    // The set gives ascending ids without duplicates, and m_ids and m_snapshots grow together.
    // With 3, 7 and 9 requested and 7 absent, both hold entries for 3 and 9 only. If the timeline
    // is not found, both stay empty.
    for (const quint32 id : elements) {
        if (!timeline->hasElement(id))
            continue;
        const auto times = timeline->elementTimes(id);
        const auto fadeAndRelease = timeline->elementFadeAndRelease(id);
        TimelineElSnapshot snapshot(timeline->elementContent(id), times.first, times.second,
                                    fadeAndRelease.first, fadeAndRelease.second);
        snapshot.frameArrayId = timeline->elementFrameArray(id);
        snapshot.elementId = qint32(id);
        m_ids.push_back(id);
        m_snapshots.push_back(std::move(snapshot));
    }
}

bool DeleteTimelineElCommand::removesFrameArrays()
{
    // This edit is a redo.
    return state() != Redone;
}

void DeleteTimelineElCommand::doRedo()
{
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    std::vector<TimelineElSnapshot> snapshots = m_snapshots;
    for (TimelineElSnapshot &snapshot : snapshots) {
        VastelOperations::removeTimelineElement(*timeline, quint32(snapshot.elementId), m_changes);
        if (snapshot.frameArrayId != -1)
            VastelOperations::removeFrameArray(snapshot.frameArrayId, snapshot.frameArraySlot, m_changes);
    }
    // Trimmed after the loop, because numbers can only fall out of use once all the elements are
    // gone. The result goes to a local first, so m_numbers is replaced together with the
    // snapshots.
    std::vector<qint32> numbers;
    VastelOperations::trimTimelineNumbers(*timeline, numbers);
    m_snapshots = std::move(snapshots);
    m_numbers = std::move(numbers);
}

void DeleteTimelineElCommand::doUndo()
{
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    // Undo reverses the order of doRedo: the numbers were trimmed last, so they come back first.
    VastelOperations::restoreTimelineNumbers(*timeline, m_numbers);
    std::vector<TimelineElSnapshot> snapshots = m_snapshots;
    for (TimelineElSnapshot &snapshot : snapshots) {
        // The array must exist again before the element that is added with its id.
        if (snapshot.frameArrayId != -1)
            VastelOperations::restoreFrameArray(snapshot.frameArraySlot, m_changes);
        VastelOperations::addTimelineElement(*timeline, snapshot.content, snapshot.start, snapshot.end,
                                             snapshot.fade, snapshot.release, snapshot.elementId,
                                             snapshot.frameArrayId, m_changes);
    }
    m_snapshots = std::move(snapshots);
}

void DeleteTimelineElCommand::afterEdit()
{
    if (TimelineElEditCallbackInterface *callback = editCallback()) {
        // An undo reports the elements as inserted again, with the same flag a repeated creation
        // uses; a first run or a redo reports them as removed.
        if (state() == Redone)
            callback->elementsInserted(timelineId(), m_ids, true);
        else
            callback->elementsRemoved(timelineId(), m_ids);
    }
    queueRebuild();
}
