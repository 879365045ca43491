/*
 * Sends triggers, conditions, actions and scripts through in-memory tokens, binary files and text
 * files and checks that what was written comes back. The layout of a spec depends on its kind, and
 * for some kinds on a stored value too, so the tests sweep kind numbers and then selected values.
 * Events and conditions get their kind from setType, actions from reading a hand-made stream head.
 * The kind has to be set before the members are filled, because IO-module data exists only under
 * its own kind. Further tests cover defaults, cloning, id removal, DALI lookups and oversized
 * counts.
 */
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/io_module_variables.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TestStreams::sameTokens;
using TestStreams::tokensOf;

using TestStreams::MemoryInStream;
using TestStreams::MemoryOutStream;
using TestStreams::Tokens;

// The zero byte in the middle would cut the data short if it were handled as a C string. The
// wildcard value 70000 does not fit in 16 bits and would come back as 4464 from a narrower field.
SerialString pattern()
{
    SerialString s;
    s.bytes = {0x41, 0x00, 0xFF};
    s.wildcards = {{1, 2, 3, 70000, 5}, {2, 0, 1, 0, 0xFFFF}};
    return s;
}

IoMTriggerData ioData()
{
    IoMTriggerData d;
    d.moduleId = 3;
    d.instanceId = 11;
    d.properties = {{"level", QVariant(0.5)}, {"name", QVariant(QStringLiteral("door"))}};
    return d;
}

// Every member filled, whatever the kind streams, and slots that fit every width.
template <typename Spec> void fill(Spec &spec)
{
    spec.serial = pattern();
    spec.key = RDKey{105, 4};
    // Gives 0, 1, 0, 1 and so on, values that even a single-bit field can hold, so a kind that
    // streams a slot narrowly loses nothing.
    for (size_t i = 0; i < spec.params.size(); ++i)
        spec.params[i] = (i % 2) ? 1 : 0;
    // Null unless the spec is already of the IO-module kind, so fill must run after the kind is
    // set; the other way round the data would stay at its defaults.
    if (spec.ioModule.get())
        *spec.ioModule.get() = ioData();
}

// A kind written, read back and written again yields the same stream, and
// a reader leaves nothing behind; the real binary stream agrees.
template <typename T> void expectStable(const T &object, const std::string &what)
{
    // Streams are compared instead of objects, since fill also sets members that the kind does not
    // write and those cannot come back. The price is that a member missing from the stream goes
    // unnoticed here; the tests comparing with == cover that.
    const Tokens first = tokensOf(object);
    MemoryInStream in(CurrentStreamVersion, first);
    T copy;
    copy.read(in);
    EXPECT_TRUE(in.atEnd()) << what;
    EXPECT_TRUE(sameTokens(first, tokensOf(copy))) << what;
    const T fromFile = ModelFixture::roundTrip(object);
    EXPECT_TRUE(sameTokens(first, tokensOf(fromFile))) << what;
}

// T needs a default constructor, a const write and a read. The inner scope ends the writer before
// the file is opened for reading.
template <typename T> T triggerTextRoundTrip(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrelt");
    {
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    return copy;
}

// Holds for action kinds only; the events that take the DALI scope in this file are kinds 16 to
// 18.
bool isDaliKind(qint32 type)
{
    return (type >= 24 && type <= 28) || type == 40;
}

// An action of the given kind, as the only way in: reading its head.
TriggerActionSpec actionOfKind(qint32 type, const TriggerActionSpec &start = TriggerActionSpec())
{
    TriggerActionSpec spec = start;
    MemoryOutStream head(CurrentStreamVersion);
    // A head is the kind in one byte followed by a 32-bit value. The cast sends -5 as 0xFFFFFFFB,
    // which is the same bit pattern.
    head << quint8(type) << quint32(isDaliKind(type) ? -5 : 3);
    MemoryInStream in(CurrentStreamVersion, head.tokens());
    try {
        // Depends on read storing the kind before it asks for the first missing field. If that
        // order changed, callers would silently get the kind of the start value. A kind without
        // fields simply returns without throwing.
        spec.read(in);
    } catch (const std::runtime_error &) {
        // The kind's fields are missing; the kind itself is taken.
    }
    return spec;
}

} // namespace

