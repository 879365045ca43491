#include "lx_engine/io_modules/io_m_runtime.h"

#include "lx_engine/io/lua_bounds.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_m_definitions.h"
#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/trigger.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

namespace {

struct IoMRuntimeBudget
{
    enum Exceeded
    {
        WITHIN,
        TIME,
        MEMORY
    };

    size_t used = 0;
    int depth = 0;
    std::chrono::steady_clock::time_point deadline;
    IoMLuaLimits limits;
    Exceeded exceeded = WITHIN;
    // The last refused request: Lua retries it after an emergency
    // collection, and when that retry succeeds the call is within bounds.
    void *refusedBlock = nullptr;
    size_t refusedSize = 0;
    // What the bounded library functions charge their work to.
    LuaBounds::Meter meter;
    // Bytes the program holds for module code (IoMHeldBytes).
    std::shared_ptr<size_t> held = std::make_shared<size_t>(0);
};

// Registry key set once a module state starts closing.
const char IOM_RUNTIME_CLOSING = 0;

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
    // The cap binds module code only: the runtime's own pushes run outside
    // protected calls, where a refusal would end the program.
    if (budget->depth > 0 && newSize > previous &&
        budget->used - previous + newSize + *budget->held > budget->limits.memoryCap) {
        if (budget->exceeded == IoMRuntimeBudget::WITHIN) {
            budget->exceeded = IoMRuntimeBudget::MEMORY;
            budget->refusedBlock = block;
            budget->refusedSize = newSize;
        }
        return nullptr;
    }
    void *grown = std::realloc(block, newSize);
    if (grown) {
        budget->used = budget->used - previous + newSize;
        if (budget->exceeded == IoMRuntimeBudget::MEMORY && block == budget->refusedBlock &&
            newSize == budget->refusedSize) {
            budget->exceeded = IoMRuntimeBudget::WITHIN;
            budget->refusedBlock = nullptr;
            budget->refusedSize = 0;
        }
    }
    return grown;
}

IoMRuntimeBudget *ioMRuntimeBudgetOf(lua_State *state)
{
    void *user = nullptr;
    lua_getallocf(state, &user);
    return static_cast<IoMRuntimeBudget *>(user);
}

// The runtime's own states only: others keep no budget in their allocator.
IoMRuntimeBudget *ioMRuntimeBudgetIfAny(lua_State *state)
{
    void *user = nullptr;
    return lua_getallocf(state, &user) == &ioMRuntimeAllocate ? static_cast<IoMRuntimeBudget *>(user) : nullptr;
}

QByteArray ioMRuntimeBoundText(IoMRuntimeBudget::Exceeded exceeded, const IoMLuaLimits &limits)
{
    if (exceeded == IoMRuntimeBudget::MEMORY)
        return "script used more than " + QByteArray::number(qulonglong(limits.memoryCap / 1024)) + " KiB";
    return "script ran longer than " + QByteArray::number(qlonglong(limits.callBudget.count())) + " ms";
}

QByteArray ioMRuntimeBoundText(const IoMRuntimeBudget &budget)
{
    return ioMRuntimeBoundText(budget.exceeded, budget.limits);
}

void ioMRuntimeHook(lua_State *state, lua_Debug *)
{
    IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(state);
    if (budget->depth == 0)
        return;
    if (budget->exceeded == IoMRuntimeBudget::WITHIN && std::chrono::steady_clock::now() <= budget->deadline)
        return;
    if (budget->exceeded == IoMRuntimeBudget::WITHIN)
        budget->exceeded = IoMRuntimeBudget::TIME;
    // From now on every instruction fails, so no pcall loop can outlast it.
    lua_sethook(state, &ioMRuntimeHook, LUA_MASKCOUNT, 1);
    lua_pushstring(state, ioMRuntimeBoundText(*budget).constData());
    lua_error(state);
}

// An error value that is no string or number reads as an empty text.
QString ioMRuntimeErrorText(lua_State *state)
{
    if (lua_gettop(state) == 0)
        return QStringLiteral("missing error");
    size_t length = 0;
    const char *text = lua_tolstring(state, -1, &length);
    QString message = text ? QString::fromUtf8(text, int(length)) : QString();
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
    // Objects finalised while the state closes call no handler: a value
    // pushed for it then would never be finalised itself.
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &IOM_RUNTIME_CLOSING) != LUA_TNIL) {
        lua_pop(state, 1);
        return IoMLuaHandler(state, IoMLuaHandler::NONE);
    }
    lua_pop(state, 1);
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

