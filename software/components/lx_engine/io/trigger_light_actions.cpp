// Intensity and colour actions: group faders and colour overrides.

#include "lx_engine/io/trigger_actions.h"

#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/fixture.h"
#include "lx_objects/group.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <QCoreApplication>

#include <string>

namespace {

constexpr uint32_t TRIGGER_LIGHT_AREA = 5;

// A negative id and a failed archive read both come back as an empty pointer, so callers test the
// pointer and need no exception handling of their own.
template <class T> Archive::ObjectPtr<T> triggerLightRead(int32_t id)
{
    if (id < 0)
        return {};
    try {
        return Archive::getObject<T>(Archive::ObjectId(id), 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Limits a 16.16 value to 0 through 65536, which is 1.0 or full.
int32_t triggerLightClamp(int32_t fraction)
{
    return fraction < 0 ? 0 : (fraction > 65536 ? 65536 : fraction);
}

// Rounds to the nearest byte: 65536 gives 255 and 32768 gives 128. Callers pass clamped values, so
// the result stays within 0 to 255.
uint32_t triggerLightByte(int32_t fraction)
{
    return uint32_t((int64_t(fraction) * 255 + 32768) / 65536);
}

// A fixture that stands for an element of another fixture (its element
// number byte set) takes no colour override of its own.
bool triggerLightElementFixture(int32_t fixtureId)
{
    const auto fixture = triggerLightRead<Fixture>(fixtureId);
    // An unreadable fixture answers false here, which leaves it to the engine call to report that
    // there is nothing of it locally.
    return fixture && fixture->daliColourKind() != 0xFF;
}

// Stored milliseconds, or a captured time; hundredths either way.
bool triggerLightTime(const TriggerValueList &variables, uint32_t stored, uint32_t index, const char *what,
                      const char *action, int32_t &hundredths)
{
    // Stored times lose their last digit: 2559 ms becomes 255 hundredths. A failed capture returns
    // false and leaves the output as it was.
    if ((index & 0xFFFF) == NO_CAPTURED_VARIABLE) {
        hundredths = int32_t(stored) / 10;
        return true;
    }
    int64_t value = 0;
    if (!capturedTime(variables, uint16_t(index), what, action, value))
        return false;
    hundredths = int32_t(value);
    return true;
}

// Serves kinds 13, 14 and 15, which share their parameters and differ in log text and engine call.
// Target, level, fade and delay are all resolved before anything is sent, so a failure in any of
// them changes no fader.
void triggerLightIntensity(TriggerActionEngine &engine, const TriggerActionSpec &spec, const TriggerEvent &event)
{
    const auto &p = spec.params;
    const int32_t kind = spec.type();
    const char *action = kind == 13 ? "Master Intensity" : (kind == 14 ? "Increase Intensity" : "Decrease Intensity");
    ActionTarget target;
    QString name;
    if (!TriggerActions::resolveActionTarget(engine, p[0], p[1], uint16_t(p[2]), event.capturedVariables, action,
                                             target, name))
        return;
    int32_t fraction = 0;
    uint32_t byte = 0;
    if (!TriggerActions::resolveActionLevel(p[3], uint16_t(p[4]), event.capturedVariables, action, fraction, byte))
        return;
    // Only the absolute level is limited here. A stored raise or lower above 100 percent passes on
    // as it is, so 150 arrives as 98304.
    if (kind == 13)
        fraction = triggerLightClamp(fraction);
    int32_t fade = 0;
    int32_t delay = 0;
    // The short circuit skips the delay once the fade has failed.
    if (!triggerLightTime(event.capturedVariables, p[5], p[6], "fade", action, fade) ||
        !triggerLightTime(event.capturedVariables, p[7], p[8], "delay", action, delay))
        return;
    const std::string text = triggerLogText(name);
    // Rounds byte * 100 / 255 to the nearest percent in whole numbers. A stored 50 percent became
    // byte 127, and (25400 + 255) / 510 brings back 50 where plain division would show 49.
    const int percent = int((200 * byte + 255) / 510);
    // The scope only matters for content targets; faderKey leaves it out of a group's key.
    const uint32_t key = TriggerActions::faderKey(target, spec.scope());
    if (kind == 13) {
        engineLog(TRIGGER_LIGHT_AREA, 4, "ACTION Master Intensity of %s to %d%% (0x%02x)", text.c_str(), percent, byte);
        engine.setGroupFader(key, event.time, fraction, fade, delay);
    } else if (kind == 14) {
        engineLog(TRIGGER_LIGHT_AREA, 3, "ACTION Increase Intensity of %s by %d%% (0x%02x)", text.c_str(), percent,
                  byte);
        engine.increaseGroupFader(key, event.time, fraction, fade, delay);
    } else {
        engineLog(TRIGGER_LIGHT_AREA, 3, "ACTION Decrease Intensity of %s by %d%% (0x%02x)", text.c_str(), percent,
                  byte);
        engine.decreaseGroupFader(key, event.time, fraction, fade, delay);
    }
}

// One component of the colour record and its entry in the values text.
void triggerLightComponent(const TriggerValueList &variables, uint32_t mask, uint32_t bit, const char *component,
                           uint32_t index, uint32_t byte, int32_t &value, std::string &entry)
{
    // Set first so that each early return leaves the component at -1, meaning unchanged. A failed
    // capture also leaves the entry empty, which tells it apart in the log from the "-" of a
    // component that was not selected.
    value = -1;
    if (!(mask & bit)) {
        entry = "-";
        return;
    }
    index &= 0xFFFF;
    if (index == NO_CAPTURED_VARIABLE) {
        // Scales a byte to 16.16, rounding to nearest, so 255 becomes exactly 65536 and 128
        // becomes 32897.
        byte &= 0xFF;
        value = int32_t((byte * 65536 + 127) / 255);
        entry = std::to_string(byte);
        return;
    }
    if (index >= variables.size()) {
        engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Set RGB: Couldn't set colour - insufficient captured variables");
        return;
    }
    int32_t fraction = 0;
    const char *error = nullptr;
    if (!variables[index].toFraction(fraction, &error)) {
        engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Set RGB: Variable type unsuitable for setting %s level (%s)",
                  component, error ? error : "");
        return;
    }
    // Clamping keeps a captured negative value from being taken for the -1 that means unchanged.
    value = triggerLightClamp(fraction);
    entry = std::to_string(triggerLightByte(value));
}

// Builds one colour record from up to five components and hands it to the fixture or group
// override. A component that cannot be read is logged and skipped while the others still apply; a
// bad target or fade ends the whole action.
void triggerLightSetRgb(TriggerActionEngine &engine, const TriggerActionSpec &spec, const TriggerEvent &event)
{
    const auto &p = spec.params;
    ActionTarget target;
    QString name;
    if (!TriggerActions::resolveActionTarget(engine, p[2], p[3], uint16_t(p[4]), event.capturedVariables, "Set RGB",
                                             target, name))
        return;
    // Bits 1, 2 and 4 select red, green and blue, 8 the intensity and 16 the temperature. A mask
    // of 5 changes red and blue and leaves the other three at -1.
    const uint32_t mask = p[18];
    TriggerRgb colour;
    std::string entries[5];
    const auto &vars = event.capturedVariables;
    triggerLightComponent(vars, mask, 8, "intensity", p[15], p[14], colour.intensity, entries[0]);
    triggerLightComponent(vars, mask, 1, "red", p[11], p[8], colour.red, entries[1]);
    triggerLightComponent(vars, mask, 2, "green", p[12], p[9], colour.green, entries[2]);
    triggerLightComponent(vars, mask, 4, "blue", p[13], p[10], colour.blue, entries[3]);
    triggerLightComponent(vars, mask, 16, "temperature", p[17], p[16], colour.temperature, entries[4]);
    // The order is intensity, red, green, blue, temperature, so a mask of 7 with stored full red
    // reads "-,255,0,0,-".
    const std::string values = entries[0] + "," + entries[1] + "," + entries[2] + "," + entries[3] + "," + entries[4];
    if (!triggerLightTime(vars, p[5], p[6], "fade", "Set RGB", colour.fade))
        return;
    colour.further = uint16_t(p[7]);
    const std::string text = triggerLogText(name);
    int result = 0;
    if (target.kind == ActionTarget::Fixture) {
        // Checked before the engine call, so an element fixture gets its own message and no
        // override is posted for it.
        if (triggerLightElementFixture(target.id)) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Set RGB: %s is not a valid target", text.c_str());
            return;
        }
        result = engine.setFixtureRgb(target.id, colour);
    } else if (target.kind == ActionTarget::Group) {
        result = engine.setGroupRgb(target.id, colour);
    } else {
        // A content target resolves without error but takes no colour override, so the action ends
        // here without a log line.
        return;
    }
    if (result == 0)
        engineLog(TRIGGER_LIGHT_AREA, 3, "ACTION Set RGB set %s to (%s) in %.2f seconds", text.c_str(), values.c_str(),
                  colour.fade / 100.0);
    else
        engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Set RGB: No fixtures locally for %s", text.c_str());
}

// Follows the same path as Set RGB without the components: target, fade, element check, then the
// engine call. Here fixtures and groups have separate lines for nothing found, so the closing
// success line is reached only when something was posted.
void triggerLightClearRgb(TriggerActionEngine &engine, const TriggerActionSpec &spec, const TriggerEvent &event)
{
    const auto &p = spec.params;
    ActionTarget target;
    QString name;
    if (!TriggerActions::resolveActionTarget(engine, p[2], p[3], uint16_t(p[4]), event.capturedVariables,
                                             "Clear RGB", target, name))
        return;
    int32_t fade = 0;
    if (!triggerLightTime(event.capturedVariables, p[5], p[6], "fade", "Clear RGB", fade))
        return;
    const std::string text = triggerLogText(name);
    int result = 0;
    if (target.kind == ActionTarget::Fixture) {
        if (triggerLightElementFixture(target.id)) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Clear RGB: %s is not a valid target", text.c_str());
            return;
        }
        result = engine.clearFixtureRgb(target.id, fade);
        if (result == 1) {
            // Uses the number kept in the target by resolveActionTarget, not the archive id in
            // target.id.
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Clear RGB: No fixtures locally for fixture %d", target.number);
            return;
        }
    } else if (target.kind == ActionTarget::Group) {
        result = engine.clearGroupRgb(target.id, fade);
        if (result == 1) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION Clear RGB: No group contents locally for %s", text.c_str());
            return;
        }
    } else {
        return;
    }
    engineLog(TRIGGER_LIGHT_AREA, 3, "ACTION Clear RGB cleared %s in %.2f seconds", text.c_str(), fade / 100.0);
}

