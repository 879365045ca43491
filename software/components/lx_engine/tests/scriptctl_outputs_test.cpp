// Message, text slot, timecode, remote-site and DALI actions, with a real
// live-output consumer and an event filter on the application object.

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/universe.h"

#include "playback_test_support.h"
#include "triggers_test_support.h"

#include <QCoreApplication>
#include <QObject>

#include <cstring>
#include <vector>

namespace {

using TriggersTest::LogCapture;

// The live-output consumer: keeps each DALI record it is sent.
class ScriptctlConsumer : public QObject
{
public:
    // Only DALI output events are claimed. Everything else goes to QObject, so that the object's
    // ordinary events keep working.
    bool event(QEvent *e) override
    {
        if (e->type() != OutputLive::DaliOutputEvent::eventType())
            return QObject::event(e);
        // The record is copied out here because Qt deletes a posted event once it has been
        // delivered.
        records.push_back(static_cast<OutputLive::DaliOutputEvent *>(e)->address);
        return true;
    }
    std::vector<DaliAddress> records;
};

// Catches what actions post to the application object.
class ScriptctlAppFilter : public QObject
{
public:
    // Watches each event bound for the application object and keeps the payload of the two kinds
    // the actions post. Which kind it is must be settled by type before the cast.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == SendCirrowAlertEvent::eventType()) {
            const auto *alert = static_cast<SendCirrowAlertEvent *>(e);
            alerts.push_back({alert->notification, alert->time, alert->message});
        } else if (e->type() == RunCloudTaskEvent::eventType()) {
            tasks.push_back(static_cast<RunCloudTaskEvent *>(e)->task);
        }
        // False lets the event go on to the application object, so the filter observes without
        // changing the delivery.
        return false;
    }
    struct Alert
    {
        uint8_t notification;
        int64_t time;
        QString message;
    };
    std::vector<Alert> alerts;
    std::vector<QUuid> tasks;
};

TriggerValue scriptctlOutInteger(int32_t value)
{
    TriggerValue v;
    v.setInteger(value, -1);
    return v;
}
TriggerValue scriptctlOutText(const char *text)
{
    TriggerValue v;
    v.setString(text);
    return v;
}

// Builds a template from raw bytes plus its insertion points. The bytes are copied one at a time,
// so zeros and values above 0x7F survive, which the escaping test and the binary task id need.
SerialString scriptctlTemplate(const QByteArray &bytes, std::initializer_list<TriggerWildcard> points)
{
    SerialString pattern;
    for (char c : bytes)
        pattern.bytes.append(quint8(c));
    for (const TriggerWildcard &w : points)
        pattern.wildcards.append(w);
    return pattern;
}

// An insertion point covering width bytes from position. Left at 0xFFFF, variable means the one
// after the last used: after an explicit index 3, the next point takes variable 4.
TriggerWildcard scriptctlPoint(quint8 format, quint16 position, quint16 width, quint16 variable = 0xFFFF)
{
    TriggerWildcard w;
    w.kind = format;
    w.position = position;
    w.length = width;
    w.variable = variable;
    return w;
}

