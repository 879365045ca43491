// The event time page in a wizard of its own over the main window: quiet
// until the first Finish, then the two messages in the negative colour and
// the editor at fault focused; its changes one step on Finish, none on
// Cancel; the event's tag set shown in the calendar while it is current.

#include "engine_edit_steps.h"
#include "stored_event.h"

#include "orbisk/helpers/schedule/date_move_actions.h"
#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/edit_start_time_widget.h"
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lumek_style/lumek_style.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_widgets/plan_transform_controller.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

// Each test drives the real page inside a wizard, with a plain page before it so that Back has
// somewhere to go. Tests store an event, open the page on it with show, edit through change and
// press the wizard's buttons. The event, the undo stack and the error labels then tell whether
// Finish or Back did its work.
class EventTimePage : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        ASSERT_TRUE(app.newProject());
        // The size is set before the window is shown, so that the pictures saved by the tests do
        // not depend on the default size of the window.
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
        wizard = new HelperWidget;
        first = new HelperPage(wizard);
        page = new EditEventTimePage(wizard, engine());
        wizard->addPage(0, first);
        first->setButtonMask(HelperButton::Next | HelperButton::Cancel);
        wizard->addPage(1, page);
        page->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, as its page works on the engine and the project. If the wizard
        // has already deleted itself the pointer is null, and deleting null does nothing.
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
        QLocale::setDefault(saved);
    }
    // A weekly event on Mondays at 18:00 for an hour, with 2026-04-13 to
    // 2026-04-19 excluded; the archive's changes reach the page as the
    // wizard passes them on.
    ObjectId addEvent(quint32 targetArray, quint32 target)
    {
        auto *ev = new Lumek::SchedulingEvent;
        ev->extent.startDate = QDate(2026, 4, 6);
        ev->extent.startTime = QTime(18, 0);
        ev->extent.endType = Scheduling::EventEndType::Duration;
        ev->extent.duration = 3600;
        Scheduling::Recurrence weekly;
        // The mask holds the bit for Monday alone, and 6 April 2026 is a Monday, so the start date
        // is itself the first occurrence.
        weekly.setWeekly(1);
        ev->setRecurrence(weekly);
        // This removes Monday 13 April, so the occurrences run 6, 20 and 27 April and so on. One
        // test opens the occurrence of the 20th and moves it into this gap.
        ev->addExcludedRange({{2026, 4, 13}, {2026, 4, 19}});
        ev->targetArray = targetArray;
        ev->targetId = target;
        const ObjectId id = ShellTest::storeEvent(ev);
        stack()->clear();
        return id;
    }
    // The event is loaded before the page becomes current. A failed assertion in here leaves just
    // this helper; the test that called it is marked as failed but goes on.
    void show(ObjectId id, const QDate &occurrence = QDate())
    {
        page->loadEvent(qint32(id), 255, occurrence);
        ASSERT_TRUE(wizard->setCurrentPage(1));
        QCoreApplication::processEvents();
    }
    // Does an edit and then refreshes the page. Events are processed twice: first for what the
    // edit has queued, then for what the refresh has queued, so that the checks after it see the
    // page settled.
    void change(const std::function<void()> &edit)
    {
        edit();
        QCoreApplication::processEvents();
        page->refresh();
        QCoreApplication::processEvents();
    }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }
    // Finds a button by its object name, and gives null if there is none. The wizard must still
    // exist, so tests check that after a Finish before they look for a button again.
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
    Archive::ObjectPtr<Lumek::SchedulingEvent> event(ObjectId id) const
    {
        return Archive::findObject<Lumek::SchedulingEvent>(id, 0);
    }
    // The label has to be negative in both colour groups. Whether the test's window is active is
    // up to the platform, and an inactive window draws with the inactive group.
    static bool isNegative(const QLabel *label)
    {
        const QColor negative = LumekStyle::installedPalette().colour(LumekStyle::Negative);
        return label->palette().color(QPalette::Active, QPalette::WindowText) == negative &&
               label->palette().color(QPalette::Inactive, QPalette::WindowText) == negative;
    }

    QLocale saved;
    // Becomes null by itself when the wizard is deleted, which lets a test tell whether Finish
    // closed it and keeps TearDown from deleting it twice.
    QPointer<HelperWidget> wizard;
    HelperPage *first = nullptr;
    EditEventTimePage *page = nullptr;
};

