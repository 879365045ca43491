// The patch model over a real project: the process-wide patch cache fed by
// every universe commit, the real patch commands, and the model's three
// signals recorded in order.

#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/tests/commands_test_support.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"

#include "lx_gui/models/universe_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/controller.h"
#include "lx_objects/space.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using namespace CommandsTestSupport;

// Records the model's three signals as short texts in one list, so a test can compare which came
// and in what order.
class PatchModelTest : public CommandsProject
{
protected:
    void SetUp() override
    {
        // The base project comes first, then the selection, then the model, whose services hand
        // out the selection. The connections follow once both ends exist.
        CommandsProject::SetUp();
        universeSelection = std::make_unique<SelectionManager>(
            std::vector<std::pair<Archive::ArrayId, uint32_t>>{{Universe::ARRAY_ID, 64}});
        model = std::make_unique<PatchModel>(
            PatchModelServices{[this]() -> SelectionManager * { return universeSelection.get(); }, nullptr});
        QObject::connect(universeSelection.get(), &SelectionManager::selectionChanged, model.get(),
                         &PatchModel::onSelectionChanged);
        QObject::connect(model.get(), &PatchModel::universeAboutToChange, [this] { heard << "about"; });
        QObject::connect(model.get(), &PatchModel::patchChanged, [this] { heard << "patch"; });
        QObject::connect(model.get(), &PatchModel::universeChanged,
                         [this](ObjectId id) { heard << QStringLiteral("changed %1").arg(qint32(id)); });
    }
    void TearDown() override
    {
        // Taken down in reverse. The transponders go first because their handlers call into the
        // model, and a late commit must not reach one that is gone. The selection outlives the
        // model that asks for it, and the project goes last.
        transponders.clear();
        model.reset();
        universeSelection.reset();
        CommandsProject::TearDown();
    }
    void showUniverses(std::initializer_list<ObjectId> ids)
    {
        // 64 bits match the size the selection manager was given for universes, so ids passed here
        // must be below 64.
        bitvector bits(64);
        for (const ObjectId id : ids)
            bits.set(id);
        universeSelection->select(Universe::ARRAY_ID, bits, SelectionManager::Replace);
    }
    // Returns what was heard since the last call and empties the list. Calling it for the emptying
    // alone drops the signals of a test's preparation.
    QStringList take()
    {
        const QStringList seen = heard;
        heard.clear();
        return seen;
    }
    // Reduces the records to start channel and channel count, enough to compare the whole layout
    // in one expectation.
    std::vector<std::pair<qint32, quint32>> spans() const
    {
        std::vector<std::pair<qint32, quint32>> out;
        for (const PatchModel::PatchRecord &record : model->records())
            out.emplace_back(record.startChannel, record.channelCount);
        return out;
    }
    // Wraps the raw change signal in the typed view that the model's handlers take. The
    // transponder is kept in a member, since it has to live as long as commits should be heard.
    template <class T> void route(std::function<void(const ArrayChanges<T> &)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(Archive::ArrayOf<T>::value, db);
        transponder->callback = [handler](const Archive::ArrayChangeSignal &signal) { handler(ArrayChanges<T>(signal)); };
        transponders.push_back(std::move(transponder));
    }
    // A model of one element with two patch points of the channel counts.
    ObjectId addTwoPointModel(quint16 number, quint16 first, quint16 second)
    {
        // The number goes into the model's key, so a test that adds several models must give each
        // its own.
        FixtureModel made = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false, 1);
        made.elements[0].patchPoints[0].channelCount = first;
        PatchPointData other;
        other.patchGroup = 1;
        other.channelCount = second;
        made.elements[0].patchPoints.append(other);
        made.patchGroupNames[0] = QStringLiteral("Front");
        made.patchGroupNames[1] = QStringLiteral("Back");
        ObjectId id = 0;
        // The archive gets a clone because the model built here is a local that ends with this
        // function.
        committed([&] { id = addObject(34, made.clone()); });
        buildIndex();
        return id;
    }

    std::unique_ptr<SelectionManager> universeSelection;
    std::unique_ptr<PatchModel> model;
    QStringList heard;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
};