// Shared by the fixture and group overrides so both fill the words in the same order. Components
// left at -1 are copied as they are and keep their meaning of unchanged.
OverrideValues triggerLightOverride(const TriggerRgb &colour)
{
    OverrideValues values;
    values.words[0] = colour.intensity;
    values.words[1] = colour.red;
    values.words[2] = colour.green;
    values.words[3] = colour.blue;
    values.words[4] = colour.temperature;
    values.words[5] = colour.fade;
    values.words[6] = colour.further;
    return values;
}

} // namespace

// Kinds outside 13 to 17 fall through without any effect.
void TriggerActions::runLightAction(TriggerActionEngine &engine, const TriggerActionSpec &spec,
                                    const TriggerEvent &event)
{
    switch (spec.type()) {
    case 13:
    case 14:
    case 15:
        triggerLightIntensity(engine, spec, event);
        break;
    case 16:
        triggerLightSetRgb(engine, spec, event);
        break;
    case 17:
        triggerLightClearRgb(engine, spec, event);
        break;
    default:
        break;
    }
}

// Turns a stored or captured value into an object. Kinds 0 and 2 take a user-facing number and
// look up its id, kind 3 takes a group id directly, and kind 4 a content target. target and name
// are set only on the way to returning true, so callers must not use them after false.
bool TriggerActions::resolveActionTarget(TriggerActionEngine &engine, uint32_t kind, uint32_t value,
                                         uint16_t variableIndex, const TriggerValueList &variables,
                                         const char *actionName, ActionTarget &target, QString &name)
{
    const std::string action = triggerLogText(QString::fromUtf8(actionName));
    int32_t number = int32_t(value);
    // A captured variable replaces the stored value entirely; the kind still decides how the
    // number is read.
    if (variableIndex != NO_CAPTURED_VARIABLE) {
        if (variableIndex >= variables.size()) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Insufficient captured variables to set value", action.c_str());
            return false;
        }
        const char *error = nullptr;
        if (!variables[variableIndex].toInteger(number, &error)) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Variable type unsuitable for target (%s)", action.c_str(),
                      error ? error : "");
            return false;
        }
    }
    // Only the low byte of the parameter carries the kind.
    switch (kind & 0xFF) {
    case 0: {
        const int32_t id = engine.fixtureIdForNumber(uint32_t(number));
        if (id < 0) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Captured variable (%d) does not correspond to a fixture number",
                      action.c_str(), number);
            return false;
        }
        const auto fixture = triggerLightRead<Fixture>(id);
        // A number that maps to an id whose object cannot be read ends the action without a log
        // line, unlike an unknown number.
        if (!fixture)
            return false;
        target = {ActionTarget::Fixture, id, int32_t(fixture->userObjectId().number())};
        name = fixture->userObjectId().name();
        return true;
    }
    case 2: {
        const int32_t id = engine.groupIdForNumber(uint32_t(number));
        if (id < 0) {
            engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Captured variable (%d) does not correspond to a group number",
                      action.c_str(), number);
            return false;
        }
        // From here number holds an archive id, as kind 3 expects. Group number 5 with id 1200
        // goes on as 1200, and the user-facing 5 is read back from the group below.
        number = id;
    }
        // fall through
    case 3: {
        // A negative id, possible when kind 3 takes a captured variable, gives an empty pointer
        // and ends the action.
        const auto group = triggerLightRead<Group>(number);
        if (!group)
            return false;
        target = {ActionTarget::Group, number, int32_t(group->id.number())};
        name = group->id.name();
        // An unnamed group is shown by its number, such as "Group 5", with the word translated.
        if (name.isEmpty())
            name = QCoreApplication::translate("TriggerActions", "Group") + QLatin1Char(' ') +
                   QString::number(group->id.number());
        return true;
    }
    case 4:
        // The list is closed: 8 through 254 and negative numbers are refused without a log line.
        if ((number < 0 || number > 7) && number != 255)
            return false;
        target = {ActionTarget::ContentTarget, number, number};
        name = Station::contentTargetName(number);
        return true;
    default:
        return false;
    }
}

