/*
 * Holds the values behind the project information pages: clock and date format, project texts,
 * location, and a set of summary lines. The first three models keep their own copies, filled by a
 * setter and edited through setValue(), which signals changed values and does not write to the
 * archive. The location model also derives the daylight saving rules and a summary text from what
 * it holds. The summary model works the other way: its refresh methods count objects or read the
 * location from the open project and store finished texts, signalling those that differ. Both
 * location texts come from locationSummary(), so they are worded alike.
 */
#include "orbisk/property_models/project_information_property_models.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/integration_texts.h"

#include "lx_gui/models/city_model.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/latest_walk.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/display_utils.h"

#include <QCoreApplication>

LocalePropertyModel::LocalePropertyModel(QObject *parent) : AbstractPropertyModel(parent) {}

// Goes through setValue(), so a part that already has the given value sends no signal.
void LocalePropertyModel::setLocale(bool use12HourClock, const QString &dateFormat)
{
    setValue(Use12HourClock, use12HourClock);
    setValue(DateFormat, dateFormat);
}

QVariant LocalePropertyModel::value(int32_t propertyId) const
{
    switch (propertyId) {
    case Use12HourClock:
        return m_use12HourClock;
    case DateFormat:
        return m_dateFormat;
    default:
        return QVariant();
    }
}

// Returns true only when the stored value changed; the same value again and an unknown id both
// give false without a signal.
bool LocalePropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    if (propertyId == Use12HourClock) {
        const bool on = value.toBool();
        if (on == m_use12HourClock)
            return false;
        m_use12HourClock = on;
    } else if (propertyId == DateFormat) {
        const QString format = value.toString();
        if (format == m_dateFormat)
            return false;
        m_dateFormat = format;
    } else {
        return false;
    }
    emitValueChanged(propertyId);
    return true;
}

AbstractPropertyModel::Flags LocalePropertyModel::flags(int32_t) const { return Enabled | Visible; }

ProjectProfilePropertyModel::ProjectProfilePropertyModel(QObject *parent) : AbstractPropertyModel(parent) {}

void ProjectProfilePropertyModel::setProfile(const QString &name, const QString &author, const QString &notes)
{
    setValue(ProjectName, name);
    setValue(Author, author);
    setValue(Notes, notes);
}

// The one mapping from property id to member, shared by value() and setValue(). An unknown id
// gives null, which both check before they use the pointer.
QString *ProjectProfilePropertyModel::field(int32_t propertyId)
{
    switch (propertyId) {
    case ProjectName:
        return &m_name;
    case Author:
        return &m_author;
    case Notes:
        return &m_notes;
    default:
        return nullptr;
    }
}

QVariant ProjectProfilePropertyModel::value(int32_t propertyId) const
{
    // field() is not const because setValue() writes through its result. Here the pointer is only
    // read, so the cast changes nothing in the model.
    QString *text = const_cast<ProjectProfilePropertyModel *>(this)->field(propertyId);
    return text ? QVariant(*text) : QVariant();
}

bool ProjectProfilePropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    QString *text = field(propertyId);
    if (!text || *text == value.toString())
        return false;
    *text = value.toString();
    emitValueChanged(propertyId);
    return true;
}

AbstractPropertyModel::Flags ProjectProfilePropertyModel::flags(int32_t) const { return Enabled | Visible; }

namespace {

GeoCoordinate displayCoordinate(const GeoCoord &coord)
{
    return GeoCoordinate{coord.hemisphere, coord.degrees, coord.minutes, coord.seconds};
}

// The variant's own value, else Qt's conversion, else the fallback.
template <class T> T variantAs(const QVariant &value, const T &fallback)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    if (value.canConvert<T>()) {
        QVariant copy = value;
        if (copy.convert(qMetaTypeId<T>()))
            return copy.value<T>();
    }
    return fallback;
}

// Month 0 stands for no rule and becomes an empty variant, so the row shows nothing instead of a
// date made of zeros.
QVariant ruleValue(const DaylightSavingRule &rule)
{
    return rule.month == 0 ? QVariant() : QVariant::fromValue(rule);
}

// Objects of an array of the open project that pass the test; none without
// a project.
template <class Test> int countObjects(Archive::ArrayId array, Test &&test)
{
    int count = 0;
    try {
        Archive::forEachLatestObject(array, 0, [&](const Archive::ObjectPtr<Archive::ObjectBase> &object) {
            if (object && test(object))
                ++count;
        });
    } catch (const Archive::archive_exception &) {
        // A walk that throws partway also ends here, so the result is 0 and not the part counted
        // so far.
        return 0;
    }
    return count;
}

int countAll(Archive::ArrayId array)
{
    return countObjects(array, [](const Archive::ObjectPtr<Archive::ObjectBase> &) { return true; });
}

// The count fills %n and picks the plural form: without a translation, 3 and "%n tag(s)" give "3
// tag(s)". Zero takes the separate sentence, which has no number in it.
QString countedText(const char *some, const char *none, int count)
{
    return count > 0 ? QCoreApplication::translate("AbstractPropertyModel", some, nullptr, count)
                     : QCoreApplication::translate("AbstractPropertyModel", none);
}

} // namespace

