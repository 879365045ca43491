// The eight walkthroughs over a real project: what makes them available,
// what each step says and where it points, how the steps move on as the user
// acts, and what the suggestions count.

#include "editing_while_simulated_fixture.h"
#include "plan_in_the_window_steps.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/guidance/suggestions.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/configure_tags/configure_tags_helper.h"
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/helpers/schedule/schedule_helper.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"

#include "lx_engine/programming/patch_cache.h"

#include "tarnix_widgets/popover_widget.h"
#include "orbisk/widgets/walkthroughs/canvas_steps.h"
#include "orbisk/widgets/walkthroughs/walkthrough_catalogue.h"
#include "orbisk/widgets/walkthroughs/wizard_steps.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/appengine/usage_patch_tally.h"

#include "lx_objects/gui_features.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <QDropEvent>
#include <QGraphicsView>
#include <QListView>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace walkthrough_catalogue_test {

using editing_while_simulated::EditingWhileSimulated;
using editing_while_simulated::Placed;
using editing_while_simulated::PlanInTheWindowSteps;
using Archive::ObjectId;

// These ids name the walkthroughs for the library and for the start event. The suggestion texts
// further down give the same ids in lower case as walkthroughUuid, because QUuid::toString writes
// lower case. Comparing them as QUuid ignores case, but comparing them as strings does not.
const QUuid AddFixtureId(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
const QUuid AddSceneId(QStringLiteral("{DB6B7A89-1D48-4533-82EA-E20586F520DC}"));
const QUuid AddSpaceId(QStringLiteral("{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"));
const QUuid AddTagId(QStringLiteral("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"));
const QUuid TourId(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));
const QUuid PatchFixtureId(QStringLiteral("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"));
const QUuid ScheduleEventId(QStringLiteral("{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}"));
const QUuid TagScenesId(QStringLiteral("{E35361A4-ECD3-41C7-911F-3EC449BA4193}"));

// A new project with nothing in it but what each test adds, through the
// program's own commands where it has them.
class FreshProject : public EditingWhileSimulated
{
protected:
    // The base fixture's own SetUp is not called, so the project starts empty. The database id is
    // read only after newProject has succeeded, since every helper below edits the database that
    // is current at that moment.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
    }
    WalkthroughLibrary &library() const { return *engine()->walkthroughLibrary(); }
    bool available(const QUuid &walkthrough) const { return library().isAvailable(walkthrough); }
    // Opens no transaction of its own: both callers start an EditTransaction first and commit it
    // after the last add. The id starts out as INVALID_OBJECT and is filled in by
    // Archive::addObject.
    ObjectId addObjectTo(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // A tag set of one tag, as the tag wizard stores one.
    ObjectId addTag()
    {
        // The set, its tag and the link between them are written in one transaction. The link
        // needs both ids, so insertTag comes after the two adds, and the usage tracker is told of
        // the set before it is told of the tag that names that set.
        Archive::EditTransaction edit(db);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(90, QStringLiteral("Opening"));
        const ObjectId setId = addObjectTo(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        auto *tag = new Tag;
        tag->id = UserObjectId(91, QStringLiteral("Open"));
        const ObjectId tagId = addObjectTo(Tag::ARRAY_ID, tag);
        Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
        UsageTracker::addTag(*tag, setId, db);
        edit.commit();
        // The events run before the id is returned, so what the commit queued has been handled by
        // the time a test asks for availability or completeness.
        QCoreApplication::processEvents();
        return tagId;
    }
    // The command takes its scenes as a bit set indexed by object id: a scene with id 12 sets bit
    // 12 and no other. Since it goes through push, a later undo takes the tag off again, which the
    // tests rely on, and the result tells whether the command was accepted.
    bool toggleTag(ObjectId scene, ObjectId tag)
    {
        bitvector scenes;
        scenes.setBit(scene, true);
        return push(std::make_unique<ToggleSceneTagCommand>(scenes, qint32(tag)));
    }
    // The exit is delivered before the activation is even posted, so the machine takes the
    // activation from the plain selection mode and not from whatever mode it was in.
    void enterSpacePainter()
    {
        machine()->postEvent(new ExitCurrentModeEvent);
        QCoreApplication::processEvents();
        machine()->postEvent(new QEvent(ActivateSpacePainterType::eventType()));
        settleMachine();
    }
    void leaveMode()
    {
        machine()->postEvent(new ExitCurrentModeEvent);
        settleMachine();
    }
    LumekStateMachine *machine() const { return engine()->stateMachine(); }
    // Handling one event may queue another, so a single pass is not enough. Each of the three
    // rounds delivers the posted events and then runs the calls queued on the machine. A change
    // that needs a longer chain of events would need more rounds here.
    void settleMachine()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            flushQueuedCalls(machine());
        }
    }
};

TEST_F(FreshProject, AvailabilityFollowsTheProjectTheSelectModeAndTheArrays)
{
    // These five depend on the selection mode alone, so they are available in a project with
    // nothing added. The other three also need something in the arrays, and the rest of the test
    // adds those things one by one.
    const QUuid selectOnly[] = {AddSceneId, AddSpaceId, AddTagId, TourId, ScheduleEventId};
    for (const QUuid &id : selectOnly)
        EXPECT_TRUE(available(id)) << id.toString().toStdString();
    ASSERT_EQ(Archive::arrayObjectCount(34, db), 0u) << "a new project has no fixture types";
    EXPECT_FALSE(available(AddFixtureId));
    // createSequence answers null for a walkthrough that is not available, so it has to agree with
    // isAvailable. The same pair is checked again in the space painter.
    EXPECT_EQ(library().createSequence(AddFixtureId), nullptr);
    EXPECT_FALSE(available(PatchFixtureId));
    EXPECT_FALSE(available(TagScenesId));

    // The first fixture type makes "Add a fixture" available by itself.
    QSignalSpy rows(&library(), &QAbstractItemModel::dataChanged);
    const FixtureModelKey dimmer = addModel(60, QStringLiteral("Dimmer"), false);
    EXPECT_TRUE(available(AddFixtureId));
    // At least one row change must be told, but the number is left open: the test needs views to
    // be refreshed, not a certain count of signals.
    EXPECT_GE(rows.count(), 1);
    EXPECT_NE(library().createSequence(AddFixtureId), nullptr);
    EXPECT_FALSE(available(PatchFixtureId)) << "nothing placed yet";

    const ObjectId space = addSpace(QPointF(100, 100));
    const std::vector<Placed> placed = addFixtures(dimmer, space, {{100, 100}});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(available(PatchFixtureId));
    // This takes back the placing of the fixture only. The fixture type and the space stay, so the
    // change in the answer comes from the placed fixture alone, and redo brings it back.
    undo();
    EXPECT_FALSE(available(PatchFixtureId)) << "undone";
    redo();
    EXPECT_TRUE(available(PatchFixtureId));

    // "Tag scenes" needs a scene other than an Off scene and a tag; every
    // space comes with its Off scene.
    ASSERT_GT(Archive::arrayObjectCount(Scene::ARRAY_ID, db), 0u);
    // With the tag in place only the scene is lacking, so the next check shows that Off scenes do
    // not count. The undo further down removes the placed scene and leaves the tag, which tests
    // the same condition from the other side.
    const ObjectId tag = addTag();
    EXPECT_FALSE(available(TagScenesId)) << "only Off scenes";
    const ObjectId scene = placeScene(Scene::Static, space, QPointF(300, 50));
    ASSERT_NE(scene, Archive::INVALID_OBJECT);
    EXPECT_TRUE(available(TagScenesId));
    undo();
    EXPECT_FALSE(available(TagScenesId)) << "the scene undone";
    redo();
    EXPECT_TRUE(available(TagScenesId));
    Q_UNUSED(tag);

    // Out of the plain selection mode nothing is available.
    enterSpacePainter();
    // Without this check the loop below could pass for the wrong reason. By now the project holds
    // a fixture type, a placed fixture, a scene and a tag, so each of the eight would be available
    // in the selection mode, and every false comes from the mode.
    ASSERT_TRUE(machine()->spacePainter()->active());
    for (const QUuid &id : {AddFixtureId, AddSceneId, AddSpaceId, AddTagId, TourId, PatchFixtureId, ScheduleEventId,
                            TagScenesId}) {
        EXPECT_FALSE(available(id)) << id.toString().toStdString();
        EXPECT_EQ(library().createSequence(id), nullptr);
    }
    leaveMode();
    // Nothing in the project changed while the painter was active, so leaving the mode has to
    // bring the earlier answers back by itself.
    EXPECT_TRUE(available(AddFixtureId));
    EXPECT_TRUE(available(TagScenesId));

    // Closing resets the project's watchers whatever state follows.
    app.setProjectModified(false);
    // The modified mark is cleared just before, so the close has no unsaved changes to deal with.
    // A close that fails would leave the old project in place and make the checks after it
    // meaningless.
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    for (const QUuid &id : {AddFixtureId, PatchFixtureId, TagScenesId, TourId})
        EXPECT_FALSE(available(id)) << id.toString().toStdString();
}

