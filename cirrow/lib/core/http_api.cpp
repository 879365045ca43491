#include "core/http_api.h"

#include "core/cacerts.h"
#include "core/json.h"
#include "core/platform/OpenSSL/tls.h"

#include <http_parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char CIRROW_HTTP_API_VERSION[] = "v1";
const char CIRROW_HTTP_API_DEVICE_TOKEN_FIELD[] = "device_token";
const char CIRROW_HTTP_API_COGNITO_USERNAME_FIELD[] = "cognito_username";
const char CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD[] = "cognito_identity";
const char CIRROW_HTTP_API_FINGERPRINT_FIELD[] = "fingerprint";
const char CIRROW_HTTP_API_MANUFACTURER_FIELD[] = "manufacturer";
const char CIRROW_HTTP_API_MODEL_FIELD[] = "model";
const char CIRROW_HTTP_API_SERIAL_NUMBER_FIELD[] = "serial_number";
const char CIRROW_HTTP_API_CIRROW_FIRMWARE_VERSION_FIELD[] = "cirrow_firmware_version";
const char CIRROW_HTTP_API_THING_NAME_FIELD[] = "thing_name";
const char CIRROW_HTTP_API_NAME_FIELD[] = "name";
const char CIRROW_HTTP_API_ID_FIELD[] = "id";
const char CIRROW_HTTP_API_DESCRIPTION_FIELD[] = "description";
Cirrow_StringKV cirrow_http_api_content_type_header;

