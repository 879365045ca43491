/*
 * Keeps one simulation window and one simulated comms link per station, in a map keyed by station
 * id. Playback changes are passed at once to every link. Scene changes renew the scene lists at
 * once too, whereas space, station and tag changes only set marks, which flushPending() works off
 * after the edit so that a window reloads once however many changes came in. Windows can vanish at
 * any time, so the map holds them by QPointer and an entry goes when its window is destroyed.
 */
#include "orbisk/appengine/simulation/station_simulation_manager.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <vector>

namespace {

// Scene filtering knows the space ids 0 to 29.
constexpr int SPACE_COUNT = 30;

void note(const QString &entry)
{
    // Callers build the text beforehand, so an inactive log saves only the prefix and the write.
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("StationSimulationManager::") + entry);
}

} // namespace

StationSimulationManager::StationSimulationManager(LumekAppEngine *engine)
    : m_engine(engine), m_stationsToReload(STATION_CAPACITY)
{}

// The windows must go while the map still exists, since each one's destroyed signal erases its
// entry. Members die before QObject's destructor breaks the connections.
StationSimulationManager::~StationSimulationManager() { closeWindows(); }

StationSimulationWidget *StationSimulationManager::window(Archive::ObjectId station) const
{
    const auto found = m_windows.find(qint32(station));
    return found == m_windows.end() ? nullptr : found->second.window.data();
}

SimulatedStationCommsInterface *StationSimulationManager::comms(Archive::ObjectId station) const
{
    const auto found = m_windows.find(qint32(station));
    return found == m_windows.end() ? nullptr : found->second.comms.get();
}

