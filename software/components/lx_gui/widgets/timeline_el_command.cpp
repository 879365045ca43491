#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_engine/programming/build_queue.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <algorithm>

TimelineElEditCallbackInterface::~TimelineElEditCallbackInterface() = default;

void TimelineElEditCallbackInterface::rowsChanged(quint32) {}

void TimelineElEditCallbackInterface::selectionChanged(quint32) {}

TimelineElCommand::TimelineElCommand(Archive::ObjectId timelineId, const QString &text, qint32 mergeKey,
                                     QUndoCommand *parent)
    : ArchiveCommand(text, parent), m_timelineId(timelineId), m_mergeKey(mergeKey)
{}

TimelineElCommand::~TimelineElCommand() = default;

bool TimelineElCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const TimelineElCommand *>(other);
    return newer && m_mergeKey != -1 && newer->m_timelineId == m_timelineId &&
           newer->m_mergeKey == m_mergeKey;
}

void TimelineElCommand::beforeEdit()
{
    if (removesFrameArrays())
        TimelineBuilder::waitUntilIdle(nullptr);
    // Keys of a run that failed are not this run's.
    m_changes.keys.clear();
    if (m_callback)
        m_callback->setEditInProgress(true);
}

void TimelineElCommand::editFinished()
{
    if (m_callback)
        m_callback->setEditInProgress(false);
}

Archive::ObjectPtr<Timeline> TimelineElCommand::editTimeline() const
{
    return Archive::editObject<Timeline>(m_timelineId, 0);
}

void TimelineElCommand::queueRebuild()
{
    TimelineBuilder::enqueue(m_timelineId, m_changes.keys);
}

void TimelineElCommand::swapLength(Timeline &timeline, qint32 lengthBefore)
{
    qint32 &length = timeline.properties().length;
    if (m_replacedLength >= 0 && m_replacedLength != length) {
        // The programming's end moves with the length.
        m_changes.addTime(std::min(length, m_replacedLength));
        timeline.setLength(m_replacedLength);
    }
    m_replacedLength = length != lengthBefore ? lengthBefore : -1;
}

bool TimelineElCommand::removesFrameArrays()
{
    return false;
}
