#include "core/credentials.h"

#include <cstring>

namespace {

struct Field {
    const char *text;
    uint32_t length;
};

// Splits at the first (count - 1) semicolons; the last field keeps the rest,
// semicolons included, since neither text form escapes them.
bool split_fields(const char *text, uint32_t length, Field *fields, uint32_t count)
{
    uint32_t start = 0;
    uint32_t field = 0;
    for (uint32_t i = 0; i < length && field + 1 < count; ++i) {
        if (text[i] == ';') {
            fields[field++] = {text + start, i - start};
            start = i + 1;
        }
    }
    if (field + 1 < count) {
        return false;
    }
    fields[field] = {text + start, length - start};
    return true;
}

bool copy_field(char *dest, uint32_t max_len, const char *text, uint32_t length)
{
    if (length > max_len) {
        return false;
    }
    if (length > 0) {
        std::memcpy(dest, text, length);
    }
    dest[length] = '\0';
    return true;
}

}  // namespace

Cirrow_ResponseCode_t cirrow_parse_stored_credentials(Cirrow_StoredCredentials *view, const char *text,
                                                      uint32_t length)
{
    if (view == nullptr || text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Field f[5];
    if (!split_fields(text, length, f, 5)) {
        return CIRROW_AUTH_PARSE_ERROR;
    }
    *view = {f[0].text, f[0].length, f[1].text, f[1].length, f[2].text, f[2].length,
             f[3].text, f[3].length, f[4].text, f[4].length};
    return CIRROW_SUCCESS;
}

int32_t cirrow_stored_credentials_length(const Cirrow_StoredCredentials *view)
{
    if (view == nullptr) {
        return -1;
    }
    uint64_t total = uint64_t(view->username_len) + view->password_len + view->user_pool_id_len
                     + view->cirrow_api_host_len + view->thing_name_len + 4;
    return total > INT32_MAX ? -1 : static_cast<int32_t>(total);
}

Cirrow_ResponseCode_t cirrow_write_stored_credentials(char *buffer, uint32_t capacity, uint32_t *length,
                                                      const Cirrow_StoredCredentials *view)
{
    if (buffer == nullptr || length == nullptr || view == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t needed = cirrow_stored_credentials_length(view);
    if (needed < 0 || static_cast<uint32_t>(needed) >= capacity) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    const Field parts[5] = {{view->username, view->username_len},
                            {view->password, view->password_len},
                            {view->user_pool_id, view->user_pool_id_len},
                            {view->cirrow_api_host, view->cirrow_api_host_len},
                            {view->thing_name, view->thing_name_len}};
    char *cursor = buffer;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            *cursor++ = ';';
        }
        if (parts[i].length > 0) {
            std::memcpy(cursor, parts[i].text, parts[i].length);
            cursor += parts[i].length;
        }
    }
    *cursor = '\0';
    *length = static_cast<uint32_t>(needed);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_copy_credentials_from_stored(Cirrow_Credentials *credentials,
                                                          const Cirrow_StoredCredentials *view)
{
    if (credentials == nullptr || view == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    // Checked before anything is copied, so a refused view leaves the record whole.
    if (view->username_len > CIRROW_USERNAME_MAX_LEN || view->password_len > CIRROW_PASSWORD_MAX_LEN
        || view->user_pool_id_len > CIRROW_USER_POOL_ID_MAX_LEN
        || view->cirrow_api_host_len > CIRROW_API_HOST_MAX_LEN
        || view->thing_name_len > CIRROW_THING_NAME_MAX_LEN) {
        return CIRROW_ERROR_BUFFER_TOO_SHORT;
    }
    copy_field(credentials->username, CIRROW_USERNAME_MAX_LEN, view->username, view->username_len);
    copy_field(credentials->password, CIRROW_PASSWORD_MAX_LEN, view->password, view->password_len);
    copy_field(credentials->user_pool_id, CIRROW_USER_POOL_ID_MAX_LEN, view->user_pool_id,
               view->user_pool_id_len);
    copy_field(credentials->cirrow_api_host, CIRROW_API_HOST_MAX_LEN, view->cirrow_api_host,
               view->cirrow_api_host_len);
    copy_field(credentials->thing_name, CIRROW_THING_NAME_MAX_LEN, view->thing_name, view->thing_name_len);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_init_stored_credentials(Cirrow_StoredCredentials *view,
                                                     const Cirrow_Credentials *credentials)
{
    if (view == nullptr || credentials == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    auto len = [](const char *s, uint32_t max) { return static_cast<uint32_t>(strnlen(s, max + 1)); };
    view->username = credentials->username;
    view->username_len = len(credentials->username, CIRROW_USERNAME_MAX_LEN);
    view->password = credentials->password;
    view->password_len = len(credentials->password, CIRROW_PASSWORD_MAX_LEN);
    view->user_pool_id = credentials->user_pool_id;
    view->user_pool_id_len = len(credentials->user_pool_id, CIRROW_USER_POOL_ID_MAX_LEN);
    view->cirrow_api_host = credentials->cirrow_api_host;
    view->cirrow_api_host_len = len(credentials->cirrow_api_host, CIRROW_API_HOST_MAX_LEN);
    view->thing_name = credentials->thing_name;
    view->thing_name_len = len(credentials->thing_name, CIRROW_THING_NAME_MAX_LEN);
    return CIRROW_SUCCESS;
}

void cirrow_reset_credentials(Cirrow_Credentials *credentials)
{
    if (credentials != nullptr) {
        std::memset(credentials, 0, sizeof(*credentials));
    }
}

Cirrow_ResponseCode_t cirrow_parse_app_client_data(Cirrow_AppClientData *record, const char *text,
                                                   uint32_t length)
{
    if (record == nullptr || text == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    Field f[6];
    if (!split_fields(text, length, f, 6)) {
        return CIRROW_AUTH_PARSE_ERROR;
    }
    struct Target {
        char *dest;
        uint32_t max;
    };
    const Target targets[6] = {{record->user_pool_id, CIRROW_USER_POOL_ID_MAX_LEN},
                               {record->identity_pool_id, CIRROW_IDENTITY_POOL_ID_MAX_LEN},
                               {record->client_id, CIRROW_CLIENT_ID_MAX_LEN},
                               {record->client_secret, CIRROW_CLIENT_SECRET_MAX_LEN},
                               {record->iot_endpoint_prefix, CIRROW_IOT_ENDPOINT_PREFIX_MAX_LEN},
                               {record->cirrow_api_host, CIRROW_API_HOST_MAX_LEN}};
    for (int i = 0; i < 6; ++i) {
        if (f[i].length > targets[i].max) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
    }
    for (int i = 0; i < 6; ++i) {
        copy_field(targets[i].dest, targets[i].max, f[i].text, f[i].length);
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_parse_app_client_data_strings(Cirrow_AppClientData *records,
                                                           const char *const *texts, uint32_t count)
{
    if (records == nullptr || texts == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (count == 0) {
        return CIRROW_ERROR;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr) {
            return CIRROW_ERROR_NULL_ARGUMENT;
        }
        Cirrow_ResponseCode_t rc =
            cirrow_parse_app_client_data(&records[i], texts[i], static_cast<uint32_t>(std::strlen(texts[i])));
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
    }
    return CIRROW_SUCCESS;
}

void cirrow_reset_app_client_data(Cirrow_AppClientData *record)
{
    if (record != nullptr) {
        std::memset(record, 0, sizeof(*record));
    }
}

Cirrow_ResponseCode_t cirrow_reset_device_properties(Cirrow_DeviceProperties *record)
{
    if (record == nullptr) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    record->manufacturer[0] = '\0';
    record->model[0] = '\0';
    record->serial_number[0] = '\0';
    record->fingerprint[0] = '\0';
    return CIRROW_SUCCESS;
}
