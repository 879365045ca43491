// Trigger conditions and actions against a recording engine stand-in, with
// the real trigger manager, project database and script controller.

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/group.h"

#include "playback_project.h"
#include "triggers_test_support.h"

#include <map>
#include <string>
#include <vector>

namespace {

using TriggersTest::LogCapture;

// Drives trigger conditions and actions with hand-built parameter lists, then compares the engine
// calls, results and log lines they lead to. The first tests use two doubles: this one answers
// condition queries from maps the test fills, with an id it has not seen reading as false, and the
// next writes engine calls down as text. The later tests put a PlaybackEngine behind the default
// TriggerActionEngine and step its clock after each action. Objects must be added before scripts
// are compiled or the engine is loaded, and captured variables stay on the shared event until a
// test replaces them.
class ScriptctlStates : public TriggerConditionSource
{
public:
    bool isTimelineRunning(int32_t id) override { return running[id]; }
    bool isTimelineOnstage(int32_t id) override { return onstage[id]; }
    bool isStaticSceneOnstage(int32_t id) override { return sceneOnstage[id]; }
    bool testIoModuleCondition(const IoMTriggerData &, TriggerEvent &, int32_t negate) override
    {
        // The counter shows how often the source was asked. The answer depends on negate alone, so
        // a caller that inverted it a second time would turn the expected false into true.
        ++ioModuleTests;
        return negate == 0;
    }
    std::map<int32_t, bool> running, onstage, sceneOnstage;
    int ioModuleTests = 0;
};

// Records every engine call as a line of text.
class ScriptctlEngine : public TriggerActionEngine
{
public:
    void startTimeline(int32_t id, int64_t time) override { note("startTimeline", {id, time}); }
    void startStaticScene(int32_t id, int64_t time) override { note("startStaticScene", {id, time}); }
    void releaseTimeline(int32_t id, int32_t fade, int64_t time) override { note("releaseTimeline", {id, fade, time}); }
    void releaseStaticScene(int32_t id, int32_t fade, int64_t time) override
    {
        note("releaseStaticScene", {id, fade, time});
    }
    // Answers whether the toggle started the timeline. An id marked in active gives false, and the
    // action then logs a release; an unmarked id gives true and logs a start.
    bool toggleTimeline(int32_t id, int32_t fade, int64_t time) override
    {
        note("toggleTimeline", {id, fade, time});
        return !active[id];
    }
    bool toggleStaticScene(int32_t id, int64_t time, int32_t fade) override
    {
        // Values are written in this method's own parameter order, so time comes before fade here
        // while toggleTimeline has fade before time. Expected strings must follow the same order.
        note("toggleStaticScene", {id, time, fade});
        return !active[id];
    }
    void pauseTimeline(int32_t id, int64_t time) override { note("pauseTimeline", {id, time}); }
    void resumeTimeline(int32_t id, int64_t time) override { note("resumeTimeline", {id, time}); }
    void pauseAll(int64_t time) override { note("pauseAll", {time}); }
    void resumeAll(int64_t time) override { note("resumeAll", {time}); }
    void setTimelineRate(int32_t id, int64_t time, int32_t value) override { note("rate", {id, time, value}); }
    void setTimelinePosition(int32_t id, int64_t time, int32_t value) override { note("position", {id, time, value}); }
    void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes) override
    {
        // The two flags widen to integers and come out as 1 or 0, so "releaseAll 1234 40 1 1"
        // means time 1234, fade 40, timelines and scenes.
        note("releaseAll", {time, fade, timelines, scenes});
    }
    void releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup, bool timelines,
                           bool scenes) override
    {
        note("releaseAllInGroup", {time, fade, group, notInGroup, timelines, scenes});
    }
    void setVolume(int32_t percent) override { note("volume", {percent}); }
    // The four number lookups translate a user-facing number to an object id through maps the test
    // fills, separately from the project. A number can therefore be known to the engine and have
    // no object behind it.
    int32_t timelineIdForNumber(uint32_t number) override { return find(timelines, number); }
    int32_t staticSceneIdForNumber(uint32_t number) override { return find(scenes, number); }
    int32_t fixtureIdForNumber(uint32_t number) override { return find(fixtures, number); }
    int32_t groupIdForNumber(uint32_t number) override { return find(groups, number); }
    void runIoModuleAction(const TriggerAction &, const TriggerEvent &event) override
    {
        // Compares addresses, so it writes 1 only if the script controller's current event is the
        // very event handed to the action, not an equal copy.
        note("ioModule", {LuaController::instance().currentEvent() == &event});
    }
    void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        // The unsigned key widens to 64 bits without a sign change, so a key with its top bit set
        // is still written as a positive number.
        note("setFader", {key, time, level, fade, delay});
    }
    void increaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay) override
    {
        note("raiseFader", {key, time, amount, fade, delay});
    }
    void decreaseGroupFader(uint32_t key, int64_t time, int32_t amount, int32_t fade, int32_t delay) override
    {
        note("lowerFader", {key, time, amount, fade, delay});
    }
    int setFixtureRgb(int32_t id, const TriggerRgb &c) override
    {
        // A colour part that the action leaves alone arrives as -1, which sets it apart from a
        // part set to 0. The order is intensity, red, green, blue, temperature, fade, further
        // value.
        note("fixtureRgb", {id, c.intensity, c.red, c.green, c.blue, c.temperature, c.fade, c.further});
        return rgbResult;
    }
    int setGroupRgb(int32_t id, const TriggerRgb &c) override
    {
        note("groupRgb", {id, c.intensity, c.red, c.green, c.blue, c.temperature, c.fade, c.further});
        return rgbResult;
    }
    int clearFixtureRgb(int32_t id, int32_t fade) override
    {
        note("clearFixtureRgb", {id, fade});
        return rgbResult;
    }
    int clearGroupRgb(int32_t id, int32_t fade) override
    {
        note("clearGroupRgb", {id, fade});
        return rgbResult;
    }

    // Grows for the whole test and is not emptied between steps, so the expected list has to cover
    // each call since SetUp, in order.
    std::vector<std::string> calls;
    std::map<int32_t, bool> active;
    std::map<uint32_t, int32_t> timelines, scenes, fixtures, groups;
    // Returned by the four RGB calls. With 0 a clear is logged as done; with 1 it is logged as
    // having found nothing locally.
    int rgbResult = 0;

