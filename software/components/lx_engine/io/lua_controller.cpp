/*
 * Turns the project's trigger scripts into bytecode and runs them one at a time in a shared Lua
 * state, under a time limit and a memory limit. compileScripts opens or reuses the state, lets
 * prepareState install the interface and fills _scripts; runScript loads from there, calls the
 * script between beginBoundedCall and endBoundedCall, and collects garbage afterwards if much
 * memory is in use. checkBudget ends a run that is over its time, and allocate refuses memory past
 * the limit. _mutex is held for the whole of a compile, run or reset, while the lookup tables and
 * the script clock have locks of their own.
 */
#include "lx_engine/io/lua_controller.h"

#include "lx_engine/appengine/project_script_level.h"

#include "lx_engine/io/lua_bounds.h"
#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_value.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/current_date_time.h"
#include "tarnix_core/util/date_time.h"
#include "tarnix_core/util/log.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

constexpr uint32_t LUA_CONTROLLER_SCRIPT_AREA = 5;
constexpr uint32_t LUA_CONTROLLER_COMPILE_AREA = 6;
// Lua instructions between two looks at the clock while a run is within its time; checkBudget
// lowers the count to 1 once it is over.
constexpr int LUA_CONTROLLER_HOOK_COUNT = 10000;

// The time of the current run or handler call, converted to a date when a
// script first reads it: module code starts a call for every message, and
// most calls never read the time, so starting one takes no lock.
std::atomic<int64_t> luaControllerClockSeconds{0};
std::atomic<bool> luaControllerClockStale{false};
std::mutex luaControllerClockMutex;
Tarnix::DateTime luaControllerClock;

// Steady rather than wall time, so setting the computer's clock neither shortens nor lengthens a
// run.
int64_t luaControllerMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int luaControllerWriter(lua_State *, const void *data, size_t size, void *user)
{
    static_cast<QByteArray *>(user)->append(static_cast<const char *>(data), int(size));
    return 0;
}

int luaControllerPanic(lua_State *state)
{
    const char *text = lua_tostring(state, -1);
    engineLog(LUA_CONTROLLER_SCRIPT_AREA, 1, "SCRIPT: unprotected error [%s]", text ? text : "?");
    std::abort();
}

// The libraries and the interface, as one protected call on the state.
int luaControllerSetUp(lua_State *state)
{
    const auto version = uint16_t(lua_tointeger(state, 1));
    lua_settop(state, 0);
    // Comes first because refuseFinalisers wraps the global setmetatable that the base library
    // defines.
    ScriptApi::openLibraries(state);
    ScriptApi::registerApi(state, version, nullptr);
    // No finaliser of a script's own may run: the run bound cannot reach it.
    ScriptApi::refuseFinalisers(state, "trigger scripts");
    ScriptApi::lockClassMetatables(state, nullptr);
    return 0;
}

int luaControllerFullCollection(lua_State *state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

// A full collection under protection: a finaliser's error is handed back
// instead of reaching the panic handler.
bool luaControllerCollect(lua_State *state, std::string *message)
{
    // The one slot is for the function; on failure the error object takes its place. Without room
    // the result is false and message stays untouched.
    if (!lua_checkstack(state, 1))
        return false;
    lua_pushcfunction(state, &luaControllerFullCollection);
    if (lua_pcall(state, 0, 0, 0) == LUA_OK)
        return true;
    if (message) {
        const char *text = lua_tostring(state, -1);
        *message = text ? text : "";
    }
    lua_pop(state, 1);
    return false;
}

// The display name in the local 8-bit encoding, with every % doubled.
std::string luaControllerScriptName(uint32_t scriptId)
{
    QByteArray out;
    for (char c : DisplayNames::triggerScriptName(qint32(scriptId)).toLocal8Bit()) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out.toStdString();
}

} // namespace

namespace {

std::atomic<size_t> luaControllerPendingPushBytes{0};

size_t luaControllerPushBytes(const QString &key, const QString &value)
{
    // QString holds two-byte units: a key of 2 and a value of 3 characters count as 10 bytes.
    return size_t(key.size() + value.size()) * sizeof(QChar);
}

} // namespace

