#ifndef CIRROW_CORE_TIMER_H
#define CIRROW_CORE_TIMER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* End time of a countdown on the wall clock; all zero counts as expired. */
typedef struct Cirrow_Timer {
    int32_t seconds;
    int32_t microseconds;
} Cirrow_Timer;

void cirrow_timer_init(Cirrow_Timer *timer);
void cirrow_timer_countdown_ms(Cirrow_Timer *timer, uint32_t milliseconds);
void cirrow_timer_countdown_secs(Cirrow_Timer *timer, uint32_t seconds);
/* 1 when the end time is now or past, else 0. */
int cirrow_timer_has_expired(const Cirrow_Timer *timer);
/* Milliseconds left, 0 once past. */
int32_t cirrow_timer_remaining_ms(const Cirrow_Timer *timer);

#ifdef __cplusplus
}
#endif

#endif
