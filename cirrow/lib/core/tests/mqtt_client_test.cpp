/*
 * Drives the MQTT client through its public calls against a scripted network, so the bytes it
 * sends, the results it returns and the states it enters can be checked without a real broker.
 * Each fixture test starts from an initialised client. Most then call connect(), put broker
 * packets into the network with feed() and pump cirrow_mqtt_yield, which reads them, runs the
 * handlers and notices lost connections. Answers to the client's own packets come from the broker
 * script through the network's responder. Tests of keep-alive and reconnect timing move a fake
 * clock instead of waiting.
 */
#include "core/mqtt_client.h"

#include "fake_clock.h"
#include "fake_network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using cirrow_test::BrokerScript;
using cirrow_test::FakeNetwork;

namespace {

// One entry is added to each vector per delivered message, so index i in all three describes the
// same call.
struct Received {
    std::vector<std::string> topics;
    std::vector<std::string> payloads;
    std::vector<int32_t> qos;
};

// Builds the strings from pointer and length, so neither topic nor payload has to end in a zero
// byte. They are copies because the tests compare them after the yield that delivered the message
// has returned.
void record(Cirrow_MQTT_Client *, const char *topic, uint32_t topic_len, Cirrow_MQTT_PublishMessageParams *p,
            void *user)
{
    auto *r = static_cast<Received *>(user);
    r->topics.emplace_back(topic, topic_len);
    r->payloads.emplace_back(static_cast<const char *>(p->payload), p->payload_len);
    r->qos.push_back(p->qos);
}

// The user pointer must lead to an int that outlives the client's connection; the fixture passes
// its own disconnects member.
void count_disconnect(Cirrow_MQTT_Client *, void *user)
{
    ++*static_cast<int *>(user);
}

// Encodes a PUBLISH as the broker would send it, with the library's own serializer and with the
// dup and retain arguments at 0. The whole packet must fit in 512 bytes, and topic sizes are cut
// to 16 bits. At QoS 0 a PUBLISH carries no packet id, so callers pass 0 there.
std::vector<uint8_t> publish_packet(const std::string &topic, const std::string &payload, int qos, uint16_t id)
{
    uint8_t buf[512];
    uint32_t len = 0;
    // A failure is recorded with EXPECT because ASSERT needs a function that returns void.
    EXPECT_EQ(cirrow_mqtt_serialize_publish(buf, sizeof(buf), 0, qos, 0, id, topic.data(), uint16_t(topic.size()),
                                            payload.data(), uint32_t(payload.size()), &len),
              CIRROW_SUCCESS);
    return std::vector<uint8_t>(buf, buf + len);
}

// A client over the scripted network; the record is large, so it lives on the heap.
struct ClientFixture : ::testing::Test {
    void SetUp() override
    {
        client = std::make_unique<Cirrow_MQTT_Client>();
        // The responder must be in place before a test connects, since the CONNACK comes from it.
        net.responder = broker.responder();
        // Automatic reconnect is on and a command waits at most 500 ms for its answer. Tests that
        // need other behaviour change the client's fields after this.
        Cirrow_MQTT_InitParams params{1, 500, count_disconnect, &disconnects};
        ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &net.net), CIRROW_SUCCESS);
    }
    void TearDown() override { cirrow_mqtt_cleanup(client.get()); }

    // Uses protocol level 4, which is MQTT 3.1.1, and a keep-alive of 60 s that the timing tests
    // count on. A failed ASSERT in here leaves only this helper, and the calling test carries on.
    void connect()
    {
        Cirrow_MQTT_ConnectParams p{};
        std::memcpy(p.struct_id, "MQTC", 4);
        p.mqtt_version = 4;
        p.client_id = "dev-1";
        p.client_id_len = 5;
        p.keep_alive_interval_secs = 60;
        p.clean_session = 1;
        ASSERT_EQ(cirrow_mqtt_connect(client.get(), &p), CIRROW_SUCCESS);
        // Drops the CONNECT packet, so that tests can count and index what is written from here
        // on.
        net.written.clear();
    }

    // Asks for QoS 1 and registers record with r as its user pointer, so r must live as long as
    // messages may be delivered to it.
    Cirrow_ResponseCode_t subscribe(const std::string &filter, Received *r)
    {
        return cirrow_mqtt_subscribe(client.get(), filter.c_str(), uint16_t(filter.size()), 1, record, r);
    }

    std::unique_ptr<Cirrow_MQTT_Client> client;
    FakeNetwork net;
    BrokerScript broker;
    int disconnects = 0;
};

}  // namespace

