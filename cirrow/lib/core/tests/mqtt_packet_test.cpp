/*
 * Checks the MQTT 3.1.1 packet encoder and decoder byte by byte, without a network. Serialisers
 * write into local buffers, and the bytes they report as written are compared as lower-case hex
 * with literals laid out by hand. Deserialisers get literal packets, both well formed and damaged,
 * and an exact response code is expected. The CONNECT cases start from one minimal parameter set
 * and alter it. The last case hands five serialised packets to a script under Node.js, so the
 * encoding is also read back outside the library; it needs node and its modules.
 */
#include "core/mqtt_packet.h"

#include "node_oracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using cirrow_test::to_hex;

namespace {

Cirrow_MQTT_ConnectParams connect_params(const char *client_id)
{
    // Value initialisation leaves the will, user name and password unset, so a test only fills in
    // the optional fields it is about.
    Cirrow_MQTT_ConnectParams p{};
    // Four characters without a terminator, hence memcpy and not a string copy.
    std::memcpy(p.struct_id, "MQTC", 4);
    p.mqtt_version = CIRROW_MQTT_VERSION_3_1_1;
    p.client_id = client_id;
    // A null client ID gets length 0, so pointer and length agree unless a test breaks the pair on
    // purpose.
    p.client_id_len = static_cast<uint16_t>(client_id ? std::strlen(client_id) : 0);
    p.keep_alive_interval_secs = 60;
    p.clean_session = 1;
    return p;
}

std::string hex_of(const std::vector<uint8_t> &bytes)
{
    return to_hex(bytes.data(), bytes.size());
}

}  // namespace

// The inner values sit on both sides of each point where the length field grows by a byte: 127
// still fits in one, 128 needs two. 0 and 268435455 are the ends of the range. Each byte holds
// seven bits, lowest group first, and its top bit is set when another byte follows, so 128 becomes
// 80 01 and 16383 becomes ff 7f (127 + 127 * 128).
TEST(MqttPacket, RemainingLengthBoundaries)
{
    struct Case {
        uint32_t value;
        std::string hex;
    } cases[] = {{0, "00"},         {127, "7f"},           {128, "8001"},          {16383, "ff7f"},
                 {16384, "808001"}, {2097151, "ffff7f"}, {2097152, "80808001"}, {268435455, "ffffff7f"}};
    for (const auto &c : cases) {
        uint8_t buf[8] = {};
        uint32_t n = cirrow_mqtt_write_rem_len(buf, c.value);
        EXPECT_EQ(to_hex(buf, n), c.hex) << c.value;
        uint32_t decoded = 0, count = 0;
        ASSERT_EQ(cirrow_mqtt_decode_rem_len(buf, n, &decoded, &count), CIRROW_SUCCESS);
        EXPECT_EQ(decoded, c.value);
        // The count tells where the variable header begins, so decoding must consume as many bytes
        // as encoding wrote.
        EXPECT_EQ(count, n);
    }
    // Four bytes with the continuation bit set ask for a fifth, which MQTT does not allow.
    const uint8_t five[] = {0x80, 0x80, 0x80, 0x80, 0x01};
    uint32_t v = 0, c = 0;
    EXPECT_EQ(cirrow_mqtt_decode_rem_len(five, sizeof(five), &v, &c), CIRROW_MQTT_BAD_REMAINING_LENGTH);
    // A length field cut off by the end of the received bytes is refused, not read past.
    EXPECT_EQ(cirrow_mqtt_decode_rem_len(five, 2, &v, &c), CIRROW_MQTT_BAD_REMAINING_LENGTH);
}

// The width of the length field is chosen from the remaining length plus one, so the result
// exceeds the packet at the last value before the field grows. For 126 the choice is made from
// 127, one byte, giving 1 + 1 + 126 = 128. For 127 it is made from 128, two bytes, giving 1 + 2 +
// 127 = 130 although the packet takes 129.
TEST(MqttPacket, RoomAskedForIsJudgedFromLengthPlusOne)
{
    EXPECT_EQ(cirrow_mqtt_get_final_packet_len_with_rem_len(0), 2u);
    EXPECT_EQ(cirrow_mqtt_get_final_packet_len_with_rem_len(126), 128u);
    EXPECT_EQ(cirrow_mqtt_get_final_packet_len_with_rem_len(127), 130u);  // one more than the packet
    EXPECT_EQ(cirrow_mqtt_get_final_packet_len_with_rem_len(16382), 16385u);
    EXPECT_EQ(cirrow_mqtt_get_final_packet_len_with_rem_len(16383), 16387u);
}

