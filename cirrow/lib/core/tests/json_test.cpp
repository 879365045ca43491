#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/json.h"

namespace {

struct Parsed {
  std::string text;
  std::vector<Cirrow_JSON_Token> tokens;
  Cirrow_JSON_ParseCtx_t ctx{};
  int32_t count = 0;
  Cirrow_ResponseCode_t rc = CIRROW_ERROR;

  explicit Parsed(std::string doc, uint32_t capacity = 64) : text(std::move(doc)), tokens(capacity) {
    ctx.tokens = tokens.data();
    ctx.num_tokens = capacity;
    rc = cirrow_json_parse_document(&ctx, text.data(), uint32_t(text.size()), &count);
  }
  const Cirrow_JSON_Token *tok(int i) const { return &tokens[i]; }
};

TEST(JsonRead, TokenKindsFollowTheLibraryNumbering) {
  Parsed p(R"({"o":{},"a":[],"s":"x","p":12})");
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  ASSERT_EQ(p.count, 9);
  EXPECT_EQ(int(p.tokens[0].type), 1);
  EXPECT_EQ(int(p.tokens[2].type), 1);
  EXPECT_EQ(int(p.tokens[4].type), 2);
  EXPECT_EQ(int(p.tokens[6].type), 3);
  EXPECT_EQ(int(p.tokens[8].type), 4);
}

TEST(JsonRead, DocumentErrors) {
  EXPECT_EQ(Parsed("[1,2]").rc, CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(Parsed("").rc, CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(Parsed(R"({"a":1,"b":2})", 2).rc, CIRROW_JSON_PARSE_ERROR);
  Cirrow_JSON_ParseCtx_t ctx{};
  EXPECT_EQ(cirrow_json_parse_document(&ctx, "{}", 2, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(cirrow_json_parse_document(nullptr, "{}", 2, nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(JsonRead, TypedNumbersRefuseNegativesAndNonPrimitives) {
  Parsed p(R"({"n":-5,"p":42,"f":2.5,"s":"7","big":300,"hex":0x10})");
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  int32_t i32 = 0;
  uint32_t u32 = 0;
  uint8_t u8 = 0;
  double d = 0;
  float f = 0;
  EXPECT_EQ(cirrow_json_parse_int32(p.text.data(), p.tok(2), &i32), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(cirrow_json_parse_uint32(p.text.data(), p.tok(2), &u32), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(cirrow_json_parse_double(p.text.data(), p.tok(2), &d), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(cirrow_json_parse_int32(p.text.data(), p.tok(4), &i32), CIRROW_SUCCESS);
  EXPECT_EQ(i32, 42);
  EXPECT_EQ(cirrow_json_parse_float(p.text.data(), p.tok(6), &f), CIRROW_SUCCESS);
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_EQ(cirrow_json_parse_int32(p.text.data(), p.tok(8), &i32), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(cirrow_json_parse_uint8(p.text.data(), p.tok(10), &u8), CIRROW_SUCCESS);
  EXPECT_EQ(u8, 300 % 256);
  EXPECT_EQ(cirrow_json_parse_int32(p.text.data(), p.tok(12), &i32), CIRROW_SUCCESS);
  EXPECT_EQ(i32, 16);
}

TEST(JsonRead, NumberAtTheVeryEndOfAnUnterminatedTextIsReadWithinTheToken) {
  // The number's bytes are followed by more digits outside the document's length.
  const char buffer[] = "{\"a\":12}999";
  std::vector<Cirrow_JSON_Token> tokens(8);
  Cirrow_JSON_ParseCtx_t ctx{};
  ctx.tokens = tokens.data();
  ctx.num_tokens = 8;
  ASSERT_EQ(cirrow_json_parse_document(&ctx, buffer, 8, nullptr), CIRROW_SUCCESS);
  int32_t v = 0;
  ASSERT_EQ(cirrow_json_parse_int32(buffer, &tokens[2], &v), CIRROW_SUCCESS);
  EXPECT_EQ(v, 12);
}

TEST(JsonRead, BoolStringsAndValues) {
  Parsed p(R"({"t":trueish,"f":false,"x":nope,"s":"a\"b"})");
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  uint8_t b = 7;
  EXPECT_EQ(cirrow_json_parse_bool(p.text.data(), p.tok(2), &b), CIRROW_SUCCESS);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(cirrow_json_parse_bool(p.text.data(), p.tok(4), &b), CIRROW_SUCCESS);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(cirrow_json_parse_bool(p.text.data(), p.tok(6), &b), CIRROW_JSON_PARSE_ERROR);
  const char *s = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(cirrow_json_parse_string(p.text.data(), p.tok(8), &s, &n), CIRROW_SUCCESS);
  EXPECT_EQ(std::string(s, n), "a\\\"b");  // escapes are not decoded
  EXPECT_EQ(cirrow_json_parse_string(p.text.data(), p.tok(2), &s, &n), CIRROW_JSON_PARSE_ERROR);

  Cirrow_JSON_Value str;
  cirrow_json_init_string(&str, "s", nullptr, 0, nullptr);
  ASSERT_EQ(cirrow_json_parse_value(p.text.data(), p.tok(8), &str), CIRROW_SUCCESS);
  EXPECT_EQ(std::string(static_cast<char *>(str.data), str.data_length), "a\\\"b");
  Cirrow_JSON_Value obj;
  cirrow_json_init_object(&obj, "o", nullptr, 0, nullptr);
  EXPECT_EQ(cirrow_json_parse_value(p.text.data(), p.tok(8), &obj), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(cirrow_json_streq(p.text.data(), p.tok(7), "s"), 0);
  EXPECT_EQ(cirrow_json_streq(p.text.data(), p.tok(7), "ss"), 1);
  EXPECT_EQ(cirrow_json_streq(p.text.data(), p.tok(2), "trueish"), 1);
}

TEST(JsonRead, StringPairs) {
  Parsed p(R"({"SALT":"ab","SRP_B":"cd","USERNAME":"u"})");
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  Cirrow_StringKV records[2];
  Cirrow_StringKV *pairs[2] = {&records[0], &records[1]};
  uint32_t n = 0;
  EXPECT_EQ(cirrow_json_parse_string_kv(&p.ctx, p.text.data(), p.count, pairs, 2, &n), CIRROW_SUCCESS);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(std::string(records[1].key, records[1].key_length), "SRP_B");
  EXPECT_EQ(std::string(records[1].value, records[1].value_length), "cd");

  Parsed q(R"({"a":"x","b":1})");
  EXPECT_EQ(cirrow_json_parse_string_kv(&q.ctx, q.text.data(), q.count, pairs, 2, &n), CIRROW_JSON_PARSE_ERROR);
  EXPECT_EQ(n, 1u);
}

TEST(JsonRead, ExtractData) {
  Parsed p(R"({"state":{"desired":{"v":3}},"name":"n","count":"state","num":-1,"num":7})");
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  uint32_t len = 0, off = 0;
  Cirrow_JSON_Value obj;
  cirrow_json_init_object(&obj, "desired", nullptr, 0, nullptr);
  ASSERT_EQ(cirrow_json_extract_data_from_document(&p.ctx, p.text.data(), p.count, &obj, &len, &off), CIRROW_SUCCESS);
  EXPECT_EQ(p.text.substr(off, len), R"({"v":3})");

  // A later occurrence qualifies when an earlier one does not.
  int32_t num = 0;
  Cirrow_JSON_Value n;
  cirrow_json_init_int32(&n, "num", &num, nullptr);
  ASSERT_EQ(cirrow_json_extract_data_from_document(&p.ctx, p.text.data(), p.count, &n, &len, &off), CIRROW_SUCCESS);
  EXPECT_EQ(num, 7);

  // "state" as an object is found first; asked as an array it never qualifies.
  Cirrow_JSON_Value arr;
  cirrow_json_init_array(&arr, "state", nullptr, 0, nullptr);
  EXPECT_EQ(cirrow_json_extract_data_from_document(&p.ctx, p.text.data(), p.count, &arr, &len, &off),
            CIRROW_JSON_PARSE_ERROR);
  Cirrow_JSON_Value missing;
  cirrow_json_init_null(&missing, "absent");
  EXPECT_EQ(cirrow_json_extract_data_from_document(&p.ctx, p.text.data(), p.count, &missing, &len, &off),
            CIRROW_JSON_KEY_NOT_FOUND);

  // A key that occurs only as a string value may match: every string token is compared.
  Parsed v(R"({"k":"target","x":"y"})");
  Cirrow_JSON_Value t;
  cirrow_json_init_string(&t, "target", nullptr, 0, nullptr);
  ASSERT_EQ(cirrow_json_extract_data_from_document(&v.ctx, v.text.data(), v.count, &t, &len, &off), CIRROW_SUCCESS);
  EXPECT_EQ(v.text.substr(off, len), "x");
}

TEST(JsonWrite, ValuesInTheirFormats) {
  int32_t i = -3;
  int16_t s16 = 12;
  uint32_t u = 4000000000u;
  uint8_t u8 = 255;
  float f = 1.5f;
  double d = 0.25;
  uint8_t yes = 1;
  Cirrow_JSON_Value r[9];
  cirrow_json_init_int32(&r[0], "i", &i, nullptr);
  cirrow_json_init_int16(&r[1], "s", &s16, nullptr);
  cirrow_json_init_uint32(&r[2], "u", &u, nullptr);
  cirrow_json_init_uint8(&r[3], "b", &u8, nullptr);
  cirrow_json_init_float(&r[4], "f", &f, nullptr);
  cirrow_json_init_double(&r[5], "d", &d, nullptr);
  cirrow_json_init_bool(&r[6], "t", &yes, nullptr);
  cirrow_json_init_null(&r[7], "n");
  Cirrow_JSON_Value inner[1];
  cirrow_json_init_int32(&inner[0], "x", &i, nullptr);
  cirrow_json_init_array(&r[8], "a", inner, 1, nullptr);
  char buf[256] = "";
  ASSERT_EQ(cirrow_json_write_object(buf, sizeof buf, nullptr, r, 9), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, R"({"i":-3,"s":12,"u":4000000000,"b":255,"f":1.500000,"d":0.250000,"t":true,"n":null,"a":[-3]},)");
  EXPECT_EQ(r[0].data_length, 4u);
  EXPECT_EQ(r[1].data_length, 2u);
  EXPECT_EQ(r[5].data_length, 8u);
  EXPECT_EQ(r[7].data_length, 0u);
}

TEST(JsonWrite, ObjectsArraysAndTheirClose) {
  int32_t one = 1;
  Cirrow_JSON_Value m[2];
  cirrow_json_init_int32(&m[0], "a", &one, nullptr);
  cirrow_json_init_string(&m[1], "b", "x", 1, nullptr);
  char buf[64] = "";
  ASSERT_EQ(cirrow_json_write_object(buf, sizeof buf, nullptr, m, 2), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, R"({"a":1,"b":"x"},)");

  char empty[16] = "";
  ASSERT_EQ(cirrow_json_write_object(empty, sizeof empty, nullptr, nullptr, 0), CIRROW_SUCCESS);
  ASSERT_EQ(cirrow_json_write_array(empty, sizeof empty, "k", nullptr, 0), CIRROW_SUCCESS);
  EXPECT_STREQ(empty, R"({},"k":[],)");

  // {}, plus its NUL needs 4 bytes: one byte fewer fails in the close.
  char small[3] = "";
  EXPECT_EQ(cirrow_json_write_object(small, sizeof small, nullptr, nullptr, 0), CIRROW_JSON_BUFFER_TOO_SHORT);
  EXPECT_STREQ(small, "{");
  char tight[4] = "";
  EXPECT_EQ(cirrow_json_write_object(tight, sizeof tight, nullptr, nullptr, 0), CIRROW_SUCCESS);

  char nospace[2] = "x";
  EXPECT_EQ(cirrow_json_write_object(nospace, sizeof nospace, nullptr, nullptr, 0), CIRROW_JSON_WRITE_ERROR);
}

TEST(JsonWrite, EveryTruncationKeepsTheTextTerminatedInsideTheBuffer) {
  int32_t one = 1;
  Cirrow_JSON_Value m[2];
  cirrow_json_init_int32(&m[0], "a", &one, nullptr);
  cirrow_json_init_string(&m[1], "b", "xyz", 3, nullptr);
  const std::string full = R"({"a":1,"b":"xyz"},)";
  for (size_t size = 1; size <= full.size() + 1; ++size) {
    std::vector<char> buf(size + 8, '#');
    buf[0] = '\0';
    Cirrow_ResponseCode_t rc = cirrow_json_write_object(buf.data(), uint32_t(size), nullptr, m, 2);
    EXPECT_EQ(rc == CIRROW_SUCCESS, size == full.size() + 1) << size;
    EXPECT_LT(strnlen(buf.data(), size + 8), size) << size;
    for (size_t k = size; k < size + 8; ++k) EXPECT_EQ(buf[k], '#') << size;
    if (rc == CIRROW_SUCCESS) {
      EXPECT_EQ(std::string(buf.data()), full);
    }
  }
}

TEST(JsonWrite, StringsAreEscaped) {
  const std::string raw = "say \"hi\"\\\n\x01";
  Cirrow_JSON_Value v;
  cirrow_json_init_string(&v, "k\"", raw.data(), uint32_t(raw.size()), nullptr);
  char buf[64] = "";
  ASSERT_EQ(cirrow_json_write_object(buf, sizeof buf, nullptr, &v, 1), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, R"({"k\"":"say \"hi\"\\\n\u0001"},)");

  // The escaped text still reads back as one string member.
  std::string doc(buf, strlen(buf) - 1);
  Parsed p(doc);
  ASSERT_EQ(p.rc, CIRROW_SUCCESS);
  EXPECT_EQ(p.count, 3);
}

TEST(JsonWrite, WriteDataErrors) {
  char buf[8] = "";
  int32_t v = 123456;
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_INT32, nullptr, 4, buf, 8), CIRROW_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_INT32, &v, 4, nullptr, 8), CIRROW_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_INT32, &v, 4, buf, 0), CIRROW_JSON_WRITE_ERROR);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_INT32, &v, 4, buf, 7), CIRROW_JSON_BUFFER_TOO_SHORT);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_INT32, &v, 4, buf, 8), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, "123456,");
  EXPECT_EQ(cirrow_json_write_data(14, &v, 4, buf, 8), CIRROW_JSON_INVALID_TYPE);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_STRING, "ab", 2, buf, 5), CIRROW_JSON_BUFFER_TOO_SHORT);
  EXPECT_EQ(cirrow_json_write_data(CIRROW_JSON_STRING, "ab", 2, buf, 6), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, "\"ab\",");
  Cirrow_JSON_Value nokey{};
  EXPECT_EQ(cirrow_json_write_field(buf, sizeof buf, &nokey), CIRROW_ERROR_NULL_ARGUMENT);
  uint32_t room = 0;
  EXPECT_EQ(cirrow_json_check_rem_doc_length("abcdefg", 8, &room), CIRROW_JSON_WRITE_ERROR);
  EXPECT_EQ(room, 1u);
}

TEST(JsonWrite, PropsVariadicAndAppend) {
  int32_t a = 1, b = 2, c = 3;
  Cirrow_JSON_Value va, vb, vc;
  cirrow_json_init_int32(&va, "a", &a, nullptr);
  cirrow_json_init_int32(&vb, "b", &b, nullptr);
  cirrow_json_init_int32(&vc, "c", &c, nullptr);
  char buf[64] = "{";
  ASSERT_EQ(cirrow_json_write_object_variadic(buf, sizeof buf, "state", 2, &va, &vb), CIRROW_SUCCESS);
  EXPECT_STREQ(buf, R"({"state":{"a":1,"b":2},)");

  char doc[64] = R"({"a":1},)";
  ASSERT_EQ(cirrow_json_append_object_props(doc, sizeof doc, &vc, 1), CIRROW_SUCCESS);
  EXPECT_STREQ(doc, R"({"a":1,"c":3},)");
  char emptyDoc[64] = "{}";
  ASSERT_EQ(cirrow_json_append_object_props(emptyDoc, sizeof emptyDoc, &vc, 1), CIRROW_SUCCESS);
  EXPECT_STREQ(emptyDoc, R"({"c":3},)");
  char notObject[64] = "[1],";
  EXPECT_EQ(cirrow_json_append_object_props(notObject, sizeof notObject, &vc, 1), CIRROW_JSON_WRITE_ERROR);
  EXPECT_EQ(cirrow_json_append_object_props(notObject, sizeof notObject, &vc, 0), CIRROW_SUCCESS);
}

}  // namespace
