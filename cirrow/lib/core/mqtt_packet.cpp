#include "core/mqtt_packet.h"

#include <cstring>

namespace {

constexpr uint32_t MAX_REM_LEN_BYTES = 4;
constexpr uint32_t FIXED_PACKET_MIN_SIZE = 4;

struct FixedHeader {
    uint8_t first;
    uint32_t rem_len;
    uint32_t header_len;  // first byte plus the length bytes
};

// Reads the fixed header and checks that the remaining length lies inside
// the received bytes, so no reader below can run past the buffer.
Cirrow_ResponseCode_t read_fixed_header(const uint8_t *buffer, uint32_t length, FixedHeader *header)
{
    uint32_t count = 0;
    header->first = buffer[0];
    Cirrow_ResponseCode_t rc = cirrow_mqtt_decode_rem_len(buffer + 1, length - 1, &header->rem_len, &count);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    header->header_len = 1 + count;
    return CIRROW_SUCCESS;
}

bool rem_len_fits(const FixedHeader &header, uint32_t length)
{
    return header.rem_len <= length - header.header_len;
}

uint8_t packet_type(uint8_t first)
{
    return static_cast<uint8_t>(first >> 4);
}

}  // namespace

Cirrow_ResponseCode_t cirrow_mqtt_init_header(uint8_t *header, int32_t type, int32_t qos, uint8_t dup,
                                              uint8_t retain)
{
    if (header == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (type < CIRROW_MQTT_PACKET_CONNECT || type > CIRROW_MQTT_PACKET_DISCONNECT) {
        *header = 0;
        return CIRROW_ERROR;
    }
    uint8_t value = static_cast<uint8_t>((type & 0x0F) << 4);
    value |= static_cast<uint8_t>((dup & 1) << 3);
    if (qos == CIRROW_MQTT_QOS1) {
        value |= 0x02;
    }
    value |= static_cast<uint8_t>(retain & 1);
    *header = value;
    return CIRROW_SUCCESS;
}

uint32_t cirrow_mqtt_write_rem_len(uint8_t *buffer, uint32_t value)
{
    uint32_t count = 0;
    do {
        uint8_t digit = static_cast<uint8_t>(value % 128);
        value /= 128;
        if (value > 0) {
            digit |= 0x80;
        }
        buffer[count++] = digit;
    } while (value > 0);
    return count;
}

Cirrow_ResponseCode_t cirrow_mqtt_decode_rem_len(const uint8_t *buffer, uint32_t available, uint32_t *value,
                                                 uint32_t *count)
{
    if (buffer == nullptr || value == nullptr || count == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint32_t result = 0;
    uint32_t multiplier = 1;
    uint32_t n = 0;
    for (;;) {
        if (n >= MAX_REM_LEN_BYTES) {
            return CIRROW_MQTT_BAD_REMAINING_LENGTH;
        }
        if (n >= available) {
            return CIRROW_MQTT_BAD_REMAINING_LENGTH;
        }
        uint8_t digit = buffer[n++];
        result += (digit & 0x7Fu) * multiplier;
        multiplier *= 128;
        if ((digit & 0x80) == 0) {
            break;
        }
    }
    *value = result;
    *count = n;
    return CIRROW_SUCCESS;
}

uint32_t cirrow_mqtt_get_final_packet_len_with_rem_len(uint32_t rem_len)
{
    // The length-field size is judged from L + 1, as the peers of this
    // encoder always have: one byte more than needed at the boundaries.
    uint64_t n = static_cast<uint64_t>(rem_len) + 1;
    uint64_t total;
    if (n < 128) {
        total = n + 1;
    } else if (n <= 16383) {
        total = n + 2;
    } else if (n <= 2097151) {
        total = n + 3;
    } else {
        total = n + 4;
    }
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

void cirrow_mqtt_write_char(uint8_t **cursor, uint8_t value)
{
    **cursor = value;
    ++*cursor;
}

uint8_t cirrow_mqtt_read_char(const uint8_t **cursor)
{
    uint8_t value = **cursor;
    ++*cursor;
    return value;
}

void cirrow_mqtt_write_uint16(uint8_t **cursor, uint16_t value)
{
    (*cursor)[0] = static_cast<uint8_t>(value >> 8);
    (*cursor)[1] = static_cast<uint8_t>(value & 0xFF);
    *cursor += 2;
}

uint16_t cirrow_mqtt_read_uint16(const uint8_t **cursor)
{
    uint16_t value = static_cast<uint16_t>(((*cursor)[0] << 8) | (*cursor)[1]);
    *cursor += 2;
    return value;
}

Cirrow_ResponseCode_t cirrow_mqtt_write_utf8_string(uint8_t **cursor, const char *bytes, uint32_t length)
{
    if (length > 65535) {
        return CIRROW_ERROR;
    }
    cirrow_mqtt_write_uint16(cursor, static_cast<uint16_t>(length));
    if (length > 0) {
        std::memcpy(*cursor, bytes, length);
        *cursor += length;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_read_string(const char **bytes, uint16_t *length, const uint8_t **cursor,
                                              const uint8_t *end)
{
    if (end - *cursor < 2) {
        return CIRROW_ERROR;
    }
    uint16_t len = cirrow_mqtt_read_uint16(cursor);
    if (end - *cursor < len) {
        return CIRROW_ERROR;
    }
    *bytes = reinterpret_cast<const char *>(*cursor);
    *length = len;
    *cursor += len;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_init_connect_flags(uint8_t *flags, const Cirrow_MQTT_ConnectParams *params)
{
    if (flags == nullptr || params == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint8_t value = 0;
    if (params->clean_session) {
        value |= 0x02;
    }
    if (params->will_flag) {
        value |= 0x04;
        value |= static_cast<uint8_t>((params->will.qos & 0x03) << 3);
        value |= static_cast<uint8_t>((params->will.is_retained & 1) << 5);
    }
    if (params->password != nullptr) {
        value |= 0x40;
    }
    if (params->username != nullptr) {
        value |= 0x80;
    }
    *flags = value;
    return CIRROW_SUCCESS;
}

uint32_t cirrow_mqtt_get_connect_packet_length(const Cirrow_MQTT_ConnectParams *params)
{
    if (params == nullptr || params->mqtt_version != CIRROW_MQTT_VERSION_3_1_1) {
        return 0;
    }
    uint32_t len = 10 + 2 + params->client_id_len;
    if (params->will_flag) {
        len += 2 + params->will.topic_name_len + 2 + params->will.message_len;
    }
    if (params->username != nullptr) {
        len += 2 + params->username_len;
    }
    if (params->password != nullptr) {
        len += 2 + params->password_len;
    }
    return len;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_connect(uint8_t *buffer, uint32_t size,
                                                    const Cirrow_MQTT_ConnectParams *params, uint32_t *length)
{
    if (buffer == nullptr || params == nullptr || length == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if ((params->client_id == nullptr) != (params->client_id_len == 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (params->mqtt_version != CIRROW_MQTT_VERSION_3_1_1) {
        return CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION;
    }
    uint32_t rem_len = cirrow_mqtt_get_connect_packet_length(params);
    if (size < cirrow_mqtt_get_final_packet_len_with_rem_len(rem_len)) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t *cursor = buffer;
    uint8_t header = 0;
    cirrow_mqtt_init_header(&header, CIRROW_MQTT_PACKET_CONNECT, CIRROW_MQTT_QOS0, 0, 0);
    cirrow_mqtt_write_char(&cursor, header);
    cursor += cirrow_mqtt_write_rem_len(cursor, rem_len);
    cirrow_mqtt_write_utf8_string(&cursor, "MQTT", 4);
    cirrow_mqtt_write_char(&cursor, static_cast<uint8_t>(params->mqtt_version));
    uint8_t flags = 0;
    cirrow_mqtt_init_connect_flags(&flags, params);
    cirrow_mqtt_write_char(&cursor, flags);
    cirrow_mqtt_write_uint16(&cursor, params->keep_alive_interval_secs);
    cirrow_mqtt_write_utf8_string(&cursor, params->client_id, params->client_id_len);
    if (params->will_flag) {
        cirrow_mqtt_write_utf8_string(&cursor, params->will.topic_name, params->will.topic_name_len);
        cirrow_mqtt_write_utf8_string(&cursor, params->will.message, params->will.message_len);
    }
    if (params->username != nullptr) {
        cirrow_mqtt_write_utf8_string(&cursor, params->username, params->username_len);
    }
    if (params->password != nullptr) {
        cirrow_mqtt_write_utf8_string(&cursor, params->password, params->password_len);
    }
    *length = static_cast<uint32_t>(cursor - buffer);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_deserialize_connack(const uint8_t *buffer, uint32_t length,
                                                      uint8_t *session_present, Cirrow_ResponseCode_t *code)
{
    if (buffer == nullptr || session_present == nullptr || code == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length < FIXED_PACKET_MIN_SIZE) {
        return CIRROW_MQTT_RX_BUFFER_OVERFLOW;
    }
    if (packet_type(buffer[0]) != CIRROW_MQTT_PACKET_CONNACK) {
        return CIRROW_ERROR;
    }
    FixedHeader header{};
    Cirrow_ResponseCode_t rc = read_fixed_header(buffer, length, &header);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    if (header.rem_len != 2 || !rem_len_fits(header, length)) {
        return CIRROW_MQTT_BAD_REMAINING_LENGTH;
    }
    const uint8_t *cursor = buffer + header.header_len;
    *session_present = cirrow_mqtt_read_char(&cursor) & 0x01;
    switch (cirrow_mqtt_read_char(&cursor)) {
    case 0: *code = CIRROW_MQTT_CONNACK_ACCEPTED; break;
    case 1: *code = CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION; break;
    case 2: *code = CIRROW_MQTT_CONNACK_IDENTIFIER_REJECTED; break;
    case 3: *code = CIRROW_MQTT_CONNACK_SERVER_UNAVAILABLE; break;
    case 4: *code = CIRROW_MQTT_CONNACK_BAD_USERDATA; break;
    case 5: *code = CIRROW_MQTT_CONNACK_NOT_AUTHORIZED; break;
    default: *code = CIRROW_MQTT_CONNACK_OTHER_ERROR; break;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_publish(uint8_t *buffer, uint32_t size, uint8_t dup, int32_t qos,
                                                    uint8_t retain, uint16_t packet_id, const char *topic,
                                                    uint16_t topic_len, const void *payload,
                                                    uint32_t payload_len, uint32_t *length)
{
    if (buffer == nullptr || topic == nullptr || payload == nullptr || length == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint64_t rem_len64 = 2ull + topic_len + payload_len + (qos != CIRROW_MQTT_QOS0 ? 2 : 0);
    if (rem_len64 > UINT32_MAX) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint32_t rem_len = static_cast<uint32_t>(rem_len64);
    if (size < cirrow_mqtt_get_final_packet_len_with_rem_len(rem_len)) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t *cursor = buffer;
    uint8_t header = 0;
    cirrow_mqtt_init_header(&header, CIRROW_MQTT_PACKET_PUBLISH, qos, dup, retain);
    cirrow_mqtt_write_char(&cursor, header);
    cursor += cirrow_mqtt_write_rem_len(cursor, rem_len);
    cirrow_mqtt_write_utf8_string(&cursor, topic, topic_len);
    if (qos != CIRROW_MQTT_QOS0) {
        cirrow_mqtt_write_uint16(&cursor, packet_id);
    }
    if (payload_len > 0) {
        std::memcpy(cursor, payload, payload_len);
        cursor += payload_len;
    }
    *length = static_cast<uint32_t>(cursor - buffer);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_deserialize_publish(const uint8_t *buffer, uint32_t length, uint8_t *dup,
                                                      int32_t *qos, uint8_t *retain, uint16_t *packet_id,
                                                      const char **topic, uint16_t *topic_len,
                                                      const uint8_t **payload, uint32_t *payload_len)
{
    if (buffer == nullptr || dup == nullptr || qos == nullptr || retain == nullptr || packet_id == nullptr
        || topic == nullptr || topic_len == nullptr || payload == nullptr || payload_len == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length < FIXED_PACKET_MIN_SIZE) {
        return CIRROW_MQTT_RX_BUFFER_OVERFLOW;
    }
    if (packet_type(buffer[0]) != CIRROW_MQTT_PACKET_PUBLISH) {
        return CIRROW_ERROR;
    }
    FixedHeader header{};
    if (read_fixed_header(buffer, length, &header) != CIRROW_SUCCESS || !rem_len_fits(header, length)) {
        return CIRROW_ERROR;
    }
    *dup = (header.first >> 3) & 0x01;
    *qos = (header.first >> 1) & 0x03;
    *retain = header.first & 0x01;
    const uint8_t *cursor = buffer + header.header_len;
    const uint8_t *end = cursor + header.rem_len;
    if (cirrow_mqtt_read_string(topic, topic_len, &cursor, end) != CIRROW_SUCCESS) {
        return CIRROW_ERROR;
    }
    if (*qos != CIRROW_MQTT_QOS0) {
        if (end - cursor < 2) {
            return CIRROW_ERROR;
        }
        *packet_id = cirrow_mqtt_read_uint16(&cursor);
    }
    *payload = cursor;
    *payload_len = static_cast<uint32_t>(end - cursor);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_ack(uint8_t *buffer, uint32_t size, int32_t type, uint8_t dup,
                                                uint16_t packet_id, uint32_t *length)
{
    if (buffer == nullptr || length == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (size < FIXED_PACKET_MIN_SIZE) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t header = 0;
    Cirrow_ResponseCode_t rc = cirrow_mqtt_init_header(
        &header, type, type == CIRROW_MQTT_PACKET_PUBREL ? CIRROW_MQTT_QOS1 : CIRROW_MQTT_QOS0, dup, 0);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    uint8_t *cursor = buffer;
    cirrow_mqtt_write_char(&cursor, header);
    cursor += cirrow_mqtt_write_rem_len(cursor, 2);
    cirrow_mqtt_write_uint16(&cursor, packet_id);
    *length = static_cast<uint32_t>(cursor - buffer);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_deserialize_ack(const uint8_t *buffer, uint32_t length, int32_t *type,
                                                  uint8_t *dup, uint16_t *packet_id)
{
    if (buffer == nullptr || type == nullptr || dup == nullptr || packet_id == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length < FIXED_PACKET_MIN_SIZE) {
        return CIRROW_MQTT_RX_BUFFER_OVERFLOW;
    }
    *type = packet_type(buffer[0]);
    *dup = (buffer[0] >> 3) & 0x01;
    FixedHeader header{};
    Cirrow_ResponseCode_t rc = read_fixed_header(buffer, length, &header);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    if (header.rem_len < 2 || length - header.header_len < 2) {
        return CIRROW_ERROR;
    }
    const uint8_t *cursor = buffer + header.header_len;
    *packet_id = cirrow_mqtt_read_uint16(&cursor);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_zero(uint8_t *buffer, uint32_t size, int32_t type,
                                                 uint32_t *length)
{
    if (buffer == nullptr || length == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (size < FIXED_PACKET_MIN_SIZE) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t header = 0;
    Cirrow_ResponseCode_t rc = cirrow_mqtt_init_header(&header, type, CIRROW_MQTT_QOS0, 0, 0);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    buffer[0] = header;
    buffer[1] = 0;
    *length = 2;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_subscribe(uint8_t *buffer, uint32_t size, uint8_t dup,
                                                      uint16_t packet_id, uint32_t count,
                                                      const char *const *filters, const uint16_t *filter_lens,
                                                      const int32_t *qos_values, uint32_t *length)
{
    if (buffer == nullptr || length == nullptr || filters == nullptr || filter_lens == nullptr
        || qos_values == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint64_t rem_len64 = 2;
    for (uint32_t i = 0; i < count; ++i) {
        if (filters[i] == nullptr) {
            return CIRROW_ERROR_NULL_ARGUMENT;
        }
        rem_len64 += filter_lens[i] + 3u;
    }
    if (rem_len64 > UINT32_MAX
        || size < cirrow_mqtt_get_final_packet_len_with_rem_len(static_cast<uint32_t>(rem_len64))) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t *cursor = buffer;
    uint8_t header = 0;
    cirrow_mqtt_init_header(&header, CIRROW_MQTT_PACKET_SUBSCRIBE, CIRROW_MQTT_QOS1, dup, 0);
    cirrow_mqtt_write_char(&cursor, header);
    cursor += cirrow_mqtt_write_rem_len(cursor, static_cast<uint32_t>(rem_len64));
    cirrow_mqtt_write_uint16(&cursor, packet_id);
    for (uint32_t i = 0; i < count; ++i) {
        cirrow_mqtt_write_utf8_string(&cursor, filters[i], filter_lens[i]);
        cirrow_mqtt_write_char(&cursor, static_cast<uint8_t>(qos_values[i]));
    }
    *length = static_cast<uint32_t>(cursor - buffer);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_deserialize_suback(const uint8_t *buffer, uint32_t length, uint16_t *packet_id,
                                                     uint32_t max_count, uint32_t *count, uint8_t *granted_qos)
{
    if (buffer == nullptr || packet_id == nullptr || count == nullptr || granted_qos == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (length < 5) {
        return CIRROW_MQTT_RX_BUFFER_OVERFLOW;
    }
    if (packet_type(buffer[0]) != CIRROW_MQTT_PACKET_SUBACK) {
        return CIRROW_ERROR;
    }
    FixedHeader header{};
    if (read_fixed_header(buffer, length, &header) != CIRROW_SUCCESS || header.rem_len < 2
        || !rem_len_fits(header, length)) {
        return CIRROW_ERROR;
    }
    const uint8_t *cursor = buffer + header.header_len;
    const uint8_t *end = cursor + header.rem_len;
    *packet_id = cirrow_mqtt_read_uint16(&cursor);
    uint32_t n = 0;
    while (cursor < end) {
        if (n >= max_count) {
            return CIRROW_ERROR;
        }
        granted_qos[n++] = cirrow_mqtt_read_char(&cursor);
    }
    *count = n;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_serialize_unsubscribe(uint8_t *buffer, uint32_t size, uint8_t dup,
                                                        uint16_t packet_id, uint32_t count,
                                                        const char *const *filters, const uint16_t *filter_lens,
                                                        uint32_t *length)
{
    if (buffer == nullptr || length == nullptr || filters == nullptr || filter_lens == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    uint64_t rem_len64 = 2;
    for (uint32_t i = 0; i < count; ++i) {
        if (filters[i] == nullptr) {
            return CIRROW_ERROR_NULL_ARGUMENT;
        }
        rem_len64 += filter_lens[i] + 2u;
    }
    if (rem_len64 > UINT32_MAX
        || size < cirrow_mqtt_get_final_packet_len_with_rem_len(static_cast<uint32_t>(rem_len64))) {
        return CIRROW_MQTT_TX_BUFFER_TOO_SHORT;
    }
    uint8_t *cursor = buffer;
    uint8_t header = 0;
    cirrow_mqtt_init_header(&header, CIRROW_MQTT_PACKET_UNSUBSCRIBE, CIRROW_MQTT_QOS1, dup, 0);
    cirrow_mqtt_write_char(&cursor, header);
    cursor += cirrow_mqtt_write_rem_len(cursor, static_cast<uint32_t>(rem_len64));
    cirrow_mqtt_write_uint16(&cursor, packet_id);
    for (uint32_t i = 0; i < count; ++i) {
        cirrow_mqtt_write_utf8_string(&cursor, filters[i], filter_lens[i]);
    }
    *length = static_cast<uint32_t>(cursor - buffer);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_mqtt_deserialize_unsuback(const uint8_t *buffer, uint32_t length,
                                                       uint16_t *packet_id)
{
    int32_t type = 0;
    uint8_t dup = 0;
    Cirrow_ResponseCode_t rc = cirrow_mqtt_deserialize_ack(buffer, length, &type, &dup, packet_id);
    if (rc != CIRROW_SUCCESS) {
        return rc;
    }
    return type == CIRROW_MQTT_PACKET_UNSUBACK ? CIRROW_SUCCESS : CIRROW_ERROR;
}
