/*
 * Checks the binary messages in both directions: builders are compared with fixed lengths, offsets
 * and bytes, and readers get hand-made Raw messages, so neither side is tested against the other.
 * The messages share a header of 12 bytes: four magic bytes, two zero bytes, then length, type and
 * a zero field of 16 bits each. The message's own fields start at 12 and are big-endian, apart
 * from the group masks in a config report. Builders replace what the output array held, and those
 * that can refuse leave it as it was. Readers return false for a wrong type, a wrong magic or too
 * few bytes.
 */
#include "hardware/controller_network/net_message.h"

#include "test_messages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace NetMessage;
using NetTest::Raw;

namespace {

// QByteArray holds plain chars, which are signed on common platforms; without the cast 0xF8 would
// compare as -8.
uint8_t byteAt(const QByteArray &m, int i)
{
    return uint8_t(m.at(i));
}

uint32_t be32(const QByteArray &m, int i)
{
    // Each byte is widened before the shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return uint32_t(byteAt(m, i)) << 24 | uint32_t(byteAt(m, i + 1)) << 16 | uint32_t(byteAt(m, i + 2)) << 8 |
           byteAt(m, i + 3);
}

uint16_t be16(const QByteArray &m, int i)
{
    return uint16_t(byteAt(m, i) << 8 | byteAt(m, i + 1));
}

// Consecutive bytes make a misplaced copy visible: digestOf(0x40) runs from 0x40 to 0x5F, so
// finding 0x40 at an offset shows that the digest starts there.
LoginDigest digestOf(uint8_t first)
{
    LoginDigest d{};
    for (int i = 0; i < 32; ++i)
        d[size_t(i)] = uint8_t(first + i);
    return d;
}

} // namespace

TEST(NetMessageBuilders, EveryFormHasItsTypeAndLength)
{
    const Rdm::UniverseKey universe;
    const Rdm::DeviceId device;
    const LoginDigest digest{};
    const uint8_t record[587] = {};
    const uint32_t value = 7;
    struct Case
    {
        const char *name;
        uint16_t type;
        int length;
        // A std::function lets lambdas with and without captures share one table.
        std::function<void(QByteArray &)> build;
    };
    // The lengths follow from the fields. A login is 12 + 1 + 28 for the name + 32 for the digest
    // = 73, and the old form leaves out the name, which gives 45. The addressed forms add 2 bytes
    // of device type and 16 of serial: 91 and 63. An address configuration grows from 46 to 106 by
    // a digest and a name, and live output is 12 + 16 + 587 = 615.
    const Case cases[] = {
        {"ADDRESS_CONFIG", 2, 46, [](QByteArray &o) { buildAddressConfig(o, 7, "S", 0, 0, 0, 0, nullptr, {}); }},
        {"ADDRESS_CONFIG login", 2, 106, [&](QByteArray &o) { buildAddressConfig(o, 7, "S", 0, 0, 0, 0, &digest, "u"); }},
        {"SELECT", 6, 13, [](QByteArray &o) { buildSelect(o, true); }},
        {"FILE_BEGIN", 7, 24 + 3, [](QByteArray &o) { buildFileBegin(o, 2, 3, "abc", 3); }},
        {"FILE_DATA", 8, 24 + 2, [](QByteArray &o) { buildFileData(o, 2, 3, "ab", 2); }},
        {"AUTH_LOGIN", 10, 73, [&](QByteArray &o) { buildAuthLogin(o, "u", digest, false); }},
        {"AUTH_LOGIN old", 10, 45, [&](QByteArray &o) { buildAuthLogin(o, "u", digest, true); }},
        {"AUTH_LOGIN addressed", 10, 91, [&](QByteArray &o) { buildAddressedAuthLogin(o, "u", digest, 7, "S", false); }},
        {"AUTH_LOGIN addressed old", 10, 63,
         [&](QByteArray &o) { buildAddressedAuthLogin(o, "u", digest, 7, "S", true); }},
        {"AUTH_SET_PASSWORD", 10, 91, [&](QByteArray &o) { buildSetPassword(o, "u", digest, 7, "S"); }},
        {"IDENTIFY", 11, 12, [](QByteArray &o) { buildEmpty(o, Form::IDENTIFY); }},
        {"TRANSFER_CANCEL", 14, 12, [](QByteArray &o) { buildEmpty(o, Form::TRANSFER_CANCEL); }},
        {"CONFIG_REQUEST", 32, 12, [](QByteArray &o) { buildEmpty(o, Form::CONFIG_REQUEST); }},
        {"NETWORK_CONFIG", 34, 57, [](QByteArray &o) { buildNetworkConfig(o, NodeNetworkConfig()); }},
        {"CLOCK_SET", 35, 19, [](QByteArray &o) { buildClockSet(o, ClockFields()); }},
        {"CLOCK_SET value", 35, 23, [&](QByteArray &o) { buildClockSet(o, ClockFields(), &value); }},
        {"LIVE_OUTPUT", 36, 615, [&](QByteArray &o) { buildLiveOutput(o, QUuid(), record); }},
        {"LIVE_OUTPUT stop", 36, 30, [](QByteArray &o) { buildLiveOutputStop(o, QUuid()); }},
        {"LOG", 37, 13, [](QByteArray &o) { buildLog(o, LOG_START); }},
        {"DALI_COMMAND 5", 42, 21, [](QByteArray &o) { buildDaliFrame(o, NodeBus{100, 1}, 0, 0, 0); }},
        {"DALI_COMMAND 6", 42, 25, [](QByteArray &o) { buildDaliQueuedCommand(o, NodeBus{100, 1}, 1, 2, 3, {}); }},
        {"RDM 0", 43, 20, [&](QByteArray &o) { buildRdmDiscovery(o, universe, true); }},
        {"RDM 2", 43, 28, [&](QByteArray &o) { buildRdmIdentify(o, universe, device, true); }},
        {"RDM 3", 43, 29, [&](QByteArray &o) { buildRdmSetStartAddress(o, universe, device, 1); }},
        {"RDM 4", 43, 29, [&](QByteArray &o) { buildRdmSetPersonality(o, universe, device, 1); }},
        {"RESTART", 48, 12, [](QByteArray &o) { buildEmpty(o, Form::RESTART); }},
        {"FILE_REQUEST", 49, 13, [](QByteArray &o) { buildFileRequest(o, 255); }},
        {"RESOURCE_LIST_REQUEST", 50, 12, [](QByteArray &o) { buildEmpty(o, Form::RESOURCE_LIST_REQUEST); }},
        {"PROVISION", 58, 16 + 5, [](QByteArray &o) { buildProvision(o, "hello"); }},
        {"USER_DATABASE add", 62, 106, [&](QByteArray &o) { buildUserAdd(o, "u", 7, digest); }},
        {"USER_DATABASE remove", 62, 42, [](QByteArray &o) { buildUserRemove(o, "u"); }},
        {"USER_DATABASE change", 62, 106, [&](QByteArray &o) { buildUserChange(o, "u", 7, "v", 1, digest); }},
        {"USER_DATABASE guests", 62, 106, [](QByteArray &o) { buildSetGuestGroups(o, 3); }},
        {"REMOTE_SETTINGS touch", 63, 20, [](QByteArray &o) { buildRemoteSettings(o, 112, RemoteDeviceSettings()); }},
        {"REMOTE_SETTINGS other", 63, 13, [](QByteArray &o) { buildRemoteSettings(o, 101, RemoteDeviceSettings()); }},
        {"REMOTE_SETTINGS_REQUEST", 64, 12, [](QByteArray &o) { buildEmpty(o, Form::REMOTE_SETTINGS_REQUEST); }},
    };
    for (const Case &c : cases) {
        // The array starts with other content, so a builder that appended or left old bytes behind
        // would fail on length or magic.
        QByteArray out = "left over from an earlier message, longer than most";
        c.build(out);
        ASSERT_EQ(out.size(), c.length) << c.name;
        // The size is given because the expected bytes contain zeros, at which a C string would
        // end.
        EXPECT_EQ(out.left(6), QByteArray("\x93\x81\x7F\x5D\0\0", 6)) << c.name;
        // The header's length must equal the real size, or isAcceptableDatagram() below would
        // refuse the message.
        EXPECT_EQ(be16(out, 6), c.length) << c.name;
        EXPECT_EQ(be16(out, 8), c.type) << c.name;
        EXPECT_EQ(be16(out, 10), 0) << c.name;
        EXPECT_TRUE(isAcceptableDatagram(out)) << c.name;
    }
}

