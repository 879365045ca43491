// The start, end and recurrence editors of an event on a real project: each
// change goes to the event, or for a generated event to its tag or tag set,
// as one undo step; the kinds that allow no change push nothing; the
// remembered values come back when the form of the start or end is switched.

#include "engine_edit_steps.h"
#include "stored_event.h"

#include "orbisk/commands/schedule_commands.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/helpers/schedule/astro_time_edit.h"
#include "orbisk/helpers/schedule/duration_edit.h"
#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/edit_start_time_widget.h"
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"
#include "orbisk/helpers/schedule/flag_check_boxes.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"
#include "orbisk/widgets/lumek_segmented_control.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_widgets/input/day_in_month_spin_box.h"

#include <QSpinBox>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;

// Each test runs on a fresh project with the three editors bound to its engine. A test stores an
// event, loads it into the editors, works a control and lets the event loop run, then reads the
// event and the undo stack back. Nothing in the fixture tells the editors about a change by
// itself, so a test that makes several changes in a row calls reloadAll between them.
class EventTimeEditors : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    // The locale is fixed before the editors are built, so they are made under en_GB whatever the
    // machine uses. If the project fails to open, the assertion leaves before the editors exist;
    // gtest then skips the test body but still runs TearDown, where resetting the empty pointers
    // does nothing.
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        ASSERT_TRUE(app.newProject());
        start = std::make_unique<EditStartTimeWidget>(engine());
        end = std::make_unique<EditEndTimeWidget>(engine());
        recurrence = std::make_unique<EditRecurrencesWidget>(engine());
    }
    // The editors were built on the engine, so they go before the project is closed. The default
    // locale belongs to the whole process and has to be put back, or the tests that run later
    // would inherit en_GB.
    void TearDown() override
    {
        start.reset();
        end.reset();
        recurrence.reset();
        QLocale::setDefault(saved);
        ShellTest::closeProjectUnsaved();
    }

    // A daily event from 10:00 for 1 h 30 min on a Wednesday.
    ObjectId addEvent(quint32 targetArray = Lumek::SchedulingEvent::TAG_ARRAY,
                      const std::function<void(Lumek::SchedulingEvent &)> &shape = {})
    {
        auto *ev = new Lumek::SchedulingEvent;
        ev->extent.startDate = QDate(2026, 4, 1);
        ev->extent.startTime = QTime(10, 0);
        ev->extent.endType = EventEndType::Duration;
        // In seconds: 90 x 60 = 5400, so the event ends at 11:30, the end time that a later test
        // reads back.
        ev->extent.duration = 5400;
        Scheduling::Recurrence daily;
        daily.setDaily(1);
        ev->setRecurrence(daily);
        ev->targetArray = targetArray;
        ev->targetId = 0;
        // Runs after the defaults are set and before the event is stored, so a test can override
        // any of them. The default argument is an empty function, which must not be called: that
        // would throw.
        if (shape)
            shape(*ev);
        const ObjectId id = ShellTest::storeEvent(ev);
        // Storing the event is not part of what is tested. With an empty stack the counts start at
        // 0 and undoText names a step made by an editor.
        stack()->clear();
        return id;
    }
    // Creates a tag set of the given kind in a committed transaction. Events are processed before
    // the stack is cleared, so that a step pushed late by the creation would be cleared as well
    // and not be counted in the test.
    ObjectId makeSet(quint8 kind)
    {
        Archive::EditTransaction edit(0);
        const ObjectId id = createTagSet(kind, nullptr);
        edit.commit();
        QCoreApplication::processEvents();
        stack()->clear();
        return id;
    }
    // Returns a copy of the ids in the order the set holds them; the tests pick a tag by its
    // position in that order.
    std::vector<quint32> tagsOf(ObjectId set) const { return Archive::getObject<TagSet>(set, 0)->tagIds; }
    template <class T> Archive::ObjectPtr<T> tag(ObjectId id) const
    {
        return Archive::ObjectPtr<T>(Archive::getObject(47, id, 0));
    }
    // Leads from a tag to its generated event. A tag that is missing or is not an
    // AutoScheduledObject makes the cast null and gives INVALID_OBJECT, which the callers rule out
    // before they load the event.
    ObjectId eventOfTag(ObjectId tagId) const
    {
        const auto t = Archive::getObject(47, tagId, 0);
        const auto *scheduled = dynamic_cast<const AutoScheduledObject *>(t.get());
        return scheduled ? scheduled->scheduledEventId : Archive::INVALID_OBJECT;
    }
    // Looks the event up anew on each call, so a check made after a change reads what is stored by
    // then. The result is empty once the event has been removed.
    Archive::ObjectPtr<Lumek::SchedulingEvent> event(ObjectId id) const
    {
        return Archive::findObject<Lumek::SchedulingEvent>(id, 0);
    }
    // Gives the three editors the same event, kind and date, as they must agree on what is edited.
    // The tests pass 255 for an ordinary event and the tag set's kind for a generated one; a null
    // date means the whole series, a valid one a single occurrence.
    void load(ObjectId id, quint8 kind, const QDate &occurrence = QDate())
    {
        for (ScheduledEventEditor *e : editors())
            e->setEvent(qint32(id), kind, occurrence);
    }
    // As the page does after every archive change.
    void reloadAll()
    {
        // Pending events run first, so that work queued by the last change is done before the
        // editors read the event again.
        QCoreApplication::processEvents();
        for (ScheduledEventEditor *e : editors())
            e->reload(e->eventId);
    }
    // The pointers are borrowed from the members below and are valid until TearDown resets them.
    std::vector<ScheduledEventEditor *> editors() { return {start.get(), end.get(), recurrence.get()}; }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }

    QLocale saved;
    std::unique_ptr<EditStartTimeWidget> start;
    std::unique_ptr<EditEndTimeWidget> end;
    std::unique_ptr<EditRecurrencesWidget> recurrence;
};

