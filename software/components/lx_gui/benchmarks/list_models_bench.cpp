// The list models' two heavy paths against Qt's own models doing the same
// work ("x_ref" is the time over the reference's, same run): one commit
// applied to 2000 universe rows, and the tag tree sorted in list order.

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/models/archive_object_model.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int ListBenchRows = 2000;
constexpr int ListBenchRuns = 15;

// The best of a few runs of op, each on a fresh state from setup (untimed).
template <class Setup, class Op> double listBenchBest(Setup setup, Op op)
{
    // A start value of 1e9 seconds, which any real run beats.
    double best = 1e9;
    for (int run = 0; run < ListBenchRuns; ++run) {
        // Each run gets its own state, since op changes it: a commit can't be applied twice to the
        // same rows. The state is destroyed at the end of the turn, after the clock was read, so
        // neither building nor freeing it counts.
        auto state = setup();
        const auto start = BenchProject::Clock::now();
        op(*state);
        best = std::min(best, std::chrono::duration<double>(BenchProject::Clock::now() - start).count());
    }
    return best;
}

// --- One commit on the universe rows: 500 changed, 300 scattered removed,
// 200 added.

class UniverseRowsBench : public ArchiveObjectModel
{
public:
    // Lets the benchmark load all rows at once through the inherited reset, not one insertion at a
    // time.
    void fill(std::vector<Entry> entries) { appendEntriesInReset(std::move(entries)); }
};

// Makes a universe that stands on its own and is not added to a database; the model gets it only
// through its entries and the signal.
Archive::ObjectPtr<Archive::ObjectBase> listBenchUniverse(Archive::ObjectId id)
{
    UniverseKey key;
    key.kind = UniverseKey::Dmx;
    key.number = id;
    return Archive::ObjectPtr<Archive::ObjectBase>(new Universe(0, key), 0, 0);
}

QString listBenchName(Archive::ObjectId id) { return QStringLiteral("Universe %1").arg(id); }

// True for 0, 4, 8 up to 1996, which are 500 ids.
bool listBenchChanged(Archive::ObjectId id) { return id % 4 == 0 && id < 2000; }
// True for 1, 7, 13 up to 1795, which are 300 ids. They are odd and the changed ones even, so no
// id is both, and no two removed rows are neighbours, so each is a run of its own.
bool listBenchRemoved(Archive::ObjectId id) { return id % 6 == 1 && id < 1800; }

// The objects are stored in id order, so an id is also the index of its object. The signal refers
// to the same objects as the old state of the rows.
struct UniverseCommit
{
    std::vector<Archive::ObjectPtr<Archive::ObjectBase>> objects;
    Archive::ArrayChangeSignal signal;
};

// Built once and only read afterwards, so every model is filled from the same objects and gets the
// same signal.
const UniverseCommit &universeCommit()
{
    static const UniverseCommit commit = [] {
        UniverseCommit made;
        auto changes = std::make_shared<Archive::ChangeSet>();
        for (Archive::ObjectId id = 0; id < ListBenchRows + 200; ++id) {
            made.objects.push_back(listBenchUniverse(id));
            // Ids 2000 to 2199 are new: they have a new object and an empty old one. A removal is
            // the reverse, and a change carries both. The ids come in rising order, so each
            // insertion goes to the end.
            if (id >= ListBenchRows)
                changes->insert(changes->end(), Archive::ArrayObjectChange(id, made.objects.back(), Archive::ObjectPtr<Archive::ObjectBase>()));
            else if (listBenchChanged(id))
                changes->insert(changes->end(),
                                Archive::ArrayObjectChange(id, listBenchUniverse(id), made.objects.back()));
            else if (listBenchRemoved(id))
                changes->insert(changes->end(), Archive::ArrayObjectChange(id, Archive::ObjectPtr<Archive::ObjectBase>(), made.objects.back()));
        }
        made.signal = Archive::ArrayChangeSignal(0, Universe::ARRAY_ID, std::move(changes));
        return made;
    }();
    return commit;
}

std::unique_ptr<UniverseRowsBench> universeRows()
{
    const UniverseCommit &commit = universeCommit();
    auto model = std::make_unique<UniverseRowsBench>();
    std::vector<ArchiveObjectModel::Entry> entries;
    // Only the first 2000 objects become rows; the last 200 reach the model with the commit.
    for (Archive::ObjectId id = 0; id < ListBenchRows; ++id)
        entries.push_back({id, listBenchName(id), commit.objects[id], id});
    model->fill(std::move(entries));
    return model;
}

