#include "lx_engine/playback/playback_api.h"

#include "lx_engine/editor/param_edit.h"
#include "lx_engine/playback/output_driver.h"
#include "lx_engine/playback/play_batches.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/tag_engine.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/fixture.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDateTime>

#include <climits>
#include <mutex>

namespace {

// The caller holds the engine's data lock.
ControllerOutputSet *playbackApiOutputSet(const Universe &universe)
{
    return dynamic_cast<ControllerOutputSet *>(PlaybackEngine::instance().outputSet(universe.controllerId()));
}

int32_t playbackApiLookup(const std::map<uint32_t, uint32_t> &map, uint32_t number)
{
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
    const auto it = map.find(number);
    return it == map.end() ? -1 : int32_t(it->second);
}

// False when the owner is no level element of this width or its effect
// timer does not run.
template <class T> bool playbackApiEffectState(const PlayEl *owner, PlaybackAPI::ElementPlayState &record)
{
    const auto *ltp = dynamic_cast<const LtpPlayEl<T> *>(owner);
    if (!ltp || ltp->timer().loops == 0)
        return false;
    const FxTimer &timer = ltp->timer();
    record.amplitude = ltp->fxAmplitude();
    record.startLevel = uint32_t(ltp->startLevel()) << 8;
    record.cycleLength = timer.cycleLength;
    record.offset = timer.offset;
    record.cycleWidth = int32_t((int64_t(timer.cycleLength) * timer.width + 0x8000) >> 16);
    record.nibble = timer.nibble;
    record.reserved = 0;
    record.inverted = ltp->hasFlag(PlayEl::FxInverted);
    record.reversed = ltp->hasFlag(PlayEl::FxReversed);
    return true;
}

// Posted when an engine thread runs and the caller is another thread, else
// performed here: the executor makes the same change either way.
bool playbackApiPostOrDirect(PlaybackCommand &command)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    if (engine.isRunning() && !engine.onEngineThread()) {
        engine.postCommand(command, false);
        return true;
    }
    engine.executeCommand(command);
    return false;
}

// True when performed here and the toggle started the playback; the
// playback (and its slot, which a project edit may refill) is read only on
// the direct path, where nothing else changes it.
template <class F> bool playbackApiToggle(PlaybackCommand &command, F &&findPlayback)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    if (engine.isRunning() && !engine.onEngineThread()) {
        engine.postCommand(command, false);
        return false;
    }
    const PlaybackBase *playback = findPlayback(engine);
    const bool starts = playback && !playback->isActive();
    engine.executeCommand(command);
    return starts;
}

void playbackApiPost(PlaybackCommand &command, bool wait)
{
    PlaybackEngine::instance().postCommand(command, wait);
}

PlaybackCommand playbackApiRecord(uint32_t code, uint32_t id, int64_t time, int32_t p1 = 0, int32_t p2 = 0,
                                  int32_t p3 = 0)
{
    PlaybackCommand command(code);
    command.id = id;
    command.setTime(time);
    command.param1 = p1;
    command.param2 = p2;
    command.param3 = p3;
    return command;
}

// The timeline playback of an id under the data lock; value(none) without one.
template <class R, class F> R playbackApiTimeline(uint32_t id, R none, F &&value)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const auto *playback = dynamic_cast<const TimelinePlayback *>(engine.cuelistPlayback(id));
    return playback ? R(value(*playback)) : none;
}

template <class R, class F> R playbackApiScene(uint32_t id, R none, F &&value)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const auto *playback = dynamic_cast<const TimedPlayback *>(engine.staticScenePlayback(id));
    return playback ? R(value(*playback)) : none;
}

// While the engine thread runs, another thread reads what the engine
// published after its last frame; elsewhere the playback itself is current.
PlaybackReport playbackApiReport(const TimedPlayback &playback)
{
    const PlaybackEngine &engine = PlaybackEngine::instance();
    return engine.isRunning() && !engine.onEngineThread() ? playback.publishedReport()
                                                          : playback.currentReport();
}

bool playbackApiTimelineFlag(uint32_t id, uint8_t flag)
{
    return playbackApiTimeline<bool>(
        id, false, [&](const TimelinePlayback &p) { return (playbackApiReport(p).flags & flag) != 0; });
}

bool playbackApiSceneFlag(uint32_t id, uint8_t flag)
{
    return playbackApiScene<bool>(
        id, false, [&](const TimedPlayback &p) { return (playbackApiReport(p).flags & flag) != 0; });
}

template <class F> void playbackApiEditTimeline(uint32_t id, F &&edit)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    if (auto *playback = dynamic_cast<TimelinePlayback *>(engine.cuelistPlayback(id)))
        edit(*playback);
}

