/*
 * Parses XML by moving one cursor over the text, answers lookups from the tokens that leaves
 * behind, and writes XML by appending to a NUL-terminated buffer. parse_document takes what
 * precedes the root, then parse_element walks the root to its end tag; both go through add_token,
 * which links each token to the innermost open one, held in toksuper. Kinds that can hold others
 * become toksuper when added, so each must be matched by one close_parent or later tokens get the
 * wrong parent. The lookups rely on parents standing before their children in the array. The
 * writers share no parser state and restore the old end of the string on failure.
 */
#include "core/xml.h"

#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>

#include "core/encoding.h"
#include "core/utils.h"

/* What the parsing steps share during one cirrow_xml_parse call. It owns nothing: the cursor and
   nesting live in the caller's parser, the results in the caller's array. */
typedef struct {
    Cirrow_XML_Parser *parser;
    const char *text;
    int32_t length;
    Cirrow_XML_Token *tokens;
    uint32_t capacity;
} Scan;

/* Names are stored without the leading ampersand and closing semicolon, and name_length counts
   just the letters, so "quot" has 4. */
static const Cirrow_XML_Entity entities[5] = {
    {'"', "quot", 4}, {'\'', "apos", 4}, {'<', "lt", 2}, {'>', "gt", 2}, {'&', "amp", 3}};

static bool is_blank(char c)
{
    return c == 9 || c == 10 || c == 13 || c == 32;
}

/* Works on single bytes. The cast matters where char is signed: a byte such as 0xC3 would
   otherwise be negative and fail the range tests. */
static bool is_name_start(char ch)
{
    unsigned char c = (unsigned char)ch;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || c > 0xF5;
}

static bool is_name_char(char ch)
{
    unsigned char c = (unsigned char)ch;
    return is_name_start(ch) || (c >= '0' && c <= '9') || c == 0xB7 || c == '.' || c == '-';
}

/* Can be negative if the caller's parser already stands past the end of a shorter text, which is
   why callers test for <= 0 rather than == 0. */
static int32_t remaining(const Scan *s)
{
    return s->length - s->parser->pos;
}

static void skip_blanks(Scan *s)
{
    while (s->parser->pos < s->length && is_blank(s->text[s->parser->pos]))
        ++s->parser->pos;
}

/* Returns an absolute offset and leaves the cursor alone, so callers can fail before moving it.
   The sum is done in 64 bits because the offset plus the needle's length could pass INT32_MAX in a
   very long text. */
static int32_t find(const Scan *s, int32_t from, const char *needle)
{
    size_t n = strlen(needle);
    for (int32_t i = from < 0 ? 0 : from; (int64_t)i + (int64_t)n <= (int64_t)s->length; ++i)
        if (memcmp(s->text + i, needle, n) == 0)
            return i;
    return -1;
}

/* The length is compared first, so memcmp never reads past the text. */
static bool starts_with(const Scan *s, const char *prefix)
{
    size_t n = strlen(prefix);
    return (size_t)remaining(s) >= n && memcmp(s->text + s->parser->pos, prefix, n) == 0;
}

/* Both checks come before any write, so a refused token leaves the array and the nesting as they
   were. */
static Cirrow_ResponseCode_t add_token(Scan *s, int32_t kind, int32_t start, int32_t end)
{
    Cirrow_XML_Parser *p = s->parser;
    if ((uint32_t)p->toknext >= s->capacity)
        return CIRROW_XML_TOO_FEW_TOKENS;
    if (start == -1 || end == -1)
        return CIRROW_XML_PARSE_ERROR;
    Cirrow_XML_Token *t = &s->tokens[p->toknext];
    t->kind = kind;
    t->start = start;
    t->end = end;
    t->size = 0;
    /* The parent is recorded and its child count raised before toksuper may move to the new token,
       otherwise the token would become its own parent. */
    t->parent = p->toksuper;
    if (p->toksuper != -1)
        s->tokens[p->toksuper].size++;
    /* These kinds stay open and collect what follows until close_parent. Text, CDATA, comments and
       the doctype are leaves and need no closing. */
    if (kind == CIRROW_XML_TOKEN_ELEMENT || kind == CIRROW_XML_TOKEN_ATTRIBUTE ||
        kind == CIRROW_XML_TOKEN_NAMESPACE || kind == CIRROW_XML_TOKEN_DECLARATION ||
        kind == CIRROW_XML_TOKEN_PROCESSING_INSTRUCTION)
        p->toksuper = p->toknext;
    p->toknext++;
    return CIRROW_SUCCESS;
}

