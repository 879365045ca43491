#include "lx_engine/io/trigger_actions.h"

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/display_names.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <string>

namespace {

constexpr uint32_t TRIGGER_ACTIONS_AREA = 5;

PlaybackCommand triggerActionsCommand(uint32_t code, int32_t id, int64_t time, int32_t param1 = 0)
{
    PlaybackCommand command(code);
    command.id = uint32_t(id);
    command.setTime(time);
    command.param1 = param1;
    return command;
}

std::string triggerActionsName(bool scene, int32_t id)
{
    return triggerLogText(scene ? DisplayNames::staticSceneName(id) : DisplayNames::timelineName(id));
}

// The playback group of a timeline; -1 when it has none or is gone.
int32_t triggerActionsPlaybackGroup(bool scene, int32_t id)
{
    if (id < 0)
        return -1;
    try {
        if (scene) {
            const auto staticScene = Archive::getObject<StaticScene>(Archive::ObjectId(id), 0);
            return staticScene ? staticScene->playbackGroup() : -1;
        }
        const auto timeline = Archive::getObject<Timeline>(Archive::ObjectId(id), 0);
        if (timeline && timeline->group() != 0xFFFFFFFF)
            return int32_t(timeline->group());
    } catch (const Archive::archive_exception &) {
    }
    return -1;
}

// The timeline or static scene an action names, from the action or from a
// captured variable; -1 after a logged failure or for none.
int32_t triggerActionsSelect(TriggerActionEngine &engine, const TriggerEvent &event, const char *action, bool scene,
                             uint32_t storedId, uint32_t variableIndex)
{
    if ((variableIndex & 0xFFFF) == NO_CAPTURED_VARIABLE)
        return int32_t(storedId);
    const char *object = scene ? "scene" : "timeline";
    const TriggerValueList &variables = event.capturedVariables;
    if (variableIndex >= variables.size()) {
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION %s: Couldn't select %s - insufficient captured variables", action,
                  object);
        return -1;
    }
    int32_t number = 0;
    const char *error = nullptr;
    if (!variables[variableIndex].toInteger(number, &error)) {
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION %s: Variable type unsuitable for %s selection (%s)", action,
                  object, error ? error : "");
        return -1;
    }
    const int32_t id = scene ? engine.staticSceneIdForNumber(uint32_t(number))
                             : engine.timelineIdForNumber(uint32_t(number));
    if (id < 0)
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION %s: Captured variable (%d) does not correspond to a %s number",
                  action, number, object);
    return id;
}

void triggerActionsReleaseAll(TriggerActionEngine &engine, int64_t time, int32_t fade, uint32_t options,
                              int32_t group)
{
    const bool timelines = options & 1;
    const bool scenes = options & 2;
    const bool notInGroup = options & 8;
    if ((options & 0x10) && group == -1)
        return;
    if (options & 0x1C) {
        engine.releaseAllInGroup(time, fade, group, notInGroup, timelines, scenes);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Release All %s %sin group %s",
                  TriggerActions::releaseText(options), notInGroup ? "not " : "",
                  triggerLogText(DisplayNames::playbackGroupName(group)).c_str());
    } else {
        engine.releaseAll(time, fade, timelines, scenes);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Release All %s", TriggerActions::releaseText(options));
    }
}