bool playbackApiFixtureExists(uint32_t fixtureId, bool withElements)
{
    try {
        const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(fixtureId, 0);
        return fixture.isValid() && (!withElements || !fixture->elementIds().isEmpty());
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

} // namespace

int64_t PlaybackAPI::engineClock()
{
    return PlaybackEngine::instance().clock();
}

int64_t PlaybackAPI::currentTime()
{
    return PlaybackEngine::instance().clock();
}

int32_t PlaybackAPI::timelineIdForNumber(uint32_t number)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const TimelineIndex::Entry *entry = engine.timelineIndex().byNumber(number);
    return entry ? int32_t(entry->objectId) : -1;
}

int32_t PlaybackAPI::staticSceneIdForNumber(uint32_t number)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    return int32_t(engine.staticSceneIndex().idForNumber(number));
}

int32_t PlaybackAPI::sceneIdForNumber(uint32_t number)
{
    return staticSceneIdForNumber(number);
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

void PlaybackAPI::clearLiveLook()
{
    stopLiveLook();
}

void PlaybackAPI::setLiveSpace(int32_t spaceId)
{
    PlaybackCommand command(PlaybackCommand::SetLiveLookSpace);
    command.id = uint32_t(spaceId);
    PlaybackEngine::instance().postCommand(command, false);
}

void PlaybackAPI::setLiveLookSpace(int32_t spaceId)
{
    setLiveSpace(spaceId);
}

std::pair<bool, uint16_t> PlaybackAPI::liveParamValue(uint32_t elementId, uint32_t functionId)
{
    ParamEdit edit;
    PlayBatches::awaitRecords();
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    const PlayFixElementBase *element = engine.element(elementId);
    if (!element || !element->liveParamState(engine.livePlayback(1), functionId, edit))
        return {false, 0};
    return {true, edit.value};
}

void PlaybackAPI::liveParamState(uint32_t elementId, uint32_t functionId, ParamEdit &edit)
{
    PlayBatches::awaitRecords();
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

// ---------------------------------------------------------------------------
// Requests

void PlaybackAPI::startTimeline(uint32_t timelineId, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::StartTimeline, timelineId, time, PlaybackCommand::DEFAULT_FADE);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::releaseTimeline(uint32_t timelineId, int32_t fade, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ReleaseTimeline, timelineId, time, fade);
    playbackApiPostOrDirect(c);
}

bool PlaybackAPI::toggleTimeline(uint32_t timelineId, int32_t fade, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ToggleTimeline, timelineId, time, fade);
    return playbackApiToggle(c, [&](const PlaybackEngine &e) { return e.cuelistPlayback(timelineId); });
}

void PlaybackAPI::pauseTimeline(uint32_t timelineId, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::PauseTimeline, timelineId, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::resumeTimeline(uint32_t timelineId, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ResumeTimeline, timelineId, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::setTimelineRate(uint32_t timelineId, int64_t time, int32_t rate)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::SetTimelineRate, timelineId, time, rate);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::setTimelinePosition(uint32_t timelineId, int64_t time, int32_t position)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::SetTimelinePosition, timelineId, time, position);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::pauseAllTimelines(int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::PauseAllTimelines, 0, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::resumeAllTimelines(int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ResumeAllTimelines, 0, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::startScene(uint32_t sceneId, int32_t fade, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::StartScene, sceneId, time, fade);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::startScenePlayback(uint32_t staticSceneId, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::StartStaticScene, staticSceneId, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::releaseScene(uint32_t staticSceneId, int32_t fade, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ReleaseStaticScene, staticSceneId, time, fade);
    playbackApiPostOrDirect(c);
}

bool PlaybackAPI::toggleScene(uint32_t staticSceneId, int64_t time, int32_t fade)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ToggleStaticScene, staticSceneId, time, fade);
    return playbackApiToggle(c,
                             [&](const PlaybackEngine &e) { return e.staticScenePlayback(staticSceneId); });
}

void PlaybackAPI::releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ReleaseAll, uint32_t(timelines) | uint32_t(scenes) << 8,
                                          time, fade);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup, bool timelines,
                                    bool scenes)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ReleaseAllInGroup,
                                          uint32_t(timelines) | uint32_t(scenes) << 8, time, fade, group,
                                          int32_t(notInGroup));
    playbackApiPostOrDirect(c);
}

int PlaybackAPI::setFixtureOverride(uint32_t fixtureId, const OverrideValues &values)
{
    if (!playbackApiFixtureExists(fixtureId, false))
        return 1;
    PlaybackCommand c = PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, int32_t(fixtureId), values);
    playbackApiPost(c, false);
    return 0;
}

