// Deletions and replacements of what other objects refer to, run on the
// project of two spaces while the simulation plays it: each step's undo
// gives back every stored object byte for byte, its redo the state after
// the step, and the redone state saved and opened again reads the same.

#include "editing_while_simulated_fixture.h"
#include "project_image.h"

#include "orbisk/commands/background_element_commands.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/commands/project_settings_commands.h"

#include "lx_engine/appengine/fixture_samplers.h"

#include "lx_objects/background_element.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/layout.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/project_provenance.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QBuffer>

#include <set>

namespace editing_while_simulated {

namespace {

using ShellTest::differences;
using ShellTest::imageOf;
using ShellTest::ProjectImage;

// Pushes editing commands through the engine's undo stack and compares images of the stored
// objects taken before and after, where an empty text from differences means that two images are
// equal. The helpers add an interaction and a background picture to the inherited project and turn
// ids into the bit sets that commands take as selections. One test compares a new space's pixel
// matrix with its sampler map, two follow undo and redo by call and by click, and the last expects
// a refusal for each row. The inherited db names the open database, so it has to be read again
// after a project is closed and opened, before objects are looked up or an image is taken.
class WholeProjectUndone : public EditingWhileSimulated
{
protected:
    // Builds a selection of size bits in which the given ids are set, so bitsOf({3}, 30) sets bit
    // 3 and leaves the other 29 clear. The size has to be larger than the largest id. Callers pass
    // 30 for spaces, 256 for universes and interactions, 300 for pictures, 4000 for placements,
    // and leave the default for fixtures. An empty list gives a selection with nothing in it,
    // which the refusal rows use.
    bitvector bitsOf(std::initializer_list<quint32> ids, size_t size = 2000) const
    {
        bitvector bits(size);
        for (quint32 id : ids)
            bits.setBit(id, true);
        return bits;
    }
    // The hall's Active Scene driving the foyer's, as the interactions
    // wizard wires one.
    ObjectId wireHallToFoyer()
    {
        IntegrationBinding binding;
        binding.source = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(hall), 0};
        binding.target = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(foyer), 0};
        auto command = std::make_unique<CreateIntegrationBindingCommand>(binding, engine());
        // Taken before the move, which leaves command null: the id of the new interaction is read
        // from the command itself once push has run it.
        CreateIntegrationBindingCommand *made = command.get();
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and does not compile
        // in a function that returns one. Callers therefore check the returned id themselves.
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->createdId());
    }
    // Writes a real PNG of 64 by 48 pixels to path, then adds an element that carries the path as
    // its name to layout 0. The command is not asked for the new id: it is read from the layout's
    // list afterwards.
    ObjectId addBackground(const QString &path)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        EXPECT_TRUE(picture.save(path, "PNG"));
        BackgroundElement element;
        element.name = path;
        element.position = QPointF(20, 30);
        EXPECT_TRUE(push(std::make_unique<CreateBackgroundElementCommand>(element, Layout::ARRAY_ID, 0)));
        const QList<quint32> list = Archive::getObject<Layout>(0, db)->canvas.backgroundElements;
        // The new element is expected at the end of the list, so back() is its id. An empty list
        // gives INVALID_OBJECT, which the callers assert against.
        return list.isEmpty() ? Archive::INVALID_OBJECT : ObjectId(list.back());
    }
    // Holds the picture and the project files the tests write. Qt removes the directory with its
    // contents when the fixture object is destroyed, so no test finds files of another.
    QTemporaryDir folder;
};