private:
    // Answers -1 for a number with no entry, which the actions report as a number that does not
    // correspond to an object. It uses find rather than operator[] so that a lookup adds no entry.
    static int32_t find(const std::map<uint32_t, int32_t> &map, uint32_t number)
    {
        const auto it = map.find(number);
        return it == map.end() ? -1 : it->second;
    }
    // Joins the name and the values with single spaces, for instance "startTimeline 6 1234". One
    // flat string per call lets a whole test be checked with one vector comparison.
    void note(const char *name, std::initializer_list<int64_t> values)
    {
        std::string line = name;
        for (int64_t v : values)
            line += " " + std::to_string(v);
        calls.push_back(line);
    }
};

TriggerValue scriptctlInteger(int32_t value)
{
    TriggerValue v;
    v.setInteger(value, -1);
    return v;
}
TriggerValue scriptctlReal(double value)
{
    TriggerValue v;
    // Reals are held as fixed point with 65536 standing for 1.0: 1.5 becomes 98304, 0.5 becomes
    // 32768 and -2 becomes -131072. The cast drops any remaining fraction.
    v.setReal(int32_t(value * 65536));
    return v;
}
TriggerValue scriptctlText(const char *text)
{
    TriggerValue v;
    v.setString(text);
    return v;
}

// Adds the recording engine, the state maps and one shared event to the trigger project. run
// exercises a single action and holds exercises a condition list, so tests need not push an event
// through the queue.
class ScriptctlActions : public TriggersTest::TriggerProject
{
protected:
    void SetUp() override
    {
        // The base project has to exist before anything is added to it. The time 1234 is chosen
        // once here and turns up in the expected engine calls.
        TriggersTest::TriggerProject::SetUp();
        event.time = 1234;
    }
    void TearDown() override
    {
        // The script controller is a singleton that outlives this fixture, so it is reset before
        // the project its scripts came from is torn down.
        LuaController::instance().reset();
        TriggersTest::TriggerProject::TearDown();
    }
    // Fills parameters from slot 0 upwards and leaves the rest at their defaults. Which slot means
    // what depends on the kind, but a slot holding 0xFFFF beside a value means the fixed value is
    // used rather than a captured variable.
    static TriggerAction action(qint32 kind, std::initializer_list<quint32> params, qint32 scope = -2)
    {
        TriggerAction a;
        a.action.setType(kind);
        a.action.setScope(scope);
        size_t i = 0;
        for (quint32 p : params)
            a.action.params[i++] = p;
        return a;
    }
    // Calls the action code directly with the recording engine, bypassing the trigger manager, so
    // the log holds only what this one action wrote. The startup flag is what makes output and
    // script actions refuse to run.
    void run(const TriggerAction &a, bool startup = false) { TriggerActions::run(engine, a, event, startup, 5); }
    Archive::ObjectId addCondition(qint32 kind, qint32 objectId, bool negate = false)
    {
        auto *condition = new TriggerCondition;
        condition->condition.setType(kind);
        // An objectId of -1 is stored as 0xFFFFFFFF, the value that stands for no object.
        condition->condition.params[0] = quint32(objectId);
        condition->negate = negate;
        return add(TriggerCondition::ARRAY_ID, condition);
    }
    // Only stores the script. LuaController::compileScripts has to be called afterwards, and again
    // for scripts added later in the same test.
    Archive::ObjectId addScript(quint32 number, const QString &source)
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(number, QString());
        script->source = source;
        return add(TriggerScript::ARRAY_ID, script);
    }
    bool holds(const std::vector<quint32> &conditions)
    {
        // Builds a new trigger 7 on each call and moves the directory key on, 101 for the first
        // and 102 for the next, so the triggers of one test do not share a key. The 7 is the
        // number seen in the rejection line.
        TriggerSetup s = setup(7, 1, ++directoryKey);
        s.conditions = conditions;
        const auto trigger = Archive::getObject<Trigger>(addTrigger(s), 0);
        return TriggerManager::instance().conditionsHold(*trigger, event);
    }

    ScriptctlEngine engine;
    ScriptctlStates states;
    double directoryKey = 100;
    TriggerEvent event;
};

