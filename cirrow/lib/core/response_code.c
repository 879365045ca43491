/*
 * Turns a numeric response code of the library into an English sentence for logs and messages. The
 * texts sit in one constant table of code and text pairs, and a single lookup function halves the
 * table until it hits the code. The lookup works only while the rows stand in ascending numeric
 * order, so a new code has to go in at its numeric place, not at the end or beside a related name.
 * Nothing is allocated or written, so calls need no set-up, lock or clean-up. A code without a row
 * still gets a text, so callers can print the result without testing it.
 */
#include "core/response_code.h"

#include <stddef.h>

/* One row of the table. The rows are initialised by position, code first and text second, so the
   order of the two members here must stay in step with them. */
typedef struct {
    /* Sort key of the table. The lookup compares it as a signed number, so negative codes come
       before zero, and among them the one farthest from zero comes first: -30, -20, -10, 0, 10 is
       a valid order. Each value should appear once. With two rows for one code the search returns
       whichever it probes first, and that depends on the length of the table. */
    int32_t code;
    /* Points to a string literal, which lives as long as the program. The lookup hands out this
       very pointer, so a caller may keep it but must neither free nor change the text. */
    const char *text;
} CodeText;

/* Sorted by code, so the lookup is a binary search. */
static const CodeText code_texts[] = {
    {CIRROW_S3_UPLOAD_OBJECT_TOO_SMALL, "S3 UPLOAD: the object size is too small to upload via a multipart request."},
    {CIRROW_S3_UPLOAD_ETAG_TOO_LONG, "S3 UPLOAD: the length of the upload part etag exceeds the allowed maximum."},
    {CIRROW_S3_UPLOAD_KEY_TOO_LONG, "S3 UPLOAD: the length of the targeted object name exceeds S3's maximum."},
    {CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_LONG, "S3 UPLOAD: the length of the targeted bucket name exceeds S3's maximum."},
    {CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_SHORT, "S3 UPLOAD: the length of the targeted bucket name doesn't exceed S3's minimum."},
    {CIRROW_S3_UPLOAD_NOT_YIELDABLE, "S3 UPLOAD: the current upload state is not appropriate for a yield."},
    {CIRROW_S3_UPLOAD_BUSY, "S3 UPLOAD: attempting to start upload when another is yet to complete."},
    {CIRROW_S3_UPLOAD_STATE_MISMATCH, "S3 UPLOAD: the current upload state does not match the expected value."},
    {CIRROW_XML_ELEMENT_NOT_FOUND, "XML: failed to find the given element within the XML string."},
    {CIRROW_XML_BUFFER_TOO_SHORT, "XML: a buffer wasn't large enough for the full number of bytes required for part of an XML document."},
    {CIRROW_XML_WRITE_ERROR, "XML: error while attempting to write an XML document to a buffer."},
    {CIRROW_XML_INVALID_CHARACTER, "XML: an invalid character was parsed within the XML string."},
    {CIRROW_XML_TOO_FEW_TOKENS, "XML: not enough tokens were provided to fully parse the XML string."},
    {CIRROW_XML_INCOMPLETE, "XML: the XML string is not a full document, more data expected."},
    {CIRROW_XML_PARSE_ERROR, "XML: error while parsing the XML string."},
    {CIRROW_DEVICE_STATUS_NO_MESSAGES_CLIENT, "DEVICE STATUS: device status client does not have a reference to an device messages client required for the action"},
    {CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS, "DEVICE MESSAGES: credentials required for requested action are missing."},
    {CIRROW_FILE_TRANSFER_NOTHING_TO_DO, "FILE TRANSFER: attempt to yield to a file transfer job when there is nothing to do."},
    {CIRROW_FILE_TRANSFER_WRITE_FAILED, "FILE TRANSFER: failed to write downloaded data to file."},
    {CIRROW_S3_DOWNLOAD_OFFSET_BEYOND_END, "S3 DOWNLOAD: the initial offset supplied by the caller is larger than the size of the object."},
    {CIRROW_S3_DOWNLOAD_ETAG_MISMATCH, "S3 DOWNLOAD: the ETag supplied by the caller does not match that returned by S3."},
    {CIRROW_S3_DOWNLOAD_KEY_TOO_LONG, "S3 DOWNLOAD: the length of the targeted object name exceeds S3's maximum."},
    {CIRROW_S3_DOWNLOAD_BUCKET_NAME_TOO_LONG, "S3 DOWNLOAD: the length of the targeted bucket name exceeds S3's maximum."},
    {CIRROW_S3_DOWNLOAD_NOT_YIELDABLE, "S3 DOWNLOAD: the current download state is not appropriate for a yield."},
    {CIRROW_S3_DOWNLOAD_STATE_MISMATCH, "S3 DOWNLOAD: the current download state does not match the expected value."},
    {CIRROW_S3_BAD_REQUEST, "S3: the SDK produced a bad request."},
    {CIRROW_S3_FORBIDDEN, "S3: the current operation failed with a 403 forbidden error."},
    {CIRROW_S3_NOT_YIELDABLE, "S3: the current client state is not appropriate for a yield."},
    {CIRROW_S3_CLIENT_STATE_MISMATCH, "S3: the current client state does not match the expected value."},
    {CIRROW_S3_CLIENT_BUSY, "S3: attempt to send a request through an S3 client that is yet to finish its current request."},
    {CIRROW_S3_PARSE_ERROR, "S3: failed to parse an S3 response."},
    {CIRROW_S3_OBJECT_TOO_LARGE, "S3: the size of the requested object is too large for internal buffers."},
    {CIRROW_S3_OBJECT_ARCHIVED, "S3: object has been moved to Glacier storage."},
    {CIRROW_S3_NO_SUCH_OBJECT, "S3: object does not exist or is a delete marker."},
    {CIRROW_S3_UNHANDLED_STATUS, "S3: unhandled response code."},
    {CIRROW_WEBSOCKET_ACCEPT_KEY_MISMATCH, "WEBSOCKETS: WebSocket handshake response accept key could not be verified."},
    {CIRROW_WEBSOCKET_HANDSHAKE_ERROR, "WEBSOCKETS: WebSocket handshake error."},
    {CIRROW_AUTH_CONNECTION_STRING_REJECTED, "AUTH: the validate connection string endpoint has indicated the credentials are invalid."},
    {CIRROW_AUTH_POOL_OR_HOST_MISMATCH, "AUTH: the user pool and Cirrow API host of the incoming credentials don't match those currently in use by the app."},
    {CIRROW_AUTH_NOT_YIELDABLE, "AUTH: the current auth state is not appropriate for a yield."},
    {CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED, "AUTH: the new credentials callback returned an error."},
    {CIRROW_AUTH_PARSE_ERROR, "AUTH: error parsing authentication data."},
    {CIRROW_AUTH_SRP_ERROR, "AUTH: error with SRP authentication flow."},
    {CIRROW_AUTH_STATE_MISMATCH, "AUTH: the current auth state does not match the expected value."},
    {CIRROW_AUTH_ERROR, "AUTH: error."},
    {CIRROW_SHADOW_REJECTED, "SHADOW: action rejected. Not necessarily an error - if a GET is rejected it means the shadow does not exist."},
    {CIRROW_SHADOW_TIMEOUT, "SHADOW: action timed out."},
    {CIRROW_SHADOW_REGISTRY_FULL, "SHADOW: property cannot be subscribed to because the registry is full."},
    {CIRROW_SHADOW_TOO_MANY_PENDING, "SHADOW: action couldn't be completed. Too many requests pending."},
    {CIRROW_JSON_KEY_NOT_FOUND, "JSON: failed to find the given key within the JSON string."},
    {CIRROW_JSON_INVALID_TYPE, "JSON: the JSON data type isn't valid."},
    {CIRROW_JSON_BUFFER_TOO_SHORT, "JSON: a buffer wasn't large enough for the full number of bytes required for part of a JSON document."},
    {CIRROW_JSON_WRITE_ERROR, "JSON: error while attempting to write a JSON document to a buffer."},
    {CIRROW_JSON_PARSE_ERROR, "JSON: error while parsing the JSON string."},
    {CIRROW_MQTT_CONNACK_NOT_AUTHORIZED, "MQTT: connect request failed; server failed to authenticate the request."},
    {CIRROW_MQTT_CONNACK_BAD_USERDATA, "MQTT: connect request failed; server returned a bad userdata error."},
    {CIRROW_MQTT_CONNACK_SERVER_UNAVAILABLE, "MQTT: connect request failed; server returned an unavailable error."},
    {CIRROW_MQTT_CONNACK_IDENTIFIER_REJECTED, "MQTT: connect request failed; server returned an identifier rejected error."},
    {CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION, "MQTT: connect request failed; server returned unacceptable protocol version error."},
    {CIRROW_MQTT_CONNACK_OTHER_ERROR, "MQTT: connect request failed; server returned an unknown error."},
    {CIRROW_MQTT_BAD_REMAINING_LENGTH, "MQTT: failed to decode the remaining packet length on incoming packet."},
    {CIRROW_MQTT_MAX_SUBSCRIPTIONS, "MQTT: the client is subscribed to the maximum possible number of subscriptions."},
    {CIRROW_MQTT_TX_BUFFER_TOO_SHORT, "MQTT: the TX buffer is too short for the outgoing message; request failed."},
    {CIRROW_MQTT_RX_BUFFER_OVERFLOW, "MQTT: the RX buffer received an oversized message; message dropped."},
    {CIRROW_MQTT_RX_CORRUPT_MESSAGE, "MQTT: the RX buffer received a corrupt or unexpected message."},
    {CIRROW_MQTT_CLIENT_NOT_IDLE, "MQTT: request made while client is not idle."},
    {CIRROW_MQTT_CLIENT_STATE_MISMATCH, "MQTT: the current client state does not match the expected value."},
    {CIRROW_MQTT_TLS_TIMEOUT, "MQTT: a timeout occurred while waiting for the TLS request to complete."},
    {CIRROW_MQTT_CONNECTION_FAILED, "MQTT: a connection could not be established."},
    {CIRROW_HTTP_RESPONSE_TIMEOUT, "HTTP: the response was not received within the timeout window."},
    {CIRROW_HTTP_MALFORMED_RESPONSE, "HTTP: the response was not formatted as expected."},
    {CIRROW_HTTP_TX_BUFFER_TOO_SHORT, "HTTP: the TX buffer is too short for the outgoing message; request failed."},
    {CIRROW_HTTP_RX_BUFFER_OVERFLOW, "HTTP: the RX buffer received an oversized message; message dropped."},
    {CIRROW_HTTP_NOTHING_TO_DO, "HTTP: either there's no work to do, or the client state isn't appropriate for a yield."},
    {CIRROW_HTTP_CONNECT_FAILED, "HTTP: the client failed to connect after its retry attempts."},
    {CIRROW_HTTP_NOT_READY_TO_CONNECT, "HTTP: the client is not in an appropriate state to connect."},
    {CIRROW_HTTP_NOT_READY_FOR_REQUEST, "HTTP: the client is not in an appropriate state to handle a new request."},
    {CIRROW_HTTP_NETWORK_STATE_MISMATCH, "HTTP: the current client network connection state does not match the expected value."},
    {CIRROW_HTTP_CLIENT_STATE_MISMATCH, "HTTP: the current client state does not match the expected value for the current operation."},
    {CIRROW_NETWORK_PHYSICAL_LAYER_DISCONNECTED, "NETWORK: the physical layer is disconnected."},
    {CIRROW_NETWORK_ALREADY_CONNECTED, "NETWORK: connection attempted when already connected."},
    {CIRROW_NETWORK_RECONNECT_TIMEOUT, "NETWORK: reconnect attempt timed out."},
    {CIRROW_NETWORK_DISCONNECTED, "NETWORK: returned when the network is disconnected and reconnect is either disabled or the physical layer is disconnected."},
    {CIRROW_SSL_WRITE_RETRY, "SSL: socket currently unavailable to perform write, retry later."},
    {CIRROW_SSL_CONNECTION_NOT_OPEN, "SSL: attempt to perform read or write on a closed connection."},
    {CIRROW_SSL_RNG_INIT_FAILED, "SSL: failed to initialize random number generation."},
    {CIRROW_SSL_SERVER_NAME_MISMATCH, "SSL: server name verification failure."},
    {CIRROW_SSL_NOTHING_TO_READ, "SSL: nothing to read in TLS read buffer."},
    {CIRROW_SSL_READ_TIMEOUT, "SSL: read timed out."},
    {CIRROW_SSL_READ_ERROR, "SSL: read error."},
    {CIRROW_SSL_WRITE_TIMEOUT, "SSL: write timed out."},
    {CIRROW_SSL_WRITE_ERROR, "SSL: write error."},
    {CIRROW_SSL_CONNECTION_CLOSED, "SSL: the connection has been closed."},
    {CIRROW_SSL_HANDSHAKE_TIMEOUT, "SSL: TLS handshake timed out."},
    {CIRROW_SSL_HANDSHAKE_ERROR, "SSL: error occurred while waiting for TLS handshake to complete."},
    {CIRROW_SSL_HANDSHAKE_FAILED, "SSL: TLS handshake failed."},
    {CIRROW_SSL_INVALID_ROOT_CERT, "SSL: invalid root certificate."},
    {CIRROW_SSL_INIT_ERROR, "SSL: initialization error at TLS layer."},
    {CIRROW_SSL_GENERAL_ERROR, "SSL: an unknown error occurred."},
    {CIRROW_TCP_SOCKET_OPEN_FAILED, "TCP: requested socket could not be opened."},
    {CIRROW_TCP_NO_ENDPOINT, "TCP: no endpoint provided to the network interface."},
    {CIRROW_TCP_SERVER_NOT_FOUND, "TCP: returned when the server is unknown."},
    {CIRROW_TCP_SETUP_ERROR, "TCP: error setting up socket parameters."},
    {CIRROW_TCP_CONNECTION_FAILED, "TCP: the connection could not be established."},
    {CIRROW_CLIENT_STATE_MISMATCH, "CLIENT: the current client state does not match the expected value."},
    {CIRROW_ERROR_PROVISIONING_STRING_EXPIRED, "The provided provisioning string is no longer valid. Please request another one."},
    {CIRROW_ERROR_SERVICE_UNAVAILABLE, "A service required for the operation is temporarily unavailable."},
    {CIRROW_ERROR_TIMEOUT, "An operation-specific timeout elapsed."},
    {CIRROW_ERROR_INVALID_ARGUMENT, "A required argument was non-null but not in a valid state."},
    {CIRROW_ERROR_NOT_AUTHORIZED, "The attempted action is not authorized."},
    {CIRROW_ERROR_BUFFER_TOO_SHORT, "The buffer was too short for requirements."},
    {CIRROW_ERROR_NULL_ARGUMENT, "A required argument was passed as null."},
    {CIRROW_ERROR, "Error. No further information available."},
    {CIRROW_SUCCESS, "Success."},
    {CIRROW_MQTT_CONNACK_ACCEPTED, "MQTT: connection request accepted."},
    {CIRROW_MQTT_NOTHING_TO_READ, "MQTT: attempt to read from empty TLS buffer."},
    {CIRROW_NETWORK_RECONNECTED, "NETWORK: auto-reconnect successful"},
    {CIRROW_NETWORK_RECONNECTING, "NETWORK: the network has disconnected; reconnecting."},
    {CIRROW_NETWORK_MANUALLY_DISCONNECTED, "NETWORK: the network has been manually disconnected."},
    {CIRROW_NETWORK_PHYSICAL_LAYER_CONNECTED, "NETWORK: the network physical layer is connected."},
    {CIRROW_NETWORK_CONNECTING, "NETWORK: connection in progress."},
    {CIRROW_NETWORK_HANDSHAKING, "NETWORK: handshake in progress."},
    {CIRROW_HTTP_CONNECT_RETRY, "HTTP: the connection to the HTTP server failed but will be retried."},
    {CIRROW_HTTP_NOTHING_TO_READ, "HTTP: attempt to read from empty TLS buffer."},
    {CIRROW_HTTP_MORE_TO_READ, "HTTP: there's more to read in the network buffer - retry."},
    {CIRROW_JSON_MEMBER_EQUAL, "JSON: member exists; value equal."},
    {CIRROW_JSON_MEMBER_NOT_EQUAL, "JSON: member exists; value not equal."},
    {CIRROW_JSON_MEMBER_TYPE_MISMATCH, "JSON: member exists; value type is not as expected."},
    {CIRROW_JSON_MEMBER_MISSING, "JSON: member does not exist."},
};

