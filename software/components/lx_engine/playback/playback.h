#pragma once

// The running pieces of programming: the time arithmetic of a playback
// (start, rate, position, pause, seek, loop and the external time sources),
// when its looks are built into play elements, and what it reports to the
// trigger manager. Static scenes and timelines derive from TimedPlayback; a
// plain TimedPlayback carries the engine's overrides and the live look.

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/playel_video.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <atomic>
#include <climits>
#include <functional>
#include <cstdint>
#include <list>
#include <memory>

class PlayFixElement;
struct LookTemplate;

// A video timer of a playback: the time since the look build that made it.
struct PlaybackVideoTimer : VideoTimer
{
    int32_t start = 0;
    int32_t id = 0;
    // The time of the cue that made it, within its pass: the next pass of a
    // loop keeps the timer, a cue moved to another time gets its own.
    int32_t cueTime = 0;
};

// Trigger-manager event kinds the playbacks report.
namespace PlaybackTriggerKind {
enum : uint32_t
{
    TimelineStarted = 2,
    TimelineEnded = 3,
    CueTrigger = 4,
    TimelineReleased = 5,
    StaticSceneStarted = 31,
    StaticSceneReleased = 32
};
}

// A setting that another thread may change under the engine's data lock
// while the engine thread reads it in its frame: one word, no ordering.
template <class T> class RelaxedSetting
{
public:
    RelaxedSetting(T value = T()) : m_value(value) {}
    RelaxedSetting &operator=(T value)
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};

// The state a playback reports to queries. While the engine thread runs,
// other threads read the copy published at the end of the last frame: one
// word, so that a query never mixes two frames' state.
struct PlaybackReport
{
    // The bits of PlaybackAPI::TimelineState.
    uint8_t flags = 0;
    // Hundredths.
    int32_t position = 0;

    uint64_t packed() const { return uint64_t(flags) << 32 | uint32_t(position); }
    static PlaybackReport unpacked(uint64_t word) { return {uint8_t(word >> 32), int32_t(uint32_t(word))}; }
};

class TimedPlayback : public PlaybackBase
{
public:
    static constexpr int32_t ONE = 0x10000;
    static constexpr int32_t DAY = 8640000;
    enum Flag : uint32_t
    {
        VideoFromTick = 0x01,
        EndFiresEventsOnly = 0x02,
        LoopAtEnd = 0x04,
        StopAtEnd = 0x08,
        FreeRunOnRelease = 0x10,
        HoldAtEnd = 0x20
    };

    explicit TimedPlayback(int32_t id);
    ~TimedPlayback() override;

    // PlaybackBase
    void step(int64_t clock) override;
    void stop() override;
    void rewind() override;
    void releaseAt(int64_t time, int32_t fade) override;
    void setRate(int32_t rate) override;
    void buildLiveLook(const Look &look, int32_t fade) override;
    void applyOverrideToList(const std::vector<uint32_t> &elementIds, const OverrideValues &values) override;
    bool isActive() const override { return m_active; }

    void dropElements() override;
    void publishReport() override;
    virtual void advance();
    virtual void release(int32_t position, int32_t elapsed, int32_t fadeTime, bool keepActive, int flag);
    virtual void activityChanged() {}

    int64_t positionAt(int64_t t) const;
    int64_t timeAt(int64_t p) const;

    // Look building. With a template, what the look's elements give is taken
    // from it, made afresh first when the engine's elements changed since.
    void buildLook(const Look &look, int32_t time, int32_t cueIndex, int32_t fade, bool replaceSamePlayback,
                   bool reuseTimer, LookTemplate *prepared = nullptr);
    void applyOverride(uint32_t fixel, int32_t fade, int32_t path, OverrideValues &values, bool report);
    void applyOverrideToSet(const bitvector &fixels, const OverrideValues &values);
    void applyDali(const std::map<quint32, DaliEl> &map);

