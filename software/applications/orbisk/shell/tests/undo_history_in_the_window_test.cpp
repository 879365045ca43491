// The undo history as a designer meets it in the main window while the
// project plays: a field typed several times, the project saved in between,
// undone past the save and redone back; objects deleted while selected, in
// more ways than one, and brought back; the selection of a project closed
// and opened again.

#include "editing_while_simulated_fixture.h"
#include "failing_space_colours.h"
#include "page_input_steps.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/properties/space_properties_widget.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/station.h"

#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QUndoGroup>

#include <stdexcept>

namespace editing_while_simulated {

namespace {

using PageInput::type;

// A space move that fails before its commit while `failing` is set.
class MoveThatCanFail : public SetSpacePositionCommand
{
public:
    MoveThatCanFail(ObjectId space, qreal x, const bool &failing)
        : SetSpacePositionCommand(PositionMap{{space, QPointF(x, 100)}}), m_failing(failing)
    {}
    int id() const override { return -1; }

protected:
    void beforeEdit() override
    {
        if (m_failing)
            throw std::runtime_error("refused");
        SetSpacePositionCommand::beforeEdit();
    }

private:
    const bool &m_failing;
};

class UndoHistoryInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (!HasFatalFailure())
            showTheWindow();
    }

    SpacePropertiesWidget *spacePage() const
    {
        return qobject_cast<SpacePropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SpaceProperties));
    }
    QUndoStack *history() const { return engine()->undoManager()->projectStack(); }
    qreal hallX() const { return Archive::getObject<Space>(hall, db)->location.position.x(); }
    void selectSpace(ObjectId space)
    {
        engine()->selectionManager()->selectSpace(space, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    // Selected ids of the plan's kinds that name no object of the project.
    std::vector<std::string> dangling() const
    {
        std::vector<std::string> found;
        const auto check = [&](Archive::ArrayId array, const char *kind, auto exists) {
            for (ObjectId id : selected(array)) {
                if (!exists(id))
                    found.push_back(std::string(kind) + " " + std::to_string(id));
            }
        };
        check(Fixture::ARRAY_ID, "fixture", [&](ObjectId id) { return bool(Archive::getObject<Fixture>(id, db)); });
        check(FixtureInstance::ARRAY_ID, "instance",
              [&](ObjectId id) { return bool(Archive::getObject<FixtureInstance>(id, db)); });
        check(Scene::ARRAY_ID, "scene", [&](ObjectId id) { return bool(Archive::getObject<Scene>(id, db)); });
        check(Space::ARRAY_ID, "space", [&](ObjectId id) { return bool(Archive::getObject<Space>(id, db)); });
        check(Station::ARRAY_ID, "station", [&](ObjectId id) { return bool(Archive::getObject<Station>(id, db)); });
        return found;
    }

    QTemporaryDir folder;
};

} // namespace

// Moves typed into one field are one step until the project is saved; the
// first move after the save is a step of its own, so that one undo goes
// back to what was saved and not past it. Undo and redo are edits: each
// marks the window modified again, also back at the saved state.
TEST_F(UndoHistoryInTheWindow, TypedMovesMergeUntilSavedAndUndoStopsAtTheSavedValue)
{
    play({hallScene, foyerScene});
    selectSpace(hall);
    ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("SpacePropertiesWidget"));
    ASSERT_EQ(hallX(), 100);

    type(spacePage()->xBox(), QStringLiteral("35"));
    type(spacePage()->xBox(), QStringLiteral("40"));
    ASSERT_EQ(hallX(), 400);
    EXPECT_EQ(history()->count(), 1) << "moves of one space typed in turn are one step";
    ASSERT_TRUE(saveAsNew(folder.filePath(QStringLiteral("moved.kmproj"))));
    EXPECT_FALSE(gui()->isWindowModified());

    type(spacePage()->xBox(), QStringLiteral("50"));
    ASSERT_EQ(hallX(), 500);
    EXPECT_TRUE(gui()->isWindowModified());
    EXPECT_EQ(history()->count(), 2) << "a move after the save is not folded into the one before it";

    undo();
    EXPECT_EQ(hallX(), 400) << "one undo goes back to what was saved";
    EXPECT_TRUE(gui()->isWindowModified());
    undo();
    EXPECT_EQ(hallX(), 100);
    redo();
    redo();
    EXPECT_EQ(hallX(), 500);
    EXPECT_EQ(spacePage()->xBox()->value(), 500);
    expectPlaying(bothScenesPlaying(), "undone and redone");

    // What was saved is what opens.
    ASSERT_TRUE(closeAndOpen(folder.filePath(QStringLiteral("moved.kmproj"))));
    EXPECT_EQ(hallX(), 400);
    EXPECT_EQ(history()->count(), 0);
    EXPECT_FALSE(gui()->isWindowModified());
}

