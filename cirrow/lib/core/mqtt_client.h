#ifndef CIRROW_CORE_MQTT_CLIENT_H
#define CIRROW_CORE_MQTT_CLIENT_H

// The device's MQTT 3.1.1 client over a Cirrow_Network: QoS 0 and 1
// publishing, up to 20 message handlers, keep-alive and reconnection with
// exponential back-off. Nothing runs in the background: the caller pumps it
// with cirrow_mqtt_yield.

#include "core/mqtt_packet.h"
#include "core/network.h"
#include "core/response_code.h"
#include "core/timer.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_MQTT_TX_BUF_LEN 131072u
#define CIRROW_MQTT_RX_BUF_LEN 16384u
#define CIRROW_MQTT_NUM_SUBSCRIBE_HANDLERS 20u
#define CIRROW_MQTT_MAX_RECONNECT_WAIT_MS 128000u
#define CIRROW_MQTT_MIN_RECONNECT_WAIT_MS 1000u
// Room for the messages that arrive while a handler's own request waits.
#define CIRROW_MQTT_DEFERRED_BUF_LEN 16384u

typedef enum Cirrow_MQTT_ClientState {
    CIRROW_MQTT_CLIENT_STATE_INVALID = 0,
    CIRROW_MQTT_CLIENT_STATE_INITIALIZED = 1,
    CIRROW_MQTT_CLIENT_STATE_CONNECTING = 2,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE = 3,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_YIELD_IN_PROGRESS = 4,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_PUBLISH_IN_PROGRESS = 5,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_SUBSCRIBE_IN_PROGRESS = 6,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_UNSUBSCRIBE_IN_PROGRESS = 7,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_RESUBSCRIBE_IN_PROGRESS = 8,
    CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN = 9,
    CIRROW_MQTT_CLIENT_STATE_DISCONNECTING = 10,
    CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR = 11,
    CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_MANUALLY = 12,
    CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT = 13,
} Cirrow_MQTT_ClientState_t;

typedef struct Cirrow_MQTT_Client Cirrow_MQTT_Client;

// The topic and payload are valid only during the call.
typedef void (*Cirrow_MQTT_MessageHandlerCallback)(Cirrow_MQTT_Client *client, const char *topic,
                                                   uint32_t topic_len, Cirrow_MQTT_PublishMessageParams *params,
                                                   void *user_data);
typedef void (*Cirrow_MQTT_DisconnectHandler)(Cirrow_MQTT_Client *client, void *user_data);

typedef struct Cirrow_MQTT_MessageHandler {
    char *topic_filter;  // owned NUL-terminated copy; null when free
    uint32_t topic_filter_len;
    int32_t qos;
    Cirrow_MQTT_MessageHandlerCallback handler;
    void *user_data;
} Cirrow_MQTT_MessageHandler;

typedef struct Cirrow_MQTT_InitParams {
    uint8_t enable_auto_reconnect;
    uint32_t command_timeout_ms;
    Cirrow_MQTT_DisconnectHandler disconnect_handler;
    void *disconnect_handler_data;
} Cirrow_MQTT_InitParams;

struct Cirrow_MQTT_Client {
    int32_t client_state;
    uint8_t is_ping_outstanding;
    uint8_t auto_reconnect;
    // The connect parameters in effect; their texts are held by pointer,
    // since reconnects reuse them.
    int32_t mqtt_version;
    const char *client_id;
    uint16_t client_id_len;
    uint16_t keep_alive_interval_secs;
    uint8_t clean_session;
    uint8_t will_flag;
    Cirrow_MQTT_WillOptions will;
    const char *username;
    uint16_t username_len;
    const char *password;
    uint16_t password_len;
    uint32_t tx_buf_size;
    uint32_t rx_buf_size;
    uint8_t tx_buf[CIRROW_MQTT_TX_BUF_LEN];
    uint8_t rx_buf[CIRROW_MQTT_RX_BUF_LEN];
    Cirrow_MQTT_MessageHandler handlers[CIRROW_MQTT_NUM_SUBSCRIBE_HANDLERS];
    Cirrow_MQTT_DisconnectHandler disconnect_handler;
    void *disconnect_handler_data;
    uint32_t command_timeout_ms;
    uint16_t next_packet_id;
    uint16_t keep_alive_interval;
    uint32_t current_reconnect_wait_ms;
    Cirrow_Network *network;
    Cirrow_Timer ping_timer;
    Cirrow_Timer reconnect_timer;
    // Handlers running; a message that arrives while one of them waits for
    // its own request is held back rather than dispatched inside it, so
    // handlers never nest.
    uint32_t dispatch_depth;
    // Held-back PUBLISH packets, each a 16-bit length and the packet, oldest
    // first; delivered one per read cycle once no handler is running.
    uint32_t deferred_len;
    uint8_t deferred[CIRROW_MQTT_DEFERRED_BUF_LEN];
};