void triggerActionsPlayback(TriggerActionEngine &engine, const TriggerActionSpec &spec, TriggerEvent &event)
{
    const int32_t kind = spec.type();
    const auto &p = spec.params;
    const bool scene = kind >= 41;
    struct Names
    {
        int32_t kind;
        const char *name;
    };
    static const Names names[] = {{0, "Start Timeline"},  {1, "Release Timeline"}, {2, "Toggle Timeline"},
                                  {4, "Pause Timeline"},  {5, "Resume Timeline"},  {8, "Set Timeline Rate"},
                                  {9, "Set Timeline Position"}, {41, "Start Scene"}, {42, "Release Scene"},
                                  {43, "Toggle Scene"}};
    const char *action = "";
    for (const Names &n : names)
        if (n.kind == kind)
            action = n.name;
    const int32_t id = triggerActionsSelect(engine, event, action, scene, p[0], p[1]);
    if (id < 0)
        return;
    const int64_t time = event.time;
    const std::string name = triggerActionsName(scene, id);
    switch (kind) {
    case 0:
    case 41: {
        if (p[5]) {
            const uint32_t options = p[3];
            const int32_t group = (options & 0x10) ? triggerActionsPlaybackGroup(scene, id) : int32_t(p[4]);
            triggerActionsReleaseAll(engine, time, int32_t(p[2]), options, group);
        }
        if (scene)
            engine.startStaticScene(id, time);
        else
            engine.startTimeline(id, time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, scene ? "ACTION Start Scene %s" : "ACTION Start Timeline %s",
                  name.c_str());
        break;
    }
    case 1:
        engine.releaseTimeline(id, int32_t(p[2]), time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Release Timeline %s", name.c_str());
        break;
    case 42:
        engine.releaseStaticScene(id, int32_t(p[2]), time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Release Scene %s", name.c_str());
        break;
    case 2:
    case 43: {
        const bool started = scene ? engine.toggleStaticScene(id, time, int32_t(p[2]))
                                   : engine.toggleTimeline(id, int32_t(p[2]), time);
        const char *format = scene ? (started ? "ACTION Start Scene %s" : "ACTION Release Scene %s")
                                   : (started ? "ACTION Start Timeline %s" : "ACTION Release Timeline %s");
        engineLog(TRIGGER_ACTIONS_AREA, 2, format, name.c_str());
        break;
    }
    case 4:
        engine.pauseTimeline(id, time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Pause Timeline %s", name.c_str());
        break;
    case 5:
        engine.resumeTimeline(id, time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Resume Timeline %s", name.c_str());
        break;
    case 8:
    case 9: {
        const bool rate = kind == 8;
        const char *what = rate ? "rate" : "position";
        int32_t value = int32_t(p[2]);
        const uint32_t index = p[3] & 0xFFFF;
        if (index != NO_CAPTURED_VARIABLE) {
            if (index >= event.capturedVariables.size()) {
                engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION %s: Insufficient captured variables to set %s", action,
                          what);
                return;
            }
            const char *error = nullptr;
            if (!event.capturedVariables[index].toFraction(value, &error)) {
                engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION %s: Variable type unsuitable for setting %s (%s)", action,
                          what, error ? error : "");
                return;
            }
            if (value < 0)
                value = 0;
            if (!rate && value > 65536)
                value = 65536;
        }
        if (rate)
            engine.setTimelineRate(id, time, value);
        else
            engine.setTimelinePosition(id, time, value);
        engineLog(TRIGGER_ACTIONS_AREA, 2, rate ? "ACTION Set Timeline Rate: %s to %u%%" : "ACTION Set Timeline Position: %s to %u%%",
                  name.c_str(), TriggerActions::fractionPercent(value));
        break;
    }
    default:
        break;
    }
}

void triggerActionsEnqueue(const TriggerActionSpec &spec, TriggerEvent &event)
{
    uint32_t number = spec.params[0];
    const uint32_t index = spec.params[1] & 0xFFFF;
    if (index != NO_CAPTURED_VARIABLE) {
        if (index >= event.capturedVariables.size()) {
            engineLog(TRIGGER_ACTIONS_AREA, 2,
                      "ACTION Enqueue Trigger: Couldn't select trigger - insufficient captured variables");
            return;
        }
        int32_t value = 0;
        const char *error = nullptr;
        if (!event.capturedVariables[index].toInteger(value, &error)) {
            engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Enqueue Trigger: Variable type unsuitable for trigger number (%s)",
                      error ? error : "");
            return;
        }
        number = uint32_t(value);
    }
    TriggerManager &manager = TriggerManager::instance();
    const int32_t triggerId = manager.triggerIdForNumber(number);
    if (triggerId < 0) {
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Enqueue Trigger: Number (%d) does not correspond to a trigger number",
                  int(number));
        return;
    }
    if (event.aimed() && event.targetTrigger() == uint32_t(triggerId)) {
        engineLog(TRIGGER_ACTIONS_AREA, 3, "ACTION Enqueue Trigger: A trigger cannot inject itself");
        return;
    }
    QString name;
    try {
        if (const auto trigger = Archive::getObject<Trigger>(Archive::ObjectId(triggerId), 0))
            name = trigger->id.name();
    } catch (const Archive::archive_exception &) {
    }
    engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Enqueue Trigger: %d:%s", int(number), triggerLogText(name).c_str());
    manager.enqueueTriggerWithValues(triggerId, event.capturedVariables, spec.params[2] != 0, spec.scope() != -2);
}

