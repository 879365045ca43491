// The natural-order, tag-state and universe proxies over small item models.

#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/simulation_proxy_models.h"

#include "lx_gui/models/universe_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

// Small source models are put under each proxy, and the tests compare what the proxy then shows
// with a fixed list or state. A model tester watches every proxy from before its source is set, so
// the resets, filters and moves that follow are checked for consistency too. Row order is compared
// by reading column 0 from top to bottom as text.
QStringList column(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

TEST(NaturalOrderSortModel, SortsByNaturalOrderWithOrWithoutCase)
{
    QStringListModel names(
        {"Fixture 10", "x7", "file  2", "ALPHA 3", "Fixture 2", "x07", "a1b", "alpha 3", "x007", "file 2", "a01b"});
    NaturalOrderSortModel sorted;
    QAbstractItemModelTester tester(&sorted);
    sorted.setSourceModel(&names);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0, Qt::AscendingOrder);
    // With case, capitals come before small letters, so "Fixture 10" precedes "a01b". Digits
    // compare by value, which puts 2 before 10. Where the values are equal, more leading zeros go
    // first (x007, x07, x7), and one space goes before two.
    EXPECT_EQ(column(sorted), QStringList({"ALPHA 3", "Fixture 2", "Fixture 10", "a01b", "a1b", "alpha 3", "file 2",
                                           "file  2", "x007", "x07", "x7"}));

    // Without case the two alphas are equal: the sort keeps their source order.
    sorted.setCaseSensitivity(0);
    const QStringList noCase = column(sorted);
    EXPECT_LT(noCase.indexOf("a01b"), noCase.indexOf("ALPHA 3"));
    EXPECT_LT(noCase.indexOf("alpha 3"), noCase.indexOf("Fixture 2"));
    // Only their being neighbours is checked here, not which of the two comes first.
    EXPECT_EQ(std::abs(noCase.indexOf("alpha 3") - noCase.indexOf("ALPHA 3")), 1);
    // Without case the third letter decides: l in "file" comes before x in "Fixture". With case,
    // the capital F had put the fixtures first.
    EXPECT_LT(noCase.indexOf("file  2"), noCase.indexOf("Fixture 2"));

    // A new row lands in order while sorting is dynamic.
    names.insertRows(0, 1);
    // The row is inserted empty and gets its text afterwards, so the proxy has to move it when the
    // data changes, not only place it on insertion.
    names.setData(names.index(0), QStringLiteral("Fixture 9"));
    const QStringList after = column(sorted);
    EXPECT_EQ(after.indexOf("Fixture 9") + 1, after.indexOf("Fixture 10"));
}

// Two tag sets with tags 3, 5, 199 and a set without tags; the tag id sits
// on role 256.
struct TagTree
{
    QStandardItemModel model;
    TagTree()
    {
        const QVariant ids[2][2] = {{3u, 5u}, {199u, QVariant(0xFFFFFFFFu)}};
        for (int set = 0; set < 2; ++set) {
            auto *row = new QStandardItem(QStringLiteral("set %1").arg(set));
            row->setData(QVariant(uint(set)), 256);
            for (const QVariant &id : ids[set]) {
                auto *tag = new QStandardItem(QStringLiteral("tag"));
                tag->setData(id, 256);
                row->appendRow(tag);
            }
            model.appendRow(row);
        }
        // This becomes the third child of set 0, after tags 3 and 5, so that set has rows 0 to 2.
        auto *odd = new QStandardItem(QStringLiteral("unreadable"));
        odd->setData(QStringLiteral("not a number"), 256);
        model.item(0)->appendRow(odd);
        // A set without children has no range to report, so it must not cause a signal.
        model.appendRow(new QStandardItem(QStringLiteral("empty set")));
    }
};