TEST(ScriptctlTemplate, InsertionsByFormat)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::vector<TriggerWildcard> points;
        TriggerValueList variables;
        QByteArray expected;
    };
    const TriggerValueList seven = {scriptctlOutInteger(7)};
    // A number is padded with zeros or cut to its last digits: width 2 makes 7 into 07 and 123
    // into 23. Short text overwrites only its own length, so xy over abcd gives xycd. An index
    // beyond the variables leaves the covered bytes alone, while a value that cannot be converted
    // removes them. A width may run past the end of the template and then takes the rest of it.
    const Case cases[] = {
        {"decimal", "T=__C", {scriptctlPoint(1, 2, 2)}, seven, "T=07C"},
        {"decimal cut to width", "T=__C", {scriptctlPoint(1, 2, 2)}, {scriptctlOutInteger(123)}, "T=23C"},
        {"bytes", "[__]", {scriptctlPoint(0, 1, 2)}, {scriptctlOutInteger(0x1234)}, QByteArray("[\x12\x34]")},
        {"hex", "____", {scriptctlPoint(2, 0, 4)}, {scriptctlOutInteger(0xAB)}, "00ab"},
        {"upper hex", "____", {scriptctlPoint(4, 0, 4)}, {scriptctlOutInteger(0xAB)}, "00AB"},
        {"short text", "<abcd>", {scriptctlPoint(3, 1, 4)}, {scriptctlOutText("xy")}, "<xycd>"},
        {"whole text", "<_>", {scriptctlPoint(3, 1, 0xFFFF)}, {scriptctlOutText("long text")}, "<long text>"},
        {"next variables", "_,_", {scriptctlPoint(1, 0, 1), scriptctlPoint(1, 2, 1)},
         {scriptctlOutInteger(1), scriptctlOutInteger(2)}, "1,2"},
        {"index then next", "_,_", {scriptctlPoint(1, 0, 1, 3), scriptctlPoint(1, 2, 1)},
         {scriptctlOutInteger(0), scriptctlOutInteger(1), scriptctlOutInteger(2), scriptctlOutInteger(3),
          scriptctlOutInteger(4)},
         "3,4"},
        {"missing variable", "a__b", {scriptctlPoint(1, 1, 2, 5)}, seven, "a__b"},
        {"failed conversion", "a__b", {scriptctlPoint(1, 1, 2)}, {scriptctlOutText("x")}, "ab"},
        {"wide decimal", "<__>", {scriptctlPoint(1, 1, 40)}, seven, "<" + QByteArray(39, '0') + "7"},
        {"failed width past the end", "ab", {scriptctlPoint(1, 1, 0xFFFF)}, {scriptctlOutText("x")}, "a"},
        {"width zero", "ab", {scriptctlPoint(1, 1, 0)}, seven, "ab"},
    };
    for (const Case &c : cases) {
        // The points are appended afterwards because the helper takes an initializer list and the
        // table holds vectors.
        SerialString pattern = scriptctlTemplate(c.bytes, {});
        for (const TriggerWildcard &w : c.points)
            pattern.wildcards.append(w);
        EXPECT_EQ(TriggerActions::expandTemplate(pattern, c.variables), c.expected) << c.name;
    }
    // A 0xffff-wide number is formatted whole, never into a small buffer.
    const SerialString huge = scriptctlTemplate("<_>", {scriptctlPoint(1, 1, 0xFFFF)});
    const QByteArray out = TriggerActions::expandTemplate(huge, seven);
    // The opening bracket and 65535 digits. The width also covers the closing bracket, so the last
    // byte is the digit 7.
    EXPECT_EQ(out.size(), 0xFFFF + 1);
    EXPECT_EQ(out.front(), '<');
    EXPECT_EQ(out.back(), '7');
}

TEST(ScriptctlTemplate, EscapedCopy)
{
    std::string escaped;
    // The length is given explicitly because the literal holds a zero byte, at which a plain C
    // string would end.
    TriggerActions::expandTemplate(scriptctlTemplate(QByteArray("a\0\t\n\r\x80\xff~", 8), {}), {}, &escaped);
    // Zero, tab, newline and carriage return become two-character escapes. Bytes from 0x80 up are
    // written in quotes as signed numbers, 0x80 as -128 and 0xFF as -1, and printable characters
    // stay as they are.
    EXPECT_EQ(escaped, "a\\0\\t\\n\\r'\\-128''\\-1'~");
}

// Runs one action at a time through TriggerActions and reads its effect from the consumer, the
// filter or the log. The consumer is not registered in SetUp, so a test can also check what
// happens without one.
class ScriptctlOutputs : public TriggersTest::TriggerProject
{
protected:
    void SetUp() override
    {
        TriggersTest::TriggerProject::SetUp();
        PlaybackTest::application().installEventFilter(&filter);
        event.time = 10;
    }
    void TearDown() override
    {
        PlaybackTest::application().removeEventFilter(&filter);
        // Runs after every test here, including those that never registered the consumer.
        OutputLive::unregisterConsumer(&consumer);
        // The mask and the text slots are shared instances that outlive the fixture, so settings
        // left in them would reach the next test.
        OutputLiveMask::instance().clear();
        TextSlots::instance().clear();
        TriggersTest::TriggerProject::TearDown();
    }
    // No event loop runs in these tests, so posted events arrive only when they are flushed here.
    void deliver() { QCoreApplication::sendPostedEvents(); }
    // Fills the parameters by position from the first. The list must not be longer than params, as
    // the index is not checked.
    static TriggerAction action(qint32 kind, std::initializer_list<quint32> params)
    {
        TriggerAction a;
        a.action.setType(kind);
        size_t i = 0;
        for (quint32 p : params)
            a.action.params[i++] = p;
        return a;
    }
    // Delivers before returning, so a caller can check records, alerts and tasks straight after
    // the call.
    void run(const TriggerAction &a, bool startup = false)
    {
        TriggerActions::run(engine, a, event, startup, 1);
        deliver();
    }
    TriggerAction dali(qint32 kind, std::array<quint8, 10> bytes, std::initializer_list<quint32> params)
    {
        TriggerAction a = action(kind, params);
        a.action.address.bytes = bytes;
        return a;
    }
    // Only these short addresses of the line are live: its DALI universe
    // takes its own mask.
    void liveDaliAddresses(quint8 line, uint64_t addresses)
    {
        // The universe is made on the first call only and keeps that call's line. Later calls in
        // the same test must name the same line, as they change nothing but the mask.
        if (!daliUniverse) {
            daliUniverse = add(Universe::ARRAY_ID, new Universe(1, UniverseKey{UniverseKey::Dali, line, 0}));
            Archive::EditTransaction edit(db);
            UsageTracker::registerUsageTypes(db);
            edit.commit();
        }
        OutputLiveMask::instance().setMaskType(OutputLiveMask::PerUniverse);
        // Bit n stands for short address n, and the 64 bits are split with the low half first:
        // address 5 gives the words 32 and 0.
        OutputLiveMask::instance().setUniverseMask(
            daliUniverse, OutputLiveMask::Mask{uint32_t(addresses), uint32_t(addresses >> 32)});
    }

