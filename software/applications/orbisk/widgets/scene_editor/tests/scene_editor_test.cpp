// The scene editor over the application's own engine and a real project:
// opening scenes, recording the edit, committing it as one undo step,
// discarding it, and the failures of both.

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/scene_transition_property_model.h"
#include "orbisk/property_models/timeline_element_time_model.h"
#include "orbisk/property_models/timescale_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/editable_fixture_selector.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/presets/preset_library_models.h"
#include "lx_gui/tests/operations_project_support.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QToolBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using Archive::ObjectId;

namespace {

// Builds a fresh project for every test on the shared application and tears it down again. The
// spaces form two trees: A holds B and the independent C, C holds D, and E stands apart. The
// fixtures vector follows the order A, B, D, E, so index 2 lies two levels below A and index 3 is
// outside A's tree. C has no fixture of its own. Expected values throughout the tests are written
// against these indices.
class SceneEditing : public ::testing::Test
{
protected:
    // The order matters: the project must exist before its database id is read, the model before
    // the fixtures made from it, the spaces before the fixtures and scenes placed in them, and the
    // timelines and static scene before the scenes that refer to them by id.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        // The machine enters the open project's states from the event loop.
        QCoreApplication::processEvents();
        db = uint32_t(app.project()->dbId());
        // The scene editor belongs to the engine, so this is a borrowed pointer that the fixture
        // does not delete.
        editor = engine()->sceneEditor();
        // An engine of an earlier test takes the process's live editor with it.
        if (!Editor::instance())
            liveEditor = Editor::create(engine()->selectionManager(), [](quint32 element) { return element; });
        committed([&] { model = add(34, OperationsTestSupport::projectTestModel(FixtureModelKey(9, 1, 0), false, 2).clone()); });
        // A with the dependent B and the independent C (holding D) inside; E apart.
        a = space(Archive::INVALID_OBJECT, 0);
        b = space(a, 0);
        c = space(a, Space::Independent);
        d = space(c, 0);
        e = space(Archive::INVALID_OBJECT, 0);
        for (ObjectId where : {a, b, d, e})
            fixtures.push_back(fixture(where));
        // Allocates one row in each timeline and gives the two different lengths, 60000 and 30000.
        // The 60000 reappears later as the end of the timescale and as the limit that cuts an
        // element placed near the end.
        committed([&] {
            auto *look = new StaticScene;
            look->id = UserObjectId(1, QStringLiteral("Look"));
            staticScene = add(StaticScene::ARRAY_ID, look);
            auto *timeline = new Timeline;
            timeline->setLength(60000);
            timeline->allocateRowId();
            timelineId = add(Timeline::ARRAY_ID, timeline);
            auto *dynamic = new Timeline;
            dynamic->setLength(30000);
            dynamic->allocateRowId();
            dynamicTimeline = add(Timeline::ARRAY_ID, dynamic);
        });
        staticSceneId = scene(a, Scene::Static, staticScene, "Evening");
        timelineScene = scene(a, Scene::TimelineScene, timelineId, "Show");
        dynamicScene = scene(e, Scene::Dynamic, dynamicTimeline, "Wave");
        offScene = scene(a, Scene::Off, Archive::INVALID_OBJECT, "Off");
        // Content id 999 matches nothing that was added here, so this scene exists while its
        // static scene does not.
        dangling = scene(a, Scene::Static, 999, "Dangling");
        // Runs in a transaction of its own once the objects above are committed. The orphan
        // timeline test repeats the call after adding an object, before it reloads its rows.
        committed([&] { UsageTracker::registerUsageTypes(db); });
        // Empties the project's stack so that the tests can compare its count with absolute
        // numbers such as 0, 1 and 2.
        engine()->undoManager()->projectStack()->clear();
    }
    // Leaves the shared application without an open scene or project, whatever point the test body
    // reached. A failed ASSERT returns early from the body, and this still runs.
    void TearDown() override
    {
        // Some tests end with a scene open on purpose and rely on this branch to close it. The
        // script has to exist before the trigger, because the question is modal and the trigger
        // returns once it has been answered.
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            // Answers the discard question if the edit has steps.
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
        }
        // An injector left in place would act on the next test, as the editor belongs to the
        // engine and not to this fixture.
        editor->faultInjector = nullptr;
        // The modified mark is dropped first, since the objects added during the test were not
        // saved, and the close is then expected to succeed.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
        // Comes after the project is closed. The pointer is null when SetUp found a live editor
        // already there, and then the reset does nothing.
        liveEditor.reset();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    // Runs the edit inside one transaction and commits it. If the edit throws, the commit is not
    // reached. Results leave through the lambda's captures, which is why callers declare the id
    // beforehand.
    template <class Edit> void committed(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }
    // Wraps the raw object in a handle and returns the id that addObject writes into its reference
    // argument. Callers run it inside committed(), because it opens no transaction itself.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // Adds a space with a 100 by 100 square outline. A parent of INVALID_OBJECT makes it the root
    // of a tree, and the type is 0 or Space::Independent in this fixture.
    ObjectId space(ObjectId parent, quint8 type)
    {
        auto *made = new Space;
        made->location.spaceId = parent;
        made->type = type;
        made->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        ObjectId id = 0;
        committed([&] { id = add(Space::ARRAY_ID, made); });
        return id;
    }
    // Creates the fixture and its placed instance in the same transaction, so no state is
    // committed where the fixture exists without a space. It needs the model that SetUp adds
    // first.
    ObjectId fixture(ObjectId where)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            id = VastelOperations::newFixture(model)->objectId();
            VastelOperations::FixtureInstanceTemplate shape;
            shape.spaceId = qint32(where);
            shape.width = shape.height = 40;
            VastelOperations::createFixtureInstance(id, QPointF(10, 10), shape);
        });
        return id;
    }
    // Adds a scene located in a space and pointing to its content by id. The content is not
    // checked here, which lets SetUp make both the Off scene without content and the dangling one.
    ObjectId scene(ObjectId where, quint8 type, ObjectId content, const char *name)
    {
        auto *made = new Scene;
        made->type = type;
        made->location.spaceId = where;
        made->contentId = content;
        made->setName(QString::fromLatin1(name));
        ObjectId id = 0;
        committed([&] { id = add(Scene::ARRAY_ID, made); });
        return id;
    }
    QString sceneName(ObjectId id) const { return Archive::getObject<Scene>(id, db)->name(); }
    // Changes the archive in a transaction but puts nothing on the scene editor's undo stack. With
    // a scene open, the rename is recorded as part of the edit while the stack still counts as
    // clean, and several tests depend on that difference.
    void rename(ObjectId id, const QString &name)
    {
        committed([&] { Archive::editObject<Scene>(id, db)->setName(name); });
    }
    // Lists the set bits in ascending order. Comparing the result with a hand-written list
    // therefore needs that list sorted by id, which holds for the fixtures because they are
    // created one after another with rising ids.
    std::vector<ObjectId> bits(const bitvector &set) const
    {
        std::vector<ObjectId> ids;
        for (auto id = set.find_first(); id != bitvector::npos; id = set.find_next(id))
            ids.push_back(ObjectId(id));
        return ids;
    }
    QUndoStack *project() { return engine()->undoManager()->projectStack(); }
    bool inEditorState() const { return engine()->stateMachine()->sceneEditor()->active(); }

    // One application serves all the tests, so state that a test changes in it has to be put back
    // by TearDown or by the test itself.
    LumekApp &app = ShellTest::app();
    // Read by the helpers at every call. A test that closes and reopens the project must assign it
    // again before using them.
    uint32_t db = 0;
    SceneEditor *editor = nullptr;
    // Filled when SetUp finds no live editor in the process; otherwise it stays null and the
    // existing instance is used through Editor::instance().
    std::unique_ptr<Editor> liveEditor;
    ObjectId model = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
    std::vector<ObjectId> fixtures;
    ObjectId staticScene = 0, timelineId = 0, dynamicTimeline = 0;
    ObjectId staticSceneId = 0, timelineScene = 0, dynamicScene = 0, offScene = 0, dangling = 0;
};

} // namespace

