// Script values, the trigger-side functions, hashing, logging and text slots.

#include "lx_engine/io/script_api_internal.h"

#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/custom_properties.h"
#include "lx_objects/display_names.h"
#include "lx_objects/programming/cuelist.h"

#include "os/network_interfaces.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/running_version.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// Starts the log lines and error texts of the script functions. It is passed as a %s argument,
// never as the format itself.
const char *const ScriptApi::PREFIX = "Script API: ";

namespace {

// Serves both as the key of the class table in a context and as the type name in error messages.
// Registration, pushVariant and pushVariantOf have to agree on it.
constexpr const char *SAPI_VARIANT = "Variant";

// Event whose script runs on this thread, or null outside a run. It is borrowed: whoever calls
// setThreadEvent keeps it alive until it is replaced.
thread_local TriggerEvent *sapiThreadEvent = nullptr;
// Here -1 stands for no trigger, which getTriggerNumber turns into nil.
thread_local int32_t sapiThreadTriggerNumber = -1;
// Shared by all threads, unlike the two above, and not owned. Null makes engine() fall back to its
// own instance.
ScriptApi::Engine *sapiEngine = nullptr;

// Converts to 16.16 fixed point, dropping what does not fit in 1/65536 steps: 1.5 becomes 98304.
// Truncation goes towards zero, for negative numbers too.
int32_t sapiTruncatedFixed(lua_Number number)
{
    // The first test below is written as a negation so that NaN, which fails every comparison,
    // also ends at INT32_MIN instead of reaching the cast.
    const double scaled = std::trunc(double(number) * 65536.0);
    // Out of the 16.16 range the result is open; clamp rather than overflow.
    if (!(scaled > double(INT32_MIN)))
        return INT32_MIN;
    if (scaled > double(INT32_MAX))
        return INT32_MAX;
    return int32_t(scaled);
}

// The metatables of Variant in every interface version of the state: a
// Variant made by one version's functions is a Variant to all of them.
const char SAPI_VARIANT_METATABLES = 0;

// Tells whether the value is a Variant without raising an error; null means it is not. The test is
// the identity of the metatable, not its name, so userdata of another class cannot pass by calling
// itself Variant.
ScriptApi::Variant *sapiTestVariant(lua_State *state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index))
        return nullptr;
    // The second lookup runs only if the set exists. Its key is the metatable itself, and
    // registerVariant stores true for each known one.
    const bool known = lua_rawgetp(state, LUA_REGISTRYINDEX, &SAPI_VARIANT_METATABLES) == LUA_TTABLE &&
                       (lua_pushvalue(state, -2), lua_rawget(state, -2)) != LUA_TNIL;
    lua_settop(state, lua_gettop(state) - (known ? 3 : 2));
    return known ? static_cast<ScriptApi::Variant *>(lua_touserdata(state, index)) : nullptr;
}

// For callers that cannot go on without a Variant: raises a Lua argument error otherwise. The
// reference points into Lua's own userdata, so it holds only while the value stays reachable, for
// instance on the stack. Because the error jumps, call this before creating objects that need
// destruction.
ScriptApi::Variant &sapiCheckVariant(lua_State *state, int index)
{
    if (ScriptApi::Variant *variant = sapiTestVariant(state, index))
        return *variant;
    luaL_argerror(state, index, lua_pushfstring(state, "%s expected, got %s", SAPI_VARIANT, luaL_typename(state, index)));
    static ScriptApi::Variant unreached; // luaL_argerror does not return
    return unreached;
}

// Methods and properties receive their object as argument 1. A method called with a dot and no
// object ends in the argument error.
ScriptApi::Variant &sapiSelf(lua_State *state)
{
    return sapiCheckVariant(state, 1);
}

// Operands of the metamethods may be plain Lua values.
TriggerValue sapiOperand(lua_State *state, int index)
{
    return ScriptApi::toTriggerValue(state, index);
}

// Fixed point back to float, 98304 giving 1.5. A value with no real form counts as 0 and nothing
// is logged.
float sapiReal(const TriggerValue &value)
{
    int32_t fixed = 0;
    if (!value.toReal(fixed))
        return 0.0f;
    return float(double(fixed) / 65536.0);
}

// Silent counterpart of the integer getter: what cannot be converted counts as 0.
int32_t sapiInteger(const TriggerValue &value)
{
    int32_t out = 0;
    return value.toInteger(out) ? out : 0;
}

// Lua errors unwind with longjmp, past C++ destructors: each error is
// raised only once the operands' values are gone.
int sapiArithmetic(lua_State *state, char op)
{
    // Only the text is noted during the calculation; raising is left to the end of the function.
    const char *failure = nullptr;
    bool real = false;
    float x = 0, y = 0;
    uint32_t i = 0, j = 0;
    {
        const TriggerValue a = sapiOperand(state, 1);
        const TriggerValue b = sapiOperand(state, 2);
        // One Real operand makes the whole operation real. The type decides, not the content, so a
        // string such as "1.5" does not count. A Lua float such as 2.0 arrives as Real, a Lua
        // integer does not.
        real = a.type() == TriggerValue::Real || b.type() == TriggerValue::Real;
        x = sapiReal(a);
        y = sapiReal(b);
        // Unsigned, since overflow is defined there: 2147483647 + 1 wraps to -2147483648 instead
        // of being undefined behaviour.
        i = uint32_t(sapiInteger(a));
        j = uint32_t(sapiInteger(b));
    }
    if (real) {
        float result = 0;
        switch (op) {
        // Sums and differences lose their fraction, products and quotients keep it: 1.5 + 2.25
        // gives 3, while 1.5 * 2.25 gives 3.375.
        case '+': result = std::trunc(x + y); break;
        case '-': result = std::trunc(x - y); break;
        case '*': result = x * y; break;
        // Needs no zero test, as float division by zero gives an infinity or NaN and does not
        // trap.
        default: result = x / y; break;
        }
        lua_pushnumber(state, lua_Number(result));
        return 1;
    }
    int32_t result = 0;
    switch (op) {
    case '+': result = int32_t(i + j); break;
    case '-': result = int32_t(i - j); break;
    case '*': result = int32_t(i * j); break;
    default:
        // Both would trap the processor.
        if (j == 0)
            failure = "division by zero";
        else if (int32_t(i) == INT32_MIN && int32_t(j) == -1)
            failure = "division overflows";
        else
            result = int32_t(i) / int32_t(j);
        break;
    }
    if (failure)
        return luaL_error(state, "%sVariant %s", ScriptApi::PREFIX, failure);
    // The result is a plain Lua number and not a Variant, so a range held by an operand is lost.
    lua_pushinteger(state, lua_Integer(result));
    return 1;
}

