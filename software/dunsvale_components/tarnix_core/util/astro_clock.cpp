/*
 * Works out sunrise, sunset and the civil and nautical twilights for one process-wide location, in
 * 16.16 fixed point from tables built on first use. setLocation() stores the location, empties the
 * cached events and computes a day; event() answers from that cache and computes again when the
 * month or day differs. The public functions that touch the shared state take its mutex and pass
 * on to the helpers ending in Locked. Those expect the mutex to be held, and as it is not
 * recursive they must not call back into the public functions.
 */
#include "tarnix_core/util/astro_clock.h"

#include "os/local_time.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Tables
{
    // Every month has 31 slots, so a row is found as month * 31 + day without knowing the month's
    // length.
    std::array<AstroClock::SolarRow, 12 * 31> solar{};
    // Angles in degrees times 65536 for cosines from -1 to 1: index 0 is 180 degrees, 511 is 90
    // and 1022 is 0.
    std::array<int32_t, 1023> acos{};
};

Tables buildTables()
{
    Tables t;
    static const int monthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    for (int m = 0; m < 12; ++m) {
        // Example: 29 February is m = 1, d = 28, so n = (31 + 28) % 365 + 1 = 60, the same day
        // number as 1 March.
        for (int d = 0; d < 31; ++d) {
            // Rows past a month's end run on into the next month; day numbers wrap after 365.
            const int n = (monthStart[m] + d) % 365 + 1;
            const double g = 2 * PI * (n - 1) / 365;
            const double eot = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                         0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
            const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
                                0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g) -
                                0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
            // The equation of time is in minutes and the declination in radians; all three values
            // are stored times 65536.
            t.solar[size_t(m * 31 + d)] = {int32_t(std::lround(eot * 65536)), int32_t(std::lround(std::cos(decl) * 65536)),
                                           int32_t(std::lround(std::tan(decl) * 65536))};
        }
    }
    for (int i = 0; i < 1023; ++i)
        t.acos[size_t(i)] = int32_t(std::acos(i / 511.0 - 1.0) * 57.29577951 * 65536.0);
    t.acos[1022] = 0;
    return t;
}

const Tables& tables()
{
    // Initialisation of a local static is thread-safe, so no lock is needed here.
    static const Tables t = buildTables();
    return t;
}

// The process-wide location and caches; every caller may be on another thread.
struct State
{
    std::mutex mutex;
    // 65536 is a cosine of 1: until setLocation() is called the place is latitude 0, longitude 0.
    int32_t cosLatitude = 65536;
    int32_t tanLatitude = 0;
    int32_t longitude = 0;
    std::array<Tarnix::DateTime, AstroClock::EVENT_COUNT> caches{};
    uint64_t computations = 0;
};

State& state()
{
    static State s;
    return s;
}

// Days from 1970-01-01 in the Gregorian calendar, negative before it. Years are counted from
// March, which puts the leap day last. For 1970-01-01: y = 1969, era 4, doe 135080, and 584388 +
// 135080 - 719468 = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Month and day count from zero. The results are whole minutes given in seconds from 00:00 UTC of
// the date; far from Greenwich they can be negative or exceed a day.
std::array<int32_t, AstroClock::EVENT_COUNT> sunTimesLocked(const State& s, int month, int day)
{
    std::array<int32_t, AstroClock::EVENT_COUNT> times;
    const AstroClock::SolarRow& row = AstroClock::solarRow(month, day);
    const int64_t depressions[3] = {AstroClock::SUNRISE_DEPRESSION, AstroClock::CIVIL_DEPRESSION,
                                    AstroClock::NAUTICAL_DEPRESSION};
    const auto& acos = tables().acos;
    for (int pair = 0; pair < 3; ++pair) {
        const int64_t K = depressions[pair];
        const int64_t c = (int64_t(s.cosLatitude) * row.cosDeclination + 32768) >> 16;
        const int64_t t = -((int64_t(row.tanDeclination) * s.tanLatitude + 32768) >> 16);
        times[size_t(2 * pair)] = AstroClock::NONE;
        times[size_t(2 * pair + 1)] = AstroClock::NONE;
        // Guards the division below; the pair stays NONE.
        if (c == 0)
            continue;
        // The cosine of the hour angle plus 1, so 0 to 131072 stands for -1 to 1. Outside that
        // range the sun does not reach this depression on that day.
        const int64_t x = t - K / c + 65536;
        if (x < 0 || x > 131072)
            continue;
        const int64_t i = (x * 511) >> 16;
        const int64_t f = (x * 511) & 0xFFFF;
        int64_t A = acos[size_t(i)];
        // The largest x, 131072, gives i = 1022 with f = 0, and there is no next entry to
        // interpolate towards.
        if (i < 1022)
            A += ((int64_t(acos[size_t(i + 1)]) - acos[size_t(i)]) * f + 32768) >> 16;
        // Solar noon in UTC minutes: each degree of longitude is worth 4 minutes, so 15 degrees
        // east moves it an hour earlier. With N at 720 minutes and A at 90 degrees, the pair is
        // 360 and 1080 minutes, 06:00 and 18:00.
        const int64_t N = int64_t(720) * 65536 - int64_t(s.longitude) * 4 - row.equationOfTime;
        times[size_t(2 * pair)] = int32_t(((N - A * 4 + 32768) >> 16) * 60);
        times[size_t(2 * pair + 1)] = int32_t(((N + 32768 + A * 4) >> 16) * 60);
    }
    return times;
}

