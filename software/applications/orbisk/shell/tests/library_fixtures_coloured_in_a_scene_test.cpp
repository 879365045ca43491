// Fixture types read from definition files, as a designer brings them from
// the library into a project: a dimmer, red-green-blue emitters, a
// subtractive colour mixer and a tunable white, coloured in the hall's
// scene with the scene editor's cards, then played by the simulation and
// seen on the plan.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/operations/library_function_table.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"

#include "lx_gui/operations/fixture_model_operations.h"

#include "tarnix_core/util/message_handler.h"

#include <QFileInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace library_fixtures_coloured_in_a_scene {

using namespace editing_while_simulated;

constexpr quint32 Temperature = 4;

class LibraryFixturesInAScene : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        ASSERT_TRUE(folder.isValid());
        library = std::make_unique<FixtureLibrary>(
            QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/library"), folder.path(),
            folder.path());
        MultipleAnnotatedMessageHandler messages;
        library->load(&messages);
        for (const AnnotatedMessage &message : messages.messages())
            ADD_FAILURE() << message.text.toStdString();
        for (quint16 number : {1, 2, 3, 4})
            keys.push_back(bringIn(number));
        const std::vector<Placed> placed =
            addFixtures(keys[0], hall, {{300, 150}}), rgbs = addFixtures(keys[1], hall, {{500, 150}}),
            cmys = addFixtures(keys[2], hall, {{900, 150}}), whites = addFixtures(keys[3], hall, {{700, 150}});
        ASSERT_EQ(placed.size() + rgbs.size() + cmys.size() + whites.size(), 4u);
        libraryDimmer = placed[0];
        rgb = rgbs[0];
        cmy = cmys[0];
        tunable = whites[0];
    }
    void TearDown() override
    {
        ShellTest::discardOpenScene(engine());
        EditingWhileSimulated::TearDown();
    }

    FixtureModelKey bringIn(quint16 number)
    {
        const FixtureModelKey key(801, number, 0);
        const FixtureModel *data = library->findModelData(key);
        EXPECT_TRUE(data) << "model " << number;
        if (data) {
            Archive::EditTransaction edit(db);
            VastelOperations::addFixtureModel(LumekOperations::LibraryFunctionTable(library.get()), *data);
            edit.commit();
            QCoreApplication::processEvents();
        }
        return key;
    }

    void settle()
    {
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    StaticSceneContextWidget *page() const
    {
        auto *context = qobject_cast<SceneEditorContextWidget *>(
            engine()->gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
        return context ? context->staticScenePage() : nullptr;
    }

    void select(std::initializer_list<Placed> fixtures)
    {
        bitvector bits(2000);
        for (const Placed &p : fixtures)
            bits.setBit(p.fixture, true);
        engine()->selectionManager()->selectFixtures(bits, SelectionManager::Replace);
        settle();
    }

    QTemporaryDir folder;
    std::unique_ptr<FixtureLibrary> library;
    std::vector<FixtureModelKey> keys;
    Placed libraryDimmer, rgb, cmy, tunable;
};

TEST_F(LibraryFixturesInAScene, ASwatchColoursEveryColourKindAndThePlanShowsItPlaying)
{
    engine()->sceneEditor()->editScene(hallScene);
    settle();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), hallScene);
    StaticSceneContextWidget *cards = page();
    ASSERT_NE(cards, nullptr);

    // Blue on the emitters and the mixer at once, full on the dimmer.
    select({rgb, cmy});
    ASSERT_TRUE(cards->swatchCard()->isEnabled());
    QTest::mouseClick(cards->swatchCard()->swatches().at(8), Qt::LeftButton);
    settle();
    select({libraryDimmer});
    ASSERT_TRUE(cards->intensityCard()->isEnabled());
    cards->intensityCard()->spinBox()->setValue(255);
    settle();
    // The warmest temperature swatch on the mixed white.
    select({tunable});
    ASSERT_TRUE(cards->temperatureCard()->isEnabled());
    QTest::mouseClick(cards->temperatureCard()->swatches().at(0), Qt::LeftButton);
    settle();
    const int warmest = cards->temperatureCard()->spinBox()->value();
    const std::vector<Expect> edited = {
        {rgb, {{Intensity, 100}, {Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor()},
        {cmy, {{Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor()},
        {libraryDimmer, {{Intensity, 100}}, QColor()},
        {tunable, {{Temperature, warmest * 100 / 255}}, QColor()}};
    expectPlaying(edited, "edited", false);
    engine()->sceneEditor()->commitAction()->trigger();
    settle();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    const QColor dark = drawnCentre(rgb.instance);

    // Played by the simulation: the plan shows each fixture's light.
    play({hallScene});
    expectPlaying({{rgb, {{Intensity, 100}}, QColor(0, 0, 255)},
                   {libraryDimmer, {{Intensity, 100}}, QColor(255, 255, 255)}},
                  "played");
    keep("library_fixtures_played.png");

    stop();
    settle();
    EXPECT_EQ(text(drawnCentre(rgb.instance)), text(dark)) << "stopping darkens the plan";
}

// A static scene placed outside every room is the plan's own: it edits the
// fixtures of every room, as its space holds them all.
TEST_F(LibraryFixturesInAScene, ASceneOutsideEveryRoomEditsEveryFixture)
{
    const ObjectId outside = placeScene(Scene::Static, 0, QPointF(1350, 800));
    ASSERT_NE(outside, Archive::INVALID_OBJECT);
    ASSERT_EQ(Archive::getObject<Scene>(outside, db)->location.spaceId, 0u);
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(outside);
    settle();
    ASSERT_EQ(editor->currentScene(), outside);
    std::vector<quint32> expected;
    for (const Placed &p : all())
        expected.push_back(p.fixture);
    for (const Placed &p : {libraryDimmer, rgb, cmy, tunable})
        expected.push_back(p.fixture);
    std::sort(expected.begin(), expected.end());
    std::vector<quint32> inScope;
    const bitvector &scope = editor->spaceFixtureSet();
    for (auto id = scope.find_first(); id != bitvector::npos; id = scope.find_next(id))
        inScope.push_back(quint32(id));
    EXPECT_EQ(inScope, expected);
    EXPECT_EQ(selected(Fixture::ARRAY_ID).size(), expected.size()) << "and selects them";

    // A swatch there colours a fixture of a room.
    select({rgb});
    QTest::mouseClick(page()->swatchCard()->swatches().at(8), Qt::LeftButton);
    settle();
    expectPlaying({{rgb, {{Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor()}}, "outside", false);
}

} // namespace library_fixtures_coloured_in_a_scene