// An edit whose first run fails changes nothing, and that includes the
// steps undone before it: they all redo. An edit that runs still takes
// their place, as ever.
TEST_F(UndoHistoryInTheWindow, AFailedEditKeepsWhatWasUndoneForRedo)
{
    const auto foyerX = [&] { return Archive::getObject<Space>(foyer, db)->location.position.x(); };
    const auto hallName = [&] { return Archive::getObject<Space>(hall, db)->name(); };
    play({hallScene, foyerScene});
    const QString name = hallName();
    selectSpace(hall);
    type(spacePage()->xBox(), QStringLiteral("35"));
    type(spacePage()->nameEdit(), QStringLiteral("Great hall"));
    selectSpace(foyer);
    type(spacePage()->xBox(), QStringLiteral("150"));
    ASSERT_EQ(history()->count(), 3);
    const auto spaceCount = [&] {
        int n = 0;
        for (auto spaces = Archive::objects<Space>(db); spaces.next();)
            ++n;
        return n;
    };
    const int spaces = spaceCount();

    undo();
    undo();
    undo();
    ASSERT_EQ(hallX(), 100);
    ASSERT_EQ(foyerX(), 1400);
    {
        FailingSpaceColours failing;
        EXPECT_EQ(drawSpace(QPointF(100, 1000)), Archive::INVALID_OBJECT);
        EXPECT_EQ(failing.failures, QStringList{"Create Space command"});
    }
    EXPECT_EQ(spaceCount(), spaces);
    EXPECT_EQ(history()->count(), 3) << "the undone steps are still there";
    EXPECT_EQ(history()->index(), 0);
    EXPECT_TRUE(engine()->undoManager()->redoAction()->isEnabled());

    redo();
    redo();
    redo();
    EXPECT_EQ(hallX(), 350);
    EXPECT_EQ(hallName(), "Great hall");
    EXPECT_EQ(foyerX(), 1500);
    EXPECT_EQ(spacePage()->xBox()->value(), 1500);
    expectPlaying(bothScenesPlaying(), "redone after a failed edit");

    // An edit that runs after an undo drops what was undone.
    undo();
    undo();
    type(spacePage()->xBox(), QStringLiteral("160"));
    EXPECT_EQ(history()->count(), 2);
    EXPECT_FALSE(engine()->undoManager()->redoAction()->isEnabled());
    EXPECT_EQ(foyerX(), 1600);
    EXPECT_EQ(hallX(), 350);
    EXPECT_EQ(hallName(), name);
}

// An undo or redo that fails changes nothing, and the history says so: the
// same step stays next to undo or redo, under the same name, and runs once
// the fault has passed.
TEST_F(UndoHistoryInTheWindow, AFailedUndoOrRedoStaysWhereItWas)
{
    play({hallScene, foyerScene});
    QStringList failures;
    auto keptError = std::move(EditHooks::otherError());
    EditHooks::otherError() = [&](const QString &text) { failures << text; };
    bool failing = false;
    LumekUndoManager &manager = *engine()->undoManager();
    ASSERT_TRUE(push(std::make_unique<MoveThatCanFail>(hall, 200, failing)));
    ASSERT_TRUE(push(std::make_unique<MoveThatCanFail>(hall, 300, failing)));
    ASSERT_EQ(hallX(), 300);
    undo();
    ASSERT_EQ(hallX(), 200);

    const struct
    {
        const char *run;
        QAction *action;
        qreal failedX;
        qreal doneX;
        int doneIndex;
    } runs[] = {
        {"undo", manager.undoAction(), 200, 100, 0},
        {"redo", manager.redoAction(), 100, 200, 1},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.run);
        const int index = history()->index();
        const QString undoText = manager.undoAction()->text();
        const QString redoText = manager.redoAction()->text();
        const bool canUndo = manager.undoAction()->isEnabled();
        failing = true;
        run.action->trigger();
        QCoreApplication::processEvents();
        failing = false;
        EXPECT_EQ(failures.size(), 1);
        failures.clear();
        EXPECT_EQ(hallX(), run.failedX) << "nothing moved";
        EXPECT_EQ(history()->index(), index);
        EXPECT_EQ(history()->count(), 2);
        EXPECT_EQ(manager.undoAction()->text(), undoText);
        EXPECT_EQ(manager.redoAction()->text(), redoText);
        EXPECT_EQ(manager.undoAction()->isEnabled(), canUndo);
        EXPECT_TRUE(manager.redoAction()->isEnabled());

        run.action->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(hallX(), run.doneX) << "the same step runs once the fault has passed";
        EXPECT_EQ(history()->index(), run.doneIndex);
    }
    redo();
    EXPECT_EQ(hallX(), 300);
    EXPECT_EQ(history()->index(), 2);
    EXPECT_TRUE(failures.isEmpty());
    EditHooks::otherError() = std::move(keptError);
}

