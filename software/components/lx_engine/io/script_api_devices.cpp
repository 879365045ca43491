// Universes and parking, remote devices and button stations, and the
// system, time and project information.

#include "lx_engine/io/script_api_internal.h"

#include "lx_engine/io/lua_controller.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"

#include "os/local_time.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/astro_clock.h"
#include "tarnix_core/util/current_date_time.h"
#include "tarnix_core/util/log.h"

#include <array>
#include <ctime>

namespace {

using ScriptApiLua::AREA;

// These names tie three steps together: a register function creates the class under the name, a
// lookup pushes a value under it, and the self helpers check argument 1 against it. Change a name
// in one place only and the methods no longer find their own values.
constexpr const char *SAPI_UNIVERSE = "Universe";
constexpr const char *SAPI_TEM = "TEM";
constexpr const char *SAPI_WUD = "WUD";
constexpr const char *SAPI_DATE_TIME = "DateTime";
constexpr const char *SAPI_PROJECT = "Project";
constexpr const char *SAPI_CONTROLLER = "Controller";
constexpr const char *SAPI_REPLICATION = "Replication";

// Plain data, so its class is registered without a destroy function. Both a failed lookup and a
// missing device end in nil before a push, so id is never -1 here.
struct SapiUniverse
{
    int32_t id;
};

// Shared by the TEM and WUD classes. It holds only what the script asked for; whether such a
// device exists is looked up again by the queries that need its record.
struct SapiDevice
{
    uint8_t model;
    uint8_t number;
};

// The record the Project value refers to, kept alive with the value.
struct SapiProject
{
    Archive::ObjectPtr<ProjectProperties> record;
    // Stays null when the database could not give its identifier; the unique_id property then
    // answers a fixed text.
    QUuid uuid;
};

// The moon-phase table: cleared at start-up and never filled here.
const std::array<Tarnix::DateTime, 4> sapiMoonPhases{};

// Turns a lookup result into the script's answer, a Universe or nil. The number serves the log
// line only and is the script's own, before any offset.
int sapiUniverseResult(lua_State *state, int32_t id, int32_t number)
{
    if (id == -1) {
        engineLog(AREA, 2, "%sCould not match index to a universe [%d].", ScriptApi::PREFIX, int(number));
        lua_pushnil(state);
        return 1;
    }
    LuaBind::push(state, SAPI_UNIVERSE, SapiUniverse{id});
    return 1;
}

// Common path of the lookups that take a single number. The offset turns the script's numbering
// into the key's: with -1, script universe 1 becomes key number 0, and script number 0 wraps to
// 65535.
int sapiUniverseLookup(lua_State *state, uint16_t kind, int32_t offset)
{
    const int32_t number = ScriptApiLua::checkInteger(state, 1);
    UniverseKey key;
    key.kind = kind;
    key.number = uint16_t(uint32_t(number) + uint32_t(offset)); // unsigned: any script integer wraps, none overflows
    key.port = 0;
    return sapiUniverseResult(state, LuaController::instance().findUniverse(key), number);
}

SapiUniverse &sapiSelfUniverse(lua_State *state)
{
    return LuaBind::check<SapiUniverse>(state, 1, SAPI_UNIVERSE);
}

// Scripts count channels from 1 and the engine from 0, so 1 to 512 become 0 to 511. A bad channel
// or value is logged and leaves the engine untouched; the script gets no result either way.
int sapiPark(lua_State *state)
{
    const SapiUniverse &universe = sapiSelfUniverse(state);
    const int32_t channel = ScriptApiLua::checkInteger(state, 2);
    const int32_t value = ScriptApiLua::checkInteger(state, 3);
    if (channel < 1 || channel > 512)
        engineLog(AREA, 2, "%sOut of range channel number for park [%d].", ScriptApi::PREFIX, int(channel));
    else if (value < 0 || value > 255)
        engineLog(AREA, 2, "%sOut of range channel value for park [%d].", ScriptApi::PREFIX, int(value));
    else
        ScriptApi::engine().parkChannel(uint32_t(universe.id), channel - 1, value);
    return 0;
}

int sapiUnpark(lua_State *state)
{
    const SapiUniverse &universe = sapiSelfUniverse(state);
    const int32_t channel = ScriptApiLua::checkInteger(state, 2);
    if (channel < 1 || channel > 512)
        engineLog(AREA, 2, "%sOut of range channel number for unpark [%d].", ScriptApi::PREFIX, int(channel));
    else
        ScriptApi::engine().unparkChannel(uint32_t(universe.id), channel - 1);
    return 0;
}

int sapiChannelValue(lua_State *state)
{
    const SapiUniverse &universe = sapiSelfUniverse(state);
    const int32_t channel = ScriptApiLua::checkInteger(state, 2);
    if (channel < 1 || channel > 512) {
        // The script gets 0 here, the same answer the engine gives for an unknown universe, so
        // only the log tells the cases apart.
        engineLog(AREA, 2, "%sOut of range channel number for get_channel [%d].", ScriptApi::PREFIX, int(channel));
        lua_pushinteger(state, 0);
        return 1;
    }
    const int level = ScriptApi::engine().channelValue(uint32_t(universe.id), channel - 1);
    lua_pushinteger(state, level);
    return 1;
}

// Remote devices.

Archive::ObjectPtr<RemoteDevice> sapiRemoteDevice(int32_t id)
{
    // Catches the -1 by which the controller reports no match, before it is converted to an object
    // id.
    if (id < 0)
        return Archive::ObjectPtr<RemoteDevice>();
    try {
        return Archive::ObjectPtr<RemoteDevice>(Archive::getObject(RemoteDevice::ARRAY_ID, Archive::ObjectId(id), 0));
    } catch (const Archive::archive_exception &) {
        // A record that cannot be fetched becomes a null pointer, so callers need one test for
        // both a failed match and a missing record.
        return Archive::ObjectPtr<RemoteDevice>();
    }
}

SapiDevice &sapiSelfTem(lua_State *state)
{
    return LuaBind::check<SapiDevice>(state, 1, SAPI_TEM);
}

int sapiTemInputCount(lua_State *state)
{
    // The count comes from the model alone, so it is answered even when no such device is on this
    // controller.
    lua_pushinteger(state, deviceInputCount(sapiSelfTem(state).model));
    return 1;
}

int sapiTemOutputCount(lua_State *state)
{
    lua_pushinteger(state, deviceOutputCount(sapiSelfTem(state).model));
    return 1;
}

// The input port of the device, or null after its log line.
const RemoteIoPort *sapiTemInput(lua_State *state, bool type, Archive::ObjectPtr<RemoteDevice> &device)
{
    // Both arguments are read before the record is fetched, so an argument error leaves the
    // function while device is still null.
    const SapiDevice &tem = sapiSelfTem(state);
    // Kept at full Lua width so that the range test below sees the script's real number and not a
    // narrowed one.
    const lua_Integer index = luaL_checkinteger(state, 2);
    device = sapiRemoteDevice(LuaController::instance().findRemoteDevice(tem.model, tem.number));
    if (!device) {
        engineLog(AREA, 2, "%sTEM is not present on this controller [%d].", ScriptApi::PREFIX, int(tem.number));
        return nullptr;
    }
    // Model 101 has 8 inputs and 102 has 4. Any other model gets 0, so every index fails the test
    // below.
    const int count = tem.model == 101 ? 8 : (tem.model == 102 ? 4 : 0);
    // A record without this block is reported like an index out of range, since there are no ports
    // to read.
    const auto *block = device->block<RemoteDeviceBlocks::TemIo>();
    if (index < 1 || index > count || !block) {
        const QByteArray model = deviceModelName(tem.model, 0, false).toUtf8();
        engineLog(AREA, 2, type ? "%s(TEM:get_input_type) %s has fewer than [%d] inputs"
                                : "%s(TEM:get_input_threshold) %s has fewer than [%d] inputs",
                  ScriptApi::PREFIX, model.constData(), int(index));
        return nullptr;
    }
    // The pointer reaches into the record's block, so it is valid only while the caller holds
    // device. Script input 1 is ports[0].
    return &block->ports[size_t(index - 1)];
}

int sapiTemInputType(lua_State *state)
{
    // Declared here and not in the helper because it must outlive the port pointer read below.
    Archive::ObjectPtr<RemoteDevice> device;
    const RemoteIoPort *port = sapiTemInput(state, true, device);
    if (!port)
        return ScriptApiLua::answerNil(state);
    lua_pushinteger(state, port->type);
    return 1;
}

int sapiTemInputThreshold(lua_State *state)
{
    Archive::ObjectPtr<RemoteDevice> device;
    const RemoteIoPort *port = sapiTemInput(state, false, device);
    if (!port)
        return ScriptApiLua::answerNil(state);
    lua_createtable(state, 0, 2);
    // The stored thresholds are tenths: a param1 of 125 reaches the script as low = 12.5.
    lua_pushnumber(state, lua_Number(port->param1) / 10);
    lua_setfield(state, -2, "low");
    lua_pushnumber(state, lua_Number(port->param2) / 10);
    lua_setfield(state, -2, "high");
    return 1;
}

// Serves both get_input and get_output. The arguments are still checked, so a malformed call
// raises an error, while a well-formed one answers false for any index.
int sapiTemIndexed(lua_State *state)
{
    (void)sapiSelfTem(state);
    (void)luaL_checkinteger(state, 2);
    return ScriptApiLua::answerFalse(state);
}

int sapiTemSetOutput(lua_State *state)
{
    (void)sapiSelfTem(state);
    return 0;
}

// Writes the log line itself, so callers only choose their answer.
bool sapiWudButtonInRange(int32_t button)
{
    if (button >= 1 && button <= 8)
        return true;
    engineLog(AREA, 2, "%sOut of range button for WUD [%d].", ScriptApi::PREFIX, int(button));
    return false;
}

int sapiWudState(lua_State *state)
{
    (void)LuaBind::check<SapiDevice>(state, 1, SAPI_WUD);
    const int32_t button = ScriptApiLua::checkInteger(state, 2);
    // A valid button answers 3, which buttonStateToString turns into "release"; an invalid one
    // answers 0 after its log line.
    lua_pushinteger(state, sapiWudButtonInRange(button) ? 3 : 0);
    return 1;
}

int sapiWudLed(lua_State *state)
{
    (void)LuaBind::check<SapiDevice>(state, 1, SAPI_WUD);
    const int32_t button = ScriptApiLua::checkInteger(state, 2);
    const int32_t effect = ScriptApiLua::checkInteger(state, 3);
    // The button is tested first and cuts the test short, so a call with both arguments wrong logs
    // only the button.
    if (sapiWudButtonInRange(button) && (effect < 0 || effect > 9))
        engineLog(AREA, 2, "%sInvalid value for LED effect.", ScriptApi::PREFIX);
    return 0;
}

// DateTime.

Tarnix::DateTime &sapiSelfDate(lua_State *state)
{
    return LuaBind::check<Tarnix::DateTime>(state, 1, SAPI_DATE_TIME);
}

void sapiPushDate(lua_State *state, const Tarnix::DateTime &date)
{
    LuaBind::push(state, SAPI_DATE_TIME, date);
}

// A DateTime counts years from 2000 and months and days from 0, so stored 24, 0, 14 reads as year
// 2024, month 1, monthday 15. Weekday and the time fields are handed over as stored.
int sapiDateYear(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).year + 2000); return 1; }
int sapiDateMonth(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).month + 1); return 1; }
int sapiDateMonthday(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).day + 1); return 1; }
int sapiDateWeekday(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).weekday); return 1; }
int sapiDateHour(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).hour); return 1; }
int sapiDateMinute(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).minute); return 1; }
int sapiDateSecond(lua_State *state) { lua_pushinteger(state, sapiSelfDate(state).second); return 1; }

