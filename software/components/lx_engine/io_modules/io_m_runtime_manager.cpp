/*
 * Keeps the running modules and instances in step with the project archive and answers the events
 * other parts of the program send. Archive callbacks only merge changes into two pending maps
 * under m_pendingLock; a SYNCHRONISE event later turns them into removals and creations in
 * applyPendingChanges. Modules are made before instances and destroyed after them, because an
 * instance borrows the Lua state of its module. Match, condition, action, clear and broadcast
 * events are routed by instance id to a running instance, and an id that is not running gets a
 * false answer or is ignored. A refresh event moves the engine clock and does the periodic upkeep.
 */
#include "lx_engine/io_modules/io_m_runtime_manager.h"

#include "lx_engine/io_modules/io_m_facilities.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/io_modules/io_m_sandbox.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
// The number is registered on the first call and kept in a function-local static, so later calls
// return the same type and two threads racing for the first call still register it once.
#define IOM_EVENT_TYPE(Class)                                                                                \
    QEvent::Type Class::registeredType()                                                                     \
    {                                                                                                        \
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());                          \
        return type;                                                                                         \
    }

IOM_EVENT_TYPE(IoMEvent)
IOM_EVENT_TYPE(IoMClearMatchDataEvent)
IOM_EVENT_TYPE(IoMActionEvent)
IOM_EVENT_TYPE(IoMBroadcastEvent)
IOM_EVENT_TYPE(IoMMatchEvent)
IOM_EVENT_TYPE(IoMTestConditionEvent)
IOM_EVENT_TYPE(IoMRefreshEvent)

#undef IOM_EVENT_TYPE

namespace {

// The text goes in as an argument of "%s", so percent signs in module names or error texts are not
// read as format directives.
void ioMManagerLog(int level, const QString &text)
{
    engineLog(5, level, "%s", text.toUtf8().constData());
}

// Older modules name the instance script just "main script"; an exact 2.0.0
// with a release kind is a pre-release of 2.0.0 and still counts as older.
bool ioMManagerBelow200(const SoftwareVersion &version)
{
    // Traced: 1.9.0 is below, 2.0.0 with a release kind is below, plain 2.0.0 is not, and neither
    // is 2.0.1 or 2.1.0, with or without a release kind.
    if (version.major != 2)
        return version.major < 2;
    if (version.minor != 0 || version.build != 0)
        return false;
    return version.hasReleaseKind();
}

// Folds a signal into one entry per object: first is the newest state, second the state before the
// first recorded change. Null means the object does not exist at that end.
template <class T>
void ioMManagerMerge(IoMPendingChanges<T> &pending, const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        Archive::ObjectPtr<T> now(change.newObject);
        Archive::ObjectPtr<T> before(change.oldObject);
        auto found = pending.find(change.objectId);
        if (found == pending.end()) {
            if (now || before)
                pending.emplace(change.objectId, std::make_pair(now, before));
            continue;
        }
        // Only the newest state is replaced; the older one must stay as first seen. An object
        // added and then deleted goes from (X, null) to (null, null) and is dropped, while one
        // deleted and then put back goes from (null, old) to (new, old) and counts as changed.
        found->second.first = now;
        if (!found->second.first && !found->second.second)
            pending.erase(found);
    }
}

// Sorts by which ends exist: both is changed, only the new one is added, only the old one is
// removed. It inserts into the sets without clearing them, which applyPendingChanges relies on
// when it has already put instances into the changed set.
template <class T>
void ioMManagerClassify(const IoMPendingChanges<T> &pending, std::set<Archive::ObjectId> &added,
                        std::set<Archive::ObjectId> &changed, std::set<Archive::ObjectId> &removed)
{
    for (const auto &[id, objects] : pending) {
        const bool now = bool(objects.first);
        const bool before = bool(objects.second);
        if (now && before)
            changed.insert(id);
        else if (now)
            added.insert(id);
        else if (before)
            removed.insert(id);
    }
}

// A module or instance whose creation throws is logged and left out; the
// ones after it still load.
template <class Create> void ioMManagerCreateGuarded(const char *what, Archive::ObjectId id, Create create)
{
    QString reason;
    try {
        create();
        return;
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown C++ exception");
    }
    ioMManagerLog(2, QStringLiteral("%1 %2 could not be loaded [%3]").arg(QLatin1String(what)).arg(id).arg(reason));
}

} // namespace