void StationSimulationManager::openStation(Archive::ObjectId station)
{
    if (StationSimulationWidget *open = window(station)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto comms = std::make_shared<SimulatedStationCommsInterface>(m_engine);
    auto *window = new StationSimulationWidget(station, comms, comms, m_engine);
    // The map shares the link with the window, so playback changes can reach it without going
    // through the window.
    m_windows[qint32(station)] = Entry{window, comms};
    // The window's end releases this share of the link.
    connect(window, &QObject::destroyed, this, [this, station] { m_windows.erase(qint32(station)); });
    sendScenes(station, *window);
}

void StationSimulationManager::closeAll()
{
    note(QStringLiteral("closeAll"));
    closeWindows();
}

void StationSimulationManager::closeWindows()
{
    // Deleting a window erases its map entry through the destroyed handler, which would invalidate
    // an iterator over the map. The QPointer copies also turn null if one deletion takes another
    // window with it.
    std::vector<QPointer<StationSimulationWidget>> windows;
    for (const auto &entry : m_windows)
        windows.push_back(entry.second.window);
    for (const QPointer<StationSimulationWidget> &window : windows)
        if (window)
            delete window.data();
    m_windows.clear();
}

void StationSimulationManager::onSpaceStateChanged(quint32 space, quint32 scene, quint8 state)
{
    note(QStringLiteral("onSpaceStateChanged %1 %2 %3").arg(space).arg(scene).arg(state));
    for (const auto &entry : m_windows)
        entry.second.comms->onSpaceState(space, qint32(scene), state);
}

void StationSimulationManager::onSpaceOverrideChanged(quint32 space, double intensity, const QColor &colour,
                                                      double temperature)
{
    note(QStringLiteral("onSpaceOverrideChanged %1 %2 %3 %4")
             .arg(space)
             .arg(intensity)
             .arg(colour.isValid() ? colour.name() : QStringLiteral("none"))
             .arg(temperature));
    for (const auto &entry : m_windows) {
        SimulatedStationCommsInterface &comms = *entry.second.comms;
        // Zero is a real value and is sent. One call can emit up to three signals per window.
        if (intensity >= 0)
            emit comms.spaceIntensityOverrideChanged(space, intensity);
        if (colour.isValid())
            emit comms.spaceColourOverrideChanged(space, colour);
        if (temperature >= 0)
            emit comms.spaceColourTemperatureOverrideChanged(space, temperature);
    }
}

void StationSimulationManager::onGroupFaderChanged(quint32 space, double master)
{
    note(QStringLiteral("onGroupFaderChanged %1 %2").arg(space).arg(master));
    for (const auto &entry : m_windows)
        emit entry.second.comms->spaceIntensityMasterChanged(space, master);
}

void StationSimulationManager::onTagActive(quint32 tag)
{
    note(QStringLiteral("onTagActive %1").arg(tag));
    for (const auto &entry : m_windows)
        emit entry.second.comms->tagActivated(tag);
}

void StationSimulationManager::sendScenes(Archive::ObjectId station, StationSimulationWidget &window) const
{
    const Archive::ObjectPtr<Station> record = Archive::findObject<Station>(station, 0);
    bitvector spaces(SPACE_COUNT);
    const quint32 own = record ? record->location.spaceId : 0xFFFFFFFF;
    // A missing station, one without a space or one with an id past the range gets the scenes of
    // all spaces.
    if (own == 0xFFFFFFFF || own >= quint32(SPACE_COUNT)) {
        spaces.set();
    } else {
        spaces.set(own);
        // The station's own bit must be set first, as the descendants are worked out from this
        // vector. With own = 4, the scenes of space 4 and of the spaces below it are listed.
        spaces |= UsageTracker::descendantSpaces(spaces, 0);
        spaces.resize(SPACE_COUNT);
    }
    std::vector<Touch::SceneEntry> scenes;
    for (auto it = Archive::objects<Scene>(0); it.next();) {
        const Scene &scene = *it.current();
        if (!spaces.testBit(scene.location.spaceId))
            continue;
        scenes.push_back({scene.objectId(), {int(scene.id.number()), DisplayNames::sceneName(qint32(scene.objectId()))},
                          scene.location.spaceId});
    }
    window.sceneObjectModel()->resetScenes(std::move(scenes));
}

void StationSimulationManager::onScenesChanged()
{
    // Done at once and without a reload, as only the scene list depends on it.
    for (const auto &entry : m_windows)
        if (entry.second.window)
            sendScenes(Archive::ObjectId(entry.first), *entry.second.window);
}

void StationSimulationManager::onSpacesChanged() { m_pending |= SpacesPending; }

void StationSimulationManager::markStation(Archive::ObjectId station)
{
    // The bit vector covers ids 0 to 99; others are not marked.
    if (station < Archive::ObjectId(STATION_CAPACITY))
        m_stationsToReload.set(station);
}

void StationSimulationManager::onStationsChanged(const ArrayChanges<Station> &changes)
{
    for (const auto &added : changes.added)
        markStation(added->objectId());
    for (const auto &modified : changes.modified)
        markStation(modified.first->objectId());
    for (const auto &removed : changes.removed) {
        markStation(removed->objectId());
        // Closing may change the map, so each removed station is looked up afresh.
        if (StationSimulationWidget *open = window(removed->objectId()))
            open->close();
    }
}

void StationSimulationManager::onTagsChanged() { m_pending |= TagsPending; }

void StationSimulationManager::flushPending()
{
    note(QStringLiteral("flushPending"));
    // Copies: a reload may close a window and change the map.
    std::vector<std::pair<qint32, QPointer<StationSimulationWidget>>> windows;
    for (const auto &entry : m_windows)
        windows.emplace_back(entry.first, entry.second.window);
    for (const auto &[station, window] : windows) {
        // An earlier reload in this loop may have closed this window.
        if (!window)
            continue;
        // A space change reloads every window, a station change only the marked ones.
        if ((m_pending & SpacesPending) || m_stationsToReload.testBit(quint32(station))) {
            // The station's spaces may be others now; the list goes first so
            // that the states the reload asks for reach its scenes.
            sendScenes(Archive::ObjectId(station), *window);
            window->reloadProject();
        }
    }
    if (m_pending & TagsPending) {
        const std::vector<Touch::TagSetData> tags = makeStationTagData();
        std::vector<uint32_t> active;
        PlaybackAPI::activeTags(active);
        // The tags go out in ascending id order, whatever order the playback returned.
        std::sort(active.begin(), active.end());
        for (const auto &[station, window] : windows) {
            // Marked stations have already been through reloadProject() above.
            if (!window || m_stationsToReload.testBit(quint32(station)))
                continue;
            window->updateTagSets(tags);
            // The link is looked up again because the copied list holds only windows. The active
            // tags follow the new sets, so that they meet the tags they belong to.
            if (SimulatedStationCommsInterface *link = comms(Archive::ObjectId(station)))
                for (uint32_t tag : active)
                    emit link->tagActivated(tag);
        }
    }
    // Cleared last, as the tag pass still reads the station marks.
    m_pending = 0;
    m_stationsToReload.reset();
}
