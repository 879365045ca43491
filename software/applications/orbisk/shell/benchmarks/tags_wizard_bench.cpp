// The tags wizard's costs against what they are built on, in the same run:
// the opening-times week reloaded after its model changed, with 50 periods
// cleared, added, laid out and painted into a 1280 x 720 image, against 50
// rounded rectangles of the same sizes (ratio should stay under 4); Finish
// after 200 edits recorded in nested scopes (one tag set, ten tags, 50
// periods), against the same edits as 200 plain transactions (under 1.5);
// and one custom tag made on entering the tag page inside an open page
// scope, against one transaction adding a plain tag in the same scope
// (under 4).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/operations/open_period_operations.h"
#include "orbisk/helpers/configure_tags/configure_tag_page.h"
#include "orbisk/helpers/configure_tags/opening_times/opening_times_tags_widget.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"
#include "tag_set_fixtures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Measures three costs of the tags wizard, each as a ratio to a plainer piece of work timed in the
// same process, so that the x_ref counter depends less on the machine than the raw times do. Each
// benchmark builds its own application and project through one shared fixture, prepares a tag set,
// then times the wizard's work and its reference by hand with a steady clock. Setup, undo and
// event processing stay outside the measured spans, since whatever they leave pending would
// otherwise be charged to the next span. The opening-times benchmarks share one formula for their
// periods, which keeps their data the same from run to run.
char g_tagsBenchName[] = "tags_wizard_bench";
char *g_tagsBenchArgv[] = {g_tagsBenchName, nullptr};

double tagsBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The program with a new project open.
struct TagsBench
{
    TagsBench() : app(argc, g_tagsBenchArgv)
    {
        QCoreApplication::sendPostedEvents(&app, 0);
        ready = app.newProject();
    }
    ~TagsBench()
    {
        // Without a project there is nothing to close, and the benchmarks have returned early in
        // that case.
        if (!ready)
            return;
        app.setProjectModified(false);
        app.closeProject();
    }
    LumekAppEngine *engine() const { return app.engine(); }
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, engine()->flavour()); }

    // Must stay declared before app: members are initialised in this order, and app's constructor
    // is given argc.
    int argc = 1;
    ShellBenchApp app;
    bool ready = false;
};

// The n-th of 50 periods: seven a day, two hours each, none overlapping.
OpenPeriod benchPeriod(int n)
{
    OpenPeriod period;
    // Start times are three hours apart and periods two hours long, which leaves an hour free
    // between neighbours on a day. For n = 10 this gives day 3, 03:00 to 05:00; for n = 49, day 0,
    // 21:00 to 23:00. n has to stay below 56, where the hour would reach 24 and QTime would be
    // invalid.
    period.openDay = quint8(n % 7);
    period.openTime = QTime(3 * (n / 7), 0);
    period.closeDay = period.openDay;
    period.closeTime = period.openTime.addSecs(7200);
    return period;
}

// The periods the set lacks up to 50, in one transaction.
void fillPeriods(Archive::ObjectId set)
{
    Archive::EditTransaction edit(0);
    // Counting starts at the number of periods already there, read once before the first addition:
    // a set with 12 gets numbers 12 to 49, and one with 50 or more gets none. This avoids overlaps
    // only if the existing periods are the first ones of the same formula.
    for (int n = int(Archive::getLatestObject<OpeningTimesTagSet>(set, 0)->openPeriods.size()); n < 50; ++n)
        LumekOperations::addOpenPeriod(benchPeriod(n), set);
    // One rebuild after all the additions, still inside the transaction, so that periods and
    // rebuilt schedule are committed together.
    ScheduleBuilder(0).rebuildTagSet(set);
    edit.commit();
    // Runs what the commit may have queued now, rather than inside a caller's measured span.
    QCoreApplication::processEvents();
}