TEST(NetMessageBuilders, FieldsSitWhereTheLayoutPutsThem)
{
    QByteArray m;
    const LoginDigest digest = digestOf(0x40);

    // Texts: C string copies cut at the field width; a serial of 15 keeps its NUL at 90.
    buildAddressedAuthLogin(m, QString::fromUtf8("ab\xC3\xA9"), digest, 0x0107, "123456789012345678", false);
    EXPECT_EQ(byteAt(m, 12), AUTH_LOGIN);
    // The accented letter takes two bytes in UTF-8, so the text fills four and the rest of the
    // field is zero.
    EXPECT_EQ(m.mid(13, 6), QByteArray("ab\xC3\xA9\0\0", 6));
    EXPECT_EQ(m.mid(41, 32), QByteArray(reinterpret_cast<const char *>(digest.data()), 32));
    // The two bytes of 0x0107 differ, so swapped bytes would show.
    EXPECT_EQ(be16(m, 73), 0x0107);
    EXPECT_EQ(m.mid(75, 15), QByteArray("123456789012345"));
    EXPECT_EQ(byteAt(m, 90), 0);
    // 29 characters for a field of 28: the last is cut, and the digest still starts at 13 + 28 =
    // 41.
    buildAuthLogin(m, QString(29, QLatin1Char('x')), digest, false);
    EXPECT_EQ(m.mid(13, 28), QByteArray(28, 'x')); // a full field is not terminated
    EXPECT_EQ(byteAt(m, 41), 0x40);
    buildAuthLogin(m, "x", digest, true);
    // The old form has no name, so the digest moves up to 13 and the device type of the addressed
    // form to 13 + 32 = 45.
    EXPECT_EQ(byteAt(m, 13), 0x40);
    buildAddressedAuthLogin(m, "x", digest, 7, "SER", true);
    EXPECT_EQ(be16(m, 45), 7);
    EXPECT_EQ(m.mid(47, 4), QByteArray("SER\0", 4));

    buildAddressConfig(m, 7, "S1", 0x10001, 0x0A000002, 0xFFFFFF00, 0x0A000001, &digest, "admin");
    EXPECT_EQ(be16(m, 12), 7);
    EXPECT_EQ(m.mid(14, 3), QByteArray("S1\0", 3));
    EXPECT_EQ(be32(m, 30), 0x10001u);
    EXPECT_EQ(be32(m, 34), 0x0A000002u);
    EXPECT_EQ(be32(m, 38), 0xFFFFFF00u);
    EXPECT_EQ(be32(m, 42), 0x0A000001u);
    // Here the digest comes before the name, the reverse of the login message: 46 + 32 = 78.
    EXPECT_EQ(byteAt(m, 46), 0x40);
    EXPECT_EQ(m.mid(78, 6), QByteArray("admin\0", 6));

    // Each field gets its own number, so two swapped fields can't go unnoticed.
    NodeNetworkConfig n;
    n.flags = 1;
    n.address = 2;
    n.netmask = 3;
    n.gateway = 4;
    n.extraSetting = 5;
    n.sntpServer = 6;
    n.sntpInterval = 7;
    n.httpPort = 8;
    n.httpsPort = 9;
    n.reservedA = 10;
    n.logLevel = 11;
    n.dnsServer1 = 12;
    n.dnsServer2 = 13;
    buildNetworkConfig(m, n);
    // Seven fields of four bytes in a row, holding 1 to 7 in the order set above.
    const int offsets[] = {12, 16, 20, 24, 28, 32, 36};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(be32(m, offsets[i]), uint32_t(i + 1));
    EXPECT_EQ(be16(m, 40), 8);
    EXPECT_EQ(be16(m, 42), 9);
    EXPECT_EQ(be32(m, 44), 10u);
    // This single byte puts the two DNS servers at odd offsets, 49 and 53; the layout has no
    // padding here, and the message ends at 57.
    EXPECT_EQ(byteAt(m, 48), 11);
    EXPECT_EQ(be32(m, 49), 12u);
    EXPECT_EQ(be32(m, 53), 13u);

    ClockFields clock;
    clock.second = 1;
    clock.minute = 2;
    clock.hour = 3;
    clock.weekday = 0;
    clock.dayIndex = 9;
    clock.monthIndex = 2;
    clock.yearSince2000 = 24;
    const uint32_t extra = 0x01020304;
    buildClockSet(m, clock, &extra);
    // One byte per field in the order set above, written as given: the year 24 is 0x18, and the
    // day and month indexes get no 1 added.
    EXPECT_EQ(m.mid(12, 7), QByteArray("\x01\x02\x03\x00\x09\x02\x18", 7));
    // The optional value follows the seven clock bytes and makes the message 23 bytes long instead
    // of 19.
    EXPECT_EQ(be32(m, 19), 0x01020304u);

    const QUuid project = QUuid::createUuid();
    uint8_t record[587];
    // The pattern repeats after 256 bytes, and a record shifted by a few bytes would still differ.
    for (int i = 0; i < 587; ++i)
        record[i] = uint8_t(i);
    buildLiveOutput(m, project, record);
    EXPECT_EQ(m.mid(12, 16), project.toRfc4122());
    EXPECT_EQ(m.mid(28), QByteArray(reinterpret_cast<const char *>(record), 587));
    buildLiveOutputStop(m, project);
    EXPECT_EQ(m.mid(12, 16), project.toRfc4122());
    // A stop carries 0xFFFF right after the project id in place of the record, 12 + 16 + 2 = 30
    // bytes.
    EXPECT_EQ(be16(m, 28), 0xFFFF);

    buildFileData(m, 3, 0x0102030405060708ull, "xyz", 3);
    EXPECT_EQ(byteAt(m, 12), 3);
    // Three zero bytes bring the 64-bit offset to 16; the data starts at 24.
    EXPECT_EQ(m.mid(13, 3), QByteArray(3, '\0'));
    EXPECT_EQ(m.mid(16, 8), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(m.mid(24), QByteArray("xyz"));
    buildFileRequest(m, 255);
    EXPECT_EQ(byteAt(m, 12), 255);
    buildSelect(m, false);
    EXPECT_EQ(byteAt(m, 12), 0);
    buildLog(m, LOG_CLEAR);
    EXPECT_EQ(byteAt(m, 12), 8);
}

TEST(NetMessageBuilders, DaliRdmUsersAndSettings)
{
    QByteArray m;
    buildDaliFrame(m, NodeBus{100, 1}, 0xA1000000u, 1, 9);
    // Bus type and number, the sub-type 5, the frame in four bytes, then the last two arguments in
    // one byte each.
    EXPECT_EQ(m.mid(12), QByteArray("\x64\x01\x05\xA1\x00\x00\x00\x01\x09", 9));
    buildDaliQueuedCommand(m, NodeBus{108, 0}, 3, 0, 7, {{0x10, 1, 2, 3, 4, 5, 6}});
    // Sub-type 6 has its three arguments followed by the seven bytes of the array, which gives the
    // 25 bytes of the table above.
    EXPECT_EQ(m.mid(12), QByteArray("\x6C\x00\x06\x03\x00\x07\x10\x01\x02\x03\x04\x05\x06", 13));

    Rdm::UniverseKey universe;
    universe.kind = 4;
    universe.universe = 0x01020304;
    Rdm::DeviceId device;
    device.manufacturer = 0x4A4B;
    device.subDevice = 2;
    device.device = 0x11223344;
    buildRdmDiscovery(m, universe, true);
    // Sub-type 0, the universe's kind in two bytes and its number in four, then the flag.
    EXPECT_EQ(m.mid(12), QByteArray("\x00\x00\x04\x01\x02\x03\x04\x01", 8));
    buildRdmIdentify(m, universe, device, true);
    // The device id goes out as manufacturer, subDevice and device in 2, 2 and 4 bytes, between
    // the universe and the flag.
    EXPECT_EQ(m.mid(12), QByteArray("\x02\x00\x04\x01\x02\x03\x04\x4A\x4B\x00\x02\x11\x22\x33\x44\x01", 16));
    buildRdmSetStartAddress(m, universe, device, 0x0102);
    EXPECT_EQ(byteAt(m, 12), 3);
    // The value follows the device id: 12 + 1 + 6 for the universe + 8 for the device = 27.
    // Setting the personality uses the same place and width, so the sub-type at 12 tells the two
    // apart.
    EXPECT_EQ(be16(m, 27), 0x0102);
    buildRdmSetPersonality(m, universe, device, 5);
    EXPECT_EQ(byteAt(m, 12), 4);
    EXPECT_EQ(be16(m, 27), 5);

    const LoginDigest digest = digestOf(1);
    buildUserAdd(m, "anna", 7, digest);
    EXPECT_EQ(byteAt(m, 12), USER_ADD);
    EXPECT_EQ(byteAt(m, 13), 7);
    // Adding a user writes the name twice, in the field at 14 and in the one at 42.
    EXPECT_EQ(m.mid(14, 5), QByteArray("anna\0", 5));
    EXPECT_EQ(m.mid(42, 5), QByteArray("anna\0", 5));
    EXPECT_EQ(be32(m, 70), 7u);
    EXPECT_EQ(byteAt(m, 74), 1);
    buildUserRemove(m, "anna");
    // The literal is split because "a" is a hex digit: in one piece, the escape \x00 would swallow
    // the first letter of the name.
    EXPECT_EQ(m.mid(12, 7), QByteArray("\x01\x00" "anna\0", 7));
    // Name and digest are passed but must not be sent, because the mask at 13 names the groups
    // alone.
    buildUserChange(m, "anna", USER_FIELD_GROUPS, "ignored", 3, digest);
    EXPECT_EQ(byteAt(m, 12), USER_CHANGE);
    EXPECT_EQ(byteAt(m, 13), 2);
    EXPECT_EQ(m.mid(42, 28), QByteArray(28, '\0')); // absent fields stay zero
    EXPECT_EQ(be32(m, 70), 3u);
    EXPECT_EQ(m.mid(74, 32), QByteArray(32, '\0'));
    buildSetGuestGroups(m, 3);
    EXPECT_EQ(byteAt(m, 12), USER_SET_GUEST_GROUPS);
    EXPECT_EQ(byteAt(m, 13), USER_FIELD_GROUPS);
    // Guests have no name: both name fields of 28 bytes stay zero.
    EXPECT_EQ(m.mid(14, 56), QByteArray(56, '\0'));
    EXPECT_EQ(be32(m, 70), 3u);

    RemoteDeviceSettings s{1, 80, 20, 0x0102, 0x0304};
    buildRemoteSettings(m, 111, s);
    // 80 is 0x50 and 20 is 0x14; the two timeouts take two bytes each. The table above has the
    // form for type 101, which ends after the device type.
    EXPECT_EQ(m.mid(12), QByteArray("\x6F\x01\x50\x14\x01\x02\x03\x04", 8));

    // A provisioning text longer than a node takes is refused, not cut.
    m = "before";
    EXPECT_FALSE(buildProvision(m, QByteArray(1041, 'p')));
    EXPECT_EQ(m, QByteArray("before"));
    ASSERT_TRUE(buildProvision(m, QByteArray(1040, 'p')));
    // 16 + 1040: the text follows its own length, which is a 32-bit field at 12. One byte more is
    // refused above.
    EXPECT_EQ(m.size(), 1056);
    EXPECT_EQ(be32(m, 12), 1040u);
}

// daliRecordSize() takes the type from the first byte and returns the record's size, or -1 if the
// given bytes don't hold a whole record.
TEST(NetMessageBuilders, DaliRecordSizes)
{
    struct Case
    {
        std::vector<int> record;
        int size;
    };
    // Type 0 counts the bytes that follow in its second byte: 2 + 3 = 5, and with one of the three
    // present the record is refused. Type 9 has its length in bytes 5 and 6, so seven bytes are
    // the least it needs even for a length of 0.
    const Case cases[] = {
        {{0, 3, 1, 2, 3}, 5},  {{0, 3, 1}, -1},        {{1, 0, 0}, 3},      {{2}, 1},         {{16}, 1},
        {{255}, 1},            {{4, 0}, 2},            {{5, 0, 0, 0, 0, 0, 0}, 7}, {{6}, -1}, {{11, 0, 0, 0, 0, 0, 0}, 7},
        {{14, 0, 0, 0, 0, 0, 0}, 7}, {{13, 0, 0, 0, 0}, 5}, {{9, 0, 0, 0, 0, 0, 0}, 7}, {{9, 0, 0, 0, 0, 0}, -1},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> r(c.record.begin(), c.record.end());
        EXPECT_EQ(daliRecordSize(r.data(), int(r.size())), c.size) << c.record[0];
    }
    // Sizes that come from the record's own bytes.
    std::vector<uint8_t> r(600, 0);
    // The buffer is much larger than the records read from it, so the results below depend on the
    // type and the record's bytes and not on where the input ends.
    r[0] = 9;
    r[5] = 0xFC; // the low 10 bits only
    r[6] = 0x10;
    // 0xFC10 cut to its low 10 bits is 0x10, so the size is 16 + 7 = 23.
    EXPECT_EQ(daliRecordSize(r.data(), 600), 0x10 + 7);
    r[0] = 10;
    r[5] = 0;
    r[6] = 0x20;
    // Type 10 has one more fixed byte than type 9: 32 + 8 = 40.
    EXPECT_EQ(daliRecordSize(r.data(), 600), 0x20 + 8);
    r[5] = 0x02; // 520 bytes: more than a command carries
    r[6] = 0x00;
    // 0x0200 + 8 = 520 is refused although the buffer holds 600 bytes; the 517 of type 3 below
    // still pass.
    EXPECT_EQ(daliRecordSize(r.data(), 600), -1);
    r[0] = 3;
    EXPECT_EQ(daliRecordSize(r.data(), 600), 517);
    r[0] = 7;
    EXPECT_EQ(daliRecordSize(r.data(), 600), 180);
    r[0] = 8;
    EXPECT_EQ(daliRecordSize(r.data(), 600), 51);
    r[0] = 12;
    EXPECT_EQ(daliRecordSize(r.data(), 600), 10);
    r[0] = 15;
    EXPECT_EQ(daliRecordSize(r.data(), 600), 13);
    QByteArray m = "kept";
    // Type 15 needs 13 bytes and gets 12, so nothing is built and the output keeps its content.
    EXPECT_FALSE(buildDaliCommand(m, NodeBus{}, r.data(), 12));
    EXPECT_EQ(m, QByteArray("kept"));
    r[0] = 3;
    ASSERT_TRUE(buildDaliCommand(m, NodeBus{100, 1}, r.data(), 600));
    // The record's own size is copied, not the 600 bytes on offer: header 12, bus 2, record 517.
    EXPECT_EQ(m.size(), 12 + 2 + 517);
}

TEST(NetMessageReaders, HeaderAndDatagramChecks)
{
    Raw r(CLOUD_STATUS, 13);
    EXPECT_TRUE(isValid(r.bytes));
    EXPECT_TRUE(isAcceptableDatagram(r.bytes));
    // A datagram must be exactly as long as its header says, since there is no further data that
    // could complete it.
    EXPECT_FALSE(isAcceptableDatagram(r.bytes + 'x')); // longer than its header
    EXPECT_FALSE(isAcceptableDatagram(r.cut(12)));    // shorter
    EXPECT_FALSE(isAcceptableDatagram(QByteArray()));
    QByteArray wrongMagic = r.bytes;
    wrongMagic[3] = 0x5E;
    EXPECT_FALSE(isValid(wrongMagic));
    // The type 0 is refused even with a complete header.
    EXPECT_FALSE(isValid(Raw(0, 12).bytes));
    EXPECT_FALSE(isValid(r.cut(11)));
    // The length sits at 6 and 7, so five bytes can't tell it yet and the answer is 0.
    EXPECT_EQ(messageLength(r.cut(5)), 0);
    EXPECT_EQ(messageType(r.bytes), CLOUD_STATUS);
}

TEST(NetMessageReaders, EveryIncomingFormAndItsShortForms)
{
    const QUuid u1 = QUuid::createUuid();
    const QUuid u2 = QUuid::createUuid();
    Raw result(RESULT, 20);
    // Two 32-bit values: 35, then 0xFFFFFFFE, which reads as -2 because the second is signed.
    result.at(12, {0, 0, 0, 35, 0xFF, 0xFF, 0xFF, 0xFE});
    Raw auth(AUTH, 21);
    auth.at(12, {0, 0, 0, 0, 4, 0xDE, 0xAD, 0xBE, 0xEF});
    Raw login(AUTH, 17);
    login.at(12, {2, 0, 0, 0, 7});
    Raw identity(IDENTITY, 44);
    // The version takes 32 to 35, the prefix length is at 37, and the ports follow in two bytes
    // each, 0x01BB being 443. The revision is at 42, and the 1 at 43 marks the node as not
    // initialised.
    identity.at(13, {7}).at(15, {2}).text(16, "SER-1").at(32, {1, 0, 1, 0x20, 0, 24, 0, 80, 1, 0xBB, 5, 1});
    Raw log(LOG, 17);
    log.at(12, {16}).text(13, "line");
    Raw dali(DALI_REPLY, 20);
    dali.at(12, {6, 0xA1, 0, 0, 0, 0x42, 1, 0});
    Raw rdm(RDM, 37);
    // Sub-type 1, then universe and device id laid out as the builders write them, ending at 26.
    // Model, the two personality bytes, footprint, start address and flags fill the rest up to 37.
    rdm.at(12, {1, 0, 4, 0, 0, 0, 9, 0x4A, 0x4B, 0, 1, 0, 0, 0, 5, 0, 0x21, 3, 4, 0, 12, 0, 7, 0, 0x0B});
    Raw resources(RESOURCE_LIST, 14 + 32);
    // The number of ids, then the flag that more lists follow.
    resources.at(12, {2, 1});
    resources.bytes.replace(14, 16, u1.toRfc4122());
    resources.bytes.replace(30, 16, u2.toRfc4122());
    Raw settings(REMOTE_SETTINGS, 20);
    settings.at(12, {112, 1, 90, 10, 0, 5, 1, 0});
    Raw cloud(CLOUD_STATUS, 13);
    cloud.at(12, {3});
    Raw ack(FILE_ACK, 24);
    // This is the largest 64-bit value less 2, one of the error codes at the top of the range and
    // not a byte count.
    ack.at(16, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD});
    Raw block(FILE_DATA, 27);
    block.at(12, {255}).text(24, "abc");

    // The lambdas below write into these by reference, so the values here are those of the latest
    // read.
    uint32_t a = 0, b = 0;
    int32_t i = 0;
    NodeIdentity id;
    QByteArray text;
    Dali::BackwardsMessage reply;
    Rdm::DeviceInfo device;
    std::set<QUuid> uuids;
    bool more = false;
    RemoteDeviceSettings rs;
    uint8_t status = 0;
    int64_t acked = 0;
    uint8_t kind = 0;
    uint64_t offset = 0;
    const char *data = nullptr;
    int length = 0;

    struct Case
    {
        const char *name;
        const Raw &raw;
        // The shortest length the reader accepts, which may be less than that of the sample: an
        // identity is accepted from 42 bytes, though the sample has 44.
        int minimum;
        std::function<bool(const QByteArray &)> read;
    };
    const Case cases[] = {
        {"RESULT", result, 20, [&](const QByteArray &m) { return readResult(m, a, i); }},
        {"AUTHENTICATION", auth, 21, [&](const QByteArray &m) { return readAuthentication(m, a, b); }},
        {"AUTH_LOGIN_RESULT", login, 17, [&](const QByteArray &m) { return readLoginResult(m, a); }},
        {"IDENTITY", identity, 42, [&](const QByteArray &m) { return readIdentity(m, id); }},
        {"LOG", log, 13, [&](const QByteArray &m) { return readLogText(m, text); }},
        {"DALI_REPLY", dali, 20, [&](const QByteArray &m) { return readDaliReply(m, reply); }},
        {"RDM", rdm, 37, [&](const QByteArray &m) { return readRdmDeviceInfo(m, device); }},
        {"RESOURCE_LIST", resources, 46, [&](const QByteArray &m) { return readResourceList(m, uuids, more); }},
        {"REMOTE_SETTINGS", settings, 20, [&](const QByteArray &m) { return readRemoteSettings(m, rs); }},
        {"CLOUD_STATUS", cloud, 13, [&](const QByteArray &m) { return readCloudStatus(m, status); }},
        {"FILE_ACK", ack, 24, [&](const QByteArray &m) { return readFileAck(m, acked); }},
        {"FILE_DATA", block, 12, [&](const QByteArray &m) { return readFileBlock(m, kind, offset, data, length); }},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.read(c.raw.bytes)) << c.name;
        // Over-long: bytes beyond the layout are not read, and do no harm.
        Raw longer = c.raw;
        longer.bytes.append(64, '\x55');
        // The header is set to the new size, so the message is consistent and merely longer than
        // its layout: a result of 20 bytes becomes 84.
        longer.bytes[6] = char(longer.bytes.size() >> 8);
        longer.bytes[7] = char(longer.bytes.size());
        EXPECT_TRUE(c.read(longer.bytes)) << c.name;
        // Short: one byte missing, whether the header admits it or not.
        if (c.minimum > 12) {
            // shortened() stands for a header that states the smaller size, cut() for one that
            // still claims the full size.
            EXPECT_FALSE(c.read(c.raw.shortened(c.minimum - 1))) << c.name;
            EXPECT_FALSE(c.read(c.raw.cut(c.minimum - 1))) << c.name;
        }
        // Another type's message.
        Raw other = c.raw;
        // The low byte of the type is replaced by that of CLOUD_STATUS; the CLOUD_STATUS sample
        // itself gets RESULT, so the type differs in every case.
        other.bytes[9] = char(c.raw.bytes[9] == char(CLOUD_STATUS) ? RESULT : CLOUD_STATUS);
        EXPECT_FALSE(c.read(other.bytes)) << c.name;
        QByteArray wrongMagic = c.raw.bytes;
        wrongMagic[0] = 0;
        EXPECT_FALSE(c.read(wrongMagic)) << c.name;
    }

    // The samples are read once more, since the loop's altered messages went through the same
    // variables.
    ASSERT_TRUE(readResult(result.bytes, a, i));
    EXPECT_EQ(a, 35u);
    EXPECT_EQ(i, -2);
    ASSERT_TRUE(readAuthentication(auth.bytes, a, b));
    EXPECT_EQ(a, 4u);
    EXPECT_EQ(b, 0xDEADBEEFu);
    EXPECT_FALSE(readAuthentication(login.bytes, a, b)); // sub-type 2 is not the session info
    ASSERT_TRUE(readLoginResult(login.bytes, a));
    EXPECT_EQ(a, 7u);
    ASSERT_TRUE(readIdentity(identity.bytes, id));
    EXPECT_EQ(id.deviceType, 7);
    EXPECT_EQ(id.variant, 2);
    EXPECT_EQ(id.serial, QStringLiteral("SER-1"));
    EXPECT_EQ(id.version, SoftwareVersion(1, 0, 1, 0)); // a release byte below 0x40 reads as 0
    EXPECT_EQ(id.prefixLength, 24);
    EXPECT_EQ(id.httpPort, 80);
    EXPECT_EQ(id.httpsPort, 443);
    EXPECT_EQ(id.revision, 5);
    EXPECT_FALSE(id.initialised);
    // At 43 bytes the last two fields are both left at their defaults, and the values of the
    // previous read must not remain.
    ASSERT_TRUE(readIdentity(identity.shortened(43), id));
    EXPECT_EQ(id.revision, 1); // byte 42 is read only from length 44
    EXPECT_TRUE(id.initialised);
    identity.at(35, {0x83});
    ASSERT_TRUE(readIdentity(identity.bytes, id));
    // From 0x40 on the release byte is kept as it came.
    EXPECT_EQ(id.version.release, 0x83);
    ASSERT_TRUE(readLogText(log.bytes, text));
    EXPECT_EQ(text, QByteArray("line"));
    Raw logStart(LOG, 13);
    // 13 bytes are enough for a log text, so the refusal comes from the sub-type 5 in place of 16.
    logStart.at(12, {5});
    EXPECT_FALSE(readLogText(logStart.bytes, text));
    ASSERT_TRUE(readDaliReply(dali.bytes, reply));
    EXPECT_EQ(reply.frame, 0xA1000000u);
    EXPECT_EQ(reply.answer, 0x42);
    EXPECT_TRUE(reply.answered);
    Raw daliTail = dali;
    // The last byte must be 0; a reply with another value there is refused.
    daliTail.at(19, {1});
    EXPECT_FALSE(readDaliReply(daliTail.bytes, reply));
    Raw daliOther = dali;
    daliOther.at(12, {5});
    EXPECT_FALSE(readDaliReply(daliOther.bytes, reply));
    ASSERT_TRUE(readRdmDeviceInfo(rdm.bytes, device));
    EXPECT_EQ(device.universe.kind, 4);
    EXPECT_EQ(device.universe.universe, 9u);
    EXPECT_EQ(device.id.manufacturer, 0x4A4B);
    EXPECT_EQ(device.id.subDevice, 1);
    EXPECT_EQ(device.id.device, 5u);
    EXPECT_EQ(device.modelId, 0x21);
    EXPECT_EQ(device.currentPersonality, 3);
    EXPECT_EQ(device.personalityCount, 4);
    EXPECT_EQ(device.footprint, 12);
    EXPECT_EQ(device.startAddress, 7);
    EXPECT_EQ(device.flags, 0x0B);
    // readResourceList() adds to the set and doesn't clear it, so the ids from the loop above have
    // to go first.
    uuids.clear();
    ASSERT_TRUE(readResourceList(resources.bytes, uuids, more));
    EXPECT_EQ(uuids, (std::set<QUuid>{u1, u2}));
    EXPECT_TRUE(more);
    ASSERT_TRUE(readRemoteSettings(settings.bytes, rs));
    EXPECT_EQ(rs.orientation, 1);
    EXPECT_EQ(rs.normalBrightness, 90);
    EXPECT_EQ(rs.inactiveBrightness, 10);
    EXPECT_EQ(rs.inactiveTimeout, 5);
    EXPECT_EQ(rs.offTimeout, 256);
    ASSERT_TRUE(readCloudStatus(cloud.bytes, status));
    EXPECT_EQ(status, 3);
    ASSERT_TRUE(readFileAck(ack.bytes, acked));
    // The reader passes error codes on unchanged; telling them from byte counts is left to the
    // caller.
    EXPECT_EQ(acked, INT64_MAX - 2);
    ASSERT_TRUE(readFileBlock(block.bytes, kind, offset, data, length));
    EXPECT_EQ(kind, 255);
    EXPECT_EQ(QByteArray(data, length), QByteArray("abc"));
    // A datagram whose header claims more than arrived yields only what arrived.
    ASSERT_TRUE(readFileBlock(block.cut(25), kind, offset, data, length));
    // 25 bytes arrived and the data starts at 24, whatever the header claims.
    EXPECT_EQ(length, 1);
    // Shorter than its own fields: no data, which ends a download.
    for (int size : {24, 23, 13}) {
        // Set to -1 so that the 0 below must come from the reader.
        length = -1;
        ASSERT_TRUE(readFileBlock(block.shortened(size), kind, offset, data, length)) << size;
        EXPECT_EQ(length, 0) << size;
    }
}

