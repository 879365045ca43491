// The wizard frame's costs against what it is built on, in the same run:
// closing a page's undo scope with Next after 100 committed edits against
// recording the same 100 edits alone (ratio should stay under 1.3), and
// 1000 Next/Back round trips in a ten-page wizard against 1000 round trips
// of a stacked widget over the same pages (under 5).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/tag.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures two parts of the wizard frame, its undo scope and its page changes, each with a
// reference run first in the same function. The undo benchmark opens a real project, adds tags to
// it and edits them inside a scope that is closed with Next. The page benchmark clicks the buttons
// of a ten-page wizard in a shown window. Both report the time they took themselves and divide its
// mean per iteration by the mean of the reference.
char g_helperBenchName[] = "helper_frame_bench";
char *g_helperBenchArgv[] = {g_helperBenchName, nullptr};

// Adds all 100 tags in one transaction, so that the later rounds only edit existing objects. The
// call that adds a tag fills in its id, which starts out as invalid.
std::vector<Archive::ObjectId> addTags(uint32_t db)
{
    std::vector<Archive::ObjectId> tags;
    Archive::EditTransaction edit(db);
    for (int i = 0; i < 100; ++i) {
        Archive::ObjectPtr<Archive::ObjectBase> tag(new Tag, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Tag::ARRAY_ID, id, tag, db);
        tags.push_back(id);
    }
    edit.commit();
    return tags;
}

// 100 transactions, one object each.
void hundredEdits(uint32_t db, const std::vector<Archive::ObjectId> &tags, int round)
{
    for (Archive::ObjectId id : tags) {
        Archive::EditTransaction edit(db);
        // The round number is the new text. Callers raise it before every round, so each edit
        // changes the value instead of writing the old one again.
        Archive::editObject<Tag>(id, db)->text = QString::number(round);
        edit.commit();
    }
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference runs in the same function, before the timed loop: the same
// 100 transactions inside a bare recording.
void BM_PageScopeClosedWithNextAfterHundredEdits(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_helperBenchArgv);
    // Type 0 stands for every kind of event, so all that is posted to the application is delivered
    // before a project is asked for.
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const std::vector<Archive::ObjectId> tags = addTags(db);
    LumekUndoManager *undo = app.engine()->undoManager();
    int round = 0;
    constexpr int ReferenceRuns = 30;
    // Warm runs first, so neither side pays for the first allocations.
    for (int i = 0; i < 5; ++i) {
        HelperUndoManager scope(app.engine());
        scope.open();
        hundredEdits(db, tags, ++round);
        scope.close(HelperLeave::Next);
        // The undo stack is emptied after each scope, so that steps kept from earlier rounds don't
        // pile up and slow the later ones.
        undo->projectStack()->clear();
    }
    double reference = 0;
    for (int i = 0; i < ReferenceRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Archive::startRecordingEdits(0);
        hundredEdits(db, tags, ++round);
        Archive::EditUndoData data = Archive::stopRecordingEdits(0);
        // The clock is read after the recording has stopped, so collecting the undo data counts
        // towards the reference.
        reference += secondsSince(start);
        benchmark::DoNotOptimize(data);
    }
    reference /= ReferenceRuns;
    // The scope's own share: opened and closed around no edit.
    double empty = 0;
    for (int i = 0; i < ReferenceRuns; ++i) {
        // The scope is constructed before the clock starts, here and in the timed loop, so only
        // opening, editing and closing are measured.
        HelperUndoManager scope(app.engine());
        const auto start = std::chrono::steady_clock::now();
        scope.open();
        scope.close(HelperLeave::Next);
        empty += secondsSince(start);
    }
    empty /= ReferenceRuns;
    double total = 0;
    for (auto _ : state) {
        HelperUndoManager scope(app.engine());
        const auto start = std::chrono::steady_clock::now();
        scope.open();
        hundredEdits(db, tags, ++round);
        scope.close(HelperLeave::Next);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        // Runs after the seconds were taken, so clearing the stack stays out of the reported time.
        undo->projectStack()->clear();
        state.ResumeTiming();
    }
    state.counters["recording_us"] = reference * 1e6;
    state.counters["empty_scope_us"] = empty * 1e6;
    // Mean time of a scope over mean time of a bare recording: 1.2 ms against 1.0 ms gives 1.2.
    state.counters["ratio_to_recording"] = total / double(state.iterations()) / reference;
    // The edits are not kept, so the project is marked as unmodified before it is closed.
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_PageScopeClosedWithNextAfterHundredEdits)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A wizard of ten plain pages with ids 0 to 9, each offering Back, Next and Cancel. The pages hold
// no content, so a round trip costs little beyond the frame's own work.
class BenchWizard : public HelperWidget
{
public:
    explicit BenchWizard(QWidget *host) : HelperWidget(host)
    {
        for (int id = 0; id < 10; ++id) {
            auto *page = new HelperPage(this);
            page->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
            addPage(id, page);
        }
    }
    // Goes to the following id without checking for an end, so it must not be called from page 9.
    // The benchmark keeps to this by following every Next with a Back.
    void nextPage(HelperPageId current) override { setCurrentPage(current + 1); }
};

// Both sides over ten plain pages in one shown window; the stacked widget's
// round trips run first, in the same function.
void BM_WizardNextBackRoundTrips(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    std::unique_ptr<QApplication> own;
    // Qt allows one application object per process, so one left by an earlier benchmark is used
    // again. One made here is declared before the widgets and therefore destroyed after them.
    if (!QCoreApplication::instance())
        own = std::make_unique<QApplication>(argc, g_helperBenchArgv);
    QWidget host;
    host.resize(900, 600);
    auto *stack = new QStackedWidget(&host);
    for (int i = 0; i < 10; ++i)
        stack->addWidget(new QWidget);
    host.show();
    constexpr int ReferenceRuns = 20;
    double reference = 0;
    for (int run = 0; run < ReferenceRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            stack->setCurrentIndex(1);
            stack->setCurrentIndex(0);
        }
        reference += secondsSince(start);
    }
    reference /= ReferenceRuns;
    // Hidden so that the two sides don't share the window while the wizard is measured.
    stack->hide();

    BenchWizard wizard(&host);
    wizard.show();
    // Handles the events left over from showing the wizard before the first click is timed.
    QCoreApplication::processEvents();
    // The buttons are looked up by object name once, so the search is not part of a round trip.
    auto *next = wizard.findChild<QPushButton *>(QStringLiteral("nextButton"));
    auto *back = wizard.findChild<QPushButton *>(QStringLiteral("backButton"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            // Real clicks take the whole path from the button through the wizard's page change.
            // Each pair ends on the page where it began, so all iterations do the same work.
            next->click();
            back->click();
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Shows how many pages the history holds after all the round trips.
    state.counters["history"] = double(wizard.pageHistory().size());
    state.counters["stack_ms"] = reference * 1e3;
    state.counters["ratio_to_stack"] = total / double(state.iterations()) / reference;
    wizard.hide();
}
BENCHMARK(BM_WizardNextBackRoundTrips)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