// Times a model change signal plus the repaint of the week, and divides it by the time for drawing
// the same blocks as bare rounded rectangles. The empty week is painted first, while the set has
// no periods, to show how much of the cost does not come from blocks.
void BM_OpeningTimesWeekReloadAgainstRoundedRects(benchmark::State &state)
{
    shellBenchEnvironment();
    TagsBench bench;
    if (!bench.ready) {
        state.SkipWithError("no project");
        return;
    }
    const Archive::ObjectId set = bench.makeSet(TagSet::OpeningTimes);
    {
        // The preset's periods give way to the benchmark's own.
        Archive::EditTransaction edit(0);
        Archive::editObject<OpeningTimesTagSet>(set, 0)->openPeriods.clear();
        ScheduleBuilder(0).rebuildTagSet(set);
        edit.commit();
    }
    OpeningTimesTagsWidget widget(bench.engine());
    widget.setTagSet(set);
    widget.view()->setFixedSize(1280, 720);
    widget.show();
    QCoreApplication::processEvents();
    OpeningTimesModel *model = bench.engine()->openingTimesModel();
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // The week without blocks: what the view paints whatever it shows.
    constexpr int EmptyRuns = 20;
    double empty = 0;
    // Run 0 only warms up: the loop makes 21 runs, counts 20 and divides by 20.
    for (int run = 0; run <= EmptyRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        widget.view()->render(&image);
        if (run > 0)
            empty += tagsBenchSeconds(start);
    }
    empty /= EmptyRuns;
    fillPeriods(set);
    double paint = 0;
    // The caller times the whole of this, while paint collects only the fill and the render. The
    // difference between the two is the cost of reacting to the signal.
    const auto reload = [&] {
        emit model->itemsChanged();
        const auto painted = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        widget.view()->render(&image);
        paint += tagsBenchSeconds(painted);
    };
    // An untimed first reload, which also brings the 50 periods into the view before its items are
    // read below. paint is then set back to zero, because it is later divided by the number of
    // measured iterations alone.
    reload();
    paint = 0;
    std::vector<QRectF> blocks;
    // The items' rectangles are mapped through the view's own transform, so that the reference
    // draws blocks of the pixel sizes the view uses. This has to follow the fixed size and the
    // reload above.
    const QTransform &toPixels = widget.view()->viewTransform()->transform;
    for (const auto &item : widget.view()->getItems())
        blocks.push_back(toPixels.mapRect(QRectF(item->rect(Qt::Vertical))));
    const auto paintReference = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF &block : blocks)
            painter.drawRoundedRect(block, 6, 6);
    };
    // One uncounted run, so that the reference is as warmed up as the reload.
    paintReference();
    constexpr int ReferenceRuns = 50;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        paintReference();
        reference += tagsBenchSeconds(start);
    }
    reference /= ReferenceRuns;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        reload();
        const double seconds = tagsBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    double area = 0;
    for (const QRectF &block : blocks)
        area += block.width() * block.height();
    state.counters["blocks"] = double(blocks.size());
    // Mean block area in pixels, with a guard against dividing by zero when the view has no items.
    state.counters["block_px"] = blocks.empty() ? 0 : area / double(blocks.size());
    state.counters["rects_us"] = reference * 1e6;
    state.counters["paint_us"] = paint / double(state.iterations()) * 1e6;
    state.counters["empty_week_us"] = empty * 1e6;
    // Mean reload over mean reference: 100 iterations taking 0.2 s in all are 2 ms each, and
    // against a reference of 0.8 ms that gives 2.5.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_OpeningTimesWeekReloadAgainstRoundedRects)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The wizard's edits, each one transaction: a custom set made, ten tags made
// and renamed four times, 50 periods added to the opening-times set and moved
// twice (the last once); 200 in all. The scope hooks open and close the nested levels around them.
struct WizardEdits
{
    // All four hooks must be set before run(), even when they have nothing to do, since calling an
    // empty std::function throws.
    std::function<void()> enterTagSetPage, leaveTagSetPage, enterChildPage, leaveChildPage;
    Archive::ObjectId openingTimes = Archive::INVALID_OBJECT;
    int edits = 0;

