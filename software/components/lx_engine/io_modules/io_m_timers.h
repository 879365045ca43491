#pragma once

// Alarms at a local time of day, timers and stopwatches over the engine
// clock, all moved by the per-frame refresh of the IO-module runtime.

#include "lx_engine/io_modules/io_m_object.h"

#include "tarnix_core/util/date_time.h"
#include "tarnix_core/util/software_version.h"

#include <QTime>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

struct lua_State;


// The active objects of one kind, by address; the set keeps none alive.
template <class T> class IoMActiveSet
{
public:
    void join(T *object) { m_active.insert(object); }
    void leave(T *object) { m_active.erase(object); }
    bool contains(T *object) const { return m_active.count(object) > 0; }
    size_t size() const { return m_active.size(); }
    // The objects as the pass starts, each held for the pass, so that one
    // collected by a handler of the pass is not visited after its deletion.
    std::vector<IoMShared<T>> snapshot() const
    {
        std::vector<IoMShared<T>> held;
        held.reserve(m_active.size());
        for (T *object : m_active)
            held.emplace_back(object);
        return held;
    }

private:
    std::set<T *> m_active;
};

class IoMAlarm;
class IoMTimer;
class IoMStopwatch;

class IoMAlarmService : public IoMActiveSet<IoMAlarm>
{
public:
    IoMAlarmService();
    void refresh(int64_t engineTime);
    // The local clock; tests set their own.
    std::function<void(Tarnix::DateTime &)> localNow;
};

class IoMTimerService : public IoMActiveSet<IoMTimer>
{
public:
    void refresh(int64_t engineTime);
};

class IoMStopwatchService : public IoMActiveSet<IoMStopwatch>
{
public:
    void refresh(int64_t engineTime);
};

class IoMAlarm : public IoMCounted
{
public:
    IoMAlarm(IoMAlarmService *service, lua_State *state);
    ~IoMAlarm() override;
    IoMLuaHandler *luaHandlers() override { return &handler; }

    void start();
    void cancel();
    void setTime(int hour, int minute, int second);
    bool isActive() const { return m_state == 1; }
    bool conditionValid() const { return m_time.isValid(); }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool on) { m_singleShot = on; }
    void refresh(const Tarnix::DateTime &now);

    IoMLuaHandler handler;

private:
    IoMAlarmService *m_service;
    int m_state = 0;
    bool m_singleShot = true;
    QTime m_time;
    Tarnix::DateTime m_lastFired;
};

class IoMTimer : public IoMCounted
{
public:
    IoMTimer(IoMTimerService *service, lua_State *state);
    ~IoMTimer() override;
    IoMLuaHandler *luaHandlers() override { return &handler; }

    void start();
    void stop();
    // Milliseconds, kept in hundredths of a second.
    void setInterval(int64_t milliseconds);
    int64_t interval() const { return m_interval; }
    int64_t remainingTime() const;
    bool isActive() const { return m_state != 0; }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool on) { m_singleShot = on; }
    void refresh(int64_t engineTime);

    IoMLuaHandler handler;

private:
    void expire();

    IoMTimerService *m_service;
    int m_state = 0;
    bool m_singleShot = false;
    int64_t m_start = 0;
    int64_t m_interval = 0;
    int64_t m_now = std::numeric_limits<int64_t>::max();
};

class IoMStopwatch : public IoMCounted
{
public:
    explicit IoMStopwatch(IoMStopwatchService *service);
    ~IoMStopwatch() override;

    void start();
    void stop();
    void reset();
    bool isActive() const { return m_state != 0; }
    // Hundredths of a second.
    int64_t total() const { return m_total; }
    void refresh(int64_t engineTime);

private:
    IoMStopwatchService *m_service;
    int m_state = 0;
    int64_t m_last = 0;
    int64_t m_total = 0;
};

namespace IoMTimers {

void registerAlarm(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerTimer(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerStopwatch(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMTimers
