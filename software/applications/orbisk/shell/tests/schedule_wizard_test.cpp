// The schedule wizard over a real project with the real undo manager: events
// drawn, given a task and added; occurrences edited; deletes by each option;
// the summary's texts and rows; the object page's columns; and the session
// finished, undone, redone and cancelled against the schedule as it was.

#include "project_image.h"
#include "scheduled_tags_fixture.h"
#include "scheduling_events.h"
#include "wizard_run.h"

#include "orbisk/commands/operations/schedule_operations.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/helpers/schedule/delete_recurring_event_page.h"
#include "orbisk/helpers/schedule/edit_end_time_widget.h"
#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/event_summary_page.h"
#include "orbisk/helpers/schedule/schedule_helper.h"
#include "orbisk/helpers/schedule/select_event_object_page.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/display_names.h"

#include "tarnix_core/util/edit_hooks.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QStandardItem>

#include <ctime>

namespace scheduled_days {

namespace {

using namespace std::chrono_literals;

// Fixture that builds a small project with a single scheduled event and drives the wizard on it as
// a user would. A test takes an image of the stored schedule, runs steps inside the wizard through
// runWizard or on a wizard it constructs itself, and then compares the image, the event objects
// and the project's undo stack. The helpers choose rows in the page lists by stored id, and
// addBarEvent walks the whole path that adds an event. Events are looked up again by id at each
// check, because commands, undo and reopening change what is stored under that id.
class ScheduleWizard : public ScheduledTimelinesAndTags
{
protected:
    // The hall with Stage and Bar, the foyer with Door; Evening in the hall
    // on weekdays at 18:00; the schedulable tag set "Opening".
    void build() override
    {
        // The spaces come first because the scenes are placed in them, and the scenes before the
        // event that targets one of them.
        addHallAndFoyer();
        stage = addScene(hall, hallDimmer, 100, QPointF(150, 150));
        bar = addScene(hall, hallDimmer, 50, QPointF(250, 150));
        door = addScene(foyer, foyerDimmer, 100, QPointF(1100, 150));
        addOpeningTags();
        {
            Archive::EditTransaction edit(db);
            // The object page offers a set only while this flag is on; a later test switches it
            // off again to see "Tag" disabled.
            Archive::editObject<TagSet>(openingSet, db)->allowScheduleEdits = true;
            edit.commit();
        }
        // 2 March 2026 is a Monday, and 0x1F has the five lowest bits set, one for each weekday.
        // With 3600 seconds the event runs from 18:00 to 19:00.
        evening = schedule(stage, QDate(2026, 3, 2), {QTime(18, 0), {}, 3600, weekly(0x1F), {}});
        // Building the project must not count as steps: the tests expect a whole wizard session to
        // leave exactly one entry, or none after a cancel.
        engine()->undoManager()->projectStack()->clear();
        QCoreApplication::processEvents();
    }

    // Reduces the project image to the arrays compared here, keyed by array and object. Two such
    // images are equal only if the same objects hold the same bytes, so an undo that restores the
    // visible values but leaves a stray object still fails. Changes in other arrays go unnoticed.
    ShellTest::ProjectImage schedule52() const
    {
        ShellTest::ProjectImage kept;
        for (const auto &[key, bytes] : ShellTest::imageOf(db))
            if (key.first == Lumek::SchedulingEvent::ARRAY_ID || key.first == 47 || key.first == 48)
                kept[key] = bytes;
        return kept;
    }
    // The result tests false once the event is gone, which is how the tests check a deletion or a
    // cancelled addition.
    Archive::ObjectPtr<Lumek::SchedulingEvent> event(ObjectId id) const { return ShellTest::schedulingEvent(id, db); }
    std::set<ObjectId> eventIds() const { return ShellTest::schedulingEventIds(db); }

    // Triggers the application's own action and runs the steps once the wizard is shown. The steps
    // are a function of their own, so a failing ASSERT inside them leaves only the steps; the test
    // continues after this call. The returned flag catches a wizard that never appeared, where no
    // step would have checked anything.
    void runWizard(const std::function<void(ScheduleHelper *)> &steps)
    {
        const bool ran = ShellTest::runWizardWhenShown<ScheduleHelper>(
            engine()->gui(),
            [&] { engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureSchedule)->trigger(); },
            steps);
        EXPECT_TRUE(ran);
    }

