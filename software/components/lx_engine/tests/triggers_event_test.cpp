/*
 * Checks the trigger event record: its defaults, packed layout, deep copies, pooled memory,
 * matching against trigger definitions and merging with a waiting event. The record has a fixed
 * part that can be compared as raw bytes, and behind it two growing lists, the captured variables
 * and the payloads. matches() empties and refills the captured variables on each call, so their
 * content belongs to the latest match only. absorb() is called on the waiting event and tells
 * whether the newer one has been merged into it. The project tests add real triggers and timelines
 * first, because aiming and matching look them up.
 */
#include "triggers_test_support.h"

#include "lx_engine/io_modules/trigger_event.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

using TriggersTest::LogCapture;
using TriggersTest::TriggerProject;

TEST(TriggersEvent, DefaultRecord)
{
    TriggerEvent event;
    // The record is filled with other values first, so that makeDefault() is shown to reset a used
    // record and not just to agree with a new one.
    event.setObjectId(5);
    event.setSecondValue(9);
    event.capturedVariables.emplace_back();
    event.payloads.emplace_back("x");
    event.makeDefault();
    EXPECT_EQ(int32_t(event.type), 37);
    EXPECT_EQ(int64_t(event.time), INT64_MAX);
    EXPECT_EQ(event.origin[0], 100);
    EXPECT_EQ(event.origin[1], 1);
    // All bits are set but 0x2000, the one that marks an event as aimed at a trigger. Propagating
    // (0x8000) and testing conditions (0x4000) are therefore on by default.
    EXPECT_EQ(event.flags(), 0xDFFF);
    EXPECT_TRUE(event.propagate());
    EXPECT_TRUE(event.testConditions());
    EXPECT_FALSE(event.aimed());
    EXPECT_EQ(event.objectId(), -1);
    EXPECT_EQ(event.secondValue(), 0);
    EXPECT_TRUE(event.capturedVariables.empty());
    EXPECT_TRUE(event.payloads.empty());
}

TEST(TriggersEvent, FixedPartIsPackedAndCopiesAreDeep)
{
    // The sizes add up without padding: 4 bytes of type, 8 of time, 2 of origin, 1030 of data and
    // 2 of flags make 1046. Natural alignment would move the time from offset 4 to 8.
    EXPECT_EQ(sizeof(TriggerEventFixed), 1046u);
    EXPECT_EQ(offsetof(TriggerEventFixed, time), 4u);
    EXPECT_EQ(offsetof(TriggerEventFixed, origin), 12u);
    EXPECT_EQ(offsetof(TriggerEventFixed, data), 14u);
    EXPECT_EQ(offsetof(TriggerEventFixed, flagWord), 1044u);

    TriggerEvent event;
    event.type = TRIGGER_IO_MODULE;
    event.setIoModule(0x1234, 0x01020304, 77);
    // type number, then the instance id and the match id unaligned behind it
    EXPECT_EQ(event.data[0], 0x34);
    EXPECT_EQ(event.data[1], 0x12);
    EXPECT_EQ(event.data[2], 0x04);
    EXPECT_EQ(event.data[5], 0x01);
    EXPECT_EQ(event.data[6], 77);
    EXPECT_EQ(event.ioModuleInstance(), 0x01020304);
    EXPECT_EQ(event.ioModuleMatchId(), 77);
    // This is the last data byte, just before the flag word at 14 + 1030 = 1044, so the comparison
    // below covers a record filled to its end. Comparing raw bytes works only because the packed
    // part has no padding.
    event.data[1029] = 0xAB;
    TriggerValue value;
    value.setInteger(4, -1);
    event.capturedVariables.push_back(value);
    event.payloads.push_back("bytes");

    TriggerEvent copy = event;
    EXPECT_EQ(std::memcmp(static_cast<const TriggerEventFixed *>(&copy),
                          static_cast<const TriggerEventFixed *>(&event), sizeof(TriggerEventFixed)),
              0);
    // Changing the copy must not show in the original. QByteArray shares its data until one side
    // writes, so the write to the payload makes the copy take its own bytes.
    copy.capturedVariables[0].setInteger(5, -1);
    copy.payloads[0][0] = 'B';
    EXPECT_EQ(event.capturedVariables[0].rawValue(), 4);
    EXPECT_EQ(event.payloads[0], QByteArray("bytes"));

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(specialTimeAt(i).isValid()) << i;
    EXPECT_FALSE(specialTimeAt(4).isValid());
}