IoMLuaHandler callLuaHandlerWithArguments(const IoMLuaHandler &handler, const QString &name,
                                          const std::function<int(lua_State *)> &pushArguments)
{
    return ioMRuntimeCall(handler, name, pushArguments);
}

bool ioMGuardedCall(lua_State *state, int nargs, int nresults, QString &message)
{
    // Module code reading the current time sees the time of this call.
    LuaController::updateCurrentTime();
    IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(state);
    // A nested call runs inside its caller's budget.
    if (budget->depth++ == 0) {
        budget->deadline = std::chrono::steady_clock::now() + budget->limits.callBudget;
        budget->exceeded = IoMRuntimeBudget::WITHIN;
    }
    const int status = lua_pcall(state, nargs, nresults, 0);
    const bool outermost = --budget->depth == 0;
    const IoMRuntimeBudget::Exceeded exceeded = budget->exceeded;
    if (outermost && exceeded != IoMRuntimeBudget::WITHIN) {
        lua_sethook(state, &ioMRuntimeHook, LUA_MASKCOUNT, IoMLuaLimits::HOOK_INTERVAL);
        budget->exceeded = IoMRuntimeBudget::WITHIN;
    }
    if (status == LUA_OK)
        return true;
    message = ioMRuntimeErrorText(state);
    if (exceeded != IoMRuntimeBudget::WITHIN) {
        const QString bound = QString::fromUtf8(ioMRuntimeBoundText(exceeded, budget->limits));
        // A message that already names the bound (require's) keeps its context.
        if (!message.contains(bound))
            message = bound;
    }
    return false;
}

QString ioMBudgetText(lua_State *state)
{
    return QString::fromUtf8(ioMRuntimeBoundText(*ioMRuntimeBudgetOf(state)));
}

bool IoMHeldBytes::hold(lua_State *state, size_t bytes)
{
    return change(state, bytes, true);
}

void IoMHeldBytes::keep(lua_State *state, size_t bytes)
{
    change(state, bytes, false);
}

bool IoMHeldBytes::change(lua_State *state, size_t bytes, bool refusable)
{
    IoMRuntimeBudget *budget = state ? ioMRuntimeBudgetIfAny(state) : nullptr;
    if (!budget) {
        release();
        return true;
    }
    if (m_account != budget->held) {
        release();
        m_account = budget->held;
    }
    const auto over = [&] { return budget->used + *m_account - m_bytes + bytes > budget->limits.memoryCap; };
    if (bytes > m_bytes && budget->depth > 0 && over()) {
        lua_gc(state, LUA_GCCOLLECT, 0);
        if (refusable && over()) {
            if (budget->exceeded == IoMRuntimeBudget::WITHIN)
                budget->exceeded = IoMRuntimeBudget::MEMORY;
            return false;
        }
    }
    *m_account = *m_account - m_bytes + bytes;
    m_bytes = bytes;
    return true;
}

void IoMHeldBytes::shrinkTo(size_t bytes)
{
    if (!m_account || bytes >= m_bytes)
        return;
    *m_account -= m_bytes - bytes;
    m_bytes = bytes;
}

void IoMHeldBytes::release()
{
    if (m_account)
        *m_account -= m_bytes;
    m_account.reset();
    m_bytes = 0;
}

QByteArray ioMRuntimeMemoryBoundText(lua_State *state)
{
    const IoMRuntimeBudget *budget = ioMRuntimeBudgetIfAny(state);
    return budget ? ioMRuntimeBoundText(IoMRuntimeBudget::MEMORY, budget->limits) : QByteArray("not enough memory");
}

int ioMRaiseMemoryBound(lua_State *state)
{
    lua_pushstring(state, ioMRuntimeMemoryBoundText(state).constData());
    return lua_error(state);
}

IoMStateHook &ioMStateHookForTests()
{
    static IoMStateHook hook;
    return hook;
}

bool ioMBudgetExceeded(lua_State *state)
{
    return ioMRuntimeBudgetOf(state)->exceeded != IoMRuntimeBudget::WITHIN;
}