TEST_F(ScriptctlActions, ConditionsRejectWithTheirLinesAndStopAtTheFirstFailure)
{
    // The manager's condition check asks the installed source, so the maps have to be installed
    // before the first call of holds.
    TriggerConditions::install(states);
    const Archive::ObjectId timeline = addTimeline(3);
    // Counts its own runs in a Lua global, which makes it visible whether the condition was
    // evaluated at all.
    const Archive::ObjectId counter = addScript(1, "calls = (calls or 0) + 1 return true");
    // Returns nil while the counting script has not run, which reads as false, and a number
    // afterwards, which Lua treats as true.
    const Archive::ObjectId count = addScript(2, "return calls");
    LuaController::instance().compileScripts();
    LogCapture log;

    // An empty list has nothing that can fail, so the trigger passes and not even a summary line
    // is logged.
    EXPECT_TRUE(holds({}));
    EXPECT_TRUE(log.lines().empty());

    states.running[timeline] = true;
    // The timeline is running and the first condition is negated, so it fails. The counting script
    // comes second and must be left untouched, as the check on its global below proves.
    EXPECT_FALSE(holds({addCondition(0, timeline, true), addCondition(5, counter)}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"CONDITION Timeline Running: Timeline 3 is running",
                                                     "Trigger 7 rejected - conditions were not satisfied"}));
    // The script after the failure never ran.
    EXPECT_FALSE(LuaController::instance().runScript(count, nullptr, 1, "x"));

    log.reset();
    EXPECT_FALSE(holds({addCondition(1, timeline)}));
    EXPECT_EQ(log.texts().front(), "CONDITION Timeline Onstage: Timeline 3 is not onstage");
    log.reset();
    EXPECT_FALSE(holds({addCondition(15, 4)}));
    // Only the start of the line and its ending phrase are pinned, which leaves the scene name
    // between them open.
    EXPECT_EQ(log.texts().front().rfind("CONDITION Scene Onstage: ", 0), 0u);
    EXPECT_NE(log.texts().front().find(" is not onstage"), std::string::npos);

    // No object, or kinds without a test, never reject.
    log.reset();
    // Three kinds that do have a test, each with no object to test.
    std::vector<quint32> lenient = {addCondition(0, -1), addCondition(5, -1), addCondition(15, -1)};
    // These kinds are negated on purpose: if the missing test counted as a plain pass and were
    // then inverted, each would reject.
    for (qint32 kind : {2, 3, 4, 6, 9, 14, 17, 21})
        lenient.push_back(addCondition(kind, 1, true));
    // Placed last, so its run proves that the walk went through every lenient condition before it.
    // The next check then finds the global set.
    lenient.push_back(addCondition(5, counter));
    EXPECT_TRUE(holds(lenient));
    EXPECT_TRUE(LuaController::instance().runScript(count, nullptr, 1, "x"));

    log.reset();
    // The script returns a number, which counts as true, and the negation turns that into a
    // rejection. The line reports what the script returned, not the negated result.
    EXPECT_FALSE(holds({addCondition(5, count, true)}));
    EXPECT_TRUE(log.contains(5, 2, "CONDITION Script: script returned true"));
    log.reset();
    // A script that returns nothing counts as false, while one that returns 0 counts as true,
    // since in Lua only nil and false are false. A port to C-like truth rules would break the
    // second case.
    const Archive::ObjectId nothing = addScript(3, "local a = 1");
    const Archive::ObjectId zero = addScript(4, "return 0");
    LuaController::instance().compileScripts();
    EXPECT_FALSE(holds({addCondition(5, nothing)}));
    EXPECT_TRUE(log.contains(5, 2, "CONDITION Script: script returned false"));
    EXPECT_TRUE(holds({addCondition(5, zero)}));

    // The IO-module test decides alone and logs nothing of its own.
    log.reset();
    EXPECT_TRUE(holds({addCondition(16, 0)}));
    // The source already answers false for a negated condition, so a true result here would mean
    // that the negation had been applied twice.
    EXPECT_FALSE(holds({addCondition(16, 0, true)}));
    EXPECT_EQ(states.ioModuleTests, 2);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Trigger 7 rejected - conditions were not satisfied"});
}

TEST_F(ScriptctlActions, PlaybackActionsSelectTheirObject)
{
    const Archive::ObjectId timeline = addTimeline(3);
    // Maps user number 3 to the id the project gave the timeline. Scene 77 is known to the engine
    // only, which is why its log line is checked just up to the name.
    engine.timelines[3] = int32_t(timeline);
    engine.scenes[9] = 77;
    LogCapture log;
    run(action(0, {quint32(timeline), 0xFFFF}));
    // No object and no variable: the action ends without an engine call or a log line. That is why
    // eight runs give seven expected lines.
    run(action(0, {0xFFFFFFFF, 0xFFFF}));
    // The second parameter of the following actions is an index into this list. Index 0 holds 3
    // and finds the timeline, 1 is text and unsuitable, 2 holds 4, which has no timeline or scene,
    // 3 holds 9 and finds scene 77, and 8 is past the end.
    event.capturedVariables = {scriptctlInteger(3), scriptctlText("x"), scriptctlInteger(4), scriptctlInteger(9)};
    run(action(1, {0, 0, 50}));
    run(action(1, {0, 1, 50}));
    run(action(4, {0, 2}));
    run(action(42, {0, 3, 20}));
    run(action(42, {0, 8, 20}));
    run(action(43, {0, 2, 20}));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"startTimeline " + std::to_string(timeline) + " 1234",
                                                      "releaseTimeline " + std::to_string(timeline) + " 50 1234",
                                                      "releaseStaticScene 77 20 1234"}));
    const std::vector<std::string> expected = {
        "ACTION Start Timeline Timeline 3",
        "ACTION Release Timeline Timeline 3",
        "ACTION Release Timeline: Variable type unsuitable for timeline selection (",
        "ACTION Pause Timeline: Captured variable (4) does not correspond to a timeline number",
        "ACTION Release Scene ",
        "ACTION Release Scene: Couldn't select scene - insufficient captured variables",
        "ACTION Toggle Scene: Captured variable (4) does not correspond to a scene number",
    };
    const auto texts = log.texts();
    // The sizes are asserted first because the loop indexes both lists; going on with fewer lines
    // than expected would read past the end of texts.
    ASSERT_EQ(texts.size(), expected.size());
    // rfind with position 0 matches only at the start of the string, so this is a prefix test. It
    // leaves out names and type details at the end of a line.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i].rfind(expected[i], 0), 0u) << texts[i];
}

