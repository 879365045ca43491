// Renaming and reshaping a project while the simulation plays it: names go
// through the lists' in-place rename and the properties panel, fixtures move
// between spaces and a space gets a new parent; after each step, its undo and
// its redo the lists, the plan and the scene editor show the names, and the
// engine and the wire keep the levels the edited project gives.

#include "editing_while_simulated_fixture.h"

#include "orbisk/models/object_list_models.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture_instance.h"

namespace editing_while_simulated {

class RenamingWhileSimulated : public EditingWhileSimulated
{
protected:
    // The row of an object in one of the engine's object lists.
    static QModelIndex rowOf(const QAbstractItemModel &model, ObjectId id)
    {
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r, 0);
            if (model.data(index, 257).toUInt() == id)
                return index;
        }
        return QModelIndex();
    }
    static QString shown(const QAbstractItemModel &model, ObjectId id)
    {
        return model.data(rowOf(model, id), Qt::DisplayRole).toString();
    }
    // An in-place rename in a list, as the browser's editor commits it.
    bool renameInList(QAbstractItemModel &model, ObjectId id, const QString &name)
    {
        const bool ok = model.setData(rowOf(model, id), name, Qt::EditRole);
        QCoreApplication::processEvents();
        return ok;
    }

    QString fixtureTip(const Placed &p) const
    {
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(p.instance);
        return item ? item->toolTip() : QStringLiteral("<no item>");
    }
    QString sceneTip(ObjectId scene) const
    {
        LumekPlanSceneItem *item = engine()->planScene()->sceneItem(scene);
        return item ? item->toolTip() : QStringLiteral("<no item>");
    }

    void expectWire(const std::vector<int> &expected, const std::string &step)
    {
        EXPECT_TRUE(within([&] { return wire() == expected; })) << step;
    }

    ObjectId spaceOfInstance(const Placed &p) const
    {
        const auto instance = Archive::getObject<FixtureInstance>(p.instance, db);
        return instance ? ObjectId(instance->location.spaceId) : Archive::INVALID_OBJECT;
    }
};

// Every kind of object with a name, renamed while its scenes play: the
// levels, the wire and what plays never move; only the names change.
TEST_F(RenamingWhileSimulated, RenamingWhilePlayingChangesNamesOnly)
{
    // The dynamic scene takes the hall over from its static scene; its
    // colours run on, so only its dimmers' full intensity is compared.
    play({hallScene, foyerScene, dynamicScene});
    const std::vector<Expect> playing = {dimmer(dimmerA, 100), dimmer(dimmerB, 100), dimmer(dimmerF, 100),
                                         blue(colourF)};
    expectPlaying(playing, "playing");
    ShellTest::engineFrames(5);
    const std::vector<int> bytes = wire();
    ASSERT_EQ(bytes[0], 0xFF);

    struct Row
    {
        const char *what;
        QAbstractItemModel *list;
        ObjectId id;
        QString name;
        std::function<QString()> plan;
        std::function<QString()> planExpected;
    };
    const QString none;
    const std::vector<Row> rows = {
        {"fixture", engine()->fixtures(), dimmerA.fixture, QStringLiteral("Lectern wash"),
         [&] { return fixtureTip(dimmerA); },
         [&] { return DisplayNames::fixtureName(qint32(dimmerA.fixture), true); }},
        {"colour fixture", engine()->fixtures(), colourF.fixture, QStringLiteral("Bar cove"),
         [&] { return fixtureTip(colourF); },
         [&] { return DisplayNames::fixtureName(qint32(colourF.fixture), true); }},
        {"space", engine()->spaceModel(), hall, QStringLiteral("Great hall"), nullptr, nullptr},
        {"static scene", engine()->sceneModel(), hallScene, QStringLiteral("Evening"),
         [&] { return sceneTip(hallScene); },
         [&] { return DisplayNames::sceneName(qint32(hallScene)) + QStringLiteral("\nStatic"); }},
        {"dynamic scene", engine()->sceneModel(), dynamicScene, QStringLiteral("Colour wash"),
         [&] { return sceneTip(dynamicScene); },
         [&] { return DisplayNames::sceneName(qint32(dynamicScene)) + QStringLiteral("\nDynamic"); }},
        {"timeline scene", engine()->sceneModel(), timelineScene, QStringLiteral("Night show"),
         [&] { return sceneTip(timelineScene); },
         [&] { return DisplayNames::sceneName(qint32(timelineScene)) + QStringLiteral("\nTimeline"); }},
    };
    for (const Row &row : rows) {
        const QString before = shown(*row.list, row.id);
        const QString tipBefore = row.plan ? row.plan() : none;
        ASSERT_FALSE(before.isEmpty()) << row.what;
        ASSERT_TRUE(renameInList(*row.list, row.id, row.name)) << row.what;
        EXPECT_TRUE(shown(*row.list, row.id).contains(row.name)) << row.what << ": " << shown(*row.list, row.id).toStdString();
        EXPECT_EQ(row.list->data(rowOf(*row.list, row.id), Qt::EditRole).toString(), row.name) << row.what;
        if (row.plan) {
            EXPECT_TRUE(row.planExpected().contains(row.name)) << row.what;
            EXPECT_EQ(row.plan(), row.planExpected()) << row.what << " on the plan";
        }
        expectPlaying(playing, std::string(row.what) + " renamed");
        expectWire(bytes, std::string(row.what) + " renamed: the wire");
        EXPECT_FALSE(renameInList(*row.list, row.id, row.name)) << row.what << ": the same name again";

        undo();
        EXPECT_EQ(shown(*row.list, row.id), before) << row.what << " undone";
        if (row.plan) {
            EXPECT_EQ(row.plan(), tipBefore) << row.what << " undone, on the plan";
        }
        expectPlaying(playing, std::string(row.what) + " rename undone");
        redo();
        EXPECT_TRUE(shown(*row.list, row.id).contains(row.name)) << row.what << " redone";
        if (row.plan) {
            EXPECT_EQ(row.plan(), row.planExpected()) << row.what << " redone, on the plan";
        }
        expectPlaying(playing, std::string(row.what) + " rename redone");
        expectWire(bytes, std::string(row.what) + " rename redone: the wire");
    }
    // The renamed scenes' cards keep their playing state.
    EXPECT_EQ(engine()->sceneModel()->data(rowOf(*engine()->sceneModel(), dynamicScene), SceneModel::StateRole),
              engine()->sceneModel()->data(rowOf(*engine()->sceneModel(), foyerScene), SceneModel::StateRole));

    // Stop shows the edit look with the names kept; undoing every rename
    // brings back the names of before.
    stop();
    EXPECT_TRUE(shown(*engine()->fixtures(), dimmerA.fixture).contains(QStringLiteral("Lectern wash")));
    for (size_t i = 0; i < rows.size(); ++i)
        undo();
    for (const Row &row : rows)
        EXPECT_FALSE(shown(*row.list, row.id).contains(row.name)) << row.what << " after every undo";
    expectStoppedToEditLook("renamed and undone", editLook);
}

