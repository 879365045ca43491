// A DALI installation as a designer commissions it in the program: DALI
// fixtures placed on the plan and patched to short addresses of the
// project's DALI line, levels set in the scene editor, the scene played with
// Live Output on, and the level commands read back, one by one, by the fake
// controller that owns the DALI bus.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_geometry_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/scene_transition_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/universe_model.h"
#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QAbstractState>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QImage>
#include <QtTest/QTest>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace dali_commissioning {

using Archive::ObjectId;

constexpr quint32 Intensity = 0, ColourTemperature = 4;

using Sent = ShellTest::DaliSent;

class DaliCommissioning : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        if (!Editor::instance())
            liveEditor = Editor::create(engine()->selectionManager(), [](quint32 element) { return element; });
        for (Archive::ObjectIterator<Universe> it(Archive::objects<Universe>(db)); it.next();) {
            if (it.current()->key().kind == UniverseKey::Dali)
                line = it.current()->objectId();
        }
        ASSERT_NE(line, Archive::INVALID_OBJECT) << "a new project of this edition has its DALI line";
    }
    void TearDown() override
    {
        if (engine() && engine()->liveOutputManager())
            engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        if (app.project() && app.project()->dbId() >= 0) {
            ShellTest::discardOpenScene(engine());
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
        liveEditor.reset();
    }

    // A DALI fixture type of one ballast per element: each element's
    // functions on its one address, as the fixture library reads DALI types.
    FixtureModelKey addDaliModel(quint16 number, const QString &name, std::initializer_list<quint32> functions,
                                 int ballasts = 1)
    {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, number, 0);
        model.spec.name = name;
        model.spec.modelClass = FixtureModel::Dali;
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        FixtureModelElement element;
        element.index = 0;
        element.flags = FixtureModelElement::Dali;
        for (quint32 f : functions) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = 0;
            ParamRange all;
            all.low = 0;
            all.high = 255;
            all.flags = ParamRange::Proportional;
            p.ranges.append(all);
            element.parameters.insert(f, p);
        }
        element.patchPoints.append(PatchPointData{0, 1});
        for (int i = 0; i < ballasts; ++i) {
            element.index = quint16(i);
            model.elements.append(element);
        }
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    }

    ObjectId addSpace()
    {
        auto command = std::make_unique<CreateSpaceCommand>(
            0, QPointF(100, 100), QPolygonF({{0, 0}, {1200, 0}, {1200, 600}, {0, 600}, {0, 0}}), engine());
        CreateSpaceCommand *space = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(space->spaceId());
    }

    // Fixtures placed on the plan in the space.
    std::vector<quint32> place(FixtureModelKey key, ObjectId space, const std::vector<QPoint> &at)
    {
        auto command = std::make_unique<CreateFixtureCommand>(key, quint32(space), at, engine());
        CreateFixtureCommand *created = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return created->createdFixtures();
    }

    quint32 elementOf(quint32 fixture) const
    {
        const auto f = Archive::getObject<Fixture>(fixture, db);
        return f && !f->elementIds().isEmpty() ? f->elementIds().front() : 0;
    }

    // The records the patch view's painter makes for fixtures dropped at
    // one address after the other.
    PatchRecordContainer recordsAt(const std::vector<std::pair<quint32, quint32>> &fixtureAddresses) const
    {
        PatchRecordContainer records;
        for (const auto &[fixture, address] : fixtureAddresses)
            records.patchFixture(fixture, 0, quint32(line), address);
        return records;
    }

    std::vector<quint16> addressesOf(quint32 fixture) const
    {
        std::vector<quint16> out;
        const auto universe = Archive::getObject<Universe>(line, db);
        for (const PatchRecord &r : universe->patchRecords()) {
            if (r.first == elementOf(fixture))
                out.push_back(r.third);
        }
        return out;
    }

    // The controller that owns the DALI line, on the link, set up for this
    // project, until Live Output is available.
    void connectController()
    {
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    }

    // The DALI commands the controller got from event `from` on, the latest
    // for each target, on the bus of a controller of its kind (100, 1).
    static constexpr int Broadcast = ShellTest::DaliBroadcast;
    std::map<int, Sent> sent(size_t from) const { return ShellTest::daliSent(fake, from); }

    // Waits until the controller has had a command for each of `addresses`.
    std::map<int, Sent> sentTo(size_t from, std::initializer_list<int> addresses) const
    {
        return ShellTest::daliSentTo(fake, from, addresses);
    }

    // The scene editor on the scene with the DALI fixtures selected as on
    // the plan; answers its intensity and colour editor.
    IcmyEditor *editWith(ObjectId scene, const std::vector<quint32> &fixtures)
    {
        SceneEditor *editor = engine()->sceneEditor();
        editor->editScene(scene);
        flushQueuedCalls(engine()->stateMachine());
        EXPECT_EQ(editor->currentScene(), scene);
        bitvector chosen(2000);
        for (quint32 f : fixtures)
            chosen.setBit(f, true);
        engine()->selectionManager()->selectFixtures(chosen, SelectionManager::Replace);
        QCoreApplication::processEvents();
        for (quint32 f : fixtures)
            EXPECT_TRUE(Editor::instance()->daliSelection().test(elementOf(f))) << "fixture " << f;
        IcmyEditor *icmy = editor->icmyEditor();
        icmy->reload();
        return icmy;
    }

    // Their intensity (and colour temperature) set there and the edit
    // committed.
    void setLevels(ObjectId scene, const std::vector<quint32> &fixtures, quint8 intensity, int temperature = -1)
    {
        IcmyEditor *icmy = editWith(scene, fixtures);
        EXPECT_NE(icmy->setIntensity(intensity), 0);
        if (temperature >= 0)
            icmy->setColourTemperature(quint8(temperature));
        emit Editor::instance()->lookModified(1);
        SceneEditor *editor = engine()->sceneEditor();
        editor->commitAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    }

    // DALI dimmers placed side by side in a new space.
    struct Dimmers
    {
        FixtureModelKey key;
        ObjectId space = Archive::INVALID_OBJECT;
        std::vector<quint32> fixtures;
    };
    Dimmers placeDimmers(int count)
    {
        Dimmers made;
        made.key = addDaliModel(70, QStringLiteral("DALI dimmer"), {Intensity});
        made.space = addSpace();
        std::vector<QPoint> at;
        for (int i = 0; i < count; ++i)
            at.push_back(QPoint(100 * (i + 1), 100));
        made.fixtures = place(made.key, made.space, at);
        return made;
    }

    ObjectId contentOf(ObjectId scene) const
    {
        const auto s = Archive::getObject<Scene>(scene, db);
        return s ? ObjectId(s->contentId) : Archive::INVALID_OBJECT;
    }

    // A hall of three DALI dimmers and a tunable white, placed and dropped
    // into the patch view at short addresses 5, 6, 7 and 20, and a static
    // scene set in the scene editor: the first dimmer full, the second at
    // half, the white at 200 with a colour temperature of 64; the third
    // dimmer is left out.
    struct Hall
    {
        std::vector<quint32> dimmers, whites;
        ObjectId space = Archive::INVALID_OBJECT, scene = Archive::INVALID_OBJECT;
    };
    Hall commissionHall()
    {
        Hall hall;
        const FixtureModelKey dimmerKey = addDaliModel(70, QStringLiteral("DALI dimmer"), {Intensity});
        const FixtureModelKey whiteKey =
            addDaliModel(71, QStringLiteral("DALI tunable white"), {Intensity, ColourTemperature});
        const ObjectId space = addSpace();
        EXPECT_GE(space, 0);
        hall.space = space;
        hall.dimmers = place(dimmerKey, space, {{100, 100}, {200, 100}, {300, 100}});
        hall.whites = place(whiteKey, space, {{400, 100}});
        if (hall.dimmers.size() != 3u || hall.whites.size() != 1u) {
            ADD_FAILURE() << "fixtures not placed";
            return hall;
        }
        const std::vector<quint32> &dimmers = hall.dimmers;
        const std::vector<quint32> &whites = hall.whites;
        for (quint32 f : {dimmers[0], whites[0]})
            EXPECT_NE(Archive::getObject<Fixture>(f, db)->daliColourKind(), 255) << "a DALI fixture";
        EXPECT_TRUE(push(std::make_unique<PatchFixturesCommand>(
            recordsAt({{dimmers[0], 5}, {dimmers[1], 6}, {dimmers[2], 7}, {whites[0], 20}}), PatchRecordContainer(),
            engine(), nullptr)));
        EXPECT_EQ(addressesOf(dimmers[1]), (std::vector<quint16>{6}));

        auto create = std::make_unique<CreateSceneCommand>(
            Scene::Static, SpaceLocation{quint32(space), QPointF(250, 420)}, false, engine());
        CreateSceneCommand *made = create.get();
        EXPECT_TRUE(push(std::move(create)));
        hall.scene = ObjectId(made->sceneId());
        setLevels(hall.scene, {dimmers[0]}, 255);
        setLevels(hall.scene, {dimmers[1]}, 128);
        setLevels(hall.scene, {whites[0]}, 200, 64);
        const auto still = Archive::getObject<StaticScene>(contentOf(hall.scene), db);
        if (!still) {
            ADD_FAILURE() << "no static scene";
            return hall;
        }
        EXPECT_EQ(still->look.fadeTime(), 200) << "a new static scene fades in 2 s";
        const auto &levels = still->look.daliElements();
        EXPECT_EQ(levels.size(), 3u);
        if (levels.count(elementOf(whites[0]))) {
            EXPECT_EQ(levels.at(elementOf(whites[0])).levels.value(ColourTemperature), 64);
        }
        for (const auto &entry : levels)
            EXPECT_EQ(entry.second.option, 4) << "the DALI fade code of 2 s";
        return hall;
    }

    // Live Output on and the simulation playing the scene.
    void playLive(ObjectId scene)
    {
        engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
        ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
        play();
        ASSERT_FALSE(HasFatalFailure());
        PlaybackAPI::startScene(scene, 0x7FFFFFFF, PlaybackAPI::currentTime());
    }

    // The simulation's Play, as the run controls give it.
    void play()
    {
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        ASSERT_TRUE(engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active());
    }

    // Played afresh, so that every ballast it reaches is sent its level again.
    static void restart(ObjectId scene)
    {
        PlaybackAPI::releaseAll(PlaybackAPI::currentTime(), 0, true, true);
        NetTest::spin(300);
        PlaybackAPI::startScene(scene, 0x7FFFFFFF, PlaybackAPI::currentTime());
    }

    // The patch page shown on the DALI line.
    PatchView *showLine(PatchWidget &page)
    {
        page.resize(900, 480);
        page.show();
        engine()->selectionManager()->selectUniverse(line, SelectionManager::Replace);
        QCoreApplication::processEvents();
        EXPECT_EQ(page.universeChooser()->currentText(), QStringLiteral("DALI"));
        return page.patchView();
    }

    static QPoint cellOf(const PatchView &view, int channel)
    {
        const PatchView::Geometry &g = view.geometry();
        return QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                      (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
    }

    uint32_t db = 0;
    QUuid uuid;
    ObjectId line = Archive::INVALID_OBJECT;
    std::unique_ptr<Editor> liveEditor;
    NetTest::FakeNode fake;
};

} // namespace dali_commissioning