int sapiDateTimeString(lua_State *state)
{
    const Tarnix::DateTime &date = sapiSelfDate(state);
    // One unset part makes the whole text empty, so the marker value never shows up as digits.
    if (date.hour == Tarnix::DateTime::Unset || date.minute == Tarnix::DateTime::Unset ||
        date.second == Tarnix::DateTime::Unset)
        return ScriptApiLua::answerEmptyText(state);
    char text[16];
    // Each part is padded to two digits: 9, 5, 0 gives "09:05:00", eight characters and the
    // terminator.
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", date.hour, date.minute, date.second);
    lua_pushstring(state, text);
    return 1;
}

// Converts to the C library's conventions: days count from 1, months from 0 and years from 1900.
// Stored day 14 becomes 15, the month stays as it is, and year 24 becomes 124.
std::tm sapiTm(const Tarnix::DateTime &date)
{
    std::tm time{};
    time.tm_sec = date.second;
    time.tm_min = date.minute;
    time.tm_hour = date.hour;
    time.tm_mday = date.day + 1;
    time.tm_mon = date.month;
    time.tm_year = date.year + 100;
    time.tm_wday = date.weekday;
    // A negative value asks the C library to work out for itself whether daylight saving applies;
    // 0 would claim standard time and shift summer results.
    time.tm_isdst = -1;
    return time;
}

