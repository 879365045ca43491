/*
 * Checks how a Controller picks the block of fields for its kind, carries values across a change
 * of kind, and reads and writes its stored form. OldController::tokens() lays out the values of
 * one version and kind in memory, and read() feeds them to Controller::read and expects the stream
 * to be used up. Reading kinds 4 and 5 at versions 62 to 171 also leaves output records in
 * LegacyOutputTable, which outlives the controller, so tests that read such streams empty it with
 * takeAll(). The last test builds its own database and deletes it at the end.
 */
#include "lx_objects/controller.h"
#include "lx_objects/layout.h"
#include "lx_objects/legacy_output_settings.h"

#include "memory_stream.h"
#include "old_stream_expectations.h"

#include "tarnix_core/archive/archive_array_table.h"

#include <gtest/gtest.h>

using namespace ControllerBlocks;
using namespace TestStreams;

namespace {

// Lies above every threshold in tokens(), the highest of which is 483, so the round trips use the
// newest layout described there.
constexpr quint16 ControllerVersion = 505;

// Goes through setKind() from the default kind 0, so the block and the capacity are those that a
// change of kind gives.
Controller ofKind(quint8 kind)
{
    Controller c;
    c.setKind(kind);
    return c;
}

// The stored layout of one version and kind, from the format tables.
struct OldController
{
    // The version and the kind are filled by position, as in OldController{186, 1}, which leaves
    // the two fields below at their defaults. Keep this order when adding fields.
    quint16 v;
    quint8 kind;
    // Has an effect only from version 186 on, where tokens() can leave out the entry for key 0.
    bool withKeyZero = true;
    quint8 optionByte = 4;

