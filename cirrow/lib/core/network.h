#ifndef CIRROW_CORE_NETWORK_H
#define CIRROW_CORE_NETWORK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The transport interface every client talks through; implemented by the TLS
 * client and by the WebSocket transport over it. Results are response codes. */
typedef struct Cirrow_Network Cirrow_Network;
struct Cirrow_Network {
    /* One step of the connection: 205 while in progress, 0 when connected. */
    int32_t (*connect)(Cirrow_Network *network);
    int32_t (*disconnect)(Cirrow_Network *network);
    void (*destroy)(Cirrow_Network *network);
    /* Waits up to the layer's read time-out. */
    int32_t (*read)(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);
    /* Does not wait. */
    int32_t (*fast_read)(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);
    int32_t (*write)(Cirrow_Network *network, const uint8_t *data, size_t length, size_t *count);
    int (*is_connected)(Cirrow_Network *network);
    int (*is_phy_layer_connected)(Cirrow_Network *network);
    /* The layer's own state, created by its init and freed by its destroy. */
    void *state;
    /* Waits up to timeout_ms, never longer than read does. Callers that must
     * act at a deadline sooner than the read time-out (keep-alive) use it;
     * may be null, and read stands in. */
    int32_t (*read_within)(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                           uint32_t timeout_ms);
};

#ifdef __cplusplus
}
#endif

#endif