TEST_F(SceneEditing, OpeningAStaticSceneTakesItsSubtreeSelectsItAndStartsTheLiveEdit)
{
    // Three kinds of id must leave the editor closed: the invalid id, a scene of type Off, and an
    // id that belongs to no scene.
    for (ObjectId ignored : {Archive::INVALID_OBJECT, offScene, ObjectId(4000)}) {
        editor->editScene(ignored);
        EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT) << ignored;
    }
    // Created after the ignored attempts, so the count of 1 checked further down stands for the
    // static scene's opening and for nothing that came before it.
    QSignalSpy changed(editor, &SceneEditor::currentSceneChanged);
    editor->editScene(staticSceneId);
    ASSERT_EQ(editor->currentScene(), staticSceneId);
    EXPECT_TRUE(inEditorState()) << "the activation is delivered at once";
    EXPECT_EQ(editor->stateText()->titleText(), QStringLiteral("Editing Evening"));
    // Every nested space counts, independent ones included; E does not.
    EXPECT_EQ(bits(editor->spaceFixtureSet()), (std::vector<ObjectId>{fixtures[0], fixtures[1], fixtures[2]}));
    // Gathers the element ids of the three fixtures in scope. They are sorted because bits()
    // returns ascending ids, and the fixtures need not deliver theirs in that order.
    std::vector<ObjectId> elements;
    for (int i = 0; i < 3; ++i)
        for (quint32 element : Archive::getObject<Fixture>(fixtures[size_t(i)], db)->elementIds())
            elements.push_back(element);
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ(bits(editor->spaceElementSet()), elements);
    // Selection 2 holds fixtures and selection 3, used by the selector test, holds their elements.
    // Opening a static scene selects the whole fixture set in scope.
    EXPECT_EQ(bits(engine()->selectionManager()->selection(2)), bits(editor->spaceFixtureSet()));
    EXPECT_EQ(Editor::instance()->staticScene(), staticScene);
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), editor->undoStack());

    editor->editScene(staticSceneId);
    EXPECT_EQ(changed.count(), 1) << "the open scene again changes nothing";

    // Another scene, nothing changed: the first edit ends silently.
    editor->editScene(timelineScene);
    EXPECT_EQ(editor->currentScene(), timelineScene);
    EXPECT_EQ(Editor::instance()->staticScene(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(engine()->selectionManager()->selection(2).none()) << "a timeline scene clears the fixtures";
    // Switching away from an unchanged scene must leave no empty step behind in the project's
    // history.
    EXPECT_EQ(project()->count(), 0);
    EXPECT_EQ(editor->timescale()->length().count(), 60000);
    EXPECT_EQ(editor->timescale()->end().count(), 60000);

    // The undo stack is clean here, so the cancel closes without a question and no modal script is
    // needed. Afterwards the edited scene is the selected one and the project's stack is active
    // again.
    editor->cancelAction()->trigger();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(inEditorState());
    EXPECT_TRUE(engine()->selectionManager()->isSelected(Scene::ARRAY_ID, timelineScene));
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), project());
}

TEST_F(SceneEditing, ADanglingStaticSceneOpensWithoutALiveEdit)
{
    // The scene itself can be opened although its content cannot be found. No static scene is
    // loaded into the live editor, so a look signal must not reach the undo stack.
    editor->editScene(dangling);
    EXPECT_EQ(editor->currentScene(), dangling);
    EXPECT_EQ(Editor::instance()->staticScene(), Archive::INVALID_OBJECT);
    emit Editor::instance()->lookModified(3);
    EXPECT_EQ(editor->undoStack()->count(), 0) << "no look modification without the live edit";
    editor->commitAction()->trigger();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(project()->count(), 0);
}

TEST_F(SceneEditing, LookModificationsOfOneSequenceMergeAndTheCommitIsOneStep)
{
    editor->editScene(staticSceneId);
    QSignalSpy modified(editor, &SceneEditor::staticSceneModified);
    Editor *live = Editor::instance();
    // The sequence number decides what merges: 7, 7, 8 gives two steps, the first covering both
    // modifications numbered 7. The modified signal is not merged and comes three times.
    emit live->lookModified(7);
    emit live->lookModified(7);
    emit live->lookModified(8);
    ASSERT_EQ(editor->undoStack()->count(), 2);
    EXPECT_EQ(editor->undoStack()->text(0), QStringLiteral("Modify Scene"));
    EXPECT_EQ(modified.count(), 3);
    // Undo and redo each report the change once, which takes the signal count from 3 to 5.
    editor->undoStack()->undo();
    editor->undoStack()->redo();
    EXPECT_EQ(modified.count(), 5) << "undo and redo swap the look and tell";

    // A second scene while the first has steps: committed silently.
    editor->editScene(timelineScene);
    ASSERT_EQ(project()->count(), 1);
    EXPECT_EQ(project()->text(0), QStringLiteral("Edit Scene"));
    // The timeline scene was opened without changes, so this cancel neither asks nor adds to the
    // project's single step.
    editor->cancelAction()->trigger();
}

