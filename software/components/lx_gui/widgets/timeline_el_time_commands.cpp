/*
 * Undoable edits of element times, in which undo and redo run the same apply method. A run reads
 * the current times, writes the held ones through the editable timeline and then stores what it
 * read, so running it twice returns to the start. afterEdit reports the touched elements to the
 * edit callback, if there is one, and queues a rebuild. The start, end, fade and release commands
 * share one loop and differ in the time they read and write, while moving hands all elements to
 * the timeline in one call.
 */
#include "lx_gui/widgets/timeline_el_time_commands.h"

#include "tarnix_core/archive/typed_access.h"

#include <QObject>

#include <utility>

namespace {

// These types are only declared and serve as template arguments for commandIdOf, giving fade and
// release separate command ids.
struct FadeTimeCommands;
struct ReleaseTimeCommands;

} // namespace

MoveTimelineElCommand::MoveTimelineElCommand(Archive::ObjectId timelineId,
                                             const std::map<quint32, qint32> &starts, qint32 mergeKey,
                                             QUndoCommand *parent)
    : TimelineElCommand(timelineId, QObject::tr("Move Timeline Element"), mergeKey, parent), m_starts(starts)
{}

// Qt offers a new command for merging only if its id equals that of the command before it, so each
// kind of edit needs its own.
int MoveTimelineElCommand::id() const
{
    return commandIdOf<MoveTimelineElCommand>();
}

void MoveTimelineElCommand::apply()
{
    // Cleared before the early return, so a run without a timeline leaves no elements from the run
    // before it.
    m_changed.clear();
    m_earliestStart = Timeline::NO_TIME;
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    // The old starts must be read before moveElements changes them. If the command holds 300 for
    // an element at 100, the element goes to 300 and the command then holds 100 for the next run.
    std::map<quint32, qint32> previous;
    for (const auto &entry : m_starts)
        previous[entry.first] = timeline->elementTimes(entry.first).first;
    // The edit works on a copy and m_starts is replaced last, so an exception on the way leaves
    // the held starts as they were.
    std::map<quint32, qint32> moves = m_starts;
    std::map<quint32, int> results;
    // Read before the move, because swapLength is given the length the timeline had before the
    // edit.
    const qint32 length = timeline->properties().length;
    timeline->moveElements(moves, results, m_earliestStart, m_changes);
    swapLength(*timeline, length);
    for (const auto &result : results)
        m_changed.push_back(result.first);
    m_starts = std::move(previous);
}

// Passes on what the last apply left in m_changed and m_earliestStart, so it has to run after it.
void MoveTimelineElCommand::afterEdit()
{
    if (TimelineElEditCallbackInterface *callback = editCallback())
        callback->elementsMoved(timelineId(), m_changed, m_earliestStart);
    queueRebuild();
}

TimelineElTimeCommand::TimelineElTimeCommand(Archive::ObjectId timelineId,
                                             const std::map<quint32, qint32> &times, const QString &text,
                                             qint32 mergeKey, QUndoCommand *parent)
    : TimelineElCommand(timelineId, text, mergeKey, parent), m_times(times)
{}

// Sets one element at a time. The old time is kept for every element, changed or not, so the map
// has the same ids on each run; only those for which setTime answers true are reported as changed.
void TimelineElTimeCommand::apply()
{
    m_changed.clear();
    const auto timeline = editTimeline();
    if (!timeline)
        return;
    std::map<quint32, qint32> previous;
    std::vector<quint32> changed;
    const qint32 length = timeline->properties().length;
    for (const auto &entry : m_times) {
        previous[entry.first] = timeOf(*timeline, entry.first);
        // setTime takes the time by reference, so it gets a local copy and the held map can't be
        // altered during the loop.
        qint32 time = entry.second;
        if (setTime(*timeline, entry.first, time))
            changed.push_back(entry.first);
    }
    swapLength(*timeline, length);
    // The members are replaced only after the whole loop, so an exception in between leaves the
    // held times complete.
    m_times = std::move(previous);
    m_changed = std::move(changed);
}

SetTimelineElEdgeCommand::SetTimelineElEdgeCommand(Archive::ObjectId timelineId,
                                                   const std::map<quint32, qint32> &times, bool end,
                                                   qint32 mergeKey, QUndoCommand *parent)
    : TimelineElTimeCommand(timelineId, times,
                            end ? QObject::tr("Set Timeline Element End Time")
                                : QObject::tr("Set Timeline Element Start Time"),
                            mergeKey, parent),
      m_end(end)
{}

