#ifndef CIRROW_CORE_HTTP_DATE_H
#define CIRROW_CORE_HTTP_DATE_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Seconds to add to the device clock to get the cloud service's clock. */
extern int64_t global_time_offset;

/* Reads an IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") into out (year minus
 * 1900, tm_isdst 0; an unknown month reads as January). 0, or 1 for a null
 * argument or a text without the six date and time fields. */
int parse_http_date(struct tm *out, const char *text, size_t length);

int64_t cirrow_get_global_time_offset(void);
void cirrow_set_global_time_offset(int64_t seconds);
/* Offset = server date (UTC, from parse_http_date) - device date now; replaces
 * the previous offset. */
void cirrow_sync_time_offset_with_server_date(const struct tm *server_date);

#ifdef __cplusplus
}
#endif

#endif