void ioMCheckBudget(lua_State *state)
{
    if (ioMRuntimeBudgetIfAny(state))
        ioMRuntimeHook(state, nullptr);
}

// --- Lua objects of modules and instances

namespace {

// Lua holds these objects by pointer; the box is cleared when its object
// goes, so a handle kept in Lua afterwards fails cleanly.
struct IoMRuntimeBox
{
    void *object;
};

const char IOM_RUNTIME_MODULE_CLASS[] = "IoM.Module";
const char IOM_RUNTIME_VIEW_CLASS[] = "IoM.InstanceEnvModule";
const char IOM_RUNTIME_INSTANCE_CLASS[] = "IoM.Instance";

QString ioMRuntimeTr(const char *text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

void ioMRuntimePushText(lua_State *state, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(state, bytes.constData(), size_t(bytes.size()));
}

} // namespace

void *ioMRuntimeSelf(lua_State *state, int index, const char *className)
{
    auto *box = static_cast<IoMRuntimeBox *>(luaL_testudata(state, index, className));
    if (!box) {
        lua_pushfstring(state, "bad self: %s expected", className + 4);
        return nullptr;
    }
    if (!box->object) {
        lua_pushliteral(state, "object already released");
        return nullptr;
    }
    return box->object;
}

namespace {

IoMRuntimeModule *ioMRuntimeModuleSelf(lua_State *state, int index)
{
    if (luaL_testudata(state, index, IOM_RUNTIME_VIEW_CLASS))
        return static_cast<IoMRuntimeModule *>(ioMRuntimeSelf(state, index, IOM_RUNTIME_VIEW_CLASS));
    return static_cast<IoMRuntimeModule *>(ioMRuntimeSelf(state, index, IOM_RUNTIME_MODULE_CLASS));
}

int ioMRuntimeModuleProperty(lua_State *state)
{
    IoMRuntimeModule *module = ioMRuntimeModuleSelf(state, 1);
    if (!module)
        return lua_error(state);
    const char *name = luaL_checkstring(state, 2);
    if (!module->record())
        lua_pushnil(state);
    else
        IoMProperties::valueToLua(state, module->record()->setting(QString::fromUtf8(name)));
    return 1;
}

int ioMRuntimeInstanceProperty(lua_State *state)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IOM_RUNTIME_INSTANCE_CLASS));
    if (!instance)
        return lua_error(state);
    const char *name = luaL_checkstring(state, 2);
    if (!instance->record())
        lua_pushnil(state);
    else
        IoMProperties::valueToLua(state, instance->record()->property(QString::fromUtf8(name)));
    return 1;
}

int ioMRuntimeInstanceBroadcast(lua_State *state)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IOM_RUNTIME_INSTANCE_CLASS));
    if (!instance)
        return lua_error(state);
    const QString prefix = ioMRuntimeTr("Broadcast from IO module instance %1: ").arg(instance->displayName());
    instance->sendBroadcast(IoMCapturedVariables::fromLua(state, 2, prefix));
    return 0;
}

bool ioMRuntimeStatusCall(lua_State *state, bool set)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IOM_RUNTIME_INSTANCE_CLASS));
    if (!instance || !lua_isstring(state, 2) || (set && !lua_isstring(state, 3))) {
        if (instance)
            lua_pushliteral(state, "bad argument: the key and value must be strings");
        return false;
    }
    const QString key = QString::fromUtf8(lua_tostring(state, 2));
    if (!instance->hasStatus(key)) {
        const QString text = set ? ioMRuntimeTr("instance:set_status called on %1 with invalid key %2")
                                 : ioMRuntimeTr("instance:get_status called on %1 with invalid key %2");
        ioMRuntimeLogError(text.arg(instance->displayName(), key));
        lua_pushnil(state);
        return true;
    }
    if (set) {
        instance->setStatusValue(key, QString::fromUtf8(lua_tostring(state, 3)));
        lua_pushnil(state);
    } else {
        ioMRuntimePushText(state, instance->statusValue(key));
    }
    return true;
}

int ioMRuntimeGetStatus(lua_State *state)
{
    return ioMRuntimeStatusCall(state, false) ? 1 : lua_error(state);
}

int ioMRuntimeSetStatus(lua_State *state)
{
    return ioMRuntimeStatusCall(state, true) ? 0 : lua_error(state);
}

