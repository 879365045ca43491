/*
 * Checks tag sets, tags, open periods, custom presets and DALI monitoring data: defaults, list
 * edits, date and time answers, status texts, and what survives a stream. The objects are built
 * directly or made by the registry from a numeric class code, and no test here needs a database.
 * roundTripObject sends an object through a file and reads it into one made by the registry, while
 * the memory streams hold tokens that a test can look at or change before reading them back.
 */
#include "lx_objects/custom_preset.h"
#include "lx_objects/dali_monitoring.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include "tarnix_core/archive/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Takes ownership of what the registry creates. The dynamic_cast gives null when the class behind
// the code is not a T, so a test that goes through many codes asserts the pointer before using it.
template <class T> std::unique_ptr<T> makeTagObject(quint32 code)
{
    return std::unique_ptr<T>(dynamic_cast<T *>(Archive::Registry::createObject(code)));
}

// Writes through a real binary stream file and reads into what the registry makes for the code.
template <class T> std::unique_ptr<T> roundTripObject(const T &object, quint16 version = CurrentStreamVersion)
{
    // Declared before the streams, so it is destroyed after them and the folder outlives the
    // reader.
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrel");
    {
        // The inner block closes and destroys the writer before the reader opens the same path, so
        // the reader sees the complete file.
        BinaryOutStream out(version);
        out.open(path);
        object.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // The object names its own class code, so this also checks that the registry links that code
    // with the right class.
    auto copy = makeTagObject<T>(object.typeCode());
    copy->read(in);
    // Nothing may be left over: a field that is written but not read shows up here even if the
    // compared fields agree.
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

} // namespace

TEST(TagSets, KindDefaultsAndAnswers)
{
    // One row per class code. edits is the stored flag of a new set, while allowsEdits is the
    // answer the set gives; they differ for code 463, which stores false and answers true.
    struct Row
    {
        quint32 code;
        quint32 fade;
        quint8 recall;
        quint32 timeout;
        bool overrides;
        bool edits;
        int type;
        bool allowsEdits;
        bool hasDefault;
        bool listsDefault;
        bool dial;
    };
    const Row rows[] = {
        {444, 0, 0, 0, true, true, 255, true, true, true, false},
        {501, 200, 0, 900, true, false, 0, false, true, true, false},
        {458, 30000, 0, 0, true, true, 1, true, true, true, false},
        {463, 30000, 1, 0, true, false, 2, true, false, true, false},
        {506, 30000, 0, 0, true, true, 3, true, false, true, false},
        {512, 30000, 0, 0, true, true, 4, true, true, true, false},
        {462, 100, 2, 0, true, false, 5, false, true, false, false},
        {508, 30000, 0, 0, true, true, 6, true, false, true, false},
        {503, 100, 0, 0, false, false, 8, false, true, false, true},
        {519, 0, 0, 0, true, true, 9, true, true, true, false},
        {457, 0, 0, 0, true, true, 254, true, true, true, false},
    };
    for (const Row &row : rows) {
        // Adds the class code to the failures below, as all rows run through the same checks.
        SCOPED_TRACE(row.code);
        auto set = makeTagObject<TagSet>(row.code);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->typeCode(), row.code);
        EXPECT_TRUE(set->enabled);
        EXPECT_EQ(set->colour, 0u);
        EXPECT_EQ(std::make_tuple(set->fadeTime, set->sceneRecallType, set->timeout, set->allowManualOverrides,
                                  set->allowScheduleEdits),
                  std::make_tuple(row.fade, row.recall, row.timeout, row.overrides, row.edits));
        EXPECT_EQ(int(set->getType()), row.type);
        EXPECT_EQ(std::make_tuple(set->allowsScheduleEdits(), set->hasDefaultTag(), set->listsDefaultTag(),
                                  set->isDialKind()),
                  std::make_tuple(row.allowsEdits, row.hasDefault, row.listsDefault, row.dial));
        // "field" kinds follow the stored flag; the rule-based kinds always allow edits.
        const bool followsField = row.type == 255 || row.type == 0 || row.type == 5 || row.type >= 8;
        // Flipping the flag tells the two groups apart. Code 458 goes from true to false and must
        // still answer true, while 462 goes from false to true and its answer follows.
        set->allowScheduleEdits = !set->allowScheduleEdits;
        EXPECT_EQ(set->allowsScheduleEdits(), followsField ? set->allowScheduleEdits : true);
        set->tagIds = {4, 5};
        // The default tag is the first in the list, here 4. The kinds without a default, such as
        // 463, answer -1 although their list is not empty.
        EXPECT_EQ(set->getDefaultTag(), row.hasDefault ? 4 : -1);
    }
    EXPECT_TRUE(makeTagObject<OccupancyTagSet>(501)->blinkWarning);
    EXPECT_EQ(makeTagObject<EmergencyTagSet>(462)->exitFadeTime, 5u);
    EXPECT_EQ(makeTagObject<SeasonTagSet>(508)->updateTime, QTime(0, 0));
    // An empty list has no first tag, so the answer is -1 here too.
    EXPECT_EQ(DayNightTagSet().getDefaultTag(), -1);
}