int sapiVariantAdd(lua_State *state) { return sapiArithmetic(state, '+'); }
int sapiVariantSub(lua_State *state) { return sapiArithmetic(state, '-'); }
int sapiVariantMul(lua_State *state) { return sapiArithmetic(state, '*'); }
int sapiVariantDiv(lua_State *state) { return sapiArithmetic(state, '/'); }

// Joins the text forms of both sides into a plain Lua string, so a Variant can be concatenated
// with a number or string on either side.
int sapiVariantConcat(lua_State *state)
{
    std::string a, b;
    sapiOperand(state, 1).toString(a);
    sapiOperand(state, 2).toString(b);
    a += b;
    lua_pushlstring(state, a.data(), a.size());
    return 1;
}

int sapiVariantToString(lua_State *state)
{
    std::string text;
    // Lua refuses a __tostring that gives no string: an empty value reads
    // as print(nil) does.
    if (!sapiOperand(state, 1).toString(text)) {
        lua_pushliteral(state, "nil");
        return 1;
    }
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// Constructor; the script's own arguments start at index 2. Two numbers make an integer with a
// range, one number makes a real, a string makes a string, and anything else an empty value.
// Variant(5) is therefore the real 5.0, stored as 327680, while Variant(5, 255) is the integer 5.
int sapiMakeVariant(lua_State *state)
{
    TriggerValue value;
    // The type is tested rather than lua_isnumber, which would also accept "5"; numeric text has
    // to stay a string.
    if (lua_type(state, 2) == LUA_TNUMBER) {
        if (lua_type(state, 3) == LUA_TNUMBER) {
            const lua_Integer number = luaL_checkinteger(state, 2);
            value.setInteger(int32_t(number), int32_t(luaL_checkinteger(state, 3)));
        } else {
            value.setReal(sapiTruncatedFixed(lua_tonumber(state, 2)));
        }
    } else if (lua_type(state, 2) == LUA_TSTRING) {
        value.setString(lua_tostring(state, 2));
    }
    ScriptApiLua::pushVariant(state, value);
    return 1;
}

// Compares the stored type without converting, so a Variant that holds the text "5" is not an
// integer.
int sapiKindTest(lua_State *state, TriggerValue::Type type)
{
    lua_pushboolean(state, sapiSelf(state).value.type() == type);
    return 1;
}

int sapiIsInteger(lua_State *state) { return sapiKindTest(state, TriggerValue::Integer); }
int sapiIsReal(lua_State *state) { return sapiKindTest(state, TriggerValue::Real); }
int sapiIsString(lua_State *state) { return sapiKindTest(state, TriggerValue::String); }
int sapiIsIpAddress(lua_State *state) { return sapiKindTest(state, TriggerValue::IpAddress); }

// The property getters report a failed conversion here and go on with a substitute value. The
// check helpers further down raise a Lua error instead.
void sapiLogFailure(const char *error)
{
    engineLog(ScriptApiLua::AREA, 2, "%s%s", ScriptApi::PREFIX, error ? error : "");
}

int sapiGetInteger(lua_State *state)
{
    int32_t out = 0;
    const char *error = nullptr;
    // After a failure the result is set to 0 again, whatever the conversion may have left in it.
    if (!sapiSelf(state).value.toInteger(out, &error))
        sapiLogFailure(error), out = 0;
    lua_pushinteger(state, out);
    return 1;
}

// Changes the number and type but carries the present range over. Numbers beyond 32 bits keep
// their low 32 bits.
int sapiSetInteger(lua_State *state)
{
    ScriptApi::Variant &self = sapiSelf(state);
    const lua_Integer number = luaL_checkinteger(state, 2);
    self.value.setInteger(int32_t(number), self.value.range());
    return 0;
}

// Shared by real and fraction: both conversions deliver 16.16 fixed point and differ only in the
// TriggerValue method asked. A failure is logged and reads as 0.
int sapiFixedGetter(lua_State *state, bool fraction)
{
    const TriggerValue &value = sapiSelf(state).value;
    int32_t out = 0;
    const char *error = nullptr;
    if (!(fraction ? value.toFraction(out, &error) : value.toReal(out, &error)))
        sapiLogFailure(error), out = 0;
    lua_pushnumber(state, lua_Number(double(out) / 65536.0));
    return 1;
}

int sapiGetReal(lua_State *state) { return sapiFixedGetter(state, false); }
int sapiGetFraction(lua_State *state) { return sapiFixedGetter(state, true); }

// Stores the number as Real whatever the type was before, with the clamping of sapiTruncatedFixed.
int sapiSetReal(lua_State *state)
{
    ScriptApi::Variant &self = sapiSelf(state);
    self.value.setReal(sapiTruncatedFixed(luaL_checknumber(state, 2)));
    return 0;
}

// A failed conversion gives nil here, not an empty string, so a script can tell it from a value
// that is really empty.
int sapiGetString(lua_State *state)
{
    std::string text;
    const char *error = nullptr;
    if (!sapiSelf(state).value.toString(text, &error)) {
        sapiLogFailure(error);
        lua_pushnil(state);
        return 1;
    }
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int sapiSetString(lua_State *state)
{
    ScriptApi::Variant &self = sapiSelf(state);
    self.value.setString(luaL_checkstring(state, 2));
    return 0;
}

int sapiGetIpAddress(lua_State *state)
{
    uint32_t out = 0;
    const char *error = nullptr;
    if (!sapiSelf(state).value.toIpAddress(out, &error))
        sapiLogFailure(error), out = 0;
    lua_pushinteger(state, lua_Integer(int32_t(out)));
    return 1;
}

bool sapiParseAddress(const std::string &text, uint32_t &address)
{
    uint32_t result = 0;
    int parts = 0;
    size_t at = 0;
    while (true) {
        const size_t dot = text.find('.', at);
        const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // The limit of three digits keeps the part below 1000, so the sum cannot overflow before
        // the test against 255.
        if (part.empty() || part.size() > 3)
            return false;
        uint32_t byte = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            byte = byte * 10 + uint32_t(c - '0');
        }
        // The count is raised here, which makes a fifth part fail at once.
        if (byte > 255 || ++parts > 4)
            return false;
        // Shifts the earlier parts up one byte, leaving the first part in the highest byte.
        result = result * 256 + byte;
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    if (parts != 4)
        return false;
    address = result;
    return true;
}

// Takes either a number with the address bits or dotted text. Unreadable text is logged and leaves
// the Variant as it was.
int sapiSetIpAddress(lua_State *state)
{
    ScriptApi::Variant &self = sapiSelf(state);
    // Only real numbers go this way; a string of digits is parsed as an address and fails for lack
    // of dots.
    if (lua_type(state, 2) == LUA_TNUMBER) {
        self.value.setIpAddress(uint32_t(luaL_checkinteger(state, 2)));
        return 0;
    }
    size_t length = 0;
    const char *text = luaL_checklstring(state, 2, &length);
    uint32_t address = 0;
    if (!sapiParseAddress(std::string(text, length), address)) {
        engineLog(ScriptApiLua::AREA, 2, "Script API: Cannot set IP address from string %s", text);
        return 0;
    }
    self.value.setIpAddress(address);
    return 0;
}

int sapiGetRange(lua_State *state)
{
    lua_pushinteger(state, sapiSelf(state).value.range());
    return 1;
}

// A range belongs to an integer, so setting one turns the value into an integer. A value with no
// integer form becomes 0.
int sapiSetRange(lua_State *state)
{
    ScriptApi::Variant &self = sapiSelf(state);
    const int32_t range = int32_t(luaL_checkinteger(state, 2));
    self.value.setInteger(sapiInteger(self.value), range);
    return 0;
}

void sapiQueueFull(uint32_t number)
{
    engineLog(ScriptApiLua::AREA, 2, "%sEnqueue trigger %d refused: the trigger queue is full", ScriptApi::PREFIX,
              int32_t(number));
}

// Common body of the four enqueue and force functions. Argument 1 is the trigger number and the
// rest become values for the trigger, argument n landing at position n - 2 of the list. Bad input
// ends in a log line or a silent return, except for a foreign userdata among the values, which
// raises an error.
void sapiEnqueue(lua_State *state, bool testConditions, bool propagate)
{
    // Numeric text such as "12" passes this test as well.
    if (!lua_isnumber(state, 1)) {
        const char *text = lua_type(state, 1) == LUA_TSTRING ? lua_tostring(state, 1) : "";
        engineLog(ScriptApiLua::AREA, 2, "%sInvalid trigger number passed to enqueue trigger [%s].",
                  ScriptApi::PREFIX, text);
        return;
    }
    // Cut in floating point and compared before the cast, because casting an out-of-range double
    // is undefined. 12.9 means trigger 12; the comparison also turns away NaN, infinities and
    // negative numbers.
    const double number = std::trunc(double(lua_tonumber(state, 1)));
    if (!(number >= 0 && number <= double(UINT32_MAX)))
        return;
    TriggerManager &manager = TriggerManager::instance();
    const int32_t triggerId = manager.triggerIdForNumber(uint32_t(number));
    // A number that belongs to no trigger is ignored without a log line.
    if (triggerId < 0)
        return;
    const int count = lua_gettop(state);
    if (count < 2) {
        // Room is tested first, so a full queue is reported and the log never claims an enqueue
        // that was refused here.
        if (!manager.queueHasRoomFor({})) {
            sapiQueueFull(uint32_t(number));
            return;
        }
        manager.enqueueTrigger(triggerId, testConditions, propagate);
        engineLog(ScriptApiLua::AREA, 2, "%sEnqueue trigger %d", ScriptApi::PREFIX, int32_t(uint32_t(number)));
        return;
    }
    // Checks each userdata before the list exists. The error jumps past destructors, so raising it
    // while the list is being filled would leak the list.
    for (int index = 2; index <= count; ++index)
        if (lua_type(state, index) == LUA_TUSERDATA)
            (void)sapiCheckVariant(state, index);
    TriggerValueList values;
    values.reserve(size_t(count - 1));
    // Arguments with no value form, such as nil, become empty values and still take a place, so
    // those after them keep their positions.
    for (int index = 2; index <= count; ++index)
        values.push_back(ScriptApi::toTriggerValue(state, index));
    if (!manager.queueHasRoomFor(values)) {
        sapiQueueFull(uint32_t(number));
        return;
    }
    manager.enqueueTriggerWithValues(triggerId, values, testConditions, propagate);
    engineLog(ScriptApiLua::AREA, 2, "%sEnqueue trigger %d with %d variables", ScriptApi::PREFIX,
              int32_t(uint32_t(number)), count - 1);
}

// Shared by enable_output and disable_output. The kind is converted first, so an argument that is
// not a number raises an error before anything is logged.
int sapiOutput(lua_State *state, bool disable)
{
    const int32_t kind = ScriptApiLua::checkInteger(state, 1);
    ScriptApi::engine().setProtocolEnabled(kind, disable);
    engineLog(ScriptApiLua::AREA, 2, "%s%s %s", ScriptApi::PREFIX, disable ? "Disable" : "Enable",
              DisplayNames::protocolName(quint16(kind)).toUtf8().constData());
    return 0;
}

// The method, checked first by both digests.
QCryptographicHash::Algorithm sapiHashMethod(lua_State *state, int index)
{
    // Text and floats may convert here, but the lua_isinteger test that follows refuses them: 4 is
    // accepted, 4.0 and "4" are not. A method of digest length 0 is refused as well.
    const lua_Integer method = lua_tointeger(state, index);
    // Checked against the last method before the cast: a value outside the
    // enumeration is not one.
    if (!lua_isinteger(state, index) || method < 0 || method > lua_Integer(QCryptographicHash::RealSha3_512) ||
        QCryptographicHash::hashLength(QCryptographicHash::Algorithm(method)) == 0)
        luaL_error(state, "Invalid hash method");
    return QCryptographicHash::Algorithm(method);
}

// Formats one address of the interface at position -1, highest byte first, so 167772161 prints as
// 10.0.0.1. The function pointer lets address, netmask, gateway and broadcast share this code.
int sapiNetworkText(lua_State *state, uint32_t (*read)(int32_t))
{
    const uint32_t address = read(Tarnix::interfacePosition(-1));
    lua_pushfstring(state, "%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 255), int((address >> 8) & 255),
                    int(address & 255));
    return 1;
}

uint32_t sapiBroadcast(int32_t position)
{
    return Tarnix::interfaceAddress(position) | ~Tarnix::interfaceNetmask(position);
}

} // namespace

// The engine.

ScriptApi::Engine::Engine() : Engine(PlaybackEngine::instance()) {}

// Holds the playback engine by reference, so that engine must outlive this object. The action and
// condition helpers are built on the same one.
ScriptApi::Engine::Engine(PlaybackEngine &engine)
    : m_engine(engine), m_actions(std::make_unique<TriggerActionEngine>(engine)),
      m_states(std::make_unique<TriggerConditionSource>(engine))
{
}

// Defined here because destroying the unique_ptr members needs the complete helper classes, which
// the headers above provide.
ScriptApi::Engine::~Engine() = default;

// Packs the state into bits: 1 active, 2 paused, 4 running. Active and running gives 5; an unknown
// timeline gives 0, like one that is idle.
uint32_t ScriptApi::Engine::timelineFlags(int32_t timelineId)
{
    // Held to the end of the function, because the playback pointer is looked up and read under
    // the same lock.
    std::lock_guard<std::mutex> lock(m_engine.dataMutex());
    PlaybackBase *playback = m_engine.cuelistPlayback(uint32_t(timelineId));
    if (!playback)
        return 0;
    uint32_t flags = playback->isActive() ? 1u : 0u;
    // Only a TimelinePlayback can be paused; for other kinds the cast gives null and the bit stays
    // clear.
    if (auto *timeline = dynamic_cast<TimelinePlayback *>(playback); timeline && timeline->isPaused())
        flags |= 2;
    if (playback->isRunning())
        flags |= 4;
    return flags;
}

// Three answers: 0 without a playback for the scene, 1 when it is active, 2 when it exists but is
// not active.
int32_t ScriptApi::Engine::staticSceneState(int32_t sceneId)
{
    std::lock_guard<std::mutex> lock(m_engine.dataMutex());
    PlaybackBase *playback = m_engine.staticScenePlayback(uint32_t(sceneId));
    if (!playback)
        return 0;
    return playback->isActive() ? 1 : 2;
}

// Ten times the playback's time, the same scale as timelineLength, so both can be compared.
// Without a playback the position is 0.
int32_t ScriptApi::Engine::timelinePosition(int32_t timelineId)
{
    std::lock_guard<std::mutex> lock(m_engine.dataMutex());
    PlaybackBase *playback = m_engine.cuelistPlayback(uint32_t(timelineId));
    return playback ? playback->time() * 10 : 0;
}

int32_t ScriptApi::Engine::groupFaderPercent(uint32_t key)
{
    return m_engine.groupFaderPercent(key);
}

// Works in two steps: the fixture ids are copied under the data lock, then each is cleared with
// the lock released. The map cannot change during the walk, and no clear runs with the lock held
// by this function.
void ScriptApi::Engine::clearAllOverrides(int32_t fade)
{
    std::vector<uint32_t> fixtures;
    {
        std::lock_guard<std::mutex> lock(m_engine.dataMutex());
        for (const auto &entry : m_engine.fixtureByNumber())
            fixtures.push_back(entry.second);
    }
    for (uint32_t fixture : fixtures)
        m_actions->clearFixtureRgb(int32_t(fixture), fade);
}

void ScriptApi::Engine::setProtocolEnabled(int32_t, bool) {}

bool ScriptApi::Engine::parkChannel(uint32_t universeId, int channel, int value)
{
    return PlaybackAPI::parkChannel(universeId, channel, value);
}

void ScriptApi::Engine::unparkChannel(uint32_t universeId, int channel)
{
    PlaybackAPI::unparkChannel(universeId, channel);
}

// Returns 0 both for a channel at zero and for one whose value cannot be read.
int ScriptApi::Engine::channelValue(uint32_t universeId, int channel)
{
    uint8_t value = 0;
    return PlaybackAPI::universeChannelValue(universeId, channel, value) ? value : 0;
}

int64_t ScriptApi::Engine::engineClock()
{
    return m_engine.clock();
}

// Release group of a timeline or static scene, chosen by the flag; -1 means there is no playback
// for the id.
int32_t ScriptApi::Engine::playbackGroup(bool timeline, int32_t id)
{
    std::lock_guard<std::mutex> lock(m_engine.dataMutex());
    PlaybackBase *playback =
        timeline ? m_engine.cuelistPlayback(uint32_t(id)) : m_engine.staticScenePlayback(uint32_t(id));
    return playback ? playback->releaseGroup() : -1;
}

void ScriptApi::Engine::setTimelineSource(int32_t, int32_t, int32_t, uint16_t, int32_t, bool) {}

// Taken from the stored cuelist rather than a playback, so it needs no data lock and also works
// for a timeline that has not been started. The length is the time of the last cue in the list,
// times ten. A missing object, an empty list and an archive error all give 0.
int32_t ScriptApi::Engine::timelineLength(int32_t timelineId)
{
    try {
        const Archive::ObjectPtr<Cuelist> cuelist(
            Archive::getObject(Cuelist::ARRAY_ID, Archive::ObjectId(timelineId), 0));
        if (cuelist && !cuelist->cues().empty())
            return cuelist->cues().back().time * 10;
    } catch (const Archive::archive_exception &) {
    }
    return 0;
}

uint8_t ScriptApi::Engine::compositionController(uint32_t) { return 0; }

// Stores the pointer without taking ownership, so the engine must outlive its use. Passing null
// returns to the built-in one.
void ScriptApi::setEngine(Engine *engine)
{
    sapiEngine = engine;
}

ScriptApi::Engine &ScriptApi::engine()
{
    if (sapiEngine)
        return *sapiEngine;
    // Created at the first call that finds no engine set. Calling setEngine beforehand avoids
    // creating it, and with it the access to PlaybackEngine::instance().
    static Engine processEngine;
    return processEngine;
}

// Brackets a script run: set both before it and clear them with null and -1 afterwards. Both
// values are per thread, so other threads are not affected.
void ScriptApi::setThreadEvent(TriggerEvent *event, int32_t triggerNumber)
{
    sapiThreadEvent = event;
    sapiThreadTriggerNumber = triggerNumber;
}

TriggerEvent *ScriptApi::threadEvent()
{
    return sapiThreadEvent;
}

int32_t ScriptApi::threadTriggerNumber()
{
    return sapiThreadTriggerNumber;
}

// During a run this is the time of the event, so all actions of one script share one moment
// however long it takes. Elsewhere it is the engine clock.
int64_t ScriptApi::actionTime()
{
    return sapiThreadEvent ? sapiThreadEvent->time : engine().engineClock();
}

// Values.

TriggerValue ScriptApi::toTriggerValue(lua_State *state, int index)
{
    // Starts empty and stays so for nil, tables, functions and missing arguments; callers then see
    // a failed conversion and use their fallback or raise an error.
    TriggerValue value;
    switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
        // Booleans become the integer 1 or 0 with the range -1, which sets them apart from script
        // integers with their range of 255.
        value.setInteger(lua_toboolean(state, index) ? 1 : 0, -1);
        break;
    case LUA_TNUMBER:
        // Decided by Lua's subtype: 2 becomes an integer and 2.0 a real. An integer beyond 32 bits
        // keeps only its low 32 bits.
        if (lua_isinteger(state, index))
            value.setInteger(int32_t(lua_tointeger(state, index)), 255);
        else
            value.setReal(sapiTruncatedFixed(lua_tonumber(state, index)));
        break;
    case LUA_TSTRING:
        value.setString(lua_tostring(state, index));
        break;
    case LUA_TUSERDATA:
        // Copies the value out of the Variant. Userdata of another class raises a Lua error, so
        // callers that own objects should check first, as sapiEnqueue does.
        value = sapiCheckVariant(state, index).value;
        break;
    default:
        break;
    }
    return value;
}