// Gives the level twice: as a 16.16 fraction for the engine and as a byte for the log. A stored
// percent wins over the variable, whose index is then ignored.
bool TriggerActions::resolveActionLevel(uint32_t percent, uint16_t variableIndex, const TriggerValueList &variables,
                                        const char *actionName, int32_t &fraction, uint32_t &byte)
{
    percent &= 0xFF;
    // 255 marks a level to be taken from the variable. Anything else is a stored percent and is
    // cut down, not rounded: 50 gives 32768 and byte 127, 33 gives 21626 and byte 84. Values above
    // 100 are not limited here.
    if (percent != 255) {
        fraction = int32_t(percent * 65536 / 100);
        byte = percent * 255 / 100;
        return true;
    }
    const std::string action = triggerLogText(QString::fromUtf8(actionName));
    // Also catches an index of 0xffff: once the percent is 255 there is no stored level to fall
    // back on.
    if (variableIndex >= variables.size()) {
        engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Couldn't find level - insufficient captured variables",
                  action.c_str());
        return false;
    }
    const char *error = nullptr;
    int32_t value = 0;
    if (!variables[variableIndex].toFraction(value, &error)) {
        engineLog(TRIGGER_LIGHT_AREA, 2, "ACTION %s: Variable type unsuitable for level (%s)", action.c_str(),
                  error ? error : "");
        return false;
    }
    // The fraction is clamped before the byte is made from it, so the logged byte always matches
    // the level that is sent.
    fraction = triggerLightClamp(value);
    byte = triggerLightByte(fraction);
    return true;
}

