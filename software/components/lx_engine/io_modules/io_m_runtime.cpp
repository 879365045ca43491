#include "lx_engine/io_modules/io_m_runtime.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdlib>
#include <cstring>

namespace {

struct IoMRuntimeBudget
{
    size_t used = 0;
    int depth = 0;
    std::chrono::steady_clock::time_point deadline;
};

void ioMRuntimeLogError(const QString &text)
{
    engineLog(5, 2, "%s", text.toUtf8().constData());
}

void *ioMRuntimeAllocate(void *user, void *block, size_t oldSize, size_t newSize)
{
    auto *budget = static_cast<IoMRuntimeBudget *>(user);
    const size_t previous = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        budget->used -= previous;
        return nullptr;
    }
    if (newSize > previous && budget->used - previous + newSize > IoMLuaLimits::MEMORY_CAP)
        return nullptr;
    void *grown = std::realloc(block, newSize);
    if (grown)
        budget->used = budget->used - previous + newSize;
    return grown;
}

IoMRuntimeBudget *ioMRuntimeBudgetOf(lua_State *state)
{
    void *user = nullptr;
    lua_getallocf(state, &user);
    return static_cast<IoMRuntimeBudget *>(user);
}

void ioMRuntimeHook(lua_State *state, lua_Debug *)
{
    const IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(state);
    if (budget->depth > 0 && std::chrono::steady_clock::now() > budget->deadline)
        luaL_error(state, "script ran longer than %d ms", int(IoMLuaLimits::CALL_BUDGET.count()));
}

QString ioMRuntimeErrorText(lua_State *state)
{
    if (lua_gettop(state) == 0)
        return QStringLiteral("missing error");
    size_t length = 0;
    const char *text = lua_tolstring(state, -1, &length);
    QString message = text ? QString::fromUtf8(text, int(length)) : QStringLiteral("missing error");
    lua_pop(state, 1);
    return message;
}

// Calls the handler with the arguments that pushArgument pushes. The handler
// is read straight from the registry: a copy of its reference would cost two
// registry writes per call for nothing.
template <class Push>
IoMLuaHandler ioMRuntimeCall(const IoMLuaHandler &handler, const QString &name, Push pushArgument)
{
    lua_State *state = handler.state();
    if (!state)
        return {};
    handler.push();
    const int type = lua_type(state, -1);
    if (type != LUA_TFUNCTION) {
        lua_pop(state, 1);
        if (type != LUA_TNIL)
            ioMRuntimeLogError(name + " must be a function.");
        return IoMLuaHandler(state, IoMLuaHandler::NONE);
    }
    const int nargs = pushArgument(state);
    QString message;
    if (!ioMGuardedCall(state, nargs, 1, message)) {
        ioMRuntimeLogError("Error calling " + name + ": " + message);
        return IoMLuaHandler(state, IoMLuaHandler::NONE);
    }
    return IoMLuaHandler::fromTop(state);
}

void ioMRuntimePushValue(lua_State *state, const TriggerValue &value)
{
    switch (value.type()) {
    case TriggerValue::Integer:
    case TriggerValue::IpAddress:
        lua_pushinteger(state, value.rawValue());
        break;
    case TriggerValue::Real:
        lua_pushnumber(state, lua_Number(value.rawValue()) / 65536);
        break;
    case TriggerValue::String: {
        std::string text;
        value.toString(text);
        lua_pushlstring(state, text.data(), text.size());
        break;
    }
    default:
        lua_pushboolean(state, 0);
        break;
    }
}

} // namespace

// --- Handler references

IoMLuaHandler IoMLuaHandler::fromTop(lua_State *state)
{
    return IoMLuaHandler(state, luaL_ref(state, LUA_REGISTRYINDEX));
}

IoMLuaHandler::IoMLuaHandler(const IoMLuaHandler &other) : m_state(other.m_state)
{
    if (m_state && other.m_reference != NONE) {
        other.push();
        m_reference = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
}

IoMLuaHandler &IoMLuaHandler::operator=(const IoMLuaHandler &other)
{
    if (this != &other) {
        IoMLuaHandler copy(other);
        *this = std::move(copy);
    }
    return *this;
}

IoMLuaHandler::IoMLuaHandler(IoMLuaHandler &&other) noexcept
    : m_state(other.m_state), m_reference(other.m_reference)
{
    other.m_reference = NONE;
}

IoMLuaHandler &IoMLuaHandler::operator=(IoMLuaHandler &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = other.m_state;
        m_reference = other.m_reference;
        other.m_reference = NONE;
    }
    return *this;
}