int PlaybackAPI::setGroupOverride(uint32_t groupId, const OverrideValues &values)
{
    if (PlaybackEngine::instance().groupElements(groupId).empty())
        return 1;
    PlaybackCommand c = PlaybackCommand::override(PlaybackCommand::SetGroupOverride, int32_t(groupId), values);
    playbackApiPost(c, false);
    return 0;
}

int PlaybackAPI::setSpaceOverride(uint32_t spaceId, const OverrideValues &values)
{
    PlaybackCommand c = PlaybackCommand::override(PlaybackCommand::SetSpaceOverride, int32_t(spaceId), values);
    playbackApiPostOrDirect(c);
    return 0;
}

int PlaybackAPI::clearFixtureOverride(uint32_t fixtureId, int32_t fade)
{
    if (!playbackApiFixtureExists(fixtureId, true))
        return 1;
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ClearFixtureOverride, fixtureId, 0,
                                          fade == PlaybackCommand::DEFAULT_FADE ? 0 : fade);
    playbackApiPost(c, false);
    return 0;
}

int PlaybackAPI::clearGroupOverride(uint32_t groupId, int32_t fade)
{
    if (PlaybackEngine::instance().groupElements(groupId).empty())
        return 1;
    // The executor reads a group clear's fade from the second parameter.
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ClearGroupOverride, groupId, 0, 0,
                                          fade == PlaybackCommand::DEFAULT_FADE ? 0 : fade);
    playbackApiPost(c, false);
    return 0;
}

int PlaybackAPI::clearAllOverrides(int32_t fade)
{
    PlaybackCommand c(PlaybackCommand::ClearLivePlayback);
    c.setWords(0, fade);
    playbackApiPost(c, false);
    return 0;
}

void PlaybackAPI::setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::SetGroupFader, key, time, level, fade, delay);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::raiseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::RaiseGroupFader, key, time, amount, fade, delay);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::lowerGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::LowerGroupFader, key, time, amount, fade, delay);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::activateTag(uint32_t tagId, int64_t time)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ActivateTag, tagId, time);
    playbackApiPostOrDirect(c);
}

void PlaybackAPI::setVolume(int volume)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::SetVolume, 0, 0, volume & 0xFF);
    playbackApiPost(c, false);
}

void PlaybackAPI::sync()
{
    PlaybackCommand c(PlaybackCommand::Sync);
    playbackApiPost(c, true);
}

void PlaybackAPI::setPaused(bool paused)
{
    PlaybackCommand c(paused ? PlaybackCommand::PauseClock : PlaybackCommand::ResumeClock);
    playbackApiPost(c, false);
}

void PlaybackAPI::setClockRate(int32_t rate)
{
    PlaybackCommand c(PlaybackCommand::SetClockRate);
    c.setWords(rate, 0);
    playbackApiPost(c, false);
}

void PlaybackAPI::shiftClock(int64_t delta)
{
    PlaybackCommand c(PlaybackCommand::ShiftClock);
    c.setWords(int32_t(delta), 0);
    playbackApiPost(c, true);
}

void PlaybackAPI::setScheduleClock(const QDateTime &dateTime)
{
    PlaybackCommand c(PlaybackCommand::SetScheduleClock);
    const QTime time = dateTime.time();
    c.setWords(int32_t(dateTime.date().toJulianDay()), time.isValid() ? time.msecsSinceStartOfDay() : 0);
    playbackApiPost(c, false);
}

void PlaybackAPI::restart(const QDateTime &simulated)
{
    PlaybackCommand c(PlaybackCommand::Restart);
    if (simulated.isValid())
        c.setWords(int32_t(simulated.date().toJulianDay()), simulated.time().msecsSinceStartOfDay());
    playbackApiPost(c, true);
}

void PlaybackAPI::reset(bool wait)
{
    PlaybackCommand c(PlaybackCommand::Reset);
    playbackApiPost(c, wait);
}

void PlaybackAPI::simulateTimelineStart(uint32_t timelineId)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::StartTimeline, timelineId, 0, 0);
    playbackApiPost(c, true);
}

void PlaybackAPI::simulateTimelineRelease(uint32_t timelineId)
{
    PlaybackCommand c = playbackApiRecord(PlaybackCommand::ReleaseTimeline, timelineId, 0, 0);
    playbackApiPost(c, true);
}

void PlaybackAPI::suspend()
{
    PlaybackEngine::instance().suspend();
}

