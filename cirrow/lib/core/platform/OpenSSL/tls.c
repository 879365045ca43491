/*
 * Drives a TLS client connection over a non-blocking socket with OpenSSL and exposes it through
 * the function pointers of a Cirrow_Network. cirrow_tls_init allocates the state the other calls
 * share; each cirrow_tls_connect call advances a state machine by one step, from idle through
 * socket, TCP connect and handshake to connected, so the caller repeats it while it reports
 * connecting. Reads and writes work only in the connected state and go through a custom socket
 * BIO. A failed connect, or a close seen by a read, runs teardown, which resets the machine to
 * idle for a fresh attempt.
 */
#include "core/platform/OpenSSL/tls.h"

#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"
#include "core/timer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#define DEFAULT_CONNECT_TIMEOUT_MS 10000

/* One allocation per network. steps holds pointers to descriptor and to this struct itself, so it
   must stay at the same address until cirrow_tls_destroy frees it. */
typedef struct {
    Cirrow_TLS_ConnectParams params;
    /* Outlives single connections: teardown frees ssl but keeps the context and the roots loaded
       into its store, so a reconnect does not parse the PEM text again. */
    SSL_CTX *context;
    SSL *ssl;
    int descriptor;
    /* Set once ssl has its BIO, because the handshake step runs many times for one connection and
       must attach only once. */
    int descriptor_attached;
    Cirrow_ConnectionSteps steps;
    /* Runs only while write_blocked is set; it carries the time limit of a blocked write across
       separate cirrow_tls_write calls. */
    Cirrow_Timer write_deadline;
    int write_blocked;
    int roots_loaded;
    Cirrow_Timer connect_deadline;
} TlsState;

static int openssl_ready = 0;

#ifdef CIRROW_TEST_SEAMS
static const char *root_certificates_override = NULL;
static Cirrow_KeyLogCallback keylog_callback = NULL;
static void *keylog_user_data = NULL;

void cirrow_set_root_certificates_override(const char *pem) { root_certificates_override = pem; }

void cirrow_set_tls_keylog_callback(Cirrow_KeyLogCallback callback, void *user_data)
{
    keylog_callback = callback;
    keylog_user_data = user_data;
}

static void keylog_trampoline(const SSL *ssl, const char *line)
{
    (void)ssl;
    if (keylog_callback != NULL) {
        keylog_callback(line, keylog_user_data);
    }
}
#endif

/* The connection's socket BIO: OpenSSL's own sends without MSG_NOSIGNAL, so a
 * peer that has gone away would raise SIGPIPE in the host. */
typedef struct {
    int descriptor;
    /* Set when a receive returns 0, and handed to OpenSSL through BIO_CTRL_EOF. */
    int at_end;
} SocketBio;

static BIO_METHOD *socket_bio_method = NULL;

static int socket_bio_write(BIO *bio, const char *data, int length)
{
    SocketBio *socket = BIO_get_data(bio);
    /* Flags left from an earlier call would make a hard failure look like one worth repeating, so
       they are cleared before each transfer. */
    BIO_clear_retry_flags(bio);
    int retry = 0;
    long sent = cirrow_send_tcp_socket(socket->descriptor, data, (size_t)length, &retry);
    if (sent < 0 && retry) {
        /* With this flag a result of -1 surfaces from SSL_get_error as SSL_ERROR_WANT_WRITE;
           without it the same -1 becomes SSL_ERROR_SYSCALL and ends the connection attempt or
           transfer. */
        BIO_set_retry_write(bio);
    }
    return (int)sent;
}

static int socket_bio_read(BIO *bio, char *buffer, int length)
{
    SocketBio *socket = BIO_get_data(bio);
    BIO_clear_retry_flags(bio);
    if (buffer == NULL || length <= 0) {
        return 0;
    }
    int retry = 0;
    long got = cirrow_recv_tcp_socket(socket->descriptor, buffer, (size_t)length, &retry);
    if (got == 0) {
        socket->at_end = 1;
    } else if (got < 0 && retry) {
        BIO_set_retry_read(bio);
    }
    return (int)got;
}