    // Writes the values in stored order. Both the order and the integer width of each value are
    // part of the layout: a field that a version lacks has to be left out altogether, since a
    // filler value would shift everything read after it.
    Tokens tokens() const
    {
        MemoryOutStream w(v);
        const auto legacyWord = [&] {
            // Present up to 111, absent from 112 to 119, and back again from 120 to 124. A single
            // "older than" test would therefore misread one of these ranges.
            if (v < 112 || (v >= 120 && v <= 124))
                w << quint32(0xDEAD);
        };
        const auto legacyVlan = [&] {
            // Kinds 1 and 3 store one 16-bit value here in versions 153 to 185. From 186 on each
            // entry of the tag 8 list below has a 16-bit value of its own instead.
            if (v >= 153 && v <= 185)
                w << quint16(77);
        };
        w << kind << quint32(700);
        if (v >= 135)
            w << quint32(5);
        // The number grows from 16 to 32 bits at version 300 and moves into a tagged block with
        // the name. 70000 does not fit in 16 bits, so a reader that still narrowed it would give
        // 4464.
        if (v >= 300) {
            w.beginTag(441, false);
            w << quint32(70000) << QString("Main\nroom");
            w.endTag(441);
        } else {
            w << quint16(12) << QString("Main\nroom");
        }
        // Three forms follow one another: a bare string before 138, a list from number to string
        // up to 185, and from 186 a list whose entries are tagged blocks of a string and a 16-bit
        // value.
        if (v < 138) {
            w << QString("S-100");
        } else if (v < 186) {
            w.beginTag(8, true);
            w << quint32(1) << quint32(3) << QString("S-3");
            w.endTag(8);
        } else {
            w.beginTag(8, true);
            // The count has to match the entries that follow: two with key 0, one without it.
            w << quint32(withKeyZero ? 2 : 1);
            if (withKeyZero) {
                w << quint32(0);
                w.beginTag(407, false);
                w << QString("S-0") << quint16(5);
                w.endTag(407);
            }
            w << quint32(3);
            w.beginTag(407, false);
            w << QString("S-3") << quint16(6);
            w.endTag(407);
            w.endTag(8);
        }
        if (v >= 81)
            w << quint32(9);
        w << quint32(9600) << quint8(7) << quint8(2) << quint8(1) << quint32(44);
        // Eight ports of three bytes each, with the index worked into the last two so that swapped
        // ports show up. Port 3, for example, is stored as 1, 3, 13.
        for (int i = 0; i < 8; ++i)
            w << quint8(1) << quint8(i) << quint8(10 + i);
        // Only the part for the given kind is written. Kind 0 reaches the default branch and has
        // nothing between the ports and the closing flags.
        switch (kind) {
        case 1:
            w << quint8(3) << quint8(4);
            if (v >= 104)
                w << quint16(11) << quint16(12);
            w << true;
            if (v >= 126)
                w << false;
            w << true << quint32(0x0A000001) << quint32(0xFFFFFF00);
            legacyWord();
            legacyVlan();
            w << quint32(31) << quint8(1) << quint16(2) << quint8(3) << quint16(4) << quint16(5) << optionByte
              << quint16(6) << quint8(7);
            break;
        case 2:
            w << quint8(3);
            // Versions 56 to 61 and 63 onwards have this flag, but version 62 does not, so the
            // exception cannot be folded into the range.
            if (v > 55 && v != 62)
                w << false;
            w << quint32(19200) << quint8(7) << quint8(2) << quint8(1) << quint32(0x0A000002)
              << quint32(0xFFFF0000);
            legacyWord();
            w << false << quint32(8) << qint32(-1) << qint32(-2) << quint16(3);
            if (v >= 134)
                w << quint8(4);
            w << optionByte << quint16(6);
            if (v >= 192)
                w << quint8(50);
            if (v >= 69)
                w << true << quint16(800) << quint16(600);
            if (v >= 483)
                w << quint8(1) << quint8(2) << quint8(3);
            break;
        case 3:
            w << quint8(3) << true << quint32(0x0A000003) << quint32(0xFFFFFF00);
            legacyWord();
            legacyVlan();
            w << optionByte << quint16(6);
            if (v >= 10)
                w << quint8(1) << quint16(2) << quint16(3);
            w << quint8(60) << quint8(20) << quint32(5) << quint32(6) << false << false;
            w << true << quint32(30);
            if (v >= 104)
                w << quint16(11) << quint16(12);
            w << true;
            if (v >= 129)
                w << false;
            w << quint32(99);
            break;
        case 4:
        case 5:
            // Before version 66 these two kinds store no refresh rate, address or mask, and the
            // reader has to fall back on defaults. The legacy word is present in either case as
            // far as its own version ranges allow.
            if (v >= 66) {
                w << quint8(3) << quint32(0x0A000004) << quint32(0xFFFFFF00);
                legacyWord();
                w << false;
            } else {
                legacyWord();
            }
            if (v >= 124)
                w << true << qint32(1) << qint32(2) << quint16(3) << quint8(4);
            if (v >= 66)
                w << optionByte << quint16(6);
            if (v >= 192)
                w << quint8(50);
            w << quint32(21);
            // Versions 62 to 171 keep the outputs inside the controller. The list holds three
            // records but only two different outputs, because output 2 comes twice, so a table
            // keyed by output ends up with two entries.
            if (v >= 62 && v <= 171) {
                w.beginTag(8, true);
                w << quint32(3);
                for (quint8 output : {quint8(2), quint8(1), quint8(2)}) {
                    w << output;
                    w.beginTag(258, true);
                    // Names start at version 77. Older records have no string at all, not even an
                    // empty one.
                    if (v > 76)
                        w << QString("Out %1").arg(output);
                    // The output number also serves as the angle, which lets the parking test tell
                    // the scale: output 2 comes out as 720 or as 2, depending on the version.
                    w << QPointF(1, 2) << QSize(3, 4) << qint32(output) << QPointF(5, 6) << quint32(7)
                      << quint32(8) << 1.5f << 2.5f << 3.5f << 4.5f;
                    w.endTag(258);
                }
                w.endTag(8);
            }
            break;
        case 7:
            w << quint8(3);
            if (v >= 400)
                w << true;
            w << true << quint32(0x0A000007) << quint32(0xFFFFFF00) << quint32(30);
            if (v >= 366)
                w << quint16(11) << quint16(12) << true << true;
            break;
        // The three kinds with the KT block share one layout, which has no version thresholds and
        // no address.
        case 6:
        case 8:
        case 9:
            w << quint8(60) << quint8(20) << quint32(5) << quint32(6) << false << true << quint32(99);
            break;
        default:
            break;
        }
        // These closing flags follow for every kind, so a block that reads too much or too little
        // also spoils them.
        w << true;
        if (v >= 257)
            w << true;
        if (v >= 78)
            w << true << true;
        if (v >= 302)
            w << quint16(0xBEEF);
        return w.tokens();
    }

