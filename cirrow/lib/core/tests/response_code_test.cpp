/*
 * Checks the response code constants and the text lookup cirrow_response_code_description()
 * against one table of literals. The first test walks the table and compares both the constants
 * and the lookup with it. The second looks at the table's texts alone and never calls the lookup,
 * so it vouches for the real texts only together with the first. The third leaves the table and
 * covers the success texts of 0 and 1 and the fallback text for numbers that have no row. The
 * table is constant and the tests share nothing else, so they can run in any order.
 */
#include "core/response_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// One expected row: a constant as the header defines it, beside the number and the text written
// out as literals. Keeping the number apart from the constant means that a renumbered constant
// cannot carry the expectation along with it.
struct CodeText {
    // Filled from the constant in core/response_code.h, so it follows whatever the header says.
    // For CIRROW_TCP_SETUP_ERROR, for instance, the value found there has to turn out as -302.
    int32_t named;
    // Signed, because the sign is part of the code: -401 is an SSL initialization error, while 401
    // says that a JSON member exists with an equal value. Dropping the sign would mix up the two
    // texts.
    int32_t code;
    // Points at a string literal, which lives as long as the program, so a row owns nothing and
    // needs no clean-up.
    const char *text;
};

// Rows start at 0 and fall to -1808, then the positive codes rise from 101 to 404; keeping that
// order makes a duplicate or a gap easy to spot. The hundreds group the codes by area, but
// separately for each sign: -301 to -305 belong to TCP and 301 to 303 to HTTP. A new row also
// needs the row count in the first test raised, and its number taken out of the third test's list
// of unknown codes if it stands there, as -9 and -416 do now.
const CodeText kCodes[] = {
    {CIRROW_SUCCESS, 0, "Success."},
    {CIRROW_ERROR, -1, "Error. No further information available."},
    {CIRROW_ERROR_NULL_ARGUMENT, -2, "A required argument was passed as null."},
    {CIRROW_ERROR_BUFFER_TOO_SHORT, -3, "The buffer was too short for requirements."},
    {CIRROW_ERROR_NOT_AUTHORIZED, -4, "The attempted action is not authorized."},
    {CIRROW_ERROR_INVALID_ARGUMENT, -5, "A required argument was non-null but not in a valid state."},
    {CIRROW_ERROR_TIMEOUT, -6, "An operation-specific timeout elapsed."},
    {CIRROW_ERROR_SERVICE_UNAVAILABLE, -7, "A service required for the operation is temporarily unavailable."},
    {CIRROW_ERROR_PROVISIONING_STRING_EXPIRED, -8, "The provided provisioning string is no longer valid. Please request another one."},
    {CIRROW_CLIENT_STATE_MISMATCH, -101, "CLIENT: the current client state does not match the expected value."},
    {CIRROW_TCP_CONNECTION_FAILED, -301, "TCP: the connection could not be established."},
    {CIRROW_TCP_SETUP_ERROR, -302, "TCP: error setting up socket parameters."},
    {CIRROW_TCP_SERVER_NOT_FOUND, -303, "TCP: returned when the server is unknown."},
    {CIRROW_TCP_NO_ENDPOINT, -304, "TCP: no endpoint provided to the network interface."},
    {CIRROW_TCP_SOCKET_OPEN_FAILED, -305, "TCP: requested socket could not be opened."},
    {CIRROW_SSL_GENERAL_ERROR, -400, "SSL: an unknown error occurred."},
    {CIRROW_SSL_INIT_ERROR, -401, "SSL: initialization error at TLS layer."},
    {CIRROW_SSL_INVALID_ROOT_CERT, -402, "SSL: invalid root certificate."},
    {CIRROW_SSL_HANDSHAKE_FAILED, -403, "SSL: TLS handshake failed."},
    {CIRROW_SSL_HANDSHAKE_ERROR, -404, "SSL: error occurred while waiting for TLS handshake to complete."},
    {CIRROW_SSL_HANDSHAKE_TIMEOUT, -405, "SSL: TLS handshake timed out."},
    {CIRROW_SSL_CONNECTION_CLOSED, -406, "SSL: the connection has been closed."},
    {CIRROW_SSL_WRITE_ERROR, -407, "SSL: write error."},
    {CIRROW_SSL_WRITE_TIMEOUT, -408, "SSL: write timed out."},
    {CIRROW_SSL_READ_ERROR, -409, "SSL: read error."},
    {CIRROW_SSL_READ_TIMEOUT, -410, "SSL: read timed out."},
    {CIRROW_SSL_NOTHING_TO_READ, -411, "SSL: nothing to read in TLS read buffer."},
    {CIRROW_SSL_SERVER_NAME_MISMATCH, -412, "SSL: server name verification failure."},
    {CIRROW_SSL_RNG_INIT_FAILED, -413, "SSL: failed to initialize random number generation."},
    {CIRROW_SSL_CONNECTION_NOT_OPEN, -414, "SSL: attempt to perform read or write on a closed connection."},
    {CIRROW_SSL_WRITE_RETRY, -415, "SSL: socket currently unavailable to perform write, retry later."},
    {CIRROW_NETWORK_DISCONNECTED, -501, "NETWORK: returned when the network is disconnected and reconnect is either disabled or the physical layer is disconnected."},
    {CIRROW_NETWORK_RECONNECT_TIMEOUT, -502, "NETWORK: reconnect attempt timed out."},
    {CIRROW_NETWORK_ALREADY_CONNECTED, -503, "NETWORK: connection attempted when already connected."},
    {CIRROW_NETWORK_PHYSICAL_LAYER_DISCONNECTED, -504, "NETWORK: the physical layer is disconnected."},
    {CIRROW_HTTP_CLIENT_STATE_MISMATCH, -601, "HTTP: the current client state does not match the expected value for the current operation."},
    {CIRROW_HTTP_NETWORK_STATE_MISMATCH, -602, "HTTP: the current client network connection state does not match the expected value."},
    {CIRROW_HTTP_NOT_READY_FOR_REQUEST, -603, "HTTP: the client is not in an appropriate state to handle a new request."},
    {CIRROW_HTTP_NOT_READY_TO_CONNECT, -604, "HTTP: the client is not in an appropriate state to connect."},
    {CIRROW_HTTP_CONNECT_FAILED, -605, "HTTP: the client failed to connect after its retry attempts."},
    {CIRROW_HTTP_NOTHING_TO_DO, -606, "HTTP: either there's no work to do, or the client state isn't appropriate for a yield."},
    {CIRROW_HTTP_RX_BUFFER_OVERFLOW, -607, "HTTP: the RX buffer received an oversized message; message dropped."},
    {CIRROW_HTTP_TX_BUFFER_TOO_SHORT, -608, "HTTP: the TX buffer is too short for the outgoing message; request failed."},
    {CIRROW_HTTP_MALFORMED_RESPONSE, -609, "HTTP: the response was not formatted as expected."},
    {CIRROW_HTTP_RESPONSE_TIMEOUT, -610, "HTTP: the response was not received within the timeout window."},
    {CIRROW_MQTT_CONNECTION_FAILED, -701, "MQTT: a connection could not be established."},
    {CIRROW_MQTT_TLS_TIMEOUT, -702, "MQTT: a timeout occurred while waiting for the TLS request to complete."},
    {CIRROW_MQTT_CLIENT_STATE_MISMATCH, -703, "MQTT: the current client state does not match the expected value."},
    {CIRROW_MQTT_CLIENT_NOT_IDLE, -704, "MQTT: request made while client is not idle."},
    {CIRROW_MQTT_RX_CORRUPT_MESSAGE, -705, "MQTT: the RX buffer received a corrupt or unexpected message."},
    {CIRROW_MQTT_RX_BUFFER_OVERFLOW, -706, "MQTT: the RX buffer received an oversized message; message dropped."},
    {CIRROW_MQTT_TX_BUFFER_TOO_SHORT, -707, "MQTT: the TX buffer is too short for the outgoing message; request failed."},
    {CIRROW_MQTT_MAX_SUBSCRIPTIONS, -708, "MQTT: the client is subscribed to the maximum possible number of subscriptions."},
    {CIRROW_MQTT_BAD_REMAINING_LENGTH, -709, "MQTT: failed to decode the remaining packet length on incoming packet."},
    {CIRROW_MQTT_CONNACK_OTHER_ERROR, -710, "MQTT: connect request failed; server returned an unknown error."},
    {CIRROW_MQTT_CONNACK_BAD_PROTOCOL_VERSION, -711, "MQTT: connect request failed; server returned unacceptable protocol version error."},
    {CIRROW_MQTT_CONNACK_IDENTIFIER_REJECTED, -712, "MQTT: connect request failed; server returned an identifier rejected error."},
    {CIRROW_MQTT_CONNACK_SERVER_UNAVAILABLE, -713, "MQTT: connect request failed; server returned an unavailable error."},
    {CIRROW_MQTT_CONNACK_BAD_USERDATA, -714, "MQTT: connect request failed; server returned a bad userdata error."},
    {CIRROW_MQTT_CONNACK_NOT_AUTHORIZED, -715, "MQTT: connect request failed; server failed to authenticate the request."},
    {CIRROW_JSON_PARSE_ERROR, -801, "JSON: error while parsing the JSON string."},
    {CIRROW_JSON_WRITE_ERROR, -802, "JSON: error while attempting to write a JSON document to a buffer."},
    {CIRROW_JSON_BUFFER_TOO_SHORT, -803, "JSON: a buffer wasn't large enough for the full number of bytes required for part of a JSON document."},
    {CIRROW_JSON_INVALID_TYPE, -804, "JSON: the JSON data type isn't valid."},
    {CIRROW_JSON_KEY_NOT_FOUND, -805, "JSON: failed to find the given key within the JSON string."},
    {CIRROW_SHADOW_TOO_MANY_PENDING, -901, "SHADOW: action couldn't be completed. Too many requests pending."},
    {CIRROW_SHADOW_REGISTRY_FULL, -902, "SHADOW: property cannot be subscribed to because the registry is full."},
    {CIRROW_SHADOW_TIMEOUT, -903, "SHADOW: action timed out."},
    {CIRROW_SHADOW_REJECTED, -904, "SHADOW: action rejected. Not necessarily an error - if a GET is rejected it means the shadow does not exist."},
    {CIRROW_AUTH_ERROR, -1001, "AUTH: error."},
    {CIRROW_AUTH_STATE_MISMATCH, -1002, "AUTH: the current auth state does not match the expected value."},
    {CIRROW_AUTH_SRP_ERROR, -1003, "AUTH: error with SRP authentication flow."},
    {CIRROW_AUTH_PARSE_ERROR, -1004, "AUTH: error parsing authentication data."},
    {CIRROW_AUTH_CREDENTIALS_CALLBACK_FAILED, -1005, "AUTH: the new credentials callback returned an error."},
    {CIRROW_AUTH_NOT_YIELDABLE, -1006, "AUTH: the current auth state is not appropriate for a yield."},
    {CIRROW_AUTH_POOL_OR_HOST_MISMATCH, -1007, "AUTH: the user pool and Cirrow API host of the incoming credentials don't match those currently in use by the app."},
    {CIRROW_AUTH_CONNECTION_STRING_REJECTED, -1008, "AUTH: the validate connection string endpoint has indicated the credentials are invalid."},
    {CIRROW_WEBSOCKET_HANDSHAKE_ERROR, -1101, "WEBSOCKETS: WebSocket handshake error."},
    {CIRROW_WEBSOCKET_ACCEPT_KEY_MISMATCH, -1102, "WEBSOCKETS: WebSocket handshake response accept key could not be verified."},
    {CIRROW_S3_UNHANDLED_STATUS, -1201, "S3: unhandled response code."},
    {CIRROW_S3_NO_SUCH_OBJECT, -1202, "S3: object does not exist or is a delete marker."},
    {CIRROW_S3_OBJECT_ARCHIVED, -1203, "S3: object has been moved to Glacier storage."},
    {CIRROW_S3_OBJECT_TOO_LARGE, -1204, "S3: the size of the requested object is too large for internal buffers."},
    {CIRROW_S3_PARSE_ERROR, -1205, "S3: failed to parse an S3 response."},
    {CIRROW_S3_CLIENT_BUSY, -1206, "S3: attempt to send a request through an S3 client that is yet to finish its current request."},
    {CIRROW_S3_CLIENT_STATE_MISMATCH, -1207, "S3: the current client state does not match the expected value."},
    {CIRROW_S3_NOT_YIELDABLE, -1208, "S3: the current client state is not appropriate for a yield."},
    {CIRROW_S3_FORBIDDEN, -1209, "S3: the current operation failed with a 403 forbidden error."},
    {CIRROW_S3_BAD_REQUEST, -1210, "S3: the SDK produced a bad request."},
    {CIRROW_S3_DOWNLOAD_STATE_MISMATCH, -1301, "S3 DOWNLOAD: the current download state does not match the expected value."},
    {CIRROW_S3_DOWNLOAD_NOT_YIELDABLE, -1302, "S3 DOWNLOAD: the current download state is not appropriate for a yield."},
    {CIRROW_S3_DOWNLOAD_BUCKET_NAME_TOO_LONG, -1303, "S3 DOWNLOAD: the length of the targeted bucket name exceeds S3's maximum."},
    {CIRROW_S3_DOWNLOAD_KEY_TOO_LONG, -1304, "S3 DOWNLOAD: the length of the targeted object name exceeds S3's maximum."},
    {CIRROW_S3_DOWNLOAD_ETAG_MISMATCH, -1305, "S3 DOWNLOAD: the ETag supplied by the caller does not match that returned by S3."},
    {CIRROW_S3_DOWNLOAD_OFFSET_BEYOND_END, -1306, "S3 DOWNLOAD: the initial offset supplied by the caller is larger than the size of the object."},
    {CIRROW_FILE_TRANSFER_WRITE_FAILED, -1401, "FILE TRANSFER: failed to write downloaded data to file."},
    {CIRROW_FILE_TRANSFER_NOTHING_TO_DO, -1402, "FILE TRANSFER: attempt to yield to a file transfer job when there is nothing to do."},
    {CIRROW_DEVICE_MESSAGES_NO_CREDENTIALS, -1501, "DEVICE MESSAGES: credentials required for requested action are missing."},
    {CIRROW_DEVICE_STATUS_NO_MESSAGES_CLIENT, -1601, "DEVICE STATUS: device status client does not have a reference to an device messages client required for the action"},
    {CIRROW_XML_PARSE_ERROR, -1701, "XML: error while parsing the XML string."},
    {CIRROW_XML_INCOMPLETE, -1702, "XML: the XML string is not a full document, more data expected."},
    {CIRROW_XML_TOO_FEW_TOKENS, -1703, "XML: not enough tokens were provided to fully parse the XML string."},
    {CIRROW_XML_INVALID_CHARACTER, -1704, "XML: an invalid character was parsed within the XML string."},
    {CIRROW_XML_WRITE_ERROR, -1705, "XML: error while attempting to write an XML document to a buffer."},
    {CIRROW_XML_BUFFER_TOO_SHORT, -1706, "XML: a buffer wasn't large enough for the full number of bytes required for part of an XML document."},
    {CIRROW_XML_ELEMENT_NOT_FOUND, -1707, "XML: failed to find the given element within the XML string."},
    {CIRROW_S3_UPLOAD_STATE_MISMATCH, -1801, "S3 UPLOAD: the current upload state does not match the expected value."},
    {CIRROW_S3_UPLOAD_BUSY, -1802, "S3 UPLOAD: attempting to start upload when another is yet to complete."},
    {CIRROW_S3_UPLOAD_NOT_YIELDABLE, -1803, "S3 UPLOAD: the current upload state is not appropriate for a yield."},
    {CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_SHORT, -1804, "S3 UPLOAD: the length of the targeted bucket name doesn't exceed S3's minimum."},
    {CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_LONG, -1805, "S3 UPLOAD: the length of the targeted bucket name exceeds S3's maximum."},
    {CIRROW_S3_UPLOAD_KEY_TOO_LONG, -1806, "S3 UPLOAD: the length of the targeted object name exceeds S3's maximum."},
    {CIRROW_S3_UPLOAD_ETAG_TOO_LONG, -1807, "S3 UPLOAD: the length of the upload part etag exceeds the allowed maximum."},
    {CIRROW_S3_UPLOAD_OBJECT_TOO_SMALL, -1808, "S3 UPLOAD: the object size is too small to upload via a multipart request."},
    {CIRROW_MQTT_CONNACK_ACCEPTED, 101, "MQTT: connection request accepted."},
    {CIRROW_MQTT_NOTHING_TO_READ, 102, "MQTT: attempt to read from empty TLS buffer."},
    {CIRROW_NETWORK_RECONNECTED, 201, "NETWORK: auto-reconnect successful"},
    {CIRROW_NETWORK_RECONNECTING, 202, "NETWORK: the network has disconnected; reconnecting."},
    {CIRROW_NETWORK_MANUALLY_DISCONNECTED, 203, "NETWORK: the network has been manually disconnected."},
    {CIRROW_NETWORK_PHYSICAL_LAYER_CONNECTED, 204, "NETWORK: the network physical layer is connected."},
    {CIRROW_NETWORK_CONNECTING, 205, "NETWORK: connection in progress."},
    {CIRROW_NETWORK_HANDSHAKING, 206, "NETWORK: handshake in progress."},
    {CIRROW_HTTP_CONNECT_RETRY, 301, "HTTP: the connection to the HTTP server failed but will be retried."},
    {CIRROW_HTTP_NOTHING_TO_READ, 302, "HTTP: attempt to read from empty TLS buffer."},
    {CIRROW_HTTP_MORE_TO_READ, 303, "HTTP: there's more to read in the network buffer - retry."},
    {CIRROW_JSON_MEMBER_EQUAL, 401, "JSON: member exists; value equal."},
    {CIRROW_JSON_MEMBER_NOT_EQUAL, 402, "JSON: member exists; value not equal."},
    {CIRROW_JSON_MEMBER_TYPE_MISMATCH, 403, "JSON: member exists; value type is not as expected."},
    {CIRROW_JSON_MEMBER_MISSING, 404, "JSON: member does not exist."},
};