TEST(NetMessageReaders, ResourceListsEndAndMerge)
{
    const QUuid u = QUuid::createUuid();
    Raw twice(RESOURCE_LIST, 14 + 32);
    twice.at(12, {2, 0});
    twice.bytes.replace(14, 16, u.toRfc4122());
    twice.bytes.replace(30, 16, u.toRfc4122());
    // The set already holds the id that the list names twice, and it still ends with one entry.
    std::set<QUuid> uuids{u};
    bool more = true;
    ASSERT_TRUE(readResourceList(twice.bytes, uuids, more));
    EXPECT_EQ(uuids.size(), 1u);
    EXPECT_FALSE(more);
    Raw end(RESOURCE_LIST, 14);
    // A list with a count of 0 is valid; it adds nothing and ends the sequence.
    ASSERT_TRUE(readResourceList(end.bytes, uuids, more));
    EXPECT_FALSE(more);
    // A count that runs past the message changes nothing.
    Raw overrun(RESOURCE_LIST, 14 + 16);
    // Two ids are announced but there is room for one. The flag in the message is 1 and `more`
    // stays false, so the count is checked before anything is stored.
    overrun.at(12, {2, 1});
    more = false;
    EXPECT_FALSE(readResourceList(overrun.bytes, uuids, more));
    EXPECT_EQ(uuids.size(), 1u);
    EXPECT_FALSE(more);
}