IoMRuntimeManager::~IoMRuntimeManager()
{
    // The callbacks capture this and write to the pending maps, so the watchers go first, while
    // those members still exist.
    m_moduleChanges.reset();
    m_instanceChanges.reset();
    m_runtime.reset();
}

void IoMRuntimeManager::initialise(const QString &modulesFolder, const QString &certificatePath,
                                   const QString &privateKeyPath)
{
    // The old runtime is destroyed before the new one is built, so the two never hold their Lua
    // states at the same time.
    m_runtime.reset();
    m_runtime = std::make_unique<IoMRuntime>();
    // Set before any module is created: createModule then finds the flag true and leaves
    // engineTime at its starting 0 instead of taking m_latestEngineTime.
    m_needsRefresh.store(true, std::memory_order_release);
    m_runtime->modulesFolder = modulesFolder;
    m_runtime->certificatePath = certificatePath;
    m_runtime->privateKeyPath = privateKeyPath;
    try {
        // Watching starts before the ids are read, so a change falling in between is recorded
        // rather than lost. If such an object is then loaded below and also pending as added, the
        // count checks in createModule and createInstance skip the second creation.
        watchArchive();
        // Ids are collected first, so no archive iteration is open while module scripts run.
        // Instances follow in a second pass because createInstance needs the running module.
        std::vector<Archive::ObjectId> moduleIds;
        for (auto it = Archive::objects<IoModule>(0); it.next();)
            moduleIds.push_back(it->objectId());
        for (const Archive::ObjectId id : moduleIds)
            ioMManagerCreateGuarded("IO module", id, [&] { createModule(id); });
        std::vector<Archive::ObjectId> instanceIds;
        for (auto it = Archive::objects<IoMInstance>(0); it.next();)
            instanceIds.push_back(it->objectId());
        for (const Archive::ObjectId id : instanceIds)
            ioMManagerCreateGuarded("IO module instance", id, [&] { createInstance(id); });
    } catch (const std::exception &error) {
        // No open project: the runtime serves with nothing loaded.
        ioMManagerLog(1, QString::fromUtf8(error.what()));
    }
    m_runtime->engineTime = 0;
    m_initialisedOn = QThread::currentThread();
    m_initialised = true;
}

void IoMRuntimeManager::watchArchive()
{
    // The watchers outlive a repeated initialise; making them again would replace them needlessly,
    // as the callbacks refer to the manager and not to the runtime.
    if (m_moduleChanges)
        return;
    m_moduleChanges = std::make_unique<Archive::ArrayTransponder>(IoModule::ARRAY_ID, 0);
    // Records only. Creating or closing Lua states here would run module code inside the archive's
    // notification; that work waits for applyPendingChanges.
    m_moduleChanges->callback = [this](const Archive::ArrayChangeSignal &signal) {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        ioMManagerMerge(m_pendingModules, signal);
    };
    m_instanceChanges = std::make_unique<Archive::ArrayTransponder>(IoMInstance::ARRAY_ID, 0);
    m_instanceChanges->callback = [this](const Archive::ArrayChangeSignal &signal) {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        ioMManagerMerge(m_pendingInstances, signal);
    };
}

QString IoMRuntimeManager::modulePath(const IoModule &module) const
{
    return m_runtime->modulesFolder + "/" + module.package.id.toString();
}