TEST(TagSets, RoundTripsEveryKindAndRefusesBadCounts)
{
    // Fills the fields that the tag set classes share. The tag ids are out of order on purpose: a
    // stream that sorted them would be caught.
    auto fill = [](TagSet &s) {
        s.id = UserObjectId(12, "Lobby");
        s.enabled = false;
        s.timeout = 600;
        s.fadeTime = 12345;
        s.sceneRecallType = 1;
        s.colour = 0xFF336699;
        s.allowManualOverrides = false;
        s.allowScheduleEdits = false;
        s.tagIds = {3, 1, 2};
    };
    // Looks at the shared fields alone, so what a derived class adds, such as open periods or a
    // description, needs its own check after the call.
    auto same = [](const TagSet &a, const TagSet &b) {
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(std::make_tuple(a.enabled, a.timeout, a.fadeTime, a.sceneRecallType, a.colour,
                                  a.allowManualOverrides, a.allowScheduleEdits, a.tagIds),
                  std::make_tuple(b.enabled, b.timeout, b.fadeTime, b.sceneRecallType, b.colour,
                                  b.allowManualOverrides, b.allowScheduleEdits, b.tagIds));
    };
    OpeningTimesTagSet opening;
    fill(opening);
    opening.addOpenPeriod(5, QTime(22, 0), 6, QTime(2, 0));
    // back() is the period just added, so its event id must be set before the next period goes in.
    // The second period keeps the default id, and the copy has to give back both forms.
    opening.openPeriods.back().scheduledEventId = 9;
    opening.addOpenPeriod(1, QTime(9, 0), 1, QTime(17, 30));
    auto openingCopy = roundTripObject(opening);
    same(opening, *openingCopy);
    EXPECT_EQ(openingCopy->openPeriods, opening.openPeriods);
    std::unique_ptr<TagSet> cloned(opening.clone());
    // The cast holds because the clone was made from an OpeningTimesTagSet; the periods show that
    // clone() copied the derived part and not just the base.
    EXPECT_EQ(static_cast<OpeningTimesTagSet &>(*cloned).openPeriods, opening.openPeriods);
    EXPECT_EQ(cloned->objectId(), Archive::INVALID_OBJECT);

    OccupancyTagSet occupancy;
    fill(occupancy);
    // A new occupancy set starts with true, so false in the copy must have come from the stream.
    // The exit fade time below works the same way, with 42 against a default of 5.
    occupancy.blinkWarning = false;
    EXPECT_FALSE(roundTripObject(occupancy)->blinkWarning);
    EmergencyTagSet emergency;
    emergency.exitFadeTime = 42;
    EXPECT_EQ(roundTripObject(emergency)->exitFadeTime, 42u);
    TypeOfDayTagSet typeOfDay;
    typeOfDay.updateTime = QTime(3, 15);
    EXPECT_EQ(roundTripObject(typeOfDay)->updateTime, QTime(3, 15));
    CustomTagSet custom;
    fill(custom);
    custom.description = "Gallery";
    auto customCopy = roundTripObject(custom);
    same(custom, *customCopy);
    EXPECT_EQ(customCopy->description, "Gallery");

    // A legacy set is read but never written back or copied.
    HardwareInputTagSet legacy;
    fill(legacy);
    TestStreams::MemoryOutStream nothing(CurrentStreamVersion);
    legacy.write(nothing);
    EXPECT_TRUE(nothing.tokens().empty());
    // clone() answers null for this class, so code that copies tag sets of any kind has to expect
    // that.
    EXPECT_EQ(legacy.clone(), nullptr);

    // A tag count beyond what is left of the stream is refused before anything is read for it.
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    DayNightTagSet().write(out);
    TestStreams::Tokens tokens = out.tokens();
    // The tag count is the last 32-bit value of an empty set.
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        if (token->kind == TestStreams::Kind::U32) {
            // The new count is positive even as a signed 32-bit number, so a test for negative
            // counts would not catch it; it has to be compared with what the stream still holds.
            // The variant must hold a quint32 to match the token's kind.
            token->value = QVariant::fromValue(quint32(0x7FFFFFFF));
            break;
        }
    }
    TestStreams::MemoryInStream in(CurrentStreamVersion, tokens);
    DayNightTagSet broken;
    EXPECT_THROW(broken.read(in), std::runtime_error);
}

