#pragma once

// Entry points into the playback engine, callable from any thread.
//
// Requests that change play state are posted to the engine thread as
// command records, or performed at once when the caller is the engine
// thread or no engine thread runs ("post or direct"). Some are always
// posted and are dropped while no engine thread runs. Queries of play
// state read under the engine's data lock; the number maps and the scene
// lists of spaces are read under it too and handed out as copies, since the
// engine edits them while it runs.

#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/space_state.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/util/bitvector.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class Look;
class QDateTime;
struct OutputChannel;
struct ParamEdit;
struct PlanFeedback;

namespace PlaybackAPI {

// Flags: bit 0 active, 1 held, 2 running, 3 on stage, 4 released (not active
// but started since the last reset), 5 rate other than 100 %.
struct TimelineState
{
    enum : uint8_t
    {
        Active = 0x01,
        Held = 0x02,
        Running = 0x04,
        OnStage = 0x08,
        Released = 0x10,
        RateChanged = 0x20
    };
    uint8_t flags = 0;
    // Milliseconds.
    int32_t position = 0;
    uint8_t sourceBus = 0;
};

// One channel of a fixture element as the engine plays it. The effect part
// is filled only while a level element with a running effect owns the
// channel; amplitude 0 says there is none.
struct ElementPlayState
{
    bool valid = false;
    uint16_t value = 0;
    // Crossfade path of the owning element; 0 when the engine chose it.
    uint8_t path = 0;
    uint16_t amplitude = 0;
    // The level the fade starts from, shifted left by 8.
    uint32_t startLevel = 0;
    int32_t cycleLength = 0;
    int32_t offset = 0;
    // cycleLength times the timer's 16.16 width, rounded.
    int32_t cycleWidth = 0;
    uint16_t nibble = 0;
    uint16_t reserved = 0;
    bool inverted = false;
    bool reversed = false;

    bool operator==(const ElementPlayState &o) const
    {
        return valid == o.valid && value == o.value && path == o.path && amplitude == o.amplitude &&
               startLevel == o.startLevel && cycleLength == o.cycleLength && offset == o.offset &&
               cycleWidth == o.cycleWidth && nibble == o.nibble && reserved == o.reserved &&
               inverted == o.inverted && reversed == o.reversed;
    }
    bool operator!=(const ElementPlayState &o) const { return !(*this == o); }
};

// Hundredths of a second.
int64_t engineClock();
int64_t currentTime();

// Timelines by object id; times are engine times, fades hundredths.
void startTimeline(uint32_t timelineId, int64_t time);
void releaseTimeline(uint32_t timelineId, int32_t fade, int64_t time);
// A posted toggle answers false whatever the engine later does.
bool toggleTimeline(uint32_t timelineId, int32_t fade, int64_t time);
void pauseTimeline(uint32_t timelineId, int64_t time);
void resumeTimeline(uint32_t timelineId, int64_t time);
void setTimelineRate(uint32_t timelineId, int64_t time, int32_t rate);
void setTimelinePosition(uint32_t timelineId, int64_t time, int32_t position);
void pauseAllTimelines(int64_t time);
void resumeAllTimelines(int64_t time);

// startScene takes a Scene id (played in its space); the others a static scene id.
void startScene(uint32_t sceneId, int32_t fade, int64_t time);
void startScenePlayback(uint32_t staticSceneId, int64_t time);
void releaseScene(uint32_t staticSceneId, int32_t fade, int64_t time);
bool toggleScene(uint32_t staticSceneId, int64_t time, int32_t fade);

void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes);
void releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup, bool timelines, bool scenes);

// 0 when the request went on, 1 when the target does not exist.
int setFixtureOverride(uint32_t fixtureId, const OverrideValues &values);
int setGroupOverride(uint32_t groupId, const OverrideValues &values);
int setSpaceOverride(uint32_t spaceId, const OverrideValues &values);
int clearFixtureOverride(uint32_t fixtureId, int32_t fade);
int clearGroupOverride(uint32_t groupId, int32_t fade);
int clearAllOverrides(int32_t fade);

void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay);
void raiseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
void lowerGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay);

void activateTag(uint32_t tagId, int64_t time);
// What the desktop's own buttons and lists pass as the request word.
inline int64_t defaultSource() { return currentTime(); }
void setVolume(int volume);
// Returns once every earlier command has run.
void sync();

