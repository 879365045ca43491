// Painting the timeline's element area, 200 rows of 50 elements each at
// three zoom levels, against a plain QPainter::drawRect loop over the same
// rectangles; and a million time/position conversions against the same
// formulas written inline in double.

#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_widget.h"

#include "tarnix_widgets/dpi.h"

#include "bench_environment.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures two parts of the timeline: painting its rows through the real row renderer, and
// converting between times and positions. Each has a reference benchmark doing the same work with
// bare drawRect calls or inline arithmetic, and the items processed are counted alike so that the
// rates can be compared. The painting pair shares one row model, one mapper for each zoom level
// and one image size. It also needs an application object, which must exist before the model
// creates its pixmap.
constexpr int TimelineBenchRows = 200;
constexpr int TimelineBenchElements = 50;
constexpr int TimelineBenchRowHeight = 31;
constexpr int TimelineBenchWidth = 1600;
// Elements of 9 s with 1 s gaps: 500 s of timeline.
constexpr qint64 TimelineBenchLength = TimelineBenchElements * 10000;

char g_timelineBenchName[] = "orbisk_shell_bench";
char *g_timelineBenchArgv[] = {g_timelineBenchName, nullptr};

// Rows with fixed boundaries and one icon for every element.
class TimelineBenchRowModel : public TimelineRowModel
{
public:
    TimelineBenchRowModel()
    {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::darkCyan);
        m_icon = QIcon(pixmap);
        for (int row = 0; row < TimelineBenchRows; ++row) {
            Boundaries fragments;
            for (int e = 0; e < TimelineBenchElements; ++e) {
                const qint32 id = row * TimelineBenchElements + e;
                // Each row is a map from a time to a pair: the element that starts there and the
                // element that ends there, with -1 for none. Row 3, element 2 has id 152 and runs
                // from 20300 to 29300. The shift by row keeps the edges of neighbouring rows from
                // lining up, and the last end, 499600, still lies within the timeline.
                const qint32 start = e * 10000 + (row % 7) * 100;
                fragments[start] = {id, -1};
                fragments[start + 9000] = {-1, id};
            }
            m_rows.push_back(std::move(fragments));
        }
    }
    const Boundaries &row(int index) const { return m_rows[size_t(index)]; }

protected:
    // The benchmarks hand rows straight to the renderer through row(), so no keys are needed.
    std::vector<quint64> rowKeys() override { return {}; }
    QIcon elementIconFor(quint32) override { return m_icon; }

private:
    QIcon m_icon;
    std::vector<Boundaries> m_rows;
};

std::unique_ptr<QApplication> timelineBenchApplication()
{
    shellBenchEnvironment();
    // Qt allows only one application object at a time. With one already there the result is null,
    // and callers use it just to keep their own application alive until they return.
    if (QCoreApplication::instance())
        return nullptr;
    // Static because QApplication keeps a reference to argc, which must outlive this function.
    static int argc = 1;
    return std::make_unique<QApplication>(argc, g_timelineBenchArgv);
}

// Zoom 0 the whole timeline, 1 a quarter, 2 a fortieth.
TimePositionMapper timelineBenchMapper(int zoom)
{
    static const qint64 spans[] = {TimelineBenchLength, TimelineBenchLength / 4, TimelineBenchLength / 40};
    TimePositionMapper mapper;
    // The closer zooms start a third of the way in, where the left edge cuts through elements:
    // zoom 2 shows 166666 to 179166, so a 9 s element is 1152 pixels wide, against about 29 at
    // zoom 0.
    const qint64 start = zoom == 0 ? 0 : TimelineBenchLength / 3;
    mapper.setTimeRange(start, start + spans[zoom]);
    mapper.setPosRange(0, TimelineBenchWidth);
    return mapper;
}