// A space drawn around the hall takes the hall in: its pixel matrix, which
// an effect over the new space plays through, samples the hall's fixtures
// from the start, not only after some later edit of them.
TEST_F(WholeProjectUndone, ASpaceDrawnAroundAnotherSamplesItsFixtures)
{
    ASSERT_TRUE(folder.isValid());
    const ObjectId wing = drawWing();
    ASSERT_NE(wing, Archive::INVALID_OBJECT);
    // The precondition of the whole test: drawing the wing has to have moved the hall into it, or
    // there would be no fixtures for its matrix to take in.
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->location.spaceId, quint32(wing));
    // Looks everything up anew at each call, through the wing's id and the present db, so it can
    // be used again after a redo and after the project is reopened. A failed ASSERT in here leaves
    // the lambda, not the test.
    const auto sampled = [&](const std::string &step) {
        const ObjectId matrix = ObjectId(Archive::getObject<Space>(wing, db)->pixelMatrixId);
        const auto stored = Archive::getObject<PixelMatrix>(matrix, db);
        ASSERT_TRUE(stored.isValid()) << step;
        // A set, because a fixture may have several placements and counts once here. The number of
        // placements is compared separately below.
        std::set<quint32> fixtures;
        for (const auto &entry : stored->placements())
            fixtures.insert(entry.second.fixtureId);
        EXPECT_EQ(fixtures, (std::set<quint32>{dimmerA.fixture, dimmerB.fixture, colourA.fixture})) << step;
        // The sampler map is fetched by the same matrix id and has to have as many entries as
        // there are stored placements. A map that was not filled when the space was drawn would
        // show here, though the stored matrix were right.
        EXPECT_EQ(stored->placements().size(), FixtureSamplers::pixelMap(matrix, db).size()) << step;
    };
    sampled("drawn");
    undo();
    // The wing's id is still the one from the first drawing, so the next check also needs redo to
    // bring the space back under that id.
    redo();
    sampled("undone and redone");
    const QString path = folder.filePath(QStringLiteral("wing.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    sampled("opened again");
}

TEST_F(WholeProjectUndone, EveryStepUndoneRedoneAndReopened)
{
    ASSERT_TRUE(folder.isValid());
    const ObjectId binding = wireHallToFoyer();
    ASSERT_NE(binding, Archive::INVALID_OBJECT);
    const ObjectId picture = addBackground(folder.filePath(QStringLiteral("plan.png")));
    ASSERT_NE(picture, Archive::INVALID_OBJECT);
    const FixtureModelKey fineKey = addModel(62, QStringLiteral("Dimmer Fine"), {element(0, {Intensity, Cyan})});
    // The single fixture of the new type, placed in the foyer. The rows about the only fixture of
    // a type depend on there being no second one.
    const auto fine = addFixtures(fineKey, foyer, {{300, 100}});
    ASSERT_EQ(fine.size(), 1u);
    const ObjectId wing = drawWing();
    ASSERT_NE(wing, Archive::INVALID_OBJECT);
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->location.spaceId, quint32(wing)) << "the hall lies in the wing";
    // The steps so far only build the project. With the stack emptied, an undo cannot reach back
    // into them.
    engine()->undoManager()->projectStack()->clear();

    // Each row holds a function and not a finished command, so the command is made when its own
    // copy of the project is open and playing. The ids caught by reference come from the project
    // as built and are used in each copy, which relies on ids surviving saving and opening.
    const struct
    {
        const char *step;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
    } rows[] = {
        {"two patched fixtures of the hall's look deleted",
         [&] { return std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerA.fixture, colourA.fixture}), engine()); }},
        {"the foyer deleted, which an interaction drives",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(foyer)}, 30), engine()); }},
        {"the wing deleted with the hall inside it",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(wing)}, 30), engine()); }},
        {"the hall deleted out of the wing",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(hall)}, 30), engine()); }},
        {"the universe deleted under every fixture",
         [&] { return std::make_unique<DeleteUniversesCommand>(engine(), bitsOf({quint32(universe)}, 256)); }},
        {"a dimmer given a type of more channels",
         [&] { return std::make_unique<ChangeFixtureTypeCommand>(dimmerB.fixture, fineKey, engine()); }},
        {"the only fixture of a type given another, whose group goes",
         [&] { return std::make_unique<ChangeFixtureTypeCommand>(fine[0].fixture, dimmerKey, engine()); }},
        {"the only fixture of a type deleted",
         [&] { return std::make_unique<DeleteFixturesCommand>(bitsOf({fine[0].fixture}), engine()); }},
        {"the second dimmer's placement combined into the first",
         [&] {
             return std::make_unique<CombineFixtureInstancesCommand>(bitsOf({dimmerB.instance}, 4000),
                                                                     dimmerA.fixture, engine());
         }},
        {"a placement given a new fixture of the colour type",
         [&] { return std::make_unique<ReassignFixtureInstanceCommand>(dimmerA.instance, colourKey, engine()); }},
        {"the hall's placements copied into the foyer",
         [&] {
             return std::make_unique<CopyFixtureInstanceCommand>(
                 bitsOf({dimmerA.instance, colourA.instance}, 4000), quint32(foyer), QPointF(10, 10), engine());
         }},
        {"the interaction deleted",
         [&] { return std::make_unique<DeleteIntegrationBindingsCommand>(bitsOf({quint32(binding)}, 256), engine()); }},
        {"the background picture deleted",
         [&] { return std::make_unique<DeleteBackgroundElementCommand>(bitsOf({quint32(picture)}, 300)); }},
        {"every dimmer deleted, the last fixtures of their type",
         [&] {
             return std::make_unique<DeleteFixturesCommand>(
                 bitsOf({dimmerA.fixture, dimmerB.fixture, dimmerF.fixture}), engine());
         }},
        {"a space drawn around the foyer",
         [&] {
             return std::make_unique<CreateSpaceCommand>(
                 0, QPointF(1350, 50), QPolygonF({{0, 0}, {1300, 0}, {1300, 700}, {0, 700}, {0, 0}}), engine());
         }},
        {"the interaction turned round",
         [&] {
             // Source and target are swapped against wireHallToFoyer, and the command is given the
             // existing interaction's id, so the same object is replaced and no second one is
             // added.
             IntegrationBinding turned;
             turned.source = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(foyer), 0};
             turned.target = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(hall), 0};
             return std::make_unique<ReplaceIntegrationBindingCommand>(quint32(binding), turned, engine());
         }},
        {"the background picture moved",
         [&] {
             return std::make_unique<OffsetBackgroundElementPositionCommand>(bitsOf({quint32(picture)}, 300),
                                                                             QPointF(10, -5));
         }},
        {"a feature switched on",
         [&] { return std::make_unique<EditGuiFeaturesCommand>(22, 2); }},
        {"a direct address added", [&] {
             return std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("127.0.0.1:9"));
         }},
    };

    // Each row starts from a copy of the project as built.
    const QString built = folder.filePath(QStringLiteral("built.kmproj"));
    ASSERT_TRUE(saveAsNew(built));
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        const QString path = folder.filePath(QStringLiteral("step%1.kmproj").arg(++n));
        ASSERT_TRUE(closeAndOpen(built));
        // Saved under its own name before anything is edited, so that the later saveProject writes
        // to step1.kmproj, step2.kmproj and so on, and the built project stays as it was for the
        // next row.
        ASSERT_TRUE(saveAsNew(path));
        db = Archive::currentDatabaseId();
        play({hallScene, foyerScene});
        // Taken after play has begun, so that whatever starting the simulation may store is not
        // counted as part of the step.
        const ProjectImage before = imageOf(db);
        ASSERT_TRUE(push(row.command()));
        const ProjectImage after = imageOf(db);
        // Guards the checks below: a step without effect would pass all of them, as before and
        // after would be the same image.
        EXPECT_NE(differences(before, after), "") << "the step changed nothing";
        undo();
        EXPECT_EQ(differences(before, imageOf(db)), "") << "undone";
        redo();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "redone";
        // The second round starts from a state that redo made and not the first push. It catches a
        // command whose redo does not renew what its undo needs, such as the stored copies of
        // deleted objects.
        undo();
        EXPECT_EQ(differences(before, imageOf(db)), "") << "undone again";
        redo();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "redone again";
        // The image after was taken while playing, and the reopened project is compared with it,
        // so neither playing nor stopping may leave a trace in the stored objects.
        stop();
        ASSERT_TRUE(app.saveProject());
        ASSERT_TRUE(closeAndOpen(path));
        db = Archive::currentDatabaseId();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "opened again";
    }
}

