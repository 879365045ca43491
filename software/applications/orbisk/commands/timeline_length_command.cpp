#include "orbisk/commands/timeline_length_command.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_gui/operations/timeline_length_operations.h"

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

SetTimelineLengthCommand::SetTimelineLengthCommand(const bitvector &timelines, qint32 length, QUndoCommand *parent)
    : ArchiveCommand(tr("Set Timeline Length"), parent)
{
    for (auto id = timelines.find_first(); id != bitvector::npos; id = timelines.find_next(id))
        addCandidate(quint32(id), length);
}

SetTimelineLengthCommand::SetTimelineLengthCommand(quint32 timelineId, qint32 length, QUndoCommand *parent)
    : ArchiveCommand(tr("Set Timeline Length"), parent)
{
    addCandidate(timelineId, length);
}

SetTimelineLengthCommand::~SetTimelineLengthCommand() = default;

void SetTimelineLengthCommand::addCandidate(quint32 timelineId, qint32 length)
{
    const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
    // A length the timeline would keep as the one it has (a fraction of 10 ms,
    // or past the longest day) changes nothing and makes no step.
    if (timeline && Timeline::keptLength(length) != timeline->properties().getLength() &&
        length >= timeline->minimumLength())
        m_lengths[timelineId] = length;
}

bool SetTimelineLengthCommand::canExecute()
{
    return !m_lengths.empty();
}

void SetTimelineLengthCommand::swap()
{
    for (auto &entry : m_lengths) {
        const auto timeline = Archive::editObject<Timeline>(entry.first, 0);
        if (timeline)
            entry.second = VastelOperations::setTimelineLength(*timeline, entry.second);
    }
}

void SetTimelineLengthCommand::afterEdit()
{
    // After the commit: the cue jobs read the committed timeline. Each entry
    // holds the length that the run replaced.
    for (const auto &entry : m_lengths) {
        const auto timeline = Archive::getObject<Timeline>(entry.first, 0);
        if (!timeline)
            continue;
        std::set<quint32> keys{TimelineChangeSet::timeKey(entry.second),
                               TimelineChangeSet::timeKey(timeline->properties().getLength())};
        TimelineBuilder::enqueue(entry.first, keys);
    }
}

void SetTimelineLengthCommand::doRedo()
{
    swap();
}

void SetTimelineLengthCommand::doUndo()
{
    swap();
}