using namespace dali_commissioning;

TEST_F(DaliCommissioning, PatchedBallastsGetTheirLevelsAtTheirShortAddresses)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());

    const Hall hall = commissionHall();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<quint32> &dimmers = hall.dimmers;
    const std::vector<quint32> &whites = hall.whites;
    const ObjectId scene = hall.scene;

    // Live Output on, the scene played: each ballast gets one level command
    // with the fade code of 2 s (4). Full goes out as 254 (255 is DALI's
    // "no change"); the tunable white a colour-temperature command (8) of
    // its level and temperature; the dimmer the scene leaves out fades to 0.
    size_t from = fake.eventCount();
    playLive(scene);
    ASSERT_FALSE(HasFatalFailure());
    auto got = sentTo(from, {5, 6, 7, 20});
    EXPECT_EQ(got[5], (Sent{5, 0, 4, 254, 0}));
    EXPECT_EQ(got[6], (Sent{6, 0, 4, 128, 0}));
    EXPECT_EQ(got[7], (Sent{7, 0, 4, 0, 0}));
    EXPECT_EQ(got[20], (Sent{20, 8, 4, 200, 64}));
    EXPECT_EQ(got.size(), 4u) << "no other address";
    // While the ballasts fade themselves, the simulation follows the level.
    EXPECT_TRUE(ShellTest::within(
        [&] {
            const auto state = PlaybackAPI::daliElementState(elementOf(dimmers[1]), Intensity);
            return state.first && state.second == 128;
        },
        5000));

    // The scene's fade time set to 1 s: every DALI level takes code 2.
    bitvector scenes(150);
    scenes.setBit(scene, true);
    ASSERT_TRUE(push(std::make_unique<SetSceneFadeTimeCommand>(scenes, std::chrono::milliseconds(1000))));
    from = fake.eventCount();
    restart(scene);
    got = sentTo(from, {5, 6, 7, 20});
    EXPECT_EQ(got[5].options, 2);
    EXPECT_EQ(got[20], (Sent{20, 8, 2, 200, 64}));

    // Once the fade is over, the fixtures' maximum intensity set to half:
    // each ballast the scene lights is sent its level through that master,
    // at once (fade code 0), as a plain level command; 0 stays 0.
    NetTest::spin(1300);
    bitvector fixtures(2000);
    for (quint32 f : {dimmers[0], dimmers[1], dimmers[2], whites[0]})
        fixtures.setBit(f, true);
    from = fake.eventCount();
    ASSERT_TRUE(push(std::make_unique<SetFixtureMaximumIntensity>(fixtures, 0x8000)));
    got = sentTo(from, {5, 6, 20});
    EXPECT_EQ(got[5], (Sent{5, 0, 0, 127, 0}));
    EXPECT_EQ(got[6], (Sent{6, 0, 0, 64, 0}));
    EXPECT_EQ(got[20], (Sent{20, 0, 0, 100, 0}));
    NetTest::spin(600);
    EXPECT_FALSE(sent(from).count(7)) << "a ballast at 0 gets nothing new";
    from = fake.eventCount();
    undo();
    got = sentTo(from, {5, 6, 20});
    EXPECT_EQ(got[5], (Sent{5, 0, 0, 254, 0}));
    EXPECT_EQ(got[6], (Sent{6, 0, 0, 128, 0}));
    EXPECT_EQ(got[20], (Sent{20, 0, 0, 200, 0}));

    // The hall's Off scene with a 1 s fade: every ballast of the space is
    // sent 0 by a plain level command with that fade's code (2).
    ObjectId off = Archive::INVALID_OBJECT;
    for (Archive::ObjectIterator<Scene> it(Archive::objects<Scene>(db)); it.next();) {
        if (it.current()->type == Scene::Off && it.current()->location.spaceId == quint32(hall.space))
            off = it.current()->objectId();
    }
    ASSERT_NE(off, Archive::INVALID_OBJECT);
    from = fake.eventCount();
    PlaybackAPI::startScene(off, 100, PlaybackAPI::currentTime());
    got = sentTo(from, {5, 6, 7, 20});
    for (int a : {5, 6, 7, 20})
        EXPECT_EQ(got[a], (Sent{a, 0, 2, 0, 0}));
}

