// A project that carries triggers, trigger scripts and IO modules, opened
// in the running program and played in its project simulation: what each
// trigger's actions do to the spaces, when it fires and when it must not.

#include "editing_while_simulated_fixture.h"
#include "scheduled_days_fixture.h"

#include "app_test_support.h"

#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/tests/triggers_test_support.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <string>
#include <vector>

namespace scheduled_days {

class ProjectTriggers : public ScheduledDays
{
protected:
    static constexpr quint32 NoVariable = 0xFFFF;
    enum EventKind : qint32
    {
        Startup = 0,
        TimelineStart = 2,
        SceneStart = 31,
        SceneRelease = 32,
        AstronomicalTime = 7,
    };
    enum ConditionKind : qint32
    {
        ScriptHolds = 5,
        SceneOnstage = 15,
    };
    enum ActionKind : qint32
    {
        StartScene = 41,
        ReleaseScene = 42,
        RunScript = 11,
        EnqueueTrigger = 10,
    };

    // The hall: Welcome (50 %) and Bright (100 %); the foyer: Glow (75 %).
    // No schedule: what plays beyond the Off scenes comes from triggers.
    void build() override
    {
        addHallAndFoyer();
        welcome = addScene(hall, hallDimmer, 50, QPointF(100, 400));
        bright = addScene(hall, hallDimmer, 100, QPointF(250, 400));
        glow = addScene(foyer, foyerDimmer, 75, QPointF(100, 400));
        engine()->undoManager()->projectStack()->clear();
    }

    // The static scene a space's scene plays: what scene triggers and
    // actions name.
    ObjectId contentOf(ObjectId scene) const { return ObjectId(Archive::getObject<Scene>(scene, db)->contentId); }

    struct ActionSetup
    {
        qint32 kind;
        std::vector<std::pair<int, quint32>> params;
    };
    struct TriggerSetup
    {
        quint32 number;
        qint32 kind;
        quint32 param0 = 0xFFFFFFFF;
        std::vector<ActionSetup> actions = {};
        std::vector<ObjectId> conditions = {};
        bool enabled = true;
    };

    ObjectId addAction(const ActionSetup &setup)
    {
        auto *action = new TriggerAction;
        action->action.setType(setup.kind);
        for (const auto &p : setup.params)
            action->action.params[size_t(p.first)] = p.second;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerAction::ARRAY_ID, action);
        edit.commit();
        return id;
    }

    // A trigger filed after those before it, so that the project's order
    // is the order of the calls.
    ObjectId addTrigger(const TriggerSetup &setup)
    {
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(setup.number, QStringLiteral("Trigger %1").arg(setup.number));
        trigger->enabled = setup.enabled;
        trigger->event.setType(setup.kind);
        trigger->event.params[0] = setup.param0;
        for (const ActionSetup &a : setup.actions)
            trigger->actionIds.append(quint32(addAction(a)));
        for (ObjectId c : setup.conditions)
            trigger->conditionIds.append(quint32(c));
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(Trigger::ARRAY_ID, trigger);
        auto directory = Archive::editObject(0, 7, db);
        static_cast<TriggerDirectory *>(directory.get())->assign(id, double(++filed));
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }

    static ActionSetup startScene(ObjectId staticScene)
    {
        return {StartScene, {{0, quint32(staticScene)}, {1, NoVariable}}};
    }
    static ActionSetup releaseScene(ObjectId staticScene, quint32 fade = 0)
    {
        return {ReleaseScene, {{0, quint32(staticScene)}, {1, NoVariable}, {2, fade}}};
    }