// The arguments after the type are QoS, duplicate and retain. Type 3 goes into the upper four bits
// as 0x30; QoS 1 adds 0x02, retain 0x01 and duplicate 0x08.
TEST(MqttPacket, HeaderBuilder)
{
    uint8_t h = 0xFF;
    EXPECT_EQ(cirrow_mqtt_init_header(&h, 3, 1, 0, 0), CIRROW_SUCCESS);
    EXPECT_EQ(h, 0x32);
    EXPECT_EQ(cirrow_mqtt_init_header(&h, 3, 1, 0, 1), CIRROW_SUCCESS);
    EXPECT_EQ(h, 0x33);
    // Both QoS bits stay clear while the call still succeeds: 0x30 plus 0x08 for duplicate gives
    // 0x38.
    EXPECT_EQ(cirrow_mqtt_init_header(&h, 3, 2, 1, 0), CIRROW_SUCCESS);  // QoS 2 cannot be expressed
    EXPECT_EQ(h, 0x38);
    // A refused type also resets the header byte, which held 0x38 until here. Types 0 and 15 are
    // both reserved in MQTT 3.1.1.
    EXPECT_EQ(cirrow_mqtt_init_header(&h, 15, 0, 0, 0), CIRROW_ERROR);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(cirrow_mqtt_init_header(&h, 0, 0, 0, 0), CIRROW_ERROR);
    EXPECT_EQ(cirrow_mqtt_init_header(nullptr, 3, 0, 0, 0), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(MqttPacket, FixedPackets)
{
    uint8_t buf[4];
    uint32_t len = 0;
    ASSERT_EQ(cirrow_mqtt_serialize_zero(buf, sizeof(buf), CIRROW_MQTT_PACKET_PINGREQ, &len), CIRROW_SUCCESS);
    EXPECT_EQ(to_hex(buf, len), "c000");
    ASSERT_EQ(cirrow_mqtt_serialize_zero(buf, sizeof(buf), CIRROW_MQTT_PACKET_DISCONNECT, &len), CIRROW_SUCCESS);
    EXPECT_EQ(to_hex(buf, len), "e000");
    // The packet takes two bytes, yet three bytes of room are refused; the smallest buffer
    // accepted in this test has four.
    EXPECT_EQ(cirrow_mqtt_serialize_zero(buf, 3, CIRROW_MQTT_PACKET_PINGREQ, &len), CIRROW_MQTT_TX_BUFFER_TOO_SHORT);
    ASSERT_EQ(cirrow_mqtt_serialize_ack(buf, sizeof(buf), CIRROW_MQTT_PACKET_PUBACK, 0, 0x1234, &len),
              CIRROW_SUCCESS);
    EXPECT_EQ(to_hex(buf, len), "40021234");
    // PUBREL must carry 2 in its lower four bits, so type 6 gives 0x62 and not 0x60. The packet id
    // is written high byte first: 7 becomes 00 07.
    ASSERT_EQ(cirrow_mqtt_serialize_ack(buf, sizeof(buf), CIRROW_MQTT_PACKET_PUBREL, 0, 7, &len), CIRROW_SUCCESS);
    EXPECT_EQ(to_hex(buf, len), "62020007");
    EXPECT_EQ(cirrow_mqtt_serialize_ack(nullptr, 4, 4, 0, 1, &len), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(MqttPacket, ConnectLayout)
{
    Cirrow_MQTT_ConnectParams p = connect_params("client-001");
    // The length leaves out the fixed header: 6 bytes of protocol name with its prefix, 1 of
    // version, 1 of flags, 2 of keep alive, then 2 + 10 for the client ID.
    EXPECT_EQ(cirrow_mqtt_get_connect_packet_length(&p), 22u);
    uint8_t flags = 0;
    cirrow_mqtt_init_connect_flags(&flags, &p);
    EXPECT_EQ(flags, 0x02);
    std::vector<uint8_t> buf(64);
    uint32_t len = 0;
    ASSERT_EQ(cirrow_mqtt_serialize_connect(buf.data(), 64, &p, &len), CIRROW_SUCCESS);
    // Cut to the bytes written, or the unused rest of the 64 would show up in the hex.
    buf.resize(len);
    // The literals are split by field in wire order: type and length, protocol name, version,
    // flags, 60 seconds as 003c, length of the client ID and its text.
    EXPECT_EQ(hex_of(buf), "1016" "00044d515454" "04" "02" "003c" "000a" + to_hex(
                                   reinterpret_cast<const uint8_t *>("client-001"), 10));

    // Will, user name and password: flags and order of the fields.
    p.will_flag = 1;
    p.will.topic_name = "w/t";
    p.will.topic_name_len = 3;
    p.will.message = "bye";
    p.will.message_len = 3;
    p.will.qos = 1;
    p.will.is_retained = 1;
    p.username = "u";
    p.username_len = 1;
    p.password = "pw";
    p.password_len = 2;
    cirrow_mqtt_init_connect_flags(&flags, &p);
    // 0x02 is the clean session from connect_params, 0x04 the will, 0x08 its QoS 1, 0x20 its
    // retain bit, 0x40 the password and 0x80 the user name; together 0xEE.
    EXPECT_EQ(flags, 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80);
    // Each added field costs its text plus a two-byte length: will topic 2 + 3, will message 2 +
    // 3, user name 2 + 1, password 2 + 2, which makes 39.
    EXPECT_EQ(cirrow_mqtt_get_connect_packet_length(&p), 22u + 5 + 5 + 3 + 4);
}

// Pointer and length of the client ID must agree; either one without the other is refused as a
// null argument. The parameters are rebuilt before each new case so that one defect cannot hide
// another.
TEST(MqttPacket, ConnectRefusals)
{
    uint8_t buf[64];
    uint32_t len = 0;
    Cirrow_MQTT_ConnectParams p = connect_params("abc");
    p.client_id_len = 0;  // pointer without length
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, sizeof(buf), &p, &len), CIRROW_ERROR_NULL_ARGUMENT);
    p = connect_params(nullptr);
    p.client_id_len = 3;  // length without pointer
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, sizeof(buf), &p, &len), CIRROW_ERROR_NULL_ARGUMENT);
    p = connect_params("abc");
    p.mqtt_version = 3;
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, sizeof(buf), &p, &len), CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION);
    // 0 can stand for an error here because a valid CONNECT has at least its ten fixed bytes.
    EXPECT_EQ(cirrow_mqtt_get_connect_packet_length(&p), 0u);
    p = connect_params("abc");
    // remaining length 15 needs 17 bytes of room
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, 16, &p, &len), CIRROW_MQTT_TX_BUFFER_TOO_SHORT);
    // 10 fixed bytes and 2 + 3 for "abc" make 15; the type byte and one length byte bring it to
    // 17, so this buffer is filled exactly.
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, 17, &p, &len), CIRROW_SUCCESS);
    EXPECT_EQ(len, 17u);
}