std::unique_ptr<QStandardItemModel> standardRows()
{
    auto model = std::make_unique<QStandardItemModel>();
    for (Archive::ObjectId id = 0; id < ListBenchRows; ++id)
        model->appendRow(new QStandardItem(listBenchName(id)));
    return model;
}

// The same edits: each changed row renamed, each removed run taken out,
// each new row appended.
void standardRowsCommit(QStandardItemModel &model)
{
    // Renaming comes first, while the row number still equals the id.
    for (Archive::ObjectId id = 0; id < ListBenchRows; ++id)
        if (listBenchChanged(id))
            model.item(int(id))->setText(listBenchName(id));
    int removed = 0;
    // Each removal moves the later rows up by one, so the count of removed rows is taken off the
    // id: id 1 is at row 1, id 7 at row 6 and id 13 at row 11.
    for (Archive::ObjectId id = 0; id < ListBenchRows; ++id)
        if (listBenchRemoved(id))
            model.removeRows(int(id) - removed++, 1);
    // Leaves 2000 - 300 + 200 = 1900 rows.
    for (Archive::ObjectId id = ListBenchRows; id < ListBenchRows + 200; ++id)
        model.appendRow(new QStandardItem(listBenchName(id)));
}

void ListModelsUniverseCommit(benchmark::State &state)
{
    const UniverseCommit &commit = universeCommit();
    const auto apply = [&](UniverseRowsBench &model) {
        model.applyArrayChanges(commit.signal, &listBenchName);
        benchmark::DoNotOptimize(model.rowCount());
    };
    const double reference = listBenchBest(standardRows, standardRowsCommit);
    for (auto _ : state) {
        // Filling the 2000 rows is kept out of the reported time, as a commit needs a fresh model
        // in every round.
        state.PauseTiming();
        auto model = universeRows();
        state.ResumeTiming();
        apply(*model);
    }
    // The counters come from this measurement and not from the loop above, so that subject and
    // reference are both the best of the same number of runs.
    const double subject = listBenchBest(universeRows, apply);
    {
        // Checks the result on fresh models outside all timing. Only the row counts are compared,
        // not names or order.
        auto check = universeRows();
        apply(*check);
        auto standard = standardRows();
        standardRowsCommit(*standard);
        if (check->rowCount() != standard->rowCount())
            state.SkipWithError("the two models disagree on the row count");
    }
    state.counters["model_us"] = subject * 1e6;
    state.counters["ref_us"] = reference * 1e6;
    state.counters["x_ref"] = subject / reference;
    state.SetLabel("500 changed, 300 removed, 200 added of 2000 / QStandardItemModel");
}

// --- 40 tag sets of 50 tags each, sorted with tags in list order.

// A project holds fewer tags than this; the benchmark's own database has
// room for them.
uint32_t tagBenchDatabase()
{
    static const uint32_t db = [] {
        // Static, so the definitions stay in place after the lambda returns; createDatabase() is
        // given a pointer into them.
        static std::vector<Archive::ArrayDefinition> table;
        for (int i = 0; i <= ArchiveArrayCount; ++i) {
            Archive::ArrayDefinition row = ArchiveArrayTable[i];
            // Room for the 40 tag sets and 2000 tags made below; the other arrays keep their
            // capacity.
            if (row.arrayId == TagSet::ARRAY_ID)
                row.capacity = 64;
            else if (row.arrayId == Tag::ARRAY_ID)
                row.capacity = 4096;
            table.push_back(row);
        }
        const uint32_t id = Archive::createDatabase(projectDatabaseSettings(), table.data(), Archive::NoId);
        // The defaults are committed in a transaction of their own before the tag sets are added.
        Archive::EditTransaction defaults(id);
        ensureProjectDefaults(id);
        defaults.commit();
        Archive::EditTransaction edit(id);
        quint32 number = 0;
        for (int s = 0; s < 40; ++s) {
            // Every fourth set is an occupancy set, which makes 10 of them beside 30 custom ones.
            TagSet *set = s % 4 == 0 ? static_cast<TagSet *>(new OccupancyTagSet) : new CustomTagSet;
            // As 17 and 40 share no factor, each name from 0 to 39 occurs once, in the order 0,
            // 17, 34, 11. The number runs on through sets and tags, so no two objects get the same
            // one.
            set->id = UserObjectId(++number, QStringLiteral("Set %1").arg((s * 17) % 40));
            Archive::ObjectId setId = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> setHandle(set, 0, 0);
            Archive::addObject(TagSet::ARRAY_ID, setId, setHandle, id);
            for (int t = 0; t < 50; ++t) {
                auto *tag = new Tag;
                // Names out of list order, so both sorts move rows.
                tag->id = UserObjectId(++number, QStringLiteral("Tag %1").arg((t * 31) % 50));
                Archive::ObjectId tagId = Archive::INVALID_OBJECT;
                Archive::ObjectPtr<Archive::ObjectBase> tagHandle(tag, 0, 0);
                Archive::addObject(Tag::ARRAY_ID, tagId, tagHandle, id);
                // The tag has to be added first, since the set refers to it by the id that adding
                // it gives.
                Archive::editObject<TagSet>(setId, id)->insertTag(qint32(tagId), -1);
            }
        }
        edit.commit();
        Archive::EditTransaction index(id);
        UsageTracker::registerUsageTypes(id);
        index.commit();
        return id;
    }();
    return db;
}

