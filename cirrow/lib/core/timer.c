#include "core/timer.h"

#include "core/platform/time_source.h"

#include <stddef.h>

void cirrow_timer_init(Cirrow_Timer *timer)
{
    if (timer == NULL) {
        return;
    }
    timer->seconds = 0;
    timer->microseconds = 0;
}

static void timer_set_from_now(Cirrow_Timer *timer, int64_t add_seconds, int64_t add_micro)
{
    struct timeval now = {0, 0};
    cirrow_get_time_of_day(&now);
    int64_t seconds = (int64_t)now.tv_sec + add_seconds;
    int64_t micro = (int64_t)now.tv_usec + add_micro;
    seconds += micro / 1000000;
    micro %= 1000000;
    timer->seconds = (int32_t)seconds;
    timer->microseconds = (int32_t)micro;
}

void cirrow_timer_countdown_ms(Cirrow_Timer *timer, uint32_t milliseconds)
{
    if (timer == NULL) {
        return;
    }
    timer_set_from_now(timer, milliseconds / 1000, (int64_t)(milliseconds % 1000) * 1000);
}

void cirrow_timer_countdown_secs(Cirrow_Timer *timer, uint32_t seconds)
{
    if (timer == NULL) {
        return;
    }
    timer_set_from_now(timer, seconds, 0);
}

/* end - now, with the microseconds borrowed into 0..999999. */
static void timer_left(const Cirrow_Timer *timer, int64_t *seconds, int64_t *micro)
{
    struct timeval now = {0, 0};
    cirrow_get_time_of_day(&now);
    *seconds = (int64_t)timer->seconds - (int64_t)now.tv_sec;
    *micro = (int64_t)timer->microseconds - (int64_t)now.tv_usec;
    if (*micro < 0) {
        *micro += 1000000;
        *seconds -= 1;
    }
}

int cirrow_timer_has_expired(const Cirrow_Timer *timer)
{
    if (timer == NULL) {
        return 1;
    }
    int64_t seconds, micro;
    timer_left(timer, &seconds, &micro);
    return seconds < 0 || (seconds == 0 && micro <= 0);
}

int32_t cirrow_timer_remaining_ms(const Cirrow_Timer *timer)
{
    if (timer == NULL) {
        return 0;
    }
    int64_t seconds, micro;
    timer_left(timer, &seconds, &micro);
    if (seconds < 0) {
        return 0;
    }
    int64_t ms = seconds * 1000 + micro / 1000;
    return ms > INT32_MAX ? INT32_MAX : (int32_t)ms;
}
