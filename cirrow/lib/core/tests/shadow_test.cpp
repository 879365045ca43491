/*
 * Drives the device shadow client through a real MQTT client whose network is faked. Requests
 * leave as MQTT packets recorded in `net.written`, answers are fed back as serialized PUBLISH
 * packets, and `cirrow_mqtt_yield` carries them to the shadow code. Completions land in the
 * fixture's `done` vector through `on_done`, so tests can check both the traffic and the
 * callbacks. The thing name, token counter and pending table `s_pending_acks` are global, so the
 * fixture initialises and cleans up the shadow code around each test. Time-outs are tested by
 * moving a `FakeClock` and calling `cirrow_shadow_yield`.
 */
#include "core/shadow.h"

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

// One callback invocation. The document is copied into a string, so it can be checked after the
// callback has returned, whatever happens to the pointer.
struct Completion {
    int32_t action;
    int32_t status;
    std::string document;
};

// `user` must be the address of a `std::vector<Completion>`; the tests pass `&done`. `document`
// must not be null, because a `std::string` is built from it.
void on_done(int32_t action, int32_t status, const char *document, void *user)
{
    static_cast<std::vector<Completion> *>(user)->push_back({action, status, document});
}

std::vector<uint8_t> publish_packet(const std::string &topic, const std::string &payload)
{
    // A PUBLISH adds at most 1 type byte, 4 length bytes, 2 topic-length bytes and 2 packet-id
    // bytes to topic and payload, 9 in all, so 16 spare bytes are enough.
    std::vector<uint8_t> buf(payload.size() + topic.size() + 16);
    uint32_t len = 0;
    EXPECT_EQ(cirrow_mqtt_serialize_publish(buf.data(), uint32_t(buf.size()), 0, 0, 0, 0, topic.data(),
                                            uint16_t(topic.size()), payload.data(), uint32_t(payload.size()), &len),
              CIRROW_SUCCESS);
    // Cuts the spare bytes, which the client would otherwise read as the start of another packet.
    buf.resize(len);
    return buf;
}

// Reads the first topic of a raw PUBLISH, SUBSCRIBE or UNSUBSCRIBE packet. It expects a complete
// packet, and further topics in the same packet are not returned.
std::string topic_of(const std::vector<uint8_t> &p)
{
    // Skips the remaining-length field, in which a set high bit means that another byte follows. A
    // length of 200 is stored as C8 01: the loop moves i from 1 to 2, and the extra increment puts
    // it at 3, just past the field.
    size_t i = 1;
    while (p[i] & 0x80) ++i;
    ++i;
    // Types 8 and 10 are SUBSCRIBE and UNSUBSCRIBE. A PUBLISH, type 3, starts with the topic, so
    // nothing is skipped for it.
    if ((p[0] >> 4) == 8 || (p[0] >> 4) == 10) i += 2;  // packet id first
    size_t len = size_t(p[i] << 8 | p[i + 1]);
    return std::string(p.begin() + long(i + 2), p.begin() + long(i + 2 + len));
}

class Shadow : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<Cirrow_MQTT_Client>();
        // The scripted broker must be in place before the connect below, which needs an answer
        // from the other side.
        net.responder = broker.responder();
        Cirrow_MQTT_InitParams params{1, 500, nullptr, nullptr};
        ASSERT_EQ(cirrow_mqtt_init(client.get(), &params, &net.net), CIRROW_SUCCESS);
        // Shadow initialisation is refused until the MQTT client is connected; the same call
        // succeeds after the connect.
        ASSERT_EQ(cirrow_shadow_init(client.get(), "thing1"), CIRROW_MQTT_CONNECTION_FAILED);
        ASSERT_EQ(cirrow_mqtt_connect(client.get(), nullptr), CIRROW_SUCCESS);
        ASSERT_EQ(cirrow_shadow_init(client.get(), "thing1"), CIRROW_SUCCESS);
        // Drops the connection traffic, so that a test sees only the packets it caused itself.
        net.written.clear();
    }
    // The shadow goes first, while its MQTT client still exists to send unsubscribes. Requests
    // still pending are completed here into `done`, which is alive because fixture members are
    // destroyed after TearDown.
    void TearDown() override
    {
        cirrow_shadow_cleanup();
        cirrow_mqtt_cleanup(client.get());
    }

    // The service's answer on `topic`, delivered through the MQTT pump.
    void deliver(const std::string &topic, const std::string &document)
    {
        net.feed(publish_packet(topic, document));
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(cirrow_mqtt_yield(client.get(), 100, 0), CIRROW_SUCCESS);
    }

    // `type` is the MQTT packet type from the high four bits of the first byte: 3 for publish, 8
    // for subscribe, 10 for unsubscribe. The result covers everything written since `net.written`
    // was last cleared.
    std::vector<std::string> topics_of_type(int type)
    {
        std::vector<std::string> out;
        for (const auto &p : net.written_packets()) {
            if ((p[0] >> 4) == type) out.push_back(topic_of(p));
        }
        return out;
    }

    std::unique_ptr<Cirrow_MQTT_Client> client;
    FakeNetwork net;
    BrokerScript broker;
    std::vector<Completion> done;
};