TEST_F(ScriptctlActions, ToggleReleaseAllRateAndPosition)
{
    // Timeline 5 counts as active and 6 does not, so the same toggle action logs a release for the
    // first and a start for the second.
    engine.active[5] = true;
    LogCapture log;
    run(action(2, {5, 0xFFFF, 30}));
    run(action(2, {6, 0xFFFF, 30}));
    // The second value is a set of bits: 1 for timelines, 2 for scenes, 4 for in the group, 8 for
    // not in the group. Here 3 selects both kinds with no group, which leads to the plain
    // releaseAll.
    run(action(3, {40, 3, 0xFFFFFFFF}));
    // 0x0A is 8 + 2, so scenes that are not in the group. Group 2 is logged as C, counting from A
    // for 0.
    run(action(3, {40, 0x0A, 2}));
    // 0x11 is 16 + 1, a release by the started timeline's own group. This action starts nothing
    // and so has no such group, and neither a call nor a log line follows.
    run(action(3, {40, 0x11, 0xFFFFFFFF}));
    // Start with release first; bit 4 names the started timeline's group, here none.
    run(action(0, {6, 0xFFFF, 40, 0x11, 3, 1}));
    // 0x05 is 4 + 1: timelines in the given group 1, logged as B. The release comes before the
    // start both in the calls and in the log.
    run(action(0, {6, 0xFFFF, 40, 0x05, 1, 1}));
    event.capturedVariables = {scriptctlReal(1.5), scriptctlReal(-2), scriptctlText("fast")};
    // The variable 1.5 lies past the end of the timeline, so the position is held at 65536 and
    // logged as 100%.
    run(action(9, {6, 0xFFFF, 0, 0}));
    // A rate of -2 is raised to 0, so a negative variable cannot reach the engine as a negative
    // rate.
    run(action(8, {6, 0xFFFF, 0, 1}));
    run(action(8, {6, 0xFFFF, 0, 2}));
    run(action(9, {6, 0xFFFF, 0, 3}));
    // A fixed rate of 98304 is 1.5 and goes through unchanged as 150%. The limit of 1.0 seen for
    // positions does not apply to rates.
    run(action(8, {6, 0xFFFF, 98304, 0xFFFF}));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{
                                "toggleTimeline 5 30 1234", "toggleTimeline 6 30 1234", "releaseAll 1234 40 1 1",
                                "releaseAllInGroup 1234 40 2 1 0 1", "startTimeline 6 1234",
                                "releaseAllInGroup 1234 40 1 0 1 0", "startTimeline 6 1234", "position 6 1234 65536",
                                "rate 6 1234 0", "rate 6 1234 98304"}));
    const auto texts = log.texts();
    const std::vector<std::string> expected = {
        "ACTION Release Timeline ",
        "ACTION Start Timeline ",
        "ACTION Release All Timelines and Scenes",
        "ACTION Release All Scenes not in group C",
        "ACTION Start Timeline",
        "ACTION Release All Timelines in group B",
        "ACTION Start Timeline",
        "ACTION Set Timeline Position: ",
        "ACTION Set Timeline Rate: ",
        "ACTION Set Timeline Rate: Variable type unsuitable for setting rate (",
        "ACTION Set Timeline Position: Insufficient captured variables to set position",
        "ACTION Set Timeline Rate: ",
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i].rfind(expected[i], 0), 0u) << texts[i];
    EXPECT_NE(texts[7].find(" to 100%"), std::string::npos) << texts[7];
    EXPECT_NE(texts[8].find(" to 0%"), std::string::npos) << texts[8];
    EXPECT_NE(texts[11].find(" to 150%"), std::string::npos) << texts[11];
}

TEST_F(ScriptctlActions, PercentAndReleaseTexts)
{
    // Pins rounding to the nearest percent: 327 is 0.499 % and gives 0, while 328 is 0.5005 % and
    // gives 1. The result is unsigned, so -1 must come out as 0 and not wrap to a huge number.
    const std::pair<int32_t, uint32_t> percents[] = {{0, 0}, {32768, 50}, {65536, 100}, {327, 0}, {328, 1}, {-1, 0}};
    for (const auto &p : percents)
        EXPECT_EQ(TriggerActions::fractionPercent(p.first), p.second) << p.first;
    EXPECT_STREQ(TriggerActions::releaseText(0), "");
    EXPECT_STREQ(TriggerActions::releaseText(1), "Timelines");
    EXPECT_STREQ(TriggerActions::releaseText(2), "Scenes");
    // 0x13 has bit 4 set besides bits 0 and 1. The text depends on the lowest two bits, so group
    // flags do not change it.
    EXPECT_STREQ(TriggerActions::releaseText(0x13), "Timelines and Scenes");
}

TEST_F(ScriptctlActions, EnqueueTriggerRefusesSelfInjectionAndCarriesVariables)
{
    const Archive::ObjectId first = addTrigger(setup(1, 1));
    const Archive::ObjectId second = addTrigger(setup(2, 1));
    TriggerManager &manager = TriggerManager::instance();
    // Loads the triggers after both have been stored, so that the manager knows their numbers when
    // an action looks one up.
    manager.load();
    LogCapture log;
    event.capturedVariables = {scriptctlInteger(2), scriptctlText("two")};
    // The target number comes from variable 0, which holds 2. The final 1 is used here with two
    // captured variables, and both must still be in place when the queued event runs below.
    run(action(10, {0, 0, 1}));
    ASSERT_EQ(manager.queueLength(), 1u);
    EXPECT_TRUE(log.contains(5, 2, "ACTION Enqueue Trigger: 2:"));

    // Inside a run aimed at trigger 2 it may not enqueue itself...
    event.forTrigger(int32_t(second), false, true);
    // The event now belongs to trigger 2, so a request for number 2 is refused and the queue stays
    // at one entry. Without that refusal a trigger could keep queueing itself.
    event.capturedVariables = {scriptctlInteger(2)};
    log.reset();
    run(action(10, {2, 0xFFFF, 0}));
    EXPECT_TRUE(log.contains(5, 3, "ACTION Enqueue Trigger: A trigger cannot inject itself"));
    EXPECT_EQ(manager.queueLength(), 1u);
    // ...but another one, and a broadcast may enqueue any.
    run(action(10, {1, 0xFFFF, 0}));
    EXPECT_EQ(manager.queueLength(), 2u);
    log.reset();
    // Three ways to miss a target: a number with no trigger, an index beyond the single captured
    // variable and, after the list is replaced, a variable that is text. Each logs its own line.
    run(action(10, {9, 0xFFFF, 0}));
    run(action(10, {0, 4, 0}));
    event.capturedVariables = {scriptctlText("x")};
    run(action(10, {0, 0, 0}));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "ACTION Enqueue Trigger: Number (9) does not correspond to a trigger number");
    EXPECT_EQ(texts[1], "ACTION Enqueue Trigger: Couldn't select trigger - insufficient captured variables");
    EXPECT_EQ(texts[2].rfind("ACTION Enqueue Trigger: Variable type unsuitable for trigger number (", 0), 0u);

    // The queued events reach their triggers with the captured variables.
    std::vector<std::pair<int32_t, std::string>> ran;
    // Replaces the running of actions with a recorder, so processEvents shows which trigger ran
    // and with which second variable.
    manager.setActionRun([&](const TriggerAction &, TriggerEvent &e, bool, int32_t number) {
        std::string text;
        // The event queued for trigger 1 carries fewer than two variables, so the size is checked
        // before index 1 is read and its text stays empty.
        if (e.capturedVariables.size() > 1)
            e.capturedVariables[1].toString(text);
        ran.push_back({number, text});
    });
    // Both triggers were stored without actions, and the recorder is called per action. They need
    // one each before the queue is processed, or nothing would be recorded.
    const Archive::ObjectId a = addAction(0);
    {
        Archive::EditTransaction edit(db);
        for (Archive::ObjectId id : {first, second}) {
            auto trigger = Archive::editObject<Trigger>(id, db);
            trigger->actionIds.append(a);
        }
        // The edit has to be committed before processEvents, which then finds the action in both
        // triggers.
        edit.commit();
    }
    manager.processEvents(false);
    // Events run in the order they were queued, so trigger 2 comes first although its number is
    // higher.
    EXPECT_EQ(ran, (std::vector<std::pair<int32_t, std::string>>{{2, "two"}, {1, ""}}));
}