// Whatever takes a selected object out of the project takes it out of the
// selection, and neither undo nor redo leaves the selection naming an
// object that is not there.
TEST_F(UndoHistoryInTheWindow, ASelectedObjectDeletedAnyWayLeavesTheSelection)
{
    play({hallScene, foyerScene});
    LumekSelectionManager &selection = *engine()->selectionManager();
    const struct
    {
        const char *how;
        std::function<void()> select;
        std::function<void()> remove;
        std::function<bool()> gone;
    } ways[] = {
        {"a scene deleted from its page", [&] { selection.selectScene(foyerScene, SelectionManager::Replace); },
         [&] { engine()->scenePropertyModel()->action(ScenePropertyModel::DeleteAction)->trigger(); },
         [&] { return !Archive::getObject<Scene>(foyerScene, db); }},
        {"a scene that goes with its space", [&] { selection.selectScene(hallScene, SelectionManager::Replace); },
         [&] {
             bitvector spaces(30);
             spaces.setBit(hall, false);
             push(std::make_unique<DeleteSpacesCommand>(spaces, engine()));
         },
         [&] { return !Archive::getObject<Scene>(hallScene, db); }},
        {"a fixture that goes with its space",
         [&] { selection.selectFixtureInstance(dimmerF.instance, SelectionManager::Replace); },
         [&] {
             bitvector spaces(30);
             spaces.setBit(foyer, false);
             push(std::make_unique<DeleteSpacesCommand>(spaces, engine()));
         },
         [&] { return !Archive::getObject<FixtureInstance>(dimmerF.instance, db); }},
        {"a space whose drawing is undone",
         [&] {
             const ObjectId drawn = drawSpace(QPointF(100, 900));
             ASSERT_NE(drawn, Archive::INVALID_OBJECT);
             selectSpace(drawn);
         },
         [&] { undo(); }, [&] { return selected(Space::ARRAY_ID).empty(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const int steps = history()->index();
        way.select();
        QCoreApplication::processEvents();
        ASSERT_FALSE(selected(Scene::ARRAY_ID).empty() && selected(FixtureInstance::ARRAY_ID).empty() &&
                     selected(Space::ARRAY_ID).empty());
        way.remove();
        QCoreApplication::processEvents();
        ASSERT_TRUE(way.gone());
        EXPECT_EQ(dangling(), std::vector<std::string>{});

        if (history()->index() > steps) {
            undo();
            EXPECT_FALSE(way.gone());
            EXPECT_EQ(dangling(), std::vector<std::string>{});
            redo();
            EXPECT_TRUE(way.gone());
            EXPECT_EQ(dangling(), std::vector<std::string>{});
            undo();
        }
    }
    // A scene deleted while it plays is released with it and comes back
    // stopped, unless the engine never saw it gone (deleted and undone
    // within one frame): start both, then everything plays as before.
    for (ObjectId scene : {hallScene, foyerScene})
        PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
    expectPlaying(bothScenesPlaying(), "everything brought back");
}

// A project closed with objects selected opens with only its defaults
// selected: nothing of the plan, the first controller, the project space
// active.
TEST_F(UndoHistoryInTheWindow, ASelectionDoesNotOutliveItsProject)
{
    const QString path = folder.filePath(QStringLiteral("selected.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    LumekSelectionManager &selection = *engine()->selectionManager();
    selection.selectScene(hallScene, SelectionManager::Replace);
    QCoreApplication::processEvents();
    selection.selectSpace(foyer, SelectionManager::Add);
    QCoreApplication::processEvents();
    ASSERT_NE(selection.activeSpace(), 0);

    ASSERT_TRUE(closeAndOpen(path));
    for (Archive::ArrayId array : {Fixture::ARRAY_ID, FixtureInstance::ARRAY_ID, Scene::ARRAY_ID, Space::ARRAY_ID,
                                   Station::ARRAY_ID})
        EXPECT_EQ(selected(array), std::vector<ObjectId>{}) << "array " << array;
    EXPECT_EQ(selected(Controller::ARRAY_ID), std::vector<ObjectId>{0});
    EXPECT_EQ(selection.activeSpace(), 0);
    EXPECT_EQ(dangling(), std::vector<std::string>{});
}

} // namespace editing_while_simulated