    // Opens, fills and commits one transaction for each change and counts it, so edits ends up as
    // the number of transactions.
    template <typename Edit> void edit(Edit &&change)
    {
        Archive::EditTransaction transaction(0);
        change();
        transaction.commit();
        ++edits;
    }
    // Makes 1 + 10 × (1 + 4) = 51 edits on the custom set and 49 × 3 + 2 = 149 on the opening
    // times, 200 together. openingTimes must name an existing set without periods, or the new ones
    // would overlap the old.
    void run(const FlavourDefinition *flavour, int round)
    {
        Archive::ObjectId custom = Archive::INVALID_OBJECT;
        enterTagSetPage();
        edit([&] { custom = createTagSet(TagSet::Custom, flavour); });
        for (int n = 0; n < 10; ++n) {
            enterChildPage();
            Archive::ObjectId tag = Archive::INVALID_OBJECT;
            edit([&] {
                tag = ConfigureTagPage::createTagOfKind(TagSet::Custom, custom);
                ScheduleBuilder(0).rebuildTagSet(custom);
            });
            for (int rename = 0; rename < 4; ++rename)
                edit([&] {
                    // Round, tag and rename number make each name differ from the one before, so
                    // every rename is a real change: tag 0 of round 2 ends as "Tag 2.0.3".
                    Archive::editObject<Tag>(tag, 0)->id.setName(
                        QStringLiteral("Tag %1.%2.%3").arg(round).arg(n).arg(rename));
                });
            leaveChildPage();
        }
        leaveTagSetPage();
        enterTagSetPage();
        for (int n = 0; n < 50; ++n) {
            enterChildPage();
            quint32 made = 0;
            edit([&] {
                LumekOperations::addOpenPeriod(benchPeriod(n), openingTimes);
                ScheduleBuilder builder(0);
                builder.rebuildTagSet(openingTimes);
                // The moves below address the period by the first event this rebuild created. It
                // has to be read while the builder exists and before the next rebuild, which uses
                // a builder of its own.
                made = quint32(builder.createdEvents().find_first());
            });
            // Moves the period half an hour later and back again, for example from 03:00 to 03:30
            // to 03:00, so it ends in its own slot. The last one is moved only once, which keeps
            // the total at 200.
            if (n < 49) {
                edit([&] {
                    LumekOperations::moveOpenPeriod(made, n % 7, QTime(3 * (n / 7), 30), openingTimes);
                });
                edit([&] {
                    LumekOperations::moveOpenPeriod(made, n % 7, QTime(3 * (n / 7), 0), openingTimes);
                });
            } else {
                edit([&] {
                    LumekOperations::moveOpenPeriod(made, n % 7, QTime(3 * (n / 7), 30), openingTimes);
                });
            }
            leaveChildPage();
        }
        leaveTagSetPage();
    }
};