/* Steps out to the enclosing token by following the parent index, so no separate stack is needed.
   At the top level, where toksuper is -1, it does nothing. */
static void close_parent(Scan *s)
{
    if (s->parser->toksuper != -1)
        s->parser->toksuper = s->tokens[s->parser->toksuper].parent;
}

/* Adds the name at the cursor as a token and stops at the first byte that cannot belong to it. The
   kinds passed in all become toksuper, so a successful call leaves the caller owing a
   close_parent. A name cut off by the end of the text still succeeds here; the caller finds the
   shortage at its next step. */
static Cirrow_ResponseCode_t read_name(Scan *s, int32_t kind)
{
    if (remaining(s) <= 0)
        return CIRROW_XML_INCOMPLETE;
    int32_t start = s->parser->pos;
    if (!is_name_start(s->text[start]))
        return CIRROW_XML_INVALID_CHARACTER;
    while (s->parser->pos < s->length && is_name_char(s->text[s->parser->pos]))
        ++s->parser->pos;
    return add_token(s, kind, start, s->parser->pos);
}

/* Reads name and value pairs until something that cannot start a name, such as ">", "/" or "?",
   which is left for the caller to judge. Each pair becomes two tokens: the name under the element
   or declaration, and its value as text under the name. */
static Cirrow_ResponseCode_t parse_attributes(Scan *s)
{
    for (;;) {
        skip_blanks(s);
        if (remaining(s) <= 0 || !is_name_start(s->text[s->parser->pos]))
            return CIRROW_SUCCESS;
        int32_t kind = CIRROW_XML_TOKEN_ATTRIBUTE;
        if (starts_with(s, "xmlns")) {
            kind = CIRROW_XML_TOKEN_NAMESPACE;
            /* Six characters are needed so that the one after "xmlns" can be read. */
            if (remaining(s) < 6)
                return CIRROW_XML_INCOMPLETE;
            /* The prefix alone becomes the token: xmlns:a gives "a", while a plain xmlns keeps
               "xmlns" as its name. */
            if (s->text[s->parser->pos + 5] == ':')
                s->parser->pos += 6;
        }
        Cirrow_ResponseCode_t rc = read_name(s, kind);
        if (rc != CIRROW_SUCCESS)
            return rc;
        int32_t eq = find(s, s->parser->pos, "=");
        if (eq < 0) {
            /* With no "=" left in the text the name stays without a value. It still has to be
               closed, or the next attribute would hang below it. */
            close_parent(s);
            continue;
        }
        s->parser->pos = eq + 1;
        skip_blanks(s);
        if (remaining(s) <= 0)
            return CIRROW_XML_INCOMPLETE;
        char quote = s->text[s->parser->pos];
        if (quote != '"' && quote != '\'')
            return CIRROW_XML_INVALID_CHARACTER;
        /* The value runs to the next quote of the same sort, so the other sort may appear inside.
           For a='1' at offset 0, the quote is at 2, the token spans 3 to 4, and the cursor ends at
           5. */
        char q[2] = {quote, '\0'};
        int32_t end = find(s, s->parser->pos + 1, q);
        if (end < 0)
            return CIRROW_XML_INCOMPLETE;
        rc = add_token(s, CIRROW_XML_TOKEN_TEXT, s->parser->pos + 1, end);
        if (rc != CIRROW_SUCCESS)
            return rc;
        close_parent(s);
        s->parser->pos = end + 1;
    }
}

/* At "<!-": the content between "<!--" and "-->". */
static Cirrow_ResponseCode_t parse_comment(Scan *s)
{
    /* Skips the four characters of the opening. In "<!--x-->" at offset 0 the content spans 4 to 5
       and the cursor moves to 8, but only once the token has been stored. */
    int32_t start = s->parser->pos + 4;
    int32_t end = start <= s->length ? find(s, start, "-->") : -1;
    if (end < 0)
        return CIRROW_XML_INCOMPLETE;
    Cirrow_ResponseCode_t rc = add_token(s, CIRROW_XML_TOKEN_COMMENT, start, end);
    if (rc == CIRROW_SUCCESS)
        s->parser->pos = end + 3;
    return rc;
}

