// Two costs a walkthrough adds. Events: 100 000 events posted to a plain
// object and delivered through an application whose notify hands each to
// the walkthrough executor first, as the program's does, with "Patch a
// fixture" on its second step, against the same delivery with no walkthrough
// running ("x_ref", both timed in each iteration). Chips: a relayout of 50
// tag sets of 50 tags at 800 px, against flowing the same 2 500 sizes into
// lines with a bare loop.

#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/widgets/tags_view.h"
#include "orbisk/widgets/walkthroughs/walkthrough_catalogue.h"

#include <QApplication>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Both benchmarks share one offscreen application whose notify offers each event to a walkthrough
// executor, when one is set, before the normal delivery. The event benchmark sets the executor for
// its own duration and delivers the same batch with a walkthrough running and with none. The chip
// benchmark needs the application only for its widgets. Neither uses manual time, so the library's
// own figure covers both halves of an iteration and the counters give the separate results.
class HookedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // A true result means the executor has consumed the event, and the receiver does not get
        // it.
        if (executor && executor->handleEvent(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    }
    WalkthroughExecutor *executor = nullptr;
};

// Made at the first call and never deleted, so it serves both benchmarks. argc and argv are static
// because QApplication keeps using them after construction.
HookedApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "walkthrough_bench";
    static char *argv[] = {name, nullptr};
    // Qt picks its platform plugin in the application's constructor, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto *application = new HookedApplication(argc, argv);
    return *application;
}

// The time covers creating and posting the events as well as delivering them; only User events for
// this receiver are sent.
double deliver(QObject &receiver, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PostedEventsWithAWalkthrough(benchmark::State &state)
{
    HookedApplication &app = benchApplication();
    WalkthroughExecutor executor;
    app.executor = &executor;
    QObject receiver;
    constexpr int count = 100000;
    double walkthroughSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        executor.start(std::make_unique<PatchFixtureWalkthrough::Sequence>(nullptr));
        executor.sequence()->advance();
        walkthroughSeconds += deliver(receiver, count);
        executor.finish();
        // No event loop runs here, so objects given to deleteLater would wait; they are deleted
        // now, outside both timed spans.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        referenceSeconds += deliver(receiver, count);
    }
    // The application outlives the local executor, so the pointer must not stay behind.
    app.executor = nullptr;
    state.counters["x_ref"] = walkthroughSeconds / referenceSeconds;
    state.counters["events_per_s"] = double(count) * double(state.iterations()) / walkthroughSeconds;
}
BENCHMARK(PostedEventsWithAWalkthrough)->Unit(benchmark::kMillisecond)->Iterations(10);

// Widths run from 40 to 99 without a random source: group 1, chip 2 gives 7 + 26 = 33, so 73.
QSize chipSize(int group, int chip) { return QSize(40 + (group * 7 + chip * 13) % 60, 24); }

void TagsViewRelayout(benchmark::State &state)
{
    benchApplication();
    QStandardItemModel model;
    std::vector<QSize> sizes;
    for (int group = 0; group < 50; ++group) {
        auto *set = new QStandardItem(QStringLiteral("Set %1").arg(group));
        set->setData(QSize(120, 28), Qt::SizeHintRole);
        for (int chip = 0; chip < 50; ++chip) {
            auto *tag = new QStandardItem(QStringLiteral("Tag %1").arg(chip));
            tag->setData(chipSize(group, chip), Qt::SizeHintRole);
            set->appendRow(tag);
            sizes.push_back(chipSize(group, chip));
        }
        model.appendRow(set);
    }
    TagsView view;
    view.setModel(&model);
    view.resize(800, 600);
    double viewSeconds = 0, referenceSeconds = 0;
    int lines = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        view.relayout();
        viewSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        // The first 120 is the set title's width from above; a viewport of 800 would leave 670 for
        // chips.
        const int width = view.viewport()->width() - 120 - 10;
        int x = 0;
        for (const QSize &size : sizes) {
            // A line's first chip is taken whatever its width. A chip that would just fill the
            // line wraps too: 600 + 70 against 670 starts a new one.
            if (x > 0 && x + size.width() >= width) {
                ++lines;
                x = 0;
            }
            x += size.width();
        }
        referenceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["x_ref"] = referenceSeconds > 0 ? viewSeconds / referenceSeconds : 0;
    state.counters["relayout_ms"] = viewSeconds / double(state.iterations()) * 1e3;
}
BENCHMARK(TagsViewRelayout)->Unit(benchmark::kMillisecond);

} // namespace