// Returns quietly when the record is gone or the module already runs. A failed compilation leaves
// the module out, and with it its instances, whereas the result of runScript is not looked at, so
// a module whose script fails while running is still registered. Without a module main script the
// state is registered empty, for the instances to use.
void IoMRuntimeManager::createModule(Archive::ObjectId id)
{
    const Archive::ObjectPtr<IoModule> module = Archive::getObject<IoModule>(id, 0);
    if (!module || m_runtime->modules.count(id))
        return;
    auto runtimeModule = std::make_unique<IoMRuntimeModule>(id, modulePath(*module), m_runtime->limits);
    if (!runtimeModule->isValid())
        return;
    // Frames stop refreshing an empty runtime: the module's first script
    // must still see the engine's clock of now.
    if (!m_needsRefresh.load(std::memory_order_acquire))
        m_runtime->engineTime = m_latestEngineTime.load(std::memory_order_acquire);
    // Must come after the check above; set earlier, it would make that check fail each time and
    // the script would see a stale clock.
    m_needsRefresh.store(true, std::memory_order_release);
    if (const IoMStateHook &hook = ioMStateHookForTests())
        hook(runtimeModule->state(), id);
    if (!module->package.moduleMain.isEmpty()) {
        QByteArray chunk;
        bool scrambled = false;
        if (!compileMainScript(runtimeModule->state(), module, 1, chunk, scrambled))
            return;
        runtimeModule->runScript(chunk, scrambled);
    }
    m_runtime->modules[id] = std::move(runtimeModule);
}

void IoMRuntimeManager::createInstance(Archive::ObjectId id)
{
    const Archive::ObjectPtr<IoMInstance> instance = Archive::getObject<IoMInstance>(id, 0);
    if (!instance)
        return;
    const Archive::ObjectId moduleId = instance->ioModuleId;
    const auto runtimeModule = m_runtime->modules.find(moduleId);
    const Archive::ObjectPtr<IoModule> module = Archive::getObject<IoModule>(moduleId, 0);
    if (runtimeModule == m_runtime->modules.end() || m_runtime->instances.count(id) || !module)
        return;
    QByteArray chunk;
    bool scrambled = false;
    // Borrowed from the runtime module, which keeps ownership. The instance must therefore be
    // erased before its module is.
    lua_State *state = runtimeModule->second->state();
    if (!compileMainScript(state, module, 0, chunk, scrambled))
        return;
    auto runtimeInstance =
        std::make_unique<IoMRuntimeInstance>(id, state, modulePath(*module), &m_runtime->statusStore);
    runtimeInstance->runScript(chunk, scrambled, runtimeModule->second.get());
    m_runtime->instances[id] = std::move(runtimeInstance);
}

// Finds and compiles the instance main script (kind 0) or the module main script (kind 1). On
// success chunk is ready for runScript and scrambled tells which form of the file was read. On
// failure the reason is already logged, so callers just return.
bool IoMRuntimeManager::compileMainScript(lua_State *state, const Archive::ObjectPtr<IoModule> &module,
                                          int kind, QByteArray &chunk, bool &scrambled)
{
    const QString scriptName = kind == 0 ? module->package.instanceMain : module->package.moduleMain;
    const QString folder = modulePath(*module);
    QString path = folder + "/" + scriptName;
    scrambled = false;
    const QString notFound = QCoreApplication::translate("IoMScriptLoader", "File could not be found");
    const QString outside = QCoreApplication::translate("IoMScriptLoader", "File must lie inside the module folder");
    QString error;
    // The name comes from the project file: it may name no file outside the
    // module's own folder, and the refusal quotes nothing of what it names.
    // A name leading out is refused before anything is probed, so the answer
    // never tells whether an outside file exists.
    if (scriptName.isEmpty()) {
        error = notFound;
    } else if (!QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + "/")) {
        // The comparison is on the cleaned path and includes the trailing slash. With folder /m/a,
        // the name ../b/x.lua cleans to /m/b/x.lua and is refused; without the slash, ../ab/x.lua
        // would pass as a path starting with /m/a.
        error = outside;
    } else {
        // The plain file wins when both exist. If main.lua is missing, main.lua.dat is tried and
        // marked as scrambled.
        if (!QFileInfo::exists(path)) {
            path += ".dat";
            scrambled = true;
        }
        if (!QFileInfo::exists(path))
            error = notFound;
        else if (!ioMPathInside(folder, path))
            error = outside;
        else if (IoMScriptLoader::compileCheck(path, scrambled, state, chunk, error, module->name))
            return true;
    }
    QString message;
    if (kind == 1)
        message = QObject::tr("Compilation of module main script for IO module %1 failed [%2].");
    else if (ioMManagerBelow200(module->package.ioModuleApiVersion))
        message = QObject::tr("Compilation of main script for IO module %1 failed [%2].");
    else
        message = QObject::tr("Compilation of instance main script for IO module %1 failed [%2].");
    // Both values are filled in by one arg call, so a module name that itself contains %2 is not
    // replaced by the error text.
    ioMManagerLog(2, message.arg(module->name, error));
    return false;
}

