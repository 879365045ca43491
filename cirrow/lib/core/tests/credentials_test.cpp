/*
 * Checks two semicolon-separated text forms. The stored form has five fields and parses into a
 * view of pointers and lengths; the app client form has six and parses into a record of terminated
 * strings. The tests take a view back to text, and into a Cirrow_Credentials and out to a view
 * again, so a round trip must give the same fields. Field limits are probed at the longest
 * accepted length and one character beyond it.
 */
#include "core/credentials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A view field is a pointer and a length, so the comparison takes exactly that many characters and
// does not look for a terminator.
std::string field(const char *text, uint32_t length)
{
    return std::string(text, length);
}

}  // namespace

TEST(Credentials, StoredTextSplitsAtTheFirstFourSeparators)
{
    // Only the first four semicolons separate fields; the thing name takes the rest, semicolons
    // included.
    const std::string text = "user;pass;eu-west-2_Pool;api.example.test;thing;with;semicolons";
    Cirrow_StoredCredentials view{};
    ASSERT_EQ(cirrow_parse_stored_credentials(&view, text.data(), uint32_t(text.size())), CIRROW_SUCCESS);
    EXPECT_EQ(field(view.username, view.username_len), "user");
    EXPECT_EQ(field(view.password, view.password_len), "pass");
    EXPECT_EQ(field(view.user_pool_id, view.user_pool_id_len), "eu-west-2_Pool");
    EXPECT_EQ(field(view.cirrow_api_host, view.cirrow_api_host_len), "api.example.test");
    EXPECT_EQ(field(view.thing_name, view.thing_name_len), "thing;with;semicolons");
    // The length covers the fields and their separators without a terminator: 4 + 4 + 14 + 16 + 21
    // characters plus 4 semicolons make 63.
    EXPECT_EQ(cirrow_stored_credentials_length(&view), int32_t(text.size()));

    // Empty fields are valid as long as all four separators are present.
    const std::string empty_fields = ";;;;";
    ASSERT_EQ(cirrow_parse_stored_credentials(&view, empty_fields.data(), 4), CIRROW_SUCCESS);
    EXPECT_EQ(view.thing_name_len, 0u);
    // Three separators leave the fifth field missing, which is a parse error rather than an empty
    // thing name.
    EXPECT_EQ(cirrow_parse_stored_credentials(&view, "a;b;c;d", 7), CIRROW_AUTH_PARSE_ERROR);
    EXPECT_EQ(cirrow_parse_stored_credentials(nullptr, "a;b;c;d;e", 9), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_stored_credentials_length(nullptr), -1);
}

TEST(Credentials, WriteNeedsRoomForTheTerminator)
{
    const std::string text = "u;p;eu-west-2_X;h;t";
    Cirrow_StoredCredentials view{};
    ASSERT_EQ(cirrow_parse_stored_credentials(&view, text.data(), uint32_t(text.size())), CIRROW_SUCCESS);
    char buf[64];
    // The filler makes the later string comparison depend on a terminator written by the call; a
    // zeroed buffer would supply one by itself.
    std::memset(buf, 'Z', sizeof(buf));
    uint32_t len = 0;
    // The text has 19 characters: a capacity of 19 is refused, 20 is enough, and the reported
    // length is 19 again because it leaves out the terminator.
    EXPECT_EQ(cirrow_write_stored_credentials(buf, uint32_t(text.size()), &len, &view), CIRROW_ERROR_BUFFER_TOO_SHORT);
    ASSERT_EQ(cirrow_write_stored_credentials(buf, uint32_t(text.size() + 1), &len, &view), CIRROW_SUCCESS);
    EXPECT_EQ(len, text.size());
    EXPECT_STREQ(buf, text.c_str());
}

TEST(Credentials, CopyEnforcesFieldLimits)
{
    struct Case {
        int field;  // which view field gets the long text
        // Longest accepted length; one more character must be refused.
        uint32_t limit;
    } cases[] = {{0, 36}, {1, 32}, {2, 25}, {3, 127}, {4, 36}};
    for (const auto &c : cases) {
        for (uint32_t extra = 0; extra <= 1; ++extra) {
            std::string long_text(c.limit + extra, 'x');
            // The other fields stay short and valid, so a refusal can only come from the field
            // under test.
            Cirrow_StoredCredentials view{"u", 1, "p", 1, "eu-west-2_X", 11, "h", 1, "t", 1};
            // These arrays let one index pick a field's text and its length, so both must keep the
            // same order, as must the arrays read back below.
            const char **text[] = {&view.username, &view.password, &view.user_pool_id, &view.cirrow_api_host,
                                   &view.thing_name};
            uint32_t *len[] = {&view.username_len, &view.password_len, &view.user_pool_id_len,
                               &view.cirrow_api_host_len, &view.thing_name_len};
            *text[c.field] = long_text.data();
            *len[c.field] = uint32_t(long_text.size());
            Cirrow_Credentials creds;
            // The filler reveals a partial copy: even when the last field, the thing name, is too
            // long, the username must still begin with 'Q'.
            std::memset(&creds, 'Q', sizeof(creds));
            Cirrow_ResponseCode_t rc = cirrow_copy_credentials_from_stored(&creds, &view);
            if (extra == 0) {
                ASSERT_EQ(rc, CIRROW_SUCCESS) << c.field;
                Cirrow_StoredCredentials back{};
                ASSERT_EQ(cirrow_init_stored_credentials(&back, &creds), CIRROW_SUCCESS);
                const char *back_text[] = {back.username, back.password, back.user_pool_id, back.cirrow_api_host,
                                           back.thing_name};
                uint32_t back_len[] = {back.username_len, back.password_len, back.user_pool_id_len,
                                       back.cirrow_api_host_len, back.thing_name_len};
                EXPECT_EQ(field(back_text[c.field], back_len[c.field]), long_text);
                // The pool id is read back in every accepted case, so a full-length value
                // elsewhere that disturbed it would show.
                EXPECT_EQ(field(back.user_pool_id, back.user_pool_id_len), c.field == 2 ? long_text : "eu-west-2_X");
            } else {
                EXPECT_EQ(rc, CIRROW_ERROR_BUFFER_TOO_SHORT) << c.field;
                EXPECT_EQ(creds.username[0], 'Q');  // refused before anything was copied
            }
        }
    }
    Cirrow_Credentials creds;
    cirrow_reset_credentials(&creds);
    EXPECT_EQ(creds.username[0], '\0');
    EXPECT_EQ(creds.thing_name[0], '\0');
}

