#include "triggers_test_support.h"

#include "lx_engine/io_modules/trigger_event.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

using TriggersTest::LogCapture;
using TriggersTest::TriggerProject;

TEST(TriggersEvent, DefaultRecord)
{
    TriggerEvent event;
    event.value = 5;
    event.capturedVariables.emplace_back();
    event.reset();
    EXPECT_EQ(event.type, 37);
    EXPECT_EQ(event.time, INT64_MAX);
    EXPECT_EQ(event.origin[0], 100);
    EXPECT_EQ(event.origin[1], 1);
    EXPECT_EQ(event.flags(), 0xDFFF);
    EXPECT_TRUE(event.propagate);
    EXPECT_TRUE(event.testConditions);
    EXPECT_FALSE(event.aimed);
    EXPECT_EQ(event.value, -1);
    EXPECT_TRUE(event.capturedVariables.empty());
}

TEST(TriggersEvent, RecordsComeFromThePoolAndGoBack)
{
    TriggerEventPool &pool = TriggerEventPool::instance();
    const size_t before = pool.inUse();
    {
        std::vector<std::unique_ptr<TriggerEvent>> events;
        for (int i = 0; i < 100; ++i) {
            events.push_back(std::make_unique<TriggerEvent>());
            events.back()->capturedVariables.resize(3);
            events.back()->payloads.push_back(QByteArray("payload"));
        }
        EXPECT_EQ(pool.inUse(), before + 100);
    }
    EXPECT_EQ(pool.inUse(), before);
}

class TriggersEventProject : public TriggerProject
{
};

TEST_F(TriggersEventProject, AimedEventsTakeTheirTriggersKind)
{
    const auto flagTrigger = addTrigger(setup(1, 4));
    const auto badKind = addTrigger(setup(2, 40));
    TriggerEvent event;
    struct Case
    {
        int32_t id;
        bool test;
        bool propagate;
        int32_t kind;
        uint16_t flags;
    };
    const Case cases[] = {
        {int32_t(flagTrigger), true, false, 4, 0x7FFF},
        {int32_t(flagTrigger), false, true, 4, 0xBFFF},
        {-2, false, false, 29, 0x3FFF},
        {-3, true, true, 33, 0xFFFF},
        // A trigger that is gone, or of a kind past the table, is dropped on arrival.
        {999, true, true, 29, 0xFFFF},
        {int32_t(badKind), true, true, 29, 0xFFFF},
    };
    for (const Case &c : cases) {
        event.forTrigger(c.id, c.test, c.propagate);
        EXPECT_EQ(event.type, c.kind) << c.id;
        EXPECT_EQ(event.flags(), c.flags) << c.id;
        EXPECT_EQ(event.value, c.id);
    }
    event.forTrigger(-3, true, true);
    EXPECT_EQ(event.ioModuleTriggerIndex(), IOM_TRIGGER_INTERFACE);
}