int sapiDateDateString(lua_State *state)
{
    const Tarnix::DateTime &date = sapiSelfDate(state);
    // Only the date parts matter here. Unset time parts are copied into the tm below, but the
    // format does not print them.
    if (date.day == Tarnix::DateTime::Unset || date.month == Tarnix::DateTime::Unset ||
        date.year == Tarnix::DateTime::Unset)
        return ScriptApiLua::answerEmptyText(state);
    const std::tm time = sapiTm(date);
    char text[64];
    // Gives text such as "15 Jan 2024". The returned length is passed on, so the push does not
    // have to look for a terminator.
    const size_t length = Os::formatTimeC(text, sizeof text, "%d %b %Y", &time);
    lua_pushlstring(state, text, length);
    return 1;
}

int sapiDateTimestamp(lua_State *state)
{
    // The date is read as local time. A modifiable copy is needed because the conversion writes
    // its normalised fields back into it.
    std::tm time = sapiTm(sapiSelfDate(state));
    // The seconds are narrowed to 32 bits before being widened to a Lua integer.
    lua_pushinteger(state, lua_Integer(int32_t(Os::makeLocalTime(&time))));
    return 1;
}

// The time namespace.

Tarnix::DateTime sapiToday()
{
    Tarnix::DateTime now;
    // Fills the date from the simulated clock when one is in force. The return value, which tells
    // the two apart, is not needed here but decides the branch in sapiIsDst.
    LuaController::localNow(now);
    return now;
}

