#pragma once

// The element of a fixture driven over DALI: an arc level reached linearly
// over a DALI fade time.

#include "lx_engine/playback/playel.h"

#include <cstdint>

class DaliPlayEl : public PlayEl
{
public:
    PLAYEL_POOLED(DaliPlayEl)

    explicit DaliPlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : PlayEl(playback, cueKey, layer)
    {}

    // Fade code 255 jumps to the level.
    void setUp(uint32_t function, PlayParamBase &param, uint8_t level, uint8_t fadeCode, int32_t baseTime);

    // A released DALI element stays until its playback removes it.
    bool refreshReleasing(PlayParamBase &) override { return true; }
    bool refreshPlaying(PlayParamBase &param) override;
    bool refreshFinished(PlayParamBase &) override { return false; }
    bool isTransparency() const override { return false; }
    uint16_t startValue() const override { return m_startLevel; }

    uint8_t target() const { return m_target; }

private:
    uint8_t m_target = 0;
    uint8_t m_startLevel = 0;
};