    // Reads the tokens into a fresh controller. The default id means that context slot 0 stays
    // unset; any other id goes there before the read and becomes the first half of the key under
    // which outputs are parked.
    Controller read(quint32 objectId = 0xFFFFFFFF) const
    {
        MemoryInStream in(v, tokens());
        if (objectId != 0xFFFFFFFF)
            in.setContextValue(0, objectId);
        Controller c;
        c.read(in);
        // EXPECT is used because ASSERT needs a function that returns void. The version and kind
        // in the message identify the failing layout when this runs inside a loop.
        EXPECT_TRUE(in.atEnd()) << "version " << v << " kind " << int(kind);
        return c;
    }
};

OldController old(quint16 v, quint8 kind)
{
    return OldController{v, kind};
}

} // namespace

// Pins the state before any setKind() call. The serial values here are the ones a new controller
// shows, while the stored sample in tokens() uses different ones, so a read that skipped them
// would be noticed.
TEST(Controller, ConstructionDefaults)
{
    const Controller c;
    EXPECT_EQ(c.kind(), 0);
    EXPECT_EQ(c.channelCapacity(), 512u);
    EXPECT_EQ(c.secondWord(), 0xFFFFFFFFu);
    EXPECT_EQ(c.serialMode(), 2u);
    EXPECT_TRUE(c.transientFlag());
    EXPECT_EQ(c.serialBaudRate(), 38400u);
    EXPECT_EQ(c.serialDataBits(), 8);
    EXPECT_EQ(c.serialStopBits(), 1);
    EXPECT_EQ(c.serialParity(), 0);
    EXPECT_EQ(c.serialLinkId(), 0xFFFFFFFFu);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.gpioInputPort(i), (GpioInputPort{2, 0, 50}));
    // Index 8 is one past the last port. The getter answers with an all-zero port, which differs
    // from the default port {2, 0, 50}.
    EXPECT_EQ(c.gpioInputPort(8), (GpioInputPort{0, 0, 0}));
    EXPECT_EQ(c.typeCode(), 111u);
    // A kind without a block answers the "none" values and ignores setters.
    EXPECT_EQ(c.refreshRate(), 255);
    EXPECT_EQ(c.ipAddress(), 0u);
    EXPECT_EQ(c.linkedUniverseId(), 0xFFFFFFFFu);
    EXPECT_EQ(c.auxModeA(), 255);
    EXPECT_FALSE(c.hasTouchObject());
}