// Any integer other than 0 is true. The fallback applies only when there is no integer form.
bool ScriptApi::valueAsBool(const TriggerValue &value, bool fallback)
{
    int32_t out = 0;
    return value.toInteger(out) ? out != 0 : fallback;
}

int32_t ScriptApi::valueAsInt(const TriggerValue &value, int32_t fallback)
{
    int32_t out = 0;
    return value.toInteger(out) ? out : fallback;
}

// Seconds to hundredths, for example: 1.5 is stored as 98304 and gives 150. Digits beyond the
// hundredths are cut, not rounded.
int32_t ScriptApi::valueAsHundredths(const TriggerValue &value, int32_t fallback)
{
    int32_t out = 0;
    if (!value.toReal(out))
        return fallback;
    return int32_t(std::trunc(float(double(out) / 65536.0) * 100.0f));
}

float ScriptApi::valueAsReal(const TriggerValue &value, float fallback)
{
    int32_t out = 0;
    return value.toReal(out) ? float(double(out) / 65536.0) : fallback;
}

std::string ScriptApi::valueAsText(const TriggerValue &value, const std::string &fallback)
{
    std::string out;
    return value.toString(out) ? out : fallback;
}

// Shared helpers.

int32_t ScriptApiLua::checkInteger(lua_State *state, int index)
{
    // The check helpers convert an argument by the TriggerValue rules, so a Variant serves as well
    // as a plain value. Where conversion fails they raise a Lua error and do not return.
    int32_t out = 0;
    const char *error = nullptr;
    if (!ScriptApi::toTriggerValue(state, index).toInteger(out, &error))
        luaL_error(state, "%s%s", ScriptApi::PREFIX, error ? error : "");
    return out;
}