TEST(TriggersEvent, RecordsComeFromThePoolAndGoBack)
{
    TriggerEventPool &pool = TriggerEventPool::instance();
    // The count is compared with its value at the start, not with 0, because records from
    // elsewhere may still be alive. The inner block destroys the vector, and with it all 100
    // records, before the count is read again.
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
    // One event is reused for all cases, so forTrigger() has to set the kind, flags, target and
    // time afresh and leave no captured variables from the call before.
    TriggerEvent event;
    struct Case
    {
        int32_t id;
        bool test;
        bool propagate;
        int32_t kind;
        uint16_t flags;
    };
    // An aimed event has 0x2000 set, and the two arguments switch the bits above it. With
    // conditions tested but no propagation the flags are 0x7FFF, the other way round 0xBFFF, and
    // with both off 0x3FFF.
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
        EXPECT_EQ(int32_t(event.type), c.kind) << c.id;
        EXPECT_EQ(event.flags(), c.flags) << c.id;
        // Only the low 16 bits of the id are kept as the target, so -2 reads back as 65534.
        EXPECT_EQ(event.targetTrigger(), uint16_t(c.id));
        EXPECT_EQ(int64_t(event.time), INT64_MAX);
        EXPECT_TRUE(event.capturedVariables.empty());
    }
    event.forTrigger(-3, true, true);
    EXPECT_EQ(event.ioModuleTriggerIndex(), IOM_TRIGGER_INTERFACE);
}