// Uses EXPECT checks throughout, which record a failure and carry on, so one wrong row does not
// hide the rows after it and a single run lists every mismatch.
TEST(ResponseCode, EveryListedCodeHasItsText)
{
    // Guards against a row being dropped or added unnoticed, since the loop below would pass just
    // as well over a shorter table. It counts rows of kCodes, not constants in the header, so a
    // constant without a row does not show up here. A 130th row fails until this number is raised
    // too.
    EXPECT_EQ(sizeof(kCodes) / sizeof(kCodes[0]), 129u);
    for (const CodeText &row : kCodes) {
        // Ties the constant to its number. Without this check a constant could move to another
        // value while the lookup below, which goes by the literal number, still passed.
        EXPECT_EQ(row.named, row.code);
        // Looks up by the literal number and compares characters, not pointers, so the lookup may
        // keep its own copy of the text. The match is exact, down to case and punctuation: the
        // texts of -1601 and 201 end without a full stop and have to come back that way. A null
        // result counts as a mismatch and does not crash the test. The code is added to the
        // message because two texts alone would not say which row failed.
        EXPECT_STREQ(cirrow_response_code_description(row.code), row.text) << row.code;
    }
}

// Holds the rule that a code from 100 upwards, of either sign, names its area before a colon, as
// in "TCP: " or "S3 UPLOAD: ". Because it reads the table, it catches a new row whose text was
// entered without the area, even if the lookup returns that same text.
TEST(ResponseCode, AreaTextsCarryTheirPrefix)
{
    for (const CodeText &row : kCodes) {
        // Folds both signs together so that one limit serves errors and status codes: -702 gives
        // 702 and 206 stays 206. The negation cannot overflow for these rows, as the lowest is
        // -1808; only the minimum int32_t has no positive counterpart, and it must not become a
        // row.
        const int32_t magnitude = row.code < 0 ? -row.code : row.code;
        // Leaves out the general codes 0 to -8, whose texts carry no area. The smallest magnitude
        // that gets past this line is 101, from both -101 and 101.
        if (magnitude >= 100) {
            // Accepts a colon followed by a space at any position and does not compare the area
            // with the number. For -400 the pair is found at index 3, right after "SSL"; a text
            // without it gives npos and fails.
            EXPECT_NE(std::string(row.text).find(": "), std::string::npos) << row.code;
        }
    }
}

