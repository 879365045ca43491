// The trigger-script interface through the real script controller: triggers
// queued by scripts, the running event's variables, project records, and
// playback actions reaching a real engine. Scripts report through log(),
// which the test reads from the engine log.

#include "lx_engine/appengine/project_script_level.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/custom_properties.h"
#include "lx_objects/display_names.h"
#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"

#include "playback_project.h"
#include "triggers_test_support.h"

#include <QProcess>

#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

namespace {

using TriggersTest::LogCapture;

// Fixture layer for running real trigger scripts, usable over a base that supplies db and add().
// Each run() stores its source as a TriggerScript record, has the controller compile the project's
// scripts, executes that record and hands back the log lines that concern scripts. SetUp fixes the
// interface version and TearDown clears the state that lives outside the fixture.
template <class Base>
class ScriptapiRunner : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // setApiLevel edits this record, so it must exist first. A base project that already holds
        // one keeps it; adding another at the same place would replace what the base set up.
        if (!Archive::getObject(0, ProjectProperties::OBJECT_ID, this->db))
            this->add(0, new ProjectProperties, ProjectProperties::OBJECT_ID);
        setApiLevel(7);
    }
    // The controller, the engine pointer and the script level all outlive a test. They are reset
    // before the base tears down, while db is still there, so the next test starts with no
    // compiled scripts and no pointer to a hooks object from a finished test body.
    void TearDown() override
    {
        LuaController::instance().reset();
        ScriptApi::setEngine(nullptr);
        resetProjectScriptLevel();
        Base::TearDown();
    }
    // Changes the stored level and then makes it current. The commit has to come before
    // loadProjectScriptLevel, which is given the database and not the edited object.
    void setApiLevel(quint16 level)
    {
        Archive::EditTransaction edit(this->db);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, this->db);
        properties->scriptApiLevel = level;
        edit.commit();
        loadProjectScriptLevel(this->db);
    }
    // User numbers start at 100 and grow with each script, so several run() calls in one test get
    // 100, 101, 102 and never share a number. The value handed back is the object id, which is
    // what runScript takes.
    Archive::ObjectId addScript(const std::string &source)
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(quint32(100 + scriptCount++), QString());
        script->source = QString::fromStdString(source);
        return this->add(TriggerScript::ARRAY_ID, script);
    }
    // Compiles the source as a trigger script and runs it; gives the lines
    // of the interface's log area, the controller's failure lines and the
    // script's timeline releases, which the timeline area carries.
    std::vector<std::string> run(const std::string &source, TriggerEvent *event = nullptr, int32_t trigger = 1)
    {
        const Archive::ObjectId id = addScript(source);
        LuaController &controller = LuaController::instance();
        controller.compileScripts();
        // Capturing begins only after compileScripts, so messages from compiling, including those
        // about scripts left from earlier run() calls in the same test, stay out of the result.
        LogCapture log;
        lastResult = controller.runScript(id, event, trigger, "ACTION Run Script");
        std::vector<std::string> lines;
        // Area 6 passes at any level, area 5 only at level 2, and area 4 only when the text starts
        // with "Script API: ". Order is kept, so a test can check how a script's own log() output
        // falls between the lines of the interface.
        for (const LogCapture::Line &line : log.lines())
            if (line.area == 6 || (line.area == 5 && line.level == 2) ||
                (line.area == 4 && line.text.rfind("Script API: ", 0) == 0))
                lines.push_back(line.text);
        return lines;
    }
    size_t scriptCount = 0;
    // Result of the latest runScript. run() gives back only the log lines, so a test that cares
    // about success reads this straight after the call.
    bool lastResult = false;
};

using ScriptapiTriggersBase = ScriptapiRunner<TriggersTest::TriggerProject>;

// TEST_F builds identifiers from the fixture's name, which a template instance with its angle
// brackets can't supply, hence the alias and this plain class.
class ScriptapiTriggers : public ScriptapiTriggersBase
{
};

using Lines = std::vector<std::string>;

