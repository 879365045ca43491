// A changed schedule window, from the view state to the per-day item lists,
// with a synchronous schedule link delivering every occurrence of 30 days;
// against sorting the same occurrences into a multimap and making as many
// layout items.

#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/object_property_lookup.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include "scheduling/views/view_item_cache.h"

#include <QGuiApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Hands out the process's application, making an offscreen GUI one on the first call if there is
// none and no platform was chosen.
QCoreApplication &scheduleApplication()
{
    static int argc = 1;
    static char name[] = "touch_engine_bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

const QDate WindowStart(2027, 3, 1);
constexpr int Events = 100;

// Answers a window request inside the call itself, so the work its signals set off in directly
// connected receivers is done when the request returns and falls into the timed part. The other
// requests are accepted or ignored without an answer.
struct Link : Touch::ScheduleCommsInterface
{
    EventInstanceDataContainer occurrences;
    bool requestEventInstanceData(const Touch::TimeSinceEpoch &from, const Touch::TimeSinceEpoch &to) override
    {
        EventInstanceDataContainer answer;
        // Takes whatever overlaps the window, with the ends excluded: an occurrence from 0 to 3600
        // is left out of a window starting at 3600, but one that began before the window and runs
        // into it is delivered.
        for (const Touch::EventInstanceData &o : occurrences)
            if (o.start < to && o.start + o.duration > from)
                answer.push_back(o);
        // The data goes out before the signal that ends the delivery, and both are sent even when
        // nothing matched.
        emit commsSignals.eventInstanceDataReceived(answer);
        emit commsSignals.finishedReceivingEventData();
        return true;
    }
    bool requestSeriesDetails(Touch::EventId, const QDate &) override { return true; }
    bool requestInstanceDetails(Touch::EventId, const QDate &) override { return true; }
    void addEvent(const Touch::NewEventRequest &) override {}
    void deleteSeries(Touch::EventId) override {}
    void deleteInstance(Touch::EventId, const QDate &) override {}
    void editSeries(const Touch::SeriesEditRequest &) override {}
    void editInstance(const Touch::InstanceEditRequest &) override {}
};

// The lookups answer with constants, whatever the id, so that little time goes into finding names
// and colours.
struct Scenes : Touch::ScenePropertyLookup
{
    int spaceIdOf(Touch::SceneId) const override { return 0; }
    QString name(Touch::SceneId) const override { return QStringLiteral("Scene"); }
};
struct Spaces : Touch::SpacePropertyLookup
{
    QString name(Touch::SpaceId) const override { return QStringLiteral("Space"); }
    QColor colour(Touch::SpaceId) const override { return QColor(Qt::red); }
    int highestId() const override { return 0; }
};
struct Tags : Touch::TagPropertyLookup
{
    int tagSetIdOf(Touch::TagId) const override { return 0; }
    QString name(Touch::TagId) const override { return QString(); }
};
// Tag sets have no name and an invalid colour; the events of this benchmark all target scenes.
struct TagSets : Touch::TagSetPropertyLookup
{
    QString name(Touch::TagSetId) const override { return QString(); }
    QColor colour(Touch::TagSetId) const override { return QColor(); }
    int highestId() const override { return -1; }
};

// Spread over 30 days at whole minutes, an hour each.
EventInstanceDataContainer occurrencesOf(int count)
{
    EventInstanceDataContainer out;
    const qint64 start = QDateTime(WindowStart, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // The division by 60 and back rounds the step down to whole minutes: 1000 occurrences give
    // 2592 s, cut to 2580, and 10000 give 259 s, cut to 240. The rounding makes the last of the
    // 10000 start on the 28th day. The count must not be 0, and above 43200 the step becomes 0 and
    // all would start together.
    const qint64 step = 30LL * 86400 / count / 60 * 60;
    // Event ids run from 0 to 99 and repeat, matching the display entries the benchmark adds.
    for (int i = 0; i < count; ++i)
        out.push_back({start + i * step, 3600, i % Events});
    return out;
}

void BM_ScheduleWindowToItems(benchmark::State &state)
{
    scheduleApplication();
    auto lookup = std::make_shared<Touch::ObjectPropertyLookup>(std::make_shared<Scenes>(), std::make_shared<Spaces>(),
                                                                std::make_shared<Tags>(), std::make_shared<TagSets>());
    // The coordinator below gets plain pointers to this cache and to the lookup, so both are
    // declared before it and outlive it.
    Touch::EventDisplayDataCache display(lookup);
    for (int e = 0; e < Events; ++e)
        display.addEntry({e, Touch::EventDisplayDataCache::SceneTarget, e, false});
    auto link = std::make_shared<Link>();
    link->occurrences = occurrencesOf(int(state.range(0)));
    Touch::ScheduleViewCoordinator coordinator(&display, lookup.get());
    coordinator.setScheduleComms(link);
    Touch::ScheduleViewState &view = *coordinator.scheduleState();
    coordinator.onProjectLoaded();
    int pieces = 0;
    int round = 0;
    for (auto _ : state) {
        // Away and back: the second change lays out the whole 30 days.
        state.PauseTiming();
        // The parity of the round switches between 60 and 61 days before the start, so the date
        // left for differs from the last one. Both lie before the first occurrence.
        view.setSelectedDate(WindowStart.addDays(-60 - (round++ % 2)));
        state.ResumeTiming();
        view.setSelectedDate(WindowStart);
        // With the selection above, these four steps forward make the five layouts that the
        // reference repeats.
        for (int i = 0; i < 4; ++i)
            view.expandDateRange(Touch::ScheduleViewState::Forward);
        // Reset each round, so the counter reports one window's items and not the sum over all
        // rounds.
        pieces = 0;
        for (int d = 0; d < 30; ++d)
            pieces += coordinator.scheduleItems()->itemCountForDate(WindowStart.addDays(d));
    }
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_ScheduleWindowToItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Five layouts a round, as the window above is laid out five times.
void BM_ReferenceMultimapAndItems(benchmark::State &state)
{
    const EventInstanceDataContainer occurrences = occurrencesOf(int(state.range(0)));
    for (auto _ : state) {
        for (int layout = 0; layout < 5; ++layout) {
            // The items below point at the instances stored here. A multimap's nodes don't move,
            // so the pointers stay valid, and items, declared later, is destroyed first.
            std::multimap<qint64, Scheduling::EventInstance> byStart;
            for (const Touch::EventInstanceData &o : occurrences)
                byStart.emplace(o.start, Scheduling::EventInstance(QDateTime::fromSecsSinceEpoch(o.start, Qt::UTC),
                                                                   o.duration, Archive::ObjectId(o.eventId)));
            std::vector<std::unique_ptr<Scheduling::Views::Item>> items;
            // Reserved in advance, so that growing the vector adds nothing to the reference.
            items.reserve(byStart.size());
            for (const auto &entry : byStart)
                items.push_back(std::make_unique<Scheduling::Views::Item>(QPoint(0, 0), 60, &entry.second));
            benchmark::DoNotOptimize(items.data());
        }
    }
}
BENCHMARK(BM_ReferenceMultimapAndItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
