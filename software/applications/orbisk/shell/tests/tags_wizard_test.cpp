// The tags wizard over a real project, driven page by page in its own modal
// loop as the program opens it: tag sets added by behaviour and committed,
// one project step at Finish, the nested Cancel rules, the per-kind and
// total limits, deletion with its question, help, and the Control tab's
// button that opens it.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"
#include "wizard_run.h"

#include "orbisk/appengine/help_center.h"
#include "orbisk/helpers/configure_tags/configure_tag_page.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/configure_tags/configure_tags_helper.h"
#include "orbisk/helpers/configure_tags/opening_times/configure_open_period_page.h"
#include "orbisk/helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"
#include "orbisk/helpers/configure_tags/tag_list_widget.h"
#include "orbisk/helpers/configure_tags/tag_list_widgets.h"
#include "orbisk/helpers/configure_tags/tag_sets_page.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <deque>

namespace {

using ShellTest::OverlayAnswer;
using ShellTest::pressFrameButton;

// Opens the tags wizard over a fresh project and works it from inside its modal loop, checking the
// page in front, the number of stored objects and the undo stacks. Sets needed beforehand are made
// with makeSet; run() then opens the wizard and hands it to a lambda with the steps. Changes show
// in the stored objects while the wizard is still open, but they reach the project's undo stack as
// one step at Finish, and Cancel takes them back level by level. Answers to questions are armed
// before the action that raises them, and their texts are checked after the wizard has closed.
class TagsWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    // A failed ASSERT here keeps the test body from running without a project. The window is shown
    // and its events handled first, because the tests click widgets in it and take pictures of it.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The help test installs a runner that refers to a local vector. That vector is gone by
        // now, so the runner is removed before anything else happens.
        HelpCenter::setWindowRunner(nullptr);
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
    QUndoStack *projectStack() const { return engine()->undoManager()->projectStack(); }
    // Also counts a set that the wizard has created but not yet committed, which lets the tests
    // see creation and rollback while the wizard is open.
    static quint32 tagSetCount() { return Archive::arrayObjectCount(TagSet::ARRAY_ID, 0); }
    // Puts a set into the project before the wizard opens, so the wizard finds it as existing and
    // not as its own change.
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, engine()->flavour()); }
    // Runs the wizard as the launcher does and hands it to the steps.
    bool run(const std::function<void(ConfigureTagsHelper *)> &steps)
    {
        // The launcher's exec blocks while the wizard is open, so the steps are passed along to
        // run inside that time. An ASSERT failing in the steps leaves just the lambda, and the
        // test goes on after run().
        return ShellTest::runWizardWhenShown<ConfigureTagsHelper>(
            engine()->gui(),
            [this] { WizardLauncher::exec(engine(), QStringLiteral("ConfigureTagsHelper")); }, steps);
    }
    // A disabled card would ignore the click, so that is ruled out first and the failure shows
    // here and not as a wrong page later. A failed ASSERT leaves this helper, not the calling
    // test.
    static void chooseBehaviour(ConfigureTagsHelper *wizard, TagSet::Type kind)
    {
        CardButton *card = wizard->behaviourPage()->findItem(QVariant::fromValue(kind));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isEnabled());
        QTest::mouseClick(card, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Leads to the behaviour page while there is room for another set; in a full project the list
    // stays in front.
    static void add(ConfigureTagsHelper *wizard)
    {
        wizard->tagSetList()->action(ObjectViewWidget::AddAction)->trigger();
        QCoreApplication::processEvents();
    }
};