TEST_F(DaliCommissioning, RepatchingUnpatchingAndTheirUndoMoveTheCommands)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());

    const Dimmers placed = placeDimmers(2);
    const std::vector<quint32> &dimmers = placed.fixtures;
    ASSERT_EQ(dimmers.size(), 2u);
    const ObjectId space = placed.space;
    const FixtureModelKey dimmerKey = placed.key;
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(recordsAt({{dimmers[0], 3}, {dimmers[1], 4}}),
                                                            PatchRecordContainer(), engine(), nullptr)));
    auto create = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(space), QPointF(250, 420)},
                                                       false, engine());
    CreateSceneCommand *made = create.get();
    ASSERT_TRUE(push(std::move(create)));
    const ObjectId scene = ObjectId(made->sceneId());
    setLevels(scene, {dimmers[0], dimmers[1]}, 100);
    ASSERT_FALSE(HasFatalFailure());

    size_t from = fake.eventCount();
    playLive(scene);
    ASSERT_FALSE(HasFatalFailure());
    auto got = sentTo(from, {3, 4});
    EXPECT_EQ(got[3].value0, 100);
    EXPECT_EQ(got[4].value0, 100);

    // Each step, then its undo and its redo: the scene, played afresh, reaches
    // the ballasts at the addresses the patch then gives, and no other.
    const auto expectAt = [&](const char *what, std::initializer_list<int> addresses) {
        from = fake.eventCount();
        restart(scene);
        sentTo(from, addresses);
        NetTest::spin(300);
        const auto last = sent(from);
        std::vector<int> seen;
        for (const auto &entry : last)
            seen.push_back(entry.first);
        EXPECT_EQ(seen, std::vector<int>(addresses)) << what;
        for (int a : addresses) {
            if (last.count(a)) {
                EXPECT_EQ(last.at(a).value0, 100) << what << ", address " << a;
            }
        }
    };

    // The second dimmer dragged from 4 to 9, as the patch view moves it.
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(recordsAt({{dimmers[1], 9}}),
                                                            recordsAt({{dimmers[1], 4}}), engine(), nullptr)));
    expectAt("moved", {3, 9});
    undo();
    expectAt("move undone", {3, 4});
    redo();
    expectAt("move redone", {3, 9});

    // Unpatched: its ballast hears nothing more; undo patches it again.
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(recordsAt({{dimmers[1], 9}}), engine())));
    EXPECT_TRUE(addressesOf(dimmers[1]).empty());
    expectAt("unpatched", {3});
    undo();
    expectAt("unpatch undone", {3, 9});

    // Two ballasts drawn into the patch view over address 9: the dimmer
    // there loses its patch (it stays, placed on the plan) and the new
    // fixtures take 9 and 10; the scene does not program them.
    auto drawn = std::make_unique<CreateAndPatchFixturesCommand>(dimmerKey, 2, quint32(line), 9,
                                                                 recordsAt({{dimmers[1], 9}}), engine(), nullptr);
    CreateAndPatchFixturesCommand *created = drawn.get();
    ASSERT_TRUE(push(std::move(drawn)));
    ASSERT_EQ(created->createdFixtures().size(), 2u);
    const std::vector<quint32> newFixtures = created->createdFixtures();
    EXPECT_EQ(addressesOf(newFixtures[0]), (std::vector<quint16>{9}));
    EXPECT_EQ(addressesOf(newFixtures[1]), (std::vector<quint16>{10}));
    EXPECT_TRUE(addressesOf(dimmers[1]).empty());
    EXPECT_TRUE(Archive::getObject<Fixture>(dimmers[1], db).isValid());
    expectAt("drawn over", {3});
    undo();
    EXPECT_FALSE(Archive::getObject<Fixture>(newFixtures[0], db).isValid());
    EXPECT_EQ(addressesOf(dimmers[1]), (std::vector<quint16>{9}));
    expectAt("drawing undone", {3, 9});
    redo();
    EXPECT_EQ(addressesOf(newFixtures[1]), (std::vector<quint16>{10}));
    expectAt("drawing redone", {3});
    undo();
    expectAt("drawing undone again", {3, 9});

    // The dimmer at 9 deleted: its level leaves the scene and its ballast
    // hears nothing more; undo brings back the fixture, its patch and its
    // level in the scene.
    const quint32 element = elementOf(dimmers[1]);
    const auto levelsOfScene = [&] { return Archive::getObject<StaticScene>(contentOf(scene), db)->look.daliElements(); };
    ASSERT_EQ(levelsOfScene().count(element), 1u);
    bitvector doomed(2000);
    doomed.setBit(dimmers[1], true);
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(doomed, engine())));
    EXPECT_FALSE(Archive::getObject<Fixture>(dimmers[1], db).isValid());
    EXPECT_EQ(levelsOfScene().count(element), 0u);
    expectAt("deleted", {3});
    undo();
    EXPECT_EQ(addressesOf(dimmers[1]), (std::vector<quint16>{9}));
    EXPECT_EQ(levelsOfScene().count(element), 1u);
    expectAt("deletion undone", {3, 9});
}