// Two results are kept apart: the return value says whether the packet could be decoded, the
// output code how the server answered. A refused connection therefore still returns
// CIRROW_SUCCESS. Codes above 5 are folded into CIRROW_MQTT_CONNACK_OTHER_ERROR.
TEST(MqttPacket, ConnackCodes)
{
    struct Case {
        uint8_t code;
        Cirrow_ResponseCode_t expected;
    } cases[] = {{0, CIRROW_MQTT_CONNACK_ACCEPTED},
                 {1, CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION},
                 {2, CIRROW_MQTT_CONNACK_IDENTIFIER_REJECTED},
                 {3, CIRROW_MQTT_CONNACK_SERVER_UNAVAILABLE},
                 {4, CIRROW_MQTT_CONNACK_BAD_USERDATA},
                 {5, CIRROW_MQTT_CONNACK_NOT_AUTHORIZED},
                 {6, CIRROW_MQTT_CONNACK_OTHER_ERROR},
                 {0xFF, CIRROW_MQTT_CONNACK_OTHER_ERROR}};
    for (const auto &c : cases) {
        // The third byte holds the session-present flag, which must come out as session 1 whatever
        // the code is.
        const uint8_t packet[] = {0x20, 0x02, 0x01, c.code};
        uint8_t session = 0;
        Cirrow_ResponseCode_t code = CIRROW_SUCCESS;
        ASSERT_EQ(cirrow_mqtt_deserialize_connack(packet, 4, &session, &code), CIRROW_SUCCESS);
        EXPECT_EQ(session, 1);
        EXPECT_EQ(code, c.expected) << int(c.code);
    }
    uint8_t session = 0;
    Cirrow_ResponseCode_t code;
    const uint8_t wrong_type[] = {0x30, 0x02, 0x00, 0x00};
    EXPECT_EQ(cirrow_mqtt_deserialize_connack(wrong_type, 4, &session, &code), CIRROW_ERROR);
    // The five bytes announced are all there, so the refusal comes from the length 3 itself; a
    // CONNACK has exactly 2.
    const uint8_t wrong_len[] = {0x20, 0x03, 0x00, 0x00, 0x00};
    EXPECT_EQ(cirrow_mqtt_deserialize_connack(wrong_len, 5, &session, &code), CIRROW_MQTT_BAD_REMAINING_LENGTH);
    // This input has the wrong type as well, so the overflow code shows that the size is checked
    // before the type.
    EXPECT_EQ(cirrow_mqtt_deserialize_connack(wrong_type, 3, &session, &code), CIRROW_MQTT_RX_BUFFER_OVERFLOW);
}