// Every step of every walkthrough, as the Parts' tables give it. Made
// without a main window, so each also shows that a step whose widgets are
// missing has no target and ends by nothing but its own signals.
TEST(WalkthroughSteps, TextsAndAnchorsFollowTheTablesAndMissingWidgetsLeaveNoTarget)
{
    // One expected step. The two anchors are compared as plain numbers with tipAnchor and
    // targetAnchor, so a changed anchor in a step has to be changed here as well.
    struct StepRow
    {
        const char *prompt;
        const char *description;
        quint16 tip;
        quint16 target;
    };
    struct Row
    {
        std::unique_ptr<WalkthroughSequence> sequence;
        std::vector<StepRow> steps;
    };
    const char *const libraryPrompt = "Click to open the library.";
    // The rows are pushed one at a time because each owns its sequence through a unique_ptr. An
    // initializer list hands out const elements, which could only be copied, and a unique_ptr
    // cannot be.
    std::vector<Row> rows;
    rows.push_back({std::make_unique<AddFixtureWalkthrough::Sequence>(nullptr),
                    {{libraryPrompt, "", 0x0001, 0x0201},
                     {"Click Fixtures.", "", 0x0102, 0x0100},
                     {"Select a fixture type.", "", 0x0002, 0x0000},
                     {"Click on the canvas to add a fixture.", "", 0x0000, 0x0000},
                     {"Click to finish.", "", 0x0200, 0x0000}}});
    rows.push_back({std::make_unique<AddSceneWalkthrough::Sequence>(nullptr),
                    {{libraryPrompt, "", 0x0001, 0x0201},
                     {"Click Scenes.", "", 0x0102, 0x0100},
                     {"Select a scene type.", "", 0x0002, 0x0000},
                     {"Click on the canvas to add a scene.", "", 0x0000, 0x0000}}});
    rows.push_back({std::make_unique<AddSpaceWalkthrough::Sequence>(nullptr),
                    {{libraryPrompt, "", 0x0001, 0x0201},
                     {"Click Space.", "", 0x0102, 0x0100},
                     {"Click and drag to add a rectangular space.", "", 0x0000, 0x0000},
                     {"Click to finish.", "", 0x0200, 0x0000}}});
    rows.push_back({std::make_unique<AddTagWalkthrough::Sequence>(nullptr),
                    {{"Click Control.", "", 0x0201, 0x0001},
                     {"Click Configure Tags.", "", 0x0201, 0x0001},
                     {"Click Add.", "", 0x0001, 0x0201},
                     {"Select a behaviour for the tag set.",
                      "There are some predefined behaviours that determine which tag is active.", 0x0002, 0x0000},
                     // Without the configuration page its Finish text is empty.
                     {"Configure the tag set.", "Press  to save the changes.", 0x0002, 0x0000}}});
    // The tour only explains, so each of its six steps has a description as well as a prompt. In
    // the other walkthroughs the description is empty except in the last two steps of adding a tag
    // set.
    rows.push_back({std::make_unique<GuiTourWalkthrough::Sequence>(nullptr),
                    {{"Canvas", "Most items in a project are present on the canvas, the overview of a project.", 0x0000,
                      0x0000},
                     {"Browser", "A list view of the items in a project.", 0x0102, 0x0100},
                     {"Properties", "Adjust settings and perform actions for the selected item.", 0x0102, 0x0100},
                     {"Tools", "Patch fixtures, adjust control parameters and associate networked devices.", 0x0201,
                      0x0001},
                     {"Simulation", "Simulate your project.", 0x0201, 0x0001},
                     {"Walkthroughs and help",
                      "Access help, suggestions and walkthroughs. Try clicking a suggestion to get started.", 0x0200,
                      0x0000}}});
    rows.push_back({std::make_unique<PatchFixtureWalkthrough::Sequence>(nullptr),
                    {{"Click and drag the fixtures you want to patch.", "", 0x0000, 0x0000},
                     {"Drop the fixtures at the desired address.", "", 0x0200, 0x0000}}});
    rows.push_back({std::make_unique<ScheduleEventWalkthrough::Sequence>(nullptr),
                    {{"Click Control.", "", 0x0201, 0x0001},
                     {"Click Configure Schedule.", "", 0x0201, 0x0001},
                     {"Click Add.", "", 0x0001, 0x0201}}});
    rows.push_back({std::make_unique<TagSceneWalkthrough::Sequence>(nullptr),
                    {{"Click Control.", "", 0x0201, 0x0001},
                     {"Click Tag Scenes.", "", 0x0201, 0x0001},
                     {"Select a scene.", "", 0x0201, 0x0001},
                     {"Select a tag for the scene.", "", 0x0201, 0x0001}}});

    // A widget that belongs to no step. Events sent for it stand for those of unrelated widgets,
    // which a step has to let pass.
    QWidget elsewhere;
    for (Row &row : rows) {
        SCOPED_TRACE(row.sequence->title().toStdString());
        // This has to be an assertion: the loop below takes its indices from the expected rows, so
        // with a shorter sequence it would ask for steps that do not exist.
        ASSERT_EQ(row.sequence->stepCount(), qint64(row.steps.size()));
        row.sequence->begin();
        for (size_t index = 0; index < row.steps.size(); ++index) {
            SCOPED_TRACE(index);
            // The caller owns the step, and it is destroyed at the end of each turn, so no two
            // steps of a sequence are alive together here.
            const std::unique_ptr<WalkthroughStep> step = row.sequence->createStep(qint64(index));
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->prompt(), QLatin1String(row.steps[index].prompt));
            EXPECT_EQ(step->detail(), QLatin1String(row.steps[index].description));
            EXPECT_EQ(step->tipAnchor(), row.steps[index].tip);
            EXPECT_EQ(step->targetAnchor(), row.steps[index].target);
            EXPECT_EQ(step->target(), nullptr);
            QSignalSpy completed(step.get(), &WalkthroughStep::completed);
            QSignalSpy cancelled(step.get(), &WalkthroughStep::cancelled);
            // These are kinds of event that steps act on when they come from their own widgets: a
            // wizard's show moves a run on, hiding the painter cancels it, and so does a release
            // on the plan view. With no widgets to match, none may be consumed and neither signal
            // may be sent.
            for (QEvent::Type type : {QEvent::Show, QEvent::Hide, QEvent::MouseButtonRelease}) {
                QEvent event(type);
                EXPECT_FALSE(step->observeEvent(&elsewhere, &event));
            }
            EXPECT_EQ(completed.count(), 0);
            EXPECT_EQ(cancelled.count(), 0);
        }
    }
}