    ObjectId addCondition(qint32 kind, quint32 object, bool negate = false)
    {
        auto *condition = new TriggerCondition;
        condition->condition.setType(kind);
        condition->condition.params[0] = object;
        condition->negate = negate;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerCondition::ARRAY_ID, condition);
        edit.commit();
        return id;
    }

    ObjectId addScript(quint32 number, const QString &source)
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(number, QStringLiteral("Script %1").arg(number));
        script->source = source;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerScript::ARRAY_ID, script);
        edit.commit();
        return id;
    }
    static ActionSetup runScript(ObjectId script) { return {RunScript, {{0, quint32(script)}}}; }

    // The user number by which scripts find the static scene of a scene.
    quint32 numberOf(ObjectId scene) const
    {
        return Archive::getObject<StaticScene>(contentOf(scene), db)->id.number();
    }

    // Start Scene plays the static scene itself, beside what its space
    // plays: the spaces keep their Off scenes and the dimmers show the
    // levels.
    void expectLevels(int hallLevel, int foyerLevel, const std::string &step)
    {
        expectPlaying({hallOff, hallLevel, foyerOff, foyerLevel}, step);
    }

    int logged(const std::string &text)
    {
        int count = 0;
        for (const std::string &line : log.texts())
            count += line == text;
        return count;
    }
    bool loggedStart(const std::string &start)
    {
        for (const std::string &line : log.texts())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    template <class Edit> void editTrigger(ObjectId trigger, Edit &&change)
    {
        Archive::EditTransaction edit(db);
        change(*Archive::editObject<Trigger>(trigger, db));
        edit.commit();
        QCoreApplication::processEvents();
    }

    // The project saved and opened again, as a user opens a project file
    // that carries triggers: the runtime takes them when it starts.
    void reopen()
    {
        const QString path = folder.path() + QStringLiteral("/triggers.kmproj");
        {
            AppTestSupport::ModalScript script;
            script.pick(path);
            ASSERT_TRUE(app.saveProject());
        }
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
        ASSERT_TRUE(app.openProjectFile(path));
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        engine()->undoManager()->projectStack()->clear();
    }

    void forward()
    {
        action(SimulatorActions::Forward)->trigger();
        QCoreApplication::processEvents();
    }

    void stop()
    {
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    TriggersTest::LogCapture log;
    double filed = 100;
    ObjectId welcome = 0, bright = 0, glow = 0;
};

// A start-up trigger runs with every run of the simulation, Play after
// Stop: its action starts the hall's Welcome, and a scene-start trigger of
// Welcome starts the foyer's Glow in turn.
TEST_F(ProjectTriggers, StartupTriggerRunsItsActionsWithEachRun)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    addTrigger({2, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    reopen();
    ASSERT_EQ(TriggerManager::instance().directorySize(), 2u);
    // Opening the project is no run: nothing may play before Play.
    EXPECT_FALSE(loggedStart("ACTION ")) << "opened";
    log.reset();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    for (int run = 1; run <= 2; ++run) {
        play();
        expectLevels(50, 75, "run " + std::to_string(run));
        EXPECT_EQ(logged("Trigger 1 (Startup): Matched"), run);
        EXPECT_EQ(logged("Trigger 2 (Scene Started): Matched"), run);
        forward();
        expectLevels(50, 75, "10 s into run " + std::to_string(run));
        action(SimulatorActions::Pause)->trigger();
        QCoreApplication::processEvents();
        play();
        expectLevels(50, 75, "resumed in run " + std::to_string(run));
        EXPECT_EQ(logged("Trigger 1 (Startup): Matched"), run) << "neither Forward nor Play after Pause is a new run";
        if (run == 2) {
            // The plan draws what the triggers started, though each space
            // keeps its Off scene.
            const QColor black(0, 0, 0);
            EXPECT_NE(drawnIn(hall, QStringLiteral("project_triggers_hall")), black);
            EXPECT_NE(drawnIn(foyer, QStringLiteral("project_triggers_foyer")), black);
        }
        stop();
    }
}

// A trigger runs only while its conditions hold: Glow follows Welcome only
// while Bright is on stage, or with the condition negated, while it is not.
// Conditions are read as they stand when the trigger fires.
TEST_F(ProjectTriggers, ConditionsDecideWhetherTheTriggerRuns)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    const ObjectId onstage = addCondition(SceneOnstage, quint32(contentOf(bright)));
    addTrigger({2, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}, {onstage}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    const struct
    {
        bool negate;
        int foyer;
        int rejections;
    } cases[] = {{false, 0, 1}, {true, 75, 1}, {false, 0, 2}};
    for (const auto &c : cases) {
        {
            Archive::EditTransaction edit(db);
            Archive::editObject<TriggerCondition>(onstage, db)->negate = c.negate;
            edit.commit();
        }
        play();
        const std::string step = c.negate ? "negated" : "plain";
        expectLevels(50, c.foyer, step);
        EXPECT_EQ(logged("Trigger 2 rejected - conditions were not satisfied"), c.rejections) << step;
        stop();
    }
}

// Disabling a trigger while the project plays takes effect with the next
// run; a trigger whose scene was deleted runs on without it, and the undo
// of the deletion gives the trigger its scene back.
TEST_F(ProjectTriggers, DisabledTriggerAndDeletedSceneWhileSimulating)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    const ObjectId follow =
        addTrigger({2, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(50, 75, "both triggers");
    editTrigger(follow, [](Trigger &t) { t.enabled = false; });
    expectLevels(50, 75, "disabled while playing");
    stop();
    play();
    expectLevels(50, 0, "the next run without the disabled trigger");
    editTrigger(follow, [](Trigger &t) { t.enabled = true; });
    stop();
    play();
    expectLevels(50, 75, "enabled again");

    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(editing_while_simulated::bitsOf({quint32(glow)}), engine())));
    ASSERT_FALSE(Archive::getObject<Scene>(glow, db));
    expectLevels(50, 0, "Glow deleted while playing");
    stop();
    play();
    expectLevels(50, 0, "a run whose trigger names a deleted scene");
    forward();
    expectLevels(50, 0, "the run goes on");
    engine()->undoManager()->undoAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Archive::getObject<Scene>(glow, db));
    stop();
    play();
    expectLevels(50, 75, "the deletion undone");
}

