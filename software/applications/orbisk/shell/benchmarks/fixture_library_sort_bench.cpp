// Sorting 500 fixture-model names in the fixture library's proxy (natural,
// case-sensitive order), against a plain sort proxy sorting the same names
// by its default comparison (the reference of the same run; "x_ref" is the
// time over the reference's).

#include "bench_environment.h"

#include "orbisk/widgets/fixture_library_widget.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

char g_sortBenchName[] = "orbisk_shell_bench";
char *g_sortBenchArgv[] = {g_sortBenchName, nullptr};

void sortBenchApplication()
{
    shellBenchEnvironment();
    static int argc = 1;
    if (!QApplication::instance())
        new QApplication(argc, g_sortBenchArgv);
}

// Names as libraries hold them: makers, series and numbers in a mix.
std::unique_ptr<QStandardItemModel> sortBenchNames()
{
    auto model = std::make_unique<QStandardItemModel>();
    const char *const makers[] = {"Wash", "beam", "Spot", "Strip", "par", "Cove", "Flood", "Pixel"};
    for (int i = 0; i < 500; ++i) {
        const int n = (i * 7919) % 500;
        model->appendRow(new QStandardItem(QStringLiteral("%1 %2 Mk%3").arg(QLatin1String(makers[n % 8])).arg(n).arg(n % 13)));
    }
    return model;
}

double sortBenchSeconds(QSortFilterProxyModel &proxy)
{
    const auto start = std::chrono::steady_clock::now();
    proxy.sort(0, Qt::AscendingOrder);
    proxy.sort(0, Qt::DescendingOrder);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FixtureLibrarySortAgainstPlainProxy(benchmark::State &state)
{
    sortBenchApplication();
    const auto names = sortBenchNames();
    FixtureLibraryProxyModel library;
    library.setSourceModel(names.get());
    QSortFilterProxyModel plain;
    plain.setSourceModel(names.get());
    double own = 0, reference = 0;
    for (auto _ : state) {
        own += sortBenchSeconds(library);
        reference += sortBenchSeconds(plain);
    }
    state.counters["library_ms"] = benchmark::Counter(own * 1000 / double(state.iterations()));
    state.counters["ref_ms"] = benchmark::Counter(reference * 1000 / double(state.iterations()));
    state.counters["x_ref"] = reference > 0 ? own / reference : 0;
}
BENCHMARK(BM_FixtureLibrarySortAgainstPlainProxy)->Unit(benchmark::kMillisecond);

} // namespace