int32_t ScriptApiLua::checkFraction(lua_State *state, int index)
{
    int32_t out = 0;
    const char *error = nullptr;
    if (!ScriptApi::toTriggerValue(state, index).toFraction(out, &error))
        luaL_error(state, "%s%s", ScriptApi::PREFIX, error ? error : "");
    return out;
}

std::string ScriptApiLua::checkText(lua_State *state, int index)
{
    std::string out;
    const char *error = nullptr;
    if (!ScriptApi::toTriggerValue(state, index).toString(out, &error))
        luaL_error(state, "%s%s", ScriptApi::PREFIX, error ? error : "");
    return out;
}

// Tests that checkText will succeed, without keeping the text. Functions with several text
// arguments call it for all of them before they create the first string.
void ScriptApiLua::requireText(lua_State *state, int index)
{
    // Declared outside the block so that the message outlives it, while the string is destroyed
    // before the error jumps.
    const char *error = nullptr;
    {
        std::string out;
        if (ScriptApi::toTriggerValue(state, index).toString(out, &error))
            return;
    }
    luaL_error(state, "%s%s", ScriptApi::PREFIX, error ? error : "");
}

QString ScriptApiLua::checkQText(lua_State *state, int index)
{
    // Read as UTF-8 up to the first zero byte, since only the pointer is passed on.
    return QString::fromUtf8(checkText(state, index).c_str());
}

