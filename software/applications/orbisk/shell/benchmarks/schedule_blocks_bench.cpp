// The calendar's event colours and blocks against what they are built on, in
// the same run: 1000 colour look-ups of tag events over 20 tag sets against
// 1000 std::map look-ups of the same ids (ratio should stay under 20, since
// each look-up reads its event), and 200 event blocks of a week painted into
// a 1920 x 1080 image against 200 rounded rectangles with one text each
// (under 3).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_project_initialiser.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"
#include "orbisk/widgets/schedule/schedule_colour_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"
#include "schedule_bench_project.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <vector>

namespace {

// Measures two parts of the calendar on the same 1000 tag events: looking up each event's colour,
// and painting 200 event blocks. Each benchmark starts its own application and project, fills it
// through addTagEvents and averages a fixed number of reference runs before its timed loop. The
// colour cache serves both, directly in the first and through the renderer in the second. Setup
// stays outside the timed spans, and x_ref is the mean time over the mean reference.
char g_scheduleBenchName[] = "schedule_blocks_bench";
char *g_scheduleBenchArgv[] = {g_scheduleBenchName, nullptr};

// New projects take the new-project wizard's default answers at once.
class ScheduleBenchApp : public LumekApp
{
public:
    using LumekApp::LumekApp;
    std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser() override
    {
        return std::make_unique<LumekProjectInitialiser>();
    }
};

double scheduleBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 20 tag sets of one tag each, and 1000 events spread over the tags; every
// other event repeats daily.
std::vector<Archive::ObjectId> addTagEvents(uint32_t db)
{
    // The second list holds each set's last tag, which is its only one here. The call commits its
    // own transaction before the one below opens.
    const std::vector<Archive::ObjectId> tags = addBenchTagSets(db, 20).second;
    std::vector<Archive::ObjectId> events;
    Archive::EditTransaction edit(db);
    for (int i = 0; i < 1000; ++i) {
        auto *event = new Lumek::SchedulingEvent;
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        // Tag, hour and recurrence all follow from i: event 47 gets tag 7, starts at 07:00 and
        // repeats daily. As there are 20 tags and 20 hours, each tag has 50 events at one hour,
        // and a tag's events either all repeat or none do.
        event->targetId = tags[size_t(i) % tags.size()];
        event->extent.startDate = QDate(2026, 3, 2);
        event->extent.startTime = QTime(i % 20, 0);
        event->extent.endType = Scheduling::EventEndType::Duration;
        event->extent.duration = 3600;
        if (i % 2)
            event->recurrence.setDaily(1);
        events.push_back(addBenchEvent(db, event));
    }
    edit.commit();
    return events;
}

void BM_ScheduleColoursOfThousandTagEvents(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ScheduleBenchApp app(argc, g_scheduleBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const std::vector<Archive::ObjectId> events = addTagEvents(db);
    std::map<Archive::ObjectId, QColor> plain;
    for (Archive::ObjectId id : events)
        plain[id] = QColor(Qt::red);
    constexpr int ReferenceRuns = 50;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // find() needs no check against end(), since every id was inserted above.
        for (Archive::ObjectId id : events)
            benchmark::DoNotOptimize(plain.find(id)->second);
        reference += scheduleBenchSeconds(start);
    }
    reference /= ReferenceRuns;
    // Built outside the timing and kept for all iterations, so only the first one can meet a fresh
    // cache.
    ScheduleColourCache cache(app.engine()->spaceMetaData(), db);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The same ids in the same order as in the reference, so both loops make 1000 look-ups.
        for (Archive::ObjectId id : events)
            benchmark::DoNotOptimize(cache.colourForEvent(id));
        const double seconds = scheduleBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["map_us"] = reference * 1e6;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_ScheduleColoursOfThousandTagEvents)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ScheduleWeekOfTwoHundredBlocks(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ScheduleBenchApp app(argc, g_scheduleBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const std::vector<Archive::ObjectId> events = addTagEvents(db);
    ScheduleColourCache cache(app.engine()->spaceMetaData(), db);
    // The renderer is given the cache's address, so the cache is declared first and destroyed
    // last.
    LumekScheduleRenderer renderer(&cache);
    renderer.setPalette(QApplication::palette());
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Seven columns of blocks, whole and cut pieces mixed.
    struct Block
    {
        QRectF rect;
        Scheduling::Views::ItemState state;
        // Kept by value in the block because drawItem takes a pointer to it on every repaint.
        Scheduling::EventInstance occurrence;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 200; ++i) {
        Block block;
        // Fills row by row, seven to a row: block 199 lands in column 3, row 28, at x 826 and y
        // 1038. The last row ends at 1072 and the last column at 1914, so every block lies inside
        // the image and none is clipped.
        const int column = i % 7, row = i / 7;
        block.rect = QRectF(column * 274 + 4, row * 37 + 2, 266, 34);
        block.state.eventId = events[size_t(i)];
        // Every fifth block is a cut piece, 40 of the 200.
        block.state.partKind = i % 5 == 0 ? Scheduling::Views::FirstPart : Scheduling::Views::WholeInstance;
        block.state.selected = i == 3;
        // The column gives the day, 2 to 8 March, and the row gives the hour, which wraps after 20
        // rows: row 28 is 08:00. The position on the image comes from rect alone, so these times
        // need not match it or the stored event's start.
        block.occurrence = Scheduling::EventInstance(QDateTime(QDate(2026, 3, 2 + column), QTime(row % 20, 0), Qt::UTC),
                                                     3600, events[size_t(i)]);
        blocks.push_back(block);
    }
    // Clearing the image and opening a painter are timed here and in the reference alike. The
    // painter ends with the call, as an image can have only one active painter at a time.
    const auto paintBlocks = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const Block &block : blocks)
            renderer.drawItem(painter, block.rect, block.state, &block.occurrence);
    };
    const auto paintReference = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Block &block : blocks) {
            // No brush is set, so the reference draws outlines only.
            painter.drawRoundedRect(block.rect, 6, 6);
            painter.drawText(block.rect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Tag"));
        }
    };
    // One untimed run of each, so that first-use work such as loading fonts falls outside both
    // measurements.
    paintBlocks();
    paintReference();
    constexpr int ReferenceRuns = 20;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        paintReference();
        reference += scheduleBenchSeconds(start);
    }
    // A mean, as the benchmark's own time is, so x_ref compares like with like.
    reference /= ReferenceRuns;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        paintBlocks();
        const double seconds = scheduleBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_ScheduleWeekOfTwoHundredBlocks)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
