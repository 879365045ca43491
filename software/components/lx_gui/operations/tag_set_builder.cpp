/*
 * Builds ready-made tag sets inside the archive and registers them with the project. A set object
 * is added first, then its tags one at a time with running numbers, and a ScheduleBuilder is given
 * the set for those kinds that get a schedule. That order matters, because the schedule step
 * receives the set with its tags, times and days already in place. createTagSet runs this on
 * database 0, then gives the set its number and colour before the usage tracker and the
 * integration library are told of it.
 */
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_gui/operations/schedule_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

// The dial's run position plus at most nine program positions fill a set.
constexpr int tagSetBuilderMaxDialPositions = 9;

// The object is fetched again under the id that addObject reports, so callers write to the
// editable object in the archive and not through the raw pointer they passed in.
template <class T> Archive::ObjectPtr<T> tagSetBuilderAdd(Archive::ArrayId array, T *made, uint32_t dbId)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(made, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, handle, dbId);
    return Archive::ObjectPtr<T>(Archive::editObject(array, id, dbId));
}

// Holds one set under construction. The set is in the archive as soon as the constructor has run,
// so each later add links a tag to an object that already has an id.
class TagSetPreset
{
public:
    TagSetPreset(TagSet *set, uint32_t dbId) : m_dbId(dbId), m_set(tagSetBuilderAdd(TagSet::ARRAY_ID, set, dbId)) {}

    // T must derive from Tag, since every tag is stored in the Tag array whatever its type. Call
    // order fixes the user numbers: the four seasons become 1 to 4.
    template <class T> T &add(const QString &name)
    {
        auto *tag = new T;
        tag->id = UserObjectId(m_nextNumber++, name);
        const auto added = tagSetBuilderAdd<Tag>(Tag::ARRAY_ID, tag, m_dbId);
        m_set->insertTag(qint32(added->objectId()), -1);
        // The reference outlives the local pointer, so it relies on the archive keeping the tag.
        // Callers use it at once to set times or days.
        return static_cast<T &>(*added);
    }
    const Archive::ObjectPtr<TagSet> &set() const { return m_set; }

private:
    uint32_t m_dbId;
    quint32 m_nextNumber = 1;
    Archive::ObjectPtr<TagSet> m_set;
};

AstroOrActualTimeTag &tagSetBuilderAstro(AstroOrActualTimeTag &tag, quint8 kind)
{
    tag.setAstroType(kind);
    return tag;
}

AstroOrActualTimeTag &tagSetBuilderFixed(AstroOrActualTimeTag &tag, const QTime &time)
{
    tag.setActualTime(time);
    return tag;
}

} // namespace

TagSetBuilder::TagSetBuilder(const FlavourDefinition *edition, uint32_t dbId) : m_edition(edition), m_dbId(dbId) {}

