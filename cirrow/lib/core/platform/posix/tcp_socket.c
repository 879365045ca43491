/*
 * Wraps the POSIX socket calls for an IPv4 TCP client: create, resolve, connect without blocking,
 * poll, send, receive and close. A descriptor of -1 means no socket, and the functions taking a
 * pointer to it keep that rule. An address list from cirrow_getaddrinfo is released either by
 * cirrow_connect_tcp_socket or by cirrow_free_address_list, and both null the caller's pointer.
 * Test builds can redirect a host to another address and port, with the port remembered by list
 * pointer between lookup and connect.
 */
#include "core/platform/posix/tcp_socket.h"

#include "core/response_code.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <resolv.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef CIRROW_TEST_SEAMS
#define ENDPOINT_OVERRIDES 8

typedef struct {
    char host[256];
    char address[INET_ADDRSTRLEN];
    uint16_t port;
} EndpointOverride;

static EndpointOverride endpoint_overrides[ENDPOINT_OVERRIDES];
static int endpoint_override_count = 0;

/* Address lists resolved for an overridden host, with the port their connect
 * must use instead of the caller's. */
typedef struct {
    const struct addrinfo *list;
    uint16_t port;
} PendingPort;

static PendingPort pending_ports[ENDPOINT_OVERRIDES];

int cirrow_set_endpoint_override(const char *host, const char *address, uint16_t port)
{
    struct in_addr parsed;
    /* The host must leave room for its terminator, so 255 characters is the longest accepted. An
       address that inet_pton parses fits its field too, which is what the strcpy calls below rely
       on. */
    if (host == NULL || address == NULL || strlen(host) >= sizeof(endpoint_overrides[0].host) ||
        inet_pton(AF_INET, address, &parsed) != 1) {
        return 1;
    }
    /* A host already present is updated in place, so it never has two entries and does not use up
       another slot. */
    EndpointOverride *entry = NULL;
    for (int i = 0; i < endpoint_override_count; ++i) {
        if (strcmp(endpoint_overrides[i].host, host) == 0) {
            entry = &endpoint_overrides[i];
        }
    }
    if (entry == NULL) {
        if (endpoint_override_count == ENDPOINT_OVERRIDES) {
            return 1;
        }
        entry = &endpoint_overrides[endpoint_override_count++];
    }
    strcpy(entry->host, host);
    strcpy(entry->address, address);
    entry->port = port;
    return 0;
}

void cirrow_clear_endpoint_overrides(void)
{
    endpoint_override_count = 0;
    memset(pending_ports, 0, sizeof(pending_ports));
}

static const EndpointOverride *find_override(const char *host)
{
    for (int i = 0; i < endpoint_override_count; ++i) {
        if (strcmp(endpoint_overrides[i].host, host) == 0) {
            return &endpoint_overrides[i];
        }
    }
    return NULL;
}

static void remember_port(const struct addrinfo *list, uint16_t port)
{
    for (int i = 0; i < ENDPOINT_OVERRIDES; ++i) {
        if (pending_ports[i].list == NULL) {
            pending_ports[i].list = list;
            pending_ports[i].port = port;
            return;
        }
    }
}

/* Hands out the port stored for a list and frees its slot; a list without one gets the port passed
   in. */
static uint16_t take_port(const struct addrinfo *list, uint16_t port)
{
    for (int i = 0; i < ENDPOINT_OVERRIDES; ++i) {
        if (pending_ports[i].list == list) {
            pending_ports[i].list = NULL;
            return pending_ports[i].port;
        }
    }
    return port;
}
#endif

int32_t cirrow_net_sockets_init(void) { return CIRROW_SUCCESS; }

int32_t cirrow_net_sockets_cleanup(void) { return CIRROW_SUCCESS; }