static Cirrow_ResponseCode_t parse_cdata(Scan *s)
{
    /* Text too short to hold the nine-character opening is reported as incomplete, since more
       input might finish it; otherwise the markup is one that is not accepted inside an element. */
    if (!starts_with(s, "<![CDATA["))
        return remaining(s) < 9 ? CIRROW_XML_INCOMPLETE : CIRROW_XML_INVALID_CHARACTER;
    int32_t start = s->parser->pos + 9;
    int32_t end = find(s, start, "]]>");
    if (end < 0)
        return CIRROW_XML_INCOMPLETE;
    Cirrow_ResponseCode_t rc = add_token(s, CIRROW_XML_TOKEN_CDATA, start, end);
    if (rc == CIRROW_SUCCESS)
        s->parser->pos = end + 3;
    return rc;
}

static Cirrow_ResponseCode_t parse_doctype(Scan *s)
{
    if (!starts_with(s, "<!DOCTYPE"))
        return CIRROW_XML_INVALID_CHARACTER;
    /* The cursor moves past the nine-character keyword before the end is looked for, so a failure
       below leaves it there. */
    s->parser->pos += 9;
    skip_blanks(s);
    int32_t end = find(s, s->parser->pos, ">");
    if (end < 0)
        return CIRROW_XML_INCOMPLETE;
    Cirrow_ResponseCode_t rc = add_token(s, CIRROW_XML_TOKEN_DOCTYPE, s->parser->pos, end);
    if (rc == CIRROW_SUCCESS)
        s->parser->pos = end + 1;
    return rc;
}

/* At "<?": the declaration (first token only) or a processing instruction. */
static Cirrow_ResponseCode_t parse_question(Scan *s)
{
    Cirrow_ResponseCode_t rc;
    /* Decided before the cursor moves, as starts_with looks at the cursor. Once any token exists,
       even a comment, "<?xml" is read as a processing instruction. */
    bool declaration = starts_with(s, "<?xml") && s->parser->toknext == 0;
    s->parser->pos += 2;
    if (declaration) {
        rc = read_name(s, CIRROW_XML_TOKEN_DECLARATION);
        if (rc == CIRROW_SUCCESS)
            rc = parse_attributes(s);
        if (rc != CIRROW_SUCCESS)
            return rc;
        int32_t end = find(s, s->parser->pos, "?>");
        if (end < 0)
            return CIRROW_XML_INCOMPLETE;
        s->parser->pos = end + 2;
        /* Returns to the level outside the declaration; without this the root element would become
           its child and parse_root_element would not find it. */
        close_parent(s);
        return CIRROW_SUCCESS;
    }
    rc = read_name(s, CIRROW_XML_TOKEN_PROCESSING_INSTRUCTION);
    if (rc != CIRROW_SUCCESS)
        return rc;
    /* Blanks after the target are dropped, those before "?>" are kept. An instruction with no
       data, such as <?a?>, still gets a text token, of length 0. */
    skip_blanks(s);
    int32_t end = find(s, s->parser->pos, "?>");
    if (end < 0)
        return CIRROW_XML_INCOMPLETE;
    rc = add_token(s, CIRROW_XML_TOKEN_TEXT, s->parser->pos, end);
    if (rc != CIRROW_SUCCESS)
        return rc;
    s->parser->pos = end + 2;
    close_parent(s);
    return CIRROW_SUCCESS;
}

/* Reads a tag with its attributes. After a plain ">" the element remains toksuper, so its content
   is attached to it and the end tag closes it; after "/>" it is closed here. The caller needs
   self_closed to know whether its depth grows. */