// Every walkthrough run with none of its widgets: it shows, points at
// nothing, and Escape still ends it.
TEST(WalkthroughSteps, EscapeEndsEveryRunWhoseWidgetsAreMissing)
{
    // This is the engine's one executor, shared by all the tests, so each run has to end before
    // the next one starts.
    WalkthroughExecutor &executor = *ShellTest::app().engine()->walkthroughExecutor();
    using Make = std::unique_ptr<WalkthroughSequence> (*)();
    // The array holds functions and not sequences, so each sequence is made only when its turn
    // comes. Lambdas without captures convert to the plain function pointer type that the array
    // needs.
    const Make makers[] = {
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddFixtureWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddSceneWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddSpaceWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddTagWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<GuiTourWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<PatchFixtureWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<ScheduleEventWalkthrough::Sequence>(nullptr); },
        [] () -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<TagSceneWalkthrough::Sequence>(nullptr); },
    };
    // The key goes to a window that has nothing to do with the walkthrough, so Escape must be
    // noticed wherever the focus is and not only in the widget a step points at.
    QWidget field;
    field.show();
    for (const Make make : makers) {
        executor.start(make());
        ASSERT_NE(executor.sequence(), nullptr);
        SCOPED_TRACE(executor.sequence()->title().toStdString());
        EXPECT_EQ(executor.target(), nullptr);
        EXPECT_TRUE(executor.highlightRect().isNull());
        // A new spy is made for each run, after its start, so the expected count is 1 in every
        // turn and does not add up over the eight.
        QSignalSpy finished(&executor, &WalkthroughExecutor::finished);
        QTest::keyClick(&field, Qt::Key_Escape);
        EXPECT_EQ(executor.sequence(), nullptr);
        EXPECT_EQ(finished.count(), 1);
        // Objects given to deleteLater are not destroyed by handling ordinary events outside an
        // event loop. Asking for the deferred deletes by type, for all receivers, clears what one
        // run left behind before the next begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(WalkthroughSteps, PromptsOfTwoStepsAreTranslatedUnderTheirFilesContexts)
{
    // Returns the context and the source text joined by a bar, so the expected strings show under
    // which context a text is looked up and not only that it is looked up.
    struct Translator : QTranslator
    {
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromLatin1(source);
        }
        // No message file is loaded, so the base class would report this translator as empty. All
        // its answers come from translate, so it says that it has some.
        bool isEmpty() const override { return false; }
    } translator;
    QCoreApplication::installTranslator(&translator);
    // The guard is declared after the translator and so runs before the translator is destroyed.
    // The application never holds a pointer to a dead translator, and the tests that follow get
    // their plain texts back.
    const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    AddRectangularSpace space(nullptr);
    // The context is AddSpace although the class is called AddRectangularSpace. Translations are
    // found by context and source text together, so changing either one would lose the existing
    // translation of this prompt.
    EXPECT_EQ(space.prompt(), QStringLiteral("AddSpace|Click and drag to add a rectangular space."));
    SelectFixtureType type(nullptr);
    EXPECT_EQ(type.prompt(), QStringLiteral("SelectFixtureType|Select a fixture type."));
    AddFixtureWalkthrough::Sequence sequence(nullptr);
    EXPECT_EQ(sequence.title(), QStringLiteral("AddFixtureWalkthrough|Add a fixture"));
}

