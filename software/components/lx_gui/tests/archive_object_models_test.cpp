/*
 * Checks a row store that mirrors archive objects, using universes in a real project database. The
 * fixture connects the array's transponder to the store, so a commit arrives as an
 * ArrayChangeSignal and is applied with a callback that names objects and a test that decides
 * whether a change is signalled. The tests edit the project inside committed(), then compare the
 * row ranges caught by signal spies with the rows that are left. Calls made on the store itself,
 * such as append or removeRows, bypass the database.
 */
#include "operations_project_support.h"

#include "lx_gui/models/archive_object_models.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

using Runs = std::vector<std::pair<int, int>>;

// The first two arguments are the first and last row, both inclusive; no parent index comes before
// them as in QAbstractItemModel's signals.
Runs runsOf(const QSignalSpy &spy)
{
    Runs runs;
    for (const QList<QVariant> &args : spy)
        runs.emplace_back(args.at(0).toInt(), args.at(1).toInt());
    return runs;
}

// A store over the project's universes, fed by the commits of their array.
class RowStore : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        addController();
        transponder = std::make_unique<Archive::ArrayTransponder>(Universe::ARRAY_ID, db);
        // The lambda reads the member test at each signal, so a test can swap the change test
        // between two commits.
        QObject::connect(transponder.get(), &Archive::ArrayTransponder::arrayChanged, &data,
                         [this](const Archive::ArrayChangeSignal &signal) {
                             data.applyChanges(signal, [this](ObjectId id) { return nameOf(id); }, test);
                         });
    }

    QString nameOf(ObjectId id) const
    {
        // Number and protocol option both go into the name, so an edit shows in the row: number 3
        // with option 6 gives "U3.6".
        const auto universe = Archive::getObject<Universe>(id, db);
        return universe ? QStringLiteral("U%1.%2").arg(universe->key().number).arg(universe->protocolOption()) : QString();
    }

    std::vector<ObjectId> addUniverses(int n)
    {
        std::vector<ObjectId> ids;
        // Numbers start at 1, so row 0 holds universe 1 and ids[1] is named "U2.0".
        for (int i = 0; i < n; ++i)
            ids.push_back(addUniverse(0, UniverseKey::Dmx, quint32(i + 1)));
        return ids;
    }

    void removeUniverses(const std::vector<ObjectId> &ids)
    {
        // One commit holds all the removals, so the store has to split them into runs itself.
        committed([&] {
            for (ObjectId id : ids)
                Archive::removeObject(Universe::ARRAY_ID, Archive::getObject(Universe::ARRAY_ID, id, db), db);
        });
    }

    std::vector<ObjectId> rowIds() const
    {
        std::vector<ObjectId> ids;
        for (int r = 0; r < data.count(); ++r)
            ids.push_back(data.entryAt(r)->id);
        return ids;
    }

    // The 7 becomes the key of rows added from signals. Declared before the transponder, the store
    // is destroyed after it.
    ArchiveObjectModels::Data data{7};
    ArchiveObjectModels::Data::DataChangeTest test;
    std::unique_ptr<Archive::ArrayTransponder> transponder;
};

TEST_F(RowStore, RemovedRunsAreAnnouncedWithTheRowsTheyHaveThen)
{
    struct Case
    {
        int rows;
        std::vector<int> removed;
        Runs runs;
        std::vector<int> remaining;
    };
    // Each run is numbered as the rows stand once the earlier runs are gone. Removing 2, 3 and 7
    // of ten first announces 2 to 3; old row 7 is by then row 5, hence {5, 5}. In the second case
    // old row 5 has moved up by three to row 2.
    const std::vector<Case> cases = {
        {10, {2, 3, 7}, {{2, 3}, {5, 5}}, {0, 1, 4, 5, 6, 8, 9}},
        {6, {0, 1, 2, 5}, {{0, 2}, {2, 2}}, {3, 4}},
        {3, {0, 1, 2}, {{0, 2}}, {}},
    };
    for (const Case &c : cases) {
        data.clear();
        const std::vector<ObjectId> ids = addUniverses(c.rows);
        EXPECT_EQ(rowIds(), ids) << "added rows go last, in id order";
        QSignalSpy aboutToRemove(&data, &ArchiveObjectModels::Data::rowsAboutToBeRemoved);
        QSignalSpy removed(&data, &ArchiveObjectModels::Data::rowsRemoved);
        QSignalSpy inserted(&data, &ArchiveObjectModels::Data::rowsInserted);
        std::vector<ObjectId> gone;
        for (int row : c.removed)
            gone.push_back(ids[size_t(row)]);
        removeUniverses(gone);
        EXPECT_EQ(runsOf(aboutToRemove), c.runs);
        EXPECT_EQ(runsOf(removed), c.runs);
        EXPECT_EQ(inserted.count(), 0);
        std::vector<ObjectId> expected;
        for (int row : c.remaining)
            expected.push_back(ids[size_t(row)]);
        EXPECT_EQ(rowIds(), expected);
        // Takes the remaining universes out of the project, so that the next round can add its own
        // from number 1.
        removeUniverses(expected);
    }
}