void triggerActionsSetVolume(TriggerActionEngine &engine, const TriggerActionSpec &spec, const TriggerEvent &event)
{
    int32_t volume = int32_t(spec.params[0] & 0xFF);
    const uint32_t index = spec.params[1] & 0xFFFF;
    if (index != NO_CAPTURED_VARIABLE) {
        if (index >= event.capturedVariables.size()) {
            engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Set Volume: Couldn't set volume - insufficient captured variables");
            return;
        }
        int32_t fraction = 0;
        const char *error = nullptr;
        if (!event.capturedVariables[index].toFraction(fraction, &error)) {
            engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Set Volume: Variable type unsuitable for volume (%s)",
                      error ? error : "");
            return;
        }
        volume = int32_t((int64_t(fraction) * 100) >> 16);
    }
    engine.setVolume(volume);
    engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Set Volume: %d", volume);
}

void triggerActionsRunScript(const TriggerActionSpec &spec, TriggerEvent &event, bool startup, int32_t triggerNumber)
{
    const char *label = "ACTION Run Script";
    if (startup) {
        engineLog(TRIGGER_ACTIONS_AREA, 5, "%s: Script execution is blocked when running time triggers at startup",
                  label);
        return;
    }
    const int32_t scriptId = int32_t(spec.params[0]);
    if (scriptId == -1)
        return;
    engineLog(TRIGGER_ACTIONS_AREA, 3, "%s: Running script %s", label,
              triggerLogText(DisplayNames::triggerScriptName(qint32(scriptId))).c_str());
    LuaController::instance().runScript(uint32_t(scriptId), &event, triggerNumber, label);
}

// Kinds that have no effect here and only speak at start-up.
bool triggerActionsBlockedOutput(const TriggerActionSpec &spec, bool startup)
{
    const char *tem = spec.key.type == 'd' ? "" : "TEM ";
    switch (spec.type()) {
    case 12:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION Hardware Reset: Hardware Reset is blocked when running time triggers at startup");
        return true;
    case 20:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION %sSerial Output: Output is blocked when running time triggers at startup", tem);
        return true;
    case 21:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION Ethernet Output: Output is blocked when running time triggers at startup");
        return true;
    case 22:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION %sMIDI Output: Output is blocked when running time triggers at startup", tem);
        return true;
    case 23:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION Digital Output: Output is blocked when running time triggers at startup");
        return true;
    case 29:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION Toggle Audio: Output is blocked when running time triggers at startup");
        return true;
    default:
        return false;
    }
}

} // namespace

const char *TriggerActions::releaseText(uint32_t options)
{
    switch (options & 3) {
    case 3:
        return "Timelines and Scenes";
    case 1:
        return "Timelines";
    case 2:
        return "Scenes";
    default:
        return "";
    }
}

uint32_t TriggerActions::fractionPercent(int32_t value)
{
    return (uint32_t(value) * 100u + 32768u) >> 16;
}

void TriggerActions::run(TriggerActionEngine &engine, const TriggerAction &action, TriggerEvent &event,
                         bool startup, int32_t triggerNumber)
{
    const TriggerActionSpec &spec = action.action;
    const auto &p = spec.params;
    switch (spec.type()) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9:
    case 41:
    case 42:
    case 43:
        triggerActionsPlayback(engine, spec, event);
        break;
    case 3:
        triggerActionsReleaseAll(engine, event.time, int32_t(p[0]), p[1], int32_t(p[2]));
        break;
    case 6:
        engine.pauseAll(event.time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Pause All");
        break;
    case 7:
        engine.resumeAll(event.time);
        engineLog(TRIGGER_ACTIONS_AREA, 2, "ACTION Resume All");
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        runLightAction(engine, spec, event);
        break;
    case 18:
    case 19:
    case 50:
    case 51:
    case 52:
        runMessageAction(spec, event);
        break;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
        if (startup)
            engineLog(TRIGGER_ACTIONS_AREA, 5,
                      "ACTION DALI %s: Output is blocked when running time triggers at startup",
                      daliCommandName(spec.type()));
        else
            runDaliAction(spec, event);
        break;
    case 10:
        triggerActionsEnqueue(spec, event);
        break;
    case 11:
        triggerActionsRunScript(spec, event, startup, triggerNumber);
        break;
    case TRIGGER_ACTION_IO_MODULE:
        LuaController::instance().setCurrentEvent(&event);
        engine.runIoModuleAction(action, event);
        LuaController::instance().setCurrentEvent(nullptr);
        break;
    case 49:
        triggerActionsSetVolume(engine, spec, event);
        break;
    default:
        triggerActionsBlockedOutput(spec, startup);
        break;
    }
}

