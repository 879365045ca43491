// The agent's lifecycle through its exported functions, where no cloud is
// needed: initialisation and its undo, callbacks, provisioning refusals and
// the hooks the authentication client calls.

#include "agent/cirrow.h"
#include "agent/client.h"

#include "core/cognito.h"
#include "core/log.h"
#include "core/platform/posix/tcp_socket.h"

#include "device_record.h"
#include "peer_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const char* const kAppClientData[] = {
    "eu-west-2_Other0001;eu-west-2:00000000-0000-0000-0000-000000000000;otherclient;othersecret;other;api.other.test",
    "eu-west-2_AbCdEf123;eu-west-2:11111111-2222-3333-4444-555555555555;clientid123;clientsecret;a1b2c3;api.cirrow.test",
};

struct Engine {
    std::vector<int> connection;
    std::vector<int32_t> provisioning_failures;
    std::vector<std::string> stored;
    int store_result = 0;
};

Cirrow_Callbacks engine_callbacks()
{
    Cirrow_Callbacks cb{};
    cb.connection_changed = [](int connected, void* e) { static_cast<Engine*>(e)->connection.push_back(connected); };
    cb.provisioning_failed = [](int32_t code, void* e) {
        static_cast<Engine*>(e)->provisioning_failures.push_back(code);
    };
    cb.store_credentials = [](const char* text, uint32_t length, void* e) {
        static_cast<Engine*>(e)->stored.emplace_back(text, length);
        return static_cast<Engine*>(e)->store_result;
    };
    return cb;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here may leave the machine: every service host points at a closed loopback port.
        const uint16_t closed = uint16_t(peers::freePort());
        for (const char* host : {CIRROW_COGNITO_IDP_HOST, CIRROW_COGNITO_IDENTITY_HOST, "api.cirrow.test",
                                 "api.other.test", "a1b2c3.iot.eu-west-2.amazonaws.com"})
            cirrow_set_endpoint_override(host, "127.0.0.1", closed);
        params = agent_test::device_init_params(kAppClientData, 2);
    }
    void TearDown() override
    {
        EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
        EXPECT_EQ(client().state, Cirrow::Uninitialised);
        cirrow_clear_endpoint_overrides();
    }
    Cirrow::Client& client() { return *Cirrow::global_client(); }

    Cirrow_InitParams params{};
    // Outlives every test body: cleanup in TearDown still reaches its slots.
    Engine engine;
};