// A new user's road: the empty list, Add, a behaviour, Commit, the list
// with the new set, Finish as exactly one project step that undo and redo
// take back and bring again.
TEST_F(TagsWizard, AddedTagSetsBecomeOneProjectStep)
{
    // Stack counts are compared with this start value, so steps already there from setting up the
    // project don't matter.
    const int before = projectStack()->count();
    // Set by the last step, so a lambda left early by a failed ASSERT is noticed outside it.
    bool finished = false;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        EXPECT_EQ(wizard->tagSetsPage()->title()->text(), "There are no tag sets.");
        EXPECT_FALSE(wizard->tagSetList()->action(ObjectViewWidget::EditAction)->isVisible());
        EXPECT_EQ(wizard->findChild<LumekHeaderLabel *>() != nullptr, true);
        add(wizard);
        ASSERT_EQ(wizard->currentPage(), wizard->behaviourPage());
        EXPECT_EQ(wizard->behaviourPage()->header()->title(), "Select a behaviour for the tags");
        chooseBehaviour(wizard, TagSet::Season);
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        // The set exists as soon as its page opens, before Commit, and can be read under this id.
        const Archive::ObjectId season = wizard->tagSetPage()->tagSetId();
        EXPECT_EQ(int(Archive::getLatestObject<TagSet>(season, 0)->getType()), int(TagSet::Season));
        EXPECT_NE(qobject_cast<SeasonTagsWidget *>(wizard->tagSetPage()->currentTagsEditor()), nullptr);
        // One frame button serves every level under the same object name: here it commits the set,
        // on the list it finishes the wizard. What a press does depends on the page in front.
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), "Commit");
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
        EXPECT_EQ(wizard->tagSetsPage()->title()->text(), "Tag sets");
        EXPECT_TRUE(wizard->tagSetList()->action(ObjectViewWidget::EditAction)->isVisible());

        // The kind is offered once: the second visit shows it disabled.
        add(wizard);
        CardButton *card = wizard->behaviourPage()->findItem(QVariant::fromValue(TagSet::Season));
        EXPECT_FALSE(card->isEnabled());
        EXPECT_EQ(card->cardStyle.subtitle, "Already added to the project");
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("tags_wizard_behaviour_page") +
                                                 QStringLiteral(".png")));
        // A second set of another kind, so the single project step checked below has to cover two
        // additions.
        chooseBehaviour(wizard, TagSet::Custom);
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
        EXPECT_EQ(wizard->tagSetList()->view()->model()->rowCount(), 2);
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("tags_wizard_tag_sets") +
                                                 QStringLiteral(".png")));
        finished = pressFrameButton(wizard, "finishButton");
    }));
    EXPECT_TRUE(finished);
    // Two sets were committed on their pages, yet the project's stack grows by one.
    EXPECT_EQ(projectStack()->count(), before + 1);
    EXPECT_EQ(projectStack()->undoText(), "Configure tag sets");
    EXPECT_EQ(tagSetCount(), 2u);
    // One undo has to take both sets away, from 2 to 0, and one redo has to bring both back.
    undo();
    EXPECT_EQ(tagSetCount(), 0u);
    redo();
    EXPECT_EQ(tagSetCount(), 2u);
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(TagSet::Season, 0), 1u);
}

// Cancel on the tag-set page drops the set it created without asking;
// Cancel on the list asks only once something was kept.
TEST_F(TagsWizard, CancelRollsBackEachLevel)
{
    const int before = projectStack()->count();
    // Declared outside the lambda, because its title and its answered flag are read after the
    // wizard has closed.
    OverlayAnswer discard;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        add(wizard);
        chooseBehaviour(wizard, TagSet::DayNight);
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        // The uncommitted set already counts, so the 0 after Cancel shows a real rollback and not
        // a set that was never made.
        EXPECT_EQ(tagSetCount(), 1u);
        ASSERT_TRUE(pressFrameButton(wizard, "cancelButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
        EXPECT_EQ(tagSetCount(), 0u) << "rolled back without a question";
        EXPECT_EQ(ShellTest::shownOverlay(wizard), nullptr);

        add(wizard);
        chooseBehaviour(wizard, TagSet::DayNight);
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        ASSERT_EQ(tagSetCount(), 1u);
        // The answer must be waiting before the press that brings up the question. This time the
        // set was committed to the list, so there is something to lose.
        discard.arm(wizard, QStringLiteral("Discard"));
        pressFrameButton(wizard, "cancelButton");
    }));
    EXPECT_TRUE(discard.answered);
    EXPECT_EQ(discard.title, "Discard all changes made?");
    EXPECT_EQ(tagSetCount(), 0u);
    // Discarding leaves no trace on the project's stack, not even an empty step.
    EXPECT_EQ(projectStack()->count(), before);

    // Nothing kept: Cancel closes at once.
    bool closed = false;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        pressFrameButton(wizard, "cancelButton");
        // Read straight after the press and inside the lambda, while the wizard can still be
        // asked.
        closed = !wizard->isVisible();
    }));
    EXPECT_TRUE(closed);
}