// Covers a client that never connects: the values set by init, the wrap of the packet ids, and the
// results for null arguments and for calls that need a connection.
TEST_F(ClientFixture, InitDefaultsAndPacketIds)
{
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_INITIALIZED);
    EXPECT_EQ(client->keep_alive_interval_secs, 60);
    EXPECT_EQ(client->clean_session, 1);
    EXPECT_EQ(client->tx_buf_size, 131072u);
    EXPECT_EQ(client->rx_buf_size, 16384u);
    // The counter is advanced before it is returned, so the first id handed out is 2 and not 1.
    // Other tests depend on this.
    EXPECT_EQ(cirrow_mqtt_get_next_packet_id(client.get()), 2);
    // From 65534 the next id is 65535, and the one after it is 1: zero is skipped because MQTT
    // does not allow it as a packet id.
    client->next_packet_id = 65534;
    EXPECT_EQ(cirrow_mqtt_get_next_packet_id(client.get()), 65535);
    EXPECT_EQ(cirrow_mqtt_get_next_packet_id(client.get()), 1);
    // A reset puts the counter back to its start, so the next id is 2 again.
    EXPECT_EQ(cirrow_mqtt_reset_connection(client.get()), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_mqtt_get_next_packet_id(client.get()), 2);

    Cirrow_MQTT_InitParams params{1, 500, nullptr, nullptr};
    Cirrow_MQTT_Client *none = nullptr;
    EXPECT_EQ(cirrow_mqtt_init(none, &params, &net.net), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_mqtt_get_client_state(nullptr), 0);
    EXPECT_EQ(cirrow_mqtt_is_client_connected(nullptr), -1);
    // The call names the state it expects to leave. A newly initialised client is not in state 3,
    // so it reports a mismatch.
    EXPECT_EQ(cirrow_mqtt_set_client_state(client.get(), 3, 4), CIRROW_MQTT_CLIENT_STATE_MISMATCH);
    // The null parameter is reported ahead of the missing connection; with valid parameters the
    // same call gives CIRROW_NETWORK_DISCONNECTED.
    EXPECT_EQ(cirrow_mqtt_publish(client.get(), "t", 1, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    Cirrow_MQTT_PublishMessageParams msg{};
    EXPECT_EQ(cirrow_mqtt_publish(client.get(), "t", 1, &msg), CIRROW_NETWORK_DISCONNECTED);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 10, 0), CIRROW_NETWORK_DISCONNECTED);
}