    // Selects through the selection model instead of a click, so the row need not be visible. The
    // index is taken under the view's root because a view may show just one branch of its model.
    static void choose(QListView *view, int row)
    {
        view->selectionModel()->select(view->model()->index(row, 0, view->rootIndex()),
                                       QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
    }
    // Finds the row by a number stored under the role, so the tests do not depend on the order of
    // the list. It gives -1 when no row matches and does not fail by itself. A row without data
    // converts to 0, so 0 is no useful value to search for.
    static int rowOf(QListView *view, int role, uint value)
    {
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            if (view->model()->index(row, 0, view->rootIndex()).data(role).toUInt() == value)
                return row;
        return -1;
    }
    // Pending events are handled first so that the picture shows the page after its latest change.
    static void shoot(QWidget *wizard, const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath(name))) << name;
    }
    // The summary's rows have a fixed order: row 0 is the task, row 1 the start and row 2 the end.
    static QString value(ScheduleHelper *wizard, int row)
    {
        return wizard->summaryPage()->model()->index(row).data(Scheduling::EventSummaryModel::ValueRole).toString();
    }

    // Draws an event in the hall's scene Bar as a person adds one: the
    // object page, Scene, the hall, Bar, Next, then Add Event.
    ObjectId addBarEvent(ScheduleHelper *wizard, const QDateTime &start, std::chrono::seconds length)
    {
        // The signal that starts the addition returns no id, so the new event is found later as
        // the difference between the ids before and after.
        const std::set<ObjectId> before = eventIds();
        // Emitting the calendar page's signal takes the place of drawing the event with the mouse;
        // from here on the wizard follows its normal path.
        emit wizard->calendarPage()->addNewEvent(start, length);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard->currentPage(), wizard->objectPage());
        EXPECT_EQ(wizard->objectPage()->buttonMask(), 10);
        SelectEventObjectPage *page = wizard->objectPage();
        // The columns are filled from left to right: kind, then space, then scene. Each row is
        // looked up only after the choice before it, since the scenes listed depend on the chosen
        // space.
        choose(page->kindView(), 1);
        choose(page->spaceView(), rowOf(page->spaceView(), 257, hall));
        choose(page->sceneView(), rowOf(page->sceneView(), 257, bar));
        EXPECT_TRUE(page->isComplete());
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "nextButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->timePage());
        EXPECT_EQ(wizard->timePage()->buttonMask(), 13);
        // While an event is being added the finish button reads "Add Event" and leads back to the
        // calendar; it does not close the wizard.
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Add Event"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->calendarPage());
        std::set<ObjectId> added;
        for (ObjectId id : eventIds())
            if (!before.count(id))
                added.insert(id);
        EXPECT_EQ(added.size(), 1u);
        // An empty difference gives none instead of dereferencing an empty set. The size check
        // above has then already reported the failure, and the caller can go on.
        return added.empty() ? none : *added.begin();
    }

    ObjectId stage = 0, bar = 0, door = 0, evening = 0;
};

} // namespace

// Add, edit an occurrence, delete, then Finish: one project step "Configure
// schedule" whose undo restores the schedule as it was and whose redo brings
// the session back; a save and reopen keeps it.
TEST_F(ScheduleWizard, AWholeSessionIsOneStep)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    // Taken before the wizard opens, so the undo of the whole session can be compared with it.
    const ShellTest::ProjectImage before = schedule52();
    ObjectId added = none;
    runWizard([&](ScheduleHelper *wizard) {
        EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Schedule"));
        EXPECT_EQ(wizard->calendarPage()->buttonMask(), 12);
        // 5400 seconds are 90 minutes, so the event lasts from 09:00 to 10:30. The checks below
        // find the same numbers in the stored extent.
        added = addBarEvent(wizard, QDateTime(QDate(2026, 3, 4), QTime(9, 0)), 5400s);
        EXPECT_EQ(wizard->mode(), ScheduleHelper::Browsing);
        const auto made = event(added);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->targetArray, Lumek::SchedulingEvent::SCENE_ARRAY);
        EXPECT_EQ(made->targetId, bar);
        EXPECT_EQ(made->extent.startDate, QDate(2026, 3, 4));
        EXPECT_EQ(made->extent.startTime, QTime(9, 0));
        EXPECT_EQ(made->extent.duration, 5400);

        // One occurrence of Evening deleted.
        wizard->onDeleteRecurringEvent(evening, QDate(2026, 3, 10));
        EXPECT_EQ(wizard->currentPage(), wizard->deletePage());
        shoot(wizard, "schedule_delete_page.png");
        wizard->deletePage()->findItem(QVariant::fromValue(DeleteRecurringEventPage::DeleteThis))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard->currentPage(), wizard->calendarPage());
        EXPECT_TRUE(event(evening)->isExcluded(QDate(2026, 3, 10)));
        // On the calendar page the same button finishes the session and hands its changes to the
        // project.
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    QUndoStack *project = engine()->undoManager()->projectStack();
    // The addition and the exclusion were separate changes in the wizard, yet the project receives
    // them as one entry.
    ASSERT_EQ(project->count(), 1);
    EXPECT_EQ(project->text(0), QStringLiteral("Configure schedule"));
    // Must be taken before the undo, as it is the state the redo has to reproduce.
    const ShellTest::ProjectImage after = schedule52();
    undo();
    EXPECT_EQ(schedule52(), before) << ShellTest::differences(before, schedule52());
    redo();
    EXPECT_EQ(schedule52(), after) << ShellTest::differences(after, schedule52());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("schedule.kmproj"));
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(path));
    // After reopening, the events are read afresh by id; the pointer held inside the steps belongs
    // to the session before the save.
    ASSERT_TRUE(event(added));
    EXPECT_EQ(event(added)->targetId, bar);
    EXPECT_TRUE(event(evening)->isExcluded(QDate(2026, 3, 10)));
    engine()->gui()->hide();
}

