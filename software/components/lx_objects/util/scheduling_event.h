#pragma once

#include "lx_objects/clone.h"

#include "scheduling/event/event.h"

#include "tarnix_core/archive/typed_access.h"

namespace Lumek {

// A schedule event of the project: what it activates is a tag or a scene.
class SchedulingEvent : public Scheduling::Event
{
public:
    static constexpr quint32 TYPE_CODE = 509;
    static constexpr Archive::ArrayId ARRAY_ID = 52;
    static constexpr quint32 TAG_ARRAY = 47;
    static constexpr quint32 SCENE_ARRAY = 48;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    SchedulingEvent *clone() const override { return cloneWithoutId(*this); }

    quint32 targetArray = 0xFFFFFFFF;

    // In the latest view: the kind of the tag set whose own settings made
    // this event (the scheduled kinds keep the ids of the events their tags
    // generated), else 255; 255 also for events that set no tag, and for a
    // tag of no tag set or not of the class its set's kind implies.
    quint8 tagSetKind(uint32_t dbId = 0) const;
    bool isGeneratedFromTagRules(uint32_t dbId = 0) const { return tagSetKind(dbId) != 255; }
};

} // namespace Lumek

template <> struct Archive::ArrayOf<Lumek::SchedulingEvent>
{
    static constexpr ArrayId value = Lumek::SchedulingEvent::ARRAY_ID;
};
