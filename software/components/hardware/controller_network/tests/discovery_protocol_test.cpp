/*
 * Checks discovery in two stages: raw datagrams become a map of text entries, and such a map
 * becomes a NodeKey and a DiscoveryRecord. The datagram tests build their input with reply() and
 * run it through parseReply(), while the record tests start from the ready map of
 * controllerReply(), so a failure points at one stage. A datagram has two leading bytes, a
 * big-endian length, text ended by a zero byte and a check byte that brings the sum to 0 modulo
 * 256.
 */
#include "hardware/controller_network/discovery_protocol.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Discovery;

namespace {

// A reply datagram around `text`, its length and check byte right unless told otherwise.
std::vector<uint8_t> reply(const std::string &text, int lengthDelta = 0, int sumDelta = 0, uint8_t protocol = 1,
                           uint8_t kind = 2)
{
    std::vector<uint8_t> d = {protocol, kind, 0, 0};
    d.insert(d.end(), text.begin(), text.end());
    d.push_back(0);
    // The extra 1 counts the check byte, which is appended last: "(a=1)" gives 4 + 5 + 1 bytes so
    // far and a length of 11.
    const int length = int(d.size()) + 1 + lengthDelta;
    d[2] = uint8_t(length >> 8);
    d[3] = uint8_t(length);
    uint8_t sum = 0;
    for (uint8_t b : d)
        sum = uint8_t(sum + b);
    // The sum already includes the length bytes, so a lengthDelta leaves the check byte right and
    // a case fails for one reason alone.
    d.push_back(uint8_t(-sum + sumDelta));
    return d;
}

// Returns the map whether or not the datagram was valid; a caller that cares passes `ok`.
ReplyMap parsed(const std::vector<uint8_t> &d, bool *ok = nullptr)
{
    ReplyMap m;
    const bool valid = parseReply(d.data(), int(d.size()), m);
    if (ok)
        *ok = valid;
    return m;
}

// Holds exactly the five keys without which recordFromReply() refuses a reply, so a test can add,
// change or erase one entry at a time.
ReplyMap controllerReply()
{
    return {{"type", "WOB"}, {"serial", "C0FFEE"}, {"port", "38100"}, {"version", "1.0.1"}, {"subnet", "24"}};
}

} // namespace

TEST(DiscoveryProtocol, ProbeIsSixBytesThatPassTheReplyCheck)
{
    const auto p = probe();
    // 1 + 1 + 0 + 6 + 0 is 8, and 0xF8 is 256 - 8.
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), (std::vector<uint8_t>{1, 1, 0, 6, 0, 0xF8}));
    EXPECT_TRUE(isValidDatagram(p.data(), int(p.size())));
    ReplyMap m;
    EXPECT_FALSE(parseReply(p.data(), int(p.size()), m)); // a probe is no reply
}

TEST(DiscoveryProtocol, DatagramChecks)
{
    bool ok = false;
    parsed(reply("(a=1)"), &ok);
    EXPECT_TRUE(ok);
    struct Case
    {
        const char *name;
        std::vector<uint8_t> datagram;
        bool valid;
    };
    // The shorter stated length is 8 in a datagram of 11 bytes. Its first 8 bytes sum to 258, not
    // a multiple of 256, so the check has to run over what arrived and not over the stated length.
    // The five byte case sums to 8 + 248 = 256.
    const Case cases[] = {
        {"bad sum", reply("(a=1)", 0, 1), false},
        {"protocol 2", reply("(a=1)", 0, 0, 2), false},
        {"stated length beyond the datagram", reply("(a=1)", 1), false},
        {"stated length shorter", reply("(a=1)", -3), true},
        {"four bytes", {1, 2, 0, 4}, false},
        {"five bytes summing to 0", {1, 2, 0, 5, 0xF8}, true},
        {"a probe", {1, 1, 0, 6, 0, 0xF8}, false},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        parsed(c.datagram, &ok);
        EXPECT_EQ(ok, c.valid) << c.name;
    }
}