LuaController::LuaPushRequestEvent::LuaPushRequestEvent(const QString &keyText, const QString &valueText)
    : QEvent(eventType()), key(keyText), value(valueText)
{
    luaControllerPendingPushBytes += luaControllerPushBytes(key, value);
}

LuaController::LuaPushRequestEvent::~LuaPushRequestEvent()
{
    // Subtracts the size of the texts as they are now, so changing key or value after construction
    // would leave the count wrong for good.
    luaControllerPendingPushBytes -= luaControllerPushBytes(key, value);
}

size_t LuaController::LuaPushRequestEvent::pendingBytes()
{
    return luaControllerPendingPushBytes.load();
}

bool LuaController::LuaPushRequestEvent::roomFor(const QString &key, const QString &value)
{
    // Clamped so that the subtraction below cannot wrap around. With 8388600 of the 8388608 bytes
    // pending, 8 are left, room for four characters; at or past the limit only an empty push fits.
    const size_t pending = std::min(pendingBytes(), SCRIPT_PUSH_PENDING_LIMIT_BYTES);
    return luaControllerPushBytes(key, value) <= SCRIPT_PUSH_PENDING_LIMIT_BYTES - pending;
}

QEvent::Type LuaController::LuaPushRequestEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

LuaController &LuaController::instance()
{
    static LuaController controller;
    return controller;
}

LuaController::LuaController()
{
    m_meter = std::make_unique<LuaBounds::Meter>();
    m_meter->user = this;
    m_meter->check = &LuaController::checkBudget;
    m_meter->spent = &LuaController::budgetSpent;
}

LuaController::~LuaController()
{
    // Runs in the destructor's body, while the allocator and the meter that the state points to
    // still exist.
    closeState();
}

bool LuaController::UniverseKeyOrder::operator()(const UniverseKey &a, const UniverseKey &b) const
{
    return std::make_tuple(a.kind, a.number, a.port) < std::make_tuple(b.kind, b.number, b.port);
}

// Lua's allocation callback, which frees, shrinks and grows blocks and keeps inUse in step. The
// limit is 16777216 bytes: with 16777000 in use, growing a block from 100 to 400 would make
// 16777300 and is refused. Lua answers a null with a full collection and one more try before it
// raises a memory error.
void *LuaController::allocate(void *user, void *block, size_t oldSize, size_t newSize)
{
    auto *allocator = static_cast<Allocator *>(user);
    // For a new block Lua passes a type tag in oldSize, not a size, so it must not be subtracted.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        allocator->inUse -= held;
        return nullptr;
    }
    // Lua relies on shrinking never failing; only growth is refused.
    if (allocator->limited && newSize > held &&
        allocator->inUse - held + newSize > size_t(SCRIPT_RUN_ALLOCATION_LIMIT_KB) * 1024)
        return nullptr;
    // A failed realloc leaves the old block alive, so inUse changes only on success.
    void *grown = std::realloc(block, newSize);
    if (grown)
        allocator->inUse = allocator->inUse - held + newSize;
    return grown;
}

void LuaController::countHook(lua_State *state, lua_Debug *)
{
    checkBudget(state);
}

void LuaController::checkBudget(lua_State *state)
{
    LuaController &self = *static_cast<LuaController *>(LuaBounds::meterOf(state)->user);
    // The allocator's flag doubles as the mark of a bounded call: outside one, such as in the
    // collection after a run, nothing is raised.
    if (!self.m_allocator.limited)
        return;
    // A run of exactly the budget still passes: with 1000000 microseconds, a check at 1000001
    // raises. Once the budget is spent, the clock no longer matters.
    if (!self.m_budgetSpent && luaControllerMicroseconds() - self.m_runStart <= self.m_runBudget)
        return;
    // From now on every instruction raises: no pcall can catch the budget
    // error and carry on.
    self.m_budgetSpent = true;
    lua_sethook(state, &LuaController::countHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "script exceeded its run time of %d ms", int(self.m_runBudget / 1000));
}

// Stays true after the run has ended, until the next beginBoundedCall clears it.
bool LuaController::budgetSpent(lua_State *state)
{
    return static_cast<LuaController *>(LuaBounds::meterOf(state)->user)->m_budgetSpent;
}

int LuaController::memoryKB() const
{
    return lua_gc(_pLuaState, LUA_GCCOUNT, 0);
}