// Scenes that the schedule plays in their spaces fire the scene triggers
// too: Welcome's start at 12:00 starts Glow, its release at 13:00
// releases Glow again.
TEST_F(ProjectTriggers, ScheduledScenesFireTheirSceneTriggers)
{
    addTrigger({1, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    addTrigger({2, SceneRelease, quint32(contentOf(welcome)), {releaseScene(contentOf(glow))}});
    schedule(welcome, QDate(2026, 3, 23), {QTime(12, 0), {}, 3600, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(11, 59, 55));
    play();
    expectPlaying({hallOff, 0, foyerOff, 0}, "before noon");
    forward();
    expectPlaying({welcome, 50, foyerOff, 75}, "the scheduled Welcome at noon");
    setClock(QDate(2026, 3, 23), QTime(12, 59, 55));
    forward();
    expectPlaying({hallOff, 0, foyerOff, 0}, "Welcome's end at one");
    EXPECT_EQ(logged("Trigger 1 (Scene Started): Matched"), 1);
    EXPECT_EQ(logged("Trigger 2 (Scene Release): Matched"), 1);
}

// Time triggers never fire in the program: the simulated clock passing the
// sunset trigger's moment, by rate, Forward, jumps and midnight, starts
// nothing.
TEST_F(ProjectTriggers, TimeTriggersNeverFire)
{
    setSiteToLondon();
    TriggerSetup dusk{3, AstronomicalTime, 1, {startScene(contentOf(bright))}};
    const ObjectId trigger = addTrigger(dusk);
    editTrigger(trigger, [](Trigger &t) { t.event.params[1] = 30; });
    reopen();
    DateTimeMask pattern;
    EXPECT_TRUE(TriggerManager::instance().timePattern(qint32(trigger), pattern)) << "computed when the project opens";
    setClock(QDate(2026, 3, 23), QTime(18, 0));
    play();
    expectLevels(0, 0, "18:00");
    for (int i = 0; i < 3; ++i)
        clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 60u);
    for (int i = 0; i < 8; ++i)
        forward();
    EXPECT_GE(clock()->dateTime().time(), QTime(19, 15));
    expectLevels(0, 0, "past sunset and half an hour");
    setClock(QDate(2026, 3, 23), QTime(23, 59, 50));
    pass(20000);
    setClock(QDate(2026, 3, 24), QTime(18, 56));
    pass(2000);
    expectLevels(0, 0, "the next day's sunset");
    EXPECT_FALSE(loggedStart("Trigger 3 ")) << "nothing matched";
}

// Trigger scripts reach the engine: one starts Bright, a condition script
// reads whether Welcome has started. Broken scripts are reported and the
// actions after them run on, as does the simulation.
TEST_F(ProjectTriggers, ScriptsCallTheEngineAndBrokenOnesAreReported)
{
    const ObjectId starts = addScript(1, QStringLiteral("get_scene(%1):start()").arg(numberOf(bright)));
    const ObjectId reads = addScript(
        2, QStringLiteral("return get_scene(%1).state == Scene.STARTED").arg(numberOf(welcome)));
    const ObjectId unparsable = addScript(3, QStringLiteral("get_scene(1):start( = 2"));
    const ObjectId failing = addScript(4, QStringLiteral("error('no such lamp')"));
    const ObjectId greedy = addScript(5, QStringLiteral("while true do end"));
    addTrigger({1, Startup, 0,
                {runScript(unparsable), runScript(failing), runScript(greedy), startScene(contentOf(welcome)),
                 runScript(starts)}});
    addTrigger({2, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))},
                {addCondition(ScriptHolds, quint32(reads))}});
    reopen();
    EXPECT_TRUE(loggedStart("SCRIPT: Failed to compile script 3 [Syntax Error: "));
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(100, 75, "the scripts' run");
    EXPECT_EQ(logged("ACTION Run Script: Script does not exist"), 1);
    EXPECT_TRUE(loggedStart("ACTION Run Script: Failed to run script [string \"script\"]:1: no such lamp"));
    EXPECT_TRUE(loggedStart("ACTION Run Script: Script 1 executed successfully in "));
    EXPECT_TRUE(loggedStart("CONDITION Script: Script 2 executed successfully in "));
    forward();
    expectLevels(100, 75, "the simulation goes on");
    EXPECT_EQ(logged("Trigger 2 rejected - conditions were not satisfied"), 0);
}

