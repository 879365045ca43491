#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/space_state.h"

#include <cstdint>
#include <memory>
#include <vector>

class AstronomicalEventCalculator;
class LumekAppEngine;
class ScheduleTagSetModel;

// What a simulated station asks of the playback engine; tests record it.
class StationPlayback
{
public:
    virtual ~StationPlayback() = default;
    virtual void activeTags(std::vector<uint32_t> &tags);
    virtual SpaceState spaceState(uint32_t space);
    virtual void startScene(uint32_t scene, int32_t fade, int64_t time);
    virtual int64_t currentTime();
    virtual void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    virtual int setSpaceOverride(uint32_t space, const OverrideValues &values);
    virtual void activateTag(uint32_t tag, int64_t time);
};

// A station window's link to the simulation: panel requests become playback
// calls and schedule queries of the open project; answers go back as the
// interfaces' signals. Scenes and space values act only while the project
// simulation runs; tags and the schedule always.
class SimulatedStationCommsInterface : public Touch::AbstractCommsInterface, public Touch::ScheduleCommsInterface
{
    Q_OBJECT
public:
    explicit SimulatedStationCommsInterface(LumekAppEngine *engine, std::unique_ptr<StationPlayback> playback = {});
    ~SimulatedStationCommsInterface() override;

    // 16.16 levels: an 8-bit channel, and a fraction of full.
    static int32_t levelOfByte(int byte);
    static int32_t levelOfFraction(double value);

    void requestActiveTags() override;
    void activateScene(Touch::SceneId scene) override;
    void setSpaceIntensityMaster(Touch::SpaceId space, double value) override;
    bool setSpaceIntensityOverride(Touch::SpaceId space, double value) override;
    bool setSpaceColourOverride(Touch::SpaceId space, const QColor &colour) override;
    bool setSpaceColourTemperatureOverride(Touch::SpaceId space, double value) override;
    void activateTag(Touch::TagId tag) override;

    bool requestEventInstanceData(const Touch::TimeSinceEpoch &rangeStart,
                                  const Touch::TimeSinceEpoch &rangeEnd) override;
    bool requestSeriesDetails(Touch::EventId event, const QDate &date) override;
    bool requestInstanceDetails(Touch::EventId event, const QDate &date) override;
    // A simulated station shows the schedule but cannot change it.
    void addEvent(const Touch::NewEventRequest &) override {}
    void deleteSeries(Touch::EventId) override {}
    void deleteInstance(Touch::EventId, const QDate &) override {}
    void editSeries(const Touch::SeriesEditRequest &) override {}
    void editInstance(const Touch::InstanceEditRequest &) override {}

    // One entry of the engine's space-state change.
    void onSpaceState(quint32 space, qint32 scene, quint8 state);
    bool simulationRunning() const;
    const ScheduleTagSetModel &scheduleModel() const { return *m_schedule; }

private:
    void reportSpaceStates();
    void reportSpaceState(quint32 space, quint32 scene, quint8 state);
    void reportAllScenesInactive();
    void setOverride(Touch::SpaceId space, int32_t intensity, int32_t red, int32_t green, int32_t blue,
                     int32_t temperature);

    std::unique_ptr<AstronomicalEventCalculator> m_calculator;
    std::unique_ptr<ScheduleTagSetModel> m_schedule;
    LumekAppEngine *m_engine;
    std::unique_ptr<StationPlayback> m_playback;
};