TEST(Credentials, AppClientDataForm)
{
    Cirrow_AppClientData rec{};
    // Here five semicolons separate and the sixth field takes the rest, so the host keeps its
    // ";x".
    const std::string text = "eu-west-2_AbCdEf123;eu-west-2:1111-2222;clientid;secret;prefix-ats;api.example.test;x";
    ASSERT_EQ(cirrow_parse_app_client_data(&rec, text.data(), uint32_t(text.size())), CIRROW_SUCCESS);
    EXPECT_STREQ(rec.user_pool_id, "eu-west-2_AbCdEf123");
    EXPECT_STREQ(rec.identity_pool_id, "eu-west-2:1111-2222");
    EXPECT_STREQ(rec.client_id, "clientid");
    EXPECT_STREQ(rec.client_secret, "secret");
    EXPECT_STREQ(rec.iot_endpoint_prefix, "prefix-ats");
    EXPECT_STREQ(rec.cirrow_api_host, "api.example.test;x");

    struct Case {
        int field;
        uint32_t limit;
    } limits[] = {{0, 25}, {1, 52}, {2, 26}, {3, 52}, {4, 49}, {5, 127}};
    for (const auto &c : limits) {
        for (uint32_t extra = 0; extra <= 1; ++extra) {
            // Index order is the order of the fields in the text; for field 1, 52 characters pass
            // and 53 are refused.
            std::string parts[6] = {"p", "i", "c", "s", "e", "h"};
            parts[c.field] = std::string(c.limit + extra, 'y');
            std::string t = parts[0];
            for (int i = 1; i < 6; ++i) {
                t += ";" + parts[i];
            }
            EXPECT_EQ(cirrow_parse_app_client_data(&rec, t.data(), uint32_t(t.size())),
                      extra ? CIRROW_ERROR_BUFFER_TOO_SHORT : CIRROW_SUCCESS)
                << c.field << " " << extra;
        }
    }
    // Too few fields give a different code from a field that is too long.
    EXPECT_EQ(cirrow_parse_app_client_data(&rec, "a;b;c;d;e", 9), CIRROW_AUTH_PARSE_ERROR);
}

TEST(Credentials, AppClientDataStringsStopAtTheFirstFailure)
{
    Cirrow_AppClientData recs[3];
    std::memset(recs, 0, sizeof(recs));
    // A marker in the third record shows whether parsing goes on after the second text, which
    // lacks its sixth field.
    std::strcpy(recs[2].client_id, "untouched");
    const char *texts[] = {"p1;i1;c1;s1;e1;h1", "p2;i2;c2;s2;e2", "p3;i3;c3;s3;e3;h3"};
    // Records filled before the failure keep their contents, and later ones are not written.
    EXPECT_EQ(cirrow_parse_app_client_data_strings(recs, texts, 3), CIRROW_AUTH_PARSE_ERROR);
    EXPECT_STREQ(recs[0].user_pool_id, "p1");
    EXPECT_STREQ(recs[2].client_id, "untouched");
    // A count of zero is an error, not an empty success.
    EXPECT_EQ(cirrow_parse_app_client_data_strings(recs, texts, 0), CIRROW_ERROR);
    EXPECT_EQ(cirrow_parse_app_client_data_strings(nullptr, texts, 1), CIRROW_ERROR_NULL_ARGUMENT);
    cirrow_reset_app_client_data(&recs[0]);
    EXPECT_EQ(recs[0].user_pool_id[0], '\0');

    Cirrow_DeviceProperties props;
    std::strcpy(props.manufacturer, "m");
    std::strcpy(props.fingerprint, "f");
    std::strcpy(props.firmware_version, "1.2.3");
    EXPECT_EQ(cirrow_reset_device_properties(&props), CIRROW_SUCCESS);
    EXPECT_EQ(props.manufacturer[0], '\0');
    EXPECT_EQ(props.fingerprint[0], '\0');
    // The reset clears the manufacturer and fingerprint but must leave the firmware version alone.
    EXPECT_STREQ(props.firmware_version, "1.2.3");
    EXPECT_EQ(cirrow_reset_device_properties(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}
