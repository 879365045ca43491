/*
 * Declares plain C records for sign-in and device identity, and the functions that parse, write,
 * copy and reset them. Credentials come in two shapes: a record that embeds its characters, and a
 * view that only points at them. Parsing text fills a view, which can then be copied into a
 * record; going the other way, a view is set up from a record, measured and written to a caller's
 * buffer.
 */
#ifndef CIRROW_CORE_CREDENTIALS_H
#define CIRROW_CORE_CREDENTIALS_H

// The fixed-layout records that the authentication client works on and the
// agent fills and reads, with their ";"-separated text forms.

#include "core/response_code.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// These limits count characters without the NUL, so the records below add one: a user pool id of
// 25 characters fills a 26-byte array.
#define CIRROW_USER_POOL_ID_MAX_LEN 25u
#define CIRROW_IDENTITY_POOL_ID_MAX_LEN 52u
#define CIRROW_CLIENT_ID_MAX_LEN 26u
#define CIRROW_CLIENT_SECRET_MAX_LEN 52u
#define CIRROW_IOT_ENDPOINT_PREFIX_MAX_LEN 49u
#define CIRROW_API_HOST_MAX_LEN 127u
#define CIRROW_USERNAME_MAX_LEN 36u
#define CIRROW_PASSWORD_MAX_LEN 32u
#define CIRROW_THING_NAME_MAX_LEN 36u
// No record here embeds a token, so no array size enforces this limit.
#define CIRROW_DEVICE_TOKEN_MAX_LEN 511u

typedef struct Cirrow_AppClientData {
    char user_pool_id[CIRROW_USER_POOL_ID_MAX_LEN + 1];
    char identity_pool_id[CIRROW_IDENTITY_POOL_ID_MAX_LEN + 1];
    char client_id[CIRROW_CLIENT_ID_MAX_LEN + 1];
    char client_secret[CIRROW_CLIENT_SECRET_MAX_LEN + 1];
    char iot_endpoint_prefix[CIRROW_IOT_ENDPOINT_PREFIX_MAX_LEN + 1];
    char cirrow_api_host[CIRROW_API_HOST_MAX_LEN + 1];
} Cirrow_AppClientData;

// Holds its characters inline and has no pointers, so a plain struct assignment copies all of it.
typedef struct Cirrow_Credentials {
    char username[CIRROW_USERNAME_MAX_LEN + 1];
    char password[CIRROW_PASSWORD_MAX_LEN + 1];
    char user_pool_id[CIRROW_USER_POOL_ID_MAX_LEN + 1];
    char cirrow_api_host[CIRROW_API_HOST_MAX_LEN + 1];  // empty: the app-client data's default host
    char thing_name[CIRROW_THING_NAME_MAX_LEN + 1];     // empty until registered
} Cirrow_Credentials;

// A view: the texts are not owned and need not be NUL-terminated.
typedef struct Cirrow_StoredCredentials {
    // Read each text by its length, not with strlen. Whoever keeps a view must keep the memory
    // behind it alive and unchanged.
    const char *username;
    uint32_t username_len;
    const char *password;
    uint32_t password_len;
    const char *user_pool_id;
    uint32_t user_pool_id_len;
    const char *cirrow_api_host;
    uint32_t cirrow_api_host_len;
    const char *thing_name;
    uint32_t thing_name_len;
} Cirrow_StoredCredentials;

// Pointer and length pairs again, so copying this struct copies no text.
typedef struct Cirrow_ProvisioningParams {
    const char *device_token;
    uint32_t device_token_len;
    const char *username;
    uint32_t username_len;
    const char *password;
    uint32_t password_len;
    const char *user_pool_id;
    uint32_t user_pool_id_len;
    const char *cirrow_api_host;
    uint32_t cirrow_api_host_len;
} Cirrow_ProvisioningParams;

typedef struct Cirrow_DeviceProperties {
    // These sizes include any NUL: 32 bytes leave 31 characters for a terminated string.
    char manufacturer[32];
    char model[32];
    char serial_number[32];
    char fingerprint[45];
    char firmware_version[64];
} Cirrow_DeviceProperties;

Cirrow_ResponseCode_t cirrow_parse_stored_credentials(Cirrow_StoredCredentials *view, const char *text,
                                                      uint32_t length);
// Returns a signed number rather than a response code, unlike the parse and write calls around it.
int32_t cirrow_stored_credentials_length(const Cirrow_StoredCredentials *view);
Cirrow_ResponseCode_t cirrow_write_stored_credentials(char *buffer, uint32_t capacity, uint32_t *length,
                                                      const Cirrow_StoredCredentials *view);
Cirrow_ResponseCode_t cirrow_copy_credentials_from_stored(Cirrow_Credentials *credentials,
                                                          const Cirrow_StoredCredentials *view);
Cirrow_ResponseCode_t cirrow_init_stored_credentials(Cirrow_StoredCredentials *view,
                                                     const Cirrow_Credentials *credentials);
void cirrow_reset_credentials(Cirrow_Credentials *credentials);

Cirrow_ResponseCode_t cirrow_parse_app_client_data(Cirrow_AppClientData *record, const char *text,
                                                   uint32_t length);
// Takes no lengths, so each text has to be NUL-terminated, unlike the single-text form above.
Cirrow_ResponseCode_t cirrow_parse_app_client_data_strings(Cirrow_AppClientData *records,
                                                           const char *const *texts, uint32_t count);
void cirrow_reset_app_client_data(Cirrow_AppClientData *record);
Cirrow_ResponseCode_t cirrow_reset_device_properties(Cirrow_DeviceProperties *record);

#ifdef __cplusplus
}
#endif

#endif