TEST_F(ClientFixture, ConnectMapsConnackCodes)
{
    // The transport does not finish connecting at the first step here, so cirrow_mqtt_connect has
    // to carry it on until it completes.
    net.connect_steps = 3;
    connect();
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    EXPECT_EQ(cirrow_mqtt_is_client_connected(client.get()), 1);
    // An existing connection is checked before the parameters, so the null pointer does not
    // matter. A reset is refused for the same reason.
    EXPECT_EQ(cirrow_mqtt_connect(client.get(), nullptr), CIRROW_NETWORK_ALREADY_CONNECTED);
    EXPECT_EQ(cirrow_mqtt_reset_connection(client.get()), CIRROW_NETWORK_ALREADY_CONNECTED);

    // Codes 1 to 5 each have a result of their own. 9 stands for a code outside that range and
    // falls into the common error.
    struct Case {
        uint8_t code;
        Cirrow_ResponseCode_t expected;
    } cases[] = {{1, CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION}, {2, CIRROW_MQTT_CONNACK_IDENTIFIER_REJECTED},
                 {3, CIRROW_MQTT_CONNACK_SERVER_UNAVAILABLE},   {4, CIRROW_MQTT_CONNACK_BAD_USERDATA},
                 {5, CIRROW_MQTT_CONNACK_NOT_AUTHORIZED},       {9, CIRROW_MQTT_CONNACK_OTHER_ERROR}};
    for (const auto &c : cases) {
        // Every code gets its own network, broker and client, so that no state from one refusal
        // reaches the next.
        FakeNetwork other;
        BrokerScript refusing;
        refusing.connack_code = c.code;
        other.responder = refusing.responder();
        auto refused = std::make_unique<Cirrow_MQTT_Client>();
        Cirrow_MQTT_InitParams params{0, 500, nullptr, nullptr};
        cirrow_mqtt_init(refused.get(), &params, &other.net);
        // Null parameters are accepted when not connected: the client then uses the ones it
        // already holds, here the defaults from init.
        EXPECT_EQ(cirrow_mqtt_connect(refused.get(), nullptr), c.expected);
        EXPECT_EQ(cirrow_mqtt_get_client_state(refused.get()), CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR);
        // A refusal by the broker must also close the transport, which had connected successfully
        // before the CONNACK arrived.
        EXPECT_FALSE(other.connected);
        cirrow_mqtt_cleanup(refused.get());
    }
}

TEST_F(ClientFixture, ConnectGivesUpOnATransportThatNeverCompletes)
{
    // So many steps are never used up, so the connect has to end through its own limit and not by
    // waiting for the transport.
    net.connect_steps = 1 << 30;
    EXPECT_EQ(cirrow_mqtt_connect(client.get(), nullptr), CIRROW_MQTT_CONNECTION_FAILED);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR);
}

TEST_F(ClientFixture, PublishQos0AndQos1)
{
    connect();
    // The fields are given by position, ending with the payload pointer and its length of 2. The
    // cast is needed because the payload pointer is not const.
    Cirrow_MQTT_PublishMessageParams msg{0, 0, 0, 0, const_cast<char *>("hi"), 2};
    ASSERT_EQ(cirrow_mqtt_publish(client.get(), "a/b", 3, &msg), CIRROW_SUCCESS);
    msg.qos = 1;
    msg.is_retained = 1;
    ASSERT_EQ(cirrow_mqtt_publish(client.get(), "a/b", 3, &msg), CIRROW_SUCCESS);
    // The id used on the wire is written back into the caller's message. It is 2, the first id
    // given out, so the QoS 0 publish before it took none.
    EXPECT_EQ(msg.id, 2);
    auto packets = net.written_packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][0], 0x30);
    // Two bytes of fixed header, a two-byte topic length with the three bytes of "a/b", and the
    // payload "hi" make 9. There is no packet id at QoS 0.
    EXPECT_EQ(packets[0].size(), 2u + 5 + 2);
    // 0x30 is PUBLISH, 0x02 adds QoS 1 and 0x01 adds retain.
    EXPECT_EQ(packets[1][0], 0x33);
    // The id follows the topic: 2 header bytes, 2 length bytes and 3 topic bytes put it at offsets
    // 7 and 8, high byte first.
    EXPECT_EQ(packets[1][7], 0x00);
    EXPECT_EQ(packets[1][8], 0x02);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);

    // No PUBACK within the command time-out fails the QoS 1 publish.
    net.responder = nullptr;
    EXPECT_EQ(cirrow_mqtt_publish(client.get(), "a/b", 3, &msg), CIRROW_ERROR);
}

