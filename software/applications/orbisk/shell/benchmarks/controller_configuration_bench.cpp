// Costs of the controller configuration wizard against what they are built
// on, in the same run: the CPU time of a waiting page whose condition never
// holds over 10 s against a bare event loop with a 10 ms timer over the same
// 10 s (ratio should stay under 2), and 10^4 paints of the switch into a
// 60 x 30 image against 10^4 rounded rectangles of the same pill (under 5).

#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/switch_control.h"

#include "tarnix_core/util/progress_handler.h"

#include "bench_environment.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

char g_configurationBenchName[] = "controller_configuration_bench";
char *g_configurationBenchArgv[] = {g_configurationBenchName, nullptr};

double processSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

LumekApp &benchApp()
{
    static LumekApp *app = [] {
        shellBenchEnvironment();
        static int argc = 1;
        auto *created = new LumekApp(argc, g_configurationBenchArgv);
        QCoreApplication::sendPostedEvents(created, 0);
        return created;
    }();
    return *app;
}

constexpr int WAIT_MS = 10000;

// CPU seconds of a bare loop woken by a 10 ms timer for WAIT_MS.
double referenceWaitCpu()
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(WaitForPredicatePage::Interval);
    tick.start();
    QTimer::singleShot(WAIT_MS, &loop, &QEventLoop::quit);
    const double start = processSeconds();
    loop.exec();
    return processSeconds() - start;
}

void BM_WaitingPageThatNeverEnds(benchmark::State &state)
{
    benchApp();
    const double reference = referenceWaitCpu();
    double pageCpu = 0;
    int evaluations = 0;
    for (auto _ : state) {
        WaitForPredicatePage page(nullptr);
        page.text = QStringLiteral("Waiting");
        page.setPredicate(Predicate::wrap([&evaluations] {
            ++evaluations;
            return false;
        }));
        ProgressHandler progress(nullptr, nullptr, nullptr);
        QTimer::singleShot(WAIT_MS, &page, [&progress] { progress.cancel(); });
        const double start = processSeconds();
        page.run(progress);
        pageCpu = processSeconds() - start;
    }
    state.counters["page_cpu_s"] = pageCpu;
    state.counters["reference_cpu_s"] = reference;
    state.counters["evaluations"] = evaluations;
    state.counters["ratio"] = reference > 0 ? pageCpu / reference : 0;
}
BENCHMARK(BM_WaitingPageThatNeverEnds)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int PAINTS = 10000;

void BM_SwitchPaints(benchmark::State &state)
{
    benchApp();
    SwitchControl control;
    control.resize(control.sizeHint());
    control.setChecked(state.range(0) != 0);
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);

    // The reference: the same pill as one antialiased rounded rectangle.
    const auto refStart = std::chrono::steady_clock::now();
    for (int i = 0; i < PAINTS; ++i) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::darkGreen, 2));
        painter.setBrush(Qt::green);
        const QRectF pill = QRectF(image.rect()).adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    const double reference =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - refStart).count();

    double painted = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < PAINTS; ++i)
            control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["switch_us_per_paint"] = painted / PAINTS * 1e6;
    state.counters["reference_us_per_paint"] = reference / PAINTS * 1e6;
    state.counters["ratio"] = reference > 0 ? painted / reference : 0;
}
BENCHMARK(BM_SwitchPaints)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