Archive::ObjectPtr<TagSet> TagSetBuilder::build(quint8 kind) const
{
    switch (kind) {
    case TagSet::Occupancy: {
        TagSetPreset preset(new OccupancyTagSet, m_dbId);
        preset.add<Tag>(tr("Unoccupied"));
        preset.add<Tag>(tr("Occupied"));
        return preset.set();
    }
    case TagSet::DayNight: {
        TagSetPreset preset(new DayNightTagSet, m_dbId);
        tagSetBuilderAstro(preset.add<AstroOrActualTimeTag>(tr("Night-time")), AstroOrActualTimeTag::Sunset);
        tagSetBuilderAstro(preset.add<AstroOrActualTimeTag>(tr("Daytime")), AstroOrActualTimeTag::Sunrise);
        // Runs after both tags have their sun events, because the schedule builder gets nothing
        // but the set.
        ScheduleBuilder(m_dbId).buildDayNight(*preset.set());
        return preset.set();
    }
    case TagSet::TwentyFourHourRhythm: {
        TagSetPreset preset(new TwentyFourHourRhythmTagSet, m_dbId);
        tagSetBuilderAstro(preset.add<AstroOrActualTimeTag>(tr("Morning")), AstroOrActualTimeTag::CivilDawn);
        // Noon and midnight are fixed clock times, while the morning and evening tags follow the
        // sun.
        tagSetBuilderFixed(preset.add<AstroOrActualTimeTag>(tr("Afternoon")), QTime(12, 0));
        tagSetBuilderAstro(preset.add<AstroOrActualTimeTag>(tr("Evening")), AstroOrActualTimeTag::Sunset);
        tagSetBuilderFixed(preset.add<AstroOrActualTimeTag>(tr("Overnight")), QTime(0, 0));
        ScheduleBuilder(m_dbId).buildTwentyFourHourRhythm(*preset.set());
        return preset.set();
    }
    case TagSet::TypeOfDay: {
        TagSetPreset preset(new TypeOfDayTagSet, m_dbId);
        // Days 6 and 0 here and 1 to 5 below cover the seven day indexes once each, so no day is
        // left out or claimed by both tags.
        preset.add<DaysOfWeekTag>(tr("Non-working")).setDays({6, 0}, true);
        preset.add<DaysOfWeekTag>(tr("Working")).setDays({1, 2, 3, 4, 5}, true);
        ScheduleBuilder(m_dbId).buildTypeOfDay(static_cast<const TypeOfDayTagSet &>(*preset.set()));
        return preset.set();
    }
    case TagSet::OpeningTimes: {
        TagSetPreset preset(new OpeningTimesTagSet, m_dbId);
        preset.add<Tag>(tr("Closed"));
        preset.add<ComplexScheduleTag>(tr("Open"));
        auto &set = static_cast<OpeningTimesTagSet &>(*preset.set());
        // Each period opens and closes on the same day: day 1 runs from 09:00 to 17:00 of day 1.
        // Days 6 and 0 get no period. The periods must be in the set before buildOpeningTimes
        // reads it.
        for (quint8 day = 1; day <= 5; ++day)
            set.addOpenPeriod(day, QTime(9, 0), day, QTime(17, 0));
        ScheduleBuilder(m_dbId).buildOpeningTimes(set);
        return preset.set();
    }
    case TagSet::Emergency: {
        TagSetPreset preset(new EmergencyTagSet, m_dbId);
        preset.add<Tag>(tr("Non-Emergency"));
        preset.add<Tag>(tr("Emergency"));
        return preset.set();
    }
    case TagSet::Season: {
        TagSetPreset preset(new SeasonTagSet, m_dbId);
        // QT_TR_NOOP only marks the names for the translators; the lookup happens in tr() inside
        // the loop. The month indexes lie three apart, so the seasons split the year evenly.
        const std::pair<const char *, int> seasons[] = {
            {QT_TR_NOOP("Spring"), 2}, {QT_TR_NOOP("Summer"), 5}, {QT_TR_NOOP("Autumn"), 8}, {QT_TR_NOOP("Winter"), 11}};
        for (const auto &season : seasons) {
            auto &tag = preset.add<AnnualEventTag>(tr(season.first));
            tag.day = 1;
            tag.setMonthIndex(season.second);
        }
        ScheduleBuilder(m_dbId).buildSeason(static_cast<const SeasonTagSet &>(*preset.set()));
        return preset.set();
    }
    case TagSet::RotaryDial: {
        TagSetPreset preset(new RotaryDialTagSet, m_dbId);
        const RotaryDialProperties *dial = m_edition ? &m_edition->rotaryDialProperties() : nullptr;
        preset.add<Tag>(dial ? dial->runPositionName() : QString());
        // Twelve program positions are cut to nine, which makes ten tags with the run position.
        // Without an edition the count is zero, so the loop never touches the null dial and one
        // unnamed tag remains.
        const int positions = dial ? std::min(dial->programPositionCount(), tagSetBuilderMaxDialPositions) : 0;
        for (int i = 0; i < positions; ++i)
            preset.add<Tag>(dial->programPositionName(i));
        return preset.set();
    }
    case TagSet::Custom: {
        TagSetPreset preset(new CustomTagSet, m_dbId);
        preset.add<Tag>(QString());
        preset.add<Tag>(QString());
        return preset.set();
    }
    default:
        return Archive::ObjectPtr<TagSet>();
    }
}

const std::vector<quint32> &tagSetColours()
{
    static const std::vector<quint32> colours{0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E,
                                              0xFF00ACAC, 0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E};
    return colours;
}

quint32 pickTagSetColour()
{
    const std::vector<quint32> &palette = tagSetColours();
    std::vector<quint64> counts(palette.size(), 0);
    for (auto sets = Archive::objects<TagSet>(0); sets.next();) {
        const auto found = std::find(palette.begin(), palette.end(), sets->colour);
        // Sets with a colour outside the palette do not count towards any entry.
        if (found != palette.end())
            ++counts[size_t(found - palette.begin())];
    }
    // Needs a palette that is not empty, as the result is dereferenced.
    const quint64 least = *std::min_element(counts.begin(), counts.end());
    // Ties go to the earliest colour: counts of 2, 1, 1 pick the second entry, and all zeros pick
    // the first.
    for (size_t i = 0; i < palette.size(); ++i) {
        if (counts[i] == least)
            return palette[i];
    }
    return palette.front();
}

Archive::ObjectId createTagSet(quint8 kind, const FlavourDefinition *edition)
{
    const Archive::ObjectPtr<TagSet> set = TagSetBuilder(edition, 0).build(kind);
    if (!set)
        return Archive::INVALID_OBJECT;
    const Archive::ObjectId setId = set->objectId();
    // Number and colour are written before addTagSet, so the tracker is handed the set with both
    // in place.
    set->id.setNumber(UsageTracker::peekUserNumber(TagSet::ARRAY_ID, Archive::INVALID_OBJECT, 0));
    set->colour = pickTagSetColour();
    UsageTracker::addTagSet(*set, 0);
    // Without an integration library this step is skipped and the set is still created.
    if (const auto library = IntegrationPropertyUpkeep::editLibrary(0))
        IntegrationPropertyUpkeep::addTagSet(*library, setId, 0);
    // The tags are registered after their set and under its id.
    for (const quint32 tagId : set->tagIds) {
        if (const auto tag = Archive::getLatestObject<Tag>(tagId, 0))
            UsageTracker::addTag(*tag, setId, 0);
    }
    return setId;
}