TEST_F(ScriptctlActions, VolumeScriptIoModuleAndOutputsBlockedAtStartup)
{
    const Archive::ObjectId script = addScript(4, "ran = (ran or 0) + 1");
    // True only if the first script ran exactly once. Below it is requested twice, and the request
    // made at startup has to be refused for this to hold.
    const Archive::ObjectId check = addScript(5, "return ran == 1");
    LuaController::instance().compileScripts();
    LogCapture log;
    run(action(49, {70, 0xFFFF}));
    // A real volume is a fraction of one, so 0.5 reaches the engine as 50, while a fixed volume
    // such as 70 is passed on as a percentage.
    event.capturedVariables = {scriptctlReal(0.5), scriptctlText("loud")};
    run(action(49, {0, 0}));
    run(action(49, {0, 1}));
    run(action(49, {0, 2}));
    run(action(11, {quint32(script)}), true);
    run(action(11, {0xFFFFFFFF}));
    run(action(11, {quint32(script)}));
    run(action(46, {}));
    // The recording engine saw the event as current during the IO-module action. Afterwards it has
    // to be cleared, since the event belongs to the caller and may go away.
    EXPECT_EQ(LuaController::instance().currentEvent(), nullptr);
    EXPECT_TRUE(LuaController::instance().runScript(check, nullptr, 1, "x"));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"volume 70", "volume 50", "ioModule 1"}));
    auto texts = log.texts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0], "ACTION Set Volume: 70");
    EXPECT_EQ(texts[1], "ACTION Set Volume: 50");
    EXPECT_EQ(texts[2].rfind("ACTION Set Volume: Variable type unsuitable for volume (", 0), 0u);
    EXPECT_EQ(texts[3], "ACTION Set Volume: Couldn't set volume - insufficient captured variables");
    EXPECT_TRUE(log.contains(5, 5, "ACTION Run Script: Script execution is blocked when running time triggers at startup"));
    EXPECT_TRUE(log.contains(5, 3, "ACTION Run Script: Running script Trigger Script 4"));

    log.reset();
    TriggerAction serial = action(20, {});
    serial.action.key.type = 'd';
    TriggerAction midi = action(22, {});
    midi.action.key.type = 'T';
    // The blocked kinds in one array, so the same actions can be run with and without the startup
    // flag. Their order is the order of the expected lines.
    const TriggerAction blocked[] = {action(12, {}), serial, action(21, {}), midi, action(23, {}), action(29, {})};
    for (const TriggerAction &a : blocked)
        run(a);
    // Outside startup these actions write no log lines here, which shows that the lines below come
    // from the startup refusal alone.
    EXPECT_TRUE(log.lines().empty());
    for (const TriggerAction &a : blocked)
        run(a, true);
    const std::vector<std::string> expected = {
        "ACTION Hardware Reset: Hardware Reset is blocked when running time triggers at startup",
        "ACTION Serial Output: Output is blocked when running time triggers at startup",
        "ACTION Ethernet Output: Output is blocked when running time triggers at startup",
        "ACTION TEM MIDI Output: Output is blocked when running time triggers at startup",
        "ACTION Digital Output: Output is blocked when running time triggers at startup",
        "ACTION Toggle Audio: Output is blocked when running time triggers at startup"};
    EXPECT_EQ(log.texts(), expected);
    for (const auto &line : log.lines())
        EXPECT_EQ(line.level, 5);
}

TEST_F(ScriptctlActions, ActionsOfATriggerRunInOrderPastFailures)
{
    // runActions takes no engine, so the recording one has to be installed for the manager to
    // reach it.
    TriggerActions::install(engine);
    // Fails on selection: index 3 is asked for and the event has no captured variables.
    auto *failing = new TriggerAction(action(1, {0, 3, 0}));
    auto *none = new TriggerAction(action(11, {0xFFFFFFFF}));
    auto *pause = new TriggerAction(action(6, {}));
    TriggerSetup s = setup(1, 1);
    // 999999 is an id with no action object behind it. The list holds a failed selection, a
    // missing script and this id ahead of the pause, and none of them may stop the walk.
    s.actions = {add(TriggerAction::ARRAY_ID, failing), add(TriggerAction::ARRAY_ID, none), 999999,
                 add(TriggerAction::ARRAY_ID, pause)};
    const auto trigger = Archive::getObject<Trigger>(addTrigger(s), 0);
    LogCapture log;
    TriggerManager::instance().runActions(*trigger, event, false);
    // Only the last action reaches the engine, so one recorded call proves both that the earlier
    // ones did nothing and that they did not end the run.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"pauseAll 1234"}));
    EXPECT_EQ(log.texts().back(), "ACTION Pause All");
}