const std::string PREFIX = "$aws/things/thing1/shadow";

}  // namespace

TEST_F(Shadow, BuildsUpdateDocuments)
{
    char buf[256];
    int32_t a = 1;
    uint8_t on = 1;
    Cirrow_JSON_Value va, vb, vc;
    cirrow_json_init_int32(&va, "a", &a, nullptr);
    cirrow_json_init_string(&vb, "b", "x", 1, nullptr);
    cirrow_json_init_bool(&vc, "on", &on, nullptr);
    // The calls build one text in order: init opens it, each add appends a section, and finalize
    // closes it and adds the client token. Sections appear in call order, here reported before
    // desired.
    ASSERT_EQ(cirrow_shadow_init_json_document(buf, sizeof(buf)), CIRROW_SUCCESS);
    // The third argument is the number of value pointers that follow and must agree with them.
    ASSERT_EQ(cirrow_shadow_add_reported(buf, sizeof(buf), 2, &va, &vb), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_add_desired(buf, sizeof(buf), 1, &vc), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_finalize_json_document(buf, sizeof(buf)), CIRROW_SUCCESS);
    EXPECT_STREQ(buf, "{\"state\":{\"reported\":{\"a\":1,\"b\":\"x\"},\"desired\":{\"on\":true}}, "
                      "\"clientToken\":\"thing1-1\"}");

    // Each step checks its room.
    ASSERT_EQ(cirrow_shadow_init_json_document(buf, sizeof(buf)), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_add_reported(buf, sizeof(buf), 1, &va), CIRROW_SUCCESS);
    size_t before = std::strlen(buf);
    // The array has room; only the stated size is short. It leaves 10 bytes, while the key
    // `"clientToken":` alone takes 14.
    EXPECT_EQ(cirrow_shadow_finalize_json_document(buf, uint32_t(before + 10)), CIRROW_JSON_BUFFER_TOO_SHORT);
    char tiny[8];
    // The document opens with `{"state":{`, ten characters, which 8 bytes cannot hold.
    EXPECT_EQ(cirrow_shadow_init_json_document(tiny, sizeof(tiny)), CIRROW_JSON_BUFFER_TOO_SHORT);
    EXPECT_EQ(cirrow_shadow_init_json_document(nullptr, 8), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_STREQ(cirrow_shadow_state_key(0), "NONE");
    EXPECT_STREQ(cirrow_shadow_state_key(3), "delta");
    // An index past the last known state yields a fallback text, not a null pointer.
    EXPECT_STREQ(cirrow_shadow_state_key(4), "UNKNOWN");
}

TEST_F(Shadow, ClientTokensAndRequestDocuments)
{
    char buf[80];
    // Building a request takes the next number from the shadow's counter, so this document gets 1
    // and the token below gets 2.
    ASSERT_EQ(cirrow_shadow_get_request_json(buf, sizeof(buf)), CIRROW_SUCCESS);
    EXPECT_STREQ(buf, "{\"clientToken\":\"thing1-1\"}");
    // On success this returns the length of the token, 8 for `thing1-2`, and not a status code.
    EXPECT_EQ(cirrow_shadow_add_client_token(buf, sizeof(buf)), 8);
    EXPECT_STREQ(buf, "thing1-2");
    // A document of this form with an eight-character token is 26 characters long, so 20 bytes are
    // too few.
    EXPECT_EQ(cirrow_shadow_delete_request_json(buf, 20), CIRROW_JSON_BUFFER_TOO_SHORT);
    // The counter acts as the last number given out, so the next is 4294967294. The largest 32-bit
    // value is then skipped and counting resumes at 0.
    cirrow_shadow_get_unnamed_shadow()->client_token_counter = 4294967293u;
    EXPECT_EQ(cirrow_shadow_take_next_client_token_num(), 4294967294u);
    EXPECT_EQ(cirrow_shadow_take_next_client_token_num(), 0u);
    EXPECT_EQ(cirrow_shadow_take_next_client_token_num(), 1u);
}

TEST_F(Shadow, NamedShadowSlots)
{
    // Names may have up to 24 characters. This one has 25, and its refusal uses up no slot, since
    // three more names still fit below.
    EXPECT_EQ(cirrow_shadow_register_named_shadow(std::string(25, 'n').c_str()), nullptr);
    // Static storage keeps the pointers passed below valid past the test body, through TearDown.
    static const std::string names[] = {std::string(24, 'n'), "orbisk_scenes", "orbisk_tag_sets", "fourth"};
    Cirrow_Shadow_Name *first = cirrow_shadow_register_named_shadow(names[0].c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->topic_prefix), PREFIX + "/name/" + names[0]);
    EXPECT_NE(cirrow_shadow_register_named_shadow(names[1].c_str()), nullptr);
    EXPECT_NE(cirrow_shadow_register_named_shadow(names[2].c_str()), nullptr);
    // Three named shadows fill the table. The unnamed shadow does not compete for these slots and
    // keeps its plain prefix.
    EXPECT_EQ(cirrow_shadow_register_named_shadow(names[3].c_str()), nullptr);
    EXPECT_EQ(std::string(cirrow_shadow_get_unnamed_shadow()->topic_prefix), PREFIX);
    EXPECT_STREQ(cirrow_shadow_get_thing_name(), "thing1");
}

