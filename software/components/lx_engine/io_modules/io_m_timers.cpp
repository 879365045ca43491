#include "lx_engine/io_modules/io_m_timers.h"

#include "lx_engine/io_modules/io_modules_api.h"

#include "tarnix_core/util/current_date_time.h"
#include "tarnix_core/util/log.h"

#include <iterator>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

void ioMTimersLog(const char *text)
{
    engineLog(5, 2, "%s", QString::fromLatin1(text).toLocal8Bit().constData());
}

bool ioMTimersSameSecond(const Tarnix::DateTime &a, const Tarnix::DateTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// Lua integers are 32 bits wide.
void ioMTimersPushMs(lua_State *state, int64_t hundredths)
{
    lua_pushinteger(state, lua_Integer(int32_t(hundredths * 10)));
}

extern const IoMClass IOM_ALARM_CLASS;
extern const IoMClass IOM_TIMER_CLASS;
extern const IoMClass IOM_STOPWATCH_CLASS;

template <class T> T *ioMTimersSelf(lua_State *state);
template <> IoMAlarm *ioMTimersSelf(lua_State *state)
{
    return IoMObjects::self<IoMAlarm>(state, 1, IOM_ALARM_CLASS);
}
template <> IoMTimer *ioMTimersSelf(lua_State *state)
{
    return IoMObjects::self<IoMTimer>(state, 1, IOM_TIMER_CLASS);
}
template <> IoMStopwatch *ioMTimersSelf(lua_State *state)
{
    return IoMObjects::self<IoMStopwatch>(state, 1, IOM_STOPWATCH_CLASS);
}

template <class T, bool (T::*Query)() const> int ioMTimersBool(lua_State *state)
{
    lua_pushboolean(state, (ioMTimersSelf<T>(state)->*Query)());
    return 1;
}

template <class T, void (T::*Action)()> int ioMTimersAction(lua_State *state)
{
    (ioMTimersSelf<T>(state)->*Action)();
    return 0;
}

template <class T> int ioMTimersSetSingleShot(lua_State *state)
{
    ioMTimersSelf<T>(state)->setSingleShot(lua_toboolean(state, 2));
    return 0;
}

int ioMAlarmSetTime(lua_State *state)
{
    IoMAlarm *alarm = ioMTimersSelf<IoMAlarm>(state);
    const auto hour = luaL_checkinteger(state, 2);
    const auto minute = luaL_checkinteger(state, 3);
    const auto second = luaL_checkinteger(state, 4);
    alarm->setTime(int(hour), int(minute), int(second));
    return 0;
}

int ioMTimerInterval(lua_State *state)
{
    ioMTimersPushMs(state, ioMTimersSelf<IoMTimer>(state)->interval());
    return 1;
}

int ioMTimerSetInterval(lua_State *state)
{
    IoMTimer *timer = ioMTimersSelf<IoMTimer>(state);
    timer->setInterval(int64_t(luaL_checkinteger(state, 2)));
    return 0;
}

int ioMTimerRemaining(lua_State *state)
{
    const int64_t remaining = ioMTimersSelf<IoMTimer>(state)->remainingTime();
    lua_pushinteger(state, remaining < 0 ? -1 : lua_Integer(int32_t(remaining * 10)));
    return 1;
}

int ioMStopwatchElapsed(lua_State *state)
{
    ioMTimersPushMs(state, ioMTimersSelf<IoMStopwatch>(state)->total());
    return 1;
}

const IoMClass IOM_ALARM_CLASS{
    "IoM.Alarm",
    "Alarm",
    {ioMHandlerMember("alarm_handler", 0),
     {"condition_valid", nullptr, &ioMTimersBool<IoMAlarm, &IoMAlarm::conditionValid>},
     {"active", nullptr, &ioMTimersBool<IoMAlarm, &IoMAlarm::isActive>},
     {"single_shot", nullptr, &ioMTimersBool<IoMAlarm, &IoMAlarm::singleShot>, &ioMTimersSetSingleShot<IoMAlarm>},
     {"cancel", &ioMTimersAction<IoMAlarm, &IoMAlarm::cancel>},
     {"start", &ioMTimersAction<IoMAlarm, &IoMAlarm::start>},
     {"set_time", &ioMAlarmSetTime}}};
const IoMClass IOM_TIMER_CLASS{
    "IoM.Timer",
    "Timer",
    {ioMHandlerMember("timeout_handler", 0),
     {"interval", nullptr, &ioMTimerInterval, &ioMTimerSetInterval},
     {"remaining_time", nullptr, &ioMTimerRemaining},
     {"active", nullptr, &ioMTimersBool<IoMTimer, &IoMTimer::isActive>},
     {"single_shot", nullptr, &ioMTimersBool<IoMTimer, &IoMTimer::singleShot>, &ioMTimersSetSingleShot<IoMTimer>},
     {"start", &ioMTimersAction<IoMTimer, &IoMTimer::start>},
     {"stop", &ioMTimersAction<IoMTimer, &IoMTimer::stop>}}};
const IoMClass IOM_STOPWATCH_CLASS{"IoM.Stopwatch",
                                   "Stopwatch",
                                   {{"elapsed", nullptr, &ioMStopwatchElapsed},
                                    {"active", nullptr, &ioMTimersBool<IoMStopwatch, &IoMStopwatch::isActive>},
                                    {"start", &ioMTimersAction<IoMStopwatch, &IoMStopwatch::start>},
                                    {"stop", &ioMTimersAction<IoMStopwatch, &IoMStopwatch::stop>},
                                    {"reset", &ioMTimersAction<IoMStopwatch, &IoMStopwatch::reset>}}};

int ioMAlarmNew(lua_State *state)
{
    IoMAlarmService *alarms = IoModulesAPI::alarms();
    IoMObjects::push(state, alarms ? new IoMAlarm(alarms, state) : nullptr, IOM_ALARM_CLASS);
    return 1;
}

int ioMTimerNew(lua_State *state)
{
    IoMTimerService *timers = IoModulesAPI::timers();
    IoMObjects::push(state, timers ? new IoMTimer(timers, state) : nullptr, IOM_TIMER_CLASS);
    return 1;
}

int ioMStopwatchNew(lua_State *state)
{
    IoMStopwatchService *stopwatches = IoModulesAPI::stopwatches();
    IoMObjects::push(state, stopwatches ? new IoMStopwatch(stopwatches) : nullptr, IOM_STOPWATCH_CLASS);
    return 1;
}

} // namespace

