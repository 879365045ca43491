#ifndef CIRROW_CORE_SHADOW_H
#define CIRROW_CORE_SHADOW_H

// Device shadows of the one thing this library serves: the unnamed shadow
// and up to three named ones, with get, update and delete requests tracked
// by client token, delta registrations per key, and document building.
// All state is process-wide: one shadow client per process.

#include "core/json.h"
#include "core/mqtt_client.h"
#include "core/response_code.h"
#include "core/timer.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_SHADOW_NAMED_SHADOWS 3u
#define CIRROW_SHADOW_NAME_LIMIT 25u  // names must be shorter
#define CIRROW_SHADOW_TOPIC_PREFIX_MAX_LEN 110u
#define CIRROW_SHADOW_TOPIC_MAX_LEN 113u
#define CIRROW_SHADOW_ACK_SUBSCRIPTIONS 16u
#define CIRROW_SHADOW_PENDING_ACKS 8u
#define CIRROW_SHADOW_DELTA_REGISTRATIONS 300u
#define CIRROW_SHADOW_JSON_TOKENS 1825u
#define CIRROW_SHADOW_DOCUMENT_BUFFER_LEN 16384u
#define CIRROW_SHADOW_CLIENT_TOKEN_LEN 48u
#define CIRROW_SHADOW_REQUEST_TOKEN_MAX_LEN 67u

extern const char *const CIRROW_SHADOW_CLIENT_TOKEN_STRING;
extern const char *const CIRROW_SHADOW_VERSION_STRING;
extern const char *const CIRROW_SHADOW_METADATA_STRING;

typedef enum Cirrow_ShadowAction {
    CIRROW_SHADOW_ACTION_GET = 0,
    CIRROW_SHADOW_ACTION_UPDATE = 1,
    CIRROW_SHADOW_ACTION_DELETE = 2,
} Cirrow_ShadowAction_t;

typedef enum Cirrow_ShadowState {
    CIRROW_SHADOW_STATE_NONE = 0,
    CIRROW_SHADOW_STATE_REPORTED = 1,
    CIRROW_SHADOW_STATE_DESIRED = 2,
    CIRROW_SHADOW_STATE_DELTA = 3,
} Cirrow_ShadowState_t;

typedef enum Cirrow_ShadowAckStatus {
    CIRROW_SHADOW_ACK_TIMEOUT = 0,
    CIRROW_SHADOW_ACK_REJECTED = 1,
    CIRROW_SHADOW_ACK_ACCEPTED = 2,
} Cirrow_ShadowAckStatus_t;

typedef enum Cirrow_ShadowAckKind {
    CIRROW_SHADOW_ACK_KIND_ACCEPTED = 1,
    CIRROW_SHADOW_ACK_KIND_REJECTED = 2,
} Cirrow_ShadowAckKind_t;

typedef struct Cirrow_Shadow_Name {
    const char *name;  // null for the unnamed shadow; held, not copied
    char topic_prefix[CIRROW_SHADOW_TOPIC_PREFIX_MAX_LEN + 1];
    uint32_t last_received_version;
    uint32_t client_token_counter;
    uint8_t is_free;
} Cirrow_Shadow_Name;

// (action, status, document, user data); the document is the shared buffer.
typedef void (*Cirrow_Shadow_Callback)(int32_t action, int32_t status, const char *document, void *user_data);

typedef struct Cirrow_Shadow_AckSubscription {
    char topic[CIRROW_SHADOW_TOPIC_MAX_LEN + 1];
    int32_t action;
    int32_t kind;
    uint8_t request_count;
    uint8_t is_free;
    uint8_t keep;
    Cirrow_Shadow_Name *shadow;
} Cirrow_Shadow_AckSubscription;

typedef struct Cirrow_Shadow_PendingAck {
    char client_token[CIRROW_SHADOW_CLIENT_TOKEN_LEN];
    int32_t action;
    Cirrow_Shadow_Callback callback;
    void *user_data;
    Cirrow_Shadow_AckSubscription *accepted;
    Cirrow_Shadow_AckSubscription *rejected;
    uint8_t is_free;
    Cirrow_Timer timer;
} Cirrow_Shadow_PendingAck;

