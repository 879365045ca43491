/*
 * Turns the player's commands into playback engine calls for three kinds of simulation: the whole
 * project, a static scene and a single timeline. The strategies reach the engine only through
 * SimulationPlayback, whose methods are plain forwards apart from the timeline lookups and the
 * live look taken from the editor. Strategies count in milliseconds and the engine's clock in
 * hundredths of a second, hence the factors of ten. The project simulator also runs a simulated
 * date clock and listens to it only between a start or resume and the next pause or stop.
 */
#include "orbisk/appengine/simulation/simulator_strategies.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_engine/editor/editor.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QStateMachine>

#include <algorithm>

void SimulationPlayback::runClock() { PlaybackAPI::resume(); }
void SimulationPlayback::haltClock() { PlaybackAPI::suspend(); }
void SimulationPlayback::sync() { PlaybackAPI::sync(); }
void SimulationPlayback::resetAll(const QDateTime &dateTime) { PlaybackAPI::restart(dateTime); }
void SimulationPlayback::resetPlayback() { PlaybackAPI::reset(true); }
void SimulationPlayback::dropTriggerEvents() { TriggerManager::instance().dropQueuedEvents(); }
void SimulationPlayback::setPaused(bool paused) { PlaybackAPI::setPaused(paused); }
void SimulationPlayback::setClockRate(int32_t rate) { PlaybackAPI::setClockRate(rate); }
void SimulationPlayback::skip(int64_t hundredths) { PlaybackAPI::shiftClock(hundredths); }
void SimulationPlayback::setDateTime(const QDateTime &dateTime) { PlaybackAPI::setScheduleClock(dateTime); }
void SimulationPlayback::setTimelineSimulation(bool on) { PlaybackAPI::setTimelineSimulation(on); }
void SimulationPlayback::startTimeline(uint32_t timelineId) { PlaybackAPI::simulateTimelineStart(timelineId); }
void SimulationPlayback::stopTimeline(uint32_t timelineId) { PlaybackAPI::simulateTimelineRelease(timelineId); }
void SimulationPlayback::restartLiveLook() { PlaybackAPI::stopLiveLook(); }
int64_t SimulationPlayback::currentTime() { return PlaybackAPI::currentTime(); }
int64_t SimulationPlayback::timelinePosition(uint32_t timelineId) { return PlaybackAPI::timelinePosition(timelineId); }

int64_t SimulationPlayback::timelineLength(uint32_t timelineId)
{
    const Archive::ObjectPtr<Timeline> timeline = Archive::findObject<Timeline>(Archive::ObjectId(timelineId), 0);
    return timeline ? timeline->properties().length : -1;
}

bool SimulationPlayback::timelineLoops(uint32_t timelineId)
{
    const Archive::ObjectPtr<Timeline> timeline = Archive::findObject<Timeline>(Archive::ObjectId(timelineId), 0);
    return timeline && (timeline->options().optionFlags & TimedPlayback::LoopAtEnd);
}

void SimulationPlayback::setLiveLookFromEdit()
{
    // Without an editor the live look stays as it is.
    const Editor *editor = LumekAppEngine::editor();
    if (!editor)
        return;
    Look look;
    editor->writeEditToLook(look, false);
    PlaybackAPI::setLiveLook(look);
}

// --- Project

namespace {

// A state machine takes its transition events through its own queue: an
// event posted to it as to any object is dropped.
void postToModeMachine(QObject *modeMachine, QEvent *event)
{
    if (auto *machine = qobject_cast<QStateMachine *>(modeMachine))
        machine->postEvent(event);
    else
        QCoreApplication::postEvent(modeMachine, event);
}

} // namespace

ProjectSimulatorStrategy::ProjectSimulatorStrategy(SimulationPlayback *playback, SimulatedAbsoluteTime *clock,
                                                   QObject *modeMachine)
    : m_playback(playback), m_clock(clock), m_modeMachine(modeMachine)
{
}

ProjectSimulatorStrategy::~ProjectSimulatorStrategy() = default;

void ProjectSimulatorStrategy::start(bool restoring)
{
    if (m_modeMachine)
        postToModeMachine(m_modeMachine, new ActivateProjectSimulationEvent);
    // A run ended without a reset (the mode's finish action) left its last
    // frames' events queued: the first frames of this one would fire them.
    if (!restoring)
        m_playback->dropTriggerEvents();
    // The clock must run before the sync, which would not wait for any frames while it is halted.
    // A restored run skips the reset.
    m_playback->runClock();
    m_playback->sync();
    if (!restoring)
        m_playback->resetAll(m_clock->dateTime());
    // Sent by hand because the clock's signals are not connected yet; after a stop the remembered
    // times are null, so this call reaches the engine.
    dateSync(m_clock->dateTime());
    connectClock();
    m_clock->start();
}

void ProjectSimulatorStrategy::resume()
{
    dateSync(m_clock->dateTime());
    connectClock();
    m_clock->start();
    m_playback->setPaused(false);
}

void ProjectSimulatorStrategy::pause()
{
    disconnectClock();
    // 0x10000 is 1.0 in 16.16, real time. Disconnecting first keeps a late rateChanged from
    // overwriting it; connectClock() sends the clock's own rate again on resume.
    m_playback->setClockRate(0x10000);
    m_playback->setPaused(true);
    m_clock->stop();
}

void ProjectSimulatorStrategy::stop(bool reset)
{
    disconnectClock();
    m_playback->setClockRate(0x10000);
    m_playback->haltClock();
    if (reset)
        m_playback->resetPlayback();
    m_clock->stop();
    // Null times force the next dateSync() to send, even if the next run begins within the same
    // minute.
    m_lastDateTime = QDateTime();
    m_minuteEnd = QDateTime();
    if (m_modeMachine)
        postToModeMachine(m_modeMachine, new DeactivateProjectSimulationEvent);
}