TEST(DiscoveryProtocol, ReplyEntries)
{
    struct Case
    {
        const char *text;
        ReplyMap entries;
    };
    // A value runs to the closing bracket, so it may hold slashes, equals signs and line breaks.
    // An entry without its closing bracket is dropped.
    const Case cases[] = {
        {"(type=WOB),(serial=1),(port=38100)", {{"type", "WOB"}, {"serial", "1"}, {"port", "38100"}}},
        {"(type=WOB),(type=ZUN5)", {{"type", "WOB"}}},      // the first value of a key holds
        {"(type=WOB)(serial=1)", {{"type", "WOB"}}},        // an entry only at the start or after a comma
        {"x(type=WOB),(serial=1)", {{"serial", "1"}}},
        {"(web=80/443),(a=b=c)", {{"web", "80/443"}, {"a", "b=c"}}},
        {"(noequals),(k=v)", {{"noequals),(k", "v"}}}, // the key runs to the first equals sign
        {"(k=v", {}},
        {"", {}},
        {"(name=caf\xC3\xA9)", {{"name", QString::fromUtf8("caf\xC3\xA9")}}},
        {"(a=1),(b=line\nbreak)", {{"a", "1"}, {"b", "line\nbreak"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsed(reply(c.text)), c.entries) << c.text;
    // The text ends at its first zero byte.
    std::string withZero = "(a=1)";
    // Appended as a character, since a zero inside a string literal would end the literal when it
    // is added.
    withZero.push_back('\0');
    withZero += ",(b=2)";
    EXPECT_EQ(parsed(reply(withZero)), (ReplyMap{{"a", "1"}}));
}

TEST(DiscoveryProtocol, RecordFromController)
{
    const QHostAddress sender("10.38.0.2");
    NodeKey key;
    // Key and record are reused by the calls below, so a default expected after an earlier value
    // also shows that the call resets the field.
    DiscoveryRecord r;
    ASSERT_TRUE(recordFromReply(controllerReply(), sender, 5, key, r));
    EXPECT_EQ(key.deviceType, 7);
    EXPECT_EQ(key.serial, QStringLiteral("C0FFEE"));
    EXPECT_EQ(r.deviceType, 7);
    EXPECT_EQ(r.port, 38100);
    EXPECT_EQ(r.prefixLength, 24);
    EXPECT_EQ(r.interfaceIndex, 5);
    EXPECT_EQ(r.address, sender);
    EXPECT_EQ(r.version, SoftwareVersion(1, 0, 1, 0));
    // From here on the fields have no entry in the reply and take their defaults; for dhcp that is
    // 2, apart from 1 for "yes" and 0 for "no".
    EXPECT_EQ(r.revision, 1u);
    EXPECT_EQ(r.dhcp, 2);
    EXPECT_EQ(r.httpPort, 80);
    EXPECT_EQ(r.httpsPort, 443);
    EXPECT_TRUE(r.initialised);
    EXPECT_EQ(r.multicastKey, 0u);
    EXPECT_TRUE(r.ipv4.isEmpty());

    ReplyMap m = controllerReply();
    m.insert({{"patchCapacity", "1024"}, {"variant", "Hadrel"}, {"revision", "4"}, {"dhcp", "yes"},
              {"web", "8080/8443"}, {"uninitialised", "yes"}, {"multicastKey", "4000000000"},
              {"ipv4", "192.168.1.5"}, {"wheel", "3"}});
    ASSERT_TRUE(recordFromReply(m, sender, 5, key, r));
    EXPECT_EQ(r.patchCapacity, 1024);
    EXPECT_EQ(r.variant, 2);
    EXPECT_EQ(r.revision, 4u);
    EXPECT_EQ(r.dhcp, 1);
    EXPECT_EQ(r.httpPort, 8080);
    EXPECT_EQ(r.httpsPort, 8443);
    EXPECT_FALSE(r.initialised);
    // Above 2147483647, so the value must be read as unsigned.
    EXPECT_EQ(r.multicastKey, 4000000000u);
    EXPECT_EQ(r.ipv4, QStringLiteral("192.168.1.5"));
    EXPECT_EQ(r.wheelCount, 0u); // controllers have no wheel

    struct Web
    {
        const char *value;
        int http, https;
    };
    // Without exactly one slash both ports fall back to 80 and 443. With one, each side falls back
    // alone, and 0 counts as a number and stays.
    const Web webs[] = {{"81", 80, 443}, {"81/x", 81, 443}, {"x/444", 80, 444}, {"1/2/3", 80, 443}, {"0/0", 0, 0}};
    for (const Web &w : webs) {
        m = controllerReply();
        m["web"] = w.value;
        ASSERT_TRUE(recordFromReply(m, sender, 5, key, r));
        EXPECT_EQ(r.httpPort, w.http) << w.value;
        EXPECT_EQ(r.httpsPort, w.https) << w.value;
    }
    m = controllerReply();
    // The value is compared with its case: "Yes" is not "yes", and the node stays initialised.
    m["uninitialised"] = "Yes";
    ASSERT_TRUE(recordFromReply(m, sender, 5, key, r));
    EXPECT_TRUE(r.initialised);
    m["dhcp"] = "no";
    ASSERT_TRUE(recordFromReply(m, sender, 5, key, r));
    EXPECT_EQ(r.dhcp, 0);
}

TEST(DiscoveryProtocol, RecordFromStationAndRefusals)
{
    const QHostAddress sender("10.38.0.3");
    NodeKey key;
    DiscoveryRecord r;
    ReplyMap m = controllerReply();
    // Lower case on purpose: the type name is matched without regard to case.
    m["type"] = "zun8";
    m.insert({{"wheel", "2"}, {"web", "1/2"}, {"multicastKey", "9"}, {"uninitialised", "yes"}, {"variant", "Vardel"},
              {"patchCapacity", "5"}});
    ASSERT_TRUE(recordFromReply(m, sender, 1, key, r));
    EXPECT_EQ(key.deviceType, 112);
    EXPECT_EQ(r.wheelCount, 2u);
    // A station's web entry is ignored, and its ports are 0 rather than the 80 and 443 of a
    // controller. The other controller entries inserted above leave their fields at the defaults
    // too.
    EXPECT_EQ(r.httpPort, 0);
    EXPECT_EQ(r.httpsPort, 0);
    EXPECT_EQ(r.multicastKey, 0u);
    EXPECT_TRUE(r.initialised);
    EXPECT_EQ(r.variant, 0);
    EXPECT_EQ(r.patchCapacity, 0);

    for (const char *required : {"type", "port", "serial", "version", "subnet"}) {
        m = controllerReply();
        m.erase(required);
        EXPECT_FALSE(recordFromReply(m, sender, 1, key, r)) << required;
    }
    // A prefix length must be a number from 0 to 32; the next loop takes both ends of that range.
    for (const char *subnet : {"33", "-1", "x", ""}) {
        m = controllerReply();
        m["subnet"] = subnet;
        EXPECT_FALSE(recordFromReply(m, sender, 1, key, r)) << subnet;
    }
    for (const char *subnet : {"0", "32"}) {
        m = controllerReply();
        m["subnet"] = subnet;
        EXPECT_TRUE(recordFromReply(m, sender, 1, key, r)) << subnet;
    }
    for (const char *type : {"NUV", "TEM 80", "WUNK", "nonsense"}) {
        m = controllerReply();
        m["type"] = type;
        EXPECT_FALSE(recordFromReply(m, sender, 1, key, r)) << type;
    }
}