// Covers what the table cannot show: a second number that reads as success, and the answer for
// numbers that mean nothing. Callers can therefore pass any int32_t and still get a printable
// text.
TEST(ResponseCode, OneReadsAsSuccessAndUnknownCodesFallBack)
{
    EXPECT_STREQ(cirrow_response_code_description(0), "Success.");
    // 1 has no row in kCodes and yet is not unknown: it shares the text of 0. That is why the list
    // below starts its small positive numbers at 2.
    EXPECT_STREQ(cirrow_response_code_description(1), "Success.");
    // Mostly the numbers just outside each group, where a range check that is off by one would
    // show: -399 and -416 enclose the SSL codes -400 to -415, and 207 follows the last network
    // status, 206. Numbers such as -100 and 100 lie just before the first code of their group. The
    // two int32_t limits catch a lookup that negates its argument or uses it as an index without a
    // bounds check.
    const int32_t unknown[] = {-399, -416, -9, -100, -102, -300, -306, -505, -611, -716, -806,
                               -905, -1009, -1103, -1211, -1307, -1403, -1502, -1602, -1708,
                               -1809, 2, 100, 103, 207, 304, 405,
                               std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()};
    for (int32_t code : unknown) {
        // Each of them has to give this one fallback text, not null, an empty string or the text
        // of a neighbouring code. -306, for example, must not read like -305. The number is
        // printed on failure, since the expected text is the same for the whole list.
        EXPECT_STREQ(cirrow_response_code_description(code), "Undefined internal error.") << code;
    }
}

} // namespace