// A fixture of two ballasts takes two short addresses, one after the other,
// and both follow its level.
TEST_F(DaliCommissioning, AFixtureOfTwoBallastsTakesTwoShortAddresses)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey pairKey = addDaliModel(72, QStringLiteral("DALI pair"), {Intensity}, 2);
    const ObjectId space = addSpace();
    const auto pair = place(pairKey, space, {{100, 100}});
    ASSERT_EQ(pair.size(), 1u);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(recordsAt({{pair[0], 30}}), PatchRecordContainer(),
                                                            engine(), nullptr)));
    std::vector<quint16> addresses;
    for (const PatchRecord &r : Archive::getObject<Universe>(line, db)->patchRecords())
        addresses.push_back(r.third);
    EXPECT_EQ(addresses, (std::vector<quint16>{30, 31}));

    auto create = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(space), QPointF(250, 420)},
                                                       false, engine());
    CreateSceneCommand *made = create.get();
    ASSERT_TRUE(push(std::move(create)));
    const ObjectId scene = ObjectId(made->sceneId());
    setLevels(scene, {pair[0]}, 200);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Archive::getObject<StaticScene>(contentOf(scene), db)->look.daliElements().size(), 2u);

    const size_t from = fake.eventCount();
    playLive(scene);
    ASSERT_FALSE(HasFatalFailure());
    auto got = sentTo(from, {30, 31});
    EXPECT_EQ(got[30], (Sent{30, 0, 4, 200, 0}));
    EXPECT_EQ(got[31], (Sent{31, 0, 4, 200, 0}));
}