extern Cirrow_Shadow_PendingAck s_pending_acks[CIRROW_SHADOW_PENDING_ACKS];

const char *cirrow_shadow_state_key(int32_t state);

Cirrow_ResponseCode_t cirrow_shadow_init(Cirrow_MQTT_Client *client, const char *thing_name);
const char *cirrow_shadow_get_thing_name(void);
Cirrow_Shadow_Name *cirrow_shadow_get_unnamed_shadow(void);
void cirrow_shadow_set_thing_name(const char *thing_name);
void cirrow_shadow_set_mqtt_client(Cirrow_MQTT_Client *client);
Cirrow_Shadow_Name *cirrow_shadow_register_named_shadow(const char *name);

Cirrow_ResponseCode_t cirrow_shadow_get(Cirrow_Shadow_Name *shadow, Cirrow_Shadow_Callback callback, void *user_data,
                                        uint32_t timeout_secs);
Cirrow_ResponseCode_t cirrow_shadow_delete(Cirrow_Shadow_Name *shadow, Cirrow_Shadow_Callback callback,
                                           void *user_data, uint32_t timeout_secs);
Cirrow_ResponseCode_t cirrow_shadow_update(const char *document, Cirrow_Shadow_Name *shadow,
                                           Cirrow_Shadow_Callback callback, void *user_data, uint8_t timeout_secs);
Cirrow_ResponseCode_t cirrow_shadow_yield(void);
Cirrow_ResponseCode_t cirrow_shadow_cleanup(void);

uint32_t cirrow_shadow_take_next_client_token_num(void);
int32_t cirrow_shadow_add_client_token(char *buffer, uint32_t size);
Cirrow_ResponseCode_t cirrow_shadow_get_request_json(char *buffer, uint32_t size);
Cirrow_ResponseCode_t cirrow_shadow_delete_request_json(char *buffer, uint32_t size);
uint32_t cirrow_shadow_get_last_received_version(const Cirrow_Shadow_Name *shadow);
void cirrow_shadow_reset_last_received_version(Cirrow_Shadow_Name *shadow);

Cirrow_ResponseCode_t cirrow_shadow_register_delta(Cirrow_Shadow_Name *shadow, const Cirrow_JSON_Value *value);
void cirrow_shadow_enable_discard_old_delta_msgs(void);
void cirrow_shadow_disable_discard_old_delta_msgs(void);

// Document building: {"state":{"reported":{...},"desired":{...}}, "clientToken":"<thing>-<n>"}
Cirrow_ResponseCode_t cirrow_shadow_init_json_document(char *buffer, uint32_t size);
Cirrow_ResponseCode_t cirrow_shadow_add_reported(char *buffer, uint32_t size, uint32_t count, ...);
Cirrow_ResponseCode_t cirrow_shadow_add_desired(char *buffer, uint32_t size, uint32_t count, ...);
Cirrow_ResponseCode_t cirrow_shadow_finalize_json_document(char *buffer, uint32_t size);

Cirrow_ResponseCode_t cirrow_shadow_extract_document_version(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                             int32_t token_count, uint32_t *version);
Cirrow_ResponseCode_t cirrow_shadow_extract_client_token(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                         int32_t token_count, char *buffer, uint32_t size);
Cirrow_ResponseCode_t cirrow_shadow_extract_data(Cirrow_JSON_ParseCtx_t *ctx, const char *document,
                                                 int32_t token_count, Cirrow_JSON_Value *value, uint32_t *length,
                                                 uint32_t *offset);

Cirrow_ResponseCode_t cirrow_shadow_internal_action(int32_t action, const char *document, Cirrow_Shadow_Name *shadow,
                                                    Cirrow_Shadow_Callback callback, void *user_data,
                                                    uint32_t timeout_secs, uint8_t keep);
Cirrow_ResponseCode_t cirrow_shadow_subscribe_action_acks(int32_t action, uint8_t keep,
                                                          Cirrow_Shadow_AckSubscription **pair,
                                                          Cirrow_Shadow_Name *shadow);

#ifdef __cplusplus
}
#endif

#endif