int sapiCurrentTime(lua_State *state) { sapiPushDate(state, LuaController::currentTime()); return 1; }
// The sun times are worked out afresh on each call for the current local date, so they follow a
// simulated date as well.
int sapiSunrise(lua_State *state) { sapiPushDate(state, AstroClock::sunrise(sapiToday())); return 1; }
int sapiSunset(lua_State *state) { sapiPushDate(state, AstroClock::sunset(sapiToday())); return 1; }
int sapiCivilDawn(lua_State *state) { sapiPushDate(state, AstroClock::civilDawn(sapiToday())); return 1; }
int sapiCivilDusk(lua_State *state) { sapiPushDate(state, AstroClock::civilDusk(sapiToday())); return 1; }
int sapiNauticalDawn(lua_State *state) { sapiPushDate(state, AstroClock::nauticalDawn(sapiToday())); return 1; }
int sapiNauticalDusk(lua_State *state) { sapiPushDate(state, AstroClock::nauticalDusk(sapiToday())); return 1; }
// The phases are indexed in the order new moon, first quarter, full moon, third quarter.
int sapiNewMoon(lua_State *state) { sapiPushDate(state, sapiMoonPhases[0]); return 1; }
int sapiFirstQuarter(lua_State *state) { sapiPushDate(state, sapiMoonPhases[1]); return 1; }
int sapiFullMoon(lua_State *state) { sapiPushDate(state, sapiMoonPhases[2]); return 1; }
int sapiThirdQuarter(lua_State *state) { sapiPushDate(state, sapiMoonPhases[3]); return 1; }