TEST_F(ClientFixture, SubscribeTableHoldsTwentyHandlers)
{
    connect();
    Received r;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(subscribe("t/" + std::to_string(i), &r), CIRROW_SUCCESS) << i;
    }
    // An index equal to the table size, 20, means that no slot is free.
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 20u);
    size_t sent = net.written.size();
    // The full table has to be noticed before the SUBSCRIBE is written; otherwise the broker would
    // hold a subscription that has no handler here.
    EXPECT_EQ(subscribe("t/overflow", &r), CIRROW_MQTT_MAX_SUBSCRIPTIONS);
    EXPECT_EQ(net.written.size(), sent);  // nothing sent
    EXPECT_EQ(cirrow_mqtt_unsubscribe(client.get(), "t/5", 3), CIRROW_SUCCESS);
    // The handlers were stored in order, so "t/5" had slot 5. The lowest free slot is reported,
    // and a later subscribe can use it again.
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 5u);
    // The filter is no longer in the table, so a second unsubscribe is an error and not a silent
    // success.
    EXPECT_EQ(cirrow_mqtt_unsubscribe(client.get(), "t/5", 3), CIRROW_ERROR);
    EXPECT_EQ(cirrow_mqtt_subscribe(client.get(), "x", 1, 0, nullptr, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST_F(ClientFixture, DispatchByFilterAndAcknowledgeQos1)
{
    connect();
    broker.granted = 0x80;  // a refused grant still registers the handler
    Received plus, hash, exact, twice;
    ASSERT_EQ(subscribe("dev/+/status", &plus), CIRROW_SUCCESS);
    ASSERT_EQ(subscribe("dev/#", &hash), CIRROW_SUCCESS);
    ASSERT_EQ(subscribe("dev/7/status", &exact), CIRROW_SUCCESS);
    ASSERT_EQ(subscribe("other", &twice), CIRROW_SUCCESS);
    ASSERT_EQ(subscribe("other", &twice), CIRROW_SUCCESS);
    // The SUBSCRIBE packets are dropped so that only answers to the fed messages are counted
    // below.
    net.written.clear();

    // All three messages are queued before a single yield, which has to work through them all. The
    // first matches three filters, the second one filter registered twice, and the third none.
    net.feed(publish_packet("dev/7/status", "on", 1, 77));
    net.feed(publish_packet("other", "x", 0, 0));
    net.feed(publish_packet("nobody/listens", "y", 0, 0));
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_SUCCESS);
    EXPECT_EQ(plus.payloads, std::vector<std::string>{"on"});
    EXPECT_EQ(hash.payloads, std::vector<std::string>{"on"});
    EXPECT_EQ(exact.topics, std::vector<std::string>{"dev/7/status"});
    // The handler sees the QoS of the message itself, not the refused grant.
    EXPECT_EQ(exact.qos, std::vector<int32_t>{1});
    EXPECT_EQ(twice.payloads.size(), 2u);  // each registration is called
    auto packets = net.written_packets();
    // One PUBACK answers the QoS 1 message although three handlers received it. The QoS 0 messages
    // get none, whether they found a handler or not.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{0x40, 0x02, 0x00, 77}));

    EXPECT_EQ(cirrow_mqtt_unsubscribe(client.get(), "other", 5), CIRROW_SUCCESS);
    // Slots 0 to 2 still hold the three "dev" filters, so 3, the first slot of "other", is the
    // lowest free one.
    EXPECT_EQ(cirrow_mqtt_get_free_message_handler_index(client.get()), 3u);
}

TEST_F(ClientFixture, HandlersMaySubscribeFromInsideTheirCall)
{
    connect();
    // rc starts as an error and state as 0, so a handler that never runs makes the checks below
    // fail.
    struct Ctx {
        Received inner;
        Cirrow_ResponseCode_t rc = CIRROW_ERROR;
        int32_t state = 0;
    } ctx;
    // A lambda without captures converts to the plain function pointer the client expects;
    // everything it needs comes through the user pointer.
    auto handler = [](Cirrow_MQTT_Client *c, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *, void *u) {
        auto *x = static_cast<Ctx *>(u);
        x->state = cirrow_mqtt_get_client_state(c);
        // This subscribe waits for its SUBACK while the outer yield is still on the stack, so the
        // client has to read from the network again inside its own callback.
        x->rc = cirrow_mqtt_subscribe(c, "late", 4, 0, record, &x->inner);
    };
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "first", 5, 0, handler, &ctx), CIRROW_SUCCESS);
    net.feed(publish_packet("first", "go", 0, 0));
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_SUCCESS);
    EXPECT_EQ(ctx.state, CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN);
    EXPECT_EQ(ctx.rc, CIRROW_SUCCESS);
    // Shows that the filter registered inside the handler stays in place after the handler and its
    // yield have returned.
    net.feed(publish_packet("late", "now", 0, 0));
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_SUCCESS);
    EXPECT_EQ(ctx.inner.payloads, std::vector<std::string>{"now"});
}

