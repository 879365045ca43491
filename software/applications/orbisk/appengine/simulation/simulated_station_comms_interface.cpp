/*
 * Plays the part of a station's link to a controller, with the desktop's playback engine and the
 * project database answering instead. Requests from the station go to the StationPlayback object
 * or are looked up in the archive, and the answers come back as signals emitted before the call
 * returns. Scene starts, masters and overrides take effect just while the ProjectSimulationActive
 * state is active, and entering or leaving that state reports the scenes afresh. Calendar requests
 * run through a schedule model that is filled for one range and cleared again.
 */
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QDateTime>

#include <algorithm>
#include <limits>

// These forwarders pass their arguments on unchanged. The interface below reaches playback through
// them, so another StationPlayback can be handed to its constructor.
void StationPlayback::activeTags(std::vector<uint32_t> &tags) { PlaybackAPI::activeTags(tags); }
SpaceState StationPlayback::spaceState(uint32_t space) { return PlaybackAPI::spaceState(space); }
void StationPlayback::startScene(uint32_t scene, int32_t fade, int64_t time) { PlaybackAPI::startScene(scene, fade, time); }
int64_t StationPlayback::currentTime() { return PlaybackAPI::currentTime(); }
void StationPlayback::setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay)
{
    PlaybackAPI::setGroupFader(key, time, level, fade, delay);
}
int StationPlayback::setSpaceOverride(uint32_t space, const OverrideValues &values)
{
    return PlaybackAPI::setSpaceOverride(space, values);
}
void StationPlayback::activateTag(uint32_t tag, int64_t time) { PlaybackAPI::activateTag(tag, time); }

namespace {

constexpr int TAG_SET_COUNT = 20;
constexpr int SPACE_COUNT = 30;
// The space-master fader kind, in the key's low byte.
constexpr uint32_t SPACE_MASTER_FADER = 3;

// A negative id is refused before the cast, which would turn -1 into a large unsigned id. Callers
// must test the result for null.
Archive::ObjectPtr<Lumek::SchedulingEvent> scheduledEvent(Touch::EventId id)
{
    return id < 0 ? Archive::ObjectPtr<Lumek::SchedulingEvent>()
                  : Archive::findObject<Lumek::SchedulingEvent>(Archive::ObjectId(id), 0);
}

} // namespace

// A null playback is replaced by a plain StationPlayback, so m_playback can be used without a
// check. A null engine is allowed too; the simulation then counts as not running.
SimulatedStationCommsInterface::SimulatedStationCommsInterface(LumekAppEngine *engine,
                                                               std::unique_ptr<StationPlayback> playback)
    : m_calculator(std::make_unique<AstronomicalEventCalculator>()), m_engine(engine),
      m_playback(playback ? std::move(playback) : std::make_unique<StationPlayback>())
{
    Touch::registerCommsTypes();
    m_calculator->setLocationFromProject(0);
    // The model is built on a reference to the calculator, which must therefore exist first and
    // already has the project's location.
    m_schedule = std::make_unique<ScheduleTagSetModel>(*m_calculator);
    // Both filters have all their bits set, for 20 tag sets and 30 spaces.
    m_schedule->setTagSetFilter(bitvector(TAG_SET_COUNT).set());
    m_schedule->setSpaceFilter(bitvector(SPACE_COUNT).set());
    if (m_engine && m_engine->stateMachine()) {
        if (QAbstractState *active = m_engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))) {
            connect(active, &QAbstractState::entered, this, &SimulatedStationCommsInterface::reportSpaceStates);
            connect(active, &QAbstractState::exited, this, &SimulatedStationCommsInterface::reportAllScenesInactive);
        }
    }
}

// The schedule goes first because it was built on a reference to the calculator.
SimulatedStationCommsInterface::~SimulatedStationCommsInterface()
{
    m_schedule.reset();
    m_calculator.reset();
}

// Scales 0..255 to 0..65536, where 65536 is full level. Adding 127, half the divisor, rounds to
// nearest: 128 gives 8388735 / 255 = 32897, and 255 gives exactly 65536.
int32_t SimulatedStationCommsInterface::levelOfByte(int byte)
{
    const int64_t c = std::clamp(byte, 0, 255);
    return int32_t((c * 65536 + 127) / 255);
}

