// A project that carries triggers, trigger scripts and IO modules, opened
// in the running program and played in its project simulation: what each
// trigger's actions do to the spaces, when it fires and when it must not.

#include "project_triggers_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace scheduled_days {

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

// Glow and a show deleted while the project plays: the triggers that
// started Glow and released the show's timeline name nothing from then on;
// the undo gives them back and the redo takes them away again. A scene
// placed after the project is opened again may take Glow's place in the
// project; the trigger must not play it in Glow's.
TEST_F(ProjectTriggers, ASceneInTheDeletedScenesPlaceIsNotPlayedForIt)
{
    // A show in the hall's corner, whose timeline a trigger of its own
    // releases; deleted together with Glow.
    const ObjectId show = addTimelineScene(hall, hallDimmer, QPointF(900, 400), 0, 6000, {{0, 25}});
    const ObjectId showTimeline = contentOf(show);
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    const ObjectId follow =
        addTrigger({2, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    const ActionSetup releaseShow{1, {{0, quint32(showTimeline)}, {1, NoVariable}, {2, 0}}};
    const ObjectId release = addTrigger({3, SceneRelease, quint32(contentOf(welcome)), {releaseShow}});
    reopen();
    const ObjectId glowContent = contentOf(glow);
    const auto targets = [&] {
        std::vector<quint32> named;
        for (ObjectId trigger : {follow, release}) {
            const quint32 action = Archive::getObject<Trigger>(trigger, db)->actionIds.value(0);
            named.push_back(Archive::getObject<TriggerAction>(action, db)->action.params[0]);
        }
        return named;
    };
    const std::vector<quint32> none{0xFFFFFFFFu, 0xFFFFFFFFu};
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(50, 75, "Glow from the trigger");
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(
        editing_while_simulated::bitsOf({quint32(glow), quint32(show)}), engine())));
    EXPECT_EQ(targets(), none) << "deleted";
    undo();
    EXPECT_EQ(targets(), (std::vector<quint32>{quint32(glowContent), quint32(showTimeline)})) << "undone";
    redo();
    EXPECT_EQ(targets(), none) << "redone";
    stop();

    reopen();
    const ObjectId fresh = addScene(foyer, foyerDimmer, 40, QPointF(400, 400));
    ASSERT_EQ(contentOf(fresh), glowContent) << "the new scene should take the freed place";
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    log.reset();
    play();
    expectLevels(50, 0, "the new scene is not the trigger's");
    EXPECT_FALSE(loggedStart("ACTION Start Scene Scene 3")) << joinedLog();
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

// One scene start reaches its triggers in the project's order, not by
// their numbers, until one that stops the search has run; the project
// opened again keeps a new order. Their messages reach the log as typed,
// ampersands, percent signs and all scripts alike, and a message that
// prints the scene's number takes the number of the scene that started.
TEST_F(ProjectTriggers, OneSceneStartReachesItsTriggersInTheProjectsOrder)
{
    const auto message = [](const QByteArray &utf8, std::vector<TriggerWildcard> points = {}) {
        ActionSetup setup{LogMessage, {{0, NoVariable}, {1, 2}}};
        setup.text = utf8;
        setup.points = std::move(points);
        return setup;
    };
    const QByteArray typed = QStringLiteral("Tom & Jerry: 100% — Grüße, 東京, مرحبا").toUtf8();
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    const auto alsoOn = [](Trigger &t) { t.exclusive = false; };
    TriggerWildcard number;
    number.kind = 1;
    number.position = 6;
    number.length = 3;
    number.variable = quint16(NoVariable);
    const ObjectId anyScene =
        addTrigger({5, SceneStart, 0xFFFFFFFF, {message("Scene ### started", {number})}});
    editTrigger(anyScene, alsoOn);
    const ObjectId fourth =
        addTrigger({4, SceneStart, quint32(contentOf(welcome)), {message("four: " + typed)}});
    editTrigger(fourth, alsoOn);
    addTrigger({2, SceneStart, quint32(contentOf(welcome)), {message("two: " + typed)}});
    const ObjectId third = addTrigger({3, SceneStart, quint32(contentOf(welcome)), {message("three")}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));

    const auto order = [&] {
        std::vector<std::string> said;
        for (const std::string &line : log.texts())
            if (line.rfind("Scene ", 0) == 0 || line.rfind("four", 0) == 0 || line.rfind("two", 0) == 0 ||
                line.rfind("three", 0) == 0)
                said.push_back(line);
        return said;
    };
    char started[32];
    std::snprintf(started, sizeof started, "Scene %03u started", numberOf(welcome));
    const std::string asTyped = typed.toStdString();
    play();
    expectLevels(50, 0, "Welcome from the start-up trigger");
    EXPECT_EQ(order(), (std::vector<std::string>{started, "four: " + asTyped, "two: " + asTyped}))
        << joinedLog();
    stop();

    // Trigger 3 moved to the front, without stopping the search, in the
    // file that the project opens from.
    {
        Archive::EditTransaction edit(db);
        static_cast<TriggerDirectory *>(Archive::editObject(0, 7, db).get())->assign(third, 0.5);
        edit.commit();
    }
    editTrigger(third, alsoOn);
    reopen();
    log.reset();
    play();
    expectLevels(50, 0, "the next run");
    EXPECT_EQ(order(), (std::vector<std::string>{"three", started, "four: " + asTyped, "two: " + asTyped}))
        << joinedLog();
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

// Scripts live in the simulated day: a start-up script that plays Bright
// only after sunset reads the simulated clock and that day's sunset, so a
// winter evening simulated in summer (or the reverse) decides as that
// evening would, whatever the computer's date. A trigger run later reads
// the clock as it was set, jumped and run on, past midnight into a new year.
TEST_F(ProjectTriggers, ScriptsReadTheSimulatedDayAndItsSun)
{
    setSiteToLondon();
    const ObjectId evening = addScript(
        1, QStringLiteral("local now = time.get_current_time()\n"
                          "local dusk = time.get_sunset()\n"
                          "log('now ' .. now.date_string .. ' ' .. now.hour .. ':' .. now.minute .. ' dusk ' .. "
                          "dusk.hour .. ' dst ' .. tostring(time.is_dst))\n"
                          "if now.hour * 60 + now.minute > dusk.hour * 60 + dusk.minute then\n"
                          "  get_scene(%1):start()\n"
                          "end")
               .arg(numberOf(bright)));
    const ObjectId later = addScript(
        2, QStringLiteral("local now = time.get_current_time()\n"
                          "log('later ' .. now.date_string .. ' ' .. now.hour .. ':' .. now.minute)"));
    addTrigger({1, Startup, 0, {runScript(evening)}});
    const ObjectId asked = addTrigger({2, SceneStart, quint32(contentOf(glow)), {runScript(later)}});
    reopen();

    const struct
    {
        QDate day;
        int hall;
        const char *seen;
    } evenings[] = {
        {QDate(2026, 6, 21), 0, "now 21 Jun 2026 17:30 dusk 21 dst true"},
        {QDate(2026, 12, 21), 100, "now 21 Dec 2026 17:30 dusk 15 dst false"},
    };
    for (const auto &run : evenings) {
        setClock(run.day, QTime(17, 30));
        play();
        expectLevels(run.hall, 0, run.seen);
        EXPECT_EQ(logged(run.seen), 1) << run.seen;
        // What the plan shows of it, once its feedback has come round.
        const bool lit = within([&] { return drawnIn(hall) != QColor(0, 0, 0); }, run.hall ? 3000 : 500);
        EXPECT_EQ(lit, run.hall != 0) << run.seen;
        stop();
        log.reset();
    }

    const auto askLater = [&](const std::string &seen) {
        // The clock's last change reaches the engine's frames first.
        PlaybackAPI::sync();
        log.reset();
        TriggerManager::instance().enqueueTrigger(qint32(asked), false, true);
        EXPECT_TRUE(within([&] { return loggedStart("later "); }, 3000)) << seen;
        EXPECT_EQ(logged(seen), 1) << seen << ", logged: " << joinedLog();
    };
    setClock(QDate(2026, 12, 21), QTime(17, 30));
    play();
    askLater("later 21 Dec 2026 17:30");
    setClock(QDate(2026, 12, 31), QTime(23, 59, 30));
    forward();
    pass(20000);
    ASSERT_EQ(clock()->dateTime(), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    askLater("later 01 Jan 2027 0:0");
    // The night the clocks go forward keeps the hour the simulated clock
    // shows.
    setClock(QDate(2027, 3, 28), QTime(1, 30));
    askLater("later 28 Mar 2027 1:30");
    stop();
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

// The module's instance counts the engine's clock: the start-up trigger
// arms its timer of 60 s.
TEST_F(ProjectIoModuleTriggers, TheModulesTimerFiresItsTriggerByTheEngineClock)
{
    addModule("local fired = instance:trigger('fired')\n"
              "local timer = iomodules.Timer.new()\n"
              "timer.interval = 60000\n"
              "timer.single_shot = true\n"
              "timer.timeout_handler = function() fired:fire('timer') end\n"
              "instance:action('arm').handler = function() timer:start() end\n");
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