// Twenty tag sets fill the project: Add shows the overlay and stays on the
// list; twenty custom sets disable Custom while 19 do not.
TEST_F(TagsWizard, TheLimitsOfTagSets)
{
    for (int i = 0; i < 19; ++i)
        makeSet(TagSet::Custom);
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        add(wizard);
        ASSERT_EQ(wizard->currentPage(), wizard->behaviourPage());
        const QVariant custom = QVariant::fromValue(TagSet::Custom);
        EXPECT_TRUE(wizard->behaviourPage()->findItem(custom)->isEnabled()) << "19 custom sets";
        // No set of this kind exists yet, so its card stays enabled beside the 19 custom ones.
        EXPECT_TRUE(wizard->behaviourPage()->findItem(QVariant::fromValue(TagSet::DayNight))->isEnabled());
        // Back leaves the behaviour page without creating a set, so the count is still 19 when the
        // next one is made.
        ASSERT_TRUE(pressFrameButton(wizard, "backButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
    }));
    makeSet(TagSet::Custom);
    // The rest of the test needs the project exactly full: 19 sets from the loop and this one.
    ASSERT_EQ(tagSetCount(), 20u);
    OverlayAnswer full;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        full.arm(wizard, QStringLiteral("Ok"));
        add(wizard);
        // The list must still be in front after the overlay is answered, so no behaviour could be
        // chosen.
        EXPECT_EQ(wizard->currentPage(), wizard->tagSetsPage());
        // Twenty custom sets: the kind is no longer offered.
        wizard->behaviourPage()->entered();
        // Add no longer leads to this page, so entered() is called directly to bring its cards up
        // to date.
        EXPECT_FALSE(wizard->behaviourPage()->findItem(QVariant::fromValue(TagSet::Custom))->isEnabled());
        // The disabled Custom card is still among the seven: a kind that can't be added is greyed,
        // not removed.
        EXPECT_EQ(wizard->behaviourPage()->itemCount(), 7);
    }));
    EXPECT_TRUE(full.answered);
    EXPECT_EQ(full.title, "The tags couldn't be created.");
    EXPECT_TRUE(full.text.contains("20")) << full.text.toStdString();
}