TEST_F(TriggersEventProject, MatchFillsTheCapturedVariablesOfOpenFieldsAndLogs)
{
    const auto timeline = addTimeline(12);
    LogCapture log;
    TriggerEventSpec anyTimeline;
    anyTimeline.setType(2);
    anyTimeline.params[0] = 0xFFFFFFFF;
    TriggerEventSpec thatTimeline = anyTimeline;
    thatTimeline.params[0] = timeline;
    TriggerEventSpec otherTimeline = anyTimeline;
    otherTimeline.params[0] = timeline + 1;

    TriggerEvent event;
    event.type = 2;
    event.value = int32_t(timeline);
    event.capturedVariables.emplace_back();
    ASSERT_TRUE(event.match(2, anyTimeline, 7));
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    int32_t number = 0;
    ASSERT_TRUE(event.capturedVariables[0].toInteger(number));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(event.capturedVariables[0].range(), -1);
    ASSERT_TRUE(event.match(2, thatTimeline, 8));
    EXPECT_TRUE(event.capturedVariables.empty());
    EXPECT_FALSE(event.match(2, otherTimeline, 9));
    ASSERT_TRUE(event.match(3, thatTimeline, 10));
    ASSERT_TRUE(event.match(5, thatTimeline, 11));

    TriggerEventSpec anyFlag;
    anyFlag.setType(4);
    anyFlag.params = {quint32(timeline), 0xFFFFFFFF};
    event.secondValue = 6;
    ASSERT_TRUE(event.match(4, anyFlag, 12));
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    EXPECT_EQ(event.capturedVariables[0].rawValue(), 6);
    anyFlag.params[1] = 5;
    EXPECT_FALSE(event.match(4, anyFlag, 13));

    TriggerEventSpec startup;
    startup.setType(0);
    EXPECT_TRUE(event.match(0, startup, 14));
    TriggerEventSpec scene;
    scene.setType(31);
    scene.params[0] = 3;
    event.value = 3;
    EXPECT_TRUE(event.match(31, scene, 15));
    EXPECT_TRUE(event.match(32, scene, 16));

    TriggerEventSpec dmx;
    dmx.setType(35);
    dmx.params[0] = 1;
    event.value = 1;
    EXPECT_TRUE(event.match(35, dmx, 17));
    event.value = 0;
    EXPECT_FALSE(event.match(35, dmx, 18));
    dmx.params[0] = 0;
    EXPECT_TRUE(event.match(36, dmx, 19));

    TriggerEventSpec time;
    time.setType(6);
    EXPECT_FALSE(event.match(6, time, 20, 7));
    EXPECT_FALSE(event.match(9, time, 21));

    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Trigger 7 (Timeline Start): Matched",
                               "Trigger 8 (Timeline Start): Matched",
                               "Trigger 10 (Timeline End): Matched",
                               "Trigger 11 (Timeline Release): Matched",
                               "Trigger 12 (Flag): Matched",
                               "Trigger 14 (Startup): Matched",
                               "Trigger 15 (Scene Started): Matched",
                               "Trigger 16 (Scene Release): Matched",
                               "Trigger 17 (DMX Input State): Input detected",
                               "Trigger 19 (Remote Site Connection State): Remote Site disconnected",
                           }));
    for (const auto &line : log.lines())
        EXPECT_TRUE(line.area == 5 && line.level == 4) << line.text;
}

TEST(TriggersEvent, MergeRules)
{
    auto make = [](int32_t kind) {
        TriggerEvent e;
        e.type = kind;
        e.value = 1;
        e.secondValue = 2;
        e.time = 10;
        return e;
    };
    for (int32_t kind : {6, 11, 13, 14, 15}) {
        TriggerEvent waiting = make(kind);
        TriggerEvent newer = make(kind);
        newer.value = 9;
        EXPECT_TRUE(waiting.mergeFrom(newer)) << kind;
        EXPECT_EQ(waiting.value, 1) << kind;
    }
    for (int32_t kind : {0, 2, 3, 4, 5, 31, 32, 33}) {
        TriggerEvent waiting = make(kind);
        EXPECT_FALSE(waiting.mergeFrom(make(kind))) << kind;
    }
    TriggerEvent waiting = make(6);
    TriggerEvent other = make(11);
    EXPECT_FALSE(waiting.mergeFrom(other));
    other = make(6);
    other.origin[1] = 2;
    EXPECT_FALSE(waiting.mergeFrom(other));
    other = make(6);
    other.mergeField = 3;
    EXPECT_FALSE(waiting.mergeFrom(other));

    TriggerEvent table = make(23);
    table.payloads.push_back("abc");
    TriggerEvent newer = make(23);
    newer.payloads.push_back("abc");
    newer.value = 7;
    newer.secondValue = 8;
    newer.time = 99;
    ASSERT_TRUE(table.mergeFrom(newer));
    EXPECT_EQ(table.value, 7);
    EXPECT_EQ(table.secondValue, 8);
    EXPECT_EQ(table.time, 99);
    newer.payloads[0] = "abd";
    EXPECT_FALSE(table.mergeFrom(newer));

    TriggerEvent bytes = make(24);
    bytes.payloads.push_back("x");
    TriggerEvent newerBytes = make(24);
    newerBytes.payloads.push_back("x");
    newerBytes.value = 5;
    newerBytes.secondValue = 6;
    newerBytes.time = 50;
    ASSERT_TRUE(bytes.mergeFrom(newerBytes));
    EXPECT_EQ(bytes.value, 5);
    EXPECT_EQ(bytes.secondValue, 2);
    EXPECT_EQ(bytes.time, 50);
}

} // namespace
