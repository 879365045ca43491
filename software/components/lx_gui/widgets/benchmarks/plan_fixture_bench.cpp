// One plan frame of 4000 composite fixtures of 4 cells: the feedback update
// and the paint into an offscreen image, against 16,000 QPainter::drawRect
// calls into the same image (the reference of the same run).

#include "lx_gui/widgets/plan_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int PlanBenchItems = 4000;

// Stands in for live feedback: the colour is fixed and only the level moves, so a frame's changes
// come from bump alone.
class PlanBenchFeedback : public Gui::FeedbackElement
{
public:
    explicit PlanBenchFeedback(quint32 id) : FeedbackElement(id, 0, nullptr) {}
    void refresh() override {}
    uint8_t intensity() const override { return level; }
    std::optional<QColor> colour() const override { return QColor(255, 128, 0); }
    void bump()
    {
        // Steps through 0 to 100 without leaving that range: 50 becomes 57, and 98 becomes 105 %
        // 101 = 4. A step of 7 never lands on the same value, so each call is a real change before
        // countChange reports it.
        level = uint8_t((level + 7) % 101);
        countChange();
    }
    uint8_t level = 50;
};

class PlanBenchSource : public PlanFixtureFeedbackSource
{
public:
    PlanBenchSource()
    {
        for (quint32 id = 0; id < 2000; ++id)
            elements.push_back(std::make_unique<PlanBenchFeedback>(id));
    }
    // Ids wrap at 2000, so every id finds an element. The source keeps ownership; the returned
    // pointer is good only while the source lives.
    Gui::FeedbackElement *elementFeedback(quint32 id) override { return elements[id % 2000].get(); }
    std::vector<std::unique_ptr<PlanBenchFeedback>> elements;
};

QApplication &planBenchApplication()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
    // like the application itself. The platform variable must be set before the constructor runs,
    // because that is where Qt picks its platform plugin.
    static int argc = 1;
    static char name[] = "plan_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

double planBenchSeconds(const std::function<void()> &run)
{
    // Keeps the fastest of five runs, which drops runs slowed by other load on the machine.
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_PlanFixtureFrame(benchmark::State &state)
{
    planBenchApplication();
    // Declared before the items, so it is destroyed after the renderers that were given its
    // address.
    PlanBenchSource source;
    PlanFixtureGeometry geometry;
    geometry.kind = 1;
    geometry.cellSize = QSize(4, 4);
    geometry.cells = {{0, 0}, {65536, 0}, {0, 65536}, {65536, 65536}};
    std::vector<std::unique_ptr<CompositePlanFixture>> items;
    for (int i = 0; i < PlanBenchItems; ++i) {
        auto renderer = std::make_unique<CompositePlanFixture>(&source, nullptr);
        // Four consecutive ids per item. Item 500 gives 2000 % 2000 = 0 and shares its elements
        // with item 0, so each of the 2000 elements serves 8 items. The largest base is 1996,
        // which keeps base + 3 below 2000.
        const quint32 base = quint32(i * 4) % 2000;
        renderer->setModel(geometry, false, QSize(4, 4), {base, base + 1, base + 2, base + 3});
        renderer->setFeedbackShown(true);
        items.push_back(std::move(renderer));
    }
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette;
    const auto frame = [&] {
        // Every element changes before the first updateFeedback, so no item is updated from last
        // frame's levels.
        for (auto &element : source.elements)
            element->bump();
        QPainter painter(&image);
        for (int i = 0; i < PlanBenchItems; ++i) {
            items[size_t(i)]->updateFeedback(false);
            painter.save();
            painter.translate(10 + (i % 80) * 10, 10 + (i / 80) * 10);
            items[size_t(i)]->drawItem(painter, palette, i % 7 == 0, true);
            painter.restore();
        }
    };
    const auto reference = [&] {
        // The painter begins and ends inside the lambda, as in the frame, so both timings include
        // that cost.
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 128, 0));
        for (int i = 0; i < PlanBenchItems * 4; ++i)
            painter.drawRect(QRectF((i % 160) * 5, (i / 160) * 5, 4, 4));
    };
    for (auto _ : state)
        frame();
    // Timed apart from the benchmark loop, with the same best-of-five method for both, so the
    // ratio compares like with like: 6 ms against 4 ms gives 1.5.
    const double referenceSeconds = planBenchSeconds(reference);
    const double frameSeconds = planBenchSeconds(frame);
    state.counters["reference_ms"] = referenceSeconds * 1e3;
    state.counters["frame_ms"] = frameSeconds * 1e3;
    state.counters["ratio"] = frameSeconds / referenceSeconds;
    state.SetLabel("updateFeedback + paint of 4000 items / 16000 drawRect");
}
BENCHMARK(BM_PlanFixtureFrame)->Unit(benchmark::kMillisecond);

} // namespace