TEST_F(FreshProject, SetSceneTagsCompletesOnTheTagsOfAnExistingSceneOnly)
{
    const ObjectId space = addSpace(QPointF(100, 100));
    const ObjectId scene = placeScene(Scene::Static, space, QPointF(300, 50));
    const ObjectId tag = addTag();
    // The step is made after the scene and the tag, so that neither of those edits can be taken
    // for the one it waits for.
    auto step = std::make_unique<SetSceneTags>(engine());
    QSignalSpy completed(step.get(), &WalkthroughStep::completed);

    // A new scene that comes with tags is not a tagged scene.
    {
        Archive::EditTransaction edit(db);
        // The scene gets its tag before it is added, so the commit brings in a new object and
        // changes no existing one. The count below has to stay at 0, although the database now
        // holds a scene with a tag.
        auto *tagged = new Scene;
        tagged->type = Scene::Static;
        tagged->setTag(qint32(tag), true);
        addObjectTo(Scene::ARRAY_ID, tagged);
        edit.commit();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(completed.count(), 0);
    ASSERT_TRUE(toggleTag(scene, tag));
    EXPECT_EQ(completed.count(), 1);
    // Undo changes an existing scene's tags as well.
    undo();
    // The signal follows any change to the tags, whether one is added or taken away, so the undo
    // raises the count from 1 to 2.
    EXPECT_EQ(completed.count(), 2);
}

// The suggestions follow the committed project, and undoing the step that
// completed one makes it open again.
TEST_F(FreshProject, SuggestionsCountTheProjectAsItIsEdited)
{
    // These five work from the counts of the current project, so they are made while it is still
    // empty. The suggestions for patching and for scheduling are not covered here.
    AddFixtureSuggestion fixtures;
    AddSpaceSuggestion spaces;
    AddSceneSuggestion scenes;
    AddTagSuggestion tagSets;
    TagSceneSuggestion tagged;
    EXPECT_FALSE(fixtures.isComplete());
    EXPECT_FALSE(scenes.isComplete());
    EXPECT_FALSE(tagSets.isComplete());
    EXPECT_FALSE(tagged.isComplete());
    const bool oneSpace = Archive::arrayObjectCount(45, db) == 1;
    EXPECT_TRUE(oneSpace) << "a new project holds its own space";
    // The space that comes with every new project must not count as the user's work, so this
    // suggestion is complete only from the second space on: one space is open, two are done.
    EXPECT_FALSE(spaces.isComplete());
    QSignalSpy fixturesSaid(&fixtures, &Suggestion::completeChanged);
    QSignalSpy spacesSaid(&spaces, &Suggestion::completeChanged);
    QSignalSpy scenesSaid(&scenes, &Suggestion::completeChanged);
    QSignalSpy tagSetsSaid(&tagSets, &Suggestion::completeChanged);
    QSignalSpy taggedSaid(&tagged, &Suggestion::completeChanged);

    const ObjectId space = addSpace(QPointF(100, 100));
    EXPECT_TRUE(spaces.isComplete()) << "two spaces";
    ASSERT_EQ(spacesSaid.count(), 1);
    // takeFirst also removes the entry from the spy, so the check after the undo again expects a
    // count of exactly 1, and that entry has to carry false.
    EXPECT_TRUE(spacesSaid.takeFirst().at(0).toBool());
    undo();
    EXPECT_FALSE(spaces.isComplete());
    ASSERT_EQ(spacesSaid.count(), 1);
    EXPECT_FALSE(spacesSaid.takeFirst().at(0).toBool());
    redo();
    EXPECT_TRUE(spaces.isComplete());

    const FixtureModelKey dimmer = addModel(60, QStringLiteral("Dimmer"), false);
    // Two separate calls make two undo steps. The count of fixtures goes 0, 1, 2 and the signal
    // comes twice, both times with true, although the answer itself changed only once. Both undos
    // are needed to get back to 0.
    addFixtures(dimmer, space, {{100, 100}});
    EXPECT_TRUE(fixtures.isComplete());
    addFixtures(dimmer, space, {{200, 100}});
    // The count changed again, so the true is told again.
    ASSERT_EQ(fixturesSaid.count(), 2);
    EXPECT_TRUE(fixturesSaid.at(1).at(0).toBool());
    undo();
    undo();
    EXPECT_FALSE(fixtures.isComplete());

    // The spaces' own Off scenes are no scenes of the user's.
    ASSERT_GT(Archive::arrayObjectCount(Scene::ARRAY_ID, db), 0u);
    EXPECT_FALSE(scenes.isComplete());
    // Adding, undoing and redoing the space has moved its Off scene in and out as well. The spy
    // has been listening since before that, so a count of 0 shows that such scenes do not even
    // cause a signal.
    EXPECT_EQ(scenesSaid.count(), 0);
    const ObjectId scene = placeScene(Scene::Static, space, QPointF(300, 50));
    EXPECT_TRUE(scenes.isComplete());
    ASSERT_EQ(scenesSaid.count(), 1);
    undo();
    EXPECT_FALSE(scenes.isComplete());
    // The scene is brought back because the tagging below needs it, and its id stays valid through
    // the undo and redo.
    redo();

    const ObjectId tag = addTag();
    EXPECT_TRUE(tagSets.isComplete());
    EXPECT_EQ(tagSetsSaid.count(), 1);
    EXPECT_FALSE(tagged.isComplete());
    ASSERT_TRUE(toggleTag(scene, tag));
    // The tracker counts links between tags and scenes, and the suggestion is complete while there
    // is at least one. Toggling the tag takes the number from 0 to 1 and the undo takes it back to
    // 0, which makes the two signals counted at the end.
    EXPECT_EQ(UsageTracker::tagSceneLinkCount(db), 1u);
    EXPECT_TRUE(tagged.isComplete());
    undo();
    EXPECT_EQ(UsageTracker::tagSceneLinkCount(db), 0u);
    EXPECT_FALSE(tagged.isComplete()) << "the last link removed";
    EXPECT_EQ(taggedSaid.count(), 2);
}

TEST(SuggestionTexts, TitlesDescriptionsAndWalkthroughsFollowTheTable)
{
    GuiFeaturesManager &features = *ShellTest::app().engine()->guiFeaturesManager();
    struct Row
    {
        std::unique_ptr<Suggestion> suggestion;
        // Written in lower case because it is compared with the text from QUuid::toString. An id
        // in upper case would name the same suggestion and still fail here.
        const char *uuid;
        const char *title;
        const char *description;
        const char *walkthrough;
    };
    std::vector<Row> rows;
    rows.push_back({std::make_unique<AddFixtureSuggestion>(), "{6e33e16a-fbc7-4fa9-b50f-514facd9c4f0}",
                    "Add a fixture", "Fixtures form the core of your project, providing channel information and more.",
                    "{77aa0e0d-5e1f-4de5-89fa-1ee2db263b10}"});
    rows.push_back({std::make_unique<AddSceneSuggestion>(), "{43a1b26c-a128-483b-a7ed-911b59e360eb}", "Add a scene",
                    "Scenes allow you to create static or dynamic effects for your fixtures.",
                    "{db6b7a89-1d48-4533-82ea-e20586f520dc}"});
    rows.push_back({std::make_unique<AddSpaceSuggestion>(), "{9b40399f-475f-4274-a120-0d1c12f40739}", "Add a space",
                    "Logically group fixtures by their hierarchical location.",
                    "{146f029f-8eb6-4b64-8ea4-b993ce54c1ab}"});
    rows.push_back({std::make_unique<AddTagSuggestion>(), "{5473cba8-0ae5-49a2-a84c-251bcd5476c9}", "Add a tag set",
                    "Tags allow you to set what the controller is doing at any given time.",
                    "{bf616192-1d3c-48df-a9ab-65ec83de732b}"});
    rows.push_back({std::make_unique<PatchFixtureSuggestion>(PatchCache::instance()),
                    "{d6975a1a-ed8a-4599-b481-4b1c555dad7f}", "Patch a fixture",
                    "Patching a fixture tells Orbisk how to talk to the physical light. Dragging fixtures to the patch "
                    "will address them in selection order.",
                    "{6bb33b3e-13dc-4ab2-be8a-475d75e75bc0}"});
    // The description depends on whether feature 42 is disabled when the suggestion is made, so
    // the expected text asks the same manager the same question and the row holds in either state.
    rows.push_back({std::make_unique<ScheduleEventSuggestion>(&features), "{3239410e-9da5-4fa2-8c60-70c1c3264f5b}",
                    "Schedule an event",
                    features.isDisabled(42) ? "Use the calendar to schedule scene activations."
                                            : "Use the calendar to schedule scene and tag activations.",
                    "{6c036c85-071a-4b45-83f0-e13db1ff9b9a}"});
    rows.push_back({std::make_unique<TagSceneSuggestion>(), "{f6b89c0e-5ae8-4c70-91bb-c2ce67fafa2a}", "Tag a scene",
                    "Link your scene to tags for them to start automatically as tags change.",
                    "{e35361a4-ecd3-41c7-911f-3ec449ba4193}"});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.suggestion->uuid().toString(), QLatin1String(row.uuid));
        EXPECT_EQ(row.suggestion->title(), QLatin1String(row.title));
        EXPECT_EQ(row.suggestion->description(), QLatin1String(row.description));
        EXPECT_EQ(row.suggestion->walkthroughUuid().toString(), QLatin1String(row.walkthrough));
    }
}