TEST_F(RowStore, AdditionsChangesAndDirectEdits)
{
    const std::vector<ObjectId> first = addUniverses(4);
    QSignalSpy aboutToInsert(&data, &ArchiveObjectModels::Data::rowsAboutToBeInserted);
    QSignalSpy inserted(&data, &ArchiveObjectModels::Data::rowsInserted);
    QSignalSpy changed(&data, &ArchiveObjectModels::Data::dataChanged);
    QSignalSpy removed(&data, &ArchiveObjectModels::Data::rowsRemoved);
    committed([&] {
        for (quint32 n = 20; n < 23; ++n)
            addObject(Universe::ARRAY_ID, new Universe(0, UniverseKey{UniverseKey::Dmx, n, 0}));
    });
    // Three objects from one commit make a single run after rows 0 to 3.
    EXPECT_EQ(runsOf(aboutToInsert), (Runs{{4, 6}}));
    EXPECT_EQ(runsOf(inserted), (Runs{{4, 6}}));
    ASSERT_EQ(data.count(), 7);
    EXPECT_EQ(data.entryAt(4)->key, 7u) << "new rows take the store's kind";
    EXPECT_EQ(data.entryAt(6)->name, QStringLiteral("U22.0"));

    // Changes keep the row; a failed change test renames without a signal.
    test = [](const auto &, const auto &) { return false; };
    committed([&] { Archive::editObject<Universe>(first[1], db)->setProtocolOption(5); });
    EXPECT_EQ(data.entryAt(1)->name, QStringLiteral("U2.5"));
    EXPECT_EQ(changed.count(), 0);
    test = {};
    committed([&] { Archive::editObject<Universe>(first[2], db)->setProtocolOption(6); });
    EXPECT_EQ(runsOf(changed), (Runs{{2, 2}}));
    EXPECT_EQ(data.entryAt(2)->name, QStringLiteral("U3.6"));
    EXPECT_EQ(removed.count(), 0);

    // A second row for an object already listed is refused silently.
    aboutToInsert.clear();
    data.append(ArchiveObjectModels::Entry{first[0], QStringLiteral("again"), {}, 1});
    EXPECT_EQ(aboutToInsert.count(), 0);
    EXPECT_EQ(data.entryAt(0)->name, QStringLiteral("U1.0"));
    // The final false suppresses dataChanged: the name changes while the spy still holds just the
    // earlier {2, 2}.
    data.updateEntry(Archive::getObject(Universe::ARRAY_ID, first[3], db), QStringLiteral("renamed"), false);
    EXPECT_EQ(data.entryAt(3)->name, QStringLiteral("renamed"));
    EXPECT_EQ(runsOf(changed), (Runs{{2, 2}}));

    // A start before the first row, an end before the start, and an end past the last row 6. A bad
    // range is refused whole: {6, 7} does not remove row 6.
    for (const std::pair<int, int> &bad : Runs{{-1, 0}, {3, 2}, {6, 7}})
        data.removeRows(bad.first, bad.second);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(data.entryAt(-1), nullptr);
    EXPECT_EQ(data.entryAt(7), nullptr);
    data.removeRows(1, 2);
    EXPECT_EQ(runsOf(removed), (Runs{{1, 2}}));
    // Rows 1 and 2 went from above it, so old row 3 is now row 1.
    EXPECT_EQ(data.rowOf(first[3]), 1);

    QSignalSpy any(&data, &ArchiveObjectModels::Data::rowsAboutToBeRemoved);
    // Clearing empties the store and its id lookup without announcing removed rows.
    data.clear();
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(data.rowOf(first[0]), -1);
    EXPECT_EQ(any.count(), 0);
}

} // namespace
