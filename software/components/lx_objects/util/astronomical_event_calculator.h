#pragma once

#include "lx_objects/util/time_zone_rules.h"
#include "lx_objects/value_records.h"

#include "scheduling/event/occurrence.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <array>
#include <map>
#include <optional>

// The sun and twilight events of a day at the project's location, as naive
// local date-times; an invalid one means the sun does not reach that
// altitude that day. The events of the last date asked are cached.
class AstronomicalEventCalculator : public QObject, public Scheduling::AstroEventSource
{
public:
    static constexpr qint32 UNSET = 0x7FFFFFFF;

    explicit AstronomicalEventCalculator(QObject *parent = nullptr) : QObject(parent) {}

    void setLocation(const LocationData &location);
    void clearLocation();
    // The location of the project's properties; none when the database has
    // no properties object.
    void setLocationFromProject(quint32 dbId);
    bool hasLocation() const { return m_longitude != UNSET; }
    const std::optional<TimeZoneRules> &zoneRules() const { return m_zoneRules; }

    QDateTime sunrise(const QDateTime &reference) { return event(Sunrise, reference); }
    QDateTime sunset(const QDateTime &reference) { return event(Sunset, reference); }
    QDateTime civilDawn(const QDateTime &reference) { return event(CivilDawn, reference); }
    QDateTime civilDusk(const QDateTime &reference) { return event(CivilDusk, reference); }
    QDateTime nauticalDawn(const QDateTime &reference) { return event(NauticalDawn, reference); }
    QDateTime nauticalDusk(const QDateTime &reference) { return event(NauticalDusk, reference); }

    QDateTime astroEvent(Scheduling::AstroType type, const QDateTime &reference) override;

    // How many days were computed; for checking the cache.
    int computeCount() const { return m_computeCount; }

private:
    enum Which
    {
        Sunrise,
        Sunset,
        NauticalDawn,
        NauticalDusk,
        CivilDawn,
        CivilDusk,
        EVENT_COUNT
    };

    QDateTime event(Which which, const QDateTime &reference);
    void update(const QDateTime &reference);

    qint32 m_cosLatitude = UNSET;
    qint32 m_tanLatitude = UNSET;
    qint32 m_longitude = UNSET;
    std::optional<TimeZoneRules> m_zoneRules;
    QDate m_cachedDate;
    std::array<QDateTime, EVENT_COUNT> m_events;
    // Every day computed since the location was set: a calendar asks for the
    // days of many events in turn, and one remembered day would be computed
    // again at nearly every question.
    static constexpr size_t MAX_CACHED_DAYS = 1024;
    std::map<QDate, std::array<QDateTime, EVENT_COUNT>> m_days;
    int m_computeCount = 0;
};