TEST_F(ClientFixture, FastReadReturnsWhenNothingIsPending)
{
    connect();
    net.reads = 0;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 5000, 0), CIRROW_SUCCESS);
    // With the last argument 0 the yield stops at the first read that finds nothing, so the 5000
    // ms budget is not spent.
    EXPECT_EQ(net.reads, 1);
    net.reads = 0;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 30, 1), CIRROW_SUCCESS);
    EXPECT_GT(net.reads, 1);  // the waiting mode keeps reading for its budget
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
}

TEST_F(ClientFixture, BadPacketsFromThePeer)
{
    connect();
    Received r;
    ASSERT_EQ(subscribe("big", &r), CIRROW_SUCCESS);
    // 16384 bytes in all, fixed header included: never delivered.
    std::vector<uint8_t> big = {0x30, 0xFD, 0x7F, 0x00, 0x03, 'b', 'i', 'g'};
    big.resize(16384, 'z');
    net.feed(big);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_MQTT_RX_BUFFER_OVERFLOW);
    // The oversized packet must be read off to its end, because a remainder would be taken for the
    // start of the next packet.
    EXPECT_TRUE(net.inbound.empty());
    // One byte less fits.
    big.resize(16383);
    // The lowest length byte falls by one, so 124 + 16256 + 3 = 16383 agrees with the shortened
    // vector.
    big[1] = 0xFC;
    net.feed(big);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_SUCCESS);
    ASSERT_EQ(r.payloads.size(), 1u);
    // Eight bytes come before the payload: 3 of fixed header, 2 of topic length and 3 of topic.
    EXPECT_EQ(r.payloads[0].size(), 16383u - 8);

    // MQTT allows four length bytes at most. The fourth still has its top bit set, which announces
    // a fifth.
    net.feed({0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_MQTT_BAD_REMAINING_LENGTH);
    // Bytes of the malformed packet may still be queued, and they would be read ahead of the next
    // case.
    net.inbound.clear();
    net.feed({0x80, 0x00});  // a SUBSCRIBE from the broker
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_MQTT_RX_CORRUPT_MESSAGE);
    // Neither the overflow nor the two malformed packets have cost the connection so far.
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    // Truncated: the rest never comes, so whatever follows would be read out
    // of step. The connection is given up and renewed.
    net.feed({0x30, 0x05, 0x00, 0x09, 'b'});
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 200, 0), CIRROW_NETWORK_RECONNECTING);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(ClientFixture, ManualDisconnect)
{
    connect();
    EXPECT_EQ(cirrow_mqtt_disconnect(client.get()), CIRROW_SUCCESS);
    auto packets = net.written_packets();
    ASSERT_EQ(packets.size(), 1u);
    // connect() emptied the log, so the DISCONNECT is the only packet in it.
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{0xE0, 0x00}));
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_MANUALLY);
    // The yield tells a chosen disconnect from a lost connection, and does not start to reconnect
    // although that is switched on.
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 10, 0), CIRROW_NETWORK_MANUALLY_DISCONNECTED);
    EXPECT_EQ(cirrow_mqtt_disconnect(client.get()), CIRROW_NETWORK_DISCONNECTED);
    // The disconnect handler is for lost connections and is not called for one the caller asked
    // for.
    EXPECT_EQ(disconnects, 0);
}

