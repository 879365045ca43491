#include "lx_engine/io/lua_controller.h"

#include "lx_engine/appengine/project_script_level.h"

#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_value.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/current_date_time.h"
#include "tarnix_core/util/log.h"

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

constexpr uint32_t LUA_CONTROLLER_SCRIPT_AREA = 5;
constexpr uint32_t LUA_CONTROLLER_COMPILE_AREA = 6;
constexpr int LUA_CONTROLLER_HOOK_COUNT = 10000;

std::mutex luaControllerClockMutex;
Tarnix::DateTime luaControllerClock;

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

LuaController::LuaPushRequestEvent::LuaPushRequestEvent(const QString &keyText, const QString &valueText)
    : QEvent(eventType()), key(keyText), value(valueText)
{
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

LuaController::LuaController() = default;

LuaController::~LuaController()
{
    if (_pLuaState)
        lua_close(_pLuaState);
}

bool LuaController::UniverseKeyOrder::operator()(const UniverseKey &a, const UniverseKey &b) const
{
    return std::make_tuple(a.kind, a.number, a.port) < std::make_tuple(b.kind, b.number, b.port);
}

void *LuaController::allocate(void *user, void *block, size_t oldSize, size_t newSize)
{
    auto *allocator = static_cast<Allocator *>(user);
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
    void *grown = std::realloc(block, newSize);
    if (grown)
        allocator->inUse = allocator->inUse - held + newSize;
    return grown;
}

void LuaController::countHook(lua_State *state, lua_Debug *)
{
    LuaController &self = instance();
    if (luaControllerMicroseconds() - self.m_runStart > self.m_runBudget)
        luaL_error(state, "script exceeded its run time of %d ms", int(self.m_runBudget / 1000));
}

int LuaController::memoryKB() const
{
    return lua_gc(_pLuaState, LUA_GCCOUNT, 0);
}

void LuaController::compileScripts()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_pLuaState) {
        m_allocator = Allocator();
        _pLuaState = lua_newstate(&LuaController::allocate, &m_allocator);
        if (!_pLuaState)
            return;
        lua_atpanic(_pLuaState, luaControllerPanic);
    }
    lua_State *state = _pLuaState;
    ScriptApi::openLibraries(state);
    ScriptApi::registerApi(state, projectScriptLevel(), nullptr);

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
            _scripts.erase(id);
            engineLog(LUA_CONTROLLER_COMPILE_AREA, 2, "SCRIPT: Failed to compile script %d [%s]",
                      int(script->id.number()), message.constData());
            // Nothing reserves stack room for one result per script.
            lua_pop(state, 1);
            continue;
        }
        QByteArray bytecode;
        lua_dump(state, luaControllerWriter, &bytecode, 0);
        lua_pop(state, 1);
        _scripts[id] = bytecode;
    }
}

bool LuaController::runScript(uint32_t scriptId, TriggerEvent *event, int32_t triggerNumber, const char *label)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _scripts.find(scriptId);
    if (found == _scripts.end() || !_pLuaState) {
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Script does not exist", label);
        return false;
    }
    lua_State *state = _pLuaState;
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
            controller.m_allocator.limited = false;
            lua_sethook(controller._pLuaState, nullptr, 0, 0);
        }
    } runEnd{*this};

    lua_settop(state, 0);
    const QByteArray &bytecode = found->second;
    if (luaL_loadbufferx(state, bytecode.constData(), size_t(bytecode.size()), "script", "b") != LUA_OK) {
        const char *text = lua_tostring(state, -1);
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Failed to load script [%s]", label, text ? text : "");
        return false;
    }
    m_runStart = start;
    m_allocator.limited = true;
    lua_sethook(state, &LuaController::countHook, LUA_MASKCOUNT, LUA_CONTROLLER_HOOK_COUNT);
    const int status = lua_pcall(state, 0, 1, 0);
    m_allocator.limited = false;
    lua_sethook(state, nullptr, 0, 0);
    if (memoryKB() > SCRIPT_GC_THRESHOLD_KB)
        lua_gc(state, LUA_GCCOLLECT, 0);
    if (status != LUA_OK) {
        const char *text = lua_tostring(state, -1);
        engineLog(LUA_CONTROLLER_SCRIPT_AREA, 2, "%s: Failed to run script %s", label,
                  text ? text : (status == LUA_ERRMEM ? "not enough memory" : ""));
        return false;
    }
    const bool result = lua_toboolean(state, -1);
    const long long elapsed = luaControllerMicroseconds() - start;
    engineLog(LUA_CONTROLLER_SCRIPT_AREA, 3, "%s: %s executed successfully in %lld microseconds (mem in use = %dKB)",
              label, luaControllerScriptName(scriptId).c_str(), elapsed, memoryKB());
    return result;
}

void LuaController::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_pLuaState) {
        lua_close(_pLuaState);
        _pLuaState = nullptr;
    }
    _scripts.clear();
    _universes.clear();
    _powerSupplies.clear();
    _remoteDevices.clear();
}

void LuaController::setCurrentEvent(TriggerEvent *event)
{
    _pCurrentEvent = event;
    ScriptApi::setThreadEvent(event, event ? ScriptApi::threadTriggerNumber() : -1);
}

int32_t LuaController::findUniverse(const UniverseKey &key) const
{
    const auto it = _universes.find(key);
    return it == _universes.end() ? -1 : it->second;
}

int32_t LuaController::findPowerSupply(int32_t number) const
{
    const auto it = _powerSupplies.find(number);
    return it == _powerSupplies.end() ? -1 : it->second;
}

int32_t LuaController::findRemoteDevice(uint8_t typeLetter, uint8_t number) const
{
    const auto it = _remoteDevices.find({typeLetter, number});
    return it == _remoteDevices.end() ? -1 : it->second;
}

void LuaController::updateCurrentTime()
{
    Tarnix::DateTime now;
    currentLocalDateTime(now);
    std::lock_guard<std::mutex> lock(luaControllerClockMutex);
    luaControllerClock = now;
}

Tarnix::DateTime LuaController::currentTime()
{
    std::lock_guard<std::mutex> lock(luaControllerClockMutex);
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

void LuaController::setRunTimeBudget(int64_t microseconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    m_runBudget = microseconds;
}