// The script functions only put entries in the manager's queue; conditions and actions run later,
// in processEvents. Trigger 5 has exactly one condition and one action, so the two callbacks count
// queue entries directly.
TEST_F(ScriptapiTriggers, EnqueueFunctionsQueueWithTheirFlagsAndValues)
{
    TriggerSetup five = setup(5, 0);
    auto *condition = new TriggerCondition;
    five.conditions = {add(TriggerCondition::ARRAY_ID, condition)};
    five.actions = {addAction(0)};
    addTrigger(five);
    TriggerManager &manager = TriggerManager::instance();
    manager.load();
    int conditionTests = 0;
    // Answering true lets the unforced entries go on to their action, so a missing action can't be
    // blamed on the condition.
    manager.setConditionTest([&](const TriggerCondition &, TriggerEvent &, int32_t) {
        ++conditionTests;
        return true;
    });
    std::vector<std::vector<std::string>> values;
    // Each action run adds one list, with every captured value written as type number and text.
    // The script values 1, 'a' and 2.5 become "0:1", "2:a" and "1:2.5", so a value that changed
    // type on its way through the queue would show even if its text stayed the same.
    manager.setActionRun([&](const TriggerAction &, TriggerEvent &e, bool, int32_t) {
        std::vector<std::string> texts;
        for (const TriggerValue &v : e.capturedVariables) {
            std::string text;
            v.toString(text);
            texts.push_back(std::to_string(int(v.type())) + ":" + text);
        }
        values.push_back(texts);
    });

    // A numeric string is accepted and 5.9 is cut to 5. The table is refused with a line, while
    // 77, for which no trigger exists, leaves neither a line nor a queue entry. That makes two
    // entries from four calls.
    EXPECT_EQ(run("enqueue_trigger('5') enqueue_trigger(5.9) enqueue_trigger({}) enqueue_trigger(77)"),
              (Lines{"Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5",
                     "Script API: Invalid trigger number passed to enqueue trigger []."}));
    EXPECT_EQ(manager.queueLength(), 2u);
    EXPECT_EQ(run("enqueue_trigger('x')"), Lines{"Script API: Invalid trigger number passed to enqueue trigger [x]."});
    EXPECT_EQ(run("enqueue_trigger(5, 1, 'a', 2.5)"), Lines{"Script API: Enqueue trigger 5 with 3 variables"});
    EXPECT_EQ(run("force_trigger(5) enqueue_local_trigger(5) force_local_trigger(5)"),
              (Lines{"Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5"}));
    // Two from the first script, none from 'x', one with variables and three from the last script.
    EXPECT_EQ(manager.queueLength(), 6u);
    manager.processEvents(false);
    EXPECT_EQ(manager.queueLength(), 0u);
    // Forced triggers skip the conditions; the other four test them.
    EXPECT_EQ(conditionTests, 4);
    // The trigger has one action, so six entries give six lists, the two forced ones included.
    EXPECT_EQ(values.size(), 6u);
    bool sawValues = false;
    // Looks for the entry by its three values instead of by position, so the test doesn't depend
    // on the order in which the queue is worked off. Only one call passed variables, so only one
    // list has this size.
    for (const auto &v : values)
        if (v.size() == 3)
            sawValues = v == std::vector<std::string>{"0:1", "2:a", "1:2.5"};
    EXPECT_TRUE(sawValues);
}

// Indexes start at 1, so with two variables 0, -3, 3 and 2147483647 are all outside. Each bad
// request logs its reason and yields nil, and the script carries on. 1.0 is refused too, with a
// different line: a float isn't accepted as an index even when its value is whole.
TEST_F(ScriptapiTriggers, TheRunningEventsVariablesAndTriggerNumber)
{
    TriggerEvent event;
    TriggerValue a;
    a.setInteger(42, 255);
    TriggerValue b;
    b.setString("two");
    event.capturedVariables = {a, b};
    EXPECT_EQ(run("log(get_trigger_variable(1).integer) log(get_trigger_variable(2).string) "
                  "log(tostring(get_trigger_variable(0))) log(tostring(get_trigger_variable(-3))) "
                  "log(tostring(get_trigger_variable(3))) log(tostring(get_trigger_variable(1.0))) "
                  "log(tostring(get_trigger_variable(2147483647))) log(get_trigger_number())",
                  &event, 12),
              (Lines{"42", "two", "Script API: Out of range variable index [0].", "nil",
                     "Script API: Out of range variable index [-3].", "nil",
                     "Script API: Out of range variable index [3].", "nil",
                     "Script API: Invalid data requested from variable.", "nil",
                     "Script API: Out of range variable index [2147483647].", "nil", "12"}));
    // The event is a local of this test, so the thread must not keep pointing at it once the run
    // is over. No event and trigger number -1 are the idle state.
    EXPECT_EQ(ScriptApi::threadEvent(), nullptr);
    EXPECT_EQ(ScriptApi::threadTriggerNumber(), -1);
}