// The scheduled-events array holds 1000 events: with one place left a new
// open period opens its page and takes it; with none the wizard says so and
// stays on the tag-set page, adding nothing.
TEST_F(TagsWizard, OpenPeriodsStopAtTheLimitOfScheduledEvents)
{
    const Archive::ObjectId opening = makeSet(TagSet::OpeningTimes);
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    // The filler events need a tag to point at. They use one from the custom set, which leaves the
    // opening-times set under test alone.
    const std::vector<quint32> tags = Archive::getLatestObject<TagSet>(custom, 0)->tagIds;
    ASSERT_FALSE(tags.empty());
    // The fill levels 999 and 1000 below mean one place left and none left at this capacity.
    ASSERT_EQ(Archive::arrayCapacity(ScheduleBuilder::EVENT_ARRAY, 0), 1000u);
    const auto eventCount = [] { return Archive::arrayObjectCount(ScheduleBuilder::EVENT_ARRAY, 0); };
    // Fills up to a total, not by an amount: from 999, fillTo(1000) adds one event, and a total
    // already reached adds none.
    const auto fillTo = [&](quint32 count) {
        // The count moves at the commit, not with each add.
        Archive::EditTransaction edit(0);
        // The count is read once at the start and n then runs by itself, since eventCount() would
        // stand still until the commit.
        for (quint32 n = eventCount(); n < count; ++n) {
            auto *event = new Lumek::SchedulingEvent;
            event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
            event->targetId = tags.front();
            event->extent.startDate = QDate(2026, 3, 2);
            // The remainder keeps the hour valid however large n grows: 998 gives 14:00 and 999
            // gives 15:00. Events sharing a date and hour do no harm here, as the test is about
            // their number.
            event->extent.startTime = QTime(int(n % 24), 0);
            Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(ScheduleBuilder::EVENT_ARRAY, id, handle, 0);
        }
        edit.commit();
        QCoreApplication::processEvents();
    };
    // Reads the latest state at each call, so it also sees a period that the open wizard has not
    // committed.
    const auto periodCount = [opening] {
        return Archive::getLatestObject<OpeningTimesTagSet>(opening, 0)->openPeriods.size();
    };
    // A new opening-times set may bring periods of its own, so later counts are compared with this
    // one.
    const size_t preset = periodCount();
    const auto openTheSet = [&](ConfigureTagsHelper *wizard) {
        QAbstractItemView *view = wizard->tagSetList()->view();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            // 256 is Qt::UserRole, under which the list's model keeps the object id. The row is
            // found by id, so the sort order of the list doesn't matter.
            if (index.data(256).toUInt() == opening)
                emit view->doubleClicked(index);
        }
        QCoreApplication::processEvents();
        // Also catches the case where no row carried the id and nothing was opened.
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
    };
    const auto askForAPeriod = [](ConfigureTagsHelper *wizard) {
        // The cast yields null if the page shows the editor of another kind, so a wrong page ends
        // the helper before the action is used.
        auto *week = qobject_cast<OpeningTimesTagsWidget *>(wizard->tagSetPage()->currentTagsEditor());
        ASSERT_NE(week, nullptr);
        week->action(0)->trigger();
        QCoreApplication::processEvents();
    };

    // Cancel through every level, discarding wherever a level asks.
    std::deque<OverlayAnswer> discards;
    // The answers live in a deque outside this lambda: adding to its end doesn't move the earlier
    // ones, so an answer that is still armed keeps its address.
    const auto cancelAll = [&](ConfigureTagsHelper *wizard) {
        // Becomes null when the wizard is deleted, so the loop stops instead of touching a dead
        // object. The limit of five ends it as well if a level refuses to close.
        const QPointer<ConfigureTagsHelper> open(wizard);
        for (int level = 0; level < 5 && open && open->isVisible(); ++level) {
            // A fresh answer is armed at each level, whether or not that level asks; one that
            // isn't needed stays unanswered.
            discards.emplace_back().arm(wizard, QStringLiteral("Discard"));
            pressFrameButton(wizard, "cancelButton");
            QCoreApplication::processEvents();
        }
    };

    fillTo(999);
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        openTheSet(wizard);
        askForAPeriod(wizard);
        EXPECT_EQ(wizard->currentPage(), wizard->openPeriodPage()) << "one place left";
        // A new period takes a scheduled event at once, before it is confirmed: 999 becomes 1000
        // and the set has one period more.
        EXPECT_EQ(eventCount(), 1000u);
        EXPECT_EQ(periodCount(), preset + 1);
        cancelAll(wizard);
    }));
    // The event and the period must both go, or a cancelled period would use up the last place for
    // good.
    EXPECT_EQ(eventCount(), 999u) << "Cancel gave the place back";
    EXPECT_EQ(periodCount(), preset);

    fillTo(1000);
    // Taken after the filling, so any step from that is left out of the comparison at the end.
    const int steps = projectStack()->count();
    OverlayAnswer full;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        openTheSet(wizard);
        full.arm(wizard, QStringLiteral("Ok"));
        askForAPeriod(wizard);
        // Keeps the event loop running for up to ten seconds until the overlay is answered, so the
        // checks below see the state after it.
        QTRY_VERIFY_WITH_TIMEOUT(full.answered, 10000);
        EXPECT_EQ(wizard->currentPage(), wizard->tagSetPage());
        EXPECT_EQ(eventCount(), 1000u);
        EXPECT_EQ(periodCount(), preset);
        cancelAll(wizard);
    }));
    EXPECT_EQ(full.title, "Not enough capcity to add new open period");
    EXPECT_TRUE(full.text.startsWith("The maximum number of 1000 scheduled event"))
        << full.text.toStdString();
    EXPECT_EQ(eventCount(), 1000u);
    EXPECT_EQ(periodCount(), preset);
    // The refused period and the cancelled wizard must leave no project step behind.
    EXPECT_EQ(projectStack()->count(), steps) << "nothing else happened";
}