// The scene editor holds the playing scene while it, its space and one of
// its fixtures are renamed: the editor keeps it, its title follows the name,
// the live levels stay, and commit and cancel keep or drop the renames with
// the scene's edit.
TEST_F(RenamingWhileSimulated, RenamingWhileTheSceneEditorHoldsThePlayingScene)
{
    play({hallScene});
    const std::vector<Expect> playing = {dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)};
    SceneEditor *editor = engine()->sceneEditor();
    for (const bool commit : {true, false}) {
        const std::string how = commit ? "committed" : "cancelled";
        const QString oldScene = DisplayNames::sceneName(qint32(hallScene));
        editor->editScene(hallScene);
        flushQueuedCalls(engine()->stateMachine());
        ASSERT_EQ(editor->currentScene(), hallScene);
        EXPECT_EQ(editor->stateText()->titleText(), QStringLiteral("Editing %1").arg(oldScene));
        expectPlaying(playing, "the scene open in the editor", false);

        // The properties panel's name acts on the open scene.
        const QString name = commit ? QStringLiteral("Reception") : QStringLiteral("Gala");
        const QString room = commit ? QStringLiteral("Ballroom") : QStringLiteral("Atrium");
        const QString side = commit ? QStringLiteral("Stage left") : QStringLiteral("Stage right");
        ASSERT_TRUE(engine()->scenePropertyModel()->setValue(ScenePropertyModel::Name, name));
        QCoreApplication::processEvents();
        EXPECT_EQ(Archive::getObject<Scene>(hallScene, db)->name(), name) << how;
        EXPECT_EQ(editor->currentScene(), hallScene) << how << ": the editor keeps the renamed scene";
        EXPECT_EQ(editor->stateText()->titleText(), QStringLiteral("Editing %1").arg(name)) << how;
        EXPECT_TRUE(shown(*engine()->sceneModel(), hallScene).contains(name)) << how;
        EXPECT_TRUE(sceneTip(hallScene).contains(name)) << how;
        ASSERT_TRUE(renameInList(*engine()->spaceModel(), hall, room)) << how;
        ASSERT_TRUE(renameInList(*engine()->fixtures(), dimmerB.fixture, side)) << how;
        EXPECT_EQ(editor->currentScene(), hallScene) << how;
        EXPECT_EQ(fixtureTip(dimmerB), DisplayNames::fixtureName(qint32(dimmerB.fixture), true)) << how;
        expectPlaying(playing, how + ": renamed in the editor", false);

        // Undo inside the editor steps back the last rename only.
        undo();
        EXPECT_FALSE(shown(*engine()->fixtures(), dimmerB.fixture).contains(side)) << how;
        EXPECT_TRUE(shown(*engine()->spaceModel(), hall).contains(room)) << how;
        redo();
        EXPECT_TRUE(shown(*engine()->fixtures(), dimmerB.fixture).contains(side)) << how;

        {
            AppTestSupport::ModalScript script;
            if (!commit)
                script.click(QStringLiteral("Discard"));
            (commit ? editor->commitAction() : editor->cancelAction())->trigger();
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
            EXPECT_TRUE(script.finished()) << how;
        }
        ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT) << how;
        if (commit) {
            EXPECT_EQ(Archive::getObject<Scene>(hallScene, db)->name(), name);
            EXPECT_TRUE(shown(*engine()->spaceModel(), hall).contains(room));
            EXPECT_TRUE(shown(*engine()->fixtures(), dimmerB.fixture).contains(side));
            EXPECT_TRUE(sceneTip(hallScene).contains(name));
        } else {
            EXPECT_EQ(DisplayNames::sceneName(qint32(hallScene)), oldScene) << "a cancelled edit keeps no rename";
            EXPECT_EQ(sceneTip(hallScene), oldScene + QStringLiteral("\nStatic"));
            EXPECT_FALSE(shown(*engine()->spaceModel(), hall).contains(room));
            EXPECT_FALSE(shown(*engine()->fixtures(), dimmerB.fixture).contains(side));
            EXPECT_TRUE(shown(*engine()->spaceModel(), hall).contains(QStringLiteral("Ballroom")))
                << "the committed edit's rename stays";
        }
        if (!simulating())
            play({});
        PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
        expectPlaying(playing, how + ": played after the editor");
    }
    // The committed renames undo as the one scene edit.
    undo();
    EXPECT_FALSE(shown(*engine()->sceneModel(), hallScene).contains(QStringLiteral("Reception")));
    EXPECT_FALSE(shown(*engine()->spaceModel(), hall).contains(QStringLiteral("Ballroom")));
    EXPECT_FALSE(shown(*engine()->fixtures(), dimmerB.fixture).contains(QStringLiteral("Stage left")));
    expectPlaying(playing, "the scene edit undone");
    expectStoppedToEditLook("renamed in the scene editor", editLook);
}