// What the wizard stores plays: the event added for Bar recalls it in the
// simulation at its time, and not before.
TEST_F(ScheduleWizard, TheAddedEventPlaysAtItsTime)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    ObjectId added = none;
    runWizard([&](ScheduleHelper *wizard) {
        added = addBarEvent(wizard, QDateTime(QDate(2026, 3, 4), QTime(9, 0)), 5400s);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    ASSERT_NE(added, none);
    // Ten minutes before the start. Nothing of the hall may play yet, which rules out an event
    // that plays as soon as it exists.
    setClock(QDate(2026, 3, 4), QTime(8, 50));
    play();
    ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
    expectPlaying(hallOnly(none, 0), "before the added event");
    // The simulation is stopped before the clock is set again, so the second run starts at 09:15,
    // inside the range from 09:00 to 10:30, and has to find the running event without having
    // passed its start.
    action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();
    setClock(QDate(2026, 3, 4), QTime(9, 15));
    play();
    // 50 is the level Bar was given when the project was built.
    expectPlaying(hallOnly(bar, 50), "inside the added event");
    engine()->gui()->hide();
}

// Cancel on the object or time page while adding takes the new event away;
// Cancel on the calendar asks only after a change.
TEST_F(ScheduleWizard, CancelWhileAddingTakesTheNewEventAway)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    const ShellTest::ProjectImage before = schedule52();
    runWizard([&](ScheduleHelper *wizard) {
        // Both passes cancel an addition in the same wizard, first on the object page and then on
        // the time page. The second also shows that the first left the wizard able to add again.
        for (bool onTimePage : {false, true}) {
            SCOPED_TRACE(onTimePage ? "time page" : "object page");
            emit wizard->calendarPage()->addNewEvent(QDateTime(QDate(2026, 3, 5), QTime(10, 0)), 0s);
            QCoreApplication::processEvents();
            ASSERT_EQ(wizard->currentPage(), wizard->objectPage());
            // Evening and the new event: it is stored as soon as it is drawn, before it has a
            // task, so cancelling has to remove it.
            EXPECT_EQ(eventIds().size(), 2u);
            // The id is kept now because it is needed after the cancel, to see that the event is
            // gone.
            const ObjectId drawn = wizard->eventId();
            EXPECT_EQ(event(drawn)->extent.duration, 3600) << "a drawn event of no length lasts an hour";
            EXPECT_EQ(value(wizard, 0), QString()) << "a new event activates nothing";
            if (onTimePage) {
                SelectEventObjectPage *page = wizard->objectPage();
                choose(page->kindView(), 1);
                choose(page->spaceView(), rowOf(page->spaceView(), 257, foyer));
                // The foyer holds its Off scene beside Door: nothing is chosen for the user.
                EXPECT_FALSE(page->isComplete());
                choose(page->sceneView(), rowOf(page->sceneView(), 257, door));
                EXPECT_EQ(page->chosenObject(), door);
                shoot(wizard, "schedule_object_page.png");
                EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "nextButton"));
                ASSERT_EQ(wizard->currentPage(), wizard->timePage());
            }
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
            EXPECT_EQ(wizard->currentPage(), wizard->calendarPage());
            EXPECT_EQ(wizard->mode(), ScheduleHelper::Browsing);
            EXPECT_FALSE(event(drawn));
        }
        // Compared while the wizard is still open: each cancel has already restored the schedule,
        // without waiting for the session to end.
        EXPECT_EQ(schedule52(), before);
        // A cancelled addition must not count as a change, or the close below would ask whether to
        // discard it.
        EXPECT_FALSE(wizard->undoManager()->hasUndoableChanges());
        // Nothing to lose: the wizard closes without a question.
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        EXPECT_FALSE(wizard->isVisible());
    });
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), 0);

    runWizard([&](ScheduleHelper *wizard) {
        // This addition is completed, so the wizard now holds a change and Cancel has to ask
        // first.
        addBarEvent(wizard, QDateTime(QDate(2026, 3, 6), QTime(11, 0)), 600s);
        ShellTest::OverlayAnswer discard;
        // The answer is prepared before the press, since the press is what brings up the question.
        discard.arm(wizard, QStringLiteral("Discard"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        // The question is answered through the event loop, so the test waits for it, for up to 30
        // seconds, before it reads the title.
        QTRY_VERIFY_WITH_TIMEOUT(discard.answered, 30000);
        EXPECT_EQ(discard.title, QStringLiteral("Discard all changes made?"));
    });
    EXPECT_EQ(schedule52(), before) << ShellTest::differences(before, schedule52());
    engine()->gui()->hide();
}

// Editing: a click on a summary row opens the page that edits it; Cancel on
// the time page returns to the summary with its changes undone and the
// summary's scope still open; an occurrence keeps its series' task and
// recurrence; a change made elsewhere refreshes the time page.
TEST_F(ScheduleWizard, EditingAWholeEventOrOneOccurrence)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    runWizard([&](ScheduleHelper *wizard) {
        // Editing a single property skips the summary and opens the page that holds it, but the
        // summary still lies beneath: Cancel and Commit return there and not to the calendar.
        emit wizard->calendarPage()->editEventProperty(evening, Scheduling::EventSummaryProperty::End);
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->timePage());
        {
            // The window's own focus widget is asked, which is known even when the window is not
            // the active one. The editor is made of several widgets, so the focus may also lie in
            // one of its children.
            QWidget *focused = wizard->timePage()->window()->focusWidget();
            QWidget *end = wizard->timePage()->endEditor();
            EXPECT_TRUE(focused && (focused == end || end->isAncestorOf(focused))) << "the end editor has the focus";
        }
        EXPECT_EQ(wizard->timePage()->buttonMask(), 12);
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Commit"));
        // While the time page is open its changes belong to its own scope, and the summary's scope
        // waits. It becomes active again when the time page is left.
        EXPECT_TRUE(wizard->summaryPage()->undoManager()->isPaused());

        QSignalSpy refreshed(wizard->timePage(), &HelperPage::validityChanged);
        Scheduling::Recurrence daily;
        daily.setDaily(1);
        // The command is pushed from outside the page. It must refresh what the page shows, and it
        // falls into the scope that is open, so the cancel below takes it back as well: weekly,
        // then daily, then weekly again.
        push(std::make_unique<SetEventRecurrenceCommand>(evening, daily));
        EXPECT_GT(refreshed.count(), 0) << "the event's change reached the time page";
        EXPECT_EQ(event(evening)->recurrence, daily);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->summaryPage());
        EXPECT_EQ(event(evening)->recurrence, weekly(0x1F)) << "the time page's change undone";
        EXPECT_TRUE(wizard->summaryPage()->undoManager()->isActive());

        // The task row: the object page, preset from the event.
        wizard->onSummaryPropertyActivated(QVariant::fromValue(Scheduling::EventSummaryProperty::Task));
        ASSERT_EQ(wizard->currentPage(), wizard->objectPage());
        EXPECT_EQ(wizard->objectPage()->chosenArray(), Lumek::SchedulingEvent::SCENE_ARRAY);
        EXPECT_EQ(wizard->objectPage()->chosenObject(), stage);
        EXPECT_EQ(wizard->objectPage()->chosenContainer(), hall);
        choose(wizard->objectPage()->sceneView(), rowOf(wizard->objectPage()->sceneView(), 257, bar));
        // Commits go up one level at a time: from the object page to the summary, from the summary
        // to the calendar, and from there to the project. The new target is kept at each level.
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->summaryPage());
        EXPECT_EQ(event(evening)->targetId, bar);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->calendarPage());

        // One occurrence: Task and Recurrence stay the series'.
        emit wizard->calendarPage()->editEventInstance(evening, QDate(2026, 3, 11));
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->summaryPage());
        shoot(wizard, "schedule_summary_occurrence.png");
        // Start and end can differ for one day, while the task and the recurrence belong to the
        // series as a whole.
        for (auto [property, editable] : {std::pair{Scheduling::EventSummaryProperty::Task, false},
                                          std::pair{Scheduling::EventSummaryProperty::Start, true},
                                          std::pair{Scheduling::EventSummaryProperty::End, true},
                                          std::pair{Scheduling::EventSummaryProperty::Recurrence, false}})
            EXPECT_EQ(wizard->summaryPage()->isPropertyEditable(property), editable) << int(property);
        // Activating a row that cannot be edited must leave the summary showing; the editable
        // Start row just after it does open its page.
        wizard->onSummaryPropertyActivated(QVariant::fromValue(Scheduling::EventSummaryProperty::Recurrence));
        EXPECT_EQ(wizard->currentPage(), wizard->summaryPage());
        wizard->onSummaryPropertyActivated(QVariant::fromValue(Scheduling::EventSummaryProperty::Start));
        EXPECT_EQ(wizard->currentPage(), wizard->timePage());
        EXPECT_EQ(wizard->timePage()->occurrenceDate(), QDate(2026, 3, 11));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->summaryPage());
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        EXPECT_EQ(wizard->currentPage(), wizard->calendarPage());
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    // The session edited, cancelled and committed on several pages, but reaches the project as one
    // entry, so a single undo brings back the scene Stage.
    ASSERT_EQ(engine()->undoManager()->projectStack()->count(), 1);
    EXPECT_EQ(event(evening)->targetId, bar);
    undo();
    EXPECT_EQ(event(evening)->targetId, stage);
    engine()->gui()->hide();
}

