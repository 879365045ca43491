// A patched fixture given another model while Live Output is on: which
// channels it then takes on the wire, the playing scene's levels on them,
// its neighbour, undo and redo, and the change saved and opened again.

#include "live_output_edit_fixture.h"

#include "app_test_support.h"

#include "orbisk/commands/fixture_commands.h"

#include "lx_engine/programming/patch_cache.h"

#include <QTemporaryDir>

namespace {

using LiveWire::NONE;
using LiveWire::numberedAddress;
using Wire = std::vector<std::tuple<QByteArray, int, QByteArray>>;

class FixtureTypeOnTheWire : public LiveWire::LiveOutputEditFixture
{
protected:
    // Models of one element with three, two, another three and four
    // channels, in the new project.
    void SetUp() override
    {
        LiveOutputEditFixture::SetUp();
        if (HasFatalFailure())
            return;
        three = addColourModel();
        two = addModel(FixtureModelKey(9, 72, 0), QStringLiteral("Two"), 2);
        otherThree = addModel(FixtureModelKey(9, 73, 0), QStringLiteral("Other three"), 3);
        four = addModel(FixtureModelKey(9, 74, 0), QStringLiteral("Four"), 4);
    }

    bool changeType(quint32 fixture, FixtureModelKey to)
    {
        return push(std::make_unique<ChangeFixtureTypeCommand>(fixture, to, engine));
    }

    // The fixture's patch as the patch view lists it: {universe, start, channels}.
    static std::set<std::tuple<quint32, quint16, quint16>> patchOf(quint32 fixture)
    {
        std::set<std::tuple<quint32, quint16, quint16>> places;
        for (const auto &r : PatchCache::instance().records().recordsOfFixture(fixture))
            places.insert({r.universeId, r.address, r.channelCount});
        return places;
    }

    FixtureModelKey three, two, otherThree, four;
};

} // namespace

// X (three channels at 10) and its neighbour Y (three at 13) play; X is
// given a two-, a three- and a four-channel model in turn.
TEST_F(FixtureTypeOnTheWire, FewerSameAndMoreChannelsWithUndoAndRedo)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x21)});
    ASSERT_EQ(universes.size(), 1u);
    const auto [x, xElement] = patchNew(three, universes[0], 10);
    const auto [y, yElement] = patchNew(three, universes[0], 13);
    ASSERT_NE(xElement, NONE);
    ASSERT_NE(yElement, NONE);
    const QByteArray at = numberedAddress(UniverseKey::ArtNet, 0x21);
    const QByteArray xLevels = QByteArray::fromHex("112233"), yLevels = QByteArray::fromHex("445566");

    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play({{xElement, xLevels}, {yElement, yLevels}});
    ASSERT_FALSE(HasFatalFailure());
    const Wire before = {{at, 10, xLevels}, {at, 13, yLevels}};
    std::string why;
    ASSERT_TRUE(wireShows(before, &why)) << why;

    using Places = std::set<std::tuple<quint32, quint16, quint16>>;
    const quint32 u = quint32(universes[0]);
    struct Case
    {
        const char *name;
        FixtureModelKey to;
        Wire after;
        Places patch;
    };
    const Case cases[] = {
        // Patched again from channel 10 on two channels; its third function
        // is gone, so channel 12 goes dark.
        {"two channels", two, {{at, 10, QByteArray::fromHex("112200")}, {at, 13, yLevels}}, {{u, 10, 2}}},
        // The same channel count: the patch stays, the levels carry over.
        {"three channels", otherThree, before, {{u, 10, 3}}},
        // More channels: it is left unpatched rather than running over Y.
        {"four channels", four, {{at, 10, QByteArray(3, '\0')}, {at, 13, yLevels}}, {}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(changeType(x, c.to)) << c.name;
        EXPECT_TRUE(wireShows(c.after, &why)) << c.name << ": " << why;
        EXPECT_EQ(patchOf(x), c.patch) << c.name;
        EXPECT_EQ(patchOf(y), (Places{{u, 13, 3}})) << c.name;
        undo();
        EXPECT_EQ(patchOf(x), (Places{{u, 10, 3}})) << c.name << " undone";
        EXPECT_TRUE(wireShows(before, &why)) << c.name << " undone: " << why;
        redo();
        EXPECT_TRUE(wireShows(c.after, &why)) << c.name << " redone: " << why;
        undo();
        EXPECT_TRUE(wireShows(before, &why)) << c.name << " undone again: " << why;
    }

    // Two steps down and back up: each step starts from the patch the last
    // one left.
    ASSERT_TRUE(changeType(x, two));
    ASSERT_TRUE(changeType(x, three));
    EXPECT_TRUE(wireShows({{at, 10, QByteArray(3, '\0')}, {at, 13, yLevels}}, &why)) << "back to three: " << why;
    undo();
    EXPECT_TRUE(wireShows({{at, 10, QByteArray::fromHex("112200")}, {at, 13, yLevels}}, &why))
        << "back to three undone: " << why;
}

