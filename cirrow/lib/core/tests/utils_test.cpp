/*
 * Checks the core helpers for clamping, searching, the byte fifo, key/value arrays, encoders and
 * growable string buffers by comparing each result with a literal worked out by hand. Most output
 * functions here share one convention: the caller passes a pointer and a length, a null pointer
 * asks the function to allocate, and a non-null one names a buffer whose capacity is the incoming
 * length. On success the length comes back as the number of characters without the terminator.
 * Allocated results belong to the caller, which is why the tests free them. The pair and encode
 * helpers keep the string tests short.
 */
#include "core/encoding.h"
#include "core/fifo.h"
#include "core/string_buffer.h"
#include "core/string_kv.h"
#include "core/utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Numbers, ClampFavoursLowAndSizeVariantsCompareUnsigned)
{
    // The low bound is tested first, so crossed bounds give low: 5 is below 10 and the result is
    // 10, although high is 0.
    EXPECT_EQ(cirrow_clamp(5, 10, 0), 10);
    EXPECT_EQ(cirrow_clamp(5, 0, 10), 5);
    EXPECT_EQ(cirrow_clamp(-5, 0, 10), 0);
    EXPECT_EQ(cirrow_clamp(50, 0, 10), 10);
    EXPECT_DOUBLE_EQ(cirrow_fclamp(2.5, 3.0, 1.0), 3.0);
    // As a signed number 0xFFFFFFFF would be -1 and clamp to 0. The result 10 shows that the size
    // variants compare unsigned.
    EXPECT_EQ(cirrow_szclamp(0xFFFFFFFFu, 0, 10), 10u);
    EXPECT_EQ(cirrow_szmax(0x80000000u, 1), 0x80000000u);
    EXPECT_EQ(cirrow_max(-1, 1), 1);
}

TEST(Search, MemmemAndStrnlen)
{
    const char hay[] = "abcabd";
    // The "ab" at offset 0 matches two characters before failing on 'c', so the search has to
    // start again and find the full needle at offset 3.
    EXPECT_EQ(cirrow_memmem(hay, 6, "abd", 3), hay + 3);
    EXPECT_EQ(cirrow_memmem(hay, 6, "c", 1), hay + 2);
    EXPECT_EQ(cirrow_memmem(hay, 6, "abe", 3), nullptr);
    EXPECT_EQ(cirrow_memmem(hay, 0, "a", 1), nullptr);
    // An empty needle yields null here, whereas the C library's memmem would return the start of
    // the haystack.
    EXPECT_EQ(cirrow_memmem(hay, 6, "a", 0), nullptr);
    EXPECT_EQ(cirrow_memmem(hay, 2, "abc", 3), nullptr);
    EXPECT_EQ(cirrow_strnlen("hello", 3), 3u);
    EXPECT_EQ(cirrow_strnlen("hi", 10), 2u);
    // A null string counts as length 0 instead of being read.
    EXPECT_EQ(cirrow_strnlen(nullptr, 10), 0u);
    // With no buffer the call still returns the length the text needs: "42-xy" has 5 characters.
    EXPECT_EQ(cirrow_snprintf(nullptr, 0, "%d-%s", 42, "xy"), 5);
}

TEST(Fifo, HoldsSizeMinusOneAndWrapsInOrder)
{
    uint8_t storage[8];
    Cirrow_Fifo fifo;
    cirrow_fifo_init(&fifo, storage, 8);
    const uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A storage of 8 holds at most 7 bytes, so the write is cut short and returns what it stored,
    // not what was asked for. Callers must compare the return value with their length.
    EXPECT_EQ(cirrow_fifo_write(&fifo, in, 10), 7u);
    EXPECT_EQ(cirrow_fifo_count(&fifo), 7);
    uint8_t out[10] = {};
    // Taking 5 of the 7 bytes leaves 6 and 7 queued and five places free, enough for the next
    // three bytes. The count is then 2 + 3 = 5, and the later read must return old bytes before
    // new ones.
    EXPECT_EQ(cirrow_fifo_read(&fifo, out, 5), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>({1, 2, 3, 4, 5}));
    // Wraps past the end of the storage.
    EXPECT_EQ(cirrow_fifo_write(&fifo, in + 7, 3), 3u);
    EXPECT_EQ(cirrow_fifo_count(&fifo), 5);
    EXPECT_EQ(cirrow_fifo_read(&fifo, out, 10), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>({6, 7, 8, 9, 10}));
    EXPECT_EQ(cirrow_fifo_count(&fifo), 0);
    // Reading an empty fifo is no error; it just delivers 0 bytes.
    EXPECT_EQ(cirrow_fifo_read(&fifo, out, 1), 0u);
    cirrow_fifo_write(&fifo, in, 3);
    cirrow_fifo_reset(&fifo);
    EXPECT_EQ(cirrow_fifo_count(&fifo), 0);
}

