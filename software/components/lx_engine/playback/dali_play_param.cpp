/*
 * Holds a DALI function's last level once no element owns it: refresh stores the value while there
 * is an owner and otherwise reuses the stored one, until removing a playback leaves no elements
 * and resets it to 0.
 */
#include "lx_engine/playback/dali_play_param.h"

#include "tarnix_core/util/log.h"

#include <algorithm>

namespace {
constexpr bool daliParamDebugLines = false;
constexpr int32_t daliParamDebugLevel = 7;
} // namespace

void DaliPlayParam::insertElement(std::unique_ptr<PlayEl> element, bool)
{
    PlayParam::insertElement(std::move(element), false);
}

void DaliPlayParam::removePlayback(PlaybackBase *playback)
{
    PlayParam::removePlayback(playback);
    if (m_elements.empty())
        lastValue = previousValue = 0;
}

void DaliPlayParam::refresh(PlayFixContext &fixture)
{
    beginRefresh();
    if (owner) {
        lastValue = value;
        previousValue = plainValue;
        previousOwner = owner;
    }
    int32_t level = lastValue;
    // Only function 0 is mastered, and lastValue stays unmastered, so a held level still follows
    // the master.
    if (m_functionId == 0)
        level = std::clamp(fixture.masteredLevel(lastValue), 0, 255);
    m_output = uint16_t(level);
    mirrorOutput();
    if (daliParamDebugLines)
        Tarnix::traceLog(daliParamDebugLevel, "DaliPlayParam::refresh - result %x (%x,%d)\n", m_output, lastValue,
                         fxSum);
    publish(fixture);
}