// The list's question names one set or speaks of several; Cancel deletes
// nothing, Delete is one command on the wizard's stack; a double click opens.
TEST_F(TagsWizard, DeletingAndOpeningFromTheList)
{
    const Archive::ObjectId season = makeSet(TagSet::Season);
    // Looked up now, because the set is deleted before the question's text is compared with it.
    const QString seasonName = DisplayNames::tagSetName(qint32(season));
    makeSet(TagSet::Custom);
    OverlayAnswer keep, remove;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        ObjectViewWidget *list = wizard->tagSetList();
        QAbstractItemView *view = list->view();
        view->selectAll();
        EXPECT_TRUE(list->action(ObjectViewWidget::DeleteAction)->isEnabled());
        // With two rows selected Delete is offered but Edit is not, as the tag-set page shows one
        // set at a time.
        EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isEnabled());
        keep.arm(wizard, QStringLiteral("Cancel"));
        list->action(ObjectViewWidget::DeleteAction)->trigger();
        EXPECT_EQ(tagSetCount(), 2u);
        // The wizard has an undo stack of its own, apart from the project's. It is still empty, so
        // the cancelled question recorded nothing.
        EXPECT_EQ(wizard->undoManager()->stack()->count(), 0);

        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            // ClearAndSelect drops the earlier selection of both rows, so the next Delete concerns
            // the season set alone and its question can name it.
            if (index.data(256).toUInt() == season)
                view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        }
        remove.arm(wizard, QStringLiteral("Delete"));
        list->action(ObjectViewWidget::DeleteAction)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(tagSetCount(), 1u);
        // The deletion is recorded on the wizard's stack first and reaches the project's with
        // Finish.
        EXPECT_EQ(wizard->undoManager()->stack()->count(), 1);

        // Opening the remaining set by double click.
        emit view->doubleClicked(view->model()->index(0, 0));
        // One set is left after the deletion, so row 0 can only be the custom set.
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard->currentPage(), wizard->tagSetPage());
        // Cancels the opened set without a change to it. The earlier deletion belongs to the
        // list's level and stays.
        pressFrameButton(wizard, "cancelButton");
        EXPECT_EQ(wizard->currentPage(), wizard->tagSetsPage());
        pressFrameButton(wizard, "finishButton");
    }));
    EXPECT_EQ(keep.text, "Do you want to delete these tag sets?");
    EXPECT_EQ(keep.title, "Delete tag set");
    EXPECT_EQ(remove.text, QStringLiteral("Do you want to delete %1?").arg(seasonName));
    EXPECT_EQ(tagSetCount(), 1u);
    // One project undo brings the season set back, from 1 to 2, although it was deleted inside the
    // wizard.
    undo();
    EXPECT_EQ(tagSetCount(), 2u);
}