    // Settings and state.
    void setSourceBus(uint8_t bus) { m_sourceBus = bus; }
    uint8_t sourceBus() const { return m_sourceBus; }
    void setTimeOffset(int32_t offset) { m_timeOffset = offset; }
    int32_t timeOffset() const { return m_timeOffset; }
    void setAudioSource(uint16_t band, uint16_t channel, uint8_t peak)
    {
        m_audioBand = band;
        m_audioChannel = channel;
        m_audioPeak = peak;
    }
    uint16_t audioBand() const { return m_audioBand; }
    uint16_t audioChannel() const { return m_audioChannel; }
    uint8_t audioPeak() const { return m_audioPeak; }
    int32_t defaultFadeTime() const { return m_defaultFade; }
    void setFixelMask(std::shared_ptr<const bitvector> mask) { m_fixelMask = std::move(mask); }
    int32_t rate() const { return m_rate; }
    int32_t position() const { return m_position; }
    int64_t startTime() const { return m_startTime; }
    int64_t rawTime() const { return m_rawTime; }
    int64_t heldTime() const { return m_heldTime; }
    int64_t pauseShift() const { return m_pauseShift; }
    int32_t positionOffset() const { return m_positionOffset; }
    bool isStarted() const { return m_started; }
    bool isOnStage() const { return m_onStage; }
    uint16_t buildCounter() const { return m_buildCounter; }
    uint32_t startSerial() const { return m_startSerial; }
    const std::list<std::unique_ptr<PlaybackVideoTimer>> &videoTimers() const { return m_videoTimers; }

    // The state now: on the engine thread, or while no engine thread runs.
    virtual PlaybackReport currentReport() const;
    PlaybackReport publishedReport() const
    {
        return PlaybackReport::unpacked(m_publishedReport.load(std::memory_order_relaxed));
    }

protected:
    struct LookBuild;
    void changeFixel(LookBuild &build, int32_t fixel);
    void completeHueTable(LookBuild &build);
    void addLkel(LookBuild &build, const Lkel &element);
    void expandPixels(LookBuild &build, const Lkel &element);
    void addValueElement(LookBuild &build, const Lkel &element, PlayParam &param, uint32_t key);
    void prepareLook(const Look &look, LookTemplate &prepared) const;
    inline void enterFixel(LookBuild &build, int32_t fixel, PlayFixElement *element, bool hueTables);
    inline void addPrepared(LookBuild &build, const LookTemplate &prepared, size_t index, const Lkel &element);

    void report(uint32_t kind, int32_t value, int64_t time);
    void reportElapsed(uint32_t kind, int32_t elapsed);
    // Rate change that keeps the position continuous at the raw time.
    void changeRate(int32_t rate);
    PlaybackVideoTimer *videoTimer(int32_t id, int32_t start, bool restart);
    // The time of a cue within its pass; 0 for a playback without cues.
    virtual int32_t cueTimeOf(int32_t) const { return 0; }

    int32_t m_defaultFade = 200;
    RelaxedSetting<uint16_t> m_audioBand = 0;
    RelaxedSetting<uint16_t> m_audioChannel = 2;
    RelaxedSetting<uint8_t> m_audioPeak = 0;
    RelaxedSetting<uint8_t> m_sourceBus = 0;
    RelaxedSetting<int32_t> m_timeOffset = 0;
    std::list<std::unique_ptr<PlaybackVideoTimer>> m_videoTimers;
    bool m_onStage = false;
    bool m_active = false;
    bool m_started = false;
    uint16_t m_buildCounter = 0;
    uint32_t m_startSerial = 0;
    int64_t m_startTime = 0;
    int64_t m_rawTime = 0;
    int64_t m_heldTime = 0;
    int64_t m_pauseShift = 0;
    int32_t m_rate = ONE;
    int32_t m_positionOffset = 0;
    int32_t m_position = 0;
    int32_t m_videoTimeBase = 0;
    std::shared_ptr<const bitvector> m_fixelMask;
    std::atomic<uint64_t> m_publishedReport{0};

    static uint32_t s_startSerial;
};

class StaticScenePlayback : public TimedPlayback
{
public:
    explicit StaticScenePlayback(Archive::ObjectPtr<StaticScene> scene);

    void startScene(int64_t time, int32_t fade, bool apply) override;
    void dropElements() override;
    void advance() override;
    void release(int32_t position, int32_t elapsed, int32_t fadeTime, bool keepActive, int flag) override;
    using PlaybackBase::takeContent;
    void takeContent(Archive::ObjectPtr<StaticScene> scene) override;
    int32_t releaseGroup() const override;

    bool isBuilt() const { return m_built; }
    int32_t startFade() const { return m_startFade; }

private:
    Archive::ObjectPtr<StaticScene> m_scene;
    bool m_built = false;
    int32_t m_startFade = INT_MAX;
};