    TriggerActionEngine engine;
    TriggerEvent event;
    ScriptctlConsumer consumer;
    ScriptctlAppFilter filter;
    // Zero until liveDaliAddresses has made the universe.
    Archive::ObjectId daliUniverse = 0;
};

TEST_F(ScriptctlOutputs, LogMessageAndRemoteSite)
{
    LogCapture log;
    // With 0xFFFF as first parameter the message comes from the template. Any other value is the
    // index of the captured variable to log instead.
    TriggerAction message = action(50, {0xFFFF, 4});
    message.action.serial = scriptctlTemplate("Level 100% at _", {scriptctlPoint(1, 14, 1)});
    // The second text holds a percent sequence that must reach the log unchanged, not be taken as
    // a format.
    event.capturedVariables = {scriptctlOutInteger(3), scriptctlOutText("from %s variable")};
    run(message);
    message.action.params[0] = 1;
    run(message);
    EXPECT_TRUE(log.contains(5, 4, "Level 100% at 3"));
    EXPECT_TRUE(log.contains(5, 4, "from %s variable"));

    log.reset();
    TriggerAction notify = action(51, {7, 0xFFFF});
    notify.action.serial = scriptctlTemplate("Door _ open", {scriptctlPoint(1, 5, 1)});
    // Taken before the action runs, so it is a lower bound for the alert's time.
    const auto before = std::chrono::system_clock::now();
    run(notify);
    // An empty message is logged but posts no alert, which is why only one alert is expected from
    // two runs.
    notify.action.serial = scriptctlTemplate("", {});
    run(notify);
    ASSERT_EQ(filter.alerts.size(), 1u);
    EXPECT_EQ(filter.alerts[0].notification, 7);
    EXPECT_EQ(filter.alerts[0].message, "Door 3 open");
    // Alert times count units of 100 ns, so the upper bound of 600000000 units allows one minute.
    const int64_t hundredNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count() / 100;
    EXPECT_GE(filter.alerts[0].time, hundredNs);
    EXPECT_LT(filter.alerts[0].time, hundredNs + 600000000LL);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ACTION Remote Site Notification: Door 3 open",
                                                     "ACTION Remote Site Notification: Message resolved to an empty string"}));

    log.reset();
    const QUuid task = QUuid::fromString(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"));
    TriggerAction run52 = action(52, {});
    // The task id travels as its 16 raw bytes in the template, while the text serves the log line.
    run52.action.serial = scriptctlTemplate(task.toRfc4122(), {});
    run52.action.text = QStringLiteral("Nightly 100%");
    run(run52);
    ASSERT_EQ(filter.tasks.size(), 1u);
    EXPECT_EQ(filter.tasks[0], task);
    // The percent sign of the task's text is doubled in this line, unlike in the logged messages
    // above.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ACTION Run Remote Site Task: Nightly 100%%"});
}