TEST_F(ScriptctlActions, IntensityActionsGoThroughFaderKeys)
{
    auto *group = new Group;
    group->id = UserObjectId(4, QString());
    const Archive::ObjectId groupId = add(Group::ARRAY_ID, group);
    auto *fixture = new Fixture;
    // The percent sign in the name must appear doubled in the log, while the signs written after
    // levels stay single. This guards against a name being read as a format string.
    fixture->setUserObjectId(UserObjectId(12, "Wash %1"));
    const Archive::ObjectId fixtureId = add(Fixture::ARRAY_ID, fixture);
    engine.groups[4] = int32_t(groupId);
    engine.fixtures[12] = int32_t(fixtureId);
    LogCapture log;
    // A group key has 1 in its low bits and the group's id from bit 16 up. The shift binds tighter
    // than the or, so no brackets are needed.
    const std::string key = std::to_string(1u | uint32_t(groupId) << 16);
    // Group by number at 100 %, fade 1500 ms, delay 250 ms.
    run(action(13, {2, 4, 0xFFFF, 100, 0xFFFF, 1500, 0xFFFF, 250, 0xFFFF}));
    // Group by object id from a variable level.
    event.capturedVariables = {scriptctlReal(0.5)};
    // Variable index 0 takes precedence over the fixed 255 beside it: 0.5 gives 32768, logged as
    // 50% (0x80).
    run(action(13, {3, groupId, 0xFFFF, 255, 0, 0, 0xFFFF, 0, 0xFFFF}));
    // A fixed 50 also gives 32768, but its byte is worked out from the percentage: 50 * 255 / 100
    // is 127.5, cut to 0x7f. That is why it differs from the 0x80 of the variable case.
    run(action(14, {0, 12, 0xFFFF, 50, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}));
    // Content target 1 of controller selector 0x105.
    run(action(15, {4, 1, 0xFFFF, 10, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}, 0x105));
    // Silent ends and logged failures.
    run(action(15, {4, 8, 0xFFFF, 10, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}));
    // Target kind 0 looks up a fixture by number, so the line for 99 speaks of a fixture although
    // the action is the one used for groups above. The message says captured variable even for
    // this fixed number.
    run(action(13, {0, 99, 0xFFFF, 10, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF}));
    run(action(13, {2, 4, 0xFFFF, 255, 3, 0, 0xFFFF, 0, 0xFFFF}));
    // Times given in milliseconds reach the engine in hundredths of a second: 1500 becomes 150 and
    // 250 becomes 25. Levels are cut, not rounded: 10 % of 65536 is 6553.6 and is passed as 6553.
    // The last key packs the selector's low byte 0x05 at bit 16 and target 1 at bit 24.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{
                                "setFader " + key + " 1234 65536 150 25", "setFader " + key + " 1234 32768 0 0",
                                "raiseFader 0 1234 32768 0 0",
                                "lowerFader " + std::to_string(2u | 0x05u << 16 | 1u << 24) + " 1234 6553 0 0"}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "ACTION Master Intensity of Group 4 to 100% (0xff)",
                               "ACTION Master Intensity of Group 4 to 50% (0x80)",
                               "ACTION Increase Intensity of Wash %%1 by 50% (0x7f)",
                               "ACTION Decrease Intensity of Secondary by 10% (0x19)",
                               "ACTION Master Intensity: Captured variable (99) does not correspond to a fixture number",
                               "ACTION Master Intensity: Couldn't find level - insufficient captured variables"}));
    // Setting a level and changing it by an amount are logged at different levels, so both are
    // pinned.
    EXPECT_EQ(log.lines()[0].level, 4);
    EXPECT_EQ(log.lines()[2].level, 3);
}

TEST_F(ScriptctlActions, SetAndClearRgb)
{
    auto *fixture = new Fixture;
    fixture->setUserObjectId(UserObjectId(12, "Wash"));
    const Archive::ObjectId fixtureId = add(Fixture::ARRAY_ID, fixture);
    auto *group = new Group;
    group->id = UserObjectId(4, "Stage");
    const Archive::ObjectId groupId = add(Group::ARRAY_ID, group);
    engine.fixtures[12] = int32_t(fixtureId);
    LogCapture log;
    const std::string f = std::to_string(fixtureId);
    const std::string g = std::to_string(groupId);
    // Red and blue fixed at 255 and 0, fade 1000 ms, further value 3.
    run(action(16, {0, 0xFFFF, 0, 12, 0xFFFF, 1000, 0xFFFF, 3, 255, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0x05}));
    // Green from a variable beyond the list, intensity from a variable.
    event.capturedVariables = {scriptctlReal(0.5)};
    // The last value is a mask of the parts to set: 1 red, 2 green, 4 blue, 8 intensity. 0x0A asks
    // for green and intensity. Green points at variable 7, which does not exist, so a failure is
    // logged and -1 is passed for it, yet the action goes on with intensity 32768, shown as 128.
    // The failed part appears as an empty place in the text and an unset one as a dash.
    run(action(16, {0, 0xFFFF, 3, groupId, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 7, 0xFFFF, 0, 0, 0, 0xFFFF, 0x0A}));
    // The engine now reports that it found nothing. The clear calls are still made and recorded;
    // only the log line changes.
    engine.rgbResult = 1;
    run(action(17, {0, 0xFFFF, 0, 12, 0xFFFF, 500, 0xFFFF}));
    run(action(17, {0, 0xFFFF, 3, groupId, 0xFFFF, 500, 0xFFFF}));
    engine.rgbResult = 0;
    run(action(17, {0, 0xFFFF, 3, groupId, 0xFFFF, 500, 0xFFFF}));
    // All five parts are asked for, but with target kind 4 the action ends without a call or a log
    // line.
    run(action(16, {0, 0xFFFF, 4, 1, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0x1F}));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"fixtureRgb " + f + " -1 65536 -1 0 -1 100 3",
                                                      "groupRgb " + g + " 32768 -1 -1 -1 -1 0 0",
                                                      "clearFixtureRgb " + f + " 50", "clearGroupRgb " + g + " 50",
                                                      "clearGroupRgb " + g + " 50"}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "ACTION Set RGB set Wash to (-,255,-,0,-) in 1.00 seconds",
                               "ACTION Set RGB: Couldn't set colour - insufficient captured variables",
                               "ACTION Set RGB set Stage to (128,-,,-,-) in 0.00 seconds",
                               "ACTION Clear RGB: No fixtures locally for fixture 12",
                               "ACTION Clear RGB: No group contents locally for Stage",
                               "ACTION Clear RGB cleared Stage in 0.50 seconds"}));
}

