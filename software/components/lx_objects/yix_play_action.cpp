/*
 * Streams the body of each play action field by field; the tag round it is the caller's business,
 * as is choosing the class from that tag. Each write puts out its fields in the order its read
 * takes them, with no count or version test, so the two must change together.
 */
#include "lx_objects/yix_play_action.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

bool PlayAction::isPlayActionCode(quint32 code)
{
    // The six codes run from 357 to 362 without a gap; the base's own 356 gives false.
    return code >= JumpPlayAction::TYPE_CODE && code <= IntensityPlayAction::TYPE_CODE;
}

void MediaPlayAction::read(InStream &in)
{
    in >> mediaId;
}
void MediaPlayAction::write(OutStream &out) const
{
    out << mediaId;
}

void DelayPlayAction::read(InStream &in)
{
    in >> delay;
}
void DelayPlayAction::write(OutStream &out) const
{
    out << delay;
}

void JumpPlayAction::read(InStream &in)
{
    in >> target;
}
void JumpPlayAction::write(OutStream &out) const
{
    out << target;
}

void TriggerPlayAction::read(InStream &in)
{
    in >> triggerName >> triggerId;
}
void TriggerPlayAction::write(OutStream &out) const
{
    out << triggerName << triggerId;
}

void TimelinePlayAction::read(InStream &in)
{
    in >> timelineName >> timelineId >> timelineOption;
}
void TimelinePlayAction::write(OutStream &out) const
{
    out << timelineName << timelineId << timelineOption;
}

void IntensityPlayAction::read(InStream &in)
{
    in >> level;
}
void IntensityPlayAction::write(OutStream &out) const
{
    out << level;
}

} // namespace Yix