Cirrow_ResponseCode_t cirrow_mqtt_init(Cirrow_MQTT_Client *client, const Cirrow_MQTT_InitParams *params,
                                       Cirrow_Network *network);
Cirrow_ResponseCode_t cirrow_mqtt_set_connect_params(Cirrow_MQTT_Client *client,
                                                     const Cirrow_MQTT_ConnectParams *params);
int32_t cirrow_mqtt_get_client_state(const Cirrow_MQTT_Client *client);
Cirrow_ResponseCode_t cirrow_mqtt_set_client_state(Cirrow_MQTT_Client *client, int32_t expected,
                                                   int32_t new_state);
int cirrow_mqtt_is_client_connected(const Cirrow_MQTT_Client *client);
int cirrow_mqtt_is_client_state_valid_for_connect(int32_t state);
uint16_t cirrow_mqtt_get_next_packet_id(Cirrow_MQTT_Client *client);

Cirrow_ResponseCode_t cirrow_mqtt_connect(Cirrow_MQTT_Client *client, const Cirrow_MQTT_ConnectParams *params);
Cirrow_ResponseCode_t cirrow_mqtt_publish(Cirrow_MQTT_Client *client, const char *topic, uint16_t topic_len,
                                          Cirrow_MQTT_PublishMessageParams *params);
Cirrow_ResponseCode_t cirrow_mqtt_subscribe(Cirrow_MQTT_Client *client, const char *topic_filter,
                                            uint16_t filter_len, int32_t qos,
                                            Cirrow_MQTT_MessageHandlerCallback handler, void *user_data);
Cirrow_ResponseCode_t cirrow_mqtt_unsubscribe(Cirrow_MQTT_Client *client, const char *topic_filter,
                                              uint16_t filter_len);
Cirrow_ResponseCode_t cirrow_mqtt_resubscribe(Cirrow_MQTT_Client *client);
// read_mode non-zero: waiting reads; 0: fast reads (returns once nothing is pending).
Cirrow_ResponseCode_t cirrow_mqtt_yield(Cirrow_MQTT_Client *client, uint32_t budget_ms, uint8_t read_mode);
Cirrow_ResponseCode_t cirrow_mqtt_attempt_reconnect(Cirrow_MQTT_Client *client);
Cirrow_ResponseCode_t cirrow_mqtt_disconnect(Cirrow_MQTT_Client *client);
Cirrow_ResponseCode_t cirrow_mqtt_reset_connection(Cirrow_MQTT_Client *client);
void cirrow_mqtt_cleanup(Cirrow_MQTT_Client *client);
uint32_t cirrow_mqtt_get_free_message_handler_index(const Cirrow_MQTT_Client *client);
int cirrow_mqtt_is_topic_matched(const char *filter, const char *topic, uint32_t topic_len);

// Inner steps of the client, exported for its users' tests.
Cirrow_ResponseCode_t cirrow_mqtt_send_packet(Cirrow_MQTT_Client *client, uint32_t length, Cirrow_Timer *timer);
Cirrow_ResponseCode_t cirrow_mqtt_cycle_read(Cirrow_MQTT_Client *client, Cirrow_Timer *timer,
                                             int32_t *packet_type, uint8_t read_mode);
Cirrow_ResponseCode_t cirrow_mqtt_wait_for_read(Cirrow_MQTT_Client *client, int32_t packet_type,
                                                Cirrow_Timer *timer);

#ifdef __cplusplus
}
#endif

#endif