TEST(TagSets, TagListEdits)
{
    CustomTagSet set;
    // An index of -1 appends, others insert before that place. The list goes {10}, {10, 20}, {5,
    // 10, 20}, {5, 10, 15, 20}.
    set.insertTag(10, -1);
    set.insertTag(20, -1);
    set.insertTag(5, 0);
    set.insertTag(15, 2);
    EXPECT_EQ(set.tagIds, (std::vector<quint32>{5, 10, 15, 20}));
    EXPECT_EQ(set.getTagAt(3), 20);
    // Position 4 is one past the end and answers -1 instead of reading outside the list.
    EXPECT_EQ(set.getTagAt(4), -1);
    // Removal answers the place the tag had, here 2, and -1 once the tag is gone.
    EXPECT_EQ(set.removeTag(15), 2);
    EXPECT_EQ(set.removeTag(15), -1);
    EXPECT_EQ(set.tagIds, (std::vector<quint32>{5, 10, 20}));

    struct Move
    {
        // to names a gap in the list as it was before the move, from 0 to the list's size. The
        // answer holds the tag's final place and the place after it.
        qint32 from, to;
        std::vector<quint32> result;
        std::pair<qint32, qint32> answer;
    };
    // Moving 0 to 4 takes the first tag out, which shifts the rest down, so it lands at 3 and the
    // answer is {3, 4}. Moving 1 to 1 or to 2 names the gaps on either side of the tag and changes
    // nothing.
    const Move moves[] = {
        {3, 1, {1, 4, 2, 3}, {1, 2}},
        {0, 4, {2, 3, 4, 1}, {3, 4}},
        {1, 1, {1, 2, 3, 4}, {1, 2}},
        {1, 2, {1, 2, 3, 4}, {1, 2}},
        {0, 2, {2, 1, 3, 4}, {1, 2}},
    };
    for (const Move &m : moves) {
        CustomTagSet s;
        s.tagIds = {1, 2, 3, 4};
        EXPECT_EQ(s.moveTag(m.from, m.to), m.answer) << m.from << "->" << m.to;
        EXPECT_EQ(s.tagIds, m.result) << m.from << "->" << m.to;
    }
}

