/*
 * Declares builders and readers for MQTT 3.1.1 packets and the parameter structs that describe
 * them. A serialize call takes a buffer with its size and hands the packet length back through a
 * pointer; a deserialize call takes received bytes with their length and fills the caller's output
 * variables. Since no connection object is passed in, choosing packet identifiers, resending and
 * matching an acknowledgement to its request stay with the caller.
 */
#ifndef CIRROW_CORE_MQTT_PACKET_H
#define CIRROW_CORE_MQTT_PACKET_H

// MQTT 3.1.1 control packets: byte-exact builders and readers over caller
// buffers. Nothing here allocates or keeps state.

#include "core/response_code.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The numbers are wire values: MQTT puts the type in the upper four bits of a packet's first byte.
// SUBSCRIBE, 8, with its required flag bits 0010 becomes 0x82, so no entry may be renumbered.
typedef enum Cirrow_MQTT_PacketType {
    CIRROW_MQTT_PACKET_CONNECT = 1,
    CIRROW_MQTT_PACKET_CONNACK = 2,
    CIRROW_MQTT_PACKET_PUBLISH = 3,
    CIRROW_MQTT_PACKET_PUBACK = 4,
    CIRROW_MQTT_PACKET_PUBREC = 5,
    CIRROW_MQTT_PACKET_PUBREL = 6,
    CIRROW_MQTT_PACKET_PUBCOMP = 7,
    CIRROW_MQTT_PACKET_SUBSCRIBE = 8,
    CIRROW_MQTT_PACKET_SUBACK = 9,
    CIRROW_MQTT_PACKET_UNSUBSCRIBE = 10,
    CIRROW_MQTT_PACKET_UNSUBACK = 11,
    CIRROW_MQTT_PACKET_PINGREQ = 12,
    CIRROW_MQTT_PACKET_PINGRESP = 13,
    CIRROW_MQTT_PACKET_DISCONNECT = 14,
} Cirrow_MQTT_PacketType_t;

// In a PUBLISH header the QoS sits in bits 1 and 2, so QoS 1 contributes 0x02 to the first byte.
// QoS 2 has no value here, although the packet types of its handshake are listed above.
typedef enum Cirrow_MQTT_QoS {
    CIRROW_MQTT_QOS0 = 0,
    CIRROW_MQTT_QOS1 = 1,
} Cirrow_MQTT_QoS_t;

// Sent as the protocol level byte of CONNECT; it is a level number, not the major version.
#define CIRROW_MQTT_VERSION_3_1_1 4

typedef struct Cirrow_MQTT_WillOptions {
    // Four characters fill the array and leave no room for a NUL, so compare it with memcmp and a
    // length of 4, not as a string.
    char struct_id[4];  // "MQTW"
    const char *topic_name;
    uint16_t topic_name_len;
    const char *message;
    uint16_t message_len;
    uint8_t is_retained;
    int32_t qos;
} Cirrow_MQTT_WillOptions;

// Strings are borrowed pointers with explicit 16-bit lengths, matching MQTT's two-byte length
// prefix, so the caller keeps them alive during a call. On the wire the payload order is client
// id, will topic, will message, user name, password.
typedef struct Cirrow_MQTT_ConnectParams {
    char struct_id[4];  // "MQTC"
    int32_t mqtt_version;
    const char *client_id;
    uint16_t client_id_len;
    // Zero turns keep-alive off in MQTT; the largest value, 65535, is a little over 18 hours.
    uint16_t keep_alive_interval_secs;
    uint8_t clean_session;
    // In MQTT the will topic and message are present in the payload only when this flag is set.
    uint8_t will_flag;
    Cirrow_MQTT_WillOptions will;
    const char *username;
    uint16_t username_len;
    const char *password;
    uint16_t password_len;
} Cirrow_MQTT_ConnectParams;

typedef struct Cirrow_MQTT_PublishMessageParams {
    int32_t qos;
    uint8_t is_retained;
    uint8_t is_duplicate;
    // MQTT sends an identifier only for QoS above 0, where it must not be zero.
    uint16_t id;
    void *payload;
    uint32_t payload_len;
} Cirrow_MQTT_PublishMessageParams;

// Fixed header and remaining length.
Cirrow_ResponseCode_t cirrow_mqtt_init_header(uint8_t *header, int32_t type, int32_t qos, uint8_t dup,
                                              uint8_t retain);
// MQTT stores this length seven bits per byte, lowest group first, with the top bit meaning that
// more follows: 321 is 65 + 2 * 128 and becomes C1 02. Four bytes reach at most 268435455.
uint32_t cirrow_mqtt_write_rem_len(uint8_t *buffer, uint32_t value);
// Reads at most four length bytes, never more than `available`.
Cirrow_ResponseCode_t cirrow_mqtt_decode_rem_len(const uint8_t *buffer, uint32_t available, uint32_t *value,
                                                 uint32_t *count);
