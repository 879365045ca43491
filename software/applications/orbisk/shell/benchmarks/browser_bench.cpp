// One grab of the browser's fixture page (its own list view over the sort
// proxy, 2000 rows) against a plain QListView over the same rows in a
// QStandardItemModel, both offscreen. "x_ref" is the time over the
// reference's of the same run.

#include "bench_environment.h"

#include "orbisk/models/object_filter_models.h"
#include "orbisk/shell/browser.h"

#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Times batches of 100 grabs and reports one batch of the page over one batch of the plain view.
// The rows are built once and shared: the plain view reads them directly, the page through the
// sort proxy. The plain view goes first and keeps its best of three batches, then the page's three
// iterations are averaged and divided by that figure.
constexpr int BrowserBenchRows = 2000;
constexpr int BrowserBenchGrabs = 100;
char g_browserBenchName[] = "orbisk_shell_bench";
char *g_browserBenchArgv[] = {g_browserBenchName, nullptr};

std::unique_ptr<QStandardItemModel> browserBenchRows()
{
    auto model = std::make_unique<QStandardItemModel>(BrowserBenchRows, 1);
    for (int row = 0; row < BrowserBenchRows; ++row) {
        // A model built with a row count has no items yet, so item(row) is null here and a new
        // item is made; setItem below then hands it to the model, which deletes it.
        QStandardItem *item = model->item(row) ? model->item(row) : new QStandardItem;
        item->setText(QStringLiteral("Fixture %1").arg(row));
        // The numbers 257 to 261 are Qt::UserRole + 1 to + 5. Roles 259 and 260 are the ones
        // handed to the proxy's setRoles below, so the two places must change together. Role 260
        // falls as the row rises: row 0 holds 2000 and row 1999 holds 1.
        item->setData(uint(row + 1), 257);
        item->setData(QColor(0x30, 0x60, 0xC0), 258);
        item->setData(uint(row % 3), 259);
        item->setData(uint(BrowserBenchRows - row), 260);
        item->setData(false, 261);
        model->setItem(row, item);
    }
    return model;
}

double browserBenchGrabSeconds(QWidget *view)
{
    view->resize(260, 700);
    // This grab stays outside the clock: it takes the pending resize and the first layout, so that
    // the timed ones repeat a settled view.
    view->grab();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < BrowserBenchGrabs; ++i)
        view->grab();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BrowserFixturePageGrab(benchmark::State &state)
{
    shellBenchEnvironment();
    // QApplication keeps a reference to argc, so it has to be a variable that outlives the
    // application.
    int argc = 1;
    QApplication app(argc, g_browserBenchArgv);
    const auto rows = browserBenchRows();
    QListView plain;
    plain.setModel(rows.get());
    double reference = 1e9;
    for (int batch = 0; batch < 3; ++batch)
        reference = std::min(reference, browserBenchGrabSeconds(&plain));

    BrowserItemView page(nullptr);
    SpaceChildSortModel sorted;
    sorted.setRoles(259, -1, 260);
    sorted.setSourceModel(rows.get());
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    page.setModel(&sorted);
    // A view does not own its delegate; the page as parent deletes it.
    page.setItemDelegate(new QStyledItemDelegate(&page));
    page.setEmptyText(QStringLiteral("There are no fixtures"));
    double total = 0;
    for (auto _ : state) {
        const double seconds = browserBenchGrabSeconds(&page);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // The mean of the page's batches over the best reference batch. Both times cover 100 grabs, so
    // the count cancels out here, but reference_ms is the time of 100 grabs and not of one.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
}
BENCHMARK(BM_BrowserFixturePageGrab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