// Must read the same edge that setTime writes, otherwise the next run would put a start time into
// an end or the reverse.
qint32 SetTimelineElEdgeCommand::timeOf(const Timeline &timeline, quint32 element) const
{
    const auto times = timeline.elementTimes(element);
    return m_end ? times.second : times.first;
}

bool SetTimelineElEdgeCommand::setTime(Timeline &timeline, quint32 element, qint32 &time)
{
    // Bit 0 of the flags: the value changed.
    const int flags = m_end ? timeline.setElementEnd(element, time, m_changes)
                            : timeline.setElementStart(element, time, m_changes);
    return flags != 0;
}

void SetTimelineElEdgeCommand::afterEdit()
{
    if (TimelineElEditCallbackInterface *callback = editCallback()) {
        if (m_end)
            callback->endTimesChanged(timelineId(), changed());
        else
            callback->startTimesChanged(timelineId(), changed());
    }
    queueRebuild();
}

// Only looks: it reads the timeline without opening it for editing and stops at the first element
// that has a frame array. Without a timeline the answer is false.
bool SetTimelineElEdgeCommand::removesFrameArrays()
{
    // Every run renews the frame array of each element that has one, changed
    // or not; a worker committing that frame array in between would fail
    // the run's commit.
    const auto timeline = Archive::getObject<Timeline>(timelineId(), 0);
    if (!timeline)
        return false;
    for (const auto &entry : times()) {
        // The held ids may name elements the timeline doesn't have, so hasElement is asked before
        // the frame array. An id of -1 means the element has none.
        if (timeline->hasElement(entry.first) && timeline->elementFrameArray(entry.first) != -1)
            return true;
    }
    return false;
}

// Fixes the edge flag to false, for the start; the end command below passes true. As separate
// types, the two also get separate ids.
SetTimelineElStartTimeCommand::SetTimelineElStartTimeCommand(Archive::ObjectId timelineId,
                                                             const std::map<quint32, qint32> &starts,
                                                             qint32 mergeKey, QUndoCommand *parent)
    : SetTimelineElEdgeCommand(timelineId, starts, false, mergeKey, parent)
{}

int SetTimelineElStartTimeCommand::id() const
{
    return commandIdOf<SetTimelineElStartTimeCommand>();
}

SetTimelineElEndTimeCommand::SetTimelineElEndTimeCommand(Archive::ObjectId timelineId,
                                                         const std::map<quint32, qint32> &ends,
                                                         qint32 mergeKey, QUndoCommand *parent)
    : SetTimelineElEdgeCommand(timelineId, ends, true, mergeKey, parent)
{}

int SetTimelineElEndTimeCommand::id() const
{
    return commandIdOf<SetTimelineElEndTimeCommand>();
}

SetTimelineElFadeOrReleaseTimeCommand::SetTimelineElFadeOrReleaseTimeCommand(
    Archive::ObjectId timelineId, const std::map<quint32, qint32> &times, bool fade, qint32 mergeKey,
    QUndoCommand *parent)
    : TimelineElTimeCommand(timelineId, times,
                            fade ? QObject::tr("Set Timeline Element Fade Time")
                                 : QObject::tr("Set Timeline Element Release Time"),
                            mergeKey, parent),
      m_fade(fade)
{}

// One class serves both kinds, so its own type can't tell them apart; the flag picks the id.
int SetTimelineElFadeOrReleaseTimeCommand::id() const
{
    return m_fade ? commandIdOf<FadeTimeCommands>() : commandIdOf<ReleaseTimeCommands>();
}

// Follows the same flag as setTime, so the time stored for the next run is of the kind that run
// will write.
qint32 SetTimelineElFadeOrReleaseTimeCommand::timeOf(const Timeline &timeline, quint32 element) const
{
    return m_fade ? timeline.elementFadeTime(element) : timeline.elementReleaseTime(element);
}

bool SetTimelineElFadeOrReleaseTimeCommand::setTime(Timeline &timeline, quint32 element, qint32 &time)
{
    return m_fade ? timeline.setElementTime(element, time, m_changes)
                  : timeline.setElementReleaseTime(element, time, m_changes);
}

// Fade and release share one callback, which isn't told which of the two changed.
void SetTimelineElFadeOrReleaseTimeCommand::afterEdit()
{
    if (TimelineElEditCallbackInterface *callback = editCallback())
        callback->fadeOrReleaseChanged(timelineId(), changed());
    queueRebuild();
}
