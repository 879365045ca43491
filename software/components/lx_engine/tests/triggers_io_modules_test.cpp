/*
 * Drives the module runtime through the static functions of IoModulesAPI and checks start, stop,
 * certificate paths, event matching and the clock. The runtime lives on a thread of its own, so a
 * test calls the API from the test thread and then inspects the outcome in a lambda sent over by
 * triggersOnIoThread, or polls with waitFor. A refresh after start is the barrier behind which the
 * runtime is initialised. Runtime and thread are shared by the tests, so TearDown stops a runtime
 * that a test leaves running. The closing death test covers calls that end the program.
 */
#include "triggers_test_support.h"

#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "playback_test_support.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>
#include <thread>

namespace {

using TriggersTest::LogCapture;
using TriggersTest::TriggerProject;

// Runs a request on the runtime's own thread and waits for it.
template <class F> void triggersOnIoThread(F &&work)
{
    // Qt delivers calls queued for one object in posting order, so the lambda runs after what the
    // test queued for the runtime earlier. The promise is set once work has returned, which makes
    // values written by work readable here after the wait. A runtime must exist, as it is the
    // target of the call.
    std::promise<void> done;
    auto finished = done.get_future();
    QMetaObject::invokeMethod(IoModulesAPI::runtime(), [&] {
        work();
        done.set_value();
    });
    // On a timeout ASSERT_EQ leaves just this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// Holds the runtime's initialisation until released, by keeping the IO
// thread's first slot busy.
class TriggersGate
{
public:
    void hold()
    {
        // The new thread itself emits started, and a direct connection runs the slot right there,
        // so the wait blocks the IO thread and not the test. Call hold before start, or the signal
        // has already gone by.
        QObject::connect(
            &IoModulesAPI::thread(), &QThread::started, &IoModulesAPI::thread(),
            [this] { m_released.get_future().wait(); }, Qt::DirectConnection);
    }
    // A promise takes one value, so a gate can be released once; a second call would throw.
    void release() { m_released.set_value(); }

private:
    std::promise<void> m_released;
};

class TriggersIoModules : public TriggerProject
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        TriggerProject::SetUp();
    }
    void TearDown() override
    {
        // Also reached after a failed ASSERT, so an aborted test leaves no runtime behind to make
        // the next start end the program.
        if (IoModulesAPI::runtime())
            IoModulesAPI::stop();
        TriggerProject::TearDown();
    }