// A fixture carried from one space to the other while both spaces' scenes
// play, and the hall given a new parent space drawn around it.
TEST_F(RenamingWhileSimulated, MovingFixturesBetweenSpacesAndReparentingASpaceWhilePlaying)
{
    play({hallScene, foyerScene});
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");
    const int colourAt = int(startOf[colourA.fixture]);

    // The hall's colour fixture goes to the foyer: the hall's scene can no
    // longer hold it, so it leaves that scene's look and goes dark; the
    // foyer's scene never had it. The others keep playing.
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({colourA.instance}), quint32(foyer),
                                                                         QPointF(400, 50), engine())));
    EXPECT_EQ(spaceOfInstance(colourA), foyer);
    EXPECT_FALSE(inHallLook(colourA)) << "the hall's scene lets the fixture go";
    const std::vector<Expect> moved = {dimmer(dimmerA, 100), dimmer(dimmerB, 50), dark(colourA, true),
                                       dimmer(dimmerF, 100), blue(colourF)};
    expectPlaying(moved, "moved to the foyer");
    EXPECT_TRUE(within([&] { return channel(universe, colourAt + 2) == 0 && channel(universe, colourAt + 4) == 0; }))
        << channel(universe, colourAt + 2) << " " << channel(universe, colourAt + 4);
    EXPECT_EQ(engine()->fixtures()->data(rowOf(*engine()->fixtures(), colourA.fixture), LumekItemModels::Fixtures::SpaceColourRole),
              engine()->spaceModel()->data(rowOf(*engine()->spaceModel(), foyer), SpaceModel::ColourRole))
        << "the fixture's card takes the foyer's colour";
    stop();
    play({hallScene, foyerScene});
    expectPlaying(moved, "moved, played again");
    undo();
    EXPECT_EQ(spaceOfInstance(colourA), hall);
    EXPECT_TRUE(inHallLook(colourA)) << "undo gives the scene its levels back";
    expectPlaying(playing, "move undone");
    // Activated again, the scene's first playback still lies under the new
    // one: the edits below must not let its old levels show through.
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "activated again");
    EXPECT_TRUE(within([&] { return channel(universe, colourAt + 2) == 0xFF; })) << channel(universe, colourAt + 2);
    redo();
    EXPECT_FALSE(inHallLook(colourA));
    expectPlaying(moved, "move redone");
    EXPECT_TRUE(within([&] { return channel(universe, colourAt + 2) == 0 && channel(universe, colourAt + 4) == 0; }))
        << "move redone: " << channel(universe, colourAt + 2) << " " << channel(universe, colourAt + 4);
    undo();
    expectPlaying(playing, "move undone again");
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "activated once more");

    // A space drawn around the hall becomes its parent: the hall's scenes,
    // fixtures and levels stay as they are.
    const ObjectId hallPlanX = ObjectId(engine()->planScene()->fixtureItem(dimmerA.instance)->scenePos().x());
    auto wing = std::make_unique<CreateSpaceCommand>(
        0, QPointF(50, 50), QPolygonF({{0, 0}, {1300, 0}, {1300, 700}, {0, 700}, {0, 0}}), engine());
    CreateSpaceCommand *made = wing.get();
    ASSERT_TRUE(push(std::move(wing)));
    const ObjectId wingId = ObjectId(made->spaceId());
    EXPECT_EQ(parentOf(hall), wingId);
    EXPECT_EQ(parentOf(foyer), 0u);
    EXPECT_EQ(spaceOfInstance(dimmerA), hall);
    EXPECT_EQ(ObjectId(engine()->planScene()->fixtureItem(dimmerA.instance)->scenePos().x()), hallPlanX)
        << "the hall's fixtures stay where they were on the plan";
    expectPlaying(playing, "the hall in a new parent");
    EXPECT_TRUE(inHallLook(colourA));
    undo();
    EXPECT_EQ(parentOf(hall), 0u);
    expectPlaying(playing, "new parent undone");
    redo();
    EXPECT_EQ(parentOf(hall), wingId);
    expectPlaying(playing, "new parent redone");

    // Inside the new parent, a fixture moves up from the hall into it: the
    // hall's scene lets it go, it stays in the parent's chain.
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({dimmerB.instance}), quint32(wingId),
                                                                         QPointF(20, 20), engine())));
    EXPECT_EQ(spaceOfInstance(dimmerB), wingId);
    EXPECT_FALSE(inHallLook(dimmerB));
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 0), red(colourA)}, "moved up into the parent");
    undo();
    expectPlaying(playing, "moving up undone");
    undo();
    EXPECT_EQ(parentOf(hall), 0u);
    EXPECT_FALSE(Archive::getObject<Space>(wingId, db).isValid());
    expectPlaying(playing, "everything undone");
    expectStoppedToEditLook("moved and reparented, then undone", editLook);
}