void PlaybackAPI::resume()
{
    PlaybackEngine::instance().resume();
}

void PlaybackAPI::setTimelineSimulation(bool on)
{
    PlaybackEngine::instance().setTimelineSimulation(on);
}

void PlaybackAPI::start()
{
    PlaybackEngine::instance().start();
}

void PlaybackAPI::stop()
{
    PlaybackEngine::instance().stop();
}

void PlaybackAPI::unload()
{
    PlaybackEngine::instance().clearScheduleAndAutomation();
    PlaybackEngine::instance().unload();
}

void PlaybackAPI::reload(int32_t, const QString &projectFolder, bool keepGroupFaders)
{
    PlaybackEngine::instance().reload(projectFolder, keepGroupFaders);
}

void PlaybackAPI::loadIntegrations()
{
    PlaybackEngine::instance().loadIntegrations();
}

void PlaybackAPI::setFrameArrayFolder(const QString &projectFolder)
{
    PlaybackEngine::instance().setFrameArrayFolder(projectFolder);
}

void PlaybackAPI::onArrayChanged(const Archive::ArrayChangeSignal &signal)
{
    PlaybackEngine::instance().onArrayChanged(signal);
}

void PlaybackAPI::onObjectChanged(const Archive::ObjectChangeSignal &signal)
{
    PlaybackEngine::instance().onObjectChanged(signal);
}

void PlaybackAPI::onCommitFinished()
{
    PlaybackEngine::instance().onCommitFinished();
}

// ---------------------------------------------------------------------------
// Queries

int32_t PlaybackAPI::timelinePosition(uint32_t timelineId)
{
    return playbackApiTimeline<int32_t>(
        timelineId, 0, [](const TimelinePlayback &p) { return playbackApiReport(p).position * 10; });
}

bool PlaybackAPI::timelineState(uint32_t timelineId, TimelineState &state)
{
    state.flags = 0;
    return playbackApiTimeline<bool>(timelineId, false, [&](const TimelinePlayback &p) {
        // One report: the flags and the position come from the same frame.
        const PlaybackReport report = playbackApiReport(p);
        state.flags = report.flags;
        state.position = report.position * 10;
        state.sourceBus = p.sourceBus();
        return true;
    });
}

bool PlaybackAPI::timelineActive(uint32_t timelineId)
{
    return playbackApiTimelineFlag(timelineId, TimelineState::Active);
}

bool PlaybackAPI::timelinePaused(uint32_t timelineId)
{
    return playbackApiTimelineFlag(timelineId, TimelineState::Held);
}

bool PlaybackAPI::timelineRunning(uint32_t timelineId)
{
    return playbackApiTimelineFlag(timelineId, TimelineState::Running);
}

bool PlaybackAPI::timelineOnstage(uint32_t timelineId)
{
    return playbackApiTimelineFlag(timelineId, TimelineState::OnStage);
}

bool PlaybackAPI::timelineReleased(uint32_t timelineId)
{
    return playbackApiTimelineFlag(timelineId, TimelineState::Released);
}

bool PlaybackAPI::sceneActive(uint32_t staticSceneId)
{
    return playbackApiSceneFlag(staticSceneId, TimelineState::Active);
}

bool PlaybackAPI::sceneOnstage(uint32_t staticSceneId)
{
    return playbackApiSceneFlag(staticSceneId, TimelineState::OnStage);
}

bool PlaybackAPI::sceneReleased(uint32_t staticSceneId)
{
    return playbackApiSceneFlag(staticSceneId, TimelineState::Released);
}

uint8_t PlaybackAPI::timelineSourceBus(uint32_t timelineId)
{
    return playbackApiTimeline<uint8_t>(timelineId, 0, [](const TimelinePlayback &p) { return p.sourceBus(); });
}

uint32_t PlaybackAPI::timelineTimeOffset(uint32_t timelineId)
{
    return playbackApiTimeline<uint32_t>(timelineId, 0,
                                         [](const TimelinePlayback &p) { return uint32_t(p.timeOffset()); });
}

uint16_t PlaybackAPI::timelineAudioBand(uint32_t timelineId)
{
    return playbackApiTimeline<uint16_t>(timelineId, 0, [](const TimelinePlayback &p) { return p.audioBand(); });
}

uint16_t PlaybackAPI::timelineAudioChannel(uint32_t timelineId)
{
    return playbackApiTimeline<uint16_t>(timelineId, 0, [](const TimelinePlayback &p) { return p.audioChannel(); });
}

uint8_t PlaybackAPI::timelineAudioPeak(uint32_t timelineId)
{
    return playbackApiTimeline<uint8_t>(timelineId, 0, [](const TimelinePlayback &p) { return p.audioPeak(); });
}

