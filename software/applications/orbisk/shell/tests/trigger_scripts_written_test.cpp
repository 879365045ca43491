// Trigger scripts as a person who scripts a building writes them, played in
// the project simulation of the running program: scripts that keep counts
// in globals, hand values to the triggers they queue, play scenes and set
// masters, and scripts that are wrong in the ways scripts go wrong.

#include "project_triggers_fixture.h"

#include "lx_engine/io/lua_controller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace scheduled_days {

class TriggerScriptsWritten : public ProjectTriggers
{
protected:
    static constexpr quint32 HallGroupNumber = 5;

    void build() override
    {
        ProjectTriggers::build();
        hallGroup = addGroupOf(hallDimmer, HallGroupNumber, QStringLiteral("Hall"));
        engine()->undoManager()->projectStack()->clear();
    }

    // Start Scene of the static scene whose number is the event's first
    // captured variable.
    static ActionSetup startSceneOfVariable(quint32 index) { return {StartScene, {{0, 0xFFFFFFFF}, {1, index}}}; }

    // The process's peak resident size so far.
    static long peakResidentKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).simplified().split(' ').value(0).toLong();
        return 0;
    }

    bool loggedContaining(const std::string &part)
    {
        for (const std::string &line : log.texts())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    ObjectId hallGroup = 0;
};

// A count kept in a global lasts from one run of the simulation to the
// next and is seen by every script: the second run's condition holds where
// the first run's did not. The script queues trigger 3 with Glow's number,
// which trigger 3's Start Scene takes from its captured variable. Opening
// the project again starts the count afresh.
TEST_F(TriggerScriptsWritten, GlobalsLastAcrossRunsAndQueuedValuesSelectScenes)
{
    const ObjectId counts = addScript(
        1, QStringLiteral("visits = (visits or 0) + 1\nlog('visit ' .. visits)\nenqueue_trigger(3, %1)")
               .arg(numberOf(glow)));
    const ObjectId second = addScript(2, QStringLiteral("return visits == 2"));
    // Start-up triggers are exclusive as they are made: the second would
    // never be offered the event.
    const ObjectId first = addTrigger({1, Startup, 0, {runScript(counts)}});
    editTrigger(first, [](Trigger &t) { t.exclusive = false; });
    addTrigger({2, Startup, 0, {startScene(contentOf(welcome))}, {addCondition(ScriptHolds, quint32(second))}});
    // Of a scene that never starts: it runs only when queued.
    addTrigger({3, SceneStart, quint32(contentOf(bright)), {startSceneOfVariable(0)}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));

    const struct
    {
        int hall;
        const char *visit;
    } runs[] = {{0, "visit 1"}, {50, "visit 2"}, {0, "visit 3"}};
    for (const auto &run : runs) {
        play();
        expectLevels(run.hall, 75, run.visit);
        EXPECT_EQ(logged(run.visit), 1) << run.visit;
        EXPECT_EQ(logged("Script API: Enqueue trigger 3 with 1 variables"), 1) << run.visit;
        stop();
        log.reset();
    }

    reopen();
    play();
    expectLevels(0, 75, "the first run after opening the project again");
    EXPECT_EQ(logged("visit 1"), 1);
}