TEST_F(ClientFixture, LostConnectionWithoutAutoReconnect)
{
    // Overrides the setting from SetUp, so the loss ends in an error state and not in a pending
    // reconnect.
    client->auto_reconnect = 0;
    connect();
    net.read_error = CIRROW_SSL_CONNECTION_CLOSED;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_DISCONNECTED);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(ClientFixture, ReconnectRenewsEveryOccupiedSubscription)
{
    connect();
    Received r;
    for (const char *f : {"a", "b", "c", "d"}) {
        ASSERT_EQ(subscribe(f, &r), CIRROW_SUCCESS);
    }
    // Leaves a gap between occupied slots. A renewal that stopped at the first empty slot would
    // miss "c" and "d".
    ASSERT_EQ(cirrow_mqtt_unsubscribe(client.get(), "b", 1), CIRROW_SUCCESS);  // frees slot 1
    net.read_error = CIRROW_SSL_READ_ERROR;
    net.connected = false;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT);
    EXPECT_EQ(client->current_reconnect_wait_ms, 1000u);
    EXPECT_EQ(disconnects, 1);
    // The attempt is not due yet.
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);

    net.read_error = CIRROW_SUCCESS;
    net.written.clear();
    // The direct call makes the attempt at once, without regard to the 1000 ms wait that yield
    // keeps to.
    EXPECT_EQ(cirrow_mqtt_attempt_reconnect(client.get()), CIRROW_NETWORK_RECONNECTED);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    std::vector<std::string> renewed;
    for (const auto &p : net.written_packets()) {
        if (p[0] == 0x82) {
            // In a SUBSCRIBE, 1 type byte, 1 length byte, 2 id bytes and 2 filter length bytes
            // precede the filter, and the requested QoS is the last byte. For "a" that leaves just
            // the byte at offset 6.
            renewed.emplace_back(p.begin() + 6, p.end() - 1);
        }
    }
    EXPECT_EQ(renewed, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(ClientFixture, RefusedCredentialsStopTheReconnect)
{
    connect();
    net.connected = false;
    net.read_error = CIRROW_SSL_READ_ERROR;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
    net.connect_result = CIRROW_ERROR_NOT_AUTHORIZED;
    EXPECT_EQ(cirrow_mqtt_attempt_reconnect(client.get()), CIRROW_ERROR_NOT_AUTHORIZED);
    // A refusal of the credentials would only repeat, so the client leaves the pending state. An
    // ordinary connection failure below keeps it there.
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR);
    net.connect_result = CIRROW_TCP_CONNECTION_FAILED;
    // An explicit attempt is still possible from the error state, and a passing failure puts the
    // client back to waiting.
    EXPECT_EQ(cirrow_mqtt_attempt_reconnect(client.get()), CIRROW_NETWORK_RECONNECTING);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT);
}