    static bool waitFor(const std::function<bool()> &ready)
    {
        // 1000 polls of 5 ms give up after at least five seconds, while a condition that comes
        // true earlier is noticed at the next poll.
        for (int i = 0; i < 1000; ++i) {
            if (ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(TriggersIoModules, TheRuntimeIsInitialisedOnItsThreadAndServesRequests)
{
    LogCapture log;
    IoModulesAPI::start("/modules", "/cert.pem", "/key.pem");
    IoMRuntimeManager *runtime = IoModulesAPI::runtime();
    ASSERT_NE(runtime, nullptr);
    // start may return before the runtime is initialised. refresh comes back after that point, so
    // the checks below need no wait of their own.
    EXPECT_EQ(IoModulesAPI::refresh(1234), 0);
    EXPECT_TRUE(runtime->isInitialised());
    EXPECT_EQ(runtime->initialisedOn(), &IoModulesAPI::thread());
    EXPECT_EQ(runtime->thread(), &IoModulesAPI::thread());

    TriggerEventSpec spec;
    spec.setType(33);
    TriggerValueList variables;
    EXPECT_FALSE(IoModulesAPI::match(5, 1, spec, variables));
    IoMTriggerData data;
    TriggerEvent event;
    EXPECT_FALSE(IoModulesAPI::testCondition(data, event, 0));

    // Neither call returns a result, so their effects are checked once the lambda below has run on
    // the IO thread.
    IoModulesAPI::setModulesFolder("/elsewhere");
    IoModulesAPI::broadcast({});
    triggersOnIoThread([] {
        EXPECT_EQ(IoModulesAPI::engineTime(), 1234);
        EXPECT_EQ(IoModulesAPI::certificatePath(), "/cert.pem");
        EXPECT_EQ(IoModulesAPI::privateKeyPath(), "/key.pem");
        EXPECT_FALSE(IoModulesAPI::cloudConnected());
        EXPECT_EQ(IoModulesAPI::runtime()->state().modulesFolder, "/elsewhere");
    });
    EXPECT_TRUE(log.contains(5, 5, "Empty broadcast event received"));

    IoModulesAPI::synchronise();
    // synchronise does not wait for the IO thread to count it, hence the polling.
    EXPECT_TRUE(waitFor([runtime] { return runtime->synchroniseCount() == 1; }));
}

// The facilities of the running runtime, all present, or all null without one.
std::vector<const void *> triggersFacilities()
{
    return {IoModulesAPI::alarms(),      IoModulesAPI::gpio(),   IoModulesAPI::serialPorts(),
            IoModulesAPI::stopwatches(), IoModulesAPI::timers(), IoModulesAPI::webRequests(),
            IoModulesAPI::rdm()};
}

TEST_F(TriggersIoModules, StartStopAndStartAgainReusesTheThread)
{
    // One null for each entry listed in triggersFacilities; a facility added there means raising
    // this 7 as well.
    const std::vector<const void *> none(7, nullptr);
    EXPECT_EQ(triggersFacilities(), none);
    QThread *first = &IoModulesAPI::thread();
    IoModulesAPI::start("a", "", "");
    IoModulesAPI::refresh(1);
    std::vector<const void *> running;
    triggersOnIoThread([&] { running = triggersFacilities(); });
    EXPECT_EQ(std::count(running.begin(), running.end(), nullptr), 0);
    // A set drops duplicates, so equal sizes prove that no two facilities are the same object.
    EXPECT_EQ(std::set<const void *>(running.begin(), running.end()).size(), running.size());
    EXPECT_EQ(triggersFacilities(), running) << "the same objects from any thread";
    IoModulesAPI::stop();
    EXPECT_EQ(IoModulesAPI::runtime(), nullptr);
    EXPECT_EQ(triggersFacilities(), none);
    EXPECT_TRUE(IoModulesAPI::thread().isFinished());
    // Nothing is posted after stop.
    IoModulesAPI::synchronise();

    IoModulesAPI::start("b", "", "");
    // The thread had finished, yet the same QThread object is started again, so a pointer to it
    // stays valid over a restart.
    EXPECT_EQ(&IoModulesAPI::thread(), first);
    EXPECT_EQ(IoModulesAPI::refresh(2), 0);
    EXPECT_EQ(IoModulesAPI::runtime()->initialisedOn(), first);
    triggersOnIoThread([] { EXPECT_EQ(IoModulesAPI::runtime()->state().modulesFolder, "b"); });
}

TEST_F(TriggersIoModules, RequestsBeforeInitialisationWaitOrAreSkipped)
{
    TriggersGate gate;
    // Holding before start fixes the state that the next calls see: the runtime exists but is not
    // initialised. The release has to come before refresh, which waits for the IO thread and would
    // otherwise block the test for good.
    gate.hold();
    IoModulesAPI::start("first", "", "");
    IoMRuntimeManager *runtime = IoModulesAPI::runtime();
    // A project edit committed now posts nothing; a folder change is kept.
    IoModulesAPI::synchronise();
    IoModulesAPI::setModulesFolder("second");
    EXPECT_FALSE(runtime->isInitialised());
    gate.release();
    EXPECT_EQ(IoModulesAPI::refresh(3), 0);
    triggersOnIoThread([runtime] {
        EXPECT_EQ(runtime->state().modulesFolder, "second");
        // Zero shows that the early synchronise was dropped and not merely delayed until
        // initialisation.
        EXPECT_EQ(runtime->synchroniseCount(), 0);
    });
}

TEST_F(TriggersIoModules, AProjectWithoutItsOwnCertificateGivesNoKey)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    IoModulesAPI::startForProject(project.path());
    IoModulesAPI::refresh(0);
    triggersOnIoThread([&] {
        EXPECT_EQ(IoModulesAPI::certificatePath(), QString());
        EXPECT_EQ(IoModulesAPI::privateKeyPath(), QString());
        EXPECT_EQ(IoModulesAPI::runtime()->state().modulesFolder, project.path() + "/io_modules");
    });
    IoModulesAPI::stop();

    ASSERT_TRUE(QDir(project.path()).mkpath("custom_certificate"));
    const QString certificate = project.path() + "/custom_certificate/certificate.pem";
    QFile file(certificate);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nothing is written to the file: its presence at this path is enough for it to be reported,
    // as certificate and as private key alike.
    file.close();
    IoModulesAPI::startForProject(project.path());
    IoModulesAPI::refresh(0);
    triggersOnIoThread([&] {
        EXPECT_EQ(IoModulesAPI::certificatePath(), certificate);
        EXPECT_EQ(IoModulesAPI::privateKeyPath(), certificate);
    });
}

TEST_F(TriggersIoModules, IoModuleEventsReachTheirSetOrTheBroadcast)
{
    LogCapture log;
    std::vector<int32_t> ran;
    TriggerManager::instance().setActionRun([&](const TriggerAction &action, TriggerEvent &, bool, int32_t) {
        // A trigger that ran would leave the 7 of its action here, so an empty vector at the end
        // proves that no action was started.
        ran.push_back(int32_t(action.action.params[2]));
    });
    auto *action = new TriggerAction;
    action->action.params[2] = 7;
    const auto actionId = add(TriggerAction::ARRAY_ID, action);
    auto *module = new IoModule;
    module->configuration.triggersCanMatchAnyInstance = true;
    const auto moduleId = add(IoModule::ARRAY_ID, module);
    auto *instance = new IoMInstance;
    instance->ioModuleId = moduleId;
    const auto instanceId = add(IoMInstance::ARRAY_ID, instance);
    // Both triggers are of kind 33 but of different modules, index 2 here and index 1 below. The
    // two instance events carry index 2, so the second trigger must not lead to a question to the
    // runtime.
    TriggerSetup io = setup(1, 33);
    io.ioModuleIndex = 2;
    io.actions = {quint32(actionId)};
    addTrigger(io);
    TriggerSetup elsewhere = setup(2, 33);
    elsewhere.ioModuleIndex = 1;
    elsewhere.actions = {quint32(actionId)};
    addTrigger(elsewhere);
    TriggerManager::instance().load();
    IoModulesAPI::start("m", "", "");

    // The runtime knows no instance, so nothing matches; the event still
    // clears its match data and does not block the playback side.
    auto firing = std::make_unique<TriggerEvent>();
    firing->type = 33;
    firing->setIoModule(2, int32_t(instanceId), 11);
    TriggerManager::instance().postMerged(std::move(firing));
    // An instance that is gone is not asked.
    auto stale = std::make_unique<TriggerEvent>();
    stale->type = 33;
    stale->setIoModule(2, 999, 0);
    TriggerManager::instance().postMerged(std::move(stale));
    auto broadcastEvent = std::make_unique<TriggerEvent>();
    broadcastEvent->type = 33;
    broadcastEvent->setIoModule(IOM_TRIGGER_BROADCAST, -1, -1);
    TriggerManager::instance().postMerged(std::move(broadcastEvent));
    TriggerManager::instance().enqueueTrigger(-3, false, true);
    TriggerManager::instance().processEvents(false);
    EXPECT_TRUE(ran.empty());
    // This waits for the IO thread, so the match counter and the log are read after the requests
    // made so far.
    EXPECT_EQ(IoModulesAPI::refresh(5), 0);
    // Only the trigger of index 2 asked the runtime, once.
    EXPECT_EQ(IoModulesAPI::runtime()->matchCount(), 1);
    int empties = 0;
    // The comparison adds 0 or 1, so the sum counts the log lines with exactly this text.
    for (const auto &text : log.texts())
        empties += text == "Empty broadcast event received";
    EXPECT_EQ(empties, 2);
}

TEST_F(TriggersIoModules, TheEngineClockIsHandedOverEachFrameWhileARuntimeRuns)
{
    IoModuleRefreshClock clock;
    clock.setEngineClock(10); // no runtime: nothing to do
    IoModulesAPI::start("m", "", "");
    clock.setEngineClock(42);
    triggersOnIoThread([] { EXPECT_EQ(IoModulesAPI::engineTime(), 42); });
}

// A project without IO modules: one refresh flushes the empty runtime, then
// frames no longer wait on the module thread, yet its clock stays current.
TEST_F(TriggersIoModules, AnEmptyRuntimeIsRefreshedOnceAndKeepsTheClock)
{
    IoModulesAPI::start("m", "", "");
    IoMRuntimeManager *runtime = IoModulesAPI::runtime();
    EXPECT_TRUE(runtime->needsRefresh()) << "before its first refresh";
    EXPECT_EQ(IoModulesAPI::refresh(5), 0);
    EXPECT_FALSE(runtime->needsRefresh());
    IoModuleRefreshClock clock;
    clock.setEngineClock(9);
    triggersOnIoThread([] { EXPECT_EQ(IoModulesAPI::engineTime(), 9); });
}

using TriggersIoModulesDeathTest = TriggersIoModules;

TEST_F(TriggersIoModulesDeathTest, RequestsWithoutARuntimeAndASecondStartStopTheProgram)
{
    // The threadsafe style runs the test binary again for the dying statement instead of just
    // forking, which matters in a program that starts threads. Googletest also runs suites whose
    // names end in DeathTest ahead of the others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is searched for in the child's error output. It accepts any line number and
    // stops before the file extension, so moving the assert within its file does not break the
    // test.
    const char *missing =
        "Assert: '_pRuntimeManager' is FALSE at line [0-9]+ in file .*lx_engine/io_modules/io_modules_api";
    TriggerValueList variables;
    TriggerEventSpec spec;
    TriggerEvent event;
    IoMTriggerData data;
    EXPECT_DEATH(IoModulesAPI::refresh(1), missing);
    EXPECT_DEATH(IoModulesAPI::match(1, 1, spec, variables), missing);
    EXPECT_DEATH(IoModulesAPI::testCondition(data, event, 0), missing);
    EXPECT_DEATH(IoModulesAPI::broadcast(variables), missing);
    EXPECT_DEATH(IoModulesAPI::clearMatchData(1, 1, 1), missing);
    EXPECT_DEATH(IoModulesAPI::setModulesFolder("x"), missing);
    // Both starts happen in the child process, so the test's own process still has no runtime
    // afterwards.
    EXPECT_DEATH(
        {
            IoModulesAPI::start("a", "", "");
            IoModulesAPI::start("b", "", "");
        },
        "Assert: '_pRuntimeManager == nullptr' is FALSE at line [0-9]+ in file "
        ".*lx_engine/io_modules/io_modules_api");
}

} // namespace