TEST(TagSetSimulationProxyModel, ReportsTagStatesAndSignalsEachSetOnce)
{
    TagTree tree;
    TagSetSimulationProxyModel proxy;
    QAbstractItemModelTester tester(&proxy);
    proxy.setSourceModel(&tree.model);
    auto state = [&](int set, int tag) {
        const QModelIndex parent = proxy.index(set, 0);
        return proxy.index(tag, 0, parent).data(512);
    };
    EXPECT_EQ(state(0, 0), QVariant(false));
    // An invalid index gives an empty variant, not false.
    EXPECT_FALSE(proxy.data(QModelIndex(), 512).isValid());

    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    bitvector active(100);
    // Bits 0 and 1 are also the ids of the two set rows. They are set on purpose, so that the
    // check on a set row below cannot pass merely because its bit is off.
    active.setBit(5, false);
    active.setBit(0, false);
    active.setBit(1, false);
    proxy.setActiveTags(active);
    ASSERT_EQ(changed.count(), 2) << "one signal per set with tags";
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), proxy.index(0, 0, proxy.index(0, 0)));
    // Each signal spans the whole set, whether or not a tag in it changed: rows 0 to 2 for the
    // first set, 0 to 1 for the second.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), proxy.index(2, 0, proxy.index(0, 0)));
    EXPECT_EQ(changed.at(1).at(1).toModelIndex(), proxy.index(1, 0, proxy.index(1, 0)));
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{512});

    EXPECT_EQ(state(0, 0), QVariant(false)); // tag 3
    EXPECT_EQ(state(0, 1), QVariant(true));  // tag 5
    EXPECT_EQ(state(0, 2), QVariant(true));  // an unreadable id reads as tag 0
    EXPECT_EQ(state(1, 0), QVariant(false)); // 199 lies beyond the bit count
    EXPECT_EQ(state(1, 1), QVariant(false)); // no object
    EXPECT_EQ(proxy.index(1, 0).data(512), QVariant(false)) << "a set row is never active";
    EXPECT_EQ(proxy.index(0, 0).data(), QVariant("set 0")) << "other roles come from the source";

    changed.clear();
    proxy.clearActiveTags();
    // Clearing sends no signal, yet the state read next is already false. Whoever shows these
    // states cannot rely on a signal here.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state(0, 1), QVariant(false));
}

TEST(UniverseFilterModel, FiltersByKindAndSortsByNumberOrSortText)
{
    struct Row
    {
        const char *name;
        QVariant kind;
        uint number;
        UniverseSortElement sort;
    };
    // The kinds come in three forms: the enum type, a plain 4 and a text that is no number. The
    // sort numbers differ from the address numbers, so the two sort roles give different orders.
    const Row rows[] = {
        {"dmx", QVariant::fromValue(OutputDriverType(UniverseKey::Dmx)), 4, {QString(), 4}},
        {"art 2", QVariant::fromValue(OutputDriverType(UniverseKey::ArtNet)), 2, {QStringLiteral("b"), 2}},
        {"art 1", QVariant::fromValue(OutputDriverType(UniverseKey::ArtNet)), 1, {QString(), 9}},
        {"art 3", QVariant(4), 3, {QStringLiteral("a"), 3}},
        {"broken", QVariant(QStringLiteral("?")), 0, {QString(), 1}},
    };
    QStandardItemModel universes;
    for (const Row &row : rows) {
        auto *item = new QStandardItem(QString::fromLatin1(row.name));
        item->setData(row.kind, UniverseModel::KindRole);
        item->setData(row.number, UniverseModel::AddressKeyRole);
        item->setData(QVariant::fromValue(row.sort), UniverseModel::SortRole);
        universes.appendRow(item);
    }
    UniverseFilterModel filter;
    QAbstractItemModelTester tester(&filter);
    filter.setSortRole(UniverseModel::AddressKeyRole);
    filter.setDynamicSortFilter(true);
    filter.setSourceModel(&universes);
    filter.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(filter), QStringList({"broken", "art 1", "art 2", "art 3", "dmx"}));

    // The broken row's kind cannot be read as a number and must not slip through as kind 0.
    filter.setProtocolKind(0);
    EXPECT_EQ(filter.rowCount(), 0);
    // The plain 4 and the ArtNet enum value count as the same kind, so "art 3" passes with the
    // other two.
    filter.setProtocolKind(4);
    EXPECT_EQ(column(filter), QStringList({"art 1", "art 2", "art 3"}));
    filter.setProtocolKind(1);
    EXPECT_EQ(column(filter), QStringList({"dmx"}));
    // -1 switches the filter off, and even the row with the unreadable kind comes back.
    filter.setProtocolKind(-1);
    filter.setSortRole(UniverseModel::SortRole);
    // Rows without a sort text come first, ordered by number: 1, 4, 9. Then the texts follow, "a"
    // before "b", although their numbers are 3 and 2.
    EXPECT_EQ(column(filter), QStringList({"broken", "dmx", "art 1", "art 3", "art 2"}));
}

} // namespace
