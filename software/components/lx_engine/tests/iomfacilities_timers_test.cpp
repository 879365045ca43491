/*
 * Checks timers, stopwatches and alarms by choosing the time passed to each refresh. For timers
 * and stopwatches that time counts hundredths of a second while scripts see milliseconds, so a
 * step of 6 is 60 ms. Handlers run during a refresh, and a later lua() call reads what they left
 * in globals. Alarms follow a clock of their own, which one test replaces and another fakes for a
 * child process.
 */
#include "iomfacilities_test_support.h"

#include "lx_engine/io_modules/io_m_facilities.h"

#include "tarnix_core/util/log.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using IoMFacilitiesTest::IoMFacilityLua;
using IoMRuntimeTest::iomruntimeOnIoThread;
using TriggersTest::LogCapture;

// Compared with whole logged lines, so the line end is part of the text.
const char IOMTIMERS_NEGATIVE_SET[] = "Negative interval set for an IO module timer. Timer deactivated. Negative "
                                      "interval timers cannot be activated.\n";
const char IOMTIMERS_NEGATIVE_START[] = "Attempt to start an IO module timer with a negative interval.\n";

// The lines as logged, line ends included.
class IoMTimersRawLog
{
public:
    // The sink is a static function, so the object passes itself along as user data and has to
    // stay in place until the destructor removes the sink.
    IoMTimersRawLog() { Tarnix::addLogSink(&IoMTimersRawLog::sink, this); }
    ~IoMTimersRawLog() { Tarnix::removeLogSink(&IoMTimersRawLog::sink); }
    bool contains(const std::string &text)
    {
        // Lines can arrive from the IO-module thread while the test thread searches.
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_lines.begin(), m_lines.end(), text) != m_lines.end();
    }