TEST_F(Shadow, GetIsTrackedUntilAcceptedAndRaisesTheVersion)
{
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    // A known starting version makes the rise to 7 visible.
    shadow->last_received_version = 5;
    ASSERT_EQ(cirrow_shadow_get(shadow, on_done, &done, 5), CIRROW_SUCCESS);
    EXPECT_EQ(topics_of_type(8), (std::vector<std::string>{PREFIX + "/get/accepted", PREFIX + "/get/rejected"}));
    EXPECT_EQ(topics_of_type(3), std::vector<std::string>{PREFIX + "/get"});
    net.written.clear();

    // Answers are matched by client token and not by topic alone, so a reply meant for another
    // requester leaves the get pending.
    deliver(PREFIX + "/get/accepted", "{\"state\":{},\"version\":7,\"clientToken\":\"someone-else\"}");
    EXPECT_TRUE(done.empty());
    deliver(PREFIX + "/get/accepted", "{\"state\":{\"reported\":{}},\"version\":7,\"clientToken\":\"thing1-1\"}");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].action, CIRROW_SHADOW_ACTION_GET);
    EXPECT_EQ(done[0].status, CIRROW_SHADOW_ACK_ACCEPTED);
    EXPECT_NE(done[0].document.find("\"version\":7"), std::string::npos);
    EXPECT_EQ(cirrow_shadow_get_last_received_version(shadow), 7u);
    // The get subscriptions go when their last request completes.
    EXPECT_EQ(topics_of_type(10), (std::vector<std::string>{PREFIX + "/get/accepted", PREFIX + "/get/rejected"}));

    ASSERT_EQ(cirrow_shadow_delete(shadow, on_done, &done, 5), CIRROW_SUCCESS);
    deliver(PREFIX + "/delete/accepted", "{\"version\":8,\"clientToken\":\"thing1-2\"}");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].action, CIRROW_SHADOW_ACTION_DELETE);
    // An accepted delete resets the version to 0, although the answer itself carried version 8.
    EXPECT_EQ(cirrow_shadow_get_last_received_version(shadow), 0u);
}