// Brings the runtime up to date with the recorded changes. A changed object is removed and created
// anew, never altered in place. The lock is held until the maps are cleared, so a callback on
// another thread waits and its change falls into the next round.
void IoMRuntimeManager::applyPendingChanges()
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    if (m_pendingModules.empty() && m_pendingInstances.empty())
        return;
    std::set<Archive::ObjectId> modulesAdded, modulesChanged, modulesRemoved;
    ioMManagerClassify(m_pendingModules, modulesAdded, modulesChanged, modulesRemoved);
    std::set<Archive::ObjectId> instancesAdded, instancesChanged, instancesRemoved;
    try {
        // The usage index also finds instances that are not running. If module 7 failed to compile
        // earlier, its instance 12 was never created; once module 7 is corrected, this lookup
        // gives 12 another try. A failing lookup is logged, and the loop below still covers the
        // running instances.
        for (const Archive::ObjectId module : modulesChanged)
            for (const Archive::ObjectId instance :
                 UsageTracker::referrersOf(IoModule::ARRAY_ID, module, IoMInstance::ARRAY_ID, 0))
                instancesChanged.insert(instance);
    } catch (const std::exception &error) {
        ioMManagerLog(1, QString::fromUtf8(error.what()));
    }
    // Every running instance of a changed or removed module lives in the
    // state that is about to close, whatever the usage index says.
    for (const auto &[id, instance] : m_runtime->instances)
        if (modulesChanged.count(instance->moduleId()) || modulesRemoved.count(instance->moduleId()))
            instancesChanged.insert(id);
    ioMManagerClassify(m_pendingInstances, instancesAdded, instancesChanged, instancesRemoved);

    std::set<Archive::ObjectId> instancesToRemove = instancesRemoved;
    instancesToRemove.insert(instancesChanged.begin(), instancesChanged.end());
    std::set<Archive::ObjectId> modulesToRemove = modulesRemoved;
    modulesToRemove.insert(modulesChanged.begin(), modulesChanged.end());
    std::set<Archive::ObjectId> modulesToCreate = modulesAdded;
    for (const Archive::ObjectId id : modulesChanged)
        if (!modulesRemoved.count(id))
            modulesToCreate.insert(id);
    std::set<Archive::ObjectId> instancesToCreate = instancesAdded;
    // An instance can be in both sets: when module 7 changes and its instance 12 is deleted in the
    // same round, 12 is changed through its module and removed by itself, and must not come back.
    // Instances of a removed module are tried, but createInstance finds no running module and
    // returns.
    for (const Archive::ObjectId id : instancesChanged)
        if (!instancesRemoved.count(id))
            instancesToCreate.insert(id);

    // The order matters: instances hold Lua references in their module's state, so they go before
    // the modules, and modules are created before the instances that look them up.
    for (const Archive::ObjectId id : instancesToRemove)
        m_runtime->instances.erase(id);
    for (const Archive::ObjectId id : modulesToRemove)
        m_runtime->modules.erase(id);
    for (const Archive::ObjectId id : modulesToCreate)
        ioMManagerCreateGuarded("IO module", id, [&] { createModule(id); });
    for (const Archive::ObjectId id : instancesToCreate)
        ioMManagerCreateGuarded("IO module instance", id, [&] { createInstance(id); });
    m_pendingModules.clear();
    m_pendingInstances.clear();
}

