#pragma once

// The run-time side of the project's IO modules: one Lua state per module,
// the instances living in their module's state, and the context that owns
// them. Everything here runs on the IO-module thread.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_m_status_store.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>

struct lua_State;

// A Lua value kept in a state's registry; -2 (no reference) reads as nil.
class IoMLuaHandler
{
public:
    static constexpr int NONE = -2;

    IoMLuaHandler() = default;
    IoMLuaHandler(lua_State *state, int reference) : m_state(state), m_reference(reference) {}
    // Takes a reference to the value at the top of the stack and pops it.
    static IoMLuaHandler fromTop(lua_State *state);
    IoMLuaHandler(const IoMLuaHandler &other);
    IoMLuaHandler &operator=(const IoMLuaHandler &other);
    IoMLuaHandler(IoMLuaHandler &&other) noexcept;
    IoMLuaHandler &operator=(IoMLuaHandler &&other) noexcept;
    ~IoMLuaHandler();

    void push() const;
    void release();
    lua_State *state() const { return m_state; }
    int reference() const { return m_reference; }

private:
    lua_State *m_state = nullptr;
    int m_reference = NONE;
};

IoMLuaHandler callLuaHandler(const IoMLuaHandler &handler, const QString &name);
IoMLuaHandler callLuaHandlerWithValue(const IoMLuaHandler &handler, const IoMLuaHandler &value,
                                      const QString &name);
IoMLuaHandler callLuaHandlerWithBool(const IoMLuaHandler &handler, bool value, const QString &name);
// pushArguments runs after the handler was found to be a function and
// answers how many arguments it pushed.
IoMLuaHandler callLuaHandlerWithArguments(const IoMLuaHandler &handler, const QString &name,
                                          const std::function<int(lua_State *)> &pushArguments);

// Program objects that Lua holds by pointer in a box of a locked class
// metatable; releasing the box's reference clears it, so a handle Lua kept
// fails cleanly once the object is gone.
void ioMRuntimePushBox(lua_State *state, void *object, const char *className, int (*index)(lua_State *),
                       int (*newIndex)(lua_State *), const char *shownName);
// The object behind the value at index, or null with an error message pushed.
void *ioMRuntimeSelf(lua_State *state, int index, const char *className);
void ioMRuntimeRelease(IoMLuaHandler &object);

// Module code cannot hold the thread: each call into it has a time budget,
// checked by an instruction-count hook, and each state a memory cap. Once a
// call is over either bound it unwinds to the runtime whatever pcall it is in.
struct IoMLuaLimits
{
    static constexpr std::chrono::milliseconds CALL_BUDGET{2000};
    static constexpr size_t MEMORY_CAP = 64u * 1024u * 1024u;
    static constexpr int HOOK_INTERVAL = 10000;

    std::chrono::milliseconds callBudget = CALL_BUDGET;
    size_t memoryCap = MEMORY_CAP;
};

// Bytes that module code makes the program hold (texts, buffers, the objects
// it creates), counted with the Lua heap of their state against the
// module's memory cap. What is held is given back when the holder goes, also
// after its state closed.
class IoMHeldBytes
{
public:
    IoMHeldBytes() = default;
    ~IoMHeldBytes() { release(); }
    IoMHeldBytes(const IoMHeldBytes &) = delete;
    IoMHeldBytes &operator=(const IoMHeldBytes &) = delete;

    // Holds bytes in place of what was held. Inside module code a total past
    // the cap first runs a full collection, whose finalisers give back what
    // dead objects held; when that is not enough nothing changes, the running
    // call is over its memory bound and the answer is false. States the
    // runtime did not make count nothing.
    bool hold(lua_State *state, size_t bytes);
    // As hold for bytes that are already allocated: never refused.
    void keep(lua_State *state, size_t bytes);
    // Lowers what is held to bytes, if more; needs no state, so it also
    // serves after the state closed.
    void shrinkTo(size_t bytes);
    void release();
    size_t bytes() const { return m_bytes; }

private:
    bool change(lua_State *state, size_t bytes, bool refusable);