// A new tag asked for on the tag-set page is made on the tag page and
// committed back into the set; requests while the page is not in front are
// ignored; F1 opens the wizard's topic.
TEST_F(TagsWizard, TagsAreMadeOnTheTagPageAndHelpOpensTheTopic)
{
    std::vector<QUrl> shown;
    // Takes the place of the help window and notes the address instead. An empty page is noted as
    // the home page, so each call leaves one entry.
    HelpCenter::setWindowRunner(
        [&](const QUrl &page, const QUrl &home) { shown.push_back(page.isEmpty() ? home : page); });
    const Archive::ObjectId custom = makeSet(TagSet::Custom);
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        // Searched for below the page, because the tag-set page is not in front yet and its editor
        // is needed before any set is opened.
        auto *tags = qobject_cast<CustomTagsWidget *>(wizard->tagSetPage()->findChild<CustomTagsWidget *>());
        ASSERT_NE(tags, nullptr);
        emit tags->createNewTag();
        EXPECT_EQ(wizard->currentPage(), wizard->tagSetsPage()) << "ignored while the list is in front";
        // The tag page was not given a set either, so the request was dropped and not merely
        // hidden.
        EXPECT_EQ(wizard->tagPage()->parentTagSetId(), Archive::INVALID_OBJECT);

        // Sends the list page's own signal, which opens the set by id without looking for its row.
        emit wizard->tagSetsPage()->editTagSet(custom);
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        tags->tagList()->action(ObjectViewWidget::AddAction)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->tagPage());
        // The new tag joins the set when its page opens: two tags become three before anything is
        // confirmed, and the commit below keeps it at three.
        EXPECT_EQ(Archive::getLatestObject<TagSet>(custom, 0)->tagIds.size(), 3u);
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        EXPECT_EQ(Archive::getLatestObject<TagSet>(custom, 0)->tagIds.size(), 3u);

        // A second new tag, cancelled on the tag page: it goes again.
        tags->tagList()->action(ObjectViewWidget::AddAction)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->tagPage());
        // Four while the second tag is being made and three after Cancel. The tag committed before
        // it has to survive that rollback.
        EXPECT_EQ(Archive::getLatestObject<TagSet>(custom, 0)->tagIds.size(), 4u);
        ASSERT_TRUE(pressFrameButton(wizard, "cancelButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        EXPECT_EQ(Archive::getLatestObject<TagSet>(custom, 0)->tagIds.size(), 3u);
        // Commits the set and returns to the list, so F1 is pressed there and the last press
        // finishes the wizard.
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));

        QTest::keyClick(wizard, Qt::Key_F1);
        pressFrameButton(wizard, "finishButton");
    }));
    // Read again after Finish: the two tags from the start and the one that was kept.
    EXPECT_EQ(Archive::getObject<TagSet>(custom, 0)->tagIds.size(), 3u);
    EXPECT_EQ(projectStack()->undoText(), "Configure tag sets");
    // One press of F1 must open the help once, and front() below needs an entry.
    ASSERT_EQ(shown.size(), 1u);
    // No page is installed for the topic, so the help opens on its home page.
    EXPECT_EQ(shown.front(), HelpCenter::topicUrl(QStringLiteral("configure_tags")).isEmpty()
                                 ? HelpCenter::defaultPageUrl()
                                 : HelpCenter::topicUrl(QStringLiteral("configure_tags")));
}