// run() passes a null event by default. The interface then names the missing event as the reason,
// not the index, although index 1 would be valid for an event that has variables.
TEST_F(ScriptapiTriggers, WithoutAnEventTheVariablesAreNil)
{
    EXPECT_EQ(run("log(tostring(get_trigger_variable(1)))"),
              (Lines{"Script API: No trigger event is being processed.", "nil"}));
}

// A bad argument raises a Lua error that ends the script, so every case needs a run of its own.
// All runs go through the same controller, which is what the last two checks rely on.
TEST_F(ScriptapiTriggers, BadArgumentsEndTheRunAndTheControllerStaysUsable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"get_scene({})", "Script API: Can't convert unknown type to integer"},
        {"get_timeline('x')", "Script API: Can't convert string to integer"},
        {"get_dmx_universe(nil)", "Script API: Can't convert unknown type to integer"},
        {"get_wud(true)", ""},
        {"set_text_slot({}, 'x')", "Script API: Can't convert unknown type to string"},
        {"disable_output('DMX')", "Script API: Can't convert string to integer"},
        {"hash_string(nil, 1)", "bad argument #1 to 'hash_string' (string expected, got nil)"},
        {"local x = Variant(1, 255) / 0", "Script API: Variant division by zero"},
    };
    for (const auto &c : cases) {
        const Lines lines = run(c.first);
        if (*c.second == 0) {
            EXPECT_TRUE(lastResult || lines.empty()) << c.first;
            continue;
        }
        // back() on an empty vector is undefined, so a case that logged nothing must stop the test
        // here.
        ASSERT_FALSE(lines.empty()) << c.first;
        // The reason is searched for inside the line because the controller puts its own text in
        // front of it. The next check pins that front part, which begins with the label given to
        // runScript.
        EXPECT_NE(lines.back().find(c.second), std::string::npos) << c.first << ": " << lines.back();
        EXPECT_EQ(lines.back().rfind("ACTION Run Script: Failed to run script", 0), 0u) << lines.back();
    }
    // The controller has seen every failed run above by now. A good script must still log and have
    // its true result passed on.
    EXPECT_EQ(run("log('still here') return true"), Lines{"still here"});
    EXPECT_TRUE(lastResult);
}

TEST_F(ScriptapiTriggers, ProjectRecordsDevicesAndCustomProperties)
{
    {
        Archive::EditTransaction edit(db);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        properties->projectName = "Show";
        properties->author = "Crew";
        properties->fileName = "show.prj";
        // Hemisphere 0 gives a positive and 1 a negative angle. Latitude 51 degrees 30 minutes
        // reads as 51.5; longitude 0 degrees 7 minutes 30 seconds is 7/60 + 30/3600 = 0.125 and
        // reads as -0.125.
        properties->location.latitude.hemisphere = 0;
        properties->location.latitude.degrees = 51;
        properties->location.latitude.minutes = 30;
        properties->location.longitude.hemisphere = 1;
        properties->location.longitude.degrees = 0;
        properties->location.longitude.minutes = 7;
        properties->location.longitude.seconds = 30;
        properties->location.utcOffsetMinutes = 60;
        edit.commit();
    }
    // The two devices of type 101 are added with one of type 110 between them, to show that the
    // script's table groups by type. "2 12 15" reads as two devices of type 101 with variants 1
    // and 2, then one device of type 110 with variant 5.
    for (auto device : {std::pair<quint8, quint8>{101, 1}, {110, 5}, {101, 2}}) {
        RDKey key;
        key.type = device.first;
        key.variant = device.second;
        add(RemoteDevice::ARRAY_ID, new RemoteDevice(key));
    }
    const Archive::ObjectId scene = add(StaticScene::ARRAY_ID, new StaticScene);
    if (!Archive::getObject(0, CustomProperties::OBJECT_ID, db))
        add(0, new CustomProperties, CustomProperties::OBJECT_ID);
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<CustomProperties> properties(Archive::editObject(0, CustomProperties::OBJECT_ID, db));
        // The map goes from kind of object to property name to object id to value. One zone entry
        // belongs to scene + 1, an id this test adds no scene for.
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("colour")][scene] = QStringLiteral("red");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("zone")][scene] = QStringLiteral("north");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("zone")][scene + 1] = QStringLiteral("south");
        edit.commit();
    }
    // The id belongs to the database and differs from one to the next, so the expectation is built
    // from it. A null id has its own text.
    const QUuid uuid = Archive::databaseUuid(db);
    const Lines lines = run("local p = get_current_project() log(p.name) log(p.author) log(p.filename) log(p.unique_id) "
                            "local d = get_remote_devices() log(#d[101] .. ' ' .. d[101][1] .. d[101][2] .. ' ' .. "
                            "#d[110] .. d[110][1]) "
                            "local l = get_location() log(l.lat) log(l.long) log(time.gmt_offset) "
                            "log(tostring(get_scene(1)))");
    // Only the first eight lines have fixed text. What the script prints for get_scene(1) comes
    // after them and is left out of the comparison.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
              (Lines{"Show", "Crew", "show.prj",
                     uuid.isNull() ? "No Project Loaded" : uuid.toString().toStdString(), "2 12 15", "51.5",
                     "-0.125", "60"}));
    (void)scene;
}