void computeDayLocked(State& s, const Tarnix::DateTime& date)
{
    Tarnix::DateTime noon = date;
    // Unset time fields would move the date by the 255 hours they stand for.
    if (noon.hour == Tarnix::DateTime::Unset || noon.minute == Tarnix::DateTime::Unset ||
        noon.second == Tarnix::DateTime::Unset) {
        noon.hour = 12;
        noon.minute = 0;
        noon.second = 0;
    }
    std::tm local{};
    const int64_t instant = noon.toTime();
    // A date that can't be converted leaves the counter and the caches as they were.
    if (instant == -1 || !Os::localTime(instant, &local))
        return;
    ++s.computations;
    const auto times = sunTimesLocked(s, local.tm_mon, local.tm_mday - 1);
    // Events belong to the requested local calendar date: count from 00:00 UTC of that date, not
    // from the UTC day that holds the request's instant (which is the day before east of UTC).
    const int64_t base = daysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) * 86400;
    for (size_t e = 0; e < times.size(); ++e) {
        if (times[e] == AstroClock::NONE)
            s.caches[e].clear();
        else
            s.caches[e].fromTime(base + times[e]);
    }
}

} // namespace

// Too large values wrap, so month 12 is January again; negative ones are not allowed, as the
// remainder keeps their sign.
const AstroClock::SolarRow& AstroClock::solarRow(int month, int day)
{
    return tables().solar[size_t((month % 12) * 31 + (day % 31))];
}

// The index must be within 0 to 1022; it is not checked.
int32_t AstroClock::arcCosine(int index)
{
    return tables().acos[size_t(index)];
}

void AstroClock::setLocation(const GeoCoordinate& latitude, const GeoCoordinate& longitude, const Tarnix::DateTime& date)
{
    float lat = float(latitude.degrees) + float(latitude.minutes) / 60.0f + float(latitude.seconds) / 3600.0f;
    if (latitude.hemisphere)
        lat = -lat;
    const float radians = lat * float(PI) / 180.0f;
    // Example: 10 degrees 30 minutes gives 655360 + 32768 = 688128, which is 10.5 times 65536.
    int32_t lon = int32_t((uint32_t(longitude.degrees) << 16) + (uint32_t(longitude.minutes) << 16) / 60u +
                          (uint32_t(longitude.seconds) << 16) / 3600u);
    if (longitude.hemisphere)
        lon = -lon;

    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cosLatitude = int32_t(std::cos(radians) * 65536.0f);
    // At a pole the tangent leaves int32_t's range; the times there come out
    // unset whatever it holds, as the cosine is zero.
    const double tangent = double(std::tan(radians) * 65536.0f);
    s.tanLatitude = int32_t(std::clamp(tangent, double(INT32_MIN), double(INT32_MAX)));
    s.longitude = lon;
    // The cached events belong to the old location. Clearing and computing under the same lock
    // keeps other threads from seeing them with the new one.
    for (auto& cache : s.caches)
        cache.clear();
    computeDayLocked(s, date);
}

std::array<int32_t, AstroClock::EVENT_COUNT> AstroClock::sunTimes(int month, int day)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return sunTimesLocked(s, month, day);
}

void AstroClock::computeDay(const Tarnix::DateTime& date)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    computeDayLocked(s, date);
}

uint64_t AstroClock::computeCount()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.computations;
}

Tarnix::DateTime AstroClock::event(Event which, const Tarnix::DateTime& date)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A reference into the shared array, so it is used only while the lock is held; the caller
    // gets a copy.
    const Tarnix::DateTime& cached = s.caches[which];
    if (cached.month != date.month || cached.day != date.day)
        computeDayLocked(s, date);
    return s.caches[which];
}

Tarnix::DateTime AstroClock::sunrise(const Tarnix::DateTime& date) { return event(SUNRISE, date); }
Tarnix::DateTime AstroClock::sunset(const Tarnix::DateTime& date) { return event(SUNSET, date); }
Tarnix::DateTime AstroClock::civilDawn(const Tarnix::DateTime& date) { return event(CIVIL_DAWN, date); }
Tarnix::DateTime AstroClock::civilDusk(const Tarnix::DateTime& date) { return event(CIVIL_DUSK, date); }
Tarnix::DateTime AstroClock::nauticalDawn(const Tarnix::DateTime& date) { return event(NAUTICAL_DAWN, date); }
Tarnix::DateTime AstroClock::nauticalDusk(const Tarnix::DateTime& date) { return event(NAUTICAL_DUSK, date); }