// Saved, closed and opened again, the commissioned hall plays as before.
TEST_F(DaliCommissioning, TheCommissionedHallSurvivesSaveAndReopen)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const Hall hall = commissionHall();
    ASSERT_FALSE(HasFatalFailure());

    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/hall.kmproj");
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, path));
    db = uint32_t(app.project()->dbId());
    EXPECT_EQ(addressesOf(hall.dimmers[1]), (std::vector<quint16>{6}));
    EXPECT_EQ(addressesOf(hall.whites[0]), (std::vector<quint16>{20}));
    ASSERT_TRUE(ShellTest::waitForLiveOutput(engine()->liveOutputManager()));

    const size_t from = fake.eventCount();
    playLive(hall.scene);
    ASSERT_FALSE(HasFatalFailure());
    auto got = sentTo(from, {5, 6, 7, 20});
    EXPECT_EQ(got[5], (Sent{5, 0, 4, 254, 0}));
    EXPECT_EQ(got[6], (Sent{6, 0, 4, 128, 0}));
    EXPECT_EQ(got[7], (Sent{7, 0, 4, 0, 0}));
    EXPECT_EQ(got[20], (Sent{20, 8, 4, 200, 64}));
}

// The patch page on the DALI line as the designer sees it: 64 numbered
// cells, one per short address, the patched ballasts at theirs; with
// Highlight on, the ballast chosen there lights up on the bus.
TEST_F(DaliCommissioning, ThePatchPageShowsTheShortAddressesAndLightsTheChosenBallast)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<quint32> dimmers = placeDimmers(3).fixtures;
    ASSERT_EQ(dimmers.size(), 3u);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(
        recordsAt({{dimmers[0], 0}, {dimmers[1], 5}, {dimmers[2], 63}}), PatchRecordContainer(), engine(), nullptr)));

    PatchWidget page(engine(), nullptr, engine()->universeModel());
    PatchView *view = showLine(page);
    const PatchView::Geometry &g = view->geometry();
    EXPECT_EQ(g.channelCount, 64);
    std::vector<qint32> starts;
    for (const PatchModel::PatchRecord &record : engine()->patchModel()->records())
        starts.push_back(record.startChannel);
    EXPECT_EQ(starts, (std::vector<qint32>{0, 5, 63}));
    ASSERT_GT(g.columns, 6);

    // A free cell clears the choice, then the cell of short address 5
    // (numbered 6) chooses its ballast.
    const auto cell = [&](int channel) { return cellOf(*view, channel); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2));
    LiveOutputManager *live = engine()->liveOutputManager();
    live->highlightAction()->setChecked(true);
    ASSERT_EQ(live->mode(), LiveOutputManager::Highlight);
    size_t from = fake.eventCount();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell(5));
    auto got = sentTo(from, {5});
    EXPECT_EQ(got[5].value0, 254) << "on at full";
    EXPECT_FALSE(got.count(0));
    EXPECT_FALSE(got.count(63));

    const QImage shot = page.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("dali_patch_page.png"))));

    // Choosing the ballast at 64 instead: the line is reset (the last lit
    // ballast going off) and 63 goes on.
    from = fake.eventCount();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell(63));
    got = sentTo(from, {Broadcast, 63});
    EXPECT_EQ(got[63].value0, 254);
    EXPECT_FALSE(got.count(5));
    live->highlightAction()->setChecked(false);
}