int32_t SimulatedStationCommsInterface::levelOfFraction(double value)
{
    // NaN counts as nothing.
    const double clamped = value > 0.0 ? std::min(value, 1.0) : 0.0;
    // The fraction is first cut to 16 bits, then stretched so that 65535 becomes 65536. Thus 1.0
    // gives 65536, and 0.5 gives 32767 in both steps.
    const int64_t u = int64_t(clamped * 65535) & 0xFFFF;
    return int32_t((u * 65536 + 32767) / 65535);
}

bool SimulatedStationCommsInterface::simulationRunning() const
{
    if (!m_engine || !m_engine->stateMachine())
        return false;
    const QAbstractState *active = m_engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive"));
    return active && active->active();
}

// Active tags are reported whether or not a simulation runs, in ascending order whatever order
// playback lists them in. Scene states follow just during a simulation.
void SimulatedStationCommsInterface::requestActiveTags()
{
    std::vector<uint32_t> tags;
    m_playback->activeTags(tags);
    std::sort(tags.begin(), tags.end());
    for (uint32_t tag : tags)
        emit tagActivated(tag);
    if (simulationRunning())
        reportSpaceStates();
}

void SimulatedStationCommsInterface::activateScene(Touch::SceneId scene)
{
    if (!simulationRunning())
        return;
    // The largest fade time stands for the scene's own.
    m_playback->startScene(scene, std::numeric_limits<int32_t>::max(), m_playback->currentTime());
}

void SimulatedStationCommsInterface::setSpaceIntensityMaster(Touch::SpaceId space, double value)
{
    if (!simulationRunning())
        return;
    const double clamped = value > 0.0 ? std::min(value, 1.0) : 0.0;
    // The space number sits in the second byte: space 5 gives 0x0503. The mask keeps a larger
    // number from spilling into higher bits.
    const uint32_t key = SPACE_MASTER_FADER | ((space & 0xFF) << 8);
    // Uses the same 65536 full scale but cuts off directly, so 0.5 gives 32768 here. Fade and
    // delay are 0, so the master jumps to its level.
    m_playback->setGroupFader(key, m_playback->currentTime(), int32_t(clamped * 65536), 0, 0);
}

// The order of the words is fixed: intensity, red, green, blue, temperature, then two zeros.
// Callers pass -1 for the parts they give no level for.
void SimulatedStationCommsInterface::setOverride(Touch::SpaceId space, int32_t intensity, int32_t red, int32_t green,
                                                 int32_t blue, int32_t temperature)
{
    OverrideValues values;
    values.words[0] = intensity;
    values.words[1] = red;
    values.words[2] = green;
    values.words[3] = blue;
    values.words[4] = temperature;
    values.words[5] = 0;
    values.words[6] = 0;
    m_playback->setSpaceOverride(space, values);
}

// The false result does not tell whether an override was sent; the same holds for the two colour
// overrides below.
bool SimulatedStationCommsInterface::setSpaceIntensityOverride(Touch::SpaceId space, double value)
{
    if (simulationRunning())
        setOverride(space, levelOfFraction(value), -1, -1, -1, -1);
    return false;
}

bool SimulatedStationCommsInterface::setSpaceColourOverride(Touch::SpaceId space, const QColor &colour)
{
    // A colour goes out at full intensity and without a temperature: (255, 128, 0) sends 65536 for
    // intensity, then 65536, 32897 and 0.
    if (simulationRunning())
        setOverride(space, levelOfByte(255), levelOfByte(colour.red()), levelOfByte(colour.green()),
                    levelOfByte(colour.blue()), -1);
    return false;
}

bool SimulatedStationCommsInterface::setSpaceColourTemperatureOverride(Touch::SpaceId space, double value)
{
    if (simulationRunning())
        setOverride(space, -1, -1, -1, -1, levelOfFraction(value));
    return false;
}

// Unlike scene starts and overrides, this also works when no simulation is running.
void SimulatedStationCommsInterface::activateTag(Touch::TagId tag)
{
    m_playback->activateTag(tag, m_playback->currentTime());
}

