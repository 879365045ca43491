// A job from a shadow delta published on a real broker, downloaded from the
// signature-checking S3 peer through the remote signer, and reported back on
// the unnamed shadow.

#include "agent/client.h"

#include "core/platform/OpenSSL/crypto.h"

#include "broker_fixture.h"
#include "json_text.h"
#include "s3_peer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace Cirrow;
using namespace Cirrow::FileTransfer;

namespace {

// The service's side of the unnamed shadow: accepts every update it sees.
class AcceptingShadow {
public:
    explicit AcceptingShadow(Cirrow_MQTT_Client* client) : client_(client)
    {
        EXPECT_EQ(cirrow_mqtt_subscribe(client_, topic.c_str(), uint16_t(topic.size()), 0, &AcceptingShadow::take, this),
                  CIRROW_SUCCESS);
    }
    void answer()
    {
        for (const std::string& token : tokens_) {
            const std::string accepted = topic + "/accepted";
            const std::string body = R"({"state":{},"version":1,"clientToken":")" + token + "\"}";
            Cirrow_MQTT_PublishMessageParams params{0, 0, 0, 0, const_cast<char*>(body.data()), uint32_t(body.size())};
            EXPECT_EQ(cirrow_mqtt_publish(client_, accepted.c_str(), uint16_t(accepted.size()), &params),
                      CIRROW_SUCCESS);
        }
        tokens_.clear();
    }

    const std::string topic = "$aws/things/thing-1/shadow/update";
    std::vector<std::string> documents;

private:
    static void take(Cirrow_MQTT_Client*, const char*, uint32_t, Cirrow_MQTT_PublishMessageParams* p, void* self)
    {
        auto* shadow = static_cast<AcceptingShadow*>(self);
        shadow->documents.emplace_back(static_cast<const char*>(p->payload), p->payload_len);
        rapidjson::Document parsed;
        parsed.Parse(shadow->documents.back().c_str());
        if (parsed.IsObject() && parsed.HasMember("clientToken") && parsed["clientToken"].IsString())
            shadow->tokens_.push_back(parsed["clientToken"].GetString());
    }

    Cirrow_MQTT_Client* client_;
    std::vector<std::string> tokens_;
};

// The engine's five file slots: files in a folder and the order of the calls.
struct Engine {
    peers::TempDir dir;
    std::vector<std::string> calls;
    FILE* file = nullptr;

    ~Engine()
    {
        if (file)
            std::fclose(file);
    }
    static Engine& of(void* self) { return *static_cast<Engine*>(self); }
    static FILE* open(const char* id, uint32_t size, void* self)
    {
        Engine& e = of(self);
        e.calls.push_back("open " + std::string(id) + " " + std::to_string(size));
        e.file = std::fopen(e.dir.file(id).c_str(), "w+b");
        return e.file;
    }
    static FILE* reopen(const char* id, void* self)
    {
        of(self).calls.push_back("reopen " + std::string(id));
        return nullptr;
    }
    static void complete(const char* id, FILE* file, void* self)
    {
        std::fflush(file);
        of(self).calls.push_back("complete " + std::string(id));
    }
    static void finished(const char* id, FILE*, int32_t code, void* self)
    {
        of(self).calls.push_back("finished " + std::string(id) + " " + std::to_string(code));
    }
    static void progress(FILE*, void* self) { of(self).calls.push_back("progress"); }
};

std::string sha256_hex(const std::string& bytes)
{
    uint8_t digest[32];
    cirrow_sha256(bytes.data(), bytes.size(), digest);
    std::ostringstream out;
    for (uint8_t b : digest)
        out << std::hex << (b >> 4) << (b & 15);
    return out.str();
}

class FileTransferEndToEndTest : public agent_test::BrokerTest {};

} // namespace