int sapiIsDst(lua_State *state)
{
    std::tm time{};
    Tarnix::DateTime simulated;
    bool known = false;
    if (LuaController::localNow(simulated)) {
        // The season of the simulated wall clock, as the C library places it.
        time = sapiTm(simulated);
        // The conversion sets tm_isdst as a side effect, which is what is wanted here; -1 means
        // that it failed.
        known = Os::makeLocalTime(&time) != -1;
    } else {
        known = Os::localTime(int64_t(std::time(nullptr)), &time);
    }
    // tm_isdst is positive when daylight saving is in force, 0 when it is not and negative when
    // unknown. The last case and a failed conversion both answer false.
    lua_pushboolean(state, known && time.tm_isdst > 0);
    return 1;
}

Archive::ObjectPtr<ProjectProperties> sapiProjectRecord()
{
    try {
        // Without an open database there is no record to ask for. This case and an archive error
        // both end as a null pointer, so callers test only that.
        if (Archive::currentDatabaseId() == Archive::NoId)
            return Archive::ObjectPtr<ProjectProperties>();
        return Archive::ObjectPtr<ProjectProperties>(Archive::getObject(0, ProjectProperties::OBJECT_ID, 0));
    } catch (const Archive::archive_exception &) {
        return Archive::ObjectPtr<ProjectProperties>();
    }
}

int sapiGmtOffset(lua_State *state)
{
    const Archive::ObjectPtr<ProjectProperties> record = sapiProjectRecord();
    // In minutes, from the location stored in the project and not from the system's time zone,
    // which is_dst relies on. It is 0 when there is no project record.
    lua_pushinteger(state, record ? record->location.utcOffsetMinutes : 0);
    return 1;
}

// Project.

SapiProject &sapiSelfProject(lua_State *state)
{
    return LuaBind::check<SapiProject>(state, 1, SAPI_PROJECT);
}

// The member pointer selects the field, so the three text properties share one path. A null record
// gives an empty text.
int sapiProjectText(lua_State *state, QString ProjectProperties::*field)
{
    const SapiProject &project = sapiSelfProject(state);
    ScriptApiLua::pushText(state, project.record ? (*project.record).*field : QString());
    return 1;
}

int sapiProjectFileName(lua_State *state) { return sapiProjectText(state, &ProjectProperties::fileName); }
int sapiProjectName(lua_State *state) { return sapiProjectText(state, &ProjectProperties::projectName); }
int sapiProjectAuthor(lua_State *state) { return sapiProjectText(state, &ProjectProperties::author); }

int sapiProjectUniqueId(lua_State *state)
{
    const SapiProject &project = sapiSelfProject(state);
    if (project.uuid.isNull())
        lua_pushliteral(state, "No Project Loaded");
    else
        ScriptApiLua::pushText(state, project.uuid.toString());
    return 1;
}

// Degrees, minutes and seconds become decimal degrees: 51, 30, 36 gives 51 + 0.5 + 0.01 = 51.51.
// The divisors are floating point so that no fraction is lost to integer division.
double sapiCoordinate(const GeoCoord &coordinate)
{
    const double value = coordinate.degrees + coordinate.minutes / 60.0 + coordinate.seconds / 3600.0;
    // A hemisphere other than 0 turns the sign, so 51.51 becomes -51.51. An unset hemisphere
    // counts as 0 and leaves the value positive.
    return coordinate.hemisphere != 0 && coordinate.hemisphere != GeoCoord::UNSET ? -value : value;
}

} // namespace

void ScriptApiLua::registerUniverse(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Class(space, SAPI_UNIVERSE, nullptr)
        .addMethod("park", sapiPark)
        .addMethod("unpark", sapiUnpark)
        .addMethod("get_channel_value", sapiChannelValue);
}

// The class grows with the interface version: version 1 has get_input only, 2 adds set_output, 3
// adds get_output, and 7 adds the counts, input types and thresholds.
void ScriptApiLua::registerTem(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class tem(space, SAPI_TEM, nullptr);
    if (version >= 7)
        tem.addMethod("get_input_count", sapiTemInputCount)
            .addMethod("get_output_count", sapiTemOutputCount)
            .addMethod("get_input_type", sapiTemInputType)
            .addMethod("get_input_threshold", sapiTemInputThreshold);
    if (version >= 3)
        tem.addMethod("get_output", sapiTemIndexed);
    if (version >= 2)
        tem.addMethod("set_output", sapiTemSetOutput);
    tem.addMethod("get_input", sapiTemIndexed);
}