int32_t ScriptApiLua::optionalFade(lua_State *state, int index)
{
    // A missing or unusable fade becomes 0x7FFFFFFF, which stands for the default time;
    // clearAllOverrides tests for that number.
    return ScriptApi::valueAsHundredths(ScriptApi::toTriggerValue(state, index), 0x7FFFFFFF);
}

void ScriptApiLua::pushText(lua_State *state, const QString &text)
{
    // The byte array must live until the push, in which Lua makes its own copy.
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(state, bytes.constData(), size_t(bytes.size()));
}

void ScriptApiLua::pushVariant(lua_State *state, const TriggerValue &value)
{
    LuaBind::push(state, SAPI_VARIANT, ScriptApi::Variant{value});
}

// Returns no value at all, unlike answerNil, which returns one nil. These stubs ignore their
// arguments and serve as functions and as property getters.
int ScriptApiLua::nothing(lua_State *) { return 0; }
int ScriptApiLua::answerNil(lua_State *state) { lua_pushnil(state); return 1; }
int ScriptApiLua::answerFalse(lua_State *state) { lua_pushboolean(state, 0); return 1; }
int ScriptApiLua::answerTrue(lua_State *state) { lua_pushboolean(state, 1); return 1; }
int ScriptApiLua::answerZero(lua_State *state) { lua_pushinteger(state, 0); return 1; }
int ScriptApiLua::answerZeroReal(lua_State *state) { lua_pushnumber(state, 0.0f); return 1; }
int ScriptApiLua::answerUnknown(lua_State *state) { lua_pushliteral(state, "Unknown"); return 1; }
int ScriptApiLua::answerEmptyText(lua_State *state) { lua_pushliteral(state, ""); return 1; }
// Must stay equal to the LOG_DEBUG constant that scripts compare it with.
int ScriptApiLua::answerLogDebug(lua_State *state) { lua_pushinteger(state, 5); return 1; }
int ScriptApiLua::answerEmptyTable(lua_State *state) { lua_newtable(state); return 1; }

