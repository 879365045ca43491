/*
 * Plays a DALI fade by storing target and timing once, then working out the level from the clock
 * whenever the element holds the channel.
 */
#include "lx_engine/playback/playel_dali.h"

#include "lx_engine/playback/playparam.h"

#include "hardware/dali/dali_helpers.h"

#include <algorithm>

void DaliPlayEl::setUp(uint32_t function, PlayParamBase &param, uint8_t level, uint8_t fadeCode,
                       int32_t baseTime)
{
    m_target = level;
    // Single precision, as the controller computes it: double would give 69
    // for the 0.7 s code.
    const int32_t fade = fadeCode == 255 ? 0 : int32_t(daliFadeTimeSeconds(fadeCode) * 100.0f);
    PlayEl::setTiming(function, param, baseTime, fade, 0, 1);
}

bool DaliPlayEl::refreshPlaying(PlayParamBase &param)
{
    // Another element already holds the channel, so nothing is written and the result only tells
    // whether a fade is pending.
    if (param.owner) {
        setFlag(Active, false);
        return m_fadeTime != 0;
    }
    if (!hasFlag(Initialised)) {
        m_startLevel = uint8_t(param.previousValue & 0xFF);
        setFlag(Initialised);
    }
    markOnStage();
    const int64_t t = now();
    int32_t level = m_target;
    if (m_fadeTime != 0) {
        if (t < m_startTime) {
            level = m_startLevel;
        } else if (t - m_startTime < m_fadeTime) {
            // The progress is a 16.16 fraction and the level is rounded: from 200 to 100 at a
            // quarter (0x4000) the step is -25, giving 175.
            const int64_t p = ((t - m_startTime) << 16) / m_fadeTime;
            level = int32_t(std::max<int64_t>(
                0, m_startLevel + ((p * (int64_t(m_target) - m_startLevel) + 0x8000) >> 16)));
        } else {
            m_fadeTime = 0;
        }
    }
    param.value = param.plainValue = uint16_t(level);
    param.owner = m_playback;
    param.ownerElement = this;
    return m_fadeTime != 0;
}