void SimulatedStationCommsInterface::reportSpaceState(quint32 space, quint32 scene, quint8 state)
{
    // The range check keeps the cast within the states 1 to 3; 0 and unknown numbers are shown as
    // inactive.
    const Touch::SceneState shown = state >= 1 && state <= 3 ? Touch::SceneState(state) : Touch::SceneState::Inactive;
    emit sceneStateChanged(scene, shown);
    // -1 and an invalid colour tell the station to show no override. Modified and overridden
    // scenes leave its values as they are.
    if (shown == Touch::SceneState::Active) {
        // Shown without overrides.
        emit spaceIntensityOverrideChanged(space, -1);
        emit spaceColourOverrideChanged(space, QColor());
        emit spaceColourTemperatureOverrideChanged(space, -1);
    }
}

// Gives a full picture when the simulation starts or a station asks for it; changes in between
// arrive through onSpaceState.
void SimulatedStationCommsInterface::reportSpaceStates()
{
    for (auto spaces = Archive::objects<Space>(0); spaces.next();) {
        const quint32 space = spaces.current()->objectId();
        const SpaceState state = m_playback->spaceState(space);
        if (state.activeScene < 0)
            continue;
        // As the engine reports the changes: its own override modifies the
        // space's scene, a parent's takes it over.
        const quint8 value = state.overriddenByParent ? 3 : state.overridden ? 2 : 1;
        reportSpaceState(space, quint32(state.activeScene), value);
    }
}

// Goes through the project's scenes rather than its spaces, so a scene is reset even if no space
// names it as active any more.
void SimulatedStationCommsInterface::reportAllScenesInactive()
{
    for (auto scenes = Archive::objects<Scene>(0); scenes.next();)
        emit sceneStateChanged(scenes.current()->objectId(), Touch::SceneState::Inactive);
}

// A report that arrives after the simulation has ended is dropped; it would otherwise light a
// scene again that was just reported inactive. A negative scene has no id to report.
void SimulatedStationCommsInterface::onSpaceState(quint32 space, qint32 scene, quint8 state)
{
    if (simulationRunning() && scene >= 0)
        reportSpaceState(space, quint32(scene), state);
}

// The data goes out in one batch followed by the finished signal, also when the range holds no
// instances, so a waiting station gets its end mark either way. Times cross this interface as
// seconds since the epoch and are read as UTC.
bool SimulatedStationCommsInterface::requestEventInstanceData(const Touch::TimeSinceEpoch &rangeStart,
                                                              const Touch::TimeSinceEpoch &rangeEnd)
{
    m_schedule->setRange(QDateTime::fromSecsSinceEpoch(rangeStart, Qt::UTC),
                         QDateTime::fromSecsSinceEpoch(rangeEnd, Qt::UTC));
    EventInstanceDataContainer instances;
    for (const Scheduling::EventInstance &instance : m_schedule->getInstances())
        instances.push_back({instance.start.toSecsSinceEpoch(), instance.duration, Touch::EventId(instance.eventId)});
    emit commsSignals.eventInstanceDataReceived(instances);
    emit commsSignals.finishedReceivingEventData();
    // Nothing is kept between requests; the next one sets its own range.
    m_schedule->clear();
    return true;
}

// An unknown event returns false without a signal. For a known one the series details go out
// before those of the instance.
bool SimulatedStationCommsInterface::requestSeriesDetails(Touch::EventId event, const QDate &date)
{
    const Archive::ObjectPtr<Lumek::SchedulingEvent> found = scheduledEvent(event);
    if (!found)
        return false;
    EventSeriesDetails details;
    details.eventId = event;
    details.series = *found;
    emit commsSignals.eventSeriesDetailsReceived(details);
    // The result is not passed on: with no occurrence on that date the call still returns true,
    // and the station learns of it through invalidEventRequested.
    requestInstanceDetails(event, date);
    return true;
}

bool SimulatedStationCommsInterface::requestInstanceDetails(Touch::EventId event, const QDate &date)
{
    const Archive::ObjectPtr<Lumek::SchedulingEvent> found = scheduledEvent(event);
    // A missing event gets a default extent so that occurrenceOn is not called on null. A default
    // extent also stands for a date without an occurrence, and both cases end in the same signal
    // and false.
    const Scheduling::Extent extent = found ? found->occurrenceOn(date).extent : Scheduling::Extent();
    if (!found || extent.isDefault()) {
        emit commsSignals.invalidEventRequested();
        return false;
    }
    emit commsSignals.eventInstanceDetailsReceived(EventInstanceDetails{event, extent, date});
    return true;
}