int ScriptApiLua::softwareVersion(lua_State *state)
{
    pushText(state, runningSoftwareVersion().toString(true));
    return 1;
}

// Variant.

const TriggerValue *ScriptApi::variantValue(lua_State *state, int index)
{
    // Null for anything that is not a Variant, with no error raised. The pointer leads into the
    // userdata and is good only while Lua keeps that object.
    const Variant *variant = sapiTestVariant(state, index);
    return variant ? &variant->value : nullptr;
}

// Makes a Variant of one particular interface, found by its context key. Exactly one value is
// pushed in every case: the Variant, or nil together with the result false when that interface is
// not registered in the state.
bool ScriptApi::pushVariantOf(lua_State *state, const char *namespaceName, const TriggerValue &value)
{
    const std::string key = contextKey(namespaceName);
    if (lua_getfield(state, LUA_REGISTRYINDEX, key.c_str()) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_pushnil(state);
        return false;
    }
    if (lua_getfield(state, -1, SAPI_VARIANT) != LUA_TTABLE) {
        lua_pop(state, 2);
        lua_pushnil(state);
        return false;
    }
    // The object is built before it gets its metatable, so a finaliser can never run on raw
    // memory.
    new (lua_newuserdata(state, sizeof(Variant))) Variant{value};
    lua_pushvalue(state, -2);
    lua_setmetatable(state, -2);
    // The stack holds context, class table, new object. The object replaces the context, and the
    // pop removes the class table, leaving the object alone.
    lua_replace(state, -3);
    lua_pop(state, 1);
    return true;
}

void ScriptApiLua::registerVariant(LuaBind::Namespace &space, uint16_t)
{
    // Comes first because the metatable is fetched from the context below; a nil key would make
    // lua_rawset raise an error.
    registerVariantClass(space);
    lua_State *state = space.state();
    // The set is created by the first interface of a state and extended by the later ones. Its
    // registry key is the address of a static, which no string key can equal.
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &SAPI_VARIANT_METATABLES) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &SAPI_VARIANT_METATABLES);
    }
    lua_getfield(state, space.context(), SAPI_VARIANT);
    // Adds the metatable as a key with the value true, the form sapiTestVariant looks for. The
    // final pop removes the set, so the stack is balanced.
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

void ScriptApiLua::registerVariantClass(LuaBind::Namespace &space)
{
    // Ties the C functions to the names scripts use. fraction has no setter and so is read only.
    // LuaBind::destroy is handed over because a Variant may own text that must be released.
    LuaBind::Class(space, SAPI_VARIANT, LuaBind::destroy<ScriptApi::Variant>)
        .addConstructor(sapiMakeVariant)
        .addMetamethod("__add", sapiVariantAdd)
        .addMetamethod("__sub", sapiVariantSub)
        .addMetamethod("__mul", sapiVariantMul)
        .addMetamethod("__div", sapiVariantDiv)
        .addMetamethod("__concat", sapiVariantConcat)
        .addMetamethod("__tostring", sapiVariantToString)
        .addMethod("is_integer", sapiIsInteger)
        .addMethod("is_real", sapiIsReal)
        .addMethod("is_string", sapiIsString)
        .addMethod("is_ip_address", sapiIsIpAddress)
        .addProperty("integer", sapiGetInteger, sapiSetInteger)
        .addProperty("real", sapiGetReal, sapiSetReal)
        .addProperty("string", sapiGetString, sapiSetString)
        .addProperty("ip_address", sapiGetIpAddress, sapiSetIpAddress)
        .addProperty("fraction", sapiGetFraction)
        .addProperty("range", sapiGetRange, sapiSetRange);
}

// Triggers, inputs and outputs.