// Every change of an ordinary series, each through its own control, is one
// step with its own text and lands in the stored series.
TEST_F(EventTimeEditors, EachChangeOfAnOrdinarySeriesIsOneStep)
{
    const ObjectId id = addEvent();
    load(id, 255);
    EXPECT_EQ(stack()->count(), 0) << "loading pushes nothing";
    // The rows run in order on one event and build on each other, so their order matters. The
    // first moves the start to Monday 6 April, and the weekly row then expects mask 1, the bit for
    // Monday. Switching the end to a count stores 2 at first, and entering 1200 stores 1000, the
    // upper limit. Switching to an end date proposes the start date of the series.
    const struct
    {
        const char *text;
        std::function<void()> change;
        std::function<bool(const Lumek::SchedulingEvent &)> stored;
    } steps[] = {
        {"Set event start date", [&] { start->startDateEdit()->setDate(QDate(2026, 4, 6)); },
         [](const auto &e) { return e.extent.startDate == QDate(2026, 4, 6); }},
        {"Set event start time", [&] { start->startTimeEdit()->setTime(QTime(9, 15)); },
         [](const auto &e) { return e.extent.getStartTime() == QTime(9, 15); }},
        {"Set event start astronomical time", [&] { start->startKindControl()->setCurrentIndex(1); },
         [](const auto &e) { return e.extent.getStartAstroTime() == AstroTime{AstroType::Sunrise, 0}; }},
        {"Set event start astronomical time", [&] { start->astroStartEdit()->eventChooser()->setCurrentIndex(3); },
         [](const auto &e) { return e.extent.getStartAstroTime().kind == AstroType::Sunset; }},
        {"Set event duration", [&] { end->durationEdit()->timeEdit()->setTime(QTime(2, 0)); },
         [](const auto &e) { return e.extent.getDuration() == 7200; }},
        {"Set event end type to auto", [&] { end->endKindControl()->setCurrentIndex(3); },
         [](const auto &e) { return e.extent.getEndType() == EventEndType::None; }},
        {"Set event weekly recurrence",
         [&] { recurrence->recurrenceEdit()->typeEdit()->setCurrentIndex(2); },
         [](const auto &e) { return e.recurrence.getWeekdayMask() == 1; }},
        {"Set event number of occurrences", [&] { recurrence->endControl()->setCurrentIndex(1); },
         [](const auto &e) { return e.recurrenceEnd.getCount() == 2; }},
        {"Set event number of occurrences", [&] { recurrence->countEdit()->setValue(1200); },
         [](const auto &e) { return e.recurrenceEnd.getCount() == 1000; }},
        {"Set event recurrence end date", [&] { recurrence->endControl()->setCurrentIndex(0); },
         [](const auto &e) { return e.recurrenceEnd.getEndDate() == e.extent.startDate; }},
        {"Set event recurrence end type to forever", [&] { recurrence->endControl()->setCurrentIndex(2); },
         [](const auto &e) { return e.recurrenceEnd.kind == Scheduling::RecurrenceEnd::Never; }},
        {"Set event not to recur", [&] { recurrence->recurrenceEdit()->typeEdit()->setCurrentIndex(0); },
         [](const auto &e) { return !e.recurrence.hasRecurrence(); }},
    };
    for (const auto &step : steps) {
        const int before = stack()->count();
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(stack()->undoText(), step.text);
        // At most one step more, not exactly one: a change that merges into the step before it
        // leaves the count as it was. Neighbouring rows with the same text, such as the two for
        // the number of occurrences, are where this can happen.
        EXPECT_LE(stack()->count(), before + 1) << step.text;
        const auto stored = event(id);
        // The check in the next line dereferences the event, so a missing one has to end the test
        // here.
        ASSERT_TRUE(stored);
        EXPECT_TRUE(step.stored(*stored)) << step.text;
        reloadAll();
    }
    EXPECT_TRUE(recurrence->endControl()->isHidden()) << "a series that does not recur asks for no end";
    EXPECT_TRUE(recurrence->exceptionsEdit()->isHidden());
}

