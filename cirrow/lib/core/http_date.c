#include "core/http_date.h"

#include "core/platform/time_source.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int64_t global_time_offset = 0;

static const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int parse_http_date(struct tm *out, const char *text, size_t length)
{
    if (out == NULL || text == NULL) {
        return 1;
    }
    char *scratch = malloc(length + 1);
    if (scratch == NULL) {
        return 1;
    }
    memcpy(scratch, text, length);
    scratch[length] = '\0';

    int day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    char month[8] = {0};
    /* Every field has a width, so a long word cannot run past the month buffer. */
    int fields = sscanf(scratch, "%*s %2d %7s %4d %2d:%2d:%2d %*s", &day, month, &year, &hours,
                        &minutes, &seconds);
    free(scratch);

    memset(out, 0, sizeof(*out));
    out->tm_mday = day;
    out->tm_mon = 0;
    for (int i = 0; i < 12; ++i) {
        if (strcmp(month, month_names[i]) == 0) {
            out->tm_mon = i;
            break;
        }
    }
    out->tm_year = year - 1900;
    out->tm_hour = hours;
    out->tm_min = minutes;
    out->tm_sec = seconds;
    out->tm_isdst = 0;
    return fields == 6 ? 0 : 1;
}

int64_t cirrow_get_global_time_offset(void) { return global_time_offset; }

void cirrow_set_global_time_offset(int64_t seconds) { global_time_offset = seconds; }

void cirrow_sync_time_offset_with_server_date(const struct tm *server_date)
{
    if (server_date == NULL) {
        return;
    }
    time_t now = cirrow_time_now();
    struct tm device;
    if (gmtime_r(&now, &device) == NULL) {
        return;
    }
    struct tm server = *server_date;
    /* Both go through the same local-time conversion, so the zone cancels. */
    server.tm_isdst = 0;
    device.tm_isdst = 0;
    time_t server_seconds = mktime(&server);
    time_t device_seconds = mktime(&device);
    global_time_offset = (int64_t)difftime(server_seconds, device_seconds);
}