int ScriptApiLua::enqueueTrigger(lua_State *state) { sapiEnqueue(state, true, true); return 0; }
// The two flags are testConditions and propagate. The force variants skip the trigger's
// conditions, and the local ones do not propagate.
int ScriptApiLua::enqueueLocalTrigger(lua_State *state) { sapiEnqueue(state, true, false); return 0; }
int ScriptApiLua::forceTrigger(lua_State *state) { sapiEnqueue(state, false, true); return 0; }
int ScriptApiLua::forceLocalTrigger(lua_State *state) { sapiEnqueue(state, false, false); return 0; }

int ScriptApiLua::getInput(lua_State *state)
{
    if (!lua_isnumber(state, 1)) {
        // Pushes the text it makes; since no results are returned, Lua discards it along with the
        // arguments.
        const char *text = luaL_tolstring(state, 1, nullptr);
        engineLog(AREA, 2, "%sInvalid data requested from input [%s].", ScriptApi::PREFIX, text);
    }
    return 0;
}

int ScriptApiLua::enableOutput(lua_State *state) { return sapiOutput(state, false); }
int ScriptApiLua::disableOutput(lua_State *state) { return sapiOutput(state, true); }

int ScriptApiLua::clearAllOverrides(lua_State *state)
{
    const int32_t fade = optionalFade(state, 1);
    ScriptApi::engine().clearAllOverrides(fade);
    // The default marker must not be printed as a duration. Other values are hundredths, so 150 is
    // logged as 1.50s.
    if (fade == 0x7FFFFFFF)
        engineLog(AREA, 2, "%sClear all overrides in default time", ScriptApi::PREFIX);
    else
        engineLog(AREA, 2, "%sClear all overrides in %.2fs", ScriptApi::PREFIX, fade / 100.0);
    return 0;
}

// Hands out one captured variable of the running event, counting from 1 as Lua does. Any failure
// is logged and gives nil, never an error.
int ScriptApiLua::getTriggerVariable(lua_State *state)
{
    TriggerEvent *pEvent = ScriptApi::threadEvent();
    // Code that runs outside a run (a finaliser at a compile or a reset)
    // comes from the project: it gets nothing instead of ending the program.
    if (!pEvent) {
        engineLog(AREA, 2, "%sNo trigger event is being processed.", ScriptApi::PREFIX);
        lua_pushnil(state);
        return 1;
    }
    const TriggerValue index = ScriptApi::toTriggerValue(state, 1);
    // Only an integer will do: 1.0 arrives as a real and "1" as a string, and both are refused.
    if (index.type() != TriggerValue::Integer) {
        engineLog(AREA, 2, "%sInvalid data requested from variable.", ScriptApi::PREFIX);
        lua_pushnil(state);
        return 1;
    }
    const int32_t at = index.rawValue();
    const TriggerValueList &variables = pEvent->capturedVariables;
    // The lower bound is tested first, which makes the unsigned cast valid. With three variables,
    // 1 to 3 are accepted.
    if (at < 1 || size_t(at) > variables.size()) {
        engineLog(AREA, 2, "%sOut of range variable index [%d].", ScriptApi::PREFIX, int(at));
        lua_pushnil(state);
        return 1;
    }
    // The script gets a copy, so changing the Variant leaves the event as it was.
    pushVariant(state, variables[size_t(at) - 1]);
    return 1;
}

int ScriptApiLua::getTriggerNumber(lua_State *state)
{
    const int32_t number = ScriptApi::threadTriggerNumber();
    if (number == -1)
        lua_pushnil(state);
    else
        lua_pushinteger(state, number);
    return 1;
}

// Digests, log, formatting.

int ScriptApiLua::hashString(lua_State *state)
{
    // Checked before any byte array exists, since a bad method raises an error that skips
    // destructors.
    const QCryptographicHash::Algorithm method = sapiHashMethod(state, 2);
    size_t length = 0;
    const char *bytes = luaL_checklstring(state, 1, &length);
    // fromRawData does not copy; the bytes stay valid because the string remains on the stack as
    // argument 1. The digest is returned as raw bytes, 32 for HASH_SHA256, and format_raw_data
    // turns it into readable hex.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromRawData(bytes, int(length)), method);
    lua_pushlstring(state, digest.constData(), size_t(digest.size()));
    return 1;
}

int ScriptApiLua::hashTable(lua_State *state)
{
    const QCryptographicHash::Algorithm method = sapiHashMethod(state, 2);
    if (!lua_istable(state, 1))
        return luaL_error(state, "Argument #1 not a table");
    // The bytes are checked before any is kept, so that the error leaves
    // nothing behind.
    lua_Integer count = 0;
    // First pass: counts the leading numbers and stops at the first other value, so {72, 105, "x",
    // 5} gives 2. Raw access runs no metamethods, so no script code can change the table between
    // the two passes.
    for (lua_Integer index = 1;; ++index) {
        const int type = lua_rawgeti(state, 1, index);
        int integral = 1;
        if (type == LUA_TNUMBER)
            (void)lua_tointegerx(state, -1, &integral);
        lua_pop(state, 1);
        if (type != LUA_TNUMBER)
            break;
        // 2.0 is accepted as 2, whereas 1.5 raises the error.
        if (!integral)
            return luaL_error(state, "number has no integer representation");
        count = index;
        // Leaves before the increment could overflow the index.
        if (index == LUA_MAXINTEGER)
            break;
    }
    QByteArray data;
    data.reserve(int(count));
    for (lua_Integer index = 1; index <= count; ++index) {
        lua_rawgeti(state, 1, index);
        // Only the low byte counts: 256 is hashed as 0 and -1 as 255.
        data.append(char(lua_tointeger(state, -1) & 0xFF));
        lua_pop(state, 1);
    }
    const QByteArray digest = QCryptographicHash::hash(data, method);
    // The digest comes back as an array of numbers from index 1, unlike hashString, which returns
    // a string.
    lua_createtable(state, digest.size(), 0);
    for (int i = 0; i < digest.size(); ++i) {
        // Through uint8_t, as a plain char may be signed and would give negative numbers for bytes
        // above 127.
        lua_pushinteger(state, uint8_t(digest[i]));
        lua_rawseti(state, -2, i + 1);
    }
    return 1;
}