// --- Alarms

IoMAlarmService::IoMAlarmService() : localNow(&currentLocalDateTime) {}

void IoMAlarmService::refresh(int64_t)
{
    for (const IoMShared<IoMAlarm> &alarm : snapshot()) {
        if (!alarm->isActive())
            continue;
        Tarnix::DateTime now;
        localNow(now);
        alarm->refresh(now);
    }
}

IoMAlarm::IoMAlarm(IoMAlarmService *service, lua_State *state)
    : handler(state, IoMLuaHandler::NONE), m_service(service)
{}

IoMAlarm::~IoMAlarm()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMAlarm::start()
{
    if (m_state == 1)
        return;
    if (!m_time.isValid()) {
        ioMTimersLog("Cannot start an Alarm until a valid time is set\n");
        return;
    }
    m_state = 1;
    m_service->join(this);
}

void IoMAlarm::cancel()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMAlarm::setTime(int hour, int minute, int second)
{
    m_time = QTime(hour, minute, second, 0);
    if (m_time.isValid())
        return;
    m_state = 0;
    m_service->leave(this);
    ioMTimersLog("Invalid time set on Alarm. Cannot start an Alarm until a valid time is set\n");
}

void IoMAlarm::refresh(const Tarnix::DateTime &now)
{
    if (m_state != 1 || ioMTimersSameSecond(now, m_lastFired))
        return;
    if (m_time.hour() != now.hour || m_time.minute() != now.minute || m_time.second() != now.second)
        return;
    if (m_singleShot)
        cancel();
    IoMObjects::callWithSelf(this, IOM_ALARM_CLASS, handler, QStringLiteral("Alarm handler"));
    m_lastFired = now;
}

