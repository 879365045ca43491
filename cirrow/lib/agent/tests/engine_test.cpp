// The whole agent as the controller engine drives it, against a fake cloud on
// loopback: nginx (TLS) answers the identity and device API requests and
// carries the MQTT WebSocket to mosquitto; mosquitto_pub and mosquitto_sub are
// the service's side of the topics.

#include "agent/cirrow.h"
#include "agent/client.h"

#include "core/cognito.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"

#include "peer_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kUserPool[] = "eu-west-2_AbCdEf123";
const char kIotHost[] = "a1b2c3.iot.eu-west-2.amazonaws.com";
const char kApiHost[] = "api.cirrow.test";
const char* const kAppClientData[] = {
    "eu-west-2_AbCdEf123;eu-west-2:11111111-2222-3333-4444-555555555555;clientid123;clientsecret;a1b2c3;"
    "api.cirrow.test"};
const char kStoredCredentials[] = "user;pass;eu-west-2_AbCdEf123;;thing-1";

// What the identity service answers, by request target.
std::string cognito_locations()
{
    struct Answer {
        const char* target;
        const char* body;
    };
    const Answer answers[] = {
        {"AWSCognitoIdentityProviderService.InitiateAuth",
         R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"a1b2c3d4","SECRET_BLOCK":"c2VjcmV0LWJsb2Nr",)"
         R"("SRP_B":"1f2e3d4c5b6a79881726354453627180","USERNAME":"user","USER_ID_FOR_SRP":"user"}})"},
        {"AWSCognitoIdentityProviderService.RespondToAuthChallenge",
         R"({"AuthenticationResult":{"AccessToken":"access","ExpiresIn":3600,"IdToken":"idtoken",)"
         R"("RefreshToken":"refresh","TokenType":"Bearer"},"ChallengeParameters":{}})"},
        {"AWSCognitoIdentityService.GetId", R"({"IdentityId":"eu-west-2:identity-1"})"},
        {"AWSCognitoIdentityService.GetCredentialsForIdentity",
         R"({"IdentityId":"eu-west-2:identity-1","Credentials":{"AccessKeyId":"AKIDEXAMPLE",)"
         R"("SecretKey":"secret","SessionToken":"session","Expiration":2000000000}})"},
    };
    std::string text = "    location = / {\n      default_type application/x-amz-json-1.1;\n";
    for (const Answer& a : answers)
        text += std::string("      if ($http_x_amz_target = \"") + a.target + "\") { return 200 '" + a.body + "'; }\n";
    text += "      return 400;\n    }\n";
    return text;
}

struct Engine {
    std::vector<int> connection;
    int resets = 0;
    std::vector<int32_t> tasks;
    std::vector<int32_t> associations;
    std::string company;
    std::vector<int32_t> triggers_set;
};

Cirrow_Callbacks engine_callbacks()
{
    Cirrow_Callbacks cb{};
    cb.connection_changed = [](int connected, void* e) { static_cast<Engine*>(e)->connection.push_back(connected); };
    cb.actions.reset = [](void* e) { ++static_cast<Engine*>(e)->resets; };
    cb.execute_device_tasks_result = [](int32_t code, void* e) { static_cast<Engine*>(e)->tasks.push_back(code); };
    cb.logical_device_association_result = [](int32_t code, const Cirrow::LogicalDeviceAssociationParams* p, void* e) {
        static_cast<Engine*>(e)->associations.push_back(code);
        static_cast<Engine*>(e)->company = p->company_name;
    };
    cb.triggers_set = [](int32_t code, void* e) { static_cast<Engine*>(e)->triggers_set.push_back(code); };
    return cb;
}

class TriggerList : public Cirrow::DeviceStatus::Operation {
public:
    Cirrow::DeviceStatus::OperationType operation_type() const override { return Cirrow::DeviceStatus::Types::TriggersSet; }
    bool empty() const override { return false; }
    bool polled() const override { return false; }
    void merge(Operation&) override {}
    rapidjson::Document payload() const override
    {
        rapidjson::Document d(rapidjson::kArrayType);
        d.PushBack(7, d.GetAllocator());
        return d;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string hosts = std::string("DNS:") + CIRROW_COGNITO_IDP_HOST + ",DNS:" + CIRROW_COGNITO_IDENTITY_HOST +
                                  ",DNS:" + kApiHost + ",DNS:" + kIotHost + ",IP:127.0.0.1";
        const std::string certificate = pki.issue("cloud", hosts);
        const int mqtt_port = peers::freePort();
        const int ws_port = peers::freePort();
        peers::writeFile(dir.file("mosquitto.conf"),
                         "user root\npersistence false\nallow_anonymous true\nlog_dest file " + dir.file("broker.log") +
                             "\nlog_type all\nlistener " + std::to_string(mqtt_port) +
                             " 127.0.0.1\nlistener " + std::to_string(ws_port) + " 127.0.0.1\nprotocol websockets\n");
        mosquitto = std::make_unique<peers::ChildProcess>(
            std::vector<std::string>{"mosquitto", "-c", dir.file("mosquitto.conf")}, dir.file("mosquitto.out"));
        ASSERT_TRUE(peers::waitForPort(mqtt_port) && peers::waitForPort(ws_port));
        broker_port = mqtt_port;

        const std::string locations =
            cognito_locations() +
            "    location = /devices/check_fingerprint { return 200 '{}'; }\n"
            "    location = /devices/validate_connection_string { return 200 '{}'; }\n"
            "    location = /devices { if ($request_method = PUT) { return 204; } return 201 '{\"thing_name\":\"thing-1\"}'; }\n"
            "    location /mqtt {\n      proxy_pass http://127.0.0.1:" + std::to_string(ws_port) + ";\n"
            "      proxy_http_version 1.1;\n      proxy_set_header Upgrade $http_upgrade;\n"
            "      proxy_set_header Connection \"upgrade\";\n"
            // mosquitto's WebSocket listener knows the subprotocol only as "mqtt", and
            // the service names its accept header in lower case.
            "      proxy_set_header Sec-WebSocket-Protocol mqtt;\n"
            "      proxy_hide_header Sec-WebSocket-Protocol;\n      proxy_hide_header Sec-WebSocket-Accept;\n"
            "      add_header sec-websocket-accept $upstream_http_sec_websocket_accept always;\n    }\n";
        web_dir = std::make_unique<peers::TempDir>();
        nginx = std::make_unique<peers::NginxServer>(*web_dir, certificate, pki.keyPath(), locations);
        for (const char* host : {CIRROW_COGNITO_IDP_HOST, CIRROW_COGNITO_IDENTITY_HOST, kApiHost, kIotHost})
            cirrow_set_endpoint_override(host, "127.0.0.1", uint16_t(nginx->port()));
        cirrow_set_root_certificates_override(pki.caPem().c_str());
    }