TEST(MqttPacket, PublishRoundTrip)
{
    const char *topic = "a/b";
    const char payload[] = "hello";
    // The length byte in these literals is a placeholder that the loop fills in. The packet id
    // 0102 appears only with QoS 1, since a QoS 0 PUBLISH carries none.
    struct Case {
        int32_t qos;
        uint8_t retain;
        std::string hex;
    } cases[] = {{0, 0, "3000" "0003612f62" "68656c6c6f"},
                 {1, 0, "3200" "0003612f62" "0102" "68656c6c6f"},
                 {1, 1, "3300" "0003612f62" "0102" "68656c6c6f"}};
    for (auto &c : cases) {
        uint8_t buf[64];
        uint32_t len = 0;
        ASSERT_EQ(cirrow_mqtt_serialize_publish(buf, sizeof(buf), 0, c.qos, c.retain, 0x0102, topic, 3, payload, 5,
                                                &len),
                  CIRROW_SUCCESS);
        std::string expected = c.hex;
        // Characters 2 and 3 are the second byte. Topic and payload take 2 + 3 + 5 = 10 (0a), and
        // the packet id raises that to 12 (0c).
        expected.replace(2, 2, c.qos ? "0c" : "0a");
        EXPECT_EQ(to_hex(buf, len), expected);

        // 9 is a value no case expects, so an output the decoder failed to set would be noticed.
        uint8_t dup = 9, retain = 9;
        int32_t qos = 9;
        uint16_t id = 0;
        const char *t = nullptr;
        uint16_t tlen = 0;
        const uint8_t *pl = nullptr;
        uint32_t plen = 0;
        ASSERT_EQ(cirrow_mqtt_deserialize_publish(buf, len, &dup, &qos, &retain, &id, &t, &tlen, &pl, &plen),
                  CIRROW_SUCCESS);
        EXPECT_EQ(dup, 0);
        EXPECT_EQ(qos, c.qos);
        EXPECT_EQ(retain, c.retain);
        // Topic and payload come back as pointer and length without a terminator, so both are
        // needed to build the strings.
        EXPECT_EQ(std::string(t, tlen), "a/b");
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(pl), plen), "hello");
        if (c.qos) {
            EXPECT_EQ(id, 0x0102);
        }
    }
}