TEST_F(TriggersEventProject, MatchFillsTheCapturedVariablesOfOpenFieldsAndLogs)
{
    auto *flagged = new Timeline;
    flagged->setUserId(UserObjectId(12, QString()));
    flagged->flags().insert({4000, 4});
    flagged->flags().insert({8000, 8});
    const auto timeline = add(Timeline::ARRAY_ID, flagged);
    LogCapture log;
    TriggerEventSpec anyTimeline;
    anyTimeline.setType(2);
    // 0xFFFFFFFF leaves a field open: it accepts any object, and the object found is captured. A
    // field with a fixed value is compared and captures nothing.
    anyTimeline.params[0] = 0xFFFFFFFF;
    TriggerEventSpec thatTimeline = anyTimeline;
    thatTimeline.params[0] = timeline;
    TriggerEventSpec otherTimeline = anyTimeline;
    otherTimeline.params[0] = timeline + 1;

    TriggerEvent event;
    event.type = 2;
    event.setObjectId(int32_t(timeline));
    event.capturedVariables.emplace_back();
    ASSERT_TRUE(event.matches(2, anyTimeline, 7));
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    int32_t number = 0;
    ASSERT_TRUE(event.capturedVariables[0].toInteger(number));
    // The captured value is the user number 12, not the timeline's index in its array, which is
    // what the event itself carries.
    EXPECT_EQ(number, 12);
    EXPECT_EQ(event.capturedVariables[0].range(), -1);
    ASSERT_TRUE(event.matches(2, thatTimeline, 8));
    EXPECT_TRUE(event.capturedVariables.empty());
    EXPECT_FALSE(event.matches(2, otherTimeline, 9));
    // The first argument chooses the rule and the name in the log. The event and the definition
    // both still say type 2 here, yet kinds 3 and 5 match and are logged as End and Release.
    ASSERT_TRUE(event.matches(3, thatTimeline, 10));
    ASSERT_TRUE(event.matches(5, thatTimeline, 11));

    TriggerEventSpec anyFlag;
    anyFlag.setType(4);
    anyFlag.params = {quint32(timeline), 0xFFFFFFFF};
    event.setSecondValue(6);
    // Flag 6 has no entry of its own: the entry of flag 4 below it counts.
    ASSERT_TRUE(event.matches(4, anyFlag, 12));
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    EXPECT_EQ(event.capturedVariables[0].rawValue(), 4000);
    // A fixed flag number is compared exactly. Event flag 6 does not match 5, although an open
    // field would fall back to the entry of a lower flag.
    anyFlag.params[1] = 5;
    EXPECT_FALSE(event.matches(4, anyFlag, 13));

    TriggerEventSpec startup;
    startup.setType(0);
    EXPECT_TRUE(event.matches(0, startup, 14));
    TriggerEventSpec scene;
    scene.setType(31);
    scene.params[0] = 3;
    event.setObjectId(3);
    EXPECT_TRUE(event.matches(31, scene, 15));
    EXPECT_TRUE(event.matches(32, scene, 16));

    TriggerEventSpec dmx;
    dmx.setType(35);
    dmx.params[0] = 1;
    // For the DMX input and remote site kinds the object id carries the state itself, 0 or 1, and
    // it has to equal the definition's first parameter.
    event.setObjectId(1);
    EXPECT_TRUE(event.matches(35, dmx, 17));
    event.setObjectId(0);
    EXPECT_FALSE(event.matches(35, dmx, 18));
    dmx.params[0] = 0;
    EXPECT_TRUE(event.matches(36, dmx, 19));

    TriggerEventSpec time;
    time.setType(6);
    EXPECT_FALSE(event.matches(6, time, 20, 7));
    EXPECT_FALSE(event.matches(9, time, 21));

    // The whole list is compared in order, so it also proves that the calls numbered 9, 13, 18, 20
    // and 21, which did not match, logged nothing.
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

TEST_F(TriggersEventProject, OpenDefinitionsAndMissingObjects)
{
    const auto timeline = addTimeline(3);
    TriggerEvent event;
    event.type = TRIGGER_TIMELINE_FLAG;
    event.setObjectId(int32_t(timeline));
    event.setSecondValue(2);

    // Matching empties the values even when the answer is no.
    TriggerEventSpec other;
    other.setType(4);
    other.params = {quint32(timeline + 5), 0xFFFFFFFF};
    event.capturedVariables.emplace_back();
    EXPECT_FALSE(event.matches(4, other, 1));
    EXPECT_TRUE(event.capturedVariables.empty());

    // Any timeline takes every flag, whatever flag the definition names;
    // a timeline without flags has no entry, INT_MAX.
    TriggerEventSpec anyTimeline;
    anyTimeline.setType(4);
    anyTimeline.params = {0xFFFFFFFF, 9};
    ASSERT_TRUE(event.matches(4, anyTimeline, 2));
    ASSERT_EQ(event.capturedVariables.size(), 1u);
    EXPECT_EQ(event.capturedVariables[0].rawValue(), 3);
    anyTimeline.params[1] = 0xFFFFFFFF;
    // With both fields open the timeline's number comes first and the flag's entry second. Code
    // that reads the values by position depends on this order.
    ASSERT_TRUE(event.matches(4, anyTimeline, 3));
    ASSERT_EQ(event.capturedVariables.size(), 2u);
    EXPECT_EQ(event.capturedVariables[1].rawValue(), INT_MAX);

    // A deleted timeline or scene still matches an open definition, with no value.
    TriggerEventSpec anyStart;
    anyStart.setType(2);
    anyStart.params[0] = 0xFFFFFFFF;
    // This id is well past the timeline that was added, so it stands for an object deleted after
    // its event was raised.
    event.setObjectId(int32_t(timeline + 100));
    EXPECT_TRUE(event.matches(2, anyStart, 4));
    EXPECT_TRUE(event.capturedVariables.empty());
    EXPECT_TRUE(event.matches(4, anyTimeline, 5));
    EXPECT_TRUE(event.capturedVariables.empty());
    EXPECT_TRUE(event.matches(31, anyStart, 6));
    EXPECT_TRUE(event.capturedVariables.empty());
}

TEST(TriggersEvent, AbsorbRules)
{
    auto make = [](int32_t kind) {
        TriggerEvent e;
        e.type = kind;
        e.setObjectId(1);
        e.setSecondValue(2);
        e.time = 10;
        return e;
    };
    // For these kinds a second event adds nothing: the waiting one absorbs it even with a
    // different object id, and keeps its own id 1 and time 10.
    for (int32_t kind : {6, 11, 13, 14, 15}) {
        TriggerEvent waiting = make(kind);
        TriggerEvent newer = make(kind);
        newer.setObjectId(9);
        newer.time = 20;
        EXPECT_TRUE(waiting.absorb(newer)) << kind;
        EXPECT_EQ(waiting.objectId(), 1) << "duplicates copy nothing " << kind;
        EXPECT_EQ(int64_t(waiting.time), 10) << kind;
    }
    // These kinds are kept apart even when the two events are identical, so that each start, flag
    // or release is handled in its own right.
    for (int32_t kind : {0, 2, 3, 4, 5, 31, 32, 33}) {
        TriggerEvent waiting = make(kind);
        EXPECT_FALSE(waiting.absorb(make(kind))) << kind;
    }
    TriggerEvent waiting = make(6);
    TriggerEvent other = make(11);
    EXPECT_FALSE(waiting.absorb(other));
    other = make(6);
    other.origin[1] = 2;
    EXPECT_FALSE(waiting.absorb(other));
    other = make(6);
    other.origin[0] = 7;
    EXPECT_FALSE(waiting.absorb(other));
    other = make(6);
    // Default flags have the whole merge field set, so writing 3 there gives this event a
    // different source, and the two must not merge.
    other.setFlags(uint16_t((other.flags() & ~TriggerEvent::MERGE_FIELD_MASK) | 3));
    EXPECT_FALSE(waiting.absorb(other));
    // Only the source key counts among the flags.
    other = make(6);
    other.setFlags(uint16_t(other.flags() & ~TriggerEvent::PROPAGATE));
    EXPECT_TRUE(waiting.absorb(other));

    TriggerEvent table = make(23);
    table.payloads.push_back("abc");
    TriggerEvent newer = make(23);
    newer.payloads.push_back("abc");
    newer.setObjectId(7);
    newer.setSecondValue(8);
    newer.time = 99;
    // Kind 23 merges only when the payloads are equal, and then the waiting event takes over both
    // ids and the time of the newer one. Merging therefore keeps the latest state.
    ASSERT_TRUE(table.absorb(newer));
    EXPECT_EQ(table.objectId(), 7);
    EXPECT_EQ(table.secondValue(), 8);
    EXPECT_EQ(int64_t(table.time), 99);
    newer.payloads[0] = "abd";
    EXPECT_FALSE(table.absorb(newer));
    TriggerEvent bare = make(23);
    EXPECT_FALSE(bare.absorb(newer)) << "one side without byte arrays";

    // Type 24: two bytes and an int32 behind them; what follows stays.
    TriggerEvent bytes = make(24);
    bytes.payloads.push_back("x");
    bytes.data[6] = 0x55;
    TriggerEvent newerBytes = make(24);
    newerBytes.payloads.push_back("x");
    newerBytes.data[0] = 5;
    newerBytes.data[1] = 6;
    // The int32 takes bytes 2 to 5, so the merge copies six bytes in all. Byte 6 is set
    // differently on both sides to show where the copying stops.
    newerBytes.setDataInt32(2, 123456);
    newerBytes.data[6] = 0x66;
    newerBytes.time = 50;
    ASSERT_TRUE(bytes.absorb(newerBytes));
    EXPECT_EQ(bytes.data[0], 5);
    EXPECT_EQ(bytes.data[1], 6);
    EXPECT_EQ(bytes.dataInt32(2), 123456);
    EXPECT_EQ(bytes.data[6], 0x55);
    EXPECT_EQ(int64_t(bytes.time), 50);
}

} // namespace