IoMLuaHandler::~IoMLuaHandler()
{
    release();
}

void IoMLuaHandler::push() const
{
    if (m_reference == NONE)
        lua_pushnil(m_state);
    else
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_reference);
}

void IoMLuaHandler::release()
{
    if (m_state && m_reference != NONE)
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_reference);
    m_reference = NONE;
}

IoMLuaHandler callLuaHandler(const IoMLuaHandler &handler, const QString &name)
{
    return ioMRuntimeCall(handler, name, [](lua_State *) { return 0; });
}

IoMLuaHandler callLuaHandlerWithValue(const IoMLuaHandler &handler, const IoMLuaHandler &value,
                                      const QString &name)
{
    return ioMRuntimeCall(handler, name, [&value](lua_State *state) {
        if (value.state() == state)
            value.push();
        else
            lua_pushnil(state);
        return 1;
    });
}

IoMLuaHandler callLuaHandlerWithBool(const IoMLuaHandler &handler, bool value, const QString &name)
{
    return ioMRuntimeCall(handler, name, [value](lua_State *state) {
        lua_pushboolean(state, value);
        return 1;
    });
}

bool ioMGuardedCall(lua_State *state, int nargs, int nresults, QString &message)
{
    IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(state);
    // A nested call runs inside its caller's budget.
    if (budget->depth++ == 0)
        budget->deadline = std::chrono::steady_clock::now() + IoMLuaLimits::CALL_BUDGET;
    const int status = lua_pcall(state, nargs, nresults, 0);
    --budget->depth;
    if (status == LUA_OK)
        return true;
    message = ioMRuntimeErrorText(state);
    return false;
}

// --- Modules

IoMRuntimeModule::IoMRuntimeModule(Archive::ObjectId id, QString modulePath)
    : m_id(id), m_modulePath(std::move(modulePath))
{
    auto *budget = new IoMRuntimeBudget;
    m_state = lua_newstate(&ioMRuntimeAllocate, budget);
    if (!m_state) {
        delete budget;
        return;
    }
    // Module code gets no file, process or loader access of its own.
    static const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                         {LUA_TABLIBNAME, luaopen_table},
                                         {LUA_STRLIBNAME, luaopen_string},
                                         {LUA_MATHLIBNAME, luaopen_math},
                                         {LUA_UTF8LIBNAME, luaopen_utf8},
                                         {LUA_COLIBNAME, luaopen_coroutine}};
    for (const luaL_Reg &library : libraries) {
        luaL_requiref(m_state, library.name, library.func, 1);
        lua_pop(m_state, 1);
    }
    for (const char *unsafe : {"dofile", "loadfile", "load"}) {
        lua_pushnil(m_state);
        lua_setglobal(m_state, unsafe);
    }
    lua_sethook(m_state, &ioMRuntimeHook, LUA_MASKCOUNT, IoMLuaLimits::HOOK_INTERVAL);
    cleanupHandler = IoMLuaHandler(m_state, IoMLuaHandler::NONE);
}

IoMRuntimeModule::~IoMRuntimeModule()
{
    if (!m_state)
        return;
    callLuaHandler(cleanupHandler, QStringLiteral("Module cleanup handler"));
    cleanupHandler.release();
    IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(m_state);
    lua_close(m_state);
    delete budget;
}

bool IoMRuntimeModule::runScript(const QByteArray &chunk, const QString &chunkName)
{
    if (luaL_loadbufferx(m_state, chunk.constData(), size_t(chunk.size()),
                         ("=" + chunkName).toUtf8().constData(), "t") != LUA_OK) {
        ioMRuntimeLogError(ioMRuntimeErrorText(m_state));
        return false;
    }
    lua_newtable(m_state);
    lua_pushvalue(m_state, -1);
    lua_setglobal(m_state, "module");
    lua_insert(m_state, -2);
    QString message;
    const bool ran = ioMGuardedCall(m_state, 0, 0, message);
    lua_getfield(m_state, -1, "cleanup_handler");
    cleanupHandler = IoMLuaHandler::fromTop(m_state);
    lua_pop(m_state, 1);
    if (!ran)
        ioMRuntimeLogError(message);
    return ran;
}

