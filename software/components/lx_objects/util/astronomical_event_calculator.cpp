/*
 * Computes sunrise, sunset and the twilight times for the date of a reference, in fixed-point
 * numbers where 65536 stands for one. A location has to be set first; each question then passes
 * through event to update, which keeps the current day, fetches one computed earlier or works out
 * all six events together. Setting or clearing the location empties the remembered days, because
 * they hold for one place only.
 */
#include "lx_objects/util/astronomical_event_calculator.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/astro_clock.h"

#include <cmath>

namespace {

// 2^32 times the sine of the sun's angle below the horizon.
constexpr qint64 ALTITUDES[3] = {62390272, 448921600, 892928000};

// A coordinate indexes as hemisphere, degrees, minutes, seconds.
template <typename Coordinate> float degreesOf(const Coordinate &coordinate)
{
    float value = float(coordinate[1]) + float(coordinate[2]) / 60.0f + float(coordinate[3]) / 3600.0f;
    return coordinate[0] != 0 ? -value : value;
}

template <typename Coordinate> qint32 fixedDegreesOf(const Coordinate &coordinate)
{
    // Multiplying before dividing keeps the fractions: 51 degrees 30 minutes gives 3342336 + 32768
    // = 3375104, which is 51.5 times 65536.
    const qint32 value = qint32(coordinate[1]) * 65536 + qint32(coordinate[2]) * 65536 / 60 +
                         qint32(coordinate[3]) * 65536 / 3600;
    return coordinate[0] != 0 ? -value : value;
}

// The hour angle in degrees (16.16) for a cosine plus one in 0..2 (16.16).
qint64 arcCosine(qint64 c)
{
    const qint64 scaled = c * 511;
    // The range 0..2 is spread over the indexes 0..1022, so a cosine of zero (c = 65536) lands
    // exactly on 511. The low 16 bits say how far to go towards the next entry.
    const int index = int(scaled >> 16);
    const qint64 fraction = scaled & 0xFFFF;
    qint64 value = AstroClock::arcCosine(index);
    // Index 1022 is reached only at c = 2 exactly, where the fraction is zero and no further entry
    // is needed.
    if (index < 1022)
        value += ((qint64(AstroClock::arcCosine(index + 1)) - value) * fraction) >> 16;
    return value;
}

} // namespace

void AstronomicalEventCalculator::setLocation(const LocationData &location)
{
    const float latitude = degreesOf(location.latitude);
    m_cosLatitude = qint32(std::cos(latitude * 0.017453292f) * 65536.0f);
    m_tanLatitude = qint32(std::tan(latitude * 0.017453292f) * 65536.0f);
    m_longitude = fixedDegreesOf(location.longitude);
    // A null date never equals that of a valid reference, so the old events cannot be returned for
    // the new place.
    m_cachedDate = QDate();
    m_days.clear();
    const TimeZoneRules zone = location.timeZone();
    // Without valid rules, update falls back on the time zone of the computer.
    if (zone.isValid())
        m_zoneRules = zone;
    else
        m_zoneRules.reset();
}

void AstronomicalEventCalculator::setLocationFromProject(quint32 dbId)
{
    if (const auto properties = Archive::getLatestObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId))
        setLocation(properties->location);
}

void AstronomicalEventCalculator::clearLocation()
{
    // hasLocation looks at the longitude alone, so that one must be reset here.
    m_cosLatitude = m_tanLatitude = m_longitude = UNSET;
    m_zoneRules.reset();
    m_cachedDate = QDate();
    m_events.fill(QDateTime());
    m_days.clear();
}

QDateTime AstronomicalEventCalculator::astroEvent(Scheduling::AstroType type, const QDateTime &reference)
{
    switch (type) {
    case Scheduling::AstroType::NauticalDawn:
        return nauticalDawn(reference);
    case Scheduling::AstroType::CivilDawn:
        return civilDawn(reference);
    case Scheduling::AstroType::Sunrise:
        return sunrise(reference);
    case Scheduling::AstroType::Sunset:
        return sunset(reference);
    case Scheduling::AstroType::CivilDusk:
        return civilDusk(reference);
    case Scheduling::AstroType::NauticalDusk:
        return nauticalDusk(reference);
    default:
        return QDateTime();
    }
}