// Kinds 1 and 2 raise the capacity to 1024 and 10240, and kinds 6, 8 and 9 set it to 0. The other
// rows show the 512 set beforehand. The unknown kind 12 behaves like kind 0.
TEST(Controller, ChannelCapacityAndBlocksByKind)
{
    struct Case
    {
        quint8 kind;
        quint32 capacity;
        // 255 is the answer for "no refresh rate". It does not prove that there is no block, since
        // kinds 6, 8 and 9 have a KT block and still give 255.
        quint8 refreshRate;
    };
    const Case cases[] = {{1, 1024, 1}, {2, 10240, 1}, {3, 512, 1}, {4, 512, 1},   {5, 512, 1},   {6, 0, 255},
                          {7, 512, 1},  {8, 0, 255},   {9, 0, 255}, {0, 512, 255}, {12, 512, 255}};
    for (const Case &c : cases) {
        Controller controller;
        controller.setChannelCapacity(512);
        controller.setKind(c.kind);
        EXPECT_EQ(controller.channelCapacity(), c.capacity) << int(c.kind);
        EXPECT_EQ(controller.refreshRate(), c.refreshRate) << int(c.kind);
    }

    Controller k2 = ofKind(2);
    EXPECT_EQ(k2.pixelMatrixId(), 0xFFFFFFFFu);
    EXPECT_EQ(k2.block<K2>()->width, 1920);
    EXPECT_EQ(k2.block<K2>()->byteB, 100);
    Controller k7 = ofKind(7);
    k7.setDmxMirrored(true);
    EXPECT_TRUE(k7.dmxMirrored());
    // For kind 7 a change to port 2 is ignored and its type stays at the default 2, while port 1
    // takes the new value. Kind 1 accepts port 7 further down, so the writable range depends on
    // the kind.
    k7.setGpioInputType(2, 9);
    k7.setGpioInputType(1, 9);
    EXPECT_EQ(k7.gpioInputPort(2).type, 2);
    EXPECT_EQ(k7.gpioInputPort(1).type, 9);
    Controller k1 = ofKind(1);
    k1.setDmxMirrored(true);
    EXPECT_FALSE(k1.dmxMirrored());
    k1.setGpioInputParam2(7, 1);
    EXPECT_EQ(k1.gpioInputPort(7).param2, 1);
    k1.setGpioInputParam1(8, 1);
    EXPECT_EQ(k1.auxModeB(), 0);
    EXPECT_EQ(k1.auxObjectId(), 0xFFFFFFFFu);
    Controller k6 = ofKind(6);
    // Kinds 6 and 8 share the KT block type but start with different values of this flag, so the
    // defaults depend on the kind as well as on the block type.
    EXPECT_TRUE(k6.block<KT>()->display.displayFlagB);
    EXPECT_FALSE(ofKind(8).block<KT>()->display.displayFlagB);
    EXPECT_EQ(k6.ipAddress(), 0u);
    k6.setIpAddress(5);
    EXPECT_EQ(k6.ipAddress(), 0u);
}

// Follows values through changes of kind. A value survives when the conversion hands it to the new
// block; what the new block cannot hold is lost, even if the controller later returns to its first
// kind.
TEST(Controller, SetKindCarriesAndResets)
{
    Controller c = ofKind(3);
    c.setUseAlternateIpAddress(true);
    c.setIpAddress(0x0A000001);
    c.setSubnetMask(0xFFFFFF00);
    c.block<K3>()->k1WordA = 11;
    c.block<K3>()->k1FlagB = true;
    c.block<K3>()->touchObjectId = 42;
    c.block<K3>()->display.normalBrightness = 80;
    c.setVlanTag(0, 12);
    c.setVlanTag(3, 13);
    c.setGpioInputType(0, 7);

    // Each target kind starts from its own copy of c, so that one conversion cannot influence the
    // next.
    Controller one = c;
    one.setKind(1);
    EXPECT_TRUE(one.useAlternateIpAddress());
    EXPECT_EQ(one.ipAddress(), 0x0A000001u);
    EXPECT_EQ(one.subnetMask(), 0xFFFFFF00u);
    EXPECT_EQ(one.block<K1>()->k1WordA, 11);
    EXPECT_TRUE(one.block<K1>()->k1FlagB);
    EXPECT_EQ(one.channelCapacity(), 1024u);
    EXPECT_EQ(one.vlanTag(0), 12);
    EXPECT_EQ(one.vlanTag(3), 13);
    EXPECT_EQ(one.gpioInputPort(0).type, 7);

    Controller seven = c;
    seven.setKind(7);
    // Going to kind 7 clears the VLAN tags, although going to kind 1 kept them. The address is
    // carried in both cases.
    EXPECT_EQ(seven.vlanTag(0), 0);
    EXPECT_EQ(seven.vlanTag(3), 0);
    EXPECT_EQ(seven.ipAddress(), 0x0A000001u);
    EXPECT_EQ(seven.linkedUniverseId(), 0xFFFFFFFFu);

    // A touch device takes the display and the touch object of kind 3.
    Controller touch = c;
    touch.setKind(6);
    EXPECT_EQ(touch.touchObjectId(), 42u);
    EXPECT_EQ(touch.block<KT>()->display.normalBrightness, 80);
    EXPECT_EQ(touch.gpioInputPort(0).type, 7);
    // The KT block has nowhere to keep an address, so coming back to kind 3 gives 0. The touch
    // object makes the trip both ways, whereas the port type 7, still there after the step to kind
    // 6, falls back to 2 on this step.
    touch.setKind(3);
    EXPECT_EQ(touch.ipAddress(), 0u);
    EXPECT_EQ(touch.touchObjectId(), 42u);
    EXPECT_EQ(touch.gpioInputPort(0).type, 2);

    // Kind 2 hands its address on only when the default address is not in use.
    Controller two = ofKind(2);
    // Setting an address does not clear defaultAddressInUse, which is why the flag is cleared by
    // hand before the second conversion.
    two.setIpAddress(0x0A000002);
    Controller fromDefault = two;
    fromDefault.setKind(4);
    EXPECT_EQ(fromDefault.ipAddress(), 0u);
    EXPECT_TRUE(fromDefault.block<K45>()->defaultAddressInUse);
    two.block<K2>()->defaultAddressInUse = false;
    two.block<K2>()->optionByte = 9;
    two.setKind(5);
    EXPECT_EQ(two.ipAddress(), 0x0A000002u);
    EXPECT_FALSE(two.block<K45>()->defaultAddressInUse);
    EXPECT_EQ(two.block<K45>()->optionByte, 9);
    // Kind 5 keeps the capacity it finds, here the 10240 from kind 2, and does not go back to 512.
    EXPECT_EQ(two.channelCapacity(), 10240u);
}