// Works without a city model: the lookup then returns an empty name, as it does when no city
// matches the location.
QString locationSummary(const GeoCoord &latitude, const GeoCoord &longitude, const CityModel *cities)
{
    // The lookup ignores its arguments, which are the display form of the coordinates. The city
    // model is searched with the original GeoCoord values captured from outside. The capture is by
    // reference, so the function must not outlive this call.
    const CityLookup city = [&](const GeoCoordinate &, const GeoCoordinate &) {
        const QModelIndex found = cities ? cities->indexOfLocation(latitude, longitude) : QModelIndex();
        return found.isValid() ? found.data(Qt::DisplayRole).toString() : QString();
    };
    return locationSummaryText(displayCoordinate(latitude), displayCoordinate(longitude), city);
}

LocationPropertyModel::LocationPropertyModel(LumekAppEngine *engine, QObject *parent)
    : AbstractPropertyModel(parent), m_engine(engine)
{
    registerLocationMetaTypes();
}

CityModel *LocationPropertyModel::cityModel() const { return m_engine ? m_engine->cityModel() : nullptr; }

// For a location picked by hand: each part signals only if it changed, and a new time zone brings
// the city model's daylight saving rules with it.
void LocationPropertyModel::setLocation(const GeoCoord &latitude, const GeoCoord &longitude, qint32 timeZoneNumber,
                                        const QString &timeZoneName)
{
    setCoord(Latitude, latitude);
    setCoord(Longitude, longitude);
    setTimeZone(timeZoneNumber, timeZoneName);
}

// Takes over a complete location, including its own daylight saving rules and flag. It writes the
// members directly because setTimeZone() would replace those rules with the city model's. All rows
// are signalled, changed or not, once every member is set.
void LocationPropertyModel::setLocation(const LocationData &location)
{
    m_latitude = location.latitude;
    m_longitude = location.longitude;
    m_timeZone = TimeZoneKey{location.utcOffsetMinutes, location.timeZoneName};
    m_hasTimeZone = !location.timeZoneName.isEmpty();
    m_dstStart = location.dstStart;
    m_dstEnd = location.dstEnd;
    m_dstFlag = location.locationFlag;
    m_summaryValid = false;
    for (int32_t id : {Latitude, Longitude, TimeZone, DstStart, DstEnd, Summary})
        emitValueChanged(id);
    emitFlagsChanged(DstStart);
    emitFlagsChanged(DstEnd);
}

LocationData LocationPropertyModel::location() const
{
    LocationData location;
    location.latitude = m_latitude;
    location.longitude = m_longitude;
    // The stored offset has 16 bits while the model holds 32. Clamping keeps an outsized number at
    // the nearest limit, so 40000 becomes 32767 instead of wrapping to a negative offset.
    location.utcOffsetMinutes = qint16(qBound<qint32>(-32768, m_timeZone.offsetMinutes, 32767));
    location.timeZoneName = m_timeZone.dstRuleName;
    location.dstStart = m_dstStart;
    location.dstEnd = m_dstEnd;
    location.locationFlag = m_dstFlag;
    return location;
}

// Any id other than Latitude is taken as the longitude, so callers must pass one of the two.
bool LocationPropertyModel::setCoord(int32_t propertyId, const GeoCoord &coord)
{
    GeoCoord &stored = propertyId == Latitude ? m_latitude : m_longitude;
    if (stored == coord)
        return false;
    stored = coord;
    // Cleared before the signals, or a listener reading the summary from inside them would get the
    // text of the old place.
    m_summaryValid = false;
    emitValueChanged(propertyId);
    emitValueChanged(Summary);
    return true;
}

// Choosing a zone also replaces both daylight saving rules, with the city model's for that name or
// with default ones when there is no city model. An empty name counts as no zone and hides the two
// rule rows. Choosing the current zone again returns early, so rules taken from setLocation() are
// kept.
bool LocationPropertyModel::setTimeZone(qint32 number, const QString &name)
{
    if (number == m_timeZone.offsetMinutes && name == m_timeZone.dstRuleName)
        return false;
    m_timeZone = TimeZoneKey{number, name};
    m_hasTimeZone = !name.isEmpty();
    m_dstFlag = m_hasTimeZone;
    const CityModel *cities = cityModel();
    const DstRules rules = cities ? cities->dstRules(name) : DstRules();
    m_dstStart = rules.start;
    m_dstEnd = rules.end;
    // The signals wait until zone, flag and both rules are set, so a listener that reads another
    // row from the first signal sees values that belong together.
    emitValueChanged(TimeZone);
    emitValueChanged(DstStart);
    emitValueChanged(DstEnd);
    emitFlagsChanged(DstStart);
    emitFlagsChanged(DstEnd);
    return true;
}

