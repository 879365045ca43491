// The preset browser's tag filter over 200 templates, two tags checked,
// against a plain proxy with a fixed-string filter over the same rows.

#include "lx_gui/presets/preset_library_models.h"
#include "lx_gui/presets/templates_uniform.h"

#include <QGuiApplication>
#include <QSortFilterProxyModel>

#include <benchmark/benchmark.h>

#include <memory>

using namespace PresetTemplates;

namespace {

constexpr int BrowserTemplates = 200;

void browserBenchGui()
{
    // An application may exist only once in a process, so one that is already there is used as it
    // is.
    if (QCoreApplication::instance())
        return;
    // Has to be set before the application is constructed, which is when Qt picks its platform.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "lx_gui_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

class BrowserBenchLibrary : public Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

// Templates named "Template n", tagged from a pool of five words.
BrowserBenchLibrary &browserLibrary()
{
    // Created once, shared by both benchmarks and never deleted, so it outlives every model that
    // points to it.
    static BrowserBenchLibrary *library = [] {
        auto *made = new BrowserBenchLibrary;
        const QStringList pool = {"Fire", "Water", "Static", "Motion", "Calm"};
        for (int i = 0; i < BrowserTemplates; ++i) {
            Library::Entry entry;
            entry.uuid = QUuid::createUuid();
            entry.index = quint16(i);
            // Template 7 gets "Static" and "Water". Where both indexes agree, as for 0 or 6, the
            // same word stands twice. "Fire" is on 72 of the 200 templates: 40 as first tag, 40 as
            // second, 8 of them both.
            const QStringList tags = {pool[i % 5], pool[(i / 5) % 5]};
            const QString name = QStringLiteral("Template %1").arg(i);
            // The name is captured by value, because the factory outlives this turn of the loop.
            entry.factory = std::make_unique<ConcreteFactory<SingleColourPresetTemplate>>(
                [name] { return name; },
                [](Library &owner) { return std::make_unique<SingleColourPresetTemplate>(owner); }, tags);
            made->addTemplate(std::move(entry));
        }
        return made;
    }();
    return *library;
}

void BM_TagFilterTwoCheckedTags(benchmark::State &state)
{
    browserBenchGui();
    LibraryModel model(&browserLibrary());
    PresetTemplates::TagModel tags;
    tags.setTags(browserLibrary().allTags());
    LibrarySortFilterModel sorted;
    sorted.setSourceModel(&model);
    sorted.setTagModel(&tags);
    const QStringList all = browserLibrary().allTags();
    // The position in the list serves as the row, which relies on the tag model keeping the order
    // that setTags() was given.
    const QModelIndex fire = tags.index(all.indexOf("Fire"), 0);
    const QModelIndex water = tags.index(all.indexOf("Water"), 0);
    // "Fire" stays checked throughout, so each round goes from one checked tag to two and back,
    // and ends in the state it began with.
    tags.setData(fire, Qt::Checked, Qt::CheckStateRole);
    int rows = 0;
    for (auto _ : state) {
        tags.setData(water, Qt::Checked, Qt::CheckStateRole);
        // Asking for the count after each change makes the filter's result part of the timed work.
        // The counter in the end holds the sum of both counts.
        rows = sorted.rowCount();
        tags.setData(water, Qt::Unchecked, Qt::CheckStateRole);
        rows += sorted.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TagFilterTwoCheckedTags)->Unit(benchmark::kMicrosecond);

// Reference: the same rows through a stock proxy, its filter changed as often.
void BM_FixedStringFilterReference(benchmark::State &state)
{
    browserBenchGui();
    LibraryModel model(&browserLibrary());
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setDynamicSortFilter(true);
    // Sorts the reference too, so it keeps its rows in order while the filter changes.
    sorted.sort(0);
    int rows = 0;
    for (auto _ : state) {
        // "Template 1" is contained in 111 of the names: 1, 10 to 19 and 100 to 199. The second
        // filter is contained in all 200, so the two calls switch between a part and the whole.
        sorted.setFilterFixedString(QStringLiteral("Template 1"));
        rows = sorted.rowCount();
        sorted.setFilterFixedString(QStringLiteral("Template"));
        rows += sorted.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FixedStringFilterReference)->Unit(benchmark::kMicrosecond);

} // namespace