TEST(TriggerStream, EveryEventKindReadsBackItsOwnStream)
{
    for (qint32 type = 0; type <= 38; ++type) {
        Trigger t;
        t.id = UserObjectId(5, QStringLiteral("Lobby"));
        t.text = QStringLiteral("second");
        t.extraByte = 9;
        t.exclusive = false;
        t.enabled = false;
        // Holds a duplicate and is unsorted, so a reader that treated the ids as a set would be
        // caught.
        t.conditionIds = {3, 1, 3};
        t.actionIds = {7};
        // Comes before fill so that the IO-module kind has its data object by the time fill wants
        // to write into it.
        t.event.setType(type);
        fill(t.event);
        t.event.mask.setDate(2030, 5, 6);
        t.event.text = QStringLiteral("text");
        // The second message is a default one with status 255, so the list mixes a filled entry
        // with an untouched one.
        t.event.midi = {MidiMessage{0x90, 1, {60, 127}}, MidiMessage()};
        if (type >= 16 && type <= 18)
            t.event.scope = -5;
        expectStable(t, "event " + std::to_string(type));
    }
    // The layouts that depend on a stored value.
    for (quint32 sub : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
        Trigger t;
        t.event.setType(16);
        t.event.scope = -5;
        t.event.params = {1, sub, 300, 4, 5};
        expectStable(t, "DALI subkind " + std::to_string(sub));
    }
    // For kind 30 the first parameter plays that role. The values cover several codes from 0x4000
    // upward and, with 7, one far below them.
    for (quint32 code : {0x4000u, 0x4001u, 0x4005u, 0x4006u, 7u}) {
        Trigger t;
        t.event.setType(30);
        t.event.params = {code, 10, 20, 30};
        expectStable(t, "code " + std::to_string(code));
    }
}

// Compares the events themselves, which finds a member that writer and reader both leave out; the
// token comparison in expectStable would pass in that case.
TEST(TriggerStream, EventMembersSurviveRealFiles)
{
    Trigger t;
    t.id = UserObjectId(2, QStringLiteral("Start"));
    t.conditionIds = {4, 2};
    t.event.setType(14);
    t.event.key = RDKey{100, 1};
    // One message has no data bytes and the other has one, so the length of each has to be stored
    // separately.
    t.event.midi = {MidiMessage{0xB0, 2, {}}, MidiMessage{1, 2, {3}}};
    const Trigger midi = ModelFixture::roundTrip(t);
    EXPECT_TRUE(midi.event == t.event);
    EXPECT_EQ(midi.conditionIds, t.conditionIds);

    Trigger empty;
    empty.event.setType(14);
    EXPECT_TRUE(ModelFixture::roundTrip(empty).event.midi.isEmpty());

    Trigger io;
    io.event.setType(TRIGGER_IO_MODULE);
    *io.event.ioModule.get() = ioData();
    EXPECT_TRUE(ModelFixture::roundTrip(io).event == io.event);
    // An IO-module event with no properties must come back with an empty map and remain equal.
    io.event.ioModule.get()->properties.clear();
    EXPECT_TRUE(ModelFixture::roundTrip(io).event == io.event);

    Trigger mask;
    mask.event.setType(6);
    // The -1 has to return as -1, so a field read back without its sign would break the
    // comparison.
    mask.event.mask.setTime(-1, 30, 59);
    mask.event.mask.setWeekday(6, true, false);
    mask.event.mask.setDate(2099, 12, 31);
    EXPECT_TRUE(ModelFixture::roundTrip(mask).event.mask == mask.event.mask);

    Trigger serial;
    serial.event.setType(26);
    serial.event.serial = pattern();
    serial.event.text = QStringLiteral("reply");
    EXPECT_TRUE(ModelFixture::roundTrip(serial).event == serial.event);
    // Empty bytes and empty wildcards still have to be written as zero counts, otherwise the text
    // after them would be read from the wrong place.
    serial.event.serial = SerialString();
    EXPECT_TRUE(ModelFixture::roundTrip(serial).event == serial.event);
}