    std::shared_ptr<size_t> m_account;
    size_t m_bytes = 0;
};

// What each object handed to module code counts besides its buffers.
constexpr size_t IOM_OBJECT_HELD_BYTES = 1024;

// The memory bound's error of the running call (after a refused hold), as
// text or raised.
QByteArray ioMRuntimeMemoryBoundText(lua_State *state);
int ioMRaiseMemoryBound(lua_State *state);

// Tests bind functions of their own into each module state the runtime
// manager makes, right after its libraries are open.
using IoMStateHook = std::function<void(lua_State *state, Archive::ObjectId module)>;
IoMStateHook &ioMStateHookForTests();

// Runs a protected call of the function below nargs arguments under the
// budget; on failure the error text is in message.
bool ioMGuardedCall(lua_State *state, int nargs, int nresults, QString &message);
// True while the running call is over its time or memory bound.
bool ioMBudgetExceeded(lua_State *state);
// For loops in the program that module code sizes (no instruction of its own
// runs there for the hook to count): raises the bound's error once the
// running call is past its time.
void ioMCheckBudget(lua_State *state);
// The text of the bound the running call went over.
QString ioMBudgetText(lua_State *state);

class IoMRdm;
class IoMRuntimeInstance;
class IoMRuntimeTrigger;
struct IoMFacilities;
class IoMRuntimeCondition;
class IoMRuntimeAction;
struct IoMTriggerData;

class IoMRuntimeModule
{
public:
    enum Handler
    {
        SHARED_TABLE,
        INITIALISE,
        NET_UP,
        NET_DOWN,
        CLEANUP,
        TIME_CHANGE,
        HANDLER_COUNT
    };

    IoMRuntimeModule(Archive::ObjectId id, QString modulePath, IoMLuaLimits limits = {});
    ~IoMRuntimeModule();
    IoMRuntimeModule(const IoMRuntimeModule &) = delete;
    IoMRuntimeModule &operator=(const IoMRuntimeModule &) = delete;

    // False when the state could not be made (out of memory).
    bool isValid() const { return m_state != nullptr; }
    lua_State *state() const { return m_state; }
    Archive::ObjectId id() const { return m_id; }
    const QString &modulePath() const { return m_modulePath; }
    const Archive::ObjectPtr<IoModule> &record() const { return m_module; }
    const QUuid &environmentId() const { return m_environmentId; }
    QString name() const;
    // Runs the module script in a new environment; errors are logged.
    bool runScript(const QByteArray &bytes, bool enciphered);
    // One incremental collection step, under protection.
    void collectStep();

    const IoMLuaHandler &handler(Handler which) const { return m_handlers[which]; }
    void setHandler(Handler which, IoMLuaHandler handler) { m_handlers[which] = std::move(handler); }
    // Pushes this module as the Lua object of the given class name.
    void pushObject(bool asInstanceView);

private:
    Archive::ObjectId m_id;
    Archive::ObjectPtr<IoModule> m_module;
    QString m_modulePath;
    lua_State *m_state = nullptr;
    QUuid m_environmentId;
    IoMLuaHandler m_handlers[HANDLER_COUNT];
    IoMLuaHandler m_object;
    IoMLuaHandler m_viewObject;
};

class IoMRuntimeInstance
{
public:
    enum Handler
    {
        NET_UP,
        NET_DOWN,
        INITIALISE,
        CLEANUP,
        TIME_CHANGE,
        BROADCAST_EVENT,
        HANDLER_COUNT
    };

    static constexpr char LUA_CLASS[] = "IoM.Instance";

    IoMRuntimeInstance(Archive::ObjectId id, lua_State *state, QString modulePath,
                       IoMStatusStore *statusStore);
    ~IoMRuntimeInstance();
    IoMRuntimeInstance(const IoMRuntimeInstance &) = delete;
    IoMRuntimeInstance &operator=(const IoMRuntimeInstance &) = delete;

