#ifndef CIRROW_CORE_PLATFORM_POSIX_TCP_SOCKET_H
#define CIRROW_CORE_PLATFORM_POSIX_TCP_SOCKET_H

#include <netdb.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { CIRROW_POLL_READ = 1, CIRROW_POLL_WRITE = 2 };

int32_t cirrow_net_sockets_init(void);
int32_t cirrow_net_sockets_cleanup(void);
/* IPv4 stream socket into *descriptor, which must be -1: 0, -2, -5 or -302. */
int32_t cirrow_create_tcp_socket(int *descriptor);
/* 0, or 1 on failure. */
int cirrow_set_tcp_socket_non_blocking(int descriptor);
/* Reloads the resolver configuration, then resolves for IPv4 TCP: 0 or 1. */
int cirrow_getaddrinfo(const char *host, struct addrinfo **out_list);
/* Frees a list that no connect consumed and clears the pointer. */
void cirrow_free_address_list(struct addrinfo **list);
int cirrow_get_socket_errno(void);
/* Connects to the first address only and frees the list: 0 connected, 2 in
 * progress, 1 error. */
int cirrow_connect_tcp_socket(int *descriptor, struct addrinfo **list, uint16_t port);
/* Zero-time-out writability check: 0 connected, 2 in progress, 1 error. */
int cirrow_complete_connect_tcp_socket(int *descriptor);
/* One readiness wait (flags CIRROW_POLL_*; time-out 0xFFFFFFFF waits without
 * limit): 0 ready, -6 time-out, -1 error, -2 / -5 for bad arguments. */
int32_t cirrow_poll_tcp_socket(int *descriptor, int flags, uint32_t timeout_ms);
/* One send that never raises SIGPIPE on a connection the peer has closed:
 * the count sent, or -1 with *retry set when the socket would block. */
long cirrow_send_tcp_socket(int descriptor, const void *data, size_t length, int *retry);
/* One receive: the count, 0 at the peer's end of stream, or -1 with *retry
 * set when nothing is pending. */
long cirrow_recv_tcp_socket(int descriptor, void *buffer, size_t length, int *retry);
/* 0 for null, -1 when already closed, else the close result. */
int cirrow_close_tcp_socket(int *descriptor);

#ifdef CIRROW_TEST_SEAMS
/* Test builds: a host name resolves to the given IPv4 address and its connect
 * goes to the given port instead of the caller's. 0, or 1 when the table of
 * eight entries is full or an argument is bad. */
int cirrow_set_endpoint_override(const char *host, const char *address, uint16_t port);
void cirrow_clear_endpoint_overrides(void);
#endif

#ifdef __cplusplus
}
#endif

#endif