// A fixture patched in two places, on two protocols, keeps both places
// when its new model is smaller and leaves both when it is larger.
TEST_F(FixtureTypeOnTheWire, EveryPlaceOfAFixturePatchedTwiceFollows)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x31), key(UniverseKey::Sacn, 12)});
    ASSERT_EQ(universes.size(), 2u);
    const auto [x, xElement] = patchNew(three, universes[0], 10);
    ASSERT_NE(xElement, NONE);
    PatchRecordContainer once, twice;
    once.patchFixture(x, 0, quint32(universes[0]), 10);
    twice.patchFixture(x, 0, quint32(universes[0]), 10);
    twice.patchFixture(x, 0, quint32(universes[1]), 200);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(twice, once, engine, nullptr)));
    const QByteArray artnetAt = numberedAddress(UniverseKey::ArtNet, 0x31),
                     sacnAt = numberedAddress(UniverseKey::Sacn, 12), levels = QByteArray::fromHex("c1c2c3"),
                     reduced = QByteArray::fromHex("c1c200"), dark(3, '\0');
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play({{xElement, levels}});
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(wireShows({{artnetAt, 10, levels}, {sacnAt, 200, levels}}, &why)) << why;

    ASSERT_TRUE(changeType(x, two));
    EXPECT_TRUE(wireShows({{artnetAt, 10, reduced}, {sacnAt, 200, reduced}}, &why)) << "two channels: " << why;
    undo();
    EXPECT_TRUE(wireShows({{artnetAt, 10, levels}, {sacnAt, 200, levels}}, &why)) << "undone: " << why;
    ASSERT_TRUE(changeType(x, four));
    EXPECT_TRUE(wireShows({{artnetAt, 10, dark}, {sacnAt, 200, dark}}, &why)) << "four channels: " << why;
    undo();
    EXPECT_TRUE(wireShows({{artnetAt, 10, levels}, {sacnAt, 200, levels}}, &why)) << "four undone: " << why;
}

// A model of the same channels whose first function spans half the
// values: the playing level keeps its place in the range, the others whose
// definitions agree keep their values.
TEST_F(FixtureTypeOnTheWire, LevelsKeepTheirPlaceInTheNewModelsRanges)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey halved =
        addModel(FixtureModelKey(9, 75, 0), QStringLiteral("Halved"), 3, [](ParameterMap &functions) {
            functions[1].ranges[0].high = 0x7F;
        });
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x41)});
    ASSERT_EQ(universes.size(), 1u);
    const auto [x, xElement] = patchNew(three, universes[0], 0);
    const auto [y, yElement] = patchNew(three, universes[0], 3);
    ASSERT_NE(xElement, NONE);
    ASSERT_NE(yElement, NONE);
    const QByteArray at = numberedAddress(UniverseKey::ArtNet, 0x41), xLevels = QByteArray::fromHex("ff8000"),
                     yLevels = QByteArray::fromHex("00ff80");
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    play({{xElement, xLevels}, {yElement, yLevels}});
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(wireShows({{at, 0, xLevels}, {at, 3, yLevels}}, &why)) << why;

    ASSERT_TRUE(changeType(x, halved));
    ASSERT_TRUE(changeType(y, halved));
    const Wire after = {{at, 0, QByteArray::fromHex("7f8000")}, {at, 3, QByteArray::fromHex("00ff80")}};
    EXPECT_TRUE(wireShows(after, &why)) << "halved: " << why;
    undo();
    undo();
    EXPECT_TRUE(wireShows({{at, 0, xLevels}, {at, 3, yLevels}}, &why)) << "undone: " << why;
    redo();
    redo();
    EXPECT_TRUE(wireShows(after, &why)) << "redone: " << why;
}

// A fixture reduced to two channels, saved and opened again: it plays on
// its two channels and its neighbour on its own three.
TEST_F(FixtureTypeOnTheWire, SavedAndOpenedAgainItPlaysOnItsNewChannels)
{
    NETTEST_IN_NAMESPACE();
    const auto universes = addUniverses({key(UniverseKey::Sacn, 9)});
    ASSERT_EQ(universes.size(), 1u);
    const auto [x, xElement] = patchNew(three, universes[0], 40);
    const auto [y, yElement] = patchNew(three, universes[0], 43);
    ASSERT_NE(xElement, NONE);
    ASSERT_NE(yElement, NONE);
    play({{xElement, QByteArray::fromHex("a1a2a3")}, {yElement, QByteArray::fromHex("b1b2b3")}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(changeType(x, two));

    // Saved as a new project, which takes a uuid of its own: the controller
    // is set up for the project as it was opened again.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reduced.kmproj"));
    LumekApp &app = ShellTest::app();
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    ASSERT_EQ(app.projectPath(), path);
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(path));
    engine = app.engine();
    db = Archive::currentDatabaseId();
    uuid = Archive::databaseUuid(db);
    QCoreApplication::processEvents();
    connectController();
    ASSERT_FALSE(HasFatalFailure());

    const auto fixture = Archive::getObject<Fixture>(x, db);
    ASSERT_TRUE(fixture.isValid());
    EXPECT_EQ(fixture->name(), QStringLiteral("Two"));
    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    ASSERT_TRUE(ShellTest::pressPlay(engine));
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    const QByteArray at = numberedAddress(UniverseKey::Sacn, 9);
    std::string why;
    EXPECT_TRUE(wireShows({{at, 40, QByteArray::fromHex("a1a200")}, {at, 43, QByteArray::fromHex("b1b2b3")}}, &why))
        << why;
}