// Group 5 gives 0x00050001. Content target 3 under selector 1 gives 0x03010002, and a selector of
// -1 fills its byte with 0xFF. The masks keep a wide id or a negative selector from spilling into
// the neighbouring bytes.
uint32_t TriggerActions::faderKey(const ActionTarget &target, int32_t controllerSelector)
{
    switch (target.kind) {
    case ActionTarget::Group:
        return 1u | (uint32_t(target.id) & 0xFFFF) << 16;
    case ActionTarget::ContentTarget:
        return 2u | (uint32_t(controllerSelector) & 0xFF) << 16 | (uint32_t(target.id) & 0xFF) << 24;
    default:
        return 0;
    }
}

// Returns -1 for an unknown number, which resolveActionTarget tests as a negative id and reports.
int32_t TriggerActionEngine::fixtureIdForNumber(uint32_t number)
{
    const auto it = m_engine.fixtureByNumber().find(number);
    return it == m_engine.fixtureByNumber().end() ? -1 : int32_t(it->second);
}
int32_t TriggerActionEngine::groupIdForNumber(uint32_t number)
{
    const auto it = m_engine.groupByNumber().find(number);
    return it == m_engine.groupByNumber().end() ? -1 : int32_t(it->second);
}

namespace {
// One layout for set, raise and lower: the fader key travels as the id, then level or amount, fade
// and delay in params 1 to 3. The command carries the event's time, not the time of posting.
PlaybackCommand triggerLightFader(uint32_t code, uint32_t key, int64_t time, int32_t level, int32_t fade,
                                  int32_t delay)
{
    PlaybackCommand command(code);
    command.id = key;
    command.setTime(time);
    command.param1 = level;
    command.param2 = fade;
    command.param3 = delay;
    return command;
}
} // namespace