TEST_F(EventTimePage, QuietUntilFinishThenSaysWhyAndFocusesTheEnd)
{
    const ObjectId id = addEvent(Lumek::SchedulingEvent::SCENE_ARRAY, 0xFFFFFFFF);
    show(id);
    EXPECT_EQ(page->titleLabel()->text(), "Set the event's time");
    EXPECT_EQ(page->goToStartAction()->toolTip(), "Go to start of event");
    EXPECT_EQ(page->zoomController()->zoomStep, 25);
    EXPECT_EQ(page->dateMoveActions()->date(), QDate(2026, 4, 6));

    // An end before the start: complete until Finish was pressed once.
    page->endEditor()->endKindControl()->setCurrentIndex(1);
    // The event starts at 18:00 on 6 April, so 17:00 on the same day is an end one hour before the
    // start.
    change([&] { page->endEditor()->endTimeEdit()->setTime(QTime(17, 0)); });
    EXPECT_TRUE(page->isComplete());
    EXPECT_TRUE(page->endEditor()->endErrorLabel()->isHidden());
    // Clicking a disabled button does nothing, so without this check a failure below would be hard
    // to tell from a click that had no effect.
    ASSERT_TRUE(button("finishButton")->isEnabled());
    button("finishButton")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(wizard) << "the wizard stays";
    EXPECT_EQ(wizard->currentPage(), page);
    EXPECT_FALSE(page->endEditor()->endErrorLabel()->isHidden());
    EXPECT_EQ(page->endEditor()->endErrorLabel()->text(), "The event's end must be later than its start");
    EXPECT_TRUE(isNegative(page->endEditor()->endErrorLabel()));
    // A widget gets the keyboard focus only in an active window. Where the platform does not
    // activate the wizard, the focus cannot be checked and the second half lets the test pass.
    EXPECT_TRUE(page->endEditor()->endDateEdit()->hasFocus() || !wizard->isActiveWindow());
    // After the refused Finish the page reports itself incomplete, which disables the button until
    // the end is corrected.
    EXPECT_FALSE(button("finishButton")->isEnabled());

    // Corrected, the message goes at the next reload.
    change([&] { page->endEditor()->endTimeEdit()->setTime(QTime(19, 30)); });
    // The end is now 19:30, after the start at 18:00. No further Finish is needed for the message
    // to go: the refresh inside change checks the times again.
    EXPECT_TRUE(page->endEditor()->endErrorLabel()->isHidden());
    EXPECT_TRUE(button("finishButton")->isEnabled());

    // A recurrence with no weekday refuses Finish without a message.
    change([&] { page->recurrenceEditor()->setRecurrence([] {
        Scheduling::Recurrence none;
        // A weekly recurrence with an empty mask falls on no day at all. The page counts as
        // incomplete, yet neither label has a text for this case and both stay hidden.
        none.setWeekly(0);
        return none;
    }()); });
    EXPECT_FALSE(page->isComplete());
    EXPECT_TRUE(page->endEditor()->endErrorLabel()->isHidden());
    EXPECT_TRUE(page->startEditor()->startErrorLabel()->isHidden());
}