TEST_F(FreshProject, TheScheduleDescriptionNamesTagsOnlyWhileTagsWereOnAtItsMaking)
{
    GuiFeaturesManager &features = *engine()->guiFeaturesManager();
    // The guard is set up before the first change. The manager belongs to the shared engine, so
    // features left switched off would show up in later tests. Recomputing from a default
    // GuiFeatures undoes that however this test ends.
    const auto restore = qScopeGuard([&] {
        GuiFeatures all;
        features.recompute(all);
    });
    GuiFeatures off;
    off.setFeature(42, GuiFeatures::Disabled);
    features.recompute(off);
    ASSERT_TRUE(features.isDisabled(42));
    // The description is chosen in the constructor and kept. Turning the feature on afterwards
    // leaves this object's text alone, while the one made further down names tags. To follow a
    // change of features, a suggestion has to be made anew.
    ScheduleEventSuggestion without(&features);
    EXPECT_EQ(without.description(), QStringLiteral("Use the calendar to schedule scene activations."));
    GuiFeatures on;
    on.setFeature(42, GuiFeatures::Enabled);
    features.recompute(on);
    EXPECT_EQ(without.description(), QStringLiteral("Use the calendar to schedule scene activations."))
        << "kept from its making";
    ScheduleEventSuggestion with(&features);
    EXPECT_EQ(with.description(), QStringLiteral("Use the calendar to schedule scene and tag activations."));
}

// The canvas walkthroughs driven in the shown main window, each step done
// as a user does it.
class CanvasWalkthroughs : public PlanInTheWindowSteps
{
protected:
    void SetUp() override
    {
        PlanInTheWindowSteps::SetUp();
        // A failed assertion in the base SetUp returns from that function only. Without this check
        // the lines below would go on with a window or project that may not be there.
        if (HasFatalFailure())
            return;
        // Walkthroughs start from the plain selection mode.
        if (!in("Select")) {
            machine()->postEvent(new ExitCurrentModeEvent);
            settle();
        }
        ASSERT_TRUE(in("Select"));
    }
    // A click as the window system delivers it, so the overlay sees where.
    void click(QWidget *widget)
    {
        // A missing widget ends this helper but not the calling test, which goes on to its next
        // line. That is why the tests check the step index after a click and do not rely on the
        // click having happened.
        ASSERT_NE(widget, nullptr);
        // The event goes to the window and not to the widget, so the position is first mapped from
        // the widget's centre to window coordinates. Whatever lies on top at that point gets the
        // click, as it would for a user.
        QTest::mouseClick(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(gui(), widget->rect().center()));
        settle();
    }
    void TearDown() override
    {
        // A test that stops halfway leaves its run going. It is ended here, before the base class
        // takes away the project and window that the run's steps refer to.
        executor()->finish();
        settle();
        PlanInTheWindowSteps::TearDown();
    }
    WalkthroughExecutor *executor() const { return engine()->walkthroughExecutor(); }
    // Starts the walkthrough by the event and not by calling the executor, so the library's
    // availability has its say. A walkthrough that was refused leaves the step index at -1.
    void start(const QUuid &walkthrough)
    {
        QCoreApplication::postEvent(engine(), new StartWalkthroughEvent(walkthrough));
        settle();
    }
    // Answers -1 when nothing runs, which keeps a run that has ended apart from one still on its
    // first step, number 0.
    qint64 stepIndex() const { return executor()->sequence() ? executor()->sequence()->stepIndex() : -1; }
    // Finds a widget by its object name, at any depth below the main window, and answers null when
    // there is none. Renaming a widget in the program breaks these tests at run time and not when
    // they are built.
    QWidget *named(const char *name) const { return gui()->findChild<QWidget *>(QLatin1String(name)); }
};