// Posts without checking that the key matches any fader here; the three fader calls have no result
// to report that with.
void TriggerActionEngine::setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay)
{
    post(triggerLightFader(PlaybackCommand::SetGroupFader, key, time, level, fade, delay));
}
void TriggerActionEngine::increaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    post(triggerLightFader(PlaybackCommand::RaiseGroupFader, key, time, amount, fade, delay));
}
void TriggerActionEngine::decreaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    post(triggerLightFader(PlaybackCommand::LowerGroupFader, key, time, amount, fade, delay));
}
// Reads the fixture only to learn whether it exists in this project data. A result of 1 means
// nothing was posted, and the caller logs it as no fixtures locally.
int TriggerActionEngine::setFixtureRgb(int32_t fixtureId, const TriggerRgb &colour)
{
    if (!triggerLightRead<Fixture>(fixtureId))
        return 1;
    PlaybackCommand command =
        PlaybackCommand::override(PlaybackCommand::SetFixtureOverride, fixtureId, triggerLightOverride(colour));
    post(std::move(command));
    return 0;
}
int TriggerActionEngine::setGroupRgb(int32_t groupId, const TriggerRgb &colour)
{
    // A group counts as absent when it has no elements in this engine, even if its archive object
    // could be read for the name.
    if (m_engine.groupElements(uint32_t(groupId)).empty())
        return 1;
    PlaybackCommand command =
        PlaybackCommand::override(PlaybackCommand::SetGroupOverride, groupId, triggerLightOverride(colour));
    post(std::move(command));
    return 0;
}
int TriggerActionEngine::clearFixtureRgb(int32_t fixtureId, int32_t fade)
{
    // The same test as for setting a colour, so setting and clearing agree on which fixtures are
    // present.
    if (!triggerLightRead<Fixture>(fixtureId))
        return 1;
    PlaybackCommand command(PlaybackCommand::ClearFixtureOverride);
    command.id = uint32_t(fixtureId);
    command.param1 = fade;
    post(std::move(command));
    return 0;
}
int TriggerActionEngine::clearGroupRgb(int32_t groupId, int32_t fade)
{
    // An empty group returns 1 before any command is built, which gives the caller its "No group
    // contents locally" line.
    if (m_engine.groupElements(uint32_t(groupId)).empty())
        return 1;
    PlaybackCommand command(PlaybackCommand::ClearGroupOverride);
    command.id = uint32_t(groupId);
    command.param2 = fade;
    post(std::move(command));
    return 0;
}
