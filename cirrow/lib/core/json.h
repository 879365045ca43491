/*
 * Declares how JSON text becomes typed C variables and how such variables become JSON text. To
 * read, the text is first split into tokens held in a parse context; the other reading functions
 * then take that same text with a token or the token count. To write, records describe the
 * variables, and the writing functions put them into a character buffer as fields, objects or
 * arrays. One record type serves both directions.
 */
#ifndef CIRROW_CORE_JSON_H
#define CIRROW_CORE_JSON_H

/* Allocation-free JSON: reading straight from jsmn tokens, writing into a
   caller's fixed buffer. Every written value is followed by a comma. */

#include <stdint.h>

#ifndef JSMN_H
#define JSMN_HEADER
#include <jsmn.h>
#undef JSMN_HEADER
#endif

#include "core/response_code.h"
#include "core/string_kv.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Token kinds as this library numbers them. jsmn releases differ in their own
   numbering, so the parser rewrites every token's kind to these values. */
enum {
  /* Compare a parsed token's kind with these values, not with jsmn's constants. Some jsmn releases
     number the kinds as single bits, so that their string is 4, which here means a primitive. */
  CIRROW_JSON_TOKEN_OBJECT = 1,
  CIRROW_JSON_TOKEN_ARRAY = 2,
  CIRROW_JSON_TOKEN_STRING = 3,
  CIRROW_JSON_TOKEN_PRIMITIVE = 4
};

/* Says which C type the data pointer of a record leads to, so the width must match the variable.
   The numbering is separate from the token kinds above: 1 is an int32 here but an object there. */
typedef enum {
  CIRROW_JSON_INT32 = 1,
  CIRROW_JSON_INT16 = 2,
  CIRROW_JSON_INT8 = 3,
  CIRROW_JSON_UINT32 = 4,
  CIRROW_JSON_UINT16 = 5,
  CIRROW_JSON_UINT8 = 6,
  CIRROW_JSON_FLOAT = 7,
  CIRROW_JSON_DOUBLE = 8,
  CIRROW_JSON_BOOL = 9,
  CIRROW_JSON_STRING = 10,
  CIRROW_JSON_OBJECT = 11,
  CIRROW_JSON_ARRAY = 12,
  CIRROW_JSON_NULL = 13
} Cirrow_JSON_Type_t;

/* A jsmn token holds start and end offsets, not characters, so it means something only beside the
   text it was parsed from. */
typedef jsmntok_t Cirrow_JSON_Token;

/* The record and its callback type refer to each other. Without this line the struct named in the
   parameter list would be a different type, visible only inside that list. */
struct Cirrow_JSON_Value;
typedef void (*Cirrow_JSON_Callback)(const char *text, uint32_t length, struct Cirrow_JSON_Value *value);

typedef struct Cirrow_JSON_Value {
  const char *key;
  void *data;
  uint32_t data_length;
  int32_t type;
  Cirrow_JSON_Callback callback;
} Cirrow_JSON_Value;

typedef struct {
  jsmn_parser parser;
  Cirrow_JSON_Token *tokens;
  uint32_t num_tokens;
} Cirrow_JSON_ParseCtx_t;

/* Value records */
void cirrow_json_init_int32(Cirrow_JSON_Value *v, const char *key, int32_t *data, Cirrow_JSON_Callback cb);
/* The record's data pointer is untyped, so these typed parameters are where the compiler can catch
   a variable of the wrong width. */