QDateTime AstronomicalEventCalculator::event(Which which, const QDateTime &reference)
{
    // Without a location there is nothing to compute from.
    if (!hasLocation() || !reference.isValid())
        return QDateTime();
    // This must run before the array is read, which may still hold another day's events.
    update(reference);
    return m_events[which];
}

void AstronomicalEventCalculator::update(const QDateTime &reference)
{
    const QDate date = reference.date();
    // The date alone can serve as the key because the day shift further down takes out the effect
    // of the reference's time of day.
    if (date == m_cachedDate)
        return;
    if (const auto known = m_days.find(date); known != m_days.end()) {
        m_events = known->second;
        m_cachedDate = date;
        return;
    }
    ++m_computeCount;

    const QDate rowDate = date.addDays(1);
    const AstroClock::SolarRow &row = AstroClock::solarRow(rowDate.month() - 1, rowDate.day() - 1);
    // Adding 0x8000 before the shift rounds to nearest. This is the product of the cosines of
    // latitude and declination, the divisor of the hour angle formula.
    const qint64 b = (qint64(m_cosLatitude) * row.cosDeclination + 0x8000) >> 16;
    const qint64 t = -((qint64(m_tanLatitude) * row.tanDeclination + 0x8000) >> 16);
    // Solar noon in minutes UTC: 0x2D00000 is 720 minutes, and each degree east brings it 4
    // minutes forward. At 15 degrees east it is 660, or 11:00, before the equation of time.
    const qint64 noon = 0x2D00000 - 4 * qint64(m_longitude) - row.equationOfTime;

    QDateTime utc;
    const QDateTime naive(date, reference.time(), Qt::UTC);
    if (m_zoneRules)
        utc = m_zoneRules->toStandard(naive);
    else
        utc = QDateTime(date, reference.time(), Qt::LocalTime).toUTC();
    QDateTime base(utc.date(), QTime(0, 0), Qt::UTC);

    // The base is captured by reference, so calls made after the day shift below start from the
    // shifted midnight. A captured copy would leave the events on the wrong day.
    auto toNaiveLocal = [&](qint64 seconds) {
        const QDateTime at = base.addSecs(seconds);
        if (m_zoneRules)
            return m_zoneRules->toLocal(at);
        // The wall time is relabelled as UTC so that later arithmetic on it meets no daylight
        // saving jump.
        const QDateTime local = at.toLocalTime();
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };

    // Near the date line, or early or late in the day, the reference's UTC
    // date is not the one whose solar noon falls on the day asked: the
    // events would land on the day before or after.
    base = base.addDays(toNaiveLocal(((noon + 0x8000) >> 16) * 60).date().daysTo(date));

    // The rows must follow the order of ALTITUDES: about 0.83, 6 and 12 degrees below the horizon.
    const Which pairs[3][2] = {{Sunrise, Sunset}, {CivilDawn, CivilDusk}, {NauticalDawn, NauticalDusk}};
    for (int i = 0; i < 3; ++i) {
        m_events[pairs[i][0]] = QDateTime();
        m_events[pairs[i][1]] = QDateTime();
        // A zero divisor leaves both events invalid.
        if (b == 0)
            continue;
        // The altitude carries 32 fraction bits and b carries 16, so the quotient is 16.16 like t.
        // The added one moves the cosine into 0..2; a value outside means the sun does not cross
        // this altitude that day.
        const qint64 c = t - ALTITUDES[i] / b + 0x10000;
        if (c < 0 || c > 0x20000)
            continue;
        // The sky turns one degree in 4 minutes: an hour angle of 90 degrees is 360 minutes, so a
        // noon of 720 gives 06:00 and 18:00 UTC.
        const qint64 h = arcCosine(c) * 4;
        m_events[pairs[i][0]] = toNaiveLocal(((noon - h + 0x8000) >> 16) * 60);
        m_events[pairs[i][1]] = toNaiveLocal(((noon + 0x8000 + h) >> 16) * 60);
    }
    m_cachedDate = date;
    // The full map is emptied before the new day goes in, so that day is kept and memory stays
    // bounded.
    if (m_days.size() >= MAX_CACHED_DAYS)
        m_days.clear();
    m_days.emplace(date, m_events);
}