TEST(OpenPeriods, LengthsMovesAndLookups)
{
    struct Row
    {
        quint8 openDay;
        QTime open;
        quint8 closeDay;
        QTime close;
        qint64 length;
    };
    // The length runs forward from opening to closing, past the week's end if need be. Day 5 from
    // 22:00 to 02:00 on the same day is a week less 20 hours, so 6 days and 4 hours. Equal times
    // mean a full week and not zero, and day 6 at 20:00 to day 0 at 01:00 is 5 hours.
    const Row rows[] = {
        {5, QTime(22, 0), 5, QTime(2, 0), 6 * 86400 + 4 * 3600},
        {5, QTime(22, 0), 6, QTime(2, 0), 4 * 3600},
        {1, QTime(9, 0), 1, QTime(17, 0), 8 * 3600},
        {1, QTime(9, 0), 1, QTime(9, 0), 7 * 86400},
        {6, QTime(20, 0), 0, QTime(1, 0), 5 * 3600},
    };
    for (const Row &row : rows) {
        OpenPeriod p;
        p.openDay = row.openDay;
        p.openTime = row.open;
        p.closeDay = row.closeDay;
        p.closeTime = row.close;
        EXPECT_EQ(p.lengthSecs(), row.length) << int(row.openDay) << row.open.toString().toStdString();
        // Moving the opening keeps the length, also across midnight and the week's end.
        for (quint8 day : {0, 3, 6}) {
            for (QTime time : {QTime(0, 30), QTime(23, 0)}) {
                // Starts from the original period again, so an error in one move cannot carry over
                // into the next.
                OpenPeriod moved = p;
                moved.moveStart(day, time);
                EXPECT_EQ(moved.openDay, day);
                EXPECT_EQ(moved.openTime, time);
                EXPECT_EQ(moved.lengthSecs(), row.length) << int(day) << time.toString().toStdString();
            }
        }
    }
    OpenPeriod overnight;
    overnight.openDay = 5;
    overnight.openTime = QTime(22, 0);
    overnight.closeDay = 6;
    overnight.closeTime = QTime(2, 0);
    // The period lasts 4 hours, so an opening on day 1 at 22:00 pushes the closing past midnight
    // to day 2 at 02:00.
    overnight.moveStart(1, QTime(22, 0));
    EXPECT_EQ(std::make_pair(overnight.closeDay, overnight.closeTime), std::make_pair(quint8(2), QTime(2, 0)));

    OpeningTimesTagSet set;
    set.addOpenPeriod(1, QTime(9, 0), 1, QTime(17, 0));
    set.addOpenPeriod(2, QTime(9, 0), 2, QTime(17, 0));
    set.openPeriods[1].scheduledEventId = 8;
    // A new period has no event yet, and 0xFFFFFFFF marks that. The lookups below go by event id,
    // not by position.
    EXPECT_EQ(set.openPeriods[0].scheduledEventId, 0xFFFFFFFFu);
    ASSERT_TRUE(set.findOpenPeriod(8));
    EXPECT_EQ(set.findOpenPeriod(8)->openDay, 2);
    EXPECT_FALSE(set.findOpenPeriod(9));
    // The pointer leads into openPeriods, so a change through it reaches the set, as the new
    // closing time shows. Adding or removing periods can move the elements, so it must not be kept
    // across such calls.
    ASSERT_EQ(set.findTagEntry(8), &set.openPeriods[1]) << "the period itself, not a copy";
    set.findTagEntry(8)->closeTime = QTime(18, 0);
    EXPECT_EQ(set.openPeriods[1].closeTime, QTime(18, 0));
    EXPECT_EQ(set.findTagEntry(9), nullptr);
    // The argument is the event id 8, not an index; the set holds two periods before the call.
    set.removeOpenPeriod(8);
    EXPECT_EQ(set.openPeriods.size(), 1u);
}