// A packet is one header byte, one to four length bytes and the remaining length: 127 gives 129
// bytes in total, but 128 needs a second length byte and gives 131.
uint32_t cirrow_mqtt_get_final_packet_len_with_rem_len(uint32_t rem_len);

// Primitive fields; the cursor advances past what was written or read.
void cirrow_mqtt_write_char(uint8_t **cursor, uint8_t value);
// No end pointer is passed, so the caller must know that a byte is left; the same holds for the
// two bytes of cirrow_mqtt_read_uint16.
uint8_t cirrow_mqtt_read_char(const uint8_t **cursor);
void cirrow_mqtt_write_uint16(uint8_t **cursor, uint16_t value);
uint16_t cirrow_mqtt_read_uint16(const uint8_t **cursor);
// The cursor carries no limit, so room for length + 2 bytes must be assured beforehand. The prefix
// can express at most 65535.
Cirrow_ResponseCode_t cirrow_mqtt_write_utf8_string(uint8_t **cursor, const char *bytes, uint32_t length);
Cirrow_ResponseCode_t cirrow_mqtt_read_string(const char **bytes, uint16_t *length, const uint8_t **cursor,
                                              const uint8_t *end);

// CONNECT / CONNACK.
Cirrow_ResponseCode_t cirrow_mqtt_init_connect_flags(uint8_t *flags, const Cirrow_MQTT_ConnectParams *params);
uint32_t cirrow_mqtt_get_connect_packet_length(const Cirrow_MQTT_ConnectParams *params);
Cirrow_ResponseCode_t cirrow_mqtt_serialize_connect(uint8_t *buffer, uint32_t size,
                                                    const Cirrow_MQTT_ConnectParams *params, uint32_t *length);
// Two response codes come back, the return value and *code, and both need checking.
Cirrow_ResponseCode_t cirrow_mqtt_deserialize_connack(const uint8_t *buffer, uint32_t length,
                                                      uint8_t *session_present, Cirrow_ResponseCode_t *code);

// PUBLISH.
Cirrow_ResponseCode_t cirrow_mqtt_serialize_publish(uint8_t *buffer, uint32_t size, uint8_t dup, int32_t qos,
                                                    uint8_t retain, uint16_t packet_id, const char *topic,
                                                    uint16_t topic_len, const void *payload,
                                                    uint32_t payload_len, uint32_t *length);
Cirrow_ResponseCode_t cirrow_mqtt_deserialize_publish(const uint8_t *buffer, uint32_t length, uint8_t *dup,
                                                      int32_t *qos, uint8_t *retain, uint16_t *packet_id,
                                                      const char **topic, uint16_t *topic_len,
                                                      const uint8_t **payload, uint32_t *payload_len);

// Acknowledgements and the two-byte packets.
Cirrow_ResponseCode_t cirrow_mqtt_serialize_ack(uint8_t *buffer, uint32_t size, int32_t type, uint8_t dup,
                                                uint16_t packet_id, uint32_t *length);
// These packets are four bytes long: a PUBACK for identifier 10 is 40 02 00 0A.
Cirrow_ResponseCode_t cirrow_mqtt_deserialize_ack(const uint8_t *buffer, uint32_t length, int32_t *type,
                                                  uint8_t *dup, uint16_t *packet_id);
Cirrow_ResponseCode_t cirrow_mqtt_serialize_zero(uint8_t *buffer, uint32_t size, int32_t type,
                                                 uint32_t *length);

// SUBSCRIBE / SUBACK / UNSUBSCRIBE / UNSUBACK.
Cirrow_ResponseCode_t cirrow_mqtt_serialize_subscribe(uint8_t *buffer, uint32_t size, uint8_t dup,
                                                      uint16_t packet_id, uint32_t count,
                                                      const char *const *filters, const uint16_t *filter_lens,
                                                      const int32_t *qos_values, uint32_t *length);
// granted_qos needs room for max_count entries. SUBACK lists one result per requested filter, in
// request order, with 0x80 for a refused one.
Cirrow_ResponseCode_t cirrow_mqtt_deserialize_suback(const uint8_t *buffer, uint32_t length, uint16_t *packet_id,
                                                     uint32_t max_count, uint32_t *count, uint8_t *granted_qos);
// filters and filter_lens are parallel arrays of count entries.
Cirrow_ResponseCode_t cirrow_mqtt_serialize_unsubscribe(uint8_t *buffer, uint32_t size, uint8_t dup,
                                                        uint16_t packet_id, uint32_t count,
                                                        const char *const *filters, const uint16_t *filter_lens,
                                                        uint32_t *length);
Cirrow_ResponseCode_t cirrow_mqtt_deserialize_unsuback(const uint8_t *buffer, uint32_t length,
                                                       uint16_t *packet_id);

#ifdef __cplusplus
}
#endif

#endif