bool LuaController::openState()
{
    // The count restarts at zero, so the previous state must be closed before this: its blocks are
    // freed against the same allocator.
    m_allocator = Allocator();
    _pLuaState = lua_newstate(&LuaController::allocate, &m_allocator);
    if (!_pLuaState)
        return false;
    lua_atpanic(_pLuaState, luaControllerPanic);
    LuaBounds::attach(_pLuaState, m_meter.get());
    return true;
}

void LuaController::closeState()
{
    if (!_pLuaState)
        return;
    // Finalisers run first under protection: one that fails is logged.
    std::string message;
    if (!luaControllerCollect(_pLuaState, &message))
        engineLog(LUA_CONTROLLER_COMPILE_AREA, 2, "SCRIPT: Error while closing the script state [%s]", message.c_str());
    lua_close(_pLuaState);
    _pLuaState = nullptr;
}

// The start comes from the caller so that work done before the call, such as loading the bytecode
// in runScript, counts against the time.
void LuaController::beginBoundedCall(int64_t start)
{
    m_runStart = start;
    m_budgetSpent = false;
    m_allocator.limited = true;
    lua_sethook(_pLuaState, &LuaController::countHook, LUA_MASKCOUNT, LUA_CONTROLLER_HOOK_COUNT);
}

// Repeating it changes nothing: runScript calls it right after the script and again through
// RunEnd. m_budgetSpent is left as it is.
void LuaController::endBoundedCall()
{
    m_allocator.limited = false;
    lua_sethook(_pLuaState, nullptr, 0, 0);
}

bool LuaController::prepareState(std::string &message)
{
    lua_State *state = _pLuaState;
    lua_settop(state, 0);
    // What scripts left in a live state must not reach into the set-up: no
    // finaliser runs during it and the globals are written raw, and anything
    // else it meets runs under the same bounds as a script.
    const bool collecting = lua_gc(state, LUA_GCISRUNNING, 0) != 0;
    lua_gc(state, LUA_GCSTOP, 0);
    lua_pushglobaltable(state);
    const bool hadMetatable = lua_getmetatable(state, 1) != 0;
    if (hadMetatable) {
        lua_pushnil(state);
        lua_setmetatable(state, 1);
    }
    lua_pushcfunction(state, &LuaGuard::call<&luaControllerSetUp>);
    lua_pushinteger(state, lua_Integer(projectScriptLevel()));
    beginBoundedCall(luaControllerMicroseconds());
    const int status = lua_pcall(state, 1, 0, 0);
    endBoundedCall();
    if (status != LUA_OK) {
        const char *text = lua_tostring(state, -1);
        message = text ? text : (status == LUA_ERRMEM ? "not enough memory" : "");
    }
    if (hadMetatable) {
        // The metatable goes back after a failed set-up as well. The error object then lies on top
        // of the stack, so the metatable is fetched by its index, 2, just above the globals.
        lua_pushvalue(state, 2);
        lua_setmetatable(state, 1);
    }
    lua_settop(state, 0);
    if (collecting)
        lua_gc(state, LUA_GCRESTART, 0);
    return status == LUA_OK;
}

// No script is run here: each is loaded, dumped to bytecode and popped. Entries of _scripts are
// replaced or erased one by one, and only reset empties the table.
void LuaController::compileScripts()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_pLuaState && !openState())
        return;
    std::string message;
    if (!prepareState(message)) {
        // A state that cannot take the interface again is replaced by a new one.
        engineLog(LUA_CONTROLLER_COMPILE_AREA, 2, "SCRIPT: The script state was replaced [%s]", message.c_str());
        closeState();
        if (!openState() || !prepareState(message)) {
            closeState();
            return;
        }
    }
    lua_State *state = _pLuaState;

    std::vector<Archive::ObjectPtr<TriggerScript>> scripts;
    try {
        for (auto it = Archive::objects<TriggerScript>(0); it.next();)
            scripts.push_back(Archive::ObjectPtr<TriggerScript>(*it));
    } catch (const Archive::archive_exception &) {
        return;
    }
    for (const auto &script : scripts) {
        const uint32_t id = script->objectId();
        const QByteArray source = script->source.toUtf8();
        // Project files are outside input: their scripts load as text only.
        const int status = luaL_loadbufferx(state, source.constData(), size_t(source.size()), "script", "t");
        if (status != LUA_OK) {
            const char *text = lua_tostring(state, -1);
            QByteArray message = status == LUA_ERRSYNTAX ? "Syntax Error: " : "Memory Allocation Error: ";
            message += text ? text : "";
            // Drops the bytecode of an earlier compile, so a script that no longer compiles does
            // not go on running in its old form.
            _scripts.erase(id);
            engineLog(LUA_CONTROLLER_COMPILE_AREA, 2, "SCRIPT: Failed to compile script %d [%s]",
                      int(script->id.number()), message.constData());
            // Nothing reserves stack room for one result per script.
            lua_pop(state, 1);
            continue;
        }
        QByteArray bytecode;
        // With 0 for strip the debug information is kept, so run-time errors can name their line.
        // lua_dump leaves the function on the stack, hence the pop.
        lua_dump(state, luaControllerWriter, &bytecode, 0);
        lua_pop(state, 1);
        _scripts[id] = bytecode;
    }
}

