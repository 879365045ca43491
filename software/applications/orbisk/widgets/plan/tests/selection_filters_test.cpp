// What may be selected while a painter or editor is active: the filters on
// their own, the scene editor's over a real project, and the states of the
// application's machine installing them in its selection manager.

#include "plan_interaction_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/plan/states/selection_filters.h"

#include "lx_objects/fixture.h"

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

// Runs each filter through both of its questions, one about a single object and one about a whole
// set of ids, and then checks that the application's states put such filters into effect. The
// painters' filters are built without a project, so here the array id alone decides. The scene
// editor's filter also depends on the loaded scene. The last test posts events to the shared
// application machine and judges the installed filter by whether space 0 can be selected.
TEST(SelectionFilters, PaintersAllowTheirArraysOnly)
{
    FixturePainterSelectionFilter fixtures;
    StationPainterSelectionFilter stations;
    SingleArraySelectionFilter scenes(48);
    SingleArraySelectionFilter spaces(45);
    const bitvector some(64, 3);
    struct Row
    {
        SelectionFilter *filter;
        std::vector<Archive::ArrayId> allowed;
    };
    const Row rows[] = {{&fixtures, {2, 4, 30}}, {&stations, {19, 20, 50}}, {&scenes, {48}}, {&spaces, {45}}};
    for (const Row &row : rows) {
        // Every filter is tried with the arrays the others allow: 45, for example, must pass in
        // the last row and fail in the first three.
        for (Archive::ArrayId array : {2u, 3u, 4u, 19u, 20u, 30u, 45u, 48u, 50u, 0xFFFFFFFFu}) {
            const bool allowed = std::count(row.allowed.begin(), row.allowed.end(), array) != 0;
            EXPECT_EQ(row.filter->allowsObject(array, 7), allowed) << array;
            EXPECT_EQ(row.filter->allowsObjects(array, some), allowed) << array;
        }
    }
}

namespace {

// Adds nothing to PlanProject but a name, which TEST_F uses as the suite name of both tests below.
class SceneEditorFilter : public PlanProject
{
};

} // namespace

TEST_F(SceneEditorFilter, OnlyTheEditableFixturesAndElementsOfAStaticScene)
{
    // One filter lives through all the scene changes below, so its answers have to follow the
    // editor's current scene, not the one at construction.
    SceneEditorSelectionFilter filter(&sceneEditor);
    const ObjectId element = Archive::getObject<Fixture>(f1, db)->elementIds().value(0);
    const ObjectId outside = Archive::getObject<Fixture>(f3, db)->elementIds().value(0);
    EXPECT_FALSE(filter.allowsObject(2, f1)) << "no scene loaded";

    sceneEditor.editScene(s2);
    EXPECT_FALSE(filter.allowsObject(2, f1)) << "a dynamic scene";
    EXPECT_FALSE(filter.allowsObjects(2, bitvector(2000, f1)));

    // The static scene s1 lies in the left space, with f1 and f2; f3 is in the right one.
    sceneEditor.editScene(s1);
    EXPECT_TRUE(filter.allowsObject(2, f1));
    EXPECT_TRUE(filter.allowsObject(2, f2));
    EXPECT_FALSE(filter.allowsObject(2, f3));
    EXPECT_TRUE(filter.allowsObjects(2, bitvector(2000, f1)));
    // A set passes as a whole or not at all: f1 alone is allowed, but adding f3 from the other
    // space refuses both.
    bitvector both(2000, f1);
    both.setBit(f3, false);
    EXPECT_FALSE(filter.allowsObjects(2, both));
    EXPECT_TRUE(filter.allowsObject(3, element));
    EXPECT_FALSE(filter.allowsObject(3, outside));
    bitvector far(2000, 1500);
    EXPECT_FALSE(filter.allowsObjects(3, far));
    // An empty set holds nothing to refuse, so it is allowed.
    EXPECT_TRUE(filter.allowsObjects(3, bitvector(2000)));
    EXPECT_FALSE(filter.allowsObject(4, i1));
    EXPECT_FALSE(filter.allowsObject(48, s1));
}

// The application's own machine and selection manager, over this test's
// project.
TEST_F(SceneEditorFilter, TheApplicationsStatesInstallTheirFiltersAndTheSceneEditorsHelpTopic)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    LumekStateMachine *machine = engine->stateMachine();
    LumekSelectionManager *appSelection = engine->selectionManager();
    auto postToApp = [machine](QEvent::Type type) {
        machine->postEvent(new QEvent(type));
        flushQueuedCalls(machine);
    };
    // The machine outlives this test. A project is opened here, and closed at the end, only if
    // none was open before.
    const bool wasOpen = machine->projectOpen()->active();
    if (!wasOpen)
        postToApp(OpenProjectEvent::eventType());
    // Painter events are ignored while another painter is active, so the rows have to start from
    // the select state.
    ASSERT_TRUE(machine->select()->active());
    appSelection->clearSelection(45);

    struct Row
    {
        QEvent::Type on, off;
        bool spaces;
    };
    const Row rows[] = {
        {ActivateScenePainterEvent::eventType(), DeactivateScenePainterEvent::eventType(), false},
        {ActivateStationPainterEvent::eventType(), DeactivateStationPainterEvent::eventType(), false},
        {ActivateFixturePainterEvent::eventType(), DeactivateFixturePainterEvent::eventType(), false},
        {ActivateSpacePainterType::eventType(), DeactivateSpacePainterType::eventType(), true},
        {StartMovingFixturesEvent::eventType(), FinishMovingFixturesEvent::eventType(), true},
    };
    for (const Row &row : rows) {
        postToApp(row.on);
        appSelection->selectSpace(0, SelectionManager::Replace);
        EXPECT_EQ(appSelection->isSelected(45, 0), row.spaces);
        // Without this, a space selected while the state was active would still be selected below
        // and hide a filter that was never removed.
        appSelection->clearSelection(45);
        postToApp(row.off);
        appSelection->selectSpace(0, SelectionManager::Replace);
        EXPECT_TRUE(appSelection->isSelected(45, 0)) << "leaving removes the filter";
        appSelection->clearSelection(45);
    }

    HelpCenter *help = engine->helpCenter();
    // Other topics may already be present, so the checks compare against this count.
    const size_t topics = help->topics().size();
    postToApp(ActivateSceneEditorEvent::eventType());
    ASSERT_EQ(help->topics().size(), topics + 1);
    EXPECT_EQ(help->topics().back(), "scene_editor");
    appSelection->selectSpace(0, SelectionManager::Replace);
    EXPECT_FALSE(appSelection->isSelected(45, 0));
    postToApp(ActivateTimelineElementPainterEvent::eventType());
    appSelection->selectSpace(0, SelectionManager::Replace);
    EXPECT_FALSE(appSelection->isSelected(45, 0)) << "the editor's children keep its filter";
    // Posted while the timeline element painter is still active: leaving the editor from its child
    // must drop both the filter and the topic.
    postToApp(DeactivateSceneEditorEvent::eventType());
    EXPECT_EQ(help->topics().size(), topics);
    appSelection->selectSpace(0, SelectionManager::Replace);
    EXPECT_TRUE(appSelection->isSelected(45, 0));
    appSelection->clearSelection(45);
    if (!wasOpen)
        postCloseProject(machine);
}