int ioMRuntimeModuleHandlerIndex(const char *key)
{
    static const std::pair<const char *, int> names[] = {
        {"initialise", IoMRuntimeModule::INITIALISE}, {"initialize", IoMRuntimeModule::INITIALISE},
        {"net_up", IoMRuntimeModule::NET_UP},         {"net_down", IoMRuntimeModule::NET_DOWN},
        {"cleanup", IoMRuntimeModule::CLEANUP},       {"time_change", IoMRuntimeModule::TIME_CHANGE}};
    for (const auto &[name, which] : names)
        if (std::strcmp(key, name) == 0)
            return which;
    return -1;
}

int ioMRuntimeInstanceHandlerIndex(const char *key)
{
    static const std::pair<const char *, int> names[] = {
        {"initialise", IoMRuntimeInstance::INITIALISE},   {"initialize", IoMRuntimeInstance::INITIALISE},
        {"net_up", IoMRuntimeInstance::NET_UP},           {"net_down", IoMRuntimeInstance::NET_DOWN},
        {"cleanup", IoMRuntimeInstance::CLEANUP},         {"time_change", IoMRuntimeInstance::TIME_CHANGE},
        {"broadcast_event", IoMRuntimeInstance::BROADCAST_EVENT}};
    for (const auto &[name, which] : names)
        if (std::strcmp(key, name) == 0)
            return which;
    return -1;
}

// Members that Module and InstanceEnvModule share; false when key is none.
bool ioMRuntimeModuleCommon(lua_State *state, IoMRuntimeModule *module, const char *key)
{
    if (std::strcmp(key, "property") == 0) {
        LuaGuard::pushFunction(state, &ioMRuntimeModuleProperty);
    } else if (std::strcmp(key, "shared_table") == 0) {
        module->handler(IoMRuntimeModule::SHARED_TABLE).push();
    } else if (std::strcmp(key, "name") == 0) {
        ioMRuntimePushText(state, module->name());
    } else if (std::strcmp(key, "version") == 0 || std::strcmp(key, "api_version") == 0) {
        if (!module->record())
            lua_pushnil(state);
        else
            ioMRuntimePushText(state, (key[0] == 'v' ? module->record()->package.version
                                                     : module->record()->package.ioModuleApiVersion)
                                          .toString(true));
    } else {
        return false;
    }
    return true;
}

int ioMRuntimeModuleIndex(lua_State *state)
{
    IoMRuntimeModule *module = ioMRuntimeModuleSelf(state, 1);
    if (!module)
        return lua_error(state);
    const char *key = lua_tostring(state, 2);
    if (!key || lua_type(state, 2) != LUA_TSTRING) {
        lua_pushnil(state);
        return 1;
    }
    if (ioMRuntimeModuleCommon(state, module, key))
        return 1;
    const int which = ioMRuntimeModuleHandlerIndex(key);
    if (which >= 0 && luaL_testudata(state, 1, IOM_RUNTIME_MODULE_CLASS))
        module->handler(IoMRuntimeModule::Handler(which)).push();
    else
        lua_pushnil(state);
    return 1;
}

int ioMRuntimeModuleNewIndex(lua_State *state)
{
    IoMRuntimeModule *module = ioMRuntimeModuleSelf(state, 1);
    if (!module)
        return lua_error(state);
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
    const int which = ioMRuntimeModuleHandlerIndex(key);
    if (which < 0 || !luaL_testudata(state, 1, IOM_RUNTIME_MODULE_CLASS))
        return luaL_error(state, "no writable member '%s'", key);
    lua_settop(state, 3);
    module->setHandler(IoMRuntimeModule::Handler(which), IoMLuaHandler::fromTop(state));
    return 0;
}