// Each delete option, and a value that is none of them.
TEST_F(ScheduleWizard, DeletingByEachOption)
{
    // Each row carries its own check, run after the option was chosen. For 12 March, "this"
    // excludes that date, while "this and later" ends the series on 11 March, the day before. The
    // last two values are not of the option type and must change nothing.
    const struct
    {
        const char *name;
        QVariant option;
        std::function<void()> expect;
    } rows[] = {
        {"all", QVariant::fromValue(DeleteRecurringEventPage::DeleteAll),
         [this] { EXPECT_FALSE(event(evening)); }},
        {"this", QVariant::fromValue(DeleteRecurringEventPage::DeleteThis),
         [this] { EXPECT_TRUE(event(evening)->isExcluded(QDate(2026, 3, 12))); }},
        {"this and later", QVariant::fromValue(DeleteRecurringEventPage::DeleteThisAndFuture),
         [this] { EXPECT_EQ(event(evening)->recurrenceEnd.getEndDate(), QDate(2026, 3, 11)); }},
        {"another value", QVariant(7), [] {}},
        {"not a number", QVariant(QStringLiteral("x")), [] {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ShellTest::ProjectImage before = schedule52();
        // A fresh wizard is built for each row and never shown; its slots are called directly, and
        // undo can take back a delete without a session having to be finished.
        ScheduleHelper wizard(engine());
        const int steps = engine()->undoManager()->projectStack()->count();
        wizard.onDeleteRecurringEvent(evening, QDate(2026, 3, 12));
        ASSERT_EQ(wizard.currentPage(), wizard.deletePage());
        EXPECT_EQ(wizard.deletePage()->buttonMask(), 8);
        // The slot is called instead of clicking a card, because the last two values have no card.
        wizard.onDeleteOptionChosen(row.option);
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard.currentPage(), wizard.calendarPage());
        EXPECT_EQ(wizard.deletePage()->eventId(), none) << "the page forgets the event";
        EXPECT_FALSE(wizard.deletePage()->occurrenceDate().isValid());
        row.expect();
        // The type of the value, not its number, tells a real option from the others: 7 is a plain
        // int and "x" a string, so both must leave the schedule and the number of steps alone.
        if (row.option.userType() != qMetaTypeId<DeleteRecurringEventPage::Option>()) {
            EXPECT_EQ(schedule52(), before);
            EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps);
        } else {
            // The undo checks the command and also brings Evening back for the next row; after
            // "all" there would otherwise be no event left to delete.
            undo();
            EXPECT_EQ(schedule52(), before) << ShellTest::differences(before, schedule52());
        }
    }
}

