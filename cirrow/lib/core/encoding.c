/*
 * Converts text to percent-encoded, Base64 and XML-escaped form, and back from the last two. A
 * null *buffer asks for an allocation that the caller later frees; otherwise *buffer_length gives
 * the room on entry, not counting the NUL, and on success the length written. The Base64 and XML
 * encoders work out their exact size first and pass it to cirrow_buffer_rule_prepare, while the
 * other three manage the buffer themselves. The only data shared between calls is constant.
 */
#include "core/encoding.h"

#include "core/string_buffer.h"

#include <b64/cdecode.h>
#include <b64/cencode.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Tests ASCII ranges directly instead of isalnum, so the locale cannot change which bytes pass. */
static int url_unreserved(unsigned char c, int flag)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return 1;
    }
    if (c == '.' || c == '-' || c == '_' || c == '~') {
        return 1;
    }
    return c == '/' && flag == 0;
}

int cirrow_url_encode(const char *text, size_t length, int flag, char **buffer,
                      size_t *buffer_length)
{
    static const char hex[] = "0123456789ABCDEF";
    if (text == NULL || buffer == NULL || buffer_length == NULL) {
        return 1;
    }
    int allocated = *buffer == NULL;
    size_t capacity;
    if (allocated) {
        capacity = length * 3;
        *buffer = malloc(capacity + 1);
        if (*buffer == NULL) {
            return 1;
        }
    } else {
        capacity = *buffer_length;
        if (capacity < length) {
            return 1;
        }
    }
    char *out = *buffer;
    size_t written = 0;
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        /* Unsigned, because a byte from 0x80 up could be negative as a char and then index hex out
           of range. */
        unsigned char c = (unsigned char)text[i];
        size_t step = url_unreserved(c, flag) ? 1 : 3;
        /* The whole step is checked before any of it is written, so a %XX is never cut in half. On
           failure a given buffer may hold earlier output with no NUL, and *buffer_length keeps its
           old value. */
        if (written + step > capacity) {
            if (allocated) {
                free(*buffer);
                *buffer = NULL;
            }
            return 1;
        }
        if (step == 1) {
            out[written++] = (char)c;
        } else {
            out[written++] = '%';
            /* High half first: a space is 0x20 and becomes %20. */
            out[written++] = hex[c >> 4];
            out[written++] = hex[c & 0x0F];
        }
    }
    out[written] = '\0';
    *buffer_length = written;
    return 0;
}

/* Whole groups below the library's line length, so that its encoder never gets
 * to insert a line break. */
#define BASE64_CHUNK 48

int cirrow_base64_encode(const void *bytes, size_t length, char **buffer, size_t *buffer_length)
{
    if ((bytes == NULL && length > 0) || buffer == NULL || buffer_length == NULL) {
        return 1;
    }
    /* Each started group of three bytes takes four characters: 50 bytes give 4 * (52 / 3) = 68. */
    size_t needed = 4 * ((length + 2) / 3);
    if (cirrow_buffer_rule_prepare(buffer, buffer_length, needed) != 0) {
        return 1;
    }
    const char *in = bytes;
    char *out = *buffer;
    size_t written = 0;
    char scratch[2 * BASE64_CHUNK];
    base64_encodestate state;
    base64_init_encodestate(&state);
    /* 48 is a multiple of three, so only the last piece can leave a group open. A full piece gives
       64 characters, which fits the 96-byte scratch. */
    for (size_t done = 0; done < length; done += BASE64_CHUNK) {
        size_t piece = length - done < BASE64_CHUNK ? length - done : BASE64_CHUNK;
        /* The library counts groups towards its line length here. Clearing the count for each
           piece keeps it from adding up over a long input. */
        state.stepcount = 0;
        int produced = base64_encode_block(in + done, (int)piece, scratch, &state);
        memcpy(out + written, scratch, (size_t)produced);
        written += (size_t)produced;
    }
    /* Flushes the open group with its "=" fill. The library ends this block with a newline, which
       is dropped because needed has no room for it. */
    int tail = base64_encode_blockend(scratch, &state);
    for (int i = 0; i < tail; ++i) {
        if (scratch[i] != '\n') {
            out[written++] = scratch[i];
        }
    }
    out[written] = '\0';
    *buffer_length = written;
    return 0;
}