int ioMRuntimeInstanceIndex(lua_State *state)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IOM_RUNTIME_INSTANCE_CLASS));
    if (!instance)
        return lua_error(state);
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "";
    const int which = ioMRuntimeInstanceHandlerIndex(key);
    if (which >= 0)
        instance->handler(IoMRuntimeInstance::Handler(which)).push();
    else if (std::strcmp(key, "property") == 0)
        LuaGuard::pushFunction(state, &ioMRuntimeInstanceProperty);
    else if (std::strcmp(key, "broadcast") == 0)
        LuaGuard::pushFunction(state, &ioMRuntimeInstanceBroadcast);
    else if (std::strcmp(key, "get_status") == 0)
        LuaGuard::pushFunction(state, &ioMRuntimeGetStatus);
    else if (std::strcmp(key, "set_status") == 0)
        LuaGuard::pushFunction(state, &ioMRuntimeSetStatus);
    else if (std::strcmp(key, "name") == 0)
        ioMRuntimePushText(state, instance->displayName());
    else if (std::strcmp(key, "trigger") == 0)
        LuaGuard::pushFunction(state, &IoMDefinitionsLua::instanceTrigger);
    else if (std::strcmp(key, "condition") == 0)
        LuaGuard::pushFunction(state, &IoMDefinitionsLua::instanceCondition);
    else if (std::strcmp(key, "action") == 0)
        LuaGuard::pushFunction(state, &IoMDefinitionsLua::instanceAction);
    else
        lua_pushnil(state);
    return 1;
}

int ioMRuntimeInstanceNewIndex(lua_State *state)
{
    auto *instance = static_cast<IoMRuntimeInstance *>(ioMRuntimeSelf(state, 1, IOM_RUNTIME_INSTANCE_CLASS));
    if (!instance)
        return lua_error(state);
    const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
    const int which = ioMRuntimeInstanceHandlerIndex(key);
    if (which < 0)
        return luaL_error(state, "no writable member '%s'", key);
    lua_settop(state, 3);
    instance->setHandler(IoMRuntimeInstance::Handler(which), IoMLuaHandler::fromTop(state));
    return 0;
}

} // namespace