void ScriptApiLua::registerWud(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Class(space, SAPI_WUD, nullptr)
        .addMethod("get_state", sapiWudState)
        .addMethod("set_led", sapiWudLed);
}

void ScriptApiLua::registerController(LuaBind::Namespace &space, uint16_t version)
{
    // No function of this program gives a Controller; the class is named only.
    LuaBind::Class controller(space, SAPI_CONTROLLER, nullptr);
    if (version >= 5)
        controller.addProperty("vlan_tag", answerUnknown).addProperty("is_network_primary", answerFalse);
    controller.addProperty("number", answerZero).addProperty("name", answerEmptyText);
}

void ScriptApiLua::registerProject(LuaBind::Namespace &space, uint16_t)
{
    // Unlike the other classes here, this one needs a destroy function: its value holds a
    // reference to the project record, which must be released when Lua collects the value.
    LuaBind::Class(space, SAPI_PROJECT, LuaBind::destroy<SapiProject>)
        .addProperty("filename", sapiProjectFileName)
        .addProperty("name", sapiProjectName)
        .addProperty("author", sapiProjectAuthor)
        .addProperty("unique_id", sapiProjectUniqueId);
}

void ScriptApiLua::registerReplication(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Class(space, SAPI_REPLICATION, nullptr)
        .addProperty("name", answerEmptyText)
        .addProperty("unique_id", answerEmptyText);
}

void ScriptApiLua::registerDateTime(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Class(space, SAPI_DATE_TIME, nullptr)
        .addProperty("year", sapiDateYear)
        .addProperty("month", sapiDateMonth)
        .addProperty("monthday", sapiDateMonthday)
        .addProperty("weekday", sapiDateWeekday)
        .addProperty("hour", sapiDateHour)
        .addProperty("minute", sapiDateMinute)
        .addProperty("second", sapiDateSecond)
        .addProperty("time_string", sapiDateTimeString)
        .addProperty("date_string", sapiDateDateString)
        .addProperty("utc_timestamp", sapiDateTimestamp);
}

// Gives last_boot_time a real DateTime, so a script that reads its fields does not fail on nil.
int ScriptApiLua::answerUnsetDateTime(lua_State *state)
{
    sapiPushDate(state, Tarnix::DateTime());
    return 1;
}

void ScriptApiLua::registerSystem(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Namespace system(space, "system");
    if (version >= 5)
        system.addProperty("dns_servers", answerEmptyTable);
    if (version >= 3)
        system.addProperty("broadcast_address", broadcastText);
    system.addProperty("hardware_type", answerUnknown)
        .addProperty("channel_capacity", answerZero)
        .addProperty("serial_number", answerEmptyText)
        .addProperty("memory_total", answerUnknown)
        .addProperty("memory_used", answerUnknown);
    // The same answer under two names: scripts before version 5 find memory_free, later ones
    // memory_available, and neither sees both.
    if (version >= 5)
        system.addProperty("memory_available", answerUnknown);
    else
        system.addProperty("memory_free", answerUnknown);
    system.addProperty("storage_size", answerUnknown)
        .addProperty("bootloader_version", answerUnknown)
        .addProperty("reset_reason", answerUnknown)
        .addProperty("firmware_version", softwareVersion)
        .addProperty("last_boot_time", answerUnsetDateTime)
        .addProperty("ip_address", ipAddressText)
        .addProperty("subnet_mask", subnetMaskText)
        .addProperty("default_gateway", gatewayText);
}

void ScriptApiLua::registerTime(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Namespace(space, "time")
        .addFunction("get_current_time", sapiCurrentTime)
        .addFunction("get_sunrise", sapiSunrise)
        .addFunction("get_sunset", sapiSunset)
        .addFunction("get_civil_dawn", sapiCivilDawn)
        .addFunction("get_civil_dusk", sapiCivilDusk)
        .addFunction("get_nautical_dawn", sapiNauticalDawn)
        .addFunction("get_nautical_dusk", sapiNauticalDusk)
        .addFunction("get_new_moon", sapiNewMoon)
        .addFunction("get_first_quarter", sapiFirstQuarter)
        .addFunction("get_full_moon", sapiFullMoon)
        .addFunction("get_third_quarter", sapiThirdQuarter)
        .addProperty("is_dst", sapiIsDst)
        .addProperty("gmt_offset", sapiGmtOffset);
}