// An IO module in the project's folder whose instance counts the engine's
// clock: a start-up trigger arms its timer of 60 s through the module's
// action, and the timer's firing of the module's trigger starts Glow
// through the project trigger that waits for it.
class ProjectIoModuleTriggers : public ProjectTriggers
{
protected:
    static constexpr quint16 Fired = 3, Arm = 5;

    void addTimerModule()
    {
        const QUuid uuid = QUuid::createUuid();
        const QString folder = app.projectFolderPath() + QStringLiteral("/io_modules/") + uuid.toString();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile script(folder + QStringLiteral("/instance.lua"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("local fired = instance:trigger('fired')\n"
                     "local timer = iomodules.Timer.new()\n"
                     "timer.interval = 60000\n"
                     "timer.single_shot = true\n"
                     "timer.timeout_handler = function() fired:fire('timer') end\n"
                     "instance:action('arm').handler = function() timer:start() end\n");
        script.close();
        auto *module = new IoModule;
        module->name = QStringLiteral("Timer");
        module->package.id = uuid;
        module->package.instanceMain = QStringLiteral("instance.lua");
        module->package.ioModuleApiVersion = SoftwareVersion(2, 4, 0);
        module->configuration.templates[IoMConfiguration::TRIGGERS] = {{"fired", {}, "Fired", {}}};
        module->configuration.templates[IoMConfiguration::ACTIONS] = {{"arm", {}, "Arm", {}}};
        module->typeNumbersByIndex[IoMConfiguration::TRIGGERS] = {{0, Fired}};
        module->typeNumbersByIndex[IoMConfiguration::ACTIONS] = {{0, Arm}};
        Archive::EditTransaction edit(db);
        const ObjectId moduleId = addObject(IoModule::ARRAY_ID, module);
        auto *made = new IoMInstance;
        made->ioModuleId = quint32(moduleId);
        instance = addObject(IoMInstance::ARRAY_ID, made);
        edit.commit();

        auto *arm = new TriggerAction;
        arm->action.setType(TRIGGER_ACTION_IO_MODULE);
        arm->action.ioModule.get()->moduleId = Arm;
        arm->action.ioModule.get()->instanceId = qint32(instance);
        Archive::EditTransaction actions(db);
        const ObjectId armId = addObject(TriggerAction::ARRAY_ID, arm);
        actions.commit();
        const ObjectId startup = addTrigger({1, Startup, 0, {}});
        editTrigger(startup, [&](Trigger &t) { t.actionIds.append(quint32(armId)); });
        const ObjectId onFire = addTrigger({2, TRIGGER_IO_MODULE, 0, {startScene(contentOf(glow))}});
        editTrigger(onFire, [&](Trigger &t) {
            t.event.ioModule.get()->moduleId = Fired;
            t.event.ioModule.get()->instanceId = qint32(instance);
        });
    }

    ObjectId instance = 0;
};

TEST_F(ProjectIoModuleTriggers, TheModulesTimerFiresItsTriggerByTheEngineClock)
{
    addTimerModule();
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    const struct
    {
        int increases; // of the clock's rate
        int forwardsBefore; // Forward presses that stay short of 60 s
    } cases[] = {{0, 5}, {1, 0}};
    for (const auto &c : cases) {
        const std::string step = "rate " + std::to_string(c.increases ? 10 : 1);
        play();
        for (int i = 0; i < c.increases; ++i)
            clockWidget()->increaseAction()->trigger();
        for (int i = 0; i < c.forwardsBefore; ++i)
            forward();
        expectLevels(0, 0, step + ", before the timer's 60 s");
        forward();
        expectLevels(0, 75, step + ", past the timer's 60 s");
        EXPECT_TRUE(loggedStart("Trigger 2 (IO Module): Matched")) << step;
        log.reset();
        stop();
        for (int i = 0; i < c.increases; ++i)
            clockWidget()->decreaseAction()->trigger();
    }
}

} // namespace scheduled_days
