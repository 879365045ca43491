// The controller page taking a full re-announce of its model's twelve
// properties 1000 times, against setting the same texts on plain labels 1000
// times; and ordering 200 station rows by the strip's three keys through the
// sort model, against std::sort of the same keys. "x_ref" is the time over
// the reference's of the same run.

#include "orbisk/cloud/cloud_device_status.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "tarnix_core/util/software_version.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <tuple>

namespace {

char g_devicePagesBenchName[] = "orbisk_shell_bench";
// QApplication takes argc by reference and keeps using argv, so the array and the writable name
// have static storage and outlive the app. The null entry ends the list as argv requires.
char *g_devicePagesBenchArgv[] = {g_devicePagesBenchName, nullptr};
constexpr int DevicePagesRounds = 1000;

// An online controller with a site, other firmware and another project.
class AnnouncingControllerModel : public AbstractPropertyModel
{
public:
    AnnouncingControllerModel()
    {
        // Looping by reference to pointer fills the array itself. Each action is a child of the
        // model and is deleted with it.
        for (QAction *&action : actions)
            action = new QAction(QStringLiteral("Action"), this);
        // The position in this list is the property id: 0 is the rack name, 7 is Harbour and 11 is
        // Foyer. Id 6 holds an invalid QVariant but is announced like the rest.
        values = {QStringLiteral("Rack (C0FFEE)"),
                  QStringLiteral("C0FFEE"),
                  512u,
                  true,
                  true,
                  QVariant::fromValue(Cloud::DeviceStatus(Cloud::HasCloudDeviceId | Cloud::CloudConnected)),
                  QVariant(),
                  QStringLiteral("Harbour"),
                  QVariant::fromValue(SoftwareVersion(9, 1, 2)),
                  QStringLiteral("127.0.0.2"),
                  QVariant::fromValue(ControllerPropertyModel::DifferentProject),
                  QStringLiteral("Foyer")};
    }
    QVariant value(int32_t id) const override { return id >= 0 && id < 12 ? values[size_t(id)] : QVariant(); }
    Flags flags(int32_t) const override { return Flags(Enabled | Visible); }
    // Accepts id 12 as well, one more than value() and properties() cover, since there are 13
    // actions for 12 values. Other ids give null.
    QAction *action(int32_t id) const override { return id >= 0 && id < 13 ? actions[size_t(id)] : nullptr; }
    std::vector<int32_t> properties() const override { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    // Emits a value and then its flags for each id, 24 signals per call. The values stay the same
    // between calls, so every round after the first repeats what the page already holds.
    void announce()
    {
        for (int id = 0; id < 12; ++id) {
            emit valueChanged(id, values[size_t(id)]);
            emit flagsChanged(id, Flags(Enabled | Visible));
        }
    }

    std::array<QVariant, 12> values;
    std::array<QAction *, 13> actions{};
};

void BM_ControllerPageReannounce(benchmark::State &state)
{
    // Must come before the QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_devicePagesBenchArgv);
    // Declared before the page, which holds a pointer to it, so the page is destroyed first.
    AnnouncingControllerModel model;
    ControllerPropertyWidget page(&model);
    page.resize(300, 520);
    page.show();
    // Handles the events that showing the page has queued, so they don't fall into the timed
    // rounds.
    QApplication::processEvents();
    // The texts the page ends up showing, set on as many plain labels.
    const QList<QLabel *> shown = {page.assignmentLabel(), page.siteLabel(), page.firmwareWarningLabel(),
                                   page.projectLabel(),
                                   page.detailValue(ControllerPropertyWidget::CapacityDetail),
                                   page.detailValue(ControllerPropertyWidget::FirmwareDetail),
                                   page.detailValue(ControllerPropertyWidget::IpAddressDetail)};
    QStringList texts;
    for (QLabel *label : shown)
        texts << label->text();
    QWidget plain;
    std::vector<QLabel *> labels;
    for (int i = 0; i < texts.size(); ++i)
        labels.push_back(new QLabel(&plain));
    plain.show();
    // Starts far above any real time so that the first batch replaces it. The fastest of the five
    // batches is kept, which drops those slowed by other load.
    double reference = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < DevicePagesRounds; ++round)
            for (size_t i = 0; i < labels.size(); ++i) {
                // Alternate so that every set is a change, as the page's are not.
                labels[i]->setText((round & 1) ? texts[int(i)] : QString());
            }
        reference = std::min(reference, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // No events are processed between rounds, so the time covers only what the signals do
        // synchronously. Repaints left in the queue are not counted, and the label loop leaves
        // them out too.
        for (int round = 0; round < DevicePagesRounds; ++round)
            model.announce();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (page.projectLabel()->text().isEmpty())
        state.SkipWithError("the page showed no project line");
    // A mean over a minimum: 20 iterations adding up to 0.24 s against a best batch of 4 ms give
    // 12 / 4 = 3.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
}
BENCHMARK(BM_ControllerPageReannounce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_NetworkStripSort(benchmark::State &state)
{
    constexpr int Stations = 200;
    // The fixed seed gives the same keys on each run of a build.
    std::mt19937 random(7);
    // Both bounds are inclusive. 200 rows share 31 possible first keys, so ties are certain and
    // the later keys have to decide some of the order.
    std::uniform_int_distribution<quint32> order(0, 30), kind(100, 113), number(1, 65535);
    QStandardItemModel rows;
    std::vector<std::tuple<quint32, quint32, quint32>> keys;
    for (int i = 0; i < Stations; ++i) {
        auto *item = new QStandardItem(QStringLiteral("Station %1").arg(i));
        const quint32 a = order(random), b = kind(random), c = number(random);
        // These role numbers must match the ones passed to setRoles below, in the same order.
        item->setData(a, 263);
        item->setData(b, 264);
        item->setData(c, 265);
        rows.appendRow(item);
        keys.emplace_back(a, b, c);
    }
    double reference = 1e9;
    for (int batch = 0; batch < 200; ++batch) {
        // Copied before the clock starts, since sorting in place would hand the next batch input
        // that is already ordered.
        auto copy = keys;
        const auto start = std::chrono::steady_clock::now();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
        reference = std::min(reference, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0;
    for (auto _ : state) {
        // A new model for each iteration, set up outside the timed part, so that sort() starts
        // from unsorted rows every time.
        SpaceChildSortModel sorted;
        sorted.setRoles(263, 264, 265);
        sorted.setSourceModel(&rows);
        const auto start = std::chrono::steady_clock::now();
        sorted.sort(0, Qt::AscendingOrder);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sorted.index(0, 0).data(263));
        // The benchmark is registered with UseManualTime, so each iteration has to report its own
        // time.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_us"] = reference * 1e6;
}
BENCHMARK(BM_NetworkStripSort)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