// Clock and simulation control.
void setPaused(bool paused);
void setClockRate(int32_t rate);
void shiftClock(int64_t delta);
void setScheduleClock(const QDateTime &dateTime);
// A valid date-time is the simulated day and time the run starts on, known
// to the engine before the run's start-up triggers.
void restart(const QDateTime &simulated = QDateTime());
void reset(bool wait);
void simulateTimelineStart(uint32_t timelineId);
void simulateTimelineRelease(uint32_t timelineId);
void suspend();
void resume();
void setTimelineSimulation(bool on);

// Engine lifetime and project data.
void start();
void stop();
void unload();
void reload(int32_t unused, const QString &projectFolder, bool keepGroupFaders);
void loadIntegrations();
void setFrameArrayFolder(const QString &projectFolder);
// Project edits: the change handlers hand the archive's signals over on the
// committing thread; the engine applies them once the commit has finished.
void onArrayChanged(const Archive::ArrayChangeSignal &signal);
void onObjectChanged(const Archive::ObjectChangeSignal &signal);
void onCommitFinished();

// Queries; a missing playback gives false or 0.
int32_t timelinePosition(uint32_t timelineId);
bool timelineState(uint32_t timelineId, TimelineState &state);
bool timelineActive(uint32_t timelineId);
bool timelinePaused(uint32_t timelineId);
bool timelineRunning(uint32_t timelineId);
bool timelineOnstage(uint32_t timelineId);
bool timelineReleased(uint32_t timelineId);
bool sceneActive(uint32_t staticSceneId);
bool sceneOnstage(uint32_t staticSceneId);
bool sceneReleased(uint32_t staticSceneId);
uint8_t timelineSourceBus(uint32_t timelineId);
uint32_t timelineTimeOffset(uint32_t timelineId);
uint16_t timelineAudioBand(uint32_t timelineId);
uint16_t timelineAudioChannel(uint32_t timelineId);
uint8_t timelineAudioPeak(uint32_t timelineId);
// From the project: the time of the cue list's last cue, 0 without cues.
uint32_t timelineLength(uint32_t timelineId);
int groupFaderPercent(uint32_t key);
void activeTags(std::vector<uint32_t> &tags);
// The same tags as a bit set over the tag engine's whole id range.
bitvector activeTags();
SpaceState spaceState(uint32_t space);
std::vector<uint32_t> spaceScenes(uint32_t space);
int32_t sceneIdForNumber(uint32_t number);
// {valid, last value} of the element's parameter for the function.
std::pair<bool, uint16_t> daliElementState(uint32_t elementId, uint32_t functionId);
// The record stays as it was when the element has no parameter for the
// function.
void elementPlayState(uint32_t elementId, uint32_t functionId, ElementPlayState &record);
// The plan feedback of one function; empty without a play element.
void feedbackState(uint32_t elementId, uint32_t functionId, PlanFeedback &record);

// Timeline time sources, set at once under the data lock; values outside
// their ranges change nothing.
void setTimelineSource(uint32_t timelineId, int kind);
void setTimelineTimecodeSource(uint32_t timelineId, int bus, int32_t offset);
void setTimelineAudioSource(uint32_t timelineId, int bus, uint16_t band, uint16_t channel, uint8_t peak);

// Every output protocol stays enabled here.
void setOutputEnabled(uint16_t protocolKind, bool disabled);

// -1 when nothing has that number.
int32_t timelineIdForNumber(uint32_t number);
int32_t staticSceneIdForNumber(uint32_t number);
int32_t fixtureIdForNumber(uint32_t number);
int32_t groupIdForNumber(uint32_t number);

// The live-edit playback (live playback 1). These post to the engine thread
// and return at once; the look travels as a copy the command owns.
void setLiveLook(const Look &look);
void stopLiveLook();
void clearLiveLook();
// An id outside the engine's spaces unbinds the playback.
void setLiveSpace(int32_t spaceId);
void setLiveLookSpace(int32_t spaceId);

// What the live-edit playback gives one function of an element now, read
// under the engine's data lock: {found, value}.
std::pair<bool, uint16_t> liveParamValue(uint32_t elementId, uint32_t functionId);
// Fills the edit from the engine's play element; the edit stays as it was
// when the engine holds nothing for the element and function.
void liveParamState(uint32_t elementId, uint32_t functionId, ParamEdit &edit);

// Output parking and the channel records of a universe's driver, under the
// engine's data lock. False when the universe or its driver is missing.
bool universeChannels(uint32_t universeId, std::vector<OutputChannel> &channels);
bool parkChannel(uint32_t universeId, int channel, int value);
// One channel's output level (0-based channel), read under the data lock
// since a bound channel points into the engine's parameters.
bool universeChannelValue(uint32_t universeId, int channel, uint8_t &value);
void unparkChannel(uint32_t universeId, int channel);

} // namespace PlaybackAPI