// The %d has to appear unchanged both in the slot and in the log line, which shows that script
// text is never used as a format. An unknown slot reads as empty text with a line, and writing to
// it or to the read-only date slot is refused with a line.
TEST_F(ScriptapiTriggers, TextSlotsAndTheirLines)
{
    TextSlots::instance().define("greeting", "hi");
    TextSlots::instance().define("date", "today");
    EXPECT_EQ(run("log(get_text_slot('greeting')) set_text_slot('greeting', 'hello %d') "
                  "log(get_text_slot('greeting')) log('[' .. get_text_slot('nope') .. ']') "
                  "set_text_slot('date', 'x') set_text_slot('nope', 'x')"),
              (Lines{"hi", "Script API: Set text slot greeting to 'hello %d'", "hello %d",
                     "Script API: (get_text_slot) Invalid text slot [nope]", "[]",
                     "Script API: Unable to set read-only text slot", "Script API: Unable to set invalid text slot nope"}));
    // Asks the slot store directly, since the log line alone wouldn't prove that the refused write
    // left the old text in place.
    QString date;
    TextSlots::instance().getText("date", date);
    EXPECT_EQ(date, "today");
    TextSlots::instance().clear();
}

TEST_F(ScriptapiTriggers, UtcTimestampFollowsTheLocalZone)
{
    const char *previous = std::getenv("TZ");
    // getenv points into the environment, which the setenv below may overwrite, so the old value
    // is copied first.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Europe/London", 1);
    tzset();
    const Lines lines = run("local d = time.get_current_time() log(d.utc_timestamp) "
                            "log(string.format('%04d-%02d-%02d %s', d.year, d.month, d.monthday, d.time_string)) "
                            "log(d.date_string) log(tostring(time.is_dst))");
    ASSERT_EQ(lines.size(), 4u);
    // The date command serves as an independent reference: it gets the local time the script
    // printed, interprets it in the same zone and answers with epoch seconds, date and zone name.
    // LC_ALL=C keeps the month names English, as the script's date_string has them.
    QProcess date;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ", "Europe/London");
    environment.insert("LC_ALL", "C");
    date.setProcessEnvironment(environment);
    date.start("date", {"-d", QString::fromStdString(lines[1]), "+%s|%d %b %Y|%Z"});
    ASSERT_TRUE(date.waitForFinished(10000));
    const QStringList answer = QString(date.readAllStandardOutput()).trimmed().split('|');
    ASSERT_EQ(answer.size(), 3);
    EXPECT_EQ(lines[0], answer[0].toStdString());
    EXPECT_EQ(lines[2], answer[1].toStdString());
    // London's zone name is BST exactly while daylight saving time is in force, so the name stands
    // in for the flag.
    EXPECT_EQ(lines[3], answer[2] == "BST" ? "true" : "false");
    // A variable that was unset must be unset again: an empty TZ means UTC, not the system's zone.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Records the engine calls a script makes, as text.
class ScriptapiRecordingActions : public TriggerActionEngine
{
public:
    explicit ScriptapiRecordingActions(PlaybackEngine &engine) : TriggerActionEngine(engine) {}
    void setTimelineRate(int32_t id, int64_t time, int32_t value) override { note("rate", {id, time, value}); }
    void setTimelinePosition(int32_t id, int64_t time, int32_t value) override { note("position", {id, time, value}); }
    void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes) override
    {
        note("releaseAll", {time, fade, timelines, scenes});
    }
    void releaseAllInGroup(int64_t time, int32_t fade, int32_t group, bool notInGroup, bool timelines,
                           bool scenes) override
    {
        note("releaseAllInGroup", {time, fade, group, notInGroup, timelines, scenes});
    }
    void setVolume(int32_t percent) override { note("volume", {percent}); }
    // Only user number 70 resolves, to object id 7; -1 means no match. The fixture lookup below
    // follows the same rule with number 12.
    int32_t groupIdForNumber(uint32_t number) override { return number == 70 ? 7 : -1; }
    int32_t fixtureIdForNumber(uint32_t number) override { return number == 12 ? int32_t(fixture) : -1; }
    void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        note("fader", {key, time, level, fade, delay});
    }
    int setFixtureRgb(int32_t fixtureId, const TriggerRgb &c) override
    {
        note("fixtureRgb", {fixtureId, c.intensity, c.red, c.green, c.blue, c.temperature, c.fade, c.further});
        return 0;
    }
    int setGroupRgb(int32_t groupId, const TriggerRgb &c) override
    {
        note("groupRgb", {groupId, c.intensity, c.red, c.green, c.blue, c.temperature, c.fade});
        // Zero reports success, as the fixture calls do. This other result makes the interface log
        // that no fixtures are locally patched for the group, a line the test expects in place of
        // the usual override line.
        return 1;
    }
    int clearFixtureRgb(int32_t fixtureId, int32_t fade) override
    {
        note("clearFixture", {fixtureId, fade});
        return 0;
    }
    void pauseAll(int64_t time) override { note("pauseAll", {time}); }
    void resumeAll(int64_t time) override { note("resumeAll", {time}); }

    std::vector<std::string> calls;
    // Filled in by the test after the recorder exists, through a pointer handed to addFixture.
    // Until then a lookup of fixture 12 would answer 0.
    Archive::ObjectId fixture = 0;