// The result borrows both strings, so they must outlive the pair. The lengths exclude the
// terminator, and an empty value gets length 0 with a non-null pointer.
Cirrow_StringKV pair(const char *key, const char *value)
{
    return Cirrow_StringKV{key, static_cast<uint32_t>(strlen(key)), value,
                           static_cast<uint32_t>(strlen(value))};
}

TEST(StringKV, KeyOrder)
{
    Cirrow_StringKV abc = pair("abc", ""), abcd = pair("abcd", ""), abd = pair("abd", "");
    // Bytes decide before length does: "abc" precedes "abcd" as its prefix, yet "abd" follows
    // "abcd" although it is shorter, because 'd' beats 'c' at the third byte.
    EXPECT_LT(cirrow_string_kv_key_cmp(&abc, &abcd), 0);
    EXPECT_GT(cirrow_string_kv_key_cmp(&abd, &abcd), 0);
    EXPECT_EQ(cirrow_string_kv_key_cmp(&abc, &abc), 0);
    // 0xC3 is 195 and 'z' is 122, so the key sorts higher only when bytes compare unsigned. As a
    // signed char it would be -61 and sort first.
    Cirrow_StringKV high = pair("\xC3", ""), low = pair("z", "");
    EXPECT_GT(cirrow_string_kv_key_cmp(&high, &low), 0);
}