// The hall's scene activated a second time, so that its first playback
// still lies under the new one; then every edit that takes fixtures out of
// its look: their old levels must not show through the first playback.
TEST_F(RenamingWhileSimulated, EditsThatTakeFixturesFromAReactivatedSceneReleaseThem)
{
    ASSERT_TRUE(push(std::make_unique<SetSceneFadeTimeCommand>(bitsOf({quint32(hallScene)}),
                                                               std::chrono::milliseconds(500))));
    engine()->undoManager()->projectStack()->clear();
    const std::vector<Expect> playing = bothScenesPlaying();
    const auto activateAgain = [&](const std::string &step) {
        PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
        expectPlaying(playing, step);
    };
    play({hallScene, foyerScene});
    activateAgain("activated twice");

    // Into the foyer, and again by redo.
    const std::vector<Expect> moved = {dimmer(dimmerA, 100), dimmer(dimmerB, 50), dark(colourA, true),
                                       dimmer(dimmerF, 100), blue(colourF)};
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({colourA.instance}), quint32(foyer),
                                                                         QPointF(400, 50), engine())));
    expectPlaying(moved, "moved to the foyer");
    undo();
    activateAgain("move undone");
    redo();
    expectPlaying(moved, "move redone");
    undo();
    activateAgain("move undone again");

    // Up into a new parent space drawn around the hall.
    auto wing = std::make_unique<CreateSpaceCommand>(
        0, QPointF(50, 50), QPolygonF({{0, 0}, {1300, 0}, {1300, 700}, {0, 700}, {0, 0}}), engine());
    CreateSpaceCommand *made = wing.get();
    ASSERT_TRUE(push(std::move(wing)));
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(
        bitsOf({dimmerB.instance}), quint32(made->spaceId()), QPointF(20, 20), engine())));
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 0), red(colourA)}, "moved up into the parent");
    undo();
    undo();
    activateAgain("moving up undone");

    // The look itself: the fixtures stay in the hall, so they fade to their
    // defaults with the look's fade time.
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(contentOf(hallScene), db)
            ->look.removeElements(bitsOf({colourA.element, dimmerB.element}));
        edit.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(inHallLook(colourA));
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 0), dark(colourA, true), dimmer(dimmerF, 100), blue(colourF)},
                  "the look without them");
}

} // namespace editing_while_simulated