static long socket_bio_ctrl(BIO *bio, int command, long number, void *pointer)
{
    (void)number;
    SocketBio *socket = BIO_get_data(bio);
    switch (command) {
    /* Nothing is buffered here, yet OpenSSL flushes the BIO during the handshake and takes any
       result below 1 as a failure, so this must report success. */
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        /* Lets OpenSSL tell a peer's end of stream from a failed read. */
        return socket->at_end;
    case BIO_C_GET_FD:
        if (pointer != NULL) {
            *(int *)pointer = socket->descriptor;
        }
        return socket->descriptor;
    default:
        return 0;
    }
}

/* Called by BIO_new. The descriptor is -1 until attach_socket fills it in, and the init flag is
   needed because OpenSSL refuses to read or write a BIO that is not marked initialised. */
static int socket_bio_create(BIO *bio)
{
    SocketBio *socket = calloc(1, sizeof(*socket));
    if (socket == NULL) {
        return 0;
    }
    socket->descriptor = -1;
    BIO_set_data(bio, socket);
    BIO_set_init(bio, 1);
    return 1;
}

static int socket_bio_destroy(BIO *bio)
{
    /* The descriptor stays with the TLS state, which closes it. */
    free(BIO_get_data(bio));
    BIO_set_data(bio, NULL);
    return 1;
}

/* Builds the method table on first use and shares it between all connections. The static pointer
   is set only after every callback is registered, so a failed attempt leaves it null and a later
   call tries again. */
static int make_socket_bio_method(void)
{
    if (socket_bio_method != NULL) {
        return 1;
    }
    /* The type bits mark this as a BIO that owns a descriptor number, which is how calls such as
       SSL_get_fd find it and then ask for BIO_C_GET_FD. */
    BIO_METHOD *method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                      "cirrow socket");
    if (method == NULL || BIO_meth_set_write(method, socket_bio_write) != 1 ||
        BIO_meth_set_read(method, socket_bio_read) != 1 ||
        BIO_meth_set_ctrl(method, socket_bio_ctrl) != 1 ||
        BIO_meth_set_create(method, socket_bio_create) != 1 ||
        BIO_meth_set_destroy(method, socket_bio_destroy) != 1) {
        BIO_meth_free(method);
        return 0;
    }
    socket_bio_method = method;
    return 1;
}

/* 1 when the SSL object reads and writes the descriptor through the BIO. */
static int attach_socket(SSL *ssl, int descriptor)
{
    BIO *bio = BIO_new(socket_bio_method);
    if (bio == NULL) {
        return 0;
    }
    ((SocketBio *)BIO_get_data(bio))->descriptor = descriptor;
    /* Passing the same BIO for both directions hands over the single reference, so SSL_free
       releases it and nothing here may free it. */
    SSL_set_bio(ssl, bio, bio);
    return 1;
}

static TlsState *tls_state(Cirrow_Network *network)
{
    return network != NULL ? network->state : NULL;
}

/* Returns the state to what a first connect expects: descriptor -1, no SSL object, no address
   list, step idle. It may run at any stage, since each part copes with not having been set up.
   SSL_free goes first because its BIO still refers to the descriptor, which is closed afterwards. */
static void teardown(TlsState *state)
{
    if (state->ssl != NULL) {
        SSL_free(state->ssl);
        state->ssl = NULL;
    }
    state->descriptor_attached = 0;
    cirrow_close_tcp_socket(&state->descriptor);
    cirrow_free_address_list(&state->steps.addresses);
    state->steps.state = CIRROW_CONNECT_IDLE;
    state->write_blocked = 0;
}