uint32_t PlaybackAPI::timelineLength(uint32_t timelineId)
{
    try {
        const Archive::ObjectPtr<Cuelist> cuelist = Archive::getObject<Cuelist>(timelineId, 0);
        if (!cuelist.isValid() || cuelist->cues().empty())
            return 0;
        return uint32_t(cuelist->cues().back().time);
    } catch (const Archive::archive_exception &) {
        return 0;
    }
}

int PlaybackAPI::groupFaderPercent(uint32_t key)
{
    return PlaybackEngine::instance().groupFaderPercent(key);
}

void PlaybackAPI::activeTags(std::vector<uint32_t> &tags)
{
    PlaybackEngine::instance().activeTags(tags);
}

bitvector PlaybackAPI::activeTags()
{
    std::vector<uint32_t> ids;
    activeTags(ids);
    bitvector bits(TagEngine::TAGS);
    for (uint32_t tag : ids)
        bits.setBit(tag, true);
    return bits;
}

SpaceState PlaybackAPI::spaceState(uint32_t space)
{
    return PlaybackEngine::instance().spaceEngine().spaceState(space);
}

std::vector<uint32_t> PlaybackAPI::spaceScenes(uint32_t space)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    return engine.spaceEngine().spaceScenes(space);
}

std::pair<bool, uint16_t> PlaybackAPI::daliElementState(uint32_t elementId, uint32_t functionId)
{
    PlayBatches::awaitRecords();
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    auto *element = dynamic_cast<PlayFixElement *>(engine.element(elementId));
    const PlayParam *param = element ? element->readParam(functionId) : nullptr;
    return param ? std::make_pair(true, param->lastValue) : std::make_pair(false, uint16_t(0));
}

void PlaybackAPI::elementPlayState(uint32_t elementId, uint32_t functionId, ElementPlayState &record)
{
    PlayBatches::awaitRecords();
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    auto *element = dynamic_cast<PlayFixElement *>(engine.element(elementId));
    const PlayParam *param = element ? element->readParam(functionId) : nullptr;
    if (!param)
        return;
    record.valid = true;
    record.value = param->lastValue;
    const PlayEl *owner = param->ownerElement;
    record.path = owner && !owner->hasFlag(PlayEl::PathChosen) ? owner->path() : 0;
    const bool effect = param->description().sixteenBit ? playbackApiEffectState<uint16_t>(owner, record)
                                                        : playbackApiEffectState<uint8_t>(owner, record);
    if (!effect)
        record.amplitude = 0;
}

void PlaybackAPI::feedbackState(uint32_t elementId, uint32_t functionId, PlanFeedback &record)
{
    PlayBatches::awaitRecords();
    PlaybackEngine &engine = PlaybackEngine::instance();
    std::lock_guard<std::mutex> lock(engine.dataMutex());
    if (const auto *element = dynamic_cast<const PlayFixElement *>(engine.element(elementId)))
        element->feedback(functionId, record);
    else
        record = PlanFeedback();
}

// ---------------------------------------------------------------------------
// Time sources and output

void PlaybackAPI::setTimelineSource(uint32_t timelineId, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    playbackApiEditTimeline(timelineId, [&](TimelinePlayback &p) { p.setSourceBus(uint8_t(kind)); });
}

void PlaybackAPI::setTimelineTimecodeSource(uint32_t timelineId, int bus, int32_t offset)
{
    if (bus < 100 || bus > 111)
        return;
    playbackApiEditTimeline(timelineId, [&](TimelinePlayback &p) {
        p.setSourceBus(uint8_t(bus));
        p.setTimeOffset(offset);
    });
}

void PlaybackAPI::setTimelineAudioSource(uint32_t timelineId, int bus, uint16_t band, uint16_t channel,
                                         uint8_t peak)
{
    if (bus < 200 || bus > 203)
        return;
    try {
        const Archive::ConstObjectPtr<AudioBuses> buses(Archive::getObject(0, AudioBuses::OBJECT_ID, 0));
        if (!buses || buses->channels(quint32(bus - 200)) < band)
            return;
    } catch (const Archive::archive_exception &) {
        return;
    }
    playbackApiEditTimeline(timelineId, [&](TimelinePlayback &p) {
        p.setAudioSource(band, channel, peak);
        p.setSourceBus(uint8_t(bus));
    });
}

void PlaybackAPI::setOutputEnabled(uint16_t, bool)
{
    std::lock_guard<std::mutex> lock(PlaybackEngine::instance().dataMutex());
}
