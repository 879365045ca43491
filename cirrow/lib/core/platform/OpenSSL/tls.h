#ifndef CIRROW_CORE_PLATFORM_OPENSSL_TLS_H
#define CIRROW_CORE_PLATFORM_OPENSSL_TLS_H

#include "core/network.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct addrinfo;

/* What every client of the service passes (the MQTT transport reads with 1000). */
#define CIRROW_TLS_PORT 443
#define CIRROW_TLS_CONNECT_TIMEOUT_MS 2000
#define CIRROW_TLS_READ_TIMEOUT_MS 2000
#define CIRROW_TLS_WRITE_TIMEOUT_MS 2000

/* Copied by cirrow_tls_init; the texts must outlive the network. */
typedef struct Cirrow_TLS_ConnectParams {
    const char *host; /* DNS name, or an IPv4 or IPv6 literal */
    uint16_t port;
    /* Bounds the TCP connect and TLS handshake together (0: 10 s). */
    uint32_t connect_timeout_ms;
    uint32_t read_timeout_ms;
    uint32_t write_timeout_ms;
    const char *root_certificates; /* concatenated PEM blocks, usually cacerts */
} Cirrow_TLS_ConnectParams;

enum {
    CIRROW_CONNECT_IDLE = 0,
    CIRROW_CONNECT_SOCKET_READY = 1,
    CIRROW_CONNECT_TCP_IN_PROGRESS = 2,
    CIRROW_CONNECT_HANDSHAKING = 3,
    CIRROW_CONNECT_CONNECTED = 4
};

typedef int32_t (*Cirrow_ConnectStep)(void *user_data);

typedef struct Cirrow_ConnectionSteps {
    int32_t state;
    int *descriptor;
    const char *host;
    uint16_t port;
    struct addrinfo *addresses;
    void *user_data;
    Cirrow_ConnectStep setup;     /* before every new socket; may be null */
    Cirrow_ConnectStep handshake; /* 0 done, 206 in progress, else a failure */
} Cirrow_ConnectionSteps;

int32_t cirrow_tls_init_connection_data(Cirrow_ConnectionSteps *steps, int *descriptor,
                                        const char *host, uint16_t port, Cirrow_ConnectStep setup,
                                        Cirrow_ConnectStep handshake, void *user_data);
/* One step: 205 while in progress, 0 once connected, else a failure. */
int32_t cirrow_tls_connect_nonblocking(Cirrow_ConnectionSteps *steps);

/* 0, or 1 when nothing could be set up. */
int32_t cirrow_tls_init(Cirrow_Network *network, const Cirrow_TLS_ConnectParams *params);
int32_t cirrow_tls_connect(Cirrow_Network *network);
int32_t cirrow_tls_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);
int32_t cirrow_tls_fast_read(Cirrow_Network *network, uint8_t *buffer, size_t length,
                             size_t *count);
/* Waits the sooner of timeout_ms and the read time-out. */
int32_t cirrow_tls_read_within(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                               uint32_t timeout_ms);
int32_t cirrow_tls_write(Cirrow_Network *network, const uint8_t *data, size_t length,
                         size_t *count);
int32_t cirrow_tls_disconnect(Cirrow_Network *network);
void cirrow_tls_destroy(Cirrow_Network *network);
int cirrow_tls_is_connected(Cirrow_Network *network);
int cirrow_tls_is_phy_layer_connected(Cirrow_Network *network);

#ifdef CIRROW_TEST_SEAMS
/* Test builds: the roots every TLS connection verifies against, in place of
 * the text its parameters carry (null restores those). */
void cirrow_set_root_certificates_override(const char *pem);
/* Test builds: receives each key-log line (NSS format) so that captures of
 * loopback traffic can be decrypted. */
typedef void (*Cirrow_KeyLogCallback)(const char *line, void *user_data);
void cirrow_set_tls_keylog_callback(Cirrow_KeyLogCallback callback, void *user_data);
#endif

#ifdef __cplusplus
}
#endif

#endif