// Through the window: the fixture page's Delete over two selected fixtures,
// then the tool bar's Undo and Redo buttons, while the simulation plays.
TEST_F(WholeProjectUndone, FixturesDeletedFromTheirPageAndUndoneFromTheToolBar)
{
    // Clicks need no keyboard focus, so the window is only shown.
    gui()->resize(1400, 900);
    gui()->show();
    QCoreApplication::processEvents();
    play({hallScene, foyerScene});
    const ProjectImage before = imageOf(db);
    selectFixtures({dimmerA, colourA});
    QAction *remove = engine()->fixturePropertyModel()->action(FixturePropertyModel::DeleteAction);
    // Triggering a disabled QAction does nothing, so the test stops here if the selection did not
    // enable Delete.
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    QCoreApplication::processEvents();
    // The text on top of the stack shows that the action pushed the expected command, so the Undo
    // click below takes back this deletion and no other step.
    ASSERT_EQ(engine()->undoManager()->projectStack()->undoText(), QStringLiteral("Delete Fixtures"));
    EXPECT_FALSE(Archive::getObject<Fixture>(dimmerA.fixture, db).isValid());
    const ProjectImage after = imageOf(db);
    // The buttons are found through the undo manager's own actions, so the clicks take the same
    // way as a user's.
    QToolButton *undoButton = toolButtonOf(engine()->undoManager()->undoAction());
    QToolButton *redoButton = toolButtonOf(engine()->undoManager()->redoAction());
    ASSERT_TRUE(undoButton && redoButton);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(undoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(differences(before, imageOf(db)), "") << "undone";
        QTest::mouseClick(redoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "redone";
    }
    // The last round ended with a redo, so the first dimmer and the hall's colour fixture are gone
    // and these three are what is left to play.
    expectPlaying({dimmer(dimmerB, 50), dimmer(dimmerF, 100), blue(colourF)}, "the two deleted");
}

// What each command must refuse: it is not pushed, it leaves no undo step
// and no stored object changes, also while the simulation plays.
TEST_F(WholeProjectUndone, RefusedStepsLeaveNothingBehind)
{
    ASSERT_TRUE(folder.isValid());
    const ObjectId binding = wireHallToFoyer();
    const ObjectId picture = addBackground(folder.filePath(QStringLiteral("plan.png")));
    ASSERT_NE(picture, Archive::INVALID_OBJECT);
    // Puts the address in the list, which makes the later row that adds the same one a duplicate.
    ASSERT_TRUE(push(std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("127.0.0.1"))));
    // The present state is read and not assumed, so the row that sets feature 22 to this value
    // asks for no change.
    const int feature22 = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, GuiFeatures::OBJECT_ID, db))->getFeature(22);
    UniverseKey used;
    used.kind = UniverseKey::Dmx;
    used.number = 2;
    const auto stored = Archive::getObject<BackgroundElement>(picture, db);
    ASSERT_TRUE(stored.isValid());
    // A copy of the element as stored, so the row that replaces the picture hands back equal
    // content.
    const BackgroundElement samePicture = *stored;

    // Functions again, here because each row runs twice and push takes the command it is given, so
    // each run needs a new one.
    const struct
    {
        const char *step;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
    } rows[] = {
        {"a fixture given its own type",
         [&] { return std::make_unique<ChangeFixtureTypeCommand>(dimmerA.fixture, dimmerKey, engine()); }},
        {"a foyer placement combined into a hall fixture",
         [&] {
             return std::make_unique<CombineFixtureInstancesCommand>(bitsOf({dimmerF.instance}, 4000),
                                                                     dimmerA.fixture, engine());
         }},
        {"a placement given to its own fixture",
         [&] {
             // Takes a fixture id where the row in the test above passes a type key: this form
             // gives the placement to an existing fixture, here the one it already belongs to.
             return std::make_unique<ReassignFixtureInstanceCommand>(dimmerA.instance, dimmerA.fixture, engine());
         }},
        {"a foyer placement given to a hall fixture",
         [&] {
             return std::make_unique<ReassignFixtureInstanceCommand>(dimmerF.instance, dimmerA.fixture, engine());
         }},
        {"no fixtures deleted", [&] { return std::make_unique<DeleteFixturesCommand>(bitsOf({}), engine()); }},
        {"no universes deleted",
         [&] { return std::make_unique<DeleteUniversesCommand>(engine(), bitsOf({}, 256)); }},
        {"a universe added under a key in use",
         [&] { return std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{used}); }},
        {"a space drawn in a space that is gone",
         [&] {
             return std::make_unique<CreateSpaceCommand>(
                 29, QPointF(0, 0), QPolygonF({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), engine());
         }},
        {"an interaction edited without one",
         [&] {
             return std::make_unique<ReplaceIntegrationBindingCommand>(quint32(Archive::INVALID_OBJECT),
                                                                       IntegrationBinding(), engine());
         }},
        {"no interactions deleted",
         [&] { return std::make_unique<DeleteIntegrationBindingsCommand>(bitsOf({}, 256), engine()); }},
        {"the background picture set to what it is",
         [&] { return std::make_unique<ReplaceBackgroundElementCommand>(picture, samePicture); }},
        {"no background picture moved",
         [&] { return std::make_unique<OffsetBackgroundElementPositionCommand>(bitsOf({}, 300), QPointF(5, 5)); }},
        {"the only background picture put last",
         [&] {
             // INVALID_OBJECT stands for the end of the order. With a single picture the order
             // cannot change, which is why the setup adds just one.
             return std::make_unique<SetBackgroundElementZOrderCommand>(bitsOf({quint32(picture)}, 300),
                                                                        Archive::INVALID_OBJECT);
         }},
        {"a feature set to its state", [&] { return std::make_unique<EditGuiFeaturesCommand>(22, feature22); }},
        {"an address added twice",
         [&] { return std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("127.0.0.1")); }},
        {"an address with an ampersand",
         [&] { return std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("a&b.local")); }},
        {"an address in other letters",
         [&] { return std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("свет.local")); }},
        {"an empty address", [&] { return std::make_unique<AddDirectConnectAddressCommand>(QString()); }},
        {"an address removed that is not listed",
         [&] { return std::make_unique<RemoveDirectConnectAddressCommand>(QStringLiteral("127.0.0.2")); }},
        {"a suggestion marked open that is open",
         [&] {
             return std::make_unique<MarkSuggestionAsDoneCommand>(
                 QUuid(QStringLiteral("{5e0f4c1a-1b2c-4d3e-9f00-000000000001}")), false, engine());
         }},
        {"a project without a remote site disconnected",
         [&] { return std::make_unique<SetCloudConnectionCommand>(nullptr, engine()); }},
    };
    ASSERT_NE(binding, Archive::INVALID_OBJECT);
    // The first pass runs at rest and the second with the simulation playing, started once before
    // its rows. The project is not reset between rows, since a refused step has to leave it as it
    // was. A step that got through would also disturb the rows after it.
    for (const bool playing : {false, true}) {
        if (playing)
            play({hallScene, foyerScene});
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.step) + (playing ? ", playing" : ""));
            const ProjectImage before = imageOf(db);
            // The count is compared as well as the image, because a command could change no object
            // and still leave an empty step for the user to undo.
            const int steps = engine()->undoManager()->projectStack()->count();
            EXPECT_FALSE(push(row.command()));
            EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps);
            EXPECT_EQ(differences(before, imageOf(db)), "");
        }
    }
}

} // namespace

} // namespace editing_while_simulated