// The class's metatable is made once and locked: module code cannot read or
// replace its members.
void ioMRuntimePushBox(lua_State *state, void *object, const char *className, int (*index)(lua_State *),
                       int (*newIndex)(lua_State *), const char *shownName)
{
    auto *box = static_cast<IoMRuntimeBox *>(lua_newuserdata(state, sizeof(IoMRuntimeBox)));
    box->object = object;
    if (luaL_newmetatable(state, className)) {
        LuaGuard::pushFunction(state, index);
        lua_setfield(state, -2, "__index");
        LuaGuard::pushFunction(state, newIndex);
        lua_setfield(state, -2, "__newindex");
        lua_pushstring(state, shownName);
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
}

void ioMRuntimeRelease(IoMLuaHandler &object)
{
    if (!object.state() || object.reference() == IoMLuaHandler::NONE)
        return;
    object.push();
    if (auto *box = static_cast<IoMRuntimeBox *>(lua_touserdata(object.state(), -1)))
        box->object = nullptr;
    lua_pop(object.state(), 1);
    object.release();
}

namespace {

// Sets module, require and package in the environment on the stack top.
void ioMRuntimeFillEnvironment(lua_State *state, const QString &folder, const IoModule *record, const QUuid &id)
{
    IoMScriptLoader::pushRequire(state, folder, id);
    lua_setfield(state, -2, "require");
    IoMScriptLoader::pushPackageTable(state, record, id);
    lua_setfield(state, -2, "package");
}

bool ioMRuntimeRunChunk(lua_State *state, const QByteArray &bytes, bool enciphered, const QString &chunkName,
                        const QUuid &environment, QString &message)
{
    if (IoMScriptLoader::loadChunk(state, bytes, enciphered, chunkName) != LUA_OK) {
        lua_pop(state, 1);
        return true;
    }
    IoMEnvironment::pushProxy(state, environment);
    if (!lua_setupvalue(state, -2, 1))
        lua_pop(state, 1);
    return ioMGuardedCall(state, 0, 0, message);
}

} // namespace

// --- Modules

IoMRuntimeModule::IoMRuntimeModule(Archive::ObjectId id, QString modulePath, IoMLuaLimits limits)
    : m_id(id), m_modulePath(std::move(modulePath))
{
    try {
        m_module = Archive::getObject<IoModule>(id, 0);
    } catch (const std::exception &) {
        // No open project: a module without a record.
    }
    auto *budget = new IoMRuntimeBudget;
    budget->limits = limits;
    budget->meter.check = [](lua_State *state) { ioMRuntimeHook(state, nullptr); };
    budget->meter.spent = &ioMBudgetExceeded;
    m_state = lua_newstate(&ioMRuntimeAllocate, budget);
    if (!m_state) {
        delete budget;
        return;
    }
    LuaBounds::attach(m_state, &budget->meter);
    ioMOpenLibraries(m_state);
    lua_sethook(m_state, &ioMRuntimeHook, LUA_MASKCOUNT, IoMLuaLimits::HOOK_INTERVAL);
    for (IoMLuaHandler &handler : m_handlers)
        handler = IoMLuaHandler(m_state, IoMLuaHandler::NONE);
    lua_newtable(m_state);
    m_handlers[SHARED_TABLE] = IoMLuaHandler::fromTop(m_state);
}

IoMRuntimeModule::~IoMRuntimeModule()
{
    if (!m_state)
        return;
    callLuaHandler(m_handlers[CLEANUP], QStringLiteral("Module cleanup handler"));
    for (IoMLuaHandler &handler : m_handlers)
        handler.release();
    ioMRuntimeRelease(m_object);
    ioMRuntimeRelease(m_viewObject);
    if (!m_environmentId.isNull())
        IoMEnvironment::remove(m_state, m_environmentId);
    IoMHttpManager::stateClosing(m_state);
    QString message;
    for (int pass = 0; pass < 2; ++pass)
        if (!ioMCollectGarbage(m_state, LUA_GCCOLLECT, &message))
            ioMRuntimeLogError("Error collecting IO module " + name() + ": " + message);
    IoMRuntimeBudget *budget = ioMRuntimeBudgetOf(m_state);
    lua_pushboolean(m_state, 1);
    lua_rawsetp(m_state, LUA_REGISTRYINDEX, &IOM_RUNTIME_CLOSING);
    lua_close(m_state);
    delete budget;
}

QString IoMRuntimeModule::name() const
{
    return m_module ? m_module->name : QString();
}

void IoMRuntimeModule::pushObject(bool asInstanceView)
{
    IoMLuaHandler &object = asInstanceView ? m_viewObject : m_object;
    if (object.reference() == IoMLuaHandler::NONE || !object.state()) {
        if (asInstanceView)
            ioMRuntimePushBox(m_state, this, IOM_RUNTIME_VIEW_CLASS, &ioMRuntimeModuleIndex,
                              &ioMRuntimeModuleNewIndex, "InstanceEnvModule");
        else
            ioMRuntimePushBox(m_state, this, IOM_RUNTIME_MODULE_CLASS, &ioMRuntimeModuleIndex,
                              &ioMRuntimeModuleNewIndex, "Module");
        object = IoMLuaHandler::fromTop(m_state);
    }
    object.push();
}

bool IoMRuntimeModule::runScript(const QByteArray &bytes, bool enciphered)
{
    if (!m_state || !lua_checkstack(m_state, 8))
        return false;
    const SoftwareVersion api = m_module ? m_module->package.ioModuleApiVersion : SoftwareVersion();
    m_environmentId = IoMEnvironment::create(m_state, api, m_module ? m_module->package.controllerApiVersion : 0);
    lua_newtable(m_state);
    m_handlers[SHARED_TABLE] = IoMLuaHandler::fromTop(m_state);
    IoMEnvironment::push(m_state, m_environmentId);
    pushObject(false);
    lua_setfield(m_state, -2, "module");
    ioMRuntimeFillEnvironment(m_state, m_modulePath, m_module.get(), m_environmentId);
    lua_pop(m_state, 1);
    QString message;
    if (ioMRuntimeRunChunk(m_state, bytes, enciphered, ioMRuntimeTr("%1 module script").arg(name()),
                           m_environmentId, message))
        return true;
    ioMRuntimeLogError(ioMRuntimeTr("Error while running module Lua script for IO module %1 [%2]").arg(name(), message));
    return false;
}

void IoMRuntimeModule::collectStep()
{
    QString message;
    if (m_state && !ioMCollectGarbage(m_state, LUA_GCSTEP, &message))
        ioMRuntimeLogError("Error collecting IO module " + name() + ": " + message);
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
            const QString &name = templates[i].key;
            const int32_t instanceId = int32_t(id);
            if (kind == IoMConfiguration::TRIGGERS)
                m_triggers[name] = std::make_unique<IoMRuntimeTrigger>(m_state, instanceId, number);
            else if (kind == IoMConfiguration::CONDITIONS)
                m_conditions[name] = std::make_unique<IoMRuntimeCondition>(m_state, instanceId, number);
            else
                m_actions[name] = std::make_unique<IoMRuntimeAction>(m_state, instanceId, number);
            m_typeNames[{int32_t(kind), number}] = name;
        }
    }
}

