// What marking a play parameter costs the playback thread: the feedback's
// hook over 2000 elements and 8 kinds, against a plain atomic OR over an
// array of the same size (the reference of the same run; "x_ref" is the
// time over the reference's).

#include "lx_gui/plan/plan_feedback.h"

#include "lx_objects/fixture_model.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

namespace {

constexpr uint32_t FeedbackBenchElements = 2000;
constexpr uint32_t FeedbackBenchKinds = 8;

// The bits are never cleared, so from the second pass on each OR finds its bit already set. The
// atomic operation is carried out all the same.
std::array<std::atomic<uint32_t>, FeedbackBenchElements> feedbackBenchMasks;

void feedbackBenchReferencePass()
{
    // One pass makes 2000 * 8 = 16000 ORs; kind 3, for example, sets the bit of value 8.
    for (uint32_t id = 0; id < FeedbackBenchElements; ++id) {
        for (uint32_t kind = 0; kind < FeedbackBenchKinds; ++kind)
            feedbackBenchMasks[id].fetch_or(1u << kind, std::memory_order_relaxed);
    }
}

double feedbackBenchReferenceSeconds()
{
    // The best of 7 batches of 200 passes, divided by 200. A batch is long enough for the clock to
    // measure well, and the best one is the least disturbed by other work.
    static const double seconds = [] {
        double best = 1e9;
        for (int batch = 0; batch < 7; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 200; ++i)
                feedbackBenchReferencePass();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200);
        }
        return best;
    }();
    return seconds;
}

void BM_PlanFeedbackMarks(benchmark::State &state)
{
    // The value callback returns an empty value, so it adds next to no work of its own.
    Gui::PlanFeedback feedback([](uint32_t, uint32_t) { return Gui::FeedbackValue(); });
    // All ids get their element before the clock starts, so creating them isn't measured.
    for (uint32_t id = 0; id < FeedbackBenchElements; ++id)
        feedback.replaceElement(id, feedback.createFeedbackElement(id, FixtureModelElement(), 0, {}));
    const double reference = feedbackBenchReferenceSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The same order of ids and kinds as in the reference pass, so one iteration makes as many
        // calls as the reference makes ORs.
        for (uint32_t id = 0; id < FeedbackBenchElements; ++id) {
            for (uint32_t kind = 0; kind < FeedbackBenchKinds; ++kind)
                feedback.onPlayParamChanged(id, kind);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    // Stops the feedback while it is still fully alive, before it goes out of scope.
    feedback.stop();
}
BENCHMARK(BM_PlanFeedbackMarks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Sets no x_ref; it shows the reference pass as an absolute time.
void BM_PlanFeedbackReferenceFetchOr(benchmark::State &state)
{
    for (auto _ : state)
        feedbackBenchReferencePass();
}
BENCHMARK(BM_PlanFeedbackReferenceFetchOr)->Unit(benchmark::kMicrosecond);

} // namespace