TEST_F(Lifecycle, InitRefusesBadRecordsAndLeavesNothingAllocated)
{
    EXPECT_EQ(cirrow_init(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(client().state, Cirrow::Uninitialised);

    Cirrow_InitParams none = params;
    none.app_client_data_count = 0;
    EXPECT_EQ(cirrow_init(&none), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(client().app_client_data, nullptr);

    struct Case {
        uint32_t Cirrow_InitParams::*length;
        uint32_t too_long;
    };
    const Case cases[] = {{&Cirrow_InitParams::manufacturer_length, 32},
                          {&Cirrow_InitParams::model_length, 32},
                          {&Cirrow_InitParams::serial_number_length, 32},
                          {&Cirrow_InitParams::firmware_version_length, 64}};
    const std::string long_text(64, 'x');
    for (const Case& c : cases) {
        Cirrow_InitParams bad = params;
        bad.manufacturer = bad.model = bad.serial_number = bad.firmware_version = long_text.c_str();
        bad.*c.length = c.too_long;
        EXPECT_EQ(cirrow_init(&bad), CIRROW_ERROR_BUFFER_TOO_SHORT);
        EXPECT_EQ(client().state, Cirrow::Uninitialised);
        EXPECT_EQ(client().app_client_data, nullptr);
        EXPECT_EQ(client().app_client_data_count, 0u);
        EXPECT_EQ(cirrow_cleanup(), CIRROW_SUCCESS);
    }

    const char* const broken[] = {"only;four;separators;here;x"};
    Cirrow_InitParams unparsable = params;
    unparsable.app_client_data = broken;
    unparsable.app_client_data_count = 1;
    EXPECT_EQ(cirrow_init(&unparsable), CIRROW_AUTH_PARSE_ERROR);
    EXPECT_EQ(client().app_client_data, nullptr);
}

TEST_F(Lifecycle, InitWithoutCredentialsIsIdleAndPumpsNothing)
{
    EXPECT_EQ(cirrow_yield(), CIRROW_SUCCESS) << "before init";
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    EXPECT_EQ(client().state, Cirrow::Idle);
    EXPECT_EQ(client().app_client_data_count, 2u);
    EXPECT_EQ(client().selected_app_client_data, nullptr);
    EXPECT_STREQ(client().device_properties.manufacturer, "Tirnel");
    EXPECT_STREQ(client().device_properties.firmware_version, "2.4.0");
    EXPECT_EQ(std::strlen(client().device_properties.fingerprint), 44u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cirrow_yield(), CIRROW_SUCCESS);
    EXPECT_EQ(client().state, Cirrow::Idle);
}

TEST_F(Lifecycle, FingerprintIsBase64OfSha256)
{
    Cirrow_InitParams empty = params;
    empty.fingerprint_data = nullptr;
    empty.fingerprint_data_length = 0;
    ASSERT_EQ(cirrow_init(&empty), CIRROW_SUCCESS);
    EXPECT_STREQ(client().device_properties.fingerprint, "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    cirrow_cleanup();
    Cirrow_InitParams abc = params;
    abc.fingerprint_data = reinterpret_cast<const uint8_t*>("abc");
    abc.fingerprint_data_length = 3;
    ASSERT_EQ(cirrow_init(&abc), CIRROW_SUCCESS);
    EXPECT_STREQ(client().device_properties.fingerprint, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    cirrow_cleanup();
    EXPECT_STREQ(client().device_properties.fingerprint, "") << "cleanup clears the device properties";
    EXPECT_STREQ(client().device_properties.firmware_version, "2.4.0") << "but keeps the firmware version";
}

TEST_F(Lifecycle, PropertiesStopAtANul)
{
    Cirrow_InitParams nul = params;
    nul.model = "LC\0-9";
    nul.model_length = 5;
    ASSERT_EQ(cirrow_init(&nul), CIRROW_SUCCESS);
    EXPECT_STREQ(client().device_properties.model, "LC");
}

TEST_F(Lifecycle, CallbacksAreClearedByInitAndNullTableRefused)
{
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    EXPECT_EQ(client().callbacks.connection_changed, nullptr);
    EXPECT_EQ(client().user_data, nullptr);
    EXPECT_EQ(cirrow_set_callbacks(nullptr, &engine), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(client().user_data, nullptr);
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    EXPECT_EQ(client().auth.provisioned_callback, table.device_registered);
    EXPECT_EQ(client().auth.provisioned_user_data, &engine);
    // Every device status type is registered with the engine's user data.
    EXPECT_EQ(client().operations_manager.statuses.size(), 19u);
    EXPECT_EQ(client().operations_manager.statuses[Cirrow::DeviceStatus::Types::TimelinesSet].callback_context,
              &engine);
}

TEST_F(Lifecycle, ProvisioningRefusals)
{
    EXPECT_EQ(cirrow_provision_device("tok.en.x.user.pass.eu-west-2_AbCdEf123", 38), CIRROW_ERROR) << "before init";
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_provision_device(nullptr, 0), CIRROW_ERROR_NULL_ARGUMENT);
    const std::string few_dots = "a.b.c.d";
    EXPECT_EQ(cirrow_provision_device(few_dots.c_str(), uint32_t(few_dots.size())), CIRROW_ERROR);
    const std::string unknown_pool = "tok.en.x.user.pass.eu-west-2_Unknown99";
    EXPECT_EQ(cirrow_provision_device(unknown_pool.c_str(), uint32_t(unknown_pool.size())), CIRROW_ERROR);
    EXPECT_EQ(client().state, Cirrow::Idle);
}

TEST_F(Lifecycle, StoredCredentialsOfAnUnknownPoolFailInit)
{
    const std::string stored = "user;pass;eu-west-2_Unknown99;;thing-1";
    Cirrow_InitParams with = params;
    with.stored_credentials = stored.c_str();
    with.stored_credentials_length = uint32_t(stored.size());
    EXPECT_EQ(cirrow_init(&with), CIRROW_ERROR);
    EXPECT_EQ(client().state, Cirrow::Uninitialised);
    EXPECT_EQ(client().app_client_data, nullptr);
}

TEST_F(Lifecycle, StoredCredentialsStartAuthentication)
{
    const std::string stored = "user;pass;eu-west-2_AbCdEf123;;thing-1";
    Cirrow_InitParams with = params;
    with.stored_credentials = stored.c_str();
    with.stored_credentials_length = uint32_t(stored.size());
    ASSERT_EQ(cirrow_init(&with), CIRROW_SUCCESS);
    EXPECT_EQ(client().state, Cirrow::Authenticating);
    EXPECT_EQ(client().selected_app_client_data, &client().app_client_data[1]);
    EXPECT_EQ(Cirrow::client_mqtt_host(&client()), "a1b2c3.iot.eu-west-2.amazonaws.com");
}

TEST_F(Lifecycle, RejectedProvisioningStringReturnsToIdleOnce)
{
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    client().state = Cirrow::Authenticating;
    Cirrow::client_auth_callback(CIRROW_AUTH_CONNECTION_STRING_REJECTED, 2, &client());
    EXPECT_EQ(client().state, Cirrow::Idle);
    EXPECT_EQ(engine.provisioning_failures, (std::vector<int32_t>{CIRROW_ERROR_PROVISIONING_STRING_EXPIRED}));
    // Success outside state 14 and failures in authentication states 0 and 1 change nothing.
    Cirrow::client_auth_callback(CIRROW_SUCCESS, 10, &client());
    Cirrow::client_auth_callback(CIRROW_ERROR, 1, &client());
    EXPECT_EQ(client().state, Cirrow::Idle);
    client().state = Cirrow::Authenticating;
    Cirrow::client_auth_callback(CIRROW_SUCCESS, 14, &client());
    EXPECT_EQ(client().state, Cirrow::Authenticated);
    EXPECT_EQ(engine.provisioning_failures.size(), 1u);
}

TEST_F(Lifecycle, StoreCredentialsHook)
{
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    const std::string text = "user;pass;pool;host;thing";
    Cirrow_StoredCredentials view{};
    ASSERT_EQ(cirrow_parse_stored_credentials(&view, text.c_str(), uint32_t(text.size())), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::client_store_credentials_hook(&view, &client()), CIRROW_SUCCESS) << "no slot: success";
    Cirrow_Callbacks table = engine_callbacks();
    ASSERT_EQ(cirrow_set_callbacks(&table, &engine), CIRROW_SUCCESS);
    EXPECT_EQ(Cirrow::client_store_credentials_hook(&view, &client()), CIRROW_SUCCESS);
    EXPECT_EQ(engine.stored, (std::vector<std::string>{text}));
    engine.store_result = 1;
    EXPECT_EQ(Cirrow::client_store_credentials_hook(&view, &client()), CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED);
}

TEST_F(Lifecycle, DeviceRequestsNeedAConnection)
{
    ASSERT_EQ(cirrow_init(&params), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_execute_device_tasks({"t1"}), CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS);
    EXPECT_EQ(cirrow_logical_device_association(), CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS);
}

struct LogLines {
    std::vector<std::string> lines;
    int null_texts = 0;
    static void take(Cirrow::LogLevel, const char* text, void* self)
    {
        auto* log = static_cast<LogLines*>(self);
        if (text)
            log->lines.emplace_back(text);
        else
            ++log->null_texts;
    }
};

TEST(DebugLog, CallbackGetsExpandedTextsAndNullSilences)
{
    LogLines log;
    cirrow_set_log_level(Cirrow::LogDebug);
    EXPECT_EQ(cirrow_get_log_level(), Cirrow::LogDebug);
    cirrow_set_debug_log_callback(LogLines::take, &log);
    cirrow_log(Cirrow::LogError, "code %d on %s", -7, "mqtt");
    cirrow_log(Cirrow::LogTrace, "below the level");
    // A wide character that has no multibyte form cannot be measured.
    const wchar_t bad[] = {wchar_t(0xD800), 0};
    cirrow_log(Cirrow::LogError, "%ls", bad);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"code -7 on mqtt"}));
    EXPECT_EQ(log.null_texts, 1);
    cirrow_set_debug_log_callback(nullptr, nullptr);
    cirrow_log(Cirrow::LogError, "silenced");
    EXPECT_EQ(log.lines.size(), 1u);
    cirrow_set_log_level(Cirrow::LogNone);
}

} // namespace
