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

    // Whether the tag it sets made it from its tag set's own settings (the
    // scheduled kinds keep the ids of the events they generated); false for
    // events that set no tag, or a tag that cannot be read.
    bool isGeneratedByItsTag(uint32_t dbId = 0) const;
};

} // namespace Lumek

template <> struct Archive::ArrayOf<Lumek::SchedulingEvent>
{
    static constexpr ArrayId value = Lumek::SchedulingEvent::ARRAY_ID;
};
