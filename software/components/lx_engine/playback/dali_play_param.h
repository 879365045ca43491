#pragma once

// A channel function of a DALI fixture: DALI holds its last level, so the
// parameter keeps it while no element drives it.

#include "lx_engine/playback/playparam.h"

class DaliPlayParam : public PlayParam
{
public:
    using PlayParam::PlayParam;

    // Several elements of one playback may stack on a DALI function.
    void insertElement(std::unique_ptr<PlayEl> element, bool replaceSamePlayback) override;
    void removePlayback(PlaybackBase *playback) override;
    void refresh(PlayFixContext &fixture) override;
};