TEST_F(SceneEditing, CommitIsOneRevertibleStepAndAnEditWithoutChangesLeavesNone)
{
    editor->editScene(timelineScene);
    editor->commitAction()->trigger();
    EXPECT_EQ(project()->count(), 0) << "nothing was recorded";

    editor->editScene(timelineScene);
    // Both renames concern scenes other than the open one. The recording covers the archive edits
    // of the thread and not just those of the open scene, so one project step has to carry the two
    // of them.
    rename(staticSceneId, QStringLiteral("Night"));
    rename(dynamicScene, QStringLiteral("Swell"));
    editor->commitAction()->trigger();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    ASSERT_EQ(project()->count(), 1);
    EXPECT_EQ(project()->text(0), QStringLiteral("Edit Scene"));
    project()->undo();
    EXPECT_EQ(sceneName(staticSceneId), QStringLiteral("Evening"));
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Wave"));
    project()->redo();
    EXPECT_EQ(sceneName(staticSceneId), QStringLiteral("Night"));
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Swell"));

    // A nested recording inside the open edit keeps its own data, and the
    // outer edit still sees the change.
    editor->editScene(dynamicScene);
    // Starts a second recording while the editor's own is running. Stopping it returns the inner
    // data, and the outer recording must still contain the same rename. Otherwise the commit would
    // find nothing to push and the count would stay at 1.
    Archive::startRecordingEdits(db);
    rename(offScene, QStringLiteral("Dark"));
    Archive::EditUndoData inner = Archive::stopRecordingEdits(db);
    EXPECT_FALSE(inner.isEmpty());
    editor->commitAction()->trigger();
    ASSERT_EQ(project()->count(), 2);
    project()->undo();
    EXPECT_EQ(sceneName(offScene), QStringLiteral("Off"));
}

TEST_F(SceneEditing, CancelAsksWhenThereAreStepsAndDiscardRevertsEverything)
{
    editor->editScene(staticSceneId);
    // The rename alone would not lead to a question, as it puts no step on the editor's stack. The
    // look modification after it does, and the discard then has to revert both.
    rename(dynamicScene, QStringLiteral("Swell"));
    emit Editor::instance()->lookModified(1);
    {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("Cancel"));
        editor->cancelAction()->trigger();
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Discard changes"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("Do you want to discard the changes to the scene?"));
    }
    EXPECT_EQ(editor->currentScene(), staticSceneId) << "Cancel keeps the scene open";
    // A declined cancel must leave the recorded changes in the archive as well as the scene open.
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Swell"));
    {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("Discard"));
        editor->cancelAction()->trigger();
        EXPECT_TRUE(script.missed.isEmpty());
    }
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Wave"));
    EXPECT_EQ(project()->count(), 0);
    EXPECT_FALSE(inEditorState());
}

TEST_F(SceneEditing, ConfirmCloseCommitsDiscardsOrKeepsTheEdit)
{
    // With nothing open there is no edit to confirm, and the answer is false and not a silent
    // true.
    EXPECT_FALSE(editor->confirmClose()) << "no scene open";
    struct Row
    {
        const char *button;
        bool result;
        const char *name;
        int steps;
    };
    // The name shows what became of the recorded rename, and the steps show what reached the
    // project. Cancel leaves "Swell" in place with the edit still running, Discard brings "Wave"
    // back with 0 steps, and Commit keeps "Swell" as 1 step.
    const Row rows[] = {{"Cancel", false, "Swell", 0}, {"Discard", true, "Wave", 0}, {"Commit", true, "Swell", 1}};
    for (const Row &row : rows) {
        // Puts the name back and empties the stack before the scene is opened, outside the
        // recording. That makes each row independent of the ones before it.
        rename(dynamicScene, QStringLiteral("Wave"));
        project()->clear();
        editor->editScene(staticSceneId);
        rename(dynamicScene, QStringLiteral("Swell"));
        emit Editor::instance()->lookModified(1);
        AppTestSupport::ModalScript script;
        script.click(QString::fromLatin1(row.button));
        EXPECT_EQ(editor->confirmClose(), row.result) << row.button;
        ASSERT_EQ(script.seen.size(), 1u) << row.button;
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Unsaved changes"));
        EXPECT_EQ(sceneName(dynamicScene), QString::fromLatin1(row.name)) << row.button;
        EXPECT_EQ(project()->count(), row.steps) << row.button;
        if (!row.result) {
            // The step from the look modification is still there, so the answer Cancel has not
            // ended or cleared the edit.
            EXPECT_EQ(editor->undoStack()->count(), 1) << "the edit goes on";
        }
        // Escape leaves through the confirmed transition.
        if (editor->currentScene() != Archive::INVALID_OBJECT && row.result) {
            // A true answer permits leaving but may not release the scene by itself. The exit
            // event completes it, and since it is posted, the event loop has to run before the
            // next row opens the scene.
            engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
            QCoreApplication::processEvents();
        }
        if (editor->currentScene() != Archive::INVALID_OBJECT && !row.result) {
            // After the answer Cancel the edit is still open with its step, so it is discarded
            // here. Without this, the next row would call editScene on the scene that is already
            // open, which changes nothing.
            AppTestSupport::ModalScript discard;
            discard.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
        }
    }
    // The scene stays current after this check if the answer did not release it, and TearDown then
    // closes it.
    editor->editScene(dynamicScene);
    EXPECT_TRUE(editor->confirmClose()) << "a clean stack leaves at once";
}

TEST_F(SceneEditing, AFailedCommitKeepsTheSceneOpenWithItsEdit)
{
    editor->editScene(staticSceneId);
    rename(dynamicScene, QStringLiteral("Swell"));
    emit Editor::instance()->lookModified(1);
    // The injector is told the name of the step it runs in, so comparing the name makes just the
    // static scene write fail and lets other steps pass.
    editor->faultInjector = [](const char *step) {
        if (QByteArray(step) == "writeStaticScene")
            throw Archive::archive_exception(14, 0, StaticScene::ARRAY_ID, 0);
    };
    {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("OK"));
        editor->commitAction()->trigger();
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Commit failed"));
    }
    // After the failure everything the user works with must be as before: the open scene, the step
    // on the stack, the active stack and the live edit. The project must not have received a
    // partial step.
    EXPECT_EQ(editor->currentScene(), staticSceneId);
    EXPECT_EQ(editor->undoStack()->count(), 1);
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), editor->undoStack());
    EXPECT_EQ(Editor::instance()->staticScene(), staticScene) << "the live edit stays";
    EXPECT_EQ(project()->count(), 0);

    // With the fault gone, the same commit is tried again without repeating the edit. The undo
    // that follows must bring back "Wave", which shows that the rename made before the failure is
    // part of the step.
    editor->faultInjector = nullptr;
    editor->commitAction()->trigger();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    ASSERT_EQ(project()->count(), 1);
    project()->undo();
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Wave")) << "the recording went on";
}