    // Runs the instance script in a new environment of the module's state;
    // module is the instance's runtime module (null: no module view).
    bool runScript(const QByteArray &bytes, bool enciphered, IoMRuntimeModule *module);
    // Calls broadcast_event with every value but the last, which names this instance.
    void broadcast(const TriggerValueList &values);
    // Posts the values with the sender's id as a broadcast event.
    void sendBroadcast(const TriggerValueList &values);
    QString displayName() const;
    const Archive::ObjectPtr<IoMInstance> &record() const { return m_instance; }
    const Archive::ObjectPtr<IoModule> &moduleRecord() const { return m_module; }
    IoMRuntimeModule *runtimeModule() const { return m_runtimeModule; }
    const QUuid &environmentId() const { return m_environmentId; }

    const QString &statusValue(const QString &key) const;
    bool hasStatus(const QString &key) const;
    void setStatusValue(const QString &key, const QString &value);

    Archive::ObjectId id() const { return m_id; }
    quint32 moduleId() const { return m_instance ? m_instance->ioModuleId : 0xFFFFFFFF; }
    const std::map<std::pair<int32_t, uint16_t>, QString> &typeNames() const { return m_typeNames; }
    const IoMLuaHandler &handler(Handler which) const { return m_handlers[which]; }
    void setHandler(Handler which, IoMLuaHandler handler) { m_handlers[which] = std::move(handler); }

    // The definitions of this instance by template name; null when none.
    IoMRuntimeTrigger *trigger(const QString &name) const;
    IoMRuntimeCondition *condition(const QString &name) const;
    IoMRuntimeAction *action(const QString &name) const;
    // The template name of (kind, type number); null when none.
    QString templateName(int32_t kind, uint16_t typeNumber) const;

    // Requests of the trigger manager. A true test or condition may extend
    // the captured variables.
    bool testTrigger(int32_t matchId, const IoMTriggerData &data, TriggerValueList &variables);
    void clearMatchData(uint16_t typeNumber, int32_t matchId);
    bool testCondition(const IoMTriggerData &data, TriggerValueList &variables);
    void runAction(const IoMTriggerData &data, const TriggerValueList &variables);

private:
    template <class T>
    T *findDefinition(const std::map<QString, std::unique_ptr<T>> &map, int32_t kind, uint16_t typeNumber,
                      QString &name) const;

    Archive::ObjectId m_id;
    Archive::ObjectPtr<IoMInstance> m_instance;
    Archive::ObjectPtr<IoModule> m_module;
    lua_State *m_state;
    QUuid m_environmentId;
    QString m_modulePath;
    std::map<std::pair<int32_t, uint16_t>, QString> m_typeNames;
    IoMStatusStore *m_statusStore;
    std::map<QString, QString> m_statusValues;
    IoMLuaHandler m_handlers[HANDLER_COUNT];
    IoMRuntimeModule *m_runtimeModule = nullptr;
    IoMLuaHandler m_object;
    std::map<QString, std::unique_ptr<IoMRuntimeTrigger>> m_triggers;
    std::map<QString, std::unique_ptr<IoMRuntimeCondition>> m_conditions;
    std::map<QString, std::unique_ptr<IoMRuntimeAction>> m_actions;
};

class IoMRuntime
{
public:
    IoMRuntime();
    ~IoMRuntime();
    IoMRuntime(const IoMRuntime &) = delete;
    IoMRuntime &operator=(const IoMRuntime &) = delete;

    std::map<Archive::ObjectId, std::unique_ptr<IoMRuntimeInstance>> instances;
    std::map<Archive::ObjectId, std::unique_ptr<IoMRuntimeModule>> modules;
    IoMStatusStore statusStore;
    int64_t engineTime = 0;
    QString modulesFolder;
    QString certificatePath;
    QString privateKeyPath;
    bool cloudConnected = false;
    IoMLuaLimits limits;
    // Made with the first object that needs one; outlives every module state.
    std::unique_ptr<IoMFacilities> facilities;
    std::unique_ptr<IoMRdm> rdm;
};
