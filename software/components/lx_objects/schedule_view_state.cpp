/*
 * Reads the view state in the layout of the stream's version but writes just the newest one. A
 * version 382 stream, for example, holds zoom and visibleSpaces but no savedState.
 */
#include "lx_objects/schedule_view_state.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void ScheduleViewState::setVisible(bitvector &bits, quint32 id, bool visible)
{
    // Clearing comes first, so only setting is refused for the all-ones id.
    if (!visible)
        bits.clearBit(id);
    else if (id != 0xFFFFFFFFu)
        bits.setBit(id, true);
}

void ScheduleViewState::read(InStream &in)
{
    const quint16 v = in.version();
    in >> viewSetting;
    if (v < 383)
        in >> zoom;
    in >> visibleTagSets;
    if (v >= 381)
        in >> visibleSpaces;
    if (v >= 385)
        in >> savedState;
}

void ScheduleViewState::write(OutStream &out) const
{
    out << viewSetting << visibleTagSets << visibleSpaces << savedState;
}