// The default engine calls, through a real engine with recording playbacks.
class ScriptctlEngineActions : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        // The factories have to be in place before reload builds the playbacks, or the calls would
        // not end up in the log.
        engine.setFactories(PlaybackTest::recordingFactories(log));
        addTimeline(3, 30, "Intro 100%");
        addCuelist(3);
        addStaticScene(5, 50);
        engine.reload(QString(), false);
        engine.resume();
        driver = std::make_unique<EngineFrameDriver>(engine);
        // One frame is run to settle the freshly loaded engine, and the log is then emptied so
        // that calls made while loading do not count in the first check.
        driver->runFrame(1000);
        log->clear();
        event.time = 90;
    }
    // Runs the action, then the frame that executes what it posted.
    std::vector<std::string> run(qint32 kind, std::initializer_list<quint32> params)
    {
        TriggerAction a;
        a.action.setType(kind);
        size_t i = 0;
        for (quint32 p : params)
            a.action.params[i++] = p;
        TriggerActions::run(calls, a, event, false, 1);
        // Runs a frame at the time of the last one, so posted work is carried out without the
        // clock moving on.
        driver->runFrame(driver->lastMilliseconds());
        std::vector<std::string> taken;
        // Takes the recorded calls and leaves the shared log empty in one step, so each run
        // returns only what its own action caused.
        taken.swap(*log);
        return taken;
    }

    PlaybackTest::Log log = std::make_shared<std::vector<std::string>>();
    // Declared before the driver, calls and states that refer to it. Members are destroyed in
    // reverse order, so the engine outlives them.
    PlaybackEngine engine;
    std::unique_ptr<EngineFrameDriver> driver;
    TriggerActionEngine calls{engine};
    TriggerConditionSource states{engine};
    TriggerEvent event;
};

TEST_F(ScriptctlEngineActions, TimelinesAndScenesStartPauseAndRelease)
{
    LogCapture lines;
    // These are user numbers. The engine has to translate 30 to timeline id 3 and 50 to scene id
    // 5.
    event.capturedVariables = {scriptctlInteger(30), scriptctlInteger(50)};
    EXPECT_FALSE(states.isTimelineRunning(3));
    // The fixed object is empty, but variable 0 is given and decides alone. The started playback
    // carries id 3, not number 30.
    EXPECT_EQ(run(0, {0xFFFFFFFF, 0}), std::vector<std::string>{"cuelist3.startTimeline(90,2147483647)"});
    EXPECT_TRUE(states.isTimelineRunning(3));
    EXPECT_EQ(run(4, {3, 0xFFFF}), std::vector<std::string>{"cuelist3.setPaused(1,0)"});
    EXPECT_EQ(run(5, {3, 0xFFFF}), std::vector<std::string>{"cuelist3.setPaused(0,0)"});
    EXPECT_EQ(run(8, {3, 0xFFFF, 32768, 0xFFFF}), std::vector<std::string>{"cuelist3.setRate(32768,0)"});
    // The timeline is running, so the toggle releases it, with the fade of 20 passed along.
    EXPECT_EQ(run(2, {3, 0xFFFF, 20}), std::vector<std::string>{"cuelist3.releaseAt(90,20)"});
    // The timeline stops counting as running once the release has been carried out, though a fade
    // was given.
    EXPECT_FALSE(states.isTimelineRunning(3));
    // Scene 5 is not active, so the toggle starts it and the fade of 7 does not appear in the
    // call.
    EXPECT_EQ(run(43, {0, 1, 7}), std::vector<std::string>{"scene5.startSceneNow(90,2147483647)"});
    EXPECT_EQ(run(42, {5, 0xFFFF, 9}), std::vector<std::string>{"scene5.releaseAt(90,9)"});
    EXPECT_EQ(lines.texts(), (std::vector<std::string>{
                                 "ACTION Start Timeline Intro 100%%", "ACTION Pause Timeline Intro 100%%",
                                 "ACTION Resume Timeline Intro 100%%", "ACTION Set Timeline Rate: Intro 100%% to 50%",
                                 "ACTION Release Timeline Intro 100%%", "ACTION Start Scene Scene 50",
                                 "ACTION Release Scene Scene 50"}));
}

// Set RGB and Start Scene through the real engine and its standard pieces.
class ScriptctlRealEngine : public PlaybackTest::EngineProject
{
protected:
    // A one-element fixture with 8-bit intensity, cyan, magenta and yellow,
    // standing for an element of another fixture when elementNumber is not
    // 255; answers its element's id.
    quint32 colourFixture(quint32 number, quint8 elementNumber)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry = {{0, 0}};
        FixtureModelElement element;
        // Parameters 0 to 3 sit on offsets 0 to 3, and the patch point below spans those four
        // channels. The high end of 255 lets the test read outputs as plain bytes.
        for (quint32 f = 0; f <= 3; ++f) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(f);
            p.ranges.append(ParamRange{});
            p.ranges.back().high = 255;
            element.parameters.insert(f, p);
        }
        element.patchPoints.append(PatchPointData{0, 4});
        model->elements.append(element);
        // The model has one element, so the fixture made from it yields one element id and front()
        // is that id.
        return addFixtureOfModel(add(34, model), [&](Fixture &fixture) {
                   fixture.setUserObjectId(UserObjectId(number, "F" + QString::number(number)));
                   fixture.setDaliColourKind(elementNumber);
               }).front();
    }
    Archive::ObjectId groupedScene(quint32 number, quint32 group)
    {
        auto *scene = new StaticScene;
        scene->id = UserObjectId(number, QString());
        // value32 holds the scene's playback group, and 0xFFFFFFFF means it has none. It has to be
        // set before load.
        scene->value32 = group;
        return add(StaticScene::ARRAY_ID, scene);
    }
    void run(qint32 kind, std::initializer_list<quint32> params)
    {
        TriggerAction a;
        a.action.setType(kind);
        size_t i = 0;
        for (quint32 p : params)
            a.action.params[i++] = p;
        // Uses the engine's present time, so the action takes effect now rather than at a time
        // long past. The clock is then moved on twice, so that what was posted has been carried
        // out when the caller looks.
        event.time = engine().clock();
        TriggerActions::run(calls, a, event, false, 1);
        runTo(engine().clock() + 6);
        runTo(engine().clock() + 6);
    }
    std::vector<int> outputs(quint32 elementId)
    {
        std::vector<int> values;
        // The cast gives null for an unknown id or another kind of element. The loop condition
        // then stops at once and the result is empty, whereas a missing parameter of a present
        // element shows as -1.
        auto *element = dynamic_cast<PlayFixElement *>(engine().element(elementId));
        for (quint32 f = 0; element && f <= 3; ++f)
            values.push_back(element->param(f) ? int(element->param(f)->output()) : -1);
        return values;
    }
    bool sceneActive(Archive::ObjectId id) { return engine().staticScenePlayback(id)->isActive(); }

    TriggerActionEngine calls{engine()};
    TriggerEvent event;
};

