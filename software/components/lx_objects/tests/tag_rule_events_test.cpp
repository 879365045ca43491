// Which events a tag scheduled from its tag set's own settings, read from
// the latest view of a real project database.

#include "model_fixture.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"

#include <functional>

namespace {

// Builds tags, tag sets and scheduling events in the test database, then asks an event which kind
// of tag set it came from. Two links must agree: the event targets the tag, and the tag records
// the event's id. An event without that record answers 255.
class TagRuleEvents : public ModelFixture::Database
{
protected:
    // Apart from target and array, the events are identical: one hour from 09:00 on the same day.
    // Any difference in the answers therefore comes from the links, not from the times. The tag is
    // not touched, so recording the event is a separate step.
    Archive::ObjectId event(Archive::ObjectId target, quint32 array = Lumek::SchedulingEvent::TAG_ARRAY)
    {
        auto *e = new Lumek::SchedulingEvent;
        e->targetArray = array;
        e->targetId = target;
        e->extent.startDate = QDate(2026, 3, 2);
        e->extent.startTime = QTime(9, 0);
        e->extent.endType = Scheduling::EventEndType::Duration;
        e->extent.duration = 3600;
        return add(Lumek::SchedulingEvent::ARRAY_ID, e);
    }
    // A tag set of the kind holding one tag; the tag records the events.
    template <class Set, class TagClass>
    std::pair<Archive::ObjectId, Archive::ObjectId> setWithTag(const std::function<void(TagClass &)> &fill = {})
    {
        auto *tag = new TagClass;
        if (fill)
            fill(*tag);
        // The tag goes in first because the set stores the id that add() returns. The pair holds
        // the set's id, then the tag's.
        const Archive::ObjectId tagId = add(Tag::ARRAY_ID, tag);
        auto *set = new Set;
        set->tagIds.push_back(tagId);
        return {add(TagSet::ARRAY_ID, set), tagId};
    }
    quint8 kindOf(Archive::ObjectId id) const
    {
        // Reads the latest view, so an edit in a transaction that is still open already counts.
        return Archive::getLatestObject<Lumek::SchedulingEvent>(id, db)->tagSetKind(db);
    }
    bool generated(Archive::ObjectId id) const
    {
        return Archive::getLatestObject<Lumek::SchedulingEvent>(id, db)->isGeneratedFromTagRules(db);
    }
    // The caller has to name the tag's own class, because the lookup must give a type that has
    // scheduledEventId. ComplexScheduleTag keeps a list instead and is edited directly in its
    // test.
    template <class TagClass> void recordSingle(Archive::ObjectId tag, Archive::ObjectId scheduled)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagClass>(tag, db)->scheduledEventId = scheduled;
        edit.commit();
    }
};

} // namespace

TEST_F(TagRuleEvents, OnlyTheEventsATagScheduledItselfCount)
{
    struct Case
    {
        const char *what;
        // A function rather than a finished pair, so that a row's set and tag are added when the
        // loop reaches it.
        std::function<std::pair<Archive::ObjectId, Archive::ObjectId>()> make;
        quint8 kind;
    };
    const std::vector<Case> cases = {
        {"day or night", [&] { return setWithTag<DayNightTagSet, AstroOrActualTimeTag>(); }, 1},
        {"24-hour rhythm", [&] { return setWithTag<TwentyFourHourRhythmTagSet, AstroOrActualTimeTag>(); }, 2},
        {"type of day", [&] { return setWithTag<TypeOfDayTagSet, DaysOfWeekTag>(); }, 3},
        {"season", [&] { return setWithTag<SeasonTagSet, AnnualEventTag>(); }, 6},
    };
    for (const Case &c : cases) {
        const Archive::ObjectId tag = c.make().second;
        // Both events target the same tag and look alike, but one alone is recorded below. That
        // separates "targets the tag" from "was scheduled by the tag".
        const Archive::ObjectId own = event(tag), byHand = event(tag);
        // The rows use three tag classes, so the last branch can take what is neither of the first
        // two to be an AnnualEventTag. A new row with another class needs its own branch.
        const Archive::ObjectPtr<Tag> typed = Archive::getLatestObject<Tag>(tag, db);
        if (dynamic_cast<const AstroOrActualTimeTag *>(typed.get()))
            recordSingle<AstroOrActualTimeTag>(tag, own);
        else if (dynamic_cast<const DaysOfWeekTag *>(typed.get()))
            recordSingle<DaysOfWeekTag>(tag, own);
        else
            recordSingle<AnnualEventTag>(tag, own);
        EXPECT_EQ(kindOf(own), c.kind) << c.what;
        EXPECT_TRUE(generated(own)) << c.what;
        EXPECT_EQ(kindOf(byHand), 255) << c.what << ": a second event for the tag, made by hand";
        EXPECT_FALSE(generated(byHand)) << c.what;
    }
}

TEST_F(TagRuleEvents, OpeningTimesOwnTheirWholeSetAndOtherKindsNone)
{
    const auto [opening, tag] = setWithTag<OpeningTimesTagSet, ComplexScheduleTag>();
    const Archive::ObjectId first = event(tag), second = event(tag), outside = event(tag);
    {
        // This tag records a list: both events in it answer kind 4, while the third, which targets
        // the same tag, stays at 255.
        Archive::EditTransaction edit(db);
        Archive::editObject<ComplexScheduleTag>(tag, db)->scheduledEventIds = {first, second};
        edit.commit();
    }
    EXPECT_EQ(kindOf(first), 4);
    EXPECT_EQ(kindOf(second), 4);
    EXPECT_EQ(kindOf(outside), 255);

    // A custom set's tag, even one recording the event, and a scene event.
    const Archive::ObjectId custom = setWithTag<CustomTagSet, Tag>().second;
    EXPECT_FALSE(generated(event(custom)));
    EXPECT_FALSE(generated(event(7, Lumek::SchedulingEvent::SCENE_ARRAY)));
    // A tag of no tag set, and a tag whose class is not its set's.
    auto *loose = new AstroOrActualTimeTag;
    const Archive::ObjectId looseTag = add(Tag::ARRAY_ID, loose);
    const Archive::ObjectId looseEvent = event(looseTag);
    // The record is in place, so the missing tag set is what makes the answer 255.
    recordSingle<AstroOrActualTimeTag>(looseTag, looseEvent);
    EXPECT_EQ(kindOf(looseEvent), 255);
    // The season set works with AnnualEventTag in the test above. With a DaysOfWeekTag inside it,
    // even a recorded event gets no kind.
    const Archive::ObjectId mismatched = setWithTag<SeasonTagSet, DaysOfWeekTag>().second;
    const Archive::ObjectId mismatchedEvent = event(mismatched);
    recordSingle<DaysOfWeekTag>(mismatched, mismatchedEvent);
    EXPECT_EQ(kindOf(mismatchedEvent), 255);
}

TEST_F(TagRuleEvents, AnUncommittedRecordCountsInTheLatestView)
{
    const Archive::ObjectId tag = setWithTag<DayNightTagSet, AstroOrActualTimeTag>().second;
    const Archive::ObjectId scheduled = event(tag);
    // The transaction stays open during the first check. Abandoning it drops the record, and the
    // same event goes from kind 1 back to 255.
    Archive::EditTransaction edit(db);
    Archive::editObject<AstroOrActualTimeTag>(tag, db)->scheduledEventId = scheduled;
    EXPECT_EQ(kindOf(scheduled), 1) << "before the commit";
    edit.abandon();
    EXPECT_EQ(kindOf(scheduled), 255);
}