// On site, with Live Output on: levels changed in the scene editor reach
// the ballasts as they are set, each with the scene's own fade code (the
// edit keeps the code its levels are stored with).
TEST_F(DaliCommissioning, LevelsSetInTheSceneEditorReachTheBallastsAsTheyAreSet)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const Hall hall = commissionHall();
    ASSERT_FALSE(HasFatalFailure());
    engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);

    IcmyEditor *icmy = editWith(hall.scene, {hall.dimmers[2]});
    size_t from = fake.eventCount();
    icmy->setIntensity(51);
    auto got = sentTo(from, {7});
    EXPECT_EQ(got[7], (Sent{7, 0, 4, 51, 0}));
    from = fake.eventCount();
    icmy->setIntensity(255);
    got = sentTo(from, {7});
    EXPECT_EQ(got[7], (Sent{7, 0, 4, 254, 0}));
}

// Fade times typed for the hall's scene on each side of every step of the
// DALI fade table: the scene's ballasts take the code of the longest DALI
// fade not above the typed time, played so, and given back by undo.
TEST_F(DaliCommissioning, TypedFadeTimesTakeTheDaliCodeOfEachStep)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const Hall hall = commissionHall();
    ASSERT_FALSE(HasFatalFailure());
    bitvector chosen(150);
    chosen.setBit(hall.scene, true);
    engine()->selectionManager()->select(Scene::ARRAY_ID, chosen, SelectionManager::Replace);
    QCoreApplication::processEvents();
    const auto codes = [&] {
        std::set<int> out;
        for (const auto &entry : Archive::getObject<StaticScene>(contentOf(hall.scene), db)->look.daliElements())
            out.insert(entry.second.option);
        return out;
    };
    const auto type = [&](const QString &text) {
        const int ms = NaturalTimeValidator::parseTime(text);
        return engine()->scenePropertyModel()->setValue(ScenePropertyModel::FadeTime,
                                                        QVariant::fromValue(std::chrono::milliseconds(ms)));
    };

    // Where each code begins, in hundredths.
    const int steps[] = {70, 100, 140, 200, 280, 400, 560, 800, 1130, 1600, 2260, 3200, 4520, 6400, 9050};
    for (int code = 1; code <= 15; ++code) {
        const int begins = steps[code - 1];
        for (const int hundredths : {begins - 1, begins}) {
            const QString text = QStringLiteral("%1.%2s").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(type(text));
            EXPECT_EQ(codes(), (std::set<int>{hundredths == begins ? code : code - 1}));
        }
    }
    ASSERT_TRUE(type(QStringLiteral("10m")));
    EXPECT_EQ(codes(), (std::set<int>{15})) << "anything longer takes the longest DALI fade";

    engine()->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::LiveOutput);
    play();
    ASSERT_FALSE(HasFatalFailure());
    size_t from = fake.eventCount();
    PlaybackAPI::startScene(hall.scene, 0x7FFFFFFF, PlaybackAPI::currentTime());
    EXPECT_EQ(sentTo(from, {5})[5], (Sent{5, 0, 15, 254, 0}));

    // The typing is one edit: undone, the scene fades in its 2 s again.
    undo();
    EXPECT_EQ(codes(), (std::set<int>{4}));
    ASSERT_TRUE(type(QStringLiteral("0")));
    EXPECT_EQ(codes(), (std::set<int>{0}));
    from = fake.eventCount();
    restart(hall.scene);
    EXPECT_EQ(sentTo(from, {5})[5], (Sent{5, 0, 0, 254, 0})) << "no fade";
}