TEST_F(ScriptctlRealEngine, SetAndClearRgbLeaveAnElementFixtureAlone)
{
    const quint32 whole = colourFixture(1, 0xFF);
    const quint32 part = colourFixture(2, 1);
    load();
    runTo(100);
    const std::vector<int> before = outputs(part);
    // Guards the later comparisons: two empty lists would be equal and the test would pass without
    // having looked at an element.
    ASSERT_EQ(before.size(), 4u);
    LogCapture log;
    // Full intensity and no red (full cyan), now.
    const auto setRgb = [&](quint32 number) {
        // Mask 0x09 is 8 + 1, so intensity 255 and red 0 are set, while green and blue are left
        // alone.
        run(16, {0, 0xFFFF, 0, number, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 255, 0xFFFF, 0,
                 0xFFFF, 0x09});
    };
    setRgb(1);
    setRgb(2);
    // Cyan is the inverse of red, so red 0 gives 255. Magenta and yellow stay at 0 because green
    // and blue were not in the mask.
    EXPECT_EQ(outputs(whole), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(outputs(part), before) << "the element fixture's output is unchanged";
    // Clearing has to refuse the element fixture as well, with the same wording as setting, and
    // leave its output as it was.
    run(17, {0, 0xFFFF, 0, 2, 0xFFFF, 0, 0xFFFF});
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ACTION Set RGB set F1 to (255,0,-,-,-) in 0.00 seconds",
                                                     "ACTION Set RGB: F2 is not a valid target",
                                                     "ACTION Clear RGB: F2 is not a valid target"}));
    EXPECT_EQ(outputs(part), before);
}

TEST_F(ScriptctlRealEngine, StartSceneReleasesFirstByTheScenesPlaybackGroup)
{
    // Groups are 2 for first and next, 3 for other, none for the third and 9 for the last two. The
    // pairs that share a group show a release, and the rest show what has to be spared.
    const Archive::ObjectId first = groupedScene(1, 2), other = groupedScene(2, 3), none = groupedScene(3, 0xFFFFFFFF),
                            next = groupedScene(4, 2), beyond = groupedScene(5, 9), alsoBeyond = groupedScene(6, 9);
    load();
    runTo(100);
    for (const Archive::ObjectId id : {first, other, none})
        run(41, {quint32(id), 0xFFFF, 0, 0, 0, 0});
    ASSERT_TRUE(sceneActive(first) && sceneActive(other) && sceneActive(none));
    LogCapture log;
    // Release scenes first, in the started scene's own group.
    run(41, {quint32(next), 0xFFFF, 0, 0x12, 7, 1});
    // 0x12 is 16 + 2, scenes in the started scene's own group. The next scene belongs to group 2,
    // so first goes, and the explicit 7 in the action is not used.
    EXPECT_FALSE(sceneActive(first));
    EXPECT_TRUE(sceneActive(other));
    EXPECT_TRUE(sceneActive(none));
    EXPECT_TRUE(sceneActive(next));
    // A group past H is a group as a timeline's is.
    run(41, {quint32(beyond), 0xFFFF, 0, 0x12, 7, 1});
    run(41, {quint32(alsoBeyond), 0xFFFF, 0, 0x12, 7, 1});
    // Starting the second scene of group 9 releases the first. Letters end at H for 7, so the log
    // names this one Group 9.
    EXPECT_FALSE(sceneActive(beyond));
    EXPECT_TRUE(sceneActive(alsoBeyond));
    // A scene without a group releases nothing first.
    run(41, {quint32(none), 0xFFFF, 0, 0x12, 7, 1});
    // Without a group the release step is skipped altogether: no scene ends and no release line is
    // logged, but the start is.
    EXPECT_TRUE(sceneActive(other) && sceneActive(none) && sceneActive(next) && sceneActive(alsoBeyond));
    // Not in group D: every scene outside it.
    run(41, {quint32(first), 0xFFFF, 0, 0x0A, 3, 1});
    EXPECT_TRUE(sceneActive(other));
    EXPECT_FALSE(sceneActive(none) || sceneActive(next) || sceneActive(alsoBeyond));
    // This scene is outside group D too, yet it is active because the release runs before the
    // start. The reverse order would end the scene just started.
    EXPECT_TRUE(sceneActive(first));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ACTION Release All Scenes in group C", "ACTION Start Scene Scene 4",
                                                     "ACTION Release All Scenes in group Group 9",
                                                     "ACTION Start Scene Scene 5",
                                                     "ACTION Release All Scenes in group Group 9",
                                                     "ACTION Start Scene Scene 6", "ACTION Start Scene Scene 3",
                                                     "ACTION Release All Scenes not in group D",
                                                     "ACTION Start Scene Scene 1"}));
}

} // namespace
