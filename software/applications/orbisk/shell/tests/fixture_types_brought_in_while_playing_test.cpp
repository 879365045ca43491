// Fixtures found on a line and fixture types taken from the library into a
// project that the simulation plays: what the patch, the wire, the project's
// fixture types and the plan show after each step, its undo and its redo,
// and what the saved project holds when it is opened again.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/fixture_library_widget.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "lx_engine/programming/patch_cache.h"

#include <QSet>

namespace editing_while_simulated {

class TypesBroughtInWhilePlaying : public EditingWhileSimulated
{
protected:
    // A one-cell type of the library's own, unknown to the project.
    FixtureModelKey libraryModel(quint16 number, const QString &name)
    {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, number, 0);
        model.spec.name = name;
        model.spec.uuid = QUuid::createUuid();
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        // One function of the library's, mapped to the project's on import.
        model.elements.append(element(0, {0}));
        engine()->fixtureLibrary()->addModel(model, FixtureLibrary::UserSource, QString());
        EXPECT_EQ(UsageTracker::fixtureModelForKey(model.spec.key.word(), db), Archive::INVALID_OBJECT);
        return model.spec.key;
    }

    // The project's fixture types as the painter's library list shows them.
    QStringList shownTypes() const
    {
        QStringList names;
        const QAbstractItemModel *list = engine()->fixtureModelModel();
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->index(row, 0).data().toString();
        names.sort();
        return names;
    }

    // How many of the project's fixture types carry the key.
    int typesOf(FixtureModelKey key) const
    {
        int n = 0;
        for (auto it = Archive::objects<FixtureModel>(db); it.next();)
            n += it.current()->spec.key.word() == key.word();
        return n;
    }

    // The patch of the universe: each record's address to its fixture.
    std::map<int, quint32> patch() const
    {
        std::map<int, quint32> out;
        for (const auto &record : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe))
            out[int(record.address)] = record.fixtureId;
        return out;
    }

    // Saved as a new file in the folder and opened again, as a user does.
    bool saveAndReopen(const QTemporaryDir &folder)
    {
        const QString path = folder.filePath(QStringLiteral("site.kmproj"));
        if (!folder.isValid() || !saveAsNew(path) || !closeAndOpen(path))
            return false;
        db = Archive::currentDatabaseId();
        return true;
    }

    UniverseKey dmxTwo() const
    {
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = 2;
        return key;
    }
};