TEST_F(Shadow, UpdatesShareKeptSubscriptions)
{
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    ASSERT_EQ(cirrow_shadow_update("{\"state\":{},\"clientToken\":\"u-1\"}", shadow, on_done, &done, 5),
              CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_update("{\"state\":{},\"clientToken\":\"u-2\"}", shadow, on_done, &done, 5),
              CIRROW_SUCCESS);
    EXPECT_EQ(topics_of_type(8).size(), 2u);  // one accepted and one rejected for both
    // Both pending entries point to one shared subscription record, whose `request_count` is the
    // number of requests using it.
    EXPECT_EQ(s_pending_acks[0].accepted, s_pending_acks[1].accepted);
    EXPECT_EQ(s_pending_acks[0].accepted->request_count, 2);
    // The answers arrive in the reverse order of the requests; the token picks the right entry.
    deliver(PREFIX + "/update/accepted", "{\"clientToken\":\"u-2\"}");
    deliver(PREFIX + "/update/accepted", "{\"clientToken\":\"u-1\"}");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(topics_of_type(10).empty());  // update subscriptions stay
}

TEST_F(Shadow, UntrackedRequestsAndTheLimitOfEight)
{
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    // Without a client token no answer could be matched, so the update is published but gets no
    // pending entry. The next call has a token but no callback and is treated the same way.
    ASSERT_EQ(cirrow_shadow_update("{\"state\":{}}", shadow, on_done, &done, 5), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_update("{\"state\":{},\"clientToken\":\"t\"}", shadow, nullptr, nullptr, 5),
              CIRROW_SUCCESS);
    EXPECT_EQ(topics_of_type(3).size(), 2u);
    EXPECT_TRUE(topics_of_type(8).empty());
    for (auto &entry : s_pending_acks) {
        EXPECT_TRUE(entry.is_free);
    }
    // Eight tracked gets fill the pending table. None is answered here, so it stays full for the
    // checks below.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(cirrow_shadow_get(shadow, on_done, &done, 5), CIRROW_SUCCESS);
    }
    size_t published = topics_of_type(3).size();
    EXPECT_EQ(cirrow_shadow_get(shadow, on_done, &done, 5), CIRROW_SHADOW_TOO_MANY_PENDING);
    // The ninth request is refused before anything is published, so the service never sees a
    // request that nobody tracks.
    EXPECT_EQ(topics_of_type(3).size(), published);
    // The table is still full, yet the document errors are returned, so the document is checked
    // before a slot is looked for.
    EXPECT_EQ(cirrow_shadow_update("{not json", shadow, on_done, &done, 5), CIRROW_JSON_PARSE_ERROR);
    EXPECT_EQ(cirrow_shadow_update(nullptr, shadow, on_done, &done, 5), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST_F(Shadow, TimeoutsAndCleanupComplete)
{
    FakeClock clock;
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    ASSERT_EQ(cirrow_shadow_get(shadow, on_done, &done, 3), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_shadow_update("{\"state\":{},\"clientToken\":\"u-1\"}", shadow, on_done, &done, 10),
              CIRROW_SUCCESS);
    // The time-out is in seconds and ends exactly on its limit: with 3 seconds the request is
    // still pending at 2999 ms and expired at 3000 ms.
    clock.advanceMs(2999);
    cirrow_shadow_yield();
    EXPECT_TRUE(done.empty());
    clock.advanceMs(1);
    cirrow_shadow_yield();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].status, CIRROW_SHADOW_ACK_TIMEOUT);
    EXPECT_EQ(done[0].action, CIRROW_SHADOW_ACTION_GET);
    // The update has 7 of its 10 seconds left; cleanup completes it anyway, so no caller is left
    // waiting.
    EXPECT_EQ(cirrow_shadow_cleanup(), CIRROW_SUCCESS);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].action, CIRROW_SHADOW_ACTION_UPDATE);
    // Update subscriptions outlive their requests but not the cleanup, so by now both pairs have
    // been dropped.
    EXPECT_EQ(topics_of_type(10), (std::vector<std::string>{PREFIX + "/get/accepted", PREFIX + "/get/rejected",
                                                            PREFIX + "/update/accepted",
                                                            PREFIX + "/update/rejected"}));
}