private:
    static void sink(uint32_t code, int64_t, const char *text, void *user)
    {
        auto *self = static_cast<IoMTimersRawLog *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // 130 + 40 + 2 = 172. Lines with another code are dropped, so contains() cannot find them.
        if (code == 130 + 8 * 5 + 2)
            self->m_lines.emplace_back(text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(IoMFacilityLua, ANewTimerIsStoppedAndThenExpiresAtEveryRefresh)
{
    // remaining_time is -1 while a timer is stopped. Once started with interval 0, it is 0.
    EXPECT_EQ(lua("t = iomodules.Timer.new() return t.interval .. tostring(t.single_shot) .. tostring(t.active) .. "
                  "t.remaining_time"),
              "0falsefalse-1");
    EXPECT_EQ(lua("n = 0 t.timeout_handler = function(me) n = n + 1 end t:start() return tostring(t.active) .. "
                  "t.remaining_time"),
              "true0");
    // Interval 0 is due at each refresh, but the first one after start() sets the base: 5 fires
    // nothing, 6 and 7 fire once each.
    refresh(5);
    EXPECT_EQ(lua("return n"), "0") << "the first refresh is the base";
    refresh(6);
    refresh(7);
    EXPECT_EQ(lua("return n"), "2");
}

TEST_F(IoMFacilityLua, ASecondTimerKeepsItsCyclesWithoutDrift)
{
    lua("fired = {} t = iomodules.Timer.new() t.interval = 1000 "
        "t.timeout_handler = function(me) fired[#fired + 1] = me.remaining_time end t:start()");
    std::vector<int64_t> expiries;
    int seen = 0;
    // 1000 ms are 100 units of refresh time, so from base 0 the timer is due at 100, 200, 300 and
    // 400 and fires at the next multiple of 6: 102, 204, 300 and 402. Counting from the late
    // firing instead would make the third due at 304 and seen at 306.
    for (int64_t time = 0; time <= 420; time += 6) {
        refresh(time);
        const int count = std::stoi(lua("return #fired"));
        if (count != seen)
            expiries.push_back(time);
        seen = count;
    }
    EXPECT_EQ(expiries, (std::vector<int64_t>{102, 204, 300, 402}));
    // The next expiry is due at 500, and 500 - 420 = 80 units are 800 ms.
    EXPECT_EQ(lua("return t.remaining_time"), "800") << "at 420, cycling from 400";
}

TEST_F(IoMFacilityLua, IntervalsAreHundredthsAndNegativeOnesStopTheTimer)
{
    IoMTimersRawLog log;
    // Intervals are rounded down to whole hundredths of a second: 15 gives 10, 5 gives 0, and -5
    // further down gives -10 rather than 0.
    EXPECT_EQ(lua("t = iomodules.Timer.new() t.interval = 15 local a = t.interval t.interval = 5 "
                  "return a .. ',' .. t.interval"),
              "10,0");
    EXPECT_EQ(lua("t:start() t.interval = -5 return t.interval .. tostring(t.active)"), "-10false");
    EXPECT_TRUE(log.contains(IOMTIMERS_NEGATIVE_SET));
    // start() with a negative interval logs a line of its own and leaves the timer stopped.
    EXPECT_EQ(lua("t:start() return tostring(t.active)"), "false");
    EXPECT_TRUE(log.contains(IOMTIMERS_NEGATIVE_START));
    EXPECT_EQ(lua("return pcall(function() t.interval = 'soon' end)"), "false");
    EXPECT_EQ(lua("return pcall(function() t.remaining_time = 1 end)"), "false");
}

TEST_F(IoMFacilityLua, ASingleShotTimerRestartedByItsHandlerRunsAgainOneIntervalLater)
{
    // The handler restarts the timer on its first call alone, so the second firing has to leave it
    // stopped. The single-shot stop must not undo a start() made inside the handler.
    lua("n = 0 t = iomodules.Timer.new() t.interval = 100 t.single_shot = true "
        "t.timeout_handler = function(me) n = n + 1 if n == 1 then me:start() end end t:start()");
    // 100 ms are 10 units: the base is 0, the timer fires at 10, is restarted there and fires at
    // 20. From 25 on it is inactive.
    for (int64_t time : {0, 10, 20, 25, 30, 40, 50})
        refresh(time);
    EXPECT_EQ(lua("return n .. tostring(t.active)"), "2false") << "at 10, restarted from 10, again at 20";
}

TEST_F(IoMFacilityLua, HandlersThatFailOrCollectOthersLeaveThePassSound)
{
    LogCapture log;
    // The first handler to run drops the table holding the 20 timers and collects while the pass
    // is still going on. bad and worse stay in globals: the handler of one is a number, accepted
    // on assignment and reported at expiry, and the other raises with level 0, so the log shows
    // just boom.
    lua(R"(
hits = 0
timers = {}
for i = 1, 20 do
  local t = iomodules.Timer.new()
  t.timeout_handler = function()
    hits = hits + 1
    -- the first to run drops every other timer, which the pass then skips
    timers = {}
    collectgarbage()
  end
  t:start()
  timers[i] = t
end
bad = iomodules.Timer.new() bad.timeout_handler = 5 bad:start()
worse = iomodules.Timer.new() worse.timeout_handler = function() error('boom', 0) end worse:start()
)");
    // Time 1 is the base for all 22 timers, and time 2 is the pass in which they fire.
    refresh(1);
    refresh(2);
    EXPECT_EQ(lua("return hits"), "20") << "held for the pass: every listed timer still fires once";
    refresh(3);
    EXPECT_EQ(lua("return hits"), "20") << "collected after the pass";
    EXPECT_TRUE(log.contains(5, 2, "Timer timeout handler must be a function."));
    EXPECT_TRUE(log.contains(5, 2, "Error calling Timer timeout handler: boom"));
    // Of 22 started timers 20 were collected, which leaves bad and worse. A failing handler does
    // not take its timer off the list.
    iomruntimeOnIoThread([] { EXPECT_EQ(IoModulesAPI::timers()->size(), 2u); });
}

TEST_F(IoMFacilityLua, AnUnheldTimerStopsWhenCollected)
{
    // The end of the block drops the last reference. Being started does not keep a timer alive, so
    // a script has to hold on to a timer that should fire.
    lua("n = 0 do local t = iomodules.Timer.new() t.timeout_handler = function() n = n + 1 end t:start() end "
        "collectgarbage()");
    refresh(1);
    refresh(2);
    EXPECT_EQ(lua("return n"), "0");
    iomruntimeOnIoThread([] { EXPECT_EQ(IoModulesAPI::timers()->size(), 0u); });
}

TEST_F(IoMFacilityLua, MembersDispatchByKindAndWritesAreRefusedByName)
{
    // refused() gives the message of a failed write. Like t, it stays a global for the cases
    // below.
    lua("t = iomodules.Timer.new() "
        "function refused(write) return select(2, pcall(write)) end");
    // Reading an unknown member gives nil, while writing one raises, and the message tells a
    // read-only member from one that does not exist. A key that is no string, such as 1, appears
    // as '?'. The position "test:1:" comes from the chunk name set in luaHere().
    const struct
    {
        const char *code;
        const char *expected;
    } cases[] = {
        {"t.interval = 250 t.timeout_handler = 5 return t.interval .. ' ' .. t.timeout_handler", "250 5"},
        {"return type(t.start) .. ' ' .. tostring(t.nope) .. ' ' .. tostring(t[1])", "function nil nil"},
        {"return tostring(t):match('^Timer: ') ~= nil", "true"},
        {"return refused(function() t.remaining_time = 1 end)", "test:1: 'remaining_time' of Timer is read-only"},
        {"return refused(function() t.start = 1 end)", "test:1: 'start' of Timer is read-only"},
        {"return refused(function() t.nope = 1 end)", "test:1: no writable member 'nope' of Timer"},
        {"return refused(function() t[1] = 1 end)", "test:1: no writable member '?' of Timer"},
        {"return refused(function() iomodules.Timer.new = 1 end) ~= nil", "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lua(c.code), c.expected) << c.code;
}

TEST_F(IoMFacilityLua, AStopwatchCountsRefreshesAndNeverRunsBackwards)
{
    EXPECT_EQ(lua("s = iomodules.Stopwatch.new() s:start() return tostring(s.active) .. s.elapsed"), "true0");
    // 10 is the base, so 22 - 10 = 12 units make 120 ms.
    for (int64_t time : {10, 16, 22})
        refresh(time);
    EXPECT_EQ(lua("return s.elapsed"), "120");
    // 30 adds 8 units, or 80 ms. The step back to 5 adds nothing and becomes the new base, so 8
    // adds 30 ms.
    refresh(30);
    refresh(5);
    EXPECT_EQ(lua("return s.elapsed"), "200") << "the clock went back: re-based, total kept";
    refresh(8);
    EXPECT_EQ(lua("return s.elapsed"), "230");
    EXPECT_EQ(lua("s:stop() return tostring(s.active) .. s.elapsed"), "false230");
    refresh(50);
    EXPECT_EQ(lua("s:reset() return s.elapsed"), "0");
    EXPECT_EQ(lua("s:start() s:start() return s.elapsed"), "0");
    // 60 is the base and 70 adds 100 ms, which reset() clears without stopping the watch. The base
    // goes too: 80 sets a new one and 85 gives 50, where counting on from 70 would give 150.
    refresh(60);
    refresh(70);
    EXPECT_EQ(lua("s:reset() local a = s.elapsed return a .. tostring(s.active)"), "0true");
    refresh(80);
    refresh(85);
    EXPECT_EQ(lua("return s.elapsed"), "50") << "after reset the next refresh is the base";
}

// The local clock the alarms read, set by the test.
std::atomic<int64_t> iomtimersNow{0};

TEST_F(IoMFacilityLua, AlarmsFireOnceWithinTheirSecondAndLogBadTimes)
{
    IoMTimersRawLog log;
    iomruntimeOnIoThread([] {
        // Replaced on the IO-module thread. The value behind it is atomic because the test thread
        // changes it between refreshes.
        IoModulesAPI::alarms()->localNow = [](Tarnix::DateTime &now) {
            now.fromTime(iomtimersNow.load());
        };
    });
    // tzset() makes the new TZ take effect in this process, so noon below is 12:00 whatever the
    // zone of the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    const int64_t noon = 1767268800; // 2026-01-01 12:00:00 UTC
    // A new alarm is single-shot and has no valid time, so start() logs a line and leaves it
    // inactive.
    EXPECT_EQ(lua("a = iomodules.Alarm.new() a:start() return tostring(a.single_shot) .. tostring(a.active) .. "
                  "tostring(a.condition_valid)"),
              "truefalsefalse");
    EXPECT_TRUE(log.contains("Cannot start an Alarm until a valid time is set\n"));
    EXPECT_EQ(lua("n = 0 a.alarm_handler = function(me) n = n + 1 end a.single_shot = false a:set_time(12, 0, 0) "
                  "a:start() return tostring(a.active)"),
              "true");
    // Sets the clock first, then lets one refresh look at it, and gives the number of firings so
    // far.
    const auto at = [&](int64_t seconds) {
        iomtimersNow = seconds;
        refresh(seconds);
        return lua("return n");
    };
    EXPECT_EQ(at(noon - 1), "0");
    EXPECT_EQ(at(noon), "1");
    EXPECT_EQ(at(noon), "1") << "once within its second";
    EXPECT_EQ(at(noon + 1), "1");
    // 86400 seconds are one day. The alarm is still active because single_shot was set to false
    // above.
    EXPECT_EQ(at(noon + 86400), "2") << "again the next day";
    lua("a.single_shot = true");
    EXPECT_EQ(at(noon + 2 * 86400), "3");
    EXPECT_EQ(lua("return tostring(a.active)"), "false") << "a single shot deactivates itself";
    EXPECT_EQ(at(noon + 3 * 86400), "3");

    // The noon set earlier is still valid, so start() works. The hour 24 is out of range, and
    // setting it stops the running alarm.
    EXPECT_EQ(lua("a:start() a:set_time(24, 0, 0) return tostring(a.condition_valid) .. tostring(a.active)"),
              "falsefalse");
    EXPECT_TRUE(log.contains("Invalid time set on Alarm. Cannot start an Alarm until a valid time is set\n"));
    EXPECT_EQ(lua("a:set_time(1, 2, 3) a:start() a:cancel() return tostring(a.active)"), "false");
    EXPECT_EQ(lua("return pcall(a.set_time, a, 'x', 0, 0)"), "false");
}

// Under faketime the process clock starts two seconds before noon: the
// alarm reads the real local time and fires once when noon comes.
TEST_F(IoMFacilityLua, AnAlarmFiresAtTheLocalTimeOfTheClock)
{
    // The test runs its own program once more under faketime with this variable set. The variable
    // sends the child past this block; without it each child would start another.
    if (!qEnvironmentVariableIsSet("IOMTIMERS_FAKED_CLOCK")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("IOMTIMERS_FAKED_CLOCK", "1");
        environment.insert("TZ", "UTC");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // In the sanitizer build faketime's preload comes before the sanitizer's runtime.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("faketime", {"2026-01-01 11:59:58", QCoreApplication::applicationFilePath(),
                                 "--gtest_filter=IoMFacilityLua.AnAlarmFiresAtTheLocalTimeOfTheClock"});
        ASSERT_TRUE(child.waitForStarted(10000)) << "faketime is missing";
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A filter that matches no test also exits with 0, so the number of passed tests is
        // checked as well.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    EXPECT_EQ(lua("n = 0 a = iomodules.Alarm.new() a.alarm_handler = function() n = n + 1 end "
                  "a:set_time(12, 0, 0) a:start() return n"),
              "0");
    QElapsedTimer clock;
    clock.start();
    int64_t time = 0;
    // The refresh times just count up, since the alarm goes by the clock. Eight seconds leave room
    // for the two until noon.
    while (clock.elapsed() < 8000 && lua("return n") == "0") {
        refresh(++time);
        QThread::msleep(50);
    }
    // Five more refreshes would show a second firing. There is none, as the alarm is single-shot
    // by default and has stopped itself.
    for (int i = 0; i < 5; ++i)
        refresh(++time);
    EXPECT_EQ(lua("return n .. tostring(a.active)"), "1false");
}

TEST_F(IoMFacilityLua, NamespacesGateTheClassesByVersion)
{
    struct Case
    {
        SoftwareVersion version;
        const char *expected;
    };
    // The columns are Timer, Alarm, Stopwatch, Payload, Mailgun, http and cloud. Alarm and
    // Stopwatch are there at 2.0.0 but not at 1.0.0, and cloud at 2.3.0 but not at 2.0.0. What a
    // version lacks reads as nil.
    const Case cases[] = {
        {SoftwareVersion(1, 0, 0), "table,nil,nil,table,table,table,nil"},
        {SoftwareVersion(2, 0, 0), "table,table,table,table,table,table,nil"},
        {SoftwareVersion(2, 3, 0), "table,table,table,table,table,table,table"},
    };
    // Each version gets an environment of its own from luaHere(), all in the same Lua state.
    for (const Case &c : cases)
        EXPECT_EQ(lua("local m = iomodules return table.concat({type(m.Timer), type(m.Alarm), type(m.Stopwatch), "
                      "type(m.Payload), type(m.Mailgun), type(m.http), type(m.cloud)}, ',')",
                      c.version),
                  c.expected)
            << c.version.toString(true).toStdString();
}

} // namespace
