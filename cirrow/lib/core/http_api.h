#ifndef CIRROW_CORE_HTTP_API_H
#define CIRROW_CORE_HTTP_API_H

// The cloud service's device API over HTTPS: connection-string validation,
// device registration and update, and the fingerprint check, one request at
// a time; and the provisioning-string format.

#include "core/credentials.h"
#include "core/http_client.h"
#include "core/http_request.h"
#include "core/network.h"
#include "core/response_code.h"
#include "core/string_kv.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_HTTP_API_BODY_BUFFER_LEN 1158u
#define CIRROW_HTTP_API_REQUEST_HEADERS 4u

extern const char CIRROW_HTTP_API_VERSION[];
extern const char CIRROW_HTTP_API_DEVICE_TOKEN_FIELD[];
extern const char CIRROW_HTTP_API_COGNITO_USERNAME_FIELD[];
extern const char CIRROW_HTTP_API_COGNITO_IDENTITY_FIELD[];
extern const char CIRROW_HTTP_API_FINGERPRINT_FIELD[];
extern const char CIRROW_HTTP_API_MANUFACTURER_FIELD[];
extern const char CIRROW_HTTP_API_MODEL_FIELD[];
extern const char CIRROW_HTTP_API_SERIAL_NUMBER_FIELD[];
extern const char CIRROW_HTTP_API_CIRROW_FIRMWARE_VERSION_FIELD[];
extern const char CIRROW_HTTP_API_THING_NAME_FIELD[];
extern const char CIRROW_HTTP_API_NAME_FIELD[];
extern const char CIRROW_HTTP_API_ID_FIELD[];
extern const char CIRROW_HTTP_API_DESCRIPTION_FIELD[];
extern Cirrow_StringKV cirrow_http_api_content_type_header;

typedef enum Cirrow_HTTP_API_RequestKind {
    CIRROW_HTTP_API_REQUEST_NONE = 0,
    CIRROW_HTTP_API_REQUEST_REGISTRATION = 1,
    CIRROW_HTTP_API_REQUEST_UPDATE = 2,
    CIRROW_HTTP_API_REQUEST_VALIDATION = 3,
    CIRROW_HTTP_API_REQUEST_FINGERPRINT = 4,
} Cirrow_HTTP_API_RequestKind_t;

typedef struct Cirrow_HTTP_API_Text {
    const char *text;
    uint32_t length;
} Cirrow_HTTP_API_Text;

typedef struct Cirrow_HTTP_API_RegistrationParams {
    Cirrow_HTTP_API_Text device_token;
    Cirrow_HTTP_API_Text username;
    Cirrow_HTTP_API_Text identity_id;
    Cirrow_HTTP_API_Text fingerprint;
    Cirrow_HTTP_API_Text manufacturer;
    Cirrow_HTTP_API_Text model;
    Cirrow_HTTP_API_Text serial_number;
    Cirrow_HTTP_API_Text firmware_version;
} Cirrow_HTTP_API_RegistrationParams;

typedef struct Cirrow_HTTP_API_UpdateParams {
    Cirrow_HTTP_API_Text identity_id;
    Cirrow_HTTP_API_Text fingerprint;
    Cirrow_HTTP_API_Text firmware_version;
} Cirrow_HTTP_API_UpdateParams;

typedef struct Cirrow_HTTP_API_ValidationParams {
    Cirrow_HTTP_API_Text device_token;
    Cirrow_HTTP_API_Text username;
    Cirrow_HTTP_API_Text password;
    Cirrow_HTTP_API_Text user_pool_id;
} Cirrow_HTTP_API_ValidationParams;

typedef struct Cirrow_HTTP_API_FingerprintParams {
    Cirrow_HTTP_API_Text identity_id;
    Cirrow_HTTP_API_Text fingerprint;
} Cirrow_HTTP_API_FingerprintParams;

typedef struct Cirrow_HTTP_API_DevicesResponse {
    const char *thing_name;  // into the response body
    uint32_t thing_name_length;
} Cirrow_HTTP_API_DevicesResponse;

// (result or HTTP status, request kind, parsed registration or null, user data)
typedef void (*Cirrow_HTTP_API_Callback)(int32_t code, int32_t kind, const Cirrow_HTTP_API_DevicesResponse *response,
                                         void *user_data);

typedef struct Cirrow_HTTP_API_ClientParams {
    char *tx_buffer;
    size_t tx_size;
    char *rx_buffer;
    size_t rx_size;
    const char *api_host;
} Cirrow_HTTP_API_ClientParams;

