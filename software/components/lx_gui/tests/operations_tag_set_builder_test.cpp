/*
 * Checks the preset tag sets that the builder creates for each kind: their tag names and numbers,
 * the times or days those tags stand for, and the scheduling events made for them. Most tests
 * build a set in a committed transaction and read its tags back in the order of tagIds, so a tag's
 * position in the list is part of what is checked. Further tests cover the rotary dial names taken
 * from an edition, kinds that have no preset, the choice of colour, and the tracker entries made
 * when createTagSet adds a whole set.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/flavour_definitions.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

// A dial with more positions than a set has room for, whose position names contain a line break.
// Both limits of the rotary dial preset can be tested with it.
class DialOfTwelve : public RotaryDialProperties
{
public:
    QString runPositionName() const override { return QStringLiteral("Run"); }
    int programPositionCount() const override { return 12; }
    // The index counts from 0 and the name from 1, so index 0 gives P1 followed by a line break
    // and the word line.
    QString programPositionName(int index) const override { return QStringLiteral("P%1\nline").arg(index + 1); }
};

// Hands the twelve-position dial to the base class, which takes ownership of it along with the
// GPIO properties.
class EditionWithTwelvePositions : public FlavourDefinition
{
public:
    EditionWithTwelvePositions()
        : FlavourDefinition(std::make_unique<DialOfTwelve>(), std::make_unique<TirnelGpioProperties>())
    {}
    quint8 productCode() const override { return 1; }
};

class TagSetPresets : public ProjectOperationsDatabase
{
protected:
    // The index is built after the integration library has been added, so that it describes the
    // complete project.
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        addIntegrationLibrary();
        buildIndex();
    }

    // Runs the builder directly, without createTagSet. A null result from build means that the
    // kind has no preset and is passed on as INVALID_OBJECT.
    ObjectId built(quint8 kind, const FlavourDefinition *edition)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            const auto set = TagSetBuilder(edition, 0).build(kind);
            id = set ? set->objectId() : Archive::INVALID_OBJECT;
        });
        return id;
    }
    // Follows tagIds in order, so index 0 is the first tag of the preset. The set must exist,
    // because its handle is used without a check.
    std::vector<Archive::ConstObjectPtr<Tag>> tagsOf(ObjectId setId) const
    {
        std::vector<Archive::ConstObjectPtr<Tag>> tags;
        for (const quint32 id : Archive::getObject<TagSet>(setId, db)->tagIds)
            tags.push_back(Archive::getObject<Tag>(id, db));
        return tags;
    }
    QStringList namesOf(ObjectId setId) const
    {
        QStringList names;
        for (const auto &tag : tagsOf(setId))
            names << tag->id.name();
        return names;
    }
    std::vector<quint32> numbersOf(ObjectId setId) const
    {
        std::vector<quint32> numbers;
        for (const auto &tag : tagsOf(setId))
            numbers.push_back(tag->id.number());
        return numbers;
    }
    quint64 count(Archive::ArrayId array) const { return Archive::arrayObjectCount(array, db); }
    // Adds sets that carry a colour and nothing else, which is enough for counting how often each
    // colour is in use.
    void colourSets(std::initializer_list<quint32> colours)
    {
        committed([&] {
            for (const quint32 colour : colours) {
                auto *set = new CustomTagSet;
                set->colour = colour;
                addObject(TagSet::ARRAY_ID, set);
            }
        });
    }

    TirnelFlavourDefinition edition;
};

TEST_F(TagSetPresets, EachKindStartsWithItsTags)
{
    // The events field is the number of scheduling events that building one set of the kind must
    // add.
    struct Case
    {
        quint8 kind;
        quint32 typeCode;
        QStringList names;
        int events;
    };
    // Events do not simply follow the number of tags. Day and night share one event between two
    // tags, the rhythm and the seasons have one per tag, and the opening times need five, one for
    // each open period.
    const std::vector<Case> cases = {
        {TagSet::Occupancy, OccupancyTagSet::TYPE_CODE, {"Unoccupied", "Occupied"}, 0},
        {TagSet::DayNight, DayNightTagSet::TYPE_CODE, {"Night-time", "Daytime"}, 1},
        {TagSet::TwentyFourHourRhythm, TwentyFourHourRhythmTagSet::TYPE_CODE,
         {"Morning", "Afternoon", "Evening", "Overnight"}, 4},
        {TagSet::TypeOfDay, TypeOfDayTagSet::TYPE_CODE, {"Non-working", "Working"}, 2},
        {TagSet::OpeningTimes, OpeningTimesTagSet::TYPE_CODE, {"Closed", "Open"}, 5},
        {TagSet::Emergency, EmergencyTagSet::TYPE_CODE, {"Non-Emergency", "Emergency"}, 0},
        {TagSet::Season, SeasonTagSet::TYPE_CODE, {"Spring", "Summer", "Autumn", "Winter"}, 4},
        {TagSet::Custom, CustomTagSet::TYPE_CODE, {"", ""}, 0},
    };
    for (const Case &c : cases) {
        // The sets of earlier cases stay in the database, so the test compares the growth in
        // events and not the total.
        const quint64 events = count(Lumek::SchedulingEvent::ARRAY_ID);
        const ObjectId id = built(c.kind, &edition);
        ASSERT_NE(id, Archive::INVALID_OBJECT) << int(c.kind);
        const auto set = Archive::getObject<TagSet>(id, db);
        EXPECT_EQ(set->typeCode(), c.typeCode);
        EXPECT_EQ(set->getType(), c.kind);
        EXPECT_EQ(namesOf(id), c.names) << int(c.kind);
        // Tag numbers start again at 1 in every set, whatever sets exist already. The four rhythm
        // tags, for example, must be 1, 2, 3 and 4.
        std::vector<quint32> expected(size_t(c.names.size()));
        std::iota(expected.begin(), expected.end(), 1u);
        EXPECT_EQ(numbersOf(id), expected) << int(c.kind);
        EXPECT_EQ(count(Lumek::SchedulingEvent::ARRAY_ID), events + quint64(c.events)) << int(c.kind);

        // A second run of the schedule builder has nothing to change.
        const auto before = arrays();
        committed([&] { ScheduleBuilder(0).rebuildTagSet(id); });
        EXPECT_EQ(changedArrays(before, arrays()), std::vector<quint32>{}) << int(c.kind);
    }

    // Builds another set of the kind and returns its tags, so the checks below do not reuse the
    // sets made in the loop.
    const auto tags = [&](quint8 kind) { return tagsOf(built(kind, &edition)); };
    const auto dayNight = tags(TagSet::DayNight);
    // Each tag holds the moment at which it begins: night-time starts at sunset and daytime at
    // sunrise.
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(dayNight[0])->astroType(), AstroOrActualTimeTag::Sunset);
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(dayNight[1])->astroType(), AstroOrActualTimeTag::Sunrise);

    const auto rhythm = tags(TagSet::TwentyFourHourRhythm);
    // The rhythm mixes both sorts of time. Morning and evening follow the sun, while afternoon and
    // overnight start at the fixed times 12:00 and 00:00.
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(rhythm[0])->astroType(), AstroOrActualTimeTag::CivilDawn);
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(rhythm[1])->getActualTime(), QTime(12, 0));
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(rhythm[2])->astroType(), AstroOrActualTimeTag::Sunset);
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>(rhythm[3])->getActualTime(), QTime(0, 0));

    const auto days = tags(TagSet::TypeOfDay);
    // Bit 0 is Sunday and bit 6 Saturday, so 0x41 is the weekend and 0x3E sets bits 1 to 5. The
    // two masks share no bit and together give 0x7F, so every day belongs to exactly one tag.
    EXPECT_EQ(Archive::ConstObjectPtr<DaysOfWeekTag>(days[0])->days(), quint8(0x41)) << "Saturday and Sunday";
    EXPECT_EQ(Archive::ConstObjectPtr<DaysOfWeekTag>(days[1])->days(), quint8(0x3E)) << "Monday to Friday";

    const auto seasons = tags(TagSet::Season);
    // The seasons start three months apart. Winter begins at index 11 and runs over the end of the
    // year until spring at index 2.
    const std::vector<int> months = {2, 5, 8, 11};
    for (size_t i = 0; i < seasons.size(); ++i) {
        const Archive::ConstObjectPtr<AnnualEventTag> season(seasons[i]);
        EXPECT_EQ(season->day, 1);
        EXPECT_EQ(season->getMonthIndex(), months[i]);
    }

    const ObjectId opening = built(TagSet::OpeningTimes, &edition);
    const Archive::ConstObjectPtr<OpeningTimesTagSet> open(Archive::getObject(TagSet::ARRAY_ID, opening, db));
    ASSERT_EQ(open->openPeriods.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const OpenPeriod &period = open->openPeriods[i];
        // The periods cover days 1 to 5 and skip 0 and 6, so i = 0 gives day 1. Each closes on the
        // day it opens, from 9:00 to 17:00. The casts to int give both tuples the same types.
        EXPECT_EQ(std::make_tuple(int(period.openDay), period.openTime, int(period.closeDay), period.closeTime),
                  std::make_tuple(int(i + 1), QTime(9, 0), int(i + 1), QTime(17, 0)));
        EXPECT_NE(period.scheduledEventId, 0xFFFFFFFFu) << "the builder gave each period its event";
    }
    // The second tag, Open, is the one that carries the complex schedule built from these periods.
    EXPECT_EQ(tagsOf(opening)[1]->typeCode(), ComplexScheduleTag::TYPE_CODE);
}

TEST_F(TagSetPresets, TheRotaryDialNamesComeFromTheEdition)
{
    const ObjectId four = built(TagSet::RotaryDial, &edition);
    // Five tags are the run position followed by four program positions. The run name is therefore
    // at index 0, and program position 0 is at index 1.
    EXPECT_EQ(numbersOf(four), (std::vector<quint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(namesOf(four)[0], edition.rotaryDialProperties().runPositionName());
    EXPECT_EQ(namesOf(four)[1], edition.rotaryDialProperties().programPositionName(0));

    const EditionWithTwelvePositions twelve;
    // The run position and twelve program positions would make thirteen tags. The set is cut at
    // ten, which leaves Run and the first nine program positions.
    const ObjectId ten = built(TagSet::RotaryDial, &twelve);
    EXPECT_EQ(numbersOf(ten), (std::vector<quint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "a set holds ten tags";
    EXPECT_EQ(namesOf(ten)[1], "P1 line") << "line breaks become spaces";
}

TEST_F(TagSetPresets, KindsWithoutAPresetCreateNothing)
{
    // Tried through the builder and through createTagSet. Both must report INVALID_OBJECT, and the
    // dump shows that no half-made set or tag is left behind.
    for (const quint8 kind : {quint8(TagSet::HardwareInput), quint8(TagSet::Plain), quint8(TagSet::Daylight)}) {
        const auto before = projectDump();
        EXPECT_EQ(built(kind, &edition), Archive::INVALID_OBJECT) << int(kind);
        ObjectId created = 0;
        committed([&] { created = createTagSet(kind, &edition); });
        EXPECT_EQ(created, Archive::INVALID_OBJECT) << int(kind);
        EXPECT_EQ(projectDump(), before) << int(kind);
    }
}

TEST_F(TagSetPresets, TheColourIsTheLeastUsedOfThePalette)
{
    // The order of the palette matters as well as its content, because ties between equally used
    // colours go to the earlier entry.
    const std::vector<quint32> &palette = tagSetColours();
    ASSERT_EQ(palette.size(), 10u);
    EXPECT_EQ(palette, (std::vector<quint32>{0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E, 0xFF00ACAC,
                                             0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E}));
    EXPECT_EQ(pickTagSetColour(), 0xFFEE1C25u) << "no sets";
    // The first colour is now used twice and the second once, so the third is the earliest with no
    // use at all. The fourth set's colour is not in the palette and is ignored.
    colourSets({0xFFEE1C25, 0xFFF58225, 0xFFEE1C25, 0xFF123456});
    EXPECT_EQ(pickTagSetColour(), 0xFFFEF102u) << "colours outside the palette do not count";
    // Uses each of the other eight colours once. No colour is free any more: the first counts two
    // and the rest one, so the second entry wins as the earliest with the lowest count.
    colourSets({0xFFFEF102, 0xFF70BE44, 0xFF03A45E, 0xFF00ACAC, 0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E});
    EXPECT_EQ(pickTagSetColour(), 0xFFF58225u) << "every colour once but EE1C25 twice";
}

TEST_F(TagSetPresets, ANewSetIsNumberedColouredAndRegistered)
{
    // This set occupies number 1 and the first palette colour, so the set created below has to
    // take number 2 and the second colour.
    committed([&] {
        auto *first = new OccupancyTagSet;
        first->id = UserObjectId(1, QString());
        first->colour = 0xFFEE1C25;
        addObject(TagSet::ARRAY_ID, first);
    });
    // Builds the index again now that the hand-made set is in the archive, before createTagSet has
    // to choose a number.
    buildIndex();
    const std::string libraryBefore = libraryDump();

    ObjectId id = Archive::INVALID_OBJECT;
    committed([&] { id = createTagSet(TagSet::TypeOfDay, &edition); });
    ASSERT_NE(id, Archive::INVALID_OBJECT);
    const auto set = Archive::getObject<TagSet>(id, db);
    EXPECT_EQ(set->id.number(), 2u);
    EXPECT_EQ(set->colour, 0xFFF58225u);
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(TagSet::TypeOfDay, db), 1u);
    EXPECT_FALSE(UsageTracker::isUserNumberFree(TagSet::ARRAY_ID, 2, Archive::INVALID_OBJECT, db));
    // Every tag must be traceable to its set, and must have at least one event in the tracker.
    for (const quint32 tag : set->tagIds) {
        EXPECT_EQ(UsageTracker::tagSetOfTag(tag, db), id);
        EXPECT_FALSE(UsageTracker::eventsForTag(tag, db).none()) << "the builder entered the tag's event";
    }
    // The tracker answers by day, with Sunday as 0. Day 0 leads to the first tag, Non-working, and
    // day 3 to the second, Working.
    EXPECT_EQ(UsageTracker::dayOfWeekTag(0, db), set->tagIds[0]) << "Sunday is non-working";
    EXPECT_EQ(UsageTracker::dayOfWeekTag(3, db), set->tagIds[1]) << "Wednesday is working";
    // Tag numbers repeat from set to set, so the question is asked with the set's id as the third
    // argument. Within this set number 1 is taken.
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Tag::ARRAY_ID, 1, id, db));
    EXPECT_NE(libraryDump(), libraryBefore) << "the set offers its integration properties";
}

} // namespace