private:
    // Writes the name and then each value after a space. Flags widen to 1 or 0, so releaseAll with
    // timelines off and scenes on ends in "0 1".
    void note(const char *name, std::initializer_list<int64_t> values)
    {
        std::string text = name;
        for (int64_t v : values)
            text += " " + std::to_string(v);
        calls.push_back(text);
    }
};

class ScriptapiEngineHooks : public ScriptApi::Engine
{
public:
    // With recording on, the base's actions object is replaced and those calls end in the recorder
    // instead of the engine. m_actions owns it; recorder is a plain pointer taken before the move,
    // valid as long as the hooks live and null when not recording.
    explicit ScriptapiEngineHooks(PlaybackEngine &engine, bool recording) : ScriptApi::Engine(engine)
    {
        if (recording) {
            auto actions = std::make_unique<ScriptapiRecordingActions>(engine);
            recorder = actions.get();
            m_actions = std::move(actions);
        }
    }
    // Lets a test dictate the flags of chosen timelines by object id, the rest still coming from
    // the engine. count() is asked first because operator[] would insert a zero entry for an
    // unknown id.
    uint32_t timelineFlags(int32_t id) override { return flags.count(id) ? flags[id] : ScriptApi::Engine::timelineFlags(id); }
    std::map<int32_t, uint32_t> flags;
    ScriptapiRecordingActions *recorder = nullptr;
};

