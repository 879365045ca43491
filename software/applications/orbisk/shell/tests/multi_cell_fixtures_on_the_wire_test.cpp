// Fixtures of several cells patched while Live Output is on: which
// channels each cell drives on the wire, looks that address single cells,
// the fixture moved to another universe, and undo and redo.

#include "live_output_edit_fixture.h"

#include "lx_engine/programming/patch_cache.h"

namespace {

using LiveWire::NONE;
using LiveWire::numberedAddress;
using LiveWire::wireParameter;
using Wire = std::vector<std::tuple<QByteArray, int, QByteArray>>;

constexpr quint32 Intensity = 0;

class MultiCellFixturesOnTheWire : public LiveWire::LiveOutputEditFixture
{
protected:
    // A bar: an intensity cell of one 8-bit channel, then three cells of
    // four 8-bit functions (1-4, red, green, blue and white as a library
    // gives them), thirteen channels in all; each cell's functions count
    // from its own first channel.
    // With `intensityGroup` 1 the intensity cell is patched on its own,
    // apart from the colour cells.
    FixtureModelKey addBarModel(qint32 intensityGroup = 0)
    {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, quint16(80 + intensityGroup), 0);
        model.spec.name = intensityGroup ? QStringLiteral("Split bar") : QStringLiteral("Bar");
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        model.spec.geometry.clear();
        FixtureModelElement master;
        master.parameters.insert(Intensity, wireParameter(Parameter::Htp8, 0));
        master.patchPoints.append(PatchPointData{intensityGroup, 1});
        model.elements.append(master);
        model.spec.geometry.append({0, 0});
        for (quint16 cell = 1; cell <= 3; ++cell) {
            FixtureModelElement e;
            e.index = cell;
            for (quint16 f = 1; f <= 4; ++f)
                e.parameters.insert(f, wireParameter(Parameter::Ltp8, quint16(f - 1)));
            e.patchPoints.append(PatchPointData{0, 4});
            model.elements.append(e);
            model.spec.geometry.append({qint32(cell) * 65536, 0});
        }
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    }

    std::vector<quint32> cellsOf(quint32 fixture) const
    {
        const auto f = Archive::getObject<Fixture>(fixture, db);
        return f ? std::vector<quint32>(f->elementIds().begin(), f->elementIds().end()) : std::vector<quint32>();
    }

    // A static scene of (cell, function, byte) levels, played as Play and
    // the scene's start do it.
    void playLevels(const std::vector<std::tuple<quint32, quint32, quint8>> &levels)
    {
        Look look;
        for (const auto &[cell, function, byte] : levels)
            look.appendElement(ShellTest::level(cell, function, uint8_t(byte)));
        auto *scene = new StaticScene;
        scene->look = look;
        sceneId = add(StaticScene::ARRAY_ID, scene);
        ASSERT_TRUE(ShellTest::pressPlay(engine));
        PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    }

    static std::set<std::tuple<quint32, quint16, quint16>> patchOf(quint32 fixture)
    {
        std::set<std::tuple<quint32, quint16, quint16>> places;
        for (const auto &r : PatchCache::instance().records().recordsOfFixture(fixture))
            places.insert({r.universeId, r.address, r.channelCount});
        return places;
    }
};

} // namespace

// The bar at channel 20 of an Art-Net universe and a three-channel
// neighbour right after it at 33. The look sets the intensity cell to full
// and only the middle cell's four functions: channel 20 is full, 21-24
// and 29-32 stay dark, 25-28 carry the middle cell's levels. Moved to the
// end of an sACN universe (499-511), it leaves its old channels dark;
// undo and redo follow.
TEST_F(MultiCellFixturesOnTheWire, EachCellDrivesItsOwnChannelsAndMovesWithItsFixture)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey bar = addBarModel(), colour = addColourModel();
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x31), key(UniverseKey::Sacn, 9)});
    ASSERT_EQ(universes.size(), 2u);
    const quint32 artnet = quint32(universes[0]), sacn = quint32(universes[1]);
    const QByteArray artnetAt = numberedAddress(UniverseKey::ArtNet, 0x31),
                     sacnAt = numberedAddress(UniverseKey::Sacn, 9);
    const auto [x, first] = patchNew(bar, universes[0], 20);
    const auto [y, yElement] = patchNew(colour, universes[0], 33);
    ASSERT_NE(first, NONE);
    ASSERT_NE(yElement, NONE);
    const std::vector<quint32> cells = cellsOf(x);
    ASSERT_EQ(cells.size(), 4u);
    using Places = std::set<std::tuple<quint32, quint16, quint16>>;
    // One patch record per cell, each after the one before.
    EXPECT_EQ(patchOf(x), (Places{{artnet, 20, 1}, {artnet, 21, 4}, {artnet, 25, 4}, {artnet, 29, 4}}));

    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    playLevels({{cells[0], Intensity, 0xFF},
                {cells[2], 1, 0x11},
                {cells[2], 2, 0x22},
                {cells[2], 3, 0x33},
                {cells[2], 4, 0x44},
                {yElement, 1, 0x55},
                {yElement, 2, 0x66},
                {yElement, 3, 0x77}});
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray dark4(4, '\0'), middle = QByteArray::fromHex("11223344"), yLevels = QByteArray::fromHex("556677");
    const Wire atTwenty = {{artnetAt, 19, QByteArray(1, '\0')},
                           {artnetAt, 20, QByteArray(1, '\xff')},
                           {artnetAt, 21, dark4},
                           {artnetAt, 25, middle},
                           {artnetAt, 29, dark4},
                           {artnetAt, 33, yLevels}};
    std::string why;
    ASSERT_TRUE(wireShows(atTwenty, &why)) << why;

    PatchRecordContainer was, moved;
    was.patchFixture(x, 0, artnet, 20);
    moved.patchFixture(x, 0, sacn, 499);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(moved, was, engine, nullptr)));
    const Wire atTheEnd = {{artnetAt, 20, QByteArray(13, '\0')},
                           {artnetAt, 33, yLevels},
                           {sacnAt, 498, QByteArray(1, '\0')},
                           {sacnAt, 499, QByteArray(1, '\xff')},
                           {sacnAt, 500, dark4},
                           {sacnAt, 504, middle},
                           {sacnAt, 508, dark4}};
    EXPECT_TRUE(wireShows(atTheEnd, &why)) << "moved: " << why;
    EXPECT_EQ(patchOf(x), (Places{{sacn, 499, 1}, {sacn, 500, 4}, {sacn, 504, 4}, {sacn, 508, 4}}));
    undo();
    EXPECT_TRUE(wireShows(atTwenty, &why)) << "move undone: " << why;
    EXPECT_TRUE(wireShows({{sacnAt, 499, QByteArray(13, '\0')}}, &why)) << "move undone: " << why;
    redo();
    EXPECT_TRUE(wireShows(atTheEnd, &why)) << "move redone: " << why;
    undo();
    EXPECT_TRUE(wireShows(atTwenty, &why)) << "move undone again: " << why;
}

