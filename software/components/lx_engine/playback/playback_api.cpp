#include "lx_engine/playback/playback_api.h"

#include "lx_engine/editor/param_edit.h"
#include "lx_engine/playback/output_driver.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <mutex>

namespace {

// The caller holds the engine's data lock.
ControllerOutputSet *playbackApiOutputSet(const Universe &universe)
{
    return dynamic_cast<ControllerOutputSet *>(PlaybackEngine::instance().outputSet(universe.controllerId()));
}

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

void PlaybackAPI::setLiveLook(const Look &look)
{
    PlaybackCommand command = PlaybackCommand::liveLook(1, look, PlaybackCommand::DEFAULT_FADE);
    PlaybackEngine::instance().postCommand(command, false);
}

void PlaybackAPI::stopLiveLook()
{
    PlaybackCommand command(PlaybackCommand::ClearLivePlayback);
    command.setWords(1, 0);
    PlaybackEngine::instance().postCommand(command, false);
}

void PlaybackAPI::setLiveSpace(int32_t spaceId)
{
    PlaybackCommand command(PlaybackCommand::SetLiveLookSpace);
    command.id = uint32_t(spaceId);
    PlaybackEngine::instance().postCommand(command, false);
}

std::pair<bool, uint16_t> PlaybackAPI::liveParamValue(uint32_t elementId, uint32_t functionId)
{
    ParamEdit edit;
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const PlayFixElementBase *element = engine.element(elementId);
    if (!element || !element->liveParamState(engine.livePlayback(1), functionId, edit))
        return {false, 0};
    return {true, edit.value};
}

void PlaybackAPI::liveParamState(uint32_t elementId, uint32_t functionId, ParamEdit &edit)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const PlayFixElementBase *element = engine.element(elementId);
    if (!element)
        return;
    ParamEdit found;
    if (element->liveParamState(engine.livePlayback(1), functionId, found))
        edit = found;
}

bool PlaybackAPI::universeChannels(uint32_t universeId, std::vector<OutputChannel> &channels)
{
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(universeId, 0);
    if (!universe.isValid())
        return false;
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
    ControllerOutputSet *set = playbackApiOutputSet(*universe);
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    if (!set || !set->channels(*universe, begin, end))
        return false;
    channels.assign(begin, end);
    return true;
}

bool PlaybackAPI::universeChannelValue(uint32_t universeId, int channel, uint8_t &value)
{
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(universeId, 0);
    if (!universe.isValid() || channel < 0)
        return false;
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
    ControllerOutputSet *set = playbackApiOutputSet(*universe);
    const OutputChannel *begin = nullptr;
    const OutputChannel *end = nullptr;
    if (!set || !set->channels(*universe, begin, end) || channel >= end - begin)
        return false;
    value = begin[channel].value();
    return true;
}

bool PlaybackAPI::parkChannel(uint32_t universeId, int channel, int value)
{
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(universeId, 0);
    if (!universe.isValid())
        return false;
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
    ControllerOutputSet *set = playbackApiOutputSet(*universe);
    return set && set->park(*universe, channel, uint8_t(value));
}

void PlaybackAPI::unparkChannel(uint32_t universeId, int channel)
{
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(universeId, 0);
    if (!universe.isValid())
        return;
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
    if (ControllerOutputSet *set = playbackApiOutputSet(*universe))
        set->unpark(*universe, channel);
}
