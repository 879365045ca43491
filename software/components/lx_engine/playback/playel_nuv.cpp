/*
 * Holds the one replaceable function through which text elements get their layout value.
 */
#include "lx_engine/playback/playel_nuv.h"

#include "lx_engine/playback/text_slots.h"

#include <atomic>

namespace {
std::atomic<PlayElTextSource> playElTextSource{&sampleText};
}

void setPlayElTextSource(PlayElTextSource source)
{
    playElTextSource.store(source);
}

uint32_t playElTextValue(int32_t timelineId, uint32_t options, uint32_t fraction, uint8_t counter, uint16_t x,
                         uint16_t y)
{
    // Loaded once, so the null test and the call use the same pointer.
    const PlayElTextSource source = playElTextSource.load();
    return source ? source(timelineId, options, fraction, counter, x, y) : 0;
}