class TimelinePlayback : public TimedPlayback
{
public:
    // Reads the timeline of the cue list's id; without one the defaults stay.
    explicit TimelinePlayback(Archive::ObjectPtr<Cuelist> cuelist);
    ~TimelinePlayback() override;
    // Off: every cue is built from its look's elements alone, which the
    // builds from templates must match. Engine thread, or no engine running.
    static void setCueTemplatesEnabled(bool enabled);

    void startTimeline(int64_t time, int32_t fade) override;
    void stop() override;
    void dropElements() override;
    bool awaitsRebuild() const override { return m_rebuilding; }
    void advance() override;
    void release(int32_t position, int32_t elapsed, int32_t fadeTime, bool keepActive, int flag) override;
    void setPaused(bool paused) override { m_paused = paused; }
    void setRate(int32_t rate) override;
    void setPosition(int32_t fraction) override;
    int32_t releaseGroup() const override { return m_releaseGroup; }
    int32_t timelineId() const override { return objectId(); }

    using PlaybackBase::takeContent;
    void takeContent(Archive::ObjectPtr<Cuelist> cuelist) override;
    void takeContent(const Timeline &timeline) override { takeSettings(timeline); }
    void takeSettings(const Timeline &timeline);
    // Where the DALI frames of cue events go (the live output).
    void setDaliSink(std::function<void(const DaliAddress &)> sink) { m_daliSink = std::move(sink); }
    int32_t reportedPosition() const;
    PlaybackReport currentReport() const override;

    int32_t currentCue() const { return m_currentCue; }
    int32_t loopPosition() const { return m_loopPosition; }
    int32_t loopBase() const { return m_loopBase; }
    int32_t endTime() const { return m_endTime; }
    bool isPaused() const { return m_paused; }
    bool isFreeRunning() const { return m_freeRunning; }

private:
    int64_t sourceTime() const;
    bool stepCues();
    void playFromStart(int32_t fade);
    // After a jump of the engine clock: the cues up to f again, so that the
    // last one's fades start from what the earlier ones leave at its time.
    bool jumpedAcross(int32_t from, int32_t last);
    void replayTo(int32_t f, bool fireCrossed);
    // The elements computed at a time of this playback; DALI fixtures send
    // nothing.
    void settleAt(int32_t at);
    // Whether the cue's media timer, started in this pass or an earlier one,
    // runs on as it does when the loop is played through.
    bool timerRunsOn(int32_t index, int32_t time) const;
    // Whether every DALI level of the cue is set again by a later cue up to
    // the other.
    bool daliReplaced(size_t index, size_t upto) const;
    // A simulated timeline that has played to its end stands there.
    bool standsAtEnd() const;
    bool endOfCues(bool lastWasCurrent);
    void buildCue(size_t index, int32_t time);
    void fireEvents(size_t index, int32_t time);
    void trackMarker(uint32_t value);
    // The timeline's own clock (time offset included) at a position.
    int64_t clockAt(int64_t position) const;
    int32_t lookFadeOf(size_t index) const;
    int32_t cueTimeOf(int32_t index) const override;
    static bool hasContent(const Look &look);
    LookTemplate *cueTemplate(size_t index);
    static bool s_cueTemplates;

    Archive::ObjectPtr<Cuelist> m_cuelist;
    std::function<void(const DaliAddress &)> m_daliSink;
    int32_t m_endTime = 0;
    int32_t m_duration = 0;
    int32_t m_releaseGroup = -1;
    int32_t m_currentCue = -1;
    bool m_paused = false;
    bool m_freeRunning = false;
    int32_t m_loopBase = 0;
    int32_t m_loopPosition = 0;
    int32_t m_startFade = INT_MAX;
    uint32_t m_clockShifts = 0;
    // The loop position before a jump of the engine clock; INT_MIN when the
    // clock ran on.
    int32_t m_jumpedFrom = INT_MIN;
    // Started while its cue list was still empty (a scene started before
    // its cues were built): the cues play from that start once they come.
    bool m_waitingForCues = false;
    int32_t m_waitingFade = 0;
    // Its elements were dropped while it showed them (its content changed):
    // the next step builds its cues again where it stands.
    bool m_rebuilding = false;
    // Per cue of the cue list held, made at the cue's first build.
    std::vector<std::unique_ptr<LookTemplate>> m_cueTemplates;
};

// The engine's factories for these playbacks and the per-fixture elements;
// DALI commands of the elements go to the sink.
PlaybackFactories standardPlaybackFactories(std::function<void(const DaliAddress &)> daliSink);
