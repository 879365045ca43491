#pragma once

// Project-wide information as edit buffers: the wizard pages bind their
// editors to them and commit with commands of their own.

#include "lx_objects/location_data.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include "tarnix_core/archive/change_signals.h"

class CityModel;
class LumekAppEngine;

class LocalePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Use12HourClock = 0, DateFormat = 1 };

    explicit LocalePropertyModel(QObject *parent = nullptr);

    void setLocale(bool use12HourClock, const QString &dateFormat);

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {Use12HourClock, DateFormat}; }

private:
    bool m_use12HourClock = false;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
};

class ProjectProfilePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { ProjectName = 0, Author = 1, Notes = 2 };

    explicit ProjectProfilePropertyModel(QObject *parent = nullptr);

    void setProfile(const QString &name, const QString &author, const QString &notes);

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {ProjectName, Author, Notes}; }

private:
    QString *field(int32_t propertyId);

    QString m_name;
    QString m_author;
    QString m_notes;
};

// The site of the installation, edited by the location and new-project
// wizards, with the daylight-saving rules of its time zone.
class LocationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Latitude = 0, Longitude = 1, TimeZone = 2, DstStart = 3, DstEnd = 4, Summary = 5 };

    explicit LocationPropertyModel(LumekAppEngine *engine, QObject *parent = nullptr);

    void setLocation(const GeoCoord &latitude, const GeoCoord &longitude, qint32 timeZoneNumber,
                     const QString &timeZoneName);
    // The whole working copy at once, its rules and flag as given.
    void setLocation(const LocationData &location);
    LocationData location() const;
    // False when both equal the stored ones.
    bool setTimeZone(qint32 number, const QString &name);

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t propertyId, const QVariant &value) override;
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {Latitude, Longitude, TimeZone, DstStart, DstEnd}; }

private:
    bool setCoord(int32_t propertyId, const GeoCoord &coord);
    CityModel *cityModel() const;

    LumekAppEngine *m_engine;
    GeoCoord m_latitude;
    GeoCoord m_longitude;
    TimeZoneKey m_timeZone;
    DaylightSavingRule m_dstStart;
    DaylightSavingRule m_dstEnd;
    bool m_hasTimeZone = false;
    bool m_dstFlag = false;
    mutable QString m_summary;
    mutable bool m_summaryValid = false;
};

// What the project holds, in words: counts of tags, tagged scenes, events
// and interactions, and where the site is. Read-only.
class ProjectSummaryPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Tags = 0, TaggedScenes = 1, Events = 2, Location = 3, Interactions = 4 };

    explicit ProjectSummaryPropertyModel(LumekAppEngine *engine, QObject *parent = nullptr);

    void refreshAll();
    void refreshTags();
    void refreshTaggedScenes();
    void refreshEvents();
    void refreshInteractions();
    void refreshLocation();
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal &signal);
    // The counted texts follow the language.
    void retranslateActions() override { refreshAll(); }

    QVariant value(int32_t propertyId) const override;
    bool setValue(int32_t, const QVariant &) override { return false; }
    Flags flags(int32_t propertyId) const override;
    std::vector<int32_t> properties() const override { return {Tags, TaggedScenes, Events, Location, Interactions}; }

private:
    void store(int32_t propertyId, const QString &text);

    LumekAppEngine *m_engine;
    QString m_texts[5];
};

// "The location is not set", the name of a city at exactly these
// coordinates, or the coordinates in degrees, minutes and seconds.
QString locationSummary(const GeoCoord &latitude, const GeoCoord &longitude, const CityModel *cities);