// The intensity cell in a patch group of its own: made at channel 40, the
// groups go back to back in the model's order (the intensity cell's group
// first, at 40, then the colour cells from 41). The intensity cell's patch
// then dragged to an sACN universe, and unpatched there: each group drives
// its own universe, and the other keeps going out.
TEST_F(MultiCellFixturesOnTheWire, CellsOfTwoPatchGroupsOnTwoUniverses)
{
    NETTEST_IN_NAMESPACE();
    connectController();
    ASSERT_FALSE(HasFatalFailure());
    const FixtureModelKey split = addBarModel(1);
    const auto universes = addUniverses({key(UniverseKey::ArtNet, 0x32), key(UniverseKey::Sacn, 11)});
    ASSERT_EQ(universes.size(), 2u);
    const quint32 artnet = quint32(universes[0]), sacn = quint32(universes[1]);
    const QByteArray artnetAt = numberedAddress(UniverseKey::ArtNet, 0x32),
                     sacnAt = numberedAddress(UniverseKey::Sacn, 11);
    const auto [x, first] = patchNew(split, universes[0], 40);
    ASSERT_NE(x, NONE);
    const std::vector<quint32> cells = cellsOf(x);
    ASSERT_EQ(cells.size(), 4u);
    using Places = std::set<std::tuple<quint32, quint16, quint16>>;
    const Places colourCells = {{artnet, 41, 4}, {artnet, 45, 4}, {artnet, 49, 4}};
    Places made = colourCells;
    made.insert({artnet, 40, 1});
    EXPECT_EQ(patchOf(x), made);

    engine->liveOutputManager()->liveOutputAction()->setChecked(true);
    playLevels({{cells[0], Intensity, 0xFF},
                {cells[1], 1, 0x01},
                {cells[1], 4, 0x04},
                {cells[3], 2, 0x32},
                {cells[3], 3, 0x33}});
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray colours = QByteArray::fromHex("01000004" "00000000" "00323300");
    std::string why;
    ASSERT_TRUE(wireShows({{artnetAt, 40, QByteArray(1, '\xff') + colours}}, &why)) << why;

    PatchRecordContainer onArtnet, onSacn;
    onArtnet.patchFixture(x, 1, artnet, 40);
    onSacn.patchFixture(x, 1, sacn, 5);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(onSacn, onArtnet, engine, nullptr)));
    Places apart = colourCells;
    apart.insert({sacn, 5, 1});
    EXPECT_EQ(patchOf(x), apart);
    const Wire twoUniverses = {{artnetAt, 40, QByteArray(1, '\0') + colours}, {sacnAt, 4, QByteArray::fromHex("00ff00")}};
    EXPECT_TRUE(wireShows(twoUniverses, &why)) << "intensity dragged to sACN: " << why;

    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(onSacn, engine)));
    EXPECT_EQ(patchOf(x), colourCells);
    EXPECT_TRUE(bool(Archive::getObject<Fixture>(x, db))) << "the fixture stays while a group is patched";
    EXPECT_TRUE(wireShows({{artnetAt, 40, QByteArray(1, '\0') + colours}, {sacnAt, 5, QByteArray(1, '\0')}}, &why))
        << "intensity unpatched: " << why;
    // The fixture was never deleted, so its scene plays on through undo.
    undo();
    EXPECT_TRUE(wireShows(twoUniverses, &why)) << "unpatch undone: " << why;
    undo();
    EXPECT_EQ(patchOf(x), made);
    EXPECT_TRUE(wireShows({{artnetAt, 40, QByteArray(1, '\xff') + colours}, {sacnAt, 5, QByteArray(1, '\0')}}, &why))
        << "drag undone: " << why;
}