void TriggerActions::install(TriggerActionEngine &engine)
{
    TriggerManager::instance().setActionRun(
        [&engine](const TriggerAction &action, TriggerEvent &event, bool startup, int32_t triggerNumber) {
            run(engine, action, event, startup, triggerNumber);
        });
}

TriggerActionEngine::TriggerActionEngine() : m_engine(PlaybackEngine::instance()) {}

void TriggerActionEngine::post(PlaybackCommand command)
{
    m_engine.postCommand(command, false);
}

void TriggerActionEngine::startTimeline(int32_t id, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::StartTimeline, id, time, PlaybackCommand::DEFAULT_FADE));
}
void TriggerActionEngine::startStaticScene(int32_t id, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::StartStaticScene, id, time));
}
void TriggerActionEngine::releaseTimeline(int32_t id, int32_t fade, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::ReleaseTimeline, id, time, fade));
}
void TriggerActionEngine::releaseStaticScene(int32_t id, int32_t fade, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::ReleaseStaticScene, id, time, fade));
}
bool TriggerActionEngine::toggleTimeline(int32_t id, int32_t fade, int64_t time)
{
    const PlaybackBase *playback = m_engine.cuelistPlayback(uint32_t(id));
    post(triggerActionsCommand(PlaybackCommand::ToggleTimeline, id, time, fade));
    return playback && !playback->isActive();
}
bool TriggerActionEngine::toggleStaticScene(int32_t id, int64_t time, int32_t fade)
{
    const PlaybackBase *playback = m_engine.staticScenePlayback(uint32_t(id));
    post(triggerActionsCommand(PlaybackCommand::ToggleStaticScene, id, time, fade));
    return playback && !playback->isActive();
}
void TriggerActionEngine::pauseTimeline(int32_t id, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::PauseTimeline, id, time));
}
void TriggerActionEngine::resumeTimeline(int32_t id, int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::ResumeTimeline, id, time));
}
void TriggerActionEngine::pauseAll(int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::PauseAllTimelines, 0, time));
}
void TriggerActionEngine::resumeAll(int64_t time)
{
    post(triggerActionsCommand(PlaybackCommand::ResumeAllTimelines, 0, time));
}
void TriggerActionEngine::setTimelineRate(int32_t id, int64_t time, int32_t value)
{
    post(triggerActionsCommand(PlaybackCommand::SetTimelineRate, id, time, value));
}
void TriggerActionEngine::setTimelinePosition(int32_t id, int64_t time, int32_t value)
{
    post(triggerActionsCommand(PlaybackCommand::SetTimelinePosition, id, time, value));
}
void TriggerActionEngine::releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes)
{
    post(triggerActionsCommand(PlaybackCommand::ReleaseAll,
                                             int32_t((timelines ? 1 : 0) | (scenes ? 0x100 : 0)), time, fade));
}
void TriggerActionEngine::releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup,
                                            bool timelines, bool scenes)
{
    PlaybackCommand command = triggerActionsCommand(
        PlaybackCommand::ReleaseAllInGroup, int32_t((timelines ? 1 : 0) | (scenes ? 0x100 : 0)), time, fade);
    command.param2 = group;
    command.param3 = notInGroup ? 1 : 0;
    post(std::move(command));
}
void TriggerActionEngine::setVolume(int32_t percent)
{
    PlaybackCommand command(PlaybackCommand::SetVolume);
    command.param1 = percent;
    post(std::move(command));
}
int32_t TriggerActionEngine::timelineIdForNumber(uint32_t number)
{
    const TimelineIndex::Entry *entry = m_engine.timelineIndex().byNumber(number);
    return entry ? int32_t(entry->objectId) : -1;
}
int32_t TriggerActionEngine::staticSceneIdForNumber(uint32_t number)
{
    return int32_t(m_engine.staticSceneIndex().idForNumber(number));
}
void TriggerActionEngine::runIoModuleAction(const TriggerAction &action, const TriggerEvent &event)
{
    IoModulesAPI::runAction(action, event);
}
