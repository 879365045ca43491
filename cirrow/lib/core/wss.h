#ifndef CIRROW_CORE_WSS_H
#define CIRROW_CORE_WSS_H

/* The Cirrow_Network transport of MQTT over a WebSocket over TLS, opened with
 * a SigV4-presigned request. Outgoing data leaves as masked binary frames;
 * incoming payload is streamed through a byte ring. */

#include <stdint.h>

#include "core/network.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_WSS_RING_SIZE 16384
#define CIRROW_WSS_REQUEST_BUFFER_SIZE 3072
#define CIRROW_WSS_MAX_RESPONSE_HEADERS 7
#define CIRROW_WSS_MAX_QUERY_LENGTH 2047
#define CIRROW_WSS_GUID "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
#define CIRROW_WSS_SUBPROTOCOL "mqttv3.1.1"

/* The texts are held by pointer and must outlive the transport. */
typedef struct Cirrow_WSS_ConnectParams {
    const char *host;
    uint16_t port;
    uint32_t connect_timeout_ms;
    uint32_t read_timeout_ms;
    uint32_t write_timeout_ms;
    const char *root_certificates; /* not used: the built-in roots are */
    const char *region;
    const char *access_key_id;
    const char *secret_access_key;
    const char *session_token;
} Cirrow_WSS_ConnectParams;

/* 0, or 1 when the transport cannot be set up. */
int32_t cirrow_wss_init(Cirrow_Network *network, const Cirrow_WSS_ConnectParams *params);
int32_t cirrow_wss_connect(Cirrow_Network *network);
int32_t cirrow_wss_disconnect(Cirrow_Network *network);
void cirrow_wss_destroy(Cirrow_Network *network);
int32_t cirrow_wss_reset(Cirrow_Network *network);
int32_t cirrow_wss_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);
int32_t cirrow_wss_fast_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);
/* Waits the sooner of timeout_ms and the read time-out. */
int32_t cirrow_wss_read_within(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                               uint32_t timeout_ms);
int32_t cirrow_wss_write(Cirrow_Network *network, const uint8_t *data, size_t length, size_t *count);
int cirrow_wss_is_connected(Cirrow_Network *network);
int cirrow_wss_is_phy_layer_connected(Cirrow_Network *network);

#ifdef __cplusplus
}
#endif

#endif