TEST_F(PatchModelTest, SignalOrderFollowsTheUniverseSelection)
{
    addFixture(models[0], 1, 0, universes[0]);
    const ObjectId dmx = universes[0], artnet = universes[1];
    const auto changed = [](ObjectId id) { return QStringLiteral("changed %1").arg(qint32(id)); };
    // The rows run in order and each starts from the selection the previous one left, so they
    // cannot be moved around. Two selected universes count as none shown, which is why the swapped
    // pair after them is silent. "patch" is absent when an empty universe is deselected, as there
    // were no records to drop.
    const struct
    {
        const char *what;
        std::vector<ObjectId> select;
        QStringList expected;
        ObjectId shown;
    } cases[] = {
        {"a universe with records", {dmx}, {"about", "patch", changed(dmx)}, dmx},
        {"the same one again", {dmx}, {}, dmx},
        {"two universes drop the records", {dmx, artnet}, {"about", "patch", changed(-1)}, Archive::INVALID_OBJECT},
        {"still none shown", {artnet, dmx}, {}, Archive::INVALID_OBJECT},
        {"an empty universe still rebuilds", {artnet}, {"about", "patch", changed(artnet)}, artnet},
        {"deselecting an empty one", {}, {"about", changed(-1)}, Archive::INVALID_OBJECT},
        {"a universe id that does not read", {40}, {"about", "patch", changed(40)}, Archive::INVALID_OBJECT},
    };
    for (const auto &c : cases) {
        bitvector bits(64);
        for (const ObjectId id : c.select)
            bits.set(id);
        // Spelled out instead of calling showUniverses, which takes an initializer list and cannot
        // be given the vector of a table row.
        universeSelection->select(Universe::ARRAY_ID, bits, SelectionManager::Replace);
        EXPECT_EQ(take(), c.expected) << c.what;
        // For id 40 the signal carries the selected id while universeId answers invalid, so a
        // listener must not take the signal's id as proof of a readable universe.
        EXPECT_EQ(model->universeId(), c.shown) << c.what;
    }
    EXPECT_EQ(model->channelCount(), 0) << "an unreadable universe answers as none";
    EXPECT_EQ(model->universeKind(), 0);
    EXPECT_TRUE(model->records().empty());

    // A change without universes, and clear with nothing shown, say nothing.
    showUniverses({});
    take();
    // The change names fixtures alone, so the model has to ignore it and must not rebuild.
    model->onSelectionChanged(IdChangeSet({{Fixture::ARRAY_ID, bitvector(2000)}}), IdChangeSet());
    model->clear();
    EXPECT_TRUE(take().isEmpty());
    showUniverses({dmx});
    take();
    model->clear();
    EXPECT_EQ(take(), (QStringList{"about", "patch", changed(-1)}));
}