// One occurrence keeps an extent of its own; the series keeps its start and
// the recurrence editor is hidden.
TEST_F(EventTimeEditors, AnOccurrenceIsEditedApartFromItsSeries)
{
    const ObjectId id = addEvent();
    // The third occurrence of the daily series that starts on 1 April. This date is also the key
    // under which the occurrence's own extent is found below.
    const QDate third(2026, 4, 3);
    load(id, 255, third);
    EXPECT_TRUE(recurrence->isHidden());
    start->startTimeEdit()->setTime(QTime(11, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set event start time");
    const auto stored = event(id);
    // The new time must not leak into the series: it stays at 10:00 while the exception for 3
    // April holds 11:00.
    EXPECT_EQ(stored->extent.getStartTime(), QTime(10, 0));
    ASSERT_TRUE(stored->findException(third));
    EXPECT_EQ(stored->findException(third)->getStartTime(), QTime(11, 0));
    // The sentence is in the singular although the event belongs to an endless series, because the
    // editors were loaded with one date.
    EXPECT_EQ(end->autoEndText(), "This event will end when the active tag for this behaviour is next "
                                  "scheduled to change, or when the behaviour's timeout is reached")
        << "one occurrence counts one";
}

// Sunset + 30 switched to a clock time gives the default noon, and back the
// sunset it was loaded with; a new event resets what is remembered.
TEST_F(EventTimeEditors, SwitchingTheFormOfTheStartRestoresTheRememberedValue)
{
    // The clock time of 10:00 set by addEvent is still in the extent, but the start counts as
    // astronomical. That is why the switch below is expected to give noon and not 10:00.
    const ObjectId id = addEvent(Lumek::SchedulingEvent::SCENE_ARRAY, [](Lumek::SchedulingEvent &e) {
        e.extent.startIsAstro = true;
        e.extent.startAstro = {AstroType::Sunset, 1800};
    });
    load(id, 255);
    EXPECT_EQ(start->startKindControl()->currentIndex(), 1);
    // The extent keeps the offset in seconds and the control shows minutes: 1800 / 60 = 30.
    EXPECT_EQ(start->astroStartEdit()->offsetEdit()->value(), 30);
    start->startKindControl()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(event(id)->extent.getStartTime(), QTime(12, 0));
    reloadAll();
    // Without a remembered value this switch would have to fall back on a default, as the first
    // one did with noon. Getting Sunset with 1800 back shows that the loaded value outlived both
    // the change to clock time and the reload.
    start->startKindControl()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(event(id)->extent.getStartAstroTime(), (AstroTime{AstroType::Sunset, 1800}));

    // Same event, date and kind: nothing is reloaded or reset.
    start->startTimeEdit()->blockSignals(true);
    // With its signals blocked the control shows 01:02 and the editor does not hear of it. The odd
    // time serves as a marker: if the load below read the event again, it would be overwritten by
    // 12:00.
    start->startTimeEdit()->setTime(QTime(1, 2));
    start->startTimeEdit()->blockSignals(false);
    load(id, 255);
    EXPECT_EQ(start->startTimeEdit()->time(), QTime(1, 2));
    EXPECT_EQ(start->rememberedStartTime(), QTime(12, 0));

    // "Auto" only for an event that activates a tag.
    EXPECT_FALSE(end->endKindControl()->segments().at(3).enabled);
    // The text depends on the target and on the number of events: here a scene and a plural, where
    // the single occurrence of a tag event in the test above gets a singular sentence about the
    // tag.
    EXPECT_EQ(end->autoEndText(), "These events will end when the active scene for this space is next "
                                  "scheduled to change")
        << "a series without an end counts many";
}

// 1 h 30 min as a date and time is the same end instant, and as a duration
// again 5400 s; the astronomical form proposes the next sunrise or sunset.
TEST_F(EventTimeEditors, SwitchingTheFormOfTheEndKeepsTheSameEnd)
{
    const ObjectId id = addEvent();
    load(id, 255);
    // Worked out while loading, before any switch: 10:00 plus 5400 s is 11:30. The date and time
    // form starts from this value.
    EXPECT_EQ(end->rememberedEndTime(), QTime(11, 30));
    // The positions of the control are 0 for a duration, 1 for a date and time, 2 for a date and
    // astronomical time and 3 for auto.
    end->endKindControl()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set event end date and time");
    auto stored = event(id);
    EXPECT_EQ(stored->extent.getEndDate(), QDate(2026, 4, 1));
    EXPECT_EQ(stored->extent.getEndTime(), QTime(11, 30));
    reloadAll();
    // After the reload the event has an end time and no duration is stored as its form, so the
    // editor derives one: 11:30 less 10:00 is 5400 s. The switch back then stores just that.
    EXPECT_EQ(end->rememberedDuration().count(), 5400);
    end->endKindControl()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set event duration");
    EXPECT_EQ(event(id)->extent.getDuration(), 5400);
    reloadAll();

    // With no location the sun gives no times: the proposal stays the reset one.
    EXPECT_EQ(end->rememberedAstroEnd(), (AstroTime{AstroType::Sunset, 0}));
    end->endKindControl()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set event end date and astronomical time");
    EXPECT_EQ(event(id)->extent.getEndAstroTime(), (AstroTime{AstroType::Sunset, 0}));
}

// A day-or-night event changes its tags: its start the event's own tag, its
// end the next tag; its dates and duration are not its own to change.
TEST_F(EventTimeEditors, ADayOrNightEventChangesItsTagsTimes)
{
    const ObjectId set = makeSet(TagSet::DayNight);
    const auto tags = tagsOf(set);
    ASSERT_EQ(tags.size(), 2u);
    // The set holds the night tag first and the day tag second. Mixing them up would swap the
    // start and end checks below.
    const ObjectId night = tags[0], day = tags[1];
    const ObjectId id = eventOfTag(day);
    ASSERT_NE(id, Archive::INVALID_OBJECT);
    // The two tags form a ring: night follows day, and day follows night. The end of the day event
    // is therefore the start of night, which is why the end editor writes to the night tag.
    EXPECT_EQ(ScheduleBuilder(0).nextTimeTag(*Archive::getObject<TagSet>(set, 0), qint32(day)), qint32(night));
    EXPECT_EQ(ScheduleBuilder(0).nextTimeTag(*Archive::getObject<TagSet>(set, 0), qint32(night)), qint32(day));
    load(id, TagSet::DayNight);

    // isHidden asks whether the control itself was hidden. isVisible would be no use here, since a
    // control inside a window that is not shown is not visible either way.
    EXPECT_FALSE(start->notice()->isHidden());
    EXPECT_TRUE(start->startDateEdit()->isHidden());
    EXPECT_FALSE(start->startKindControl()->isHidden());
    EXPECT_FALSE(end->endKindControl()->segments().at(0).enabled) << "Duration";
    EXPECT_EQ(end->endKindControl()->segments().at(1).text, "Time");
    EXPECT_TRUE(end->endDateEdit()->isHidden());
    EXPECT_TRUE(end->durationEdit()->daysEdit()->isHidden());
    EXPECT_TRUE(recurrence->recurrenceEdit()->isHidden());
    EXPECT_FALSE(recurrence->dailyNotice()->isHidden());
    EXPECT_FALSE(recurrence->exceptionsEdit()->isReadOnly());

    // The tag starts out in the astronomical form. Switching to clock time is a change to the tag
    // and is pushed before any time is entered.
    start->startKindControl()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set actual time of tag");
    start->startTimeEdit()->setTime(QTime(7, 10));
    QCoreApplication::processEvents();
    const auto dayTag = tag<AstroOrActualTimeTag>(day);
    ASSERT_TRUE(dayTag);
    EXPECT_FALSE(dayTag->isAstronomical());
    EXPECT_EQ(dayTag->getActualTime(), QTime(7, 10));
    reloadAll();
    // The reload lets the end editor see the day tag's new start before it is switched. Both this
    // switch and the time after it go to the night tag.
    end->endKindControl()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    end->endTimeEdit()->setTime(QTime(20, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set actual time of tag");
    EXPECT_EQ(tag<AstroOrActualTimeTag>(night)->getActualTime(), QTime(20, 40));

    // The "nothing" cells leave the stack and the event alone.
    reloadAll();
    const int before = stack()->count();
    // A copy of the extent, taken before the calls below, so that the comparison at the end is
    // against the old values.
    const Scheduling::Extent was = event(id)->extent;
    // The setters are called directly because the matching controls are hidden for this kind of
    // event. The refusal thus has to come from the editors' own handling of the kind, not just
    // from a control out of reach.
    start->setStartDate(QDate(2027, 1, 1));
    end->setEndDate(QDate(2027, 1, 1));
    recurrence->setRecurrence(Scheduling::Recurrence{});
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before);
    EXPECT_EQ(event(id)->extent, was);
}

// A type-of-day event shows its weekdays without the type chooser: one more
// day is "Set day" with set true, one fewer with false, two at once nothing.
TEST_F(EventTimeEditors, ATypeOfDayEventMovesOneWeekdayAtATime)
{
    const ObjectId set = makeSet(TagSet::TypeOfDay);
    const auto tags = tagsOf(set);
    ASSERT_EQ(tags.size(), 2u);
    // The second tag of the set is the one for working days; its event recurs on Monday to Friday,
    // as the mask below confirms.
    const ObjectId working = tags[1];
    const ObjectId id = eventOfTag(working);
    ASSERT_NE(id, Archive::INVALID_OBJECT);
    load(id, TagSet::TypeOfDay);
    EXPECT_FALSE(start->notice()->isHidden());
    EXPECT_FALSE(start->updateTimeEdit()->isHidden());
    EXPECT_TRUE(start->startTimeEdit()->isHidden());
    EXPECT_TRUE(start->startKindControl()->isHidden());
    EXPECT_TRUE(start->startDateLabel()->isHidden());
    EXPECT_TRUE(end->endKindControl()->isHidden());
    EXPECT_FALSE(recurrence->recurrenceEdit()->isHidden());
    EXPECT_TRUE(recurrence->recurrenceEdit()->typeEdit()->isHidden());
    EXPECT_TRUE(recurrence->exceptionsEdit()->isReadOnly());
    EXPECT_EQ(recurrence->exceptionsEdit()->addAction()->toolTip(), "Cannot add an exception to this series");

    const quint8 mask = event(id)->recurrence.getWeekdayMask();
    ASSERT_EQ(mask, 0x1F) << "Monday to Friday";
    FlagCheckBoxes *days = recurrence->recurrenceEdit()->weeklyPicker();
    // The boxes are keyed by the bit of their weekday, not by position. Monday is 1 and Saturday,
    // the sixth day, is 1 << 5 = 32.
    days->checkBoxes().at(32)->click(); // Saturday
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set day");
    // Unlike the check boxes, this lookup takes the number of the day, 6 for Saturday. It shows
    // that the change reached the assignment of days to tags and not merely the event.
    EXPECT_EQ(UsageTracker::dayOfWeekTag(6, 0), working);
    reloadAll();
    days->checkBoxes().at(1)->click(); // Monday
    QCoreApplication::processEvents();
    // Unticking hands Monday to another tag, so the check is that it no longer belongs to this
    // one.
    EXPECT_NE(UsageTracker::dayOfWeekTag(1, 0), working);
    reloadAll();
    const int before = stack()->count();
    Scheduling::Recurrence two;
    // The two clicks take the mask from 0x1F to 0x3F and then to 0x3E. Flipping the lowest two
    // bits gives 0x3D: Monday comes back and Tuesday goes. One step sets one day, so a difference
    // of two is ignored.
    two.setWeekly(quint8(event(id)->recurrence.getWeekdayMask() ^ 0x3));
    recurrence->setRecurrence(two);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before) << "two days changed at once";

    // The update time is a setting of the tag set, so the step changes the set and not the event
    // or its tag.
    start->updateTimeEdit()->setTime(QTime(3, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set tag set update time");
    EXPECT_EQ(static_cast<const TypeOfDayTagSet &>(*Archive::getObject<TagSet>(set, 0)).updateTime, QTime(3, 30));
}

// A season event shows its day and month; its start moves its own tag's
// date, its end the next season's.
TEST_F(EventTimeEditors, ASeasonEventMovesTheSeasonsDates)
{
    const ObjectId set = makeSet(TagSet::Season);
    const auto tags = tagsOf(set);
    ASSERT_GE(tags.size(), 2u);
    const ObjectId first = tags[0];
    const ObjectId id = eventOfTag(first);
    ASSERT_NE(id, Archive::INVALID_OBJECT);
    // Asked from the builder instead of taking the second tag, because the set may hold more than
    // two seasons and their order by date decides which one follows.
    const ObjectId next = ObjectId(ScheduleBuilder(0).nextSeasonTag(*Archive::getObject<TagSet>(set, 0), qint32(first)));
    load(id, TagSet::Season);
    EXPECT_FALSE(start->dayMonthEdit()->isHidden());
    EXPECT_FALSE(start->updateTimeEdit()->isHidden());
    EXPECT_TRUE(start->startDateEdit()->isHidden());
    EXPECT_TRUE(start->startTimeEdit()->isHidden());
    EXPECT_FALSE(end->dayMonthEdit()->isHidden());
    EXPECT_TRUE(end->endKindPages()->isHidden());
    EXPECT_TRUE(recurrence->recurrenceEdit()->isHidden());
    EXPECT_FALSE(recurrence->yearlyNotice()->isHidden());
    EXPECT_TRUE(recurrence->exceptionsEdit()->isReadOnly());

    // Remembered so that the check below can tell that moving the day leaves the month alone.
    const int month = tag<AnnualEventTag>(first)->getMonthIndex();
    start->dayMonthEdit()->daySpinBox()->spinBox()->setValue(9);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set annual event");
    EXPECT_EQ(tag<AnnualEventTag>(first)->day, 9);
    EXPECT_EQ(tag<AnnualEventTag>(first)->getMonthIndex(), month);
    reloadAll();
    // A season has no end of its own: it lasts until the next one begins. Setting the end to day
    // 11 therefore moves the date of the next tag.
    end->dayMonthEdit()->daySpinBox()->spinBox()->setValue(11);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Set annual event");
    EXPECT_EQ(tag<AnnualEventTag>(next)->day, 11);
}

// An event removed while shown: no extent, the controls stay as they were
// and no change is pushed for it.
TEST_F(EventTimeEditors, AnEventRemovedWhileShownChangesNothing)
{
    const ObjectId id = addEvent();
    load(id, 255);
    push(std::make_unique<RemoveScheduledEventCommand>(id));
    // Already empty before the reload, so the editor looks the event up when asked and does not
    // answer from what it showed last.
    EXPECT_FALSE(start->currentExtent());
    reloadAll();
    EXPECT_EQ(start->startTimeEdit()->time(), QTime(10, 0));
    EXPECT_EQ(end->autoEndText(), QString());
    // Counted after the removal, so that the removal itself does not disturb the comparison.
    const int before = stack()->count();
    start->startTimeEdit()->setTime(QTime(8, 0));
    end->durationEdit()->timeEdit()->setTime(QTime(3, 0));
    // Lets a push that was merely queued happen before the count is compared; without it such a
    // step could go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before);
}

// Exception ranges of the series: one step to add, one to remove two.
TEST_F(EventTimeEditors, ExceptionRangesAreAddedAndRemovedAsSteps)
{
    const ObjectId id = addEvent();
    load(id, 255);
    ExceptionDateRangeListEdit *list = recurrence->exceptionsEdit();
    EXPECT_FALSE(list->isReadOnly());
    // The first range covers three days; the second begins and ends on the same day, the shortest
    // range there is. They are in date order and do not overlap, so the expected list is the same
    // whether it is kept by date or by order of entry.
    const Scheduling::DateRange a{{2026, 4, 6}, {2026, 4, 8}}, b{{2026, 5, 1}, {2026, 5, 1}};
    for (const auto &range : {a, b}) {
        // Starts a new range, whose dates are then filled in; the range reaches the event with
        // commitNewRange. The reload at the end of the round brings the list up to date before the
        // next one.
        list->addAction()->trigger();
        list->startDateEdit()->setDate(range.first);
        list->endDateEdit()->setDate(range.last);
        list->commitNewRange();
        QCoreApplication::processEvents();
        EXPECT_EQ(stack()->undoText(), "Add schedule exception");
        reloadAll();
    }
    EXPECT_EQ(event(id)->excludedRanges.size(), 2u);
    EXPECT_EQ(list->ranges(), (QList<Scheduling::DateRange>{a, b}));
    const int before = stack()->count();
    // Both ranges are removed by one call and must make one step, so that a single undo would
    // bring the two back together.
    list->listView()->selectAll();
    list->removeSelected();
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->undoText(), "Remove schedule exception");
    EXPECT_TRUE(event(id)->excludedRanges.empty());
}

} // namespace
