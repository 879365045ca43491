/*
 * Declares a parser that fills caller-supplied tokens, the lookups that read them, and the
 * writers. Call cirrow_xml_parser_init, then cirrow_xml_parse, then pass the same text with the
 * tokens and their count to the lookups, since tokens hold offsets and not characters. The writers
 * are independent of this and need a buffer that already holds a NUL-terminated string, possibly
 * empty.
 */
#ifndef CIRROW_CORE_XML_H
#define CIRROW_CORE_XML_H

/* Allocation-free XML: a flat token array over the caller's text for the
 * subset S3 and AWS error documents use, lookups of element texts, and
 * appending XML to a fixed buffer. Not a validating parser. */

#include <stddef.h>
#include <stdint.h>

#include "core/response_code.h"
#include "core/string_kv.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Elements, attributes, namespaces, declarations and processing instructions can be parents of
   other tokens; the remaining kinds are always leaves. */
enum {
    CIRROW_XML_TOKEN_ELEMENT = 1,
    CIRROW_XML_TOKEN_ATTRIBUTE = 2,
    CIRROW_XML_TOKEN_NAMESPACE = 3,
    CIRROW_XML_TOKEN_TEXT = 4,
    CIRROW_XML_TOKEN_CDATA = 5,
    CIRROW_XML_TOKEN_DECLARATION = 6,
    CIRROW_XML_TOKEN_PROCESSING_INSTRUCTION = 7,
    CIRROW_XML_TOKEN_DOCTYPE = 8,
    CIRROW_XML_TOKEN_COMMENT = 9
};

/* Progress of one parse. It must be initialised again before another text is parsed. */
typedef struct {
    /* Offset of the next unread character. */
    int32_t pos;
    /* Index of the next free token, and so the number stored. */
    int32_t toknext;
    /* Index of the innermost open token, or -1 at the top level. */
    int32_t toksuper;
} Cirrow_XML_Parser;

/* For elements and attributes the range covers just the name; their text is in a separate child
   token. */
typedef struct {
    int32_t kind;
    int32_t start;
    /* One past the last character, so the length is end - start. */
    int32_t end;
    /* Number of direct children, attributes included, not a length in characters. */
    int32_t size;
    /* Index in the same array, or -1 at the top level. */
    int32_t parent;
} Cirrow_XML_Token;

typedef struct {
    char character;
    const char *name;
    uint32_t name_length;
} Cirrow_XML_Entity;

Cirrow_ResponseCode_t cirrow_xml_parser_init(Cirrow_XML_Parser *parser);
Cirrow_ResponseCode_t cirrow_xml_parse(Cirrow_XML_Parser *parser, const char *text, size_t length,
                                       Cirrow_XML_Token *tokens, uint32_t capacity, uint32_t *token_count);
/* The result points into text and is not NUL-terminated. */
Cirrow_ResponseCode_t cirrow_xml_parse_token(const char *text, size_t length, const Cirrow_XML_Token *token,
                                             const char **out, uint32_t *out_length);
Cirrow_ResponseCode_t cirrow_xml_parse_root_element(const char *text, size_t length, const Cirrow_XML_Token *tokens,
                                                    uint32_t count, const char **name, uint32_t *name_length);
Cirrow_ResponseCode_t cirrow_xml_parse_element(const char *text, size_t length, const Cirrow_XML_Token *tokens,
                                               uint32_t count, const char *name, uint32_t name_length,
                                               const char **out, uint32_t *out_length);
/* Each entry: key = child element name, value = its first text (or null, 0). */
Cirrow_ResponseCode_t cirrow_xml_parse_child_elements(const char *text, size_t length,
                                                      const Cirrow_XML_Token *tokens, uint32_t count,
                                                      const char *name, uint32_t name_length,
                                                      Cirrow_StringKV *entries, uint32_t max_entries,
                                                      uint32_t *out_count);
/* Both entity lookups return a pointer to a constant table, or null when nothing matches; the
   caller must not free it. */
const Cirrow_XML_Entity *cirrow_xml_entity_for_char(char character);
const Cirrow_XML_Entity *cirrow_xml_entity_for_name(const char *name, size_t length);

/* The size given to a writer is that of the whole buffer, not of the space left. */
Cirrow_ResponseCode_t cirrow_xml_write_start_document(char *text, size_t size, const char *version,
                                                      const char *encoding);
Cirrow_ResponseCode_t cirrow_xml_write_start_element(char *text, size_t size, const char *name,
                                                     uint32_t name_length, Cirrow_StringKV *const *attributes,
                                                     uint32_t attribute_count);
Cirrow_ResponseCode_t cirrow_xml_write_empty_element(char *text, size_t size, const char *name,
                                                     uint32_t name_length, Cirrow_StringKV *const *attributes,
                                                     uint32_t attribute_count);
Cirrow_ResponseCode_t cirrow_xml_write_end_element(char *text, size_t size, const char *name, uint32_t name_length);
Cirrow_ResponseCode_t cirrow_xml_write_characters(char *text, size_t size, const char *characters, size_t length);
Cirrow_ResponseCode_t cirrow_xml_write_text_element(char *text, size_t size, const char *name,
                                                    uint32_t name_length, const char *characters, size_t length);

#ifdef __cplusplus
}
#endif

#endif
