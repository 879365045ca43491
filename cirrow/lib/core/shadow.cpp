#include "core/shadow.h"

#include "core/utils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const CIRROW_SHADOW_CLIENT_TOKEN_STRING = "clientToken";
const char *const CIRROW_SHADOW_VERSION_STRING = "version";
const char *const CIRROW_SHADOW_METADATA_STRING = "metadata";

Cirrow_Shadow_PendingAck s_pending_acks[CIRROW_SHADOW_PENDING_ACKS];

namespace {

struct DeltaRegistration {
    const char *key;
    Cirrow_JSON_Value value;
    Cirrow_JSON_Callback callback;
    uint8_t is_free;
};

const char *const ACTION_TEXT[] = {"get", "update", "delete"};
constexpr uint32_t MAX_SHADOW_VARIADIC = 32;

Cirrow_Shadow_Name s_shadows[1 + CIRROW_SHADOW_NAMED_SHADOWS];
Cirrow_Shadow_AckSubscription s_ack_subscriptions[CIRROW_SHADOW_ACK_SUBSCRIPTIONS];
DeltaRegistration s_deltas[CIRROW_SHADOW_DELTA_REGISTRATIONS];
uint32_t s_delta_count = 0;
bool s_delta_subscribed = false;
bool s_discard_old_deltas = false;
const char *s_thing_name = nullptr;
Cirrow_MQTT_Client *s_mqtt = nullptr;
Cirrow_JSON_Token s_tokens[CIRROW_SHADOW_JSON_TOKENS];
Cirrow_JSON_ParseCtx_t s_parse_ctx;
char s_document[CIRROW_SHADOW_DOCUMENT_BUFFER_LEN + 1];

bool contains(const char *text, uint32_t length, const char *part)
{
    return cirrow_memmem(text, length, part, std::strlen(part)) != nullptr;
}

const char *action_text(int32_t action)
{
    return action >= 0 && action <= 2 ? ACTION_TEXT[action] : nullptr;
}

Cirrow_ResponseCode_t parse_into_shared(const char *text, uint32_t length, int32_t *tokens)
{
    s_parse_ctx.tokens = s_tokens;
    s_parse_ctx.num_tokens = CIRROW_SHADOW_JSON_TOKENS;
    return cirrow_json_parse_document(&s_parse_ctx, text, length, tokens);
}

// Copies an incoming document into the shared buffer; false when it is too large.
bool take_document(const Cirrow_MQTT_PublishMessageParams *params, int32_t *tokens)
{
    if (params->payload_len > CIRROW_SHADOW_DOCUMENT_BUFFER_LEN) {
        return false;
    }
    std::memcpy(s_document, params->payload, params->payload_len);
    s_document[params->payload_len] = '\0';
    return parse_into_shared(s_document, params->payload_len, tokens) == CIRROW_SUCCESS;
}

void free_pending(Cirrow_Shadow_PendingAck &entry)
{
    entry = Cirrow_Shadow_PendingAck{};
    entry.is_free = 1;
}

void release_subscription(Cirrow_Shadow_AckSubscription *sub)
{
    if (sub == nullptr || sub->is_free) {
        return;
    }
    if (sub->request_count == 1 && !sub->keep) {
        if (s_mqtt != nullptr
            && cirrow_mqtt_unsubscribe(s_mqtt, sub->topic, static_cast<uint16_t>(std::strlen(sub->topic)))
                   == CIRROW_SUCCESS) {
            *sub = Cirrow_Shadow_AckSubscription{};
            sub->is_free = 1;
        }
    } else if (sub->request_count > 1) {
        --sub->request_count;
    }
}

void complete(Cirrow_Shadow_PendingAck &entry, int32_t status)
{
    Cirrow_Shadow_Callback callback = entry.callback;
    int32_t action = entry.action;
    void *user_data = entry.user_data;
    release_subscription(entry.accepted);
    release_subscription(entry.rejected);
    free_pending(entry);
    if (callback != nullptr) {
        callback(action, status, s_document, user_data);
    }
}

Cirrow_ResponseCode_t publish_action(int32_t action, const char *document, const Cirrow_Shadow_Name *shadow)
{
    char topic[CIRROW_SHADOW_TOPIC_MAX_LEN + 1];
    int n = std::snprintf(topic, sizeof(topic), "%s/%s", shadow->topic_prefix, action_text(action));
    if (n < 0 || static_cast<uint32_t>(n) > CIRROW_SHADOW_TOPIC_MAX_LEN) {
        return CIRROW_ERROR;
    }
    Cirrow_MQTT_PublishMessageParams params{};
    params.qos = CIRROW_MQTT_QOS0;
    params.payload = const_cast<char *>(document);
    params.payload_len = static_cast<uint32_t>(std::strlen(document));
    return cirrow_mqtt_publish(s_mqtt, topic, static_cast<uint16_t>(n), &params);
}

void ack_handler(Cirrow_MQTT_Client *, const char *topic, uint32_t topic_len, Cirrow_MQTT_PublishMessageParams *params,
                 void *user_data)
{
    auto *shadow = static_cast<Cirrow_Shadow_Name *>(user_data);
    int32_t tokens = 0;
    if (!take_document(params, &tokens)) {
        return;
    }
    if (contains(topic, topic_len, shadow->topic_prefix)) {
        if (contains(topic, topic_len, "get/accepted") || contains(topic, topic_len, "delta")) {
            uint32_t version = 0;
            if (cirrow_shadow_extract_document_version(&s_parse_ctx, s_document, tokens, &version) != CIRROW_SUCCESS) {
                return;
            }
            if (version > shadow->last_received_version) {
                shadow->last_received_version = version;
            }
        } else if (contains(topic, topic_len, "delete/accepted")) {
            shadow->last_received_version = 0;
        }
    }
    char token[CIRROW_SHADOW_CLIENT_TOKEN_LEN];
    if (cirrow_shadow_extract_client_token(&s_parse_ctx, s_document, tokens, token, sizeof(token))
        != CIRROW_SUCCESS) {
        return;
    }
    bool accepted = contains(topic, topic_len, "accepted");
    for (auto &entry : s_pending_acks) {
        if (entry.is_free || std::strcmp(entry.client_token, token) != 0) {
            continue;
        }
        // A rejection is the caller's to act on: the publishers above retry.
        complete(entry, accepted ? CIRROW_SHADOW_ACK_ACCEPTED : CIRROW_SHADOW_ACK_REJECTED);
        return;
    }
}

void delta_handler(Cirrow_MQTT_Client *, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *params,
                   void *user_data)
{
    auto *shadow = static_cast<Cirrow_Shadow_Name *>(user_data);
    int32_t tokens = 0;
    if (!take_document(params, &tokens)) {
        return;
    }
    uint32_t version = 0;
    if (cirrow_shadow_extract_document_version(&s_parse_ctx, s_document, tokens, &version) != CIRROW_SUCCESS) {
        return;
    }
    if (version > shadow->last_received_version) {
        shadow->last_received_version = version;
    } else if (s_discard_old_deltas) {
        return;
    }
    for (uint32_t i = 0; i < s_delta_count; ++i) {
        DeltaRegistration &reg = s_deltas[i];
        if (reg.is_free) {
            continue;
        }
        uint32_t length = 0;
        uint32_t offset = 0;
        if (cirrow_shadow_extract_data(&s_parse_ctx, s_document, tokens, &reg.value, &length, &offset)
                == CIRROW_SUCCESS
            && reg.callback != nullptr) {
            reg.callback(s_document + offset, length, &reg.value);
        }
    }
}

Cirrow_ResponseCode_t request_json(char *buffer, uint32_t size)
{
    if (buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint32_t counter = cirrow_shadow_take_next_client_token_num();
    int n = std::snprintf(buffer, size, "{\"%s\":\"%s-%u\"}", CIRROW_SHADOW_CLIENT_TOKEN_STRING,
                          s_thing_name != nullptr ? s_thing_name : "", counter);
    if (n < 0) {
        return CIRROW_JSON_WRITE_ERROR;
    }
    if (static_cast<uint32_t>(n) >= size) {
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t request_action(int32_t action, Cirrow_Shadow_Name *shadow, Cirrow_Shadow_Callback callback,
                                     void *user_data, uint32_t timeout_secs)
{
    char document[CIRROW_SHADOW_REQUEST_TOKEN_MAX_LEN + 20];
    Cirrow_ResponseCode_t rc = request_json(document, sizeof(document));
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    return cirrow_shadow_internal_action(action, document, shadow, callback, user_data, timeout_secs, 0);
}

Cirrow_ResponseCode_t add_section(char *buffer, uint32_t size, const char *key, uint32_t count, va_list args)
{
    if (buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (count > MAX_SHADOW_VARIADIC) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    const Cirrow_JSON_Value *records[MAX_SHADOW_VARIADIC];
    for (uint32_t i = 0; i < count; ++i) {
        records[i] = va_arg(args, const Cirrow_JSON_Value *);
    }
    return cirrow_json_add_object_with_props(buffer, size, key, count, records);
}

}  // namespace

const char *cirrow_shadow_state_key(int32_t state)
{
    switch (state) {
    case CIRROW_SHADOW_STATE_NONE: return "NONE";
    case CIRROW_SHADOW_STATE_REPORTED: return "reported";
    case CIRROW_SHADOW_STATE_DESIRED: return "desired";
    case CIRROW_SHADOW_STATE_DELTA: return "delta";
    default: return "UNKNOWN";
    }
}

Cirrow_ResponseCode_t cirrow_shadow_init(Cirrow_MQTT_Client *client, const char *thing_name)
{
    if (client == nullptr || thing_name == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (cirrow_mqtt_is_client_connected(client) != 1) {
        return CIRROW_MQTT_CONNECTION_FAILED;
    }
    for (auto &entry : s_pending_acks) {
        free_pending(entry);
    }
    for (auto &sub : s_ack_subscriptions) {
        sub = Cirrow_Shadow_AckSubscription{};
        sub.is_free = 1;
    }
    for (auto &shadow : s_shadows) {
        shadow = Cirrow_Shadow_Name{};
        shadow.is_free = 1;
    }
    for (auto &reg : s_deltas) {
        reg = DeltaRegistration{};
        reg.is_free = 1;
    }
    s_delta_count = 0;
    s_delta_subscribed = false;
    s_discard_old_deltas = false;
    Cirrow_Shadow_Name &unnamed = s_shadows[0];
    int n = std::snprintf(unnamed.topic_prefix, sizeof(unnamed.topic_prefix), "$aws/things/%s/shadow", thing_name);
    if (n < 0 || static_cast<uint32_t>(n) > CIRROW_SHADOW_TOPIC_PREFIX_MAX_LEN) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    unnamed.is_free = 0;
    s_thing_name = thing_name;
    s_mqtt = client;
    return CIRROW_SUCCESS;
}

const char *cirrow_shadow_get_thing_name(void)
{
    return s_thing_name;
}

Cirrow_Shadow_Name *cirrow_shadow_get_unnamed_shadow(void)
{
    return &s_shadows[0];
}

void cirrow_shadow_set_thing_name(const char *thing_name)
{
    s_thing_name = thing_name;
}

void cirrow_shadow_set_mqtt_client(Cirrow_MQTT_Client *client)
{
    s_mqtt = client;
}

Cirrow_Shadow_Name *cirrow_shadow_register_named_shadow(const char *name)
{
    if (name == nullptr || std::strlen(name) >= CIRROW_SHADOW_NAME_LIMIT) {
        return nullptr;
    }
    for (uint32_t i = 1; i <= CIRROW_SHADOW_NAMED_SHADOWS; ++i) {
        Cirrow_Shadow_Name &slot = s_shadows[i];
        if (!slot.is_free) {
            continue;
        }
        slot.is_free = 0;
        slot.name = name;
        slot.client_token_counter = 0;
        slot.last_received_version = 0;
        int n = std::snprintf(slot.topic_prefix, sizeof(slot.topic_prefix), "$aws/things/%s/shadow/name/%s",
                              s_thing_name != nullptr ? s_thing_name : "", name);
        if (n < 0 || static_cast<uint32_t>(n) > CIRROW_SHADOW_TOPIC_PREFIX_MAX_LEN) {
            return nullptr;
        }
        return &slot;
    }
    return nullptr;
}

uint32_t cirrow_shadow_take_next_client_token_num(void)
{
    uint32_t &counter = s_shadows[0].client_token_counter;
    counter = counter == UINT32_MAX - 1 ? 0 : counter + 1;
    return counter;
}

int32_t cirrow_shadow_add_client_token(char *buffer, uint32_t size)
{
    if (buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return std::snprintf(buffer, size, "%s-%u", s_thing_name != nullptr ? s_thing_name : "",
                         cirrow_shadow_take_next_client_token_num());
}

Cirrow_ResponseCode_t cirrow_shadow_get_request_json(char *buffer, uint32_t size)
{
    return request_json(buffer, size);
}

Cirrow_ResponseCode_t cirrow_shadow_delete_request_json(char *buffer, uint32_t size)
{
    return request_json(buffer, size);
}

uint32_t cirrow_shadow_get_last_received_version(const Cirrow_Shadow_Name *shadow)
{
    return shadow != nullptr ? shadow->last_received_version : 0;
}

void cirrow_shadow_reset_last_received_version(Cirrow_Shadow_Name *shadow)
{
    if (shadow != nullptr) {
        shadow->last_received_version = 0;
    }
}

Cirrow_ResponseCode_t cirrow_shadow_get(Cirrow_Shadow_Name *shadow, Cirrow_Shadow_Callback callback, void *user_data,
                                        uint32_t timeout_secs)
{
    return request_action(CIRROW_SHADOW_ACTION_GET, shadow, callback, user_data, timeout_secs);
}

Cirrow_ResponseCode_t cirrow_shadow_delete(Cirrow_Shadow_Name *shadow, Cirrow_Shadow_Callback callback,
                                           void *user_data, uint32_t timeout_secs)
{
    return request_action(CIRROW_SHADOW_ACTION_DELETE, shadow, callback, user_data, timeout_secs);
}

Cirrow_ResponseCode_t cirrow_shadow_update(const char *document, Cirrow_Shadow_Name *shadow,
                                           Cirrow_Shadow_Callback callback, void *user_data, uint8_t timeout_secs)
{
    return cirrow_shadow_internal_action(CIRROW_SHADOW_ACTION_UPDATE, document, shadow, callback, user_data,
                                         timeout_secs, 1);
}

Cirrow_ResponseCode_t cirrow_shadow_subscribe_action_acks(int32_t action, uint8_t keep,
                                                          Cirrow_Shadow_AckSubscription **pair,
                                                          Cirrow_Shadow_Name *shadow)
{
    const int32_t kinds[2] = {CIRROW_SHADOW_ACK_KIND_ACCEPTED, CIRROW_SHADOW_ACK_KIND_REJECTED};
    bool newly[2] = {false, false};
    bool reused[2] = {false, false};
    uint8_t old_keep[2] = {0, 0};
    pair[0] = pair[1] = nullptr;
    Cirrow_ResponseCode_t rc = CIRROW_SUCCESS;
    for (int k = 0; k < 2 && rc == CIRROW_SUCCESS; ++k) {
        for (auto &sub : s_ack_subscriptions) {
            if (!sub.is_free && sub.action == action && sub.shadow == shadow && sub.kind == kinds[k]) {
                pair[k] = &sub;
                break;
            }
        }
        if (pair[k] != nullptr) {
            old_keep[k] = pair[k]->keep;
            ++pair[k]->request_count;
            pair[k]->keep = static_cast<uint8_t>(pair[k]->keep || keep);
            reused[k] = true;
            continue;
        }
        for (auto &sub : s_ack_subscriptions) {
            if (sub.is_free) {
                pair[k] = &sub;
                break;
            }
        }
        if (pair[k] == nullptr) {
            rc = CIRROW_ERROR;
            break;
        }
        Cirrow_Shadow_AckSubscription &sub = *pair[k];
        int n = std::snprintf(sub.topic, sizeof(sub.topic), "%s/%s/%s", shadow->topic_prefix, action_text(action),
                              kinds[k] == CIRROW_SHADOW_ACK_KIND_ACCEPTED ? "accepted" : "rejected");
        if (n < 0 || static_cast<uint32_t>(n) > CIRROW_SHADOW_TOPIC_MAX_LEN) {
            rc = CIRROW_ERROR;
            break;
        }
        rc = cirrow_mqtt_subscribe(s_mqtt, sub.topic, static_cast<uint16_t>(n), CIRROW_MQTT_QOS1, ack_handler, shadow);
        if (rc != CIRROW_SUCCESS) {
            break;
        }
        sub.action = action;
        sub.kind = kinds[k];
        sub.request_count = 1;
        sub.keep = keep;
        sub.shadow = shadow;
        sub.is_free = 0;
        newly[k] = true;
    }
    if (rc != CIRROW_SUCCESS) {
        // Undo what this attempt took, so no entry keeps a request that never ran.
        for (int k = 0; k < 2; ++k) {
            if (pair[k] == nullptr) {
                continue;
            }
            if (newly[k]) {
                cirrow_mqtt_unsubscribe(s_mqtt, pair[k]->topic, static_cast<uint16_t>(std::strlen(pair[k]->topic)));
                *pair[k] = Cirrow_Shadow_AckSubscription{};
                pair[k]->is_free = 1;
            } else if (reused[k]) {
                --pair[k]->request_count;
                pair[k]->keep = old_keep[k];
            } else {
                pair[k]->topic[0] = '\0';
            }
            pair[k] = nullptr;
        }
    }
    return rc;
}

Cirrow_ResponseCode_t cirrow_shadow_internal_action(int32_t action, const char *document, Cirrow_Shadow_Name *shadow,
                                                    Cirrow_Shadow_Callback callback, void *user_data,
                                                    uint32_t timeout_secs, uint8_t keep)
{
    if (document == nullptr || shadow == nullptr || action_text(action) == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (s_mqtt == nullptr) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    int32_t tokens = 0;
    Cirrow_ResponseCode_t rc =
        parse_into_shared(document, static_cast<uint32_t>(std::strlen(document)), &tokens);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    char token[CIRROW_SHADOW_CLIENT_TOKEN_LEN];
    bool tracked = cirrow_shadow_extract_client_token(&s_parse_ctx, document, tokens, token, sizeof(token))
                       == CIRROW_SUCCESS
                   && callback != nullptr;
    Cirrow_Shadow_PendingAck *entry = nullptr;
    Cirrow_Shadow_AckSubscription *pair[2] = {nullptr, nullptr};
    if (tracked) {
        for (auto &candidate : s_pending_acks) {
            if (candidate.is_free) {
                entry = &candidate;
                break;
            }
        }
        if (entry == nullptr) {
            return CIRROW_SHADOW_TOO_MANY_PENDING;
        }
        rc = cirrow_shadow_subscribe_action_acks(action, keep, pair, shadow);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
    }
    rc = publish_action(action, document, shadow);
    if (rc != CIRROW_SUCCESS) {
        release_subscription(pair[0]);
        release_subscription(pair[1]);
        return rc;
    }
    if (tracked) {
        *entry = Cirrow_Shadow_PendingAck{};
        entry->action = action;
        std::memcpy(entry->client_token, token, sizeof(token));
        entry->callback = callback;
        entry->user_data = user_data;
        entry->accepted = pair[0];
        entry->rejected = pair[1];
        cirrow_timer_init(&entry->timer);
        cirrow_timer_countdown_secs(&entry->timer, timeout_secs);
        entry->is_free = 0;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_shadow_yield(void)
{
    for (auto &entry : s_pending_acks) {
        if (entry.is_free) {
            continue;
        }
        if (cirrow_timer_has_expired(&entry.timer)) {
            complete(entry, CIRROW_SHADOW_ACK_TIMEOUT);
        }
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_shadow_cleanup(void)
{
    for (auto &entry : s_pending_acks) {
        if (!entry.is_free) {
            complete(entry, CIRROW_SHADOW_ACK_TIMEOUT);
        }
    }
    Cirrow_ResponseCode_t first = CIRROW_SUCCESS;
    for (auto &sub : s_ack_subscriptions) {
        if (sub.is_free) {
            continue;
        }
        Cirrow_ResponseCode_t rc =
            s_mqtt != nullptr ? cirrow_mqtt_unsubscribe(s_mqtt, sub.topic, static_cast<uint16_t>(std::strlen(sub.topic)))
                              : CIRROW_NETWORK_DISCONNECTED;
        if (rc != CIRROW_SUCCESS && first == CIRROW_SUCCESS) {
            first = rc;
        }
        sub = Cirrow_Shadow_AckSubscription{};
        sub.is_free = 1;
    }
    return first;
}

Cirrow_ResponseCode_t cirrow_shadow_register_delta(Cirrow_Shadow_Name *shadow, const Cirrow_JSON_Value *value)
{
    if (shadow == nullptr || value == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (s_delta_count >= CIRROW_SHADOW_DELTA_REGISTRATIONS) {
        return CIRROW_SHADOW_REGISTRY_FULL;
    }
    if (!s_delta_subscribed) {
        char topic[CIRROW_SHADOW_TOPIC_MAX_LEN + 1];
        int n = std::snprintf(topic, sizeof(topic), "%s/update/delta", shadow->topic_prefix);
        if (n < 0) {
            return CIRROW_JSON_WRITE_ERROR;
        }
        if (static_cast<uint32_t>(n) > CIRROW_SHADOW_TOPIC_MAX_LEN) {
            return CIRROW_JSON_BUFFER_TOO_SHORT;
        }
        Cirrow_ResponseCode_t rc =
            cirrow_mqtt_subscribe(s_mqtt, topic, static_cast<uint16_t>(n), CIRROW_MQTT_QOS0, delta_handler, shadow);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        s_delta_subscribed = true;
    }
    DeltaRegistration &reg = s_deltas[s_delta_count++];
    reg.key = value->key;
    reg.value = *value;
    reg.callback = value->callback;
    reg.is_free = 0;
    return CIRROW_SUCCESS;
}

void cirrow_shadow_enable_discard_old_delta_msgs(void)
{
    s_discard_old_deltas = true;
}

void cirrow_shadow_disable_discard_old_delta_msgs(void)
{
    s_discard_old_deltas = false;
}

Cirrow_ResponseCode_t cirrow_shadow_init_json_document(char *buffer, uint32_t size)
{
    if (buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int n = std::snprintf(buffer, size, "{\"state\":{");
    if (n < 0) {
        return CIRROW_JSON_WRITE_ERROR;
    }
    if (static_cast<uint32_t>(n) >= size) {
        return CIRROW_JSON_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_shadow_add_reported(char *buffer, uint32_t size, uint32_t count, ...)
{
    va_list args;
    va_start(args, count);
    Cirrow_ResponseCode_t rc = add_section(buffer, size, cirrow_shadow_state_key(CIRROW_SHADOW_STATE_REPORTED), count, args);
    va_end(args);
    return rc;
}

Cirrow_ResponseCode_t cirrow_shadow_add_desired(char *buffer, uint32_t size, uint32_t count, ...)
{
    va_list args;
    va_start(args, count);
    Cirrow_ResponseCode_t rc = add_section(buffer, size, cirrow_shadow_state_key(CIRROW_SHADOW_STATE_DESIRED), count, args);
    va_end(args);
    return rc;
}

Cirrow_ResponseCode_t cirrow_shadow_finalize_json_document(char *buffer, uint32_t size)
{
    if (buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    size_t length = cirrow_strnlen(buffer, size);
    if (length == 0 || length >= size || buffer[length - 1] != ',') {
        return CIRROW_JSON_WRITE_ERROR;
    }
    buffer[length - 1] = '}';
    auto append = [&](const char *format, const char *a, uint32_t b, bool with_number) -> Cirrow_ResponseCode_t {
        size_t room = size - length;
        int n = with_number ? std::snprintf(buffer + length, room, format, a, b)
                            : std::snprintf(buffer + length, room, format, a);
        if (n < 0) {
            return CIRROW_JSON_WRITE_ERROR;
        }
        if (static_cast<size_t>(n) >= room) {
            buffer[length] = '\0';
            return CIRROW_JSON_BUFFER_TOO_SHORT;
        }
        length += static_cast<size_t>(n);
        return CIRROW_SUCCESS;
    };
    Cirrow_ResponseCode_t rc = append(", \"%s\":\"", CIRROW_SHADOW_CLIENT_TOKEN_STRING, 0, false);
    if (rc == CIRROW_SUCCESS) {
        rc = append("%s-%u", s_thing_name != nullptr ? s_thing_name : "", cirrow_shadow_take_next_client_token_num(),
                    true);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = append("%s\"}", "", 0, false);
    }
    return rc;
}

Cirrow_ResponseCode_t cirrow_shadow_extract_document_version(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                             int32_t token_count, uint32_t *version)
{
    if (ctx == nullptr || document == nullptr || version == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    for (int32_t i = 1; i + 1 < token_count; ++i) {
        if (cirrow_json_streq(document, &ctx->tokens[i], CIRROW_SHADOW_VERSION_STRING) == 0
            && cirrow_json_parse_uint32(document, &ctx->tokens[i + 1], version) == CIRROW_SUCCESS) {
            return CIRROW_SUCCESS;
        }
    }
    return CIRROW_ERROR;
}

Cirrow_ResponseCode_t cirrow_shadow_extract_client_token(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                         int32_t token_count, char *buffer, uint32_t size)
{
    if (ctx == nullptr || document == nullptr || buffer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Cirrow_ResponseCode_t rc = CIRROW_ERROR;
    for (int32_t i = 1; i + 1 < token_count; ++i) {
        const char *value = nullptr;
        uint32_t length = 0;
        if (cirrow_json_streq(document, &ctx->tokens[i], CIRROW_SHADOW_CLIENT_TOKEN_STRING) != 0
            || cirrow_json_parse_string(document, &ctx->tokens[i + 1], &value, &length) != CIRROW_SUCCESS) {
            continue;
        }
        if (length + 1 > size) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        std::memcpy(buffer, value, length);
        buffer[length] = '\0';
        rc = CIRROW_SUCCESS;
    }
    return rc;
}

Cirrow_ResponseCode_t cirrow_shadow_extract_data(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                 int32_t token_count, Cirrow_JSON_Value *value, uint32_t *length,
                                                 uint32_t *offset)
{
    if (ctx == nullptr || document == nullptr || value == nullptr || value->key == nullptr || length == nullptr
        || offset == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    for (int32_t i = 1; i + 1 < token_count; ++i) {
        const Cirrow_JSON_Token &token = ctx->tokens[i];
        if (cirrow_json_streq(document, &token, CIRROW_SHADOW_METADATA_STRING) == 0) {
            break;
        }
        if (cirrow_json_streq(document, &token, value->key) != 0) {
            continue;
        }
        const Cirrow_JSON_Token &data = ctx->tokens[i + 1];
        Cirrow_ResponseCode_t rc = cirrow_json_parse_value(document, &data, value);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        *offset = static_cast<uint32_t>(data.start);
        *length = static_cast<uint32_t>(data.end - data.start);
        return CIRROW_SUCCESS;
    }
    return CIRROW_JSON_KEY_NOT_FOUND;
}