/* Finds the text by binary search and never returns null. The table has 129 rows, so at most 8
   rows are probed. For example, CIRROW_SUCCESS is row 113 counted from 0: the search probes row
   64, whose code is smaller, then row 97, also smaller, then row 113, which matches. */
const char *cirrow_response_code_description(int32_t code)
{
    /* 1 is not in the enumeration but has always read as success. */
    if (code == 1) {
        /* Answered ahead of the search because 1 has no row: the loop would run out of rows and
           report an undefined error for a result that counts as success. The wording equals that
           of the CIRROW_SUCCESS row, so the two should be changed together. */
        return "Success.";
    }
    /* The search covers the rows from low up to, but not including, high. At the start of each
       round the rows below low hold smaller codes and the rows from high onwards hold larger ones,
       so a match can only lie between the two. */
    size_t low = 0;
    /* The row count comes from the array itself, so adding or removing a row needs no second edit.
       It is one past the last row and is therefore never used as an index. */
    size_t high = sizeof(code_texts) / sizeof(code_texts[0]);
    /* An empty range means that no row has the code. Each round either returns or removes at least
       the probed row from the range, so the loop is bound to end. */
    while (low < high) {
        /* The division rounds down, which keeps mid below high: with low 98 and high 129 it gives
           98 + 31 / 2 = 113. Adding half the distance to low avoids forming low + high, a sum that
           could wrap for huge ranges. */
        size_t mid = low + (high - low) / 2;
        /* Equality is tested first, so the comparison below only has to tell smaller from larger. */
        if (code_texts[mid].code == code) {
            return code_texts[mid].text;
        }
        if (code_texts[mid].code < code) {
            /* The probed row is ruled out, so the range restarts just after it. Setting low to mid
               would hang once a single row is left: low 5 and high 6 give mid 5 again and again. */
            low = mid + 1;
        } else {
            /* High is exclusive, so this already drops the probed row. Taking one more off would
               skip a row that has not been compared, and with mid at 0 it would wrap the unsigned
               index round to its largest value. */
            high = mid;
        }
    }
    /* Reached for a code that falls between two rows or beyond either end of the table. An
       enumerator added without a row also ends up here, with no complaint from the compiler. The
       text does not contain the number, so a caller that logs it should print the code as well. */
    return "Undefined internal error.";
}
