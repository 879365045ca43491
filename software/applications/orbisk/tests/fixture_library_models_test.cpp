/*
 * Checks the fixture library's two-level tree model, and the proxy that filters and sorts it,
 * against definition files written to disk. Every test starts from the same eight fixtures, loads
 * a library from them and reads the rows through item roles or, for the proxy, as plain strings.
 * The item model is obtained from the library, so the library is declared first and outlives the
 * proxy and the model testers. Favourites live in process-wide settings and not in the fixture
 * folders, so they are cleared before and after each test.
 */
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/fixture_library/fixture_library_sort_filter_model.h"

#include "fixture_library_test_support.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QAbstractItemModelTester>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace LibraryTestSupport;

namespace {

// The extra text lands among the header lines, directly before "patchgroup", so it must be empty
// or end with a line end, or the two lines would run together. The single 8-bit parameter gives
// the fixture one channel, which the channel count filter test relies on.
QByteArray libModelsDefinition(const char *name, int manufacturer, int model, const char *cls, const char *extra = "")
{
    return QByteArray("fixture = ") + name + "\nmanuid = " + QByteArray::number(manufacturer) + "\nmodelid = " +
           QByteArray::number(model) + "\nclass = " + cls + "\n" + extra +
           "patchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
}

class LibraryModelsTest : public LibraryTest
{
protected:
    // The tests compare whole row lists and exact counts, so adding or changing a fixture here
    // means updating them. Five of the eight are of class led, and manufacturers 0 and 4711 are
    // there to produce generated "Unknown manufacturer" names.
    void SetUp() override
    {
        clearFavourites();
        writeLists();
        write(system() + "/fixtures/maker/a.txt", libModelsDefinition("Par 10", 42, 1, "led"));
        write(system() + "/fixtures/maker/b.txt", libModelsDefinition("Par 2", 42, 2, "led"));
        write(system() + "/fixtures/maker/c.txt", libModelsDefinition("Beam", 42, 3, "spot", "personality = 1\n"));
        write(system() + "/fixtures/other/d.txt", libModelsDefinition("Wash", 7, 1, "wash"));
        write(system() + "/fixtures/generic/e.txt", libModelsDefinition("Dimmer", 0, 40, "conventional"));
        write(system() + "/fixtures/unknown/f.txt", libModelsDefinition("Stray", 4711, 1, "led"));
        write(system() + "/fixtures/maker/mixer.txt",
              QByteArray("fixture = Mixer\nmanuid = 42\nmodelid = 8\nclass = led\n") + WHITE_MIXER);
        // Manufacturer 100 marks a custom fixture. Its UUID is given here because loading appends
        // a UUID line to a custom definition that has none.
        write(user() + "/Fixtures/mine.txt",
              libModelsDefinition("Mine", 100, 0, "led", "uuid = {00000000-0000-0000-0000-0000000000aa}\n"));
    }
    void TearDown() override { clearFavourites(); }
    // Clears both storage forms: the single list written by saveFavourites() and the numbered
    // group that loading migrates. A leftover in either would show up as a favourite in the next
    // test.
    static void clearFavourites()
    {
        VersionedSettings &settings = VersionedSettings::instance();
        settings.remove(QStringLiteral("fixtures/favourites"), true);
        settings.clearGroup(QStringLiteral("fixtures/FavouriteFixtures/"), true);
    }
    std::unique_ptr<FixtureLibrary> loaded()
    {
        auto library = std::make_unique<FixtureLibrary>(system(), user(), downloads());
        library->load(nullptr);
        return library;
    }
    // Searches manufacturers and their models alike and stops at the first exact name, so fixture
    // names must be unique in the tree. A miss gives an invalid index, whose data is an empty
    // QVariant.
    static QModelIndex fixtureRow(const QAbstractItemModel &model, const QString &name)
    {
        const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, name, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Every visible row as "manufacturer: model", in the proxy's order.
    static QStringList rows(const QAbstractItemModel &model)
    {
        QStringList out;
        for (int m = 0; m < model.rowCount(); ++m) {
            const QModelIndex top = model.index(m, 0);
            for (int f = 0; f < model.rowCount(top); ++f)
                out << top.data().toString() + ": " + model.index(f, 0, top).data().toString();
        }
        return out;
    }
};

TEST_F(LibraryModelsTest, TreeRolesFlagsAndDragData)
{
    auto library = loaded();
    FixtureLibraryModel &model = *library->itemModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // 0x1002A is 65536 + 42, so dropping everything above the low 16 bits leaves manufacturer 42.
    const QModelIndex maker = model.manufacturerIndex(0x1002A);
    ASSERT_TRUE(maker.isValid()) << "only the low 16 bits count";
    EXPECT_EQ(maker.data().toString(), QStringLiteral("Maker Renamed"));
    EXPECT_EQ(maker.data(257).toUInt(), 42u);
    EXPECT_EQ(maker.data(268).toInt(), 0);
    // The group number ranks manufacturers before their names are compared: 0 gets 1, custom 100
    // gets 3, and listed makers such as 42 and 7 get 5. The proxy test sees the same order.
    EXPECT_EQ(maker.data(270).value<SortItem>().group, 5);
    EXPECT_EQ(model.flags(maker), Qt::ItemIsEnabled);
    // A manufacturer without any loaded fixture has no row. 4711 is missing from the name list but
    // owns "Stray", so it gets a row with a generated name.
    EXPECT_FALSE(model.manufacturerIndex(9).isValid());
    EXPECT_EQ(model.manufacturerIndex(4711).data().toString(), QStringLiteral("Unknown manufacturer (Id 4711)"));

    struct Group { quint16 manufacturer; int group; };
    for (const Group &g : {Group{0, 1}, Group{100, 3}, Group{7, 5}})
        EXPECT_EQ(model.manufacturerIndex(g.manufacturer).data(270).value<SortItem>().group, g.group) << g.manufacturer;

    const QModelIndex beam = fixtureRow(model, QStringLiteral("Beam"));
    ASSERT_TRUE(beam.isValid());
    EXPECT_EQ(beam.data(258).value<FixtureModelKey>(), FixtureModelKey(42, 3, 0));
    EXPECT_EQ(beam.data(259).toUInt(), 3u);
    EXPECT_EQ(beam.data(260).toUInt(), 0u);
    // Class "spot" has the number 5, just as "led" has 4 in the class filter test.
    EXPECT_EQ(beam.data(262).value<FixModelClass>().value, 5);
    EXPECT_EQ(beam.data(265).toUInt(), 1u);
    EXPECT_EQ(beam.data(266).toUInt(), 1u);
    EXPECT_EQ(beam.data(267).toBool(), false);
    EXPECT_EQ(beam.data(268).toInt(), 1);
    EXPECT_EQ(beam.data(270).value<SortItem>().group, 0);
    EXPECT_EQ(beam.data(271).toInt(), 5);
    EXPECT_EQ(beam.data(272), QVariant());
    EXPECT_EQ(model.flags(beam), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    EXPECT_TRUE(fixtureRow(model, QStringLiteral("Mixer")).data(267).toBool()) << "the colour-mixer form is legacy";

    EXPECT_EQ(model.mimeTypes(), QStringList{"application/x-com-tirnelcontrols-fixturetypekey"});
    // mimeData() hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(model.mimeData({beam}));
    ASSERT_TRUE(drag);
    // After the leading 01a5 come the key's parts as 16-bit big-endian words: 002a is manufacturer
    // 42, 0003 is model 3, and 0000 is the last part.
    EXPECT_EQ(drag->data("application/x-com-tirnelcontrols-fixturetypekey").toHex(), QByteArray("01a5002a00030000"));
    std::unique_ptr<QMimeData> manufacturerDrag(model.mimeData({maker}));
    EXPECT_EQ(manufacturerDrag->data("application/x-com-tirnelcontrols-fixturetypekey").toHex(),
              QByteArray("01a57fff03ff007f"));
    // Two indexes give no drag data at all, even though each of them alone gives some.
    EXPECT_EQ(model.mimeData({beam, maker}), nullptr);
}

TEST_F(LibraryModelsTest, FavouritesAreBoundedStoredAndMigrated)
{
    VersionedSettings &settings = VersionedSettings::instance();
    // Plants favourites in the numbered form that loading must migrate. Entry 2 is unparsable and
    // has to be skipped without losing entry 50 after it.
    settings.setValue(QStringLiteral("fixtures/FavouriteFixtures/1"), FixtureModelKey(42, 3, 0).toString());
    settings.setValue(QStringLiteral("fixtures/FavouriteFixtures/2"), QStringLiteral("not a key"));
    settings.setValue(QStringLiteral("fixtures/FavouriteFixtures/50"), FixtureModelKey(7, 1, 0).toString());
    auto library = loaded();
    FixtureLibraryModel &model = *library->itemModel();
    EXPECT_EQ(model.favourites(), (std::vector<FixtureModelKey>{FixtureModelKey(42, 3, 0), FixtureModelKey(7, 1, 0)}));
    // Migration also deletes the numbered entry, so it cannot be taken over a second time.
    EXPECT_FALSE(settings.value(QStringLiteral("fixtures/FavouriteFixtures/1"), QVariant(), false).isValid());
    EXPECT_TRUE(fixtureRow(model, QStringLiteral("Beam")).data(269).toBool());
    EXPECT_FALSE(model.index(0, 0).data(269).toBool()) << "a manufacturer row has no key";

    const QModelIndex par = fixtureRow(model, QStringLiteral("Par 2"));
    const QModelIndex mine = fixtureRow(model, QStringLiteral("Mine"));
    EXPECT_TRUE(model.setData(mine, true, 269));
    // Two migrated favourites, "Mine" and 47 additions of the same "Par 2" make exactly 50.
    // Repeats are stored as separate entries, which lets one fixture fill the list.
    for (int i = 0; i < 47; ++i)
        EXPECT_TRUE(model.setData(par, true, 269));
    ASSERT_EQ(model.favourites().size(), 50u);
    EXPECT_EQ(model.favourites().front(), FixtureModelKey(42, 3, 0)) << "50 fit";
    EXPECT_TRUE(model.setData(par, true, 269));
    EXPECT_EQ(model.favourites().front(), FixtureModelKey(7, 1, 0)) << "the 51st drops the oldest";
    EXPECT_FALSE(model.setData(model.index(0, 0), true, 269));

    // Clearing the flag removes every copy of the key, here all 48 remaining ones, and not just
    // the latest. "Mine" is stored under the shared custom key because no project has given it a
    // number.
    EXPECT_TRUE(model.setData(par, false, 269));
    EXPECT_EQ(model.favourites(), (std::vector<FixtureModelKey>{FixtureModelKey(7, 1, 0), FixtureModelKey::customModelKey()}));
    EXPECT_TRUE(model.setData(mine, false, 269));
    EXPECT_EQ(model.favourites(), (std::vector<FixtureModelKey>{FixtureModelKey(7, 1, 0)}));

    model.saveFavourites();
    EXPECT_EQ(settings.value(QStringLiteral("fixtures/favourites")).toStringList(),
              QStringList{FixtureModelKey(7, 1, 0).toString()});
    // A second model on the same library reads the stored list afresh. The junk string is dropped
    // and the keys on both sides of it keep their order.
    settings.setValue(QStringLiteral("fixtures/favourites"),
                      QStringList{FixtureModelKey(7, 1, 0).toString(), QStringLiteral("junk"), FixtureModelKey(42, 1, 0).toString()});
    FixtureLibraryModel again(library.get());
    EXPECT_EQ(again.favourites(), (std::vector<FixtureModelKey>{FixtureModelKey(7, 1, 0), FixtureModelKey(42, 1, 0)}));
}

TEST_F(LibraryModelsTest, ProxyFiltersAndSorts)
{
    auto library = loaded();
    FixtureLibraryModel &source = *library->itemModel();
    FixtureLibrarySortFilterModel proxy(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Manufacturers are ordered by group and then by name. Model names compare their digits as
    // numbers, so "Par 2" comes before "Par 10".
    EXPECT_EQ(rows(proxy), (QStringList{"Unknown manufacturer (Id 0): Dimmer", "Custom: Mine", "Maker Renamed: Beam",
                                        "Maker Renamed: Mixer", "Maker Renamed: Par 2", "Maker Renamed: Par 10", "Other: Wash",
                                        "Unknown manufacturer (Id 4711): Stray"}))
        << rows(proxy).join(", ").toStdString();

    proxy.setFilterFlags(FixtureLibrarySortFilterModel::ShowLegacy, true);
    EXPECT_TRUE(rows(proxy).contains("Maker Renamed: Mixer (Legacy)"));
    // Only the named flag is changed, so ShowLegacy is still on here, yet no row with the legacy
    // suffix is left.
    proxy.setFilterFlags(FixtureLibrarySortFilterModel::PlainLedOnly, true);
    EXPECT_FALSE(rows(proxy).join(",").contains("(Legacy)"));
    // Both flags are cleared in one call, which brings "Mixer" back without its suffix for the
    // lists below.
    proxy.setFilterFlags(FixtureLibrarySortFilterModel::PlainLedOnly | FixtureLibrarySortFilterModel::ShowLegacy, false);

    proxy.setFilterFlags(FixtureLibrarySortFilterModel::NeedsFilterText, true);
    EXPECT_TRUE(rows(proxy).isEmpty());
    proxy.setFilterFixedString(QStringLiteral("maker"));
    EXPECT_EQ(rows(proxy), (QStringList{"Maker Renamed: Beam", "Maker Renamed: Mixer", "Maker Renamed: Par 2", "Maker Renamed: Par 10"}))
        << "a manufacturer match lists its models";
    // Matching ignores case. "wA" occurs in "Wash" but not in its manufacturer "Other", so a match
    // on the model alone is enough to show the row under its parent.
    proxy.setFilterFixedString(QStringLiteral("wA"));
    EXPECT_EQ(rows(proxy), QStringList{"Other: Wash"});
    proxy.setFilterFixedString(QString());
    proxy.setFilterFlags(FixtureLibrarySortFilterModel::NeedsFilterText, false);

    proxy.setClasses({4});
    EXPECT_EQ(rows(proxy), (QStringList{"Custom: Mine", "Maker Renamed: Mixer", "Maker Renamed: Par 2", "Maker Renamed: Par 10",
                                        "Unknown manufacturer (Id 4711): Stray"}));
    // Exclusion is a bit mask by class number, unlike the set given to setClasses(). Bit 4 removes
    // led and wins over the same class being selected.
    proxy.setExcludedClasses(1u << 4);
    EXPECT_TRUE(rows(proxy).isEmpty());
    proxy.setExcludedClasses(0);
    // An empty set lifts the class limit, as a channel count of 0 does further down.
    proxy.setClasses({});
    proxy.setChannelCount(2);
    EXPECT_TRUE(rows(proxy).isEmpty());
    proxy.setChannelCount(1);
    // "Mixer" is the one left out: its channel count is neither 1 nor 2.
    EXPECT_EQ(rows(proxy).size(), 7);
    proxy.setChannelCount(0);

    proxy.setMode(FixtureLibrarySortFilterModel::FavouriteModels);
    EXPECT_TRUE(rows(proxy).isEmpty());
    // The favourite is set on the source model with a source index. The proxy is then invalidated
    // by hand so that the filter runs again before the rows are read.
    source.setData(fixtureRow(source, QStringLiteral("Wash")), true, 269);
    proxy.invalidate();
    EXPECT_EQ(rows(proxy), QStringList{"Other: Wash"});

    proxy.setMode(FixtureLibrarySortFilterModel::ProjectModels);
    EXPECT_TRUE(rows(proxy).isEmpty()) << "without a project nothing is used";
    // Project membership comes from a callback, so the proxy can be tested without a project. Only
    // key 42/2/0, "Par 2", is reported as used.
    proxy.setProjectUsage([](const FixtureModelKey &key) { return key == FixtureModelKey(42, 2, 0); });
    proxy.invalidate();
    EXPECT_EQ(rows(proxy), QStringList{"Maker Renamed: Par 2"});
    proxy.setMode(7);
    EXPECT_EQ(rows(proxy).size(), 8) << "unknown modes list everything";
}

} // namespace
