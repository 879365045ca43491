// The spaces page's tree order over 1000 spaces six levels deep, against a
// plain proxy sorting the same rows by an integer role.

#include "touch_engine/models/space_object_model.h"
#include "touch_engine/qml/qml_space_object_model.h"
#include "touch_engine/qml/qml_space_sort_filter_model.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

// Named: the benchmark files share translation units.
namespace QmlSpaceSortBench {

// Reuses an application made by another benchmark in the process, and otherwise makes one without
// a GUI, which is enough for item models.
QCoreApplication &spaceApplication()
{
    static int argc = 1;
    static char name[] = "touch_engine_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

constexpr int SpaceCount = 1000;
constexpr int TreeDepth = 6;

// Three children a space down to depth six, cut at 1000 spaces; user
// numbers shuffled so that siblings need sorting.
struct SpaceTree
{
    // The wrapper below is given a pointer to this model, so the model is declared first and
    // destroyed last.
    Touch::SpaceObjectModel model;
    std::unique_ptr<Touch::V1::QmlSpaceObjectModel> spaces;

    SpaceTree()
    {
        // Both vectors are indexed by space id and start with the root, id 0, at depth 0.
        std::vector<std::vector<Touch::SpaceId>> children(1);
        std::vector<int> depth{0};
        // Breadth first: next walks the spaces already made and appends their children. Levels 0
        // to 5 hold 364 spaces and level 6 could hold 729, so the cut at 1000 leaves 636 on the
        // deepest level.
        for (size_t next = 0; children.size() < size_t(SpaceCount); ++next) {
            if (depth[next] == TreeDepth)
                continue;
            for (int k = 0; k < 3 && children.size() < size_t(SpaceCount); ++k) {
                // The new space's id is the size before it is appended: the root gets 1, 2 and 3,
                // space 1 gets 4, 5 and 6. The vector may reallocate on the next line, so
                // children[next] is looked up anew each time and no reference is kept.
                children[next].push_back(Touch::SpaceId(children.size()));
                children.emplace_back();
                depth.push_back(depth[next] + 1);
            }
        }
        std::vector<int> numbers(SpaceCount);
        for (int i = 0; i < SpaceCount; ++i)
            numbers[size_t(i)] = i + 1;
        // The fixed seed gives the same numbers, and so the same sorting work, on each run.
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        // Children first: the model takes a space once its children are rows.
        for (int id = SpaceCount - 1; id >= 0; --id) {
            Touch::SpaceData data;
            data.userNumber = numbers[size_t(id)];
            data.name = QStringLiteral("Space %1").arg(id);
            const std::set<Touch::SpaceId> below(children[size_t(id)].begin(), children[size_t(id)].end());
            // Odd ids get one page and even ids none, so the rows differ in their pages.
            std::vector<Touch::PageTemplateEntry> pages;
            if (id % 2)
                pages.push_back({Touch::SceneRecall, 0});
            model.addSpace(Touch::SpaceId(id), data, pages, below);
        }
        spaces = std::make_unique<Touch::V1::QmlSpaceObjectModel>(&model);
    }
};

// The tree is built once, on the first call, and shared by both benchmarks. They call this before
// their loops, so building isn't timed.
SpaceTree &tree()
{
    spaceApplication();
    static SpaceTree built;
    return built;
}

void BM_SpaceTreeOrder(benchmark::State &state)
{
    SpaceTree &spaces = tree();
    for (auto _ : state) {
        // A new proxy each round, so that no mapping or order from the round before is reused.
        Touch::V1::QmlSpaceSortFilterModel order;
        order.setIncludeParent(true);
        order.setSourceModel(spaces.spaces.get());
        order.setParentSpaceId(0);
        benchmark::DoNotOptimize(order.rowCount());
        // Space 0 is the root and counts as a row because the parent is included, so the full 1000
        // must appear; without it there would be 999.
        if (order.rowCount() != SpaceCount)
            state.SkipWithError("not every space shown");
    }
}
BENCHMARK(BM_SpaceTreeOrder)->Unit(benchmark::kMillisecond);

void BM_ReferenceSortByRole(benchmark::State &state)
{
    SpaceTree &spaces = tree();
    for (auto _ : state) {
        QSortFilterProxyModel order;
        order.setSortRole(Touch::SpaceObjectModel::UserNumberRole);
        order.setSourceModel(spaces.spaces.get());
        // A QSortFilterProxyModel keeps the source's order until sort is called, so without this
        // line the reference would sort nothing.
        order.sort(0);
        benchmark::DoNotOptimize(order.rowCount());
    }
}
BENCHMARK(BM_ReferenceSortByRole)->Unit(benchmark::kMillisecond);

} // namespace QmlSpaceSortBench