typedef struct Cirrow_HTTP_API_Client {
    const char *api_host;  // not owned
    Cirrow_Network tls;
    Cirrow_HTTP_Client http;
    Cirrow_StringKV header_records[CIRROW_HTTP_API_REQUEST_HEADERS];
    Cirrow_StringKV *headers[CIRROW_HTTP_API_REQUEST_HEADERS];
    char *body;  // owned
    size_t body_capacity;
    int32_t kind;
    Cirrow_HTTP_API_DevicesResponse response;
    Cirrow_HTTP_API_Callback callback;
    void *user_data;
} Cirrow_HTTP_API_Client;

Cirrow_ResponseCode_t cirrow_http_api_parse_provisioning_string(Cirrow_ProvisioningParams *record, const char *text,
                                                                uint32_t length);
void cirrow_http_api_init(void);

Cirrow_ResponseCode_t cirrow_http_api_client_init(Cirrow_HTTP_API_Client *client,
                                                  const Cirrow_HTTP_API_ClientParams *params);
Cirrow_ResponseCode_t cirrow_http_api_client_disconnect(Cirrow_HTTP_API_Client *client);
void cirrow_http_api_client_destroy(Cirrow_HTTP_API_Client *client);
Cirrow_ResponseCode_t cirrow_http_api_client_yield(Cirrow_HTTP_API_Client *client);

Cirrow_ResponseCode_t cirrow_http_api_client_devices(Cirrow_HTTP_API_Client *client,
                                                     const Cirrow_HTTP_API_RegistrationParams *params,
                                                     Cirrow_HTTP_API_Callback callback, void *user_data);
Cirrow_ResponseCode_t cirrow_http_api_client_devices_without_token(Cirrow_HTTP_API_Client *client,
                                                                   const Cirrow_HTTP_API_UpdateParams *params,
                                                                   Cirrow_HTTP_API_Callback callback,
                                                                   void *user_data);
Cirrow_ResponseCode_t cirrow_http_api_client_validate_connection_string(
    Cirrow_HTTP_API_Client *client, const Cirrow_HTTP_API_ValidationParams *params, Cirrow_HTTP_API_Callback callback,
    void *user_data);
Cirrow_ResponseCode_t cirrow_http_api_client_check_fingerprint(Cirrow_HTTP_API_Client *client,
                                                               const Cirrow_HTTP_API_FingerprintParams *params,
                                                               Cirrow_HTTP_API_Callback callback, void *user_data);

// Request builders: the body goes into `body`, the content-length text after
// the body's NUL, and the four headers, sorted by name, into `headers`.
Cirrow_ResponseCode_t cirrow_http_api_devices_request(const Cirrow_HTTP_API_RegistrationParams *params,
                                                      const char *host, Cirrow_HTTP_Request *request,
                                                      Cirrow_StringKV **headers, uint32_t header_capacity, char *body,
                                                      size_t body_size);
Cirrow_ResponseCode_t cirrow_http_api_devices_without_token_request(const Cirrow_HTTP_API_UpdateParams *params,
                                                                    const char *host, Cirrow_HTTP_Request *request,
                                                                    Cirrow_StringKV **headers,
                                                                    uint32_t header_capacity, char *body,
                                                                    size_t body_size);
Cirrow_ResponseCode_t cirrow_http_api_validate_connection_string_request(
    const Cirrow_HTTP_API_ValidationParams *params, const char *host, Cirrow_HTTP_Request *request,
    Cirrow_StringKV **headers, uint32_t header_capacity, char *body, size_t body_size);
// A new text (free() it): token, user name, password and pool id joined by dots.
Cirrow_ResponseCode_t cirrow_http_api_build_connection_string(const Cirrow_HTTP_API_ValidationParams *params,
                                                              char **text, size_t *length);
Cirrow_ResponseCode_t cirrow_http_api_get_headers(const char *host, Cirrow_HTTP_Request *request,
                                                  Cirrow_StringKV **headers, uint32_t capacity, uint32_t *count,
                                                  char *text, size_t size);
Cirrow_ResponseCode_t cirrow_check_fingerprint_set_http_params(const char *host,
                                                               const Cirrow_HTTP_API_FingerprintParams *params,
                                                               Cirrow_HTTP_RequestBuilder *builder);
Cirrow_ResponseCode_t cirrow_http_api_parse_devices_response(Cirrow_HTTP_API_DevicesResponse *result,
                                                             const char *body, size_t length);
void cirrow_http_api_client_response_callback(int32_t code, const Cirrow_HTTP_Response *response, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