TEST_F(CanvasWalkthroughs, AddAFixtureMovesOnAsTheUserActsAndEndsWithTheFinishAction)
{
    QSignalSpy finished(executor(), &WalkthroughExecutor::finished);
    const quint32 fixturesBefore = Archive::arrayObjectCount(2, db);
    start(AddFixtureId);
    ASSERT_EQ(stepIndex(), 0);
    QWidget *libraryButton = named("painterToolButton");
    ASSERT_NE(libraryButton, nullptr);
    EXPECT_EQ(executor()->target(), libraryButton);
    keep("walkthrough_add_a_fixture_step_1.png");

    click(libraryButton);
    ASSERT_EQ(stepIndex(), 1) << "the library opened";
    EXPECT_EQ(executor()->prompt(), QStringLiteral("Click Fixtures."));
    QWidget *fixturesButton = named("fixturePainterButton");
    ASSERT_NE(fixturesButton, nullptr);
    EXPECT_EQ(executor()->target(), fixturesButton);
    click(fixturesButton);
    ASSERT_EQ(stepIndex(), 2) << "the fixture library shown";
    EXPECT_EQ(executor()->target(), named("fixtureLibraryWidget"));

    // Chooses the type by calling the painter directly and not by clicking in the list. The step
    // has to notice the choice from the painter's state, however it was made.
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    settle();
    ASSERT_EQ(stepIndex(), 3) << "a fixture type chosen";
    // The library's popover closes as the canvas is clicked; with the type
    // chosen that does not cancel.
    PopoverWidget::closePopovers();
    settle();
    ASSERT_EQ(stepIndex(), 3);
    EXPECT_EQ(executor()->target(), gui()->planView());
    ASSERT_TRUE(in("SingleFixturePainter"));
    // A point of a space clear of the tooltip, clicked through the window
    // so the overlay sees the press inside its hole.
    QPoint inWindow;
    for (const QPointF at : {QPointF(500, 400), QPointF(1100, 650), QPointF(2400, 650), QPointF(2000, 500)}) {
        // The points are in plan coordinates and are mapped through the view to the window. The
        // search stops at the first one outside the tooltip. If all four are covered, the last one
        // is left in the variable and the assertion after the loop fails.
        inWindow = view()->viewport()->mapTo(gui(), view()->mapFromScene(at));
        if (!gui()->walkthroughOverlay()->toolTipRect().contains(inWindow))
            break;
    }
    ASSERT_FALSE(gui()->walkthroughOverlay()->toolTipRect().contains(inWindow));
    // Move, press and release are sent one by one with the queue emptied in between, so the
    // painter has followed the pointer to the place before the press arrives there.
    QTest::mouseMove(gui()->windowHandle(), inWindow);
    settle();
    QTest::mousePress(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    settle();
    QTest::mouseRelease(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    settle();
    ASSERT_EQ(stepIndex(), 4) << "a fixture placed";
    // The step index alone would not prove that anything was placed, so the fixtures are counted
    // against the number taken at the start.
    ASSERT_EQ(Archive::arrayObjectCount(2, db), fixturesBefore + 1);
    QWidget *finish = executor()->target();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->objectName(), QStringLiteral("finishAction"));
    keep("walkthrough_add_a_fixture_step_5.png");

    click(finish);
    EXPECT_EQ(executor()->sequence(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(gui()->walkthroughOverlay()->isVisible());
    EXPECT_EQ(Archive::arrayObjectCount(2, db), fixturesBefore + 1) << "nothing undone";
}

TEST_F(CanvasWalkthroughs, ClosingThePainterBeforeChoosingATypeCancels)
{
    start(AddFixtureId);
    click(named("painterToolButton"));
    click(named("fixturePainterButton"));
    ASSERT_EQ(stepIndex(), 2);
    QWidget *painter = named("pPainterWidget");
    ASSERT_NE(painter, nullptr);
    // The run stands on the step that waits for a fixture type. Once a type is chosen, closing the
    // library is part of going on, as the test before shows, but here no choice has been made, so
    // the painter going away means the user gave up.
    PopoverWidget::closePopovers();
    painter->hide();
    settle();
    EXPECT_EQ(executor()->sequence(), nullptr);
}

TEST_F(CanvasWalkthroughs, PatchAFixtureRefusesADropElsewhereAndCompletesOnThePatch)
{
    auto dragDimmer = [&] {
        // The carrying a drag starts, without the drag's own loop, which
        // the offscreen platform ends at once.
        engine()->fixturePainter()->paintFixture(dimmerA.fixture);
        settle();
    };
    // The event lives on the stack, which works because sendEvent delivers it before returning.
    // Its answer tells whether somebody took the event. The mime data is empty, so what is dropped
    // is known from the painter and not from the event.
    auto drop = [&](QWidget *onto) {
        QMimeData data;
        QDropEvent event(QPointF(onto->rect().center()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        return QCoreApplication::sendEvent(onto, &event);
    };
    // The signal comes at the end of a run whether it was cancelled or completed, so the count
    // rises to 1 for the refused drop and to 2 for the patch. It cannot tell the two endings
    // apart.
    QSignalSpy finished(executor(), &WalkthroughExecutor::finished);
    start(PatchFixtureId);
    ASSERT_EQ(stepIndex(), 0);
    EXPECT_EQ(executor()->target(), gui()->planView());
    dragDimmer();
    ASSERT_EQ(stepIndex(), 1) << "fixtures carried";
    auto *patch = qobject_cast<QAbstractScrollArea *>(named("patchView"));
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(executor()->target(), patch->viewport());

    // Dropped on the plan: refused, and the walkthrough ends from inside the
    // step's own event handling.
    EXPECT_TRUE(drop(gui()->planView()->viewport())) << "the drop is consumed";
    EXPECT_EQ(executor()->sequence(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    // The end of the walkthrough does not end the carrying of the fixture. That has to be
    // cancelled as well, because the next walkthrough can only start from the selection mode.
    engine()->fixturePainter()->cancel();
    settle();

    start(PatchFixtureId);
    dragDimmer();
    ASSERT_EQ(stepIndex(), 1);
    drop(patch->viewport());
    EXPECT_EQ(executor()->sequence(), nullptr);
    EXPECT_EQ(finished.count(), 2);
    engine()->fixturePainter()->cancel();
    settle();
}

TEST_F(CanvasWalkthroughs, AReleaseOnThePlanViewItselfCancelsTheDragStepAndOneOnItsViewportDoesNot)
{
    start(PatchFixtureId);
    ASSERT_EQ(stepIndex(), 0);
    // A graphics view gets its mouse events through its viewport, so this is what an ordinary
    // release on the canvas looks like. It must not end the step, or any plain click on the plan
    // would end the walkthrough.
    mouse(QEvent::MouseButtonRelease, QPointF(5000, 5000), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(stepIndex(), 0) << "the viewport's own release";
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // This one is addressed to the view itself, the object the step watches, and so it cancels the
    // run. The two widgets cover nearly the same area, and only the receiver of the event tells
    // them apart.
    QCoreApplication::sendEvent(gui()->planView(), &release);
    settle();
    EXPECT_EQ(executor()->sequence(), nullptr);
}

TEST_F(CanvasWalkthroughs, AddASpaceCancelsWhenTheFreeformPainterTakesOver)
{
    start(AddSpaceId);
    click(named("painterToolButton"));
    ASSERT_EQ(stepIndex(), 1);
    QWidget *spaceButton = named("spacePainterButton");
    ASSERT_NE(spaceButton, nullptr);
    EXPECT_EQ(executor()->target(), spaceButton);
    click(spaceButton);
    ASSERT_EQ(stepIndex(), 2);
    ASSERT_TRUE(in("SpacePainter"));
    // The step asks for a rectangular space. Changing to the freeform painter while it waits
    // leaves that task, so the run is cancelled even though the user is still drawing a space.
    machine()->postEvent(new QEvent(ActivateFreeformSpacePainterEvent::eventType()));
    settle();
    EXPECT_EQ(executor()->sequence(), nullptr);
    machine()->postEvent(new ExitCurrentModeEvent);
    settle();
}

// The tag, schedule and scene-tagging walkthroughs start on the control tab;
// their wizards are recognised by their exact class.
TEST_F(CanvasWalkthroughs, TheControlTabStepLeadsToTheWizardButtonAndEscapeEndsTheRun)
{
    EXPECT_FALSE(engine()->walkthroughLibrary()->isAvailable(TagScenesId)) << "the project has no tag";
    // Only these two run here, since tagging scenes needs a tag and is not available in this
    // project.
    for (const QUuid &id : {AddTagId, ScheduleEventId}) {
        SCOPED_TRACE(id.toString().toStdString());
        start(id);
        ASSERT_EQ(stepIndex(), 0);
        auto *tabs = qobject_cast<LumekTabWidget *>(named("selectionContextTabWidget"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(executor()->target(), tabs->tabBar());
        QWidget *control = named("controlContextWidget");
        ASSERT_NE(control, nullptr);
        tabs->setCurrentWidget(nullptr);
        // The step moves on when the control page is shown, and a page that is already current
        // would not be shown again. So another tab is chosen first: with the control page at index
        // 2 it is tab 0, with the control page at index 0 it is tab 1.
        tabs->setCurrentIndex(tabs->indexOf(control) == 0 ? 1 : 0);
        settle();
        tabs->setCurrentWidget(control);
        settle();
        ASSERT_EQ(stepIndex(), 1) << "the control page shown";
        EXPECT_NE(executor()->target(), nullptr) << "the wizard's button";
        // A window of another class does not move the step on.
        QWidget other(gui(), Qt::Window);
        other.show();
        settle();
        EXPECT_EQ(stepIndex(), 1);
        QTest::keyClick(gui(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(executor()->sequence(), nullptr);
    }
}

// The wizards shown as their launch shows them, without its modal loop.
TEST_F(CanvasWalkthroughs, AddATagSetFollowsTheTagWizardToItsTagSetPage)
{
    QSignalSpy finished(executor(), &WalkthroughExecutor::finished);
    auto *tabs = qobject_cast<LumekTabWidget *>(named("selectionContextTabWidget"));
    ASSERT_NE(tabs, nullptr);
    QWidget *control = named("controlContextWidget");
    // Two runs over the same steps. The first chooses a behaviour and reaches the tag set's page,
    // the second goes back from the behaviour page. They part at the check of the round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The first round ends with the control tab still current. Going back to tab 0 gives the
        // second round a real change of page to react to.
        tabs->setCurrentIndex(0);
        settle();
        start(AddTagId);
        ASSERT_EQ(stepIndex(), 0);
        tabs->setCurrentWidget(control);
        settle();
        ASSERT_EQ(stepIndex(), 1);
        EXPECT_EQ(executor()->target(), named("configureTagsButton"));
        // Made anew for each round and destroyed at its end. It is opened with show and not exec,
        // so the test keeps control and can look at the step after each action.
        ConfigureTagsHelper wizard(engine());
        ASSERT_TRUE(wizard.start());
        wizard.show();
        settle();
        ASSERT_EQ(stepIndex(), 2) << "the tag wizard shown";
        QAction *add = wizard.tagSetList()->action(ObjectViewWidget::AddAction);
        ASSERT_NE(qobject_cast<QToolButton *>(executor()->target()), nullptr) << "the add button";
        // The target is the tool button and not the action, since only a widget can be pointed at.
        // The list of widgets belonging to the action shows that it is the right button.
        EXPECT_TRUE(add->associatedWidgets().contains(executor()->target()));
        add->trigger();
        settle();
        ASSERT_EQ(stepIndex(), 3) << "a tag set added";
        EXPECT_EQ(executor()->target(), static_cast<QWidget *>(wizard.behaviourPage()));
        if (round == 1) {
            // Back from the behaviour page: the user went elsewhere.
            wizard.setCurrentPage(ConfigureTagsHelper::TagSetsPageId);
            settle();
            EXPECT_EQ(executor()->sequence(), nullptr);
            continue;
        }
        // Through the window, so the overlay sees the press inside its highlight.
        click(wizard.behaviourPage()->findItem(QVariant::fromValue(TagSet::Custom)));
        settle();
        ASSERT_EQ(wizard.currentPage(), static_cast<HelperPage *>(wizard.tagSetPage())) << "a custom set made";
        ASSERT_EQ(stepIndex(), 4) << "the tag set's page reached";
        // With the wizard present the description names the text of its Finish button, here
        // Commit. The table test above has the same sentence with a gap, because no page is there
        // to ask.
        EXPECT_EQ(executor()->detail(), QStringLiteral("Press Commit to save the changes."));
        EXPECT_EQ(executor()->target(), wizard.findChild<QWidget *>(QStringLiteral("helperWidgetContent")));
        // Going back to the list of tag sets also leaves the last step, and the run ends. The spy
        // has been there since before the first round, so the count of 1 shows that nothing ended
        // the run earlier.
        wizard.setCurrentPage(ConfigureTagsHelper::TagSetsPageId);
        settle();
        EXPECT_EQ(executor()->sequence(), nullptr);
        EXPECT_EQ(finished.count(), 1);
    }
}

// The control page's button starts the tag wizard through the launcher, in
// its modal loop; closing the wizard leaves the walkthrough on its step.
TEST_F(CanvasWalkthroughs, TheConfigureTagsButtonOpensTheTagWizardThatTheStepWaitsFor)
{
    start(AddTagId);
    auto *tabs = qobject_cast<LumekTabWidget *>(named("selectionContextTabWidget"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(named("controlContextWidget"));
    settle();
    ASSERT_EQ(stepIndex(), 1);
    QWidget *button = named("configureTagsButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    bool sawWizard = false;
    qint64 stepInWizard = -1;
    // The click below may not return until the wizard is closed, since the wizard runs its own
    // loop. A timer still fires inside that loop, so the looking and the closing are done from
    // there, and the timer must be running before the click.
    QTimer poll;
    poll.setInterval(10);
    const QDeadlineTimer until(30000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The wizard is found by its class name among the children of the main window, and has to
        // be visible, so that one made but not yet shown is not taken. The cast further down rests
        // on that name.
        for (QWidget *shown : gui()->findChildren<QWidget *>())
            if (qstrcmp(shown->metaObject()->className(), "ConfigureTagsHelper") == 0 && shown->isVisible()) {
                sawWizard = true;
                stepInWizard = stepIndex();
                // The step is read while the wizard is still open and the timer is stopped before
                // the wizard is rejected. The return then leaves the loop at once, because closing
                // the wizard may destroy widgets still in the list.
                poll.stop();
                static_cast<QDialog *>(shown)->reject();
                return;
            }
        if (until.hasExpired())
            poll.stop();
    });
    poll.start();
    click(button);
    // Covers a launch that is queued and opens the wizard only after the click has returned. If
    // the wizard was already seen, the loop is not entered; otherwise it gives up after 30
    // seconds.
    for (QDeadlineTimer wait(30000); !sawWizard && !wait.hasExpired();)
        QTest::qWait(10);
    settle();
    EXPECT_TRUE(sawWizard);
    EXPECT_EQ(stepInWizard, 2) << "the wizard's show moved the step on";
    EXPECT_EQ(stepIndex(), 2) << "a closed wizard does not end the walkthrough";
    QTest::keyClick(gui(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(executor()->sequence(), nullptr);
}

// The three wizards the walkthroughs lead into start from their launch
// actions with the widgets the steps look for.
TEST_F(CanvasWalkthroughs, TheLaunchActionsOpenTheWizardsWithTheWidgetsTheStepsFind)
{
    // Each row gives the action to trigger, the exact class of the window it opens, and the object
    // name of something the steps look for in it. The tagging wizard has no class of its own and
    // appears as a HelperWidget.
    const struct
    {
        int action;
        const char *className;
        const char *widget;
    } rows[] = {
        {HelperLaunchActions::ConfigureTags, "ConfigureTagsHelper", "tagSetList"},
        {HelperLaunchActions::ConfigureSchedule, "ScheduleHelper", "newEventAction"},
        // This project has no tags, so the page shows no tag view: the scene
        // list is what the next step points at.
        {HelperLaunchActions::TagScenes, "HelperWidget", "sceneView"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.className);
        bool found = false, holds = false;
        QTimer poll;
        poll.setInterval(10);
        const QDeadlineTimer until(30000);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *shown : gui()->findChildren<QWidget *>())
                if (qstrcmp(shown->metaObject()->className(), row.className) == 0 && shown->isVisible()) {
                    found = true;
                    // Searched as a QObject so that an action, such as the one for a new event, is
                    // found as well as a widget. It has to be done before the reject, while the
                    // wizard's contents still exist.
                    holds = shown->findChild<QObject *>(QLatin1String(row.widget)) != nullptr;
                    poll.stop();
                    static_cast<QDialog *>(shown)->reject();
                    return;
                }
            if (until.hasExpired())
                poll.stop();
        });
        poll.start();
        engine()->helperLaunchActions()->action(row.action)->trigger();
        // Also ends when the timer has stopped by its own deadline without finding anything, so a
        // wizard that never opens fails at the expectations below and does not hang the test.
        for (QDeadlineTimer wait(30000); !found && poll.isActive() && !wait.hasExpired();)
            QTest::qWait(10);
        settle();
        EXPECT_TRUE(found);
        EXPECT_TRUE(holds) << row.widget;
    }
}

TEST_F(CanvasWalkthroughs, ScheduleAnEventEndsOnTheNewEventAction)
{
    QSignalSpy finished(executor(), &WalkthroughExecutor::finished);
    start(ScheduleEventId);
    auto *tabs = qobject_cast<LumekTabWidget *>(named("selectionContextTabWidget"));
    tabs->setCurrentWidget(named("controlContextWidget"));
    settle();
    ASSERT_EQ(stepIndex(), 1);
    ScheduleHelper wizard(engine());
    ASSERT_TRUE(wizard.start());
    wizard.show();
    settle();
    ASSERT_EQ(stepIndex(), 2);
    ASSERT_NE(executor()->target(), nullptr);
    // The step points at the tool button that shows the action, so the comparison goes through the
    // button's default action. Triggering that action is all the last step waits for, and the run
    // ends without an event being saved.
    EXPECT_EQ(qobject_cast<QToolButton *>(executor()->target())->defaultAction(), wizard.newEventAction());
    wizard.newEventAction()->trigger();
    settle();
    EXPECT_EQ(executor()->sequence(), nullptr);
    EXPECT_EQ(finished.count(), 1);
}

// A new user's first fixture: the Home tab's suggestion starts the
// walkthrough, each step is done in the window, and the card shows done.
class FreshWindow : public FreshProject
{
protected:
    void SetUp() override
    {
        FreshProject::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
        // With no context set, the test below finds the list of suggestions visible. Its first
        // click depends on that.
        engine()->contextManager()->setContext(NoContext);
        settleMachine();
    }
    void TearDown() override
    {
        // The run is ended and the queue emptied before the base class tears down the project that
        // the steps work on.
        engine()->walkthroughExecutor()->finish();
        settleMachine();
        FreshProject::TearDown();
    }
    qint64 stepIndex() const
    {
        WalkthroughSequence *running = engine()->walkthroughExecutor()->sequence();
        return running ? running->stepIndex() : -1;
    }
    QWidget *named(const char *name) const { return gui()->findChild<QWidget *>(QLatin1String(name)); }
    void click(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        ASSERT_NE(widget, nullptr);
        // A negative x stands for the default and means the middle of the widget. The list of
        // suggestions passes a point of its own, because there the card has to be hit and not the
        // centre of the whole list.
        if (at.x() < 0)
            at = widget->rect().center();
        QTest::mouseClick(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(gui(), at));
        settleMachine();
    }
};

TEST_F(FreshWindow, TheAddAFixtureSuggestionLeadsToAFixtureAndShowsDone)
{
    const FixtureModelKey dimmer = addModel(60, QStringLiteral("Dimmer"), false);
    // Adding the model to the project makes the walkthrough available, but the fixture library
    // also has to hold the type before it can be painted from there.
    ASSERT_TRUE(editing_while_simulated::addToTheLibrary(engine(), dimmer, db));
    addSpace(QPointF(100, 100));
    const QUuid suggestion(QStringLiteral("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"));
    auto *cards = qobject_cast<QListView *>(named("suggestionsView"));
    ASSERT_NE(cards, nullptr);
    ASSERT_TRUE(cards->isVisible());
    // The card is looked up anew on each use and no index is kept, since a QModelIndex may no
    // longer be valid once the model has changed, as it does when the fixture is placed.
    const auto cardOf = [&] {
        for (int row = 0; row < cards->model()->rowCount(); ++row) {
            const QModelIndex at = cards->model()->index(row, 0);
            if (at.data(SuggestionLibrary::UuidRole).toUuid() == suggestion)
                return at;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(cardOf().isValid());
    EXPECT_EQ(cardOf().data(SuggestionLibrary::StateRole).value<SuggestionState>(), SuggestionOpen);
    // The card may lie outside the visible part of the list. Its rectangle would then be outside
    // the viewport as well, and the click would land on something else.
    cards->scrollTo(cardOf());
    settleMachine();
    click(cards->viewport(), cards->visualRect(cardOf()).center());
    ASSERT_EQ(stepIndex(), 0) << "the card started the walkthrough";

    click(named("painterToolButton"));
    ASSERT_EQ(stepIndex(), 1);
    click(named("fixturePainterButton"));
    ASSERT_EQ(stepIndex(), 2);
    engine()->fixturePainter()->paintFromLibrary(dimmer, false);
    settleMachine();
    ASSERT_EQ(stepIndex(), 3);
    PopoverWidget::closePopovers();
    settleMachine();
    QGraphicsView *plan = gui()->planView();
    // The middle of the canvas, clear of the tooltip at its top left.
    const QPoint inWindow = plan->viewport()->mapTo(gui(), plan->viewport()->rect().center());
    ASSERT_FALSE(gui()->walkthroughOverlay()->toolTipRect().contains(inWindow));
    QTest::mouseMove(gui()->windowHandle(), inWindow);
    settleMachine();
    QTest::mousePress(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    settleMachine();
    QTest::mouseRelease(gui()->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    settleMachine();
    ASSERT_EQ(stepIndex(), 4) << "a fixture placed";
    // The target is asked for only now, since it is the button that ends the painting and belongs
    // to the last step. Clicking it finishes the run, and the fixture stays, so the card can show
    // done.
    click(engine()->walkthroughExecutor()->target());
    EXPECT_EQ(stepIndex(), -1) << "finished";
    EXPECT_EQ(cardOf().data(SuggestionLibrary::StateRole).value<SuggestionState>(), SuggestionDone);
    keep("walkthrough_suggestion_done.png");
}

TEST_F(CanvasWalkthroughs, TheSuggestionsOfTheHomeTabShowWhatTheProjectHasDone)
{
    SuggestionLibrary &suggestions = *engine()->suggestionLibrary();
    ASSERT_GT(suggestions.rowCount(), 0);
    // Looks through the rows for the suggestion with this id. If there is none it answers a state
    // of -1, which is not the expected one, so a missing card fails the test in the same way as an
    // open one.
    const auto stateOf = [&](const QUuid &uuid) {
        for (int row = 0; row < suggestions.rowCount(); ++row) {
            const QModelIndex at = suggestions.index(row);
            if (at.data(SuggestionLibrary::UuidRole).toUuid() == uuid)
                return at.data(SuggestionLibrary::StateRole).value<SuggestionState>();
        }
        return SuggestionState(-1);
    };
    // Placed, patched, spaces and scenes: done; no tag set yet.
    EXPECT_EQ(stateOf(QUuid(QStringLiteral("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"))), SuggestionDone);
    EXPECT_EQ(stateOf(QUuid(QStringLiteral("{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}"))), SuggestionDone);
    EXPECT_EQ(stateOf(QUuid(QStringLiteral("{9B40399F-475F-4274-A120-0D1C12F40739}"))), SuggestionDone);
    EXPECT_EQ(stateOf(QUuid(QStringLiteral("{43A1B26C-A128-483B-A7ED-911B59E360EB}"))), SuggestionDone);
}

} // namespace walkthrough_catalogue_test