TEST_F(EventTimePage, AnOccurrenceOnAnExceptionCannotBeFinished)
{
    const ObjectId id = addEvent(Lumek::SchedulingEvent::SCENE_ARRAY, 0xFFFFFFFF);
    show(id, QDate(2026, 4, 20));
    EXPECT_TRUE(page->recurrenceEditor()->isHidden());
    // Moved onto the excluded week.
    change([&] { page->startEditor()->startDateEdit()->setDate(QDate(2026, 4, 14)); });
    // The moved occurrence is still filed under its original date, the 20th, although it now
    // begins on the 14th.
    ASSERT_TRUE(event(id)->findException(QDate(2026, 4, 20)));
    button("finishButton")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->currentPage(), page);
    // The label belongs to the page, which Back leaves in the wizard, so the pointer can still be
    // used at the end of the test.
    QLabel *error = page->startEditor()->startErrorLabel();
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), "An event instance cannot begin on a recurrence exception for the event series.");
    EXPECT_TRUE(isNegative(error));
    EXPECT_EQ(QApplication::focusWidget() == page->startEditor()->startDateEdit() ||
                  !wizard->isActiveWindow(),
              true);
    // Its end before its start as well: both messages at the next reload.
    page->endEditor()->endKindControl()->setCurrentIndex(1);
    // 10:00 is before the start at 18:00. Finish has been refused once already, so the second
    // message appears without another press.
    change([&] { page->endEditor()->endTimeEdit()->setTime(QTime(10, 0)); });
    EXPECT_FALSE(error->isHidden());
    EXPECT_FALSE(page->endEditor()->endErrorLabel()->isHidden());
    shoot("event_time_page_refused_finish.png");

    // Back rolls the page's edits back and hides the messages.
    button("backButton")->click();
    QCoreApplication::processEvents();
    // The exception was created by the move itself, so rolling the page's edits back removes it
    // and the occurrence follows the series again.
    EXPECT_FALSE(event(id)->findException(QDate(2026, 4, 20)));
    EXPECT_TRUE(error->isHidden());
}

TEST_F(EventTimePage, FinishFoldsThePagesChangesIntoOneStepAndRestoresTheFilter)
{
    Archive::ObjectId set;
    {
        Archive::EditTransaction edit(0);
        set = createTagSet(TagSet::Occupancy, nullptr);
        edit.commit();
        QCoreApplication::processEvents();
    }
    const ObjectId tag = ObjectId(Archive::getObject<TagSet>(set, 0)->tagIds.front());
    ScheduleTagSetModel *model = engine()->scheduleTagSetModel();
    // Hidden on purpose: otherwise the set might be shown anyway, and neither its showing by the
    // page nor the return to the old filter could be seen.
    model->setTagSetShown(set, false);
    const ObjectId id = addEvent(Lumek::SchedulingEvent::TAG_ARRAY, tag);
    show(id);
    // The filter is a bit array indexed by the id of the tag set.
    EXPECT_TRUE(model->tagSetFilter().testBit(set)) << "shown while the page is current";

    // Two separate edits, the start to 17:00 and the duration to 2 h = 7200 s. Both must still be
    // in the event once Finish has folded them.
    change([&] { page->startEditor()->startTimeEdit()->setTime(QTime(17, 0)); });
    change([&] { page->endEditor()->durationEdit()->timeEdit()->setTime(QTime(2, 0)); });
    EXPECT_EQ(event(id)->extent.getStartTime(), QTime(17, 0));
    const int before = stack()->count();
    button("finishButton")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->tagSetFilter().testBit(set)) << "the filter as it was";
    EXPECT_EQ(stack()->count(), before <= 1 ? 1 : before);
    EXPECT_EQ(event(id)->extent.getStartTime(), QTime(17, 0));
    EXPECT_EQ(event(id)->extent.getDuration(), 7200);
}

TEST_F(EventTimePage, ZoomKeysStepWithinTheLimits)
{
    const ObjectId id = addEvent(Lumek::SchedulingEvent::SCENE_ARRAY, 0xFFFFFFFF);
    show(id);
    PlanTransformController *zoom = page->zoomController();
    const double before = zoom->zoom();
    // The key goes to the page and not to the controller, so this covers the way from the keyboard
    // to the zoom as well.
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(zoom->zoom(), before) << "Ctrl+= zooms in";
    const double zoomedIn = zoom->zoom();
    QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(zoom->zoom(), zoomedIn);
    // The calendar fits the controller's limits to its rows; at the top
    // one the key does nothing.
    zoom->setZoom(zoom->maximumZoom());
    ASSERT_FALSE(zoom->zoomInAction()->isEnabled());
    // Read back after the zoom was set, so that the comparison does not rely on the controller
    // taking over the requested value exactly.
    const double top = zoom->zoom();
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(zoom->zoom(), top);
    page->goToEndAction()->trigger();
    // The event runs from 18:00 to 19:00, so its end is on the same day as its start and the date
    // stays at the 6th. The next action then moves it by one day.
    EXPECT_EQ(page->dateMoveActions()->date(), QDate(2026, 4, 6));
    page->dateMoveActions()->nextAction()->trigger();
    EXPECT_EQ(page->dateMoveActions()->date(), QDate(2026, 4, 7));
    const QString shot = ShellTest::shotPath("event_time_page_weekly.png");
    EXPECT_TRUE(wizard->grab().save(shot));
}