// Kinds 4 and 5 share one block type, and so do 6 and 8. A change within such a pair keeps the
// block contents but still resets the ports, so type 0 becomes 2 again.
TEST(Controller, SameFamilyKeepsTheBlock)
{
    Controller c = ofKind(4);
    c.setIpAddress(0x01020304);
    c.setRefreshRate(9);
    c.setGpioInputType(3, 0);
    const Controller before = c;
    c.setKind(5);
    EXPECT_EQ(c.kind(), 5);
    EXPECT_EQ(c.ipAddress(), 0x01020304u);
    EXPECT_EQ(c.refreshRate(), 9);
    EXPECT_EQ(c.gpioInputPort(3).type, 2);
    EXPECT_EQ(c.channelCapacity(), before.channelCapacity());

    Controller t = ofKind(6);
    t.block<KT>()->touchObjectId = 5;
    t.setGpioInputType(0, 0);
    t.setKind(8);
    EXPECT_EQ(t.touchObjectId(), 5u);
    // A fresh kind 8 has this flag off. It stays on here because the block of kind 6 is kept as it
    // was, without applying the defaults of kind 8.
    EXPECT_TRUE(t.block<KT>()->display.displayFlagB);
    EXPECT_EQ(t.gpioInputPort(0).type, 2);
    EXPECT_EQ(t.channelCapacity(), 0u);

    // The same kind again changes nothing at all.
    Controller same = ofKind(1);
    // Type 0 differs from the default 2, so a reset of the ports would be visible.
    same.setGpioInputType(0, 0);
    same.setKind(1);
    EXPECT_EQ(same.gpioInputPort(0).type, 0);
}

// On the way from kind 1 to kind 3, byte 1 turns into 0 and its word into 0xFFFF. The last row
// starts with byte 0 and keeps its word 33, so the word depends on the old byte and not on the
// resulting one.
TEST(Controller, OptionByteOneBecomesUnset)
{
    struct Case
    {
        quint8 byte;
        quint16 word;
        quint8 expectedByte;
        quint16 expectedWord;
    };
    for (const Case &c : {Case{1, 33, 0, 0xFFFF}, Case{5, 33, 5, 33}, Case{0, 33, 0, 33}}) {
        Controller k1 = ofKind(1);
        k1.block<K1>()->k1OptionByte = c.byte;
        k1.block<K1>()->k1OptionWord = c.word;
        k1.setKind(3);
        EXPECT_EQ(k1.block<K3>()->k3OptionByte, c.expectedByte) << int(c.byte);
        EXPECT_EQ(k1.block<K3>()->k3OptionWord, c.expectedWord) << int(c.byte);
    }
}