// Runs scripts against a real engine whose playbacks write their calls to a shared log. The
// objects have differing numbers on purpose: timeline 30 is object 3 and scene 50 is object 5, so
// mixing up user numbers and object ids shows at once.
class ScriptapiEngine : public ScriptapiRunner<PlaybackTest::Project>
{
protected:
    void SetUp() override
    {
        ScriptapiRunner<PlaybackTest::Project>::SetUp();
        // The factories go in before the reload so that the playbacks it creates record into log.
        // The name with a percent sign, set next, would come out damaged wherever it was used as a
        // format.
        engine.setFactories(PlaybackTest::recordingFactories(log));
        addTimeline(3, 30, "Intro 100%");
        addCuelist(3);
        addStaticScene(5, 50);
        engine.reload(QString(), false);
        engine.resume();
        driver = std::make_unique<EngineFrameDriver>(engine);
        // A first frame gets the start-up work done, and clearing the log afterwards leaves only
        // calls caused by a script.
        driver->runFrame(1000);
        log->clear();
        // Neither zero nor the frame time of 1000, so a 90 in a recorded call can only have come
        // from the event.
        event.time = 90;
    }
    void TearDown() override
    {
        // The driver refers to the engine and goes first, while the project is still in place.
        driver.reset();
        ScriptapiRunner<PlaybackTest::Project>::TearDown();
    }
    // Runs the script, then the frame that executes what it posted.
    std::vector<std::string> play(const std::string &source, std::vector<std::string> *engineCalls = nullptr)
    {
        const std::vector<std::string> lines = run(source, &event);
        // Script actions are posted, not carried out on the spot, so a frame is needed before the
        // log holds them. It repeats the last frame time, so playback doesn't move forward between
        // two scripts.
        driver->runFrame(driver->lastMilliseconds());
        if (engineCalls) {
            engineCalls->clear();
            // Swapping hands the calls over without copying. The log is cleared in any case, so
            // calls nobody asked for can't turn up in the next play().
            engineCalls->swap(*log);
        }
        log->clear();
        return lines;
    }

    PlaybackTest::Log log = std::make_shared<std::vector<std::string>>();
    PlaybackEngine engine;
    std::unique_ptr<EngineFrameDriver> driver;
    TriggerEvent event;
};

// 2147483647 is the fade that stands for the default time, while release(0.5) arrives as 50, in
// hundredths of a second. The time argument is 90 from the event. Pausing and resuming share one
// call, told apart by its first argument.
TEST_F(ScriptapiEngine, ScenesAndTimelinesReachTheEngineAtTheEventsTime)
{
    ScriptapiEngineHooks hooks(engine, false);
    ScriptApi::setEngine(&hooks);
    std::vector<std::string> calls;
    EXPECT_EQ(play("local t = get_timeline(30) log(t.name) log(tostring(t.onstage)) t:start()", &calls),
              (Lines{"Intro 100%", "false", "Script API: Start timeline Intro 100%"}));
    EXPECT_EQ(calls, Lines{"cuelist3.startTimeline(90,2147483647)"});
    EXPECT_EQ(play("local t = get_timeline(30) log(t.state) t:pause() t:resume() t:release(0.5)", &calls),
              (Lines{"1", "Script API: Pause timeline Intro 100%", "Script API: Resume timeline Intro 100%",
                     "Script API: Release timeline Intro 100% in 0.50s"}));
    EXPECT_EQ(calls, (Lines{"cuelist3.setPaused(1,0)", "cuelist3.setPaused(0,0)", "cuelist3.releaseAt(90,50)"}));
    EXPECT_EQ(play("local s = get_scene(50) log(s.name) s:start() s:release()", &calls),
              (Lines{"Scene 50", "Script API: Start scene Scene 50", "Script API: Release scene Scene 50 in default time"}));
    EXPECT_EQ(calls, (Lines{"scene5.startSceneNow(90,2147483647)", "scene5.releaseAt(90,2147483647)"}));
    // Timecode bus 100 is reported as source 1 and audio bus 201 as source 2; 99 and 204 are
    // refused, as is channel 3. A refused call only logs, and the script goes on to the next one.
    EXPECT_EQ(play("local t = get_timeline(30) t:set_timecode_source(100) t:set_timecode_source(99) "
                   "t:set_audio_source(201, 1, 0) t:set_audio_source(204, 1, 0) t:set_audio_source(201, 1, 3) "
                   "t:set_default_source()"),
              (Lines{"Script API: Set timeline Intro 100% to timecode source 1",
                     "Script API: Invalid timecode bus passed to set_timecode_bus [99]",
                     "Script API: Set timeline Intro 100% to audio source 2",
                     "Script API: Invalid audio bus passed to set_audio_bus [204]",
                     "Script API: Invalid channel passed to set_audio_bus [3]",
                     "Script API: Set timeline Intro 100% to default source"}));
    EXPECT_EQ(play("log(tostring(get_scene(999))) log(tostring(get_timeline(31))) log(tostring(get_group(1))) "
                   "log(tostring(get_fixture_override(1))) log(tostring(get_group_override(1)))"),
              (Lines{"Script API: Could not match argument to a scene in get_scene. [999]", "nil",
                     "Script API: Could not match argument to a timeline in get_timeline. [31]", "nil",
                     "Script API: No group found for user number 1", "nil",
                     "Script API: No fixture found for user number 1", "nil",
                     "Script API: No group found for user number 1", "nil"}));
    // Deleted objects keep their stored name; the lookup now fails.
    EXPECT_EQ(play("local t = get_timeline(30) log(t.length) log(t.priority) log(t.timecode_format) log(t.source_bus)"),
              (Lines{"0", "0", "Unknown", "0"}));
}

