// The texts a controller hands the library from its own storage or its user:
// the stored credentials, the app-client records and a provisioning string.
// The first byte picks the reader; the rest is the text. What is read is
// copied into the fixed records as the sign-in does, and stored credentials
// that were taken must write back to the same text.

#include "core/cognito.h"
#include "core/credentials.h"
#include "core/http_api.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void inside(const std::vector<char> &text, const char *part, uint32_t length)
{
    if (part == nullptr && length == 0)
        return;
    const char *end = text.data() + text.size();
    if (part < text.data() || part > end || size_t(end - part) < length)
        abort();
}

void poolId(const char *text, uint32_t length)
{
    char region[16];
    char pool[64];
    cirrow_cognito_parse_user_pool_id(text, length, region, sizeof region, pool, sizeof pool);
    char provider[128];
    cirrow_cognito_idp_login_provider_name(provider, sizeof provider, text, length);
}

void storedCredentials(const std::vector<char> &text)
{
    Cirrow_StoredCredentials view;
    if (cirrow_parse_stored_credentials(&view, text.data(), uint32_t(text.size())) != CIRROW_SUCCESS)
        return;
    inside(text, view.username, view.username_len);
    inside(text, view.password, view.password_len);
    inside(text, view.user_pool_id, view.user_pool_id_len);
    inside(text, view.cirrow_api_host, view.cirrow_api_host_len);
    inside(text, view.thing_name, view.thing_name_len);
    poolId(view.user_pool_id, view.user_pool_id_len);
    Cirrow_Credentials credentials;
    cirrow_reset_credentials(&credentials);
    if (cirrow_copy_credentials_from_stored(&credentials, &view) != CIRROW_SUCCESS)
        return;
    Cirrow_StoredCredentials again;
    cirrow_init_stored_credentials(&again, &credentials);
    char written[512];
    uint32_t length = 0;
    if (cirrow_write_stored_credentials(written, sizeof written, &length, &again) != CIRROW_SUCCESS)
        abort();
    // A NUL inside a field shortens it on the way through the record; anything else comes back as it was.
    if (std::memchr(text.data(), '\0', text.size()) == nullptr &&
        (length != text.size() || std::memcmp(written, text.data(), length) != 0))
        abort();
}

void appClientData(const std::vector<char> &text)
{
    // Records one to a line, as a controller lists them.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\0')
            lines.back() += c;
    }
    if (lines.size() > 8)
        return;
    std::vector<const char *> texts;
    for (const std::string &line : lines)
        texts.push_back(line.c_str());
    std::vector<Cirrow_AppClientData> records(lines.size());
    if (cirrow_parse_app_client_data_strings(records.data(), texts.data(), uint32_t(texts.size())) != CIRROW_SUCCESS)
        return;
    for (const Cirrow_AppClientData &record : records) {
        poolId(record.user_pool_id, uint32_t(std::strlen(record.user_pool_id)));
        char region[16];
        char id[64];
        cirrow_cognito_parse_identity_pool_id(record.identity_pool_id, std::strlen(record.identity_pool_id), region,
                                              sizeof region, id, sizeof id);
    }
}

void provisioning(const std::vector<char> &text)
{
    Cirrow_ProvisioningParams params;
    if (cirrow_http_api_parse_provisioning_string(&params, text.data(), uint32_t(text.size())) != CIRROW_SUCCESS)
        return;
    inside(text, params.device_token, params.device_token_len);
    inside(text, params.username, params.username_len);
    inside(text, params.password, params.password_len);
    inside(text, params.user_pool_id, params.user_pool_id_len);
    inside(text, params.cirrow_api_host, params.cirrow_api_host_len);
    poolId(params.user_pool_id, params.user_pool_id_len);
    // As provisioning takes them: one check before anything is copied.
    const Cirrow_StoredCredentials view{params.username,       params.username_len,        params.password,
                                        params.password_len,   params.user_pool_id,        params.user_pool_id_len,
                                        params.cirrow_api_host, params.cirrow_api_host_len, "",
                                        0};
    Cirrow_Credentials incoming;
    cirrow_reset_credentials(&incoming);
    cirrow_copy_credentials_from_stored(&incoming, &view);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 12)
        return 0;
    const std::vector<char> text(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: storedCredentials(text); break;
    case 1: appClientData(text); break;
    default: provisioning(text); break;
    }
    return 0;
}
