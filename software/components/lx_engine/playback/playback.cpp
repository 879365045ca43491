/*
 * Plays static scenes and timelines on the engine clock and turns their looks into element
 * content. The engine's step() makes a playback advance(): clock time less the pause shift becomes
 * a raw time, start time, 16.16 rate and offset turn that into a position, and the position
 * decides what gets built. A timeline walks its cue list with stepCues(), which builds cues, fires
 * their macros and hands the last cue to endOfCues(). Jumps are replayed rather than played
 * through. The factories at the end give the engine its playbacks and elements.
 */
#include "lx_engine/playback/playback.h"

#include "lx_engine/playback/look_template.h"
#include "lx_engine/playback/output_driver.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback_api.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDateTime>

#include <algorithm>

namespace {

PlaybackEngine &playbackEngine()
{
    return PlaybackEngine::instance();
}

// Turns a failed archive lookup into an empty pointer, so callers test the result instead of
// catching. A playback made from an empty pointer gets id 0 and has nothing to play.
template <class T> Archive::ObjectPtr<T> playbackObject(uint32_t objectId)
{
    try {
        return Archive::getObject<T>(objectId, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Multiplies by a 16.16 fixed-point factor and rounds to nearest, halves upwards: 100 * 98304
// (1.5) gives 150, 1 * 32768 (0.5) gives 1 and -1 * 32768 gives 0. The 64-bit operands leave room
// for the product before the shift.
int64_t playbackMul(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

// Twelve timecode sources, numbered from 100; sourceTime() subtracts 100 to get the engine's input
// index.
bool playbackTimecodeBus(uint8_t bus)
{
    return bus >= 100 && bus <= 111;
}

// Four audio sources, numbered from 200; sourceTime() subtracts 200 to get the input index.
bool playbackAudioBus(uint8_t bus)
{
    return bus >= 200 && bus <= 203;
}

// Set on the engine thread while a replay builds cues whose DALI levels
// later cues replace: the DALI fixtures send nothing for them.
bool s_daliHeld = false;

} // namespace

// Shared by all timelines and raised at each startTimeline(), so a later start has the higher
// serial.
uint32_t TimedPlayback::s_startSerial = 0;

// ---------------------------------------------------------------------------
// TimedPlayback

TimedPlayback::TimedPlayback(int32_t id) : PlaybackBase(id) {}

TimedPlayback::~TimedPlayback()
{
    // Elements that outlive this playback must not keep pointing at it or
    // at its video timers.
    playbackEngine().dropFromElements(this);
}

PlaybackReport TimedPlayback::currentReport() const
{
    using PlaybackAPI::TimelineState;
    PlaybackReport r;
    const bool active = isActive();
    if (active)
        r.flags |= TimelineState::Active;
    if (isRunning())
        r.flags |= TimelineState::Running;
    if (m_onStage)
        r.flags |= TimelineState::OnStage;
    // Released means it was started once and is no longer active; one that has not been started
    // reports neither state.
    if (!active && m_started)
        r.flags |= TimelineState::Released;
    if (m_rate != ONE)
        r.flags |= TimelineState::RateChanged;
    return r;
}

void TimedPlayback::publishReport()
{
    // All of the report goes into a single atomic word, so a reader gets flags and position of the
    // same step. Relaxed order is enough for that, but it orders no other data.
    const uint64_t word = currentReport().packed();
    // Most playbacks stand still: leave their cache line clean.
    if (m_publishedReport.load(std::memory_order_relaxed) != word)
        m_publishedReport.store(word, std::memory_order_relaxed);
}

void TimedPlayback::report(uint32_t kind, int32_t value, int64_t time)
{
    playbackEngine().triggerManager().queueEvent(kind, objectId(), value, time);
}

// Dates the event back to when it was due: with the clock at 5000 and 30 elapsed, the event
// carries the time 4970.
void TimedPlayback::reportElapsed(uint32_t kind, int32_t elapsed)
{
    report(kind, elapsed, playbackEngine().clock() - elapsed);
}

// Takes a raw time, that is, clock time with the pause shift already taken off. Passing plain
// clock time counts the pauses as played.
int64_t TimedPlayback::positionAt(int64_t t) const
{
    // The general form also at rate 1.0: a position offset left by an
    // earlier rate change must not make the position jump back.
    return playbackMul(t - m_startTime, m_rate) + m_positionOffset;
}

// Inverse of positionAt(), giving back clock time: start 1000, rate 131072 (double speed), no
// shift or offset, position 200 gives 1100. A playback that follows a source has no such fixed
// relation to the clock, so it answers with now.
int64_t TimedPlayback::timeAt(int64_t p) const
{
    if (m_sourceBus != 0)
        return playbackEngine().clock();
    // Rate 0 would divide by zero; the smallest rate stands in for it.
    const int64_t rate = m_rate == 0 ? 1 : m_rate;
    int64_t t = m_pauseShift + m_startTime + (p - m_positionOffset) * 65536 / rate;
    if (!playbackEngine().timelineSimulation())
        t += m_timeOffset;
    return t;
}

// Moves the offset so that the position at m_rawTime is the same before and after. With 1000 run
// at single speed and a change to double, the offset becomes 1000 - 2000 = -1000, and 2000 - 1000
// is still 1000. Setting m_rate directly would make the position jump.
void TimedPlayback::changeRate(int32_t rate)
{
    const int64_t d = m_rawTime - m_startTime;
    m_positionOffset = int32_t(m_positionOffset + playbackMul(d, m_rate) - playbackMul(d, rate));
    m_rate = rate;
}

void TimedPlayback::setRate(int32_t rate)
{
    // The source sets the pace here, so a rate from outside is ignored.
    if (m_sourceBus != 0)
        return;
    changeRate(rate);
}

void TimedPlayback::advance()
{
    m_rawTime = playbackEngine().clock() - m_pauseShift;
    m_heldTime = m_rawTime;
    m_position = int32_t(positionAt(m_rawTime));
    setTime(m_position);
}

// The position must be brought up to date first, since the video time and the timers below are
// derived from it. The argument is unused; advance() reads the engine clock itself.
void TimedPlayback::step(int64_t)
{
    advance();
    if (onStageNow() != m_onStage) {
        m_onStage = onStageNow();
        activityChanged();
    }
    // The mark lasts for one step: it has to be set again before the next one, or the playback
    // counts as off stage there.
    setOnStageNow(false);
    const int64_t base = (flags() & VideoFromTick) ? int64_t(playbackEngine().tick()) : m_position;
    setVideoTime(int32_t(base - m_videoTimeBase));
    for (auto it = m_videoTimers.begin(); it != m_videoTimers.end();) {
        PlaybackVideoTimer &timer = **it;
        // The one place where timers are freed. A pointer handed out by videoTimer() is valid only
        // while its user count stays above zero across steps.
        if (timer.users <= 0) {
            it = m_videoTimers.erase(it);
            continue;
        }
        // Before its start a timer stands at 0 instead of running negative.
        timer.time = m_position > timer.start ? m_position - timer.start : 0;
        ++it;
    }
}

void TimedPlayback::stop()
{
    m_active = false;
    dropElements();
}

void TimedPlayback::dropElements()
{
    playbackEngine().dropFromElements(this);
}

void TimedPlayback::rewind()
{
    // With start time and pause shift at zero the raw time equals the engine clock.
    m_rate = ONE;
    m_pauseShift = 0;
    m_startTime = 0;
    step(playbackEngine().clock());
}

// Takes clock time; the pause shift comes off before positionAt(). The final 1 marks a release
// that was asked for, which lets a timecode timeline with FreeRunOnRelease run on. The engine's
// flag is up only for the duration of the call.
void TimedPlayback::releaseAt(int64_t time, int32_t fade)
{
    playbackEngine().setReleaseAsked(true);
    release(int32_t(positionAt(time - m_pauseShift)), 0, fade, false, 1);
    playbackEngine().setReleaseAsked(false);
}

void TimedPlayback::release(int32_t position, int32_t, int32_t fadeTime, bool, int)
{
    // INT_MAX means that no fade was given. Times count in hundredths of a second, so the fallback
    // of 200 is two seconds.
    playbackEngine().fadeFromElements(this, position, fadeTime == INT_MAX ? 200 : fadeTime);
}

void TimedPlayback::buildLiveLook(const Look &look, int32_t fade)
{
    buildLook(look, m_position, 0, fade, false, false);
}

// A timer belongs to a cue by index and cue time, so an edit that moves the cue no longer matches
// exactly. Without restart an exact match keeps its start, and otherwise a new timer is made. With
// restart nothing is made: the first timer of the same index is adopted and given the new cue
// time, and the result is null if there is none.
PlaybackVideoTimer *TimedPlayback::videoTimer(int32_t id, int32_t start, bool restart)
{
    const int32_t cueTime = cueTimeOf(id);
    PlaybackVideoTimer *sameId = nullptr;
    for (auto &timer : m_videoTimers) {
        if (timer->id != id)
            continue;
        if (timer->cueTime == cueTime) {
            if (restart)
                timer->start = start;
            return timer.get();
        }
        if (!sameId)
            sameId = timer.get();
    }
    if (restart) {
        if (sameId) {
            sameId->start = start;
            sameId->cueTime = cueTime;
        }
        return sameId;
    }
    auto timer = std::make_unique<PlaybackVideoTimer>();
    timer->id = id;
    timer->start = start;
    timer->cueTime = cueTime;
    // The timers are held by pointer, so growing the vector leaves pointers handed out earlier
    // valid.
    m_videoTimers.push_back(std::move(timer));
    return m_videoTimers.back().get();
}

// ---------------------------------------------------------------------------
// StaticScenePlayback

StaticScenePlayback::StaticScenePlayback(Archive::ObjectPtr<StaticScene> scene)
    : TimedPlayback(scene ? int32_t(scene->objectId()) : 0), m_scene(std::move(scene))
{
    // Reads the member, not the parameter: the parameter has been moved from by now.
    if (m_scene)
        setPriority(m_scene->value16);
}

// With apply the scene takes over its elements and steps at once; without it only the state is set
// and a later step does the building. The release comes before m_active is set, so it acts on the
// previous run alone and returns early on a first start. Restarting an active scene therefore
// queues a released event before the started one.
void StaticScenePlayback::startScene(int64_t time, int32_t fade, bool apply)
{
    m_startTime = m_heldTime = time;
    m_positionOffset = 0;
    m_position = 0;
    m_pauseShift = 0;
    m_startFade = fade;
    if (apply) {
        playbackEngine().attachToElements(this);
        release(m_position, 0, m_scene ? m_scene->look.fadeTime() : INT_MAX, false, 0);
        m_active = m_started = true;
        m_videoTimeBase = (flags() & VideoFromTick) ? int32_t(playbackEngine().tick()) : 0;
        advance();
    } else {
        m_active = m_started = true;
    }
    if (!playbackEngine().timelineSimulation())
        reportElapsed(PlaybackTriggerKind::StaticSceneStarted, 0);
}

void StaticScenePlayback::dropElements()
{
    TimedPlayback::dropElements();
    // Lets the next advance() build the look again if the scene is still active.
    m_built = false;
}

void StaticScenePlayback::advance()
{
    TimedPlayback::advance();
    // Builds once per run, and only past position 0: a scene started exactly at the current clock
    // shows nothing until a later step, while one started at an earlier time builds at once.
    if (m_active && m_position > 0 && !m_built) {
        m_built = true;
        if (m_scene)
            buildLook(m_scene->look, 0, 0, m_startFade, true, false);
        // The start fade is spent on the first build. A rebuild after dropElements() passes
        // INT_MAX instead, so it does not repeat that fade.
        m_startFade = INT_MAX;
    }
}

void StaticScenePlayback::release(int32_t position, int32_t elapsed, int32_t fadeTime, bool keepActive, int)
{
    // Nothing to fade out. Returning here also keeps a second release from queueing another
    // released event.
    if (!m_active && !onStageNow() && !m_built)
        return;
    if (fadeTime == INT_MAX)
        fadeTime = m_defaultFade;
    playbackEngine().fadeFromElements(this, position, fadeTime);
    m_built = false;
    if (!keepActive) {
        m_active = false;
        if (!playbackEngine().timelineSimulation())
            reportElapsed(PlaybackTriggerKind::StaticSceneReleased, elapsed);
    }
}

int32_t StaticScenePlayback::releaseGroup() const
{
    return m_scene ? m_scene->playbackGroup() : -1;
}

void StaticScenePlayback::takeContent(Archive::ObjectPtr<StaticScene> scene)
{
    m_scene = std::move(scene);
    if (m_scene)
        setPriority(m_scene->value16);
    // Comes after the new scene is in place: dropping clears m_built, and an active scene is then
    // built from the new content at its next advance().
    dropElements();
}

// ---------------------------------------------------------------------------
// TimelinePlayback

TimelinePlayback::TimelinePlayback(Archive::ObjectPtr<Cuelist> cuelist)
    : TimedPlayback(cuelist ? int32_t(cuelist->objectId()) : 0), m_cuelist(std::move(cuelist))
{
    // The timeline ends at the time of its last cue; the cue list is taken to be in time order
    // here and throughout the stepping.
    if (m_cuelist && !m_cuelist->cues().empty())
        m_endTime = m_cuelist->cues().back().time;
    if (m_cuelist) {
        if (const auto timeline = playbackObject<Timeline>(m_cuelist->objectId()))
            takeSettings(*timeline);
    }
    // A playback placed while the engine runs reports its offset at once.
    publishReport();
}

bool TimelinePlayback::s_cueTemplates = true;

TimelinePlayback::~TimelinePlayback() = default;

void TimelinePlayback::setCueTemplatesEnabled(bool enabled)
{
    s_cueTemplates = enabled;
}

// Gives the cached template of a cue, made on first use. Null means that templates are switched
// off or the index is out of range, and is passed on to buildLook() as it is. The table is sized
// to the cue count, so new content has to clear it.
LookTemplate *TimelinePlayback::cueTemplate(size_t index)
{
    if (!s_cueTemplates)
        return nullptr;
    const size_t cues = m_cuelist ? m_cuelist->cues().size() : 0;
    if (index >= cues)
        return nullptr;
    if (m_cueTemplates.size() != cues)
        m_cueTemplates.resize(cues);
    if (!m_cueTemplates[index])
        m_cueTemplates[index] = std::make_unique<LookTemplate>();
    return m_cueTemplates[index].get();
}

void TimelinePlayback::takeSettings(const Timeline &timeline)
{
    const TimelineOptions &o = timeline.options();
    setFlags(o.optionFlags);
    setPriority(o.priority);
    m_defaultFade = o.defaultReleaseTime;
    m_audioBand = o.audioBand;
    m_audioChannel = o.audioChannel;
    m_audioPeak = o.audioPeak ? 1 : 0;
    m_sourceBus = o.sourceBus;
    m_timeOffset = o.timeOffset;
    m_releaseGroup = int32_t(timeline.group());
    // The length is stored ten times finer than positions: 60000 becomes 6000.
    m_duration = timeline.properties().getLength() / 10;
}

void TimelinePlayback::takeContent(Archive::ObjectPtr<Cuelist> cuelist)
{
    m_cuelist = std::move(cuelist);
    // The templates are of the looks of the cue list they replace.
    m_cueTemplates.clear();
    m_endTime = m_cuelist && !m_cuelist->cues().empty() ? m_cuelist->cues().back().time : 0;
    // Sets an active timeline to rebuild itself from the new cues at its next step.
    dropElements();
    // A timeline started while its cue list was empty begins now, with the fade given at that
    // time. Its start time is still the original one, so it comes in at the position it would have
    // reached.
    if (m_waitingForCues && m_cuelist && !m_cuelist->cues().empty()) {
        m_waitingForCues = false;
        playFromStart(m_waitingFade);
    }
}

bool TimelinePlayback::hasContent(const Look &look)
{
    return !look.elements().isEmpty() || !look.daliElements().empty();
}

// Tolerates any index: outside the list, or without a list, the time is 0.
int32_t TimelinePlayback::cueTimeOf(int32_t index) const
{
    if (!m_cuelist || index < 0 || size_t(index) >= m_cuelist->cues().size())
        return 0;
    return m_cuelist->cues()[size_t(index)].time;
}

// Unlike cueTimeOf() this checks nothing, so the index must be valid. A look without content
// counts as having no fade.
int32_t TimelinePlayback::lookFadeOf(size_t index) const
{
    const Look &look = m_cuelist->cues()[index].look;
    return hasContent(look) ? look.fadeTime() : 0;
}

void TimelinePlayback::startTimeline(int64_t time, int32_t fade)
{
    PlaybackEngine &engine = playbackEngine();
    // In start mode 1 a sourced timeline takes its position from the source's own time, so its
    // start time has to be 0 and its rate unity.
    if (m_sourceBus != 0 && engine.timelineStartMode() == 1) {
        m_rate = ONE;
        time = 0;
    }
    m_startTime = m_heldTime = time;
    m_positionOffset = 0;
    m_position = 0;
    m_pauseShift = 0;
    m_startSerial = ++s_startSerial;
    // Takes the present count, so clock shifts made before the start are not mistaken for a jump
    // of this timeline. INT_MIN below stands for no jump pending.
    m_clockShifts = engine.clockShifts();
    m_jumpedFrom = INT_MIN;
    m_paused = false;
    m_waitingForCues = false;
    m_rebuilding = false;
    if (m_cuelist && !m_cuelist->cues().empty()) {
        playFromStart(fade);
    } else {
        // Starts without cues: it counts as started, the event included, but stays inactive until
        // takeContent() brings some.
        m_waitingForCues = true;
        m_waitingFade = fade;
    }
    if (!engine.timelineSimulation())
        reportElapsed(PlaybackTriggerKind::TimelineStarted, 0);
}

void TimelinePlayback::playFromStart(int32_t fade)
{
    PlaybackEngine &engine = playbackEngine();
    if (fade != 0)
        engine.attachToElements(this);
    // Fades out the previous run without ending it, hence no released event. This has to precede
    // the state set below, because release() can switch free running on and clears the current
    // cue.
    release(0, 0, fade == INT_MAX ? m_cuelist->cues().front().look.fadeTime() : fade, true, 0);
    setRunning(true);
    m_freeRunning = false;
    m_active = m_started = true;
    m_loopBase = 0;
    m_videoTimeBase = (flags() & VideoFromTick) ? int32_t(engine.tick()) : 0;
    // The simulator's start carries no fade of its own: the cues show on
    // their own times, as the timeline plays when started for real.
    m_startFade = fade == 0 && engine.timelineSimulation() ? INT_MAX : fade;
    advance();
}

void TimelinePlayback::stop()
{
    // Only the pause and the wait are cleared here; replayTo() and the backward step in stepCues()
    // save m_paused around this call to stay paused.
    m_paused = false;
    m_waitingForCues = false;
    TimedPlayback::stop();
}

void TimelinePlayback::dropElements()
{
    TimedPlayback::dropElements();
    m_currentCue = -1;
    // stop() clears m_active before it drops, so only a timeline that is still playing gets
    // rebuilt. Running is set again because one standing at its end would otherwise not step.
    if (m_active) {
        setRunning(true);
        m_rebuilding = true;
    }
}

void TimelinePlayback::setRate(int32_t rate)
{
    if (m_sourceBus != 0)
        return;
    changeRate(rate);
}

// The fraction is 16.16 of the end time: 32768 of 6000 is position 3000.
void TimelinePlayback::setPosition(int32_t fraction)
{
    if (m_sourceBus != 0 || !m_cuelist || m_cuelist->cues().empty())
        return;
    const int64_t target = playbackMul(fraction, m_endTime);
    // A paused timeline is moved through m_heldTime, since advance() recomputes the pause shift
    // from it. A playing one moves through the shift: from 1000 to 3000 at unity rate adds -2000,
    // which puts the raw time 2000 further on. The shift contained in both timeAt() results
    // cancels out.
    if (m_paused)
        m_heldTime += timeAt(target) - timeAt(m_loopPosition);
    else
        m_pauseShift += timeAt(m_loopPosition) - timeAt(target);
    advance();
}

int64_t TimelinePlayback::sourceTime() const
{
    PlaybackEngine &engine = playbackEngine();
    if (m_sourceBus == 0 || engine.timelineStartMode() != 1)
        return engine.clock();
    if (m_sourceBus == 1)
        return engine.timeOfDay();
    // Free running replaces the external source by the engine clock after a release; m_pauseShift,
    // set in release(), joins the two.
    if (playbackTimecodeBus(m_sourceBus))
        return m_freeRunning ? engine.clock() : engine.timecodeTime(m_sourceBus - 100);
    if (playbackAudioBus(m_sourceBus)) {
        if (m_freeRunning)
            return engine.clock();
        if (!m_cuelist || m_cuelist->cues().empty())
            return 0;
        const int64_t level = engine.inputLevel(m_sourceBus - 200, m_audioBand, m_audioChannel, m_audioPeak);
        // The level is used as a 16.16 fraction of the timeline: with an end time of 1001, 32768
        // gives 500. Scaling to one less than the end keeps a full level from reaching the end by
        // itself.
        return playbackMul(m_endTime > 0 ? m_endTime - 1 : 0, level);
    }
    return 0;
}

void TimelinePlayback::advance()
{
    PlaybackEngine &engine = playbackEngine();
    bool fromEnd = false;
    // A changed count means that the clock was moved rather than ran on. The position before the
    // move is kept, so that stepCues() can replay the distance instead of playing it cue by cue.
    if (engine.clockShifts() != m_clockShifts) {
        m_clockShifts = engine.clockShifts();
        if (m_sourceBus == 0)
            m_jumpedFrom = m_loopPosition;
        // The simulator moves the clock by the distance from the position
        // it reads, the end: the move starts from there, not from how far
        // the clock has run on since.
        if (standsAtEnd()) {
            // Takes out the overrun: at 6500 with an end of 6000 and unity rate the shift grows by
            // 500, so the move counts from 6000.
            m_pauseShift += int64_t(m_loopPosition - m_endTime) * ONE / (m_rate ? m_rate : 1);
            m_jumpedFrom = m_endTime;
            fromEnd = true;
        }
    }
    // A loop restart repeats the pass; a bound keeps a timeline whose
    // cues all sit at one time from spinning.
    for (int pass = 0; pass < 64; ++pass) {
        int64_t t = sourceTime();
        if (!(engine.timelineSimulation() && engine.timelineStartMode() == 0)) {
            t -= m_timeOffset;
            if (m_sourceBus == 1) {
                // Brings the time of day into 0 to DAY - 1 after the offset is taken off: -100
                // becomes DAY - 100. A value below the held one means that midnight has passed or
                // the time was set back, and a rate found for the day before no longer applies.
                t = ((t + DAY) % DAY + DAY) % DAY;
                if (t < m_heldTime)
                    changeRate(ONE);
            }
        }
        // While paused the raw time stands still and the shift absorbs the clock: clock 5000 with
        // 3000 held gives 2000, so play resumes at 3000. A source keeps its own time, so its shift
        // is left alone.
        if (m_paused) {
            const int64_t before = t;
            t = m_heldTime;
            if (m_sourceBus == 0)
                m_pauseShift = before - m_heldTime;
        } else {
            t -= m_pauseShift;
            m_heldTime = t;
        }
        m_rawTime = t;
        m_position = int32_t(positionAt(t));
        // Cue times are compared with the position inside the current pass; m_position itself runs
        // on through all passes.
        m_loopPosition = m_position - m_loopBase;
        setTime(m_position);
        // Moved back before its end, it plays again from there; before its
        // first cue nothing of it shows.
        if (fromEnd && m_loopPosition < m_endTime) {
            fromEnd = false;
            setRunning(true);
            if (m_loopPosition < m_cuelist->cues().front().time)
                release(m_position, 0, 0, true, 0);
        }
        // Read before stepCues(), which consumes the jump. The -1 set below lies before any
        // position of the new pass, so that pass is handled as a forward jump from its beginning.
        const bool jumped = m_jumpedFrom != INT_MIN;
        if (!stepCues())
            break;
        // A jump forwards over the loop's end goes on into the next pass.
        if (jumped)
            m_jumpedFrom = -1;
    }
}

// Builds one cue and passes on what is left of the start fade. With a start fade of 300 and the
// next cue 100 later, that cue gets 200; if its own look fades for 250, which is longer, it gets
// INT_MAX and uses its own. Once the fade ends before the next cue, it is dropped as well.
void TimelinePlayback::buildCue(size_t index, int32_t time)
{
    const std::vector<Cue> &cues = m_cuelist->cues();
    buildLook(cues[index].look, time, int32_t(index), m_startFade, true, false, cueTemplate(index));
    if (m_startFade != INT_MAX && index + 1 < cues.size()) {
        const int64_t gap = int64_t(cues[index + 1].time) - cues[index].time;
        if (gap < m_startFade) {
            m_startFade = int32_t(m_startFade - gap);
            if (m_startFade < lookFadeOf(index + 1))
                m_startFade = INT_MAX;
        } else {
            m_startFade = INT_MAX;
        }
    } else {
        m_startFade = INT_MAX;
    }
    fireEvents(index, time);
}

// Fires the macros of a cue, dated at the cue's time and not at the step that found it. A
// simulation fires no triggers and follows no markers, so it does not touch the trigger queue or
// the rate.
void TimelinePlayback::fireEvents(size_t index, int32_t time)
{
    const bool simulation = playbackEngine().timelineSimulation();
    for (const CueMacro &macro : m_cuelist->cues()[index].macros) {
        if (macro.kind() == 2) {
            if (!simulation)
                report(PlaybackTriggerKind::CueTrigger, int32_t(macro.value()), timeAt(time));
        } else if (macro.kind() == CueMacro::DALI_KIND && macro.daliMacro()) {
            // A simulation with live output on plays on the real lights.
            if ((!simulation || OutputLive::isActive()) && m_daliSink) {
                DaliAddress frame;
                for (int i = 0; i < 10; ++i)
                    frame.bytes[size_t(i)] = macro.daliMacro()->byte(i);
                m_daliSink(frame);
            }
        } else if (macro.kind() == 6 && !simulation) {
            trackMarker(macro.value());
        }
    }
}

// Like timeAt(), but for sourced timelines too and with the time offset always included, as
// trackMarker() needs the clock time of a marker whatever drives the timeline.
int64_t TimelinePlayback::clockAt(int64_t position) const
{
    const int64_t rate = m_rate == 0 ? 1 : m_rate;
    return m_pauseShift + m_startTime + (position - m_positionOffset) * 65536 / rate + m_timeOffset;
}

// Sets the rate so that the next reachable marker is met at its target time. Markers at 1000 and
// 4000, the first passed at clock 50000 and the second due at 52000, give 3000 * 65536 / 2000 =
// 98304, speed 1.5. A value with low half 0xFFFF goes back to unity rate instead.
void TimelinePlayback::trackMarker(uint32_t value)
{
    if ((value & 0xFFFF) == 0xFFFF) {
        changeRate(ONE);
        return;
    }
    const auto timeline = playbackObject<Timeline>(uint32_t(objectId()));
    if (!timeline)
        return;
    const auto &byNumber = timeline->waypoints().get<ByNumber>();
    const auto current = byNumber.find(value);
    if (current == byNumber.end())
        return;
    PlaybackEngine &engine = playbackEngine();
    const int64_t clockAtCurrent = clockAt(current->time);
    const auto &byTime = timeline->waypoints().get<ByTime>();
    for (auto it = byTime.upper_bound(current->time); it != byTime.end(); ++it) {
        const uint16_t key = uint16_t(it->number & 0xFFFF);
        int64_t target = 0;
        WaypointSection section;
        // A marker with low half 0xFFFF is its own time reference and needs no section; any other
        // without a section is passed over.
        if (!timeline->waypointSection(uint16_t(it->number >> 16), section) && key != 0xFFFF)
            continue;
        if (key == 0xFFFF) {
            target = int64_t(it->time) + m_timeOffset;
        } else {
            const auto reference = section.points.find(key);
            if (reference == section.points.end())
                continue;
            // Today is the schedule's: a simulated day reaches its own sun.
            const QDateTime now = engine.scheduleDateTime();
            AstronomicalEventCalculator &sky = engine.astronomicalCalculator();
            QDateTime event;
            switch (reference->second.kind) {
            case 0: event = sky.sunrise(now); break;
            case 1: event = sky.sunset(now); break;
            case 3: event = sky.civilDawn(now); break;
            case 4: event = sky.civilDusk(now); break;
            case 5: event = sky.nauticalDawn(now); break;
            case 6: event = sky.nauticalDusk(now); break;
            default: break;
            }
            // Milliseconds become hundredths of a second. Where the sun event does not occur on
            // that day, or the kind is not one of those above, the present time of day is used.
            target = event.isValid() ? event.time().msecsSinceStartOfDay() / 10 : engine.timeOfDay();
            // The offset is in minutes: 6000 hundredths each.
            target += int64_t(reference->second.offset) * 6000;
            // A marker beyond midnight means the event of the following day, so the target moves
            // with it.
            if (int64_t(it->time) + m_timeOffset > DAY)
                target += DAY;
        }
        // An unset bound does not limit.
        const int64_t earliest =
            section.start == Timeline::NO_TIME ? INT64_MIN : int64_t(section.start / 10) + m_timeOffset;
        const int64_t latest =
            section.end == Timeline::NO_TIME ? INT64_MAX : int64_t(section.end / 10) + m_timeOffset;
        // Passes on to the next marker if this target is already over or not strictly inside its
        // section.
        if (target <= clockAtCurrent || target <= earliest || target >= latest)
            continue;
        const int64_t rate = (int64_t(it->time) - current->time) * 65536 / (target - clockAtCurrent);
        // A target too far away rounds the rate down to 0, and one too close exceeds 32 bits.
        // Either way the present rate stays.
        if (rate <= 0 || rate > INT32_MAX)
            return;
        // The position at the current marker's clock time stays where it is.
        const int64_t raw = m_startTime + (int64_t(current->time) - m_positionOffset) * 65536 / (m_rate ? m_rate : 1);
        // changeRate() would hold the position at m_rawTime. Here the pivot is the marker, so the
        // time already run since it counts at the new rate, and position and loop position have to
        // be worked out again.
        const int64_t d = raw - m_startTime;
        m_positionOffset = int32_t(m_positionOffset + playbackMul(d, m_rate) - playbackMul(d, rate));
        m_rate = int32_t(rate);
        m_position = int32_t(positionAt(m_rawTime));
        m_loopPosition = m_position - m_loopBase;
        setTime(m_position);
        return;
    }
}

// Takes the timeline from its current cue to the loop position. The result is true only when the
// end was reached and a new pass begins; advance() then has to recompute the position and step
// again.
bool TimelinePlayback::stepCues()
{
    // A jump is taken by the first pass that steps after it.
    const int32_t jumpedFrom = m_jumpedFrom;
    m_jumpedFrom = INT_MIN;
    const bool rebuilding = m_rebuilding;
    // Both requests are consumed even when the timeline is not running, so they do not linger
    // until it runs again.
    m_rebuilding = false;
    if (!isRunning())
        return false;
    const bool simulation = playbackEngine().timelineSimulation();
    if (!m_cuelist || m_cuelist->cues().empty()) {
        m_active = false;
        setRunning(false);
        return false;
    }
    const std::vector<Cue> &cues = m_cuelist->cues();
    const int32_t last = int32_t(cues.size()) - 1;
    const bool lastWasCurrent = m_currentCue == last;
    if (jumpedFrom != INT_MIN && jumpedAcross(jumpedFrom, last))
        return false;
    // Before the start whatever shows is cut without a fade. Simulated or sourced timelines stay
    // running, because their time can come forward again.
    if (m_loopPosition < 0) {
        if (m_currentCue < 0)
            return false;
        release(m_position, 0, 0, true, 0);
        if (!simulation && m_sourceBus == 0)
            setRunning(false);
        return false;
    }
    if (m_currentCue < 0) {
        // A sourced timeline that is first met beyond its end does not play; it waits for the
        // source to come back unless StopAtEnd ends it.
        if (m_sourceBus != 0 && m_loopPosition > m_endTime) {
            if (flags() & StopAtEnd)
                setRunning(false);
            return false;
        }
        if (m_loopPosition < cues[0].time)
            return false;
        m_active = true;
        // The only cue is also the last one, so the end handling builds it.
        if (last == 0)
            return endOfCues(false);
        // Built again where it stands, its fades start from what the earlier
        // cues leave at their times, as after a jump: what the dropped
        // content showed there is no start of theirs.
        if (rebuilding) {
            int32_t f = last;
            while (f > 0 && cues[size_t(f)].time > m_loopPosition)
                --f;
            // At the last cue nothing is replayed here: the ordinary stepping below goes through
            // the cues and the end.
            if (f < last) {
                replayTo(f, true);
                return false;
            }
        }
        m_currentCue = 0;
        buildCue(0, m_loopBase + cues[0].time);
    } else if (m_loopPosition < cues[size_t(m_currentCue)].time) {
        // The position slipped back without a clock shift, as with a source running backwards. The
        // cues up to the new one are rebuilt with no fade through buildLook() directly, so their
        // macros do not fire again.
        int32_t f = m_currentCue;
        while (f >= 0 && cues[size_t(f)].time > m_loopPosition)
            --f;
        if (f < 0) {
            release(m_position, 0, 0, true, 0);
            if (!simulation && m_sourceBus == 0)
                setRunning(false);
            return false;
        }
        const bool paused = m_paused;
        stop();
        m_paused = paused;
        const int32_t upto = (f == last && (flags() & EndFiresEventsOnly)) ? f - 1 : f;
        for (int32_t i = 0; i <= upto; ++i)
            buildLook(cues[size_t(i)].look, cues[size_t(i)].time, i, 0, false, true, cueTemplate(size_t(i)));
        m_currentCue = f;
        m_active = m_started = true;
        m_heldTime = m_rawTime;
        return false;
    }
    if (lastWasCurrent)
        return m_loopPosition >= cues[size_t(last)].time ? endOfCues(true) : false;
    // Cues passed within one step are built in order, each at its own time, so none is lost to a
    // slow step. The position is read anew each time round because a marker macro in buildCue()
    // may have changed it.
    while (m_currentCue < last && cues[size_t(m_currentCue) + 1].time <= m_loopPosition) {
        if (m_currentCue + 1 == last)
            return endOfCues(false);
        ++m_currentCue;
        buildCue(size_t(m_currentCue), m_loopBase + cues[size_t(m_currentCue)].time);
    }
    return false;
}

// Handles a jump whose start is known. True means that the step is complete; false leaves the rest
// to stepCues().
bool TimelinePlayback::jumpedAcross(int32_t from, int32_t last)
{
    const std::vector<Cue> &cues = m_cuelist->cues();
    const bool back = m_loopPosition < from;
    // Every pass of a loop is as long as its last cue's time: a jump back
    // into an earlier pass plays that pass, not a release. Forwards the
    // loop's end is stepped through, with its events.
    const int32_t length = cues[size_t(last)].time;
    if (back && (flags() & LoopAtEnd) && length > 0 && m_position >= 0 &&
        m_position / length * length != m_loopBase) {
        // With a length of 6000, a jump from a pass based at 12000 back to position 8000 gives
        // base 6000 and loop position 2000.
        m_loopBase = m_position / length * length;
        m_loopPosition = m_position - m_loopBase;
        m_currentCue = -1;
        if (m_loopPosition < cues[0].time) {
            release(m_position, 0, 0, true, 0);
            return true;
        }
    }
    int32_t f = last;
    while (f >= 0 && cues[size_t(f)].time > m_loopPosition)
        --f;
    // Before the first cue the stepping has its own rules; forwards within
    // the current cue its fades go on by their times.
    if (f < 0 || (f == m_currentCue && !back))
        return false;
    // Forwards over the end the cues before it settle and the end is
    // stepped, with its release and events.
    if (f == last) {
        // If the cue before the last is already current there is nothing to replay. Otherwise it
        // becomes current, and the elements are computed as of the end, so that the release fades
        // from the right levels.
        if (!back && last > 0 && last - 1 != m_currentCue) {
            replayTo(last - 1, true);
            settleAt(m_loopBase + cues[size_t(last)].time);
        }
        return false;
    }
    // Macros of crossed cues fire on the way forwards only.
    replayTo(f, !back);
    return true;
}

// Rebuilds the state at cue f as if the timeline had been played there: earlier cues go in without
// fades, their levels are settled at the time of f, and f itself then fades from them.
void TimelinePlayback::replayTo(int32_t f, bool fireCrossed)
{
    const std::vector<Cue> &cues = m_cuelist->cues();
    // Taken before stop(), which resets the current cue.
    const int32_t firstCrossed = m_currentCue + 1;
    const bool paused = m_paused;
    stop();
    m_paused = paused;
    // DALI fades run from their cue's time, as when played through; a
    // DALI level a later cue replaces is not sent.
    const int32_t position = m_position;
    for (int32_t i = 0; i < f; ++i) {
        // m_position is lent to each cue while its look is built and restored afterwards.
        m_position = m_loopBase + cues[size_t(i)].time;
        s_daliHeld = daliReplaced(size_t(i), size_t(f));
        buildLook(cues[size_t(i)].look, m_position, i, 0, false, !timerRunsOn(i, m_position),
                  cueTemplate(size_t(i)));
    }
    s_daliHeld = false;
    // Restored before settleAt(), which ends by setting the playback's time from m_position.
    m_position = position;
    // The levels the earlier cues leave, as of the cue's time, are where its
    // fades start.
    const int32_t at = m_loopBase + cues[size_t(f)].time;
    settleAt(at);
    m_position = at;
    buildLook(cues[size_t(f)].look, at, f, INT_MAX, false, !timerRunsOn(f, at), cueTemplate(size_t(f)));
    m_position = position;
    m_startFade = INT_MAX;
    m_currentCue = f;
    m_active = m_started = true;
    m_heldTime = m_rawTime;
    // Comes last: a marker macro may rewrite m_position, and the restores above would overwrite
    // that.
    if (fireCrossed) {
        for (int32_t i = firstCrossed; i <= f; ++i)
            fireEvents(size_t(i), m_loopBase + cues[size_t(i)].time);
    }
}

// Computes the elements as of a given time, then sets the time back. It goes through all active
// elements of the engine, not only those of this timeline.
void TimelinePlayback::settleAt(int32_t at)
{
    setTime(at);
    for (PlayFixElementBase *element : playbackEngine().activeElements()) {
        // A DALI fixture's own step would send the interim level out.
        if (auto *dali = dynamic_cast<DaliPlayFixElement *>(element))
            dali->PlayFixElement::compute();
        else if (!element->isDali())
            element->compute();
    }
    setTime(m_position);
}

// Tells whether the cue's video was already playing at the given time: a timer started at 500 runs
// on for 800, one started at 900 does not. Replays use it to leave a running video alone.
bool TimelinePlayback::timerRunsOn(int32_t index, int32_t time) const
{
    const int32_t cueTime = cueTimeOf(index);
    for (const auto &timer : videoTimers()) {
        if (timer->id == index && timer->cueTime == cueTime)
            return timer->start <= time;
    }
    return false;
}

// Holding works per look: it is held only if each of its DALI entries occurs again in a later cue
// up to and including upto. One entry without a successor is enough to send the whole look. A look
// without DALI entries counts as replaced.
bool TimelinePlayback::daliReplaced(size_t index, size_t upto) const
{
    const std::vector<Cue> &cues = m_cuelist->cues();
    for (const auto &entry : cues[index].look.daliElements()) {
        bool replaced = false;
        for (size_t j = index + 1; j <= upto && !replaced; ++j)
            replaced = cues[j].look.daliElements().count(entry.first) != 0;
        if (!replaced)
            return false;
    }
    return true;
}

// The state endOfCues() leaves in a simulation without a source: still active, but not running and
// with no current cue.
bool TimelinePlayback::standsAtEnd() const
{
    return playbackEngine().timelineSimulation() && m_sourceBus == 0 && m_active && !isRunning() &&
           m_currentCue < 0 && m_cuelist && !m_cuelist->cues().empty() && m_loopPosition >= m_endTime;
}

bool TimelinePlayback::endOfCues(bool lastWasCurrent)
{
    PlaybackEngine &engine = playbackEngine();
    const bool simulation = engine.timelineSimulation();
    const std::vector<Cue> &cues = m_cuelist->cues();
    const size_t last = cues.size() - 1;
    // How far the step went past the end. At 6030 with an end of 6000 and double speed the
    // overshoot is 30 in position and 15 in clock time, by which the events are dated back.
    const int32_t overshoot = m_loopPosition - cues[last].time;
    int32_t elapsed = 0;
    if (m_rate != 0)
        elapsed = int32_t(int64_t(overshoot) * 65536 / m_rate);
    else if (overshoot != 0)
        elapsed = INT_MAX;
    const int32_t at = m_position - overshoot;
    // Simulated, it stays at its end, so that a move back plays it again.
    const bool keep = (m_sourceBus != 0 && !(flags() & StopAtEnd)) || (simulation && m_sourceBus == 0);
    // With an empty last look there is no fade to take, and INT_MAX makes release() use the
    // timeline's default.
    const int32_t fade = hasContent(cues[last].look) ? cues[last].look.fadeTime() : INT_MAX;
    // The next pass starts in this step, at its first cue, unless what
    // follows the release stops it: its chases may play on in their batches.
    const bool restarts = (flags() & LoopAtEnd) && (lastWasCurrent || m_sourceBus == 0) &&
                          m_loopPosition != overshoot && overshoot >= cues[0].time;
    // Up only while the last cue is built and released, and cleared right after, so that no other
    // release is taken for the end of a loop.
    engine.setLoopEnding(restarts);
    if (!lastWasCurrent) {
        // Either the last cue only fires its macros and the earlier content stays, or it is built
        // and, unless HoldAtEnd is set, released at once.
        if (flags() & EndFiresEventsOnly) {
            fireEvents(last, at);
        } else {
            m_currentCue = int32_t(last);
            buildCue(last, at);
            if (!(flags() & HoldAtEnd))
                release(at, elapsed, fade, keep, 0);
        }
    } else if (!(flags() & EndFiresEventsOnly)) {
        release(at, elapsed, fade, keep, 0);
    }
    engine.setLoopEnding(false);
    // Reset also when the content is held, so a later step does not take the last cue as current.
    m_currentCue = -1;
    if ((m_sourceBus == 0 && !m_paused) || (flags() & StopAtEnd) || engine.timelineStartMode() == 0)
        setRunning(false);
    if (!simulation)
        reportElapsed(PlaybackTriggerKind::TimelineEnded, elapsed);
    if (!(flags() & LoopAtEnd))
        return false;
    if (!lastWasCurrent && m_sourceBus != 0)
        return false;
    // A last cue at 0 would restart at the same position for ever.
    if (m_loopPosition == overshoot)
        return false;
    // Undoes the stop above for the new pass.
    m_paused = false;
    setRunning(true);
    m_freeRunning = false;
    m_active = m_started = true;
    // The new pass counts from the exact end, not from this step: at position 6030 it begins at
    // 30, so loops do not drift.
    m_loopBase = at;
    if (!simulation)
        reportElapsed(PlaybackTriggerKind::TimelineStarted, elapsed);
    return true;
}

void TimelinePlayback::release(int32_t position, int32_t elapsed, int32_t fadeTime, bool keepActive, int flag)
{
    PlaybackEngine &engine = playbackEngine();
    // Done before the early return, so releasing a timeline that still waits for cues cancels its
    // start.
    m_waitingForCues = false;
    if (!m_active && !onStageNow() && m_currentCue < 0)
        return;
    m_paused = false;
    if (fadeTime == INT_MAX)
        fadeTime = m_defaultFade;
    // These sources go by their own time, so the fade starts at the present position whatever the
    // caller passed.
    if (m_sourceBus == 1 || playbackTimecodeBus(m_sourceBus))
        position = m_position;
    if (m_sourceBus == 1)
        changeRate(ONE);
    engine.fadeFromElements(this, position, fadeTime);
    m_currentCue = -1;
    if (playbackAudioBus(m_sourceBus) ||
        (playbackTimecodeBus(m_sourceBus) && flag && (flags() & FreeRunOnRelease))) {
        m_freeRunning = true;
        // Ties the clock to the raw time reached: with the clock at 9000, raw time 2000 and no
        // time offset the shift is 7000, and clock 9010 gives 2010. The timeline then runs on
        // without a jump.
        m_pauseShift = engine.clock() - m_rawTime;
    }
    // Loop ends, restarts and cuts pass keepActive, so the released event is queued only when the
    // timeline really goes inactive.
    if (!keepActive) {
        m_active = false;
        if (!engine.timelineSimulation())
            reportElapsed(PlaybackTriggerKind::TimelineReleased, elapsed);
    }
}

// The position to display, with the time offset added: the offset alone before the start, the last
// cue's time once a free timeline is over, and the full duration for a sourced one. Time of day is
// wrapped into a single day.
int32_t TimelinePlayback::reportedPosition() const
{
    if (!m_active || m_loopPosition < 0)
        return m_timeOffset;
    if (m_sourceBus == 0 && (m_loopPosition > m_endTime || !isRunning()))
        return m_endTime + m_timeOffset;
    if (m_loopPosition > m_duration || !isRunning())
        return m_duration + m_timeOffset;
    const int32_t p = m_loopPosition + m_timeOffset;
    return m_sourceBus == 1 ? ((p % DAY) + DAY) % DAY : p;
}

PlaybackReport TimelinePlayback::currentReport() const
{
    PlaybackReport r = TimedPlayback::currentReport();
    if (m_paused)
        r.flags |= PlaybackAPI::TimelineState::Held;
    r.position = reportedPosition();
    return r;
}

// ---------------------------------------------------------------------------

PlaybackFactories standardPlaybackFactories(std::function<void(const DaliAddress &)> daliSink)
{
    PlaybackFactories f;
    f.makeElement = [daliSink](const FixtureElement &element, const Fixture &fixture,
                               const FixtureModel *daliModel) {
        // The hold flag is read when a command is sent, not when the element is made, so
        // replayTo() can silence elements that already exist.
        return makePlayFixElement(element, fixture, daliModel, [daliSink](const DaliAddress &command) {
            if (!s_daliHeld && daliSink)
                daliSink(command);
        });
    };
    f.makeTimelinePlayback = [daliSink](const Cuelist &cuelist) -> std::unique_ptr<PlaybackBase> {
        // Fetches the cue list again by id, so the playback holds an archive pointer and not the
        // caller's reference.
        auto playback = std::make_unique<TimelinePlayback>(playbackObject<Cuelist>(cuelist.objectId()));
        // This is the plain sink: DALI macros are sent by fireEvents() without regard to the hold.
        playback->setDaliSink(daliSink);
        return playback;
    };
    f.makeStaticScenePlayback = [](const StaticScene &scene) -> std::unique_ptr<PlaybackBase> {
        return std::make_unique<StaticScenePlayback>(playbackObject<StaticScene>(scene.objectId()));
    };
    f.makeLivePlayback = [](int index) -> std::unique_ptr<PlaybackBase> {
        return std::make_unique<TimedPlayback>(index);
    };
    f.makeOutputSet = [](const Controller &controller) -> std::unique_ptr<OutputSet> {
        return std::make_unique<ControllerOutputSet>(controller.objectId());
    };
    return f;
}