// Properties are looked up by kind and object id. Scene 5 gets its two values, the colour of scene
// 6 must not leak in, and timeline 3 comes back with an empty table because the only timeline
// entry belongs to id 4. The keys are sorted since pairs() promises no order.
TEST_F(ScriptapiEngine, CustomPropertiesOfScenesAndTimelines)
{
    ScriptapiEngineHooks hooks(engine, false);
    ScriptApi::setEngine(&hooks);
    if (!Archive::getObject(0, CustomProperties::OBJECT_ID, db))
        add(0, new CustomProperties, CustomProperties::OBJECT_ID);
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<CustomProperties> properties(Archive::editObject(0, CustomProperties::OBJECT_ID, db));
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("zone")][5] = QStringLiteral("north");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("colour")][5] = QStringLiteral("red");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("colour")][6] = QStringLiteral("blue");
        properties->kinds[Timeline::ARRAY_ID][QStringLiteral("zone")][4] = QStringLiteral("south");
        edit.commit();
    }
    EXPECT_EQ(play("local p, keys = get_scene(50).custom_properties, {} for k in pairs(p) do keys[#keys + 1] = k end "
                   "table.sort(keys) for _, k in ipairs(keys) do log(k .. '=' .. p[k]) end log(#keys) log(next(get_timeline(30).custom_properties) == nil) log('[' .. get_scene(50).group .. ']')"),
              (Lines{"colour=red", "zone=north", "2", "true", "[]"}));
}

TEST_F(ScriptapiEngine, AThreadWithoutAnEventActsAtTheEngineClock)
{
    TriggerEvent mine;
    mine.time = 77;
    // The event is bound to the calling thread only. Both results below start with values the
    // other thread must overwrite, so a passing check proves that it really asked.
    ScriptApi::setThreadEvent(&mine, 3);
    EXPECT_EQ(ScriptApi::actionTime(), 77);
    int64_t other = -1;
    TriggerEvent *seen = &mine;
    std::thread([&] {
        seen = ScriptApi::threadEvent();
        other = ScriptApi::actionTime();
    }).join();
    EXPECT_EQ(seen, nullptr);
    // With no engine set, the time comes from the shared engine instance. Once hooks are installed
    // further down it comes from the engine they wrap.
    EXPECT_EQ(other, PlaybackEngine::instance().clock());
    ScriptApi::setThreadEvent(nullptr, -1);
    ScriptapiEngineHooks hooks(engine, false);
    ScriptApi::setEngine(&hooks);
    EXPECT_EQ(ScriptApi::actionTime(), engine.clock());
}

TEST_F(ScriptapiEngine, TimelineStatesFromTheEngineFlags)
{
    ScriptapiEngineHooks hooks(engine, false);
    ScriptApi::setEngine(&hooks);
    // With bit 1 set, bit 2 decides first and gives state 2, even together with bit 4. Bit 4
    // without bit 2 gives 1, and bit 1 alone gives 3. Bit 16 by itself gives 4 and no bits give 0.
    const std::pair<uint32_t, const char *> cases[] = {
        {0, "0"}, {16, "4"}, {1 | 2 | 4, "2"}, {1 | 2, "2"}, {1 | 4, "1"}, {1, "3"},
    };
    for (const auto &c : cases) {
        hooks.flags[3] = c.first;
        EXPECT_EQ(play("log(get_timeline(30).state)"), Lines{c.second}) << c.first;
    }
}

