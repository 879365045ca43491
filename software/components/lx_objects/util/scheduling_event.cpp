#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// Older events only ever activated tags.
constexpr quint16 LAST_TAG_ONLY_VERSION = 377;

} // namespace

void Lumek::SchedulingEvent::read(InStream &in)
{
    Scheduling::Event::read(in);
    if (in.version() <= LAST_TAG_ONLY_VERSION)
        targetArray = TAG_ARRAY;
    else
        in >> targetArray;
}

void Lumek::SchedulingEvent::write(OutStream &out) const
{
    Scheduling::Event::write(out);
    out << targetArray;
}