// --- Instances

IoMRuntimeInstance::IoMRuntimeInstance(Archive::ObjectId id, lua_State *state, QString modulePath,
                                       IoMStatusStore *statusStore)
    : m_id(id), m_state(state), m_modulePath(std::move(modulePath)), m_statusStore(statusStore)
{
    m_instance = Archive::getObject<IoMInstance>(id, 0);
    if (m_instance)
        m_module = Archive::getObject<IoModule>(m_instance->ioModuleId, 0);
    for (IoMLuaHandler &handler : m_handlers)
        handler = IoMLuaHandler(m_state, IoMLuaHandler::NONE);
    if (!m_module)
        return;
    for (const IoMInstanceStatusVariable &status : m_module->configuration.instanceStatusVariables)
        m_statusValues[status.key] = QString();
    for (const quint32 kind :
         {IoMConfiguration::TRIGGERS, IoMConfiguration::CONDITIONS, IoMConfiguration::ACTIONS}) {
        const auto &templates = m_module->configuration.templatesOf(kind);
        for (size_t i = 0; i < templates.size(); ++i) {
            const uint16_t number = m_module->typeNumberOf(kind, quint16(i));
            m_typeNames[{int32_t(kind), number}] = templates[i].key;
        }
    }
}

IoMRuntimeInstance::~IoMRuntimeInstance()
{
    callLuaHandler(m_handlers[CLEANUP], QStringLiteral("Module cleanup handler"));
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    for (int i = HANDLER_COUNT - 1; i >= 0; --i)
        m_handlers[i].release();
}

bool IoMRuntimeInstance::runScript(const QByteArray &chunk, const QString &chunkName)
{
    if (luaL_loadbufferx(m_state, chunk.constData(), size_t(chunk.size()),
                         ("=" + chunkName).toUtf8().constData(), "t") != LUA_OK) {
        ioMRuntimeLogError(ioMRuntimeErrorText(m_state));
        return false;
    }
    lua_newtable(m_state);
    lua_pushinteger(m_state, lua_Integer(m_id));
    lua_setfield(m_state, -2, "id");
    lua_pushvalue(m_state, -1);
    lua_setglobal(m_state, "instance");
    lua_insert(m_state, -2);
    QString message;
    const bool ran = ioMGuardedCall(m_state, 0, 0, message);
    static const char *const names[HANDLER_COUNT] = {"net_up_handler",      "net_down_handler",
                                                     "initialise_handler",  "cleanup_handler",
                                                     "time_change_handler", "broadcast_event_handler"};
    for (int i = 0; i < HANDLER_COUNT; ++i) {
        lua_getfield(m_state, -1, names[i]);
        m_handlers[i] = IoMLuaHandler::fromTop(m_state);
    }
    lua_pop(m_state, 1);
    if (!ran)
        ioMRuntimeLogError(message);
    return ran;
}

void IoMRuntimeInstance::broadcast(const TriggerValueList &values)
{
    if (!lua_checkstack(m_state, 4))
        return;
    lua_createtable(m_state, int(values.size()), 0);
    lua_Integer index = 1;
    for (const TriggerValue &value : values) {
        ioMRuntimePushValue(m_state, value);
        lua_rawseti(m_state, -2, index++);
    }
    const IoMLuaHandler argument = IoMLuaHandler::fromTop(m_state);
    callLuaHandlerWithValue(m_handlers[BROADCAST_EVENT], argument,
                            QStringLiteral("Module broadcast_event handler"));
}

const QString &IoMRuntimeInstance::statusValue(const QString &key) const
{
    static const QString empty;
    const auto found = m_statusValues.find(key);
    return found == m_statusValues.end() ? empty : found->second;
}

bool IoMRuntimeInstance::hasStatus(const QString &key) const
{
    return m_statusValues.count(key) != 0;
}

void IoMRuntimeInstance::setStatusValue(const QString &key, const QString &value)
{
    const auto found = m_statusValues.find(key);
    if (found == m_statusValues.end())
        return;
    found->second = value;
    if (m_statusStore)
        m_statusStore->set(int32_t(m_id), key, value);
}

// --- The runtime

IoMRuntime::~IoMRuntime()
{
    // Instances live in their module's state: they go first.
    while (!instances.empty())
        instances.erase(instances.begin());
    while (!modules.empty())
        modules.erase(modules.begin());
}