bool LuaController::runScript(uint32_t scriptId, TriggerEvent *event, int32_t triggerNumber, const char *label)
{
    // Held until the run is over. The mutex is not recursive, so interface code called by the
    // script must not call hasScript, reset or another method that takes it.
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _scripts.find(scriptId);
    if (found == _scripts.end() || !_pLuaState) {
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Script does not exist", label);
        return false;
    }
    lua_State *state = _pLuaState;
    // What earlier scripts left in globals counts here; exactly 8192 KB still runs, 8193 is
    // blocked.
    const int before = memoryKB();
    if (before > SCRIPT_MEMORY_LIMIT_KB) {
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2,
                  "%s: Already exceeded script memory limits [%dKB] - script execution blocked", label, before);
        return false;
    }
    const int64_t start = luaControllerMicroseconds();
    updateCurrentTime();
    _pCurrentEvent = event;
    _currentTriggerNumber = triggerNumber;
    ScriptApi::setThreadEvent(event, triggerNumber);

    struct RunEnd
    {
        LuaController &controller;
        ~RunEnd()
        {
            controller._currentTriggerNumber = -1;
            // The manager deletes the event after processing it.
            controller._pCurrentEvent = nullptr;
            ScriptApi::setThreadEvent(nullptr, -1);
            controller.endBoundedCall();
        }
    } runEnd{*this};

    lua_settop(state, 0);
    const QByteArray &bytecode = found->second;
    // Loading makes a new function each time: a script's top-level locals start afresh, while
    // globals stay in the shared state from run to run.
    if (luaL_loadbufferx(state, bytecode.constData(), size_t(bytecode.size()), "script", "b") != LUA_OK) {
        const char *text = lua_tostring(state, -1);
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Failed to load script [%s]", label, text ? text : "");
        return false;
    }
    beginBoundedCall(start);
    // One result is asked for, so a script that returns nothing leaves nil and counts as false. By
    // Lua's rule only nil and false are false: a script returning 0 gives true.
    int status = lua_pcall(state, 0, 1, 0);
    endBoundedCall();
    const bool result = status == LUA_OK && lua_toboolean(state, -1);
    std::string message;
    if (status != LUA_OK) {
        const char *text = lua_tostring(state, -1);
        // error() with nil or a table carries no text; say what it carried,
        // as Lua's own interpreter does, without running its __tostring
        // outside the run's bounds.
        message = text ? text
                       : status == LUA_ERRMEM ? std::string("not enough memory")
                                              : std::string("(error object is a ") + luaL_typename(state, -1) + " value)";
    }
    // A finaliser that fails in the collection fails the run it follows.
    if (memoryKB() > SCRIPT_GC_THRESHOLD_KB && !luaControllerCollect(state, status == LUA_OK ? &message : nullptr))
        status = LUA_ERRGCMM;
    // A failed collection brings even a script that returned true here, and the caller gets false.
    if (status != LUA_OK) {
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Failed to run script %s", label, message.c_str());
        return false;
    }
    const long long elapsed = luaControllerMicroseconds() - start;
    engineLog(LUA_CONTROLLER_SCRIPT_AREA, 3, "%s: %s executed successfully in %lld microseconds (mem in use = %dKB)",
              label, luaControllerScriptName(scriptId).c_str(), elapsed, memoryKB());
    return result;
}

