// One keystroke in the fixture library wizard's search page over a library
// of 10,000 types (the filter and the tree expanded), against a plain
// QSortFilterProxyModel with recursive filtering over a QStandardItemModel
// tree of the same rows and QTreeView::expandAll, both views shown
// offscreen at the same size and given the same keystrokes, timed beside
// each other in each iteration. "x_ref" is the time over the reference's.

#include "bench_environment.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/gui_features.h"

#include "tarnix_widgets/search_field.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

namespace {

constexpr int SearchBenchTypes = 10000;
constexpr int SearchBenchMakers = 100;

char g_searchBenchName[] = "orbisk_shell_bench";
char *g_searchBenchArgv[] = {g_searchBenchName, nullptr};

double searchBenchSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 10,000 types of 100 makers added to the library, with names as libraries
// hold them: a series and a number; then the library's whole tree copied
// as plain rows.
constexpr quint16 SearchBenchFirstMaker = 0x7000;

// The user's library folder as the program reads it at start: the makers'
// names, the functions and one LED type of one patch group as the template.
bool searchBenchUserLibrary()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                           QStringLiteral("/Tirnel Controls/Orbisk/Fixtures");
    if (!QDir().mkpath(folder))
        return false;
    QByteArray makers;
    for (int m = 0; m < SearchBenchMakers; ++m)
        makers += "Maker " + QByteArray::number(m) + " = " + QByteArray::number(SearchBenchFirstMaker + m) + "\n";
    const std::pair<const char *, QByteArray> files[] = {
        {"manufacturers.txt", makers},
        {"functions.txt", "Intensity = i\n"},
        {"template.txt", "fixture = Template\nmanuid = " + QByteArray::number(SearchBenchFirstMaker) +
                             "\nmodelid = 1\nclass = led\npatchgroup = fixture\nparameter = Intensity\n"
                             "type = htp8bit\nrange = 0, 255, %\n"}};
    for (const auto &[name, bytes] : files) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

bool searchBenchTemplate(const FixtureLibrary &library, FixtureModel &out)
{
    for (const auto &[word, entry] : library.entriesByKey()) {
        (void)word;
        if (entry->key.manufacturerId() == SearchBenchFirstMaker && !entry->sources.empty()) {
            out = entry->sources.begin()->second.first;
            return true;
        }
    }
    return false;
}

bool searchBenchFill(FixtureLibrary &library, QStandardItemModel &plain)
{
    FixtureModel base;
    if (!searchBenchTemplate(library, base))
        return false;
    const char *const series[] = {"Wash", "Beam", "Spot", "Strip", "Par", "Cove", "Flood", "Pixel"};
    for (int i = 0; i < SearchBenchTypes; ++i) {
        FixtureModel model = base;
        const auto maker = quint16(SearchBenchFirstMaker + i % SearchBenchMakers);
        model.spec.key = FixtureModelKey(maker, quint16(2 + i / SearchBenchMakers), 1);
        model.spec.uuid = QUuid::createUuid();
        model.spec.name = QStringLiteral("%1 %2").arg(QLatin1String(series[(i / SearchBenchMakers) % 8])).arg(i);
        library.addModel(model, FixtureLibrary::UserSource, QString());
    }
    library.itemModel()->rebuild();
    const QAbstractItemModel *tree = library.itemModel();
    for (int row = 0; row < tree->rowCount(); ++row) {
        const QModelIndex maker = tree->index(row, 0);
        auto *item = new QStandardItem(maker.data().toString());
        for (int child = 0; child < tree->rowCount(maker); ++child)
            item->appendRow(new QStandardItem(tree->index(child, 0, maker).data().toString()));
        plain.appendRow(item);
    }
    return true;
}

void BM_FixtureSearchKeystrokeOverTenThousandTypes(benchmark::State &state)
{
    shellBenchEnvironment();
    if (!searchBenchUserLibrary()) {
        state.SkipWithError("the user library was not written");
        return;
    }
    int argc = 1;
    ShellBenchApp app(argc, g_searchBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    QCoreApplication::processEvents();
    LumekAppEngine *engine = app.engine();
    QStandardItemModel plain;
    if (!searchBenchFill(*engine->fixtureLibrary(), plain))
        state.SkipWithError("the template type was not read");
    else {
        FixtureModelHelperModel chosen(engine);
        QWidget host;
        auto *page = new FixtureModelHelperSearchPage(&host, engine->fixtureLibrary(), GuiFeatures(), &chosen);
        host.resize(640, 800);
        page->resize(640, 800);
        host.show();
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&plain);
        proxy.setRecursiveFilteringEnabled(true);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QTreeView reference;
        reference.setModel(&proxy);
        reference.resize(640, 800);
        reference.show();
        QCoreApplication::processEvents();

        // Typed and taken back again a letter at a time; never empty, so
        // each keystroke filters and expands.
        const QStringList keystrokes{"S", "Sp", "Spo", "Spot", "Spot ", "Spot 1", "Spot 12",
                                     "Spot 1", "Spot ", "Spot", "Spo", "Sp"};
        double work = 0, referenceSeconds = 0;
        int next = 0;
        int shown = 0, referenceShown = 0;
        for (auto _ : state) {
            const QString &text = keystrokes[next++ % keystrokes.size()];
            auto start = std::chrono::steady_clock::now();
            page->searchField()->setText(text);
            const double seconds = searchBenchSince(start);
            start = std::chrono::steady_clock::now();
            proxy.setFilterFixedString(text);
            reference.expandAll();
            referenceSeconds += searchBenchSince(start);
            state.SetIterationTime(seconds);
            work += seconds;
            shown = page->tree()->model()->rowCount();
            referenceShown = proxy.rowCount();
            QCoreApplication::processEvents();
        }
        state.counters["makers_shown"] = shown;
        state.counters["reference_makers_shown"] = referenceShown;
        state.counters["reference_ms"] = referenceSeconds * 1e3 / double(state.iterations());
        state.counters["x_ref"] = referenceSeconds > 0 ? work / referenceSeconds : 0;
    }
    // The engine thread must be down before the next repetition's program.
    app.setProjectModified(false);
    if (!app.closeProject())
        state.SkipWithError("the project did not close");
}
BENCHMARK(BM_FixtureSearchKeystrokeOverTenThousandTypes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(48);

} // namespace