// The delete page: three entries of kind 2 in order; for an event its tag
// set's rules made, only "Delete this event only".
TEST_F(ScheduleWizard, TheDeletePageOffersOnlyTheOccurrenceForGeneratedEvents)
{
    ObjectId season = none;
    {
        Archive::EditTransaction edit(db);
        season = createTagSet(TagSet::Season, engine()->flavour());
        // Builds the events that follow from the rules of the set's tags, in the same transaction
        // that creates the set.
        ScheduleBuilder(db).rebuildTagSet(season);
        edit.commit();
    }
    QCoreApplication::processEvents();
    ObjectId generated = none;
    for (auto it = Archive::objects<Lumek::SchedulingEvent>(db); it.next();)
        if (it.current()->isGeneratedFromTagRules(db))
            generated = it.current()->objectId();
    ASSERT_NE(generated, none) << "the season set schedules its tags";

    ScheduleHelper wizard(engine());
    DeleteRecurringEventPage *page = wizard.deletePage();
    ASSERT_EQ(page->itemCount(), 3);
    const QStringList texts{QStringLiteral("Delete all events in this series"),
                            QStringLiteral("Delete this event only"),
                            QStringLiteral("Delete this and all future events")};
    for (int option = 0; option < 3; ++option) {
        // The cards are found by option value, and the expected texts stand in the order of these
        // values: 0 for the whole series, 1 for this event, 2 for this and later ones.
        CardButton *card = page->findItem(QVariant::fromValue(DeleteRecurringEventPage::Option(option)));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->text(), texts[option]);
    }
    // Both kinds of event go through the same page, the generated one first, so the cards it
    // disables must be enabled again for Evening.
    for (auto [id, wholeSeries] : {std::pair{generated, false}, std::pair{evening, true}}) {
        wizard.onDeleteRecurringEvent(id, QDate(2026, 6, 1));
        for (int option = 0; option < 3; ++option)
            EXPECT_EQ(page->findItem(QVariant::fromValue(DeleteRecurringEventPage::Option(option)))->isEnabled(),
                      option == 1 || wholeSeries)
                << id << " option " << option;
        wizard.returnToPage(ScheduleHelper::CalendarPageId);
    }

    // The summary of a season event shows its dates without the year.
    wizard.editEvent(generated);
    EXPECT_EQ(wizard.summaryPage()->model()->tagSetKind(), TagSet::Season);
    EXPECT_FALSE(wizard.summaryPage()->model()->dateFormat().contains(QLatin1Char('y')));
    EXPECT_FALSE(wizard.summaryPage()->isPropertyEditable(Scheduling::EventSummaryProperty::Task));
    EXPECT_TRUE(wizard.summaryPage()->isPropertyEditable(Scheduling::EventSummaryProperty::Recurrence));
}

