// One move step of a 50 x 40 array preview (the positions recomputed, the
// region handed to the plan, the foreground painted into a 1920 x 1080
// image), against drawing 2000 rotated rectangles with a bare QPainter into
// an image of that size ("x_ref" is the time over the reference's). Each
// iteration times one reference drawing beside the step, so both meet the
// same load; a best-of reference against a mean step overstates the ratio
// on a busy machine. "x_ref_cpu" is the same ratio in processor time.

#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "array_preview_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *application = [] {
        auto *made = new QApplication(argc, argv);
        QApplication::setStyle(new LumekStyle);
        return made;
    }();
    return *application;
}

void drawReference(QImage &image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(128, 128, 128, 128));
    const QPolygonF cell(QRectF(-10, -5, 20, 10));
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 50; ++column) {
            const QTransform at = QTransform().translate(100 + column * 30, 100 + row * 20).rotate(30);
            painter.drawPolygon(at.map(cell));
        }
    }
}

void ArrayPreviewReference(benchmark::State &state)
{
    benchApplication();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        drawReference(image);
}
BENCHMARK(ArrayPreviewReference)->Unit(benchmark::kMillisecond);

void ArrayPreviewMoveStep(benchmark::State &state)
{
    benchApplication();
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.errorHooks.remaining = [](quint32) { return quint64(1200); };
    hooks.errorHooks.spaceContains = [](qint32, const QPointF &p) { return p.x() < 1200; };
    ArrayCreationToolPropertyModel model(hooks);
    model.setValues(FixtureArrayTool::Values{{FixtureArrayTool::SpaceProperty, 1},
                                             {FixtureArrayTool::FixtureSizeProperty, QSize(20, 10)},
                                             {FixtureArrayTool::SpacingProperty, QSizeF(10, 10)},
                                             {FixtureArrayTool::SizeProperty, QSize(50, 40)},
                                             {FixtureArrayTool::AngleProperty, 30},
                                             {FixtureArrayTool::LocalPositionProperty, QPointF(900, 500)}});
    model.refresh();
    LumekPlanScene plan{LumekPlanServices()};
    plan.setSceneRect(0, 0, 1920, 1080);
    ArrayToolServices services;
    services.model = &model;
    services.spaceColour = [](qint32) { return 0xFF2060C0u; };
    ArrayCreationTool tool(services, &plan);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage referenceImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double step = 1;
    double seconds = 0;
    double modelSeconds = 0;
    double referenceSeconds = 0;
    std::clock_t cpu = 0, referenceCpu = 0;
    // The first paint loads the style's and the image formats' plug-ins.
    {
        QPainter painter(&image);
        tool.drawForeground(&painter, QApplication::palette());
    }
    drawReference(referenceImage);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpuStart = std::clock();
        model.offsetValue(FixtureArrayTool::LocalPositionProperty, QPointF(step, 0));
        step = -step;
        modelSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QPainter painter(&image);
        tool.drawForeground(&painter, QApplication::palette());
        painter.end();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += std::clock() - cpuStart;
        start = std::chrono::steady_clock::now();
        cpuStart = std::clock();
        drawReference(referenceImage);
        referenceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        referenceCpu += std::clock() - cpuStart;
    }
    state.counters["x_ref"] = seconds / referenceSeconds;
    // Processor time is what a busy machine disturbs least.
    state.counters["x_ref_cpu"] = referenceCpu > 0 ? double(cpu) / double(referenceCpu) : 0;
    state.counters["step_ms"] = seconds / double(state.iterations()) * 1e3;
    state.counters["reference_ms"] = referenceSeconds / double(state.iterations()) * 1e3;
    state.counters["model_share"] = modelSeconds / seconds;
    state.counters["fixtures"] = double(model.positions().size());
}
BENCHMARK(ArrayPreviewMoveStep)->Unit(benchmark::kMillisecond);

// A spacing edit of a 40 x 50 grid (the 2000 placements recomputed),
// against mapping 2000 points through a rotation ("x_ref").
double rotationReferenceSeconds()
{
    static const double seconds = [] {
        std::vector<QPointF> points(2000);
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = QPointF(double(i % 50) * 30, double(i / 50) * 20);
        const QTransform rotation = QTransform().rotate(30);
        double best = 1e9;
        for (int round = 0; round < 200; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (QPointF &point : points)
                point = rotation.map(point);
            benchmark::DoNotOptimize(points.data());
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

void ArrayPlacementReference(benchmark::State &state)
{
    std::vector<QPointF> points(2000, QPointF(1, 2));
    const QTransform rotation = QTransform().rotate(30);
    for (auto _ : state) {
        for (QPointF &point : points)
            point = rotation.map(point);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(ArrayPlacementReference)->Unit(benchmark::kMicrosecond);

void ArrayPlacementAfterSpacingEdit(benchmark::State &state)
{
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.errorHooks.remaining = [](quint32) { return quint64(100000); };
    hooks.errorHooks.spaceContains = [](qint32, const QPointF &) { return true; };
    ArrayCreationToolPropertyModel model(hooks);
    model.applyValues(FixtureArrayTool::Values{{FixtureArrayTool::FixtureDimensionsProperty, QSize(20, 10)},
                                               {FixtureArrayTool::SizeProperty, QSize(40, 50)},
                                               {FixtureArrayTool::AngleProperty, 30}});
    double spacing = 10;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        model.setValue(FixtureArrayTool::XSpacingProperty, spacing);
        spacing = spacing == 10 ? 11 : 10;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_ref"] = seconds / double(state.iterations()) / rotationReferenceSeconds();
    state.counters["fixtures"] = double(model.positions().size());
}
BENCHMARK(ArrayPlacementAfterSpacingEdit)->Unit(benchmark::kMicrosecond);

} // namespace