TEST_F(Shadow, RejectedUpdateIsReportedAtOnceAndNotResent)
{
    FakeClock clock;
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    const std::string doc = "{\"state\":{\"reported\":{\"a\":1}},\"clientToken\":\"u-9\"}";
    ASSERT_EQ(cirrow_shadow_update(doc.c_str(), shadow, on_done, &done, 5), CIRROW_SUCCESS);
    // Forgets the first publish, so that any publish found at the end would be a resend.
    net.written.clear();
    deliver(PREFIX + "/update/rejected", "{\"code\":429,\"message\":\"slow down\",\"clientToken\":\"u-9\"}");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].status, CIRROW_SHADOW_ACK_REJECTED);
    EXPECT_EQ(done[0].action, CIRROW_SHADOW_ACTION_UPDATE);
    for (auto &entry : s_pending_acks) {
        EXPECT_TRUE(entry.is_free);
    }
    // Nothing goes out again and no time-out follows.
    for (int i = 0; i < 10; ++i) {
        // Ten steps of one second pass the 5-second limit, so an entry that was still pending
        // would complete a second time.
        clock.advanceMs(1000);
        cirrow_shadow_yield();
    }
    EXPECT_TRUE(topics_of_type(3).empty());
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(Shadow, DeltaRegistrations)
{
    Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
    // A local class cannot have static data members, and the callback receives no user pointer, so
    // the results are kept in function-local statics.
    struct Seen {
        static void call(const char *text, uint32_t length, Cirrow_JSON_Value *value)
        {
            // The text is copied by its length and needs no terminator.
            texts().emplace_back(text, length);
            // The value has already been parsed into the registered variable when the callback
            // runs.
            values().push_back(*static_cast<uint32_t *>(value->data));
        }
        static std::vector<std::string> &texts()
        {
            static std::vector<std::string> t;
            return t;
        }
        static std::vector<uint32_t> &values()
        {
            static std::vector<uint32_t> v;
            return v;
        }
    };
    // The statics survive the test, so a repeated run in the same process would start with old
    // entries.
    Seen::texts().clear();
    Seen::values().clear();
    uint32_t brightness = 0;
    Cirrow_JSON_Value value;
    cirrow_json_init_uint32(&value, "brightness", &brightness, Seen::call);
    ASSERT_EQ(cirrow_shadow_register_delta(shadow, &value), CIRROW_SUCCESS);
    EXPECT_EQ(topics_of_type(8), std::vector<std::string>{PREFIX + "/update/delta"});
    // `brightness` occurs twice; the one under `state`, 42, has to win over the 1 under
    // `metadata`.
    deliver(PREFIX + "/update/delta", "{\"version\":9,\"state\":{\"brightness\":42},\"metadata\":{\"brightness\":1}}");
    EXPECT_EQ(Seen::texts(), std::vector<std::string>{"42"});
    EXPECT_EQ(cirrow_shadow_get_last_received_version(shadow), 9u);
    // Keys that only appear under "metadata" do not count.
    deliver(PREFIX + "/update/delta", "{\"version\":10,\"state\":{},\"metadata\":{\"brightness\":3}}");
    EXPECT_EQ(Seen::texts().size(), 1u);

    cirrow_shadow_enable_discard_old_delta_msgs();
    // The previous delta raised the last version to 10 although no registered key matched. Version
    // 10 is therefore not newer and is dropped while discarding is on.
    deliver(PREFIX + "/update/delta", "{\"version\":10,\"state\":{\"brightness\":7}}");
    EXPECT_EQ(Seen::texts().size(), 1u);
    cirrow_shadow_disable_discard_old_delta_msgs();
    deliver(PREFIX + "/update/delta", "{\"version\":10,\"state\":{\"brightness\":7}}");
    EXPECT_EQ(Seen::values().back(), 7u);

    // An oversized document is ignored whole.
    std::string big = "{\"version\":11,\"state\":{\"brightness\":8},\"pad\":\"" + std::string(16400, 'p') + "\"}";
    // Fed by hand because `deliver` would insist on a successful yield. What counts here is that
    // the value 8 never arrives.
    net.feed(publish_packet(PREFIX + "/update/delta", big));
    cirrow_mqtt_yield(client.get(), 100, 0);
    EXPECT_EQ(Seen::values().back(), 7u);

    // Starts at 1 because the first registration already holds a slot. Registering the same value
    // again takes a new slot each time, until the registry is full.
    for (uint32_t i = 1; i < CIRROW_SHADOW_DELTA_REGISTRATIONS; ++i) {
        ASSERT_EQ(cirrow_shadow_register_delta(shadow, &value), CIRROW_SUCCESS);
    }
    EXPECT_EQ(cirrow_shadow_register_delta(shadow, &value), CIRROW_SHADOW_REGISTRY_FULL);
}
