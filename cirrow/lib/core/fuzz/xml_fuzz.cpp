// An S3 or AWS error document: tokenised, then its root, elements and child
// lists looked up as the clients do.

#include "core/xml.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::vector<char> text(data, data + size);
    std::vector<Cirrow_XML_Token> tokens(256);
    Cirrow_XML_Parser parser;
    cirrow_xml_parser_init(&parser);
    uint32_t count = 0;
    if (cirrow_xml_parse(&parser, text.data(), text.size(), tokens.data(), uint32_t(tokens.size()), &count)
        != CIRROW_SUCCESS)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char *out = nullptr;
        uint32_t length = 0;
        cirrow_xml_parse_token(text.data(), text.size(), &tokens[i], &out, &length);
    }
    const char *name = nullptr;
    uint32_t nameLength = 0;
    cirrow_xml_parse_root_element(text.data(), text.size(), tokens.data(), count, &name, &nameLength);
    static const char *const names[] = {"Code", "Message", "UploadId", "ETag", "Contents", "Error"};
    for (const char *element : names) {
        const char *out = nullptr;
        uint32_t length = 0;
        cirrow_xml_parse_element(text.data(), text.size(), tokens.data(), count, element, uint32_t(std::strlen(element)),
                                 &out, &length);
        Cirrow_StringKV entries[8];
        for (Cirrow_StringKV &entry : entries)
            cirrow_string_kv_reset(&entry);
        uint32_t entryCount = 0;
        cirrow_xml_parse_child_elements(text.data(), text.size(), tokens.data(), count, element,
                                        uint32_t(std::strlen(element)), entries, 8, &entryCount);
    }
    return 0;
}
