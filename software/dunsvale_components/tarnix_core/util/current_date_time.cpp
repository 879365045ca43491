#include "tarnix_core/util/current_date_time.h"

#include <ctime>

void currentLocalDateTime(Tarnix::DateTime &destination)
{
    destination.fromTime(int64_t(std::time(nullptr)));
}