static Cirrow_ResponseCode_t parse_start_tag(Scan *s, bool *self_closed)
{
    *self_closed = false;
    s->parser->pos++; /* the "<" */
    Cirrow_ResponseCode_t rc = read_name(s, CIRROW_XML_TOKEN_ELEMENT);
    if (rc == CIRROW_SUCCESS)
        rc = parse_attributes(s);
    if (rc != CIRROW_SUCCESS)
        return rc;
    skip_blanks(s);
    if (remaining(s) <= 0)
        return CIRROW_XML_INCOMPLETE;
    char c = s->text[s->parser->pos];
    if (c == '/') {
        if (remaining(s) < 2)
            return CIRROW_XML_INCOMPLETE;
        if (s->text[s->parser->pos + 1] != '>')
            return CIRROW_XML_INVALID_CHARACTER;
        s->parser->pos += 2;
        close_parent(s);
        *self_closed = true;
        return CIRROW_SUCCESS;
    }
    if (c != '>')
        return CIRROW_XML_INVALID_CHARACTER;
    s->parser->pos++;
    return CIRROW_SUCCESS;
}

/* The root element and everything inside it. Nesting is tracked with a depth
 * count rather than recursion, so a deeply nested document cannot exhaust the
 * stack. */
static Cirrow_ResponseCode_t parse_element(Scan *s)
{
    /* For <a><b/>x</a> the tokens are a (1 to 2), b (4 to 5) and the text x (7 to 8), the last two
       with parent 0. The depth starts at 1, is unchanged by b, and drops to 0 at the end tag,
       leaving the cursor at 12. */
    bool self_closed = false;
    Cirrow_ResponseCode_t rc = parse_start_tag(s, &self_closed);
    if (rc != CIRROW_SUCCESS || self_closed)
        return rc;
    uint32_t depth = 1;
    while (depth > 0) {
        int32_t lt = find(s, s->parser->pos, "<");
        if (lt < 0)
            return CIRROW_XML_INCOMPLETE;
        /* One character that is not blank makes the whole run a token, with its surrounding
           blanks. A run of blanks alone, such as indentation, gives none. */
        for (int32_t i = s->parser->pos; i < lt; ++i) {
            if (!is_blank(s->text[i])) {
                rc = add_token(s, CIRROW_XML_TOKEN_TEXT, s->parser->pos, lt);
                if (rc != CIRROW_SUCCESS)
                    return rc;
                break;
            }
        }
        s->parser->pos = lt;
        /* Guarantees that the two characters after "<" can be read below. */
        if (remaining(s) < 3)
            return CIRROW_XML_INCOMPLETE;
        char c1 = s->text[lt + 1];
        if (c1 == '/') {
            int32_t gt = find(s, lt, ">");
            if (gt < 0)
                return CIRROW_XML_INCOMPLETE;
            /* An end tag adds no token. It closes the innermost open element, and its name is not
               compared. */
            s->parser->pos = gt + 1;
            close_parent(s);
            --depth;
        } else if (c1 == '?') {
            rc = parse_question(s);
        } else if (c1 == '!') {
            rc = s->text[lt + 2] == '-' ? parse_comment(s) : parse_cdata(s);
        } else {
            rc = parse_start_tag(s, &self_closed);
            if (rc == CIRROW_SUCCESS && !self_closed)
                ++depth;
        }
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
    return CIRROW_SUCCESS;
}

/* Loops over comments, a doctype and instructions, which get parent -1, until the root element
   ends the parse. Whatever follows the root is not read. */
static Cirrow_ResponseCode_t parse_document(Scan *s)
{
    for (;;) {
        skip_blanks(s);
        /* Three characters are the least a root can have, as in <a>, and the choice below looks at
           the third. */
        if (remaining(s) <= 0 || remaining(s) < 3)
            return CIRROW_XML_INCOMPLETE;
        const char *p = s->text + s->parser->pos;
        if (p[0] != '<')
            return CIRROW_XML_INVALID_CHARACTER;
        Cirrow_ResponseCode_t rc;
        if (p[1] == '!')
            rc = p[2] == '-' ? parse_comment(s) : parse_doctype(s);
        else if (p[1] == '?')
            rc = parse_question(s);
        else
            return parse_element(s);
        if (rc != CIRROW_SUCCESS)
            return rc;
    }
}

Cirrow_ResponseCode_t cirrow_xml_parser_init(Cirrow_XML_Parser *parser)
{
    if (!parser)
        return CIRROW_ERROR_NULL_ARGUMENT;
    parser->pos = 0;
    parser->toknext = 0;
    parser->toksuper = -1;
    return CIRROW_SUCCESS;
}

/* Starts from the parser's current position, so a parser must be initialised before its first use.
   After the argument checks the token count is written on failure too, and covers the tokens
   stored before the error. */
Cirrow_ResponseCode_t cirrow_xml_parse(Cirrow_XML_Parser *parser, const char *text, size_t length,
                                       Cirrow_XML_Token *tokens, uint32_t capacity, uint32_t *token_count)
{
    if (!parser || !text || !tokens || !token_count)
        return CIRROW_ERROR_NULL_ARGUMENT;
    /* Token offsets are int32_t, so a longer text could not be addressed. */
    if (length > INT32_MAX || parser->pos < 0 || parser->toknext < 0)
        return CIRROW_XML_PARSE_ERROR;
    Scan s = {parser, text, (int32_t)length, tokens, capacity};
    Cirrow_ResponseCode_t rc = parse_document(&s);
    *token_count = (uint32_t)parser->toknext;
    return rc;
}

/* Gives a view into the text: it is not NUL-terminated, lives as long as the text, and has its
   entities undecoded. An empty token is accepted with length 0, except one that starts at the very
   end of the text. */
Cirrow_ResponseCode_t cirrow_xml_parse_token(const char *text, size_t length, const Cirrow_XML_Token *token,
                                             const char **out, uint32_t *out_length)
{
    if (!text || !token || !out || !out_length)
        return CIRROW_ERROR_NULL_ARGUMENT;
    /* A negative end turns into a huge size_t and is refused by the comparison with length. */
    if (token->start < 0 || (size_t)token->end > length || token->end < token->start ||
        (size_t)token->start == length)
        return CIRROW_XML_PARSE_ERROR;
    *out = text + token->start;
    *out_length = (uint32_t)(token->end - token->start);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_xml_parse_root_element(const char *text, size_t length, const Cirrow_XML_Token *tokens,
                                                    uint32_t count, const char **name, uint32_t *name_length)
{
    if (!text || !tokens || !name || !name_length)
        return CIRROW_ERROR_NULL_ARGUMENT;
    /* The kind is checked as well, since a declaration, comment or doctype before the root also
       has parent -1. */
    for (uint32_t i = 0; i < count; ++i)
        if (tokens[i].kind == CIRROW_XML_TOKEN_ELEMENT && tokens[i].parent == -1)
            return cirrow_xml_parse_token(text, length, &tokens[i], name, name_length);
    return CIRROW_XML_ELEMENT_NOT_FOUND;
}

/* The element of that name nearest the top (smallest parent index), or -1. */
static int32_t find_element(const char *text, size_t length, const Cirrow_XML_Token *tokens, uint32_t count,
                            const char *name, uint32_t name_length)
{
    int32_t best = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const char *s = NULL;
        uint32_t n = 0;
        if (tokens[i].kind != CIRROW_XML_TOKEN_ELEMENT ||
            cirrow_xml_parse_token(text, length, &tokens[i], &s, &n) != CIRROW_SUCCESS || n != name_length ||
            memcmp(s, name, n) != 0)
            continue;
        /* No parent index is smaller than -1, so the search can stop. */
        if (tokens[i].parent == -1)
            return (int32_t)i;
        /* Strictly smaller, so among elements with the same parent the first in the document wins.
           A match with parent 5 gives way to a later one with parent 2. */
        if (best == -1 || tokens[i].parent < tokens[best].parent)
            best = (int32_t)i;
    }
    return best;
}

/* Finds direct text only. Attribute values are text tokens too, but their parent is the attribute,
   so they are not mistaken for content; CDATA is passed over. With no text the result is null and
   0. */
static void first_text_child(const char *text, size_t length, const Cirrow_XML_Token *tokens, uint32_t count,
                             int32_t element, const char **out, uint32_t *out_length)
{
    *out = NULL;
    *out_length = 0;
    if (tokens[element].size <= 0)
        return;
    /* Children are always added after their parent, so earlier tokens need no look. */
    for (uint32_t j = (uint32_t)element + 1; j < count; ++j) {
        if (tokens[j].parent == element && tokens[j].kind == CIRROW_XML_TOKEN_TEXT) {
            if (cirrow_xml_parse_token(text, length, &tokens[j], out, out_length) != CIRROW_SUCCESS) {
                *out = NULL;
                *out_length = 0;
            }
            return;
        }
    }
}

/* An element that exists but has no direct text counts as success with a null result, which
   callers must tell apart from the not-found code. */
Cirrow_ResponseCode_t cirrow_xml_parse_element(const char *text, size_t length, const Cirrow_XML_Token *tokens,
                                               uint32_t count, const char *name, uint32_t name_length,
                                               const char **out, uint32_t *out_length)
{
    if (!text || !tokens || !name || !out || !out_length)
        return CIRROW_ERROR_NULL_ARGUMENT;
    int32_t element = find_element(text, length, tokens, count, name, name_length);
    if (element < 0)
        return CIRROW_XML_ELEMENT_NOT_FOUND;
    first_text_child(text, length, tokens, count, element, out, out_length);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_xml_parse_child_elements(const char *text, size_t length,
                                                      const Cirrow_XML_Token *tokens, uint32_t count,
                                                      const char *name, uint32_t name_length,
                                                      Cirrow_StringKV *entries, uint32_t max_entries,
                                                      uint32_t *out_count)
{
    if (!text || !tokens || !name || !entries || !out_count)
        return CIRROW_ERROR_NULL_ARGUMENT;
    int32_t element = find_element(text, length, tokens, count, name, name_length);
    if (element < 0)
        return CIRROW_XML_ELEMENT_NOT_FOUND;
    uint32_t n = 0;
    /* Stops quietly when the entries are full, so a count equal to max_entries may mean that more
       children exist. Grandchildren are skipped because their parent index differs. */
    for (uint32_t j = (uint32_t)element + 1; j < count && n < max_entries; ++j) {
        if (tokens[j].parent != element || tokens[j].kind != CIRROW_XML_TOKEN_ELEMENT)
            continue;
        Cirrow_StringKV *e = &entries[n];
        if (cirrow_xml_parse_token(text, length, &tokens[j], &e->key, &e->key_length) != CIRROW_SUCCESS)
            continue;
        first_text_child(text, length, tokens, count, (int32_t)j, &e->value, &e->value_length);
        ++n;
    }
    *out_count = n;
    return CIRROW_SUCCESS;
}

const Cirrow_XML_Entity *cirrow_xml_entity_for_char(char character)
{
    for (size_t i = 0; i < sizeof entities / sizeof entities[0]; ++i)
        if (entities[i].character == character)
            return &entities[i];
    return NULL;
}

/* Takes the name without ampersand and semicolon. The lengths must match first, so a longer name
   that merely begins like an entity is not accepted. */
const Cirrow_XML_Entity *cirrow_xml_entity_for_name(const char *name, size_t length)
{
    if (!name)
        return NULL;
    for (size_t i = 0; i < sizeof entities / sizeof entities[0]; ++i)
        if (entities[i].name_length == length && memcmp(entities[i].name, name, length) == 0)
            return &entities[i];
    return NULL;
}

/* Appends formatted text whole or not at all. */
static Cirrow_ResponseCode_t append(char *text, size_t size, const char *format, ...)
{
    size_t len = cirrow_strnlen(text, size);
    /* Also catches a size of 0 and a buffer with no terminator within size, which keeps size - len
       below from wrapping. */
    if (len + 1 >= size)
        return CIRROW_XML_WRITE_ERROR;
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text + len, size - len, format, ap);
    va_end(ap);
    /* vsnprintf leaves a cut-off piece behind when space runs out, so the old terminator is put
       back. With size 8 and "<a>" present, 5 bytes are left: 4 characters fit, 5 do not. */
    if (n < 0 || (size_t)n >= size - len) {
        text[len] = '\0';
        return CIRROW_XML_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_xml_write_start_document(char *text, size_t size, const char *version,
                                                      const char *encoding)
{
    if (!text || !version || !encoding)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return append(text, size, "<?xml version=\"%s\" encoding=\"%s\"?>", version, encoding);
}

/* Builds a tag from several appends. Each undoes only its own piece, so the starting length is
   kept to remove the whole tag if a later one fails. */
static Cirrow_ResponseCode_t write_tag(char *text, size_t size, const char *name, uint32_t name_length,
                                       Cirrow_StringKV *const *attributes, uint32_t attribute_count, bool empty)
{
    if (!text || !name || (attribute_count > 0 && !attributes))
        return CIRROW_ERROR_NULL_ARGUMENT;
    size_t start = cirrow_strnlen(text, size);
    Cirrow_ResponseCode_t rc = append(text, size, "<%.*s", (int)name_length, name);
    for (uint32_t i = 0; rc == CIRROW_SUCCESS && i < attribute_count; ++i) {
        const Cirrow_StringKV *a = attributes[i];
        /* A null value is allowed with length 0 and is written as an empty pair of quotes. */
        if (!a || !a->key || (!a->value && a->value_length > 0))
            rc = CIRROW_ERROR_NULL_ARGUMENT;
        else
            rc = append(text, size, " %.*s=\"%.*s\"", (int)a->key_length, a->key, (int)a->value_length,
                        a->value ? a->value : "");
    }
    if (rc == CIRROW_SUCCESS)
        rc = append(text, size, empty ? "/>" : ">");
    /* The test guards the case where no terminator was found within size, when start is not a
       valid index. */
    if (rc != CIRROW_SUCCESS && start < size)
        text[start] = '\0';
    return rc;
}

Cirrow_ResponseCode_t cirrow_xml_write_start_element(char *text, size_t size, const char *name,
                                                     uint32_t name_length, Cirrow_StringKV *const *attributes,
                                                     uint32_t attribute_count)
{
    return write_tag(text, size, name, name_length, attributes, attribute_count, false);
}

Cirrow_ResponseCode_t cirrow_xml_write_empty_element(char *text, size_t size, const char *name,
                                                     uint32_t name_length, Cirrow_StringKV *const *attributes,
                                                     uint32_t attribute_count)
{
    return write_tag(text, size, name, name_length, attributes, attribute_count, true);
}

Cirrow_ResponseCode_t cirrow_xml_write_end_element(char *text, size_t size, const char *name, uint32_t name_length)
{
    if (!text || !name)
        return CIRROW_ERROR_NULL_ARGUMENT;
    return append(text, size, "</%.*s>", (int)name_length, name);
}

/* Appends content through the XML encoder, unlike the tag writers, which copy their names and
   attributes as given. */
Cirrow_ResponseCode_t cirrow_xml_write_characters(char *text, size_t size, const char *characters, size_t length)
{
    if (!text || !characters)
        return CIRROW_ERROR_NULL_ARGUMENT;
    size_t len = cirrow_strnlen(text, size);
    if (len + 1 >= size)
        return CIRROW_XML_WRITE_ERROR;
    char *out = text + len;
    /* One byte is held back for the terminator. */
    size_t room = size - len - 1;
    /* Any encoder failure is reported as a short buffer, after cutting off whatever it had
       written. */
    if (cirrow_xml_encode(characters, length, &out, &room) != 0) {
        text[len] = '\0';
        return CIRROW_XML_BUFFER_TOO_SHORT;
    }
    return CIRROW_SUCCESS;
}

/* Chains the three writers and treats them as one: if the text or the end tag does not fit, the
   start tag already written is removed as well. */
Cirrow_ResponseCode_t cirrow_xml_write_text_element(char *text, size_t size, const char *name,
                                                    uint32_t name_length, const char *characters, size_t length)
{
    if (!text || !name || !characters)
        return CIRROW_ERROR_NULL_ARGUMENT;
    size_t start = cirrow_strnlen(text, size);
    Cirrow_ResponseCode_t rc = cirrow_xml_write_start_element(text, size, name, name_length, NULL, 0);
    if (rc == CIRROW_SUCCESS)
        rc = cirrow_xml_write_characters(text, size, characters, length);
    if (rc == CIRROW_SUCCESS)
        rc = cirrow_xml_write_end_element(text, size, name, name_length);
    if (rc != CIRROW_SUCCESS && start < size)
        text[start] = '\0';
    return rc;
}
