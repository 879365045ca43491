#pragma once

#include "tarnix_core/util/date_time.h"
#include "tarnix_core/util/display_utils.h"

#include <array>
#include <cstdint>

// Sun times for one location, process-wide: the engine sets the location, playback, triggers and
// scripts ask for times. 16.16 fixed point on two built-in tables; the six results of the last
// date asked are cached. Safe to call from any thread.
class AstroClock
{
public:
    static constexpr int32_t NONE = 0x7FFFFFFF;

    // The sine of the sun's angle below the horizon, times 2^32.
    static constexpr int64_t SUNRISE_DEPRESSION = 0x3B80000;
    static constexpr int64_t CIVIL_DEPRESSION = 0x1AC20000;
    static constexpr int64_t NAUTICAL_DEPRESSION = 0x35390000;

    enum Event { SUNRISE, SUNSET, CIVIL_DAWN, CIVIL_DUSK, NAUTICAL_DAWN, NAUTICAL_DUSK, EVENT_COUNT };

    struct SolarRow
    {
        int32_t equationOfTime; // minutes, sun ahead of the clock positive
        int32_t cosDeclination;
        int32_t tanDeclination;
    };

    static void setLocation(const GeoCoordinate& latitude, const GeoCoordinate& longitude, const Tarnix::DateTime& date);

    static Tarnix::DateTime sunrise(const Tarnix::DateTime& date);
    static Tarnix::DateTime sunset(const Tarnix::DateTime& date);
    static Tarnix::DateTime civilDawn(const Tarnix::DateTime& date);
    static Tarnix::DateTime civilDusk(const Tarnix::DateTime& date);
    static Tarnix::DateTime nauticalDawn(const Tarnix::DateTime& date);
    static Tarnix::DateTime nauticalDusk(const Tarnix::DateTime& date);

    static void computeDay(const Tarnix::DateTime& date);
    // Seconds after 00:00 UTC for month 0-11 and day 0-30, in Event order; NONE when it does not occur.
    static std::array<int32_t, EVENT_COUNT> sunTimes(int month, int day);

    // The built-in tables: 12 x 31 rows, and acos(i / 511 - 1) in degrees for i = 0..1022.
    static const SolarRow& solarRow(int month, int day);
    static int32_t arcCosine(int index);

    // How many times computeDay ran since start; for checking the cache.
    static uint64_t computeCount();

private:
    static Tarnix::DateTime event(Event which, const Tarnix::DateTime& date);
};