static int base64_alphabet(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

int cirrow_base64_decode(const char *text, size_t length, char **buffer, size_t *buffer_length)
{
    /* The INT32_MAX limit keeps the cast to int for the decoder lossless. */
    if ((text == NULL && length > 0) || buffer == NULL || buffer_length == NULL ||
        length > INT32_MAX) {
        return 1;
    }
    /* The exact decoded length, so that unpadded or noisy input cannot write
     * past a given buffer. */
    size_t symbols = 0;
    for (size_t i = 0; i < length; ++i) {
        symbols += base64_alphabet((unsigned char)text[i]);
    }
    /* Bytes held by 0 to 3 leftover symbols. One symbol carries six bits, too few for a byte.
       "TWE=" has three symbols, so it decodes to 0 + 2 = 2 bytes. */
    static const size_t tail_bytes[4] = {0, 0, 1, 2};
    size_t decoded = symbols / 4 * 3 + tail_bytes[symbols % 4];
    if (*buffer == NULL) {
        *buffer = malloc(length * 3 / 4 + 1);
        if (*buffer == NULL) {
            return 1;
        }
    } else if (*buffer_length < decoded) {
        return 1;
    }
    /* The decoder may store a partial byte one place past its count: that is
     * the NUL's place, which the buffer rule always leaves. */
    base64_decodestate state;
    base64_init_decodestate(&state);
    decoded = (size_t)base64_decode_block(text, (int)length, *buffer, &state);
    (*buffer)[decoded] = '\0';
    *buffer_length = decoded;
    return 0;
}

typedef struct {
    char character;
    const char *name;
    size_t name_length;
} XmlEntity;

/* The lengths must match the names, as both the size calculation and the comparisons rely on them.
   The loops over this table repeat its size, 5, so a new entry means changing them too. */
static const XmlEntity xml_entities[5] = {
    {'"', "quot", 4}, {'\'', "apos", 4}, {'<', "lt", 2}, {'>', "gt", 2}, {'&', "amp", 3}};

static const XmlEntity *entity_for_character(char c)
{
    for (int i = 0; i < 5; ++i) {
        if (xml_entities[i].character == c) {
            return &xml_entities[i];
        }
    }
    return NULL;
}

int cirrow_xml_encode(const char *text, size_t length, char **buffer, size_t *buffer_length)
{
    if ((text == NULL && length > 0) || buffer == NULL || buffer_length == NULL) {
        return 1;
    }
    size_t needed = 0;
    for (size_t i = 0; i < length; ++i) {
        const XmlEntity *entity = entity_for_character(text[i]);
        /* The 2 covers "&" and ";": "a<b" needs 1 + 4 + 1 = 6. */
        needed += entity != NULL ? entity->name_length + 2 : 1;
    }
    if (cirrow_buffer_rule_prepare(buffer, buffer_length, needed) != 0) {
        return 1;
    }
    char *out = *buffer;
    for (size_t i = 0; i < length; ++i) {
        const XmlEntity *entity = entity_for_character(text[i]);
        if (entity == NULL) {
            *out++ = text[i];
            continue;
        }
        *out++ = '&';
        memcpy(out, entity->name, entity->name_length);
        out += entity->name_length;
        *out++ = ';';
    }
    *out = '\0';
    *buffer_length = needed;
    return 0;
}

/* The entity that text[at] (an ampersand) opens, or null. */
static const XmlEntity *entity_at(const char *text, size_t length, size_t at)
{
    /* Takes the nearest semicolon, however far away. In "a & b &lt;" the first ampersand gets the
       name " b &lt", which matches nothing and so stays literal. */
    const char *semicolon = memchr(text + at + 1, ';', length - at - 1);
    if (semicolon == NULL) {
        return NULL;
    }
    size_t name_length = (size_t)(semicolon - (text + at + 1));
    for (int i = 0; i < 5; ++i) {
        if (xml_entities[i].name_length == name_length &&
            memcmp(xml_entities[i].name, text + at + 1, name_length) == 0) {
            return &xml_entities[i];
        }
    }
    return NULL;
}

int cirrow_xml_decode(const char *text, size_t length, char **buffer, size_t *buffer_length)
{
    if ((text == NULL && length > 0) || buffer == NULL || buffer_length == NULL) {
        return 1;
    }
    int allocated = *buffer == NULL;
    /* Decoding never lengthens text, so the input length is enough for an allocation. */
    size_t capacity = allocated ? length : *buffer_length;
    if (allocated) {
        *buffer = malloc(capacity + 1);
        if (*buffer == NULL) {
            return 1;
        }
    }
    char *out = *buffer;
    size_t written = 0;
    size_t i = 0;
    /* A single pass that does not look at its own output again: "&amp;lt;" becomes "&lt;", not
       "<". */
    while (i < length && written < capacity) {
        const XmlEntity *entity = text[i] == '&' ? entity_at(text, length, i) : NULL;
        if (entity != NULL) {
            out[written++] = entity->character;
            i += entity->name_length + 2;
        } else {
            out[written++] = text[i++];
        }
    }
    /* Input left over means the room ran out. Testing the input rather than the output lets a
       result that fills the buffer exactly succeed. */
    if (i < length) {
        if (allocated) {
            free(*buffer);
            *buffer = NULL;
        }
        return 1;
    }
    out[written] = '\0';
    *buffer_length = written;
    return 0;
}