TEST_F(FileTransferEndToEndTest, DeltaFromTheBrokerIsDownloadedAndReported)
{
    // Started after the broker connection, so that the S3 peer's roots are the ones in force from now on.
    peers::S3Peer peer;
    std::mt19937 generator(7);
    std::string data(3000000, '\0');
    for (char& c : data)
        c = static_cast<char>(generator());
    std::string etag = peers::jsonString(peer.put("shows/main.bin", data), "etag");
    etag = etag.substr(1, etag.size() - 2);

    Engine engine;
    auto agent = std::make_unique<Client>();
    agent->callbacks.open_transfer_file = Engine::open;
    agent->callbacks.reopen_transfer_file = Engine::reopen;
    agent->callbacks.transfer_file_complete = Engine::complete;
    agent->callbacks.transfer_job_finished = Engine::finished;
    agent->callbacks.transfer_progress = Engine::progress;
    agent->user_data = &engine;
    ASSERT_EQ(cirrow_shadow_init(client.get(), "thing-1"), CIRROW_SUCCESS);
    AcceptingShadow shadow(client.get());
    ft_shadow_publisher_init(agent->ft_publisher);
    ASSERT_EQ(job_queue_init(agent->job_queue, client_job_queue_callbacks(agent.get())), CIRROW_SUCCESS);
    job_queue_update_signer_credentials(
        agent->job_queue, JobExecutorSignerParams{peers::S3_TEST_SIGNER_HOST, peers::S3_TEST_IDENTITY,
                                                  peers::S3_TEST_FINGERPRINT});
    agent->delta_subscriber = delta_subscriber_create();
    ASSERT_EQ(delta_subscriber_init(agent->delta_subscriber, "thing-1", client_ft_current_map, agent.get(),
                                    parse_ft_json_object, client_job_processor_callback, agent.get()),
              CIRROW_SUCCESS);
    ASSERT_EQ(delta_subscriber_subscribe(agent->delta_subscriber, client.get()), CIRROW_SUCCESS);
    auto watcher = observe(shadow.topic, 2, dir.file("updates.out"));

    const std::string delta_topic = "cirrow/devices/thing-1/files/transfer/delta";
    ASSERT_TRUE(publish(delta_topic, R"({"state":{"other":1}})"));
    ASSERT_TRUE(publish(delta_topic, R"({"state":{"ft":{"j1":{"bn":")" + std::string(peers::S3_TEST_BUCKET) +
                                         R"(","ok":"shows/main.bin","et":")" + etag + R"(","rg":")" +
                                         peers::S3_TEST_REGION + R"(","sz":3000000}}}})"));
    const auto settled = [&] {
        return !engine.calls.empty() && engine.calls.back() == "complete j1" &&
               agent->ft_publisher.state == FT_PUBLISHER_IDLE && !ft_dom_has_update(agent->ft_publisher.dom);
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!settled() && std::chrono::steady_clock::now() < end) {
        if (job_queue_has_work(agent->job_queue))
            job_queue_yield(agent->job_queue);
        cirrow_shadow_yield();
        ft_shadow_publisher_yield(agent->ft_publisher);
        shadow.answer();
        cirrow_mqtt_yield(client.get(), 20, 0);
    }
    ASSERT_TRUE(settled()) << ::testing::PrintToString(engine.calls) << peer.log();

    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"open j1 3000000", "progress", "progress", "progress", "complete j1"}));
    EXPECT_EQ(sha256_hex(peers::readFile(engine.dir.file("j1"))), sha256_hex(data));

    // The first report names the whole job; the last completes it and clears the desired entry.
    ASSERT_GE(shadow.documents.size(), 2u);
    rapidjson::Document first;
    first.Parse(shadow.documents.front().c_str());
    EXPECT_EQ(agent_test::compact(first["state"]),
              R"({"reported":{"ft":{"j1":{"bn":"transfers","ok":"shows/main.bin","et":")" + etag +
                  R"(","rg":"eu-west-2","sz":3000000,"by":0}}}})");
    rapidjson::Document last;
    last.Parse(shadow.documents.back().c_str());
    EXPECT_EQ(agent_test::compact(last["state"]),
              R"({"reported":{"ft":{"j1":{"by":3000000,"et":null}}},"desired":{"ft":{"j1":null}}})");
    // What another subscriber of the shadow saw is what the service got.
    const std::string expected = shadow.documents[0] + "\n" + shadow.documents[1] + "\n";
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peers::readFile(dir.file("updates.out")) != expected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watcher.reset();
    EXPECT_EQ(peers::readFile(dir.file("updates.out")), expected);

    delta_subscriber_destroy(&agent->delta_subscriber);
    job_queue_destroy(agent->job_queue);
    ft_shadow_publisher_reset(agent->ft_publisher);
    cirrow_shadow_cleanup();
}
