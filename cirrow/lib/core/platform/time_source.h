#ifndef CIRROW_CORE_PLATFORM_TIME_SOURCE_H
#define CIRROW_CORE_PLATFORM_TIME_SOURCE_H

#include <sys/time.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The wall clock every timer, signature and expiry check of the library reads.
 * Returns 0, or -1 when the clock cannot be read. */
int cirrow_get_time_of_day(struct timeval *now);
/* Whole seconds of the same clock. */
time_t cirrow_time_now(void);

#ifdef CIRROW_TEST_SEAMS
/* Replaces the wall clock (null restores it). Test builds only: time-outs and
 * signing dates become reproducible. */
typedef int (*Cirrow_TimeSource)(struct timeval *now, void *user_data);
void cirrow_set_time_source(Cirrow_TimeSource source, void *user_data);
#endif

#ifdef __cplusplus
}
#endif

#endif
