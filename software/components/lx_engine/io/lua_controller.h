#pragma once

// The process-wide trigger-script controller: compiles every trigger script
// of the open project into one shared Lua state, keeps each as bytecode and
// runs one whenever a trigger action or condition asks for it.

#include "lx_objects/universe.h"

#include "tarnix_core/util/date_time.h"

#include <QByteArray>
#include <QEvent>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

struct lua_State;
struct TriggerEvent;

namespace LuaBounds {
struct Meter;
}

constexpr int SCRIPT_MEMORY_LIMIT_KB = 8192;
constexpr int SCRIPT_GC_THRESHOLD_KB = 100;
// Inside a run the state may not grow past this, so one script cannot take
// the process's memory; the ceiling above still blocks the next run.
constexpr int SCRIPT_RUN_ALLOCATION_LIMIT_KB = 2 * SCRIPT_MEMORY_LIMIT_KB;
// A run on the playback thread longer than this is ended; well above one
// 60 ms frame so that real scripts never meet it.
constexpr int64_t SCRIPT_RUN_TIME_BUDGET_US = 1000000;
// Posted pushes hold copies of their texts outside every script's memory
// bound until the event loop discards them; past this none is posted.
constexpr size_t SCRIPT_PUSH_PENDING_LIMIT_BYTES = size_t(SCRIPT_MEMORY_LIMIT_KB) * 1024;


class LuaController
{
public:
    class LuaPushRequestEvent : public QEvent
    {
    public:
        LuaPushRequestEvent(const QString &key, const QString &value);
        ~LuaPushRequestEvent() override;
        static QEvent::Type eventType();
        // The texts of the pushes posted and not yet discarded, in bytes.
        static size_t pendingBytes();
        // Whether a push of these texts stays within the bound below.
        static bool roomFor(const QString &key, const QString &value);

        QString key;
        QString value;
    };

    static LuaController &instance();

    LuaController();
    ~LuaController();
    LuaController(const LuaController &) = delete;
    LuaController &operator=(const LuaController &) = delete;

    void compileScripts();
    bool runScript(uint32_t scriptId, TriggerEvent *event, int32_t triggerNumber, const char *label);
    void reset();

    // The IO-module thread calls these without the run lock, while reset may
    // empty the tables on another thread: they take a lock of their own.
    int32_t findUniverse(const UniverseKey &key) const;
    int32_t findPowerSupply(int32_t number) const;
    int32_t findRemoteDevice(uint8_t typeLetter, uint8_t number) const;

    static void updateCurrentTime();
    // The local date and time scripts live in: the simulated one while a
    // project simulation tells the engine one (then true), else the
    // computer's.
    static bool localNow(Tarnix::DateTime &now);
    static Tarnix::DateTime currentTime();

    // Read by the interface functions while a run holds the lock, and by
    // the IO-module dispatch, which sets and clears it around its event.
    TriggerEvent *currentEvent() const { return _pCurrentEvent; }
    // The interface reads the event of its own thread (set here as well),
    // so a script on one thread never sees another thread's event.
    void setCurrentEvent(TriggerEvent *event);
    int32_t currentTriggerNumber() const { return _currentTriggerNumber; }

    // For inspection.
    bool hasScript(uint32_t scriptId);
    bool hasState();
    int memoryInUseKB();
    // The run time budget; tests shorten it.
    void setRunTimeBudget(int64_t microseconds);

private:
    struct UniverseKeyOrder
    {
        bool operator()(const UniverseKey &a, const UniverseKey &b) const;
    };
    struct Allocator
    {
        size_t inUse = 0;
        bool limited = false;
    };
    static void *allocate(void *user, void *block, size_t oldSize, size_t newSize);
    static void countHook(lua_State *state, struct lua_Debug *record);
    // Raises the budget error once a bounded call is over its time; the
    // count hook and the bounded library functions call it.
    static void checkBudget(lua_State *state);
    static bool budgetSpent(lua_State *state);
    int memoryKB() const;
    bool openState();
    // Closes the state, its finalisers under protection; null afterwards.
    void closeState();
    // Opens the libraries and registers the interface; false with Lua's text.
    bool prepareState(std::string &message);
    // The run time budget, the allocation limit and the hook of a script run.
    void beginBoundedCall(int64_t start);
    void endBoundedCall();

    TriggerEvent *_pCurrentEvent = nullptr;
    int32_t _currentTriggerNumber = -1;
    std::map<uint32_t, QByteArray> _scripts;
    std::map<UniverseKey, int32_t, UniverseKeyOrder> _universes;
    std::map<int32_t, int32_t> _powerSupplies;
    std::map<std::pair<uint8_t, uint8_t>, int32_t> _remoteDevices;
    // Guards the three tables above; taken after _mutex, never before it.
    mutable std::mutex _lookupMutex;
    lua_State *_pLuaState = nullptr;
    std::mutex _mutex;

    Allocator m_allocator;
    std::unique_ptr<LuaBounds::Meter> m_meter;
    bool m_budgetSpent = false;
    int64_t m_runStart = 0;
    int64_t m_runBudget = SCRIPT_RUN_TIME_BUDGET_US;
};