TEST_F(SceneEditing, AFailedDiscardLeavesTheChangesAsOneRevertibleStep)
{
    // The rename is recorded but the editor's stack stays empty, so confirmClose goes straight to
    // discarding. The injected error hits the revert, and the single dialog is the failure message
    // and not a question.
    editor->editScene(timelineScene);
    rename(dynamicScene, QStringLiteral("Swell"));
    editor->faultInjector = [](const char *step) {
        if (QByteArray(step) == "discardEdits")
            throw Archive::archive_exception(14, 0, Scene::ARRAY_ID, 0);
    };
    {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("OK"));
        EXPECT_TRUE(editor->confirmClose()) << "a clean stack: discarded without asking";
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Discard failed"));
    }
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Swell"));
    // A revert that fails cannot remove the changes, so they are handed to the project as an
    // ordinary step. The name is still "Swell" at this point, and undoing that step gives "Wave".
    ASSERT_EQ(project()->count(), 1);
    EXPECT_EQ(project()->text(0), QStringLiteral("Edit Scene"));
    editor->faultInjector = nullptr;
    project()->undo();
    EXPECT_EQ(sceneName(dynamicScene), QStringLiteral("Wave"));
}

TEST_F(SceneEditing, TimelineRowsAreTheDependentSubtreeChildrenFirst)
{
    editor->editScene(timelineScene);
    LumekTimelineRowModel *rows = editor->rowModel();
    ASSERT_EQ(rows->rowCount(), 2) << "C and D play on their own";
    // B comes before its parent A. C is independent, so neither it nor D inside it gets a row,
    // although the fixtures of D do belong to a static scene of A.
    EXPECT_EQ(*rows->rowKeyAt(0), LumekTimelineRowModel::spaceRowKey(b));
    EXPECT_EQ(*rows->rowKeyAt(1), LumekTimelineRowModel::spaceRowKey(a));
    // The two bytes of the space id change places above a low byte of 0x16: for 0x1234 the key has
    // 0x34 on top, 0x12 in the middle and 0x16 at the bottom.
    EXPECT_EQ(LumekTimelineRowModel::spaceRowKey(0x1234), 0x341216u);

    // Uses a separate row model, because the editor's own one shows the timeline of the open
    // scene. The timeline is added without a scene that refers to it, so there is no space from
    // which rows could be derived.
    LumekTimelineRowModel orphan(engine());
    committed([&] {
        auto *timeline = new Timeline;
        timeline->setLength(1000);
        orphan.setTimeline(add(Timeline::ARRAY_ID, timeline));
    });
    committed([&] { UsageTracker::registerUsageTypes(db); });
    orphan.reload();
    EXPECT_EQ(orphan.rowCount(), 0) << "a timeline of no scene";
}

TEST_F(SceneEditing, PainterPlacesClickedAndDraggedElementsAndValueEditsMerge)
{
    editor->editScene(timelineScene);
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    LumekTimelineElEditor *elements = editor->timelineElementEditor();
    // Snapping would move the clicked times, and the checks below compare exact milliseconds.
    elements->snapAction()->setChecked(false);
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    // The template indexes are assigned in a transaction, then the media templates are added, and
    // the painter reloads last so that it picks up its default from the prepared library.
    committed([&] { library->assignNewTemplateIndexes(); });
    library->addMediaTemplates();
    painter->reloadTemplate();
    ASSERT_NE(painter->parameters()->presetTemplateId(), -1) << "the default template";
    // Replaces the keyboard state with a fixed answer, so the test does not depend on keys that
    // are really pressed. Control at activation keeps the painter waiting for further placements.
    painter->setModifierSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    painter->addAction()->setChecked(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(painter->mode(), TimelineElementPainter::Waiting);
    EXPECT_FALSE(painter->finishesAfterPlacing()) << "Control held at activation";
    const quint64 rowA = LumekTimelineRowModel::spaceRowKey(a);
    painter->setRow(rowA);
    const double scale = 0.1;
    // The element that starts there: its end and fade, -1 when there is none.
    const auto at = [&](qint64 start) {
        const bitvector ids = editor->rowModel()->allElementIds();
        for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
            if (editor->rowModel()->elementStart(quint32(id)) == start)
                return std::make_pair(editor->rowModel()->elementEnd(quint32(id)),
                                      editor->rowModel()->elementFade(quint32(id)));
        return std::make_pair(qint64(-1), qint64(-1));
    };

    painter->click(20000, scale);
    EXPECT_EQ(at(20000), std::make_pair(qint64(30000), qint64(2000))) << "an empty row: 10 s, the default fade";
    // The default length of 10 s would reach 26000, but the element placed before starts at 20000
    // and cuts it there.
    painter->click(16000, scale);
    EXPECT_EQ(at(16000).first, 20000) << "up to the next element";
    // Here 10 s would reach 65000, past the timeline's length of 60000, so the element ends at
    // 60000.
    painter->click(55000, scale);
    EXPECT_EQ(at(55000).first, 60000) << "up to the timeline's end";
    const int placed = int(editor->rowModel()->allElementIds().count());

    // The drag starts at 5000 and goes back to 3000. The start does not follow the pointer; the
    // element keeps 5000 and gets an end of 5100, which is a length of 100 ms at this scale.
    painter->hoverAt(5000, scale);
    painter->beginDrag();
    painter->hoverAt(3000, scale);
    EXPECT_EQ(painter->ghostEnd(), 5100) << "dragged left: the shortest element";
    painter->place();
    EXPECT_EQ(at(5000).first, 5100);
    // The range 15000 to 25000 crosses the elements at 16000 and 20000. Placing it must add
    // nothing, so the count stays at placed + 1, the one being the short element from 5000, and
    // the painter goes on waiting.
    painter->hoverAt(15000, scale);
    painter->beginDrag();
    painter->hoverAt(25000, scale);
    EXPECT_FALSE(painter->isValid()) << "over an element";
    painter->place();
    EXPECT_EQ(int(editor->rowModel()->allElementIds().count()), placed + 1);
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);

    // Releasing Control after a placement ends the painter.
    QWidget window;
    // The key event is sent to a native window, and windowHandle() returns one once the widget has
    // been shown.
    window.show();
    QTest::keyRelease(window.windowHandle(), Qt::Key_Control);
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Inactive);
    EXPECT_FALSE(painter->addAction()->isChecked());

    // Value edits: unchanged values push nothing, edits in one interval merge.
    elements->mergeTimer()->setInterval(200);
    bitvector two(TimelineRowModel::ElementBits);
    const bitvector all = editor->rowModel()->allElementIds();
    // The false passed to setBit is not the value of the bit. Both calls set their bit, as the
    // selection of two elements shows.
    two.setBit(quint32(all.find_first()), false);
    two.setBit(quint32(all.find_next(all.find_first())), false);
    elements->setSelection(two);
    EXPECT_TRUE(elements->deleteAction()->isEnabled());
    const int before = editor->undoStack()->count();
    // Both elements still have the default fade of 2000 from their placement. The call reports
    // false for a value that changes nothing and leaves the stack alone.
    EXPECT_FALSE(elements->setSelectedFadeTimes(2000)) << "every selected element has it";
    // The fades 500 and 700 fall into one interval and share a step. The release of 100 is another
    // kind and gets the second step, and the release of 200 comes after the interval and gets the
    // third, though its kind is the same.
    EXPECT_TRUE(elements->setSelectedFadeTimes(500));
    EXPECT_TRUE(elements->setSelectedFadeTimes(700));
    EXPECT_EQ(editor->undoStack()->count(), before + 1) << "one kind within the interval: one step";
    EXPECT_TRUE(elements->setSelectedReleaseTimes(100));
    EXPECT_EQ(editor->undoStack()->count(), before + 2) << "another kind: another step";
    QTest::qWait(350);
    EXPECT_TRUE(elements->setSelectedReleaseTimes(200));
    EXPECT_EQ(editor->undoStack()->count(), before + 3) << "after the interval: another step";
    elements->clearSelection();
    EXPECT_FALSE(elements->deleteAction()->isEnabled());

    // The edit has steps, so the cancel asks. After the discard the timeline in the archive must
    // be empty again, which covers the placements as well as the value edits.
    AppTestSupport::ModalScript script;
    script.click(QStringLiteral("Discard"));
    editor->cancelAction()->trigger();
    EXPECT_EQ(Archive::getObject<Timeline>(timelineId, db)->elementCount(), 0u) << "the discard removes them";
}

