// Painting with the application style against plain Fusion (the reference),
// in the same process: a window of the usual controls and a 2000-row list,
// each grabbed 100 times offscreen. The ratio is printed as a counter.
#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

QApplication &benchApplication()
{
    // Static because QApplication goes on referring to argc and argv after its constructor
    // returns.
    static int argc = 1;
    static char name[] = "lumek_style_bench";
    static char *argv[] = {name, nullptr};
    // The platform and the font resolution are picked up as the application starts, so both
    // variables have to be in place before it is constructed.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_FONT_DPI", "96");
    }
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// The layouts hand the controls to the window as children, so deleting the returned window deletes
// them too.
std::unique_ptr<QWidget> benchWindow()
{
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    auto *tools = new QToolBar;
    for (const char *text : {"Browser", "Properties", "Undo", "Redo", "Zoom In", "Zoom Out", "Filter...", "Add..."})
        tools->addAction(QString::fromLatin1(text));
    column->addWidget(tools);
    auto *row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("Button")));
    row->addWidget(new QCheckBox(QStringLiteral("Check")));
    auto *combo = new QComboBox;
    combo->addItem(QStringLiteral("Combo"));
    row->addWidget(combo);
    row->addWidget(new QSpinBox);
    column->addLayout(row);
    auto *bar = new QProgressBar;
    bar->setValue(40);
    column->addWidget(bar);
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Fixtures"));
    tabs->addTab(QStringLiteral("Scenes"));
    column->addWidget(tabs);
    column->addWidget(new QScrollBar(Qt::Horizontal));
    window->resize(1200, 800);
    return window;
}

std::unique_ptr<QWidget> benchList()
{
    auto list = std::make_unique<QListWidget>();
    for (int i = 0; i < 2000; ++i)
        list->addItem(QStringLiteral("Fixture %1").arg(i + 1));
    list->resize(400, 800);
    // Passes ownership on under the base type; the virtual destructor of QWidget still deletes the
    // whole list.
    return std::unique_ptr<QWidget>(list.release());
}

// Seconds per iteration of the Fusion runs, keyed by "window" or "list". A Fusion run writes its
// entry and the Lumek run with the same key reads it.
std::map<std::string, double> &referenceSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// Installs the style before make() runs, so the widget is built and polished under the style being
// measured. One iteration is 100 grabs.
void runGrab(benchmark::State &state, bool lumek, const std::string &what,
             const std::function<std::unique_ptr<QWidget>()> &make)
{
    benchApplication();
    if (lumek) {
        // LumekStyle::standardIcon finds its tnrl:/icons/ files through these folders, the dark
        // one first.
        QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(":/dark"), QStringLiteral(":/")});
        auto *style = new LumekStyle;
        // QApplication takes ownership of the style and deletes the one it replaces.
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    } else {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    const std::unique_ptr<QWidget> widget = make();
    // Polishing and one untimed grab keep first-use costs out of the measurement.
    widget->ensurePolished();
    widget->grab();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(widget->grab());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // With 30 ms for Lumek and 20 ms for Fusion the counter shows 1.5. If no Fusion run with the
    // same key came before, no counter is set.
    const double perIteration = total / double(state.iterations());
    if (!lumek)
        referenceSeconds()[what] = perIteration;
    else if (referenceSeconds().count(what))
        state.counters["ratio_to_fusion"] = perIteration / referenceSeconds()[what];
}

void BM_FusionWindowGrab(benchmark::State &state) { runGrab(state, false, "window", benchWindow); }
void BM_LumekWindowGrab(benchmark::State &state) { runGrab(state, true, "window", benchWindow); }
void BM_FusionListGrab(benchmark::State &state) { runGrab(state, false, "list", benchList); }
void BM_LumekListGrab(benchmark::State &state) { runGrab(state, true, "list", benchList); }

} // namespace

// Each Fusion benchmark is registered before its Lumek partner, since the ratio needs the
// reference first. UseManualTime makes the library count the seconds given to SetIterationTime.
BENCHMARK(BM_FusionWindowGrab)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumekWindowGrab)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionListGrab)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumekListGrab)->UseManualTime()->Unit(benchmark::kMillisecond);