TEST_F(ScriptctlOutputs, TextSlotsAndTimecode)
{
    TextSlots::instance().define("time");
    TextSlots::instance().define("Lobby");
    std::vector<QString> heard;
    TextSlots::instance().addListener([&](const QString &name, const QString &text) { heard.push_back(name + "=" + text); });
    LogCapture log;
    // Both parameters at 0xFFFF take the slot name from the template and the new text from the
    // action itself.
    TriggerAction slot = action(18, {0xFFFF, 0xFFFF});
    slot.action.serial = scriptctlTemplate("time", {});
    slot.action.text = "12:00";
    run(slot);
    // The same slot that the action could set by its stored name is refused when a captured
    // variable names it.
    slot.action.params[0] = 0;
    event.capturedVariables = {scriptctlOutText("time"), scriptctlOutText(""), scriptctlOutText("Lobby"),
                               scriptctlOutText("Welcome")};
    run(slot);
    slot.action.params[0] = 1;
    run(slot);
    // Name from variable 2 and text from variable 3.
    slot.action.params = {2, 3};
    run(slot);
    QString text;
    ASSERT_TRUE(TextSlots::instance().getText("Lobby", text));
    EXPECT_EQ(text, "Welcome");
    // The two refused runs told the listener nothing.
    EXPECT_EQ(heard, (std::vector<QString>{"time=12:00", "Lobby=Welcome"}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "ACTION Set Text Slot: time set to 12:00",
                               "ACTION Set Text Slot: Captured variable (0) corresponds to a read-only text slot name",
                               "ACTION Set Text Slot: Captured variable (1) does not correspond to a text slot name",
                               "ACTION Set Text Slot: Lobby set to Welcome"}));
    EXPECT_EQ(log.lines()[0].level, 3);

    log.reset();
    // Milliseconds are rounded to the nearest frame and carried: 3723999 is 01:02:03.999, which is
    // 24.975 frames at 25 per second, so the seconds become 04. Bus numbers are logged counting
    // from one.
    run(action(19, {'e', 1, 3723999}));
    run(action(19, {'d', 0, 59999}));
    // This format character sets nothing that is logged, so the list below has two lines for three
    // runs.
    run(action(19, {'p', 2, 1000}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ACTION Set Timecode set bus 2 to 01:02:04.00 (EBU25)",
                                                     "ACTION Set Timecode set bus 1 to 00:01:00.00 (Film24)"}));
}

TEST_F(ScriptctlOutputs, DaliRecordsGoOnlyToLiveAddresses)
{
    LogCapture log;
    // Set Level on short address 5 of interface 2, level from a variable.
    const TriggerAction level = dali(24, {2, 0x45, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 8, 0xFFFF});
    TriggerValue real;
    // Reals are 16.16 fixed point, so this is 200.0 and the record carries 200.
    real.setReal(200 << 16);
    event.capturedVariables = {real};
    run(level);
    EXPECT_TRUE(consumer.records.empty());
    EXPECT_TRUE(log.lines().empty());

    OutputLive::registerConsumer(&consumer);
    // A registered consumer is not enough: with no live address the record is held back, without a
    // log line.
    liveDaliAddresses(2, 0);
    run(level);
    EXPECT_TRUE(consumer.records.empty());
    // Bit 5 matches the address byte 0x45, which is 0x40 plus short address 5.
    liveDaliAddresses(2, uint64_t(1) << 5);
    run(level);
    ASSERT_EQ(consumer.records.size(), 1u);
    EXPECT_EQ(consumer.records[0].bytes[4], 200);

    consumer.records.clear();
    // The top level sent is 254, so 255 is lowered to it. 256 is refused with a log line and gives
    // no record.
    const std::pair<int32_t, int> levels[] = {{255, 254}, {0, 0}};
    for (const auto &l : levels) {
        event.capturedVariables = {scriptctlOutInteger(l.first)};
        run(level);
    }
    event.capturedVariables = {scriptctlOutInteger(256)};
    run(level);
    ASSERT_EQ(consumer.records.size(), 2u);
    EXPECT_EQ(consumer.records[0].bytes[4], 254);
    EXPECT_EQ(consumer.records[1].bytes[4], 0);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ACTION DALI Set Level: Captured variable (256) is not a valid intensity"});

    // Group and ballast addresses from variables.
    liveDaliAddresses(2, ~uint64_t(0));
    consumer.records.clear();
    log.reset();
    // The first parameter is the variable holding the address. Groups run from 0 to 15 and are
    // added to 0x80, so 15 gives 0x8F.
    const TriggerAction command = dali(26, {2, 0x80, 3, 0, 0, 0, 0, 0, 0, 0}, {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF});
    for (int32_t group : {15, 16}) {
        event.capturedVariables = {scriptctlOutInteger(group)};
        run(command);
    }
    TriggerAction ballast = command;
    // The stored address byte decides how the variable is read: from 0x40 it is a ballast number,
    // counted from 1 to 64, so 1 gives 0x40 and 64 gives 0x7F.
    ballast.action.address.bytes[1] = 0x40;
    for (int32_t number : {1, 64, 65, 0}) {
        event.capturedVariables = {scriptctlOutInteger(number)};
        run(ballast);
    }
    ASSERT_EQ(consumer.records.size(), 3u);
    EXPECT_EQ(consumer.records[0].bytes[1], 0x8F);
    EXPECT_EQ(consumer.records[1].bytes[1], 0x40);
    EXPECT_EQ(consumer.records[2].bytes[1], 0x7F);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ACTION DALI Command: Captured variable (16) is not a valid DALI group",
                                                     "ACTION DALI Command: Captured variable (65) is not a valid DALI ballast",
                                                     "ACTION DALI Command: Captured variable (0) is not a valid DALI ballast"}));

    // Recall Scene makes the record a scene record; fades 0..15.
    consumer.records.clear();
    log.reset();
    // The second parameter names the scene variable and the last the fade variable. The stored
    // scene 9 is replaced by the captured 12.
    TriggerAction recall = dali(25, {2, 0x41, 0, 0, 9, 0, 0, 0, 0, 0}, {0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 1});
    event.capturedVariables = {scriptctlOutInteger(12), scriptctlOutInteger(15)};
    run(recall);
    // An invalid fade stops the whole action, so the valid scene is not sent either.
    event.capturedVariables = {scriptctlOutInteger(12), scriptctlOutInteger(16)};
    run(recall);
    event.capturedVariables = {scriptctlOutText("x")};
    run(recall);
    ASSERT_EQ(consumer.records.size(), 1u);
    EXPECT_EQ(consumer.records[0].bytes[2], 1);
    EXPECT_EQ(consumer.records[0].bytes[4], 12);
    EXPECT_EQ(consumer.records[0].bytes[3], 15);
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "ACTION DALI Recall Scene: Captured variable (16) is not a valid fade time");
    // Only the start of the message is compared, leaving the part in brackets open.
    EXPECT_EQ(texts[1].rfind("ACTION DALI Recall Scene: Variable type unsuitable for scene (", 0), 0u);

    log.reset();
    // The captured text is still unsuitable, yet only the startup message appears: the block comes
    // before the variables are read.
    run(recall, true);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ACTION DALI Recall Scene: Output is blocked when running time triggers at startup"});
}

