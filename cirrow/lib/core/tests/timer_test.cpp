/*
 * Checks countdown timers, HTTP date parsing and the server time offset, mostly on a FakeClock
 * that the tests move by hand. A timer stores the absolute moment at which it ends, so what
 * remains is that moment minus the current time. The date tests parse a text into a struct tm and
 * feed it to the sync call, which sets a global offset that has to be put back to zero afterwards.
 */
#include "core/http_date.h"
#include "core/timer.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(Timer, FreshTimerHasExpired)
{
    Cirrow_Timer timer;
    cirrow_timer_init(&timer);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 1);
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 0);
}

TEST(Timer, CountdownCarriesAndExpiresAtItsEnd)
{
    FakeClock clock(10, 700000);
    Cirrow_Timer timer;
    cirrow_timer_countdown_ms(&timer, 1500);
    // 10.7 s plus 1.5 s is 12.2 s: the microseconds add up to 1200000, so one second is carried
    // and 200000 stay.
    EXPECT_EQ(timer.seconds, 12);
    EXPECT_EQ(timer.microseconds, 200000);
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 1500);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 0);
    clock.advanceMs(1499);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 0);
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 1);
    clock.advanceMs(1);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 1);
    clock.advanceMs(5000);
    // Five seconds past the end the answer is 0, not a negative number.
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 0);

    cirrow_timer_countdown_secs(&timer, 3);
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 3000);
    // The clock set back delays the timer; set forward expires it early.
    clock.advanceMs(-10000);
    EXPECT_EQ(cirrow_timer_remaining_ms(&timer), 13000);
    clock.advanceMs(20000);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 1);
}

TEST(Timer, RealClockCountdown)
{
    Cirrow_Timer timer;
    cirrow_timer_countdown_ms(&timer, 60000);
    EXPECT_EQ(cirrow_timer_has_expired(&timer), 0);
    // Leaves a full second for a slow machine between the two calls.
    EXPECT_GT(cirrow_timer_remaining_ms(&timer), 59000);
}

struct tm parse(const char *text, int *result = nullptr)
{
    struct tm out;
    int r = parse_http_date(&out, text, strlen(text));
    if (result != nullptr) {
        *result = r;
    }
    return out;
}

TEST(HttpDate, ReadsTheFixdateFields)
{
    int result = 1;
    struct tm t = parse("Sun, 06 Nov 1994 08:49:37 GMT", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(t.tm_mday, 6);
    // struct tm counts months from 0 and years from 1900, so November 1994 is 10 and 94.
    EXPECT_EQ(t.tm_mon, 10);
    EXPECT_EQ(t.tm_year, 94);
    EXPECT_EQ(t.tm_hour, 8);
    EXPECT_EQ(t.tm_min, 49);
    EXPECT_EQ(t.tm_sec, 37);
    EXPECT_EQ(t.tm_isdst, 0);
    const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        std::string text = std::string("Wed, 01 ") + months[i] + " 2025 00:00:00 GMT";
        EXPECT_EQ(parse(text.c_str()).tm_mon, i) << months[i];
    }
    // Case-sensitive; unknown words give January.
    EXPECT_EQ(parse("Wed, 01 dec 2025 00:00:00 GMT").tm_mon, 0);
}

TEST(HttpDate, LongWordsStayInsideTheirFields)
{
    // A month word of 300 letters must fail the parse instead of running past the space kept for
    // it.
    std::string longMonth = "Wed, 01 " + std::string(300, 'M') + " 2025 10:11:12 GMT";
    int result = 0;
    parse(longMonth.c_str(), &result);
    EXPECT_EQ(result, 1);
    parse("garbage", &result);
    EXPECT_EQ(result, 1);
    struct tm out;
    EXPECT_EQ(parse_http_date(&out, nullptr, 0), 1);
}

TEST(HttpDate, SyncStoresServerMinusDeviceAndReplaces)
{
    // London is on UTC in winter and an hour ahead in summer, so a conversion that let the local
    // zone in would pass in November and be 3600 s off in July.
    ASSERT_EQ(setenv("TZ", "Europe/London", 1), 0);
    tzset();
    FakeClock clock(784111777 + 100); // 100 s after Sun, 06 Nov 1994 08:49:37 GMT
    struct tm server = parse("Sun, 06 Nov 1994 08:49:37 GMT");
    cirrow_sync_time_offset_with_server_date(&server);
    EXPECT_EQ(cirrow_get_global_time_offset(), -100);
    EXPECT_EQ(global_time_offset, -100);
    server = parse("Sun, 06 Nov 1994 08:50:37 GMT");
    cirrow_sync_time_offset_with_server_date(&server);
    // The server is now 60 s later and the device still at +100, giving -40. Adding to the old
    // offset would have given -140.
    EXPECT_EQ(cirrow_get_global_time_offset(), -40);
    // A summer date: the zone still cancels.
    clock.set(1751371200); // Tue, 01 Jul 2025 12:00:00 GMT
    server = parse("Tue, 01 Jul 2025 12:00:05 GMT");
    cirrow_sync_time_offset_with_server_date(&server);
    EXPECT_EQ(cirrow_get_global_time_offset(), 5);
    // The offset and the zone belong to the whole process, so later tests would inherit them.
    cirrow_set_global_time_offset(0);
    unsetenv("TZ");
    tzset();
}

} // namespace