TEST_F(TypesBroughtInWhilePlaying, DiscoveredFixturesCommittedWhilePlayingUndoneRedoneSavedAndReopened)
{
    const FixtureModelKey spotKey = libraryModel(71, QStringLiteral("Discovered Spot"));
    const FixtureModelKey unknownKey(9, 79, 0);

    // A dimmer the patch view drew in at 450 without placing it.
    auto drawn = std::make_unique<CreateAndPatchFixturesCommand>(dimmerKey, 1, quint32(universe), 450,
                                                                 PatchRecordContainer(), engine(), nullptr);
    CreateAndPatchFixturesCommand *drawnIn = drawn.get();
    ASSERT_TRUE(push(std::move(drawn)));
    ASSERT_EQ(drawnIn->createdFixtures().size(), 1u);
    const quint32 unplaced = drawnIn->createdFixtures().front();
    engine()->undoManager()->projectStack()->clear();

    play({hallScene, foyerScene});
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");
    const int dimmerBAt = int(startOf[dimmerB.fixture]);
    ASSERT_TRUE(within([&] { return channel(universe, dimmerBAt) == 0x80; })) << channel(universe, dimmerBAt);
    const std::map<int, quint32> before = patch();
    const QStringList typesBefore = shownTypes();

    // The line: a dimmer where the placed dimmer B is patched and one where
    // the unplaced one is, both given way; two spots of the library's type;
    // a second device answering at 100; one of a type nobody knows.
    PatchRecordContainer displaced;
    displaced.patchFixture(dimmerB.fixture, 0, quint32(universe), quint32(dimmerBAt));
    displaced.patchFixture(unplaced, 0, quint32(universe), 450);
    auto command = std::make_unique<CommitDiscoveredFixturesCommand>(engine(), dmxTwo(), displaced);
    command->addDiscoveredFixture(quint32(dimmerBAt), 0, dimmerKey);
    command->addDiscoveredFixture(450, 0, dimmerKey);
    command->addDiscoveredFixture(100, 0, spotKey);
    command->addDiscoveredFixture(102, 0, spotKey);
    command->addDiscoveredFixture(100, 0, dimmerKey);
    command->addDiscoveredFixture(200, 0, unknownKey);
    CommitDiscoveredFixturesCommand *commit = command.get();
    ASSERT_TRUE(push(std::move(command)));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Commit Discovered Fixtures"));
    const std::vector<quint32> created = commit->createdFixtures();
    ASSERT_EQ(created.size(), 4u) << "one fixture per known address";

    // The patch: dimmer B gives its channels up but stays on the plan, the
    // unplaced dimmer is gone, the new fixtures stand at their addresses.
    std::map<int, quint32> after = before;
    after[dimmerBAt] = created[0];
    after[100] = created[1];
    after[102] = created[2];
    after[450] = created[3];
    const auto committed = [&](const std::string &step) {
        EXPECT_EQ(patch(), after) << step;
        EXPECT_FALSE(Archive::getObject<Fixture>(unplaced, db).isValid()) << step;
        EXPECT_TRUE(Archive::getObject<Fixture>(dimmerB.fixture, db).isValid()) << step;
        EXPECT_EQ(typesOf(spotKey), 1) << step << ": the library's type comes in once";
        EXPECT_EQ(typesOf(dimmerKey), 1) << step << ": the project's own type is reused";
        EXPECT_NE(UsageTracker::groupForKey(spotKey.word(), db), Archive::INVALID_OBJECT) << step;
        QStringList types = typesBefore;
        types << QStringLiteral("Discovered Spot");
        types.sort();
        EXPECT_EQ(shownTypes(), types) << step;
        for (size_t i = 0; i < created.size(); ++i) {
            const auto fixture = Archive::getObject<Fixture>(created[i], db);
            ASSERT_TRUE(fixture.isValid()) << step;
            EXPECT_EQ(fixture->userObjectId().name(),
                      i == 1 || i == 2 ? QStringLiteral("Discovered Spot") : QStringLiteral("Dimmer"))
                << step;
            EXPECT_NE(fixture->userObjectId().number(), 0u) << step;
        }
        // The new fixtures have no levels in the playing scenes: their
        // channels, and the ones dimmer B gave up, are dark.
        EXPECT_TRUE(within([&] { return channel(universe, dimmerBAt) == 0 && channel(universe, 450) == 0; }))
            << step << ": " << channel(universe, dimmerBAt) << " " << channel(universe, 450);
        expectPlaying(playing, step);
    };
    committed("committed while playing");

    undo();
    EXPECT_EQ(patch(), before);
    EXPECT_TRUE(Archive::getObject<Fixture>(unplaced, db).isValid());
    for (quint32 id : created)
        if (id != unplaced) {
            EXPECT_FALSE(Archive::getObject<Fixture>(id, db).isValid());
        }
    EXPECT_EQ(typesOf(spotKey), 0) << "undo takes the imported type away";
    EXPECT_EQ(UsageTracker::fixtureModelForKey(spotKey.word(), db), Archive::INVALID_OBJECT);
    EXPECT_EQ(shownTypes(), typesBefore);
    EXPECT_TRUE(within([&] { return channel(universe, dimmerBAt) == 0x80; })) << channel(universe, dimmerBAt);
    expectPlaying(playing, "commit undone");

    redo();
    committed("commit redone");
    stopAndPlayAgain("committed", {hallScene, foyerScene});
    committed("committed, played again");
    stop();

    // Saved and opened again: the same fixtures, types and patch.
    QTemporaryDir folder;
    ASSERT_TRUE(saveAndReopen(folder));
    EXPECT_EQ(patch(), after) << "reopened";
    EXPECT_EQ(typesOf(spotKey), 1) << "reopened";
    EXPECT_NE(UsageTracker::fixtureModelForKey(spotKey.word(), db), Archive::INVALID_OBJECT) << "reopened";
    EXPECT_NE(UsageTracker::groupForKey(spotKey.word(), db), Archive::INVALID_OBJECT) << "reopened";
    for (quint32 id : created)
        EXPECT_TRUE(Archive::getObject<Fixture>(id, db).isValid()) << "reopened";
}

