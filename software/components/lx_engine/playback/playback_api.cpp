#include "lx_engine/playback/playback_api.h"

#include "lx_engine/playback/playback_engine.h"

namespace {

int32_t playbackApiLookup(const std::map<uint32_t, uint32_t> &map, uint32_t number)
{
    const auto it = map.find(number);
    return it == map.end() ? -1 : int32_t(it->second);
}

} // namespace

int64_t PlaybackAPI::engineClock()
{
    return PlaybackEngine::instance().clock();
}

int32_t PlaybackAPI::timelineIdForNumber(uint32_t number)
{
    const TimelineIndex::Entry *entry = PlaybackEngine::instance().timelineIndex().byNumber(number);
    return entry ? int32_t(entry->objectId) : -1;
}

int32_t PlaybackAPI::staticSceneIdForNumber(uint32_t number)
{
    return int32_t(PlaybackEngine::instance().staticSceneIndex().idForNumber(number));
}

int32_t PlaybackAPI::fixtureIdForNumber(uint32_t number)
{
    return playbackApiLookup(PlaybackEngine::instance().fixtureByNumber(), number);
}

int32_t PlaybackAPI::groupIdForNumber(uint32_t number)
{
    return playbackApiLookup(PlaybackEngine::instance().groupByNumber(), number);
}