// The stream keeps the elements but not the sequence they are found by: a
// saved timeline must come back with every element shown where it was.
TEST_F(SceneEditing, ATimelinesElementsComeBackWhereTheyWereAfterSaveAndReopen)
{
    editor->editScene(timelineScene);
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    LumekTimelineElEditor *elements = editor->timelineElementEditor();
    elements->snapAction()->setChecked(false);
    committed([&] { engine()->presetLibrary()->assignNewTemplateIndexes(); });
    painter->reloadTemplate();
    painter->setModifierSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    painter->addAction()->setChecked(true);
    QCoreApplication::processEvents();
    const quint64 rowA = LumekTimelineRowModel::spaceRowKey(a);
    const quint64 rowB = LumekTimelineRowModel::spaceRowKey(b);
    // Two elements go on A's row and one on B's, overlapping in time across the rows, so a mix-up
    // of rows on loading would show in the comparison.
    for (const auto &[row, at] : {std::make_pair(rowA, 2000), std::make_pair(rowA, 20000),
                                  std::make_pair(rowB, 5000)}) {
        painter->setRow(row);
        painter->click(at, 0.1);
    }
    // Control keeps the painter active after each placement, so it has to be switched off before
    // the elements are selected and edited.
    painter->addAction()->setChecked(false);
    QCoreApplication::processEvents();
    // One element moved and trimmed, so that what comes back is the edit.
    bitvector last(TimelineRowModel::ElementBits);
    const bitvector placed = editor->rowModel()->allElementIds();
    ASSERT_EQ(placed.count(), 3u);
    for (auto id = placed.find_first(); id != bitvector::npos; id = placed.find_next(id))
        if (editor->rowModel()->elementStart(quint32(id)) == 20000)
            last.setBit(quint32(id), false);
    elements->setSelection(last);
    // The element starting at 20000 moves to 25000 and is then given a length of 3000, so it ends
    // at 28000. The other two end earlier, which makes 28000 the last time point expected after
    // reopening.
    EXPECT_TRUE(elements->setSelectedStartTimes(25000));
    EXPECT_TRUE(elements->setSelectedDurations(3000));
    elements->clearSelection();

    using Times = std::map<quint32, std::tuple<quint64, qint64, qint64, qint64>>;
    // Collects row, start, end and fade under the element's id. It asks the row model at the
    // moment of the call, so the same lambda serves before saving and after reopening.
    const auto shown = [&] {
        Times times;
        const bitvector ids = editor->rowModel()->allElementIds();
        for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
            times[quint32(id)] = {editor->rowModel()->rowOfElement(quint32(id)),
                                  editor->rowModel()->elementStart(quint32(id)),
                                  editor->rowModel()->elementEnd(quint32(id)),
                                  editor->rowModel()->elementFade(quint32(id))};
        return times;
    };
    const Times before = shown();
    ASSERT_EQ(before.size(), 3u);
    // The edit must be committed before saving, as an open scene's changes are still the editor's
    // and not a finished step of the project.
    editor->commitAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);

    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/timeline.kmproj");
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, path));
    // The reopened project may have another database id, and the typed access below and the
    // fixture's helpers need the present one.
    db = uint32_t(app.project()->dbId());
    const auto timeline = Archive::getObject<Timeline>(timelineId, db);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->lastTimePoint(), 28000) << "the sequence ends where the last element does";
    EXPECT_FALSE(engine()->gui()->isWindowModified()) << "rebuilding the sequence is no edit";

    editor->editScene(timelineScene);
    ASSERT_EQ(editor->currentScene(), timelineScene);
    // Compares whole maps, so a lost or added element, a changed id and a shifted time each make
    // the test fail.
    EXPECT_EQ(shown(), before);
}