TEST(TriggerStream, EveryConditionKindReadsBackItsOwnStream)
{
    for (qint32 type = 0; type <= 23; ++type) {
        TriggerCondition c;
        c.owner = 4;
        c.negate = true;
        c.condition.setType(type);
        fill(c.condition);
        c.condition.mask.setTime(1, 2, 3);
        c.condition.address.bytes = {1, 0x81, 9, 3, 1, 2, 3, 4, 5, 6};
        expectStable(c, "condition " + std::to_string(type));
    }
    // The layout of kind 3 depends on its first two parameters together, so the four combinations
    // of 0 or 2 with 1 or 2 are tried.
    for (quint32 a : {0u, 2u})
        for (quint32 b : {1u, 2u}) {
            TriggerCondition c;
            c.condition.setType(3);
            c.condition.params = {a, b, 7, 8, 9, 10};
            expectStable(c, "times " + std::to_string(a) + "/" + std::to_string(b));
        }
    TriggerCondition dali;
    dali.condition.setType(14);
    // For kind 14 the DALI interface is the first address byte, so the answer below is 4 and not
    // the 300 in the first parameter.
    dali.condition.address.bytes = {4, 0x81, 7, 3, 1, 2, 3, 4, 5, 6};
    dali.condition.params = {300, 2, 1};
    const TriggerCondition copy = ModelFixture::roundTrip(dali);
    EXPECT_TRUE(copy.condition == dali.condition);
    EXPECT_EQ(copy.condition.daliInterfaceOf(), 4);
}

TEST(TriggerStream, EveryActionKindReadsBackItsOwnStream)
{
    for (qint32 type = 0; type <= 56; ++type) {
        if (type == 48)
            continue;
        TriggerAction a;
        a.owner = 2;
        a.action = actionOfKind(type);
        // Overwrites the members but leaves the kind alone, so the kind taken from the head still
        // decides what gets streamed.
        fill(a.action);
        a.action.text = QStringLiteral("hello");
        a.action.midi = {MidiMessage{0x80, 3, {1}}};
        a.action.address.bytes = {2, 0x42, 9, 5, 1, 2, 3, 4, 5, 6};
        expectStable(a, "action " + std::to_string(type));
    }
    for (quint32 sub : {0u, 1u, 2u, 3u, 4u}) {
        TriggerAction a;
        a.action = actionOfKind(44);
        // The fourth parameter selects the layout of kind 44; the others are distinct small
        // numbers, apart from the closing 1, so swapped fields show up.
        a.action.params = {1, 2, 3, sub, 5, 6, 7, 8, 9, 10, 11, 12, 1};
        expectStable(a, "subkind " + std::to_string(sub));
    }
    TriggerAction midi;
    midi.action = actionOfKind(22);
    midi.action.key = RDKey{100, 2};
    EXPECT_TRUE(ModelFixture::roundTrip(midi).action == midi.action);
    TriggerAction dali;
    dali.action = actionOfKind(24);
    dali.action.address.bytes = {7, 0x81, 9, 3, 1, 2, 3, 4, 5, 6};
    const TriggerAction daliCopy = ModelFixture::roundTrip(dali);
    EXPECT_TRUE(daliCopy.action == dali.action);
    EXPECT_EQ(daliCopy.action.daliInterfaceOf(), 7);
}