TEST(StringKV, SortsFindsAndWritesQueries)
{
    const char *keys[] = {"m", "b", "zz", "a", "q", "b2", "c", "z", "aa", "k", "j"};
    const size_t n = sizeof(keys) / sizeof(keys[0]);
    std::vector<Cirrow_StringKV> records(n);
    Cirrow_StringKV **pointers = cirrow_string_kv_create_array(n);
    ASSERT_NE(pointers, nullptr);
    // The array has one slot more than asked for, holding a null that ends the list.
    EXPECT_EQ(pointers[n], nullptr);
    // The pointers are linked to the records first and the records filled afterwards, so the keys
    // written below are seen through the pointers. Sorting then reorders pointers and leaves the
    // records in place.
    ASSERT_EQ(cirrow_string_kv_init_array(pointers, records.data(), n), 0);
    for (size_t i = 0; i < n; ++i) {
        records[i] = pair(keys[i], "v");
    }
    cirrow_string_kv_sort_array(pointers, n);
    for (size_t i = 1; i < n; ++i) {
        EXPECT_LE(cirrow_string_kv_key_cmp(pointers[i - 1], pointers[i]), 0) << i;
    }
    Cirrow_StringKV *found = nullptr;
    // "b" and "b2" are both present, so a lookup must match the whole key and not just a prefix.
    // "B" is missing because case counts, and a miss returns 1.
    EXPECT_EQ(cirrow_string_kv_find_value(pointers, n, "b2", &found), 0);
    EXPECT_EQ(std::string(found->key, found->key_length), "b2");
    EXPECT_EQ(cirrow_string_kv_find_value(pointers, n, "b", &found), 0);
    EXPECT_EQ(found->key_length, 1u);
    EXPECT_EQ(cirrow_string_kv_find_value(pointers, n, "B", &found), 1);
    EXPECT_EQ(cirrow_string_kv_init_array(nullptr, records.data(), 1), 1);
    // The records live in the vector and the keys are literals, so neither reset nor delete may
    // free them; just the pointer array came from the library.
    EXPECT_EQ(cirrow_string_kv_reset_array(pointers, n), 0);
    EXPECT_EQ(pointers[0]->key_length, 0u);
    cirrow_string_kv_delete_array(pointers);

    Cirrow_StringKV a = pair("a", "1"), b = pair("b", "");
    Cirrow_StringKV *query[] = {&a, &b};
    // The flag matters for empty values: 0 keeps the equals sign, as in "b=", and 1 drops it,
    // leaving "b".
    struct {
        int flag;
        const char *expected;
    } cases[] = {{0, "a=1&b="}, {1, "a=1&b"}};
    for (const auto &c : cases) {
        char *text = nullptr;
        size_t length = 0;
        ASSERT_EQ(cirrow_string_kv_array_to_query_string(c.flag, query, 2, &text, &length), 0);
        EXPECT_EQ(std::string(text, length), c.expected);
        EXPECT_EQ(text[length], '\0');
        free(text);
        // The non-null pointer selects the caller's buffer with room for 3 characters plus the
        // terminator. The text needs 6 or 5 characters depending on the flag, so both cases fail.
        char small[4];
        char *given = small;
        length = 3;
        EXPECT_EQ(cirrow_string_kv_array_to_query_string(c.flag, query, 2, &given, &length), 1);
    }
    char *text = nullptr;
    // The odd starting value shows that length is overwritten. Zero pairs still produce an
    // allocated empty string that has to be freed.
    size_t length = 99;
    ASSERT_EQ(cirrow_string_kv_array_to_query_string(0, query, 0, &text, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(text, "");
    free(text);
}

TEST(StringKV, FilledArraysOwnTheirPairs)
{
    Cirrow_StringKV **pointers = cirrow_string_kv_create_array(3);
    ASSERT_EQ(cirrow_string_kv_fill_array(pointers, 3), 0);
    Cirrow_StringKV *copy[3] = {};
    // Copying duplicates the pointers and not the records, so both arrays name the same three
    // pairs and only one of them may be emptied. Emptying comes before deleting, since the pairs
    // are reached through the array.
    ASSERT_EQ(cirrow_string_kv_copy_array(copy, pointers, 3), 0);
    EXPECT_EQ(copy[2], pointers[2]);
    EXPECT_EQ(pointers[1]->key, nullptr);
    cirrow_string_kv_empty_array(pointers, 3);
    cirrow_string_kv_delete_array(pointers);
}

// Runs any encoder or decoder of this signature in its allocating mode and takes over the result.
// Passing data and size keeps embedded NUL bytes intact, and a failure becomes a marker text so
// that it shows up in the comparison.
std::string encode(int (*fn)(const char *, size_t, char **, size_t *), const std::string &in)
{
    char *out = nullptr;
    size_t length = 0;
    if (fn(in.data(), in.size(), &out, &length) != 0) {
        return "<failed>";
    }
    std::string result(out, length);
    free(out);
    return result;
}

TEST(Encoding, UrlEncode)
{
    struct {
        const char *in;
        int flag;
        const char *expected;
    } cases[] = {
        {"a b/c", 0, "a%20b/c"},
        {"a b/c", 1, "a%20b%2Fc"},
        {"\xC3", 0, "%C3"},
        {"Az09.-_~", 1, "Az09.-_~"},
        {"=&+*", 0, "%3D%26%2B%2A"},
    };
    for (const auto &c : cases) {
        char *out = nullptr;
        size_t length = 0;
        ASSERT_EQ(cirrow_url_encode(c.in, strlen(c.in), c.flag, &out, &length), 0);
        EXPECT_EQ(std::string(out, length), c.expected) << c.in;
        free(out);
    }
    // Stops at a NUL inside the length.
    char *out = nullptr;
    size_t length = 0;
    // Length 5 covers the NUL and "cd" behind it, yet the output is just "ab".
    ASSERT_EQ(cirrow_url_encode("ab\0cd", 5, 0, &out, &length), 0);
    EXPECT_EQ(length, 2u);
    free(out);
    // A given buffer fails below the input length and where the output overruns it.
    char given[8];
    char *buffer = given;
    length = 4;
    EXPECT_EQ(cirrow_url_encode("abcde", 5, 0, &buffer, &length), 1);
    // Five characters of room pass the check against the input length, but the space grows to
    // "%20" and the output needs 7. With 7 it fits, and the terminator takes the last byte of the
    // 8-byte array.
    length = 5;
    EXPECT_EQ(cirrow_url_encode("ab de", 5, 0, &buffer, &length), 1);
    length = 7;
    ASSERT_EQ(cirrow_url_encode("ab de", 5, 0, &buffer, &length), 0);
    EXPECT_STREQ(given, "ab%20de");
}

TEST(Encoding, Base64RoundTripWithoutLineBreaks)
{
    struct {
        std::string plain;
        std::string encoded;
    } cases[] = {{"", ""},     {"f", "Zg=="},     {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto &c : cases) {
        char *out = nullptr;
        size_t length = 0;
        ASSERT_EQ(cirrow_base64_encode(c.plain.data(), c.plain.size(), &out, &length), 0);
        EXPECT_EQ(std::string(out, length), c.encoded);
        free(out);
        EXPECT_EQ(encode(cirrow_base64_decode, c.encoded), c.plain);
    }
    // Since 7 is odd, i * 7 runs through all 256 byte values, NUL included. 1000 bytes make 334
    // groups of three, the last one padded, hence 1336 characters.
    std::string big(1000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    char *out = nullptr;
    size_t length = 0;
    ASSERT_EQ(cirrow_base64_encode(big.data(), big.size(), &out, &length), 0);
    EXPECT_EQ(length, 4 * ((big.size() + 2) / 3));
    EXPECT_EQ(std::string(out, length).find('\n'), std::string::npos);
    EXPECT_EQ(encode(cirrow_base64_decode, std::string(out, length)), big);
    free(out);
    // Characters outside the alphabet are skipped.
    EXPECT_EQ(encode(cirrow_base64_decode, "Zm9v\r\nYmFy"), "foobar");
}

TEST(Encoding, Base64DecodeChecksTheExactLengthAgainstAGivenBuffer)
{
    struct {
        const char *text;
        size_t capacity;
        int result;
        const char *decoded;
    } cases[] = {
        {"Zm9vYmFy", 6, 0, "foobar"},
        {"Zm9vYmFy", 5, 1, ""},
        {"Zm9vYg", 4, 0, "foob"},   // unpadded
        {"Zm9vYg", 3, 1, ""},       // 6 * 3 / 4 - 2 = 2 would have let this through
        {"Zm9vYmE", 5, 0, "fooba"},
    };
    for (const auto &c : cases) {
        // One byte beyond the stated capacity leaves room for the terminator. The 'x' filling
        // makes sure that a NUL found after the text was written by the decoder.
        std::vector<char> storage(c.capacity + 1, 'x');
        char *buffer = storage.data();
        size_t length = c.capacity;
        EXPECT_EQ(cirrow_base64_decode(c.text, strlen(c.text), &buffer, &length), c.result)
            << c.text;
        if (c.result == 0) {
            EXPECT_EQ(std::string(buffer, length), c.decoded);
            EXPECT_EQ(buffer[length], '\0');
        }
    }
}

TEST(Encoding, XmlEncodeAndDecode)
{
    // All five predefined entities appear, and the plain letters between them pass through
    // unchanged.
    EXPECT_EQ(encode(cirrow_xml_encode, "a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    struct {
        const char *in;
        const char *out;
    } decodes[] = {
        {"&lt;&amp;", "<&"},
        {"a & b", "a & b"},
        {"&nbsp;x", "&nbsp;x"},
        {"x&", "x&"},
        {"&quot;&apos;&gt;", "\"'>"},
        {"&amp;lt;", "&lt;"},
    };
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and not "<". Unknown entities and lone
    // ampersands are copied as they are and do not fail.
    for (const auto &c : decodes) {
        EXPECT_EQ(encode(cirrow_xml_decode, c.in), c.out) << c.in;
    }
    char given[3];
    char *buffer = given;
    size_t length = 2;
    EXPECT_EQ(cirrow_xml_decode("abc", 3, &buffer, &length), 1);
    length = 2;
    // Capacity is held against the decoded text, so 8 input characters fit into room for 2. In the
    // other direction "<" grows to the 4 characters of "&lt;" and overruns 3.
    ASSERT_EQ(cirrow_xml_decode("&lt;&gt;", 8, &buffer, &length), 0);
    EXPECT_STREQ(given, "<>");
    length = 3;
    EXPECT_EQ(cirrow_xml_encode("<", 1, &buffer, &length), 1);
}

// Sizes go up to the next multiple strictly above the request: 128 with step 64 gives 192, and 100
// gives 128. Step 0 keeps the exact size, and size 0 allocates nothing.
TEST(StringBuffer, AllocationSizesAndReuse)
{
    struct {
        size_t size;
        size_t granularity;
        size_t expected;
    } cases[] = {{128, 64, 192}, {128, 0, 128}, {100, 64, 128}, {0, 64, 0}};
    for (const auto &c : cases) {
        char *buffer = nullptr;
        EXPECT_EQ(cirrow_alloc_string_buffer(&buffer, c.size, c.granularity), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(buffer[c.expected - 1], '\0');
        }
        free(buffer);
    }
    EXPECT_EQ(cirrow_alloc_string_buffer(nullptr, 10, 0), 0u);

    char *buffer = nullptr;
    size_t length = 0;
    ASSERT_EQ(cirrow_reuse_or_alloc_string_buffer(&buffer, &length, 10, 16), 0);
    EXPECT_EQ(length, 16u);
    char *first = buffer;
    // A request for 16 fits the present 16 bytes, so the same pointer stays. Asking for 17 grows
    // the buffer to the next multiple, 32, and earlier copies of the pointer must not be used
    // after that.
    ASSERT_EQ(cirrow_reuse_or_alloc_string_buffer(&buffer, &length, 16, 16), 0);
    EXPECT_EQ(buffer, first);
    ASSERT_EQ(cirrow_reuse_or_alloc_string_buffer(&buffer, &length, 17, 16), 0);
    EXPECT_EQ(length, 32u);
    free(buffer);
    EXPECT_EQ(cirrow_reuse_or_alloc_string_buffer(nullptr, &length, 1, 0), 1);
}

} // namespace