int32_t cirrow_tls_init_connection_data(Cirrow_ConnectionSteps *steps, int *descriptor,
                                        const char *host, uint16_t port, Cirrow_ConnectStep setup,
                                        Cirrow_ConnectStep handshake, void *user_data)
{
    if (steps == NULL || descriptor == NULL || handshake == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    steps->state = CIRROW_CONNECT_IDLE;
    steps->descriptor = descriptor;
    steps->host = host;
    steps->port = port;
    steps->addresses = NULL;
    steps->user_data = user_data;
    steps->setup = setup;
    steps->handshake = handshake;
    return CIRROW_SUCCESS;
}

/* Performs at most one transition per call, so even an immediate TCP connect needs three calls:
   one creates the socket, one resolves and connects, one completes the handshake. On failure the
   step state is left where it was and sockets or addresses are not released; cirrow_tls_connect
   does that through teardown. */
int32_t cirrow_tls_connect_nonblocking(Cirrow_ConnectionSteps *steps)
{
    if (steps == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t result;
    switch (steps->state) {
    case CIRROW_CONNECT_IDLE:
        if (steps->setup != NULL) {
            result = steps->setup(steps->user_data);
            if (result != CIRROW_SUCCESS) {
                return result;
            }
        }
        result = cirrow_create_tcp_socket(steps->descriptor);
        if (result != CIRROW_SUCCESS) {
            return result;
        }
        /* Must precede the connect, or that call and the later SSL calls would block the caller
           instead of reporting that they are waiting. */
        if (cirrow_set_tcp_socket_non_blocking(*steps->descriptor) != 0) {
            return CIRROW_TCP_CONNECTION_FAILED;
        }
        steps->state = CIRROW_CONNECT_SOCKET_READY;
        return CIRROW_NETWORK_CONNECTING;
    case CIRROW_CONNECT_SOCKET_READY:
        if (steps->host == NULL) {
            return CIRROW_TCP_NO_ENDPOINT;
        }
        /* The lookup itself is synchronous, so this step can take as long as the resolver does,
           although the socket is non-blocking. */
        if (cirrow_getaddrinfo(steps->host, &steps->addresses) != 0) {
            return CIRROW_TCP_SERVER_NOT_FOUND;
        }
        /* Results are 0 for connected, 2 for still in progress and anything else for failure. The
           call also frees the address list and nulls the pointer once it has tried the first
           entry. */
        switch (cirrow_connect_tcp_socket(steps->descriptor, &steps->addresses, steps->port)) {
        case 0:
            steps->state = CIRROW_CONNECT_HANDSHAKING;
            return CIRROW_NETWORK_CONNECTING;
        case 2:
            steps->state = CIRROW_CONNECT_TCP_IN_PROGRESS;
            return CIRROW_NETWORK_CONNECTING;
        default:
            return CIRROW_TCP_CONNECTION_FAILED;
        }
    case CIRROW_CONNECT_TCP_IN_PROGRESS:
        switch (cirrow_complete_connect_tcp_socket(steps->descriptor)) {
        case 0:
            steps->state = CIRROW_CONNECT_HANDSHAKING;
            return CIRROW_NETWORK_CONNECTING;
        case 2:
            return CIRROW_NETWORK_CONNECTING;
        default:
            return CIRROW_TCP_CONNECTION_FAILED;
        }
    case CIRROW_CONNECT_HANDSHAKING:
        result = steps->handshake(steps->user_data);
        if (result == CIRROW_SUCCESS) {
            steps->state = CIRROW_CONNECT_CONNECTED;
            return CIRROW_SUCCESS;
        }
        /* The caller sees one in-progress code for the whole connect, so the handshake's own code
           is translated here; failures pass through unchanged. */
        return result == CIRROW_NETWORK_HANDSHAKING ? CIRROW_NETWORK_CONNECTING : result;
    case CIRROW_CONNECT_CONNECTED:
        return CIRROW_NETWORK_ALREADY_CONNECTED;
    default:
        return CIRROW_ERROR;
    }
}

static const char *root_certificates(const TlsState *state)
{
#ifdef CIRROW_TEST_SEAMS
    if (root_certificates_override != NULL) {
        return root_certificates_override;
    }
#endif
    return state->params.root_certificates;
}

/* Splits the concatenated PEM text into blocks and adds each certificate to the context's trust
   store. A single unterminated or unreadable block fails the whole load, and roots_loaded stays 0
   so that the next attempt loads again. */
static int32_t load_roots(TlsState *state)
{
    static const char begin[] = "-----BEGIN CERTIFICATE-----";
    static const char end[] = "-----END CERTIFICATE-----";
    const char *text = root_certificates(state);
    if (text == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    X509_STORE *store = SSL_CTX_get_cert_store(state->context);
    const char *cursor = text;
    for (;;) {
        const char *block = strstr(cursor, begin);
        if (block == NULL) {
            break;
        }
        /* sizeof counts the terminating zero, hence the -1: the search for the end marker starts
           27 characters into the block, and block_end then moves 25 characters on, just past that
           marker, where the next search begins. */
        const char *block_end = strstr(block + sizeof(begin) - 1, end);
        if (block_end == NULL) {
            return CIRROW_SSL_INVALID_ROOT_CERT;
        }
        block_end += sizeof(end) - 1;
        BIO *bio = BIO_new_mem_buf(block, (int)(block_end - block));
        X509 *certificate = bio != NULL ? PEM_read_bio_X509(bio, NULL, NULL, NULL) : NULL;
        BIO_free(bio);
        int added = certificate != NULL && X509_STORE_add_cert(store, certificate) == 1;
        /* The store takes its own reference, so this one is released whether or not the
           certificate was added. Null is accepted here and by BIO_free. */
        X509_free(certificate);
        if (!added) {
            return CIRROW_SSL_INVALID_ROOT_CERT;
        }
        cursor = block_end;
    }
    state->roots_loaded = 1;
    return CIRROW_SUCCESS;
}

/* 16 bytes hold either form, since an IPv4 address fills 4 and an IPv6 address all 16. */
static int is_ip_literal(const char *host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

/* Runs in the idle step, before the socket exists. A fresh SSL object is needed for each
   connection because teardown frees the old one, and the peer name and verify mode have to be set
   on it before SSL_connect. */
static int32_t tls_setup_step(void *user_data)
{
    TlsState *state = user_data;
    if (!state->roots_loaded) {
        int32_t result = load_roots(state);
        if (result != CIRROW_SUCCESS) {
            return result;
        }
    }
    if (state->ssl == NULL) {
        state->ssl = SSL_new(state->context);
        if (state->ssl == NULL) {
            return CIRROW_ERROR;
        }
    }
    if (state->params.host != NULL) {
        X509_VERIFY_PARAM *check = SSL_get0_param(state->ssl);
        /* A wildcard must fill its whole label: a certificate name with a label such as w* does
           not match, while a lone * still can. */
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        /* Certificates list IP addresses apart from DNS names, so a literal needs the address
           check; compared as a host name it would not match an address entry. The length 0 means
           the name is zero-terminated. */
        int set = is_ip_literal(state->params.host)
                      ? X509_VERIFY_PARAM_set1_ip_asc(check, state->params.host)
                      : X509_VERIFY_PARAM_set1_host(check, state->params.host, 0);
        if (set != 1) {
            return CIRROW_ERROR;
        }
    }
    SSL_set_verify(state->ssl, SSL_VERIFY_PEER, NULL);
    uint32_t limit = state->params.connect_timeout_ms != 0 ? state->params.connect_timeout_ms
                                                           : DEFAULT_CONNECT_TIMEOUT_MS;
    /* Started once per attempt, so the TCP connect and the handshake share what is left: with a
       limit of 2000 ms, a TCP connect that takes 1500 ms leaves the handshake 500 ms. */
    cirrow_timer_countdown_ms(&state->connect_deadline, limit);
    return CIRROW_SUCCESS;
}

static int32_t tls_handshake_step(void *user_data)
{
    TlsState *state = user_data;
    if (!state->descriptor_attached) {
        if (!attach_socket(state->ssl, state->descriptor)) {
            return CIRROW_SSL_INIT_ERROR;
        }
        state->descriptor_attached = 1;
    }
    /* SSL_get_error also looks at the thread's error queue, so an entry left by earlier work would
       turn a plain wait into a fatal error. The read, write and shutdown loops clear it for the
       same reason. */
    ERR_clear_error();
    int result = SSL_connect(state->ssl);
    if (result == 1) {
        X509 *peer = SSL_get1_peer_certificate(state->ssl);
        /* X509_V_OK is also the result when the peer sent no certificate at all, so its presence
           is tested separately. */
        int verified = SSL_get_verify_result(state->ssl) == X509_V_OK && peer != NULL;
        X509_free(peer);
        return verified ? CIRROW_SUCCESS : CIRROW_SSL_SERVER_NAME_MISMATCH;
    }
    int error = SSL_get_error(state->ssl, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        return CIRROW_NETWORK_HANDSHAKING;
    }
    /* Peer verification aborts the handshake itself when the chain or the
     * name does not match. */
    if (SSL_get_verify_result(state->ssl) != X509_V_OK) {
        return CIRROW_SSL_SERVER_NAME_MISMATCH;
    }
    return CIRROW_SSL_HANDSHAKE_ERROR;
}

int32_t cirrow_tls_init(Cirrow_Network *network, const Cirrow_TLS_ConnectParams *params)
{
    if (network == NULL || params == NULL) {
        return 1;
    }
    TlsState *state = calloc(1, sizeof(*state));
    if (state == NULL) {
        return 1;
    }
    state->params = *params;
    /* The zero from calloc is a valid descriptor number, while cirrow_create_tcp_socket accepts
       only -1 as free. */
    state->descriptor = -1;
    cirrow_tls_init_connection_data(&state->steps, &state->descriptor, state->params.host,
                                    state->params.port, tls_setup_step, tls_handshake_step, state);
    network->connect = cirrow_tls_connect;
    network->disconnect = cirrow_tls_disconnect;
    network->destroy = cirrow_tls_destroy;
    network->read = cirrow_tls_read;
    network->fast_read = cirrow_tls_fast_read;
    network->read_within = cirrow_tls_read_within;
    network->write = cirrow_tls_write;
    network->is_connected = cirrow_tls_is_connected;
    network->is_phy_layer_connected = cirrow_tls_is_phy_layer_connected;
    if (!openssl_ready) {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, NULL);
        openssl_ready = 1;
    }
    state->context = make_socket_bio_method() ? SSL_CTX_new(TLS_client_method()) : NULL;
    if (state->context == NULL) {
        free(state);
        network->state = NULL;
        return 1;
    }
    /* Partial writes let SSL_write return after some of the data, which cirrow_tls_write counts
       and continues from. The moving buffer mode lets a caller repeat a blocked write from another
       address, provided the bytes are the same. */
    SSL_CTX_set_mode(state->context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
    /* A peer that closes without close_notify reads as a closed connection,
     * as it always has, not as a read error. */
    SSL_CTX_set_options(state->context, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
#ifdef CIRROW_TEST_SEAMS
    SSL_CTX_set_keylog_callback(state->context, keylog_trampoline);
#endif
    /* Stored only after everything has succeeded; on the failure path it is null, which the other
       calls check for. */
    network->state = state;
    return 0;
}

int32_t cirrow_tls_connect(Cirrow_Network *network)
{
    if (network == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    TlsState *state = tls_state(network);
    if (state == NULL) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    int32_t step_state = state->steps.state;
    int32_t result;
    /* Only these two states wait on the peer, so only they are checked against the deadline. The
       state is read before the step to tell which phase ran out of time. */
    if ((step_state == CIRROW_CONNECT_TCP_IN_PROGRESS || step_state == CIRROW_CONNECT_HANDSHAKING) &&
        cirrow_timer_has_expired(&state->connect_deadline)) {
        /* A silent peer must not keep the connection pending for ever. */
        result = step_state == CIRROW_CONNECT_HANDSHAKING ? CIRROW_SSL_HANDSHAKE_TIMEOUT
                                                          : CIRROW_TCP_CONNECTION_FAILED;
    } else {
        result = cirrow_tls_connect_nonblocking(&state->steps);
    }
    /* Already connected is not a failure: tearing down on it would drop a working connection
       because of a redundant call. */
    if (result != CIRROW_SUCCESS && result != CIRROW_NETWORK_CONNECTING &&
        result != CIRROW_NETWORK_ALREADY_CONNECTED) {
        teardown(state);
    }
    return result;
}

/* Follows what TLS needs, not what the caller is doing: a read may have to send and a write may
   have to receive first. The error must be one of the two WANT codes. */
static int wanted_readiness(int error)
{
    return error == SSL_ERROR_WANT_READ ? CIRROW_POLL_READ : CIRROW_POLL_WRITE;
}

/* Tries to fill the whole buffer before the time-out. If 4 of 10 bytes arrive in time, the result
   is success with a count of 4; if none do, it is CIRROW_SSL_NOTHING_TO_READ. On a close, bytes
   already read are still counted beside the closed code. A length of 0 or an unconnected state
   skips the loop and gives CIRROW_ERROR. */
static int32_t read_loop(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                         uint32_t timeout_ms)
{
    TlsState *state = tls_state(network);
    if (state == NULL || buffer == NULL || count == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t result = CIRROW_ERROR;
    size_t total = 0;
    Cirrow_Timer deadline;
    cirrow_timer_countdown_ms(&deadline, timeout_ms);
    while (total < length && state->steps.state == CIRROW_CONNECT_CONNECTED) {
        if (state->ssl == NULL) {
            result = CIRROW_ERROR_NULL_ARGUMENT;
            break;
        }
        ERR_clear_error();
        size_t wanted = length - total;
        /* SSL_read takes an int, so a larger request is cut to INT_MAX and the loop fetches the
           rest. */
        int got = SSL_read(state->ssl, buffer + total, wanted > INT_MAX ? INT_MAX : (int)wanted);
        if (got > 0) {
            total += (size_t)got;
            result = CIRROW_SUCCESS;
            continue;
        }
        int error = SSL_get_error(state->ssl, got);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            /* One deadline for the whole call, so a trickling peer is bounded too. */
            int32_t waited = cirrow_poll_tcp_socket(&state->descriptor, wanted_readiness(error),
                                                    (uint32_t)cirrow_timer_remaining_ms(&deadline));
            if (waited == CIRROW_ERROR_TIMEOUT) {
                result = CIRROW_SSL_NOTHING_TO_READ;
                break;
            }
            if (waited != CIRROW_SUCCESS) {
                result = CIRROW_SSL_READ_ERROR;
                break;
            }
            continue;
        }
        if (error == SSL_ERROR_SYSCALL) {
            /* An empty error queue means that the transport ended without OpenSSL recording a
               fault, which is treated as the peer closing. */
            result = ERR_peek_error() != 0 ? CIRROW_SSL_READ_ERROR : CIRROW_SSL_CONNECTION_CLOSED;
        } else if (error == SSL_ERROR_ZERO_RETURN) {
            result = CIRROW_SSL_CONNECTION_CLOSED;
        } else {
            result = CIRROW_SSL_READ_ERROR;
        }
        break;
    }
    *count = total;
    if (result == CIRROW_SSL_NOTHING_TO_READ && total > 0) {
        result = CIRROW_SUCCESS;
    }
    if (result == CIRROW_SSL_CONNECTION_CLOSED) {
        teardown(state);
    }
    return result;
}

int32_t cirrow_tls_read(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count)
{
    TlsState *state = tls_state(network);
    if (state == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    return read_loop(network, buffer, length, count, state->params.read_timeout_ms);
}

int32_t cirrow_tls_fast_read(Cirrow_Network *network, uint8_t *buffer, size_t length,
                             size_t *count)
{
    /* A time-out of 0 takes what can be read now without waiting for more. */
    return read_loop(network, buffer, length, count, 0);
}

int32_t cirrow_tls_read_within(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count,
                               uint32_t timeout_ms)
{
    TlsState *state = tls_state(network);
    if (state == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint32_t limit = state->params.read_timeout_ms;
    /* With a configured time-out of 2000, a request for 500 waits 500 ms and one for 5000 waits
       2000 ms. */
    return read_loop(network, buffer, length, count, timeout_ms < limit ? timeout_ms : limit);
}

/* Never waits for the socket: when it is full, the call returns CIRROW_SSL_WRITE_RETRY with the
   bytes sent so far in count, and the caller repeats with the remainder. The first blocked call
   starts the write deadline, and a repeat that is still blocked after it has passed gets
   CIRROW_SSL_WRITE_TIMEOUT. */
int32_t cirrow_tls_write(Cirrow_Network *network, const uint8_t *data, size_t length,
                         size_t *count)
{
    TlsState *state = tls_state(network);
    if (state == NULL || data == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (state->ssl == NULL) {
        return CIRROW_ERROR;
    }
    if (state->steps.state != CIRROW_CONNECT_CONNECTED) {
        return CIRROW_SSL_CONNECTION_NOT_OPEN;
    }
    int32_t result = CIRROW_SUCCESS;
    size_t written = 0;
    while (written < length && result == CIRROW_SUCCESS) {
        ERR_clear_error();
        size_t rest = length - written;
        int sent = SSL_write(state->ssl, data + written, rest > INT_MAX ? INT_MAX : (int)rest);
        if (sent > 0) {
            written += (size_t)sent;
            continue;
        }
        int error = SSL_get_error(state->ssl, sent);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            int32_t ready = cirrow_poll_tcp_socket(&state->descriptor, wanted_readiness(error), 0);
            if (ready == CIRROW_SUCCESS) {
                continue;
            }
            if (ready == CIRROW_ERROR_TIMEOUT) {
                if (state->write_blocked) {
                    result = cirrow_timer_has_expired(&state->write_deadline)
                                 ? CIRROW_SSL_WRITE_TIMEOUT
                                 : CIRROW_SSL_WRITE_RETRY;
                } else if (state->params.write_timeout_ms == 0) {
                    result = CIRROW_SSL_WRITE_TIMEOUT;
                } else {
                    cirrow_timer_countdown_ms(&state->write_deadline,
                                              state->params.write_timeout_ms);
                    result = CIRROW_SSL_WRITE_RETRY;
                }
            } else {
                teardown(state);
                result = CIRROW_SSL_WRITE_ERROR;
            }
            /* Any result other than success set above ends the loop through its condition. */
            continue;
        }
        if ((error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) && ERR_peek_error() == 0) {
            result = CIRROW_SSL_CONNECTION_CLOSED;
        } else {
            teardown(state);
            result = CIRROW_SSL_WRITE_ERROR;
        }
    }
    /* Any outcome but a retry ends the blocked period, so the next blocked write starts a new
       deadline. */
    state->write_blocked = result == CIRROW_SSL_WRITE_RETRY;
    if (count != NULL) {
        *count = written;
    }
    return result;
}

int32_t cirrow_tls_disconnect(Cirrow_Network *network)
{
    if (network == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    TlsState *state = tls_state(network);
    if (state == NULL || state->steps.state == CIRROW_CONNECT_IDLE) {
        return CIRROW_SUCCESS;
    }
    if (state->steps.state == CIRROW_CONNECT_CONNECTED && state->ssl != NULL) {
        /* Bounded, so a peer that never answers cannot hold the pump. */
        Cirrow_Timer deadline;
        cirrow_timer_countdown_ms(&deadline, state->params.write_timeout_ms);
        for (;;) {
            ERR_clear_error();
            int result = SSL_shutdown(state->ssl);
            /* 0 means that our close_notify is out but the peer's has not come. That is enough
               here, as the socket is closed next. */
            if (result >= 0) {
                break;
            }
            int error = SSL_get_error(state->ssl, result);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                if (cirrow_poll_tcp_socket(&state->descriptor, wanted_readiness(error),
                                           (uint32_t)cirrow_timer_remaining_ms(&deadline)) !=
                    CIRROW_SUCCESS) {
                    break;
                }
                continue;
            }
            if (error == SSL_ERROR_SYSCALL) {
                ERR_get_error();
            }
            break;
        }
    }
    teardown(state);
    return CIRROW_SUCCESS;
}

/* Disconnects first, while the context still exists, then frees what teardown keeps. The null
   state makes a second call harmless; the Cirrow_Network itself stays with the caller. */
void cirrow_tls_destroy(Cirrow_Network *network)
{
    TlsState *state = tls_state(network);
    if (state == NULL) {
        return;
    }
    cirrow_tls_disconnect(network);
    SSL_CTX_free(state->context);
    free(state);
    network->state = NULL;
}

int cirrow_tls_is_connected(Cirrow_Network *network)
{
    TlsState *state = tls_state(network);
    return state != NULL && state->steps.state == CIRROW_CONNECT_CONNECTED ? 1 : 0;
}

int cirrow_tls_is_phy_layer_connected(Cirrow_Network *network)
{
    (void)network;
    return 1;
}