TEST(TriggerSpecs, ConstructionDefaults)
{
    const Trigger t;
    EXPECT_EQ(t.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(t.id.number(), 0u);
    EXPECT_TRUE(t.id.name().isEmpty());
    EXPECT_EQ(std::make_tuple(t.extraByte, t.exclusive, t.extraFlag, t.enabled), std::make_tuple(0, true, true, true));
    // A new event has kind 37, which is not 0, so code must not expect a fresh spec to be of kind
    // zero. Conditions start at 22 and actions at 54.
    EXPECT_EQ(std::make_tuple(t.event.type(), t.event.scope, t.event.scopeDetail), std::make_tuple(37, -2, -6));
    EXPECT_EQ(t.event.key, (RDKey{255, 0}));
    EXPECT_EQ(t.event.ioModule.get(), nullptr);
    const TriggerCondition c;
    EXPECT_EQ(std::make_tuple(c.owner, c.negate, c.condition.type()), std::make_tuple(0xFFFFFFFFu, false, 22));
    const TriggerAction a;
    EXPECT_EQ(std::make_tuple(a.owner, a.action.type(), a.action.scope()), std::make_tuple(0xFFFFFFFFu, 54, -2));
    EXPECT_EQ(a.action.ioModule.get(), nullptr);
    EXPECT_EQ(std::make_tuple(a.action.daliInterfaceOf(), a.action.ioModuleInstanceOf(), a.action.ioModuleOf()),
              std::make_tuple(-1, -1, 0xFFFF));
    EXPECT_EQ((MidiMessage().status), 255);
}

TEST(TriggerSpecs, IoModuleDataLivesExactlyAsLongAsTheKind)
{
    TriggerEventSpec event;
    event.setType(TRIGGER_IO_MODULE);
    ASSERT_NE(event.ioModule.get(), nullptr);
    event.ioModule.get()->moduleId = 4;
    // Setting the kind it already has must not recreate the data, or the module id 4 just entered
    // would be lost.
    event.setType(TRIGGER_IO_MODULE);
    EXPECT_EQ(event.ioModuleOf(), 4) << "the same kind keeps the data";
    event.setType(2);
    EXPECT_EQ(event.ioModule.get(), nullptr);
    // Leaving the kind destroyed the data, so coming back creates a fresh object with defaults;
    // the earlier 4 does not return.
    event.setType(TRIGGER_IO_MODULE);
    ASSERT_NE(event.ioModule.get(), nullptr);
    EXPECT_TRUE(*event.ioModule.get() == IoMTriggerData());
    EXPECT_EQ(std::make_tuple(event.ioModuleOf(), event.ioModuleInstanceOf()), std::make_tuple(0xFFFF, -1));

    TriggerConditionSpec condition;
    condition.setType(TRIGGER_CONDITION_IO_MODULE);
    EXPECT_NE(condition.ioModule.get(), nullptr);
    condition.setType(17);
    EXPECT_EQ(condition.ioModule.get(), nullptr);

    // Starts from an action of kind 3, so the data object has to be created while the new kind is
    // being read.
    TriggerActionSpec action = actionOfKind(TRIGGER_ACTION_IO_MODULE, actionOfKind(3));
    ASSERT_NE(action.ioModule.get(), nullptr);
    action.ioModule.get()->instanceId = 8;
    // Reading a head of the same kind over an existing action keeps its data, and instance 8 is
    // still there afterwards.
    action = actionOfKind(TRIGGER_ACTION_IO_MODULE, action);
    EXPECT_EQ(action.ioModuleInstanceOf(), 8);
    action = actionOfKind(2, action);
    EXPECT_EQ(action.ioModule.get(), nullptr);
}

TEST(TriggerSpecs, ClonesAreDeepAndUnplaced)
{
    Trigger t;
    t.setObjectId(9);
    t.conditionIds = {1, 2};
    t.event.setType(TRIGGER_IO_MODULE);
    std::unique_ptr<Trigger> copy(t.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    // The IO-module data sits behind a pointer. Had the clone copied just the pointer, the
    // original would report 77 below instead of its default 0xFFFF.
    copy->event.ioModule.get()->moduleId = 77;
    copy->conditionIds.push_back(3);
    EXPECT_EQ(t.event.ioModuleOf(), 0xFFFF);
    EXPECT_EQ(t.conditionIds.size(), 2);

    TriggerAction a;
    a.action = actionOfKind(TRIGGER_ACTION_IO_MODULE);
    std::unique_ptr<TriggerAction> actionCopy(a.clone());
    actionCopy->action.ioModule.get()->moduleId = 5;
    EXPECT_EQ(a.action.ioModuleOf(), 0xFFFF);
}

// Only the first match is removed: taking 4 out of {4, 7, 4} reports position 0 and leaves {7, 4}.
// An id that is not in the list reports -1 and changes nothing.
TEST(TriggerSpecs, RemovingIdsReportsTheFormerPosition)
{
    struct Case
    {
        QList<quint32> before;
        quint32 id;
        int index;
        QList<quint32> after;
    };
    const Case cases[] = {
        {{4, 7, 4}, 4, 0, {7, 4}},
        {{4, 7, 4}, 7, 1, {4, 4}},
        {{4, 7}, 9, -1, {4, 7}},
        {{}, 1, -1, {}},
    };
    for (const Case &c : cases) {
        Trigger t;
        t.conditionIds = c.before;
        t.actionIds = c.before;
        // A starting value no case expects, so the call has to write the index itself, including
        // the -1 for a missing id.
        int index = 99;
        t.removeConditionId(c.id, index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(t.conditionIds, c.after);
        index = 99;
        t.removeActionId(c.id, index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(t.actionIds, c.after);
    }
}

TEST(TriggerSpecs, ReferenceQueries)
{
    TriggerEventSpec event;
    event.params[0] = 3;
    // Includes 15 and 19, the neighbours on either side of the DALI range 16 to 18. The parameter
    // set beforehand also has to outlast the change of kind.
    for (qint32 type : {15, 16, 17, 18, 19}) {
        event.setType(type);
        EXPECT_EQ(event.daliInterfaceOf(), type >= 16 && type <= 18 ? 3 : -1) << type;
    }
    TriggerConditionSpec condition;
    condition.params[0] = 6;
    // Kind 13 takes the interface from the first parameter, while kind 14 takes it from the first
    // address byte and gives -1 until that byte is set. Kind 12 has no interface, even with both
    // places filled.
    condition.setType(13);
    EXPECT_EQ(condition.daliInterfaceOf(), 6);
    condition.setType(14);
    EXPECT_EQ(condition.daliInterfaceOf(), -1);
    condition.address.bytes[0] = 2;
    EXPECT_EQ(condition.daliInterfaceOf(), 2);
    condition.setType(12);
    EXPECT_EQ(condition.daliInterfaceOf(), -1);
}

TEST(TriggerStream, DamagedCountsAreStreamErrors)
{
    // Each case replaces one count token of a valid stream by a huge one.
    struct Case
    {
        const char *what;
        std::function<Tokens()> make;
        int countIndex;
    };
    Trigger lists;
    lists.conditionIds = {1};
    Trigger midi;
    midi.event.setType(14);
    midi.event.midi = {MidiMessage()};
    Trigger io;
    io.event.setType(TRIGGER_IO_MODULE);
    Trigger serial;
    serial.event.setType(23);
    serial.event.serial = pattern();
    // The number says which count in the stream to damage, starting from 0. The condition list is
    // number 0 and an event's own counts begin at 2, so the MIDI list is 2 and the data of its
    // first message is 3.
    const Case cases[] = {
        {"condition list", [&] { return tokensOf(lists); }, 0},
        {"midi list", [&] { return tokensOf(midi); }, 2},
        {"midi data", [&] { return tokensOf(midi); }, 3},
        {"io properties", [&] { return tokensOf(io); }, 2},
        {"serial bytes", [&] { return tokensOf(serial); }, 2},
        {"serial wildcards", [&] { return tokensOf(serial); }, 3},
    };
    for (const Case &c : cases) {
        Tokens tokens = c.make();
        int seen = 0;
        for (auto &token : tokens) {
            // Counts follow a vector, list or map tag.
            const auto index = &token - &tokens[0];
            // The first token has no predecessor, so it is skipped before previous is looked up at
            // index - 1.
            if (token.kind != TestStreams::Kind::U32 || index == 0)
                continue;
            const auto &previous = tokens[size_t(index - 1)];
            if (previous.kind != TestStreams::Kind::Tag || previous.value.toUInt() < 6 || previous.value.toUInt() > 8)
                continue;
            // Compares before counting up, so the first match is number 0. Exactly one token is
            // changed and the rest of the stream stays valid.
            if (seen++ == c.countIndex) {
                token.value = QVariant::fromValue(quint32(0x7FFFFFFF));
                break;
            }
        }
        MemoryInStream in(CurrentStreamVersion, tokens);
        Trigger t;
        try {
            t.read(in);
            // Also catches a count number that was never reached: the stream would then be
            // undamaged, the read would succeed and the case would be reported.
            ADD_FAILURE() << c.what << " was read";
        } catch (const std::runtime_error &e) {
            // The text of the error matters, because a reader without a limit would also throw
            // once it ran out of tokens, but only after accepting the huge count.
            EXPECT_NE(std::string(e.what()).find("Too many entries"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(TriggerStream, TextFormKeepsEveryMember)
{
    Trigger mask;
    mask.id = UserObjectId(3, QStringLiteral("Dawn"));
    mask.actionIds = {5, 6};
    mask.event.setType(6);
    mask.event.mask.setDate(2031, -1, 9);
    mask.event.mask.setTime(6, -1, 0);
    Trigger serial;
    serial.event.setType(26);
    serial.event.serial = pattern();
    serial.event.text = QStringLiteral("two words");
    Trigger midi;
    midi.event.setType(14);
    midi.event.midi = {MidiMessage{0x90, 1, {60, 127}}, MidiMessage()};
    Trigger dali;
    dali.event.setType(18);
    dali.event.scope = -5;
    dali.event.params = {0xFFFFFFFF, 320, 2, 1};
    // The four triggers use different parts of an event: the time mask, serial data, MIDI messages
    // and DALI parameters.
    for (const Trigger *t : {&mask, &serial, &midi, &dali}) {
        const Trigger copy = triggerTextRoundTrip(*t);
        EXPECT_TRUE(copy.event == t->event) << t->event.type();
        EXPECT_EQ(copy.id, t->id);
        EXPECT_EQ(copy.actionIds, t->actionIds);
    }
    TriggerCondition condition;
    condition.negate = true;
    condition.condition.setType(2);
    condition.condition.mask.setWeekday(2, true, true);
    condition.condition.params[0] = 4;
    EXPECT_TRUE(triggerTextRoundTrip(condition).condition == condition.condition);
    TriggerAction action;
    action.action = actionOfKind(16);
    // 0xFFFFFFF6 is -10 when read as signed, so the text form has to bring back the full 32 bits.
    action.action.params = {1, 2, 3, 4, 5, 0xFFFFFFF6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_TRUE(triggerTextRoundTrip(action).action == action.action);
    TriggerScript script;
    script.id = UserObjectId(1, QStringLiteral("Check"));
    // Spaces, quotes and the less-than sign could be taken for syntax in a text format, so they
    // have to come back as plain content.
    script.source = QStringLiteral("return a < b and \"x\"");
    const TriggerScript scriptCopy = triggerTextRoundTrip(script);
    EXPECT_EQ(scriptCopy.source, script.source);
    EXPECT_EQ(scriptCopy.id, script.id);
}

namespace {

// The properties of an IO-module trigger may hold the module's own variable
// and resource values; a real file must carry them without any earlier
// IO-module stream having registered their form.
TEST(TriggerIoModuleData, VariableAndResourceValuesSurviveARealFile)
{
    IoMTriggerData data = ioData();
    IoMVariable variable;
    variable.variableIndex = 4;
    variable.variableType = 2;
    SerialResource port;
    port.deviceKind = 1;
    port.deviceNumber = 3;
    data.properties["variable"] = QVariant::fromValue(variable);
    data.properties["port"] = QVariant::fromValue(port);
    const IoMTriggerData back = ModelFixture::roundTrip(data);
    EXPECT_TRUE(back == data);
    // QVariant::value returns a default-constructed object when the stored type is a different
    // one, so comparing with the filled original also shows whether the type survived.
    EXPECT_EQ(back.properties.at("variable").value<IoMVariable>(), variable);
    EXPECT_EQ(back.properties.at("port").value<SerialResource>(), port);
}

} // namespace
