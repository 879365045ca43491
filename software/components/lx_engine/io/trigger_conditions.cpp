/*
 * Answers whether a matched trigger may go on to its actions, one condition at a time. install
 * hands the trigger manager a callback that forwards to holds, and holds picks the test by the
 * condition's kind, reading playback state and IO-module answers through the
 * TriggerConditionSource, while scripts go straight to LuaController. Negation is applied here for
 * playback and script kinds but passed along to the IO module. The callback keeps only a reference
 * to the source, so the source has to outlive it.
 */
#include "lx_engine/io/trigger_conditions.h"

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger.h"

#include "tarnix_core/util/log.h"

namespace {

constexpr uint32_t TRIGGER_CONDITIONS_AREA = 5;

// A missing playback counts as neither running nor onstage, so a negated condition on such a
// timeline or scene holds.
bool triggerConditionsPlaybackFlag(PlaybackBase *playback, bool onstage)
{
    if (!playback)
        return false;
    return onstage ? playback->onStageNow() : playback->isRunning();
}

// Logs the state that made a playback condition fail.
bool triggerConditionsState(bool state, bool negate, const char *format, const QString &name)
{
    // Holds when exactly one of state and negate is true: running with negate off, or not running
    // with negate on.
    if (state != negate)
        return true;
    // Failing means state equals negate, so negate alone gives the wording: a negated condition
    // fails because the object is running, hence no "not ".
    engineLog(TRIGGER_CONDITIONS_AREA, 2, format, triggerLogText(name).c_str(), negate ? "" : "not ");
    return false;
}

} // namespace

TriggerConditionSource::TriggerConditionSource() : m_engine(PlaybackEngine::instance()) {}

bool TriggerConditionSource::isTimelineRunning(int32_t timelineId)
{
    return triggerConditionsPlaybackFlag(m_engine.cuelistPlayback(uint32_t(timelineId)), false);
}

bool TriggerConditionSource::isTimelineOnstage(int32_t timelineId)
{
    return triggerConditionsPlaybackFlag(m_engine.cuelistPlayback(uint32_t(timelineId)), true);
}

bool TriggerConditionSource::isStaticSceneOnstage(int32_t sceneId)
{
    return triggerConditionsPlaybackFlag(m_engine.staticScenePlayback(uint32_t(sceneId)), true);
}

bool TriggerConditionSource::testIoModuleCondition(const IoMTriggerData &data, TriggerEvent &event, int32_t negate)
{
    return IoModulesAPI::testCondition(data, event, negate);
}

bool TriggerConditions::holds(TriggerConditionSource &source, const TriggerCondition &condition,
                              TriggerEvent &event, int32_t triggerNumber)
{
    const int32_t kind = condition.condition.type();
    const int32_t objectId = int32_t(condition.condition.params[0]);
    const bool negate = condition.negate;
    switch (kind) {
    case 0:
    case 1:
    case 5:
    case 15:
        // An object id of -1 holds before negate is looked at, so negating such a condition does
        // not make it fail. For kind 5 this also means no script is run.
        if (objectId == -1)
            return true;
        break;
    default:
        break;
    }
    switch (kind) {
    case 0:
        return triggerConditionsState(source.isTimelineRunning(objectId), negate,
                                      "CONDITION Timeline Running: %s is %srunning",
                                      DisplayNames::timelineName(objectId));
    case 1:
        return triggerConditionsState(source.isTimelineOnstage(objectId), negate,
                                      "CONDITION Timeline Onstage: %s is %sonstage",
                                      DisplayNames::timelineName(objectId));
    case 15:
        return triggerConditionsState(source.isStaticSceneOnstage(objectId), negate,
                                      "CONDITION Scene Onstage: %s is %sonstage",
                                      DisplayNames::staticSceneName(objectId));
    case 5: {
        const bool result =
            LuaController::instance().runScript(uint32_t(objectId), &event, triggerNumber, "CONDITION Script");
        if (result != negate)
            return true;
        engineLog(TRIGGER_CONDITIONS_AREA, 2, "%s: script returned %s", "CONDITION Script",
                  result ? "true" : "false");
        return false;
    }
    case TRIGGER_CONDITION_IO_MODULE: {
        const IoMTriggerData *data = condition.condition.ioModule.get();
        // Without module data the condition fails, negated or not. Otherwise the module receives
        // negate and its answer is taken as final.
        return data && source.testIoModuleCondition(*data, event, negate ? 1 : 0);
    }
    default:
        // negate is ignored here, so a negated condition of another kind holds too.
        return true;
    }
}

void TriggerConditions::install(TriggerConditionSource &source)
{
    TriggerManager::instance().setConditionTest(
        [&source](const TriggerCondition &condition, TriggerEvent &event, int32_t triggerNumber) {
            return holds(source, condition, event, triggerNumber);
        });
}