// The short date patterns of five locales lose their year fields.
TEST(EventSummaryDates, SeasonDatesDropTheYearFromEveryShortFormat)
{
    const struct
    {
        const char *locale;
        const char *expected;
    } rows[] = {
        {"en_GB", "dd/MM"}, {"en_US", "M/d"}, {"de_DE", "dd.MM"}, {"hu_HU", " MM. dd."}, {"zh_CN", "M/d"},
    };
    // The year-first Hungarian pattern keeps the space after the year's dot:
    // the pattern removes one separator only.
    for (const auto &row : rows) {
        // A locale constructed by name uses Qt's own tables, not the settings of the machine. The
        // expected texts therefore follow Qt's patterns: "dd/MM/yyyy" for en_GB becomes "dd/MM".
        const QString pattern = QLocale(QLatin1String(row.locale)).dateFormat(QLocale::ShortFormat);
        const QString stripped = EventSummaryModel::withoutYear(pattern);
        SCOPED_TRACE(std::string(row.locale) + " " + pattern.toStdString() + " -> " + stripped.toStdString());
        EXPECT_FALSE(stripped.contains(QLatin1Char('y')));
        EXPECT_EQ(stripped, QLatin1String(row.expected));
    }
}

// Summary texts: the task of a scene event, no end, a missing scene, and an
// event deleted while shown.
TEST_F(ScheduleWizard, TheSummaryDescribesTheEvent)
{
    ScopedEnvironment lc{"LC_ALL", "C"};
    EventSummaryModel model;
    // The invalid date names no occurrence, so the model describes the event as a whole.
    model.setEvent(evening, QDate());
    EXPECT_TRUE(model.isValid());
    EXPECT_EQ(model.index(0).data(Scheduling::EventSummaryModel::ValueRole).toString(),
              Scheduling::EventSummaryModel::taskDescription(DisplayNames::sceneName(qint32(stage)),
                                                             DisplayNames::spaceName(qint32(hall))));
    EXPECT_EQ(model.index(0).data(Scheduling::EventSummaryModel::PropertyRole).value<Scheduling::EventSummaryProperty>(),
              Scheduling::EventSummaryProperty::Task);
    EXPECT_EQ(model.index(1).data(Scheduling::EventSummaryModel::LabelRole).toString(), QStringLiteral("Start"));

    {
        Archive::EditTransaction edit(db);
        // Without an end type the event has no time to show in the end row, so the row says in
        // words what ends it.
        Archive::editObject<Lumek::SchedulingEvent>(evening, db)->extent.endType = Scheduling::EventEndType::None;
        edit.commit();
    }
    model.reload();
    EXPECT_EQ(model.index(2).data(Scheduling::EventSummaryModel::ValueRole).toString(),
              QStringLiteral("When the active tag is next scheduled to change"));

    // A scene that is gone: the task says so, and the object page chooses
    // nothing and stays incomplete.
    const ObjectId orphan = schedule(door, QDate(2026, 3, 3), {QTime(8, 0), {}, 600, {}, {}});
    {
        Archive::EditTransaction edit(db);
        // The event is made with a real scene and then pointed at an id that has none, which
        // leaves the same state as a scene deleted later.
        Archive::editObject<Lumek::SchedulingEvent>(orphan, db)->targetId = 140;
        edit.commit();
    }
    model.setEvent(orphan, QDate());
    // Neither the scene nor its space can be named now, so the text expected is the description of
    // two empty names.
    EXPECT_EQ(model.index(0).data(Scheduling::EventSummaryModel::ValueRole).toString(),
              Scheduling::EventSummaryModel::taskDescription(QString(), QString()));
    ScheduleHelper wizard(engine());
    wizard.objectPage()->selectEventObject(orphan);
    // The kind of task is still known from the event's array; only the object is missing.
    EXPECT_EQ(wizard.objectPage()->chosenArray(), Lumek::SchedulingEvent::SCENE_ARRAY);
    EXPECT_EQ(wizard.objectPage()->chosenObject(), none);
    EXPECT_FALSE(wizard.objectPage()->isComplete());

    // Deleted while shown: the next reload shows nothing.
    ASSERT_TRUE(push(std::make_unique<RemoveScheduledEventCommand>(orphan)));
    model.reload();
    // The model forgets the id as well, and its rows give invalid values, not empty texts.
    EXPECT_FALSE(model.isValid());
    EXPECT_EQ(model.eventId(), none);
    EXPECT_FALSE(model.index(1).data(Scheduling::EventSummaryModel::ValueRole).isValid());
}