TEST(Tags, OperationsAndRoundTrips)
{
    AnnualEventTag annual;
    EXPECT_EQ(std::make_tuple(annual.scheduledEventId, annual.day, annual.month),
              std::make_tuple(0xFFFFFFFFu, quint8(0xFF), quint8(0xFF)));
    // The month index counts from 0, the month field from 1: index 1 is February, while December
    // is set below as month 12.
    annual.setMonthIndex(1);
    annual.day = 29;
    EXPECT_EQ(annual.getMonthIndex(), 1);
    // A date that exists only in leap years makes the search go on to one that has it: from March
    // 2028 the next 29 February is in 2032.
    EXPECT_EQ(annual.nextDate(QDate(2028, 1, 10)), QDate(2028, 2, 29));
    EXPECT_EQ(annual.nextDate(QDate(2028, 3, 1)), QDate(2032, 2, 29));
    EXPECT_EQ(annual.nextDate(QDate(2026, 12, 1)), QDate(2028, 2, 29));
    // Century years that are not leap years are skipped.
    EXPECT_EQ(annual.nextDate(QDate(2096, 1, 1)), QDate(2096, 2, 29));
    // 2100 is not a leap year, so 2096 and 2104 are eight years apart. A search that looked just
    // four years ahead would find nothing here.
    EXPECT_EQ(annual.nextDate(QDate(2097, 1, 1)), QDate(2104, 2, 29));
    EXPECT_EQ(annual.nextDate(QDate(2100, 1, 1)), QDate(2104, 2, 29));
    EXPECT_EQ(annual.nextDate(QDate(2096, 3, 1)), QDate(2104, 2, 29));
    annual.month = 12;
    annual.day = 25;
    // The starting day itself counts as the next date; from the day after, the answer moves on by
    // a year.
    EXPECT_EQ(annual.nextDate(QDate(2026, 12, 25)), QDate(2026, 12, 25));
    EXPECT_EQ(annual.nextDate(QDate(2026, 12, 26)), QDate(2027, 12, 25));
    annual.month = 4;
    annual.day = 31;
    // 31 April exists in no year, so the search must give up and answer an invalid date instead of
    // running on.
    EXPECT_FALSE(annual.nextDate(QDate(2026, 1, 1)).isValid());

    AstroOrActualTimeTag astro;
    EXPECT_FALSE(astro.isAstronomical());
    EXPECT_EQ(astro.getActualTime(), QTime(0, 0));
    // A new tag holds a plain time of 00:00, and while it is not astronomical an offset is
    // ignored.
    astro.setAstroOffset(10);
    EXPECT_EQ(astro.getAstroOffset(), 0);
    astro.setAstroType(AstroOrActualTimeTag::Sunset);
    // Choosing an astronomical type takes the place of the plain time, which is invalid from then
    // on.
    EXPECT_FALSE(astro.getActualTime().isValid());
    astro.setAstroOffset(-45);
    // 61 is refused and the earlier -45 stays; the value is not cut down to a limit.
    astro.setAstroOffset(61);
    EXPECT_EQ(astro.getAstroOffset(), -45);
    // An invalid time is ignored, so the tag stays astronomical with its offset, as the round trip
    // then shows.
    astro.setActualTime(QTime());
    EXPECT_TRUE(astro.isAstronomical());
    astro.id = UserObjectId(4, "Dusk");
    astro.scheduledEventId = 17;
    auto astroCopy = roundTripObject(astro);
    EXPECT_EQ(std::make_tuple(astroCopy->astroType(), astroCopy->getAstroOffset(), astroCopy->scheduledEventId),
              std::make_tuple(quint8(1), -45, 17u));
    astro.setActualTime(QTime(18, 45, 30));
    // Hours and minutes come back but the 30 seconds do not, so comparing with the time that was
    // set would fail.
    EXPECT_EQ(roundTripObject(astro)->getActualTime(), QTime(18, 45));

    DaysOfWeekTag days;
    // 7 stands for "no day", since the valid days are 0 to 6.
    EXPECT_EQ(days.firstDay(), 7);
    days.setDays({1, 3, 6, 7, 9}, true);
    // Day n is bit n: days 1, 3 and 6 give 2 + 8 + 64 = 0x4A, and 7 and 9 are ignored. Clearing
    // day 3 later takes away 8 and leaves 0x42.
    EXPECT_EQ(days.days(), 0x4A);
    EXPECT_EQ(days.firstDay(), 1);
    EXPECT_EQ(days.nextDay(1), 3);
    // The search looks at later days alone and does not wrap to the next week, so after day 6 it
    // answers 7.
    EXPECT_EQ(days.nextDay(6), 7);
    EXPECT_FALSE(days.hasDay(7));
    days.setDay(3, false);
    EXPECT_EQ(roundTripObject(days)->days(), 0x42);

    ComplexScheduleTag complex;
    complex.text = "carried";
    // Event 4 is listed twice. The stream keeps both entries, and removeEvent(4) takes out both,
    // leaving just 7.
    complex.scheduledEventIds = {4, 7, 4};
    auto complexCopy = roundTripObject(complex);
    EXPECT_EQ(complexCopy->scheduledEventIds, complex.scheduledEventIds);
    EXPECT_EQ(complexCopy->text, "carried");
    EXPECT_TRUE(complex.hasEvent(7));
    complex.removeEvent(4);
    EXPECT_EQ(complex.scheduledEventIds, std::vector<quint32>{7});
    std::unique_ptr<ComplexScheduleTag> clone(complex.clone());
    EXPECT_EQ(clone->scheduledEventIds, complex.scheduledEventIds);
}