TEST(NetMessageReaders, ConfigReport)
{
    const QUuid uuid = QUuid::createUuid();
    // 231 fixed bytes, two buses of 2 bytes and three users of 32, 331 in all. The counts are at
    // 221 and 226; the buses start at 231 and the users at 235.
    Raw r(CONFIG_REPORT, 231 + 2 * 2 + 32 * 3);
    r.at(12, {0, 1, 0, 9})                         // flags
        .at(16, {0, 0, 2, 0})                      // patch capacity
        .at(20, {1, 2, 3, 4, 5, 6, 7, 8})          // opaque word A
        .at(28, {0xA1, 0xB2})                      // opaque bytes
        .at(30, {0xFF, 0xC4})                      // UTC offset -60
        .at(32, {0, 0, 0, 0, 0x65, 0xED, 0x4A, 0x00}) // clock
        .at(40, {10, 0, 0, 1})
        .at(44, {5})
        .at(45, {0, 0, 0, 6})
        .at(49, {10, 0, 0, 2})
        .at(53, {0, 0, 0x0E, 0x10})
        .at(57, {8, 8, 8, 8})
        .at(61, {1, 1, 1, 1})
        .text(81, "Lobby")
        .at(209, {0, 0, 0, 9})
        .at(213, {0, 0, 0, 0, 0, 0, 0, 10})
        .at(221, {2})
        .at(222, {0, 0, 0, 3})
        .at(226, {3})
        .at(227, {0, 0, 1, 0})
        .at(231, {100, 1, 108, 0});
    r.bytes.replace(65, 16, uuid.toRfc4122());
    // A user is a name of 28 bytes and a group mask of four, here with the low byte first, unlike
    // the other numbers: {2, 1, 0, 0} below is 0x102.
    r.text(235, "admin").at(235 + 28, {4, 0, 0, 0});
    r.text(267, "abcdefghijklmnopqrstuvwxyz12").at(267 + 28, {2, 1, 0, 0}); // byte 27 set: 28 characters
    r.text(299, "admin").at(299 + 28, {1, 0, 0, 0});                       // a repeated name keeps its first value

    NodeConfig c;
    ASSERT_TRUE(readConfigReport(r.bytes, c));
    EXPECT_EQ(c.flags, 0x10009u);
    EXPECT_EQ(c.patchCapacity, 512u);
    EXPECT_EQ(c.opaqueWordA, 0x0102030405060708ull);
    EXPECT_EQ(c.opaqueByteA, 0xA1);
    EXPECT_EQ(c.opaqueByteB, 0xB2);
    // 0xFFC4 is read as signed: 65476 - 65536 = -60.
    EXPECT_EQ(c.utcOffsetMinutes, -60);
    EXPECT_EQ(c.clockSeconds, 0x65ED4A00);
    EXPECT_EQ(c.gateway, 0x0A000001u);
    EXPECT_EQ(c.logLevel, 5);
    EXPECT_EQ(c.extraSetting, 6u);
    EXPECT_EQ(c.sntpServer, 0x0A000002u);
    EXPECT_EQ(c.sntpInterval, 3600u);
    EXPECT_EQ(c.dnsServer1, 0x08080808u);
    EXPECT_EQ(c.dnsServer2, 0x01010101u);
    EXPECT_EQ(c.uuid, uuid);
    EXPECT_EQ(c.name, QStringLiteral("Lobby"));
    EXPECT_EQ(c.opaqueValueA, 9u);
    EXPECT_EQ(c.opaqueWordB, 10u);
    EXPECT_EQ(c.guestGroups, 3u);
    EXPECT_EQ(c.opaqueValueB, 256u);
    ASSERT_EQ(c.buses.size(), 2u);
    EXPECT_EQ(c.buses[1], (NodeBus{108, 0}));
    // Three entries give two users, because the second "admin" is dropped and the first keeps its
    // groups of 4.
    ASSERT_EQ(c.users.size(), 2u);
    EXPECT_EQ(c.users[0], (NodeUser{"admin", 4}));
    EXPECT_EQ(c.users[1], (NodeUser{"abcdefghijklmnopqrstuvwxyz12", 0x102}));

    // Counts that run past the message: rejected, the record untouched.
    NodeConfig kept;
    kept.name = "kept";
    // One byte short of the last user, first with a header that says so and then with one that
    // claims the full size.
    EXPECT_FALSE(readConfigReport(r.shortened(231 + 4 + 32 * 3 - 1), kept));
    EXPECT_FALSE(readConfigReport(r.cut(231 + 4 + 32 * 3 - 1), kept));
    Raw moreUsers = r;
    // A fourth user would need 363 bytes, and the message has 331.
    moreUsers.at(226, {4});
    EXPECT_FALSE(readConfigReport(moreUsers.bytes, kept));
    EXPECT_FALSE(readConfigReport(r.shortened(230), kept));
    EXPECT_EQ(kept.name, QStringLiteral("kept"));
    // A name filling its field to the end stays within it.
    Raw fullName(CONFIG_REPORT, 231);
    fullName.bytes.replace(81, 128, QByteArray(128, 'n'));
    // The byte right after the name's field is set to a letter, so a read past the field would
    // make the name 129 characters long.
    fullName.at(209, {'X'});
    ASSERT_TRUE(readConfigReport(fullName.bytes, c));
    EXPECT_EQ(c.name, QString(128, QLatin1Char('n')));
    // The two users of the earlier read are gone: a successful read replaces the lists instead of
    // adding to them.
    EXPECT_TRUE(c.users.empty());
}