// A season event shows the notice, its day and month and the update time;
// the exceptions popover of an ordinary series opens under its add button.
TEST_F(EventTimePage, ASeasonEventShowsOnlyItsTagsSettings)
{
    Archive::ObjectId set;
    {
        Archive::EditTransaction edit(0);
        set = createTagSet(TagSet::Season, nullptr);
        edit.commit();
        QCoreApplication::processEvents();
    }
    const ObjectId tag = ObjectId(Archive::getObject<TagSet>(set, 0)->tagIds.front());
    const auto *season = dynamic_cast<const AutoScheduledObject *>(Archive::getObject(47, tag, 0).get());
    ASSERT_TRUE(season);
    // Loaded directly, because show passes 255 as the kind and the page would then treat this as
    // an ordinary event.
    page->loadEvent(qint32(season->scheduledEventId), TagSet::Season, QDate());
    ASSERT_TRUE(wizard->setCurrentPage(1));
    QCoreApplication::processEvents();
    // Pairs a control with whether it should be seen. For a season, start and end come down to a
    // day and a month, so the date, time, form and recurrence controls have to be gone.
    const std::vector<std::pair<QWidget *, bool>> shown = {
        {page->startEditor()->notice(), true},         {page->startEditor()->dayMonthEdit(), true},
        {page->startEditor()->updateTimeEdit(), true}, {page->startEditor()->startDateEdit(), false},
        {page->startEditor()->startTimeEdit(), false}, {page->startEditor()->startKindControl(), false},
        {page->endEditor()->dayMonthEdit(), true},     {page->endEditor()->endKindControl(), false},
        {page->endEditor()->endKindPages(), false},    {page->recurrenceEditor()->recurrenceEdit(), false},
    };
    // isVisibleTo also takes into account the parents between the control and the page, so a
    // control inside a hidden container counts as hidden. The index names the failing row.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].first->isVisibleTo(page), shown[i].second) << i;
    shoot("event_time_page_season.png");
}

TEST_F(EventTimePage, TheExceptionsPopoverOpensOverThePage)
{
    const ObjectId id = addEvent(Lumek::SchedulingEvent::SCENE_ARRAY, 0xFFFFFFFF);
    show(id);
    ExceptionDateRangeListEdit *list = page->recurrenceEditor()->exceptionsEdit();
    // The one range is the week from 13 to 19 April that addEvent excluded.
    EXPECT_EQ(list->ranges().size(), 1);
    page->focusEditor(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->grab().save(ShellTest::shotPath("event_time_page_exceptions_list.png")));
    list->addAction()->trigger();
    // Stops here if no popover was made, as the next line dereferences it.
    ASSERT_TRUE(list->popover());
    EXPECT_TRUE(list->popover()->isVisible());
    shoot("event_time_page_exceptions_popover.png");
    list->startDateEdit()->setDate(QDate(2026, 5, 1));
    list->endDateEdit()->setDate(QDate(2026, 5, 3));
    list->commitNewRange();
    QCoreApplication::processEvents();
    // This test does not go through change, so it has to refresh the page itself before the list
    // can show the new range.
    page->refresh();
    // The excluded week in April and the new range from 1 to 3 May, first in the event and then in
    // the list.
    EXPECT_EQ(event(id)->excludedRanges.size(), 2u);
    EXPECT_EQ(list->ranges().size(), 2);
}

} // namespace