// --- Timers

void IoMTimerService::refresh(int64_t engineTime)
{
    for (const IoMShared<IoMTimer> &timer : snapshot())
        timer->refresh(engineTime);
}

IoMTimer::IoMTimer(IoMTimerService *service, lua_State *state)
    : handler(state, IoMLuaHandler::NONE), m_service(service)
{}

IoMTimer::~IoMTimer()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMTimer::start()
{
    if (m_interval < 0) {
        ioMTimersLog("Attempt to start an IO module timer with a negative interval.\n");
        return;
    }
    m_state = 1;
    m_service->join(this);
}

void IoMTimer::stop()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMTimer::setInterval(int64_t milliseconds)
{
    if (milliseconds < 0) {
        m_interval = -1;
        ioMTimersLog("Negative interval set for an IO module timer. Timer deactivated. Negative interval timers "
                     "cannot be activated.\n");
        stop();
        return;
    }
    m_interval = milliseconds / 10;
    if (m_state != 0)
        start();
}

int64_t IoMTimer::remainingTime() const
{
    switch (m_state) {
    case 0:
        return -1;
    case 1:
        return m_interval;
    default: {
        const int64_t left = m_interval - (m_now - m_start);
        return left > 0 ? left : 0;
    }
    }
}

void IoMTimer::refresh(int64_t engineTime)
{
    if (m_state == 0)
        return;
    m_now = engineTime;
    if (m_state == 1) {
        m_start = engineTime;
        m_state = 2;
        return;
    }
    const int64_t elapsed = engineTime - m_start;
    if (elapsed < 0)
        m_start = engineTime;
    else if (elapsed >= m_interval)
        expire();
}

void IoMTimer::expire()
{
    if (m_singleShot)
        stop();
    IoMObjects::callWithSelf(this, IOM_TIMER_CLASS, handler, QStringLiteral("Timer timeout handler"));
    if (m_state == 1) {
        m_start = m_now;
        m_state = 2;
    } else if (m_state == 2) {
        m_start = m_interval > 0 ? m_now - ((m_now - m_start) % m_interval) : m_now;
    }
}

// --- Stopwatches

void IoMStopwatchService::refresh(int64_t engineTime)
{
    for (const IoMShared<IoMStopwatch> &stopwatch : snapshot())
        stopwatch->refresh(engineTime);
}

IoMStopwatch::IoMStopwatch(IoMStopwatchService *service) : m_service(service) {}

IoMStopwatch::~IoMStopwatch()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMStopwatch::start()
{
    if (m_state != 0)
        return;
    m_state = 1;
    m_service->join(this);
}

void IoMStopwatch::stop()
{
    m_state = 0;
    m_service->leave(this);
}

void IoMStopwatch::reset()
{
    m_total = 0;
    if (m_state != 0)
        m_state = 1;
}

void IoMStopwatch::refresh(int64_t engineTime)
{
    if (m_state == 0)
        return;
    if (m_state == 1) {
        m_last = engineTime;
        m_state = 2;
        return;
    }
    // A clock that went back re-bases without taking time off the total.
    if (engineTime > m_last)
        m_total += engineTime - m_last;
    m_last = engineTime;
}

namespace IoMTimers {

void registerAlarm(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {}, {{"new", &ioMAlarmNew}}, &IOM_ALARM_CLASS);
}

void registerTimer(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {}, {{"new", &ioMTimerNew}}, &IOM_TIMER_CLASS);
}

void registerStopwatch(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {}, {{"new", &ioMStopwatchNew}}, &IOM_STOPWATCH_CLASS);
}

} // namespace IoMTimers
