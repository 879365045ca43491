#include "agent/device_messages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cirrow;
using namespace Cirrow::DeviceMessages;

namespace {

rapidjson::Document json(const std::string& text)
{
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

std::string write(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TEST(DeviceMessages, TopicsAndTokens)
{
    const std::string topic = generate_topic("dev1", "tasks/execute");
    EXPECT_EQ(topic, "cirrow/devices/dev1/tasks/execute");
    EXPECT_EQ(generate_response_topic(topic, Accepted), "cirrow/devices/dev1/tasks/execute/accepted");
    EXPECT_EQ(generate_response_topic(topic, Rejected), "cirrow/devices/dev1/tasks/execute/rejected");
    EXPECT_EQ(generate_response_topic(topic, TimedOut), "cirrow/devices/dev1/tasks/execute/");
    EXPECT_EQ(response_from_string("accepted"), Accepted);
    EXPECT_EQ(response_from_string("rejected"), Rejected);
    EXPECT_EQ(response_from_string("Accepted"), Unrecognised);

    Client client;
    client_update_credentials(&client, "id", "host", "dev1");
    EXPECT_EQ(generate_request_token(client.token_generator), "dev10");
    EXPECT_EQ(generate_request_token(client.token_generator), "dev11");
    client_update_credentials(&client, "id", "host", "other");
    EXPECT_EQ(generate_request_token(client.token_generator), "other2") << "the counter keeps running";
}

TEST(DeviceMessages, RequestDocumentMemberOrder)
{
    rapidjson::Document data = execute_device_tasks_payload({"x", "", "y"});
    RequestPayload request{"api.example", "dev17", "eu-west-2:abc", "Zm9v", &data};
    EXPECT_EQ(request_payload_to_json(request),
              R"({"vostrane_host":"api.example","token":"dev17","cognito_identity":"eu-west-2:abc",)"
              R"("fingerprint":"Zm9v","data":{"task_ids":["x","y"]}})");
    EXPECT_EQ(write(execute_device_tasks_payload({})), R"({"task_ids":[]})");
    RequestPayload null_data{"h", "t", "c", "f", nullptr};
    EXPECT_EQ(request_payload_to_json(null_data),
              R"({"vostrane_host":"h","token":"t","cognito_identity":"c","fingerprint":"f","data":null})");
}

TEST(DeviceMessages, ResponseDocuments)
{
    struct Case {
        std::string text;
        Cirrow_ResponseCode_t code;
        std::string token;
    };
    const Case cases[] = {
        {R"({"token":"d0","data":{"a":1}})", CIRROW_SUCCESS, "d0"},
        {"\xEF\xBB\xBF" R"({"token":"d1","data":null})", CIRROW_SUCCESS, "d1"},
        {R"({"token":"d2"})", CIRROW_ERROR_INVALID_ARGUMENT, "d2"},
        {R"({"token":3,"data":1})", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"({"token":"d4","data":1)", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {R"(["token"])", CIRROW_ERROR_INVALID_ARGUMENT, ""},
        {"", CIRROW_ERROR_INVALID_ARGUMENT, ""},
    };
    for (const Case& c : cases) {
        ResponsePayload payload;
        EXPECT_EQ(response_payload_from_json(payload, c.text), c.code) << c.text;
        EXPECT_EQ(payload.token, c.token) << c.text;
    }
    ResponsePayload payload;
    ASSERT_EQ(response_payload_from_json(payload, R"({"token":"d0","data":{"a":[1,2]}})"), CIRROW_SUCCESS);
    EXPECT_EQ(write(payload.data), R"({"a":[1,2]})");
}

TEST(DeviceMessages, RetryableClassification)
{
    struct Case {
        const char* data;
        bool retryable;
        Cirrow_ResponseCode_t tasks_code;
    };
    const Case cases[] = {
        {R"({"error":"Connection","data":null})", true, CIRROW_ERROR_SERVICE_UNAVAILABLE},
        {R"({"error":"API","data":{"status_code":503,"payload":{}}})", true, CIRROW_ERROR_SERVICE_UNAVAILABLE},
        {R"({"error":"API","data":{"status_code":500,"payload":1}})", true, CIRROW_ERROR_SERVICE_UNAVAILABLE},
        {R"({"error":"API","data":{"status_code":599,"payload":1}})", true, CIRROW_ERROR_SERVICE_UNAVAILABLE},
        {R"({"error":"API","data":{"status_code":600,"payload":1}})", false, CIRROW_ERROR},
        {R"({"error":"API","data":{"status_code":404,"payload":1}})", false, CIRROW_ERROR},
        {R"({"error":"API","data":{"status_code":-503,"payload":1}})", false, CIRROW_ERROR},
        {R"({"error":"API","data":{"status_code":503.0,"payload":1}})", false, CIRROW_ERROR},
        {R"({"error":"API","data":{"status_code":503}})", false, CIRROW_ERROR},
        {R"({"error":"Invalid data","data":{}})", false, CIRROW_ERROR},
        {R"({"error":"Unknown error","data":{}})", false, CIRROW_ERROR},
        {R"({"error":"connection","data":{}})", false, CIRROW_ERROR},
        {R"({"error":"Connection"})", false, CIRROW_ERROR},
        {R"("Connection")", false, CIRROW_ERROR},
    };
    for (const Case& c : cases) {
        rapidjson::Document d = json(c.data);
        EXPECT_EQ(error_is_retryable(d), c.retryable) << c.data;
        EXPECT_EQ(execute_device_tasks_handle_response(Rejected, d), c.tasks_code) << c.data;
        LogicalDeviceAssociationParams params;
        EXPECT_EQ(logical_device_association_handle_response(Rejected, d, params), c.tasks_code) << c.data;
    }
    ErrorResponsePayload kind;
    rapidjson::Document other = json(R"({"error":"Other","data":1})");
    EXPECT_EQ(error_response_payload_from_json(kind, other), CIRROW_SUCCESS);
    EXPECT_EQ(kind.error, ErrorOther);
    rapidjson::Document api = json(R"({"error":"API","data":1})");
    EXPECT_EQ(error_response_payload_from_json(kind, api), CIRROW_SUCCESS);
    EXPECT_EQ(kind.error, ErrorAPI);
}

TEST(DeviceMessages, OutcomeCodes)
{
    rapidjson::Value null_value;
    rapidjson::Document object = json("{}");
    EXPECT_EQ(execute_device_tasks_handle_response(Accepted, null_value), CIRROW_SUCCESS);
    EXPECT_EQ(execute_device_tasks_handle_response(TimedOut, null_value), CIRROW_ERROR_TIMEOUT);
    EXPECT_EQ(execute_device_tasks_handle_response(Unrecognised, object), CIRROW_ERROR);
    LogicalDeviceAssociationParams params;
    EXPECT_EQ(logical_device_association_handle_response(Accepted, object, params), CIRROW_SUCCESS);
    EXPECT_EQ(logical_device_association_handle_response(Accepted, null_value, params), CIRROW_ERROR);
    EXPECT_EQ(logical_device_association_handle_response(TimedOut, null_value, params), CIRROW_ERROR_TIMEOUT);
    EXPECT_EQ(logical_device_association_handle_response(Unrecognised, object, params), CIRROW_ERROR);
}

TEST(DeviceMessages, AssociationFillsWhatIsThere)
{
    rapidjson::Document d = json(R"({"company":{"id":"c1","name":"Co","origin":"eu","subdomain":7},)"
                                 R"("project":"not an object",)"
                                 R"("logical_device":{"id":"l1","name":"Lobby"}})");
    LogicalDeviceAssociationParams p;
    ASSERT_EQ(logical_device_association_handle_response(Accepted, d, p), CIRROW_SUCCESS);
    EXPECT_EQ(p.company_id, "c1");
    EXPECT_EQ(p.company_name, "Co");
    EXPECT_EQ(p.company_origin, "eu");
    EXPECT_EQ(p.company_subdomain, "");
    EXPECT_EQ(p.project_id, "");
    EXPECT_EQ(p.project_name, "");
    EXPECT_EQ(p.logical_device_id, "l1");
    EXPECT_EQ(p.logical_device_name, "Lobby");
    LogicalDeviceAssociationParams untouched;
    rapidjson::Document array = json("[]");
    EXPECT_EQ(logical_device_association_parse_response_payload(array, untouched), CIRROW_ERROR_INVALID_ARGUMENT);
}

TEST(DeviceMessages, PublishNeedsCredentials)
{
    Client client;
    rapidjson::Value data;
    EXPECT_EQ(client_publish(&client, "tasks/execute", data, false, nullptr, nullptr, 10),
              CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS);
    EXPECT_EQ(client_init(&client, nullptr, "fp"), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_TRUE(client.pending_responses.empty());
    EXPECT_TRUE(client.subscriber.subscriptions.empty());
}

} // namespace