// Open periods are created and edited on their page: same-day mode moves
// the whole period, an overnight one changes only its start; Finish folds
// into the tag set, Cancel after a change asks.
TEST_F(TagsWizard, OpenPeriodsOnTheirPage)
{
    // Filled inside the wizard and checked after it has closed, when the steps' own lambdas are
    // gone.
    std::vector<OpenPeriod> stored;
    OverlayAnswer discard;
    EXPECT_TRUE(run([&](ConfigureTagsHelper *wizard) {
        add(wizard);
        chooseBehaviour(wizard, TagSet::OpeningTimes);
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        auto *week = qobject_cast<OpeningTimesTagsWidget *>(wizard->tagSetPage()->currentTagsEditor());
        ASSERT_NE(week, nullptr);
        const Archive::ObjectId set = wizard->tagSetPage()->tagSetId();
        // Returns a fresh copy at each call, so the checks follow every edit without holding on to
        // an older version of the set.
        const auto periods = [set] {
            return Archive::getLatestObject<OpeningTimesTagSet>(set, 0)->openPeriods;
        };
        const size_t preset = periods().size();

        week->action(0)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->openPeriodPage());
        ConfigureOpenPeriodWidget *editor = wizard->openPeriodPage()->widget();
        // On this page the same frame button reads Create, because the period is new.
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), "Create");
        EXPECT_EQ(wizard->openPeriodPage()->title()->text(), "Create open period");
        EXPECT_TRUE(editor->isSameDayMode());
        EXPECT_TRUE(editor->sameDayCheck->isChecked());
        // Rows and day numbers differ: the first row holds day 1 and the seventh day 0. A day is
        // therefore chosen by its number with selectDay and not by its row.
        EXPECT_EQ(editor->openingDay->itemData(0).toInt(), 1);
        EXPECT_EQ(editor->openingDay->itemData(6).toInt(), 0);
        // The period is already in the set while its page is open, so each edit below can be read
        // from the set at once.
        EXPECT_EQ(periods().size(), preset + 1);
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("tags_wizard_open_period_same_day") +
                                                 QStringLiteral(".png")));
        editor->openingDay->selectDay(3);
        QCoreApplication::processEvents();
        EXPECT_EQ(periods().back().openDay, 3);
        EXPECT_EQ(periods().back().closeDay, 3) << "the whole period moved";
        // The move changes the day and leaves the closing time at 17:00.
        EXPECT_EQ(periods().back().closeTime, QTime(17, 0));
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        EXPECT_EQ(periods().size(), preset + 1);
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("tags_wizard_opening_times_week") +
                                                 QStringLiteral(".png")));

        // An overnight period edited: Cancel after a change asks, Discard rolls it back.
        const OpenPeriod overnight = [] {
            // Opens on day 5 at 22:00 and closes on day 6 at 2:00. The two days differ, which is
            // what turns same-day mode off on the page.
            OpenPeriod p;
            p.openDay = 5;
            p.openTime = QTime(22, 0);
            p.closeDay = 6;
            p.closeTime = QTime(2, 0);
            return p;
        }();
        // Sent as the week editor's own signal, so the page starts from these given values and not
        // from its usual ones.
        emit week->addPeriod(overnight);
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->openPeriodPage());
        EXPECT_FALSE(editor->isSameDayMode());
        EXPECT_EQ(editor->closingDay->day(), 6);
        editor->openingDay->selectDay(4);
        QCoreApplication::processEvents();
        EXPECT_EQ(periods().back().openDay, 4);
        // Opening now falls on day 4 at 22:00 while closing stays on day 6 at 2:00, so the period
        // grows from 4 to 28 hours. In same-day mode the closing day would have moved too.
        EXPECT_EQ(periods().back().closeDay, 6) << "only the start changed";
        discard.arm(wizard, QStringLiteral("Discard"));
        ASSERT_TRUE(pressFrameButton(wizard, "cancelButton"));
        ASSERT_EQ(wizard->currentPage(), wizard->tagSetPage());
        // The overnight period is gone, and the one created before it remains beside those the set
        // came with.
        EXPECT_EQ(periods().size(), preset + 1);
        ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
        // Copied after the set is committed but before the last press, which closes the wizard.
        stored = periods();
        pressFrameButton(wizard, "finishButton");
    }));
    EXPECT_TRUE(discard.answered);
    ASSERT_FALSE(stored.empty());
    // The last period is the one moved to day 3; a 4 or 5 here would mean the discarded one had
    // stayed.
    EXPECT_EQ(stored.back().openDay, 3);
    EXPECT_EQ(projectStack()->undoText(), "Configure tag sets");
}

// "Configure Tags..." on the Control tab opens the wizard in the window.
TEST_F(TagsWizard, TheControlTabButtonOpensIt)
{
    auto *tabs = engine()->gui()->findChild<LumekTabWidget *>(QStringLiteral("selectionContextTabWidget"));
    ASSERT_NE(tabs, nullptr);
    // The button sits on this tab, and the tab has to be in front for the button to be visible and
    // take a click.
    tabs->setCurrentWidget(engine()->gui()->findChild<QWidget *>(QStringLiteral("controlContextWidget")));
    QCoreApplication::processEvents();
    auto *button = engine()->gui()->findChild<QAbstractButton *>(QStringLiteral("configureTagsButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const int before = projectStack()->count();
    // Uses the helper directly and not run(), since here the click on the button must open the
    // wizard and not the launcher call.
    EXPECT_TRUE(ShellTest::runWizardWhenShown<ConfigureTagsHelper>(
        engine()->gui(), [&] { QTest::mouseClick(button, Qt::LeftButton); },
        [&](ConfigureTagsHelper *wizard) {
            // Finds the list by its object name, a sign that the wizard opened from the button has
            // its contents in place.
            EXPECT_NE(wizard->findChild<ObjectViewWidget *>(QStringLiteral("tagSetList")), nullptr);
            add(wizard);
            chooseBehaviour(wizard, TagSet::TwentyFourHourRhythm);
            ASSERT_TRUE(pressFrameButton(wizard, "finishButton"));
            pressFrameButton(wizard, "finishButton");
        }));
    // Opened this way, the wizard also leaves one project step, with one set of the chosen kind.
    EXPECT_EQ(projectStack()->count(), before + 1);
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(TagSet::TwentyFourHourRhythm, 0), 1u);
}

} // namespace