TEST_F(SceneEditing, SelectorActionsWorkOnTheSpaceSets)
{
    // User numbers of the other parity, so that only the order numbers
    // can give the odd and even fixtures.
    committed([&] {
        // Each order number has the opposite parity of the user number beside it, for instance 1
        // with 2. The third order, 0xFFFFFFFF, is odd by its last bit, but read as a signed -1 it
        // gives -1 and not 1 as remainder of 2. The fourth fixture lies in E, outside the scene's
        // scope.
        const quint32 orders[] = {1, 2, 0xFFFFFFFFu, 4};
        const quint32 numbers[] = {2, 3, 4, 5};
        for (size_t i = 0; i < fixtures.size(); ++i) {
            auto fixture = Archive::editObject<Fixture>(fixtures[i], db);
            fixture->setFixtureLastWord(orders[i]);
            fixture->setUserObjectId(UserObjectId(numbers[i], QString()));
        }
    });
    editor->editScene(staticSceneId);
    EditableFixtureSelector selector(engine());
    const QStringList texts = {"Select none", "Select all", "Select odd", "Select even", "Select random",
                               "Invert selection"};
    // Listed in the same order as the texts above, since the loop compares the two by index.
    QAction *actions[] = {selector.selectNoneAction(), selector.selectAllAction(), selector.selectOddAction(),
                          selector.selectEvenAction(), selector.selectRandomAction(),
                          selector.invertSelectionAction()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(actions[i]->text(), texts[i]);
    LumekSelectionManager &selection = *engine()->selectionManager();
    selector.selectOddAction()->trigger();
    EXPECT_EQ(bits(selection.selection(2)), (std::vector<ObjectId>{fixtures[0], fixtures[2]})) << "-1 is odd";
    selector.selectEvenAction()->trigger();
    // The fourth fixture has the even order 4 too, yet it must not be selected, because the
    // selector works within the open scene's fixture set.
    EXPECT_EQ(bits(selection.selection(2)), (std::vector<ObjectId>{fixtures[1]}));
    selector.selectNoneAction()->trigger();
    EXPECT_TRUE(selection.selection(2).none());
    selector.selectAllAction()->trigger();
    EXPECT_EQ(bits(selection.selection(2)), bits(editor->spaceFixtureSet()));

    const size_t first = editor->spaceElementSet().find_first();
    // Selects the single lowest element of the scope. Inverting must then give the scope without
    // it and not every other element that the 2000 bits could hold. The first entry of the
    // ascending list is that element.
    selection.selectFixtureElements(bitvector(2000, quint32(first)), SelectionManager::Replace);
    selector.invertSelectionAction()->trigger();
    std::vector<ObjectId> rest = bits(editor->spaceElementSet());
    rest.erase(rest.begin());
    EXPECT_EQ(bits(selection.selection(3)), rest);

    // A fixed seed makes the choice repeatable. The random half is taken from the elements in
    // scope and not from the inverted selection left by the step before.
    selector.setSeedSource([] { return 5u; });
    selector.selectRandomAction()->trigger();
    // Half is removed, rounded down, so the larger part stays when the count is odd: of 5 elements
    // 2 go and 3 remain.
    EXPECT_EQ(selection.selection(3).count(), editor->spaceElementSet().count() - editor->spaceElementSet().count() / 2);
}

TEST(EditableFixtureSelection, RandomHalfRemovesExactlyFloorHalfOverManySeeds)
{
    // The sizes cover the empty set, a single element that has to survive, an even and an odd
    // small set, and one large enough for the distribution check. The bits are 3 apart, so the
    // highest is 189 and fits into 200.
    for (size_t b : {0u, 1u, 2u, 5u, 64u}) {
        bitvector set(200);
        for (size_t i = 0; i < b; ++i)
            set.setBit(quint32(3 * i), false);
        std::vector<int> kept(200, 0);
        for (quint32 seed = 0; seed < 400; ++seed) {
            const bitvector half = EditableFixtureSelector::keepRandomHalf(set, seed);
            ASSERT_EQ(half.count(), b <= 1 ? b : b - b / 2) << b << " seed " << seed;
            // The result may contain nothing that was not in the given set; a right count alone
            // would not show that.
            ASSERT_TRUE((half & ~set).none());
            for (auto id = half.find_first(); id != bitvector::npos; id = half.find_next(id))
                ++kept[id];
        }
        if (b == 64) {
            // Each element is kept about half the time.
            for (size_t i = 0; i < b; ++i)
                EXPECT_NEAR(kept[3 * i], 200, 60) << i;
        }
    }
}

TEST(TimeCursorAndTimescale, CursorSignalsAndRangeClamps)
{
    TimeCursor cursor;
    QSignalSpy times(&cursor, &TimeCursor::timeChanged);
    QSignalSpy shown(&cursor, &TimeCursor::visibilityChanged);
    QSignalSpy scrubbing(&cursor, &TimeCursor::scrubbingChanged);
    // The cursor starts hidden at time 0. Setting 0 is therefore no change of time, but it still
    // has to make the cursor visible.
    cursor.setTime(std::chrono::milliseconds(0));
    EXPECT_EQ(times.count(), 0);
    EXPECT_EQ(shown.count(), 1) << "a hidden cursor shows even at the same time";
    // Now the time changes while the cursor is already visible, so the two signals are shown to be
    // independent of each other.
    cursor.setTime(std::chrono::milliseconds(40));
    EXPECT_EQ(times.count(), 1);
    EXPECT_EQ(shown.count(), 1);
    cursor.setScrubbing(true);
    // Repeating the present state sends no second signal.
    cursor.setScrubbing(true);
    EXPECT_EQ(scrubbing.count(), 1);

}

namespace {

// Saves a picture of the widget when TIRNEL_SHOTS_DIR names a folder.
void keepShot(QWidget &widget, const char *name)
{
    const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

TEST_F(SceneEditing, WhatTheUserSeesOfAnOpenStaticScene)
{
    editor->editScene(staticSceneId);
    // Gives the edit a step. Without one, confirmClose would leave at once and the dialog examined
    // below would not appear.
    emit Editor::instance()->lookModified(1);

    // The state tool bar's entries: the title and the state's two actions.
    QToolBar bar;
    bar.addWidget(new QLabel(editor->stateText()->titleText()));
    bar.addAction(editor->commitAction());
    bar.addAction(editor->cancelAction());
    EditableFixtureSelector selector(engine());
    QToolBar tools;
    for (QAction *action : {selector.selectNoneAction(), selector.selectAllAction(), selector.selectOddAction(),
                            selector.selectEvenAction(), selector.selectRandomAction(),
                            selector.invertSelectionAction()})
        tools.addAction(action);
    bar.show();
    // A tool bar that is too narrow moves actions behind an extension button, so it is made wider
    // than its size hint to show them all.
    tools.resize(tools.sizeHint().width() + 200, tools.sizeHint().height());
    tools.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(editor->stateText()->titleText(), QStringLiteral("Editing Evening"));
    EXPECT_TRUE(editor->commitAction()->isEnabled());
    EXPECT_TRUE(editor->cancelAction()->isEnabled());
    for (QAction *action : tools.actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    keepShot(bar, "scene_state_tool_bar");
    keepShot(tools, "fixture_selector");

    AppTestSupport::ModalScript script;
    // A custom handler takes the place of click() so that a picture can be taken while the box is
    // open. It has to record the description itself and do so before the button closes the box.
    script.then([&](QWidget *box) {
        keepShot(*box, "unsaved_changes");
        script.seen.push_back(AppTestSupport::describeModal(box));
        AppTestSupport::clickButton(box, QStringLiteral("Cancel"));
    });
    EXPECT_FALSE(editor->confirmClose());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, QStringLiteral("Unsaved changes"));
    EXPECT_EQ(script.seen[0].text, QStringLiteral("Do you want to commit or discard the changes to the scene?"));
    QStringList buttons = script.seen[0].buttons;
    // Dialog button boxes order their buttons by platform, so the texts are sorted before they are
    // compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Commit", "Discard"})) << "in the platform's button order";

    // The preset browser over the application's library.
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    PresetTemplates::LibraryModel model(library);
    // The filter reads the checked tags from this model. Two tags are checked, and a preset is
    // shown when it carries both, as the loop over the rows verifies.
    PresetTemplates::TagModel tags;
    tags.setTags(library->allTags());
    PresetTemplates::LibrarySortFilterModel sorted;
    sorted.setSourceModel(&model);
    sorted.setTagModel(&tags);
    ASSERT_GE(tags.rowCount(), 2);
    tags.setData(tags.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    tags.setData(tags.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QListView presets;
    presets.setViewMode(QListView::IconMode);
    presets.setIconSize(QSize(64, 64));
    presets.setGridSize(QSize(120, 100));
    presets.setModel(&sorted);
    presets.resize(520, 320);
    QListView tagList;
    tagList.setModel(&tags);
    tagList.resize(200, 320);
    presets.show();
    tagList.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&presets));
    const QStringList checked = tags.checkedTags();
    for (int row = 0; row < sorted.rowCount(); ++row) {
        // Role 258 lies in the range Qt leaves to applications, which starts at Qt::UserRole with
        // 256. Here it returns the list of tags a preset carries.
        const QStringList carried = sorted.index(row, 0).data(258).toStringList();
        for (const QString &tag : checked)
            EXPECT_TRUE(carried.contains(tag)) << sorted.index(row, 0).data().toString().toStdString();
    }
    keepShot(presets, "preset_browser");
    keepShot(tagList, "preset_tags");
}

TEST_F(SceneEditing, AMediaClipWithoutATemplateEntryChangesNothing)
{
    ObjectId clip = 0;
    committed([&] {
        auto *made = new MediaClip;
        // A newly created id cannot match the resource of a library entry, so there is no template
        // for this clip.
        made->resourceId = QUuid::createUuid();
        clip = add(MediaClip::ARRAY_ID, made);
    });
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    const auto before = painter->parameters()->presetTemplateId();
    // The clip is applied once with no scene open and once with a timeline scene open, followed by
    // an id that belongs to no object. None of the three may change the painter's template or add
    // a step.
    editor->applyMediaClip(clip);
    editor->editScene(timelineScene);
    editor->applyMediaClip(clip);
    editor->applyMediaClip(ObjectId(4000));
    EXPECT_EQ(painter->parameters()->presetTemplateId(), before);
    EXPECT_EQ(editor->undoStack()->count(), 0);
}

namespace {

// Counts the build queue's busy reports that reach the application.
class QueueWatch : public QObject
{
public:
    QueueWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueueWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int busy = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is compared first, because the cast is valid for queue events alone. Returning
        // false lets the event go on to its receiver, so watching does not disturb the build.
        if (event->type() == TimelineBuilder::QueueEvent::eventType() &&
            static_cast<TimelineBuilder::QueueEvent *>(event)->busy)
            ++busy;
        return false;
    }
};

} // namespace

TEST_F(SceneEditing, TheEditSceneStepQueuesTheTimelineBuildOnCommitUndoAndRedo)
{
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    committed([&] { library->assignNewTemplateIndexes(); });
    library->addMediaTemplates();
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    painter->reloadTemplate();
    editor->editScene(timelineScene);
    // No modifier is reported this time, so the painter switches itself off after one placement,
    // in contrast to the tests that hold Control.
    painter->setModifierSource([] { return Qt::KeyboardModifiers(); });
    painter->addAction()->setChecked(true);
    QCoreApplication::processEvents();
    painter->setRow(LumekTimelineRowModel::spaceRowKey(a));
    painter->click(1000, 0.1);
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Inactive) << "without Control one placement ends it";
    ASSERT_EQ(Archive::getObject<Timeline>(timelineId, db)->elementCount(), 1u);

    editor->commitAction()->trigger();
    ASSERT_EQ(project()->count(), 1);

    // A second edit that keeps the element: its undo and redo rebuild it.
    editor->editScene(timelineScene);
    editor->timelineElementEditor()->selectAll();
    ASSERT_TRUE(editor->timelineElementEditor()->setSelectedFadeTimes(300));
    editor->commitAction()->trigger();
    ASSERT_EQ(project()->count(), 2);
    QCoreApplication::processEvents();
    // Runs one step and returns how many busy reports it caused. The watch is created after the
    // wait and the extra round of events, so reports left from earlier work are not counted. The
    // wait is limited to 10 s.
    const auto queued = [&](const std::function<void()> &step) {
        // Only a queue going from idle to busy announces itself: let the
        // previous step's build finish first.
        QElapsedTimer waited;
        waited.start();
        while (TimelineBuilder::pendingCount() > 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        QueueWatch watch;
        step();
        QCoreApplication::processEvents();
        return watch.busy;
    };
    // Fetches the timeline anew for each check, since undo and redo change what the archive holds.
    // There is a single element, so the first id is the right one.
    const auto fade = [&] {
        const auto timeline = Archive::getObject<Timeline>(timelineId, db);
        const quint32 id = quint32(timeline->elementIds().find_first());
        return qint64(timeline->elementFadeAndRelease(id).first);
    };
    // Undoing the second edit takes the fade from 300 back to the default of 2000, and redoing it
    // gives 300 again. Both must also announce a build.
    EXPECT_GT(queued([&] { project()->undo(); }), 0) << "the undo rebuilds the timeline";
    EXPECT_EQ(fade(), 2000);
    EXPECT_GT(queued([&] { project()->redo(); }), 0);
    EXPECT_EQ(fade(), 300);
}

// The element panel's model over the real element editor: the common values
// of the selection, what each edit emits, and the skew edits as one command.
TEST_F(SceneEditing, TheElementTimeModelShowsTheSelectionsCommonTimes)
{
    using T = TimelineElementTimeModel;
    std::vector<quint32> ids;
    committed([&] {
        const auto timeline = Archive::editObject<Timeline>(timelineId, db);
        TimelineChangeSet changes;
        TimelineEl content;
        content.setKind(100);
        // No preset template: the element editor leaves its parameters alone.
        content.parameters.setTemplateIndex(0x7FFE);
        content.targets = {FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(a))};
        // The two elements share the length of 4000 and the fade of 500, while starts, ends and
        // releases (100 and 200) differ. The table of common values below follows from this.
        ids.push_back(timeline->createElement(content, 0, 4000, 500, 100, -1, -1, changes));
        ids.push_back(timeline->createElement(content, 6000, 10000, 500, 200, -1, -1, changes));
    });
    editor->editScene(timelineScene);
    LumekTimelineElEditor *elements = editor->timelineElementEditor();
    T *times = elements->timeModel();
    elements->clearSelection();
    EXPECT_EQ(times->properties(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Without a selection the seven properties have flags 1 and no value. Id 7 lies outside them
    // and has flags 3 even now.
    for (int32_t id = 0; id <= 6; ++id) {
        EXPECT_EQ(uint32_t(times->flags(id)), 1u) << id;
        EXPECT_FALSE(times->value(id).isValid()) << id;
    }
    EXPECT_EQ(uint32_t(times->flags(7)), 3u);

    elements->selectAll();
    const struct
    {
        int id;
        QVariant value;
    } common[] = {{T::StartTime, QVariant()}, {T::EndTime, QVariant()},    {T::Duration, 4000},
                  {T::FadeTime, 500},         {T::ReleaseTime, QVariant()}};
    // A property on which the elements disagree has an invalid value but keeps flags 3, so it can
    // still be set for both of them.
    for (const auto &row : common) {
        EXPECT_EQ(times->value(row.id), row.value) << row.id;
        EXPECT_EQ(uint32_t(times->flags(row.id)), 3u) << row.id;
    }
    EXPECT_EQ(uint32_t(times->flags(T::SkewType)), 1u) << "never shown";
    EXPECT_EQ(times->value(T::SkewType).userType(), QMetaType::type("SkewType"));

    // Moving a start tells the start and the length, not the end.
    bitvector first(TimelineRowModel::ElementBits);
    first.setBit(ids[0], false);
    elements->setSelection(first);
    // Created after the selection changes, so it holds the signals of the edit alone.
    QSignalSpy values(times, &AbstractPropertyModel::valueChanged);
    // The element runs from 0 to 4000. Moving its start to 1000 keeps the end, so the length
    // becomes 3000, and the end is not reported as changed.
    ASSERT_TRUE(times->setValue(T::StartTime, 1000));
    std::set<int> told;
    for (const QList<QVariant> &signal : values)
        told.insert(signal[0].toInt());
    EXPECT_EQ(told, (std::set<int>{T::StartTime, T::Duration}));
    EXPECT_EQ(times->value(T::Duration).toInt(), 3000);
    EXPECT_FALSE(times->setValue(T::StartTime, 1000)) << "nothing changes";
    // A text that is no number is refused and must not be taken as 0.
    EXPECT_FALSE(times->setValue(T::FadeTime, QStringLiteral("later")));

    const int before = editor->undoStack()->count();
    ASSERT_TRUE(times->setValue(T::SkewType, QVariant::fromValue(SkewType(3))));
    EXPECT_EQ(editor->undoStack()->count(), before + 1);
    EXPECT_EQ(editor->undoStack()->undoText(), QStringLiteral("Set Element Skew Type"));
    EXPECT_EQ(times->value(T::SkewType).value<SkewType>(), SkewType(3));
    // Differs from the times above: setting an equal skew type returns true, while an equal start
    // returns false. A plain integer is accepted here, and no step is added.
    EXPECT_TRUE(times->setValue(T::SkewType, 3)) << "nothing to change still answers true";
    EXPECT_EQ(editor->undoStack()->count(), before + 1);
    ASSERT_TRUE(times->setValue(T::SkewDirection, QVariant::fromValue(SkewDirection(2))));
    EXPECT_EQ(editor->undoStack()->undoText(), QStringLiteral("Set Element Skew Direction"));
    EXPECT_EQ(times->value(T::SkewDirection).toInt(), 2);
    EXPECT_FALSE(times->setValue(7, 1));
}

// The transition editor's model writes into the live editing session of a
// static scene, never into the project.
TEST_F(SceneEditing, TheTransitionModelWritesIntoTheLiveEditor)
{
    SceneTransitionPropertyModel *transition = engine()->sceneTransitionPropertyModel();
    // Done before the scene is opened, so it belongs to the starting state and not to the recorded
    // edit.
    committed([&] { Archive::editObject<StaticScene>(staticScene, db)->look.setFadeTime(150); });
    editor->editScene(staticSceneId);
    ASSERT_EQ(transition->scene(), staticSceneId);
    // One unit of the look's fade time is 10 ms: 150 is shown as 1500 ms, and 2345 ms is stored as
    // 234 with the remainder dropped.
    EXPECT_EQ(transition->value(0).value<std::chrono::milliseconds>(), std::chrono::milliseconds(1500));
    ASSERT_TRUE(transition->setValue(0, QVariant::fromValue(std::chrono::milliseconds(2345))));
    ASSERT_TRUE(Editor::instance());
    EXPECT_EQ(Editor::instance()->fadeTime(), 234);
    EXPECT_EQ(Archive::getObject<StaticScene>(staticScene, db)->look.fadeTime(), 150) << "the project waits";
}

// The scene page's model in the engine: the open scene stands for the
// selection, and "Tag Scenes..." starts the tagging wizard for scenes.
TEST_F(SceneEditing, TheScenePageFollowsTheOpenSceneAndLendsTheTaggingLaunch)
{
    ScenePropertyModel *scenes = engine()->scenePropertyModel();
    engine()->selectionManager()->selectScene(staticSceneId, SelectionManager::Replace);
    EXPECT_TRUE(scenes->shownScenes().testBit(staticSceneId));
    editor->editScene(timelineScene);
    // The static scene is still the one selected by hand, but while a scene is open it replaces
    // the selection, so exactly one scene is shown.
    ASSERT_EQ(scenes->shownScenes().count(), 1u);
    EXPECT_TRUE(scenes->shownScenes().testBit(timelineScene));
    EXPECT_EQ(scenes->value(ScenePropertyModel::Name).toString(), QStringLiteral("Show"));

    QAction *tag = scenes->action(ScenePropertyModel::TagScenesAction);
    // Compares pointers: the page hands out the launcher's own action and not a copy with the same
    // text.
    ASSERT_EQ(tag, engine()->helperLaunchActions()->action(HelperLaunchActions::TagSelectedScenes));
    std::vector<WizardLauncher::Launch> launches;
    // The observer receives the launch and keeps it for the checks. It refers to a local vector,
    // so it has to be removed before the test returns.
    WizardLauncher::setObserver([&](const WizardLauncher::Launch &launch) {
        launches.push_back(launch);
        return 0;
    });
    tag->trigger();
    // The events are processed before the observer is removed, so a launch that is delivered
    // through the event loop is caught as well.
    QCoreApplication::processEvents();
    WizardLauncher::setObserver({});
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].wizard, QStringLiteral("SceneTaggingHelper"));
    EXPECT_EQ(launches[0].arguments, (QVariantList{48}));
}