// These four differ only in the key's kind and the numbering. DMX, Pathport and sACN numbers start
// at 1 for scripts, so 1 becomes key number 0; an Art-Net number goes into the key as given.
int ScriptApiLua::getDmxUniverse(lua_State *state) { return sapiUniverseLookup(state, 1, -1); }
int ScriptApiLua::getArtnetUniverse(lua_State *state) { return sapiUniverseLookup(state, 4, 0); }
int ScriptApiLua::getPathportUniverse(lua_State *state) { return sapiUniverseLookup(state, 2, -1); }
int ScriptApiLua::getSacnUniverse(lua_State *state) { return sapiUniverseLookup(state, 16, -1); }

int ScriptApiLua::getKinetUniverse(lua_State *state)
{
    const int32_t supply = checkInteger(state, 1);
    const int32_t port = checkInteger(state, 2);
    LuaController &controller = LuaController::instance();
    UniverseKey key;
    key.kind = 8;
    // The key takes what the controller finds for the supply number, not the number itself. Only
    // the universe lookup below is tested, so one log line names both arguments.
    key.number = uint16_t(controller.findPowerSupply(supply));
    // Subtracted as unsigned, so that the smallest script integer wraps instead of overflowing;
    // script port 1 is key port 0.
    key.port = uint16_t(uint32_t(port) - 1u);
    const int32_t id = controller.findUniverse(key);
    if (id == -1) {
        engineLog(AREA, 2, "%sCould not match arguments to a KiNET universe [%d/%d].", ScriptApi::PREFIX, int(supply),
                  int(port));
        return answerNil(state);
    }
    LuaBind::push(state, SAPI_UNIVERSE, SapiUniverse{id});
    return 1;
}

// All three arguments are read before any test. The type must be accepted first, since both the
// device lookup and the port limit depend on it.
int ScriptApiLua::getWvkUniverse(lua_State *state)
{
    const uint8_t type = uint8_t(checkInteger(state, 1));
    const int32_t number = checkInteger(state, 2);
    const int32_t port = checkInteger(state, 3);
    if (type != 109 && type != 110) {
        engineLog(AREA, 2, "%sInvalid WVK type [%d].", ScriptApi::PREFIX, int(type));
        return answerNil(state);
    }
    LuaController &controller = LuaController::instance();
    const int32_t deviceId = controller.findRemoteDevice(type, uint8_t(number));
    if (deviceId == -1) {
        engineLog(AREA, 2, "%sInvalid WVK number [%d].", ScriptApi::PREFIX, int(number));
        return answerNil(state);
    }
    if (port < 1 || port > deviceDmxPortCount(type)) {
        engineLog(AREA, 2, "%sInvalid WVK port [%d].", ScriptApi::PREFIX, int(port));
        return answerNil(state);
    }
    // A device record that is gone counts as no match.
    const Archive::ObjectPtr<RemoteDevice> device = sapiRemoteDevice(deviceId);
    // Starts as no match, so a missing device record and a failed universe lookup share the log
    // line below.
    int32_t id = -1;
    if (device) {
        UniverseKey key;
        // The device's output protocol chooses the kind of key: 256 for protocol 1, 128 for any
        // other.
        key.kind = device->outputProtocol() == 1 ? 256 : 128;
        // The key holds the device's id from the lookup above, not the number the script passed.
        key.number = uint16_t(deviceId);
        key.port = uint16_t(uint32_t(port) - 1u);
        id = controller.findUniverse(key);
    }
    if (id == -1) {
        engineLog(AREA, 2, "%sCould not match arguments to an WVK universe [%d/%d].", ScriptApi::PREFIX, int(number),
                  int(port));
        return answerNil(state);
    }
    LuaBind::push(state, SAPI_UNIVERSE, SapiUniverse{id});
    return 1;
}

