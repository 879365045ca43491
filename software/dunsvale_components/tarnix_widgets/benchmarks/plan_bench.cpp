// The plan scene's line grid over a 1920 x 1080 exposed area at zoom 100 and
// its dot grid at zoom 20, each against QPainter drawing the same precomputed
// lines or points into the same image; and the segmented control's size hint
// and resize with 12 segments.

#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/plan_scene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QApplication &planBenchApplication()
{
    static int argc = 1;
    static char name[] = "tarnix_widgets_bench";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

class PlanBenchScene : public PlanScene
{
public:
    using PlanScene::drawBackground;
};

// One scene with its only view at the given zoom, and the exposed scene area
// of a 1920 x 1080 image.
struct PlanBenchGrid
{
    explicit PlanBenchGrid(double zoom, int style)
    {
        scale = zoom / 100;
        exposed = QRectF(0, 0, 1920 / scale, 1080 / scale);
        scene.setSceneRect(exposed.adjusted(-100, -100, 100, 100));
        scene.setBackgroundColour(Qt::white);
        scene.setGridStyle(style);
        view.setScene(&scene);
        view.setTransform(QTransform::fromScale(scale, scale));
        image.fill(Qt::white);
    }
    void paintScene()
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        scene.drawBackground(&painter, exposed);
    }

    QApplication &app = planBenchApplication();
    double scale;
    QRectF exposed;
    PlanBenchScene scene;
    QGraphicsView view;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};

QPen planBenchPen(QColor colour)
{
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    return pen;
}

void BM_PlanLineGrid(benchmark::State &state)
{
    PlanBenchGrid grid(100, 1);
    for (auto _ : state)
        grid.paintScene();
    state.SetItemsProcessed(state.iterations() * ((1920 + 1080) / 10));
}
BENCHMARK(BM_PlanLineGrid)->Unit(benchmark::kMicrosecond);

// The floor: the background fill and the same lines drawn by QPainter.
void BM_PlanLineGridReferenceDrawLines(benchmark::State &state)
{
    PlanBenchGrid grid(100, 1);
    QVector<QLineF> lines;
    for (int x = 10; x < 1920; x += 10)
        lines.append(QLineF(x, 0, x, 1080));
    for (int y = 10; y < 1080; y += 10)
        lines.append(QLineF(0, y, 1920, y));
    for (auto _ : state) {
        QPainter painter(&grid.image);
        painter.fillRect(grid.exposed, Qt::white);
        painter.setPen(planBenchPen(Qt::black));
        painter.drawLines(lines);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_PlanLineGridReferenceDrawLines)->Unit(benchmark::kMicrosecond);

void BM_PlanDotGrid(benchmark::State &state)
{
    PlanBenchGrid grid(20, 2);
    for (auto _ : state)
        grid.paintScene();
    state.SetItemsProcessed(state.iterations() * (961 * 541));
}
BENCHMARK(BM_PlanDotGrid)->Unit(benchmark::kMillisecond);

void BM_PlanDotGridReferenceDrawPoints(benchmark::State &state)
{
    PlanBenchGrid grid(20, 2);
    QVector<QPointF> points;
    for (double y = 0; y <= grid.exposed.bottom(); y += 10)
        for (double x = 0; x <= grid.exposed.right(); x += 10)
            points.append(QPointF(x, y));
    for (auto _ : state) {
        QPainter painter(&grid.image);
        painter.scale(grid.scale, grid.scale);
        painter.fillRect(grid.exposed, Qt::white);
        painter.setPen(planBenchPen(Qt::black));
        painter.drawPoints(points.constData(), points.size());
    }
    state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_PlanDotGridReferenceDrawPoints)->Unit(benchmark::kMillisecond);

struct PlanBenchSegments
{
    PlanBenchSegments()
    {
        for (int i = 0; i < 12; ++i)
            control.addSegment(QStringLiteral("Segment %1").arg(i), i);
        // A shown control gets its resize events at once.
        control.show();
    }
    QApplication &app = planBenchApplication();
    SegmentedControl control;
};

void BM_SegmentedControlSizeHint(benchmark::State &state)
{
    PlanBenchSegments bench;
    bool flip = false;
    for (auto _ : state) {
        // A text change drops the cached hint, so each round measures anew.
        flip = !flip;
        bench.control.setSegmentText(0, flip ? QStringLiteral("A") : QStringLiteral("B"));
        benchmark::DoNotOptimize(bench.control.sizeHint());
    }
}
BENCHMARK(BM_SegmentedControlSizeHint)->Unit(benchmark::kMicrosecond);

void BM_SegmentedControlResize(benchmark::State &state)
{
    PlanBenchSegments bench;
    const int width = bench.control.sizeHint().width();
    int step = 0;
    for (auto _ : state) {
        bench.control.resize(width + (++step % 40), bench.control.sizeHint().height());
        benchmark::DoNotOptimize(bench.control.segments().last().x);
    }
}
BENCHMARK(BM_SegmentedControlResize)->Unit(benchmark::kMicrosecond);

} // namespace