int ScriptApiLua::log(lua_State *state)
{
    int32_t level = 2;
    int message = 1;
    // Only a call with exactly two arguments has a level in front. With any other count, the first
    // argument is the message and the level is 2.
    if (lua_gettop(state) == 2) {
        if (!lua_isnumber(state, 1)) {
            const char *text = luaL_tolstring(state, 1, nullptr);
            engineLog(AREA, 2, "%sInvalid log level [%s].", ScriptApi::PREFIX, text);
            return 0;
        }
        // The log code packs area and level; a level past 0-7 would file
        // the line under another area.
        level = std::clamp(int32_t(lua_tointegerx(state, 1, nullptr)), 0, 7);
        message = 2;
    }
    size_t length = 0;
    // Works on any type and honours __tostring, so a Variant is logged as its text.
    const char *text = luaL_tolstring(state, message, &length);
    // The message is passed as an argument, so percent signs in it are not read as formats. An
    // empty message is written as a line break.
    engineLog(AREA, level, "%s", length == 0 ? "\n" : text);
    return 0;
}

// Writes each byte as two lower-case hex digits with the separator between bytes but not at the
// ends: the bytes 10 and 255 with ":" give "0a:ff". Empty input gives an empty string.
int ScriptApiLua::formatRawData(lua_State *state)
{
    size_t length = 0;
    const char *bytes = luaL_checklstring(state, 1, &length);
    size_t separatorLength = 0;
    const char *separator = luaL_optlstring(state, 2, "", &separatorLength);
    static const char digits[] = "0123456789abcdef";
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (size_t i = 0; i < length; ++i) {
        if (i != 0)
            luaL_addlstring(&buffer, separator, separatorLength);
        // Unsigned, so that bytes above 127 do not turn into negative positions in the digit
        // table.
        const uint8_t byte = uint8_t(bytes[i]);
        luaL_addchar(&buffer, digits[byte >> 4]);
        luaL_addchar(&buffer, digits[byte & 15]);
    }
    luaL_pushresult(&buffer);
    return 1;
}

// Text slots and the web push.

int ScriptApiLua::getTextSlot(lua_State *state)
{
    const std::string name = checkText(state, 1);
    QString text;
    // An unknown slot is logged and reads as an empty string, so scripts can concatenate the
    // result without testing for nil.
    if (!TextSlots::instance().getText(QString::fromUtf8(name.c_str()), text)) {
        engineLog(AREA, 2, "%s(get_text_slot) %s [%s]", ScriptApi::PREFIX, "Invalid text slot", name.c_str());
        lua_pushliteral(state, "");
        return 1;
    }
    pushText(state, text);
    return 1;
}

int ScriptApiLua::setTextSlot(lua_State *state)
{
    // Both arguments are tested before the first string is made. Otherwise an error in the second
    // would jump past the destructor of the first.
    requireText(state, 1);
    requireText(state, 2);
    const std::string name = checkText(state, 1);
    const std::string text = checkText(state, 2);
    const QString slot = QString::fromUtf8(name.c_str());
    TextSlots &textSlots = TextSlots::instance();
    // Refused by name before the lookup, so these two cannot be written even when such slots
    // exist.
    if (slot == QLatin1String("time") || slot == QLatin1String("date")) {
        engineLog(AREA, 2, "%sUnable to set read-only text slot", ScriptApi::PREFIX);
    } else if (!textSlots.hasSlot(slot)) {
        engineLog(AREA, 2, "%sUnable to set invalid text slot %s", ScriptApi::PREFIX, name.c_str());
    } else {
        textSlots.setText(slot, QString::fromUtf8(text.c_str()));
        engineLog(AREA, 3, "%sSet text slot %s to '%s'", ScriptApi::PREFIX, name.c_str(), text.c_str());
    }
    return 0;
}

int ScriptApiLua::pushToWeb(lua_State *state)
{
    // Same order as in setTextSlot: test both arguments, then create the strings.
    requireText(state, 1);
    requireText(state, 2);
    const QString key = checkQText(state, 1);
    const QString value = checkQText(state, 2);
    // Nothing receives these pushes; one that would go past the bound is
    // dropped as any other is, only sooner.
    if (!LuaController::LuaPushRequestEvent::roomFor(key, value))
        return 0;
    // Without an application object the push is dropped. postEvent takes ownership and deletes the
    // event after delivery, so it must come from the heap and not be touched again.
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new LuaController::LuaPushRequestEvent(key, value));
    return 0;
}

// Network address texts of interface index -1.

int ScriptApiLua::ipAddressText(lua_State *state) { return sapiNetworkText(state, Tarnix::interfaceAddress); }
// These pass a reader to sapiNetworkText, which looks up the interface anew on each call, so a
// property shows the present address and not the one at registration.
int ScriptApiLua::subnetMaskText(lua_State *state) { return sapiNetworkText(state, Tarnix::interfaceNetmask); }
int ScriptApiLua::gatewayText(lua_State *state) { return sapiNetworkText(state, Tarnix::interfaceGateway); }
int ScriptApiLua::broadcastText(lua_State *state) { return sapiNetworkText(state, sapiBroadcast); }

// Leaves one table of name and text pairs on the stack. It is empty when the object has no
// properties or the archive cannot be read, so callers can always count on a table.
void ScriptApiLua::pushCustomProperties(lua_State *state, uint32_t arrayId, int32_t objectId)
{
    lua_newtable(state);
    QMap<QString, QString> values;
    // The exception is caught here because it must not pass through Lua's C frames; the map then
    // stays empty.
    try {
        const Archive::ObjectPtr<CustomProperties> properties(Archive::getObject(0, CustomProperties::OBJECT_ID, 0));
        if (properties)
            values = properties->propertiesOf(arrayId, quint32(objectId));
    } catch (const Archive::archive_exception &) {
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        pushText(state, it.key());
        pushText(state, it.value());
        // Takes the key and value off the stack, leaving the table on top for the next pair.
        lua_rawset(state, -3);
    }
}