void LuaController::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    closeState();
    _scripts.clear();
    std::lock_guard<std::mutex> lookups(_lookupMutex);
    _universes.clear();
    _powerSupplies.clear();
    _remoteDevices.clear();
}

// Clearing the event also resets the thread's trigger number to -1; setting one keeps the number
// the thread already has.
void LuaController::setCurrentEvent(TriggerEvent *event)
{
    _pCurrentEvent = event;
    ScriptApi::setThreadEvent(event, event ? ScriptApi::threadTriggerNumber() : -1);
}

// The value is copied out under the lock, so it stays usable after reset empties the table; -1
// means no entry.
int32_t LuaController::findUniverse(const UniverseKey &key) const
{
    std::lock_guard<std::mutex> lock(_lookupMutex);
    const auto it = _universes.find(key);
    return it == _universes.end() ? -1 : it->second;
}

int32_t LuaController::findPowerSupply(int32_t number) const
{
    std::lock_guard<std::mutex> lock(_lookupMutex);
    const auto it = _powerSupplies.find(number);
    return it == _powerSupplies.end() ? -1 : it->second;
}

int32_t LuaController::findRemoteDevice(uint8_t typeLetter, uint8_t number) const
{
    std::lock_guard<std::mutex> lock(_lookupMutex);
    const auto it = _remoteDevices.find({typeLetter, number});
    return it == _remoteDevices.end() ? -1 : it->second;
}

namespace {

bool luaControllerSimulatedNow(Tarnix::DateTime &now)
{
    QDateTime simulated;
    if (!PlaybackEngine::instance().simulatedDateTime(simulated))
        return false;
    const QDate date = simulated.date();
    const QTime time = simulated.time();
    now.second = uint8_t(time.second());
    now.minute = uint8_t(time.minute());
    now.hour = uint8_t(time.hour());
    now.weekday = Tarnix::weekdayOf(date);
    // Day and month count from zero and the year from 2000: 15 March 2024 becomes day 14, month 2,
    // year 24.
    now.day = uint8_t(date.day() - 1);
    now.month = uint8_t(date.month() - 1);
    now.year = uint8_t(date.year() - 2000);
    return true;
}

} // namespace

bool LuaController::localNow(Tarnix::DateTime &now)
{
    if (luaControllerSimulatedNow(now))
        return true;
    currentLocalDateTime(now);
    return false;
}

void LuaController::updateCurrentTime()
{
    // A simulated day is what the project's scripts live in while it runs.
    Tarnix::DateTime simulated;
    if (luaControllerSimulatedNow(simulated)) {
        std::lock_guard<std::mutex> lock(luaControllerClockMutex);
        // Cleared so that a real time still waiting for conversion cannot replace the simulated
        // one at the next read.
        luaControllerClockStale.store(false, std::memory_order_release);
        luaControllerClock = simulated;
        return;
    }
    // The seconds are stored before the flag is released, so a reader that sees the flag also sees
    // them.
    luaControllerClockSeconds.store(int64_t(std::time(nullptr)), std::memory_order_relaxed);
    luaControllerClockStale.store(true, std::memory_order_release);
}

Tarnix::DateTime LuaController::currentTime()
{
    std::lock_guard<std::mutex> lock(luaControllerClockMutex);
    // The exchange tests and clears in one step, so only the first read after an update converts;
    // later ones return the stored date.
    if (luaControllerClockStale.exchange(false, std::memory_order_acquire)) {
        Tarnix::DateTime converted;
        converted.fromTime(luaControllerClockSeconds.load(std::memory_order_relaxed));
        luaControllerClock = converted;
    }
    return luaControllerClock;
}

bool LuaController::hasScript(uint32_t scriptId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _scripts.count(scriptId) != 0;
}

bool LuaController::hasState()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _pLuaState != nullptr;
}

int LuaController::memoryInUseKB()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _pLuaState ? memoryKB() : 0;
}

// Waits for a running script, so a new budget applies from the next bounded call on, the set-up in
// prepareState included.
void LuaController::setRunTimeBudget(int64_t microseconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    m_runBudget = microseconds;
}