TEST_F(TypesBroughtInWhilePlaying, LibraryConfiguredWhilePlayingUndoneRedoneSavedAndReopened)
{
    const FixtureModelKey spotKey = libraryModel(72, QStringLiteral("Library Spot"));
    const FixtureModelKey floodKey = libraryModel(73, QStringLiteral("Library Flood"));
    play({hallScene, foyerScene});
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");
    const QStringList typesBefore = shownTypes();
    const std::vector<int> wireBefore = wire();

    // Nothing to do: the dimmer is in the project already and the colour
    // type is in use.
    EXPECT_FALSE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{dimmerKey}, QList<FixtureModelKey>{colourKey}, engine())));
    EXPECT_EQ(typesOf(colourKey), 1);

    // The spot comes in once, however often the list names it; the
    // painter's list shows it.
    auto adding = std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{spotKey, dimmerKey, spotKey}, QList<FixtureModelKey>{colourKey}, engine());
    AddAndRemoveFixtureModelsCommand *add = adding.get();
    ASSERT_TRUE(push(std::move(adding)));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Configure Fixture Library"));
    EXPECT_EQ(add->addedModels().count(), 1u);
    const ObjectId spotId = UsageTracker::fixtureModelForKey(spotKey.word(), db);
    ASSERT_NE(spotId, Archive::INVALID_OBJECT);
    QStringList withSpot = typesBefore;
    withSpot << QStringLiteral("Library Spot");
    withSpot.sort();
    EXPECT_EQ(shownTypes(), withSpot);
    EXPECT_EQ(typesOf(spotKey), 1);
    EXPECT_EQ(typesOf(colourKey), 1) << "a type in use stays";
    expectPlaying(playing, "spot added");
    EXPECT_EQ(wire(), wireBefore);

    // The spot swapped for the flood.
    auto swapping = std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{floodKey},
                                                                       QList<FixtureModelKey>{spotKey}, engine());
    ASSERT_TRUE(push(std::move(swapping)));
    QCoreApplication::processEvents();
    const ObjectId floodId = UsageTracker::fixtureModelForKey(floodKey.word(), db);
    ASSERT_NE(floodId, Archive::INVALID_OBJECT);
    QStringList withFlood = typesBefore;
    withFlood << QStringLiteral("Library Flood");
    withFlood.sort();
    const auto swapped = [&](const std::string &step) {
        EXPECT_EQ(shownTypes(), withFlood) << step;
        EXPECT_EQ(typesOf(spotKey), 0) << step;
        EXPECT_EQ(typesOf(floodKey), 1) << step;
        EXPECT_EQ(UsageTracker::fixtureModelForKey(spotKey.word(), db), Archive::INVALID_OBJECT) << step;
        EXPECT_EQ(UsageTracker::fixtureModelForKey(floodKey.word(), db), floodId) << step;
        expectPlaying(playing, step);
        EXPECT_EQ(wire(), wireBefore) << step;
    };
    swapped("spot swapped for the flood");

    undo();
    EXPECT_EQ(shownTypes(), withSpot) << "swap undone";
    EXPECT_EQ(UsageTracker::fixtureModelForKey(spotKey.word(), db), spotId) << "the spot back under its id";
    EXPECT_EQ(UsageTracker::fixtureModelForKey(floodKey.word(), db), Archive::INVALID_OBJECT);
    expectPlaying(playing, "swap undone");
    undo();
    EXPECT_EQ(shownTypes(), typesBefore) << "both undone";
    EXPECT_EQ(typesOf(spotKey), 0);
    redo();
    EXPECT_EQ(UsageTracker::fixtureModelForKey(spotKey.word(), db), spotId) << "redo, the same id";
    EXPECT_EQ(shownTypes(), withSpot);
    redo();
    swapped("swap redone");

    // A flood placed as the painter's list places one; the rest plays on.
    const auto placed = addFixtures(floodKey, hall, {{500, 100}});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(Archive::getObject<Fixture>(placed[0].fixture, db)->fixtureModelId(), quint32(floodId));
    expectPlaying(playing, "a flood placed");
    undo();
    stop();

    // The flood taken away while the painter holds it: the painter lets it go.
    engine()->fixturePainter()->paintFromLibrary(floodKey, false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{},
                                                                        QList<FixtureModelKey>{floodKey}, engine())));
    const FixtureModelKey *armed = engine()->fixturePainter()->paintedModelKey();
    EXPECT_TRUE(!armed || armed->word() != floodKey.word()) << "the painter holds a type the project lacks";
    EXPECT_EQ(shownTypes(), typesBefore);
    undo();
    EXPECT_EQ(shownTypes(), withFlood);

    QTemporaryDir folder;
    ASSERT_TRUE(saveAndReopen(folder));
    EXPECT_EQ(shownTypes(), withFlood) << "reopened";
    EXPECT_EQ(UsageTracker::fixtureModelForKey(floodKey.word(), db), floodId) << "reopened";
    EXPECT_EQ(UsageTracker::fixtureModelForKey(spotKey.word(), db), Archive::INVALID_OBJECT) << "reopened";
}

} // namespace editing_while_simulated