TEST(MqttPacket, PublishBadInput)
{
    uint8_t dup, retain;
    int32_t qos;
    uint16_t id, tlen;
    const char *t;
    const uint8_t *pl;
    uint32_t plen;
    // Only the three-byte input gets the buffer code; the longer ones fail with the general error.
    // In the QoS 1 case the topic length and "a" use up all 3 announced bytes, which leaves
    // nothing for the packet id.
    struct Case {
        std::vector<uint8_t> bytes;
        Cirrow_ResponseCode_t expected;
    } cases[] = {
        {{0x30, 0x02, 0x00}, CIRROW_MQTT_RX_BUFFER_OVERFLOW},
        {{0x20, 0x02, 0x00, 0x00}, CIRROW_ERROR},                    // not a PUBLISH
        {{0x30, 0x04, 0x00, 0x09, 0x61, 0x62}, CIRROW_ERROR},        // topic runs past the packet
        {{0x30, 0x7F, 0x00, 0x01, 0x61, 0x62}, CIRROW_ERROR},        // remaining length beyond the bytes
        {{0x32, 0x03, 0x00, 0x01, 0x61}, CIRROW_ERROR},              // QoS 1 without room for its id
        {{0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, CIRROW_ERROR},        // five length bytes
    };
    for (auto &c : cases) {
        EXPECT_EQ(cirrow_mqtt_deserialize_publish(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &dup, &qos,
                                                  &retain, &id, &t, &tlen, &pl, &plen),
                  c.expected)
            << hex_of(c.bytes);
    }
    uint8_t buf[8];
    uint32_t len;
    // A null payload is refused even when its length is 0, so an empty message needs a valid
    // pointer.
    EXPECT_EQ(cirrow_mqtt_serialize_publish(buf, sizeof(buf), 0, 0, 0, 0, "a", 1, nullptr, 0, &len),
              CIRROW_ERROR_NULL_ARGUMENT);
    // 2 + 1 + 6 = 9 bytes follow the fixed header, 11 in all against 8 of room.
    EXPECT_EQ(cirrow_mqtt_serialize_publish(buf, sizeof(buf), 0, 0, 0, 0, "a", 1, "123456", 6, &len),
              CIRROW_MQTT_TX_BUFFER_TOO_SHORT);
}

TEST(MqttPacket, SubscribeAndUnsubscribe)
{
    const char *filters[] = {"a/+", "b/#"};
    const uint16_t lens[] = {3, 3};
    const int32_t qos[] = {1, 0};
    uint8_t buf[64];
    uint32_t len = 0;
    ASSERT_EQ(cirrow_mqtt_serialize_subscribe(buf, sizeof(buf), 0, 10, 2, filters, lens, qos, &len), CIRROW_SUCCESS);
    // 0e is 2 bytes of packet id plus twice 2 + 3 + 1, the last byte being the requested QoS. The
    // lower four bits of the first byte must be 2, as in PUBREL.
    EXPECT_EQ(to_hex(buf, len), "820e000a" "0003612f2b01" "0003622f2300");
    ASSERT_EQ(cirrow_mqtt_serialize_unsubscribe(buf, sizeof(buf), 0, 11, 2, filters, lens, &len), CIRROW_SUCCESS);
    // Without the QoS bytes each filter takes 5, so the length is 2 + 5 + 5 = 12 (0c).
    EXPECT_EQ(to_hex(buf, len), "a20c000b" "0003612f2b" "0003622f23");

    uint16_t id = 0;
    uint32_t count = 0;
    uint8_t granted[2] = {};
    const uint8_t suback[] = {0x90, 0x03, 0x00, 0x0A, 0x80};
    ASSERT_EQ(cirrow_mqtt_deserialize_suback(suback, 5, &id, 1, &count, granted), CIRROW_SUCCESS);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(granted[0], 0x80);  // reported, not judged
    const uint8_t two[] = {0x90, 0x04, 0x00, 0x0A, 0x01, 0x01};
    // Two granted codes do not fit the room for one; the packet is refused and not cut short.
    EXPECT_EQ(cirrow_mqtt_deserialize_suback(two, 6, &id, 1, &count, granted), CIRROW_ERROR);
    EXPECT_EQ(cirrow_mqtt_deserialize_suback(suback, 4, &id, 1, &count, granted), CIRROW_MQTT_RX_BUFFER_OVERFLOW);
    const uint8_t beyond[] = {0x90, 0x09, 0x00, 0x0A, 0x01};
    // There is room for four codes here, so what fails is the announced length of 9 with 3 bytes
    // present.
    EXPECT_EQ(cirrow_mqtt_deserialize_suback(beyond, 5, &id, 4, &count, granted), CIRROW_ERROR);

    const uint8_t unsuback[] = {0xB0, 0x02, 0x00, 0x0B};
    ASSERT_EQ(cirrow_mqtt_deserialize_unsuback(unsuback, 4, &id), CIRROW_SUCCESS);
    EXPECT_EQ(id, 11);
    const uint8_t puback[] = {0x40, 0x02, 0x00, 0x0B};
    // Same layout and id as the UNSUBACK above, so only the type can cause the refusal.
    EXPECT_EQ(cirrow_mqtt_deserialize_unsuback(puback, 4, &id), CIRROW_ERROR);
    int32_t type = 0;
    uint8_t dup = 0;
    // Four bytes are present, but the announced length of 1 cannot hold a two-byte packet id.
    const uint8_t short_ack[] = {0x40, 0x01, 0x00, 0x0B};
    EXPECT_EQ(cirrow_mqtt_deserialize_ack(short_ack, 4, &type, &dup, &id), CIRROW_ERROR);
}

TEST(MqttPacket, ReferenceDecoderReadsOurBytes)
{
    uint8_t connect[128], publish[64], subscribe[64], unsubscribe[64], ping[4];
    uint32_t lc, lp, ls, lu, lz;
    Cirrow_MQTT_ConnectParams p = connect_params("client-001");
    p.username = "user";
    p.username_len = 4;
    p.password = "secret";
    p.password_len = 6;
    ASSERT_EQ(cirrow_mqtt_serialize_connect(connect, sizeof(connect), &p, &lc), CIRROW_SUCCESS);
    // 513 is 0x0201; with its bytes swapped it would read as 258, so the check below also proves
    // the byte order.
    ASSERT_EQ(cirrow_mqtt_serialize_publish(publish, sizeof(publish), 0, 1, 1, 513, "dev/x", 5, "\x01\x02", 2, &lp),
              CIRROW_SUCCESS);
    const char *filters[] = {"$aws/things/t/shadow/get/accepted"};
    // Counted by hand; it must change together with the filter text.
    const uint16_t lens[] = {33};
    const int32_t qos[] = {1};
    ASSERT_EQ(cirrow_mqtt_serialize_subscribe(subscribe, sizeof(subscribe), 0, 2, 1, filters, lens, qos, &ls),
              CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_mqtt_serialize_unsubscribe(unsubscribe, sizeof(unsubscribe), 0, 3, 1, filters, lens, &lu),
              CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_mqtt_serialize_zero(ping, sizeof(ping), CIRROW_MQTT_PACKET_PINGREQ, &lz), CIRROW_SUCCESS);

    std::string out = cirrow_test::run_node_script(
        "mqtt_decode.js", {to_hex(connect, lc), to_hex(publish, lp), to_hex(subscribe, ls), to_hex(unsubscribe, lu),
                           to_hex(ping, lz)});
    auto lines = cirrow_test::split_lines(out);
    // Guards the indexing below. When the script fails, its output is one of the few clues, so it
    // is printed with the failure.
    ASSERT_EQ(lines.size(), 5u) << out;
    // Searches for fragments, so other fields in the script's output do not matter, but the
    // spelling and spacing of each fragment do.
    auto has = [](const std::string &line, const std::string &part) {
        return line.find(part) != std::string::npos;
    };
    EXPECT_TRUE(has(lines[0], "\"cmd\":\"connect\"")) << lines[0];
    EXPECT_TRUE(has(lines[0], "\"clientId\":\"client-001\"")) << lines[0];
    EXPECT_TRUE(has(lines[0], "\"keepalive\":60")) << lines[0];
    EXPECT_TRUE(has(lines[0], "\"clean\":true")) << lines[0];
    EXPECT_TRUE(has(lines[0], "\"username\":\"user\"")) << lines[0];
    EXPECT_TRUE(has(lines[0], "\"password\":\"secret\"")) << lines[0];
    EXPECT_TRUE(has(lines[1], "\"cmd\":\"publish\"")) << lines[1];
    EXPECT_TRUE(has(lines[1], "\"retain\":true")) << lines[1];
    EXPECT_TRUE(has(lines[1], "\"qos\":1")) << lines[1];
    EXPECT_TRUE(has(lines[1], "\"messageId\":513")) << lines[1];
    EXPECT_TRUE(has(lines[1], "\"topic\":\"dev/x\"")) << lines[1];
    EXPECT_TRUE(has(lines[1], "\"payload\":\"0102\"")) << lines[1];
    EXPECT_TRUE(has(lines[2], "\"cmd\":\"subscribe\"")) << lines[2];
    EXPECT_TRUE(has(lines[2], "\"topic\":\"$aws/things/t/shadow/get/accepted\",\"qos\":1")) << lines[2];
    EXPECT_TRUE(has(lines[3], "\"cmd\":\"unsubscribe\"")) << lines[3];
    EXPECT_TRUE(has(lines[3], "\"messageId\":3")) << lines[3];
    EXPECT_TRUE(has(lines[4], "\"cmd\":\"pingreq\"")) << lines[4];
}
