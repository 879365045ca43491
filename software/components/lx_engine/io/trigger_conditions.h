#pragma once

// The conditions that decide whether a matched trigger's actions run.

#include <cstdint>

class PlaybackEngine;
class TriggerCondition;
struct IoMTriggerData;
struct TriggerEvent;

// The playback state and IO-module test that conditions read; the engine's
// own view by default, a stand-in in tests.
class TriggerConditionSource
{
public:
    // The process's engine when none is given.
    TriggerConditionSource();
    explicit TriggerConditionSource(PlaybackEngine &engine) : m_engine(engine) {}
    virtual ~TriggerConditionSource() = default;
    virtual bool isTimelineRunning(int32_t timelineId);
    virtual bool isTimelineOnstage(int32_t timelineId);
    virtual bool isStaticSceneOnstage(int32_t sceneId);
    virtual bool testIoModuleCondition(const IoMTriggerData &data, TriggerEvent &event, int32_t negate);

private:
    PlaybackEngine &m_engine;
};

namespace TriggerConditions {

// One condition; a failing one logs why. Kinds without a test always hold.
bool holds(TriggerConditionSource &source, const TriggerCondition &condition, TriggerEvent &event,
           int32_t triggerNumber);
// Plugs the conditions into the trigger manager.
void install(TriggerConditionSource &source);

} // namespace TriggerConditions