// A script plays scenes and sets a group's master with a fade, as the
// actions do: Welcome (50 %) and Glow (75 %) start, the hall's group fades
// to half over 20 s; a later release of Glow by script fades it out in its
// 20 s.
TEST_F(TriggerScriptsWritten, ScriptsPlayScenesAndFadeMasters)
{
    const ObjectId show = addScript(1, QStringLiteral("get_scene(%1):start()\n"
                                                      "get_scene(%2):start()\n"
                                                      "get_group(%3):set_master_intensity(0.5, 20)")
                                           .arg(numberOf(welcome))
                                           .arg(numberOf(glow))
                                           .arg(HallGroupNumber));
    const ObjectId dims = addScript(2, QStringLiteral("get_scene(%1):release(20)").arg(numberOf(glow)));
    addTrigger({1, Startup, 0, {runScript(show)}});
    addTrigger({2, SceneStart, quint32(contentOf(bright)), {runScript(dims)}});
    schedule(bright, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(50, 75, "the master's fade just begun", 1);
    forward();
    expectDimmers(38, 75, "half way through the master's fade", 1);
    forward();
    expectDimmers(25, 75, "the master at half");
    EXPECT_TRUE(loggedStart("Script API: Set group Hall to 50%"));

    // Bright (100 %) in the hall under the same master; Glow fades out.
    forwardTo(QTime(12, 1));
    expectDimmers(50, 75, "Glow's release just begun", 2);
    EXPECT_EQ(logged("Script API: Release scene Scene 3 in 20.00s"), 1);
    forwardTo(QTime(12, 1, 30));
    expectDimmers(50, 0, "Glow released");
}

// Scripts that are wrong as scripts are: each failure is reported with
// what went wrong, and the actions after it, the next scripts and the
// simulation go on.
TEST_F(TriggerScriptsWritten, WrongScriptsAreReportedAndEverythingGoesOn)
{
    const QString missing = QStringLiteral("%1").arg(numberOf(welcome) + 100);
    const struct
    {
        QString source;
        std::string reported; // a part of the failure line, or of a line the script causes
        // Bounded runs end on whichever bound comes first: a slow machine
        // (or the sanitizer) reaches the run time before the memory.
        std::string orElse = {};
    } cases[] = {
        {QStringLiteral("get_scene()"), "Script API: Can't convert unknown type to integer"},
        {QStringLiteral("get_scene('hall'):start()"), "Script API: Can't convert string to integer"},
        {QStringLiteral("get_scene(%1):start()").arg(missing),
         "Script API: Could not match argument to a scene in get_scene. [" + missing.toStdString() + "]"},
        {QStringLiteral("get_group(%1):set_master_intensity(true)").arg(HallGroupNumber),
         "Script API: Can't convert unbound integer to fraction"},
        {QStringLiteral("get_scene(%1).start()").arg(numberOf(glow)), "(Scene expected, got no value)"},
        {QStringLiteral("Scene.start(5)"), "attempt to call a nil value (field 'start')"},
        {QStringLiteral("enqueue_trigger({})"), "Script API: Invalid trigger number passed to enqueue trigger ["},
        {QStringLiteral("error()"), "Failed to run script (error object is a nil value)"},
        {QStringLiteral("error({code = 7})"), "Failed to run script (error object is a table value)"},
        // The run's memory bound comes before Lua's own stack limit.
        {QStringLiteral("local function deeper(n) return 1 + deeper(n + 1) end\nreturn deeper(1)"),
         "Failed to run script not enough memory", "script exceeded its run time"},
        {QStringLiteral("local kept = {}\nfor i = 1, 1e7 do kept[i] = {} end"), "Failed to run script not enough memory",
         "script exceeded its run time"},
    };
    std::vector<ActionSetup> actions;
    for (const auto &c : cases)
        actions.push_back(runScript(addScript(quint32(actions.size() + 1), c.source)));
    actions.push_back(startScene(contentOf(welcome)));
    const ObjectId after = addScript(50, QStringLiteral("get_scene(%1):start()").arg(numberOf(glow)));
    actions.push_back(runScript(after));
    addTrigger({1, Startup, 0, actions});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(50, 75, "the actions after the failing scripts");
    for (const auto &c : cases)
        EXPECT_TRUE(loggedContaining(c.reported) || (!c.orElse.empty() && loggedContaining(c.orElse)))
            << c.source.toStdString();
    EXPECT_TRUE(loggedStart("ACTION Run Script: Script 50 executed successfully in "));
    EXPECT_EQ(logged("ACTION Run Script: Failed to run script "), 0) << "a failure without its reason";
    forward();
    expectLevels(50, 75, "the simulation goes on");
}

// A script reaches for the files and the system: nothing it asks for is
// there, nothing is written, and it runs to its end.
TEST_F(TriggerScriptsWritten, ScriptsReachNoFilesAndNoSystem)
{
    const QString path = folder.path() + QStringLiteral("/written-by-script");
    const ObjectId reaching = addScript(
        1, QStringLiteral("local path = '%1'\n"
                          "local function try(name, f) local ok, a = pcall(f) log(name .. ' ' .. tostring(ok and a)) end\n"
                          "try('open', function() return io.open(path, 'w') end)\n"
                          "try('output', function() return io.output(path) end)\n"
                          "try('lines', function() return io.lines('/etc/hostname') end)\n"
                          "try('popen', function() return io.popen end)\n"
                          "try('os', function() return os end)\n"
                          "try('require', function() return require('os') end)\n"
                          "try('loadlib', function() return package.loadlib end)\n"
                          "try('dofile', function() return dofile end)\n"
                          "try('binary', function() return load(string.dump(function() end)) end)\n"
                          "try('sudo', function() return sudo.execute('touch ' .. path) end)\n"
                          "try('debug', function() return debug end)\n"
                          "get_scene(%2):start()")
               .arg(path)
               .arg(numberOf(glow)));
    addTrigger({1, Startup, 0, {runScript(reaching)}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(0, 75, "the script ran to its end");
    for (const char *name : {"open", "output", "lines", "popen", "os", "require", "loadlib", "dofile", "binary", "sudo",
                             "debug"})
        EXPECT_TRUE(logged(std::string(name) + " nil") == 1 || logged(std::string(name) + " false") == 1) << name;
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Two triggers that queue each other for ever, each running a script that
// never ends: every run is ended at its bound and reported, and the program
// still answers: Forward and what plays come through in a few seconds, not
// after twenty ended runs per frame.
TEST_F(TriggerScriptsWritten, AChainOfEndlessScriptsLeavesTheProgramAnswering)
{
    const auto enqueue = [](quint32 number) {
        return ActionSetup{EnqueueTrigger, {{0, number}, {1, NoVariable}, {2, 0}}};
    };
    const ObjectId endless = addScript(1, QStringLiteral("while true do end"));
    addTrigger({1, Startup, 0, {enqueue(2), startScene(contentOf(welcome))}});
    // Of a scene that never starts: these run only when queued.
    addTrigger({2, SceneStart, quint32(contentOf(bright)), {runScript(endless), enqueue(3)}});
    addTrigger({3, SceneStart, quint32(contentOf(bright)), {runScript(endless), enqueue(2)}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(50, 0, "the chain's run");
    QElapsedTimer answered;
    answered.start();
    forward();
    expectLevels(50, 0, "after Forward");
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(12, 0, 10), Qt::UTC));
    EXPECT_LT(answered.elapsed(), 10000) << "Forward waited on the chain's runs";
    EXPECT_TRUE(loggedContaining("script exceeded its run time"));
    EXPECT_TRUE(loggedStart("ACTION Enqueue Trigger: 3:Trigger 3"));
    answered.restart();
    stop();
    EXPECT_LT(answered.elapsed(), 10000) << "Stop waited on the chain's runs";
}

// What a script hands out of its state, the texts it pushes to the web
// (which nothing in this program receives) and the values of the triggers
// it queues, is held by the program beyond the script's own memory bound: a
// script that hands out a large text many times in one run must not make
// the program hold them all. Trigger 2 still runs for what was queued.
TEST_F(TriggerScriptsWritten, WhatScriptsHandOutStaysWithinTheirBounds)
{
    const ObjectId handsOut = addScript(1, QStringLiteral("local text = string.rep('x', 1024 * 1024)\n"
                                                          "for i = 1, 200 do\n"
                                                          "  push_to_web('reading', text)\n"
                                                          "  enqueue_trigger(2, text)\n"
                                                          "end\n"
                                                          "log('handed out')"));
    addTrigger({1, Startup, 0, {runScript(handsOut), startScene(contentOf(glow))}});
    addTrigger({2, SceneStart, quint32(contentOf(bright)), {startScene(contentOf(welcome))}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    const long before = peakResidentKb();
    play();
    expectLevels(50, 75, "after the script");
    EXPECT_EQ(logged("handed out"), 1);
#if !defined(__SANITIZE_ADDRESS__)
    // 200 pushes of 2 MB and 200 queued values of 1 MB would be 600 MB. (The
    // address sanitizer's quarantine keeps freed blocks resident.)
    EXPECT_LT(peakResidentKb() - before, 150 * 1024);
#else
    (void)before;
#endif
    EXPECT_TRUE(loggedStart("Script API: Enqueue trigger 2 refused: the trigger queue is full"));
    EXPECT_LE(LuaController::LuaPushRequestEvent::pendingBytes(), SCRIPT_PUSH_PENDING_LIMIT_BYTES);
}

} // namespace scheduled_days