TEST_F(ScriptctlOutputs, DaliColourRecords)
{
    // Every address is live as the mask is constructed.
    OutputLive::registerConsumer(&consumer);
    // Type 7: red from the stored bytes gives red's chromaticity.
    run(dali(24, {0, 0x40, 7, 0, 0, 0, 0, 255, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0xFFFF}));
    // Without colour bits x and y are left unchanged at the ballast.
    run(dali(24, {0, 0x40, 7, 0, 0, 0, 0, 255, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 8, 0xFFFF}));
    // Type 9: unflagged components are sent as 255, the level too.
    event.capturedVariables = {scriptctlOutInteger(10), scriptctlOutInteger(20)};
    // Flags 0x05 keep the first and third components, bytes 4 and 6, filled from variables 0 and 1
    // as 10 and 20. The stored 2, 4, 5 and 6 give way to 255.
    run(dali(24, {0, 0x40, 9, 0, 1, 2, 3, 4, 5, 6}, {0xFFFF, 0xFFFF, 0, 0xFFFF, 1, 0xFFFF, 0xFFFF, 0x05, 0xFFFF}));
    ASSERT_EQ(consumer.records.size(), 3u);
    // The X, Y and Z of red in sRGB, divided by their sum. That gives about 0.640 and 0.330, sent
    // as 163 and 84 after cutting off the fraction.
    const double x = 0.4124 / (0.4124 + 0.2126 + 0.0193);
    const double y = 0.2126 / (0.4124 + 0.2126 + 0.0193);
    EXPECT_EQ(consumer.records[0].bytes[4], int(x * 255));
    EXPECT_EQ(consumer.records[0].bytes[5], int(y * 255));
    EXPECT_EQ(consumer.records[0].bytes[6], 255);
    EXPECT_EQ(consumer.records[1].bytes[4], 255);
    EXPECT_EQ(consumer.records[1].bytes[5], 255);
    // Byte 6 follows flag 8: the first record lacks it and carries 255, while this one has it and
    // carries the stored 0.
    EXPECT_EQ(consumer.records[1].bytes[6], 0);
    const std::array<quint8, 10> expected = {0, 0x40, 9, 0, 10, 255, 20, 255, 255, 255};
    EXPECT_EQ(consumer.records[2].bytes, expected);
}

} // namespace