TEST(CustomPresets, StreamCloneEqualityAndMerge)
{
    CustomPreset preset;
    preset.name = "Warm";
    preset.detail = "soft";
    preset.cachedBytes = "cache";
    CustomPresetValue gradient;
    gradient.parameterId = 3;
    gradient.kind = CustomPresetValue::GradientValue;
    // The colours use 40 bits, so a stream that stored 32 would lose the top byte. The points sit
    // at both ends of the 16-bit range.
    gradient.gradient.setPoint(0, 0x1122334455ull);
    gradient.gradient.setPoint(0xFFFF, 0x66778899AAull);
    CustomPresetValue reals;
    reals.parameterId = 4;
    reals.kind = CustomPresetValue::RealTripleValue;
    // 0.25 has an exact binary form, so the values can be compared without a tolerance.
    reals.reals[1] = 0.25;
    reals.realByte = 7;
    preset.parameters.values = {{"g", gradient}, {"r", reals}};

    auto copy = roundTripObject(preset);
    EXPECT_EQ(copy->name, "Warm");
    EXPECT_EQ(copy->detail, "soft");
    // The cached bytes are not carried by the stream, but clone() below does copy them.
    EXPECT_TRUE(copy->cachedBytes.isEmpty());
    EXPECT_EQ(copy->parameters, preset.parameters);
    EXPECT_TRUE(copy->parameters.values.at("r").isSet);
    std::unique_ptr<CustomPreset> clone(preset.clone());
    EXPECT_EQ(clone->cachedBytes, "cache");
    EXPECT_EQ(clone->parameters, preset.parameters);

    // A value with no data makes its map unequal even to itself.
    CustomPresetMap none;
    none.values["x"] = CustomPresetValue();
    EXPECT_NE(none, none);

    // A gradient value read again as another kind holds no gradient any more.
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    CustomPresetValue flag;
    flag.kind = CustomPresetValue::BoolValue;
    flag.boolValue = true;
    flag.write(out);
    TestStreams::MemoryInStream in(CurrentStreamVersion, out.tokens());
    // Begins as a copy of the gradient value so that read() meets old data; a fresh value would
    // have no gradient to clear.
    CustomPresetValue reread = gradient;
    reread.read(in);
    EXPECT_EQ(reread.kind, CustomPresetValue::BoolValue);
    EXPECT_TRUE(reread.gradient.isEmpty());

    CustomPresetMap target;
    target.values = {{"A", reals}, {"B", reals}};
    CustomPresetMap change;
    change.values["A"] = gradient;
    // In a merge, an entry that is not set means "keep what the target has", so A stays as it was
    // and the gradient is not taken over. B is missing from the change and is dropped from the
    // target.
    change.values["A"].isSet = false;
    target.mergeFrom(change);
    ASSERT_EQ(target.values.size(), 1u);
    EXPECT_EQ(target.values.at("A"), reals);

    // The static_cast checks nothing, so it relies on code 184 being registered for
    // CustomPresetValue. The test owns the object and deletes it below.
    auto made = static_cast<CustomPresetValue *>(Archive::Registry::create(184));
    EXPECT_TRUE(made->isSet);
    EXPECT_EQ(made->kind, CustomPresetValue::NoValue);
    delete made;
}