    void TearDown() override
    {
        EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
        cirrow_clear_endpoint_overrides();
        cirrow_set_root_certificates_override(nullptr);
        nginx.reset();
        mosquitto.reset();
    }

    // Pumps the agent as the engine does until `done` holds (bounded).
    template <typename Pred> bool pump_until(Pred done, int seconds = 15)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            cirrow_yield();
            if (Cirrow::global_client()->state != Cirrow::Connected)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    bool publish(const std::string& topic, const std::string& message)
    {
        return peers::run({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker_port), "-t", topic, "-m",
                           message},
                          dir.file("pub.log"));
    }

    bool broker_saw(const std::string& text) { return peers::readFile(dir.file("broker.log")).find(text) != std::string::npos; }

    Cirrow_InitParams init_params()
    {
        Cirrow_InitParams p{};
        p.stored_credentials = kStoredCredentials;
        p.stored_credentials_length = sizeof(kStoredCredentials) - 1;
        p.app_client_data = kAppClientData;
        p.app_client_data_count = 1;
        p.manufacturer = "Tirnel";
        p.manufacturer_length = 6;
        p.model = "LC-1";
        p.model_length = 4;
        p.serial_number = "SN0001";
        p.serial_number_length = 6;
        p.fingerprint_data = reinterpret_cast<const uint8_t*>("board-id");
        p.fingerprint_data_length = 8;
        p.firmware_version = "2.4.0";
        p.firmware_version_length = 5;
        return p;
    }

    peers::TempDir dir;
    peers::TestPki pki;
    std::unique_ptr<peers::TempDir> web_dir;
    std::unique_ptr<peers::ChildProcess> mosquitto;
    std::unique_ptr<peers::NginxServer> nginx;
    int broker_port = 0;
    // Outlives the test body: cleanup in TearDown still reaches its slots.
    Engine engine;
};

TEST_F(EngineTest, AuthenticatesConnectsAndServesTheDeviceTopics)
{
    const Cirrow_InitParams params = init_params();
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Authenticating);

    ASSERT_TRUE(pump_until([&] { return !engine.connection.empty(); }))
        << "state " << Cirrow::global_client()->state << ", auth state " << Cirrow::global_client()->auth.state;
    EXPECT_EQ(engine.connection, (std::vector<int>{1}));
    EXPECT_EQ(Cirrow::global_client()->state, Cirrow::Connected);
    EXPECT_EQ(Cirrow::global_client()->mqtt_host, kIotHost);
    EXPECT_TRUE(broker_saw("New client connected")) << "the MQTT session runs over the WebSocket";
    EXPECT_TRUE(broker_saw("thing-1 0 cirrow/devices/thing-1/action/do"));
    EXPECT_TRUE(broker_saw("$aws/things/thing-1/shadow/get"));

    // An action from the service reaches its slot.
    ASSERT_TRUE(publish("cirrow/devices/thing-1/action/do", R"({"id":"a","action":"reset"})"));
    ASSERT_TRUE(pump_until([&] { return engine.resets == 1; }));

    // Device requests: the service answers by token.
    ASSERT_EQ(cirrow_execute_device_tasks({"t1", "t2"}), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_logical_device_association(), CIRROW_SUCCESS);
    pump_until([] { return false; }, 1);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/tasks/execute/accepted", R"({"token":"thing-10","data":{}})"));
    ASSERT_TRUE(publish("cirrow/devices/thing-1/logical_device_association/get/rejected",
                        R"({"token":"thing-11","data":{"error":"Connection","data":null}})"));
    ASSERT_TRUE(pump_until([&] { return !engine.tasks.empty() && !engine.associations.empty(); }));
    EXPECT_EQ(engine.tasks, (std::vector<int32_t>{CIRROW_SUCCESS}));
    EXPECT_EQ(engine.associations, (std::vector<int32_t>{CIRROW_ERROR_SERVICE_UNAVAILABLE}));

    // A reported object goes out as a device object update and completes through its slot.
    ASSERT_EQ(Cirrow::DeviceStatus::operations_manager_queue_operation(&Cirrow::global_client()->operations_manager,
                                                                       std::make_unique<TriggerList>()),
              CIRROW_SUCCESS);
    pump_until([] { return false; }, 1);
    ASSERT_TRUE(publish("cirrow/devices/thing-1/device_objects/update/accepted", R"({"token":"thing-12","data":{}})"));
    ASSERT_TRUE(pump_until([&] { return !engine.triggers_set.empty(); }));
    EXPECT_EQ(engine.triggers_set, (std::vector<int32_t>{CIRROW_SUCCESS}));

    EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
    EXPECT_EQ(engine.connection, (std::vector<int>{1, 0}));
}

} // namespace