namespace {

const char CONTENT_TYPE_JSON[] = "application/json";
const char DEVICES_PATH[] = "/devices";
const char VALIDATE_PATH[] = "/devices/validate_connection_string";
const char FINGERPRINT_PATH[] = "/devices/check_fingerprint";
const char CONNECTION_STRING_FIELD[] = "connection_string";
constexpr uint32_t RESPONSE_TOKENS = 10;
constexpr uint32_t FINGERPRINT_BUILDER_SIZE = 1024;

void set_pair(Cirrow_StringKV *pair, const char *key, const char *value, size_t value_length)
{
    pair->key = key;
    pair->key_length = static_cast<uint32_t>(std::strlen(key));
    pair->value = value;
    pair->value_length = static_cast<uint32_t>(value_length);
}

struct Member {
    const char *key;
    Cirrow_HTTP_API_Text value;
};

// Writes the members as a compact object, then the headers after it.
Cirrow_ResponseCode_t json_request(int32_t method, const char *path, const Member *members, uint32_t count,
                                   size_t min_room, const char *host, Cirrow_HTTP_Request *request,
                                   Cirrow_StringKV **headers, uint32_t header_capacity, char *body, size_t body_size)
{
    if (members == nullptr || host == nullptr || request == nullptr || headers == nullptr || body == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (body_size == 0 || body_size > UINT32_MAX) {
        return CIRROW_JSON_WRITE_ERROR;
    }
    // The writer escapes string values, so a quote or backslash in a field
    // from outside (the provisioning string above all) stays inside its value.
    Cirrow_JSON_Value records[8];
    if (count > 8) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Cirrow_HTTP_API_Text &value = members[i].value;
        cirrow_json_init_string(&records[i], members[i].key, value.text != nullptr ? value.text : "",
                                value.text != nullptr ? value.length : 0, nullptr);
    }
    body[0] = '\0';
    Cirrow_ResponseCode_t rc = cirrow_json_write_object(body, static_cast<uint32_t>(body_size), nullptr, records, count);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    size_t length = std::strlen(body);
    if (length == 0 || body[length - 1] != ',') {
        return CIRROW_JSON_WRITE_ERROR;
    }
    body[--length] = '\0';
    size_t room = body_size - length - 1;
    if (room < min_room) {
        return CIRROW_JSON_WRITE_ERROR;
    }
    request->method = method;
    request->uri = path;
    request->uri_length = std::strlen(path);
    request->payload = body;
    request->payload_length = length;
    uint32_t header_count = 0;
    return cirrow_http_api_get_headers(host, request, headers, header_capacity, &header_count, body + length + 1, room);
}

Cirrow_ResponseCode_t prepare(Cirrow_HTTP_API_Client *client)
{
    if (cirrow_string_kv_init_array(client->headers, client->header_records, CIRROW_HTTP_API_REQUEST_HEADERS) != 0) {
        return CIRROW_ERROR;
    }
    if (client->body_capacity < CIRROW_HTTP_API_BODY_BUFFER_LEN) {
        char *body = static_cast<char *>(std::calloc(1, CIRROW_HTTP_API_BODY_BUFFER_LEN));
        if (body == nullptr) {
            return CIRROW_ERROR;
        }
        std::free(client->body);
        client->body = body;
        client->body_capacity = CIRROW_HTTP_API_BODY_BUFFER_LEN;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t send(Cirrow_HTTP_API_Client *client, const Cirrow_HTTP_Request *request, int32_t kind,
                           Cirrow_HTTP_API_Callback callback, void *user_data)
{
    client->kind = kind;
    client->callback = callback;
    client->user_data = user_data;
    client->response = Cirrow_HTTP_API_DevicesResponse{};
    return static_cast<Cirrow_ResponseCode_t>(
        cirrow_http_client_make_request(&client->http, request, cirrow_http_api_client_response_callback, client));
}

template <typename Params, typename Build>
Cirrow_ResponseCode_t json_call(Cirrow_HTTP_API_Client *client, const Params *params, int32_t kind,
                                Cirrow_HTTP_API_Callback callback, void *user_data, Build build)
{
    if (client == nullptr || params == nullptr || callback == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_ResponseCode_t rc = prepare(client);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    Cirrow_HTTP_Request request{};
    rc = build(params, client->api_host, &request, client->headers, CIRROW_HTTP_API_REQUEST_HEADERS, client->body,
               client->body_capacity);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    return send(client, &request, kind, callback, user_data);
}

}  // namespace

void cirrow_http_api_init(void)
{
    set_pair(&cirrow_http_api_content_type_header, CIRROW_HTTP_HEADER_CONTENT_TYPE, CONTENT_TYPE_JSON,
             std::strlen(CONTENT_TYPE_JSON));
}

Cirrow_ResponseCode_t cirrow_http_api_parse_provisioning_string(Cirrow_ProvisioningParams *record, const char *text,
                                                                uint32_t length)
{
    if (record == nullptr || text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    *record = Cirrow_ProvisioningParams{};
    uint32_t dots[6];
    uint32_t found = 0;
    for (uint32_t i = 0; i < length && found < 6; ++i) {
        if (text[i] == '.') {
            dots[found++] = i;
        }
    }
    if (found < 5) {
        return CIRROW_ERROR;
    }
    uint32_t pool_end = found == 6 ? dots[5] : length;
    record->device_token = text;
    record->device_token_len = dots[2];
    record->username = text + dots[2] + 1;
    record->username_len = dots[3] - dots[2] - 1;
    record->password = text + dots[3] + 1;
    record->password_len = dots[4] - dots[3] - 1;
    record->user_pool_id = text + dots[4] + 1;
    record->user_pool_id_len = pool_end - dots[4] - 1;
    record->cirrow_api_host = found == 6 ? text + dots[5] + 1 : text + length;
    record->cirrow_api_host_len = found == 6 ? length - dots[5] - 1 : 0;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_http_api_get_headers(const char *host, Cirrow_HTTP_Request *request,
                                                  Cirrow_StringKV **headers, uint32_t capacity, uint32_t *count,
                                                  char *text, size_t size)
{
    if (host == nullptr || request == nullptr || headers == nullptr || count == nullptr || text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (capacity < CIRROW_HTTP_API_REQUEST_HEADERS) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    for (uint32_t i = 0; i < CIRROW_HTTP_API_REQUEST_HEADERS; ++i) {
        if (headers[i] == nullptr) {
            return CIRROW_ERROR_NULL_ARGUMENT;
        }
    }
    int n = std::snprintf(text, size, "%lu", static_cast<unsigned long>(request->payload_length));
    if (n < 0 || static_cast<size_t>(n) >= size) {
        return CIRROW_JSON_WRITE_ERROR;
    }
    set_pair(headers[0], CIRROW_HTTP_HEADER_ACCEPT_VERSION, CIRROW_HTTP_API_VERSION, std::strlen(CIRROW_HTTP_API_VERSION));
    set_pair(headers[1], CIRROW_HTTP_HEADER_CONTENT_LENGTH, text, static_cast<size_t>(n));
    set_pair(headers[2], CIRROW_HTTP_HEADER_CONTENT_TYPE, CONTENT_TYPE_JSON, std::strlen(CONTENT_TYPE_JSON));
    set_pair(headers[3], CIRROW_HTTP_HEADER_HOST, host, std::strlen(host));
    request->headers = headers;
    request->header_count = CIRROW_HTTP_API_REQUEST_HEADERS;
    *count = CIRROW_HTTP_API_REQUEST_HEADERS;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_http_api_devices_request(const Cirrow_HTTP_API_RegistrationParams *params,
                                                      const char *host, Cirrow_HTTP_Request *request,
                                                      Cirrow_StringKV **headers, uint32_t header_capacity, char *body,
                                                      size_t body_size)
{
    if (params == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Member members[] = {{CIRROW_HTTP_API_DEVICE_TOKEN_FIELD, params->device_token},
                              {CIRROW_HTTP_API_COGNITO_USERNAME_FIELD, params->username},
                              {CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD, params->identity_id},
                              {CIRROW_HTTP_API_FINGERPRINT_FIELD, params->fingerprint},
                              {CIRROW_HTTP_API_MANUFACTURER_FIELD, params->manufacturer},
                              {CIRROW_HTTP_API_MODEL_FIELD, params->model},
                              {CIRROW_HTTP_API_SERIAL_NUMBER_FIELD, params->serial_number},
                              {CIRROW_HTTP_API_CIRROW_FIRMWARE_VERSION_FIELD, params->firmware_version}};
    return json_request(HTTP_POST, DEVICES_PATH, members, 8, 2, host, request, headers, header_capacity, body,
                        body_size);
}

Cirrow_ResponseCode_t cirrow_http_api_devices_without_token_request(const Cirrow_HTTP_API_UpdateParams *params,
                                                                    const char *host, Cirrow_HTTP_Request *request,
                                                                    Cirrow_StringKV **headers,
                                                                    uint32_t header_capacity, char *body,
                                                                    size_t body_size)
{
    if (params == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Member members[] = {{CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD, params->identity_id},
                              {CIRROW_HTTP_API_FINGERPRINT_FIELD, params->fingerprint},
                              {CIRROW_HTTP_API_CIRROW_FIRMWARE_VERSION_FIELD, params->firmware_version}};
    return json_request(HTTP_PUT, DEVICES_PATH, members, 3, 1, host, request, headers, header_capacity, body,
                        body_size);
}

Cirrow_ResponseCode_t cirrow_http_api_build_connection_string(const Cirrow_HTTP_API_ValidationParams *params,
                                                              char **text, size_t *length)
{
    if (params == nullptr || text == nullptr || length == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    const Cirrow_HTTP_API_Text parts[] = {params->device_token, params->username, params->password,
                                          params->user_pool_id};
    size_t total = 3;
    for (const auto &p : parts) {
        total += p.text != nullptr ? p.length : 0;
    }
    char *out = static_cast<char *>(std::malloc(total + 1));
    if (out == nullptr) {
        return CIRROW_ERROR;
    }
    size_t at = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            out[at++] = '.';
        }
        if (parts[i].text != nullptr && parts[i].length > 0) {
            std::memcpy(out + at, parts[i].text, parts[i].length);
            at += parts[i].length;
        }
    }
    out[at] = '\0';
    *text = out;
    *length = at;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_http_api_validate_connection_string_request(
    const Cirrow_HTTP_API_ValidationParams *params, const char *host, Cirrow_HTTP_Request *request,
    Cirrow_StringKV **headers, uint32_t header_capacity, char *body, size_t body_size)
{
    char *connection = nullptr;
    size_t length = 0;
    Cirrow_ResponseCode_t rc = cirrow_http_api_build_connection_string(params, &connection, &length);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    const Member members[] = {{CONNECTION_STRING_FIELD, {connection, static_cast<uint32_t>(length)}}};
    rc = json_request(HTTP_POST, VALIDATE_PATH, members, 1, 2, host, request, headers, header_capacity, body,
                      body_size);
    std::free(connection);
    return rc;
}

Cirrow_ResponseCode_t cirrow_check_fingerprint_set_http_params(const char *host,
                                                               const Cirrow_HTTP_API_FingerprintParams *params,
                                                               Cirrow_HTTP_RequestBuilder *builder)
{
    if (host == nullptr || params == nullptr || builder == nullptr || params->identity_id.text == nullptr
        || params->fingerprint.text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = cirrow_http_request_builder_set_abs_path(builder, FINGERPRINT_PATH, std::strlen(FINGERPRINT_PATH));
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_http_request_builder_add_query_param(
            builder, CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD, std::strlen(CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD),
            params->identity_id.text, params->identity_id.length);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_http_request_builder_add_query_param(builder, CIRROW_HTTP_API_FINGERPRINT_FIELD,
                                                         std::strlen(CIRROW_HTTP_API_FINGERPRINT_FIELD),
                                                         params->fingerprint.text, params->fingerprint.length);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = cirrow_http_request_builder_add_host_header(builder, host, std::strlen(host));
    }
    return static_cast<Cirrow_ResponseCode_t>(rc);
}

Cirrow_ResponseCode_t cirrow_http_api_parse_devices_response(Cirrow_HTTP_API_DevicesResponse *result,
                                                             const char *body, size_t length)
{
    if (result == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    *result = Cirrow_HTTP_API_DevicesResponse{};
    if (body == nullptr || length == 0) {
        return CIRROW_JSON_PARSE_ERROR;
    }
    Cirrow_JSON_Token tokens[RESPONSE_TOKENS];
    Cirrow_JSON_ParseCtx_t ctx{};
    ctx.tokens = tokens;
    ctx.num_tokens = RESPONSE_TOKENS;
    int32_t count = 0;
    Cirrow_ResponseCode_t rc = cirrow_json_parse_document(&ctx, body, static_cast<uint32_t>(length), &count);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    for (int32_t i = 1; i + 1 < count; ++i) {
        const char *value = nullptr;
        uint32_t value_length = 0;
        if (cirrow_json_streq(body, &tokens[i], CIRROW_HTTP_API_THING_NAME_FIELD) == 0
            && cirrow_json_parse_string(body, &tokens[i + 1], &value, &value_length) == CIRROW_SUCCESS) {
            result->thing_name = value;
            result->thing_name_length = value_length;
            return CIRROW_SUCCESS;
        }
    }
    return CIRROW_JSON_KEY_NOT_FOUND;
}

void cirrow_http_api_client_response_callback(int32_t code, const Cirrow_HTTP_Response *response, void *user_data)
{
    auto *client = static_cast<Cirrow_HTTP_API_Client *>(user_data);
    if (client == nullptr || client->callback == nullptr) {
        return;
    }
    int32_t kind = client->kind;
    if (kind < CIRROW_HTTP_API_REQUEST_REGISTRATION || kind > CIRROW_HTTP_API_REQUEST_FINGERPRINT) {
        client->callback(CIRROW_ERROR, kind, nullptr, client->user_data);
        return;
    }
    if (kind == CIRROW_HTTP_API_REQUEST_REGISTRATION && code == 201) {
        Cirrow_ResponseCode_t rc = cirrow_http_api_parse_devices_response(
            &client->response, response != nullptr ? response->body : nullptr,
            response != nullptr ? response->body_length : 0);
        if (rc != CIRROW_SUCCESS) {
            client->callback(rc, kind, nullptr, client->user_data);
            return;
        }
        client->callback(201, kind, &client->response, client->user_data);
        return;
    }
    client->callback(code, kind, nullptr, client->user_data);
}

Cirrow_ResponseCode_t cirrow_http_api_client_init(Cirrow_HTTP_API_Client *client,
                                                  const Cirrow_HTTP_API_ClientParams *params)
{
    if (client == nullptr || params == nullptr || params->api_host == nullptr || params->rx_buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    client->api_host = params->api_host;
    client->kind = CIRROW_HTTP_API_REQUEST_NONE;
    client->callback = nullptr;
    client->user_data = nullptr;
    client->response = Cirrow_HTTP_API_DevicesResponse{};
    client->body = nullptr;
    client->body_capacity = 0;
    client->tls = Cirrow_Network{};
    Cirrow_TLS_ConnectParams tls{params->api_host, 443, 2000, 2000, 2000, cacerts};
    if (cirrow_tls_init(&client->tls, &tls) != 0) {
        return CIRROW_SSL_INIT_ERROR;
    }
    Cirrow_HTTP_ClientParams http{params->tx_buffer, params->tx_size, params->rx_buffer, params->rx_size, 3, 1000, 5000};
    int32_t rc = cirrow_http_client_init(&client->http, &http, &client->tls);
    if (rc != CIRROW_SUCCESS) {
        cirrow_tls_destroy(&client->tls);
        return static_cast<Cirrow_ResponseCode_t>(rc);
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_http_api_client_disconnect(Cirrow_HTTP_API_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return static_cast<Cirrow_ResponseCode_t>(cirrow_http_client_disconnect(&client->http));
}

void cirrow_http_api_client_destroy(Cirrow_HTTP_API_Client *client)
{
    if (client == nullptr) {
        return;
    }
    cirrow_http_client_destroy(&client->http);
    cirrow_tls_destroy(&client->tls);
    std::free(client->body);
    client->body = nullptr;
    client->body_capacity = 0;
}

Cirrow_ResponseCode_t cirrow_http_api_client_yield(Cirrow_HTTP_API_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    cirrow_http_client_yield(&client->http, 100);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_http_api_client_devices(Cirrow_HTTP_API_Client *client,
                                                     const Cirrow_HTTP_API_RegistrationParams *params,
                                                     Cirrow_HTTP_API_Callback callback, void *user_data)
{
    return json_call(client, params, CIRROW_HTTP_API_REQUEST_REGISTRATION, callback, user_data,
                     cirrow_http_api_devices_request);
}

Cirrow_ResponseCode_t cirrow_http_api_client_devices_without_token(Cirrow_HTTP_API_Client *client,
                                                                   const Cirrow_HTTP_API_UpdateParams *params,
                                                                   Cirrow_HTTP_API_Callback callback,
                                                                   void *user_data)
{
    return json_call(client, params, CIRROW_HTTP_API_REQUEST_UPDATE, callback, user_data,
                     cirrow_http_api_devices_without_token_request);
}

Cirrow_ResponseCode_t cirrow_http_api_client_validate_connection_string(
    Cirrow_HTTP_API_Client *client, const Cirrow_HTTP_API_ValidationParams *params, Cirrow_HTTP_API_Callback callback,
    void *user_data)
{
    return json_call(client, params, CIRROW_HTTP_API_REQUEST_VALIDATION, callback, user_data,
                     cirrow_http_api_validate_connection_string_request);
}

Cirrow_ResponseCode_t cirrow_http_api_client_check_fingerprint(Cirrow_HTTP_API_Client *client,
                                                               const Cirrow_HTTP_API_FingerprintParams *params,
                                                               Cirrow_HTTP_API_Callback callback, void *user_data)
{
    if (client == nullptr || params == nullptr || callback == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_HTTP_RequestBuilder builder{};
    Cirrow_HTTP_RequestBuilderParams bp{HTTP_GET, 1, 2, FINGERPRINT_BUILDER_SIZE};
    if (cirrow_http_request_builder_init(&builder, &bp) != CIRROW_SUCCESS) {
        cirrow_http_request_builder_destroy(&builder);
        return CIRROW_ERROR;
    }
    Cirrow_ResponseCode_t rc = cirrow_check_fingerprint_set_http_params(client->api_host, params, &builder);
    Cirrow_HTTP_Request request{};
    if (rc == CIRROW_SUCCESS) {
        rc = static_cast<Cirrow_ResponseCode_t>(cirrow_http_request_builder_get_params(&builder, &request));
    }
    if (rc == CIRROW_SUCCESS) {
        rc = send(client, &request, CIRROW_HTTP_API_REQUEST_FINGERPRINT, callback, user_data);
    }
    cirrow_http_request_builder_destroy(&builder);
    return rc;
}
