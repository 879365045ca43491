// Refilling a month grid view with 1000 instances (some open-ended) through
// the model-view helper, against building as many plain records, sorting
// them by (start, longer first, event id) and giving each a lane greedily.

#include "scheduling/gui/abstract_grid_view.h"
#include "scheduling/gui/model_view_helper.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using namespace Scheduling;

// QApplication keeps references to argc and argv, so they are static and outlive the call. The
// platform is set first because the constructor reads it. The object is created on the first call
// and never deleted.
QApplication &application()
{
    static int argc = 1;
    static char name[] = "scheduling_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// A fixed page that refuses to move: setDate and setPage change nothing and return false.
class RunMapper : public DateMapper
{
public:
    RunMapper(const QDate &first, int days) : m_first(first), m_days(days) {}
    QDate firstDate() const override { return m_first; }
    // The last day is inclusive: 35 days from 23 February 2026 end on 29 March.
    QDate lastDate() const override { return m_first.addDays(m_days - 1); }
    int dayCount() const override { return m_days; }
    bool contains(const QDate &d) const override { return d.isValid() && d >= m_first && d <= lastDate(); }
    bool setDate(const QDate &) override { return false; }
    bool isOnPage(const QDate &d) const override { return contains(d); }
    bool setPage(const QDate &) override { return false; }

private:
    QDate m_first;
    int m_days;
};

class MonthView : public AbstractGridView
{
public:
    // Empty, so the refresh timing includes no decoration work of this class.
    void rebuildDecorations(ViewContent &) override {}
};

const QDate First(2026, 2, 23);

std::vector<EventInstance> instances()
{
    // The fixed seed gives the same list on each run of a build, so timings can be compared.
    std::mt19937 random(7);
    std::vector<EventInstance> out;
    for (int i = 0; i < 1000; ++i) {
        const QDateTime start(First.addDays(int(random() % 35)), QTime(int(random() % 24), int(random() % 60)),
                              Qt::UTC);
        // Every tenth event gets 63072000000 seconds, 2000 years of 365 days, and so outlasts the
        // grid; the others get 600 to 259799 seconds, about three days at most.
        const qint64 length = i % 10 == 0 ? 63072000000LL : qint64(600 + random() % (3 * 86400));
        out.emplace_back(start, length, Archive::ObjectId(i));
    }
    return out;
}

class FixedModel : public AbstractModel
{
public:
    std::vector<EventInstance> events;

protected:
    // Ignores the range asked for and offers the whole list; all starts fall within the grid's 35
    // days anyway.
    void calculateInstances(const QDate &, const QDate &) override
    {
        for (const EventInstance &e : events)
            insertInstance(e);
    }
};

struct Plain
{
    qint64 start;
    qint64 length;
    uint32_t event;
    int lane;
};

// Returns the fastest of 20 rounds, which leaves out rounds slowed by other activity.
double referenceSeconds(const std::vector<EventInstance> &list)
{
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        std::vector<Plain> plain;
        plain.reserve(list.size());
        // Start goes from milliseconds to seconds, because a lane end is the sum of start and
        // duration.
        for (const EventInstance &e : list)
            plain.push_back({e.start.toMSecsSinceEpoch() / 1000, e.duration, e.eventId, 0});
        std::sort(plain.begin(), plain.end(), [](const Plain &a, const Plain &b) {
            if (a.start != b.start)
                return a.start < b.start;
            if (a.length != b.length)
                return a.length > b.length;
            return a.event < b.event;
        });
        std::vector<qint64> laneEnds;
        for (Plain &p : plain) {
            // Takes the lowest lane free at this start; a lane ending exactly then is free. Runs 0
            // to 100, 50 to 80 and 80 to 90 get lanes 0, 1 and 1. One end per lane is enough
            // because the list is sorted by start.
            size_t lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > p.start)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(0);
            laneEnds[lane] = p.start + p.length;
            p.lane = int(lane);
        }
        benchmark::DoNotOptimize(plain.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return best;
}

void MonthGridRefresh(benchmark::State &state)
{
    // Has to run before the view is made, since widgets need an application object.
    application();
    FixedModel model;
    model.events = instances();
    MonthView view;
    // The 7 by 5 cells match the 35 days of the mapper.
    view.setGridSize(QSize(7, 5));
    view.setDateMapper(std::make_unique<RunMapper>(First, 35));
    view.resize(900, 700);
    // Declared after the model and the view, so it is destroyed before the two it was given.
    ModelViewHelper helper(&model);
    helper.addView(&view);
    view.show();
    const double reference = referenceSeconds(model.events);
    double total = 0;
    for (auto _ : state) {
        // Timed by hand as well, because the ratio needs the sum: a 3 ms average against a 0.5 ms
        // reference gives x_reference 6.
        const auto begin = std::chrono::steady_clock::now();
        helper.refreshView(&view);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(view.getItems().size());
    }
    if (state.iterations() > 0) {
        state.counters["items"] = double(view.getItems().size());
        state.counters["reference_us"] = reference * 1e6;
        state.counters["x_reference"] = total / double(state.iterations()) / reference;
    }
}

// Initialising this constant registers the benchmark; its value isn't used.
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("MonthGridRefresh", MonthGridRefresh)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