void ProjectSimulatorStrategy::restart() {}

void ProjectSimulatorStrategy::skip(int64_t distance)
{
    // A jump grows with the clock's rate: at rate 60, 1000 ms becomes 60000, so the engine skips
    // 6000 hundredths and the date moves on one minute.
    const int64_t scaled = distance * int64_t(m_clock->rate());
    m_playback->skip(scaled / 10);
    m_clock->setDateTime(m_clock->dateTime().addMSecs(scaled));
}

void ProjectSimulatorStrategy::seek(int64_t target)
{
    // Moves the engine's clock alone; the simulated date stays. From 2000 to 5000 ms is a skip of
    // 300.
    m_playback->skip((target - position()) / 10);
}

int64_t ProjectSimulatorStrategy::position()
{
    return m_playback->currentTime() * 10;
}

void ProjectSimulatorStrategy::dateSync(const QDateTime &time)
{
    if (m_lastDateTime.isNull() || time < m_lastDateTime || m_minuteEnd.isNull() || !(time < m_minuteEnd)) {
        m_playback->setDateTime(time);
        const QTime clock = time.time();
        // The start of the next full minute: at 12:00:45.250 this adds 60000 - 45000 - 250 = 14750
        // ms, giving 12:01:00.000.
        m_minuteEnd = time.addMSecs(60000 - 1000 * clock.second() - clock.msec());
    }
    // Updated on unsent ticks too, so that a backward jump within the minute is noticed.
    m_lastDateTime = time;
}

void ProjectSimulatorStrategy::sendRate(unsigned rate)
{
    m_playback->setClockRate(int32_t(rate * 65536u));
}

void ProjectSimulatorStrategy::connectClock()
{
    // Keeps a repeated connect from delivering each signal twice.
    disconnectClock();
    connect(m_clock, &SimulatedAbsoluteTime::timeChanged, this, &ProjectSimulatorStrategy::dateSync);
    connect(m_clock, &SimulatedAbsoluteTime::rateChanged, this, &ProjectSimulatorStrategy::sendRate);
    sendRate(m_clock->rate());
}

void ProjectSimulatorStrategy::disconnectClock()
{
    disconnect(m_clock, nullptr, this, nullptr);
}

// --- Static scene

void StaticSimulatorStrategy::start(bool)
{
    m_playback->runClock();
    // The timeline simulator's stop() does not lift a pause, so the start does.
    m_playback->setPaused(false);
    m_playback->sync();
}

void StaticSimulatorStrategy::stop(bool)
{
    m_playback->haltClock();
}

void StaticSimulatorStrategy::restart()
{
    m_playback->restartLiveLook();
    // Lets the engine run frames without the old live look before the new one arrives.
    m_playback->sync();
    m_playback->setLiveLookFromEdit();
}

// --- Timeline

void TimelineSimulatorStrategy::start(bool)
{
    // Read before the timeline starts, as skip() measures the time since the start from here.
    m_startClock = m_playback->currentTime() * 10;
    m_playback->setTimelineSimulation(true);
    m_playback->startTimeline(uint32_t(m_timeline));
    m_playback->runClock();
    m_playback->setPaused(false);
}

void TimelineSimulatorStrategy::resume()
{
    m_playback->setPaused(false);
}

void TimelineSimulatorStrategy::pause()
{
    m_playback->setPaused(true);
}

void TimelineSimulatorStrategy::stop(bool)
{
    m_playback->stopTimeline(uint32_t(m_timeline));
    // The release needs frames to take effect, so the wait comes before the clock is halted.
    m_playback->sync();
    m_playback->haltClock();
    m_playback->setTimelineSimulation(false);
}

void TimelineSimulatorStrategy::restart()
{
    stop(false);
    start(false);
}

void TimelineSimulatorStrategy::skip(int64_t distance)
{
    // A jump never leaves the timeline: its position reads 0 before its start
    // and the end past the end of one that does not loop, so whatever of a
    // jump lies beyond would stay hidden and make the next jump, scrub or
    // Play land off what the ruler shows. The engine's clock ran before the
    // timeline started, so the clock's own floor of 0 is no bound.
    const auto id = uint32_t(m_timeline);
    const int64_t at = position();
    const int64_t length = m_playback->timelineLength(id);
    const bool loops = m_playback->timelineLoops(id);
    // The clock's time since the start, the timeline's own time give or take
    // the frame it started in, tells a loop's first pass from the later
    // ones, whose position reads the time within the pass.
    const int64_t sinceStart = m_playback->currentTime() * 10 - m_startClock;
    int64_t move = distance;
    // In the first pass a backward jump ends at the timeline's start: from 3000 ms, -5000 becomes
    // -3000. In a later pass of a loop it may reach into earlier passes: with length 10000,
    // position 3000 and 23000 since the start, 23000 is not below 13000, so -5000 stands.
    if (!loops || length <= 0 || sinceStart < at + length)
        move = std::max(move, -at);
    else
        move = std::max(move, -sinceStart);
    // Without a loop a forward jump ends at the end: at 8000 of 10000 ms, 5000 becomes 2000. The
    // inner 0 keeps a position past the end from turning it backward. Loops and unknown lengths
    // have no upper bound.
    if (!loops && length > 0)
        move = std::min(move, std::max<int64_t>(0, length - at));
    m_playback->skip(move / 10);
}

void TimelineSimulatorStrategy::seek(int64_t target)
{
    // On a loop the target counts within the current pass, as position() does.
    m_playback->skip((target - position()) / 10);
}

int64_t TimelineSimulatorStrategy::position()
{
    return m_playback->timelinePosition(uint32_t(m_timeline));
}
