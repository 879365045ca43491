// DALI actions: one command, with its address and values optionally taken
// from captured variables, posted to live output.

#include "lx_engine/io/trigger_actions.h"

#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/output_live.h"

#include "lx_objects/programming/dali_address.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/util/log.h"

#include <functional>

namespace {

constexpr uint32_t TRIGGER_DALI_AREA = 5;

// Where the record's type keeps each value; -1 where it has none.
int triggerDaliLevelByte(uint8_t type)
{
    // Types 0 and 8 keep the level at byte 4, type 7 behind its x and y bytes, and type 9 behind
    // its five colour bytes.
    switch (type) {
    case 0:
    case 8:
        return 4;
    case 7:
        return 6;
    case 9:
        return 9;
    default:
        return -1;
    }
}

// An index of -1 is dropped quietly, so callers can write a value without first asking whether the
// record's type has it. The cast keeps only the low byte, so range checks belong before this call.
void triggerDaliPut(DaliAddress &record, int index, int32_t value)
{
    if (index >= 0)
        record.bytes[size_t(index)] = uint8_t(value);
}

enum class TriggerDaliValue
{
    Level,
    Red,
    Green,
    Blue,
    Temperature,
    White,
    Amber
};

// The same colour sits at different bytes by type. In type 7 bytes 7 to 9 feed the x and y at 4
// and 5, while type 9 carries red, green and blue directly at 4 to 6.
int triggerDaliIndex(const DaliAddress &record, TriggerDaliValue value)
{
    const uint8_t type = record.kind();
    switch (value) {
    case TriggerDaliValue::Level:
        return triggerDaliLevelByte(type);
    case TriggerDaliValue::Red:
        return type == 7 ? 7 : (type == 9 ? 4 : -1);
    case TriggerDaliValue::Green:
        return type == 7 ? 8 : (type == 9 ? 5 : -1);
    case TriggerDaliValue::Blue:
        return type == 7 ? 9 : (type == 9 ? 6 : -1);
    case TriggerDaliValue::Temperature:
        return type == 8 ? 5 : -1;
    case TriggerDaliValue::White:
        return type == 9 ? 7 : -1;
    case TriggerDaliValue::Amber:
        return type == 9 ? 8 : -1;
    }
    return -1;
}

// A variable index of 0xffff leaves the stored byte; otherwise the variable
// must exist, be an integer and pass the test before it is stored.
bool captureDaliValue(const TriggerValueList &variables, uint32_t index, const std::function<bool(int32_t)> &valid,
                      const std::function<void(int32_t)> &store, const char *command, const char *purpose)
{
    // Parameters are 32-bit words but an index is 16 bits wide, so the upper half is cut off
    // before the comparison with the marker and the list size.
    index &= 0xFFFF;
    if (index == NO_CAPTURED_VARIABLE)
        return true;
    if (index >= variables.size()) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Insufficient captured variables to set value", command);
        return false;
    }
    int32_t value = 0;
    const char *error = nullptr;
    if (!variables[index].toInteger(value, &error)) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Variable type unsuitable for %s (%s)", command, purpose,
                  error ? error : "");
        return false;
    }
    if (!valid(value)) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Captured variable (%d) is not a valid %s", command, value,
                  purpose);
        return false;
    }
    // Reached only after each check has passed, so a rejected variable leaves the record
    // untouched.
    store(value);
    return true;
}

bool triggerDaliValue(const TriggerValueList &variables, uint32_t index, DaliAddress &record, TriggerDaliValue value,
                      const char *command, const char *purpose)
{
    // 255 is what a record gets for a value that is not set, so a captured 255 is stored as 254 to
    // stay distinct from it; 200 stays 200.
    return captureDaliValue(
        variables, index, [](int32_t v) { return v >= 0 && v <= 255; },
        [&](int32_t v) { triggerDaliPut(record, triggerDaliIndex(record, value), v == 255 ? 254 : v); }, command,
        purpose);
}

// The stored address decides the form, group or ballast, and the variable supplies only the number
// within it. Other addresses stay as stored and their variable is not even looked at, so a bad
// index does no harm there.
bool triggerDaliAddress(const TriggerValueList &variables, uint32_t index, DaliAddress &record, const char *command)
{
    index &= 0xFFFF;
    if (index == NO_CAPTURED_VARIABLE)
        return true;
    const uint8_t address = record.bytes[1];
    const bool group = address >= 0x80 && address <= 0xBF;
    const bool ballast = address >= 0x40 && address <= 0x7F;
    if (!group && !ballast)
        return true;
    const char *what = group ? "group" : "ballast";
    if (index >= variables.size()) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Couldn't select %s - insufficient captured variables", command,
                  what);
        return false;
    }
    int32_t value = 0;
    const char *error = nullptr;
    if (!variables[index].toInteger(value, &error)) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Variable type unsuitable for %s (%s)", command, what,
                  error ? error : "");
        return false;
    }
    if (group ? (value < 0 || value > 15) : (value < 1 || value > 64)) {
        engineLog(TRIGGER_DALI_AREA, 2, "ACTION DALI %s: Captured variable (%d) is not a valid DALI %s", command, value,
                  what);
        return false;
    }
    // Groups count from 0 and ballasts from 1: group 15 gives 0x8F, ballast 1 gives 0x40 and
    // ballast 64 gives 0x7F.
    record.bytes[1] = uint8_t(group ? 0x80 + value : 0x40 + value - 1);
    return true;
}