int32_t cirrow_create_tcp_socket(int *descriptor)
{
    if (descriptor == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    /* Overwriting an open descriptor would leak it, so the caller must close it first. */
    if (*descriptor != -1) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    int created = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (created < 0) {
        return CIRROW_TCP_SETUP_ERROR;
    }
    /* MQTT and WebSocket frames are small and answered one by one: without this
     * each one waits for the peer's delayed acknowledgement. */
    int no_delay = 1;
    (void)setsockopt(created, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    *descriptor = created;
    return CIRROW_SUCCESS;
}

int cirrow_set_tcp_socket_non_blocking(int descriptor)
{
    int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        return 1;
    }
    return 0;
}

int cirrow_getaddrinfo(const char *host, struct addrinfo **out_list)
{
    if (host == NULL || out_list == NULL) {
        return 1;
    }
    /* The controller's network may have changed since the last lookup. */
    res_init();
    const char *lookup = host;
#ifdef CIRROW_TEST_SEAMS
    const EndpointOverride *endpoint = find_override(host);
    if (endpoint != NULL) {
        /* Only the lookup is redirected, to a numeric address that needs no DNS query; the
           caller's host string is unchanged. */
        lookup = endpoint->address;
    }
#endif
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    /* Matches the AF_INET socket made above. Fixing the type and protocol avoids repeated entries
       for the same address. */
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    struct addrinfo *list = NULL;
    if (getaddrinfo(lookup, NULL, &hints, &list) != 0 || list == NULL) {
        return 1;
    }
#ifdef CIRROW_TEST_SEAMS
    if (endpoint != NULL) {
        remember_port(list, endpoint->port);
    }
#endif
    *out_list = list;
    return 0;
}

void cirrow_free_address_list(struct addrinfo **list)
{
    if (list == NULL || *list == NULL) {
        return;
    }
#ifdef CIRROW_TEST_SEAMS
    /* The slot is keyed by pointer, so it must be emptied before the list is freed; a later list
       allocated at the same address would otherwise pick up a stale port. */
    take_port(*list, 0);
#endif
    freeaddrinfo(*list);
    *list = NULL;
}

int cirrow_get_socket_errno(void) { return errno; }

/* Returns 0 when connected at once, 2 when the connect is under way and 1 on failure. Only the
   first address is tried, and once the arguments pass the check the list is used up whatever the
   result. */
int cirrow_connect_tcp_socket(int *descriptor, struct addrinfo **list, uint16_t port)
{
    if (descriptor == NULL || *descriptor == -1 || list == NULL || *list == NULL) {
        return 1;
    }
    struct addrinfo *first = *list;
#ifdef CIRROW_TEST_SEAMS
    port = take_port(first, port);
#endif
    int result = 1;
    if (first->ai_family == AF_INET && first->ai_addr != NULL) {
        struct sockaddr_in *address = (struct sockaddr_in *)first->ai_addr;
        /* The lookup was made without a service, so the address carries no port until it is
           written here in network byte order. */
        address->sin_port = htons(port);
        if (connect(*descriptor, first->ai_addr, first->ai_addrlen) == 0) {
            result = 0;
        } else if (errno == EINPROGRESS) {
            result = 2;
        }
    }
    freeaddrinfo(first);
    *list = NULL;
    return result;
}

int cirrow_complete_connect_tcp_socket(int *descriptor)
{
    if (descriptor == NULL || *descriptor == -1) {
        return 1;
    }
    struct pollfd waiting = {*descriptor, POLLOUT, 0};
    /* A zero time-out makes this a check, not a wait; the caller repeats it while the answer is 2.
       An interrupted poll also counts as still in progress. */
    int ready = poll(&waiting, 1, 0);
    if (ready < 0) {
        return errno == EINTR ? 2 : 1;
    }
    if (ready == 0) {
        return 2;
    }
    if ((waiting.revents & POLLNVAL) != 0) {
        return 1;
    }
    return 0;
}

int32_t cirrow_poll_tcp_socket(int *descriptor, int flags, uint32_t timeout_ms)
{
    if (descriptor == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (*descriptor == -1 || (flags & ~(CIRROW_POLL_READ | CIRROW_POLL_WRITE)) != 0) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    if (flags == 0) {
        return CIRROW_SUCCESS;
    }
    struct pollfd waiting = {*descriptor, 0, 0};
    if (flags & CIRROW_POLL_READ) {
        waiting.events |= POLLIN;
    }
    if (flags & CIRROW_POLL_WRITE) {
        waiting.events |= POLLOUT;
    }
    /* UINT32_MAX waits without limit and has to be tested first, as it is also above INT32_MAX.
       Other large values are capped: 3000000000 becomes 2147483647 instead of turning negative. */
    int timeout = timeout_ms == UINT32_MAX ? -1
                  : timeout_ms > (uint32_t)INT32_MAX ? INT32_MAX
                                                     : (int)timeout_ms;
    int ready = poll(&waiting, 1, timeout);
    if (ready == 0) {
        return CIRROW_ERROR_TIMEOUT;
    }
    if (ready < 0 || (waiting.revents & POLLNVAL) != 0) {
        return CIRROW_ERROR;
    }
    /* A hang-up or error is readable: the read that follows reports it. */
    return CIRROW_SUCCESS;
}

int cirrow_close_tcp_socket(int *descriptor)
{
    if (descriptor == NULL) {
        return 0;
    }
    if (*descriptor == -1) {
        return -1;
    }
    /* The descriptor becomes -1 even if close reports an error, so a repeated call cannot close a
       number that the system has since given to something else. */
    int result = close(*descriptor);
    *descriptor = -1;
    return result;
}

/* EINTR is included because an interrupted call moved no data and can simply be repeated. */
static int would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

long cirrow_send_tcp_socket(int descriptor, const void *data, size_t length, int *retry)
{
    /* A peer that has gone away must not kill the host with SIGPIPE, and the
     * host's own signal handling is not ours to change. */
    ssize_t sent = send(descriptor, data, length, MSG_NOSIGNAL);
    *retry = sent < 0 && would_block(errno);
    return (long)sent;
}

long cirrow_recv_tcp_socket(int descriptor, void *buffer, size_t length, int *retry)
{
    /* 0 is the peer's end of stream and leaves retry at 0; only a negative result with a passing
       cause sets it. */
    ssize_t got = recv(descriptor, buffer, length, 0);
    *retry = got < 0 && would_block(errno);
    return (long)got;
}