TEST_F(PatchModelTest, RecordsOnePerPatchInChannelOrderAndTheLookUps)
{
    // Three elements of 8 channels make one patch of 24, which gives one record on screen but
    // three entries in the cache.
    const ObjectId wide = addChannelModel(7, {8, 8, 8});
    // Added before the strip but patched at 100, so the records follow the channels and not the
    // order of adding.
    const ObjectId late = addFixture(models[1], 2, 100);
    const ObjectId strip = addFixture(wide, 1, 0);
    addFixture(models[0], 3, 10) /* starts inside the strip */;
    const ObjectId after = addFixture(models[0], 4, 510);
    showUniverses({universes[0]});
    // The fixture at channel 10 lies inside 0 to 23 and gets no record. The last one starts at 510
    // with 3 channels and keeps its full count, although the universe ends at channel 511.
    ASSERT_EQ(spans(), (std::vector<std::pair<qint32, quint32>>{{0, 24}, {100, 4}, {510, 3}}));
    EXPECT_EQ(model->channelCount(), 512);
    EXPECT_EQ(model->universeKind(), UniverseKey::Dmx);
    const PatchModel::Records &records = model->records();
    EXPECT_EQ(records[0].fixtureId, strip);
    EXPECT_EQ(records[1].fixtureId, late);
    EXPECT_EQ(records[2].fixtureId, after);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].index, qint32(i));
        EXPECT_EQ(records[i].defaultValues.size(), records[i].channelCount);
    }

    // The edges of each span: 23 is the strip's last channel and 24 the first of the gap, 103 is
    // the last of 100 + 4. Channel 512 still finds record 2, because the look-up goes by the
    // record's span and not by the size of the universe.
    const struct
    {
        qint32 channel;
        qint32 index; // -1: the end
    } at[] = {{0, 0}, {23, 0}, {24, -1}, {99, -1}, {100, 1}, {103, 1}, {104, -1}, {512, 2}, {-1, -1}};
    for (const auto &c : at) {
        const auto found = model->recordAtChannel(c.channel);
        EXPECT_EQ(found == records.end() ? -1 : found->index, c.index) << c.channel;
    }
    for (const qint32 index : {0, 1, 2})
        EXPECT_EQ(model->recordWithIndex(index)->index, index);
    EXPECT_TRUE(model->recordWithIndex(3) == records.end());
    EXPECT_TRUE(model->recordWithIndex(-1) == records.end());

    bitvector channels(512);
    channels.set(23);
    channels.set(511);
    const PatchRecordContainer byChannels = model->patchesForChannels(channels);
    // Channel 23 touches the strip's last element alone, yet all three entries come back: one hit
    // selects the whole patch.
    EXPECT_EQ(byChannels.recordsOfFixture(strip).size(), 3u);
    EXPECT_EQ(byChannels.recordsOfFixture(after).size(), 3u);
    EXPECT_TRUE(byChannels.recordsOfFixture(late).empty());
    bitvector picked(3);
    picked.set(1);
    picked.set(2);
    // Four entries for the record at 100 and three for the one at 510.
    EXPECT_EQ(model->patchesForRecords(picked).size(), 4u + 3u);
    EXPECT_EQ(model->firstChannelOfRecords(picked), 100);
    EXPECT_EQ(model->firstChannelOfRecords(bitvector(3)), -1);
    EXPECT_EQ(model->firstChannelOfRecords(bitvector(0)), -1) << "a set shorter than the records";
    EXPECT_TRUE(model->patchesForRecords(bitvector(0)).empty());
}

TEST_F(PatchModelTest, CacheChangesRebuildOnlyTheShownUniverseAndUndoRestoresIt)
{
    const ObjectId first = addFixture(models[0], 1, 0);
    addFixture(models[1], 2, 20);
    showUniverses({universes[0]});
    take();
    const auto before = spans();

    // Patched at the same channel but in the other universe, so a model that ignored the universe
    // would show it here.
    addFixture(models[0], 3, 0, universes[1]);
    EXPECT_TRUE(take().isEmpty()) << "a change of another universe";
    EXPECT_EQ(spans(), before);

    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<UnpatchFixturesCommand>(PatchCache::instance().records().subsetOfFixture(first),
                                                        nullptr)));
    // A lone "patch": the shown universe stays the same, so neither "about" nor "changed" may
    // come.
    EXPECT_EQ(take(), QStringList{"patch"});
    EXPECT_EQ(spans(), (std::vector<std::pair<qint32, quint32>>{{20, 4}}));
    stack.undo();
    EXPECT_EQ(take(), QStringList{"patch"});
    EXPECT_EQ(spans(), before);
    // Undo must bring back the same fixture at the same index, not merely a span of equal size.
    EXPECT_EQ(model->records()[0].fixtureId, first);
}

TEST_F(PatchModelTest, DisplayTextsAndTheBlankRecord)
{
    const ObjectId single = addFixture(models[0], 1, 0);
    committed([&] { Archive::editObject<Fixture>(single, db)->setName(QStringLiteral("Wash")); });
    const ObjectId twoPoints = addTwoPointModel(8, 2, 3);
    const ObjectId dual = addFixture(twoPoints, 2, 50);
    committed([&] { Archive::editObject<Fixture>(dual, db)->setName(QStringLiteral("Spot")); });
    showUniverses({universes[0]});
    ASSERT_EQ(model->records().size(), 2u);
    EXPECT_EQ(model->records()[0].displayText(), QStringLiteral("Wash"));
    EXPECT_FALSE(model->records()[0].hasSeveralPatchPoints);
    EXPECT_TRUE(model->records()[1].hasSeveralPatchPoints);
    // The record covers the first patch point with its 2 channels, not the 2 + 3 of the whole
    // fixture. The text therefore adds the point's name, which a fixture with a single point goes
    // without.
    EXPECT_EQ(model->records()[1].channelCount, 2u);
    EXPECT_EQ(model->records()[1].displayText(),
              QStringLiteral("Spot (") + DisplayNames::patchPointName(qint32(twoPoints), 0, true) + ')');

    // A record made from a channel count alone stands for no patch: its ids are invalid and its
    // text is empty, but it has one zero default value per channel, so it can be used where a
    // width is needed.
    const PatchModel::PatchRecord blank(10);
    EXPECT_EQ(blank.index, -1);
    EXPECT_EQ(blank.fixtureId, Archive::INVALID_OBJECT);
    EXPECT_EQ(blank.patchPoint, 256);
    EXPECT_EQ(blank.defaultValues, std::vector<quint8>(10, 0));
    EXPECT_FALSE(blank.colour.isValid());
    EXPECT_TRUE(blank.displayText().isEmpty());
}

