#include "lx_objects/util/scheduling_event.h"

#include "lx_objects/tag.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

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

bool Lumek::SchedulingEvent::isGeneratedByItsTag(uint32_t dbId) const
{
    if (targetArray != TAG_ARRAY)
        return false;
    Archive::ObjectPtr<Tag> tag;
    try {
        tag = Archive::getObject<Tag>(targetId, dbId);
    } catch (const Archive::archive_exception &) {
        return false;
    }
    if (!tag)
        return false;
    if (const auto *single = dynamic_cast<const AutoScheduledObject *>(tag.get()))
        return single->scheduledEventId == objectId();
    if (const auto *several = dynamic_cast<const ComplexAutoScheduledObject *>(tag.get()))
        return std::find(several->scheduledEventIds.begin(), several->scheduledEventIds.end(), objectId()) !=
               several->scheduledEventIds.end();
    return false;
}
