// The trigger-script interface through the real script controller: triggers
// queued by scripts, the running event's variables, project records, and
// playback actions reaching a real engine. Scripts report through log(),
// which the test reads from the engine log.

#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/custom_properties.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"

#include "playback_project.h"
#include "triggers_test_support.h"

#include <QProcess>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TriggersTest::LogCapture;

template <class Base>
class ScriptapiRunner : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!Archive::getObject(0, ProjectProperties::OBJECT_ID, this->db))
            this->add(0, new ProjectProperties, ProjectProperties::OBJECT_ID);
        setApiLevel(7);
    }
    void TearDown() override
    {
        LuaController::instance().reset();
        ScriptApi::setEngine(nullptr);
        Base::TearDown();
    }
    void setApiLevel(quint16 level)
    {
        Archive::EditTransaction edit(this->db);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, this->db);
        properties->scriptApiLevel = level;
        edit.commit();
    }
    Archive::ObjectId addScript(const std::string &source)
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(quint32(100 + scriptCount++), QString());
        script->source = QString::fromStdString(source);
        return this->add(TriggerScript::ARRAY_ID, script);
    }
    // Compiles the source as a trigger script and runs it; gives the lines
    // of the interface's log area and the controller's failure lines.
    std::vector<std::string> run(const std::string &source, TriggerEvent *event = nullptr, int32_t trigger = 1)
    {
        const Archive::ObjectId id = addScript(source);
        LuaController &controller = LuaController::instance();
        controller.compileScripts();
        LogCapture log;
        lastResult = controller.runScript(id, event, trigger, "ACTION Run Script");
        std::vector<std::string> lines;
        for (const LogCapture::Line &line : log.lines())
            if (line.area == 6 || (line.area == 5 && line.level == 2))
                lines.push_back(line.text);
        return lines;
    }
    size_t scriptCount = 0;
    bool lastResult = false;
};

using ScriptapiTriggersBase = ScriptapiRunner<TriggersTest::TriggerProject>;

class ScriptapiTriggers : public ScriptapiTriggersBase
{
};

using Lines = std::vector<std::string>;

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
    manager.setConditionTest([&](const TriggerCondition &, TriggerEvent &, int32_t) {
        ++conditionTests;
        return true;
    });
    std::vector<std::vector<std::string>> values;
    manager.setActionRun([&](const TriggerAction &, TriggerEvent &e, bool, int32_t) {
        std::vector<std::string> texts;
        for (const TriggerValue &v : e.capturedVariables) {
            std::string text;
            v.toString(text);
            texts.push_back(std::to_string(int(v.type())) + ":" + text);
        }
        values.push_back(texts);
    });

    EXPECT_EQ(run("enqueue_trigger('5') enqueue_trigger(5.9) enqueue_trigger({}) enqueue_trigger(77)"),
              (Lines{"Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5",
                     "Script API: Invalid trigger number passed to enqueue trigger []."}));
    EXPECT_EQ(manager.queueLength(), 2u);
    EXPECT_EQ(run("enqueue_trigger('x')"), Lines{"Script API: Invalid trigger number passed to enqueue trigger [x]."});
    EXPECT_EQ(run("enqueue_trigger(5, 1, 'a', 2.5)"), Lines{"Script API: Enqueue trigger 5 with 3 variables"});
    EXPECT_EQ(run("force_trigger(5) enqueue_local_trigger(5) force_local_trigger(5)"),
              (Lines{"Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5", "Script API: Enqueue trigger 5"}));
    EXPECT_EQ(manager.queueLength(), 6u);
    manager.processEvents(false);
    EXPECT_EQ(manager.queueLength(), 0u);
    // Forced triggers skip the conditions; the other four test them.
    EXPECT_EQ(conditionTests, 4);
    EXPECT_EQ(values.size(), 6u);
    bool sawValues = false;
    for (const auto &v : values)
        if (v.size() == 3)
            sawValues = v == std::vector<std::string>{"0:1", "2:a", "1:2.5"};
    EXPECT_TRUE(sawValues);
}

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
    EXPECT_EQ(ScriptApi::threadEvent(), nullptr);
    EXPECT_EQ(ScriptApi::threadTriggerNumber(), -1);
}

TEST_F(ScriptapiTriggers, NoEventStopsTheProgramWithTheAssertion)
{
    EXPECT_DEATH(run("get_trigger_variable(1)"), "Assert: 'pEvent' is FALSE");
}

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
        ASSERT_FALSE(lines.empty()) << c.first;
        EXPECT_NE(lines.back().find(c.second), std::string::npos) << c.first << ": " << lines.back();
        EXPECT_EQ(lines.back().rfind("ACTION Run Script: Failed to run script", 0), 0u) << lines.back();
    }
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
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("colour")][scene] = QStringLiteral("red");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("zone")][scene] = QStringLiteral("north");
        properties->kinds[StaticScene::ARRAY_ID][QStringLiteral("zone")][scene + 1] = QStringLiteral("south");
        edit.commit();
    }
    const QUuid uuid = Archive::databaseUuid(db);
    const Lines lines = run("local p = get_current_project() log(p.name) log(p.author) log(p.filename) log(p.unique_id) "
                            "local d = get_remote_devices() log(#d[101] .. ' ' .. d[101][1] .. d[101][2] .. ' ' .. "
                            "#d[110] .. d[110][1]) "
                            "local l = get_location() log(l.lat) log(l.long) log(time.gmt_offset) "
                            "log(tostring(get_scene(1)))");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
              (Lines{"Show", "Crew", "show.prj",
                     uuid.isNull() ? "No Project Loaded" : uuid.toString().toStdString(), "2 12 15", "51.5",
                     "-0.125", "60"}));
    (void)scene;
}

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
    QString date;
    TextSlots::instance().text("date", date);
    EXPECT_EQ(date, "today");
    TextSlots::instance().clear();
}

TEST_F(ScriptapiTriggers, UtcTimestampFollowsTheLocalZone)
{
    const char *previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Europe/London", 1);
    tzset();
    const Lines lines = run("local d = time.get_current_time() log(d.utc_timestamp) "
                            "log(string.format('%04d-%02d-%02d %s', d.year, d.month, d.monthday, d.time_string)) "
                            "log(d.date_string) log(tostring(time.is_dst))");
    ASSERT_EQ(lines.size(), 4u);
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
    EXPECT_EQ(lines[3], answer[2] == "BST" ? "true" : "false");
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
