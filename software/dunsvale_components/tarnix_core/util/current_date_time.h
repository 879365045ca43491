#pragma once

#include "tarnix_core/util/date_time.h"

// The local date and time now; every field unset when the C library cannot
// give the local time.
void currentLocalDateTime(Tarnix::DateTime &destination);