TEST(Controller, CurrentRoundTripEveryKind)
{
    // Setters that do not apply to a kind are ignored, so the results are compared with the
    // getters of c and not with the literals above. Kind 12 stands for an unknown kind.
    for (quint8 kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        Controller c = ofKind(kind);
        c.setUserObjectId(UserObjectId(4, "Roof"));
        c.setNameFor(0, "SER-1");
        c.setNameFor(5, "SER-5");
        c.setVlanTag(5, 9);
        c.setRefreshRate(7);
        c.setIpAddress(0x0A0B0C0D);
        c.setLinkedUniverseId(3);
        c.setGpioInputParam1(1, 66);
        c.setArtPollDisabled(true);
        c.setKinetSyncEnabled(true);
        const Controller back = roundTrip<Controller>([&](OutStream &o) { c.write(o); },
                                                      [](Controller &r, InStream &i) { r.read(i); }, ControllerVersion);
        EXPECT_EQ(back.kind(), kind);
        EXPECT_EQ(back.userObjectId(), c.userObjectId());
        EXPECT_EQ(back.deviceAssignments(), c.deviceAssignments()) << int(kind);
        EXPECT_EQ(back.refreshRate(), c.refreshRate()) << int(kind);
        EXPECT_EQ(back.ipAddress(), c.ipAddress()) << int(kind);
        EXPECT_EQ(back.linkedUniverseId(), c.linkedUniverseId()) << int(kind);
        EXPECT_EQ(back.gpioInputPort(1), c.gpioInputPort(1));
        EXPECT_TRUE(back.artPollDisabled());
        EXPECT_TRUE(back.kinetSyncEnabled());
        EXPECT_FALSE(back.artSyncEnabled());
        EXPECT_EQ(back.channelCapacity(), c.channelCapacity());
        std::unique_ptr<Controller> copy(c.clone());
        EXPECT_EQ(copy->deviceAssignments(), c.deviceAssignments());
    }
}

TEST(Controller, EveryVersionThresholdOfEveryKind)
{
    for (quint16 v : OldStreams::controllerVersions()) {
        for (quint8 kind = 0; kind <= 9; ++kind)
            OldStreams::checkController(old(v, kind).read(), v, kind);
    }
    // Kinds 4 and 5 have parked outputs in the shared table during the loops. They are dropped
    // here so that they do not leak into later tests.
    LegacyOutputTable::takeAll();
}

// A list without key 0 gets one on reading, with an empty name. Writing and reading again has to
// give the same two keys in ascending order, so the added entry is stored like any other.
TEST(Controller, MissingKeyZeroIsAddedAndWrittenInOrder)
{
    OldController withoutZero{186, 1};
    withoutZero.withKeyZero = false;
    const Controller c = withoutZero.read();
    EXPECT_EQ(c.deviceAssignments().keys(), QList<quint32>({0, 3}));
    EXPECT_EQ(c.nameFor(0), "");
    EXPECT_EQ(c.nameFor(3), "S-3");
    MemoryOutStream rewritten(ControllerVersion);
    c.write(rewritten);
    MemoryInStream again(ControllerVersion, rewritten.tokens());
    Controller reread;
    reread.read(again);
    EXPECT_EQ(reread.deviceAssignments(), c.deviceAssignments());
    EXPECT_EQ(reread.deviceAssignments().keys(), QList<quint32>({0, 3}));
}

