/*
 * Checks computed sunrise, sunset and twilight times against fixed tables, reference times and the
 * suncalc package. A location and date are set first, then events are asked for either as local
 * date-times or as seconds relative to 00:00 UTC. Location, cached day and compute counter are
 * shared by all callers of AstroClock, so every test that asks for events sets its own location
 * first. The tests also fix the time zone, because the date-times come back in local time.
 */
#include "tarnix_core/util/astro_clock.h"

#include "os/tests/scoped_environment.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Takes calendar numbers and stores them the way DateTime counts: years from 2000, months and days
// from zero. date(2026, 6, 21) gives year 26, month 5, day 20, which is why expected days below
// look one too low.
Tarnix::DateTime date(int year, int month, int day, int hour = 12)
{
    Tarnix::DateTime d;
    d.year = uint8_t(year - 2000);
    d.month = uint8_t(month - 1);
    d.day = uint8_t(day - 1);
    d.hour = uint8_t(hour);
    d.minute = 0;
    d.second = 0;
    d.weekday = 0;
    return d;
}

// Splits decimal degrees into whole degrees, minutes and seconds, with the sign moved to the
// hemisphere flag (1 for south or west). For -33.87 this gives flag 1, 33 degrees, 52 minutes and
// 12 seconds.
GeoCoordinate coordinate(double degrees)
{
    GeoCoordinate c;
    c.hemisphere = degrees < 0 ? 1 : 0;
    const double a = std::abs(degrees);
    c.degrees = uint8_t(a);
    c.minutes = uint8_t((a - c.degrees) * 60);
    c.seconds = uint8_t(std::lround(((a - c.degrees) * 60 - c.minutes) * 60));
    // Truncating the minutes can leave almost a full minute in the seconds. 68.3 is stored
    // slightly low, so it splits into 17 minutes and 60 rounded seconds, which becomes 18 minutes
    // and 0 seconds.
    if (c.seconds == 60) {
        c.seconds = 0;
        ++c.minutes;
    }
    return c;
}

std::string hhmm(const Tarnix::DateTime& t)
{
    if (t.hour == Tarnix::DateTime::Unset)
        return "unset";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.hour, t.minute);
    return buffer;
}

TEST(AstroClock, BuiltInTables)
{
    struct Row
    {
        int month, day;
        AstroClock::SolarRow expected;
    };
    // Month and day are zero-based here too: {2, 20} is 21 March.
    const Row rows[] = {
        {0, 0, {-190327, 60300, -27897}},  {2, 20, {-514987, 65535, -75}},  {5, 20, {-87047, 60122, 28430}},
        {8, 22, {500825, 65535, 284}},     {11, 20, {142247, 60136, -28386}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.month) + "/" + std::to_string(r.day));
        const AstroClock::SolarRow& row = AstroClock::solarRow(r.month, r.day);
        EXPECT_NEAR(row.equationOfTime, r.expected.equationOfTime, 1);
        EXPECT_NEAR(row.cosDeclination, r.expected.cosDeclination, 1);
        EXPECT_NEAR(row.tanDeclination, r.expected.tanDeclination, 1);
    }
    // Rows past a month's end continue into the next month.
    EXPECT_EQ(AstroClock::solarRow(1, 28).equationOfTime, AstroClock::solarRow(2, 0).equationOfTime);
    // Zero-based {3, 30} would be 31 April and gives the row of 1 May; likewise {1, 28} above, 29
    // February, gives that of 1 March.
    EXPECT_EQ(AstroClock::solarRow(3, 30).tanDeclination, AstroClock::solarRow(4, 0).tanDeclination);

    // The table falls from index 0 to 1022, and the middle entry is half the first, rounded down:
    // 11796479 / 2 = 5898239.
    EXPECT_EQ(AstroClock::arcCosine(0), 11796479);
    EXPECT_EQ(AstroClock::arcCosine(511), 5898239);
    EXPECT_EQ(AstroClock::arcCosine(1022), 0);
    EXPECT_EQ(AstroClock::SUNRISE_DEPRESSION, 0x3B80000);
    EXPECT_EQ(AstroClock::CIVIL_DEPRESSION, 0x1AC20000);
    EXPECT_EQ(AstroClock::NAUTICAL_DEPRESSION, 0x35390000);
}