// Runs the same edits twice over: inside three nested undo scopes that end in Finish, and then
// with hooks that do nothing, as ordinary transactions. The time covers the opening of the
// wizard's scope, all the edits and the final close, not the close alone.
void BM_TagsWizardFinishAgainstPlainTransactions(benchmark::State &state)
{
    shellBenchEnvironment();
    TagsBench bench;
    if (!bench.ready) {
        state.SkipWithError("no project");
        return;
    }
    const Archive::ObjectId openingTimes = bench.makeSet(TagSet::OpeningTimes);
    QUndoStack *project = bench.engine()->undoManager()->projectStack();
    int round = 0;
    int editsPerRun = 0;
    double total = 0;
    for (auto _ : state) {
        // New scopes for each iteration, built before the clock starts. wizard is the outermost,
        // tagSetPage opens inside it, and childPage opens inside that.
        HelperUndoManager wizard(bench.engine()), tagSetPage(bench.engine()), childPage(bench.engine());
        WizardEdits edits;
        edits.openingTimes = openingTimes;
        // The tag-set page rests while a child page is in front.
        edits.enterTagSetPage = [&] { tagSetPage.open(); };
        edits.leaveTagSetPage = [&] { tagSetPage.close(HelperLeave::Finish); };
        // The order matters: the tag-set page is paused before the child scope opens and resumes
        // only after the child has closed, so the two do not record at the same time.
        edits.enterChildPage = [&] {
            tagSetPage.setPaused(true);
            childPage.open();
        };
        edits.leaveChildPage = [&] {
            childPage.close(HelperLeave::Finish);
            tagSetPage.resume();
        };
        wizard.undoText = QStringLiteral("Configure tag sets");
        const auto start = std::chrono::steady_clock::now();
        wizard.open();
        edits.run(bench.engine()->flavour(), ++round);
        wizard.close(HelperLeave::Finish);
        const double seconds = tagsBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        editsPerRun = edits.edits;
        state.PauseTiming();
        // Counts on a single undo to take back all that Finish put on the project stack, so the
        // next round finds the opening-times set without periods again. Clearing the stack then
        // keeps it from growing over the iterations.
        project->undo();
        project->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Afterwards, so that what the plain runs leave behind never weighs on
    // the wizard's runs.
    constexpr int ReferenceRuns = 4;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        WizardEdits edits;
        edits.openingTimes = openingTimes;
        edits.enterTagSetPage = edits.leaveTagSetPage = edits.enterChildPage = edits.leaveChildPage = [] {};
        const auto start = std::chrono::steady_clock::now();
        edits.run(bench.engine()->flavour(), ++round);
        reference += tagsBenchSeconds(start);
        // The plain runs leave their objects: the next one starts over.
        Archive::EditTransaction clear(0);
        // Outside the measured span. Only the opening-times periods are removed, as run() adds the
        // same 50 again; the custom set and tags of each plain run stay in the project.
        Archive::editObject<OpeningTimesTagSet>(openingTimes, 0)->openPeriods.clear();
        ScheduleBuilder(0).rebuildTagSet(openingTimes);
        clear.commit();
    }
    reference /= ReferenceRuns;
    state.counters["edits"] = editsPerRun;
    state.counters["plain_ms"] = reference * 1e3;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_TagsWizardFinishAgainstPlainTransactions)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Compares entering the tag page, which makes a custom tag, with a bare transaction that adds one
// Tag. Both run inside a freshly opened scope that is cancelled afterwards, and in both only the
// work between opening and cancelling is timed.
void BM_TagPageEnterAgainstOnePlainTag(benchmark::State &state)
{
    shellBenchEnvironment();
    TagsBench bench;
    if (!bench.ready) {
        state.SkipWithError("no project");
        return;
    }
    const Archive::ObjectId set = bench.makeSet(TagSet::Custom);
    HelperWidget wizard;
    auto *start = new HelperPage(&wizard);
    auto *page = new ConfigureTagPage(&wizard, bench.engine());
    // The tag page sits behind an empty first page, and the loop below calls its methods directly
    // instead of navigating to it.
    wizard.addPage(0, start);
    wizard.addPage(1, page);
    wizard.start();
    wizard.show();
    QCoreApplication::processEvents();
    constexpr int ReferenceRuns = 200;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        // The scope opens before the clock starts and is cancelled after it stops, so neither is
        // part of the reference.
        HelperUndoManager scope(bench.engine());
        scope.open();
        const auto begin = std::chrono::steady_clock::now();
        Archive::EditTransaction edit(0);
        Archive::ObjectPtr<Archive::ObjectBase> tag(new Tag, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Tag::ARRAY_ID, id, tag, 0);
        edit.commit();
        reference += tagsBenchSeconds(begin);
        scope.close(HelperLeave::Cancel);
    }
    reference /= ReferenceRuns;
    double total = 0;
    for (auto _ : state) {
        HelperUndoManager scope(bench.engine());
        scope.open();
        // Tells the page which set the new tag belongs to; this has to come before entered(),
        // which does the timed work.
        page->prepareNewTag(set);
        const auto begin = std::chrono::steady_clock::now();
        page->entered();
        const double seconds = tagsBenchSeconds(begin);
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        // A page without a current widget is taken as a sign that no tag was made, in which case
        // the time would mean nothing.
        if (!page->currentWidget())
            state.SkipWithError("no tag was made");
        scope.close(HelperLeave::Cancel);
        // Puts the page back to idle after its scope was cancelled, so that the next iteration
        // prepares and enters it afresh.
        page->resetToIdle();
        state.ResumeTiming();
    }
    state.counters["plain_tag_us"] = reference * 1e6;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_TagPageEnterAgainstOnePlainTag)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