// The rows stand on both sides of each threshold: outputs are stored from 62 to 171, names exist
// from 77, and angles are multiplied by 360 up to version 149.
TEST(Controller, OldDmxControllersParkTheirOutputs)
{
    struct Case
    {
        quint16 v;
        int parked;
        bool named;
        qint32 angleScale;
    };
    const Case cases[] = {{61, 0, false, 1},   {62, 2, false, 360}, {76, 2, false, 360}, {77, 2, true, 360},
                          {149, 2, true, 360}, {150, 2, true, 1},   {171, 2, true, 1},   {172, 0, true, 1}};
    for (const Case &c : cases) {
        // Starts from an empty table, since the count below would otherwise include records left
        // by earlier reads.
        LegacyOutputTable::takeAll();
        const Controller read = old(c.v, 5).read(14);
        EXPECT_EQ(read.layoutId(), 21u) << c.v;
        const auto parked = LegacyOutputTable::takeAll();
        ASSERT_EQ(parked.size(), c.parked) << c.v;
        // Versions 61 and 172 store no outputs, so there are no records to look at.
        if (!c.parked)
            continue;
        const LegacyOutputSettings &two = parked.value(qMakePair(14u, quint8(2)));
        EXPECT_EQ(two.name, c.named ? "Out 2" : "") << c.v;
        EXPECT_EQ(two.angle, 2 * c.angleScale) << c.v;
        EXPECT_EQ(two.size, QSize(3, 4));
        EXPECT_EQ(two.values[3], 4.5f);
        EXPECT_TRUE(parked.contains(qMakePair(14u, quint8(1))));
    }

    // Version 65 lies just below the point where kind 4 stores its refresh rate and address, so
    // these checks see the defaults of the block. The stream still holds outputs, hence the
    // takeAll() that follows.
    Controller early = old(65, 4).read();
    EXPECT_EQ(early.refreshRate(), 1);
    EXPECT_EQ(early.ipAddress(), 0u);
    EXPECT_TRUE(early.block<K45>()->defaultAddressInUse);
    EXPECT_EQ(early.block<K45>()->optionWord, 0xFFFF);
    EXPECT_FALSE(early.layoutInUse());
    LegacyOutputTable::takeAll();
    Controller later = old(192, 4).read();
    EXPECT_EQ(later.ipAddress(), 0x0A000004u);
    EXPECT_TRUE(later.layoutInUse());
    EXPECT_EQ(later.block<K45>()->byteB, 50);
    EXPECT_EQ(later.block<K45>()->optionByte, 4);
}

// The user numbers 3 and 5 differ from the storage ids 2 and 4, which shows that names are built
// from the user number. An object without a name gets a generated one, and the edition argument
// adds the part in brackets.
TEST(Controller, DisplayNameFromTheDatabase)
{
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, 0xFFFFFFFF);
    Archive::ArchiveArray *array = Archive::findArray(Controller::ARRAY_ID, db);
    // ASSERT stops the test here because the lambda below goes through this pointer.
    ASSERT_NE(array, nullptr);
    const auto store = [&](Archive::ObjectId id, Archive::ObjectBase *object) {
        array->storeObject(id, Archive::ObjectPtr<Archive::ObjectBase>(object, 1, 0));
    };
    Controller *touch = new Controller(ofKind(8));
    touch->setUserObjectId(UserObjectId(3, ""));
    store(2, touch);
    Controller *named = new Controller(ofKind(7));
    named->setUserObjectId(UserObjectId(5, "Lobby"));
    store(4, named);
    Controller *plain = new Controller(ofKind(1));
    plain->setUserObjectId(UserObjectId(6, ""));
    store(6, plain);
    store(9, new Layout);

    bool generated = false;
    EXPECT_EQ(Controller::displayName(2, true, 0, &generated, db), "3: Touch Device 3 (YIG 5)");
    EXPECT_TRUE(generated);
    EXPECT_EQ(Controller::displayName(4, false, Controller::NO_EDITION, &generated, db), "Lobby");
    // The flag was true after the previous call, so this also shows that displayName() writes it
    // when the name is the user's own.
    EXPECT_FALSE(generated);
    EXPECT_EQ(Controller::displayName(4, true, 2, nullptr, db), "5: Lobby (WUNK)");
    EXPECT_EQ(Controller::displayName(6, false, Controller::NO_EDITION, nullptr, db), "Controller 6");
    EXPECT_EQ(Controller::displayName(6, false, 1, nullptr, db), "Controller 6 (HRB)");
    // Id 9 holds a Layout, so an object of another type gives the same empty name as an id with
    // nothing stored under it.
    for (Archive::ObjectId absent : {3u, 9u, 500u, 0xFFFFFFFFu})
        EXPECT_EQ(Controller::displayName(absent, true, 0, nullptr, db), "") << absent;
    Archive::deleteDatabase(db);
}
