#pragma once

#include "orbisk/appengine/array_changes.h"

#include "lx_objects/station.h"

#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class LumekAppEngine;
class SimulatedStationCommsInterface;
class StationSimulationWidget;

// The open station simulation windows: each has its own simulated comms
// link; the playback's changes fan out to all of them, and project changes
// reload them once per committed edit.
class StationSimulationManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int STATION_CAPACITY = 100;
    enum Pending { SpacesPending = 1, TagsPending = 2 };

    explicit StationSimulationManager(LumekAppEngine *engine);
    ~StationSimulationManager() override;

    // Raises the station's window, or opens one.
    void openStation(Archive::ObjectId station);
    void closeAll();
    StationSimulationWidget *window(Archive::ObjectId station) const;
    SimulatedStationCommsInterface *comms(Archive::ObjectId station) const;
    int windowCount() const { return int(m_windows.size()); }

    // The playback's changes, entry by entry.
    void onSpaceStateChanged(quint32 space, quint32 scene, quint8 state);
    // Only the parts that are set: negative intensity and temperature and an
    // invalid colour mean none.
    void onSpaceOverrideChanged(quint32 space, double intensity, const QColor &colour, double temperature);
    void onGroupFaderChanged(quint32 space, double master);
    void onTagActive(quint32 tag);

    void onScenesChanged();
    void onSpacesChanged();
    void onStationsChanged(const ArrayChanges<Station> &changes);
    void onTagsChanged();
    // After each committed edit.
    void flushPending();

private:
    struct Entry
    {
        QPointer<StationSimulationWidget> window;
        std::shared_ptr<SimulatedStationCommsInterface> comms;
    };
    void closeWindows();
    void sendScenes(Archive::ObjectId station, StationSimulationWidget &window) const;
    void markStation(Archive::ObjectId station);

    std::map<qint32, Entry> m_windows;
    LumekAppEngine *m_engine;
    qint32 m_pending = 0;
    bitvector m_stationsToReload;
};