// The object page offers only schedulable sets, without their default tags,
// and a tag event presets its set and tag.
TEST_F(ScheduleWizard, TheObjectPageOffersSchedulableTagsOnly)
{
    {
        Archive::EditTransaction edit(db);
        // These sets are given the same flag as the opening set, so if they are missing from the
        // list it is because of their kind. Creating a set may yield none, and then there is
        // nothing to edit.
        for (quint8 kind : {TagSet::Season, TagSet::TwentyFourHourRhythm})
            if (const ObjectId set = createTagSet(kind, engine()->flavour()); set != none)
                Archive::editObject<TagSet>(set, db)->allowScheduleEdits = true;
        edit.commit();
    }
    QCoreApplication::processEvents();
    ScheduleHelper wizard(engine());
    SelectEventObjectPage *page = wizard.objectPage();
    SchedulableTagSetsFilterModel *sets = page->tagSetModel();
    ASSERT_EQ(sets->rowCount(), 1) << "Season and 24-hour sets are never offered";
    EXPECT_EQ(sets->index(0, 0).data(256).toUInt(), openingSet);
    const QModelIndex opening = sets->index(0, 0);
    ASSERT_EQ(sets->rowCount(opening), 1) << "the default tag is not listed";
    EXPECT_EQ(sets->index(0, 0, opening).data(256).toUInt(), open);

    const ObjectId tagEvent =
        schedule(open, QDate(2026, 3, 3), {QTime(8, 0), {}, 600, {}, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    // From the tag alone the page has to find the set that holds it, choose both, and bring the
    // tag list to the front of the right column.
    page->selectEventObject(tagEvent);
    EXPECT_EQ(page->chosenArray(), Lumek::SchedulingEvent::TAG_ARRAY);
    EXPECT_EQ(page->chosenContainer(), openingSet);
    EXPECT_EQ(page->chosenObject(), open);
    EXPECT_TRUE(page->isComplete());
    EXPECT_EQ(page->rightStack()->currentWidget(), page->tagView());

    // An event that activates nothing leaves every column without a choice.
    const ObjectId blank = wizard.createEvent(QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 0s);
    page->selectEventObject(blank);
    EXPECT_EQ(page->chosenArray(), none);
    EXPECT_EQ(page->chosenObject(), none);
    EXPECT_EQ(page->middleStack()->currentIndex(), 0);
}

// Without a schedulable tag set "Tag" is disabled and "Scene" is chosen as
// the page is entered.
TEST_F(ScheduleWizard, WithoutSchedulableTagsThePageStartsOnScenes)
{
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(openingSet, db)->allowScheduleEdits = false;
        edit.commit();
    }
    QCoreApplication::processEvents();
    ScheduleHelper wizard(engine());
    // The project has no schedulable set now, so the page makes the first choice itself on entry
    // and asks for a space next.
    emit wizard.calendarPage()->addNewEvent(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), 0s);
    QCoreApplication::processEvents();
    SelectEventObjectPage *page = wizard.objectPage();
    ASSERT_EQ(wizard.currentPage(), page);
    EXPECT_FALSE(page->tagItem()->isEnabled());
    EXPECT_EQ(page->tagItem()->data(258).toString(), QStringLiteral("No schedulable tags"));
    EXPECT_EQ(page->chosenArray(), Lumek::SchedulingEvent::SCENE_ARRAY);
    EXPECT_EQ(page->containerPrompt()->text(), QStringLiteral("Select a space"));
}