TEST_F(ScriptapiEngine, RatesPositionsMastersOverridesAndReleaseAll)
{
    ScriptapiEngineHooks hooks(engine, true);
    ScriptApi::setEngine(&hooks);
    addGroup(7, 70, {});
    addFixture(12, 1, false, &hooks.recorder->fixture);
    // Override calls name a path by text. 'SMOOTH' finds this one despite the case, while 'rough'
    // matches nothing and is passed on as path 0.
    const Archive::ObjectId path = add(CrossfadePath::ARRAY_ID, new CrossfadePath(QStringLiteral("Smooth"), CurveTable()));
    const std::string fixture = std::to_string(hooks.recorder->fixture);
    const Lines lines = play(
        "local t = get_timeline(30) t:set_rate(-1) t:set_position(2.0) t:set_position(2) t:set_rate(2.0) "
        "local g = get_group(70) g:set_master_intensity(255) g:set_master_intensity(0.5, 1, 2) "
        "g:set_master_intensity(300) "
        "release_all(2, '!C') release_all_timelines(nil, 'A') release_all_scenes() release_all(1, 'c') "
        "release_all(1, 'AB') set_volume(300) set_volume(50) pause_all() resume_all() "
        "get_fixture_override(12):set_irgb(255, 1, 2, 3, 0.5) get_group_override(70):set_red(9) "
        "get_fixture_override(12):set_blue(4, 1, 'SMOOTH') get_fixture_override(12):set_green(5, 1, 'rough') "
        "get_fixture_override(12):clear(1)");
    // Fractions are scaled by 65536 and integers count out of 255: position 2.0 is held to 65536,
    // while position 2 becomes 2 * 65536 / 255 = 514. Rate 2.0 stays above one, as 131072. The
    // fader key is 7 * 65536 + 1 = 458753. '!C' turns into group 2 with the "not in" flag. Volume
    // 300 arrives as 44, and -1 marks a colour part the script didn't set.
    EXPECT_EQ(hooks.recorder->calls,
              (Lines{"rate 3 90 0", "position 3 90 65536", "position 3 90 514", "rate 3 90 131072",
                     "fader 458753 90 65536 0 0", "fader 458753 90 32768 100 200", "fader 458753 90 65536 0 0",
                     "releaseAllInGroup 90 200 2 1 1 1", "releaseAllInGroup 90 2147483647 0 0 1 0",
                     "releaseAll 90 2147483647 0 1", "volume 44", "volume 50", "pauseAll 90", "resumeAll 90",
                     "fixtureRgb " + fixture + " 255 1 2 3 -1 50 0", "groupRgb 7 -1 9 -1 -1 -1 2147483647",
                     "fixtureRgb " + fixture + " -1 -1 -1 4 -1 100 " + std::to_string(path),
                     "fixtureRgb " + fixture + " -1 -1 5 -1 -1 100 0",
                     "clearFixture " + fixture + " 100"}));
    // Position 514 is below one percent of 65536 and prints as 0%. Group names 'c' and 'AB' are
    // refused with a line and cause no call, and set_volume logs nothing, so this list and the
    // list of calls differ in length.
    const Lines expected = {
        "Script API: Set timeline Intro 100% rate to 0%",
        "Script API: Set timeline Intro 100% position to 100%",
        "Script API: Set timeline Intro 100% position to 0%",
        "Script API: Set timeline Intro 100% rate to 200%",
        "Script API: Set group Group 70 to 100%",
        "Script API: Set group Group 70 to 50% in 1.00s after 2.00s delay",
        "Script API: Set group Group 70 to 100%",
        "Script API: Release all not in group C in 2.00s",
        "Script API: Release all timelines in group A in default time",
        "Script API: Release all scenes in default time",
        "Script API: Invalid group name specified",
        "Script API: Invalid group name specified",
        "Script API: Pause all running timelines",
        "Script API: Resume all paused timelines",
        "Script API: Set IRGB override on fixture 12 to 255, 1, 2, 3 in 0.50s",
        "Script API: No fixtures locally patched while setting override for group 70",
        "Script API: Set Blue override on fixture 12 to 4 in 1.00s",
        "Script API: Set Green override on fixture 12 to 5 in 1.00s",
    };
    EXPECT_EQ(lines, expected);
    // A boolean isn't taken as a number here. The error ends the script, so it gets its own run
    // instead of cutting the long one short.
    const Lines failing = play("get_group(70):set_master_intensity(true)");
    ASSERT_FALSE(failing.empty());
    EXPECT_NE(failing.back().find("Script API: Can't convert unbound integer to fraction"), std::string::npos)
        << failing.back();
}

} // namespace
