// A one-off event made weekly on the event editors, moved and given an
// exception range, then played by the simulation: it plays on its days from
// its new start and not inside the range.

#include "scheduled_days_fixture.h"

#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/edit_start_time_widget.h"
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"
#include "orbisk/helpers/schedule/flag_check_boxes.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

#include "lx_objects/util/astronomical_event_calculator.h"

namespace {

using Archive::ObjectId;

// Each test starts from one scheduled event and an empty undo stack, so it can count its own edits
// from zero.
class EditedEventPlays : public scheduled_days::ScheduledDays
{
protected:
    void build() override
    {
        addHallAndFoyer();
        evening = addScene(hall, hallDimmer, 100, QPointF(100, 400));
        setSiteToLondon();
        // 2 March 2026 is a Monday. The event starts at 18:00 and lasts 3600 seconds, so it ends
        // at 19:00, and the empty recurrence makes it a one-off.
        eventId = schedule(evening, QDate(2026, 3, 2), {QTime(18, 0), {}, 3600, Scheduling::Recurrence{}, {}});
        // Clearing comes last in the setup, otherwise the count that the first test checks would
        // include these steps.
        engine()->undoManager()->projectStack()->clear();
    }
    ObjectId eventId = 0;
};

TEST_F(EditedEventPlays, AWeeklyEventWithAnExceptionRangePlaysOnItsDaysOnly)
{
    EditStartTimeWidget start(engine());
    EditRecurrencesWidget recurrence(engine());
    // Both editors work on the same stored event, so a change made through one has to reach the
    // other through the project.
    for (ScheduledEventEditor *e : std::initializer_list<ScheduledEventEditor *>{&start, &recurrence})
        e->setEvent(qint32(eventId), 255, QDate());
    start.startTimeEdit()->setTime(QTime(19, 0));
    QCoreApplication::processEvents();
    recurrence.recurrenceEdit()->typeEdit()->setCurrentIndex(int(Scheduling::RecurrenceType::Weekly));
    QCoreApplication::processEvents();
    // The weekday picker is read from the stored recurrence again before it is clicked, so the
    // click adds Friday to the Monday already there.
    recurrence.reload(qint32(eventId));
    recurrence.recurrenceEdit()->weeklyPicker()->checkBoxes().at(16)->click(); // and Friday
    QCoreApplication::processEvents();
    recurrence.reload(qint32(eventId));
    ExceptionDateRangeListEdit *list = recurrence.exceptionsEdit();
    list->showAddPopover();
    list->endDateEdit()->setDate(QDate(2026, 3, 13));
    list->startDateEdit()->setDate(QDate(2026, 3, 9));
    list->commitNewRange();
    QCoreApplication::processEvents();
    const auto stored = Archive::getObject<Lumek::SchedulingEvent>(eventId, db);
    // 0x11 has bits 0 and 4 set, which are Monday and Friday when Monday is bit 0.
    ASSERT_EQ(stored->recurrence.getWeekdayMask(), 0x11);
    ASSERT_EQ(stored->excludedRanges.size(), 1u);
    // One entry for each edit: the new start, the weekly type, the added Friday and the exception
    // range.
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), 4);

    // 18:30 lies inside the old hour from 18:00 to 19:00 but before the new start, so a scene
    // playing here would mean the move was lost. London keeps UTC until 29 March 2026, so local
    // times and the expected UTC times are equal on all these days.
    setClock(QDate(2026, 3, 2), QTime(18, 30));
    play();
    walk({
        {"the old start plays nothing", {}, {}, 0, QDateTime(QDate(2026, 3, 2), QTime(18, 30), Qt::UTC),
         hallOnly(none, 0)},
        {"Monday from the new start", QDate(2026, 3, 2), QTime(19, 30), 0,
         QDateTime(QDate(2026, 3, 2), QTime(19, 30), Qt::UTC), hallOnly(evening, 100)},
        {"not on Wednesday", QDate(2026, 3, 4), QTime(19, 30), 0, QDateTime(QDate(2026, 3, 4), QTime(19, 30), Qt::UTC),
         hallOnly(none, 0)},
        {"Friday", QDate(2026, 3, 6), QTime(19, 30), 0, QDateTime(QDate(2026, 3, 6), QTime(19, 30), Qt::UTC),
         hallOnly(evening, 100)},
        {"the range's Monday", QDate(2026, 3, 9), QTime(19, 30), 0,
         QDateTime(QDate(2026, 3, 9), QTime(19, 30), Qt::UTC), hallOnly(none, 0)},
        {"the range's Friday", QDate(2026, 3, 13), QTime(19, 30), 0,
         QDateTime(QDate(2026, 3, 13), QTime(19, 30), Qt::UTC), hallOnly(none, 0)},
        {"the Monday after", QDate(2026, 3, 16), QTime(19, 30), 0,
         QDateTime(QDate(2026, 3, 16), QTime(19, 30), Qt::UTC), hallOnly(evening, 100)},
    });
}

// In London an end at 19:00 on 2 March proposes the next morning's sunrise,
// an end at 14:00 the same day's sunset, each with no offset.
TEST_F(EditedEventPlays, AnAstronomicalEndProposesTheNextSunriseOrSunset)
{
    EditEndTimeWidget end(engine());
    end.setEvent(qint32(eventId), 255, QDate());
    EXPECT_EQ(end.rememberedAstroEnd(), (Scheduling::AstroTime{Scheduling::AstroType::Sunrise, 0}));
    EXPECT_EQ(end.rememberedAstroEndDate(), QDate(2026, 3, 3));
    // This is a copy, so the new end below changes what the widget is asked about and not the
    // stored event.
    Scheduling::Extent extent = Archive::getObject<Lumek::SchedulingEvent>(eventId, db)->extent;
    extent.setEndDateTime(QDateTime(QDate(2026, 3, 2), QTime(14, 0), Qt::UTC));
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(db);
    end.prepareAstroEnd(extent, calculator);
    EXPECT_EQ(end.rememberedAstroEnd(), (Scheduling::AstroTime{Scheduling::AstroType::Sunset, 0}));
    EXPECT_EQ(end.rememberedAstroEndDate(), QDate(2026, 3, 2));
}

} // namespace