void cirrow_json_init_int16(Cirrow_JSON_Value *v, const char *key, int16_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_int8(Cirrow_JSON_Value *v, const char *key, int8_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_uint32(Cirrow_JSON_Value *v, const char *key, uint32_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_uint16(Cirrow_JSON_Value *v, const char *key, uint16_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_uint8(Cirrow_JSON_Value *v, const char *key, uint8_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_float(Cirrow_JSON_Value *v, const char *key, float *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_double(Cirrow_JSON_Value *v, const char *key, double *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_bool(Cirrow_JSON_Value *v, const char *key, uint8_t *data, Cirrow_JSON_Callback cb);
void cirrow_json_init_string(Cirrow_JSON_Value *v, const char *key, const char *data, uint32_t length,
                             Cirrow_JSON_Callback cb);
/* The count is in records, not bytes. Since a record may itself be an object or array, nesting is
   built by pointing at further record arrays. */
void cirrow_json_init_object(Cirrow_JSON_Value *v, const char *key, Cirrow_JSON_Value *records, uint32_t count,
                             Cirrow_JSON_Callback cb);
void cirrow_json_init_array(Cirrow_JSON_Value *v, const char *key, Cirrow_JSON_Value *records, uint32_t count,
                            Cirrow_JSON_Callback cb);
void cirrow_json_init_null(Cirrow_JSON_Value *v, const char *key);

/* Reading */
Cirrow_ResponseCode_t cirrow_json_parse_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text, uint32_t length,
                                                 int32_t *token_count);
int cirrow_json_streq(const char *text, const Cirrow_JSON_Token *token, const char *name);
Cirrow_ResponseCode_t cirrow_json_parse_int32(const char *text, const Cirrow_JSON_Token *token, int32_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_int16(const char *text, const Cirrow_JSON_Token *token, int16_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_int8(const char *text, const Cirrow_JSON_Token *token, int8_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_uint32(const char *text, const Cirrow_JSON_Token *token, uint32_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_uint16(const char *text, const Cirrow_JSON_Token *token, uint16_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_uint8(const char *text, const Cirrow_JSON_Token *token, uint8_t *out);
Cirrow_ResponseCode_t cirrow_json_parse_float(const char *text, const Cirrow_JSON_Token *token, float *out);
Cirrow_ResponseCode_t cirrow_json_parse_double(const char *text, const Cirrow_JSON_Token *token, double *out);
Cirrow_ResponseCode_t cirrow_json_parse_bool(const char *text, const Cirrow_JSON_Token *token, uint8_t *out);
/* No destination buffer is passed: the string is reported as a pointer and a length, so go by the
   length and not by a terminator. */
Cirrow_ResponseCode_t cirrow_json_parse_string(const char *text, const Cirrow_JSON_Token *token, const char **out,
                                               uint32_t *out_length);
Cirrow_ResponseCode_t cirrow_json_parse_value(const char *text, const Cirrow_JSON_Token *token,
                                              Cirrow_JSON_Value *record);
Cirrow_ResponseCode_t cirrow_json_parse_string_kv(Cirrow_JSON_ParseCtx_t *ctx, const char *text, int32_t token_count,
                                                  Cirrow_StringKV **pairs, uint32_t max_pairs, uint32_t *out_count);
Cirrow_ResponseCode_t cirrow_json_extract_data_from_document(Cirrow_JSON_ParseCtx_t *ctx, const char *text,
                                                             int32_t token_count, Cirrow_JSON_Value *record,
                                                             uint32_t *out_length, uint32_t *out_offset);

/* Writing: text is NUL-terminated inside a buffer of `size` bytes. */
Cirrow_ResponseCode_t cirrow_json_check_rem_doc_length(const char *text, uint32_t size, uint32_t *room);
/* size is the whole buffer, not what is left: a 128-byte buffer is passed as 128 in each call.
   Because the text must already be terminated, set its first byte to zero before the first write. */
Cirrow_ResponseCode_t cirrow_json_write_object(char *text, uint32_t size, const char *key,
                                               const Cirrow_JSON_Value *records, uint32_t count);
Cirrow_ResponseCode_t cirrow_json_write_array(char *text, uint32_t size, const char *key,
                                              const Cirrow_JSON_Value *records, uint32_t count);
Cirrow_ResponseCode_t cirrow_json_write_field(char *text, uint32_t size, const Cirrow_JSON_Value *record);
Cirrow_ResponseCode_t cirrow_json_write_data(int32_t type, const void *data, uint32_t length, char *position,
                                             uint32_t room);
Cirrow_ResponseCode_t cirrow_json_add_object_with_props(char *text, uint32_t size, const char *key, uint32_t count,
                                                        const Cirrow_JSON_Value *const *records);
/* The compiler cannot check the variable arguments, so count must equal the number passed. */
Cirrow_ResponseCode_t cirrow_json_write_object_variadic(char *text, uint32_t size, const char *key, uint32_t count,
                                                        ...);
Cirrow_ResponseCode_t cirrow_json_append_object_props(char *text, uint32_t size, const Cirrow_JSON_Value *records,
                                                      uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