TEST(MqttTopicMatch, Wildcards)
{
    // "#" needs at least one character, so it does not match the empty topic, and "a/#" needs the
    // slash, so it does not match "a". "+" stays within one level, so "a/+" does not match
    // "a/b/c", and it too needs at least one character, so "a/" fails. It may also follow other
    // characters, as in "a+".
    struct Case {
        const char *filter;
        const char *topic;
        int expected;
    } cases[] = {
        {"#", "a", 1},          {"#", "a/b/c", 1},    {"#", "", 0},        {"a/#", "a/b/c", 1},
        {"a/#", "a", 0},        {"+/b", "a/b", 1},    {"+/b", "a/c", 0},   {"a/+", "a/b/c", 0},
        {"a/+/c", "a/xyz/c", 1}, {"a/b", "a/b", 1},   {"a/b", "a/bc", 0},  {"a/b", "a", 0},
        {"a+", "abc", 1},       {"a/+", "a/", 0},     {"$aws/things/t/shadow/update/delta", "$aws/things/t/shadow/update/delta", 1},
    };
    for (const auto &c : cases) {
        // The filter is a terminated string, while the topic comes with its length.
        EXPECT_EQ(cirrow_mqtt_is_topic_matched(c.filter, c.topic, uint32_t(std::strlen(c.topic))), c.expected)
            << c.filter << " vs " << c.topic;
    }
    EXPECT_EQ(cirrow_mqtt_is_topic_matched(nullptr, "a", 1), 0);
    EXPECT_EQ(cirrow_mqtt_is_topic_matched("a", nullptr, 1), 0);
}

TEST_F(ClientFixture, KeepAlivePingsAndDetectsASilentBroker)
{
    // The clock has to exist before connect(), so that the keep-alive deadline set there is
    // measured in its time.
    FakeClock clock;
    connect();
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);
    EXPECT_EQ(broker.pings, 0);
    // One millisecond short of the 60 s interval no ping may go out; the next millisecond makes it
    // due.
    clock.advanceMs(59999);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);
    EXPECT_EQ(broker.pings, 0);
    clock.advanceMs(1);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);
    EXPECT_EQ(broker.pings, 1);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);  // reads the PINGRESP
    EXPECT_EQ(client->is_ping_outstanding, 0);

    broker.answer_pings = false;
    // The second ping goes out after another full interval and stays unanswered. When a further
    // interval ends with it still outstanding, the connection is given up.
    clock.advanceMs(60000);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);
    EXPECT_EQ(broker.pings, 2);
    EXPECT_EQ(client->is_ping_outstanding, 1);
    clock.advanceMs(60000);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(ClientFixture, ReconnectScheduleDoublesUpTo128Seconds)
{
    FakeClock clock;
    connect();
    net.connected = false;
    net.read_error = CIRROW_SSL_READ_ERROR;
    net.connect_result = CIRROW_TCP_CONNECTION_FAILED;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
    std::vector<uint32_t> waits;
    // Taken after the loss was noticed, so the connect of the test's own setup is not counted.
    int attempts_before = net.connects;
    // Runs through 1, 2, 4, 8, 16, 32, 64 and 128 s, which makes eight attempts. Each wait starts
    // anew when the attempt before it has failed.
    for (uint32_t wait = 1000; wait <= 128000; wait *= 2) {
        clock.advanceMs(wait - 1);
        EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
        // waits holds one entry per attempt already made, so its size is the number of connects
        // expected before this one is due.
        EXPECT_EQ(net.connects, attempts_before + int(waits.size())) << "attempt before its time";
        clock.advanceMs(1);
        Cirrow_ResponseCode_t rc = cirrow_mqtt_yield(client.get(), 100, 0);
        waits.push_back(wait);
        // Only the failure after the longest wait ends the schedule; the earlier ones report that
        // reconnecting goes on.
        EXPECT_EQ(rc, wait < 128000 ? CIRROW_NETWORK_RECONNECTING : CIRROW_NETWORK_RECONNECT_TIMEOUT) << wait;
    }
    EXPECT_EQ(net.connects - attempts_before, 8);
    // However much time passes after the schedule has ended, a yield makes no further attempt.
    clock.advanceMs(1000000);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECT_TIMEOUT);
    EXPECT_EQ(net.connects - attempts_before, 8);
}