QVariant LocationPropertyModel::value(int32_t propertyId) const
{
    switch (propertyId) {
    case Latitude:
        return QVariant::fromValue(m_latitude);
    case Longitude:
        return QVariant::fromValue(m_longitude);
    case TimeZone:
        return QVariant::fromValue(m_timeZone);
    case DstStart:
        return ruleValue(m_dstStart);
    case DstEnd:
        return ruleValue(m_dstEnd);
    case Summary:
        // Built on the first read after a coordinate changed and then kept, which saves a city
        // search on every read.
        if (!m_summaryValid) {
            m_summary = locationSummary(m_latitude, m_longitude, cityModel());
            m_summaryValid = true;
        }
        return m_summary;
    default:
        return QVariant();
    }
}

// The rule rows and the summary follow from the other values, so setting them is refused.
bool LocationPropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case Latitude:
    case Longitude:
        // A variant that neither holds nor converts to a coordinate is taken as a default one,
        // which is then compared and stored like any other.
        return setCoord(propertyId, variantAs(value, GeoCoord()));
    case TimeZone: {
        const TimeZoneKey key = variantAs(value, TimeZoneKey());
        return setTimeZone(key.offsetMinutes, key.dstRuleName);
    }
    default:
        return false;
    }
}

// Without a named time zone the two rule rows lose Visible but keep Enabled. The setters therefore
// signal the flags of these rows along with their values.
AbstractPropertyModel::Flags LocationPropertyModel::flags(int32_t propertyId) const
{
    if (propertyId == DstStart || propertyId == DstEnd)
        return m_hasTimeZone ? Flags(Enabled | Visible) : Flags(Enabled);
    return Enabled | Visible;
}

ProjectSummaryPropertyModel::ProjectSummaryPropertyModel(LumekAppEngine *engine, QObject *parent)
    : AbstractPropertyModel(parent), m_engine(engine)
{
}

// The id is used directly as an index into m_texts, so it must be one of the summary's own
// properties. An unchanged text sends no signal, which makes repeated refreshes cheap for the
// page.
void ProjectSummaryPropertyModel::store(int32_t propertyId, const QString &text)
{
    if (m_texts[propertyId] == text)
        return;
    m_texts[propertyId] = text;
    emitValueChanged(propertyId);
}

void ProjectSummaryPropertyModel::refreshAll()
{
    refreshEvents();
    refreshTags();
    refreshTaggedScenes();
    refreshInteractions();
    refreshLocation();
}

void ProjectSummaryPropertyModel::refreshTags()
{
    store(Tags, countedText(QT_TRANSLATE_N_NOOP("AbstractPropertyModel", "%n tag(s)"),
                            QT_TRANSLATE_NOOP("AbstractPropertyModel", "There are no tags"), countAll(Tag::ARRAY_ID)));
}

void ProjectSummaryPropertyModel::refreshTaggedScenes()
{
    // Counts scenes and not tags: a scene with three tags adds 1. The walk hands out base objects,
    // so the cast is checked before the tags are read.
    const int tagged = countObjects(Scene::ARRAY_ID, [](const Archive::ObjectPtr<Archive::ObjectBase> &object) {
        const auto *scene = dynamic_cast<const Scene *>(object.get());
        return scene && scene->tags.any();
    });
    store(TaggedScenes, countedText(QT_TRANSLATE_N_NOOP("AbstractPropertyModel", "%n scene(s) tagged"),
                                    QT_TRANSLATE_NOOP("AbstractPropertyModel", "No scenes are tagged"), tagged));
}

void ProjectSummaryPropertyModel::refreshEvents()
{
    store(Events, countedText(QT_TRANSLATE_N_NOOP("AbstractPropertyModel", "%n event(s)"),
                              QT_TRANSLATE_NOOP("AbstractPropertyModel", "There are no events"),
                              countAll(Lumek::SchedulingEvent::ARRAY_ID)));
}

void ProjectSummaryPropertyModel::refreshInteractions()
{
    store(Interactions, countedText(QT_TRANSLATE_N_NOOP("AbstractPropertyModel", "%n interaction(s)"),
                                    QT_TRANSLATE_NOOP("AbstractPropertyModel", "There are no interactions"),
                                    countAll(IntegrationBinding::ARRAY_ID)));
}

// Starts from default coordinates and keeps them when the project has no properties object or the
// archive throws, so the row still gets a text.
void ProjectSummaryPropertyModel::refreshLocation()
{
    GeoCoord latitude;
    GeoCoord longitude;
    try {
        if (const Archive::ObjectPtr<ProjectProperties> properties{Archive::getObject(0, 0, 0)}) {
            latitude = properties->location.latitude;
            longitude = properties->location.longitude;
        }
    } catch (const Archive::archive_exception &) {
    }
    store(Location, locationSummary(latitude, longitude, m_engine ? m_engine->cityModel() : nullptr));
}

void ProjectSummaryPropertyModel::onProjectPropertiesChanged(const Archive::ObjectChangeSignal &)
{
    refreshLocation();
}

QVariant ProjectSummaryPropertyModel::value(int32_t propertyId) const
{
    // The range check protects the array access; ids outside Tags to Interactions give an empty
    // variant.
    return propertyId >= Tags && propertyId <= Interactions ? QVariant(m_texts[propertyId]) : QVariant();
}

AbstractPropertyModel::Flags ProjectSummaryPropertyModel::flags(int32_t) const { return Enabled | Visible; }
