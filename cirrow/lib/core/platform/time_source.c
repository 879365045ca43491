/*
 * Reads the wall clock from gettimeofday, or from a source that test builds install;
 * cirrow_time_now goes through cirrow_get_time_of_day, so one installed source governs both.
 */
#include "core/platform/time_source.h"

#include <stddef.h>

#ifdef CIRROW_TEST_SEAMS
static Cirrow_TimeSource time_source = NULL;
static void *time_source_user_data = NULL;

void cirrow_set_time_source(Cirrow_TimeSource source, void *user_data)
{
    time_source = source;
    time_source_user_data = user_data;
}
#endif

int cirrow_get_time_of_day(struct timeval *now)
{
#ifdef CIRROW_TEST_SEAMS
    if (time_source != NULL) {
        return time_source(now, time_source_user_data);
    }
#endif
    return gettimeofday(now, NULL);
}

time_t cirrow_time_now(void)
{
    struct timeval now;
    if (cirrow_get_time_of_day(&now) != 0) {
        /* Callers must test for this value before doing arithmetic with the time. */
        return (time_t)-1;
    }
    return now.tv_sec;
}