bool IoMRuntimeManager::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == IoMRefreshEvent::registeredType()) {
        auto *refresh = static_cast<IoMRefreshEvent *>(event);
        // The clock is set first so that what runs below sees the new time, and the promise is
        // fulfilled last, when the refresh is complete.
        m_runtime->engineTime = refresh->time;
        m_runtime->statusStore.flush();
        ioMFacilitiesRefresh(*m_runtime, refresh->time);
        for (const auto &module : m_runtime->modules)
            module.second->collectStep();
        // With no modules left the flag drops to false; createModule raises it again and catches
        // up on the clock.
        m_needsRefresh.store(!m_runtime->modules.empty(), std::memory_order_release);
        refresh->promise.set_value(0);
        return true;
    }
    if (type == IoMMatchEvent::registeredType()) {
        ++m_matchCount;
        auto *request = static_cast<IoMMatchEvent *>(event);
        IoMRuntimeInstance *instance = runtimeInstance(request->instance);
        const IoMTriggerData *data = request->spec.ioModule.get();
        // Stays false when the instance is not running, or when the request lacks its data or the
        // list for captured variables. The test writes to the caller's list directly.
        bool answer = false;
        if (instance && data && request->capturedVariables)
            answer = instance->testTrigger(request->match, *data, *request->capturedVariables);
        request->promise.set_value(answer);
        return true;
    }
    if (type == IoMTestConditionEvent::registeredType()) {
        auto *request = static_cast<IoMTestConditionEvent *>(event);
        IoMRuntimeInstance *instance = request->data ? runtimeInstance(request->data->instanceId) : nullptr;
        // Without an instance the answer is false whatever the invert flag.
        bool answer = false;
        if (instance) {
            // The condition works on a copy of the event's variables, which is handed back whether
            // the answer is true or false.
            TriggerValueList variables = request->event.capturedVariables;
            // Inequality applies the invert flag: a true test with negate 1 gives false, a false
            // test with negate 1 gives true, and negate 0 leaves the result as it is.
            answer = instance->testCondition(*request->data, variables) != (request->negate != 0);
            if (request->capturedVariables)
                *request->capturedVariables = std::move(variables);
        }
        request->promise.set_value(answer);
        return true;
    }
    if (type == IoMClearMatchDataEvent::registeredType()) {
        const auto *request = static_cast<IoMClearMatchDataEvent *>(event);
        if (IoMRuntimeInstance *instance = runtimeInstance(request->instance))
            instance->clearMatchData(request->index, request->match);
        return true;
    }
    if (type == IoMActionEvent::registeredType()) {
        const auto *request = static_cast<IoMActionEvent *>(event);
        if (IoMRuntimeInstance *instance = request->data ? runtimeInstance(request->data->instanceId) : nullptr)
            instance->runAction(*request->data, request->event.capturedVariables);
        return true;
    }
    if (type == IoMBroadcastEvent::registeredType()) {
        broadcast(static_cast<IoMBroadcastEvent *>(event)->values);
        return true;
    }
    if (type == IoMEvent::registeredType()) {
        const auto *request = static_cast<IoMEvent *>(event);
        if (request->code == IoMEvent::SYNCHRONISE) {
            ++m_synchroniseCount;
            applyPendingChanges();
        } else if (request->code == IoMEvent::SET_MODULES_FOLDER) {
            // Affects paths built from now on; modules and instances already running keep the path
            // they were constructed with.
            m_runtime->modulesFolder = request->folder;
        }
        return true;
    }
    return QObject::event(event);
}

// The pointer is borrowed and lasts until the instance is erased, so it should not be kept beyond
// the current event.
IoMRuntimeInstance *IoMRuntimeManager::runtimeInstance(int64_t id) const
{
    // Checked before the cast, since a narrowing to 32 bits would turn 4294967297 into 1 and
    // address the wrong instance.
    if (id < 0 || id > 0xFFFFFFFFLL)
        return nullptr;
    const auto found = m_runtime->instances.find(Archive::ObjectId(id));
    return found == m_runtime->instances.end() ? nullptr : found->second.get();
}

void IoMRuntimeManager::broadcast(const TriggerValueList &values)
{
    if (values.empty()) {
        engineLog(5, 5, "%s",
                  QCoreApplication::translate("IoMRuntimeManager", "Empty broadcast event received")
                      .toUtf8()
                      .constData());
        return;
    }
    // The last value names the receiving instance.
    int32_t target = INT32_MAX;
    // A last value that is not an integer drops the broadcast silently, as does a target that is
    // not running. For the values 5, "a", 12 the receiver is instance 12, and it is passed the
    // whole list, target included.
    if (!values.back().toInteger(target))
        return;
    const auto found = m_runtime->instances.find(Archive::ObjectId(target));
    if (found != m_runtime->instances.end())
        found->second->broadcast(values);
}