IoMRuntimeInstance::~IoMRuntimeInstance()
{
    callLuaHandler(m_handlers[CLEANUP], QStringLiteral("Module cleanup handler"));
    // Whatever the module kept of this instance fails from here on.
    ioMRuntimeRelease(m_object);
    m_triggers.clear();
    m_conditions.clear();
    m_actions.clear();
    for (int i = HANDLER_COUNT - 1; i >= 0; --i)
        m_handlers[i].release();
    if (!m_environmentId.isNull())
        IoMEnvironment::remove(m_state, m_environmentId);
    QString message;
    for (int pass = 0; pass < 2; ++pass)
        if (!ioMCollectGarbage(m_state, LUA_GCCOLLECT, &message))
            ioMRuntimeLogError("Error collecting IO module instance " + displayName() + ": " + message);
}

QString IoMRuntimeInstance::displayName() const
{
    return DisplayNames::ioModuleInstanceName(m_module.get(), m_instance.get());
}

bool IoMRuntimeInstance::runScript(const QByteArray &bytes, bool enciphered, IoMRuntimeModule *module)
{
    if (!lua_checkstack(m_state, 8))
        return false;
    m_runtimeModule = module;
    const SoftwareVersion api = m_module ? m_module->package.ioModuleApiVersion : SoftwareVersion();
    m_environmentId = IoMEnvironment::create(m_state, api, m_module ? m_module->package.controllerApiVersion : 0);
    IoMEnvironment::push(m_state, m_environmentId);
    if (m_object.reference() == IoMLuaHandler::NONE || !m_object.state()) {
        ioMRuntimePushBox(m_state, this, IOM_RUNTIME_INSTANCE_CLASS, &ioMRuntimeInstanceIndex,
                          &ioMRuntimeInstanceNewIndex, "Instance");
        m_object = IoMLuaHandler::fromTop(m_state);
    }
    if (ioMApiAtLeast(api, 2, 0, 0)) {
        if (module)
            module->pushObject(true);
        else
            lua_pushnil(m_state);
        lua_setfield(m_state, -2, "module");
        m_object.push();
        lua_setfield(m_state, -2, "instance");
    } else {
        m_object.push();
        lua_setfield(m_state, -2, "module");
    }
    ioMRuntimeFillEnvironment(m_state, m_modulePath, m_module.get(), m_environmentId);
    lua_pop(m_state, 1);
    const QString moduleName = m_module ? m_module->name : QString();
    QString message;
    if (ioMRuntimeRunChunk(m_state, bytes, enciphered, moduleName, m_environmentId, message))
        return true;
    ioMRuntimeLogError(
        ioMRuntimeTr("Error while running instance Lua script for IO module %1 [%2]").arg(moduleName, message));
    return false;
}

void IoMRuntimeInstance::broadcast(const TriggerValueList &values)
{
    if (!lua_checkstack(m_state, 4))
        return;
    IoMCapturedVariables::toLua(m_state, values, true);
    const IoMLuaHandler argument = IoMLuaHandler::fromTop(m_state);
    callLuaHandlerWithValue(m_handlers[BROADCAST_EVENT], argument,
                            QStringLiteral("Module broadcast_event handler"));
}

void IoMRuntimeInstance::sendBroadcast(const TriggerValueList &values)
{
    auto event = std::make_unique<TriggerEvent>();
    event->type = TRIGGER_IO_MODULE;
    event->setIoModule(IOM_TRIGGER_BROADCAST, -1, -1);
    event->time = IoModulesAPI::engineTime();
    event->capturedVariables = values;
    TriggerValue sender;
    sender.setInteger(int32_t(m_id), -1);
    event->capturedVariables.push_back(std::move(sender));
    TriggerManager::instance().postMerged(std::move(event));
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

IoMRuntime::IoMRuntime() : rdm(std::make_unique<IoMRdm>()) {}

IoMRuntime::~IoMRuntime()
{
    // Instances live in their module's state: they go first.
    while (!instances.empty())
        instances.erase(instances.begin());
    while (!modules.empty())
        modules.erase(modules.begin());
}