// Colour x and y of the red, green and blue bytes, scaled to 255.
void triggerDaliChromaticity(DaliAddress &record)
{
    // Linear sums turn red, green and blue into X, Y and Z, and x and y are their shares of the
    // total. Full red (255, 0, 0) gives 0.4124, 0.2126 and 0.0193, so x is 0.640 and y 0.330,
    // stored as 163 and 84 after truncation.
    const double r = record.bytes[7] / 255.0;
    const double g = record.bytes[8] / 255.0;
    const double b = record.bytes[9] / 255.0;
    const double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    const double sum = x + y + z;
    // Black makes the sum zero; the test avoids dividing by it and stores 0 for both.
    record.bytes[4] = sum == 0 ? 0 : uint8_t(int(x / sum * 255));
    record.bytes[5] = sum == 0 ? 0 : uint8_t(int(y / sum * 255));
}

// Fills the level and colour bytes for Set Level. A flag bit that is set takes the value from its
// variable, a clear one writes 255. False means at least one capture failed and the record must
// not be sent.
bool triggerDaliLevelValues(const TriggerActionSpec &spec, const TriggerEvent &event, DaliAddress &record,
                            const char *command)
{
    const auto &p = spec.params;
    const uint32_t flags = p[7];
    const auto &vars = event.capturedVariables;
    bool ok = true;
    // The call stands before "&& ok" so that it runs even after an earlier failure, and each bad
    // variable gets its own log line.
    if (flags & 8)
        ok = triggerDaliValue(vars, p[1], record, TriggerDaliValue::Level, command, "intensity") && ok;
    else
        triggerDaliPut(record, triggerDaliIndex(record, TriggerDaliValue::Level), 255);
    // Red, green and blue must stay the first three rows: type 7 walks them by position, type 9
    // walks the whole table by flag bit.
    const struct
    {
        uint32_t bit;
        TriggerDaliValue value;
        uint32_t index;
        const char *purpose;
    } colours[] = {{1, TriggerDaliValue::Red, p[2], "red colour"},       {2, TriggerDaliValue::Green, p[3], "green colour"},
                   {4, TriggerDaliValue::Blue, p[4], "blue colour"},     {32, TriggerDaliValue::White, p[5], "white colour"},
                   {64, TriggerDaliValue::Amber, p[6], "amber colour"}};
    switch (record.kind()) {
    case 7:
        // Any one of the three bits brings in all three colours, because x and y depend on the
        // whole mix. A colour whose index is 0xffff keeps its stored byte.
        if (flags & 7) {
            for (int i = 0; i < 3; ++i)
                ok = triggerDaliValue(vars, colours[i].index, record, colours[i].value, command, colours[i].purpose) &&
                     ok;
            // Has to follow the loop, since it reads the bytes the loop has just written.
            triggerDaliChromaticity(record);
        } else {
            record.bytes[4] = 255;
            record.bytes[5] = 255;
        }
        break;
    case 8:
        // Temperature uses parameter 2, the same one as red; the record's type decides which
        // meaning applies.
        if (flags & 16)
            ok = triggerDaliValue(vars, p[2], record, TriggerDaliValue::Temperature, command, "temperature") && ok;
        else
            record.bytes[5] = 255;
        break;
    case 9:
        for (const auto &c : colours) {
            if (flags & c.bit)
                ok = triggerDaliValue(vars, c.index, record, c.value, command, c.purpose) && ok;
            else
                triggerDaliPut(record, triggerDaliIndex(record, c.value), 255);
        }
        break;
    default:
        break;
    }
    return ok;
}

} // namespace

const char *TriggerActions::daliCommandName(int32_t kind)
{
    switch (kind) {
    case 24:
        return "Set Level";
    case 25:
        return "Recall Scene";
    case 26:
        return "Command";
    case 27:
        return "Start Emergency Test";
    case 28:
        return "Stop Emergency Test";
    default:
        return "";
    }
}

void TriggerActions::runDaliAction(const TriggerActionSpec &spec, const TriggerEvent &event)
{
    const int32_t kind = spec.type();
    const char *command = daliCommandName(kind);
    // Captured values go into a copy, so the stored action stays as programmed for the next
    // firing.
    DaliAddress record = spec.address;
    const auto &vars = event.capturedVariables;
    if (!triggerDaliAddress(vars, spec.params[0], record, command))
        return;
    const auto scene = [](int32_t v) { return v >= 0 && v <= 15; };
    if (kind == 25) {
        if (!captureDaliValue(
                vars, spec.params[1], scene,
                [&](int32_t v) {
                    // A captured scene 7 puts 7 in byte 4 and 1 in byte 2. With no captured
                    // variable neither byte is touched.
                    record.bytes[4] = uint8_t(v);
                    record.bytes[2] = 1;
                },
                command, "scene"))
            return;
    } else if (kind == 24) {
        if (!triggerDaliLevelValues(spec, event, record, command))
            return;
    }
    // Done for each kind, not just levels and scenes, with the same 0 to 15 test as a scene.
    // Posting comes after the last check, so a failed capture never sends a half-filled command.
    if (!captureDaliValue(
            vars, spec.params[8], scene, [&](int32_t v) { record.bytes[3] = uint8_t(v); }, command, "fade time"))
        return;
    // The mask is asked about the final address, after any captured group or ballast has replaced
    // the stored one. A command for an address that is not live is dropped without a log line.
    if (OutputLive::isActive() && OutputLiveMask::instance().isDaliAddressLive(record.interfaceId(), record.target()))
        OutputLive::postDaliOutput(record);
}
