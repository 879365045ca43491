#ifndef CIRROW_CORE_ENCODING_H
#define CIRROW_CORE_ENCODING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* All follow the buffer rule of string_kv.h and return 0 or 1. */

/* Percent-encoding as SigV4 wants it: letters, digits and ".-_~" pass, "/"
 * passes only with flag 0, everything else becomes %XX. Stops at length or at
 * the first NUL. An allocated buffer has room for three times the input. */
int cirrow_url_encode(const char *text, size_t length, int flag, char **buffer,
                      size_t *buffer_length);
/* Standard Base64 with "=" fill, no line breaks, no trailing line end. */
int cirrow_base64_encode(const void *bytes, size_t length, char **buffer, size_t *buffer_length);
/* Skips characters outside the alphabet; a NUL follows the decoded bytes. */
int cirrow_base64_decode(const char *text, size_t length, char **buffer, size_t *buffer_length);
/* The five XML entities quot, apos, lt, gt, amp. */
int cirrow_xml_encode(const char *text, size_t length, char **buffer, size_t *buffer_length);
int cirrow_xml_decode(const char *text, size_t length, char **buffer, size_t *buffer_length);

#ifdef __cplusplus
}
#endif

#endif