// Without a start the event begins at noon of the user's own day, on either
// side of UTC; a full schedule takes no new events or occurrence edits; a
// failed creation reports "Create new schedule event" and adds nothing.
TEST_F(ScheduleWizard, NewEventsStartTodayLocallyAndAFullScheduleRefuses)
{
    const struct
    {
        const char *zone;
        QDateTime utc;
        QDate localDate;
    } rows[] = {
        // 11:30 UTC on 31 March is already 1 April in Auckland.
        {"Pacific/Auckland", QDateTime(QDate(2026, 3, 31), QTime(11, 30), Qt::UTC), QDate(2026, 4, 1)},
        // 02:30 UTC on 1 April is still 31 March in Los Angeles.
        {"America/Los_Angeles", QDateTime(QDate(2026, 4, 1), QTime(2, 30), Qt::UTC), QDate(2026, 3, 31)},
    };
    // Auckland is 13 hours ahead of UTC on that date, so 11:30 becomes 00:30 the next day; Los
    // Angeles is 7 hours behind, so 02:30 becomes 19:30 the day before. A start taken from the UTC
    // date would fail in both rows.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.zone);
        ScopedEnvironment tz{"TZ", row.zone};
        // The C library keeps the zone it has read, so it must be told to read the changed
        // variable.
        tzset();
        ScheduleHelper::setClock([&] { return row.utc; });
        ScheduleHelper wizard(engine());
        const ObjectId id = wizard.createEvent(QDateTime(), 0s);
        // The clock refers to the row of this pass, so it is removed before the checks; a failing
        // ASSERT would otherwise leave it behind for later tests.
        ScheduleHelper::setClock(nullptr);
        ASSERT_TRUE(event(id));
        EXPECT_EQ(event(id)->extent.startDate, row.localDate);
        EXPECT_EQ(event(id)->extent.startTime, QTime(12, 0));
        EXPECT_EQ(event(id)->extent.duration, 3600);
    }
    // Reads the zone once more now that the loop's last setting has gone out of scope, so later
    // code does not keep Los Angeles.
    tzset();

    {
        Archive::EditTransaction edit(db);
        // The events from the loop above count too, so the number to add is worked out from what
        // is stored now.
        const uint32_t held = Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db);
        for (uint32_t i = held; i < ScheduleHelper::EventCapacity; ++i)
            LumekOperations::createSchedulingEvent(db);
        edit.commit();
    }
    QCoreApplication::processEvents();
    const ShellTest::ProjectImage full = schedule52();
    ScheduleHelper wizard(engine());
    emit wizard.calendarPage()->addNewEvent(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), 0s);
    EXPECT_EQ(wizard.currentPage(), wizard.calendarPage());
    // Editing one occurrence is refused as well when the schedule is full, while editing a whole
    // event needs no room for another.
    emit wizard.calendarPage()->editEventInstance(evening, QDate(2026, 3, 4));
    EXPECT_EQ(wizard.currentPage(), wizard.calendarPage());
    emit wizard.calendarPage()->editEvent(evening);
    EXPECT_EQ(wizard.currentPage(), wizard.summaryPage()) << "a whole event can still be edited";
    wizard.returnToPage(ScheduleHelper::CalendarPageId);

    std::vector<QString> reported;
    // A copy of the hook is kept, because the replacement writes into a local vector and must not
    // outlive this test.
    auto previous = EditHooks::archiveError();
    EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &) { reported.push_back(text); };
    // Called directly, this skips the refusal on the calendar's path and reaches the creation
    // itself, which fails on the full array. The error goes to the hook and the caller receives
    // none.
    EXPECT_EQ(wizard.createEvent(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), 0s), none);
    EditHooks::archiveError() = previous;
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Create new schedule event")});
    // The failed attempt must leave no half-made event behind, so the stored bytes are compared
    // and not just the number of events.
    EXPECT_EQ(schedule52(), full);
}

} // namespace scheduled_days
