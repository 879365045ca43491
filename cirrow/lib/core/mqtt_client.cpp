/*
 * Runs the client side of an MQTT session over a pluggable transport. A request is serialized into
 * the client's single transmit buffer and sent; where an answer is due, packets are then read
 * until one of the expected type turns up. Reading frames one packet at a time and hands each
 * PUBLISH to the matching subscription handlers, so messages can be delivered while a request is
 * still waiting. client_state is the shared gate: operations set it to a busy value and put it
 * back afterwards. A client is initialized, connected and then serviced by repeated yields, which
 * also send pings and reconnect after a loss.
 */
#include "core/mqtt_client.h"

#include "core/log.h"

#include <cstdlib>
#include <cstring>

namespace {

// Rests on the numeric order of the state constants: the busy states used during a connection must
// lie between these two. A new connected state has to be numbered inside the range, or requests
// made in it are refused as disconnected.
bool is_connected_state(int32_t state)
{
    return state >= CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE
           && state <= CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN;
}

// Starts a fresh deadline from the command time-out. A request passes one such timer through
// sending and waiting, so both steps together must fit into it.
Cirrow_Timer command_timer(const Cirrow_MQTT_Client *client)
{
    Cirrow_Timer timer;
    cirrow_timer_init(&timer);
    cirrow_timer_countdown_ms(&timer, client->command_timeout_ms);
    return timer;
}

// -501 when not connected; -704 unless idle (or, when handlers may call, inside a handler).
Cirrow_ResponseCode_t check_ready(const Cirrow_MQTT_Client *client, bool from_handlers)
{
    if (!is_connected_state(client->client_state)) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    // Handlers run with the state at WAIT_FOR_CB_RETURN. Subscribe and unsubscribe pass true and
    // so work inside a handler; yield and resubscribe pass false and are refused there.
    if (client->client_state == CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE
        || (from_handlers && client->client_state == CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN)) {
        return CIRROW_SUCCESS;
    }
    return CIRROW_MQTT_CLIENT_NOT_IDLE;
}

// Rebuilds the connect parameters from the client's own fields, so a first connect and a later
// reconnect without parameters take the same path. The strings are not duplicated; the result
// points at the same memory as the client.
Cirrow_MQTT_ConnectParams stored_connect_params(const Cirrow_MQTT_Client *client)
{
    Cirrow_MQTT_ConnectParams p{};
    std::memcpy(p.struct_id, "MQTC", 4);
    p.mqtt_version = client->mqtt_version;
    p.client_id = client->client_id;
    p.client_id_len = client->client_id_len;
    p.keep_alive_interval_secs = client->keep_alive_interval_secs;
    p.clean_session = client->clean_session;
    p.will_flag = client->will_flag;
    p.will = client->will;
    p.username = client->username;
    p.username_len = client->username_len;
    p.password = client->password;
    p.password_len = client->password_len;
    return p;
}

// Each entry owns its filter string. Resetting the entry also nulls that pointer, which marks the
// slot as free and makes a second call harmless, since free accepts null.
void free_handlers(Cirrow_MQTT_Client *client)
{
    for (auto &h : client->handlers) {
        std::free(h.topic_filter);
        h = Cirrow_MQTT_MessageHandler{};
    }
}

Cirrow_ResponseCode_t network_read(Cirrow_MQTT_Client *client, uint8_t *buffer, size_t length, uint8_t waiting,
                                   size_t *count)
{
    Cirrow_Network *net = client->network;
    return static_cast<Cirrow_ResponseCode_t>(waiting ? net->read(net, buffer, length, count)
                                                      : net->fast_read(net, buffer, length, count));
}

// Reads exactly `length` bytes with the waiting read, as long as each read
// brings some; -1 (or the transport's code) otherwise.
Cirrow_ResponseCode_t read_exact(Cirrow_MQTT_Client *client, uint8_t *buffer, size_t length)
{
    size_t total = 0;
    while (total < length) {
        size_t count = 0;
        Cirrow_ResponseCode_t rc = network_read(client, buffer + total, length - total, 1, &count);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        // A successful read that brought nothing counts as a failure; otherwise a transport that
        // keeps doing so would hold this loop forever.
        if (count == 0) {
            return CIRROW_ERROR;
        }
        total += count;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t send_disconnect_and_close(Cirrow_MQTT_Client *client)
{
    int32_t previous = client->client_state;
    client->client_state = CIRROW_MQTT_CLIENT_STATE_DISCONNECTING;
    uint32_t len = 0;
    if (cirrow_mqtt_serialize_zero(client->tx_buf, client->tx_buf_size, CIRROW_MQTT_PACKET_DISCONNECT, &len)
        == CIRROW_SUCCESS) {
        Cirrow_Timer timer = command_timer(client);
        cirrow_mqtt_send_packet(client, len, &timer);  // best effort: the peer may be gone already
    }
    Cirrow_ResponseCode_t rc = static_cast<Cirrow_ResponseCode_t>(client->network->disconnect(client->network));
    // If the transport refuses to close, the earlier state comes back and the caller gets the
    // error. handle_lost_connection relies on that result to force the error state itself.
    client->client_state = rc == CIRROW_SUCCESS ? CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_MANUALLY : previous;
    return rc;
}

// Runs `op` with the client marked as `busy_state`, then restores the state it had.
template <typename Op>
Cirrow_ResponseCode_t with_state(Cirrow_MQTT_Client *client, int32_t busy_state, Op op)
{
    int32_t previous = client->client_state;
    client->client_state = busy_state;
    Cirrow_ResponseCode_t rc = op();
    // The state is put back only if nobody changed it during the operation. When a message handler
    // disconnects while a subscribe waits, the state is already DISCONNECTED_MANUALLY, and
    // restoring the old one would show a closed connection as usable.
    if (client->client_state == busy_state) {
        client->client_state = previous;
    }
    return rc;
}

// Sends a SUBSCRIBE for a single filter and waits for the SUBACK. It does not touch the handler
// table, so both a new subscription and the resubscribe after a reconnect can use it.
Cirrow_ResponseCode_t subscribe_one(Cirrow_MQTT_Client *client, const char *filter, uint16_t filter_len,
                                    int32_t qos, Cirrow_Timer *timer)
{
    uint16_t id = cirrow_mqtt_get_next_packet_id(client);
    uint32_t len = 0;
    Cirrow_ResponseCode_t rc = cirrow_mqtt_serialize_subscribe(client->tx_buf, client->tx_buf_size, 0, id, 1,
                                                               &filter, &filter_len, &qos, &len);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    rc = cirrow_mqtt_send_packet(client, len, timer);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    rc = cirrow_mqtt_wait_for_read(client, CIRROW_MQTT_PACKET_SUBACK, timer);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    uint16_t ack_id = 0;
    uint32_t count = 0;
    uint8_t granted = 0;
    // The answer stays in rx_buf only until the next read, so it has to be decoded before anything
    // else is received.
    return cirrow_mqtt_deserialize_suback(client->rx_buf, client->rx_buf_size, &ack_id, 1, &count, &granted);
}

}  // namespace

// Prepares a client for its first connect. The network pointer is stored, not copied, so the
// transport must outlive the client.
Cirrow_ResponseCode_t cirrow_mqtt_init(Cirrow_MQTT_Client *client, const Cirrow_MQTT_InitParams *params,
                                       Cirrow_Network *network)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (params == nullptr || network == nullptr) {
        // INVALID is not among the states that permit a connect, so a half-initialized client is
        // refused later on.
        client->client_state = CIRROW_MQTT_CLIENT_STATE_INVALID;
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // The entries are overwritten without freeing their filters, since the memory may hold
    // anything before the first call. To initialize a used client again, release its handlers
    // first, for instance with cirrow_mqtt_cleanup.
    for (auto &h : client->handlers) {
        h = Cirrow_MQTT_MessageHandler{};
    }
    client->tx_buf_size = CIRROW_MQTT_TX_BUF_LEN;
    client->rx_buf_size = CIRROW_MQTT_RX_BUF_LEN;
    client->disconnect_handler = params->disconnect_handler;
    client->disconnect_handler_data = params->disconnect_handler_data;
    client->command_timeout_ms = params->command_timeout_ms;
    client->next_packet_id = 1;
    client->current_reconnect_wait_ms = 0;
    client->auto_reconnect = params->enable_auto_reconnect;
    client->network = network;
    client->mqtt_version = CIRROW_MQTT_VERSION_3_1_1;
    client->client_id = nullptr;
    client->client_id_len = 0;
    client->keep_alive_interval_secs = 60;
    // keep_alive_interval is the value in force and drives the ping timer;
    // keep_alive_interval_secs is the configured one. Connect copies the second into the first, so
    // a change made during a connection waits for the next connect.
    client->keep_alive_interval = 60;
    client->clean_session = 1;
    client->will_flag = 0;
    client->will = Cirrow_MQTT_WillOptions{};
    client->username = nullptr;
    client->username_len = 0;
    client->password = nullptr;
    client->password_len = 0;
    client->is_ping_outstanding = 0;
    client->dispatch_depth = 0;
    client->deferred_len = 0;
    cirrow_timer_init(&client->ping_timer);
    cirrow_timer_init(&client->reconnect_timer);
    client->client_state = CIRROW_MQTT_CLIENT_STATE_INITIALIZED;
    return CIRROW_SUCCESS;
}

// Stores the pointers as they are. The client id, user name, password and will data must stay
// valid for as long as the client may reconnect, because each connect reads them again.
Cirrow_ResponseCode_t cirrow_mqtt_set_connect_params(Cirrow_MQTT_Client *client,
                                                     const Cirrow_MQTT_ConnectParams *params)
{
    if (client == nullptr || params == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    client->mqtt_version = params->mqtt_version;
    client->client_id = params->client_id;
    client->client_id_len = params->client_id_len;
    client->keep_alive_interval_secs = params->keep_alive_interval_secs;
    client->clean_session = params->clean_session;
    client->will_flag = params->will_flag;
    client->will = params->will;
    client->username = params->username;
    client->username_len = params->username_len;
    client->password = params->password;
    client->password_len = params->password_len;
    return CIRROW_SUCCESS;
}

int32_t cirrow_mqtt_get_client_state(const Cirrow_MQTT_Client *client)
{
    return client == nullptr ? CIRROW_MQTT_CLIENT_STATE_INVALID : client->client_state;
}

Cirrow_ResponseCode_t cirrow_mqtt_set_client_state(Cirrow_MQTT_Client *client, int32_t expected,
                                                   int32_t new_state)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // A mismatch tells the caller that something else, such as a handler, moved the state in the
    // meantime; the state is then left as found.
    if (client->client_state != expected) {
        return CIRROW_MQTT_CLIENT_STATE_MISMATCH;
    }
    client->client_state = new_state;
    return CIRROW_SUCCESS;
}

// Gives 1 or 0, but -1 for a null client. Compare the result with 1, since a bare truth test would
// take -1 for connected.
int cirrow_mqtt_is_client_connected(const Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return -1;
    }
    return is_connected_state(client->client_state) ? 1 : 0;
}

int cirrow_mqtt_is_client_state_valid_for_connect(int32_t state)
{
    return state == CIRROW_MQTT_CLIENT_STATE_INITIALIZED || state == CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR
                   || state == CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_MANUALLY
                   || state == CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT
               ? 1
               : 0;
}

uint16_t cirrow_mqtt_get_next_packet_id(Cirrow_MQTT_Client *client)
{
    // The field holds the last id handed out, so it is advanced before use: after init, where it
    // is 1, the first id is 2. From 65535 it goes back to 1, because MQTT does not allow a packet
    // id of 0.
    client->next_packet_id = client->next_packet_id == 65535 ? 1 : static_cast<uint16_t>(client->next_packet_id + 1);
    return client->next_packet_id;
}

// A null filter marks a free slot; one still waiting for its SUBACK already has a filter and is
// skipped. With a full table the result equals the table size, so callers must check it before
// indexing.
uint32_t cirrow_mqtt_get_free_message_handler_index(const Cirrow_MQTT_Client *client)
{
    uint32_t i = 0;
    while (i < CIRROW_MQTT_NUM_SUBSCRIBE_HANDLERS && client->handlers[i].topic_filter != nullptr) {
        ++i;
    }
    return i;
}

// Walks filter and topic side by side. The filter must be NUL-terminated, while the topic is
// bounded by its length because it usually lies in the middle of a packet.
int cirrow_mqtt_is_topic_matched(const char *filter, const char *topic, uint32_t topic_len)
{
    if (filter == nullptr || topic == nullptr) {
        return 0;
    }
    const char *f = filter;
    const char *t = topic;
    const char *end = topic + topic_len;
    while (*f != '\0' && t < end) {
        if (*t == '/' && *f != '/') {
            break;
        }
        if (*f != '+' && *f != '#' && *f != *t) {
            break;
        }
        // A plus sign consumes the rest of the current level and stops on its last character. With
        // "a/+/c" and "a/bc/c" it moves from b to c, and the common step below then puts both
        // sides on the next slash.
        if (*f == '+') {
            while (t + 1 < end && t[1] != '/') {
                ++t;
            }
        } else if (*f == '#') {
            // Jumps to the last topic character, so that the common step reaches the end. The
            // filter must end there too, which means that a hash matches only as its last
            // character.
            t = end - 1;
        }
        ++f;
        ++t;
    }
    // Both sides must be used up. Filter "a/b" against topic "a/bc" ends with one topic character
    // left and does not match.
    return *f == '\0' && t == end ? 1 : 0;
}

// Sends the first length bytes of tx_buf, where the caller has just serialized the packet. The
// length must be below the buffer size: a packet that fills it exactly is refused.
Cirrow_ResponseCode_t cirrow_mqtt_send_packet(Cirrow_MQTT_Client *client, uint32_t length, Cirrow_Timer *timer)
{
    if (client == nullptr || timer == nullptr || length == 0) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length >= client->tx_buf_size) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    size_t sent = 0;
    while (sent < length && !cirrow_timer_has_expired(timer)) {
        size_t count = 0;
        int32_t rc = client->network->write(client->network, client->tx_buf + sent, length - sent, &count);
        // Counted before the code is looked at, so a partial write that asks for a retry continues
        // behind the bytes already taken instead of sending them twice.
        sent += count;
        // A full socket asks to be retried; anything else is final.
        if (rc != CIRROW_SUCCESS && rc != CIRROW_SSL_WRITE_RETRY) {
            break;
        }
    }
    // The transport's own code is not passed on. A final write error, an expired timer, and a
    // timer that had already run out on entry all give CIRROW_ERROR.
    return sent == length ? CIRROW_SUCCESS : CIRROW_ERROR;
}