void BM_TimelineElementAreaPaint(benchmark::State &state)
{
    const auto application = timelineBenchApplication();
    TimelineBenchRowModel rows;
    const TimePositionMapper mapper = timelineBenchMapper(int(state.range(0)));
    QImage image(TimelineBenchWidth, TimelineBenchRows * TimelineBenchRowHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        // A renderer is built for each row, so its construction is part of the measured time.
        for (int row = 0; row < TimelineBenchRows; ++row)
            TimelineRowRenderer(&rows, mapper, nullptr, row * TimelineBenchRowHeight, TimelineBenchRowHeight)
                .paintRow(painter, rows.row(row));
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * TimelineBenchRows);
}
BENCHMARK(BM_TimelineElementAreaPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same visible rectangles, outlined with drawRect alone.
void BM_TimelineDrawRectReference(benchmark::State &state)
{
    const auto application = timelineBenchApplication();
    TimelineBenchRowModel rows;
    const TimePositionMapper mapper = timelineBenchMapper(int(state.range(0)));
    std::vector<QRectF> rects;
    for (int row = 0; row < TimelineBenchRows; ++row) {
        const auto &fragments = rows.row(row);
        qint64 current = mapper.timeStart;
        // Walks the boundaries after the left edge; the span from current to a boundary is an
        // element if one ends there, and a gap otherwise. An element already running at the left
        // edge is cut to it. At zoom 2, row 0 gives 166666 to 169000 and 170000 to 179000, and
        // stops once current reaches 180000. Elements narrower than one pixel are left out.
        for (auto it = fragments.upper_bound(qint32(mapper.timeStart)); it != fragments.end() && current <= mapper.timeEnd;
             ++it) {
            const qint64 x0 = mapper.timeToPos(current);
            const qint64 x1 = mapper.timeToPos(it->first);
            if (it->second.second >= 0 && x1 - x0 >= 1)
                rects.emplace_back(x0, row * TimelineBenchRowHeight + 1, x1 - x0, TimelineBenchRowHeight - 1);
            current = it->first;
        }
    }
    // The element outline's pen.
    const QPen pen(QApplication::palette().color(QPalette::WindowText), dpiScaled(1));
    QImage image(TimelineBenchWidth, TimelineBenchRows * TimelineBenchRowHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setPen(pen);
        for (const QRectF &rect : rects)
            painter.drawRect(rect);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    // The number of rectangles falls with closer zoom, so it is reported next to the time.
    state.counters["rects"] = double(rects.size());
    state.SetItemsProcessed(state.iterations() * TimelineBenchRows);
}
BENCHMARK(BM_TimelineDrawRectReference)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

constexpr int TimelineBenchConversions = 1000000;

void BM_TimePositionMapperPairs(benchmark::State &state)
{
    TimePositionMapper mapper;
    mapper.setTimeRange(12345, 12345 + 3600000);
    mapper.setPosRange(0, 1920);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int i = 0; i < TimelineBenchConversions; ++i) {
            // The times run from 12345 to 3012342, inside the mapper's range, so no conversion
            // goes beyond its ends. The sum keeps the loop from being optimised away.
            const qint64 x = mapper.timeToPos(12345 + qint64(i) * 3);
            sum += mapper.posToTime(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TimelineBenchConversions);
}
BENCHMARK(BM_TimePositionMapperPairs)->Unit(benchmark::kMillisecond);

void BM_TimePositionInlineDoubleReference(benchmark::State &state)
{
    const double t0 = 12345, t1 = 12345 + 3600000, p0 = 0, p1 = 1920;
    benchmark::DoNotOptimize(t1);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < TimelineBenchConversions; ++i) {
            // One pixel stands for 1875 ms here: i = 625 gives x = 1, and the way back gives
            // 14220, the time it came from. Unlike the mapper benchmark, x is not stored as an
            // integer in between.
            const double x = p0 + (12345 + double(i) * 3 - t0) * (p1 - p0) / (t1 - t0);
            sum += t0 + (t1 - t0) * (x - p0) / (p1 - p0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TimelineBenchConversions);
}
BENCHMARK(BM_TimePositionInlineDoubleReference)->Unit(benchmark::kMillisecond);

} // namespace
