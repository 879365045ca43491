// Trigger processing per event over a full trigger array, and the IO-module
// refresh round trip against a bare post-and-future round trip to an empty
// object on another thread, measured in the same run.

#include "bench_application.h"

#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <benchmark/benchmark.h>

#include <future>

namespace {

// Sets how many triggers triggersBenchProject() creates; BM_TriggersProcessEvents loads them into
// the shared manager, posts batches of 100 events and counts the actions that result. The other
// two benchmarks are a pair on their own: one waits for an answer from an idle object on a second
// thread, the other for IoModulesAPI::refresh(). Both run on wall-clock time.
constexpr int kTriggersBenchTriggers = 1024; // the trigger array's capacity
constexpr int kTriggersBenchEvents = 100;
constexpr int kTriggersBenchTimelines = 50;
// Triggers take these nine in turn, so the first seven occur 114 times among 1024 triggers and the
// last two 113 times.
const int32_t kTriggersBenchKinds[] = {0, 2, 3, 4, 5, 31, 32, 35, 36};

uint32_t triggersBenchProject()
{
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    auto *directory = new TriggerDirectory;
    Archive::ObjectPtr<Archive::ObjectBase> directoryHandle(directory, 0, 0);
    Archive::ObjectId directoryId = 7;
    Archive::addObject(0, directoryId, directoryHandle, db);
    // One action is shared by all the triggers, so a count of action runs is a count of matches.
    auto *action = new TriggerAction;
    Archive::ObjectPtr<Archive::ObjectBase> actionHandle(action, 0, 0);
    Archive::ObjectId actionId = Archive::INVALID_OBJECT;
    Archive::addObject(TriggerAction::ARRAY_ID, actionId, actionHandle, db);
    for (int i = 0; i < kTriggersBenchTriggers; ++i) {
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(quint32(i + 1), QString());
        const int32_t kind =
            kTriggersBenchKinds[i % (sizeof kTriggersBenchKinds / sizeof kTriggersBenchKinds[0])];
        // Nine kinds and 50 timelines share no factor, so a pairing recurs after 450 triggers and
        // each appears two or three times in the array.
        trigger->event.setType(kind);
        // Each timeline trigger waits for one timeline, so most are offered the event and decline.
        trigger->event.params[0] = quint32(i % kTriggersBenchTimelines);
        trigger->event.params[1] = 0xFFFFFFFF;
        trigger->exclusive = false;
        trigger->actionIds.append(actionId);
        Archive::ObjectPtr<Archive::ObjectBase> handle(trigger, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Trigger::ARRAY_ID, id, handle, db);
        // The directory was added before the loop and is filled through its raw pointer, all ahead
        // of the commit.
        directory->assign(id, double(i + 1));
    }
    edit.commit();
    return db;
}

void BM_TriggersProcessEvents(benchmark::State &state)
{
    const uint32_t db = triggersBenchProject();
    TriggerManager &manager = TriggerManager::instance();
    manager.load();
    int64_t matched = 0;
    // Replaces running the action with a counter. The lambda refers to a local variable while the
    // manager outlives this function, so it has to be removed again before returning.
    manager.setActionRun([&matched](const TriggerAction &, TriggerEvent &, bool, int32_t) { ++matched; });
    int32_t timeline = 0;
    for (auto _ : state) {
        for (int e = 0; e < kTriggersBenchEvents; ++e) {
            // Each of the four event types is posted 25 times per batch. The timeline steps with
            // each event and is back at 0 after 100, so all iterations post the same batch;
            // timeline 0 gets a start and a scene start.
            switch (e % 4) {
            case 0:
                manager.postTimelineStart(timeline, 0);
                break;
            case 1:
                manager.postTimelineFlag(timeline, 2, 0);
                break;
            case 2:
                manager.postSceneStart(timeline, 0);
                break;
            default:
                manager.postTimelineRelease(timeline, 0);
                break;
            }
            timeline = (timeline + 1) % kTriggersBenchTimelines;
        }
        manager.processEvents(false);
    }
    state.SetItemsProcessed(state.iterations() * kTriggersBenchEvents);
    state.counters["ns_per_event"] =
        benchmark::Counter(double(state.iterations() * kTriggersBenchEvents),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["actions_per_event"] = double(matched) / double(state.iterations() * kTriggersBenchEvents);
    // Callback and loaded triggers go first, then the database they came from.
    manager.setActionRun({});
    manager.clear();
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_TriggersProcessEvents)->Unit(benchmark::kMicrosecond);

// The reference: the same post-and-wait to an object that does nothing.
class TriggersBenchEcho : public QObject
{
public:
    struct Request : QEvent
    {
        explicit Request(std::promise<int> p) : QEvent(type()), promise(std::move(p)) {}
        // The static registers the type once, so the constructor and the check in event() compare
        // the same number.
        static QEvent::Type type()
        {
            static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
            return t;
        }
        std::promise<int> promise;
    };
    // Runs on the thread the object lives in; setting the value wakes the waiting benchmark. The
    // cast holds because the registered type belongs to Request alone.
    bool event(QEvent *e) override
    {
        if (e->type() == Request::type()) {
            static_cast<Request *>(e)->promise.set_value(0);
            return true;
        }
        return QObject::event(e);
    }
};

void BM_TriggersBarePostRoundTrip(benchmark::State &state)
{
    LxEngineBench::application();
    QThread thread;
    auto *echo = new TriggersBenchEcho;
    echo->moveToThread(&thread);
    // The object belongs to the other thread, so it is deleted through that thread as it finishes.
    QObject::connect(&thread, &QThread::finished, echo, &QObject::deleteLater);
    thread.start();
    for (auto _ : state) {
        // A promise delivers one value, so each round needs a new one, and its future is taken
        // before the promise moves into the event.
        std::promise<int> promise;
        std::future<int> answer = promise.get_future();
        // postEvent() takes ownership, so the event must be on the heap and is not deleted here.
        QCoreApplication::postEvent(echo, new TriggersBenchEcho::Request(std::move(promise)),
                                    Qt::HighEventPriority);
        benchmark::DoNotOptimize(answer.get());
    }
    thread.quit();
    // A QThread must not be destroyed while running, so the function waits for it to end.
    thread.wait();
}
// The calling thread spends most of the round trip blocked, which its CPU time would not show.
BENCHMARK(BM_TriggersBarePostRoundTrip)->UseRealTime();

void BM_TriggersIoModulesRefresh(benchmark::State &state)
{
    LxEngineBench::application();
    // Started and stopped outside the loop, so the refresh calls alone are timed; each passes a
    // time one higher than the last, beginning at 1.
    IoModulesAPI::start(QString(), QString(), QString());
    int64_t time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(IoModulesAPI::refresh(++time));
    IoModulesAPI::stop();
}
BENCHMARK(BM_TriggersIoModulesRefresh)->UseRealTime();

} // namespace