// Gives a TEM for any type and number without looking for the device. A missing one shows only
// when a query such as get_input_type needs its record.
int ScriptApiLua::getTem(lua_State *state)
{
    const int32_t type = checkInteger(state, 1);
    const int32_t number = checkInteger(state, 2);
    LuaBind::push(state, SAPI_TEM, SapiDevice{uint8_t(type), uint8_t(number)});
    return 1;
}

int ScriptApiLua::getWud(lua_State *state)
{
    const int32_t number = checkInteger(state, 1);
    // A WUD has the fixed model 104, so the script passes only the number.
    LuaBind::push(state, SAPI_WUD, SapiDevice{104, uint8_t(number)});
    return 1;
}

// Answers a table of lists, keyed by device type. Devices 101/1, 101/2 and 104/1 give {[101] = {1,
// 2}, [104] = {1}}, each list in the order the archive returns its records.
int ScriptApiLua::getRemoteDevices(lua_State *state)
{
    lua_newtable(state);
    const int result = lua_gettop(state);
    // The devices are gathered first, so no Lua call, which could raise an error, runs while the
    // archive is being walked. An archive error ends the walk and keeps the devices read so far.
    std::vector<std::pair<uint8_t, uint8_t>> devices;
    try {
        for (auto it = Archive::objects<RemoteDevice>(0); it.next();)
            devices.emplace_back((*it)->key().type, (*it)->key().variant);
    } catch (const Archive::archive_exception &) {
    }
    for (const auto &device : devices) {
        // The first device of a type finds nil here. It is popped and a new list takes its place;
        // the list is pushed twice because storing it consumes one copy and the other must stay on
        // top for the append.
        if (lua_rawgeti(state, result, device.first) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -1);
            lua_rawseti(state, result, device.first);
        }
        lua_pushinteger(state, device.second);
        // With the number on top the list is at -2, so its length is read before the store pops
        // the number. A list of two entries gets its third at index 3.
        lua_rawseti(state, -2, lua_Integer(lua_rawlen(state, -2)) + 1);
        // Drops the list, so each round starts and ends with the result table on top, ready to be
        // returned.
        lua_pop(state, 1);
    }
    return 1;
}

int ScriptApiLua::digitalInputToString(lua_State *state)
{
    static const char *const texts[] = {"low", "high"};
    const int32_t level = checkInteger(state, 1);
    // The level is tested before it is used as an index; anything but 0 or 1 gives an empty text,
    // not nil or an error.
    lua_pushstring(state, level >= 0 && level < 2 ? texts[level] : "");
    return 1;
}

int ScriptApiLua::buttonStateToString(lua_State *state)
{
    static const char *const texts[] = {"press", "held", "repeat", "release"};
    const int32_t level = checkInteger(state, 1);
    lua_pushstring(state, level >= 0 && level < 4 ? texts[level] : "");
    return 1;
}

int ScriptApiLua::getLocation(lua_State *state)
{
    const Archive::ObjectPtr<ProjectProperties> record = sapiProjectRecord();
    lua_createtable(state, 0, 2);
    // Both fields are always set, so a script can read them without a test; without a project
    // record they are 0.
    lua_pushnumber(state, lua_Number(record ? sapiCoordinate(record->location.latitude) : 0.0));
    lua_setfield(state, -2, "lat");
    lua_pushnumber(state, lua_Number(record ? sapiCoordinate(record->location.longitude) : 0.0));
    lua_setfield(state, -2, "long");
    return 1;
}

int ScriptApiLua::getCurrentProject(lua_State *state)
{
    const uint32_t database = Archive::currentDatabaseId();
    const Archive::ObjectPtr<ProjectProperties> record = sapiProjectRecord();
    // The record is tested as well as the database, because sapiProjectRecord turns an archive
    // error into a null pointer.
    if (database == Archive::NoId || !record)
        return answerNil(state);
    QUuid uuid;
    try {
        // A failure here does not cost the script its project: the identifier stays null and the
        // other properties still work.
        uuid = Archive::databaseUuid(database);
    } catch (const Archive::archive_exception &) {
    }
    LuaBind::push(state, SAPI_PROJECT, SapiProject{record, uuid});
    return 1;
}
