// A JSON document as the cloud sends it: tokenised, every token read as each
// kind it could be, then searched for keys the way the agent does.

#include "core/json.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Return codes of the readers are ignored, because most tokens do not fit most kinds. The run
// looks for crashes and bad memory accesses, not wrong values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The cap of 1048576 bytes also keeps the casts to uint32_t below lossless.
    if (size > 1u << 20)
        return 0;
    // The parser never reads past length; an exact copy lets ASan see it if it did.
    std::vector<char> text(data, data + size);
    std::vector<Cirrow_JSON_Token> tokens(256);
    Cirrow_JSON_ParseCtx_t ctx;
    // Clears the fields not set here, so that each run starts from the same context.
    std::memset(&ctx, 0, sizeof ctx);
    ctx.tokens = tokens.data();
    ctx.num_tokens = uint32_t(tokens.size());
    int32_t count = 0;
    // Tokens and count are used only after a successful parse. Empty input passes length 0, and
    // text.data() may then be null.
    if (cirrow_json_parse_document(&ctx, text.data(), uint32_t(text.size()), &count) != CIRROW_SUCCESS)
        return 0;
    // The same token goes to every reader whatever its type, so mismatches and out-of-range
    // numbers are exercised too. The outputs are never read back.
    for (int32_t i = 0; i < count; ++i) {
        const Cirrow_JSON_Token *token = &tokens[size_t(i)];
        int32_t i32;
        uint32_t u32;
        int16_t i16;
        uint16_t u16;
        int8_t i8;
        uint8_t u8;
        float f;
        double d;
        const char *s = nullptr;
        uint32_t length = 0;
        cirrow_json_parse_int32(text.data(), token, &i32);
        cirrow_json_parse_uint32(text.data(), token, &u32);
        cirrow_json_parse_int16(text.data(), token, &i16);
        cirrow_json_parse_uint16(text.data(), token, &u16);
        cirrow_json_parse_int8(text.data(), token, &i8);
        cirrow_json_parse_uint8(text.data(), token, &u8);
        cirrow_json_parse_float(text.data(), token, &f);
        cirrow_json_parse_double(text.data(), token, &d);
        cirrow_json_parse_bool(text.data(), token, &u8);
        cirrow_json_parse_string(text.data(), token, &s, &length);
        cirrow_json_streq(text.data(), token, "state");
    }

    Cirrow_StringKV records[8];
    Cirrow_StringKV *pairs[8];
    for (int i = 0; i < 8; ++i) {
        // Each record is reset before its pointer is handed over, so the parser does not meet
        // uninitialised fields.
        cirrow_string_kv_reset(&records[i]);
        pairs[i] = &records[i];
    }
    uint32_t pairCount = 0;
    cirrow_json_parse_string_kv(&ctx, text.data(), count, pairs, 8, &pairCount);

    uint32_t offset = 0;
    uint32_t length = 0;
    int32_t number = 0;
    uint8_t flag = 0;
    double real = 0;
    // Small on purpose beside the input limit: a document's string can be far longer than these 64
    // bytes, whose size is passed along.
    char string[64];
    Cirrow_JSON_Value values[6];
    cirrow_json_init_object(&values[0], "state", nullptr, 0, nullptr);
    cirrow_json_init_array(&values[1], "items", nullptr, 0, nullptr);
    cirrow_json_init_int32(&values[2], "version", &number, nullptr);
    cirrow_json_init_bool(&values[3], "enabled", &flag, nullptr);
    cirrow_json_init_double(&values[4], "value", &real, nullptr);
    cirrow_json_init_string(&values[5], "clientToken", string, sizeof string, nullptr);
    // Reuses the tokens of the one parse for all six lookups; length and offset carry over from
    // one to the next.
    for (Cirrow_JSON_Value &value : values)
        cirrow_json_extract_data_from_document(&ctx, text.data(), count, &value, &length, &offset);
    return 0;
}