TEST_F(PatchModelTest, NamesAndColoursOfTheArchive)
{
    // The model does not listen to the archive by itself. Fixture, instance and space changes each
    // have their own handler, and one left out would leave stale names or colours.
    route<Fixture>([this](const ArrayChanges<Fixture> &c) { model->onFixturesChanged(c); });
    route<FixtureInstance>([this](const ArrayChanges<FixtureInstance> &c) { model->onFixtureInstancesChanged(c); });
    route<Space>([this](const ArrayChanges<Space> &c) { model->onSpacesChanged(c); });
    committed([&] {
        Archive::editObject<Space>(spaces[0], db)->colour = 0xFF102030;
        // An alpha below 255 on purpose: the comparison through fromRgba further down fails if the
        // model drops the alpha.
        Archive::editObject<Space>(spaces[1], db)->colour = 0x80405060;
    });
    const ObjectId placed = addFixture(models[0], 1, 0);
    addFixture(models[0], 2, 10);
    const ObjectId instance = addInstance(placed, spaces[0]);
    showUniverses({universes[0]});
    take();
    EXPECT_EQ(model->records()[0].colour, QColor::fromRgba(0xFF102030));
    EXPECT_FALSE(model->records()[1].colour.isValid()) << "a fixture in no space";

    committed([&] { Archive::editObject<Space>(spaces[0], db)->setName(QStringLiteral("Renamed")); });
    EXPECT_TRUE(take().isEmpty()) << "a space's name is no colour";
    committed([&] { Archive::editObject<Space>(spaces[0], db)->colour = 0xFF00FF00; });
    EXPECT_EQ(take(), QStringList{"patch"});
    EXPECT_EQ(model->records()[0].colour, QColor::fromRgba(0xFF00FF00));

    committed([&] {
        Archive::ObjectPtr<FixtureInstance> moved = Archive::editObject<FixtureInstance>(instance, db);
        // The entry must be removed while the instance still names its old space and added once it
        // names the new one. Changing the space first would leave the old space's entry behind.
        UsageTracker::removeSpaceEntry(*moved, db);
        moved->location.spaceId = spaces[1];
        UsageTracker::addSpaceEntry(*moved, db);
    });
    EXPECT_EQ(take(), QStringList{"patch"});
    EXPECT_EQ(model->records()[0].colour, QColor::fromRgba(0x80405060));

    // The commit does reach onFixturesChanged, but this value is not part of what a record shows,
    // so no rebuild is signalled.
    committed([&] { Archive::editObject<Fixture>(placed, db)->setFixtureWord(7); });
    EXPECT_TRUE(take().isEmpty()) << "neither name nor number";
    committed([&] { Archive::editObject<Fixture>(placed, db)->setName(QStringLiteral("New")); });
    EXPECT_EQ(take(), QStringList{"patch"});
}

TEST_F(PatchModelTest, AnEntryWhoseFixtureNoLongerReadsIsSkipped)
{
    const ObjectId gone = addFixture(models[0], 1, 0);
    addFixture(models[0], 2, 5);
    // A damaged project: the fixture is gone, the universe still patches it.
    committed([&] { Archive::removeObject(Fixture::ARRAY_ID, Archive::getObject(Fixture::ARRAY_ID, gone, db), db); });
    // The removal above touches the fixture and no universe, so the cache is rebuilt by hand to
    // take in the damaged state.
    PatchCache::instance().rebuild();
    showUniverses({universes[0]});
    EXPECT_EQ(spans(), (std::vector<std::pair<qint32, quint32>>{{5, 3}}));
    // Indexes are given to the records that remain, so skipping an entry leaves no gap in the
    // numbering.
    EXPECT_EQ(model->records()[0].index, 0);
}