TEST_F(ClientFixture, PhysicalLayerDownBacksOffWithoutAnAttempt)
{
    FakeClock clock;
    connect();
    net.connected = false;
    net.read_error = CIRROW_SSL_READ_ERROR;
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTING);
    net.phy = false;
    int connects = net.connects;
    clock.advanceMs(1000);
    // The wait is over, but with the physical layer down no connect is tried. The wait still
    // doubles from 1000 to 2000 ms, as after a failed attempt.
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_PHYSICAL_LAYER_DISCONNECTED);
    EXPECT_EQ(net.connects, connects);
    EXPECT_EQ(client->current_reconnect_wait_ms, 2000u);
    net.phy = true;
    net.read_error = CIRROW_SUCCESS;
    clock.advanceMs(2000);
    EXPECT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_NETWORK_RECONNECTED);
    EXPECT_EQ(cirrow_mqtt_get_client_state(client.get()), CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
}

// Messages arriving while a handler's subscribe waits are held back up to the
// room there is; each dropped QoS 1 message is still acknowledged (at once),
// each held one after its handlers ran, in order of arrival.
TEST_F(ClientFixture, HeldBackMessagesKeepTheOldestAndAcknowledgeEveryOne)
{
    connect();
    struct Ctx {
        Received inner, load;
        Cirrow_ResponseCode_t rc = CIRROW_ERROR;
    } ctx;
    auto on_go = [](Cirrow_MQTT_Client *c, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *, void *u) {
        auto *x = static_cast<Ctx *>(u);
        // The 200 "load" messages are already queued when this SUBSCRIBE is written, so the client
        // meets them while it waits for the SUBACK.
        x->rc = cirrow_mqtt_subscribe(c, "x", 1, 0, record, &x->inner);
    };
    ASSERT_EQ(cirrow_mqtt_subscribe(client.get(), "go", 2, 0, on_go, &ctx), CIRROW_SUCCESS);
    ASSERT_EQ(subscribe("load", &ctx.load), CIRROW_SUCCESS);
    net.written.clear();
    net.feed(publish_packet("go", "", 0, 0));
    constexpr int count = 200;
    for (int id = 1; id <= count; ++id) {
        // The payload starts with the message's number, and the dots make it long enough for 200
        // messages to exceed the held-back space.
        net.feed(publish_packet("load", std::to_string(id) + std::string(100, '.'), 1, uint16_t(id)));
    }
    // Repeated short yields give the held messages further chances to be delivered.
    for (int i = 0; i < 20; ++i) {
        cirrow_mqtt_yield(client.get(), 50, 0);
    }
    EXPECT_EQ(ctx.rc, CIRROW_SUCCESS);
    // Each is held with a two-byte length, oldest first, while they fit.
    int kept = 0;
    for (size_t used = 0; kept < count; ++kept) {
        // Message 1 takes 2 + 111 = 113 bytes: 2 of header, 6 of topic, 2 of id and 101 of
        // payload, plus the length in front. The id argument can stay 1 because an id always takes
        // two bytes.
        size_t size = 2 + publish_packet("load", std::to_string(kept + 1) + std::string(100, '.'), 1, 1).size();
        if (used + size > CIRROW_MQTT_DEFERRED_BUF_LEN) break;
        used += size;
    }
    ASSERT_GT(kept, 100);
    ASSERT_EQ(ctx.load.payloads.size(), size_t(kept));
    for (size_t i = 0; i < ctx.load.payloads.size(); ++i) {
        // The text before the first dot is the number, so this proves both the order and that no
        // message is missing in between.
        EXPECT_EQ(ctx.load.payloads[i].substr(0, ctx.load.payloads[i].find('.')), std::to_string(i + 1));
    }
    std::vector<int> acked;
    for (const auto &p : net.written_packets()) {
        // 0x40 is PUBACK, with the id in bytes 2 and 3, high byte first.
        if (p[0] == 0x40) acked.push_back(p[2] << 8 | p[3]);
    }
    std::vector<int> expected;
    for (int id = kept + 1; id <= count; ++id) expected.push_back(id);  // dropped, during the wait
    for (int id = 1; id <= kept; ++id) expected.push_back(id);          // delivered, after it
    EXPECT_EQ(acked, expected);
}