TEST(DaliMonitoring, StatusTextsStreamsAndDefaults)
{
    using namespace DaliMonitoring;
    struct Row
    {
        bool emergency;
        bool commError;
        quint8 status;
        quint8 testFlags;
        quint8 mode;
        const char *text;
    };
    // Status bits turn into texts from the lowest up: 0xC2 is bits 1, 6 and 7 and gives three
    // texts, while 0x21 has two bits and gives one. A communication error hides the status texts
    // but not "Emergency". Test flags 0x0E give three texts for three bits, while 3 names just one
    // running test.
    const Row rows[] = {
        {false, false, 0x14, 0, 0, "Arc Power On, Fade Running"},
        {false, false, 0x00, 0, 0, "OK"},
        {false, false, 0x21, 0, 0, "Control Gear Fault"},
        {false, false, 0xC2, 0, 0, "Lamp Failure, Missing Short Address, Awaiting Arc Power Command"},
        {false, true, 0x14, 0, 0, "Communication Error"},
        {true, false, 0x00, 3, 0, "Function Test Running"},
        {true, false, 0x00, 0x0E, 0, "Duration Test Running, Function Test Pending, Duration Test Pending"},
        {true, true, 0x00, 0, 0x04, "Communication Error, Emergency"},
        {true, false, 0x00, 0, 0x04, "Emergency"},
        {true, false, 0x00, 0, 0x00, "OK"},
        {true, false, 0x02, 0, 0x00, "Lamp Failure"},
    };
    for (const Row &row : rows) {
        // The code picks the class: 216 makes the emergency form, 215 the plain one. The cast to
        // EmergencyBallastData below is valid only because it depends on the same flag.
        std::unique_ptr<AbstractBallastData> data(static_cast<AbstractBallastData *>(
            Archive::Registry::create(row.emergency ? 216 : 215)));
        data->communicationError = row.commError;
        data->status = row.status;
        if (row.emergency) {
            auto &e = static_cast<EmergencyBallastData &>(*data);
            e.testFlags = row.testFlags;
            e.emergencyMode = row.mode;
        }
        EXPECT_EQ(data->statusText().toStdString(), row.text);
    }

    EmergencyBallastData unit;
    EXPECT_EQ(std::make_tuple(unit.valueA, unit.valueB, unit.valueC, unit.level, unit.valueI),
              std::make_tuple(-1, 256, 0x10000, quint8(255), quint8(255)));
    unit.communicationError = true;
    // One date is filled and dateB is left empty, so the round trip covers both a valid date and
    // an unset one.
    unit.dateA.fromTime(1700000000);
    unit.testFlags = 5;
    unit.valueF = 0xBEEF;
    unit.valueI = 3;
    unit.emergencyMode = 4; // live value: not stored
    auto copy = ModelFixture::roundTrip(unit);
    EXPECT_EQ(std::make_tuple(copy.communicationError, copy.testFlags, copy.valueF, copy.valueI, copy.emergencyMode),
              std::make_tuple(true, quint8(5), quint16(0xBEEF), quint8(3), quint8(0)));
    EXPECT_EQ(copy.dateA, unit.dateA);
    EXPECT_FALSE(copy.dateB.isValid());

    auto *record = static_cast<MonitoringData *>(Archive::Registry::create(213));
    EXPECT_EQ(record->numbers, (std::array<qint32, 5>{-1, -1, 64, -1, 64}));
    record->ballasts[3].reset(new BallastData);
    record->ballasts[3]->status = 2;
    // The copy must be deep: slot 3 holds an equal ballast at another address, so the two records
    // can be destroyed independently. An empty slot stays empty in the copy.
    MonitoringData second(*record);
    EXPECT_EQ(second.ballasts[3]->statusText(), "Lamp Failure");
    EXPECT_NE(second.ballasts[3].get(), record->ballasts[3].get());
    EXPECT_FALSE(second.ballasts[4]);
    delete record;
}