// The models read the current database: the tag benchmark's, while it runs.
class TagBenchScope
{
public:
    // The previous id is read in the initializer list, so before the body switches databases. The
    // destructor puts it back on every way out of the benchmark.
    TagBenchScope() : m_previous(Archive::currentDatabaseId()) { Archive::setCurrentDatabase(tagBenchDatabase()); }
    ~TagBenchScope() { Archive::setCurrentDatabase(m_previous); }

private:
    uint32_t m_previous;
};

const TagModel &benchTagModel()
{
    // Loaded once, on the first call, from whatever database is current at that moment. That call
    // must therefore come while a TagBenchScope is alive.
    static const std::unique_ptr<TagModel> model = [] {
        auto made = std::make_unique<TagModel>();
        made->reload();
        return made;
    }();
    return *model;
}

// Sorting is done per level as a view asks for it: every tag set's tags are
// asked for, so both sort all 2040 rows.
int visitTree(const QAbstractItemModel &model)
{
    int rows = 0;
    // Goes two levels deep, each set and its tags: 40 + 40 * 50 = 2040 rows.
    for (int r = 0; r < model.rowCount(); ++r)
        rows += 1 + model.rowCount(model.index(r, 0));
    return rows;
}

void ListModelsTagSort(benchmark::State &state)
{
    // Must stay ahead of benchTagModel(), which reads the current database when it loads.
    const TagBenchScope scope;
    // Both proxies take a source that is not const; they share this one model, so they sort the
    // same rows.
    auto &source = const_cast<TagModel &>(benchTagModel());
    const auto tagSorted = [] {
        auto proxy = std::make_unique<TagSortFilterModel>();
        proxy->setSortMode(TagSortFilterModel::ByTagSetOrder);
        return proxy;
    };
    const auto textSorted = [] { return std::make_unique<QSortFilterProxyModel>(); };
    // Attaching the source is part of the timed work, while creating the proxy and choosing its
    // sort mode belong to the setup.
    const auto runTags = [&](TagSortFilterModel &proxy) {
        proxy.setTagModel(&source);
        benchmark::DoNotOptimize(visitTree(proxy));
    };
    const auto runText = [&](QSortFilterProxyModel &proxy) {
        proxy.setSourceModel(&source);
        // A QSortFilterProxyModel keeps the source order until sort() is called, so without this
        // the reference would sort nothing.
        proxy.sort(0);
        benchmark::DoNotOptimize(visitTree(proxy));
    };
    const double reference = listBenchBest(textSorted, runText);
    for (auto _ : state) {
        state.PauseTiming();
        auto proxy = tagSorted();
        state.ResumeTiming();
        runTags(*proxy);
    }
    const double subject = listBenchBest(tagSorted, runTags);
    {
        // Guards against a figure that looks good because rows are missing from the tree. It
        // counts rows and doesn't check their order.
        auto check = tagSorted();
        runTags(*check);
        if (visitTree(*check) != 2040)
            state.SkipWithError("the tag tree does not hold 2040 rows");
    }
    state.counters["model_us"] = subject * 1e6;
    state.counters["ref_us"] = reference * 1e6;
    state.counters["x_ref"] = subject / reference;
    state.SetLabel("40 tag sets x 50 tags in list order / QSortFilterProxyModel by text");
}

[[maybe_unused]] const bool listBenchRegistered = [] {
    benchmark::RegisterBenchmark("ListModelsUniverseCommit", ListModelsUniverseCommit)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ListModelsTagSort", ListModelsTagSort)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