TEST_F(PatchModelTest, UniverseListTextsAndOrder)
{
    // The standard project's DMX 1 "D1" and Art-Net 2 "A2", and more.
    const struct
    {
        ObjectId id;
        quint16 kind;
        quint32 number;
        const char *name;
    } rows[] = {{addUniverse(0, UniverseKey::Sacn, 1), UniverseKey::Sacn, 1, "S1"},
                {addUniverse(0, UniverseKey::Dali, 0), UniverseKey::Dali, 0, "Line"},
                {addUniverse(0, UniverseKey::Dmx, 2), UniverseKey::Dmx, 2, "D2"},
                {universes[1], UniverseKey::ArtNet, 2, "A2"},
                {universes[0], UniverseKey::Dmx, 1, "D1"},
                {addUniverse(0, UniverseKey::ArtNet, 1), UniverseKey::ArtNet, 1, "A1"},
                {addUniverse(0, 333, 1), 333, 1, "Odd"}};
    QStandardItemModel source(0, 2);
    for (const auto &row : rows) {
        QList<QStandardItem *> items{new QStandardItem, new QStandardItem(QString::fromLatin1(row.name))};
        // Both columns carry the same id, number and kind. The name stands in the second column,
        // while the proxy's text is read from the first.
        for (QStandardItem *item : items) {
            item->setData(row.id, PatchUniverseProxyModel::ObjectIdRole);
            item->setData(row.number, PatchUniverseProxyModel::NumberRole);
            // As the engine's universe list gives it.
            item->setData(QVariant::fromValue(OutputDriverType(row.kind)), PatchUniverseProxyModel::KindRole);
        }
        source.appendRow(items);
    }
    PatchUniverseProxyModel proxy;
    proxy.setDynamicSortFilter(true);
    proxy.setSourceModel(&source);
    proxy.sort(0, Qt::AscendingOrder);
    // Reads all rows again on each call, so it can be used before and after the controller
    // changes.
    const auto texts = [&] {
        QStringList out;
        for (int row = 0; row < proxy.rowCount(); ++row)
            out << proxy.data(proxy.index(row, 0)).toString();
        return out;
    };
    const QString unknown = DisplayNames::protocolName(333);
    // The source rows are deliberately out of order. Kinds come out as DMX, Art-Net, sACN, the
    // unknown one and DALI, and numbers ascend within a kind. The DALI universe shows its protocol
    // alone, without the name Line.
    EXPECT_EQ(texts(), (QStringList{"DMX D1", "DMX D2", "Art-Net A1", "Art-Net A2", "sACN S1", unknown + " Odd",
                                    "DALI"}));
    EXPECT_FALSE(proxy.data(QModelIndex()).isValid());
    EXPECT_EQ(proxy.data(proxy.index(0, 0), PatchUniverseProxyModel::KindRole).value<OutputDriverType>(), UniverseKey::Dmx)
        << "other roles come from the source";

    // Controller 0 mirroring its DMX output names its DMX universes alone.
    committed([&] {
        Archive::ObjectPtr<Controller> controller = Archive::editObject<Controller>(0, db);
        controller->setKind(7);
        controller->setDmxMirrored(true);
    });
    // The source model was not touched, so the new texts show that the proxy looks at the
    // controller when asked for data and does not keep the text.
    EXPECT_EQ(texts().mid(0, 3), (QStringList{"DMX", "DMX", "Art-Net A1"}));

    // A source of one column has no name column: no universe, no crash.
    QStandardItemModel narrow(1, 1);
    proxy.setSourceModel(&narrow);
    // The single item has no kind either, so it reads like an unknown protocol, followed by the
    // separating blank and an empty name.
    EXPECT_EQ(proxy.data(proxy.index(0, 0)).toString(), unknown + ' ');
}

} // namespace