TEST(AstroClock, ReferenceTimesInUtc)
{
    ScopedEnvironment utc("TZ", "UTC");
    struct Case
    {
        GeoCoordinate latitude;
        Tarnix::DateTime day;
        const char* expected[6]; // sunrise, sunset, civil dawn, civil dusk, nautical dawn, nautical dusk
    };
    // The rows cover a day with all six events, a polar day with none, a polar night that still
    // has twilight, and the pole at the equinox.
    const Case cases[] = {
        {{0, 51, 30, 0}, date(2026, 6, 21), {"03:42", "20:21", "02:54", "21:08", "01:40", "22:23"}},
        {{0, 70, 0, 0}, date(2026, 6, 21), {"unset", "unset", "unset", "unset", "unset", "unset"}},
        {{0, 70, 0, 0}, date(2026, 12, 21), {"unset", "unset", "09:54", "14:02", "08:05", "15:50"}},
        {{0, 90, 0, 0}, date(2026, 3, 21), {"unset", "unset", "unset", "unset", "unset", "unset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.latitude.degrees));
        AstroClock::setLocation(c.latitude, GeoCoordinate{}, c.day);
        const Tarnix::DateTime got[6] = {AstroClock::sunrise(c.day),    AstroClock::sunset(c.day),
                                         AstroClock::civilDawn(c.day),  AstroClock::civilDusk(c.day),
                                         AstroClock::nauticalDawn(c.day), AstroClock::nauticalDusk(c.day)};
        for (int e = 0; e < 6; ++e) {
            EXPECT_EQ(hhmm(got[e]), c.expected[e]) << "event " << e;
            // An event that does not occur has no date to compare.
            if (got[e].hour != Tarnix::DateTime::Unset) {
                EXPECT_EQ(got[e].day, c.day.day);
                EXPECT_EQ(got[e].second, 0);
            }
        }
    }

    // The hemisphere flag on zero degrees changes nothing.
    AstroClock::setLocation({0, 0, 0, 0}, {0, 0, 0, 0}, date(2026, 6, 21));
    const auto plain = AstroClock::sunTimes(5, 20);
    AstroClock::setLocation({1, 0, 0, 0}, {1, 0, 0, 0}, date(2026, 6, 21));
    EXPECT_EQ(AstroClock::sunTimes(5, 20), plain);
    // Seconds after 00:00 UTC, whole minutes.
    AstroClock::setLocation({0, 51, 30, 0}, {0, 0, 0, 0}, date(2026, 6, 21));
    const auto london = AstroClock::sunTimes(5, 20);
    // 03:42 is 222 minutes, so 13320 seconds.
    EXPECT_EQ(london[AstroClock::SUNRISE], (3 * 60 + 42) * 60);
    EXPECT_EQ(london[AstroClock::NAUTICAL_DUSK], (22 * 60 + 23) * 60);
    AstroClock::setLocation({0, 70, 0, 0}, {0, 0, 0, 0}, date(2026, 6, 21));
    EXPECT_EQ(AstroClock::sunTimes(5, 20)[AstroClock::SUNSET], AstroClock::NONE);
}

TEST(AstroClock, CachesOneDateAndRecomputesOthers)
{
    ScopedEnvironment utc("TZ", "UTC");
    AstroClock::setLocation({0, 51, 30, 0}, {1, 0, 7, 0}, date(2026, 6, 21));
    // Read after setLocation, which has already computed 21 June; the next two requests must not
    // raise it.
    const uint64_t start = AstroClock::computeCount();
    const Tarnix::DateTime first = AstroClock::sunrise(date(2026, 6, 21, 8));
    AstroClock::sunset(date(2026, 6, 21, 23));
    EXPECT_EQ(AstroClock::computeCount(), start); // same month and day: cached
    AstroClock::sunset(date(2027, 6, 21));
    EXPECT_EQ(AstroClock::computeCount(), start); // the year plays no part
    const Tarnix::DateTime next = AstroClock::sunrise(date(2026, 6, 22));
    EXPECT_EQ(AstroClock::computeCount(), start + 1);
    // Zero-based, so the 22nd.
    EXPECT_EQ(next.day, 21);
    EXPECT_NE(next, first);

    // An event that does not occur is computed again on every request.
    AstroClock::setLocation({0, 70, 0, 0}, {0, 0, 0, 0}, date(2026, 6, 21));
    const uint64_t polar = AstroClock::computeCount();
    AstroClock::sunrise(date(2026, 6, 21));
    AstroClock::sunrise(date(2026, 6, 21));
    EXPECT_EQ(AstroClock::computeCount(), polar + 2);
}

TEST(AstroClock, EventsBelongToTheRequestedLocalDateEastOfUtc)
{
    // POSIX zone strings count westward, so -10 means ten hours ahead of UTC, with no daylight
    // saving.
    ScopedEnvironment sydney("TZ", "AEST-10");
    // Sydney, 33 52' S 151 13' E; sunrise near 07:00 local is 21:00 UTC of the day before.
    AstroClock::setLocation({1, 33, 52, 0}, {0, 151, 13, 0}, date(2026, 6, 21, 6));
    // Before 10:00 local time the UTC date is still 20 June, so the early and late hours reach the
    // calculation with different UTC dates but must give the same local day.
    for (int hour : {0, 6, 9, 12, 23}) {
        SCOPED_TRACE(hour);
        const Tarnix::DateTime request = date(2026, 6, 21, hour);
        // Forces a computation from this hour; otherwise the cached 21 June would answer and the
        // hour would go untested.
        AstroClock::computeDay(request);
        const Tarnix::DateTime rise = AstroClock::sunrise(request);
        const Tarnix::DateTime set = AstroClock::sunset(request);
        EXPECT_EQ(rise.day, 20);
        EXPECT_EQ(rise.month, 5);
        EXPECT_EQ(set.day, 20);
        EXPECT_EQ(hhmm(rise).substr(0, 2), "07");
        EXPECT_EQ(hhmm(set).substr(0, 2), "16");
    }
}

// Compares with the published suncalc package over a spread of places and dates. The built-in
// tables hold a mean non-leap year of a coarser series, so a few minutes apart is agreement; long
// shallow twilights at high latitudes magnify the difference.
TEST(AstroClock, AgreesWithSuncalcWithinMinutes)
{
    ScopedEnvironment utc("TZ", "UTC");
    const QString nodeModules = QStringLiteral(TIRNEL_SOURCE_DIR "/.deps/node/node_modules");
    ASSERT_TRUE(QFile::exists(nodeModules + "/suncalc/package.json")) << "run scripts/install-deps.sh";

    struct Place
    {
        double latitude, longitude;
    };
    const Place places[] = {{51.5, -0.12}, {40.71, -74.0}, {-33.87, 151.21}, {35.68, 139.69},
                            {59.91, 10.75}, {0.0, 0.0},     {-54.8, -68.3}};
    const int months[] = {1, 3, 5, 6, 8, 10, 12};

    // Turns a time into its minute of the UTC day, and an invalid date into x. Adding 86400
    // between the two remainders keeps times before 1970 from going negative.
    QString script = QStringLiteral("const s = require('suncalc'); const m = t => isNaN(t) ? 'x' : "
                                    "Math.round(((t.getTime() / 1000) % 86400 + 86400) % 86400 / 60);\n");
    for (const Place& p : places)
        for (int month : months) {
            // Local solar noon of the day, so suncalc picks the same day.
            const double hourUtc = 12.0 - p.longitude / 15.0;
            // JavaScript months start at zero, hence month - 1 below. Minutes may exceed 59, as
            // Date.UTC carries them over: longitude 151.21 gives 115 minutes, which is 01:55 UTC.
            script += QStringLiteral("{ const t = s.getTimes(new Date(Date.UTC(2026, %1, 15, 0, %2)), %3, %4); "
                                     "console.log([t.sunrise, t.sunset, t.dawn, t.dusk, t.nauticalDawn, "
                                     "t.nauticalDusk].map(m).join(' ')); }\n")
                          .arg(month - 1)
                          .arg(int(hourUtc * 60))
                          .arg(p.latitude)
                          .arg(p.longitude);
        }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", nodeModules);
    node.setProcessEnvironment(env);
    node.start("node", {"-e", script});
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(node.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One line for each place and month, 7 * 7 = 49, in the loop order that the comparison below
    // repeats.
    ASSERT_EQ(lines.size(), int(std::size(places) * std::size(months)));

    int line = 0;
    for (const Place& p : places)
        for (int month : months) {
            const QStringList expected = lines[line++].split(' ');
            AstroClock::setLocation(coordinate(p.latitude), coordinate(p.longitude), date(2026, month, 15));
            const auto ours = AstroClock::sunTimes(month - 1, 14);
            for (int e = 0; e < 6; ++e) {
                SCOPED_TRACE(std::to_string(p.latitude) + "," + std::to_string(p.longitude) + " month " +
                             std::to_string(month) + " event " + std::to_string(e));
                if (expected[e] == "x") {
                    EXPECT_EQ(ours[size_t(e)], AstroClock::NONE);
                    continue;
                }
                ASSERT_NE(ours[size_t(e)], AstroClock::NONE);
                // Our seconds may lie before or after the UTC day, so they are wrapped into 0 to
                // 1439 minutes; -30 becomes 1410.
                const int minutes = ((ours[size_t(e)] / 60) % 1440 + 1440) % 1440;
                int diff = std::abs(minutes - expected[e].toInt());
                // Distance around the clock: 1438 and 1 differ by 1437 directly but by 3 across
                // midnight.
                diff = std::min(diff, 1440 - diff);
                // Events 0 and 1 are sunrise and sunset; from 2 on they are twilights, which get
                // more room beyond 50 degrees of latitude.
                const int tolerance = (e >= 2 && std::abs(p.latitude) > 50) ? 6 : 3;
                EXPECT_LE(diff, tolerance) << "ours " << minutes << " suncalc " << expected[e].toStdString();
            }
        }
}

} // namespace