namespace {

// Bytes of an oversized packet dropped per read: the WebSocket ring serves a
// read only in full and only below its size, so larger reads never succeed.
constexpr size_t DROP_CHUNK = 4096;

// A read that failed once a packet had begun leaves the byte stream out of
// step with the packet boundaries: whatever follows would be parsed as
// packets. The connection is closed so that every caller takes the lost-
// connection path.
Cirrow_ResponseCode_t transport_failed(Cirrow_MQTT_Client *client, Cirrow_ResponseCode_t rc)
{
    Cirrow_Network *net = client->network;
    if (net->is_connected(net)) {
        net->disconnect(net);
    }
    // A read can report success and still bring no byte. That must not leave here as success, or
    // the caller would go on with a closed connection.
    return rc == CIRROW_SUCCESS ? CIRROW_ERROR : rc;
}

// Builds the acknowledgement in the shared tx_buf. This does not destroy a pending request,
// because reading, and with it acknowledging, starts only once the request has been sent
// completely.
Cirrow_ResponseCode_t send_puback(Cirrow_MQTT_Client *client, uint16_t id, Cirrow_Timer *timer)
{
    uint32_t len = 0;
    Cirrow_ResponseCode_t rc =
        cirrow_mqtt_serialize_ack(client->tx_buf, client->tx_buf_size, CIRROW_MQTT_PACKET_PUBACK, 0, id, &len);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    return cirrow_mqtt_send_packet(client, len, timer);
}

// Holds back a PUBLISH that arrived while a handler waits for its own
// request. When the room is used up the newest are dropped; a dropped QoS 1
// message is still acknowledged, since an unanswered one would hold a place
// in the broker's in-flight window for the rest of the session.
Cirrow_ResponseCode_t defer_publish(Cirrow_MQTT_Client *client, uint32_t packet_len, Cirrow_Timer *timer)
{
    Cirrow_MQTT_PublishMessageParams msg{};
    const char *topic = nullptr;
    uint16_t topic_len = 0;
    const uint8_t *payload = nullptr;
    // Parsed before it is stored, so a malformed packet is reported now and not at delivery. The
    // fields are also needed if the message has to be dropped.
    Cirrow_ResponseCode_t rc =
        cirrow_mqtt_deserialize_publish(client->rx_buf, packet_len, &msg.is_duplicate, &msg.qos, &msg.is_retained,
                                        &msg.id, &topic, &topic_len, &payload, &msg.payload_len);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    if (topic == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // Each held-back message is a two-byte length, high byte first, followed by the whole packet.
    // One of 300 bytes is stored as 1, 44 and its data and takes 302 bytes. The prefix reaches
    // 65535, so the receive buffer must not grow beyond that. No acknowledgement goes out here; it
    // follows after delivery.
    if (client->deferred_len + 2u + packet_len <= CIRROW_MQTT_DEFERRED_BUF_LEN) {
        uint8_t *at = client->deferred + client->deferred_len;
        at[0] = static_cast<uint8_t>(packet_len >> 8);
        at[1] = static_cast<uint8_t>(packet_len & 0xFFu);
        std::memcpy(at + 2, client->rx_buf, packet_len);
        client->deferred_len += 2u + packet_len;
        return CIRROW_SUCCESS;
    }
    CIRROW_LOG_WARN("MQTT: message on %.*s arrived while a handler waits and no room is left to hold it; dropped",
                    static_cast<int>(topic_len), topic);
    return msg.qos != CIRROW_MQTT_QOS0 ? send_puback(client, msg.id, timer) : CIRROW_SUCCESS;
}

// Runs the handlers of one PUBLISH (a copy, since requests made by the
// handlers read their answers into the receive buffer), then acknowledges it.
Cirrow_ResponseCode_t dispatch_publish(Cirrow_MQTT_Client *client, uint8_t *packet, uint32_t packet_len,
                                       Cirrow_Timer *timer)
{
    Cirrow_MQTT_PublishMessageParams msg{};
    const char *topic = nullptr;
    uint16_t topic_len = 0;
    const uint8_t *payload = nullptr;
    Cirrow_ResponseCode_t rc = cirrow_mqtt_deserialize_publish(packet, packet_len, &msg.is_duplicate, &msg.qos,
                                                               &msg.is_retained, &msg.id, &topic, &topic_len,
                                                               &payload, &msg.payload_len);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    if (topic == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // Topic and payload point into the packet copy, so a handler that needs them after it returns
    // has to copy them.
    msg.payload = const_cast<uint8_t *>(payload);
    int32_t previous = client->client_state;
    client->client_state = CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN;
    // While this is above zero, cycle_read holds back further PUBLISH packets, so handlers are not
    // entered again from a request that one of them makes.
    ++client->dispatch_depth;
    // Each matching entry is called, not just the first: a message on "a/b" reaches handlers for
    // both "a/b" and "a/+". Entries are checked anew on every turn, so a handler may subscribe or
    // unsubscribe while the loop runs.
    for (uint32_t i = 0; i < CIRROW_MQTT_NUM_SUBSCRIBE_HANDLERS; ++i) {
        Cirrow_MQTT_MessageHandler &h = client->handlers[i];
        if (h.topic_filter == nullptr || h.handler == nullptr) {
            continue;
        }
        bool equal = h.topic_filter_len == topic_len && std::memcmp(h.topic_filter, topic, topic_len) == 0;
        if (equal || cirrow_mqtt_is_topic_matched(h.topic_filter, topic, topic_len)) {
            h.handler(client, topic, topic_len, &msg, h.user_data);
        }
    }
    --client->dispatch_depth;
    // Fails if a handler left the client in another state, for instance by disconnecting.
    // Returning here then keeps the PUBACK from being written to a closed connection.
    rc = cirrow_mqtt_set_client_state(client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_WAIT_FOR_CB_RETURN, previous);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    // Acknowledged only after the handlers have run. If the program stops before that, the broker
    // still regards the message as undelivered and can send it again in a persistent session.
    return msg.qos != CIRROW_MQTT_QOS0 ? send_puback(client, msg.id, timer) : CIRROW_SUCCESS;
}

// Delivers the oldest held-back PUBLISH.
Cirrow_ResponseCode_t deliver_deferred(Cirrow_MQTT_Client *client, Cirrow_Timer *timer)
{
    // The message is copied out and removed before it is dispatched, because a handler's request
    // may append new ones to the same area. With 402 bytes held and a first packet of 300, 302
    // bytes go and the remaining 100 slide to the front.
    uint8_t packet[CIRROW_MQTT_RX_BUF_LEN];
    uint32_t len = (uint32_t(client->deferred[0]) << 8) | client->deferred[1];
    std::memcpy(packet, client->deferred + 2, len);
    uint32_t used = 2u + len;
    std::memmove(client->deferred, client->deferred + used, client->deferred_len - used);
    client->deferred_len -= used;
    return dispatch_publish(client, packet, len, timer);
}

// The wait for a packet's first byte, which ends by the deadline when the
// transport can bound it; the rest of a packet that has begun is read with
// the transport's own time-out.
Cirrow_ResponseCode_t read_first_byte(Cirrow_MQTT_Client *client, const Cirrow_Timer *deadline, uint8_t read_mode,
                                      size_t *count)
{
    Cirrow_Network *net = client->network;
    // In mode 0 the read does not wait, so no deadline is needed. Without read_within the plain
    // read is used, and its own time-out decides how long the call lasts.
    if (read_mode == 0 || net->read_within == nullptr) {
        return network_read(client, client->rx_buf, 1, read_mode, count);
    }
    uint32_t left = static_cast<uint32_t>(cirrow_timer_remaining_ms(deadline));
    return static_cast<Cirrow_ResponseCode_t>(net->read_within(net, client->rx_buf, 1, count, left));
}

// One packet read and handled; `wait` bounds the wait for it to begin,
// `timer` the answers it calls for.
Cirrow_ResponseCode_t cycle_read(Cirrow_MQTT_Client *client, Cirrow_Timer *timer, const Cirrow_Timer *wait,
                                 int32_t *packet_type, uint8_t read_mode)
{
    *packet_type = 0;
    // Held-back messages go first, so delivery keeps the order of arrival.
    if (client->dispatch_depth == 0 && client->deferred_len > 0) {
        *packet_type = CIRROW_MQTT_PACKET_PUBLISH;
        // This call reads nothing from the network. A caller waiting for another packet type
        // simply sees a PUBLISH and calls again.
        return deliver_deferred(client, timer);
    }
    size_t count = 0;
    Cirrow_ResponseCode_t rc = read_first_byte(client, wait, read_mode, &count);
    // Not an error: the call succeeds with packet type 0, which is how yield recognizes that
    // nothing had arrived.
    if (rc == CIRROW_SSL_NOTHING_TO_READ) {
        return CIRROW_SUCCESS;
    }
    if (rc != CIRROW_SUCCESS || count != 1) {
        return transport_failed(client, rc);
    }

    uint32_t rem_len = 0;
    uint32_t multiplier = 1;
    uint32_t len_bytes = 0;
    // The remaining length comes in groups of seven bits, lowest first, with the top bit set while
    // more follow. Bytes 0xC1 0x02 give 65 + 2 * 128 = 321.
    for (;;) {
        // MQTT allows at most four length bytes. That caps the value at 268435455, so neither the
        // sum nor the multiplier can overflow 32 bits.
        if (len_bytes == 4) {
            return CIRROW_MQTT_BAD_REMAINING_LENGTH;
        }
        uint8_t digit = 0;
        rc = read_exact(client, &digit, 1);
        if (rc != CIRROW_SUCCESS) {
            return transport_failed(client, rc);
        }
        ++len_bytes;
        rem_len += (digit & 0x7Fu) * multiplier;
        multiplier *= 128;
        if ((digit & 0x80) == 0) {
            break;
        }
    }

    // The whole packet, fixed header included, must fit the receive buffer;
    // a larger one is read to its end and dropped, so the next packet is
    // found where it begins.
    uint32_t header_len = 1 + len_bytes;
    // The packet must stay below the buffer size. With a 1000-byte buffer and two length bytes,
    // header_len is 3, so a remaining length of 996 is accepted and 997 is dropped.
    if (rem_len >= client->rx_buf_size - header_len) {
        uint32_t left = rem_len;
        while (left > 0) {
            // Dropped data still passes through rx_buf, each chunk overwriting the one before, so
            // the receive buffer must hold at least DROP_CHUNK bytes.
            size_t chunk = left < DROP_CHUNK ? left : DROP_CHUNK;
            rc = read_exact(client, client->rx_buf, chunk);
            if (rc != CIRROW_SUCCESS) {
                return transport_failed(client, rc);
            }
            left -= static_cast<uint32_t>(chunk);
        }
        // The stream is in step again and the connection stays open. wait_for_read therefore goes
        // on waiting after this code, while yield ends and reports it.
        return CIRROW_MQTT_RX_BUFFER_OVERFLOW;
    }
    // The length is encoded again instead of storing the received bytes. A sender may have used
    // more bytes than needed, so the body's position and the packet length below follow written,
    // not len_bytes.
    uint32_t written = cirrow_mqtt_write_rem_len(client->rx_buf + 1, rem_len);
    if (rem_len > 0) {
        rc = read_exact(client, client->rx_buf + 1 + written, rem_len);
        if (rc != CIRROW_SUCCESS) {
            return transport_failed(client, rc);
        }
    }

    // The upper four bits of the first byte are the packet type: 0x32, a QoS 1 PUBLISH, gives 3.
    // The lower bits are flags.
    int32_t type = client->rx_buf[0] >> 4;
    *packet_type = type;
    switch (type) {
    // Acknowledgements are left in rx_buf for the request waiting for them, which decodes them
    // itself. If nobody waits, the next packet overwrites them.
    case CIRROW_MQTT_PACKET_CONNACK:
    case CIRROW_MQTT_PACKET_PUBACK:
    case CIRROW_MQTT_PACKET_PUBREC:
    case CIRROW_MQTT_PACKET_PUBCOMP:
    case CIRROW_MQTT_PACKET_SUBACK:
    case CIRROW_MQTT_PACKET_UNSUBACK:
        return CIRROW_SUCCESS;
    // The answer clears the outstanding mark and starts a full interval, so the next ping is
    // counted from here.
    case CIRROW_MQTT_PACKET_PINGRESP:
        client->is_ping_outstanding = 0;
        cirrow_timer_countdown_secs(&client->ping_timer, client->keep_alive_interval);
        return CIRROW_SUCCESS;
    case CIRROW_MQTT_PACKET_PUBLISH:
        break;
    default:
        return CIRROW_MQTT_RX_CORRUPT_MESSAGE;
    }

    uint32_t packet_len = 1 + written + rem_len;
    // Being here inside a dispatch means that a handler's own request is reading. The message is
    // kept for later so that the handler is not interrupted by another delivery.
    if (client->dispatch_depth > 0) {
        return defer_publish(client, packet_len, timer);
    }
    uint8_t packet[CIRROW_MQTT_RX_BUF_LEN];
    std::memcpy(packet, client->rx_buf, packet_len);
    return dispatch_publish(client, packet, packet_len, timer);
}

// The sooner of two deadlines.
Cirrow_Timer sooner(const Cirrow_Timer &a, const Cirrow_Timer &b)
{
    // Seconds decide first and microseconds only break a tie, so 5 s 900000 us comes before 6 s
    // 100000 us.
    if (a.seconds != b.seconds) {
        return a.seconds < b.seconds ? a : b;
    }
    return a.microseconds <= b.microseconds ? a : b;
}

}  // namespace

Cirrow_ResponseCode_t cirrow_mqtt_cycle_read(Cirrow_MQTT_Client *client, Cirrow_Timer *timer,
                                             int32_t *packet_type, uint8_t read_mode)
{
    if (client == nullptr || timer == nullptr || packet_type == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // One timer bounds both the wait and the answers here. Yield calls the inner function
    // directly, because its wait may have to end sooner, at the ping deadline.
    return cycle_read(client, timer, timer, packet_type, read_mode);
}

// Reads packets until one of the wanted type has been handled. Others that come first are dealt
// with on the way, so message handlers can run in here. If the timer has already expired, nothing
// is read and the result is CIRROW_ERROR.
Cirrow_ResponseCode_t cirrow_mqtt_wait_for_read(Cirrow_MQTT_Client *client, int32_t packet_type,
                                                Cirrow_Timer *timer)
{
    if (client == nullptr || timer == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    while (!cirrow_timer_has_expired(timer)) {
        int32_t type = 0;
        Cirrow_ResponseCode_t rc = cirrow_mqtt_cycle_read(client, timer, &type, 1);
        if (rc == CIRROW_SSL_CONNECTION_CLOSED || rc == CIRROW_NETWORK_DISCONNECTED) {
            return rc;
        }
        // A connection closed under the wait cannot bring the answer.
        if (rc != CIRROW_SUCCESS && !client->network->is_connected(client->network)) {
            return rc;
        }
        // Errors that leave the connection up, such as an oversized packet that was dropped, do
        // not end the wait, since the answer may still follow.
        if (rc == CIRROW_SUCCESS && type == packet_type) {
            return CIRROW_SUCCESS;
        }
    }
    return CIRROW_ERROR;
}

Cirrow_ResponseCode_t cirrow_mqtt_connect(Cirrow_MQTT_Client *client, const Cirrow_MQTT_ConnectParams *params)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (!cirrow_mqtt_is_client_state_valid_for_connect(client->client_state)) {
        return CIRROW_NETWORK_ALREADY_CONNECTED;
    }
    // Set before the transport is touched. CONNECTING does not permit a connect, so a second one
    // cannot start inside this one.
    client->client_state = CIRROW_MQTT_CLIENT_STATE_CONNECTING;
    // Held-back messages of an earlier connection: their acknowledgements
    // would reach a session that never sent them.
    client->deferred_len = 0;
    if (params != nullptr) {
        cirrow_mqtt_set_connect_params(client, params);
    }
    // This single timer covers the transport's steps, sending CONNECT and waiting for CONNACK, so
    // a slow handshake leaves less time for the broker's answer.
    Cirrow_Timer timer = command_timer(client);

    Cirrow_Network *net = client->network;
    Cirrow_ResponseCode_t rc;
    // The transport connects in steps; the command time-out bounds them, so
    // a peer that never completes its handshake cannot hold the caller.
    do {
        rc = static_cast<Cirrow_ResponseCode_t>(net->connect(net));
    } while (rc == CIRROW_NETWORK_CONNECTING && !cirrow_timer_has_expired(&timer));
    if (rc == CIRROW_NETWORK_CONNECTING) {
        rc = CIRROW_MQTT_CONNECTION_FAILED;
    }
    if (rc == CIRROW_SUCCESS) {
        client->keep_alive_interval = client->keep_alive_interval_secs;
        Cirrow_MQTT_ConnectParams p = stored_connect_params(client);
        uint32_t len = 0;
        rc = cirrow_mqtt_serialize_connect(client->tx_buf, client->tx_buf_size, &p, &len);
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_mqtt_send_packet(client, len, &timer);
        }
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_mqtt_wait_for_read(client, CIRROW_MQTT_PACKET_CONNACK, &timer);
        }
        if (rc == CIRROW_SUCCESS) {
            uint8_t session_present = 0;
            Cirrow_ResponseCode_t code = CIRROW_SUCCESS;
            rc = cirrow_mqtt_deserialize_connack(client->rx_buf, client->rx_buf_size, &session_present, &code);
            // A CONNACK can decode correctly and still carry a refusal. The refusal becomes the
            // result, so attempt_reconnect can tell rejected credentials from a failure worth
            // retrying.
            if (rc == CIRROW_SUCCESS && code != CIRROW_MQTT_CONNACK_ACCEPTED) {
                rc = code;
            }
        }
    }
    // Failures of any step above end here. The transport is closed and the state is one from which
    // connect may be called again.
    if (rc != CIRROW_SUCCESS) {
        net->disconnect(net);
        client->client_state = CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR;
        return rc;
    }
    // A ping left unanswered on the previous connection must not count against this one; otherwise
    // the first ping deadline would be taken for a lost connection.
    client->is_ping_outstanding = 0;
    cirrow_timer_countdown_secs(&client->ping_timer, client->keep_alive_interval);
    client->client_state = CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_publish(Cirrow_MQTT_Client *client, const char *topic, uint16_t topic_len,
                                          Cirrow_MQTT_PublishMessageParams *params)
{
    if (client == nullptr || topic == nullptr || params == nullptr || topic_len == 0) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // Only a connection is required, not an idle client, so a message handler can publish.
    // with_state then puts back the state the client had before.
    if (!is_connected_state(client->client_state)) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    return with_state(client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_PUBLISH_IN_PROGRESS, [&]() {
        Cirrow_Timer timer = command_timer(client);
        if (params->qos == CIRROW_MQTT_QOS1) {
            // Written into the caller's parameters, which tells the caller the id in use. For QoS
            // 0 the field is left alone, as such packets carry no id.
            params->id = cirrow_mqtt_get_next_packet_id(client);
        }
        uint32_t len = 0;
        static const uint8_t empty = 0;
        Cirrow_ResponseCode_t rc = cirrow_mqtt_serialize_publish(
            client->tx_buf, client->tx_buf_size, 0, params->qos, params->is_retained, params->id, topic, topic_len,
            params->payload == nullptr && params->payload_len == 0 ? &empty : params->payload, params->payload_len,
            &len);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        rc = cirrow_mqtt_send_packet(client, len, &timer);
        // A QoS 0 publish is finished once it is sent. Only QoS 1 goes on to wait for the PUBACK.
        if (rc != CIRROW_SUCCESS || params->qos != CIRROW_MQTT_QOS1) {
            return rc;
        }
        rc = cirrow_mqtt_wait_for_read(client, CIRROW_MQTT_PACKET_PUBACK, &timer);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        int32_t type = 0;
        uint8_t dup = 0;
        uint16_t id = 0;
        return cirrow_mqtt_deserialize_ack(client->rx_buf, client->rx_buf_size, &type, &dup, &id);
    });
}

// Takes a table slot, subscribes at the broker and installs the handler once that has succeeded.
// Existing entries are not searched for the same filter, so subscribing twice uses two slots and
// both handlers are called.
Cirrow_ResponseCode_t cirrow_mqtt_subscribe(Cirrow_MQTT_Client *client, const char *topic_filter,
                                            uint16_t filter_len, int32_t qos,
                                            Cirrow_MQTT_MessageHandlerCallback handler, void *user_data)
{
    if (client == nullptr || topic_filter == nullptr || handler == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (Cirrow_ResponseCode_t rc = check_ready(client, true); rc != CIRROW_SUCCESS) {
        return rc;
    }
    return with_state(client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_SUBSCRIBE_IN_PROGRESS, [&]() {
        Cirrow_Timer timer = command_timer(client);
        uint32_t index = cirrow_mqtt_get_free_message_handler_index(client);
        if (index >= CIRROW_MQTT_NUM_SUBSCRIBE_HANDLERS) {
            cirrow_mqtt_get_next_packet_id(client);  // drawn before the table is judged
            return CIRROW_MQTT_MAX_SUBSCRIPTIONS;
        }
        // The caller gives a length and need not terminate the filter, but topic matching and
        // is_topic_matched's end test need the terminator, hence the extra byte.
        char *copy = static_cast<char *>(std::malloc(filter_len + 1u));
        if (copy == nullptr) {
            return CIRROW_ERROR;
        }
        std::memcpy(copy, topic_filter, filter_len);
        copy[filter_len] = '\0';
        // The entry is taken before the wait, so that a handler subscribing
        // meanwhile gets another one; it has no handler until the broker has
        // answered, so nothing is dispatched to it before.
        Cirrow_MQTT_MessageHandler &h = client->handlers[index];
        h = Cirrow_MQTT_MessageHandler{copy, filter_len, qos, nullptr, user_data};
        Cirrow_ResponseCode_t rc = subscribe_one(client, topic_filter, filter_len, qos, &timer);
        // The entry owns the copy. If it no longer points there, the filter has already been freed
        // and the slot may belong to someone else, so it must be neither freed nor given a handler
        // here.
        if (h.topic_filter != copy) {
            // Released meanwhile (a handler cleaned the client up).
            return rc == CIRROW_SUCCESS ? CIRROW_ERROR : rc;
        }
        if (rc != CIRROW_SUCCESS) {
            std::free(copy);
            h = Cirrow_MQTT_MessageHandler{};
            return rc;
        }
        h.handler = handler;
        return CIRROW_SUCCESS;
    });
}

// Removes each entry with exactly this filter, duplicates included. A filter without an active
// entry gives CIRROW_ERROR and nothing is sent.
Cirrow_ResponseCode_t cirrow_mqtt_unsubscribe(Cirrow_MQTT_Client *client, const char *topic_filter,
                                              uint16_t filter_len)
{
    if (client == nullptr || topic_filter == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (Cirrow_ResponseCode_t rc = check_ready(client, true); rc != CIRROW_SUCCESS) {
        return rc;
    }
    // An entry still waiting for its SUBACK is not yet a subscription.
    auto holds = [&](const Cirrow_MQTT_MessageHandler &h) {
        return h.topic_filter != nullptr && h.handler != nullptr && h.topic_filter_len == filter_len
               && std::memcmp(h.topic_filter, topic_filter, filter_len) == 0;
    };
    bool found = false;
    for (const auto &h : client->handlers) {
        found = found || holds(h);
    }
    if (!found) {
        return CIRROW_ERROR;
    }
    return with_state(client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_UNSUBSCRIBE_IN_PROGRESS, [&]() {
        Cirrow_Timer timer = command_timer(client);
        uint32_t len = 0;
        Cirrow_ResponseCode_t rc = cirrow_mqtt_serialize_unsubscribe(
            client->tx_buf, client->tx_buf_size, 0, cirrow_mqtt_get_next_packet_id(client), 1, &topic_filter,
            &filter_len, &len);
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_mqtt_send_packet(client, len, &timer);
        }
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_mqtt_wait_for_read(client, CIRROW_MQTT_PACKET_UNSUBACK, &timer);
        }
        uint16_t id = 0;
        if (rc == CIRROW_SUCCESS) {
            rc = cirrow_mqtt_deserialize_unsuback(client->rx_buf, client->rx_buf_size, &id);
        }
        // The entries are kept on any failure, so messages still reach their handlers while the
        // broker may regard the subscription as active.
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        for (auto &h : client->handlers) {
            if (holds(h)) {
                std::free(h.topic_filter);
                h = Cirrow_MQTT_MessageHandler{};
            }
        }
        return CIRROW_SUCCESS;
    });
}

Cirrow_ResponseCode_t cirrow_mqtt_resubscribe(Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (Cirrow_ResponseCode_t rc = check_ready(client, false); rc != CIRROW_SUCCESS) {
        return rc;
    }
    return with_state(client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_RESUBSCRIBE_IN_PROGRESS, [&]() {
        // Every occupied entry, also those behind one freed by an unsubscribe.
        for (auto &h : client->handlers) {
            if (h.topic_filter == nullptr) {
                continue;
            }
            // Each filter gets its own time-out. With five entries the whole call can take up to
            // about five command time-outs.
            Cirrow_Timer timer = command_timer(client);
            Cirrow_ResponseCode_t rc = subscribe_one(client, h.topic_filter,
                                                     static_cast<uint16_t>(h.topic_filter_len), h.qos, &timer);
            // The first failure ends the pass. Filters behind it are not sent, but their entries
            // remain in the table.
            if (rc != CIRROW_SUCCESS) {
                return rc;
            }
        }
        return CIRROW_SUCCESS;
    });
}

// Usable from inside a handler, as each connected state is accepted. A closed transport leaves
// DISCONNECTED_MANUALLY, on which a yield started later returns at once instead of reconnecting.
Cirrow_ResponseCode_t cirrow_mqtt_disconnect(Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (!is_connected_state(client->client_state)) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    return send_disconnect_and_close(client);
}

Cirrow_ResponseCode_t cirrow_mqtt_attempt_reconnect(Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (is_connected_state(client->client_state)) {
        return CIRROW_NETWORK_ALREADY_CONNECTED;
    }
    // Without parameters, connect uses the stored ones, including the pointers given to
    // cirrow_mqtt_set_connect_params.
    Cirrow_ResponseCode_t rc = cirrow_mqtt_connect(client, nullptr);
    if (client->client_state == CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE) {
        rc = cirrow_mqtt_resubscribe(client);
        // Full success is reported as CIRROW_NETWORK_RECONNECTED, not CIRROW_SUCCESS, and only
        // after the subscriptions have been renewed.
        return rc == CIRROW_SUCCESS ? CIRROW_NETWORK_RECONNECTED : rc;
    }
    // The same credentials would be refused again, so the client stays in DISCONNECTED_ERROR and
    // no further attempt is scheduled.
    if (rc == CIRROW_ERROR_NOT_AUTHORIZED) {
        return rc;
    }
    cirrow_mqtt_set_client_state(client, CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR,
                                 CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT);
    return CIRROW_NETWORK_RECONNECTING;
}

namespace {

// Doubles the wait before the next attempt; the schedule ends after 128 s.
Cirrow_ResponseCode_t back_off(Cirrow_MQTT_Client *client, Cirrow_ResponseCode_t rc)
{
    client->current_reconnect_wait_ms *= 2;
    // Past the limit the timer is not started again, and the stored wait stays above the limit.
    // Later yields see that and keep returning the time-out. Below it, the caller's own code is
    // handed back.
    if (client->current_reconnect_wait_ms > CIRROW_MQTT_MAX_RECONNECT_WAIT_MS) {
        return CIRROW_NETWORK_RECONNECT_TIMEOUT;
    }
    cirrow_timer_countdown_ms(&client->reconnect_timer, client->current_reconnect_wait_ms);
    return rc;
}

Cirrow_ResponseCode_t handle_lost_connection(Cirrow_MQTT_Client *client)
{
    if (send_disconnect_and_close(client) != CIRROW_SUCCESS) {
        client->client_state = CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR;
        client->network->disconnect(client->network);
    }
    if (client->disconnect_handler != nullptr) {
        client->disconnect_handler(client, client->disconnect_handler_data);
    }
    // Needed even after an orderly close: that leaves DISCONNECTED_MANUALLY, which would make the
    // next yield treat the loss as the user's wish and not reconnect.
    client->client_state = CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR;
    if (!client->auto_reconnect) {
        return CIRROW_NETWORK_DISCONNECTED;
    }
    Cirrow_ResponseCode_t rc = cirrow_mqtt_set_client_state(client, CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_ERROR,
                                                            CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    client->current_reconnect_wait_ms = CIRROW_MQTT_MIN_RECONNECT_WAIT_MS;
    cirrow_timer_countdown_ms(&client->reconnect_timer, CIRROW_MQTT_MIN_RECONNECT_WAIT_MS);
    return CIRROW_NETWORK_RECONNECTING;
}

}  // namespace

// Services the connection for up to the given time: delivers messages, keeps the session alive and
// drives reconnecting. In mode 0 it returns as soon as nothing more has arrived; otherwise it uses
// the budget. At most one reconnect attempt is made in a call.
Cirrow_ResponseCode_t cirrow_mqtt_yield(Cirrow_MQTT_Client *client, uint32_t budget_ms, uint8_t read_mode)
{
    if (client == nullptr || budget_ms == 0) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (client->client_state == CIRROW_MQTT_CLIENT_STATE_DISCONNECTED_MANUALLY) {
        return CIRROW_NETWORK_MANUALLY_DISCONNECTED;
    }
    // A pending reconnect skips the readiness check, which would reject it as disconnected, since
    // the loop below is what carries the reconnect out.
    if (client->client_state != CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT) {
        if (Cirrow_ResponseCode_t rc = check_ready(client, false); rc != CIRROW_SUCCESS) {
            return rc;
        }
        client->client_state = CIRROW_MQTT_CLIENT_STATE_CONNECTED_YIELD_IN_PROGRESS;
    }

    Cirrow_Timer budget;
    cirrow_timer_init(&budget);
    cirrow_timer_countdown_ms(&budget, budget_ms);
    Cirrow_ResponseCode_t rc = CIRROW_SUCCESS;
    while (!cirrow_timer_has_expired(&budget)) {
        if (client->client_state == CIRROW_MQTT_CLIENT_STATE_PENDING_RECONNECT) {
            if (client->current_reconnect_wait_ms > CIRROW_MQTT_MAX_RECONNECT_WAIT_MS) {
                return CIRROW_NETWORK_RECONNECT_TIMEOUT;
            }
            if (!cirrow_timer_has_expired(&client->reconnect_timer)) {
                // Nothing to do before the next attempt is due: hand the
                // thread back rather than spin on the timer.
                return CIRROW_NETWORK_RECONNECTING;
            }
            if (!client->network->is_phy_layer_connected(client->network)) {
                // Without a physical link no attempt is made, yet the wait doubles as after a
                // failed one, so a long outage also uses up the schedule.
                rc = back_off(client, CIRROW_NETWORK_PHYSICAL_LAYER_DISCONNECTED);
            } else {
                rc = cirrow_mqtt_attempt_reconnect(client);
                if (rc == CIRROW_NETWORK_RECONNECTED) {
                    // A reconnect leaves the client idle, while the end of this function expects
                    // the yield state. Moving it there lets the common exit work and return
                    // CIRROW_NETWORK_RECONNECTED.
                    Cirrow_ResponseCode_t step = cirrow_mqtt_set_client_state(
                        client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE,
                        CIRROW_MQTT_CLIENT_STATE_CONNECTED_YIELD_IN_PROGRESS);
                    if (step != CIRROW_SUCCESS) {
                        rc = step;
                    }
                    break;
                }
                if (rc == CIRROW_ERROR_NOT_AUTHORIZED) {
                    return rc;
                }
                rc = back_off(client, rc);
            }
            return rc;
        }

        // Waiting past the ping deadline would send the keep-alive late: a
        // broker may drop a client silent for 1.5 times its keep-alive.
        Cirrow_Timer wait = budget;
        // An interval of 0 turns the keep-alive off. Otherwise, with 5 s of budget left and a ping
        // due in 2 s, the wait is cut to 2 s.
        if (client->keep_alive_interval != 0) {
            wait = sooner(budget, client->ping_timer);
        }
        int32_t type = 0;
        rc = cycle_read(client, &budget, &wait, &type, read_mode);
        bool lost = false;
        if (rc == CIRROW_SUCCESS) {
            if (client->keep_alive_interval != 0 && cirrow_timer_has_expired(&client->ping_timer)) {
                // The timer ran out a second time without a PINGRESP. With a 60 s interval, a ping
                // sent at 60 s and still unanswered at 120 s means that the peer is gone.
                if (client->is_ping_outstanding) {
                    lost = true;
                } else {
                    uint32_t len = 0;
                    rc = cirrow_mqtt_serialize_zero(client->tx_buf, client->tx_buf_size, CIRROW_MQTT_PACKET_PINGREQ,
                                                    &len);
                    if (rc != CIRROW_SUCCESS) {
                        break;
                    }
                    Cirrow_Timer timer = command_timer(client);
                    if (cirrow_mqtt_send_packet(client, len, &timer) != CIRROW_SUCCESS) {
                        lost = true;
                    } else {
                        client->is_ping_outstanding = 1;
                        // Started again to time the answer, not the next ping; a PINGRESP restarts
                        // it once more.
                        cirrow_timer_countdown_secs(&client->ping_timer, client->keep_alive_interval);
                    }
                }
            }
        } else if (rc >= CIRROW_SSL_READ_TIMEOUT && rc <= CIRROW_SSL_CONNECTION_CLOSED) {
            // The range test rests on how the codes are numbered: each one from
            // CIRROW_SSL_READ_TIMEOUT up to CIRROW_SSL_CONNECTION_CLOSED counts as a loss, so a
            // new code placed between them does too.
            lost = true;
        } else if (!client->network->is_connected(client->network)) {
            // transport_failed may close the connection and still return a general code, so the
            // transport itself is asked as well.
            lost = true;
        } else if (rc == CIRROW_NETWORK_DISCONNECTED) {
            rc = handle_lost_connection(client);
            if (rc != CIRROW_NETWORK_RECONNECTING) {
                return rc;
            }
            continue;
        } else {
            // The connection is still up, as after an oversized or malformed packet. The yield
            // ends with that code and the client returns to idle.
            break;
        }
        if (lost) {
            rc = handle_lost_connection(client);
            if (rc != CIRROW_NETWORK_RECONNECTING) {
                return rc;
            }
            // The state is now PENDING_RECONNECT. If budget is left, the next turn finds the
            // reconnect timer running and returns CIRROW_NETWORK_RECONNECTING.
            continue;
        }
        if (read_mode == 0 && type == 0) {
            break;
        }
    }
    // With these codes the client has left the yield state, so the change to idle below would only
    // fail.
    if (rc == CIRROW_NETWORK_DISCONNECTED || rc == CIRROW_NETWORK_RECONNECTING) {
        return rc;
    }
    Cirrow_ResponseCode_t step = cirrow_mqtt_set_client_state(
        client, CIRROW_MQTT_CLIENT_STATE_CONNECTED_YIELD_IN_PROGRESS, CIRROW_MQTT_CLIENT_STATE_CONNECTED_IDLE);
    // A state mismatch is reported only if there is no earlier error, which would say more about
    // the cause.
    if (step != CIRROW_SUCCESS && rc == CIRROW_SUCCESS) {
        rc = step;
    }
    return rc;
}

// Forgets the subscriptions of a client that is not connected, so a later reconnect renews none of
// them. During a connection it is refused, because the broker would go on sending to filters that
// have no handler.
Cirrow_ResponseCode_t cirrow_mqtt_reset_connection(Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (!cirrow_mqtt_is_client_state_valid_for_connect(client->client_state)) {
        return CIRROW_NETWORK_ALREADY_CONNECTED;
    }
    free_handlers(client);
    client->next_packet_id = 1;
    return CIRROW_SUCCESS;
}

void cirrow_mqtt_cleanup(Cirrow_MQTT_Client *client)
{
    if (client == nullptr) {
        return;
    }
    // The result is ignored because an unconnected client only gives an error here. Disconnecting
    // comes first, while the client is still intact; the client structure itself and the network
    // object remain the caller's.
    cirrow_mqtt_disconnect(client);
    free_handlers(client);
}