// The fade typed in the scene editor's transition field while the scene is
// open: its ballasts fade over that time too, not the one the scene had.
TEST_F(DaliCommissioning, TheSceneEditorsFadeTimeReachesTheBallasts)
{
    NETTEST_IN_NAMESPACE();
    const Hall hall = commissionHall();
    ASSERT_FALSE(HasFatalFailure());
    editWith(hall.scene, {hall.dimmers[0]});
    ASSERT_TRUE(engine()->sceneTransitionPropertyModel()->setValue(
        SceneTransitionPropertyModel::FadeTime, QVariant::fromValue(std::chrono::milliseconds(10000))));
    SceneEditor *editor = engine()->sceneEditor();
    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    const auto still = Archive::getObject<StaticScene>(contentOf(hall.scene), db);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->look.fadeTime(), 1000);
    ASSERT_EQ(still->look.daliElements().size(), 3u);
    for (const auto &entry : still->look.daliElements())
        EXPECT_EQ(entry.second.option, 8) << "the DALI fade code of 10 s, element " << entry.first;
}

// Highlight switched on and off on the patch page while the simulation
// plays, then left on as the project closes: each time off, the line is
// reset (every ballast to 0), so no ballast stays lit.
TEST_F(DaliCommissioning, AChosenBallastGoesDarkWhenHighlightEndsWhilePlayingAndOnClose)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<quint32> dimmers = placeDimmers(1).fixtures;
    ASSERT_EQ(dimmers.size(), 1u);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(recordsAt({{dimmers[0], 5}}), PatchRecordContainer(),
                                                            engine(), nullptr)));
    PatchWidget page(engine(), nullptr, engine()->universeModel());
    PatchView *view = showLine(page);
    play();
    ASSERT_FALSE(HasFatalFailure());
    QAction *highlight = engine()->liveOutputManager()->highlightAction();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        size_t from = fake.eventCount();
        highlight->setChecked(true);
        ASSERT_EQ(engine()->liveOutputManager()->mode(), LiveOutputManager::Highlight);
        if (round == 0)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cellOf(*view, 5));
        EXPECT_EQ(sentTo(from, {5})[5].value0, 254) << "lit";
        from = fake.eventCount();
        highlight->setChecked(false);
        EXPECT_EQ(sentTo(from, {Broadcast})[Broadcast].value0, 0) << "the line reset";
        EXPECT_FALSE(sent(from).count(5));
    }

    highlight->setChecked(true);
    size_t from = fake.eventCount();
    ASSERT_TRUE(ShellTest::within([&] { return sent(0).count(5); }, 5000));
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    EXPECT_EQ(sentTo(from, {Broadcast})[Broadcast].value0, 0) << "the line reset as the project closed";
    EXPECT_FALSE(sent(from).count(5));
    EXPECT_FALSE(highlight->isChecked());
}
