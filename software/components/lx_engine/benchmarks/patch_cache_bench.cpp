// The patch cache's two hot paths against plain standard containers doing
// the same work: a one-entry change of a full 512-entry universe against
// both set differences of its old and new patch sets, and the record table's
// inserts and lookups for 2000 records over 64 universes against multimaps
// of the same records.

#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include "bench_application.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

namespace {

using Archive::ObjectId;

// One universe's worth of entries: the project below spreads them over 512 / 4 = 128 fixtures and
// gives each its own address, so the count must stay a multiple of four and within a universe's
// 512 channels.
constexpr int patchBenchEntries = 512;

PatchRecord patchBenchRecord(quint32 element, quint16 address)
{
    PatchRecord record;
    record.first = element;
    record.second = 0;
    record.third = address;
    record.fourth = 1;
    return record;
}

// 128 fixtures of four one-channel elements, all on universe 0 of
// controller 0, one channel each.
class PatchBenchProject
{
public:
    // The order matters: the database must be current and the transaction open before objects are
    // added, the model must be in the database before fixtures refer to it by id, and the universe
    // goes in only once all its records are gathered.
    PatchBenchProject()
    {
        LxEngineBench::application();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        auto *model = new FixtureModel;
        // The elements carry indexes 0 to 3 and a single one-channel patch point each, so a
        // fixture of this model needs four channels.
        for (int i = 0; i < 4; ++i) {
            FixtureModelElement element;
            element.index = quint16(i);
            PatchPointData point;
            point.patchGroup = 0;
            point.channelCount = 1;
            element.patchPoints.append(point);
            model->elements.append(element);
        }
        ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> modelHandle(model, 0, 0);
        Archive::addObject(34, modelId, modelHandle, db);
        ObjectId controller = 0;
        Archive::ObjectPtr<Archive::ObjectBase> controllerHandle(new Controller, 0, 0);
        Archive::addObject(Controller::ARRAY_ID, controller, controllerHandle, db);
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        auto *universe = new Universe(0, key);
        for (int f = 0; f < patchBenchEntries / 4; ++f) {
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            const auto fixture = Archive::editObject<Fixture>(id, db);
            // The element ids are read only after the model is set, because the loop below patches
            // the elements that the fixture has with this model.
            fixture->setFixtureModel(modelId, db);
            for (const quint32 element : fixture->elementIds())
                universe->addPatchRecord(patchBenchRecord(element, quint16(element)));
        }
        // Universe 0 is asked for by number, where the fixtures start from INVALID_OBJECT, because
        // the read after the commit and both change sets of the benchmark name object 0.
        ObjectId universeId = 0;
        Archive::ObjectPtr<Archive::ObjectBase> universeHandle(universe, 0, 0);
        Archive::addObject(Universe::ARRAY_ID, universeId, universeHandle, db);
        // The universe is read back only after the commit, so full is the stored object and not
        // the one being filled above.
        edit.commit();
        full = Archive::getObject<Universe>(0, db);
        // Element 0 moves from channel 0 to channel 511.
        changed.reset(full->clone());
        changed->setObjectId(0);
        // Removal needs a record equal to the stored one, hence the same helper with element 0 and
        // address 0. The new set still has as many records as the old one; channel 511 may then be
        // held by two elements, which the set accepts because their records differ in the element.
        changed->removePatchRecord(patchBenchRecord(0, 0));
        changed->addPatchRecord(patchBenchRecord(0, 511));
    }
    ~PatchBenchProject()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    uint32_t db = 0;
    // The universe as committed, the old side of the change. The edited copy beside it belongs to
    // this class alone and is never added to the database.
    Archive::ObjectPtr<Universe> full;
    std::unique_ptr<Universe> changed;
};

// The project is declared first so that its database is current when the cache is rebuilt, and so
// that it is destroyed after the cache and the handles.
void BM_PatchCacheOneEntryChange(benchmark::State &state)
{
    PatchBenchProject project;
    PatchCache cache;
    cache.rebuild();
    const Archive::ObjectPtr<Archive::ObjectBase> before(project.full);
    // A second clone goes into the handle, because project.changed already belongs to a unique_ptr
    // and one object must not have two owners.
    const Archive::ObjectPtr<Archive::ObjectBase> after(project.changed->clone(), 0, 0);
    Archive::ChangeSet forth, back;
    // The two sets hold the same pair of objects in opposite order: forth leads from the full
    // universe to the changed one, back undoes it.
    forth.insert(Archive::ArrayObjectChange(0, after, before));
    back.insert(Archive::ArrayObjectChange(0, before, after));
    // Each iteration applies the change and then its inverse, so the next one starts from the same
    // cache contents. Flushing after each direction keeps the two opposite changes from being
    // pending together.
    for (auto _ : state) {
        cache.onUniversesChanged(forth);
        cache.flushChanges();
        cache.onUniversesChanged(back);
        cache.flushChanges();
    }
    // Two one-entry changes per iteration, counted as in the reference so that the item rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PatchCacheOneEntryChange);

void BM_PatchCacheOneEntryChangeReference(benchmark::State &state)
{
    PatchBenchProject project;
    // References, so copying the 512-entry sets stays out of the measurement.
    const std::set<PatchRecord> &before = project.full->patchRecords();
    const std::set<PatchRecord> &after = project.changed->patchRecords();
    for (auto _ : state) {
        // Turn 0 goes from before to after and finds address 511 added and address 0 removed for
        // element 0; turn 1 swaps the sides and finds the reverse.
        for (int turn = 0; turn < 2; ++turn) {
            const std::set<PatchRecord> &from = turn == 0 ? before : after;
            const std::set<PatchRecord> &to = turn == 0 ? after : before;
            std::set<PatchRecord> added, removed;
            // set_difference needs both ranges sorted by the same order, which two std::set of one
            // type give. Its output is sorted too, so the end() hint keeps each insertion cheap.
            std::set_difference(to.begin(), to.end(), from.begin(), from.end(), std::inserter(added, added.end()));
            std::set_difference(from.begin(), from.end(), to.begin(), to.end(),
                                std::inserter(removed, removed.end()));
            benchmark::DoNotOptimize(added);
            benchmark::DoNotOptimize(removed);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PatchCacheOneEntryChangeReference);

constexpr quint32 patchBenchRecords = 2000;
// 2000 records do not divide evenly: 2000 = 31 * 64 + 16, so universes 0 to 15 get 32 records and
// the others 31.
constexpr quint32 patchBenchUniverses = 64;

// Record i is fully derived from its number: i = 70 gives fixture 17, element 70, universe 6 and
// address 4. Addresses advance by the channel count, so records of one universe never overlap, and
// the highest address is 31 * 4 = 124.
PatchRecordContainer::Entry patchBenchEntry(quint32 i)
{
    PatchRecordContainer::Entry entry;
    entry.fixtureId = i / 4;
    entry.elementId = i;
    entry.universeId = i % patchBenchUniverses;
    entry.patchPoint = 0;
    entry.address = quint16((i / patchBenchUniverses) * 4);
    entry.channelCount = 4;
    entry.countedChannels = 4;
    return entry;
}

void BM_PatchRecordTable(benchmark::State &state)
{
    std::vector<PatchRecordContainer::Entry> entries;
    // 7919 shares no factor with 2000, so the product modulo 2000 visits every record once in
    // scattered order: 0, 1919, 1838 and so on. Neither table gets its keys presorted, and the
    // reference uses the same order.
    for (quint32 i = 0; i < patchBenchRecords; ++i)
        entries.push_back(patchBenchEntry((i * 7919) % patchBenchRecords));
    for (auto _ : state) {
        // A fresh table per iteration, so its construction, growth and destruction are part of the
        // time.
        PatchRecordContainer table;
        for (const PatchRecordContainer::Entry &entry : entries)
            table.appendRecord(entry);
        // The sum makes every lookup's result count. A record should add 1 for its element, 4 for
        // its fixture and 1 for the address bound, 12000 in all, as in the reference.
        size_t found = 0;
        for (const PatchRecordContainer::Entry &entry : entries) {
            found += table.recordsOfElement(entry.elementId).size();
            found += table.recordsOfFixture(entry.fixtureId).size();
            found += table.lowerBound(entry.universeId, entry.address) != table.addressEnd() ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * patchBenchRecords);
}
BENCHMARK(BM_PatchRecordTable);

void BM_PatchRecordTableReference(benchmark::State &state)
{
    using Entry = PatchRecordContainer::Entry;
    std::vector<Entry> entries;
    for (quint32 i = 0; i < patchBenchRecords; ++i)
        entries.push_back(patchBenchEntry((i * 7919) % patchBenchRecords));
    for (auto _ : state) {
        // Each multimap keeps its own full copy of the entry, one per lookup key, so an insert
        // here costs three nodes.
        std::multimap<quint32, Entry> byElement;
        std::multimap<quint32, Entry> byFixture;
        std::multimap<std::pair<quint32, quint16>, Entry> byAddress;
        for (const Entry &entry : entries) {
            byElement.emplace(entry.elementId, entry);
            byFixture.emplace(entry.fixtureId, entry);
            byAddress.emplace(entry.addressKey(), entry);
        }
        size_t found = 0;
        for (const Entry &entry : entries) {
            found += byElement.count(entry.elementId);
            found += byFixture.count(entry.fixtureId);
            found += byAddress.lower_bound(entry.addressKey()) != byAddress.end() ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    // An item is one record with its insertion and its three lookups, the same unit as in the
    // table's benchmark.
    state.SetItemsProcessed(state.iterations() * patchBenchRecords);
}
BENCHMARK(BM_PatchRecordTableReference);

} // namespace
